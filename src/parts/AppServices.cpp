#include "parts/AppServices.h"

namespace {
AppServices g_default;
AppServices *g_installed = nullptr;
} // namespace

AppServices &AppServices::Get()
{
    return g_installed ? *g_installed : g_default;
}

AppServices *AppServices::Install(AppServices *services)
{
    AppServices *previous = g_installed;
    g_installed = services;
    return previous;
}
