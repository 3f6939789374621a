/*
 * Applies per-colour and per-pixel changes to packed DIB blocks. An operation parses the layout of
 * the bits first, then hands the 8-bit colour table or the pixel rows to a kernel that does the
 * arithmetic. The table and row helpers return pointers into the image's own block, so tone, tint,
 * blur and mosaic work in place, while washing out and resampling fill a new block. A contrast
 * change takes two passes: the lightness histogram yields a median, and the tone table built
 * around it is then applied.
 */
#include "image/DibAdjust.h"

#include <algorithm>

namespace {

// The colour table of an 8-bit image (blue, green, red, 0 per entry).
bool ColorTable8(CDIB &dib, uint8_t *&entries, int &count)
{
    DibLayout l;
    if (!GetDibLayout(dib.GetBits(), l) || l.bitCount != 8)
        return false;
    // The table starts right behind the header. Its entry count comes from the layout, so callers
    // must stay below count.
    entries = dib.GetBitsData() + kDibHeaderSize;
    count = int(l.colors);
    return true;
}

int MedianLightness(const CDIB &dib, bool ignoreWhite)
{
    int64_t counts[256] = {};
    if (!GetLightnessHistogram(dib, counts))
        return 128;
    // Widened before multiplying, so the product of a large picture does not overflow int.
    int64_t pixels = int64_t(dib.GetWidth()) * dib.GetHeight();
    // White pixels leave the total as well: with 1000 pixels, 400 of them in bucket 255, the
    // target is 300 instead of 500.
    if (ignoreWhite)
        return MedianFromHistogram(counts, MulDiv(int(pixels - counts[255]), 50, 100));
    return MedianFromHistogram(counts, pixels / 2);
}

} // namespace

bool GetPixelRows24(CDIB &dib, PixelRows &rows)
{
    DibLayout l;
    if (!GetDibLayout(dib.GetBits(), l) || l.bitCount != 24)
        return false;
    rows = {dib.GetBitsData() + l.bitsOffset, ptrdiff_t(l.rowBytes), l.width, l.height};
    return true;
}

bool Colorize(CDIB &dib, int tintRed, int tintGreen, int tintBlue)
{
    const auto table = BuildColorizeTable(tintRed, tintGreen, tintBlue);
    uint8_t *entries;
    int count;
    if (ColorTable8(dib, entries, count)) {
        ColorizeColors(entries, count, table);
        return true;
    }
    PixelRows rows;
    if (!GetPixelRows24(dib, rows))
        return false;
    Colorize24(rows, table);
    return true;
}

ToneTable BuildToneTable(const CDIB &dib, int contrast, int brightness, double gamma)
{
    // The pixels are counted only when contrast needs a centre; brightness or gamma alone skip
    // that pass.
    const int median = contrast != 0 ? MedianLightness(dib, false) : 128;
    return BuildToneTable(contrast, brightness, gamma, median);
}

bool ApplyToneTable(CDIB &dib, const ToneTable &table)
{
    uint8_t *entries;
    int count;
    if (ColorTable8(dib, entries, count)) {
        ApplyToneTableToColors(entries, count, table);
        return true;
    }
    PixelRows rows;
    if (!GetPixelRows24(dib, rows))
        return false;
    ApplyToneTable24(rows, table);
    return true;
}

bool AdjustTone(CDIB &dib, int contrast, int brightness, double gamma)
{
    // Tested before the table is built, so a depth that cannot be changed costs no histogram.
    if (dib.GetBitCount() != 8 && dib.GetBitCount() != 24)
        return false;
    return ApplyToneTable(dib, BuildToneTable(dib, contrast, brightness, gamma));
}

COLORREF AdjustToneOfColor(const CDIB &dib, int contrast, int brightness, COLORREF c, double gamma)
{
    const ToneTable t = BuildToneTable(dib, contrast, brightness, gamma);
    // The table holds three runs of 256 entries: red from 0, green from 256, blue from 512. A
    // green value of 10 reads entry 266.
    return RGB(t[GetRValue(c)], t[256 + GetGValue(c)], t[512 + GetBValue(c)]);
}

bool GetLightnessHistogram(const CDIB &dib, int64_t counts[256])
{
    // Cleared ahead of the layout test, so a failed call leaves zeros.
    std::fill(counts, counts + 256, 0);
    DibLayout l;
    if (!GetDibLayout(dib.GetBits(), l))
        return false;
    const uint8_t *block = dib.GetBits().data();
    if (l.bitCount == 24) {
        PixelRows rows{const_cast<uint8_t *>(block) + l.bitsOffset, ptrdiff_t(l.rowBytes), l.width, l.height};
        CountLightness24(rows, counts);
    } else if (l.bitCount == 8) {
        // Lightness is worked out once per table entry. All 256 slots are filled because a pixel
        // byte can hold any index.
        const auto palette = DibPalette(block, l);
        int lightness[256];
        for (int i = 0; i < 256; ++i)
            lightness[i] = Lightness((palette[i] >> 16) & 0xFF, (palette[i] >> 8) & 0xFF, palette[i] & 0xFF);
        for (int y = 0; y < l.height; ++y) {
            const uint8_t *p = l.row(block, y);
            for (int x = 0; x < l.width; ++x)
                ++counts[lightness[p[x]]];
        }
    } else {
        counts[0] = int64_t(l.width) * l.height;
    }
    return true;
}

bool GaussianBlur(CDIB &dib, double s)
{
    PixelRows rows;
    if (!GetPixelRows24(dib, rows))
        return false;
    return GaussianBlur24(rows, s);
}

bool Mosaic(CDIB &dib, int block)
{
    PixelRows rows;
    if (block <= 1 || !GetPixelRows24(dib, rows))
        return false;
    Mosaic24(rows, block);
    return true;
}

MemBlock CreateWashedOutDib(const MemBlock &bits, int percent, bool darkenBright)
{
    DibLayout l;
    if (!GetDibLayout(bits, l) || l.bitCount != 24)
        return {};
    CDIB copy;
    MemBlock dup = DuplicateDibBits(bits);
    if (!dup || copy.Attach(dup) != IMG_OK)
        return {};
    // White is left out of the median, so a dark subject on a white ground does not count as
    // bright.
    const bool darken = darkenBright && MedianLightness(copy, true) > 128;
    PixelRows rows;
    GetPixelRows24(copy, rows);
    ApplyToneTable24(rows, UniformToneTable(WashOutTable(percent, darken)));
    return copy.Detach();
}

void FlattenMaskOverGrey(CDIB &dib)
{
    PixelRows rows;
    DibLayout ml;
    if (dib.GetMask().IsEmpty() || !GetPixelRows24(dib, rows) || !GetDibLayout(dib.GetMask().hBits, ml) ||
        ml.bitCount != 8)
        return;
    PixelRows mask{const_cast<uint8_t *>(dib.GetMask().hBits.data()) + ml.bitsOffset, ptrdiff_t(ml.rowBytes), ml.width,
                   ml.height};
    FlattenMaskOverGrey24(rows, mask);
}

MemBlock ResampleDibBits(const MemBlock &bits, int width, int height)
{
    DibLayout l;
    if (width < 1 || height < 1 || width > kMaxDibSide || height > kMaxDibSide || !GetDibLayout(bits, l))
        return {};
    BITMAPINFOHEADER h = l.header;
    h.biWidth = width;
    h.biHeight = height;
    const uint64_t rowBytes = DibRowBytes(l.bitCount, width);
    h.biSizeImage = uint32_t(rowBytes * uint64_t(height));
    const uint64_t size = uint64_t(l.bitsOffset) + rowBytes * uint64_t(height);
    if (size > MemBlock::kMaxBytes)
        return {};
    MemBlock out = MemBlock::Alloc(size_t(size));
    if (!out)
        return {};
    // Everything ahead of the pixels is copied, old header included, so the new header must be
    // written afterwards or the old size would come back.
    std::copy(bits.data(), bits.data() + l.bitsOffset, out.data());
    h.Write(out.data());
    PixelRows src{const_cast<uint8_t *>(bits.data()) + l.bitsOffset, ptrdiff_t(l.rowBytes), l.width, l.height};
    PixelRows dst{out.data() + l.bitsOffset, ptrdiff_t(rowBytes), width, height};
    ResamplePixels(src, dst, l.bitCount);
    return out;
}

void ResampleDibMask(const DIBMASK &mask, DIBMASK *out, int width, int height)
{
    // Emptied first, so every early return leaves no mask. For that reason out must not be the
    // mask being read.
    out->Clear();
    if (mask.IsEmpty() || mask.size == 0)
        return;
    MemBlock bits = ResampleDibBits(mask.hBits, width, height);
    DibLayout l;
    if (!bits || !GetDibLayout(bits, l))
        return;
    out->size = uint32_t(l.packedSize);
    out->width = width;
    out->height = height;
    out->hBits = std::move(bits);
}

bool Resize(CDIB &dib, int width, int height)
{
    DIBMASK mask;
    ResampleDibMask(dib.GetMask(), &mask, width, height);
    MemBlock bits = ResampleDibBits(dib.GetBits(), width, height);
    if (!bits)
        return false;
    // A mask that could not be resampled does not stop the resize; the picture is then attached
    // without one.
    return dib.Attach(bits, mask.IsEmpty() ? nullptr : &mask) == IMG_OK;
}
