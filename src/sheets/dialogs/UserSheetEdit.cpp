/*
 * Builds and runs the dialog that creates or edits one user label sheet, held in m_edit. Three
 * forms of the data move together: the widgets, the m_str texts with the m_n and m_d numbers, and
 * m_edit. UpdateData carries widgets to members and back, FormatValues turns numbers into texts,
 * and StoreLabelValues and LoadLabelValues exchange the numbers with m_edit. An accepted keystroke
 * goes straight into m_edit through OnChangeField, so switching labels needs no separate save.
 * OnOK reads everything once more, validates, stores and checks the placement before the dialog
 * closes.
 */
#include "sheets/dialogs/UserSheetEdit.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "foundation/widgets/ShownNumber.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "sheets/UserSheetFile.h"
#include "sheets/dialogs/UserSheetSubline.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace sheetdlg;

// The row number is also the combo index and m_nPaperSize, so the order here must stay in step
// with both, and the count 13 is repeated in the loops and range checks below. Code 0 stands in
// two rows, the free size and the 329 x 483 one. A search by code therefore ends at row 0, with
// the stored width and height still shown.
const CUserSheetEdit::PaperRow CUserSheetEdit::kPaperSizes[13] = {
    {"ﾌﾘｰ", 0, 210.0, 297.0},    {"A1", 15, 594.0, 841.0},   {"A2", 8, 420.0, 594.0},
    {"A3", 1, 297.0, 420.0},     {"A3ノビ", 0, 329.0, 483.0}, {"A4", 2, 210.0, 297.0},
    {"A5", 3, 148.0, 210.0},     {"B4", 4, 257.0, 364.0},    {"B5", 5, 182.0, 257.0},
    {"葉書", 6, 100.0, 148.0},   {"往復葉書", 7, 200.0, 148.0}, {"ﾚﾀｰ", 9, 215.9, 279.4},
    {"ﾘｰｶﾞﾙ", 10, 215.9, 355.6},
};

namespace {

// Limits in millimetres. UpdateControls repeats them for the spins in tenths (55 becomes 550, 2906
// becomes 29060), so a change here must be made there too.
constexpr double kPaperWidthMin = 55, kPaperWidthMax = 1030;
constexpr double kPaperHeightMin = 90, kPaperHeightMax = 1456;
constexpr double kHGapMax = 2054, kVGapMax = 2906;
constexpr double kLabelMin = 3;

struct FieldIds {
    int edit, spin;
    const char *label, *unit;
};
// Indexed by Field, so the rows must keep the order of that enum, as must the texts array in
// UpdateData.
constexpr FieldIds kFieldIds[CUserSheetEdit::FieldCount] = {
    {1479, 1480, "幅(&Y)", "mm"},          {1475, 1476, "高さ(&T)", "mm"},
    {1299, 1300, "横(&U)", "面"},          {1301, 1302, "縦(&M)", "面"},
    {1249, 1250, "ラベルの幅(&W)", "mm"},  {1246, 1247, "ラベルの高さ(&E)", "mm"},
    {1305, 1306, "左余白(&F)", "mm"},      {1307, 1308, "上余白(&V)", "mm"},
    {1353, 1354, "左右間隔(&R)", "mm"},    {1356, 1357, "上下間隔(&I)", "mm"},
};

// A length as the edits show it: the decimals it has, as far as the list
// file keeps them, so that a sheet of 40.25 mm reads "40.25".
QString len(double v)
{
    return DecimalsText(v, 1, 3);
}

// Width and height in millimetres for a freshly chosen kind, where kind is the row of m_kindCombo:
// 117 for the CD row, 50 for the other two.
double defaultLabelSize(int kind)
{
    return kind == 2 ? 117.0 : 50.0;
}

double caliberOfKind(int kind)
{
    return kind == 2 ? 40.0 : 0.0;
}

// The spin positions are tenths of a millimetre in an int.
int tenths(double v)
{
    // The clamp comes before the conversion because 2.0e9 still fits an int, while a larger
    // product would not. Halves round away from zero: 40.25 gives 402.5 and so 403.
    return int(std::lround(std::clamp(v * 10, -2.0e9, 2.0e9)));
}

} // namespace

// Describes a block as an even grid without changing the block, since the sorting is done on
// copies. StoreLabelValues compares the result with the edited numbers by exact equality, so both
// sides must come from this one calculation.
CUserSheetEdit::Grid CUserSheetEdit::GridOf(const FORMDATA_FIXED &block)
{
    // The positions in the order they lie on the paper: a maker's list may
    // give its rows from the bottom up.
    std::vector<double> columns = block.columns, rows = block.rows;
    std::sort(columns.begin(), columns.end());
    std::sort(rows.begin(), rows.end());
    Grid g;
    g.columns = int(columns.size());
    g.rows = int(rows.size());
    g.left = columns.empty() ? 0 : columns.front();
    g.top = rows.empty() ? 0 : rows.front();
    // The gap is the average pitch less the label width, so uneven positions give one mean value.
    // Columns at 10, 70 and 130 with labels 50 wide give (130 - 10) / 2 - 50 = 10. Overlapping
    // labels would give a negative gap, which is raised to 0 below.
    g.hgap = g.columns >= 2 ? (columns.back() - columns.front()) / (g.columns - 1) - block.labelWidth : 0;
    g.vgap = g.rows >= 2 ? (rows.back() - rows.front()) / (g.rows - 1) - block.labelHeight : 0;
    g.hgap = std::max(0.0, g.hgap);
    g.vgap = std::max(0.0, g.vgap);
    // An empty grid still has one cell to edit.
    g.columns = std::max(1, g.columns);
    g.rows = std::max(1, g.rows);
    return g;
}

// Creates the widgets and connects them; the values are filled in later by OnInitDialog. The
// numbers given to the widgets matter, because UpdateControls looks several of them up under the
// object name "id" plus that number.
CUserSheetEdit::CUserSheetEdit(QWidget *parent) : SheetDialog(parent)
{
    m_edit.version = FORMDATA::kCurrentVersion;
    m_edit.groupName = m_edit.companyName = sheetnames::kUserSheetGroup;
    m_edit.productName.clear();
    m_edit.unit = 0;
    m_edit.layoutKind = 0;
    // Agrees with the width and height set next: code 2 is the 210 x 297 row of kPaperSizes.
    m_edit.paperKind = 2;
    m_edit.width = 210.0;
    m_edit.height = 297.0;

    // Names.
    auto *names = new QGridLayout;
    m_makerEdit = named(new QLineEdit(this), 1636);
    m_productEdit = named(new QLineEdit(this), 1477);
    m_useEdit = named(new QLineEdit(this), 1637);
    names->addWidget(new QLabel(QStringLiteral("ﾒｰｶｰ名(&K)"), this), 0, 0);
    names->addWidget(m_makerEdit, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("用紙名(型番)(&N)"), this), 1, 0);
    names->addWidget(m_productEdit, 1, 1);
    names->addWidget(new QLabel(QStringLiteral("用途(&B)"), this), 2, 0);
    names->addWidget(m_useEdit, 2, 1);
    // textEdited is sent for typing but not for setText, so UpdateData(false) can fill the fields
    // without running the change handlers.
    for (QLineEdit *edit : {m_makerEdit, m_productEdit, m_useEdit})
        connect(edit, &QLineEdit::textEdited, this, [this] { OnChangeNames(); });

    // Layout kind and label switching.
    auto *kinds = new QGroupBox(QStringLiteral("用紙の種類"), this);
    auto *kl = new QHBoxLayout(kinds);
    m_layouts = new QButtonGroup(this);
    const struct {
        int id;
        const char *text;
    } radios[3] = {{1160, "定形(&G)"}, {1147, "固定(&J)"}, {1165, "ﾌﾘｰ(&P)"}};
    for (int i = 0; i < 3; ++i) {
        auto *radio = named(new QRadioButton(QString::fromUtf8(radios[i].text), kinds), radios[i].id);
        // The button id is the layout kind itself (0, 1 or 2), which lets checkedId go directly
        // into m_nLayout and ResetLayout.
        m_layouts->addButton(radio, i);
        kl->addWidget(radio);
    }
    // idClicked answers to a click but not to setChecked. With a signal that setChecked also
    // sends, the refresh in UpdateData would run ResetLayout and wipe the labels.
    connect(m_layouts, &QButtonGroup::idClicked, this, [this](int id) { ResetLayout(id); });
    auto *switchRow = new QHBoxLayout;
    m_switchCaption = named(new QLabel(QStringLiteral("ﾗﾍﾞﾙの切換え"), this), 1243);
    m_switchCaption->setMinimumWidth(170);
    switchRow->addWidget(m_switchCaption);
    addStepButtons(switchRow, [this](int which) { OnSwitchLabel(Switch(which)); });
    switchRow->addStretch();

    m_picture = named(new PictureFrame(this), 1406);
    m_picture->setMinimumSize(300, 330);
    m_picture->onPaint = [this](QPainter &p, const QRect &r) { paintPicture(p, r); };
    m_picture->onPress = [this](const QPoint &p) { OnLButtonDown({p.x(), p.y()}); };
    m_picture->onMove = [this](const QPoint &p) { OnMouseMove({p.x(), p.y()}); };
    m_picture->onRelease = [this](const QPoint &p) { OnLButtonUp({p.x(), p.y()}); };
    // The cross cursor is offered only in the free layout with a current label, and only where the
    // point hits one of its handles.
    m_picture->wantsCross = [this](const QPoint &p) {
        return m_nLayout == 2 && m_nCurrent >= 0 && HitTestHandle({p.x(), p.y()}) >= 0;
    };

    // Paper and labels.
    auto *fields = new QGridLayout;
    m_paperCombo = named(new QComboBox(this), 1478);
    for (const auto &row : kPaperSizes)
        m_paperCombo->addItem(QString::fromUtf8(row.name));
    // activated reports a choice made by the user, not setCurrentIndex, so refreshing the combo
    // does not reset the paper size.
    connect(m_paperCombo, &QComboBox::activated, this, [this](int i) { OnPaperSizeChanged(i); });
    m_kindCombo = named(new QComboBox(this), 1248);
    for (const char *kind : {"四角", "円", "CD"})
        m_kindCombo->addItem(QString::fromUtf8(kind));
    connect(m_kindCombo, &QComboBox::activated, this, [this](int i) { OnLabelKindChanged(i); });
    fields->addWidget(new QLabel(QStringLiteral("用紙サイズ(&Z)"), this), 0, 0);
    fields->addWidget(m_paperCombo, 0, 1, 1, 3);
    int row = 1;
    for (int f = 0; f < FieldCount; ++f) {
        // In the order of kFieldIds LabelWidth is 4, so the kind combo gets its row just before
        // field 2, the column count, and below the two paper fields.
        if (f == LabelWidth - 2) {
            fields->addWidget(new QLabel(QStringLiteral("ラベルの種類(&L)"), this), row, 0);
            fields->addWidget(m_kindCombo, row, 1, 1, 3);
            ++row;
        }
        m_fieldEdits[f] = named(new QLineEdit(this), kFieldIds[f].edit);
        m_fieldEdits[f]->setFixedWidth(70);
        SetNumberHints(m_fieldEdits[f], true);
        m_fieldSpins[f] = named(new SpinButton(this), kFieldIds[f].spin);
        fields->addWidget(new QLabel(QString::fromUtf8(kFieldIds[f].label), this), row, 0);
        fields->addWidget(m_fieldEdits[f], row, 1);
        fields->addWidget(m_fieldSpins[f], row, 2);
        fields->addWidget(new QLabel(QString::fromUtf8(kFieldIds[f].unit), this), row, 3);
        const Field field = Field(f);
        connect(m_fieldEdits[f], &QLineEdit::textEdited, this, [this, field] { OnChangeField(field); });
        m_fieldSpins[f]->onStep = [this, field](int step) { OnSpinField(field, step); };
        ++row;
    }

    auto *labelButtons = new QHBoxLayout;
    QPushButton *guides = makeButton(1574, QStringLiteral("補助線(&S)"));
    QPushButton *add = makeButton(1002, QStringLiteral("ﾗﾍﾞﾙ追加(&A)"));
    QPushButton *remove = makeButton(1095, QStringLiteral("ﾗﾍﾞﾙ削除(&D)"));
    labelButtons->addWidget(guides);
    labelButtons->addWidget(add);
    labelButtons->addWidget(remove);
    connect(guides, &QPushButton::clicked, this, [this] { OnGuideLines(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAddLabel(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDeleteLabel(); });

    auto *left = new QVBoxLayout;
    left->addLayout(names);
    left->addWidget(kinds);
    left->addLayout(switchRow);
    left->addWidget(m_picture, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(fields);
    right->addLayout(labelButtons);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeButton(1, QStringLiteral("OK")));
    buttons->addWidget(makeButton(2, QStringLiteral("キャンセル")));
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
}

void CUserSheetEdit::redraw()
{
    m_picture->update();
}

// With save true it reads the widgets into the members, otherwise it writes the members to the
// widgets. Numbers travel as text only: reading does not parse them into the m_d and m_n values,
// which is left to OnChangeField and ValidateFields.
void CUserSheetEdit::UpdateData(bool save)
{
    QString *texts[FieldCount] = {&m_strPaperWidth, &m_strPaperHeight, &m_strColumns, &m_strRows,
                                  &m_strLabelWidth, &m_strLabelHeight, &m_strLeft,    &m_strTop,
                                  &m_strHGap,       &m_strVGap};
    if (save) {
        m_strMaker = b(m_makerEdit->text());
        m_strProduct = b(m_productEdit->text());
        m_strUse = b(m_useEdit->text());
        // checkedId is -1 while no radio button is checked; the previous layout is then kept.
        if (m_layouts->checkedId() >= 0)
            m_nLayout = m_layouts->checkedId();
        m_nPaperSize = m_paperCombo->currentIndex();
        // The combo stands at -1 while the label has a shape that no kind names. m_nLabelKind must
        // not take that value, as it is used to pick a shape and a default size.
        if (m_kindCombo->currentIndex() >= 0)
            m_nLabelKind = m_kindCombo->currentIndex();
        for (int f = 0; f < FieldCount; ++f)
            *texts[f] = m_fieldEdits[f]->text();
        return;
    }
    m_makerEdit->setText(q(m_strMaker));
    m_productEdit->setText(q(m_strProduct));
    m_useEdit->setText(q(m_strUse));
    if (auto *button = m_layouts->button(m_nLayout))
        button->setChecked(true);
    m_paperCombo->setCurrentIndex(m_nPaperSize);
    m_kindCombo->setCurrentIndex(m_bOtherShape ? -1 : m_nLabelKind);
    m_switchCaption->setText(m_strLabelSwitch);
    // setText moves the cursor to the end and drops the selection and undo history, so a field
    // that already shows the right text is left alone.
    for (int f = 0; f < FieldCount; ++f)
        if (m_fieldEdits[f]->text() != *texts[f])
            m_fieldEdits[f]->setText(*texts[f]);
}

// Resets the chosen groups of numbers to their defaults, then rebuilds the eight grid and label
// texts from the numbers. With four false arguments it only formats. The paper texts are not
// touched, and the widgets change only at the next UpdateData(false). Text that was typed but not
// accepted is replaced by the stored value here.
void CUserSheetEdit::FormatValues(bool resetCounts, bool resetSize, bool resetMargins, bool resetGaps)
{
    if (resetCounts)
        m_nColumns = m_nRows = 1;
    // The default depends on m_nLabelKind, so callers must set the kind before asking for a size
    // reset.
    if (resetSize)
        m_dLabelWidth = m_dLabelHeight = defaultLabelSize(m_nLabelKind);
    if (resetMargins)
        m_dLeft = m_dTop = 0;
    if (resetGaps)
        m_dHGap = m_dVGap = 0;
    m_strColumns = QString::number(m_nColumns);
    m_strRows = QString::number(m_nRows);
    m_strLabelWidth = len(m_dLabelWidth);
    m_strLabelHeight = len(m_dLabelHeight);
    m_strLeft = len(m_dLeft);
    m_strTop = len(m_dTop);
    m_strHGap = len(m_dHGap);
    m_strVGap = len(m_dVGap);
}

// Writes the edited numbers into the one front block of a fixed layout, or into the current label
// of a free layout. In layout 0, or with no current label, it does nothing. clearGuides also drops
// the guide lines of that block or label.
void CUserSheetEdit::StoreLabelValues(bool clearGuides)
{
    // The label kinds name three shapes only. A label of a kind they do not
    // name (a rounded rectangle, an outline, a rectangle cut by a circle)
    // shows no kind and keeps its own shape, and a disc keeps its own
    // hole, until the user chooses another kind.
    auto applyLabelKind = [this](FORMDATA_LABEL &label) {
        if (m_bOtherShape || (KindNamesShape(label.shape) && KindOfShape(label.shape) == m_nLabelKind))
            return;
        label.shape = ShapeOfKind(m_nLabelKind);
        label.cdCaliber = caliberOfKind(m_nLabelKind);
    };
    if (m_nLayout == 1) {
        if (m_edit.front.fixed.empty())
            m_edit.front.fixed.emplace_back();
        FORMDATA_FIXED &block = m_edit.front.fixed.front();
        applyLabelKind(block);
        // Each axis whose count, margin, gap and label size are still those
        // its positions were read as keeps its positions as they are, and
        // an axis rebuilt runs the way its list ran: rebuilt, an uneven
        // grid would come out even, and one listed bottom-up (a maker's
        // sheet numbers its labels from the bottom) would be turned over,
        // so that records and labels would be matched in mirror order.
        const Grid was = GridOf(block);
        // Exact comparison of doubles works here because untouched members still hold what GridOf
        // returned for this block. The label width counts too, since the pitch is label width plus
        // gap.
        const bool sameColumns = was.columns == m_nColumns && was.left == m_dLeft && was.hgap == m_dHGap &&
                                 block.labelWidth == m_dLabelWidth && !block.columns.empty();
        const bool sameRows = was.rows == m_nRows && was.top == m_dTop && was.vgap == m_dVGap &&
                              block.labelHeight == m_dLabelHeight && !block.rows.empty();
        block.labelWidth = m_dLabelWidth;
        block.labelHeight = m_dLabelHeight;
        if (clearGuides)
            block.decos.clear();
        // Lays out count positions from first at an even pitch. With rows listed as 120, 65, 10, a
        // height changed from 50 to 60 and a gap of 5, it produces 10, 75, 140 and then turns them
        // to 140, 75, 10.
        auto rebuild = [](std::vector<double> &positions, int count, double first, double pitch) {
            // The direction has to be read before the list is cleared. Fewer than two positions
            // show no direction and are rebuilt in ascending order.
            const bool downwards = positions.size() >= 2 && positions.front() > positions.back();
            positions.clear();
            double at = first;
            for (int i = 0; i < count; ++i, at += pitch)
                positions.push_back(at);
            if (downwards)
                std::reverse(positions.begin(), positions.end());
        };
        if (!sameColumns)
            rebuild(block.columns, m_nColumns, m_dLeft, m_dLabelWidth + m_dHGap);
        if (!sameRows)
            rebuild(block.rows, m_nRows, m_dTop, m_dLabelHeight + m_dVGap);
    } else if (m_nLayout == 2 && m_nCurrent >= 0 && size_t(m_nCurrent) < m_edit.front.free.size()) {
        FORMDATA_FREE &label = m_edit.front.free[size_t(m_nCurrent)];
        applyLabelKind(label);
        label.labelWidth = m_dLabelWidth;
        label.labelHeight = m_dLabelHeight;
        label.x = m_dLeft;
        label.y = m_dTop;
        if (clearGuides)
            label.decos.clear();
    }
}

// Brings the current free label into the edited numbers and sets the enabled states to match.
// Without a current label the kind, size and margins stay as they were. Apart from the kind combo,
// the fields show the new values only after the caller runs UpdateData(false).
void CUserSheetEdit::LoadLabelValues()
{
    if (m_nLayout == 2 && m_nCurrent >= 0 && size_t(m_nCurrent) < m_edit.front.free.size()) {
        const FORMDATA_FREE &label = m_edit.front.free[size_t(m_nCurrent)];
        m_nLabelKind = KindOfShape(label.shape);
        m_bOtherShape = !KindNamesShape(label.shape);
        m_kindCombo->setCurrentIndex(m_bOtherShape ? -1 : m_nLabelKind);
        m_dLabelWidth = label.labelWidth;
        m_dLabelHeight = label.labelHeight;
        m_dLeft = label.x;
        m_dTop = label.y;
    }
    // A free label has no grid, so the counts go back to 1 and the gaps to 0, while the size and
    // margins just loaded are kept.
    FormatValues(true, false, false, true);
    UpdateControls();
}

// Derives the enabled states, the caption and the spin ranges from the members and m_edit. It has
// to run after a change to the paper, the label size, the margins, the counts or the current
// label, because the limits of one field depend on the others.
void CUserSheetEdit::UpdateControls()
{
    auto enable = [this](int id, bool on) {
        if (auto *w = findChild<QWidget *>(QStringLiteral("id%1").arg(id)))
            w->setEnabled(on);
    };
    auto enableField = [this](Field f, bool on) {
        m_fieldEdits[f]->setEnabled(on);
        m_fieldSpins[f]->setEnabled(on);
    };
    // The layout can be chosen only while a new sheet is made; ResetLayout, which the buttons
    // start, discards the labels and guides of both sides.
    for (int id : {1160, 1147, 1165})
        enable(id, m_bNew != 0);
    // Tests the row, not the paper code. The 329 x 483 row also has code 0, but its size stays
    // locked.
    const bool freeSize = m_nPaperSize == 0;
    enableField(PaperWidth, freeSize);
    enableField(PaperHeight, freeSize);

    const int count = int(m_edit.front.free.size());
    bool labels = false, counts = false, hgap = false, vgap = false, addDelete = false, guides = true;
    bool first = false, last = false;
    m_strLabelSwitch.clear();
    if (m_nLayout == 1) {
        labels = counts = true;
        hgap = m_nColumns >= 2;
        vgap = m_nRows >= 2;
    } else if (m_nLayout == 2) {
        labels = addDelete = true;
        guides = count > 0;
        if (count == 0) {
            m_strLabelSwitch = QStringLiteral("ﾗﾍﾞﾙはありません");
        } else {
            // m_nCurrent counts from 0 and the caption from 1. With three labels and the first one
            // current, first is false, last is true and the caption shows 1 / 3.
            first = count >= 2 && m_nCurrent != 0;
            last = count >= 2 && m_nCurrent != count - 1;
            m_strLabelSwitch = QStringLiteral("ﾗﾍﾞﾙの切換え (%1 / %2枚目)").arg(m_nCurrent + 1).arg(count);
        }
    }
    m_kindCombo->setEnabled(labels);
    for (Field f : {LabelWidth, LabelHeight, Left, Top})
        enableField(f, labels);
    enableField(Columns, counts);
    enableField(Rows, counts);
    enableField(HGap, hgap);
    enableField(VGap, vgap);
    enable(1002, addDelete);
    enable(1095, addDelete);
    enable(1574, guides);
    enable(1597, first);
    enable(1371, first);
    enable(1291, last);
    enable(1041, last);
    m_switchCaption->setText(m_strLabelSwitch);

    const double paperW = m_edit.width, paperH = m_edit.height;
    // Lengths are in tenths of a millimetre, the two counts in whole units. The upper limit of a
    // label size is the paper less the margin: paper 210 wide with a left margin of 10 gives 2000,
    // that is 200.0 mm.
    struct Range {
        Field f;
        int lo, hi, pos;
    } ranges[] = {
        {PaperWidth, 550, 10300, tenths(paperW)},
        {PaperHeight, 900, 14560, tenths(paperH)},
        {LabelWidth, 30, tenths(paperW - m_dLeft), tenths(m_dLabelWidth)},
        {LabelHeight, 30, tenths(paperH - m_dTop), tenths(m_dLabelHeight)},
        {Left, 0, tenths(paperW - m_dLabelWidth), tenths(m_dLeft)},
        {Top, 0, tenths(paperH - m_dLabelHeight), tenths(m_dTop)},
        {HGap, 0, 20540, tenths(m_dHGap)},
        {VGap, 0, 29060, tenths(m_dVGap)},
        {Columns, 1, 16, m_nColumns},
        {Rows, 1, 32, m_nRows},
    };
    for (const auto &r : ranges) {
        m_fieldSpins[r.f]->setRange(r.lo, r.hi);
        m_fieldSpins[r.f]->setPos(r.pos);
    }
}

// Replaces each fixed block on both sides with one free label per cell, so a block of 2 columns
// and 3 rows becomes 6 labels. Shape, size and guide lines are copied into every label and can
// then be edited separately. A block without rows or without columns yields no labels.
void CUserSheetEdit::ConvertFixedToFree()
{
    for (FormDataSide *side : {&m_edit.front, &m_edit.back}) {
        std::vector<FORMDATA_FREE> labels;
        for (const auto &block : side->fixed) {
            // Rows in the order of their positions, and columns within a row.
            std::vector<double> rows = block.rows, columns = block.columns;
            std::stable_sort(rows.begin(), rows.end());
            std::stable_sort(columns.begin(), columns.end());
            for (double y : rows)
                for (double x : columns) {
                    FORMDATA_FREE label;
                    label.shape = block.shape;
                    label.labelWidth = block.labelWidth;
                    label.labelHeight = block.labelHeight;
                    label.cdCaliber = block.cdCaliber;
                    label.cornerRadius = block.cornerRadius;
                    label.labelOption = block.labelOption;
                    label.outline = block.outline;
                    label.decos = block.decos;
                    label.x = x;
                    label.y = y;
                    labels.push_back(std::move(label));
                }
        }
        side->fixed.clear();
        // Overwrites whatever free labels the side held before.
        side->free = std::move(labels);
    }
    m_edit.layoutKind = 2;
}

// Brings m_edit into a form the dialog can edit, then fills the members and widgets from it. The
// order matters: units first, then the layout, then the snapshot in m_start, and only then the
// members that are read from m_edit.
void CUserSheetEdit::OnInitDialog()
{
    setWindowTitle(m_bNew ? QStringLiteral("ﾕｰｻﾞｰｼｰﾄの作成") : QStringLiteral("ﾕｰｻﾞｰｼｰﾄの編集"));
    // Lengths are edited in millimetres; a sheet copied from a list in
    // tenths of a millimetre or inches is converted once here.
    m_edit.ConvertToMm();
    // The fixed layout has fields for one front block only. A sheet with none or several is turned
    // into free labels, which also guarantees that front.fixed.front() exists further down.
    if (!m_bNew && m_edit.layoutKind == 1 && m_edit.front.fixed.size() != 1)
        ConvertFixedToFree();
    if (m_edit.layoutKind != 1 && m_edit.layoutKind != 2)
        m_edit.layoutKind = 0;
    // OnOK compares the names with this copy to find out whether the sheet was renamed.
    m_start = m_edit;

    m_strMaker = m_edit.companyName;
    m_strProduct = m_edit.productName;
    m_strUse = m_edit.sheetUse;
    m_nLayout = m_edit.layoutKind;
    // Stays at -1 when no row has the paper code; the combo is then empty and the stored width and
    // height are kept.
    m_nPaperSize = -1;
    for (int i = 0; i < 13; ++i)
        if (kPaperSizes[i].code == m_edit.paperKind) {
            m_nPaperSize = i;
            break;
        }
    m_strPaperWidth = len(m_edit.width);
    m_strPaperHeight = len(m_edit.height);
    // Set before FormatValues, which picks the default label size by kind; kind 0 gives 50 x 50.
    m_nLabelKind = 0;
    m_bOtherShape = false;
    FormatValues(true, true, true, true);

    if (!m_bNew && m_nLayout == 1) {
        const FORMDATA_FIXED &block = m_edit.front.fixed.front();
        m_nLabelKind = KindOfShape(block.shape);
        m_bOtherShape = !KindNamesShape(block.shape);
        m_dLabelWidth = block.labelWidth;
        m_dLabelHeight = block.labelHeight;
        const Grid g = GridOf(block);
        m_nColumns = g.columns;
        m_nRows = g.rows;
        m_dLeft = g.left;
        m_dTop = g.top;
        m_dHGap = g.hgap;
        m_dVGap = g.vgap;
        FormatValues(false, false, false, false);
    }
    if (!m_bNew && m_nLayout == 2) {
        m_nCurrent = m_edit.front.free.empty() ? -1 : 0;
        LoadLabelValues();
    }
    UpdateControls();
    UpdateData(false);
}

// Gives the number behind a millimetre field by reference, so that one piece of code can compare
// and store any of them. Columns and Rows are ints and have no case here; both callers deal with
// them and return before they get this far.
double &CUserSheetEdit::value(Field field)
{
    switch (field) {
    case PaperWidth:
        return m_edit.width;
    case PaperHeight:
        return m_edit.height;
    case LabelWidth:
        return m_dLabelWidth;
    case LabelHeight:
        return m_dLabelHeight;
    case Left:
        return m_dLeft;
    case Top:
        return m_dTop;
    case HGap:
        return m_dHGap;
    default:
        return m_dVGap;
    }
}

void CUserSheetEdit::OnChangeNames()
{
    // Before the dialog is shown the widgets may not be filled yet, and UpdateData(true) would
    // copy their contents over the members.
    if (!isVisible())
        return;
    UpdateData(true);
    m_edit.companyName = m_strMaker;
    m_edit.productName = m_strProduct;
    m_edit.sheetUse = m_strUse;
}

// Takes code and size from the chosen row. Labels are not moved or resized, so they may end up
// outside a smaller paper; CheckLabelPlacement asks about that on OK.
void CUserSheetEdit::OnPaperSizeChanged(int index)
{
    if (!isVisible() || index == m_nPaperSize || index < 0 || index >= 13)
        return;
    // Names typed so far are read first, since UpdateData(false) at the end writes every field
    // back from the members.
    UpdateData(true);
    m_nPaperSize = index;
    m_edit.paperKind = kPaperSizes[index].code;
    m_edit.width = kPaperSizes[index].width;
    m_edit.height = kPaperSizes[index].height;
    m_strPaperWidth = len(m_edit.width);
    m_strPaperHeight = len(m_edit.height);
    UpdateControls();
    UpdateData(false);
    redraw();
}

void CUserSheetEdit::OnLabelKindChanged(int index)
{
    // Choosing the kind already set does nothing, except when the label has a shape of its own:
    // m_nLabelKind then holds a number the combo does not show, and picking that very row is a
    // real change.
    if (!isVisible() || (index == m_nLabelKind && !m_bOtherShape) || index < 0 || index > 2)
        return;
    UpdateData(true);
    m_nLabelKind = index;
    // Must be cleared before StoreLabelValues, which leaves the shape alone while this flag is
    // set.
    m_bOtherShape = false;
    // A new kind starts at its default size, 117 for CD and 50 otherwise, and keeps counts,
    // margins and gaps. In a fixed layout the changed size makes StoreLabelValues lay the
    // positions out again.
    FormatValues(false, true, false, false);
    StoreLabelValues(true);
    UpdateControls();
    UpdateData(false);
    redraw();
}

// Runs on each edit and takes over a value only when it is in range and differs from the stored
// one. Other input stays in the field, unread, until ValidateFields judges it on OK. Typing 120 as
// a label width passes through 1, which is below 3 and ignored, then 12 and 120. The field itself
// is not rewritten, which would disturb the typing.
void CUserSheetEdit::OnChangeField(Field field)
{
    if (!isVisible())
        return;
    const QString text = m_fieldEdits[field]->text();
    if (field == Columns || field == Rows) {
        const int n = fieldInteger(text);
        int &count = field == Columns ? m_nColumns : m_nRows;
        const int max = field == Columns ? 16 : 32;
        if (m_nLayout != 1 || n < 1 || n > max || n == count)
            return;
        count = n;
        (field == Columns ? m_strColumns : m_strRows) = text;
        StoreLabelValues(false);
        UpdateControls();
        redraw();
        return;
    }
    const double v = fieldNumber(text);
    double lo = 0, hi = 0;
    bool labels = true, controls = true;
    switch (field) {
    case PaperWidth:
    case PaperHeight:
        if (m_edit.paperKind != 0)
            return;
        lo = field == PaperWidth ? kPaperWidthMin : kPaperHeightMin;
        hi = field == PaperWidth ? kPaperWidthMax : kPaperHeightMax;
        // The paper size belongs to the sheet and not to a label, so nothing has to be stored in
        // one.
        labels = false;
        break;
    case LabelWidth:
        lo = kLabelMin;
        // The room left between the margin and the far edge of the paper. The margins are limited
        // the same way by the label size, so the size and the margin bound each other.
        hi = m_edit.width - m_dLeft;
        break;
    case LabelHeight:
        lo = kLabelMin;
        hi = m_edit.height - m_dTop;
        break;
    case Left:
        hi = m_edit.width - m_dLabelWidth;
        break;
    case Top:
        hi = m_edit.height - m_dLabelHeight;
        break;
    case HGap:
        hi = kHGapMax;
        // No enabled state and no limit in UpdateControls depends on a gap.
        controls = false;
        break;
    case VGap:
        hi = kVGapMax;
        controls = false;
        break;
    default:
        return;
    }
    double &stored = value(field);
    if (v < lo || v > hi || v == stored)
        return;
    stored = v;
    if (labels)
        StoreLabelValues(false);
    if (controls)
        UpdateControls();
    redraw();
}

// Steps from the text in the field, not from the spin's own position, so a typed number is the
// starting point. Because setText sends no textEdited, OnChangeField is called by hand. The spin
// is then set to the stored value, whether or not the step was accepted.
void CUserSheetEdit::OnSpinField(Field field, int step)
{
    if (step == 0)
        return;
    QLineEdit *edit = m_fieldEdits[field];
    if (field == Columns || field == Rows) {
        // These spins set their edit's number themselves.
        const int max = field == Columns ? 16 : 32;
        edit->setText(QString::number(std::clamp(fieldInteger(edit->text()) + step, 1, max)));
        OnChangeField(field);
        m_fieldSpins[field]->setPos(field == Columns ? m_nColumns : m_nRows);
        return;
    }
    // One step is a tenth of a millimetre: 40.2 and a step of 1 give 40.3.
    double v = fieldNumber(edit->text()) + step / 10.0;
    switch (field) {
    case PaperWidth:
        v = std::clamp(v, kPaperWidthMin, kPaperWidthMax);
        break;
    case PaperHeight:
        v = std::clamp(v, kPaperHeightMin, kPaperHeightMax);
        break;
    case LabelWidth:
        // Not std::clamp, which requires the lower limit not to exceed the upper one. A wide
        // margin can leave less than kLabelMin here: paper 100 and margin 99 leave 1.
        v = std::min(std::max(v, kLabelMin), m_edit.width - m_dLeft);
        break;
    case LabelHeight:
        v = std::min(std::max(v, kLabelMin), m_edit.height - m_dTop);
        break;
    case Left:
        v = std::min(std::max(v, 0.0), m_edit.width - m_dLabelWidth);
        break;
    case Top:
        v = std::min(std::max(v, 0.0), m_edit.height - m_dLabelHeight);
        break;
    case HGap:
        v = std::clamp(v, 0.0, kHGapMax);
        break;
    case VGap:
        v = std::clamp(v, 0.0, kVGapMax);
        break;
    default:
        break;
    }
    // The edit shows one decimal; the value follows what it shows.
    edit->setText(len(v));
    OnChangeField(field);
    m_fieldSpins[field]->setPos(tenths(value(field)));
}

// Starts the sheet afresh in the given layout. Labels and guide lines of both sides are lost,
// while the names and the paper are kept.
void CUserSheetEdit::ResetLayout(int kind)
{
    if (kind < 0 || kind > 2)
        return;
    m_edit.front.clear();
    m_edit.back.clear();
    UpdateData(true);
    m_nLayout = kind;
    m_edit.layoutKind = kind;
    if (kind == 1)
        m_edit.front.fixed.emplace_back();
    else if (kind == 2)
        m_edit.front.free.emplace_back();
    else
        m_nLabelKind = 0;
    m_nCurrent = kind == 2 ? 0 : -1;
    FormatValues(true, true, true, true);
    StoreLabelValues(true);
    UpdateControls();
    UpdateData(false);
    redraw();
}

// The limit counts half-width characters, and a full-width one takes the room of two, hence the
// halved first number.
QString CUserSheetEdit::NameLimitText()
{
    return QStringLiteral("\n全角%1文字（半角%2文字）までにしてください。")
        .arg(sheetlimits::kMaxName / 2)
        .arg(sheetlimits::kMaxName);
}

// Asks whether more labels can be added without passing the limit, and shows the message itself if
// not. With more at 0 it checks the sheet as it stands, and the message then also tells the user
// to delete labels.
bool CUserSheetEdit::FitsLabelLimit(size_t more)
{
    // Free labels are counted per side; a sheet opened from a large grid
    // may already hold more than the list reader keeps.
    const size_t count = std::max(m_edit.front.free.size(), m_edit.back.free.size());
    if (count + more <= sheetlimits::kMaxBlocks)
        return true;
    messageBox(QStringLiteral("1枚の用紙に作れるﾗﾍﾞﾙは%1枚までです。").arg(sheetlimits::kMaxBlocks) +
                   (more ? QString() : QStringLiteral("\nﾗﾍﾞﾙを削除してください。")),
               MB_OK | MB_ICONEXCLAMATION, this);
    return false;
}

// Appends a label with the default size of the current kind at position 0, 0 and makes it the
// current one.
void CUserSheetEdit::OnAddLabel()
{
    if (m_nLayout != 2 || !FitsLabelLimit(1))
        return;
    UpdateData(true);
    m_edit.front.free.emplace_back();
    // StoreLabelValues writes to the current label, so the index must point at the new one first.
    m_nCurrent = int(m_edit.front.free.size()) - 1;
    FormatValues(false, true, true, false);
    StoreLabelValues(true);
    // Reads the label back because the kind may differ from the members: if the previous label had
    // an unnamed shape, StoreLabelValues left the new label's shape as it was created, and
    // m_bOtherShape has to follow the new label.
    LoadLabelValues();
    UpdateData(false);
    redraw();
}

// Removes the current label and makes the first one current, or sets m_nCurrent to -1 and restores
// the defaults when none is left.
void CUserSheetEdit::OnDeleteLabel()
{
    if (m_nLayout != 2 || m_nCurrent < 0 || size_t(m_nCurrent) >= m_edit.front.free.size())
        return;
    UpdateData(true);
    m_edit.front.free.erase(m_edit.front.free.begin() + m_nCurrent);
    if (!m_edit.front.free.empty()) {
        m_nCurrent = 0;
        LoadLabelValues();
    } else {
        m_nCurrent = -1;
        m_nLabelKind = 0;
        FormatValues(true, true, true, true);
        // Needed in this branch only; LoadLabelValues in the other one calls it already.
        UpdateControls();
    }
    UpdateData(false);
    redraw();
}

// Only loads the other label, as accepted edits are in m_edit by now. Text that OnChangeField did
// not accept is dropped when the fields are filled again.
void CUserSheetEdit::OnSwitchLabel(Switch which)
{
    if (!isVisible() || m_nLayout != 2 || m_edit.front.free.empty())
        return;
    const int count = int(m_edit.front.free.size());
    const int next = steppedIndex(m_nCurrent, count, int(which));
    if (next == m_nCurrent)
        return;
    UpdateData(true);
    m_nCurrent = next;
    LoadLabelValues();
    UpdateData(false);
    redraw();
}

// Opens the guide line dialog on a copy of the lines, so any result but 1 leaves the sheet
// unchanged. Layout 0 has one set for the whole paper, in m_edit.front.decos. Otherwise the lines
// belong to the label, and the cells of a fixed grid share those of their block.
void CUserSheetEdit::OnGuideLines()
{
    UpdateData(true);
    CUserSheetSubline dlg(this);
    std::vector<FORMDATA_DECO> *target = nullptr;
    if (m_nLayout == 0) {
        dlg.m_dAreaWidth = m_edit.width;
        dlg.m_dAreaHeight = m_edit.height;
        dlg.m_nAreaShape = SHAPE_RECT;
        dlg.m_nHole = 0;
        dlg.m_bLabelMode = 0;
        dlg.m_guides = m_edit.front.decos;
    } else {
        FORMDATA_LABEL *label = nullptr;
        if (m_nLayout == 1 && !m_edit.front.fixed.empty())
            label = &m_edit.front.fixed.front();
        else if (m_nLayout == 2 && m_nCurrent >= 0 && size_t(m_nCurrent) < m_edit.front.free.size())
            label = &m_edit.front.free[size_t(m_nCurrent)];
        if (!label)
            return;
        dlg.m_dAreaWidth = label->labelWidth;
        dlg.m_dAreaHeight = label->labelHeight;
        dlg.m_nAreaShape = label->shape;
        // The conversion cuts off decimals: a hole of 15.5 is passed on as 15.
        dlg.m_nHole = int(label->cdCaliber);
        dlg.m_bLabelMode = 1;
        dlg.m_guides = label->decos;
        target = &label->decos;
    }
    if (dlg.DoModal() != 1)
        return;
    if (target) {
        *target = dlg.m_guides;
    } else {
        m_edit.front.clear();
        m_edit.back.clear();
        m_edit.front.decos = dlg.m_guides;
    }
    redraw();
}

// Expects UpdateData(true) to have run. It stops at the first field it refuses, after showing one
// message, and returns false. Accepted numbers are written to the members, and the product name,
// layout and paper size to m_edit; the remaining label data is left to StoreLabelValues.
bool CUserSheetEdit::ValidateFields()
{
    auto fail = [this](const char *text) {
        messageBox(QString::fromUtf8(text), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    };
    // Names must be code page 932, as the list file holds them, and no
    // longer than the list reader takes: a longer one would lose the sheet.
    const struct {
        QLineEdit *edit;
        const char *tooLong;
    } names[] = {
        {m_makerEdit, "ﾒｰｶｰ名が長すぎます。"},
        {m_productEdit, "用紙名（型番）が長すぎます。"},
        {m_useEdit, "用途が長すぎます。"},
    };
    for (const auto &name : names) {
        if (!codepage::canEncode(name.edit->text())) {
            name.edit->setFocus();
            return fail("使用できない文字が含まれています。");
        }
        // The length is measured after conversion, because the limit applies to the encoded name
        // and not to the number of characters on screen. A name of exactly kMaxName is accepted.
        if (b(name.edit->text()).size() > sheetlimits::kMaxName) {
            name.edit->setFocus();
            messageBox(QString::fromUtf8(name.tooLong) + NameLimitText(), MB_OK | MB_ICONEXCLAMATION, this);
            return false;
        }
    }
    if (!FitsLabelLimit(0))
        return false;
    if (m_strProduct.empty())
        return fail("用紙名（型番）を入力してください。");
    if (m_edit.productName != m_strProduct)
        m_edit.productName = m_strProduct;
    m_edit.layoutKind = m_nLayout;

    // A number field: empty, out of range, or taken. A refused field gets
    // the focus with its text selected, to be typed over. A field still
    // showing the text it was filled with keeps the value it was filled
    // from, however many decimals that has.
    // The counts are whole numbers; the rest are millimetres.
    auto number = [&](Field field, double lo, double hi, const char *empty, const char *bad, double &out) {
        QLineEdit *edit = m_fieldEdits[field];
        auto refuse = [&](const char *text) {
            fail(text);
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return false;
        };
        const QString text = edit->text();
        if (FoldNumberText(text).trimmed().isEmpty())
            return refuse(empty);
        const bool whole = field == Columns || field == Rows;
        const std::optional<double> v =
            whole ? ReadNumber(text, {.decimals = false})
                  : KeptOrTyped(text, len(out), out, [](const QString &t) { return ReadNumber(t); });
        if (!v || *v < lo || *v > hi)
            return refuse(bad);
        out = *v;
        return true;
    };
    // A listed paper takes its size from the table, whatever the disabled fields show. If the code
    // matched no row, m_nPaperSize is -1 and the stored size remains.
    if (m_edit.paperKind != 0) {
        if (m_nPaperSize >= 0 && m_nPaperSize < 13) {
            m_edit.width = kPaperSizes[m_nPaperSize].width;
            m_edit.height = kPaperSizes[m_nPaperSize].height;
        }
    } else {
        // Both values go through local copies so that a refused height does not leave a new width
        // behind in m_edit.
        double w = m_edit.width, h = m_edit.height;
        if (!number(PaperWidth, kPaperWidthMin, kPaperWidthMax, "用紙の幅を入力してください。", "用紙の幅が不正です。",
                    w) ||
            !number(PaperHeight, kPaperHeightMin, kPaperHeightMax, "用紙の高さを入力してください。",
                    "用紙の高さが不正です。", h))
            return false;
        m_edit.width = w;
        m_edit.height = h;
    }
    if (m_nLayout == 1) {
        double columns = m_nColumns, rows = m_nRows;
        if (!number(Columns, 1, 16, "ラベルの横方向の面数を入力してください。", "ラベルの横方向の面数が不正です。",
                    columns) ||
            !number(Rows, 1, 32, "ラベルの縦方向の面数を入力してください。", "ラベルの縦方向の面数が不正です。", rows) ||
            !number(HGap, 0, kHGapMax, "ラベルの左右間隔を入力してください。", "ラベルの左右間隔が不正です。", m_dHGap) ||
            !number(VGap, 0, kVGapMax, "ラベルの上下間隔を入力してください。", "ラベルの上下間隔が不正です。", m_dVGap))
            return false;
        m_nColumns = int(columns);
        m_nRows = int(rows);
    }
    if (m_nLayout == 1 || m_nLayout == 2) {
        // These limits do not depend on the chosen paper. The margins end at 1027 and 1453, the
        // largest paper sides less the smallest label of 3 mm. Whether the label fits on this
        // paper is asked in CheckLabelPlacement.
        if (!number(LabelWidth, kLabelMin, 1030, "ラベルの幅を入力してください。", "ラベルの幅が不正です。",
                    m_dLabelWidth) ||
            !number(LabelHeight, kLabelMin, 1456, "ラベルの高さを入力してください。", "ラベルの高さが不正です。",
                    m_dLabelHeight) ||
            !number(Left, 0, 1027, "ラベルの左余白を入力してください。", "ラベルの左余白が不正です。", m_dLeft) ||
            !number(Top, 0, 1453, "ラベルの上余白を入力してください。", "ラベルの上余白が不正です。", m_dTop))
            return false;
    }
    return true;
}

namespace {
// A label as a region of its rectangle with edges at whole millimetres
// (halves away from zero): an ellipse for round kinds.
QRegion labelRegion(const FORMDATA_FREE &label)
{
    const int l = int(std::lround(label.x)), t = int(std::lround(label.y));
    const int r = int(std::lround(label.x + label.labelWidth)), b = int(std::lround(label.y + label.labelHeight));
    // QRect built from two points includes both, hence the -1. A label at 10 with width 50 covers
    // 10 to 59, so a neighbour that starts at 60 touches it without counting as an overlap.
    const QRect rect(QPoint(l, t), QPoint(r - 1, b - 1));
    const bool round = label.shape == SHAPE_ELLIPSE || label.shape == SHAPE_DISC;
    return QRegion(rect, round ? QRegion::Ellipse : QRegion::Rectangle);
}
} // namespace

// Looks for labels that overlap or reach over the paper edge, reading m_edit, so StoreLabelValues
// must have run before. The user may accept either case by answering Yes. A free layout without
// labels is refused outright, and layout 0 has nothing to check.
bool CUserSheetEdit::CheckLabelPlacement()
{
    auto ask = [this](uint32_t id) { return messageBox(id, MB_YESNO | MB_ICONQUESTION, this) == IDYES; };
    if (m_nLayout == 1 && !m_edit.front.fixed.empty()) {
        const FORMDATA_FIXED &block = m_edit.front.fixed.front();
        // Neighbours and the last cell as they lie on the paper, whatever
        // order the positions are listed in.
        std::vector<double> cols = block.columns, rows = block.rows;
        std::sort(cols.begin(), cols.end());
        std::sort(rows.begin(), rows.end());
        // Labels 50 wide at 10 and 55 overlap, as 10 + 50 is greater than 55. Labels that just
        // touch raise no question.
        if (cols.size() >= 2 && cols[0] + block.labelWidth > cols[1] && !ask(42101))
            return false;
        if (rows.size() >= 2 && rows[0] + block.labelHeight > rows[1] && !ask(42101))
            return false;
        if (!cols.empty() && cols.back() + block.labelWidth > m_edit.width && !ask(42100))
            return false;
        if (!rows.empty() && rows.back() + block.labelHeight > m_edit.height && !ask(42100))
            return false;
        return true;
    }
    if (m_nLayout == 2) {
        const auto &labels = m_edit.front.free;
        if (labels.empty()) {
            messageBox(42099, MB_OK | MB_ICONEXCLAMATION, this);
            return false;
        }
        std::vector<QRegion> regions;
        regions.reserve(labels.size());
        for (const auto &label : labels)
            regions.push_back(labelRegion(label));
        // One Yes covers all overlaps: the flag ends the outer loop and the break the inner one,
        // so the question is not repeated for each pair.
        bool overlapAsked = false;
        for (size_t i = 0; i < labels.size() && !overlapAsked; ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                if (regions[i].intersects(regions[j])) {
                    if (!ask(42101))
                        return false;
                    overlapAsked = true;
                    break;
                }
        for (const auto &label : labels)
            if (label.x + label.labelWidth > m_edit.width || label.y + label.labelHeight > m_edit.height)
                return ask(42100);
    }
    return true;
}

// Each early return leaves the dialog open for correction. Validation comes first because it sets
// the numbers that StoreLabelValues writes, and storing comes before CheckLabelPlacement, which
// reads them from m_edit.
void CUserSheetEdit::OnOK()
{
    UpdateData(true);
    if (!ValidateFields())
        return;
    // The guide lines are kept, and grid positions whose numbers did not change stay exactly as
    // they were listed.
    StoreLabelValues(false);
    if (!CheckLabelPlacement())
        return;
    m_edit.companyName = m_strMaker;
    m_edit.sheetUse = m_strUse;
    // A sheet is identified by maker and product name together, so the same product name under
    // another maker is not a clash. Without a list no name counts as taken.
    auto nameTaken = [this] {
        if (!m_pSheetList)
            return false;
        for (const auto &rec : *m_pSheetList)
            if (rec->companyName == m_edit.companyName && rec->productName == m_edit.productName)
                return true;
        return false;
    };
    if (m_bNew || m_bKeepAsNew) {
        if (nameTaken()) {
            messageBox(42107, MB_OK | MB_ICONEXCLAMATION, this);
            return;
        }
    } else if (m_edit.companyName != m_start.companyName || m_edit.productName != m_start.productName) {
        if (messageBox(42151, MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
            if (nameTaken()) {
                messageBox(42107, MB_OK | MB_ICONEXCLAMATION, this);
                return;
            }
            m_bKeepAsNew = 1;
        }
    }
    EndDialog(1);
}
