/*
 * Keeps a number in a line edit on a grid of steps, with a child widget that draws the two arrows
 * and turns presses into clicks. Mouse presses and the Up and Down keys meet in SpinArrows::Click,
 * which reports through onClick to OnSpin; that reads the text, adds the steps and writes the text
 * back. The text is the only store of the value, so GetValue parses and snaps it anew at each
 * call.
 */
#include "foundation/widgets/SpinEdit.h"
#include "foundation/NumberText.h"
#include "foundation/widgets/NumberSpinBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The number of a control from its object name "id<number>"; -1 for a
// control that has none.
int ControlNumber(const QWidget *w)
{
    const QString name = w->objectName();
    if (!name.startsWith(QLatin1String("id")))
        return -1;
    bool ok = false;
    const int id = name.mid(2).toInt(&ok);
    return ok ? id : -1;
}

// The field's number, 0 when it holds none (the arrows then step from 0).
double LeadingNumber(const QString &text)
{
    return ReadNumber(text).value_or(0.0);
}

constexpr int kSpinWidth = 16;
constexpr int kTextRightMargin = 20;

} // namespace

CSpinEdit::CSpinEdit(QWidget *parent) : QLineEdit(parent)
{
    SetNumberHints(this, true);
}

CSpinEdit::~CSpinEdit() = default; // the arrows are a child and go with the edit

bool CSpinEdit::CreateSpin()
{
    if (m_pSpin)
        return true;
    const QMargins margins = textMargins();
    setTextMargins(margins.left(), margins.top(), kTextRightMargin, margins.bottom());
    m_pSpin = new SpinArrows(this);
    m_pSpin->setObjectName(QStringLiteral("id1"));
    m_pSpin->SetRange(-100, 100);
    m_pSpin->SetPos(0);
    m_pSpin->onClick = [this](int pos) { OnSpin(pos); };
    placeSpin();
    m_pSpin->show();
    return true;
}

void CSpinEdit::placeSpin()
{
    if (!m_pSpin)
        return;
    const QRect r = rect();
    // QRect::right() is the last pixel inside, hence the + 1: in an edit 100 wide the arrows start
    // at 99 + 1 - 16 = 84.
    m_pSpin->setGeometry(r.right() + 1 - kSpinWidth, r.top(), kSpinWidth, r.height());
}

void CSpinEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeSpin();
}

double CSpinEdit::SnapValue(double x) const
{
    double v = x;
    // Adding half a step before cutting rounds to the nearest step: with step 5, 12.4 gives
    // trunc(2.98) = 2 and so 10, while 12.5 gives 15. A step of 0 leaves x off any grid and avoids
    // the division.
    if (m_dStep > 0)
        v = m_dStep * std::trunc((m_dStep * 0.5 + x) / m_dStep);
    // The limits come after the grid, so a limit that is no multiple of the step can still be the
    // result.
    v = std::max(v, m_dMin);
    v = std::min(v, m_dMax);
    return v;
}

void CSpinEdit::SetValue(double x)
{
    const double v = SnapValue(x);
    setText(QString::fromStdString(FixedText(v, m_dStep >= 1.0 ? 0 : 1)));
}

double CSpinEdit::GetValue() const
{
    return SnapValue(LeadingNumber(text()));
}

void CSpinEdit::OnSpin(int clicks)
{
    // Back to 0 so that the next click reports 1 or -1 again; otherwise the clicks would add up
    // and a second one would move two steps.
    if (m_pSpin)
        m_pSpin->SetPos(0);
    // The typed text is snapped before the step is added: with step 5, a typed 12 reads as 10 and
    // one click up shows 15.
    SetValue(GetValue() + clicks * m_dStep);
}

bool CSpinEdit::OnFocusLeft(QWidget *newFocus)
{
    if (!(m_nFlags & SPINEDIT_CORRECT_ON_LEAVE))
        return false;
    // A null newFocus, as when no widget of the program has the focus, goes on to the correction.
    if (newFocus && newFocus->isVisible()) {
        const int id = ControlNumber(newFocus);
        if (id == 0 || id == 2)
            return false;
    }
    const double value = GetValue();
    // Numbers are compared, not texts, so "50.0" for 50 is left as typed; the tolerance absorbs
    // rounding from the multiplication by the step.
    if (std::fabs(LeadingNumber(text()) - value) <= 1e-11)
        return false;
    SetValue(value);
    // Taking the focus back from inside its own focus change would confuse
    // the widget that is receiving it: do it once that change is over.
    QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    return true;
}

void CSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    OnFocusLeft(QApplication::focusWidget());
}

void CSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_pSpin && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        m_pSpin->Click(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

SpinArrows::SpinArrows(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
    // Without a focus of their own the arrows leave it in the edit when clicked, so a click
    // doesn't set off OnFocusLeft.
    setFocusPolicy(Qt::NoFocus);
}

void SpinArrows::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    // The limits may come in either order; std::clamp needs the smaller one first.
    m_pos = std::clamp(m_pos, std::min(lower, upper), std::max(lower, upper));
}

void SpinArrows::Click(int delta)
{
    if (currentPos)
        m_pos = currentPos();
    m_pos = std::clamp(m_pos + delta, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if (onClick)
        onClick(m_pos);
}

void SpinArrows::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Click(event->position().y() < height() / 2.0 ? 1 : -1);
}

void SpinArrows::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    const int half = height() / 2;
    // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    const QStyle::PrimitiveElement arrows[2] = {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown};
    for (int i = 0; i < 2; ++i) {
        opt.rect = halves[i];
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, &p, this);
        opt.rect = halves[i].adjusted(3, 1, -3, -1);
        style()->drawPrimitive(arrows[i], &opt, &p, this);
    }
}
