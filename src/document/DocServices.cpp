#include "document/DocServices.h"

#include "image/DIB.h"

namespace {
DocServices g_default;
DocServices *g_installed = &g_default;
} // namespace

DocServices &DocServices::Get()
{
    return *g_installed;
}

DocServices *DocServices::Install(DocServices *services)
{
    DocServices *previous = g_installed == &g_default ? nullptr : g_installed;
    g_installed = services ? services : &g_default;
    return previous;
}

std::unique_ptr<CDIB> DocServices::RenderThumbnail(CVeskDoc &)
{
    return nullptr;
}
