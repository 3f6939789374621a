/*
 * Hands out the application's services through one global pointer, not owned here, with a built-in
 * object behind it when none is installed.
 */
#include "parts/AppServices.h"

#include <QDateTime>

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

std::tm AppServices::LocalNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    std::tm t{};
    // struct tm counts years from 1900 and months from 0.
    t.tm_year = now.date().year() - 1900;
    t.tm_mon = now.date().month() - 1;
    t.tm_mday = now.date().day();
    t.tm_hour = now.time().hour();
    t.tm_min = now.time().minute();
    t.tm_isdst = -1;
    return t;
}
