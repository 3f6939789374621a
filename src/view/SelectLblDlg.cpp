// The label selection dialog: the sheet in a picture frame, the source label
// magenta, the chosen ones cyan, each label with its number.
#include "view/SelectLblDlg.h"

#include "document/VeskDoc.h"
#include "platform/DcDevice.h"
#include "platform/DcRecording.h"
#include "platform/ui/CommandIds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kPictureFrame = 1406;
constexpr int kSelectAll = 1419;
constexpr int kClearAll = 1423;
constexpr COLORREF kSourceFill = RGB(255, 0, 255);
constexpr COLORREF kChosenFill = RGB(0, 255, 255);

QColor qcolor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
} // namespace

CSelectLblDlg::CSelectLblDlg(CVeskDoc *document, QWidget *parent) : SheetDialog(parent), m_pDocument(document)
{
    using sheetdlg::named;
    setWindowTitle(QString::fromUtf8("ﾗﾍﾞﾙの選択"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("ｺﾋﾟｰ先のﾗﾍﾞﾙを選択してください"), this));
    auto *row = new QHBoxLayout;
    m_picture = named(new PictureFrame(this), kPictureFrame);
    m_picture->setMinimumSize(240, 300);
    m_picture->onPaint = [this](QPainter &painter, const QRect &frame) { Paint(painter, frame); };
    m_picture->onPress = [this](const QPoint &point) { OnClickPicture(point); };
    row->addWidget(m_picture, 1);
    auto *buttons = new QVBoxLayout;
    QPushButton *all = makeButton(kSelectAll, QString::fromUtf8("すべて選択(&A)"));
    QPushButton *none = makeButton(kClearAll, QString::fromUtf8("選択解除(&F)"));
    connect(all, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(none, &QPushButton::clicked, this, [this] { OnClearAll(); });
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch(1);
    buttons->addWidget(makeButton(1, QString::fromUtf8("OK(&O)")));
    buttons->addWidget(makeButton(2, QString::fromUtf8("ｷｬﾝｾﾙ(&C)")));
    // There is no help system to open: the button stays, greyed.
    QPushButton *help = makeButton(int(ui::ID_HELP), QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
    help->setEnabled(false);
    buttons->addWidget(help);
    row->addLayout(buttons);
    layout->addLayout(row);
}

bool CSelectLblDlg::HasLabels() const
{
    return m_pDocument && m_pDocument->Sheet.layoutKind != 0;
}

void CSelectLblDlg::OnInitDialog()
{
    m_nSource = -1;
    if (!HasLabels())
        return;
    const auto found = std::find(m_marks.begin(), m_marks.end(), unsigned(kSource));
    if (found != m_marks.end())
        m_nSource = int(found - m_marks.begin());
}

IntRect CSelectLblDlg::SheetRect() const
{
    const QRect r = m_picture->rect();
    constexpr int inset = 2 + 3;
    return IntRect{r.left() + inset, r.top() + inset, r.right() + 1 - inset, r.bottom() + 1 - inset};
}

void CSelectLblDlg::SetLabelMapping(Dc &dc) const
{
    m_pDocument->Sheet.SetPreviewMapping(dc, nullptr, true, SheetRect());
    m_pDocument->Sheet.OffsetPreviewOrigin(dc);
}

QRect CSelectLblDlg::LabelRectInFrame(int n) const
{
    CRectD label;
    if (!HasLabels() || !m_pDocument->Sheet.GetLabelRect(label, m_pDocument->ActiveSide != 0, n))
        return {};
    RecordingDc dc;
    SetLabelMapping(dc);
    IntPoint corners[2] = {{int(label.left), int(label.top)}, {int(label.right), int(label.bottom)}};
    dc.LPtoDP(corners, 2);
    return QRect(QPoint(corners[0].x, corners[0].y), QPoint(corners[1].x - 1, corners[1].y - 1)).normalized();
}

void CSelectLblDlg::OnClickPicture(const QPoint &point)
{
    if (!HasLabels())
        return;
    for (size_t n = 0; n < m_marks.size(); ++n) {
        if (!LabelRectInFrame(int(n)).contains(point))
            continue;
        if (m_marks[n] != kSource)
            m_marks[n] = m_marks[n] == kChosen ? kFree : kChosen;
        break;
    }
    m_picture->update();
}

void CSelectLblDlg::SetAll(unsigned mark)
{
    for (unsigned &m : m_marks)
        if (m != kSource)
            m = mark;
    m_picture->update();
}

void CSelectLblDlg::Paint(QPainter &painter, const QRect &frame)
{
    const QRect inside = frame.adjusted(2, 2, -2, -2);
    painter.save();
    painter.setClipRect(inside);
    painter.fillRect(inside, Qt::white);
    if (HasLabels()) {
        // The fills go under the outlines the sheet drawing puts on them.
        for (size_t n = 0; n < m_marks.size(); ++n)
            if (m_marks[n] == kChosen || int(n) == m_nSource)
                painter.fillRect(LabelRectInFrame(int(n)), qcolor(int(n) == m_nSource ? kSourceFill : kChosenFill));
        {
            DeviceDc dc(&painter);
            const CVeskDoc &doc = *m_pDocument;
            doc.Sheet.SetPreviewMapping(dc, nullptr, true, SheetRect());
            doc.Sheet.DrawPreview(dc, doc.ActiveSide != 0, true, false);
        }
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int n = 0; n < int(m_marks.size()); ++n) {
            const QRect r = LabelRectInFrame(n);
            if (!r.isEmpty())
                painter.drawText(r, Qt::AlignCenter, QString::number(n + 1));
        }
    }
    painter.restore();
}
