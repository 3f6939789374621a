/*
 * Paints two kinds of push button on one shared face and lets a palette pop-up change their
 * colour. Both paintEvent methods call DrawFace first and put the swatch or caption into the
 * rectangle it returns, unless the button is disabled or has no colour. PickButtonColor copies the
 * button's colour into the pop-up and, after a choice, back through SetColor.
 */
#include "foundation/widgets/ColorButton.h"

#include "foundation/widgets/PaletteDialog.h"

#include <QPainter>

namespace {

// Win32-style rectangles (right and bottom exclusive), as the face is laid
// out in them.
struct Box {
    int l, t, r, b;
    Box inset(int d) const { return {l + d, t + d, r - d, b - d}; }
    QRect q() const { return QRect(l, t, std::max(0, r - l), std::max(0, b - t)); }
};

void Frame(QPainter &p, const Box &box, const QColor &c)
{
    const QRect r = box.q();
    if (r.isEmpty())
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

CColorButton::CColorButton(QWidget *parent) : QPushButton(parent) {}

CColorButton::CColorButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent) {}

void CColorButton::SetColor(COLORREF color)
{
    m_color = color;
    // Assigning m_color directly schedules no repaint, so a visible button needs this call to show
    // its new colour.
    update();
}

QSize CColorButton::sizeHint() const
{
    return text().isEmpty() ? QSize(40, 22) : QPushButton::sizeHint();
}

QRect CColorButton::DrawFace(QPainter &p, bool outerFrame)
{
    const QPalette &pal = palette();
    const QColor highlight = pal.color(QPalette::Light);
    const QColor face = pal.color(QPalette::Button);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor black(Qt::black);
    Box r{0, 0, width(), height()};
    if (outerFrame)
        Frame(p, r, black);
    if (isDown()) {
        r = r.inset(1);
        Frame(p, r, shadow);
        r = r.inset(1);
        p.fillRect(r.q(), face);
        // Shifted only after the face is filled, so the contents move while the face stays put.
        r = {r.l + 1, r.t + 1, r.r + 1, r.b + 1};
    } else {
        if (hasFocus()) {
            r = r.inset(1);
            Frame(p, r, black);
        }
        // Each frame is partly painted over by the next, which leaves the raised edges. At 40 by
        // 22 without focus, highlight survives in column 0 and row 0, shadow in column 38 and row
        // 20, and the outer black in column 39 and row 21.
        r.r -= 1;
        r.b -= 1;
        Frame(p, r, highlight);
        r.l += 1;
        r.t += 1;
        Frame(p, r, shadow);
        r.r -= 1;
        r.b -= 1;
        p.fillRect(r.q(), face);
    }
    return r.q();
}

void CColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect inner = DrawFace(p, true);
    // kNoColor must be caught before ToQColor, which would ignore its top byte and give white.
    if (!isEnabled() || m_color == kNoColor)
        return;
    p.fillRect(inner.adjusted(2, 2, -2, -2), ToQColor(m_color));
}

void CColorTextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect inner = DrawFace(p, false);
    if (!isEnabled() || m_color == kNoColor)
        return;
    p.setPen(ToQColor(m_color));
    QString caption = text();
    caption.remove(QLatin1Char('&'));
    p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, caption);
}

bool PickButtonColor(CColorButton &button, PaletteColors &palette, const QWidget *owner,
                     const std::function<int(CPaletteDialog &)> &run)
{
    if (owner && !owner->isVisible())
        return false;
    CPaletteDialog popup(palette, &button);
    popup.m_rcAnchor = QRect(button.mapToGlobal(QPoint(0, 0)), button.size());
    popup.m_color = button.m_color;
    // The anchor and colour are set before either branch; run replaces DoModal, so OnInitDialog is
    // called explicitly ahead of it.
    const int result = run ? (popup.OnInitDialog(), run(popup)) : popup.DoModal();
    if (result != 1)
        return false;
    button.SetColor(popup.m_color);
    return true;
}
