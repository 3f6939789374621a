/*
 * Paints a push button with an icon, through the style or by hand. paintEvent asks StateFor for
 * the look, draws the face one of the two ways, and each way leaves a content rectangle in which
 * the icon is centred. The look comes from plain public fields, so an owner that changes one must
 * also ask for a repaint.
 */
#include "app/IconButton.h"

#include <QPainter>
#include <QStyleOptionButton>

CIconButton::CIconButton(QWidget *parent) : QPushButton(parent) {}

// Disabled wins over pressed when both are set. Without ownState the two members are ignored, even
// if true.
int CIconButton::StateFor(bool ownState, bool pushedMember, bool disabledMember, bool selected, bool itemDisabled)
{
    if (ownState ? disabledMember : itemDisabled)
        return Disabled;
    if (ownState ? pushedMember : selected)
        return Pressed;
    return Normal;
}

QSize CIconButton::sizeHint() const
{
    // A 16 by 16 icon gives 24 by 24, the same as no icon.
    return m_icon.isNull() ? QSize(24, 24) : m_icon.deviceIndependentSize().toSize() + QSize(8, 8);
}

void CIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette pal = palette();
    const QRect item = rect();
    QRect content = item;
    const int state = StateFor(m_bOwnState, m_bPushed, m_bDisabled, isDown(), !isEnabled());
    if (m_bThemed) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.rect = item;
        // initFrom takes the widget's real state, which may differ from the owner's flags, so
        // these bits are cleared and set from state.
        opt.state &= ~(QStyle::State_Sunken | QStyle::State_Raised | QStyle::State_Enabled);
        if (state != Disabled)
            opt.state |= QStyle::State_Enabled;
        opt.state |= state == Pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);
        content = item.adjusted(2, 2, -2, -2);
    } else {
        const QColor light = pal.color(QPalette::Light), face = pal.color(QPalette::Button),
                     shadow = pal.color(QPalette::Dark);
        p.setPen(Qt::black);
        p.drawRect(item.adjusted(0, 0, -1, -1));
        const bool pushed = m_bOwnState ? m_bPushed : isDown();
        if (pushed) {
            p.setPen(shadow);
            p.drawRect(item.adjusted(1, 1, -2, -2));
            p.fillRect(item.adjusted(2, 2, -2, -2), face);
            // The icon sits one pixel lower right.
            content = item.adjusted(2, 2, -2, -2).translated(1, 1);
        } else {
            // Focus takes one more ring from the face. At 24 by 24 the content shrinks from 20 to
            // 18, yet a 16 pixel icon stays at 4.
            QRect r = item.adjusted(1, 1, -1, -1);
            if (hasFocus()) {
                p.setPen(Qt::black);
                p.drawRect(r.adjusted(0, 0, -1, -1));
                r.adjust(1, 1, -1, -1);
            }
            p.fillRect(r, face);
            p.setPen(light);
            p.drawLine(r.topLeft(), QPoint(r.right() - 1, r.top()));
            p.drawLine(r.topLeft(), QPoint(r.left(), r.bottom() - 1));
            p.setPen(shadow);
            p.drawLine(QPoint(r.left() + 1, r.bottom()), r.bottomRight());
            p.drawLine(QPoint(r.right(), r.top() + 1), r.bottomRight());
            content = r.adjusted(1, 1, -1, -1);
        }
    }
    if (m_icon.isNull())
        return;
    const QSize icon = m_icon.deviceIndependentSize().toSize();
    // An icon larger than the content starts at its top left corner instead of a negative offset.
    const int x = content.left() + std::max(0, (content.width() - icon.width()) / 2);
    const int y = content.top() + std::max(0, (content.height() - icon.height()) / 2);
    if (state == Disabled) {
        p.setOpacity(0.4);
    }
    p.drawPixmap(x, y, m_icon);
}
