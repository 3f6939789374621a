// The design view's guide lines kept in the profile, the grid and guide line
// settings dialogs, and the commands that add a guide pair through the
// label's centre and delete every guide line.
#include "view/VeskView.h"

#include "document/VeskDoc.h"
#include "foundation/NumberText.h"
#include "platform/Profile.h"
#include "view/GridDialog.h"
#include "view/GuideDialog.h"
#include "view/ViewServices.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
constexpr unsigned ID_GRID_SETTINGS = 32915;
constexpr unsigned ID_GUIDE_ADD = 32916;
constexpr unsigned ID_GUIDE_DELETE_ALL = 32917;
constexpr unsigned ID_GUIDE_SETTINGS = 33054;

// Guides beyond this many in a list, or beyond the workspace, come from a
// damaged profile and are not read.
constexpr size_t kMaxGuides = 1000;
constexpr double kMaxGuidePos = 8000;

// Takes a setting the user confirmed and writes it, only when it changed.
template <typename T> bool Store(T &member, T value, const char *key)
{
    // An unchanged value is neither written nor reported, so callers can use the result to decide
    // on a repaint. T is deduced from both arguments, so member and value must have exactly the
    // same type.
    if (member == value)
        return false;
    member = value;
    Profile::app().WriteProfileInt("Config", key, int(value));
    return true;
}
} // namespace

// Each position is kept to one decimal: "12.3,-40.0".
void CVeskView::SaveGuides()
{
    auto &p = Profile::app();
    // The flag tells whether there is any guide at all. LoadGuides does not look at it and goes by
    // the two lists.
    p.WriteProfileInt("Config", "GuidelineData", HorzGuides.empty() && VertGuides.empty() ? 0 : 1);
    auto write = [&p](const char *key, const std::vector<double> &list) {
        std::string text;
        for (double v : list)
            text += FixedText(v, 1) + ',';
        // Every number is followed by a comma, so the last one is dropped. An empty list writes an
        // empty text, which replaces the positions stored before.
        if (!text.empty())
            text.pop_back();
        p.WriteProfileString("Config", key, text);
    };
    write("GuidelineHorzPos", HorzGuides);
    write("GuidelineVertPos", VertGuides);
}

// Adds the stored positions to the lists without clearing them first, so it expects empty lists; a
// second call would double every guide.
void CVeskView::LoadGuides()
{
    auto read = [](const char *key, std::vector<double> &list) {
        const std::string text = Profile::app().GetProfileString("Config", key, "");
        // This check is needed because an empty text would otherwise pass through the loop once
        // and be read as a guide at 0.
        if (text.empty())
            return;
        size_t pos = 0;
        // The limit counts the pieces read, including those rejected below. For "12.3,-40.0" the
        // first piece ends at the comma; the second finds no further comma, runs to the end of the
        // text and finishes the loop.
        for (size_t n = 0; n < kMaxGuides; ++n) {
            size_t end = text.find(',', pos);
            const bool last = end == std::string::npos;
            if (last)
                end = text.size();
            // An empty piece is a guide at 0, as the number reading gives.
            const double v = LeadingNumber(std::string_view(text).substr(pos, end - pos));
            if (std::isfinite(v) && std::fabs(v) <= kMaxGuidePos)
                list.push_back(v);
            if (last)
                break;
            pos = end + 1;
        }
    };
    read("GuidelineHorzPos", HorzGuides);
    read("GuidelineVertPos", VertGuides);
}

void CVeskView::RegisterGuideCommands()
{
    // Evaluated at each update, so the commands follow the current view: they need a current page
    // and are disabled in the sheet view. The handlers hold this pointer, so the view must outlive
    // them.
    auto labelView = [this] { return !SheetView && CurPage; };
    OnCommand(ID_GRID_SETTINGS, [this](unsigned) { OnGridSettings(); });
    CmdTarget::OnUpdate(ID_GRID_SETTINGS, [labelView](ui::CmdUI &ui) { ui.Enable(labelView()); });
    OnCommand(ID_GUIDE_SETTINGS, [this](unsigned) { OnGuideSettings(); });
    CmdTarget::OnUpdate(ID_GUIDE_SETTINGS, [labelView](ui::CmdUI &ui) { ui.Enable(labelView()); });
    OnCommand(ID_GUIDE_ADD, [this](unsigned) { AddCentreGuides(); });
    CmdTarget::OnUpdate(ID_GUIDE_ADD, [labelView](ui::CmdUI &ui) { ui.Enable(labelView()); });
    OnCommand(ID_GUIDE_DELETE_ALL, [this](unsigned) { DeleteAllGuides(); });
    CmdTarget::OnUpdate(ID_GUIDE_DELETE_ALL, [this, labelView](ui::CmdUI &ui) {
        ui.Enable(labelView() && !(HorzGuides.empty() && VertGuides.empty()));
    });
}

void CVeskView::OnGridSettings()
{
    CGridDialog dlg(ViewServices::Get().Palette(), this);
    // The dialog works in units of ten layout units: a pitch of 250 is shown as 25 and multiplied
    // back when stored.
    dlg.m_nPitch = GridPitch / 10;
    dlg.m_nType = GridType;
    dlg.m_color = GridColor;
    dlg.m_bFront = GridFront;
    // Only a result of 1, the OK button, goes on; otherwise no setting is touched.
    if (dlg.DoModal() != 1)
        return;
    bool changed = Store(GridPitch, dlg.m_nPitch * 10, "GridPitch");
    // The |= operator always evaluates its right side, so every setting is stored even after an
    // earlier one has changed. Using || would skip the rest.
    changed |= Store(GridType, dlg.m_nType, "GridType");
    changed |= Store(GridColor, dlg.m_color, "GridColor");
    changed |= Store(GridFront, dlg.m_bFront, "GridFront");
    if (changed && GridShow)
        ui::View::InvalidateRect(nullptr, true);
}

void CVeskView::OnGuideSettings()
{
    CGuideDialog dlg(ViewServices::Get().Palette(), this);
    dlg.m_nType = GuideType;
    dlg.m_color = GuideColor;
    if (dlg.DoModal() != 1)
        return;
    bool changed = Store(GuideType, dlg.m_nType, "GuidelineType");
    changed |= Store(GuideColor, dlg.m_color, "GuidelineColor");
    // With no guides on the view, the new style is stored but there is nothing to repaint.
    if (changed && !(HorzGuides.empty() && VertGuides.empty()))
        ui::View::InvalidateRect(nullptr, true);
}

// Adds one horizontal and one vertical guide through the middle of the current label's rectangle,
// then saves and repaints. Existing guides are not compared, so a second call on the same label
// lays another pair on top of the first.
void CVeskView::AddCentreGuides()
{
    if (SheetView || !CurPage)
        return;
    const CRectD label = CurrentLabelRect();
    HorzGuides.push_back((label.top + label.bottom) / 2);
    VertGuides.push_back((label.left + label.right) / 2);
    SaveGuides();
    ui::View::InvalidateRect(nullptr, true);
}

void CVeskView::DeleteAllGuides()
{
    if (SheetView || !CurPage)
        return;
    // The lists are emptied before saving, so SaveGuides writes the flag as 0 and two empty texts,
    // and the guides do not return at the next load.
    HorzGuides.clear();
    VertGuides.clear();
    SaveGuides();
    ui::View::InvalidateRect(nullptr, true);
}
