/*
 * Builds the controls for a table's fill, outer frame and inner rules, and moves their values to
 * and from a HYOUHEADER. SettingsGroups ties one FillGroup and two LineGroups to a record it does
 * not own: Build comes first, then Load, and CheckAndStore at the end. Colours go another way,
 * straight into the record when picked. Cells that differ are carried as mixed values, which show
 * as an empty or undecided control and are stored unchanged unless the user sets something.
 */
#include "props_parts/HyouControls.h"
#include "foundation/ClampedInt.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_parts/SpinBuddy.h"
#include "sheets/dialogs/DialogSupport.h"
#include "textparts/table/LbHyouParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace hyou {

// The class library's help command.
constexpr unsigned ID_HELP = 57670;

void AddDialogButtons(ui::Dialog &dlg, QBoxLayout *layout)
{
    auto *box = new QDialogButtonBox(&dlg);
    auto *ok = box->addButton(QStringLiteral("OK(&O)"), QDialogButtonBox::AcceptRole);
    auto *cancel = box->addButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), QDialogButtonBox::RejectRole);
    auto *help = box->addButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), QDialogButtonBox::HelpRole);
    ui::SetControlId(ok, 1);
    ui::SetControlId(cancel, 2);
    ui::SetControlId(help, ID_HELP);
    // The program has no help file to open.
    help->setEnabled(false);
    ok->setDefault(true);
    layout->addWidget(box);
    // The dialog's own OnOK and OnCancel are called, so an override such as one that checks fields
    // first decides whether the dialog closes.
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, [&dlg] { dlg.OnOK(); });
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, [&dlg] { dlg.OnCancel(); });
}

HYOUHEADER DefaultRecord()
{
    HYOUHEADER h;
    h.SetCounts(2, 2);
    h.SetOuterPen(PENPARAM{1, 0.0, 0});
    h.SetInnerPen(PENPARAM{1, 0.0, 0});
    FILLPARAM fill;
    fill.nFillMode = 0;
    h.SetFill(fill);
    return h;
}

void LineGroup::Build(QWidget *parent, const QString &title, const Ids &ids)
{
    box = new QGroupBox(title, parent);
    auto *g = new QGridLayout(box);
    kind = new CPenStyleComboBox(box);
    kind->m_nItemHeight = 16;
    // The values are added in order from 0 because Load and Store use the list index as the line
    // type itself.
    for (int v = 0; v <= 5; ++v)
        kind->AddValue(v);
    kind->setCurrentIndex(0);
    widthLabel = new QLabel(QStringLiteral("太さ"), box);
    width = new QLineEdit(box);
    width->setFixedWidth(40);
    SetNumberHints(width, false);
    spin = new SpinButton(box);
    spin->setRange(0, kMaxWidth);
    unit = new QLabel(QStringLiteral("ﾎﾟｲﾝﾄ"), box);
    colorLabel = new QLabel(QStringLiteral("色"), box);
    color = new CColorButton(QStringLiteral("色付ボタン"), box);
    ui::SetControlId(kind, ids.kind);
    ui::SetControlId(widthLabel, ids.widthLabel);
    ui::SetControlId(width, ids.width);
    ui::SetControlId(spin, ids.spin);
    ui::SetControlId(unit, ids.unit);
    ui::SetControlId(colorLabel, ids.colorLabel);
    ui::SetControlId(color, ids.color);
    g->addWidget(new QLabel(QStringLiteral("種類"), box), 0, 0);
    g->addWidget(kind, 0, 1, 1, 4);
    g->addWidget(widthLabel, 1, 0);
    g->addWidget(width, 1, 1);
    g->addWidget(spin, 1, 2);
    g->addWidget(unit, 1, 3);
    g->addWidget(colorLabel, 2, 0);
    g->addWidget(color, 2, 1, 1, 2);
    AttachSpinBuddy(spin, width);
}

// Shows a pen, leaving controls undecided where the cells differ: no kind selected, an empty
// width, the button's colour untouched. With colourAlways the colour is set even if it equals the
// mixed mark.
void LineGroup::Load(const PENPARAM &pen, bool colourAlways)
{
    kind->setCurrentIndex(pen.nLineType == kMixedLineType ? -1 : pen.nLineType);
    if (pen.dWidth == kMixedWidth) {
        width->clear();
    } else {
        // The field holds whole numbers, so a width of 2.7 shows as 2. The text keeps a width
        // above kMaxWidth visible, while the spin button's position is clamped to its range.
        width->setText(QString::number(ClampedTrunc(pen.dWidth)));
        spin->setPos(std::clamp(ClampedTrunc(pen.dWidth), 0, kMaxWidth));
    }
    if (colourAlways || pen.crColor != kMixedColor)
        color->SetColor(pen.crColor);
}

int LineGroup::KindIndex() const
{
    return kind->currentIndex();
}

// Gives -1 for an empty field and for text that is no whole number; a typed -3 comes back as -3.
// Callers that must tell empty from wrong look at the text again, as WidthAcceptable does.
int LineGroup::TypedWidth() const
{
    const QString text = FoldNumberText(width->text()).trimmed();
    if (text.isEmpty())
        return -1;
    // A number past what an int holds is too wide, not the 0 that reading
    // it as an int would give; a text that is no whole number is no width.
    const std::optional<double> v = ReadNumber(text, {.decimals = false});
    if (!v)
        return -1;
    // Checked before the conversion: 5000000000 becomes the largest int, which WidthAcceptable can
    // then measure against kMaxWidth.
    if (*v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return ClampedTrunc(*v);
}

bool LineGroup::WidthAcceptable() const
{
    const int w = TypedWidth();
    // An empty text leaves the widths as they are; a typed negative width is
    // no width at all.
    if (w < 0)
        return width->text().trimmed().isEmpty();
    // With kind 0 the width field is disabled, so a width above the limit there must not block OK;
    // the user could not correct it.
    return KindIndex() == 0 || w <= kMaxWidth;
}

// Writes only what was decided: no selected kind keeps the pen's line type, and a width of -1
// keeps its width. Other negative widths would be written, so WidthAcceptable must have passed
// first. The colour is left alone because the pick handlers have already put it in the record.
void LineGroup::Store(PENPARAM &pen) const
{
    if (KindIndex() >= 0)
        pen.nLineType = KindIndex();
    if (TypedWidth() != -1)
        pen.dWidth = double(TypedWidth());
}

void LineGroup::UpdateStates()
{
    // A mixed selection has index -1 and counts as on, so width and colour can be set for cells
    // whose kinds differ.
    const bool on = KindIndex() != 0;
    for (QWidget *w : std::initializer_list<QWidget *>{widthLabel, width, spin, unit, colorLabel, color})
        w->setEnabled(on);
}

void FillGroup::Build(QWidget *parent)
{
    box = new QGroupBox(QStringLiteral("セル"), parent);
    auto *g = new QGridLayout(box);
    check = new QCheckBox(QStringLiteral("セルを塗りつぶす"), box);
    check->setTristate(true);
    colorLabel = new QLabel(QStringLiteral("色"), box);
    color = new CColorButton(QStringLiteral("色付ボタン"), box);
    ui::SetControlId(check, 1877);
    ui::SetControlId(colorLabel, 1882);
    ui::SetControlId(color, 1017);
    g->addWidget(check, 0, 0, 1, 3);
    g->addWidget(colorLabel, 1, 0);
    g->addWidget(color, 1, 1);
}

void FillGroup::Load(const FILLPARAM &fill)
{
    // Three states: 0 unfilled, 1 filled, 2 mixed. Any other non-zero mode counts as filled and is
    // given back by Mode as 1.
    state = fill.nFillMode == kMixedFillMode ? 2 : fill.nFillMode != 0 ? 1 : 0;
    check->setCheckState(state == 2 ? Qt::PartiallyChecked : state == 1 ? Qt::Checked : Qt::Unchecked);
    if (fill.crFace != kMixedColor)
        color->SetColor(fill.crFace);
}

// A tristate check box would step through the partial state on clicks. The state kept here
// overrides that: 0 goes to 1, and both 1 and 2 go to 0, so mixed comes only from Load.
void FillGroup::Click()
{
    state = state == 0 ? 1 : 0;
    check->setCheckState(state ? Qt::Checked : Qt::Unchecked);
}

int32_t FillGroup::Mode() const
{
    // An untouched mixed fill goes back as the mixed mark rather than as a filled or unfilled
    // choice.
    return state == 2 ? kMixedFillMode : state;
}

void FillGroup::UpdateStates()
{
    colorLabel->setEnabled(state != 0);
    color->setEnabled(state != 0);
}

// Stops at the first group whose width is refused, so the user gets one message and the focus
// lands in that field.
bool CheckWidths(std::initializer_list<const LineGroup *> groups, QWidget *parent)
{
    for (const LineGroup *g : groups)
        if (!g->WidthAcceptable()) {
            messageBox(QString::fromUtf8("線の幅は%1～%2の範囲で指定して下さい。").arg(0).arg(kMaxWidth),
                       MB_OK | MB_ICONEXCLAMATION, parent);
            FocusFieldAtFault(g->width);
            return false;
        }
    return true;
}

} // namespace hyou

namespace hyou {

// Keeps pointers to rec and run and hands this object to the signal handlers, so all three must
// stay in place as long as the controls can send signals.
void SettingsGroups::Build(QWidget *parent, QLayout *layout, PaletteColors &palette, HYOUHEADER &rec,
                           std::function<int(CPaletteDialog &)> &run)
{
    record = &rec;
    runPalette = &run;
    fill.Build(parent);
    frame.Build(parent, QStringLiteral("外枠"), LineGroup::kFrame);
    rule.Build(parent, QStringLiteral("罫線"), LineGroup::kRule);
    for (QGroupBox *b : {fill.box, frame.box, rule.box})
        layout->addWidget(b);
    // The clicked signal comes from the user and not from setCheckState, so Click can set the box
    // without calling itself again.
    QObject::connect(fill.check, &QCheckBox::clicked, parent, [this] {
        fill.Click();
        UpdateStates();
    });
    for (LineGroup *g : {&frame, &rule})
        QObject::connect(g->kind, &QComboBox::currentIndexChanged, parent, [this] { UpdateStates(); });
    // Colours go into the record as soon as they are picked.
    auto pick = [this, &palette, parent](CColorButton *button, auto write) {
        // The palette runner is fetched through the pointer at each click, so one assigned after
        // Build is used. If no colour is picked, the record is not touched.
        QObject::connect(button, &QPushButton::clicked, parent, [this, &palette, parent, button, write] {
            if (PickButtonColor(*button, palette, parent, *runPalette))
                write(*record, button->m_color);
        });
    };
    pick(fill.color, [](HYOUHEADER &r, COLORREF c) {
        // The whole fill is read, changed in one field and set again, which keeps its mode; the
        // two pens below are handled alike.
        FILLPARAM f = r.Fill();
        f.crFace = c;
        r.SetFill(f);
    });
    pick(frame.color, [](HYOUHEADER &r, COLORREF c) {
        PENPARAM p = r.OuterPen();
        p.crColor = c;
        r.SetOuterPen(p);
    });
    pick(rule.color, [](HYOUHEADER &r, COLORREF c) {
        PENPARAM p = r.InnerPen();
        p.crColor = c;
        r.SetInnerPen(p);
    });
}

void SettingsGroups::Load()
{
    fill.Load(record->Fill());
    frame.Load(record->OuterPen());
    rule.Load(record->InnerPen());
    // Needed even though a change of kind calls it too: loading the index that is already current
    // sends no signal.
    UpdateStates();
}

bool SettingsGroups::CheckAndStore(QWidget *parent)
{
    // Both widths are checked before anything is stored, so a refusal leaves the record's modes,
    // kinds and widths as they were.
    if (!CheckWidths({&frame, &rule}, parent))
        return false;
    // Starting from the record's present values keeps the colours picked while the dialog was
    // open.
    FILLPARAM f = record->Fill();
    f.nFillMode = fill.Mode();
    record->SetFill(f);
    PENPARAM outer = record->OuterPen(), inner = record->InnerPen();
    frame.Store(outer);
    rule.Store(inner);
    record->SetOuterPen(outer);
    record->SetInnerPen(inner);
    return true;
}

void SettingsGroups::UpdateStates()
{
    fill.UpdateStates();
    frame.UpdateStates();
    rule.UpdateStates();
}

} // namespace hyou
