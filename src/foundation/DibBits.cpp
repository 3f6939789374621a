/*
 * Reads, builds and converts packed bitmaps block by block. GetDibLayout turns a block's header
 * into the offsets and row sizes that the pixel loops then rely on, so it has to succeed before
 * any row is touched. New blocks come from NewDib, and the conversions copy rows into them,
 * looking indexed pixels up in a palette. The source blocks are only read, and a failure at any
 * step comes back as an empty block.
 */
#include "foundation/DibBits.h"

#include <cstring>

// The caller must have 40 readable bytes at p, as no length is checked here. Width, height and
// resolution are signed, so a negative height comes through as negative.
BITMAPINFOHEADER BITMAPINFOHEADER::Read(const uint8_t *p)
{
    BITMAPINFOHEADER h;
    h.biSize = GetLE32(p);
    h.biWidth = int32_t(GetLE32(p + 4));
    h.biHeight = int32_t(GetLE32(p + 8));
    h.biPlanes = GetLE16(p + 12);
    h.biBitCount = GetLE16(p + 14);
    h.biCompression = GetLE32(p + 16);
    h.biSizeImage = GetLE32(p + 20);
    h.biXPelsPerMeter = int32_t(GetLE32(p + 24));
    h.biYPelsPerMeter = int32_t(GetLE32(p + 28));
    h.biClrUsed = GetLE32(p + 32);
    h.biClrImportant = GetLE32(p + 36);
    return h;
}

void BITMAPINFOHEADER::Write(uint8_t *p) const
{
    PutLE32(p, biSize);
    PutLE32(p + 4, uint32_t(biWidth));
    PutLE32(p + 8, uint32_t(biHeight));
    PutLE16(p + 12, biPlanes);
    PutLE16(p + 14, biBitCount);
    PutLE32(p + 16, biCompression);
    PutLE32(p + 20, biSizeImage);
    PutLE32(p + 24, uint32_t(biXPelsPerMeter));
    PutLE32(p + 28, uint32_t(biYPelsPerMeter));
    PutLE32(p + 32, biClrUsed);
    PutLE32(p + 36, biClrImportant);
}

// A nonzero biClrUsed is returned however large it is; GetDibLayout is what turns down more than
// 256.
uint32_t DibColorEntries(const BITMAPINFOHEADER &h)
{
    if (h.biClrUsed != 0)
        return h.biClrUsed;
    switch (h.biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

uint64_t DibRowBytes(int bitCount, int64_t width)
{
    if (width < 0 || bitCount < 0)
        return 0;
    // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes for 15 bytes of colour.
    return ((uint64_t(bitCount) * uint64_t(width) + 31) / 32) * 4;
}

uint64_t GetPackedDibSize(const BITMAPINFOHEADER &h)
{
    // Widened before the sign changes, because the most negative 32-bit height has no positive
    // counterpart in 32 bits.
    int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    return kDibHeaderSize + 4 * uint64_t(DibColorEntries(h)) + DibRowBytes(h.biBitCount, h.biWidth) * uint64_t(height);
}

// Either pointer may be null when the caller does not want that result.
void GetDibRowSizes(int bitCount, int width, int *elements, int *rowBytes)
{
    if (elements) {
        if (bitCount == 1 || bitCount == 4 || bitCount == 8)
            *elements = width;
        else if (bitCount == 24)
            *elements = 3 * width;
    }
    if (rowBytes)
        *rowBytes = int(DibRowBytes(bitCount, width));
}

bool GetDibLayout(const uint8_t *block, size_t blockSize, DibLayout &out)
{
    if (!block || blockSize < kDibHeaderSize)
        return false;
    BITMAPINFOHEADER h = BITMAPINFOHEADER::Read(block);
    if (h.biSize != kDibHeaderSize || h.biCompression != BI_RGB)
        return false;
    // Negative heights, which mark top-down bitmaps, are refused because DibLayout::row counts
    // rows from the bottom. The side limit also keeps the size sum far inside 64 bits: at most
    // 2^22 bytes a row times 2^20 rows.
    if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > kMaxDibSide || h.biHeight > kMaxDibSide)
        return false;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    uint32_t colors = DibColorEntries(h);
    if (colors > 256)
        return false;
    uint64_t packed = GetPackedDibSize(h);
    if (packed > blockSize)
        return false;
    // Written only after every check has passed, so a refused block leaves out as it was.
    out.header = h;
    out.width = h.biWidth;
    out.height = h.biHeight;
    out.bitCount = h.biBitCount;
    out.colors = colors;
    out.rowBytes = size_t(DibRowBytes(h.biBitCount, h.biWidth));
    out.bitsOffset = kDibHeaderSize + 4 * size_t(colors);
    out.packedSize = size_t(packed);
    return true;
}

std::array<uint32_t, 256> DibPalette(const uint8_t *block, const DibLayout &l)
{
    std::array<uint32_t, 256> pal{};
    // The mask clears the fourth byte of each entry. With a table of 16 entries, pixel index 200
    // reads as 0, black.
    for (uint32_t i = 0; i < l.colors && i < 256; ++i)
        pal[i] = GetLE32(block + kDibHeaderSize + 4 * i) & 0xFFFFFFu;
    return pal;
}

namespace {

// A block with a fresh header of the given shape and an empty colour table
// of `colors` entries.
MemBlock NewDib(int width, int height, int bitCount, uint32_t colors, DibLayout *layout = nullptr)
{
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide)
        return {};
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = uint16_t(bitCount);
    // With 0 here, readers derive the table size from the depth, so colors must agree with
    // DibColorEntries (256 for 8 bits, 0 for 24 and 32); otherwise the rows would be looked for at
    // the wrong offset.
    h.biClrUsed = 0;
    uint64_t rows = DibRowBytes(bitCount, width) * uint64_t(height);
    // A size too large for the 32-bit field is stored as 0, which the format allows for
    // uncompressed bitmaps.
    h.biSizeImage = rows > 0xFFFFFFFFu ? 0 : uint32_t(rows);
    uint64_t total = kDibHeaderSize + 4 * uint64_t(colors) + rows;
    if (total > MemBlock::kMaxBytes)
        return {};
    MemBlock b = MemBlock::Alloc(size_t(total));
    if (!b)
        return {};
    // Only the header is written here; black pixels and zero padding rest on Alloc handing out
    // zeroed memory.
    h.Write(b.data());
    if (layout && !GetDibLayout(b, *layout))
        return {};
    return b;
}

// A block of the source's size and header at a new depth without a colour
// table (the resolution fields are kept: the header is a copy).
MemBlock NewDibLike(const DibLayout &s, int bitCount, DibLayout &d)
{
    // d is filled from NewDib's own header, before the copied one replaces it: its sizes hold, but
    // d.header lacks the source's resolution.
    MemBlock out = NewDib(s.width, s.height, bitCount, 0, &d);
    if (!out)
        return {};
    BITMAPINFOHEADER h = s.header;
    h.biBitCount = uint16_t(bitCount);
    h.biCompression = BI_RGB;
    h.biSizeImage = uint32_t(d.rowBytes * size_t(d.height));
    // A count left from the source would make readers skip a table that is not there: 16 entries
    // would shift the rows by 64 bytes.
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    h.Write(out.data());
    return out;
}

} // namespace

MemBlock CreateBlank24BitBits(int width, int height)
{
    return NewDib(width, height, 24, 0);
}

MemBlock CreateGrayMaskBits(int width, int height, bool opaque)
{
    DibLayout l;
    MemBlock b = NewDib(width, height, 8, 256, &l);
    if (!b)
        return {};
    uint8_t *p = b.data();
    for (int i = 0; i < 256; ++i) {
        uint8_t *e = p + kDibHeaderSize + 4 * i;
        // Entry i is the grey i, so a mask pixel's index is also its value.
        e[0] = e[1] = e[2] = uint8_t(i);
    }
    if (opaque)
        for (int y = 0; y < height; ++y)
            std::memset(l.row(p, y), 255, size_t(width));
    return b;
}

MemBlock DuplicateDibBits(const MemBlock &bits)
{
    DibLayout l;
    if (!GetDibLayout(bits, l))
        return {};
    return MemBlock::FromBytes(bits.data(), l.packedSize);
}

MemBlock ConvertDibBitsTo24Bit(const MemBlock &bits)
{
    DibLayout s;
    // 32-bit blocks are refused here; SplitDib32ToColorAndMask takes those apart and keeps their
    // fourth byte.
    if (!GetDibLayout(bits, s) || s.bitCount == 32)
        return {};
    if (s.bitCount == 24)
        return DuplicateDibBits(bits);
    DibLayout d;
    MemBlock out = NewDibLike(s, 24, d);
    if (!out)
        return {};
    const auto pal = DibPalette(bits.data(), s);
    for (int y = 0; y < s.height; ++y) {
        const uint8_t *src = s.row(bits.data(), y);
        uint8_t *dst = d.row(out.data(), y);
        for (int x = 0; x < s.width; ++x) {
            uint32_t c = pal[DibIndexAt(src, s.bitCount, x)];
            // The lowest byte is blue: 0xFF8040 is stored as 40, 80, FF.
            dst[3 * x] = uint8_t(c);
            dst[3 * x + 1] = uint8_t(c >> 8);
            dst[3 * x + 2] = uint8_t(c >> 16);
        }
    }
    return out;
}

MemBlock MergeDibAndMaskTo32Bit(const MemBlock &bits, const MemBlock &maskBits)
{
    DibLayout s, m;
    if (!GetDibLayout(bits, s) || !GetDibLayout(maskBits, m))
        return {};
    // The loop below walks the mask with the picture's width and height, so differing sizes would
    // read outside its rows.
    if (s.bitCount == 32 || m.bitCount != 8 || m.width != s.width || m.height != s.height)
        return {};
    DibLayout d;
    MemBlock out = NewDibLike(s, 32, d);
    if (!out)
        return {};
    const auto pal = DibPalette(bits.data(), s);
    const auto maskPal = DibPalette(maskBits.data(), m);
    for (int y = 0; y < s.height; ++y) {
        const uint8_t *src = s.row(bits.data(), y);
        const uint8_t *mr = m.row(maskBits.data(), y);
        uint8_t *dst = d.row(out.data(), y);
        for (int x = 0; x < s.width; ++x) {
            uint8_t *o = dst + 4 * x;
            if (s.bitCount == 24) {
                o[0] = src[3 * x];
                o[1] = src[3 * x + 1];
                o[2] = src[3 * x + 2];
            } else {
                uint32_t c = pal[DibIndexAt(src, s.bitCount, x)];
                o[0] = uint8_t(c);
                o[1] = uint8_t(c >> 8);
                o[2] = uint8_t(c >> 16);
            }
            // Alpha is the red byte of the mask's table entry, not the raw index: where entry 255
            // is black, index 255 gives alpha 0.
            o[3] = uint8_t(maskPal[mr[x]] >> 16);
        }
    }
    return out;
}

MemBlock SplitDib32ToColorAndMask(const MemBlock &bits32, MemBlock *maskOut)
{
    // Emptied first, so that a failure never leaves the caller with an earlier mask.
    if (maskOut)
        maskOut->reset();
    DibLayout s;
    if (!GetDibLayout(bits32, s) || s.bitCount != 32)
        return {};
    DibLayout c, m;
    MemBlock color = NewDib(s.width, s.height, 24, 0, &c);
    MemBlock mask = CreateGrayMaskBits(s.width, s.height, false);
    if (!color || !mask || !GetDibLayout(mask, m))
        return {};
    // Each block has its own row length: at width 5 the source takes 20 bytes a row, the colours
    // 16 and the mask 8.
    for (int y = 0; y < s.height; ++y) {
        const uint8_t *src = s.row(bits32.data(), y);
        uint8_t *cr = c.row(color.data(), y);
        uint8_t *mr = m.row(mask.data(), y);
        for (int x = 0; x < s.width; ++x) {
            cr[3 * x] = src[4 * x];
            cr[3 * x + 1] = src[4 * x + 1];
            cr[3 * x + 2] = src[4 * x + 2];
            mr[x] = src[4 * x + 3];
        }
    }
    if (maskOut)
        *maskOut = std::move(mask);
    return color;
}
