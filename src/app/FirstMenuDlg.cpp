/*
 * Paints the start menu in code and turns a click into the dialog's result. The kButtons table
 * ties the parts together: the constructor makes a button for each row, OnInitDialog finds it
 * again by control id and places it, and ButtonImage looks the row up by caption to choose the
 * drawing and the label. The window's size and m_picture are set in OnInitDialog, which must run
 * before paintEvent has a picture to draw.
 */
#include "app/FirstMenuDlg.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSvgRenderer>

namespace {

constexpr unsigned IDC_PICTURE = 2268;
constexpr int kButtonWidth = 130;
constexpr int kButtonHeight = 110;
// Where the buttons stand, from the picture frame's top-left corner.
struct Placement {
    unsigned id;
    const char *caption;
    const char16_t *label;
    int x, y, result;
};
// The columns stand 138 apart, a button's 130 and a gap of 8: 22, 160, 298. The last button ends
// at 428, leaving 22 of the picture's 450 on the right as on the left.
constexpr Placement kButtons[] = {
    {1139, "OPEN_NEW", u"新規作成", 22, 80, CFirstMenuDlg::kNew},
    {1140, "OPEN_FILE", u"ファイルを開く", 160, 80, CFirstMenuDlg::kOpen},
    {1141, "OPEN_EXIT", u"終了", 298, 80, CFirstMenuDlg::kExit},
};

const QColor kInk(0x1d, 0x3f, 0x6e);

// A button whose whole face is its picture; the pressed picture shows
// while it is held down.
class PictureButton : public QPushButton
{
public:
    PictureButton(const QString &caption, QWidget *parent) : QPushButton(parent)
    {
        m_up = CFirstMenuDlg::ButtonImage(caption, false);
        m_down = CFirstMenuDlg::ButtonImage(caption, true);
        // An auto-default button clicks itself on Enter; with that off, the dialog's keyPressEvent
        // decides what Enter does.
        setAutoDefault(false);
        // Focus comes by Tab and not by a mouse click, so clicking does not bring up the dotted
        // frame.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, isDown() ? m_down : m_up);
        if (hasFocus()) {
            p.setPen(QPen(kInk, 1, Qt::DotLine));
            // drawRect reaches one pixel past the width it is given, so 5 on the right and bottom
            // leaves the same 4 clear pixels as on the left and top.
            p.drawRect(rect().adjusted(4, 4, -5, -5));
        }
    }

private:
    QPixmap m_up, m_down;
};

void DrawNewSheet(QPainter &p, QRectF r)
{
    QPainterPath page;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - 10, r.top());
    page.lineTo(r.right(), r.top() + 10);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
    // Labels on the sheet.
    p.setBrush(QColor(0xd6, 0xe6, 0xf7));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRoundedRect(QRectF(r.left() + 5 + col * (r.width() - 10) / 2, r.top() + 14 + row * 10,
                                     (r.width() - 10) / 2 - 3, 7),
                              2, 2);
    p.setBrush(QColor(0xf0, 0x8c, 0x1e));
    p.setPen(Qt::NoPen);
    // The disc is centred 2 inside the sheet's corner with radius 9, so it hangs 7 over the right
    // and bottom edges.
    p.drawEllipse(QPointF(r.right() - 2, r.bottom() - 2), 9, 9);
    p.setPen(QPen(Qt::white, 2.5));
    p.drawLine(QPointF(r.right() - 7, r.bottom() - 2), QPointF(r.right() + 3, r.bottom() - 2));
    p.drawLine(QPointF(r.right() - 2, r.bottom() - 7), QPointF(r.right() - 2, r.bottom() + 3));
}

// Back, sheet and front are painted in that order, each covering part of what lies before it; the
// outlines use the caller's pen.
void DrawFolder(QPainter &p, QRectF r)
{
    p.setBrush(QColor(0xe8, 0xb9, 0x4a));
    QPainterPath back;
    back.moveTo(r.left(), r.top() + 6);
    back.lineTo(r.left() + 14, r.top() + 6);
    back.lineTo(r.left() + 18, r.top());
    back.lineTo(r.right() - 6, r.top());
    back.lineTo(r.right() - 6, r.bottom());
    back.lineTo(r.left(), r.bottom());
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.left() + 6, r.top() + 4, r.width() - 18, r.height() - 12));
    p.setBrush(QColor(0xf6, 0xcf, 0x6a));
    QPainterPath front;
    front.moveTo(r.left() + 6, r.top() + 14);
    front.lineTo(r.right(), r.top() + 14);
    front.lineTo(r.right() - 6, r.bottom());
    front.lineTo(r.left(), r.bottom());
    front.closeSubpath();
    p.drawPath(front);
}

void DrawExit(QPainter &p, QRectF r)
{
    p.setBrush(QColor(0xb7, 0x8a, 0x5c));
    p.drawRect(QRectF(r.left() + 4, r.top(), r.width() * 0.55, r.height()));
    p.setBrush(QColor(0x8c, 0x63, 0x3c));
    QPolygonF door({QPointF(r.left() + 4, r.top()), QPointF(r.left() + 4 + r.width() * 0.4, r.top() + 6),
                    QPointF(r.left() + 4 + r.width() * 0.4, r.bottom() + 4), QPointF(r.left() + 4, r.bottom())});
    // The leaf's free edge ends 4 below the frame, which makes the door look swung open.
    p.drawPolygon(door);
    p.setPen(QPen(QColor(0xc0, 0x30, 0x30), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double y = r.center().y();
    p.drawLine(QPointF(r.center().x(), y), QPointF(r.right(), y));
    p.drawLine(QPointF(r.right() - 8, y - 8), QPointF(r.right(), y));
    p.drawLine(QPointF(r.right() - 8, y + 8), QPointF(r.right(), y));
}

} // namespace

QPixmap CFirstMenuDlg::Picture()
{
    QPixmap pix(450, 214);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, pix.height());
    g.setColorAt(0, QColor(0x2f, 0x5d, 0x9a));
    g.setColorAt(0.32, QColor(0x21, 0x45, 0x78));
    // Two stops almost at one place make a sharp edge, not a blend: 0.32 of 214 puts it near y =
    // 68, above the buttons, which start at 80.
    g.setColorAt(0.321, QColor(0xee, 0xf3, 0xfa));
    g.setColorAt(1, QColor(0xd5, 0xe1, 0xf0));
    p.fillRect(pix.rect(), g);
    QSvgRenderer icon(QStringLiteral(":/icons/vesk.svg"));
    if (icon.isValid())
        icon.render(&p, QRectF(18, 10, 48, 48));
    QFont f;
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(76, 8, 200, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vesk"));
    f.setPixelSize(13);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(0xc8, 0xd6, 0xea));
    p.drawText(QRect(78, 40, 360, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("はじめに行う操作を選んでください"));
    return pix;
}

QPixmap CFirstMenuDlg::ButtonImage(const QString &caption, bool pressed)
{
    QPixmap pix(kButtonWidth, kButtonHeight);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed, the face moves one pixel right and down; the art and the label are placed from the
    // face and move with it.
    const QRectF face = QRectF(pix.rect()).adjusted(1.5, 1.5, -1.5, -1.5).translated(pressed ? 1 : 0, pressed ? 1 : 0);
    QLinearGradient g(0, 0, 0, kButtonHeight);
    g.setColorAt(0, pressed ? QColor(0xd9, 0xe5, 0xf4) : Qt::white);
    g.setColorAt(1, pressed ? QColor(0xc2, 0xd4, 0xeb) : QColor(0xe4, 0xec, 0xf6));
    p.setPen(QPen(QColor(0x7d, 0x9c, 0xc4), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(face, 8, 8);

    const QRectF art(face.center().x() - 20, face.top() + 16, 40, 44);
    p.setPen(QPen(kInk, 1.5));
    // A caption not in the table leaves this null: the button then gets the exit drawing and the
    // caption itself as its label.
    const Placement *which = nullptr;
    for (const Placement &b : kButtons)
        if (caption == QLatin1String(b.caption))
            which = &b;
    if (which && which->result == kNew)
        DrawNewSheet(p, art);
    else if (which && which->result == kOpen)
        DrawFolder(p, art);
    else
        DrawExit(p, art);

    QFont f;
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    // The drawing functions can leave their own pen behind, DrawNewSheet a white one, so the ink
    // is set again for the label.
    p.setPen(kInk);
    p.drawText(QRectF(face.left(), face.bottom() - 36, face.width(), 28), Qt::AlignCenter,
               which ? QString::fromUtf16(which->label) : caption);
    return pix;
}

CFirstMenuDlg::CFirstMenuDlg(QWidget *parent) : ui::Dialog(parent)
{
    ui::SetHoldsNoInput(this);
    setWindowTitle(QStringLiteral("アシストメニュー"));
    ui::SetControlId(this, 872);
    // The frame only holds the picture's place; the dialog's paintEvent does the drawing. Made
    // before the buttons, it lies beneath them. They are children of the dialog, not of the frame,
    // as keyPressEvent expects.
    m_frame = new QWidget(this);
    ui::SetControlId(m_frame, IDC_PICTURE);
    m_frame->move(10, 10);
    for (const Placement &b : kButtons) {
        auto *button = new PictureButton(QLatin1String(b.caption), this);
        ui::SetControlId(button, b.id);
        button->setAccessibleName(QString::fromUtf16(b.label));
        button->setFixedSize(kButtonWidth, kButtonHeight);
        const int result = b.result;
        QObject::connect(button, &QPushButton::clicked, this, [this, result] { EndDialog(result); });
    }
}

bool CFirstMenuDlg::OnInitDialog()
{
    // The frame takes the picture with a pixel of border on each side, and
    // the window grows by the same amount.
    m_picture = Picture();
    const QSize framed = m_picture.size() + QSize(2, 2);
    m_frame->resize(framed);
    // Frame position, border pixel and table place add up: the first button goes to 10 + 1 + 22 =
    // 33 across and 10 + 1 + 80 = 91 down.
    for (const Placement &b : kButtons)
        if (QWidget *button = ui::FindControl(this, b.id))
            button->move(m_frame->pos() + QPoint(b.x + 1, b.y + 1));
    // 452 by 216 framed gives a window of 472 by 236, with 10 clear on each side of the frame.
    setFixedSize(framed + QSize(20, 20));
    return true;
}

void CFirstMenuDlg::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect frame = m_frame->geometry();
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.drawPixmap(frame.topLeft() + QPoint(1, 1), m_picture);
}

void CFirstMenuDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()); focused && focused->parentWidget() == this)
            focused->click();
        else
            OnOK();
        return;
    }
    ui::Dialog::keyPressEvent(event);
}
