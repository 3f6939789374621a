#include "view/ViewServices.h"

#include "platform/Profile.h"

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
