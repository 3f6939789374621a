/*
 * Shows the print options sheet and carries its answers back to the document, the view and the
 * tiling settings. RunOptionSheet copies the stored settings into plain members of the pages, runs
 * the sheet and, on OK, copies the members back. The pages fill their controls from those members
 * in OnInitDialog and read them again as the user works or leaves the page, so a page that depends
 * on its controls is copied back only if it was opened. The numbering page reaches the label page
 * through the sheet, because the start label depends on continuous merging.
 */
#include "print/OptionSheet.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "document/VeskDoc.h"
#include "foundation/widgets/FontComboBox.h"
#include "platform/Codepage.h"
#include "platform/DcDevice.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "sheets/FormData.h"
#include "sheets/dialogs/DialogSupport.h"
#include "view/VeskView.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

using sheetdlg::b;
using sheetdlg::fieldNumber;
using sheetdlg::fieldInteger;
using sheetdlg::named;
using sheetdlg::q;

namespace {

// A picture control that hands its painting and mouse to its page.
class Picture : public QWidget
{
public:
    Picture(QWidget *parent, int id, QSize size) : QWidget(parent)
    {
        named(this, id);
        setMinimumSize(size);
    }
    // A callback left unset is skipped; the offset page, for one, sets only paint.
    std::function<void(QPainter &)> paint;
    std::function<void(QMouseEvent *)> press, move, release;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // White, framed in black; the drawing area lies 4 pixels inside.
        p.fillRect(rect().adjusted(0, 0, -1, -1), Qt::white);
        p.setPen(Qt::black);
        // With a one pixel pen drawRect covers one pixel more than the rectangle's width, so a
        // control 360 wide passes 359 and the right-hand line falls on its last column.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (paint)
            paint(p);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (press)
            press(e);
    }
    // Mouse tracking is off by default in Qt, so this arrives only while a button is held, which
    // is what dragging a band needs.
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (move)
            move(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (release)
            release(e);
    }
};

// Painting and hit testing must both take their area from here, or clicks would miss the labels as
// drawn. A control of 360 by 300 gives an area of 350 by 290.
QRect DrawingArea(const QWidget *w)
{
    return w->rect().adjusted(5, 5, -5, -5);
}

// The sheet fitted into an area, centred and keeping its proportions.
QRectF FitSheet(const FORMDATA &s, const QRect &area, double &scale)
{
    // A sheet without a size is taken as 2100 by 2970, which also keeps the divisions from
    // dividing by zero. scale comes back as pixels per sheet unit: for that sheet in 350 by 290
    // the height decides, 290 / 2970 = 0.098, and the sheet is drawn about 205 wide.
    const double w = s.width > 0 ? s.width : 2100, h = s.height > 0 ? s.height : 2970;
    scale = std::min(area.width() / w, area.height() / h);
    const QSizeF size(w * scale, h * scale);
    return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                  size.height());
}

// Null when the page does not stand in a COptionSheet, so callers test the result.
COptionSheet *SheetOf(const ui::PropertyPage *page)
{
    return dynamic_cast<COptionSheet *>(page->GetSheet());
}

QAbstractButton *Check(QWidget *parent, int id, const char *text)
{
    return named(new QCheckBox(QString::fromUtf8(text), parent), id);
}

QAbstractButton *Radio(QWidget *parent, int id, const char *text)
{
    return named(new QRadioButton(QString::fromUtf8(text), parent), id);
}

} // namespace

// The condition for tiled printing: the tiling page disables its controls without it, and
// RunOptionSheet switches tiling off.
bool IsStandardSingleSheet(const FORMDATA &sheet)
{
    return (sheet.groupName == sheetnames::kTeikeiGroup || sheet.groupName == sheetnames::kTeikeiGroupAlt) &&
           sheet.layoutKind == 0;
}

// ---------------------------------------------------------------- labels

COptionLabel::COptionLabel(QWidget *parent) : ui::PropertyPage(QStringLiteral("ﾗﾍﾞﾙの選択"), parent)
{
    // Kept in the profile and not in the document, so RunOptionSheet neither sets it nor copies it
    // back.
    m_bFramesOnly = Profile::app().GetProfileInt("Settings", "NoImageWithLabelSelect", 0);
    auto *top = new QVBoxLayout(this);
    m_selection = Check(this, 1425, "印刷するラベルを指定(&S)");
    top->addWidget(m_selection);
    auto *row = new QHBoxLayout;
    m_all = named(new QPushButton(QStringLiteral("すべて選択(&A)"), this), 1419);
    m_none = named(new QPushButton(QStringLiteral("選択解除(&C)"), this), 1423);
    m_framesOnlyCheck = Check(this, 1847, "ラベルの枠のみ表示(&F)");
    row->addWidget(m_all);
    row->addWidget(m_none);
    row->addStretch();
    row->addWidget(m_framesOnlyCheck);
    top->addLayout(row);
    auto *picture = new Picture(this, 1406, QSize(360, 300));
    m_preview = picture;
    top->addWidget(picture, 1);
    top->addWidget(new QLabel(QStringLiteral("※反転表示のﾗﾍﾞﾙは印刷されません"), this));
    m_startMode = Check(this, 1426, "右クリックで先頭ページの印刷開始ラベルを指定(&T)");
    top->addWidget(m_startMode);

    picture->paint = [this](QPainter &p) { Paint(p); };
    picture->press = [this](QMouseEvent *e) {
        if (e->button() == Qt::LeftButton)
            OnLeftDown(e->position().toPoint());
        else if (e->button() == Qt::RightButton)
            OnRightDown(e->position().toPoint());
    };
    picture->move = [this](QMouseEvent *e) { OnMouseMove(e->position().toPoint()); };
    picture->release = [this](QMouseEvent *e) {
        if (e->button() == Qt::LeftButton)
            OnLeftUp(e->position().toPoint());
    };
    // The handlers hang on clicked, which setChecked does not emit, so Refresh can set the boxes
    // without running them.
    connect(m_selection, &QAbstractButton::clicked, this, [this](bool on) { OnSelectionToggled(on); });
    connect(m_startMode, &QAbstractButton::clicked, this, [this](bool on) { OnStartModeToggled(on); });
    connect(m_all, &QPushButton::clicked, this, [this] { OnSelectAll(); });
    connect(m_none, &QPushButton::clicked, this, [this] { OnClearAll(); });
    connect(m_framesOnlyCheck, &QAbstractButton::clicked, this, [this](bool on) {
        m_bFramesOnly = on;
        // Written at the click, so cancelling the sheet does not take this choice back.
        Profile::app().WriteProfileInt("Settings", "NoImageWithLabelSelect", m_bFramesOnly);
        m_preview->update();
    });
}

// A missing document counts as a single label. The mouse handlers test this first and so stop
// before they need the document.
bool COptionLabel::SingleLabel() const
{
    return !m_pDoc || m_pDoc->Sheet.layoutKind == 0;
}

bool COptionLabel::OnInitDialog()
{
    Refresh();
    return true;
}

// Brings the controls in line with the members. The start label box needs continuous merging, more
// than a single label and SameLayout; SetContinuousMerge tests the same conditions, and the two
// must stay in step.
void COptionLabel::Refresh()
{
    const bool single = SingleLabel();
    m_selection->setChecked(m_bLabelSelection);
    m_selection->setEnabled(!single);
    m_all->setEnabled(!single && m_bLabelSelection);
    m_none->setEnabled(!single && m_bLabelSelection);
    m_framesOnlyCheck->setChecked(m_bFramesOnly);
    m_startMode->setChecked(m_bStartLabelMode);
    m_startMode->setEnabled(m_bContinuousMerge && !single && m_pDoc && m_pDoc->SameLayout);
    m_preview->update();
}

// Nothing is left to read on OK, since the handlers keep the members up to date with each click.
void COptionLabel::OnOK() {}

void COptionLabel::OnSelectionToggled(bool on)
{
    m_bLabelSelection = on;
    // Switched on, no label prints until chosen; switched off, all do.
    std::fill(m_marks.begin(), m_marks.end(), on ? 0u : 1u);
    // The marks have just been replaced as a whole, so a start label picked among the old ones no
    // longer stands.
    m_nStartLabel = -1;
    Refresh();
}

void COptionLabel::OnStartModeToggled(bool on)
{
    m_bStartLabelMode = on;
    m_nStartLabel = -1;
    m_preview->update();
}

void COptionLabel::OnSelectAll()
{
    if (!m_bLabelSelection)
        return;
    std::fill(m_marks.begin(), m_marks.end(), 1u);
    m_preview->update();
}

void COptionLabel::OnClearAll()
{
    if (!m_bLabelSelection)
        return;
    std::fill(m_marks.begin(), m_marks.end(), 0u);
    // The start label has to be a label that prints, and now none does. OnSelectAll can leave it
    // alone for the same reason.
    m_nStartLabel = -1;
    m_preview->update();
}

// Called by the numbering page when it opens and at each click on its merge box. The label page
// may not have been opened yet; its controls exist from the constructor on, so Refresh works all
// the same.
void COptionLabel::SetContinuousMerge(bool on)
{
    if (bool(m_bContinuousMerge) == on)
        return;
    m_bContinuousMerge = on;
    const bool enabled = on && !SingleLabel() && m_pDoc && m_pDoc->SameLayout;
    if (!enabled) {
        // Without this the mode would stay on behind a box that Refresh is about to disable, and
        // the user could not switch it off.
        m_bStartLabelMode = 0;
        m_nStartLabel = -1;
    }
    Refresh();
}

// Gives the labels' rectangles in preview pixels. Element i belongs to m_marks[i], and the
// painting and the mouse handlers index both with the same number.
std::vector<QRect> COptionLabel::LabelRects() const
{
    std::vector<QRect> out;
    if (!m_pDoc)
        return out;
    double scale = 1;
    const QRectF sheet = FitSheet(m_pDoc->Sheet, DrawingArea(m_preview), scale);
    // The smaller count rules, so an index into the result is also valid in m_marks.
    const int n = std::min(m_pDoc->Sheet.GetLabelCount(), int(m_marks.size()));
    for (int i = 0; i < n; ++i) {
        CRectD r;
        // A label without a rectangle gets an empty one instead of being left out, which would
        // shift the later indices. No click or band can hit an empty rectangle.
        if (!m_pDoc->Sheet.GetLabelRect(r, true, i))
            r = CRectD(0, 0, 0, 0);
        out.push_back(QRectF(sheet.left() + r.left * scale, sheet.top() + r.top * scale, (r.right - r.left) * scale,
                             (r.bottom - r.top) * scale)
                          .toRect());
    }
    return out;
}

// Paint has tested the document before it calls this. A document without a CVeskView simply shows
// no contents.
void COptionLabel::PaintContents(QPainter &p)
{
    // The layout as its first view draws the sheet, scaled into the preview.
    CVeskView *view = nullptr;
    for (ui::View *v : m_pDoc->GetViews())
        if ((view = dynamic_cast<CVeskView *>(v)))
            break;
    if (!view)
        return;
    const QRect area = DrawingArea(m_preview);
    p.save();
    p.setClipRect(area);
    {
        // The device works on p, so it lives in a block of its own and is gone before restore puts
        // the painter's state and clip back.
        DeviceDc dc(&p);
        // A whole sheet in a few hundred pixels: text in grey levels, or
        // its thin strokes vanish and leave specks.
        dc.SetSmoothText(true);
        // QRect's right and bottom are the last pixels inside, while the mapping gets the edges
        // just past them: an area from 5 with a width of 350 has right 354 and passes 355.
        m_pDoc->Sheet.SetPreviewMapping(dc, nullptr, true, IntRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
        view->DrawSheetPreview(dc, 1);
    }
    p.restore();
}

// Draws from back to front: the white sheet, its contents, then for each label its frame, the
// inversion, the start mark and the number, and last the band being dragged. The inversion works
// on pixels already there, so the contents have to come first.
void COptionLabel::Paint(QPainter &p)
{
    if (!m_pDoc)
        return;
    double scale = 1;
    const QRectF sheet = FitSheet(m_pDoc->Sheet, DrawingArea(m_preview), scale);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    if (!m_bFramesOnly)
        PaintContents(p);
    const std::vector<QRect> rects = LabelRects();
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    for (size_t i = 0; i < rects.size(); ++i) {
        const QRect &r = rects[i];
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        if (m_bLabelSelection && !SingleLabel() && m_marks[i] == 0) {
            // An unprinted label shows its contents greyed and inverted.
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            // AND with 175 and then inversion take white from 255 through 175 to 80, and black
            // from 0 to 255. The number of such a label is drawn in white further down to stand
            // out on that dark grey.
            p.fillRect(r, QColor(175, 175, 175));
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.fillRect(r, Qt::black);
            // Anything drawn after this would still invert what lies under it if the mode were not
            // put back.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        if (m_bStartLabelMode && int(i) == m_nStartLabel && m_marks[i]) {
            p.setPen(QColor(255, 0, 0));
            // Drawn inside the black frame, so that both stay visible.
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
        // The number is at most 12 pixels high and shrinks with the label: a height of 40 gives
        // 12, a height of 8 gives 8. The lower bound of 1 is for empty rectangles, since Qt does
        // not accept a pixel size of 0.
        font.setPixelSize(std::max(1, std::min(r.height(), 12)));
        p.setFont(font);
        p.setPen(m_bLabelSelection && m_marks[i] == 0 ? Qt::white : Qt::black);
        p.drawText(r.topLeft() + QPoint(1, font.pixelSize()), QStringLiteral(" %1").arg(i + 1));
    }
    if (m_dragging) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_band.normalized());
    }
}

// Starts a band that OnMouseMove stretches and OnLeftUp turns into toggled marks. The point is
// clamped because a press on the control's border lies outside the drawing area.
void COptionLabel::OnLeftDown(QPoint pt)
{
    if (SingleLabel() || !m_bLabelSelection || m_dragging)
        return;
    const QRect area = DrawingArea(m_preview);
    pt = QPoint(std::clamp(pt.x(), area.left(), area.right()), std::clamp(pt.y(), area.top(), area.bottom()));
    m_dragging = true;
    m_band = QRect(pt, pt);
    m_preview->update();
}

void COptionLabel::OnMouseMove(QPoint pt)
{
    if (!m_dragging)
        return;
    const QRect area = DrawingArea(m_preview);
    // While the button is held Qt goes on sending moves from outside the control, hence the clamp.
    // Only the second corner moves, so the band may run backwards; its users normalise it.
    m_band.setBottomRight(
        QPoint(std::clamp(pt.x(), area.left(), area.right()), std::clamp(pt.y(), area.top(), area.bottom())));
    m_preview->update();
}

void COptionLabel::OnLeftUp(QPoint pt)
{
    if (!m_dragging)
        return;
    // Takes the release point in as the last move, which must happen while m_dragging is still
    // set.
    OnMouseMove(pt);
    m_dragging = false;
    const QRect band = m_band.normalized();
    const std::vector<QRect> rects = LabelRects();
    // QRect counts both corner pixels, so press and release on one pixel give a band of 1 by 1,
    // which is a click. Releasing one pixel further right makes it 2 wide, and that is a drag.
    if (band.width() > 1 || band.height() > 1) {
        // Only labels wholly inside the band.
        for (size_t i = 0; i < rects.size(); ++i)
            if (band.contains(rects[i]))
                m_marks[i] = m_marks[i] ? 0 : 1;
    } else {
        for (size_t i = 0; i < rects.size(); ++i)
            if (rects[i].contains(band.topLeft())) {
                // A click changes one label, the first one hit, even where rectangles overlap.
                m_marks[i] = m_marks[i] ? 0 : 1;
                break;
            }
    }
    // A start label that has just been unmarked is dropped. The index is checked against the size
    // because it came from the document unchecked.
    if (m_bStartLabelMode && m_nStartLabel >= 0 && size_t(m_nStartLabel) < m_marks.size() &&
        m_marks[size_t(m_nStartLabel)] != 1)
        m_nStartLabel = -1;
    m_preview->update();
}

// Picks the start label, counted from 0 with -1 for none. A click on a label that does not print,
// or beside the labels, leaves the earlier choice standing.
void COptionLabel::OnRightDown(QPoint pt)
{
    if (SingleLabel() || !m_bStartLabelMode)
        return;
    const std::vector<QRect> rects = LabelRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pt)) {
            if (m_marks[i])
                m_nStartLabel = int(i);
            break;
        }
    m_preview->update();
}

// ------------------------------------------------------------- numbering

COptionNumframe::COptionNumframe(QWidget *parent)
    : ui::PropertyPage(QStringLiteral("ﾅﾝﾊﾞﾘﾝｸﾞ/流し込み枠"), parent)
{
    auto *top = new QVBoxLayout(this);
    auto *numbering = new QGroupBox(QStringLiteral("ﾅﾝﾊﾞﾘﾝｸﾞ"), this);
    auto *nl = new QVBoxLayout(numbering);
    m_numbering = Check(numbering, 1085, "連続ﾅﾝﾊﾞﾘﾝｸﾞを行う(&N)");
    m_countUnprinted = Check(numbering, 1086, "印刷指定していないﾗﾍﾞﾙもｶｳﾝﾄする(&L)");
    m_continue = Check(numbering, 1046, "部数指定がある場合、2枚目以降は続きを印刷する(&B)");
    nl->addWidget(m_numbering);
    nl->addWidget(m_countUnprinted);
    nl->addWidget(m_continue);
    top->addWidget(numbering);
    auto *merge = new QGroupBox(QStringLiteral("流し込み"), this);
    auto *ml = new QGridLayout(merge);
    m_merge = Check(merge, 1084, "連続流し込みを行う(&K)");
    ml->addWidget(m_merge, 0, 0, 1, 3);
    // Radio buttons with the same parent exclude each other, so the two pairs need a parent widget
    // each; put straight into the group box, choosing an order would clear the choice of records.
    auto *records = new QWidget(merge);
    auto *rl = new QVBoxLayout(records);
    rl->setContentsMargins(0, 0, 0, 0);
    // The place in the array is the stored value: m_nRecordChoice indexes m_records and m_nOrder
    // indexes m_order.
    m_records[0] = Radio(records, 1419, "すべてのﾃﾞｰﾀを使って印刷する(&A)");
    m_records[1] = Radio(records, 1421, "ﾃﾞｰﾀ作成ｳｨﾝﾄﾞｳでﾁｪｯｸしたﾃﾞｰﾀを印刷する(&C)");
    rl->addWidget(m_records[0]);
    rl->addWidget(m_records[1]);
    ml->addWidget(records, 1, 0, 1, 3);
    auto *order = new QWidget(merge);
    auto *ol = new QHBoxLayout(order);
    ol->setContentsMargins(0, 0, 0, 0);
    m_order[0] = Radio(order, 1429, "順序印刷(&J)");
    m_order[1] = Radio(order, 1180, "ｸﾞﾙｰﾌﾟ印刷(&G)");
    ol->addWidget(m_order[0]);
    ol->addWidget(m_order[1]);
    auto *sheetsLabel = new QLabel(QStringLiteral("枚数(&M)"), order);
    ol->addWidget(sheetsLabel);
    m_sheets = named(new NumberSpinBox(order), 1087);
    sheetsLabel->setBuddy(m_sheets);
    m_sheets->setRange(1, 999);
    ol->addWidget(m_sheets);
    ol->addStretch();
    ml->addWidget(order, 2, 0, 1, 3);
    top->addWidget(merge);
    m_noPostal = Check(this, 1741, "郵便番号枠は印刷しない(&P)");
    top->addWidget(m_noPostal);
    top->addStretch();

    connect(m_numbering, &QAbstractButton::clicked, this, [this] { OnNumberingToggled(); });
    connect(m_merge, &QAbstractButton::clicked, this, [this] { OnMergeToggled(); });
    for (QAbstractButton *b : {m_records[0], m_records[1], m_order[0], m_order[1]})
        connect(b, &QAbstractButton::clicked, this, [this] {
            // Enable decides from the members, so the click has to be read into them first.
            Read();
            Enable();
        });
}

bool COptionNumframe::OnInitDialog()
{
    m_numbering->setChecked(m_bContinuousNumbering);
    m_countUnprinted->setChecked(m_bCountUnprinted);
    m_continue->setChecked(m_bContinueOnCopies);
    m_merge->setChecked(m_bContinuousMerge);
    // A value other than 0 or 1 checks neither button, and Read then keeps the number as it was
    // instead of making up a choice. The same goes for the order below.
    if (m_nRecordChoice >= 0 && m_nRecordChoice <= 1)
        m_records[m_nRecordChoice]->setChecked(true);
    if (m_nOrder >= 0 && m_nOrder <= 1)
        m_order[m_nOrder]->setChecked(true);
    // The field holds 1 to 999, so a stored 0 is shown as 1, and the next Read takes that 1 over.
    m_sheets->setValue(std::clamp(m_nSheets, 1, 999));
    m_noPostal->setChecked(m_bNoPostalFrames);
    Enable();
    // Tells the label page the merge state at once. It reads the controls back, so it has to
    // follow the lines that fill them.
    OnMergeToggled();
    return true;
}

void COptionNumframe::Read()
{
    m_bContinuousNumbering = m_numbering->isChecked();
    m_bCountUnprinted = m_countUnprinted->isChecked();
    m_bContinueOnCopies = m_continue->isChecked();
    m_bContinuousMerge = m_merge->isChecked();
    m_nRecordChoice = m_records[0]->isChecked() ? 0 : m_records[1]->isChecked() ? 1 : m_nRecordChoice;
    m_nOrder = m_order[0]->isChecked() ? 0 : m_order[1]->isChecked() ? 1 : m_nOrder;
    m_nSheets = m_sheets->value();
    m_bNoPostalFrames = m_noPostal->isChecked();
}

// Works from the members and not from the boxes, so callers whose controls have changed run Read
// before it. The sheet count opens only for merging with order 1.
void COptionNumframe::Enable()
{
    m_countUnprinted->setEnabled(m_bContinuousNumbering);
    m_continue->setEnabled(m_bContinuousNumbering);
    for (QAbstractButton *b : {m_records[0], m_records[1], m_order[0], m_order[1]})
        b->setEnabled(m_bContinuousMerge);
    m_sheets->setEnabled(m_bContinuousMerge && m_nOrder == 1);
}

void COptionNumframe::OnNumberingToggled()
{
    Read();
    Enable();
}

void COptionNumframe::OnMergeToggled()
{
    Read();
    Enable();
    if (COptionSheet *sheet = SheetOf(this))
        sheet->m_label->SetContinuousMerge(m_bContinuousMerge);
}

// Looks at what was typed and not at m_nSheets. When merging is off or the order is 0 the field is
// disabled and its text cannot hold the user on the page.
bool COptionNumframe::OnKillActive()
{
    Read();
    // The sheets per record count only for group printing of merged data.
    if (m_bContinuousMerge && m_nOrder == 1 && !m_sheets->TypedValue())
        return RefuseNumberField(m_sheets, WholeRangeMessage(1, 999), this);
    return true;
}

// ---------------------------------------------------------------- tiling

COptionPrint::COptionPrint(QWidget *parent) : ui::PropertyPage(QStringLiteral("分割印刷"), parent)
{
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_tiled = Check(this, 2093, "分割印刷をする");
    left->addWidget(m_tiled);
    auto *grid = new QGridLayout;
    m_rows = named(new QLineEdit(this), 1065);
    m_columns = named(new QLineEdit(this), 1066);
    for (QLineEdit *e : {m_rows, m_columns}) {
        e->setMaximumWidth(50);
        SetNumberHints(e, false);
    }
    grid->addWidget(new QLabel(QStringLiteral("縦"), this), 0, 0);
    grid->addWidget(m_rows, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("枚"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("横"), this), 1, 0);
    grid->addWidget(m_columns, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("枚"), this), 1, 2);
    left->addLayout(grid);
    m_frame = Check(this, 1782, "枠を印刷する");
    m_crop = Check(this, 1781, "トンボをつける");
    m_overlap = Check(this, 1780, "重ね領域を有効とする");
    left->addWidget(m_frame);
    left->addWidget(m_crop);
    left->addWidget(m_overlap);
    auto *range = new QGroupBox(QStringLiteral("印刷範囲"), this);
    auto *rl = new QGridLayout(range);
    // The index is the value of m_nRangeMode: 0 prints every page, 1 the pages from m_from to
    // m_to, 2 the cells clicked in the picture.
    m_modes[0] = Radio(range, 1783, "全て");
    m_modes[1] = Radio(range, 1784, "ページ指定");
    m_modes[2] = Radio(range, 1785, "選択した部分");
    rl->addWidget(m_modes[0], 0, 0, 1, 4);
    rl->addWidget(m_modes[1], 1, 0, 1, 4);
    m_from = named(new QLineEdit(range), 1123);
    m_to = named(new QLineEdit(range), 1068);
    for (QLineEdit *e : {m_from, m_to}) {
        e->setMaximumWidth(50);
        SetNumberHints(e, false);
    }
    rl->addWidget(m_from, 2, 0);
    rl->addWidget(new QLabel(QStringLiteral("ページから"), range), 2, 1);
    rl->addWidget(m_to, 2, 2);
    rl->addWidget(new QLabel(QStringLiteral("ページまで"), range), 2, 3);
    rl->addWidget(m_modes[2], 3, 0, 1, 4);
    m_all = named(new QPushButton(QStringLiteral("全て選択"), range), 1055);
    m_none = named(new QPushButton(QStringLiteral("全て解除"), range), 1056);
    rl->addWidget(m_all, 4, 0, 1, 2);
    rl->addWidget(m_none, 4, 2, 1, 2);
    left->addWidget(range);
    left->addStretch();
    top->addLayout(left);
    auto *picture = new Picture(this, 1790, QSize(300, 300));
    m_picture = picture;
    top->addWidget(picture, 1);
    picture->paint = [this](QPainter &p) { Paint(p); };
    picture->press = [this](QMouseEvent *e) {
        if (e->button() == Qt::LeftButton)
            OnGridClick(e->position().toPoint());
    };

    connect(m_tiled, &QAbstractButton::clicked, this, [this] { OnTiledToggled(); });
    // textChanged also fires when the program sets a text, so the handlers of these four fields
    // return while m_writing is set.
    connect(m_rows, &QLineEdit::textChanged, this, [this](const QString &t) { OnRowsChanged(t); });
    connect(m_columns, &QLineEdit::textChanged, this, [this](const QString &t) { OnColumnsChanged(t); });
    connect(m_from, &QLineEdit::textChanged, this, [this] { OnRangeEdited(); });
    connect(m_to, &QLineEdit::textChanged, this, [this] { OnRangeEdited(); });
    for (int i = 0; i < 3; ++i)
        connect(m_modes[i], &QAbstractButton::clicked, this, [this, i] { OnRangeMode(i); });
    for (QAbstractButton *b : {m_frame, m_crop, m_overlap})
        connect(b, &QAbstractButton::clicked, this, [this] { Read(); });
    connect(m_all, &QPushButton::clicked, this, [this] { OnSelectAllCells(); });
    connect(m_none, &QPushButton::clicked, this, [this] { OnClearAllCells(); });
}

// Needs a document too, so a page without one keeps its tiling controls disabled.
bool COptionPrint::TilingAllowed() const
{
    return m_pDoc && IsStandardSingleSheet(m_pDoc->Sheet);
}

// Does nothing while Write fills the controls. Otherwise setting the rows could read the old
// columns text back over m_strColumns before Write got to it.
void COptionPrint::Read()
{
    if (m_writing)
        return;
    m_bTiled = m_tiled->isChecked();
    m_strRows = m_rows->text();
    m_strColumns = m_columns->text();
    m_bFrame = m_frame->isChecked();
    m_bCropMarks = m_crop->isChecked();
    m_bOverlap = m_overlap->isChecked();
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked())
            m_nRangeMode = i;
    m_strFrom = m_from->text();
    m_strTo = m_to->text();
}

void COptionPrint::Write()
{
    m_writing = true;
    m_tiled->setChecked(m_bTiled);
    // setText moves the cursor to the end and drops the undo history, so a field that already
    // shows the right text is left alone.
    if (m_rows->text() != m_strRows)
        m_rows->setText(m_strRows);
    if (m_columns->text() != m_strColumns)
        m_columns->setText(m_strColumns);
    m_frame->setChecked(m_bFrame);
    m_crop->setChecked(m_bCropMarks);
    m_overlap->setChecked(m_bOverlap);
    // The number indexes the array, so it is clamped here instead of relying on the caller.
    m_modes[std::clamp(m_nRangeMode, 0, 2)]->setChecked(true);
    if (m_from->text() != m_strFrom)
        m_from->setText(m_strFrom);
    if (m_to->text() != m_strTo)
        m_to->setText(m_strTo);
    m_writing = false;
}

// Each group depends on the one above it: the tiling box on the kind of sheet, the other controls
// on the box, the page fields on range mode 1 and the two cell buttons on range mode 2.
void COptionPrint::Enable()
{
    const bool allowed = TilingAllowed();
    const bool on = allowed && m_bTiled;
    m_tiled->setEnabled(allowed);
    for (QWidget *w : std::initializer_list<QWidget *>{m_rows, m_columns, m_frame, m_crop, m_overlap, m_modes[0],
                                                        m_modes[1], m_modes[2]})
        w->setEnabled(on);
    m_from->setEnabled(on && m_nRangeMode == 1);
    m_to->setEnabled(on && m_nRangeMode == 1);
    m_all->setEnabled(on && m_nRangeMode == 2);
    m_none->setEnabled(on && m_nRangeMode == 2);
}

bool COptionPrint::OnInitDialog()
{
    Write();
    Enable();
    SyncGrid();
    m_picture->update();
    return true;
}

void COptionPrint::OnTiledToggled()
{
    // Of what this reads only m_bTiled survives. Switching tiling on or off starts again from one
    // tile, no extras and all pages, in the numbers as well as in the texts, because Write shows
    // the texts and the grid uses the numbers.
    Read();
    m_nRows = m_nColumns = m_nPageCount = m_nFrom = m_nTo = 1;
    m_strRows = m_strColumns = m_strFrom = m_strTo = QStringLiteral("1");
    m_bFrame = m_bCropMarks = m_bOverlap = 0;
    m_nRangeMode = 0;
    Write();
    Enable();
    SyncGrid();
    m_picture->update();
}

void COptionPrint::OnRowsChanged(const QString &)
{
    OnGridSizeChanged(true);
}

void COptionPrint::OnColumnsChanged(const QString &)
{
    OnGridSizeChanged(false);
}

void COptionPrint::OnGridSizeChanged(bool rows)
{
    if (m_writing)
        return;
    Read();
    // The text is left as typed: writing a corrected number back while the
    // user types would turn an emptied field into "1" and the next digit
    // into 13. The grid follows a count of 1 to 6; anything else waits for
    // OK, which refuses it.
    const std::optional<int> n = WholeNumberIn(rows ? m_strRows : m_strColumns, 1, kMaxTiles);
    if (!n)
        return;
    (rows ? m_nRows : m_nColumns) = *n;
    // The page count has to be renewed before ClampRange and SyncGrid, which both measure against
    // it.
    m_nPageCount = m_nRows * m_nColumns;
    ClampRange();
    SyncGrid();
    m_picture->update();
}

void COptionPrint::OnRangeEdited()
{
    if (m_writing)
        return;
    Read();
    ClampRange();
    SyncGrid();
    m_picture->update();
}

void COptionPrint::OnRangeMode(int mode)
{
    Read();
    m_nRangeMode = std::clamp(mode, 0, 2);
    m_modes[m_nRangeMode]->setChecked(true);
    // Choosing pages proposes the whole range: 2 rows by 3 columns fill in 1 and 6. Write keeps
    // the text handlers quiet, so ClampRange is called here to bring the numbers in line. For mode
    // 2 nothing is filled in, and the cells start as the previous mode left them.
    if (mode == 1) {
        m_strFrom = QStringLiteral("1");
        m_strTo = QString::number(m_nPageCount);
        Write();
        ClampRange();
    }
    Enable();
    SyncGrid();
    m_picture->update();
}

void COptionPrint::ClampRange()
{
    if (m_nRangeMode != 1)
        return;
    // The grid shows the pages the texts name, within the page count; the
    // texts themselves stay as typed until OK checks them.
    const int from = std::clamp(WholeNumberIn(m_strFrom, 1, m_nPageCount).value_or(m_nFrom), 1, m_nPageCount);
    // A text that names no page falls back on the last good number, cut to the count. With pages 7
    // to 9 and a grid that shrinks to 4 pages, both ends become 4 while the fields still show 7
    // and 9.
    const int to = std::clamp(WholeNumberIn(m_strTo, 1, m_nPageCount).value_or(m_nTo), 1, m_nPageCount);
    m_nTo = to;
    // While the user types, the start may lie past the end; 5 to 3 is shown as page 3 alone. Only
    // OnKillActive refuses such a range.
    m_nFrom = std::min(from, to);
}

// Checks the texts strictly before the page is left, where the handlers during typing only ignored
// what they could not use. With tiling off or not allowed the texts do not matter and the page
// passes.
bool COptionPrint::OnKillActive()
{
    Read();
    if (!TilingAllowed() || !m_bTiled)
        return true;
    auto refuse = [this](const QString &text, QLineEdit *edit) {
        messageBox(text, MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(edit);
        return false;
    };
    const std::optional<int> rows = WholeNumberIn(m_strRows, 1, kMaxTiles);
    if (!rows)
        return refuse(QStringLiteral("縦の枚数は 1～%1 の間で指定してください。").arg(kMaxTiles), m_rows);
    const std::optional<int> columns = WholeNumberIn(m_strColumns, 1, kMaxTiles);
    if (!columns)
        return refuse(QStringLiteral("横の枚数は 1～%1 の間で指定してください。").arg(kMaxTiles), m_columns);
    // Rows and columns are taken over together, after both have passed, and the count they give is
    // the limit for the page numbers below.
    m_nRows = *rows;
    m_nColumns = *columns;
    m_nPageCount = m_nRows * m_nColumns;
    if (m_nRangeMode == 1) {
        const QString range = QStringLiteral("ページは 1～%1 の間で指定してください。").arg(m_nPageCount);
        const std::optional<int> from = WholeNumberIn(m_strFrom, 1, m_nPageCount);
        if (!from)
            return refuse(range, m_from);
        const std::optional<int> to = WholeNumberIn(m_strTo, 1, m_nPageCount);
        if (!to)
            return refuse(range, m_to);
        if (*to < *from)
            return refuse(QStringLiteral("開始ページは終了ページ以下で指定してください。"), m_from);
        // RunOptionSheet later converts the same two texts without a range check of its own, so it
        // counts on this test.
        m_nFrom = *from;
        m_nTo = *to;
    }
    SyncGrid();
    return true;
}

// Recomputes the cells from the range. Mode 0 widens the range to all pages, mode 1 uses it as it
// stands, and mode 2 leaves the cells inside the grid as clicked. Cells outside are cleared in
// each mode, so a grid made larger in mode 2 gains unselected cells.
void COptionPrint::SyncGrid()
{
    if (m_nRangeMode == 0) {
        m_nFrom = 1;
        m_nTo = m_nPageCount;
    }
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r) {
            // The array always has room for 6 by 6 and is stored column by column, while pages are
            // numbered row by row. With 2 rows and 3 columns, page 2 is row 0, column 1 and index
            // 6; page 4 is row 1, column 0 and index 1.
            int &cell = m_grid[size_t(c * 6 + r)];
            const bool inside = c < m_nColumns && r < m_nRows;
            if (!inside) {
                cell = 0;
            } else if (m_nRangeMode != 2) {
                const int page = r * m_nColumns + c + 1; // row by row
                cell = page >= m_nFrom && page <= m_nTo ? 1 : 0;
            }
        }
}

// The two buttons are enabled only in range mode 2, where SyncGrid does not overwrite the cells
// set here.
void COptionPrint::OnSelectAllCells()
{
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 6; ++r)
            m_grid[size_t(c * 6 + r)] = c < m_nColumns && r < m_nRows ? 1 : 0;
    m_picture->update();
}

void COptionPrint::OnClearAllCells()
{
    m_grid.fill(0);
    m_picture->update();
}

// Lays the pieces out in page order, so element i is page i + 1. Paint and OnGridClick both work
// from this list and must turn i into a grid index in the same way.
std::vector<QRect> COptionPrint::CellRects() const
{
    std::vector<QRect> out;
    const QRect area = m_picture->rect().adjusted(5, 5, -5, -5);
    const FORMDATA *s = m_pDoc ? &m_pDoc->Sheet : nullptr;
    const int sw = s && s->width > 0 ? int(std::lround(s->width)) : 2100;
    const int sh = s && s->height > 0 ? int(std::lround(s->height)) : 2970;
    // The divisions need at least one row and one column; the assignments on this page and in
    // RunOptionSheet keep both from 1 to 6.
    const int colWidth = area.width() / m_nColumns;
    int cellH = area.height() / m_nRows;
    // The height is tried first and the width follows from the sheet's proportions. In an area of
    // 290 by 290 with 1 row and 6 columns a 2100 by 2970 sheet gives 290 high and 205 wide; a
    // column has only 48, so the width becomes 48 and the height 67.
    int cellW = int(int64_t(cellH) * sw / sh);
    if (cellW >= colWidth) {
        cellW = colWidth;
        cellH = int(int64_t(colWidth) * sh / sw);
    }
    const int x0 = area.left() + (area.width() - cellW * m_nColumns) / 2;
    const int y0 = area.top() + (area.height() - cellH * m_nRows) / 2;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nColumns; ++c)
            out.emplace_back(x0 + c * cellW, y0 + r * cellH, cellW, cellH);
    return out;
}

void COptionPrint::Paint(QPainter &p)
{
    const std::vector<QRect> cells = CellRects();
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (int i = 0; i < int(cells.size()); ++i) {
        // Back from page order to row and column; the fill colour then comes from the array, which
        // is stored by columns.
        const int r = i / m_nColumns, c = i % m_nColumns;
        p.setPen(Qt::black);
        p.setBrush(m_grid[size_t(c * 6 + r)] ? QColor(Qt::white) : QColor(128, 128, 128));
        p.drawRect(cells[size_t(i)]);
        // With more than four pieces in a direction the cells get too small for the word after the
        // number.
        const QString label = m_nRows <= 4 && m_nColumns <= 4 ? QString::asprintf("%2d", i + 1) + QStringLiteral("ページ")
                                                              : QString::asprintf("%2d", i + 1);
        p.drawText(cells[size_t(i)], Qt::AlignCenter, label);
    }
    if (!cells.empty()) {
        // The part of the pieces the enlarged sheet covers: k x k cells.
        const int k = std::min(m_nRows, m_nColumns);
        // With 2 rows and 3 columns k is 2: the red frame is two cells wide and two high and is
        // centred, which leaves half a cell free on the left and on the right.
        const QRect first = cells.front();
        const QRect all = first.united(cells.back());
        const QSize size(first.width() * k, first.height() * k);
        QRect red(QPoint(0, 0), size);
        red.moveCenter(all.center());
        p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(red.adjusted(2, 2, -2, -2));
    }
}

void COptionPrint::OnGridClick(QPoint pt)
{
    if (m_nRangeMode != 2)
        return;
    const std::vector<QRect> cells = CellRects();
    for (int i = 0; i < int(cells.size()); ++i)
        if (cells[size_t(i)].contains(pt)) {
            // Rows and columns swap roles here as in SyncGrid: the column picks the block of six,
            // the row the place within it.
            int &cell = m_grid[size_t((i % m_nColumns) * 6 + i / m_nColumns)];
            cell = cell ? 0 : 1;
            m_picture->update();
            return;
        }
}

// ---------------------------------------------------------------- offset

COptionOffset::COptionOffset(QWidget *parent) : ui::PropertyPage(QStringLiteral("印刷位置微調整"), parent)
{
    auto *top = new QGridLayout(this);
    auto *picture = new Picture(this, 1406, QSize(260, 260));
    m_preview = picture;
    picture->paint = [this](QPainter &p) { Paint(p); };
    top->addWidget(picture, 0, 0);
    m_v = named(new QScrollBar(Qt::Vertical, this), 1368);
    m_h = named(new QScrollBar(Qt::Horizontal, this), 1363);
    top->addWidget(m_v, 0, 1);
    top->addWidget(m_h, 1, 0);
    auto *texts = new QGridLayout;
    texts->addWidget(new QLabel(QStringLiteral("横方向:"), this), 0, 0);
    m_hText = named(new QLabel(this), 1367);
    texts->addWidget(m_hText, 0, 1);
    texts->addWidget(new QLabel(QStringLiteral("縦方向:"), this), 1, 0);
    m_vText = named(new QLabel(this), 1370);
    texts->addWidget(m_vText, 1, 1);
    auto *reset = named(new QPushButton(QStringLiteral("ﾘｾｯﾄ(&R)"), this), 1392);
    texts->addWidget(reset, 2, 0, 1, 2);
    texts->setRowStretch(3, 1);
    top->addLayout(texts, 0, 2);
    // The offsets count tenths of a millimetre, so the bars reach 20 mm either way.
    for (QScrollBar *bar : {m_h, m_v})
        bar->setRange(-200, 200);
    // actionTriggered comes before the bar takes its new value over, which lets OnScroll work out
    // the value itself and put its own in place of the bar's.
    connect(m_h, &QScrollBar::actionTriggered, this, [this](int a) { OnScroll(true, a, m_h->sliderPosition()); });
    connect(m_v, &QScrollBar::actionTriggered, this, [this](int a) { OnScroll(false, a, m_v->sliderPosition()); });
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
}

bool COptionOffset::OnInitDialog()
{
    Write();
    return true;
}

void COptionOffset::Write()
{
    QSignalBlocker bh(m_h), bv(m_v);
    m_h->setValue(m_nOffsetX);
    m_v->setValue(m_nOffsetY);
    // Tenths are shown as millimetres: 15 reads 1.5mm and -200 reads -20.0mm.
    m_hText->setText(QString::asprintf("%.1fmm", m_nOffsetX / 10.0));
    m_vText->setText(QString::asprintf("%.1fmm", m_nOffsetY / 10.0));
    m_preview->update();
}

void COptionOffset::OnScroll(bool horizontal, int action, int position)
{
    int &value = horizontal ? m_nOffsetX : m_nOffsetY;
    int v = value;
    // Steps are counted from the stored offset, 1 for an arrow and 5 for a page, that is 0.1 and
    // 0.5 mm. The bar's own position is used only while its slider is dragged.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: v -= 1; break;
    case QAbstractSlider::SliderSingleStepAdd: v += 1; break;
    case QAbstractSlider::SliderPageStepSub: v -= 5; break;
    case QAbstractSlider::SliderPageStepAdd: v += 5; break;
    case QAbstractSlider::SliderMove: v = position; break;
    case QAbstractSlider::SliderToMinimum:
    case Home: v = 0; break;
    case QAbstractSlider::SliderToMaximum:
    case End: v = 200; break;
    default: break;
    }
    // A page step from 198 would give 203 and ends at 200.
    v = std::clamp(v, -200, 200);
    if (v != value) {
        value = v;
        Write();
    } else {
        Write(); // the bar itself may have moved past the value
    }
}

void COptionOffset::OnReset()
{
    m_nOffsetX = m_nOffsetY = 0;
    Write();
}

void COptionOffset::Paint(QPainter &p)
{
    if (!m_pDoc)
        return;
    double scale = 1;
    const QRectF sheet = FitSheet(m_pDoc->Sheet, DrawingArea(m_preview), scale);
    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    p.drawRect(sheet);
    // The print, moved by the offsets.
    const QPointF shift(m_nOffsetX * scale, m_nOffsetY * scale);
    p.setPen(Qt::black);
    // The cap bounds the time a repaint can take, which counts because each scroll step paints
    // again.
    for (int i = 0, n = std::min(m_pDoc->Sheet.GetLabelCount(), 10000); i < n; ++i) {
        CRectD r;
        if (m_pDoc->Sheet.GetLabelRect(r, true, i))
            p.drawRect(QRectF(sheet.left() + r.left * scale, sheet.top() + r.top * scale, (r.right - r.left) * scale,
                              (r.bottom - r.top) * scale)
                           .translated(shift));
    }
    // For this kind the outline of the sheet itself is drawn moved as well.
    if (m_pDoc->Sheet.layoutKind == 0)
        p.drawRect(sheet.translated(shift));
}

// ---------------------------------------------------------------- header

COptionHeader::COptionHeader(QWidget *parent) : ui::PropertyPage(QStringLiteral("ﾍｯﾀﾞ/ﾌｯﾀ"), parent)
{
    auto *top = new QVBoxLayout(this);
    const QStringList positions = {QStringLiteral("なし"), QStringLiteral("左端"), QStringLiteral("中央"),
                                   QStringLiteral("右端")};
    // Builds one section and hands its controls out through the reference parameters, so header
    // and footer share the code. It runs only inside the constructor; the connected handlers
    // outlive it and therefore hold dist by value and nothing else of its locals.
    auto section = [&](const char *title, int posId, const char *distLabel, int distId, int spinId, const char *textLabel,
                       int textId, QComboBox *&pos, QLineEdit *&dist, QSpinBox *&spin, QLineEdit *&text) {
        auto *box = new QGroupBox(QString::fromUtf8(title), this);
        auto *g = new QGridLayout(box);
        g->addWidget(new QLabel(QStringLiteral("位置:"), box), 0, 0);
        pos = named(new QComboBox(box), posId);
        pos->addItems(positions);
        g->addWidget(pos, 0, 1);
        g->addWidget(new QLabel(QString::fromUtf8(distLabel), box), 0, 2);
        dist = named(new QLineEdit(box), distId);
        SetNumberHints(dist, true);
        dist->setMaximumWidth(60);
        g->addWidget(dist, 0, 3);
        // The up-down control only steps the edit; the edit's text is the
        // value.
        spin = named(new NumberSpinBox(box), spinId);
        spin->setMaximumWidth(18);
        ArrowsOnly(spin);
        StepFromField(spin, dist);
        g->addWidget(spin, 0, 4);
        g->addWidget(new QLabel(QStringLiteral("mm"), box), 0, 5);
        g->addWidget(new QLabel(QString::fromUtf8(textLabel), box), 1, 0);
        text = named(new QLineEdit(box), textId);
        g->addWidget(text, 1, 1, 1, 5);
        top->addWidget(box);
        connect(spin, &QSpinBox::valueChanged, this, [dist](int v) { dist->setText(QString::number(v)); });
        // Index changes on a page that is not on the screen are ignored, so they cannot read the
        // controls back over the members.
        connect(pos, &QComboBox::currentIndexChanged, this, [this] {
            if (isVisible()) {
                Read();
                Enable();
            }
        });
    };
    section("ヘッダ", 1190, "用紙の上端から(&T)", 1112, 1508, "文字列(&M)", 1191, m_headerPos, m_headerDist,
            m_headerSpin, m_headerText);
    section("フッタ", 1158, "用紙の下端から(&B)", 1109, 1505, "文字列(&J)", 1159, m_footerPos, m_footerDist,
            m_footerSpin, m_footerText);
    auto *font = new QGroupBox(QStringLiteral("文字"), this);
    auto *fg = new QGridLayout(font);
    auto *faceLabel = new QLabel(QStringLiteral("ﾌｫﾝﾄ(&F)"), font);
    fg->addWidget(faceLabel, 0, 0);
    m_face = named(new CFontComboBox(font), 1151);
    faceLabel->setBuddy(m_face);
    m_face->setMinimumWidth(200);
    fg->addWidget(m_face, 0, 1);
    fg->addWidget(new QLabel(QStringLiteral("サイズ"), font), 0, 2);
    m_size = named(new QComboBox(font), 1153);
    m_size->setEditable(true);
    SetNumberHints(m_size->lineEdit(), true);
    fg->addWidget(m_size, 0, 3);
    m_colorButton = named(new QPushButton(QStringLiteral("色"), font), 1047);
    fg->addWidget(m_colorButton, 0, 4);
    top->addWidget(font);
    top->addStretch();
    connect(m_colorButton, &QPushButton::clicked, this, [this] {
        uint32_t c = m_color;
        bool ok = false;
        // A chooseColor that is set replaces the colour dialog; it gets the present colour and
        // returns whether to keep what it put there.
        if (chooseColor) {
            ok = chooseColor(c);
        } else {
            // Red lies in the low byte, so 0x0000FF is red and 0xFF0000 is blue. A cancelled
            // dialog returns an invalid colour, and m_color stays as it was.
            const QColor chosen = QColorDialog::getColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), this);
            if ((ok = chosen.isValid()))
                c = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
        }
        if (ok) {
            m_color = c;
            Write();
        }
    });
}

// In whole millimetres, from a width in tenths: 2100 gives 105, half the sheet's width. It bounds
// the arrows and the check in OnKillActive alike, so the two agree.
int COptionHeader::DistanceLimit() const
{
    return m_pDoc ? int(m_pDoc->Sheet.width / 20) : 100;
}

bool COptionHeader::OnInitDialog()
{
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_size->addItem(QString::number(s));
    m_strSize = QString::asprintf("%.1f", m_dSize);
    // The faces under the names the program draws them by, as the text
    // pages list them; a document's face that is not on the list stays
    // there, so confirming the page keeps the name the document has.
    m_face->EnumerateFonts();
    m_face->FillFontList(false);
    const std::string face = codepage::fromUnicodeLossy(m_strFace);
    if (m_face->FindFaceName(face) < 0)
        m_face->AddFontItemByCharset(2, nullptr, -1, face.c_str());
    // Index 0 is the fallback should the face not be found even after it was added.
    m_face->setCurrentIndex(std::max(0, m_face->FindFaceName(face)));
    for (QSpinBox *s : {m_headerSpin, m_footerSpin})
        s->setRange(0, DistanceLimit());
    // Follows the set-up of lists and ranges, which may touch what the fields show, so that the
    // stored values are what the user sees.
    Write();
    Enable();
    return true;
}

void COptionHeader::Write()
{
    // Without the blockers a new position on a visible page would call Read halfway through, and
    // texts not yet replaced would overwrite the members still to be shown.
    QSignalBlocker b1(m_headerPos), b2(m_footerPos), b3(m_headerSpin), b4(m_footerSpin);
    m_headerPos->setCurrentIndex(std::clamp(m_nHeaderPos, 0, 3));
    m_footerPos->setCurrentIndex(std::clamp(m_nFooterPos, 0, 3));
    m_headerDist->setText(QString::number(m_dHeaderDist));
    m_footerDist->setText(QString::number(m_dFooterDist));
    m_headerText->setText(m_strHeader);
    m_footerText->setText(m_strFooter);
    m_size->setEditText(m_strSize);
    // The low byte goes first, as red: 0x0080FF becomes #ff8000. Each part is padded to two
    // digits, or a style sheet would not read it as a colour.
    m_colorButton->setStyleSheet(QStringLiteral("background-color: #%1%2%3")
                                     .arg(m_color & 0xFF, 2, 16, QLatin1Char('0'))
                                     .arg((m_color >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                                     .arg((m_color >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
}

// The face and m_dSize are not taken here; OnKillActive sets them once the size has passed its
// check.
void COptionHeader::Read()
{
    m_nHeaderPos = m_headerPos->currentIndex();
    m_nFooterPos = m_footerPos->currentIndex();
    m_dHeaderDist = fieldNumber(m_headerDist->text());
    m_dFooterDist = fieldNumber(m_footerDist->text());
    m_strHeader = m_headerText->text();
    m_strFooter = m_footerText->text();
    m_strSize = m_size->currentText();
}

// Position 0 means that nothing is printed there, so the section's fields are shut, and
// OnKillActive does not check their distance either.
void COptionHeader::Enable()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_headerDist, m_headerSpin, m_headerText})
        w->setEnabled(m_nHeaderPos != 0);
    for (QWidget *w : std::initializer_list<QWidget *>{m_footerDist, m_footerSpin, m_footerText})
        w->setEnabled(m_nFooterPos != 0);
}

bool COptionHeader::OnKillActive()
{
    Read();
    const int high = DistanceLimit();
    // Tests the text itself, so a distance that cannot be read as a number is refused and not
    // taken as some default.
    const auto within = [high](const QLineEdit *edit) {
        const std::optional<double> v = ReadNumber(edit->text());
        return v && *v >= 0 && *v <= high;
    };
    if (m_nHeaderPos > 0 && !within(m_headerDist)) {
        return RefuseNumberField(m_headerDist, QString::asprintf("用紙の上端からの位置は %d～%dmm の間で指定して下さい", 0, high),
                                 this);
    }
    if (m_nFooterPos > 0 && !within(m_footerDist)) {
        return RefuseNumberField(m_footerDist, QString::asprintf("用紙の下端からの位置は %d～%dmm の間で指定して下さい", 0, high),
                                 this);
    }
    const std::optional<double> size = ReadNumber(m_strSize);
    // The size is stored in tenths, so it is checked in tenths with the rest cut off: 0.95 gives 9
    // and is refused, 1 gives 10 and passes, 999.1 gives 9991 and is refused. Text that is no
    // number counts as 0 and fails too.
    const double tenths = size ? std::trunc(*size * 10) : 0;
    if (tenths < 10 || tenths > 9990) {
        return RefuseNumberField(m_size, QString::asprintf("文字サイズは %d ～%d の間で指定してください。", 1, 999), this);
    }
    // With no face chosen the document's name is kept.
    if (m_face->currentIndex() >= 0)
        m_strFace = codepage::toUnicode(m_face->GetItemFaceName(m_face->currentIndex()));
    m_dSize = fieldNumber(m_strSize);
    return true;
}

// ----------------------------------------------------------------- frame

COptionFrame::COptionFrame(QWidget *parent) : ui::PropertyPage(QStringLiteral("用紙枠の印刷"), parent)
{
    auto *top = new QVBoxLayout(this);
    m_bleed = Check(this, 1320, "塗り足しをする(&A)");
    top->addWidget(m_bleed);
    auto *box = new QGroupBox(QStringLiteral("用紙枠"), this);
    auto *bl = new QVBoxLayout(box);
    // The order matters: the index of a button is the value of m_nFrameKind, both when the page is
    // filled and when it is read.
    const std::pair<int, const char *> kinds[4] = {{1626, "なし"}, {1627, "実線"}, {1628, "点線"}, {1629, "四隅(円は点線)"}};
    for (int i = 0; i < 4; ++i) {
        m_kinds[i] = Radio(box, kinds[i].first, kinds[i].second);
        bl->addWidget(m_kinds[i]);
    }
    top->addWidget(box);
    m_guides = Check(this, 1574, "補助線も印刷する(&S)");
    top->addWidget(m_guides);
    top->addStretch();
}

bool COptionFrame::OnInitDialog()
{
    m_bleed->setChecked(m_bBleed);
    // A value outside 0 to 3 checks no button, and OnOK then leaves the number unchanged.
    if (m_nFrameKind >= 0 && m_nFrameKind <= 3)
        m_kinds[m_nFrameKind]->setChecked(true);
    m_guides->setChecked(m_bGuides);
    return true;
}

// This page has no click handlers, so its members change only here and RunOptionSheet depends on
// this having run before it copies them.
void COptionFrame::OnOK()
{
    m_bBleed = m_bleed->isChecked();
    for (int i = 0; i < 4; ++i)
        if (m_kinds[i]->isChecked())
            m_nFrameKind = i;
    m_bGuides = m_guides->isChecked();
}

// ----------------------------------------------------------------- sheet

COptionSheet::COptionSheet(CVeskDoc &doc, bool withFrame, QWidget *parent)
    : ui::PropertySheet(QStringLiteral("印刷ｵﾌﾟｼｮﾝ"), parent), m_doc(doc)
{
    SetApplyButtonVisible(false);
    // Wide enough for the six tabs side by side.
    setMinimumWidth(660);
    m_label = new COptionLabel;
    m_print = new COptionPrint;
    m_numframe = new COptionNumframe;
    m_offset = new COptionOffset;
    m_header = new COptionHeader;
    // Only these four pages look at the document; the numbering and frame pages work from their
    // members alone.
    m_label->m_pDoc = m_print->m_pDoc = m_offset->m_pDoc = m_header->m_pDoc = &doc;
    AddPage(m_label);
    AddPage(m_print);
    AddPage(m_numframe);
    AddPage(m_offset);
    AddPage(m_header);
    if (withFrame) {
        m_frame = new COptionFrame;
        AddPage(m_frame);
    }
}

// Loads the pages, runs the sheet and stores the result. Returns false on anything but IDOK, and
// then the answers are not copied back.
bool RunOptionSheet(CVeskDoc &doc, CVeskView *view, TilePrintSettings &tiles, bool withFrame, QWidget *parent,
                    const std::function<int(COptionSheet &)> &run)
{
    if (!IsStandardSingleSheet(doc.Sheet))
        tiles.on = false;
    // The frame page exists only with a view, so a set m_frame further down also means that view
    // may be used.
    COptionSheet sheet(doc, withFrame && view, parent);
    COptionLabel &label = *sheet.m_label;
    label.m_bLabelSelection = doc.LabelSelection;
    label.m_marks = doc.PrintMarks;
    // Brings the marks to the sheet's label count: labels added since the marks were saved print
    // by default, and surplus marks are dropped. With 12 marks and 21 labels nine marks of 1 are
    // appended.
    label.m_marks.resize(size_t(std::max(1, doc.Sheet.GetLabelCount())), 1u);
    label.m_bStartLabelMode = doc.StartLabelByClick;
    label.m_nStartLabel = doc.StartLabel;
    label.m_bContinuousMerge = doc.ContinuousMerge;

    COptionPrint &print = *sheet.m_print;
    // With tiling off the page keeps the defaults it was built with. With it on, numbers and texts
    // are both set, since the grid is drawn from the numbers and the fields show the texts.
    if (tiles.on) {
        print.m_bTiled = 1;
        print.m_nRows = std::clamp(tiles.rows, 1, 6);
        print.m_nColumns = std::clamp(tiles.columns, 1, 6);
        print.m_nPageCount = print.m_nRows * print.m_nColumns;
        print.m_strRows = QString::number(print.m_nRows);
        print.m_strColumns = QString::number(print.m_nColumns);
        print.m_bFrame = tiles.frame;
        print.m_bCropMarks = tiles.cropMarks;
        print.m_bOverlap = tiles.overlap;
        print.m_nRangeMode = std::clamp(tiles.rangeMode, 0, 2);
        // The cells are stored in the page's own order, column by column, so they are copied index
        // by index.
        for (size_t i = 0; i < 36; ++i)
            print.m_grid[i] = tiles.cells[i];
        if (print.m_nRangeMode == 1) {
            print.m_nFrom = tiles.fromPage;
            print.m_nTo = tiles.toPage;
            print.m_strFrom = QString::number(tiles.fromPage);
            print.m_strTo = QString::number(tiles.toPage);
        }
    }

    COptionNumframe &num = *sheet.m_numframe;
    num.m_bContinuousNumbering = doc.ContinuousNumbering;
    num.m_bCountUnprinted = doc.CountUnprintedLabels;
    num.m_bContinueOnCopies = doc.ContinueOnCopies;
    num.m_bContinuousMerge = doc.ContinuousMerge;
    num.m_nRecordChoice = doc.MergeRecordChoice;
    num.m_nOrder = doc.MergeOrder;
    num.m_nSheets = doc.GroupSheetCount;
    num.m_bNoPostalFrames = doc.SkipPostalFrames;

    sheet.m_offset->m_nOffsetX = std::clamp(int(doc.PrintOffsetX), -200, 200);
    sheet.m_offset->m_nOffsetY = std::clamp(int(doc.PrintOffsetY), -200, 200);

    COptionHeader &header = *sheet.m_header;
    header.m_nHeaderPos = doc.HeaderPosition;
    // Distances and the font size are stored in tenths: 105 is shown as 10.5 and goes back as 105
    // below.
    header.m_dHeaderDist = doc.HeaderMargin / 10.0;
    header.m_strHeader = q(doc.HeaderText);
    header.m_nFooterPos = doc.FooterPosition;
    header.m_dFooterDist = doc.FooterMargin / 10.0;
    header.m_strFooter = q(doc.FooterText);
    header.m_strFace = doc.HeaderFontFace.empty() ? QStringLiteral("ＭＳ ゴシック") : q(doc.HeaderFontFace);
    header.m_dSize = doc.HeaderFontSize / 10.0;
    header.m_color = doc.HeaderColor;

    if (sheet.m_frame) {
        sheet.m_frame->m_bBleed = view->PrintOverlap;
        sheet.m_frame->m_nFrameKind = view->PrintFrame;
        sheet.m_frame->m_bGuides = view->PrintDeco;
    }

    // While the sheet is open no label is the start label.
    const int savedMode = doc.StartLabelByClick, savedStart = doc.StartLabel;
    doc.StartLabelByClick = 0;
    doc.StartLabel = -1;
    // A run that is passed in takes the place of the modal dialog, and its result is judged in the
    // same way.
    const int result = run ? run(sheet) : sheet.DoModal();
    if (result != IDOK) {
        doc.StartLabelByClick = savedMode;
        doc.StartLabel = savedStart;
        return false;
    }

    // Copied without asking whether the page was opened: its members were loaded above and follow
    // each click, so an unopened page returns what it was given. The offsets below work the same
    // way.
    doc.LabelSelection = label.m_bLabelSelection;
    doc.PrintMarks = label.m_marks;
    doc.StartLabelByClick = label.m_bStartLabelMode;
    doc.StartLabel = label.m_nStartLabel;

    // On a page never opened the controls were not filled from the members, so reading them would
    // replace the settings with blanks. The tiling settings then stay untouched.
    if (print.IsInitialized()) {
        print.Read();
        tiles = TilePrintSettings();
        // A grid of 1 by 1 is the plain sheet, so it is stored as tiling off even with the box
        // ticked.
        if (print.m_bTiled && (print.m_nRows > 1 || print.m_nColumns > 1)) {
            tiles.on = true;
            tiles.column = tiles.row = -1;
            tiles.columns = print.m_nColumns;
            tiles.rows = print.m_nRows;
            tiles.frame = print.m_bFrame;
            tiles.cropMarks = print.m_bCropMarks;
            tiles.overlap = print.m_bOverlap;
            for (size_t i = 0; i < 36; ++i)
                tiles.cells[i] = uint8_t(print.m_grid[i] != 0);
            tiles.rangeMode = print.m_nRangeMode;
            // The page numbers count only in mode 1; for the other modes the cells hold the
            // selection and both numbers are stored as 1.
            tiles.fromPage = print.m_nRangeMode == 1 ? fieldInteger(print.m_strFrom) : 1;
            tiles.toPage = print.m_nRangeMode == 1 ? fieldInteger(print.m_strTo) : 1;
        }
    }

    if (num.IsInitialized()) {
        num.Read();
        doc.ContinuousNumbering = num.m_bContinuousNumbering;
        doc.CountUnprintedLabels = num.m_bCountUnprinted;
        doc.ContinueOnCopies = num.m_bContinueOnCopies;
        doc.ContinuousMerge = num.m_bContinuousMerge;
        // A negative choice is raised to 0 before the cast, because -1 would turn into 65535.
        doc.MergeRecordChoice = uint16_t(std::max(0, num.m_nRecordChoice));
        doc.MergeOrder = uint16_t(std::max(0, num.m_nOrder));
        doc.GroupSheetCount = uint16_t(std::clamp(num.m_nSheets, 1, 999));
        doc.SkipPostalFrames = num.m_bNoPostalFrames;
    }

    doc.PrintOffsetX = sheet.m_offset->m_nOffsetX;
    doc.PrintOffsetY = sheet.m_offset->m_nOffsetY;

    if (header.IsInitialized()) {
        doc.HeaderPosition = header.m_nHeaderPos;
        // The cast cuts off whatever is finer than a tenth, so 10.57 mm is stored as 105.
        doc.HeaderMargin = int32_t(header.m_dHeaderDist * 10);
        doc.HeaderText = b(header.m_strHeader);
        doc.FooterPosition = header.m_nFooterPos;
        doc.FooterMargin = int32_t(header.m_dFooterDist * 10);
        doc.FooterText = b(header.m_strFooter);
        doc.HeaderFontFace = b(header.m_strFace);
        doc.HeaderFontSize = int32_t(header.m_dSize * 10);
        doc.HeaderColor = header.m_color;
    }

    if (sheet.m_frame && sheet.m_frame->IsInitialized()) {
        view->PrintOverlap = sheet.m_frame->m_bBleed;
        view->PrintFrame = sheet.m_frame->m_nFrameKind;
        view->PrintDeco = sheet.m_frame->m_bGuides;
    }
    // Each OK marks the document as modified, without comparing old and new values.
    doc.SetModifiedFlag(true);
    // Numbering, merge order, start label and offsets change what the
    // views show.
    doc.UpdateAllViews(nullptr, 0, nullptr);
    return true;
}
