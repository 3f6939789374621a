// What the format bars, the style buttons, the text settings sheet and
// "デフォルトに設定" do while a text is typed in the pane: they act on the
// text being typed (its selected characters, or those typed next), not on
// the label's selection.
#include "view/VeskTextView.h"
#include "foundation/ClampedInt.h"
#include "view/ViewCommandIds.h"

#include "parts/AppServices.h"
#include "textparts/LbTextParts.h"
#include "view/PartSheetRegistry.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <cmath>

namespace {

// The style commands by their entry in the six style flags.
constexpr unsigned kStyleIds[6] = {32876, 32877, 32879, 32878, 33007, 33008};

} // namespace

bool CVeskTextView::ApplyAttribute(int kind, const TextAttrValue &value)
{
    CLbTextParts *part = Part();
    if (!part)
        return false;
    int result = 1;
    const bool changed = part->SetTextAttribute(AppServices::Get().GetTextMetrics(), kind, value, nullptr, result);
    if (result != 1) {
        ReportTextError(result);
        return false;
    }
    if (changed)
        AfterChange();
    return changed;
}

bool CVeskTextView::ApplyFontSelection(const std::string &face, int kind)
{
    const int partKind = kind == 0   ? CLbTextParts::KIND_FONT_NAMES
                         : kind == 1 ? CLbTextParts::KIND_LATIN_FACE
                                     : CLbTextParts::KIND_LATIN_FOLLOWS;
    return ApplyAttribute(partKind, face);
}

bool CVeskTextView::ApplyFontSize(double points)
{
    if (!std::isfinite(points))
        return false;
    return ApplyAttribute(CLbTextParts::KIND_SIZE, ClampedTrunc(points * 10.0));
}

bool CVeskTextView::ApplyTextColour(COLORREF color)
{
    return ApplyAttribute(CLbTextParts::KIND_FACE_COLOR, uint32_t(color));
}

int CVeskTextView::StyleState(int index)
{
    if (index < 0 || index >= 6)
        return 0;
    TextCommonAttrs attrs;
    if (CLbTextParts *part = Part(); part && part->GetProperty(CLbTextParts::KIND_STYLE_FLAGS, &attrs, nullptr))
        m_styleState[size_t(index)] = attrs.flags[index] != 0 || !attrs.flagSame[index] ? 1 : 0;
    return m_styleState[size_t(index)];
}

bool CVeskTextView::ToggleStyle(int index)
{
    CLbTextParts *part = Part();
    if (!part || index < 0 || index >= 6)
        return false;
    const int on = StyleState(index) ? 0 : 1;
    TextStyleFlags flags;
    flags.apply[index] = true;
    flags.value[index] = on;
    int result = 1;
    const bool changed =
        part->SetTextAttribute(AppServices::Get().GetTextMetrics(), CLbTextParts::KIND_STYLE_FLAGS, {}, &flags, result);
    if (result != 1) {
        ReportTextError(result);
        return false;
    }
    m_styleState[size_t(index)] = on;
    if (changed)
        AfterChange();
    return changed;
}

void CVeskTextView::RegisterStyleCommands()
{
    using ui::CmdUI;
    for (int i = 0; i < 6; ++i) {
        OnCommand(kStyleIds[i], [this, i](unsigned) {
            ToggleStyle(i);
            ViewServices::Get().RefreshFormatBars();
        });
        CmdTarget::OnUpdate(kStyleIds[i], [this, i](CmdUI &ui) {
            ui.Enable(Part() != nullptr);
            ui.SetCheck(StyleState(i));
        });
    }

    // The text settings sheet for the text being typed; the program's
    // property library supplies it.
    OnCommand(ID_TEXT_SETTINGS, [this](unsigned) {
        CLbTextParts *part = Part();
        const PartSheetRegistry &registry = ViewServices::Get().PartSheets();
        if (!part || !m_pView || !registry.editTypedText)
            return;
        if (registry.editTypedText(*m_pView, *part))
            AfterChange();
        ViewServices::Get().RefreshFormatBars();
    });
    CmdTarget::OnUpdate(ID_TEXT_SETTINGS, [this](CmdUI &ui) {
        ui.Enable(Part() != nullptr && ViewServices::Get().PartSheets().editTypedText != nullptr);
    });

    // The typed text's attributes become the defaults of new text.
    OnCommand(ID_SET_AS_DEFAULT, [this](unsigned) {
        if (CLbTextParts *part = Part())
            ViewServices::Get().SetPartAsDefault(*part);
    });
    CmdTarget::OnUpdate(ID_SET_AS_DEFAULT, [this](CmdUI &ui) { ui.Enable(Part() != nullptr); });
}
