// The arrange dialog: two rows of choices and the picture that shows them.
#include "view/ArrangeDlg.h"

#include "platform/ui/CommandIds.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int kPreview = 1406;
// The place in the row, not the id, is the choice: id 1199 is choice 0, the left edge, and 1200 is
// choice 3, which leaves the axis alone. Names, ids and buttons share this index.
constexpr int kHorizontalIds[4] = {1199, 1198, 1201, 1200};
constexpr int kVerticalIds[4] = {1621, 1619, 1618, 1620};

// How far each of the three shapes moves for a choice, in sixths of the
// frame: the last row (no choice) scatters them.
constexpr int kShift[4][3] = {{-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, {1, -1, 0}};
// Kept apart from the last row of kShift: with {1, -1, 0} on both axes the shapes would line up on
// a diagonal. With these numbers and no choice on either axis they move by (1, 0), (-1, -1) and
// (0, 1).
constexpr int kShiftVerticalNone[3] = {0, -1, 1};
} // namespace

CArrangeDlg::CArrangeDlg(QWidget *parent) : SheetDialog(parent)
{
    using sheetdlg::named;
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto group = [this, left](const QString &title, const char *const names[4], const int ids[4],
                              std::array<QRadioButton *, 4> &buttons) {
        auto *box = new QGroupBox(title, this);
        auto *col = new QVBoxLayout(box);
        auto *exclusive = new QButtonGroup(box);
        for (int i = 0; i < 4; ++i) {
            buttons[i] = named(new QRadioButton(QString::fromUtf8(names[i]), box), ids[i]);
            exclusive->addButton(buttons[i]);
            col->addWidget(buttons[i]);
            // clicked is not emitted by setChecked, so OnInitDialog can preset the buttons without
            // running OnChoice.
            connect(buttons[i], &QRadioButton::clicked, this, [this] { OnChoice(); });
        }
        left->addWidget(box);
    };
    static const char *const hNames[4] = {"左端", "中央", "右端", "なし"};
    static const char *const vNames[4] = {"上端", "中央", "下端", "なし"};
    group(QString::fromUtf8("水平方向(&Y)"), hNames, kHorizontalIds, m_horizontal);
    group(QString::fromUtf8("垂直方向(&T)"), vNames, kVerticalIds, m_vertical);
    layout->addLayout(left);
    m_preview = named(new PictureFrame(this), kPreview);
    m_preview->setFixedSize(150, 150);
    m_preview->onPaint = [this](QPainter &painter, const QRect &frame) { Paint(painter, frame); };
    layout->addWidget(m_preview, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(makeButton(1, QString::fromUtf8("OK(&O)")));
    buttons->addWidget(makeButton(2, QString::fromUtf8("ｷｬﾝｾﾙ(&C)")));
    // There is no help system to open: the button stays, greyed.
    QPushButton *help = makeButton(int(ui::ID_HELP), QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
    help->setEnabled(false);
    buttons->addWidget(help);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void CArrangeDlg::OnInitDialog()
{
    setWindowTitle(m_strCaption);
    // The caller sets both choices before this runs. A value outside 0 to 3 checks no button, and
    // ReadChoices then leaves that member as it is.
    if (m_nHorizontal >= 0 && m_nHorizontal < 4)
        m_horizontal[m_nHorizontal]->setChecked(true);
    if (m_nVertical >= 0 && m_nVertical < 4)
        m_vertical[m_nVertical]->setChecked(true);
    EnableOk();
}

void CArrangeDlg::ReadChoices()
{
    for (int i = 0; i < 4; ++i) {
        if (m_horizontal[i]->isChecked())
            m_nHorizontal = i;
        if (m_vertical[i]->isChecked())
            m_nVertical = i;
    }
}

void CArrangeDlg::EnableOk()
{
    if (auto *ok = findChild<QPushButton *>(QStringLiteral("id1")))
        ok->setEnabled(!(m_nHorizontal == 3 && m_nVertical == 3));
}

void CArrangeDlg::OnChoice()
{
    // Paint and EnableOk work from the members, so the buttons have to be read first.
    ReadChoices();
    m_preview->update();
    EnableOk();
}

void CArrangeDlg::OnOK()
{
    ReadChoices();
    // Enter reaches here even while OK is greyed: nothing chosen is a cancel.
    EndDialog(m_nHorizontal == 3 && m_nVertical == 3 ? 2 : 1);
}

// All three shapes start from one box, so a choice of 0 to 2 shifts them alike and they stay lined
// up. A 150 by 150 frame gives a 90 by 90 box inset by 30 and steps of 25: the left edge puts it 5
// from the frame's left, the right edge 55. A choice out of range moves nothing along its axis.
std::array<QRect, 3> CArrangeDlg::PreviewBoxes(const QRect &frame, int horizontal, int vertical)
{
    const int w = frame.width(), h = frame.height();
    const QRect base = frame.adjusted(w / 5, h / 5, -(w / 5), -(h / 5));
    const int u = w / 6, v = h / 6;
    std::array<QRect, 3> out;
    for (int i = 0; i < 3; ++i) {
        const int dx = horizontal >= 0 && horizontal < 4 ? kShift[horizontal][i] * u : 0;
        int dy = 0;
        if (vertical == 3)
            dy = kShiftVerticalNone[i] * v;
        else if (vertical >= 0 && vertical < 3)
            dy = kShift[vertical][i] * v;
        out[i] = base.translated(dx, dy);
    }
    return out;
}

void CArrangeDlg::Paint(QPainter &painter, const QRect &frame)
{
    painter.fillRect(frame.adjusted(1, 1, -1, -1), Qt::white);
    const std::array<QRect, 3> boxes = PreviewBoxes(frame, m_nHorizontal, m_nVertical);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(0, 255, 255));
    // With both axes chosen the three boxes coincide, so the order matters: rectangle at the back,
    // then ellipse, then triangle, each leaving part of the one before in sight.
    painter.drawRect(boxes[0]);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(boxes[1]);
    const QRect &t = boxes[2];
    QPolygon triangle;
    triangle << QPoint((t.left() + t.right()) / 2, t.top()) << t.bottomLeft() << t.bottomRight();
    painter.setBrush(QColor(255, 255, 0));
    painter.drawPolygon(triangle);
}
