// The label selection dialog: the sheet in a picture frame, the source label
// magenta, the chosen ones cyan, each label with its number.
#include "view/SelectLblDlg.h"

#include "document/VeskDoc.h"
#include "view/VeskView.h"
#include "platform/DcDevice.h"
#include "platform/DcRecording.h"
#include "platform/Profile.h"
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
    // A COLORREF holds red in its lowest byte and blue in its third: RGB(0, 255, 255) is 0xFFFF00
    // and comes apart as red 0, green 255, blue 255.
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
    return sheetpicture::HasLabels(m_pDocument);
}

void CSelectLblDlg::OnInitDialog()
{
    // The marks must be filled before this runs, since the source is looked up here once. Without
    // labels or a source mark it stays -1, which matches no label in Paint.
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
    // The first 2 is the border Paint leaves free, the 3 a margin inside it. QRect::right() is the
    // last pixel inside, so the + 1 makes the right and bottom edges exclusive: a frame 240 wide
    // gives 5 to 235.
    constexpr int inset = 2 + 3;
    return IntRect{r.left() + inset, r.top() + inset, r.right() + 1 - inset, r.bottom() + 1 - inset};
}

QRect CSelectLblDlg::LabelRectInFrame(int n) const
{
    return HasLabels() ? sheetpicture::LabelRect(*m_pDocument, SheetRect(), n) : QRect();
}

void CSelectLblDlg::OnClickPicture(const QPoint &point)
{
    if (!HasLabels())
        return;
    // The count passed is the number of marks, so a hit is a valid index into m_marks even if the
    // sheet has more labels than the caller gave marks for.
    const int n = sheetpicture::LabelAt(*m_pDocument, SheetRect(), point, int(m_marks.size()));
    if (n >= 0 && m_marks[size_t(n)] != kSource)
        m_marks[size_t(n)] = m_marks[size_t(n)] == kChosen ? kFree : kChosen;
    m_picture->update();
}

void CSelectLblDlg::SetAll(unsigned mark)
{
    // Selecting or clearing all passes over the source mark, so the caller finds it unchanged
    // after OK.
    for (unsigned &m : m_marks)
        if (m != kSource)
            m = mark;
    m_picture->update();
}

void CSelectLblDlg::Paint(QPainter &painter, const QRect &frame)
{
    const QRect inside = frame.adjusted(2, 2, -2, -2);
    // The save is paired with the restore at the end: the clip set here and the font and pen that
    // sheetpicture::Draw changes don't outlast this paint.
    painter.save();
    painter.setClipRect(inside);
    painter.fillRect(inside, Qt::white);
    if (HasLabels()) {
        // The fills go under the outlines the sheet drawing puts on them.
        for (size_t n = 0; n < m_marks.size(); ++n)
            if (m_marks[n] == kChosen || int(n) == m_nSource)
                painter.fillRect(LabelRectInFrame(int(n)), qcolor(int(n) == m_nSource ? kSourceFill : kChosenFill));
        sheetpicture::Draw(painter, *m_pDocument, SheetRect(), int(m_marks.size()), nullptr);
    }
    painter.restore();
}

// ------------------------------------------------------------ sheet picture

namespace sheetpicture {

bool HasLabels(const CVeskDoc *doc)
{
    return doc && doc->Sheet.layoutKind != 0;
}

namespace {
void SetLabelMapping(Dc &dc, const CVeskDoc &doc, const IntRect &area)
{
    doc.Sheet.SetPreviewMapping(dc, nullptr, true, area);
    doc.Sheet.OffsetPreviewOrigin(dc);
}
} // namespace

QRect LabelRect(const CVeskDoc &doc, const IntRect &area, int n)
{
    CRectD label;
    if (!doc.Sheet.GetLabelRect(label, doc.ActiveSide != 0, n))
        return {};
    // This context serves only to work out the mapping, so a label can be located outside a paint,
    // as a click needs.
    RecordingDc dc;
    SetLabelMapping(dc, doc, area);
    IntPoint corners[2] = {{int(label.left), int(label.top)}, {int(label.right), int(label.bottom)}};
    dc.LPtoDP(corners, 2);
    // A QRect built from two points includes both, hence the - 1: corners at 10 and 50 cover
    // pixels 10 to 49, a width of 40. Normalizing swaps edges that the mapping turned round.
    return QRect(QPoint(corners[0].x, corners[0].y), QPoint(corners[1].x - 1, corners[1].y - 1)).normalized();
}

int LabelAt(const CVeskDoc &doc, const IntRect &area, const QPoint &point, int count)
{
    // A label the sheet doesn't have gives an empty rectangle, which contains no point, so it is
    // passed over. Where rectangles overlap, the lowest number wins.
    for (int n = 0; n < count; ++n)
        if (LabelRect(doc, area, n).contains(point))
            return n;
    return -1;
}

void Draw(QPainter &painter, const CVeskDoc &doc, const IntRect &area, int count, const std::vector<int> *marks)
{
    {
        // The inner block ends the device context before the painter is used directly. The numbers
        // below are placed with LabelRect, whose results are already in the frame's pixels.
        DeviceDc dc(&painter);
        doc.Sheet.SetPreviewMapping(dc, nullptr, true, area);
        doc.Sheet.DrawPreview(dc, doc.ActiveSide != 0, true, false, -1, marks);
    }
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int n = 0; n < count; ++n) {
        // Labels are counted from 0 in the code and shown from 1, so index 0 is drawn as "1".
        const QRect r = LabelRect(doc, area, n);
        if (!r.isEmpty())
            painter.drawText(r, Qt::AlignCenter, QString::number(n + 1));
    }
}

} // namespace sheetpicture

// ------------------------------------------------------------ label switch

CLabelChangeDlg::CLabelChangeDlg(QWidget *parent) : SheetDialog(parent)
{
    using sheetdlg::named;
    setWindowTitle(QString::fromUtf8("ﾗﾍﾞﾙ切り換え"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_picture = named(new PictureFrame(this), 1001);
    m_picture->setMinimumSize(150, 200);
    m_picture->onPaint = [this](QPainter &painter, const QRect &frame) { Paint(painter, frame); };
    m_picture->onPress = [this](const QPoint &point) { OnClickPicture(point); };
    layout->addWidget(m_picture, 1);
    layout->addWidget(makeButton(1, QString::fromUtf8("閉じる")), 0, Qt::AlignRight);
}

CLabelChangeDlg::~CLabelChangeDlg()
{
    // Still 1 when the program closes with the dialog open: it opens again
    // at the next start.
    Profile::app().WriteProfileInt("Settings", "ShowLabelDlg", m_bShow);
}

void CLabelChangeDlg::SetView(CVeskDoc *document, CVeskView *view)
{
    m_pDocument = document;
    m_pView = view;
    // This QPointer becomes null when the view widget is destroyed, while the plain m_pView keeps
    // its old value. Both must be set together, because ViewAlive tests the two of them.
    m_viewAlive = view;
    m_picture->update();
}

IntRect CLabelChangeDlg::SheetRect() const
{
    const QRect r = m_picture->rect();
    // The 1 matches the border Paint leaves free and the 4 is the margin inside it, so a frame 150
    // wide gives 5 to 145.
    constexpr int inset = 1 + 4;
    return IntRect{r.left() + inset, r.top() + inset, r.right() + 1 - inset, r.bottom() + 1 - inset};
}

void CLabelChangeDlg::OnClickPicture(const QPoint &point)
{
    // ViewAlive has to come before LabelCount: the document pointer isn't cleared when the
    // document goes, so being non-null doesn't prove it can be read. With fewer than two labels
    // there is nothing to switch to.
    if (!m_pDocument || !ViewAlive() || m_pDocument->LabelCount() < 2)
        return;
    const int n = sheetpicture::LabelAt(*m_pDocument, SheetRect(), point, m_pDocument->LabelCount());
    // A click on the label already being edited does nothing, so SwitchToLabel isn't called for
    // it.
    if (n >= 0 && n != m_pView->CurLabel) {
        m_pView->SwitchToLabel(n);
        m_picture->update();
    }
}

void CLabelChangeDlg::OnCancel()
{
    // The flag is cleared before the deletion is asked for, because the destructor writes it to
    // the profile. OnOK ends here too, so either way of closing stores 0.
    m_bShow = 0;
    hide();
    // The deletion waits for the event loop, since this can run inside a signal from one of the
    // dialog's own buttons.
    deleteLater();
}

void CLabelChangeDlg::Paint(QPainter &painter, const QRect &frame)
{
    const QRect inside = frame.adjusted(1, 1, -1, -1);
    painter.save();
    painter.setClipRect(inside);
    painter.fillRect(inside, QColor(160, 160, 255));
    // Without a living view only the background is painted, and neither the document nor the view
    // is touched.
    if (m_pDocument && ViewAlive()) {
        const int count = m_pDocument->LabelCount();
        std::vector<int> marks(size_t(std::max(count, 0)), 0);
        // The range test keeps a current label outside this sheet's count from writing past the
        // marks; the sheet is then drawn with none marked. With 4 labels and label 2 current, the
        // marks are 0, 0, 1, 0.
        if (m_pView->CurLabel >= 0 && m_pView->CurLabel < count)
            marks[size_t(m_pView->CurLabel)] = 1;
        sheetpicture::Draw(painter, *m_pDocument, SheetRect(), count, &marks);
    }
    painter.restore();
}
