/*
 * Edits the fill and outline on a private copy of bytes 38 to 349 of the sheet's block. TakeBlock
 * fetches that range; each accepted change goes into the copy, and UpdateSheetPreview then writes
 * the whole range back and refreshes the preview. Because the range also holds settings of other
 * pages, OnSetActive has to fetch it again before anything is written back. The outline width has
 * two sources, the list and the free number box, and OnKillActive settles which one counts.
 */
#include "props_text/ArtDecoPage.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "platform/Messages.h"
#include "props_figure/GradientTools.h"
#include "props_text/ArtTextSheet.h"
#include "props_text/PageValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cstring>

namespace {

constexpr uint32_t IDS_ENTER_WIDTH = 42006, IDS_WIDTH_RANGE = 42007;
// List entries 0 to 5 are the widths themselves; entry 6 hands over to the number box, which takes
// 0 to 20.
constexpr int kCustomWidth = 6, kMaxWidth = 20;
// The part of the block the page edits: faces and size ride along.
constexpr size_t kSliceFirst = 38, kSliceLast = 349;


} // namespace

// The list order differs from the block's numbering: solid is kind 1 but entry 0, transparent is
// kind 0 but entry 1, and gradient and pattern (3 and 2) are swapped likewise. An unknown kind
// gives -1, which leaves the list without a selection.
int CArtDecoPage::FillIndexOf(int kind)
{
    switch (kind) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    default: return -1;
    }
}

// The inverse of FillIndexOf for the four entries, so the two must be changed together. An index
// outside the list falls back to 1, solid.
int CArtDecoPage::KindOfIndex(int index)
{
    static const int kinds[] = {1, 0, 3, 2};
    return index >= 0 && index < 4 ? kinds[index] : 1;
}

CArtDecoPage::CArtDecoPage(CArtTextSheet &sheet) : ui::PropertyPage(QStringLiteral("修飾")), m_sheet(sheet)
{
    setMinimumSize(470, 400);
    pagevalues::PlacedLabel(this, QStringLiteral("塗りつぶし(&F)"), 0, QRect(10, 12, 96, 16));
    m_fill = new QComboBox(this);
    ui::SetControlId(m_fill, 1143);
    m_fill->addItems({QStringLiteral("単色"), QStringLiteral("透明"), QStringLiteral("グラデーション"),
                      QStringLiteral("パターン")});
    m_fill->setGeometry(110, 8, 130, 24);
    m_textCaption = pagevalues::PlacedLabel(this, QString(), 1540, QRect(10, 46, 80, 16));
    m_textColour = new CColorButton(this);
    ui::SetControlId(m_textColour, 1135);
    m_textColour->setGeometry(96, 42, 80, 24);
    m_patternCaption = pagevalues::PlacedLabel(this, QString(), 1534, QRect(10, 80, 80, 16));
    m_patternColour = new CColorButton(this);
    ui::SetControlId(m_patternColour, 1032);
    m_patternColour->setGeometry(96, 76, 80, 24);
    m_patternLabel = pagevalues::PlacedLabel(this, QStringLiteral("パターン"), 1553, QRect(200, 46, 60, 16));
    m_pattern = new CFillModeComboBox(this);
    ui::SetControlId(m_pattern, 1331);
    // The entries are added in hatch order, so that a list index can be stored as the hatch value
    // and the other way round.
    for (int h = 0; h < 6; ++h)
        m_pattern->AddValue(0x20000 + h);
    m_pattern->setGeometry(264, 42, 110, 24);

    // The gradient tools share the sheet's palette and gradient folder. They keep their own
    // gradient, which comes back to the block only through onChanged.
    m_tools = std::make_unique<CGradientTools>(
        this, CGradPresetGrid::Layout::Fill,
        CGradientTools::Places{QRect(10, 60, 150, 150), QRect(186, 60, 256, 70), QPoint(186, 136),
                               QRect(186, 190, 260, 72)},
        sheet.m_palette, sheet.m_gradientFolder);
    // Asks the block's fill kind, not the list, so it follows ChooseFill once that has stored the
    // new kind.
    m_tools->isGradientKind = [this] { return m_param.FillKind() == 3; };
    m_tools->onChanged = [this] {
        m_param.SetGradient(m_tools->m_grad);
        UpdateSheetPreview();
    };

    m_outline = new QCheckBox(QStringLiteral("輪郭をつける(&O)"), this);
    ui::SetControlId(m_outline, 1317);
    m_outline->setGeometry(10, 290, 160, 22);
    m_width = new QComboBox(this);
    ui::SetControlId(m_width, 1312);
    m_width->addItems({QStringLiteral("極細"), QStringLiteral("1ﾎﾟｲﾝﾄ"), QStringLiteral("2ﾎﾟｲﾝﾄ"),
                       QStringLiteral("3ﾎﾟｲﾝﾄ"), QStringLiteral("4ﾎﾟｲﾝﾄ"), QStringLiteral("5ﾎﾟｲﾝﾄ"),
                       QStringLiteral("任意指定")});
    m_width->setGeometry(10, 318, 100, 24);
    m_widthEdit = new QLineEdit(this);
    ui::SetControlId(m_widthEdit, 1313);
    SetNumberHints(m_widthEdit, false);
    m_widthEdit->setGeometry(120, 318, 44, 24);
    m_widthUnit = pagevalues::PlacedLabel(this, QStringLiteral("ﾎﾟｲﾝﾄ"), 1315, QRect(168, 322, 40, 16));
    m_outlineColour = new CColorButton(QStringLiteral("輪郭色"), this);
    ui::SetControlId(m_outlineColour, 1311);
    m_outlineColour->setGeometry(220, 318, 90, 24);

    // The lists use activated, which only the user sets off, so setCurrentIndex in the code does
    // not call back. The textChanged signal of the width box does fire on setText, which is why
    // loading needs the m_loading guard.
    connect(m_fill, &QComboBox::activated, this, [this](int i) { ChooseFill(i); });
    connect(m_pattern, &QComboBox::activated, this, [this](int i) { ChoosePattern(i); });
    connect(m_textColour, &QPushButton::clicked, this, [this] { PickColour(m_textColour, art::FillColor); });
    connect(m_patternColour, &QPushButton::clicked, this, [this] { PickColour(m_patternColour, art::HatchColor); });
    connect(m_outlineColour, &QPushButton::clicked, this,
            [this] { PickColour(m_outlineColour, art::OutlineColor); });
    connect(m_outline, &QCheckBox::clicked, this, [this](bool on) { OutlineClicked(on); });
    connect(m_width, &QComboBox::activated, this, [this](int i) { WidthChosen(i); });
    connect(m_widthEdit, &QLineEdit::textChanged, this, [this](const QString &t) { WidthTyped(t); });
}

// Defined here because the header only forward-declares CGradientTools, and the unique_ptr needs
// the full type to delete it.
CArtDecoPage::~CArtDecoPage() = default;

void CArtDecoPage::TakeBlock()
{
    // Both ends are included: 349 - 38 + 1 = 312 bytes.
    std::memcpy(m_param.raw.data() + kSliceFirst, m_sheet.m_param.raw.data() + kSliceFirst,
                kSliceLast - kSliceFirst + 1);
}

// Writes the full range, not just the field that changed. With a stale copy it would undo what
// another page had set for faces or size.
void CArtDecoPage::UpdateSheetPreview()
{
    std::memcpy(m_sheet.m_param.raw.data() + kSliceFirst, m_param.raw.data() + kSliceFirst,
                kSliceLast - kSliceFirst + 1);
    m_sheet.InvalidatePreview();
}

bool CArtDecoPage::OnInitDialog()
{
    m_loading = true;
    TakeBlock();
    m_fill->setCurrentIndex(FillIndexOf(m_param.FillKind()));
    m_tools->Load(m_param.Gradient());
    const uint16_t hatch = m_param.get<uint16_t>(art::Hatch);
    // Hatches 0 to 5 select their entry; a higher value selects none.
    m_pattern->setCurrentIndex(hatch <= 5 ? int(hatch) : -1);
    m_textColour->SetColor(m_param.get<uint32_t>(art::FillColor));
    m_patternColour->SetColor(m_param.get<uint32_t>(art::HatchColor));
    ArrangeFillControls();
    const bool on = m_param.OutlineOn();
    const int width = m_param.get<uint16_t>(art::OutlineWidth);
    m_outline->setChecked(on);
    // With the outline on, widths 0 to 5 select their own entry and larger ones the free choice:
    // 12 selects entry 6, with "12" in the box. With the outline off the first entry is shown
    // whatever the width.
    m_width->setCurrentIndex(!on ? 0 : width <= kCustomWidth ? width : kCustomWidth);
    m_widthEdit->setText(QString::number(width));
    m_outlineColour->SetColor(m_param.get<uint32_t>(art::OutlineColor));
    EnableOutlineControls();
    m_loading = false;
    return true;
}

bool CArtDecoPage::OnSetActive()
{
    // The faces and size may have changed on the characters page.
    TakeBlock();
    // The whole range was fetched anew, so the tools need its gradient again; otherwise their next
    // change would write back an old one.
    m_tools->Load(m_param.Gradient());
    UpdateSheetPreview();
    return true;
}

void CArtDecoPage::ArrangeFillControls()
{
    // Transparent (kind 0) leaves every fill control hidden. Solid shows the text colour, pattern
    // shows both colours and the hatch list, and gradient shows only the tools.
    const int kind = m_param.FillKind();
    const bool solid = kind == 1, pattern = kind == 2, gradient = kind == 3;
    m_textCaption->setText(solid || pattern ? QStringLiteral("文字色") : QString());
    m_patternCaption->setText(pattern ? QStringLiteral("ﾊﾟﾀｰﾝ色") : QString());
    for (QWidget *w : {static_cast<QWidget *>(m_textCaption), static_cast<QWidget *>(m_textColour)})
        w->setVisible(solid || pattern);
    for (QWidget *w : {static_cast<QWidget *>(m_pattern), static_cast<QWidget *>(m_patternLabel),
                       static_cast<QWidget *>(m_patternCaption), static_cast<QWidget *>(m_patternColour)})
        w->setVisible(pattern);
    // The tools are switched only when their state really changes.
    if (m_tools->IsShown() != gradient)
        m_tools->Show(gradient);
}

void CArtDecoPage::EnableOutlineControls()
{
    // The width box is the "任意指定" choice's: under a width of the list
    // (also a block opened without outline and a width above 5, which the
    // list shows as 極細) what it held would be dropped on leaving.
    const bool on = m_param.OutlineOn();
    const bool custom = on && m_width->currentIndex() == kCustomWidth;
    m_width->setEnabled(on);
    m_outlineColour->setEnabled(on);
    m_widthEdit->setEnabled(custom);
    m_widthUnit->setEnabled(custom);
}

void CArtDecoPage::ChooseFill(int index)
{
    // Sets the list as well, so a call from code leaves the page in the same state as a choice by
    // the user.
    m_fill->setCurrentIndex(index);
    m_param.set<uint16_t>(art::FillKind, uint16_t(KindOfIndex(index)));
    // Must follow the storing of the kind, which it reads from the block.
    ArrangeFillControls();
    UpdateSheetPreview();
}

void CArtDecoPage::ChoosePattern(int index)
{
    m_pattern->setCurrentIndex(index);
    // An index outside 0 to 5 is stored as 6, which OnInitDialog shows as no selection.
    m_param.set<uint16_t>(art::Hatch, uint16_t(index >= 0 && index <= 5 ? index : 6));
    UpdateSheetPreview();
}

// One handler for the three colour buttons: the caller names the block field that belongs to the
// button. If the picker reports no choice, nothing is written.
void CArtDecoPage::PickColour(CColorButton *button, size_t field)
{
    if (!PickButtonColor(*button, *m_sheet.m_palette, this, m_runPalette))
        return;
    m_param.set<uint32_t>(field, button->m_color);
    UpdateSheetPreview();
}

void CArtDecoPage::OutlineClicked(bool on)
{
    m_outline->setChecked(on);
    // Only the on/off flag changes; the width and colour stay in the block for when the outline is
    // switched on again.
    m_param.set<uint16_t>(art::OutlineOn, on ? 1 : 0);
    EnableOutlineControls();
    UpdateSheetPreview();
}

void CArtDecoPage::WidthChosen(int index)
{
    m_width->setCurrentIndex(index);
    const int width = m_param.get<uint16_t>(art::OutlineWidth);
    // The block may already hold the chosen width while the controls are still set for the old
    // entry. After 3 is typed under the free choice, picking entry 3 changes no width, but the
    // number box has to be disabled.
    if (index < 0 || index == width) {
        EnableOutlineControls();
        return;
    }
    if (index == kCustomWidth) {
        const QSignalBlocker block(m_widthEdit);
        m_widthEdit->setText(QString::number(width));
    }
    m_param.set<uint16_t>(art::OutlineWidth, uint16_t(index));
    EnableOutlineControls();
    UpdateSheetPreview();
}

void CArtDecoPage::WidthTyped(const QString &text)
{
    // Skips text the page writes while loading, and changes while it is hidden.
    if (m_loading || !isVisible())
        return;
    const std::optional<int> typed = ReadInteger(text);
    const int v = typed.value_or(-1);
    // Text that is no number, is out of range or changes nothing is ignored without a message.
    // Typing "25" stores 2 at the first digit, then refuses 25 and keeps 2; OnKillActive reports
    // the 25 if the free choice is selected.
    if (!typed || v < 0 || v > kMaxWidth || v == m_param.get<uint16_t>(art::OutlineWidth))
        return;
    m_param.set<uint16_t>(art::OutlineWidth, uint16_t(v));
    UpdateSheetPreview();
}

bool CArtDecoPage::OnKillActive()
{
    const QString text = FoldNumberText(m_widthEdit->text()).trimmed();
    if (text.isEmpty()) {
        messageBox(IDS_ENTER_WIDTH, MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_widthEdit);
        return false;
    }
    const std::optional<int> typed = ReadInteger(text);
    const bool ok = typed.has_value();
    const int custom = typed.value_or(-1);
    const int index = m_width->currentIndex();
    // The number counts only under the free choice, so a value such as 50 left in the box does not
    // matter while a fixed width is selected.
    if (index == kCustomWidth && (!ok || custom < 0 || custom > kMaxWidth)) {
        messageBox(IDS_WIDTH_RANGE, MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_widthEdit);
        return false;
    }
    // The selected entry decides: entry 3 with "12" in the box gives 3, entry 6 with "12" gives
    // 12, and no selection gives 0.
    const int width = index == kCustomWidth ? custom : std::max(index, 0);
    // Brings the block into line with the controls where WidthTyped took nothing, as with text
    // changed while the page was hidden.
    if (width != m_param.get<uint16_t>(art::OutlineWidth)) {
        m_param.set<uint16_t>(art::OutlineWidth, uint16_t(width));
        UpdateSheetPreview();
    }
    return true;
}
