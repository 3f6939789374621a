/*
 * Edits a text's outline settings through one record whose fields may each still be unknown. Load
 * copies the marked style fields into it, OnInitDialog turns them into control states, and from
 * then on the user's actions change the record, refresh the controls and report through Changed.
 * ReadOutline and CollectOutline carry the settings back into a style, the first as a complete
 * setting, the second field by field with attribute ids. Load has to come before OnInitDialog,
 * which works out the mode, the selection and the list. m_loading is raised while code fills
 * controls whose signals would otherwise pass for user input.
 */
#include "props_text/FontOutlinePage.h"
#include "foundation/ClampedInt.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/ColorButton.h"
#include "platform/Messages.h"
#include "props_text/PageValues.h"
#include "textparts/TextAttrSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using pagevalues::ReadNumber;
using pagevalues::ShowChoice;

QString WidthText(uint16_t width)
{
    // The width is kept in tenths of a percent: one typed with a fraction
    // shows it again rather than its whole part.
    if (width == CFontOutlinePage::kUnknown16)
        return QString();
    // A remainder means there are tenths to show: 125 gives "12.5", while 120 gives "12". The C
    // locale keeps the decimal sign a point whatever the system's language.
    return width % 10 ? QLocale::c().toString(width / 10.0, 'f', 1) : QString::number(width / 10);
}

// A COLORREF holds red in its lowest byte and blue in its third, so the bytes are taken out one by
// one: 0x0000FF becomes pure red.
QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QPushButton *MakeTextButton(QWidget *parent, unsigned id, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    ui::SetControlId(b, id);
    return b;
}

// Numbers the buttons from 0 in list order. That number is what idClicked reports and what the
// record stores for the corner join and the stacking order, so reordering a list changes the
// meaning of stored values. A button group is exclusive by default, which makes the checkable push
// buttons act as radios.
QButtonGroup *MakeIconRadios(QWidget *parent, QBoxLayout *layout,
                             std::initializer_list<std::pair<unsigned, const char *>> buttons)
{
    auto *group = new QButtonGroup(parent);
    int n = 0;
    for (const auto &[id, text] : buttons) {
        auto *b = MakeTextButton(parent, id, text);
        b->setCheckable(true);
        b->setFixedWidth(40);
        group->addButton(b, n++);
        layout->addWidget(b);
    }
    return group;
}

} // namespace

CFontOutlinePage::CFontOutlinePage(PaletteColors *palette, QWidget *parent)
    : ui::PropertyPage(QStringLiteral("フチ取り"), parent), m_palette(palette)
{
    Build();
}

CFontOutlinePage::~CFontOutlinePage() = default;

void CFontOutlinePage::Build()
{
    auto *top = new QVBoxLayout(this);
    auto *modeRow = new QHBoxLayout;
    m_modeGroup = new QButtonGroup(this);
    // The order fixes the radio numbers 0, 1 and 2, which run opposite to the record's modes 2, 1
    // and 0. OnInitDialog and ChooseMode translate between the two, so a new order here has to be
    // followed there.
    const std::pair<unsigned, const char *> modes[] = {
        {1035, "文字の外側に複数"}, {1033, "フチを中心に1本"}, {1034, "付けない"}};
    int n = 0;
    for (const auto &[id, text] : modes) {
        auto *r = new QRadioButton(QString::fromUtf8(text), this);
        ui::SetControlId(r, id);
        m_modeGroup->addButton(r, n++);
        modeRow->addWidget(r);
    }
    modeRow->addStretch();
    top->addLayout(modeRow);

    // The rings, shown while there are rings outside the characters.
    m_ringGroup = new QWidget(this);
    auto *rings = new QGridLayout(m_ringGroup);
    rings->setContentsMargins(0, 0, 0, 0);
    auto *listLabel = new QLabel(QStringLiteral("フチ取りリスト"), m_ringGroup);
    ui::SetControlId(listLabel, 2116);
    m_list = new QListWidget(m_ringGroup);
    ui::SetControlId(m_list, 1318);
    m_list->setFixedHeight(150);
    m_list->setIconSize(QSize(48, 12));
    rings->addWidget(listLabel, 0, 0);
    rings->addWidget(m_list, 1, 0, 6, 1);
    m_add = MakeTextButton(m_ringGroup, 1002, "追加");
    m_delete = MakeTextButton(m_ringGroup, 1325, "削除");
    m_deleteOthers = MakeTextButton(m_ringGroup, 1142, "選択以外削除");
    m_inward = MakeTextButton(m_ringGroup, 1848, "▲内へ");
    m_outward = MakeTextButton(m_ringGroup, 1850, "▼外へ");
    int row = 1;
    for (QPushButton *b : {m_add, m_delete, m_deleteOthers, m_inward, m_outward})
        rings->addWidget(b, row++, 1);
    m_linked = new QCheckBox(QStringLiteral("連動する"), m_ringGroup);
    ui::SetControlId(m_linked, 1659);
    rings->addWidget(m_linked, row, 1);
    auto *joinRow = new QHBoxLayout;
    joinRow->addWidget(new QLabel(QStringLiteral("輪郭のつなぎ方"), m_ringGroup));
    m_joinGroup = MakeIconRadios(m_ringGroup, joinRow, {{2113, "丸"}, {2114, "角"}, {2115, "斜め"}});
    joinRow->addStretch();
    rings->addLayout(joinRow, 7, 0, 1, 2);
    m_displayMethod = new QCheckBox(QStringLiteral("表示方法を変える"), m_ringGroup);
    ui::SetControlId(m_displayMethod, 2131);
    rings->addWidget(m_displayMethod, 8, 0, 1, 2);
    m_stackBox = new QWidget(m_ringGroup);
    auto *stackRow = new QHBoxLayout(m_stackBox);
    stackRow->setContentsMargins(0, 0, 0, 0);
    auto *stackLabel = new QLabel(QStringLiteral("文字の重なり"), m_stackBox);
    ui::SetControlId(stackLabel, 2134);
    stackRow->addWidget(stackLabel);
    m_stackGroup = MakeIconRadios(m_stackBox, stackRow, {{2135, "平"}, {2136, "前"}, {2137, "後"}});
    stackRow->addStretch();
    rings->addWidget(m_stackBox, 9, 0, 1, 2);
    auto *note = new QLabel(QStringLiteral("※ 設定によっては、フチ取りの形状が思い通りにならないこともあります。"
                                           "詳細はヘルプをご覧ください。"),
                            m_ringGroup);
    ui::SetControlId(note, 2132);
    note->setWordWrap(true);
    rings->addWidget(note, 10, 0, 1, 2);
    top->addWidget(m_ringGroup);

    auto *widthBox = new QGroupBox(QStringLiteral("太さ・色"), this);
    ui::SetControlId(widthBox, 1278);
    m_widthGroup = widthBox;
    auto *width = new QHBoxLayout(widthBox);
    width->addWidget(new QLabel(QStringLiteral("太さ"), widthBox));
    m_width = new QLineEdit(widthBox);
    ui::SetControlId(m_width, 1128);
    SetNumberHints(m_width, true);
    m_width->setFixedWidth(40);
    width->addWidget(m_width);
    auto *percent = new QLabel(QStringLiteral("%"), widthBox);
    ui::SetControlId(percent, 1281);
    width->addWidget(percent);
    width->addWidget(new QLabel(QStringLiteral("細く"), widthBox));
    m_slider = new QSlider(Qt::Horizontal, widthBox);
    ui::SetControlId(m_slider, 1540);
    m_slider->setRange(1, 50);
    m_slider->setTickInterval(5);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setPageStep(5);
    width->addWidget(m_slider);
    width->addWidget(new QLabel(QStringLiteral("太く"), widthBox));
    m_color = new CColorButton(widthBox);
    ui::SetControlId(m_color, 1311);
    width->addWidget(m_color);
    top->addWidget(widthBox);
    top->addStretch();

    // Neither idClicked nor clicked is emitted by setChecked, so these handlers need no m_loading
    // test. The list and the slider do need one, because their signals follow a change made by
    // code as well.
    connect(m_modeGroup, &QButtonGroup::idClicked, this, [this](int r) { ChooseMode(r); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!m_loading)
            SelectRing(r);
    });
    connect(m_add, &QPushButton::clicked, this, [this] { AddRing(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteRing(); });
    connect(m_deleteOthers, &QPushButton::clicked, this, [this] { DeleteOtherRings(); });
    connect(m_inward, &QPushButton::clicked, this, [this] { MoveRing(-1); });
    connect(m_outward, &QPushButton::clicked, this, [this] { MoveRing(1); });
    connect(m_linked, &QCheckBox::clicked, this, [this](bool on) { SetLinked(on); });
    connect(m_displayMethod, &QCheckBox::clicked, this, [this](bool on) {
        if (m_nModeRadio != 0)
            return;
        m_record.displayMethod = on ? 1 : 0;
        Changed();
    });
    connect(m_joinGroup, &QButtonGroup::idClicked, this, [this](int v) {
        if (m_record.join == v)
            return;
        m_record.join = uint16_t(v);
        Changed();
    });
    connect(m_stackGroup, &QButtonGroup::idClicked, this, [this](int v) {
        if (m_record.stacking == uint32_t(v))
            return;
        m_record.stacking = uint32_t(v);
        Changed();
    });
    connect(m_width, &QLineEdit::textEdited, this, [this](const QString &t) { TypeWidth(t); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        if (m_loading)
            return;
        double x = 0;
        // The slider knows whole percents only. When the text already rounds to its position, as
        // "12.4" does at 12, the text is left alone and the typed fraction survives.
        if (!ReadNumber(m_strWidth, x) || ClampedRound(x) != v)
            TypeWidth(QString::number(v));
    });
    connect(m_color, &QPushButton::clicked, this, [this] {
        if (m_palette && PickButtonColor(*m_color, *m_palette, this))
            SetRingColor(m_color->m_color);
    });
}

// A field whose id is not marked keeps what the record already held, which is unknown on a fresh
// page. No control is touched here; OnInitDialog does that afterwards.
void CFontOutlinePage::Load(const TEXTSTYLE &s, int stacking, const TEXTATTRSET *set)
{
    auto marked = [set](int id) { return !set || set->Has(id); };
    Record &r = m_record;
    if (marked(60))
        r.mode = s.get<uint16_t>(ts::Outline);
    if (marked(61))
        r.singleWidth = s.get<uint16_t>(ts::OtlSWidth);
    if (marked(62))
        r.singleColor = s.get<uint32_t>(ts::OtlSColor);
    if (marked(63))
        r.displayMethod = s.get<uint16_t>(ts::OtlMode);
    if (marked(64))
        r.count = std::min<uint16_t>(s.get<uint16_t>(ts::OtlLineNum), kMaxRings);
    // The count bounds the loops over the ring array, so a larger stored one is cut to the array's
    // size: 12 becomes 10.
    if (marked(65))
        r.join = s.get<uint16_t>(ts::OtlJoinType);
    // Each ring has two ids ten apart: the third ring, i = 2, has its width under 68 and its
    // colour under 78. CollectOutline numbers them the same way, so both have to change together.
    for (int i = 0; i < kMaxRings; ++i) {
        if (marked(66 + i))
            r.rings[size_t(i)].width = s.get<uint16_t>(ts::ringWidth(i));
        if (marked(76 + i))
            r.rings[size_t(i)].color = s.get<uint32_t>(ts::ringColor(i));
    }
    if (marked(86))
        r.further = s.get<uint32_t>(ts::OtlVignette);
    if (marked(87))
        r.linked = s.get<uint16_t>(ts::OtlSyncro);
    // The stacking order is not read from the style; it travels as an argument of its own under id
    // 107.
    if (marked(107))
        r.stacking = uint32_t(stacking);
}

bool CFontOutlinePage::OnInitDialog()
{
    switch (m_record.mode) {
    case 1:
        m_nModeRadio = 1;
        break;
    case 2:
        m_nModeRadio = 0;
        // The first ring starts out selected if the count is known and not zero. Otherwise none
        // is, and the width controls stay disabled.
        m_nSelected = CountKnown() && m_record.count > 0 ? 0 : -1;
        break;
    case 0:
        m_nModeRadio = 2;
        break;
    default:
        m_nModeRadio = -1;
        break;
    }
    m_loading = true;
    ShowChoice(m_modeGroup, m_nModeRadio);
    m_slider->setValue(1);
    m_loading = false;
    FillRingList();
    if (m_nModeRadio == 0 && m_nSelected >= 0)
        ShowRing(m_nSelected);
    else if (m_nModeRadio == 1)
        ShowRing(-1);
    m_loading = true;
    ShowChoice(m_joinGroup, m_record.join == kUnknown16 ? -1 : m_record.join);
    ShowChoice(m_stackGroup, m_record.stacking == kUnknown32 ? -1 : int(m_record.stacking));
    // The boxes show an unknown value as unchecked, but the record keeps it unknown, so
    // CollectOutline still leaves it out unless the user clicks.
    m_displayMethod->setChecked(m_record.displayMethod != kUnknown16 && m_record.displayMethod != 0);
    m_linked->setChecked(m_record.linked != kUnknown16 && m_record.linked != 0);
    m_loading = false;
    ArrangeControls();
    EnableRingButtons();
    // Until this is set, TypeWidth only stores its text, ReadOutline returns 1 without writing
    // anything and OnKillActive skips the width check.
    m_bInitialized = 1;
    return true;
}

void CFontOutlinePage::Changed()
{
    SetModified();
    if (m_onChange)
        m_onChange();
}

// m_strWidth is the copy that the other methods parse, so it is set together with the box. setText
// emits no textEdited, but moving the slider emits valueChanged, which m_loading holds off. Text
// without a number leaves the slider where it was.
void CFontOutlinePage::PutWidthText(const QString &text)
{
    m_strWidth = text;
    m_loading = true;
    m_width->setText(text);
    double x = 0;
    if (ReadNumber(text, x))
        m_slider->setValue(std::clamp(ClampedRound(x), 1, 50));
    m_loading = false;
}

// The width and colour of a ring (the single ring for -1) into the
// controls; a known width below 1 % is raised to it.
void CFontOutlinePage::ShowRing(int index)
{
    uint16_t &width = index < 0 ? m_record.singleWidth : m_record.rings[size_t(index)].width;
    const COLORREF color = index < 0 ? m_record.singleColor : m_record.rings[size_t(index)].color;
    // width is a reference, so the raise reaches the record and not just the box: a stored 5, half
    // a percent, becomes 10 by being shown.
    if (width != kUnknown16 && width < 10)
        width = 10;
    PutWidthText(WidthText(width));
    m_color->SetColor(color);
}

// Rebuilds the list from the record and highlights m_nSelected, so callers set both first. clear
// and setCurrentRow can change the current row, and m_loading keeps that from reaching SelectRing.
void CFontOutlinePage::FillRingList()
{
    m_loading = true;
    m_list->clear();
    if (CountKnown())
        for (int i = 0; i < m_record.count; ++i) {
            const Ring &ring = m_record.rings[size_t(i)];
            QPixmap swatch(48, 12);
            swatch.fill(ring.color == kUnknown32 ? Qt::white : ToQColor(ring.color));
            // A one-pixel pen adds a right and a bottom edge to the given size, so 47 by 11 just
            // fits the 48 by 12 swatch.
            QPainter(&swatch).drawRect(0, 0, 47, 11);
            // The list shows whole percents and cuts the tenths: 125 reads 12 here but 12.5 in the
            // width box. Two blanks stand for an unknown width.
            const QString width = ring.width == kUnknown16 ? QStringLiteral("  ")
                                                           : QStringLiteral("%1").arg(ring.width / 10, 2);
            m_list->addItem(new QListWidgetItem(QIcon(swatch), QStringLiteral("%1  %2 %").arg(i + 1, 2).arg(width)));
        }
    m_list->setCurrentRow(m_nSelected);
    m_loading = false;
}

// Moves the width text and the button's colour into the ring being edited. The controls must
// already show that ring, or another ring's values would be written over it. Text that is not a
// number leaves the record unchanged.
void CFontOutlinePage::TakeWidthText()
{
    if (m_nModeRadio == 2)
        return;
    double x = 0;
    if (!ReadNumber(m_strWidth, x))
        return;
    // Tenths are cut, not rounded: 12.37 is stored as 123. The colour is taken even when the width
    // is out of range.
    auto take = [&](uint16_t &width, COLORREF &color) {
        // Widths outside 1 to 50 % stay out of the record.
        if (x >= 1 && x <= 50)
            width = uint16_t(std::trunc(x * 10));
        color = m_color->m_color;
    };
    if (m_nModeRadio == 1)
        take(m_record.singleWidth, m_record.singleColor);
    else if (m_nModeRadio == 0 && m_nSelected >= 0)
        take(m_record.rings[size_t(m_nSelected)].width, m_record.rings[size_t(m_nSelected)].color);
    m_loading = true;
    m_slider->setValue(std::clamp(ClampedRound(x), 1, 50));
    m_loading = false;
}

// With no outline, or with an unknown mode, both groups are hidden and only the mode radios
// remain.
void CFontOutlinePage::ArrangeControls()
{
    m_ringGroup->setVisible(m_nModeRadio == 0);
    m_widthGroup->setVisible(m_nModeRadio == 0 || m_nModeRadio == 1);
    m_stackBox->setVisible(!m_bEditedText);
    EnableWidthControls();
}

void CFontOutlinePage::EnableWidthControls()
{
    if (m_nModeRadio == 2)
        return;
    // The single ring can be edited at once, while rings outside the characters need a selected
    // one to receive the width.
    const bool on = m_nModeRadio == 1 || (m_nModeRadio == 0 && m_nSelected >= 0);
    for (QWidget *w : {static_cast<QWidget *>(m_width), static_cast<QWidget *>(m_slider)})
        w->setEnabled(on);
}

// Adding is offered even for an unknown count, since AddRing then starts a new list. Deleting
// needs two rings, so that one remains. With three rings and the first selected, inward is off and
// outward on; with the last selected it is the reverse.
std::array<bool, 6> CFontOutlinePage::RingButtonsEnabled() const
{
    const bool known = CountKnown();
    const int count = known ? m_record.count : 0;
    const bool selected = m_nSelected >= 0;
    return {!known || count < kMaxRings,
            known && count >= 2 && selected,
            known && count >= 2 && selected,
            known && m_nSelected >= 1,
            known && selected && m_nSelected < count - 1,
            known && count >= 2};
}

void CFontOutlinePage::EnableRingButtons()
{
    if (m_nModeRadio != 0)
        return;
    const auto on = RingButtonsEnabled();
    // The order has to match that of RingButtonsEnabled, because the two arrays are paired by
    // index.
    QWidget *buttons[] = {m_add, m_delete, m_deleteOthers, m_inward, m_outward, m_linked};
    for (size_t i = 0; i < on.size(); ++i)
        buttons[i]->setEnabled(on[i]);
}

// Gives the rings in use the width of one of them. It rebuilds the list and calls Changed itself,
// so callers need not. An index of -1 or past the count does nothing.
void CFontOutlinePage::LinkRingWidths(int ring)
{
    if (!CountKnown() || ring < 0 || ring >= m_record.count)
        return;
    for (int i = 0; i < m_record.count; ++i)
        m_record.rings[size_t(i)].width = m_record.rings[size_t(ring)].width;
    FillRingList();
    Changed();
}

// Defaults go only where a value is unknown: one ring, 1 % wide, grey, with the first join. Known
// values stay, so switching to another mode and back finds the earlier rings again. An unknown
// stacking order stays unknown.
void CFontOutlinePage::ChooseMode(int radio)
{
    if (radio == m_nModeRadio)
        return;
    m_nModeRadio = radio;
    Record &r = m_record;
    if (radio == 0) {
        if (r.displayMethod == kUnknown16)
            r.displayMethod = 0;
        if (!CountKnown() || r.count == 0)
            r.count = 1;
        if (r.join == kUnknown16)
            r.join = 0;
        for (Ring &ring : r.rings) {
            if (ring.width == kUnknown16)
                ring.width = 10;
            if (ring.color == kUnknown32)
                ring.color = kRingGrey;
        }
        r.mode = 2;
        // Set before the list is filled, because FillRingList highlights this row.
        m_nSelected = 0;
        FillRingList();
        ShowRing(0);
        m_loading = true;
        ShowChoice(m_joinGroup, r.join);
        ShowChoice(m_stackGroup, r.stacking == kUnknown32 ? -1 : int(r.stacking));
        m_displayMethod->setChecked(r.displayMethod != 0);
        m_loading = false;
    } else if (radio == 1) {
        m_nSelected = -1;
        if (r.singleWidth == kUnknown16)
            r.singleWidth = 10;
        if (r.singleColor == kUnknown32)
            r.singleColor = kRingGrey;
        r.mode = 1;
        ShowRing(-1);
    } else {
        r.mode = 0;
        m_nSelected = -1;
    }
    m_loading = true;
    ShowChoice(m_modeGroup, radio);
    m_loading = false;
    // Has to follow ShowRing. It copies the box and the button's colour into the ring now being
    // edited, and would otherwise carry the previous mode's values into it.
    TakeWidthText();
    ArrangeControls();
    EnableRingButtons();
    Changed();
}

// Selecting changes no setting, so Changed is not called. A call for the ring already selected
// returns at once, which is why adding and deleting reset m_nSelected to -1 first; the controls
// would otherwise go on showing the former ring.
void CFontOutlinePage::SelectRing(int index)
{
    if (index == m_nSelected || !CountKnown() || index < 0 || index >= m_record.count)
        return;
    m_nSelected = index;
    const Ring &ring = m_record.rings[size_t(index)];
    PutWidthText(WidthText(ring.width));
    m_color->SetColor(ring.color);
    m_loading = true;
    m_list->setCurrentRow(index);
    m_loading = false;
    EnableWidthControls();
    EnableRingButtons();
}

void CFontOutlinePage::AddRing()
{
    Record &r = m_record;
    if (CountKnown() && r.count >= kMaxRings)
        return;
    if (!CountKnown() || r.count == 0) {
        // An unknown count is 0xFFFF, which the increment below would wrap to 0, so the count is
        // set to 0 before a new list starts with one ring.
        r.rings[0] = {10, kRingGrey};
        r.count = 0;
    } else {
        // The new ring goes last as a copy of the ring before it: with three rings, rings[2] is
        // copied to rings[3] and index 3 is selected. The check above keeps the count below ten
        // here, so the index stays inside the array.
        r.rings[r.count] = r.rings[size_t(r.count - 1)];
    }
    const int added = r.count;
    ++r.count;
    m_nSelected = -1;
    FillRingList();
    SelectRing(added);
    Changed();
}

void CFontOutlinePage::DeleteRing()
{
    Record &r = m_record;
    if (!CountKnown() || r.count < 2 || m_nSelected < 0)
        return;
    // Closes the gap by moving the later rings down one place. With four rings and index 1
    // selected, rings 2 and 3 move to 1 and 2, and index 1 stays selected. Deleting the last ring
    // moves nothing, and the selection falls back to the new last one.
    std::copy(r.rings.begin() + m_nSelected + 1, r.rings.begin() + r.count, r.rings.begin() + m_nSelected);
    --r.count;
    int select = std::min<int>(m_nSelected, r.count - 1);
    m_nSelected = -1;
    FillRingList();
    SelectRing(select);
    Changed();
}

void CFontOutlinePage::DeleteOtherRings()
{
    Record &r = m_record;
    if (!CountKnown() || r.count < 2 || m_nSelected < 0)
        return;
    // The question comes before any change, so an answer other than Yes leaves the record as it
    // was.
    if (messageBox(QStringLiteral("選択されている縁以外を削除します。\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION,
                   this) != IDYES)
        return;
    // The rings in use are the first ones of the array, so the kept ring has to move to slot 0.
    r.rings[0] = r.rings[size_t(m_nSelected)];
    r.count = 1;
    m_nSelected = -1;
    FillRingList();
    SelectRing(0);
    Changed();
}

// A step of -1 goes inward, 1 outward. The selection follows the moved ring, so the width box and
// the colour button still fit it and only the list and the ring buttons need refreshing.
void CFontOutlinePage::MoveRing(int step)
{
    const int other = m_nSelected + step;
    if (!CountKnown() || m_nSelected < 0 || other < 0 || other >= m_record.count)
        return;
    std::swap(m_record.rings[size_t(m_nSelected)], m_record.rings[size_t(other)]);
    m_nSelected = other;
    FillRingList();
    EnableRingButtons();
    Changed();
}

// Turning the link on evens out the rings at once, using the selected ring's width, or the first
// one's when none is selected. Turning it off alters no width, so the page is marked modified
// without calling m_onChange.
void CFontOutlinePage::SetLinked(bool linked)
{
    if (m_nModeRadio != 0 || !CountKnown() || m_record.count < 2)
        return;
    m_record.linked = linked ? 1 : 0;
    if (m_linked->isChecked() != linked)
        m_linked->setChecked(linked);
    if (linked)
        LinkRingWidths(m_nSelected >= 0 ? m_nSelected : 0);
    SetModified();
}

// The box, the slider and StepWidth all come through here. The box is rewritten only when its text
// differs, so the cursor stays put while the user types.
void CFontOutlinePage::TypeWidth(const QString &text)
{
    m_strWidth = text;
    if (m_width->text() != text) {
        m_loading = true;
        m_width->setText(text);
        m_loading = false;
    }
    if (!m_bInitialized)
        return;
    // The record has to take the width before the link can copy it to the other rings.
    // LinkRingWidths also rebuilds the list and reports the change, hence the return after it.
    TakeWidthText();
    if (m_nModeRadio == 0 && m_record.linked == 1) {
        LinkRingWidths(m_nSelected);
        return;
    }
    if (m_nModeRadio == 0)
        FillRingList();
    Changed();
}

void CFontOutlinePage::StepWidth(int delta)
{
    if (delta == 0)
        return;
    double x = 0;
    ReadNumber(m_strWidth, x);
    // Only the sign of delta counts, and a fraction is dropped first: 12.5 steps up to 13 and down
    // to 11. The inner limit of 51 lets a typed 80 step down to 50.
    const int v = std::clamp(std::clamp(ClampedTrunc(x), 0, 51) + (delta > 0 ? 1 : -1), 1, 50);
    TypeWidth(QString::number(v));
}

void CFontOutlinePage::SetRingColor(COLORREF color)
{
    m_color->SetColor(color);
    if (m_nModeRadio == 1)
        m_record.singleColor = color;
    else if (m_nModeRadio == 0 && m_nSelected >= 0) {
        m_record.rings[size_t(m_nSelected)].color = color;
        FillRingList();
    }
    Changed();
}

// Returns 0 when a needed value is unknown or out of range. Some fields may already be written by
// then, for instance when a later ring lacks its colour, so the style counts only after a 1.
// stacking is set only for rings outside the characters.
int CFontOutlinePage::ReadOutline(TEXTSTYLE &s, int &stacking)
{
    if (!m_bInitialized)
        return 1;
    const Record &r = m_record;
    if (r.mode == kUnknown16)
        return 0;
    s.set<uint16_t>(ts::Outline, r.mode);
    if (m_nModeRadio == 1 || m_nModeRadio == 2) {
        if (r.mode != 1)
            return 1;
        // The single ring is read from the controls. With 80 typed, the record still holds the
        // last width in range, but the text makes this return 0.
        double x = 0;
        if (!ReadNumber(m_strWidth, x) || x < 1 || x > 50 || m_color->m_color == CColorButton::kNoColor)
            return 0;
        s.set<uint16_t>(ts::OtlSWidth, uint16_t(std::trunc(x * 10)));
        s.set<uint32_t>(ts::OtlSColor, m_color->m_color);
        return 1;
    }
    if (!CountKnown() || r.count < 1 || r.count > kMaxRings)
        return 0;
    if (r.displayMethod == kUnknown16 || r.join == kUnknown16 || r.stacking == kUnknown32)
        return 0;
    s.set<uint16_t>(ts::OtlLineNum, r.count);
    s.set<uint16_t>(ts::OtlMode, r.displayMethod);
    s.set<uint16_t>(ts::OtlJoinType, r.join);
    for (int i = 0; i < r.count; ++i) {
        const Ring &ring = r.rings[size_t(i)];
        if (ring.width == kUnknown16 || ring.color == kUnknown32)
            return 0;
        s.set<uint16_t>(ts::ringWidth(i), ring.width);
        s.set<uint32_t>(ts::ringColor(i), ring.color);
    }
    stacking = int(r.stacking);
    return 1;
}

// Writes the values that are known and marks each with the id Load asks for. An unknown one stays
// unmarked, and the style keeps what it had there.
int CFontOutlinePage::CollectOutline(TEXTATTRSET &set, TEXTSTYLE &s, int &stacking)
{
    const Record &r = m_record;
    // The text is checked only when the ring it belongs to has a known width. An unknown width
    // shows as an empty box, which must not raise the message.
    const bool checkWidth = (r.mode == 1 && r.singleWidth != kUnknown16) ||
                            (r.mode == 2 && m_nSelected >= 0 && r.rings[size_t(m_nSelected)].width != kUnknown16);
    if (checkWidth) {
        double x = 0;
        if (!ReadNumber(m_strWidth, x) || x < 1 || x > 50) {
            messageBox(QStringLiteral("太さは %1 ～ %2 の間で指定してください").arg(1).arg(50),
                       MB_OK | MB_ICONEXCLAMATION, this);
            FocusFieldAtFault(m_width);
            return 0;
        }
    }
    // Known modes end at 2, so an unknown mode, 0xFFFF, leaves here with success and nothing
    // marked.
    if (r.mode > 2)
        return 1;
    s.set<uint16_t>(ts::Outline, r.mode);
    set.Add(60);
    if (r.mode == 1) {
        if (r.singleWidth != kUnknown16) {
            s.set<uint16_t>(ts::OtlSWidth, r.singleWidth);
            set.Add(61);
        }
        if (r.singleColor != kUnknown32) {
            s.set<uint32_t>(ts::OtlSColor, r.singleColor);
            set.Add(62);
        }
    } else if (r.mode == 2) {
        auto put16 = [&](uint16_t v, size_t off, int id) {
            if (v == kUnknown16)
                return;
            s.set<uint16_t>(off, v);
            set.Add(id);
        };
        put16(r.displayMethod, ts::OtlMode, 63);
        put16(r.count, ts::OtlLineNum, 64);
        put16(r.join, ts::OtlJoinType, 65);
        // put16 skips an unknown count by itself, but the loop needs its own test: 0xFFFF would be
        // cut to ten and taken for ten rings.
        if (CountKnown())
            for (int i = 0; i < std::min<int>(r.count, kMaxRings); ++i) {
                put16(r.rings[size_t(i)].width, ts::ringWidth(i), 66 + i);
                if (r.rings[size_t(i)].color != kUnknown32) {
                    s.set<uint32_t>(ts::ringColor(i), r.rings[size_t(i)].color);
                    set.Add(76 + i);
                }
            }
        if (r.stacking != kUnknown32) {
            stacking = int(r.stacking);
            set.Add(107);
        }
    }
    if (r.mode == 1 || r.mode == 2) {
        // No control on this page edits this value; it goes back as Load brought it.
        if (r.further != kUnknown32) {
            s.set<uint32_t>(ts::OtlVignette, r.further);
            set.Add(86);
        }
        if (r.linked != kUnknown16) {
            s.set<uint16_t>(ts::OtlSyncro, r.linked);
            set.Add(87);
        }
    }
    return 1;
}

bool CFontOutlinePage::OnKillActive()
{
    // The flag works once: this call is refused without a message, and the next one is checked
    // normally.
    if (m_bSkipNextCheck) {
        m_bSkipNextCheck = 0;
        return false;
    }
    if (!m_bInitialized)
        return true;
    // The set and the style are scratch objects; the call is made for the range check and its
    // message.
    TEXTATTRSET set;
    InitTextAttributeSetNone(set);
    TEXTSTYLE s = DefaultTextStyle();
    int stacking = 0;
    return CollectOutline(set, s, stacking) != 0;
}
