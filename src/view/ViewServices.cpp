#include "view/ViewServices.h"

#include "foundation/widgets/PaletteColors.h"
#include "platform/Profile.h"
#include "platform/ui/PropertySheet.h"
#include "view/PartSheetRegistry.h"

namespace {
ViewServices g_default;
ViewServices *g_installed = nullptr;
} // namespace

uint32_t ViewServices::DeskColor(bool front)
{
    Profile &p = Profile::app();
    return front ? uint32_t(p.GetProfileInt("Config", "DesktopColor", 0xC0C0C0))
                 : uint32_t(p.GetProfileInt("Config", "BacktopColor", 0xFFFFE0));
}

int ViewServices::RulerOrigin()
{
    return Profile::app().GetProfileInt("Settings", "DisplayRulerPos", 0);
}

TilePrintSettings &ViewServices::TileSettings()
{
    static TilePrintSettings settings;
    return settings;
}

const PartSheetRegistry &ViewServices::PartSheets()
{
    static const PartSheetRegistry registry = [] {
        PartSheetRegistry r;
        RegisterPositionOnlySheets(r);
        return r;
    }();
    return registry;
}

PaletteColors &ViewServices::Palette()
{
    static PaletteColors palette;
    return palette;
}

int ViewServices::RunPropertySheet(ui::PropertySheet &sheet)
{
    return sheet.DoModal();
}

ViewServices &ViewServices::Get()
{
    return g_installed ? *g_installed : g_default;
}

ViewServices *ViewServices::Install(ViewServices *services)
{
    ViewServices *old = g_installed;
    g_installed = services;
    return old;
}
