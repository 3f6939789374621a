#pragma once
// Builders of packed DIBs and BMP files for the image tests.

#include "image/DIB.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace fixtures {

// A packed DIB of w x h at bitCount (1, 4, 8 or 24) with the given colour
// table; value(x, y), y from the top, is the colour index or 0xRRGGBB.
inline MemBlock MakeDib(int w, int h, int bitCount, const std::vector<uint32_t> &table,
                        const std::function<uint32_t(int, int)> &value)
{
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = uint16_t(bitCount);
    hdr.biClrUsed = bitCount == 24 ? uint32_t(table.size()) : 0;
    uint32_t colors = DibColorEntries(hdr);
    MemBlock b = MemBlock::Alloc(size_t(GetPackedDibSize(hdr)));
    hdr.Write(b.data());
    for (size_t i = 0; i < table.size() && i < colors; ++i) {
        uint8_t *e = b.data() + 40 + 4 * i;
        e[0] = uint8_t(table[i]);
        e[1] = uint8_t(table[i] >> 8);
        e[2] = uint8_t(table[i] >> 16);
    }
    DibLayout l;
    GetDibLayout(b, l);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *row = l.row(b.data(), y);
            uint32_t v = value(x, y);
            if (bitCount == 24) {
                row[3 * x] = uint8_t(v);
                row[3 * x + 1] = uint8_t(v >> 8);
                row[3 * x + 2] = uint8_t(v >> 16);
            } else {
                DibSetIndexAt(row, bitCount, x, int(v));
            }
        }
    return b;
}

// Colour (0xRRGGBB) of a picture's pixel, y from the top.
inline uint32_t Rgb(const CDIB &dib, int x, int y)
{
    COLORREF c = dib.GetPixelColor(x, y);
    return uint32_t(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
}

inline void Le16(QByteArray &a, uint32_t v)
{
    a.append(char(v & 0xFF));
    a.append(char((v >> 8) & 0xFF));
}
inline void Le32(QByteArray &a, uint32_t v)
{
    Le16(a, v & 0xFFFF);
    Le16(a, v >> 16);
}

// A BMP file: file header, 40-byte info header and then `rest` (table,
// masks, pixels). bitsOffset 0 means "right after the header and table".
struct BmpSpec {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
    uint32_t headerSize = 40;
    QByteArray table;                 // colour table or bit-field masks, as stored
    QByteArray pixels;                // as stored
    uint32_t bitsOffset = 0xFFFFFFFF; // default: after the table
    QByteArray type = "BM";
};

inline QByteArray MakeBmp(const BmpSpec &s)
{
    QByteArray header;
    if (s.headerSize == 12) {
        Le32(header, 12);
        Le16(header, uint32_t(s.width));
        Le16(header, uint32_t(s.height));
        Le16(header, 1);
        Le16(header, s.bitCount);
    } else {
        Le32(header, s.headerSize);
        Le32(header, uint32_t(s.width));
        Le32(header, uint32_t(s.height));
        Le16(header, 1);
        Le16(header, s.bitCount);
        Le32(header, s.compression);
        Le32(header, uint32_t(s.pixels.size()));
        Le32(header, 2835);
        Le32(header, 2835);
        Le32(header, s.clrUsed);
        Le32(header, 0);
        while (header.size() < int(s.headerSize))
            header.append('\0');
    }
    QByteArray out = s.type.left(2);
    uint32_t offset = s.bitsOffset == 0xFFFFFFFF ? uint32_t(14 + header.size() + s.table.size()) : s.bitsOffset;
    Le32(out, uint32_t(14 + header.size() + s.table.size() + s.pixels.size()));
    Le32(out, 0);
    Le32(out, offset);
    return out + header + s.table + s.pixels;
}

inline QByteArray Table(const std::vector<uint32_t> &colours, int entryBytes = 4)
{
    QByteArray t;
    for (uint32_t c : colours) {
        t.append(char(c & 0xFF));
        t.append(char((c >> 8) & 0xFF));
        t.append(char((c >> 16) & 0xFF));
        if (entryBytes == 4)
            t.append('\0');
    }
    return t;
}

inline QByteArray Bytes(std::initializer_list<int> v)
{
    QByteArray a;
    for (int b : v)
        a.append(char(b));
    return a;
}

} // namespace fixtures
