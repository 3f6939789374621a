/*
 * Builds and copies the packed bitmaps that hold an off-screen picture and its opacity mask, and
 * sizes the bands a large rendering is cut into. CreateFromBitmap, CreateBlank and CopyDibRect
 * make fresh blocks, while PasteBand writes into existing ones. A new block's header must be
 * written before GetDibLayout is asked where its rows lie; DibLayout::row then takes rows counted
 * from the top, although storage runs bottom first.
 */
#include "foundation/Screen.h"

#include <QImage>

#include <algorithm>
#include <cstring>

int ScreenBandCount(int width, int height, int bytesPerPixel)
{
    // Multiplied in 64 bits, since a large picture's byte count overflows an int; negative sizes
    // count as 0.
    int64_t bytes = int64_t(std::max(width, 0)) * int64_t(std::max(height, 0)) * int64_t(std::max(bytesPerPixel, 0));
    // 4000 x 4000 at 3 bytes is 48,000,000 bytes, about 9.2 bands, and gives 10. An exact multiple
    // gets one band more than it fills.
    return int(bytes / kScreenBandBytes) + 1;
}

int ScreenBandHeight(int height, int bands)
{
    // Rounds up: 1000 rows in 3 bands give 334, leaving 332 for the last, while an even 1000 / 4
    // stays at 250.
    return int(double(height) / double(std::max(bands, 1)) + 0.99999);
}

double IntPower(double x, int n)
{
    bool invert = n < 0;
    // Work in unsigned so that the most negative n has a magnitude.
    unsigned e = invert ? 0u - unsigned(n) : unsigned(n);
    // Squares x once per binary digit of the exponent and multiplies in the powers whose digit is
    // set: for n = 5, binary 101, these are x and x^4.
    double result = 1.0;
    while (e) {
        if (e & 1u)
            result *= x;
        x *= x;
        e >>= 1;
    }
    return invert ? 1.0 / result : result;
}

CScreen::~CScreen()
{
    m_mask.reset();
    m_image.reset();
}

CMemory *CScreen::CreateFromBitmap(int depth, const QImage &bitmap)
{
    int bits = depth >= 9 ? 24 : depth >= 5 ? 8 : depth >= 2 ? 4 : 1;
    int w = bitmap.width();
    int h = bitmap.height();
    if (bitmap.isNull() || w <= 0 || h <= 0 || w > kMaxDibSide || h > kMaxDibSide) {
        // An earlier picture is dropped on failure too, so Image() does not go on showing it.
        m_image.reset();
        return nullptr;
    }
    uint32_t colors = bits == 24 ? 0 : uint32_t(IntPower(2, bits));
    uint64_t rowBytes = DibRowBytes(bits, w);
    uint64_t total = kDibHeaderSize + 4 * uint64_t(colors) + rowBytes * uint64_t(h);
    auto mem = CreateMemoryBlock(total > MemBlock::kMaxBytes ? 0 : size_t(total));
    if (mem->IsNull()) {
        m_image.reset();
        return nullptr;
    }
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = uint16_t(bits);
    hdr.biSizeImage = uint32_t(rowBytes * uint64_t(h));
    uint8_t *p = mem->GetData();
    hdr.Write(p);
    DibLayout l;
    GetDibLayout(mem->Block(), l);
    if (bits == 24) {
        // Qt's blue-green-red rows are the bitmap's rows byte for byte.
        const QImage src = bitmap.convertToFormat(QImage::Format_BGR888);
        // Row by row, because the two images may pad their rows differently and the block stores
        // them bottom first.
        for (int y = 0; y < h; ++y)
            std::memcpy(l.row(p, y), src.constScanLine(y), size_t(w) * 3);
    } else {
        QList<QRgb> table;
        if (bits == 1) {
            table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        } else if (bits == 4) {
            // The sixteen colours of the standard display palette.
            table = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                     qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                     qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                     qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
        } else {
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b)
                        table.append(qRgb(r * 51, g * 51, b * 51));
            for (int i = 0; table.size() < 256; ++i)
                table.append(qRgb(i * 8 + 4, i * 8 + 4, i * 8 + 4));
        }
        // Qt gives one index byte per pixel whatever the table's size; DibSetIndexAt below packs
        // the indices to the block's depth.
        QImage src = bitmap.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
        for (int i = 0; i < int(colors); ++i) {
            QRgb c = i < table.size() ? table[i] : 0;
            uint8_t *e = p + kDibHeaderSize + 4 * i;
            e[0] = uint8_t(qBlue(c));
            e[1] = uint8_t(qGreen(c));
            e[2] = uint8_t(qRed(c));
        }
        for (int y = 0; y < h; ++y) {
            const uchar *s = src.constScanLine(y);
            uint8_t *d = l.row(p, y);
            for (int x = 0; x < w; ++x)
                DibSetIndexAt(d, bits, x, s[x]);
        }
    }
    // The screen keeps ownership: the returned pointer is good only until the picture is next
    // replaced.
    m_image = std::move(mem);
    return m_image.get();
}

bool CScreen::CreateBlank(IntSize size, bool withMask)
{
    m_image = std::make_unique<CMemory>(CreateBlank24BitBits(size.cx, size.cy));
    if (withMask)
        m_mask = std::make_unique<CMemory>(CreateGrayMaskBits(size.cx, size.cy, false));
    if (m_image->IsNull() || (withMask && m_mask->IsNull())) {
        m_image.reset();
        m_mask.reset();
        return false;
    }
    return true;
}

namespace {

// Copies a band's rows into a taller block of the same width and depth,
// starting at row rowOffset from the top.
bool PasteRows(const CMemory &band, CMemory &target, int rowOffset)
{
    DibLayout b, t;
    if (!GetDibLayout(band.Block(), b) || !GetDibLayout(target.Block(), t))
        return false;
    // A band of 30 rows fits a target of 100 at offsets 0 to 70; a band taller than the target
    // makes the limit negative and is refused.
    if (b.width != t.width || b.bitCount != t.bitCount || rowOffset < 0 || rowOffset > t.height - b.height)
        return false;
    // Rows are stored bottom first: the band's bottom row lands at the
    // target's row (rowOffset + band height - 1) from the top.
    std::memcpy(t.row(target.GetData(), rowOffset + b.height - 1), b.row(band.GetData(), b.height - 1),
                size_t(b.height) * b.rowBytes);
    return true;
}

} // namespace

bool CScreen::PasteBand(const CScreen &band, int rowOffset)
{
    if (!m_image || !band.m_image || !PasteRows(*band.m_image, *m_image, rowOffset))
        return false;
    // The answer speaks for the picture alone; masks that do not fit together are left as they
    // are.
    if (m_mask && band.m_mask)
        PasteRows(*band.m_mask, *m_mask, rowOffset);
    return true;
}

std::unique_ptr<CMemory> CScreen::CopyDibRect(int x, int y, int width, int height, const CMemory *source) const
{
    if (!source)
        source = m_image.get();
    DibLayout s;
    if (!source || !GetDibLayout(source->Block(), s) || (s.bitCount != 8 && s.bitCount != 24))
        return nullptr;
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide)
        return nullptr;
    uint64_t rowBytes = DibRowBytes(s.bitCount, width);
    uint64_t total = s.bitsOffset + rowBytes * uint64_t(height);
    if (total > MemBlock::kMaxBytes)
        return nullptr;
    auto out = CreateMemoryBlock(size_t(total));
    if (out->IsNull())
        return nullptr;
    uint8_t *p = out->GetData();
    BITMAPINFOHEADER h = s.header;
    h.biWidth = width;
    h.biHeight = height;
    h.biSizeImage = uint32_t(rowBytes * uint64_t(height));
    h.Write(p);
    // Carries over what lies between header and pixels, such as the colour table of an 8-bit
    // block.
    std::memcpy(p + kDibHeaderSize, source->GetData() + kDibHeaderSize, s.bitsOffset - kDibHeaderSize);
    DibLayout d;
    GetDibLayout(out->Block(), d);
    int bpp = s.bitCount / 8;
    int x0 = std::max(x, 0);
    // Clips the columns to the source: x = -10 and width 50 on a source 30 wide copy columns 0 to
    // 29 to output column 10 onward.
    int x1 = int(std::min<int64_t>(int64_t(x) + width, s.width));
    if (x1 > x0) {
        for (int row = 0; row < height; ++row) {
            int64_t sy = int64_t(y) + row;
            if (sy < 0 || sy >= s.height)
                continue;
            std::memcpy(d.row(p, row) + size_t(x0 - x) * bpp, s.row(source->GetData(), int(sy)) + size_t(x0) * bpp,
                        size_t(x1 - x0) * bpp);
        }
    }
    return out;
}

bool CScreen::CopyRectTo(CScreen &target, int x, int y, int width, int height) const
{
    // A copy that fails leaves target without that block, which the answer below reports.
    if (m_image)
        target.m_image = CopyDibRect(x, y, width, height, m_image.get());
    if (m_mask)
        target.m_mask = CopyDibRect(x, y, width, height, m_mask.get());
    return target.m_image && target.m_mask;
}

bool CScreen::CopyFrom(const CScreen &source)
{
    // source must be another screen, because this picture is replaced before source is read. A
    // block missing in source ends up here as a default-constructed CMemory, not a null pointer.
    m_image = std::make_unique<CMemory>();
    if (source.m_image && !source.m_image->IsNull() && !CopyMemoryBlock(*source.m_image, *m_image))
        return false;
    m_mask = std::make_unique<CMemory>();
    if (source.m_mask && !source.m_mask->IsNull() && !CopyMemoryBlock(*source.m_mask, *m_mask))
        return false;
    return true;
}
