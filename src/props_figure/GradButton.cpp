/*
 * Paints a gradient preview in place of the push button's own face. The gradient keeps its place
 * in both states, so selecting shifts nothing: at 24 by 24 with a margin of 4 it fills 14 by 14
 * from 5, 5.
 */
#include "props_figure/GradButton.h"

#include "props_figure/GradPaint.h"

#include <QPainter>

CGradButton::CGradButton(QWidget *parent) : QPushButton(parent)
{
    setMinimumSize(24, 24);
}

void CGradButton::SetGradient(const GRADPARAM *g)
{
    m_pGrad = g;
    update();
}

void CGradButton::SetSelected(bool selected)
{
    if (m_bSelected == selected)
        return;
    m_bSelected = selected;
    update();
}

void CGradButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    if (m_bSelected) {
        p.fillRect(all, Qt::black);
        p.fillRect(all.adjusted(m_nMargin, m_nMargin, -m_nMargin, -m_nMargin), Qt::white);
    } else {
        p.fillRect(all, Qt::white);
    }
    if (!m_pGrad)
        return;
    const int in = m_nMargin + 1;
    const QRect r = all.adjusted(in, in, -in, -in);
    grad::PaintGradient(p, r, *m_pGrad, std::max(1, r.width()));
}
