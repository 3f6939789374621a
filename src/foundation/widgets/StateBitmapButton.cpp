/*
 * Draws a push button's face through the style and lays one picture over it, picked by m_nState.
 * Pictures are appended in state order, so the first one added belongs to state 0. The owner
 * writes m_nState directly, which asks for no repaint by itself; update() must follow for the new
 * state to show.
 */
#include "foundation/widgets/StateBitmapButton.h"

#include <QBitmap>
#include <QFile>
#include <QPainter>
#include <QStyleOptionButton>

CStateBitmapButton::CStateBitmapButton(QWidget *parent) : QPushButton(parent) {}

QPixmap CStateBitmapButton::LoadBitmapResource(int resourceId)
{
    for (const char *pattern : {":/bitmaps/%1.png", ":/bitmaps/%1.svg", ":/icons/%1.svg"}) {
        const QString path = QString::fromLatin1(pattern).arg(resourceId);
        if (QFile::exists(path)) {
            // A file that exists but can't be decoded doesn't end the search; the next pattern is
            // tried.
            QPixmap picture(path);
            if (!picture.isNull())
                return picture;
        }
    }
    return {};
}

bool CStateBitmapButton::AddStateBitmap(const QPixmap &picture)
{
    if (picture.isNull())
        return false;
    m_states.push_back(picture);
    update();
    return true;
}

bool CStateBitmapButton::AddStateBitmap(int resourceId)
{
    return AddStateBitmap(LoadBitmapResource(resourceId));
}

bool CStateBitmapButton::LoadDisabledBitmap(int resourceId)
{
    // A failed load also drops the picture held before, and PictureToDraw then falls back to the
    // state's own.
    m_disabled = LoadBitmapResource(resourceId);
    return !m_disabled.isNull();
}

bool CStateBitmapButton::LoadPressedBitmap(int resourceId)
{
    m_pressed = LoadBitmapResource(resourceId);
    return !m_pressed.isNull();
}

const QPixmap *CStateBitmapButton::PictureToDraw(bool pressed) const
{
    // Checked first, so a state without a picture shows a bare face even when a disabled picture
    // is loaded.
    if (m_nState < 0 || m_nState >= int(m_states.size()))
        return nullptr;
    if (!isEnabled() && !m_disabled.isNull())
        return &m_disabled;
    if (pressed && m_nState == m_nPressedState && !m_pressed.isNull())
        return &m_pressed;
    return &m_states[size_t(m_nState)];
}

void CStateBitmapButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool pressed = isDown();
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    // The face: disabled, pressed or normal (initStyleOption sets which).
    style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, this);

    const QPixmap *picture = PictureToDraw(pressed);
    if (!picture)
        return;
    QPixmap shown = *picture;
    // The mask goes on the local copy; the stored picture keeps its white pixels.
    shown.setMask(shown.createMaskFromColor(Qt::white));
    const QRect area = rect().adjusted(4, 4, -4, -4);
    QRect target(QPoint(0, 0), shown.deviceIndependentSize().toSize());
    target.moveCenter(rect().center());
    if (pressed)
        target.translate(2, 2);
    p.setClipRect(area);
    p.drawPixmap(target, shown);
}
