/*
 * Runs the page that edits either a plain line or a set of outline rings. Load fills the members,
 * OnInitDialog shows them through SelectRing and PutControls, and Save writes them back with their
 * flags. Ring edits go straight into m_outline, after which FillRingList rebuilds the list; line
 * type and width are also read back by TakeControls. Widths are kept as typed text and mirrored on
 * sliders in tenths. m_pushing is set while code changes the controls, so that their signals are
 * not taken for user input.
 */
#include "props_figure/FigLinePage.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_figure/FigureAttributes.h"
#include "props_figure/FigurePageTools.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <cmath>

using namespace figpage;

namespace {

// Compares what matters of two outlines. The counts are equal once the first test passes, so a's
// count serves for both, and leftover data in rings beyond it makes no difference.
bool SameOutline(const OUTLINEPARAM &a, const OUTLINEPARAM &b)
{
    if (a.wOn != b.wOn || a.wRingCount != b.wRingCount || a.wJoin != b.wJoin || a.wSetting2 != b.wSetting2)
        return false;
    const int n = std::clamp<int>(a.wRingCount, 0, OUTLINEPARAM::kMaxRings);
    for (int i = 0; i < n; ++i)
        if (a.rings[i].wWidth != b.rings[i].wWidth || a.rings[i].crColor != b.rings[i].crColor)
            return false;
    return true;
}

// A row of the ring list: the ring's number at the left, a swatch of its
// colour, its width at the right. The item holds the colour (user role) and
// the width as its text.
class RingRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lays the row out from font metrics, so it follows the font size. The painter is shared
    // between rows, hence the save and restore around the changes to font and pen.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        p->save();
        p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        const QRect r = option.rect.adjusted(1, 3, -1, -3);
        const QFontMetrics fm(option.font);
        const int numberWidth = fm.horizontalAdvance(QStringLiteral("99")) + 2;
        p->setFont(option.font);
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        p->drawText(QRect(r.left(), r.top(), numberWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QString::number(index.row() + 1));
        const int swatchRight = r.right() - (fm.horizontalAdvance(QStringLiteral("99 %")) + 30);
        // In a row too narrow for both texts the swatch is left out rather than drawn with a
        // negative width.
        if (swatchRight > r.left() + numberWidth)
            p->fillRect(QRect(QPoint(r.left() + numberWidth, r.top()), QPoint(swatchRight, r.bottom())),
                        index.data(Qt::UserRole).value<QColor>());
        p->drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, index.data().toString());
        p->restore();
    }
};

} // namespace

CFigLinePage::CFigLinePage(PaletteColors &palette, QWidget *parent)
    : ui::PropertyPage(QStringLiteral("線"), parent), m_palette(palette)
{
    // There is at least one ring from the start, even with the rings off: AddRing copies the last
    // ring and refuses to work on an empty set.
    m_outline.wRingCount = 1;
    auto *layout = new QVBoxLayout(this);

    // Outline rings.
    auto *ringBox = new QGroupBox(QStringLiteral("フチ取り"), this);
    auto *ringLayout = new QVBoxLayout(ringBox);
    auto *modeRow = new QHBoxLayout;
    m_ringsOn = new QRadioButton(QStringLiteral("付ける"), ringBox);
    m_ringsOff = new QRadioButton(QStringLiteral("付けない"), ringBox);
    ui::SetControlId(m_ringsOn, 1035);
    ui::SetControlId(m_ringsOff, 1034);
    modeRow->addWidget(m_ringsOn);
    modeRow->addWidget(m_ringsOff);
    modeRow->addStretch(1);
    ringLayout->addLayout(modeRow);

    m_ringGroup = new QWidget(ringBox);
    auto *rg = new QGridLayout(m_ringGroup);
    rg->setContentsMargins(0, 0, 0, 0);
    rg->addWidget(Label(m_ringGroup, "フチ取りリスト", 2116), 0, 0);
    m_ringList = new QListWidget(m_ringGroup);
    ui::SetControlId(m_ringList, 1318);
    m_ringList->setFixedHeight(110);
    m_ringList->setItemDelegate(new RingRowDelegate(m_ringList));
    rg->addWidget(m_ringList, 1, 0, 4, 1);
    auto button = [this](const char *text, unsigned id) {
        auto *b = new QPushButton(QString::fromUtf8(text), m_ringGroup);
        ui::SetControlId(b, id);
        return b;
    };
    m_add = button("追加", 1002);
    m_delete = button("削除", 1325);
    m_deleteOthers = button("選択以外削除", 1142);
    m_inward = button("▲内へ", 1848);
    m_outward = button("▼外へ", 1850);
    rg->addWidget(m_add, 1, 1);
    rg->addWidget(m_delete, 2, 1);
    rg->addWidget(m_deleteOthers, 3, 1);
    auto *moveRow = new QHBoxLayout;
    moveRow->addWidget(m_inward);
    moveRow->addWidget(m_outward);
    rg->addLayout(moveRow, 4, 1);

    auto *joinRow = new QHBoxLayout;
    joinRow->addWidget(Label(m_ringGroup, "輪郭のつなぎ方", 2117));
    const char *joinNames[] = {"丸", "角", "斜め"};
    for (int i = 0; i < 3; ++i) {
        m_joins[i] = new QToolButton(m_ringGroup);
        ui::SetControlId(m_joins[i], 2113 + unsigned(i));
        m_joins[i]->setText(QString::fromUtf8(joinNames[i]));
        m_joins[i]->setCheckable(true);
        m_joins[i]->setMinimumWidth(40);
        // The clicked signal comes only from the user, not from setChecked, so PutControls and
        // SetJoin can set these buttons without coming back here.
        connect(m_joins[i], &QToolButton::clicked, this, [this, i] { SetJoin(i); });
        joinRow->addWidget(m_joins[i]);
    }
    joinRow->addStretch(1);
    rg->addLayout(joinRow, 5, 0, 1, 2);

    auto *widthRow = new QHBoxLayout;
    widthRow->addWidget(Label(m_ringGroup, "太さ", 1279));
    widthRow->addWidget(Label(m_ringGroup, "細く", 1541));
    // The slider counts tenths of a millimetre, as the ring's wWidth does: 200 is 20.0 mm, the
    // limit RingWidth accepts.
    m_ringSlider = Slider(m_ringGroup, 2255, 0, 200, 20, 10);
    widthRow->addWidget(m_ringSlider, 1);
    widthRow->addWidget(Label(m_ringGroup, "太く", 1542));
    m_ringWidth = NumberEdit(m_ringGroup, 1128);
    widthRow->addWidget(m_ringWidth);
    widthRow->addWidget(Arrows(m_ringGroup, 1037, [this](int s) { StepRingWidth(s); }));
    widthRow->addWidget(Label(m_ringGroup, "mm", 1281));
    rg->addLayout(widthRow, 6, 0, 1, 2);

    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(Label(m_ringGroup, "色", 1255));
    m_ringColorButton = new CColorButton(QStringLiteral("Color"), m_ringGroup);
    ui::SetControlId(m_ringColorButton, 1311);
    colourRow->addWidget(m_ringColorButton);
    m_linkCheck = new QCheckBox(QStringLiteral("連動する"), m_ringGroup);
    ui::SetControlId(m_linkCheck, 1659);
    colourRow->addWidget(m_linkCheck);
    auto *changeView = new QPushButton(QStringLiteral("表示方法を変える"), m_ringGroup);
    ui::SetControlId(changeView, 2131);
    changeView->hide();
    colourRow->addWidget(changeView);
    colourRow->addStretch(1);
    rg->addLayout(colourRow, 7, 0, 1, 2);
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(Label(m_ringGroup, "※", 2133), 0, Qt::AlignTop);
    auto *note = Label(m_ringGroup,
                       "設定によっては、フチ取りの形状が思い通りにならないこともあります。\n詳細はヘルプをご覧ください。",
                       2132);
    noteRow->addWidget(note, 1);
    rg->addLayout(noteRow, 8, 0, 1, 2);
    ringLayout->addWidget(m_ringGroup);
    layout->addWidget(ringBox);

    // The plain line.
    m_lineGroup = new QWidget(this);
    auto *lg = new QGridLayout(m_lineGroup);
    lg->setContentsMargins(0, 0, 0, 0);
    auto *typeLabel = Label(m_lineGroup, "線の種類(&S)", 1282);
    m_lineType = new CPenStyleComboBox(m_lineGroup);
    ui::SetControlId(m_lineType, 1342);
    m_lineType->setMinimumWidth(140);
    typeLabel->setBuddy(m_lineType);
    lg->addWidget(typeLabel, 0, 0);
    lg->addWidget(m_lineType, 0, 1, 1, 3);
    m_lineColorButton = new CColorButton(QStringLiteral("Color"), m_lineGroup);
    ui::SetControlId(m_lineColorButton, 1341);
    lg->addWidget(m_lineColorButton, 0, 4);
    // Tenths of a point: 500 is 50.0, the upper limit in Check.
    m_lineSlider = Slider(m_lineGroup, 2256, 0, 500, 50, 50);
    lg->addWidget(m_lineSlider, 1, 0, 1, 2);
    m_lineWidth = NumberEdit(m_lineGroup, 1343);
    lg->addWidget(m_lineWidth, 1, 2);
    m_lineSpin = Arrows(m_lineGroup, 1345, [this](int s) { StepLineWidth(s); });
    lg->addWidget(m_lineSpin, 1, 3);
    lg->addWidget(Label(m_lineGroup, "ﾎﾟｲﾝﾄ", 1283), 1, 4);
    lg->setColumnStretch(1, 1);
    layout->addWidget(m_lineGroup);
    layout->addStretch(1);

    connect(m_ringsOn, &QRadioButton::clicked, this, [this] { SetRingMode(0); });
    connect(m_ringsOff, &QRadioButton::clicked, this, [this] { SetRingMode(1); });
    connect(m_add, &QPushButton::clicked, this, [this] { AddRing(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteRing(); });
    connect(m_deleteOthers, &QPushButton::clicked, this, [this] { DeleteOtherRings(); });
    connect(m_inward, &QPushButton::clicked, this, [this] { MoveRing(-1); });
    connect(m_outward, &QPushButton::clicked, this, [this] { MoveRing(1); });
    // Rebuilding the list moves the current row too. Only a move outside m_pushing is a selection
    // by the user.
    connect(m_ringList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_pushing)
            SelectRing(row);
    });
    connect(m_ringWidth, &QLineEdit::textChanged, this, [this] { RingWidthEdited(); });
    // The slider's value becomes text first, 35 giving "3.5", and then takes the same path as
    // typing, so storing and linking happen in one place.
    connect(m_ringSlider, &QSlider::valueChanged, this, [this](int v) {
        if (m_pushing)
            return;
        PutText(m_ringWidth, QString::asprintf("%.1f", v / 10.0));
        RingWidthEdited();
    });
    connect(m_ringColorButton, &QPushButton::clicked, this, [this] {
        if (!PickButtonColor(*m_ringColorButton, m_palette, this, m_runPalette))
            return;
        m_ringColor = m_ringColorButton->m_color;
        // The colour goes into the ring at once, so the list is rebuilt to show the new swatch.
        // With no ring selected only m_ringColor changes.
        if (m_nRingMode == 0 && m_nSelRing >= 0) {
            m_outline.rings[m_nSelRing].crColor = m_ringColor;
            FillRingList();
        }
    });
    connect(m_ringList, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_nSelRing < 0)
            return;
        if (!PickButtonColor(*m_ringColorButton, m_palette, this, m_runPalette))
            return;
        m_ringColor = m_ringColorButton->m_color;
        m_outline.rings[m_nSelRing].crColor = m_ringColor;
        FillRingList();
    });
    // The link state is also kept in wSetting2, so switching it counts as a change for Save even
    // if no width differs.
    connect(m_linkCheck, &QCheckBox::clicked, this, [this](bool on) {
        m_bLink = on ? 1 : 0;
        m_outline.wSetting2 = uint16_t(m_bLink);
        if (on && m_outline.wRingCount >= 2) {
            // Switching the link on levels the widths at once, taking the selected ring's, or the
            // first ring's when none is selected. Switching it off leaves the widths as they are.
            const int from = std::max(m_nSelRing, 0);
            for (int i = 0; i < m_outline.wRingCount; ++i)
                m_outline.rings[i].wWidth = m_outline.rings[from].wWidth;
            FillRingList();
        }
    });
    // A new line type can switch the width and colour fields on or off, so the type is read first
    // and the controls are updated from it.
    connect(m_lineType, &QComboBox::currentIndexChanged, this, [this] {
        if (m_pushing)
            return;
        TakeControls();
        UpdateEnabled();
    });
    connect(m_lineColorButton, &QPushButton::clicked, this, [this] {
        if (PickButtonColor(*m_lineColorButton, m_palette, this, m_runPalette))
            m_lineColor = m_lineColorButton->m_color;
    });
    connect(m_lineWidth, &QLineEdit::textChanged, this, [this] { LineWidthEdited(); });
    connect(m_lineSlider, &QSlider::valueChanged, this, [this](int v) {
        if (m_pushing)
            return;
        PutText(m_lineWidth, QString::asprintf("%.1f", v / 10.0));
        m_strWidth = m_lineWidth->text();
    });
}

// Takes over only the flagged line values; the others keep their undetermined defaults. The rings
// are copied without regard to the flags, but on, count, join and link each depend on their own.
// Touches no controls, so it can run before the page is shown.
void CFigLinePage::Load(const FigureValues &v, const FigAttrMask &mask, int32_t kindUnion)
{
    if (mask.lineType)
        m_nLineType = v.pen.nLineType;
    if (mask.lineColor)
        m_lineColor = v.pen.crColor;
    if (mask.lineWidth)
        m_strWidth = QString::asprintf("%.1f", v.pen.dWidth);
    for (int i = 0; i < OUTLINEPARAM::kMaxRings; ++i)
        m_outline.rings[i] = v.outline.rings[i];
    if (mask.outlineOn)
        m_outline.wOn = v.outline.wOn;
    // The lower limit of 1 keeps a ring to show and to copy even if the record has none.
    if (mask.outlineRings)
        m_outline.wRingCount = uint16_t(std::clamp<int>(v.outline.wRingCount, 1, OUTLINEPARAM::kMaxRings));
    if (mask.outlineJoin)
        m_outline.wJoin = v.outline.wJoin;
    if (mask.outlineLink)
        m_outline.wSetting2 = v.outline.wSetting2;
    m_nKindUnion = kindUnion;
    // The copy is taken after the count is clamped, so the clamping itself does not look like a
    // user's change to Save.
    m_loadedOutline = m_outline;
    // Only bit 0 of wOn says whether rings are on. After loading, the mode is 0 or 1, no longer
    // -1.
    m_nRingMode = (m_outline.wOn & 1) ? 0 : 1;
    m_nJoin = std::clamp<int>(m_outline.wJoin, 0, 2);
    m_bLink = m_outline.wSetting2 ? 1 : 0;
}

// Writes the members, not the controls, so current input must have been taken over before, as
// Check and OnKillActive do through TakeControls.
void CFigLinePage::Save(FigureValues &v, FigAttrMask &mask) const
{
    // Only what the page knows is marked for transfer: a width or colour
    // the parts differ in stays each part's own.
    mask.lineType = mask.lineWidth = mask.lineColor = 0;
    if (m_nLineType != -1) {
        mask.lineType = 1;
        v.pen.nLineType = m_nLineType;
    }
    // Type 0 sends neither width nor colour. An undetermined type of -1 still does, so a width can
    // be set for parts whose line types differ.
    if (m_nLineType != 0) {
        if (!m_strWidth.trimmed().isEmpty()) {
            mask.lineWidth = 1;
            v.pen.dWidth = ToNumber(m_strWidth);
        }
        if (m_lineColor != COLORREF(-1)) {
            mask.lineColor = 1;
            v.pen.crColor = m_lineColor;
        }
    }
    // The rings go over whole, but only when the user changed them: a
    // selection keeps each part's rings otherwise.
    const bool changed = !SameOutline(m_outline, m_loadedOutline);
    // One result drives all four flags. The comparison is by value, so a ring changed and then set
    // back counts as unchanged. The outline fields are filled in either way, and the flags tell
    // whether they count.
    mask.outlineOn = mask.outlineRings = mask.outlineJoin = mask.outlineLink = changed ? 1 : 0;
    v.outline.wOn = m_outline.wOn;
    v.outline.wRingCount = m_outline.wRingCount;
    v.outline.wJoin = m_outline.wJoin;
    v.outline.wSetting2 = m_outline.wSetting2;
    for (int i = 0; i < m_outline.wRingCount && i < OUTLINEPARAM::kMaxRings; ++i)
        v.outline.rings[i] = m_outline.rings[i];
}

bool CFigLinePage::OnInitDialog()
{
    // Adding the first entry to an empty combo box makes it current. Without the blocker, the
    // handler would call TakeControls and overwrite the loaded line type and width with what the
    // controls happen to hold.
    const QSignalBlocker block(m_lineType);
    m_lineType->clear();
    for (int t = 0; t <= 7; ++t)
        m_lineType->AddValue(t);
    if (m_nRingMode == 0)
        m_ringColor = m_outline.rings[0].crColor;
    // This comes before PutControls because it sets m_strRingWidth and m_ringColor, which
    // PutControls then shows. The list is still empty here; its current row is set when
    // PutControls fills it.
    SelectRing(m_nRingMode == 0 ? 0 : -1);
    PutControls();
    return true;
}

// Leaving is not refused, even with a width out of range; Check does that at OK. The controls are
// read first so that onLineChosen gets the latest input.
bool CFigLinePage::OnKillActive()
{
    TakeControls();
    if (onLineChosen)
        onLineChosen(m_nLineType, m_strWidth, m_lineColor);
    return true;
}

// Both limits count as valid: "20" gives 20, while "20.1" and text that is no number give no
// value.
std::optional<double> CFigLinePage::RingWidth(const QString &text)
{
    const std::optional<double> mm = ReadNumber(text);
    if (!mm || *mm < 0 || *mm > 20)
        return std::nullopt;
    return mm;
}

bool CFigLinePage::Check()
{
    // A page never shown holds the width it was given.
    if (!IsInitialized())
        return true;
    TakeControls();
    // The text field is tested, not the ring, because RingWidthEdited stores only valid widths and
    // the ring still holds the last good one. The selected ring is enough: choosing another
    // replaces the text with that ring's stored width.
    if (m_nRingMode == 0 && m_nSelRing >= 0 && !RingWidth(m_ringWidth->text())) {
        messageBox(QStringLiteral("フチ取りの太さは 0～20mm の範囲で指定してください。"), MB_OK | MB_ICONEXCLAMATION, this);
        BringToFront(this);
        FocusFieldAtFault(m_ringWidth);
        return false;
    }
    // Types 0, 6 and 7 have their width field disabled in UpdateEnabled, so the user could not
    // correct a refused value there. An empty width means undetermined and passes.
    const bool noWidth = m_nLineType == 0 || m_nLineType == 6 || m_nLineType == 7;
    if (noWidth || m_strWidth.trimmed().isEmpty() || InRange(m_strWidth, 0, 50))
        return true;
    messageBox(QStringLiteral("線の太さは 0～50ﾎﾟｲﾝﾄ の範囲で指定してください。"), MB_OK | MB_ICONEXCLAMATION, this);
    BringToFront(this);
    FocusFieldAtFault(m_lineWidth);
    return false;
}

void CFigLinePage::TakeControls()
{
    // Until OnInitDialog fills the line types, the controls hold nothing of the page's, and
    // reading them would wipe the loaded values. The count test lets calls through once the list
    // is filled.
    if (!IsInitialized() && !m_lineType->count())
        return;
    // Ring widths and colours are not read here, since their handlers have already put them into
    // m_outline.
    m_nLineType = m_lineType->CurrentValue();
    m_strWidth = m_lineWidth->text();
    m_bLink = m_linkCheck->isChecked() ? 1 : 0;
}

// Shows the members in the controls. m_pushing stays set throughout, also across FillRingList,
// which puts back the value it found; otherwise the slider handlers would rewrite the texts.
void CFigLinePage::PutControls()
{
    m_pushing = true;
    m_lineType->SelectValue(m_nLineType);
    m_lineColorButton->SetColor(m_lineColor == COLORREF(-1) ? CColorButton::kNoColor : m_lineColor);
    PutText(m_lineWidth, m_strWidth);
    // "1.5" puts the slider at 15. For an empty or out-of-range width the slider stays where it
    // is, while the text is shown unchanged.
    const int tenths = int(std::lround(ToNumber(m_strWidth) * 10));
    if (!m_strWidth.isEmpty() && tenths >= 0 && tenths <= 500)
        m_lineSlider->setValue(tenths);
    SetRadio(m_ringsOn, m_nRingMode == 0);
    SetRadio(m_ringsOff, m_nRingMode == 1);
    m_linkCheck->setChecked(m_bLink != 0);
    FillRingList();
    for (int i = 0; i < 3; ++i)
        m_joins[i]->setChecked(m_nRingMode == 0 && i == m_nJoin);
    m_ringColorButton->SetColor(m_ringColor == COLORREF(-1) ? CColorButton::kNoColor : m_ringColor);
    PutText(m_ringWidth, m_strRingWidth);
    if (m_nSelRing >= 0)
        m_ringSlider->setValue(m_outline.rings[m_nSelRing].wWidth);
    m_pushing = false;
    UpdateEnabled();
}

// Derives visibility and enabling from the members alone, so it must run after each change of ring
// mode, count, selection or line type.
void CFigLinePage::UpdateEnabled()
{
    const bool rings = m_nRingMode == 0;
    m_ringGroup->setVisible(rings);
    m_lineGroup->setVisible(!rings);
    const int n = m_outline.wRingCount;
    m_add->setEnabled(n < OUTLINEPARAM::kMaxRings);
    // The last ring cannot be deleted, which keeps the count at 1 or more.
    m_delete->setEnabled(n >= 2 && m_nSelRing >= 0);
    m_deleteOthers->setEnabled(n >= 2 && m_nSelRing >= 0);
    // With no selection the index is -1, which this test also rules out; the outward button needs
    // its own check for that.
    m_inward->setEnabled(m_nSelRing > 0);
    m_outward->setEnabled(m_nSelRing >= 0 && m_nSelRing < n - 1);
    const bool noWidth = m_nLineType == 0 || m_nLineType == 6 || m_nLineType == 7;
    m_lineColorButton->setEnabled(!noWidth);
    m_lineWidth->setEnabled(!noWidth);
    m_lineSpin->setEnabled(!noWidth);
    m_lineSlider->setEnabled(!noWidth);
    // Cut and fold lines are drawn for the plotter and take no rings.
    m_ringsOn->setEnabled(m_nLineType != 6 && m_nLineType != 7);
}

// Rebuilds the list from m_outline and restores the current row from m_nSelRing. Clearing the list
// changes the current row, and without m_pushing that would call SelectRing and lose the
// selection.
void CFigLinePage::FillRingList()
{
    // The old value is put back rather than false, because PutControls calls this while it is
    // pushing itself.
    const bool was = m_pushing;
    m_pushing = true;
    m_ringList->clear();
    for (int i = 0; i < m_outline.wRingCount && i < OUTLINEPARAM::kMaxRings; ++i) {
        const auto &r = m_outline.rings[i];
        // Given the list as parent, the item appends itself. A wWidth of 35 reads "3.5 mm".
        auto *item = new QListWidgetItem(QString::asprintf("%.1f mm", r.wWidth / 10.0), m_ringList);
        item->setData(Qt::UserRole, QColor(GetRValue(r.crColor), GetGValue(r.crColor), GetBValue(r.crColor)));
    }
    m_ringList->setCurrentRow(m_nSelRing);
    m_pushing = was;
    if (IsInitialized())
        UpdateEnabled();
}

// Makes a ring current and loads its width and colour into the fields; an index outside the rings
// means no selection. It ends by setting m_pushing to false, so it must not be called from within
// a pushing section.
void CFigLinePage::SelectRing(int index)
{
    m_nSelRing = index >= 0 && index < m_outline.wRingCount ? index : -1;
    if (m_nSelRing >= 0) {
        m_strRingWidth = QString::asprintf("%.1f", m_outline.rings[m_nSelRing].wWidth / 10.0);
        m_ringColor = m_outline.rings[m_nSelRing].crColor;
        // m_nSelRing already names the new ring while the colour button still shows the old one's
        // colour. Unguarded, the slider would start RingWidthEdited, which would store that old
        // colour in the new ring.
        m_pushing = true;
        PutText(m_ringWidth, m_strRingWidth);
        m_ringSlider->setValue(m_outline.rings[m_nSelRing].wWidth);
        m_ringColorButton->SetColor(m_ringColor);
        m_ringList->setCurrentRow(m_nSelRing);
        m_pushing = false;
    }
    UpdateEnabled();
}

void CFigLinePage::LineWidthEdited()
{
    if (m_pushing)
        return;
    m_strWidth = m_lineWidth->text();
    const int tenths = int(std::lround(ToNumber(m_strWidth) * 10));
    // Typed values outside the range stay as typed; the slider keeps its place.
    if (tenths >= 0 && tenths <= 500 && tenths != m_lineSlider->value()) {
        // Without this, the slider's handler would reformat the text under the user's hands,
        // turning a typed "2" into "2.0".
        m_pushing = true;
        m_lineSlider->setValue(tenths);
        m_pushing = false;
    }
}

void CFigLinePage::StepLineWidth(int step)
{
    // One step is a tenth of a point: "2.5" with a step of 1 becomes 26 tenths, "2.6". Steps stop
    // at 0 and 50.0.
    const int tenths = std::clamp(int(std::lround(ToNumber(m_lineWidth->text()) * 10)) + step, 0, 500);
    m_pushing = true;
    m_lineWidth->setText(QString::asprintf("%.1f", tenths / 10.0));
    m_lineSlider->setValue(tenths);
    m_pushing = false;
    // Set by hand, since LineWidthEdited returns at once while m_pushing is set.
    m_strWidth = m_lineWidth->text();
}

void CFigLinePage::RingWidthEdited()
{
    if (m_pushing || m_nSelRing < 0)
        return;
    // The text stays as typed: a width past the limit, or one not yet a
    // number, is refused at OK rather than rewritten under the typing
    // (where the next digit would land after the limit put back).
    m_strRingWidth = m_ringWidth->text();
    const std::optional<double> typed = RingWidth(m_strRingWidth);
    if (!typed)
        return;
    // Rounded to tenths for the ring only: "3.25" stays in the field, the ring gets 33 and the
    // list shows "3.3 mm".
    const int tenths = int(std::lround(*typed * 10));
    m_outline.rings[m_nSelRing].wWidth = uint16_t(tenths);
    m_outline.rings[m_nSelRing].crColor = m_ringColorButton->m_color;
    m_pushing = true;
    m_ringSlider->setValue(tenths);
    m_pushing = false;
    // While linked, each ring takes the width just stored, so all stay equal during typing.
    if (m_nRingMode == 0 && m_bLink)
        for (int i = 0; i < m_outline.wRingCount; ++i)
            m_outline.rings[i].wWidth = m_outline.rings[m_nSelRing].wWidth;
    FillRingList();
}

void CFigLinePage::StepRingWidth(int step)
{
    if (m_nSelRing < 0)
        return;
    const int tenths = std::clamp(int(std::lround(ToNumber(m_ringWidth->text()) * 10)) + step, 0, 200);
    // m_pushing is left unset on purpose here: the text change runs RingWidthEdited, which stores
    // the width, moves the slider and serves the link. At a limit the text does not change, so
    // nothing more happens.
    m_ringWidth->setText(QString::asprintf("%.1f", tenths / 10.0));
}

// Appends a copy of the outermost ring, so the new one starts with its width and colour, and
// selects it. At the maximum count nothing happens.
void CFigLinePage::AddRing()
{
    const int n = m_outline.wRingCount;
    if (n >= OUTLINEPARAM::kMaxRings || n < 1)
        return;
    m_outline.rings[n] = m_outline.rings[n - 1];
    m_outline.wRingCount = uint16_t(n + 1);
    // The list is rebuilt first, since SelectRing can only make a row current that already exists.
    // The other ring commands keep to the same order.
    FillRingList();
    SelectRing(n);
}

void CFigLinePage::DeleteRing()
{
    const int n = m_outline.wRingCount;
    if (n < 2 || m_nSelRing < 0)
        return;
    // The rings further out move up by one to close the gap.
    for (int i = m_nSelRing; i < n - 1; ++i)
        m_outline.rings[i] = m_outline.rings[i + 1];
    m_outline.wRingCount = uint16_t(n - 1);
    FillRingList();
    // The selection stays at the same place, or moves to the new last ring. With three rings,
    // deleting index 1 selects 1 again, while deleting index 2 selects 1.
    SelectRing(std::min(m_nSelRing, n - 2));
}

void CFigLinePage::DeleteOtherRings()
{
    if (m_outline.wRingCount < 2 || m_nSelRing < 0)
        return;
    if (messageBox(QStringLiteral("選択されている縁以外を削除します。\nよろしいですか？"), MB_YESNO, this) != IDYES)
        return;
    // The kept ring must move to slot 0, because only the first wRingCount entries count. Any
    // answer but Yes has left everything untouched by now.
    m_outline.rings[0] = m_outline.rings[m_nSelRing];
    m_outline.wRingCount = 1;
    FillRingList();
    SelectRing(0);
}

// Swaps the selected ring with its neighbour, width and colour together, and lets the selection
// follow it. Index 0 is the innermost ring; a move past either end does nothing.
void CFigLinePage::MoveRing(int direction)
{
    const int to = m_nSelRing + direction;
    if (m_nSelRing < 0 || to < 0 || to >= m_outline.wRingCount)
        return;
    std::swap(m_outline.rings[m_nSelRing], m_outline.rings[to]);
    FillRingList();
    SelectRing(to);
}

void CFigLinePage::SetRingMode(int mode)
{
    if (mode == 0) {
        // Only bit 0 changes and the others are kept. Rings switched on and off again thus give
        // the old wOn, and Save sees no change.
        m_outline.wOn = uint16_t((m_outline.wOn & ~1u) | 1u);
        m_nRingMode = 0;
        m_nJoin = std::clamp<int>(m_outline.wJoin, 0, 2);
        FillRingList();
        SelectRing(0);
    } else {
        // The rings and their count stay in m_outline, so switching on again brings them back.
        m_outline.wOn = uint16_t(m_outline.wOn & ~1u);
        m_nRingMode = 1;
        // With no ring selected, Check skips the ring width and RingWidthEdited stores nothing.
        m_nSelRing = -1;
    }
    // Before the line types are filled in, PutControls would have no entry to select; OnInitDialog
    // calls it later.
    if (IsInitialized() || m_lineType->count())
        PutControls();
}

void CFigLinePage::SetJoin(int join)
{
    if (join < 0 || join > 2)
        return;
    m_nJoin = join;
    m_outline.wJoin = uint16_t(join);
    // The three buttons are checkable one by one, so a click on the active one would release it.
    // Setting all of them keeps exactly one pressed.
    for (int i = 0; i < 3; ++i)
        m_joins[i]->setChecked(i == m_nJoin);
}
