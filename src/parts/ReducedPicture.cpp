/*
 * Makes and holds one working copy of a picture, with mosaic first and shrinking second. The
 * pointer Get returns stays owned here and lasts until the copy is rebuilt or cleared.
 */
#include "parts/ReducedPicture.h"

#include "image/DibAdjust.h"

#include <algorithm>

bool ReducedPicture::Reduces(const CDIB &source, IntSize size)
{
    // Multiplied in 64 bits, since a large picture's pixel count can overflow 32.
    return size.cx > 0 && size.cy > 0 && int64_t(size.cx) * size.cy < int64_t(source.GetWidth()) * source.GetHeight();
}

CDIB *ReducedPicture::Get(const CDIB &source, int mosaic, IntSize size, bool keep)
{
    const Key key{source.GetVersion(), mosaic, size};
    if (keep && m_copy && key == m_key)
        return m_copy.get();
    Clear();
    auto copy = source.Clone();
    if (!copy)
        return nullptr;
    if (mosaic > 0 && copy->ConvertTo24Bit())
        Mosaic(*copy, mosaic);
    // The screen never shows more pixels than the picture covers there.
    if (Reduces(*copy, size))
        Resize(*copy, std::min(size.cx, copy->GetWidth()), std::min(size.cy, copy->GetHeight()));
    m_copy = std::move(copy);
    if (keep)
        m_key = key;
    return m_copy.get();
}

void ReducedPicture::Clear()
{
    m_copy.reset();
    m_key = {};
}
