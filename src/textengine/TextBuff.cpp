#include "textengine/TextBuff.h"

#include "platform/Codepage.h"

#include <algorithm>
#include <cmath>
#include <new>

using textrec::loadLE;
using textrec::storeLE;

int TEXTBUFF::CharLen(int i, int end) const
{
    return (i + 1 < end && codepage::isLeadByte(text[size_t(i)])) ? 2 : 1;
}

namespace {

// A coordinate as the reader takes it back. Huge characters spread wide (a
// stored text may have both) can be laid out millions of units away by an
// edit; stored as they are, they would make a text that no longer opens.
double StorableCoord(double d)
{
    return std::isfinite(d) ? std::clamp(d, -kMaxTextCoord, kMaxTextCoord) : 0.0;
}

} // namespace

std::vector<uint8_t> PackTextBuff(const TEXTBUFF &b)
{
    const size_t n = b.nBytes, s = b.nStyles, l = b.nLines;
    std::vector<uint8_t> out(TextBlockSize(n, s, l));
    uint8_t *p = out.data();
    storeLE<uint16_t>(p, b.nBytes);
    storeLE<uint16_t>(p + 2, b.nStyles);
    storeLE<uint16_t>(p + 4, b.nLines);
    p += 6;
    std::memcpy(p, b.text.data(), n);
    p += n;
    std::memcpy(p, b.styleIndex.data(), n);
    p += n;
    for (size_t i = 0; i < s; ++i, p += TEXTSTYLE::size()) {
        std::memcpy(p, b.styles[i].data(), TEXTSTYLE::size());
        storeLE<double>(p + ts::ItalicAngle, BoundedItalicAngle(loadLE<double>(p + ts::ItalicAngle)));
    }
    for (size_t i = 0; i < l; ++i, p += TEXTLINE::kStoredSize) {
        TEXTLINE line = b.lines[i];
        for (double *d : {&line.offset, &line.position, &line.thickness, &line.length, &line.spacing})
            *d = StorableCoord(*d);
        line.Store(p);
    }
    for (size_t i = 0; i < n; ++i, p += 8)
        storeLE<double>(p, StorableCoord(b.advance[i]));
    for (size_t i = 0; i < n; ++i, p += 8)
        storeLE<double>(p, StorableCoord(b.position[i]));
    return out;
}

namespace {

// Geometry of a text is drawn as it stands: a finite but huge position would
// reach past any device's coordinates.
bool InTextRange(double d)
{
    return std::isfinite(d) && std::abs(d) <= kMaxTextCoord;
}

} // namespace

bool TextBuffInRange(const TEXTBUFF &b)
{
    for (size_t i = 0; i < b.nLines; ++i) {
        const TEXTLINE &line = b.lines[i];
        for (double d : {line.offset, line.position, line.thickness, line.length, line.spacing})
            if (!InTextRange(d))
                return false;
    }
    for (size_t i = 0; i < b.nBytes; ++i)
        if (!InTextRange(b.advance[i]) || !InTextRange(b.position[i]))
            return false;
    return true;
}

TextBlockError CheckTextBlock(const uint8_t *data, size_t size)
{
    if (!data || size < 6)
        return TextBlockError::TooShort;
    const size_t n = loadLE<uint16_t>(data), s = loadLE<uint16_t>(data + 2), l = loadLE<uint16_t>(data + 4);
    if (n > size_t(TEXT_MAX_BYTES))
        return TextBlockError::TooManyBytes;
    if (s > size_t(TEXT_MAX_STYLES))
        return TextBlockError::TooManyStyles;
    if (l > size_t(TEXT_MAX_LINES))
        return TextBlockError::TooManyLines;
    // Extra bytes after the arrays are tolerated; too few are not.
    if (size < TextBlockSize(n, s, l))
        return TextBlockError::TooShort;

    const uint8_t *styleIdx = data + 6 + n;
    for (size_t i = 0; i < n; ++i)
        if (styleIdx[i] >= s)
            return TextBlockError::BadStyleIndex;

    const uint8_t *styles = data + 6 + 2 * n;
    for (size_t i = 0; i < s; ++i)
        if (!std::isfinite(loadLE<double>(styles + i * TEXTSTYLE::size() + ts::ItalicAngle)))
            return TextBlockError::BadNumber;

    const uint8_t *lines = styles + TEXTSTYLE::size() * s;
    size_t next = 0;
    for (size_t i = 0; i < l; ++i) {
        TEXTLINE line;
        line.Load(lines + i * TEXTLINE::kStoredSize);
        if (line.first != next)
            return TextBlockError::BadLines;
        next += line.count;
        if (next > n)
            return TextBlockError::BadLines;
        for (double d : {line.offset, line.position, line.thickness, line.length, line.spacing})
            if (!InTextRange(d))
                return TextBlockError::BadNumber;
    }
    // A text needs lines that cover it; an empty text may come without any.
    if (next != n)
        return TextBlockError::BadLines;

    const uint8_t *doubles = lines + TEXTLINE::kStoredSize * l;
    for (size_t i = 0; i < 2 * n; ++i)
        if (!InTextRange(loadLE<double>(doubles + 8 * i)))
            return TextBlockError::BadNumber;
    return TextBlockError::None;
}

bool UnpackTextBlock(const uint8_t *data, size_t size, TEXTBUFF &b)
{
    b.nBytes = b.nStyles = b.nLines = 0;
    if (CheckTextBlock(data, size) != TextBlockError::None)
        return false;
    const size_t n = loadLE<uint16_t>(data), s = loadLE<uint16_t>(data + 2), l = loadLE<uint16_t>(data + 4);
    const uint8_t *p = data + 6;
    std::memcpy(b.text.data(), p, n);
    p += n;
    std::memcpy(b.styleIndex.data(), p, n);
    p += n;
    for (size_t i = 0; i < s; ++i, p += TEXTSTYLE::size())
        std::memcpy(b.styles[i].data(), p, TEXTSTYLE::size());
    for (size_t i = 0; i < l; ++i, p += TEXTLINE::kStoredSize)
        b.lines[i].Load(p);
    for (size_t i = 0; i < n; ++i, p += 8)
        b.advance[i] = loadLE<double>(p);
    for (size_t i = 0; i < n; ++i, p += 8)
        b.position[i] = loadLE<double>(p);
    b.nBytes = uint16_t(n);
    b.nStyles = uint16_t(s);
    b.nLines = uint16_t(l);
    return true;
}

namespace {

// Freed edit buffers kept for reuse on this thread. Buffers freed after the
// stock itself is gone (by objects that outlive it at exit) are deleted.
thread_local bool t_stockGone = false;

struct TextBuffStock {
    static constexpr size_t kKeep = 4;
    std::vector<TEXTBUFF *> free;
    ~TextBuffStock()
    {
        t_stockGone = true;
        for (TEXTBUFF *b : free)
            delete b;
    }
};

thread_local TextBuffStock t_stock;

} // namespace

void TextBuffRelease::operator()(TEXTBUFF *b) const noexcept
{
    if (!b)
        return;
    if (!t_stockGone && t_stock.free.size() < TextBuffStock::kKeep) {
        try {
            t_stock.free.push_back(b);
            return;
        } catch (...) {
        }
    }
    delete b;
}

TextBuffPtr NewTextBuff()
{
    if (!t_stockGone && !t_stock.free.empty()) {
        TEXTBUFF *b = t_stock.free.back();
        t_stock.free.pop_back();
        b->~TEXTBUFF();
        return TextBuffPtr(new (b) TEXTBUFF());
    }
    return TextBuffPtr(new (std::nothrow) TEXTBUFF());
}
