#pragma once
// Builders of small 16-bit and enhanced metafiles, record by record, for the
// tests, the fuzz seeds and the part gallery.

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace mfbytes {

inline void Put16(std::vector<uint8_t> &b, int v)
{
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t((v >> 8) & 0xFF));
}
inline void Put32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t((v >> (8 * i)) & 0xFF));
}

// The 40-byte header of a packed bitmap (height as given: positive is
// bottom-up) without colour table.
inline std::vector<uint8_t> DibHeader(int w, int height, int bits, uint32_t imageBytes)
{
    std::vector<uint8_t> b;
    Put32(b, 40);
    Put32(b, uint32_t(w));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, 0);
    Put32(b, imageBytes);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    return b;
}

// A packed 24-bit bitmap w pixels wide whose header says height; its rows,
// in the order they are stored, each of one colour (0xBBGGRR).
inline std::vector<uint8_t> DibRows24(int w, int height, const std::vector<uint32_t> &rows)
{
    const int row = (w * 3 + 3) & ~3;
    std::vector<uint8_t> b = DibHeader(w, height, 24, uint32_t(row * int(rows.size())));
    for (uint32_t color : rows)
        for (int x = 0; x < row; ++x)
            b.push_back(x < w * 3 ? uint8_t(color >> (8 * (x % 3 == 0 ? 2 : x % 3 == 1 ? 1 : 0))) : 0);
    return b;
}

// A packed 24-bit bitmap of w x h pixels of one colour (0xBBGGRR).
inline std::vector<uint8_t> Dib24(int w, int h, uint32_t color)
{
    return DibRows24(w, h, std::vector<uint32_t>(size_t(h), color));
}

// A packed 32-bit top-down bitmap of w x h pixels given row by row as
// 0xAARRGGBB (premultiplied where the alpha counts).
inline std::vector<uint8_t> Dib32(int w, int h, const std::vector<uint32_t> &argb)
{
    std::vector<uint8_t> b = DibHeader(w, -h, 32, uint32_t(w * h * 4));
    for (uint32_t v : argb)
        Put32(b, v);
    return b;
}

// A 16-bit metafile. Parameters are given in file order (the last argument
// of the drawing call first).
struct Wmf {
    std::vector<uint8_t> records;
    uint16_t objects = 0;
    uint32_t largest = 3;

    Wmf &Rec(uint16_t function, std::initializer_list<int> words, const std::vector<uint8_t> &tail = {})
    {
        std::vector<uint8_t> params;
        for (int w : words)
            Put16(params, w);
        params.insert(params.end(), tail.begin(), tail.end());
        if (params.size() % 2)
            params.push_back(0);
        const uint32_t size = uint32_t(3 + params.size() / 2);
        largest = std::max(largest, size);
        Put32(records, size);
        Put16(records, function);
        records.insert(records.end(), params.begin(), params.end());
        return *this;
    }
    // A record with a size field of our choosing (damaged files).
    Wmf &Raw(uint32_t sizeWords, uint16_t function, std::initializer_list<int> words)
    {
        Put32(records, sizeWords);
        Put16(records, function);
        for (int w : words)
            Put16(records, w);
        return *this;
    }
    Wmf &Window(int x, int y, int w, int h) { return Rec(0x020B, {y, x}).Rec(0x020C, {h, w}); }
    Wmf &Pen(int style, int width, uint32_t color)
    {
        return Rec(0x02FA, {style, width, 0, int(color & 0xFFFF), int(color >> 16)});
    }
    Wmf &Brush(int style, uint32_t color, int hatch = 0)
    {
        return Rec(0x02FC, {style, int(color & 0xFFFF), int(color >> 16), hatch});
    }
    Wmf &Font(int height, const char *face, int charset = 128)
    {
        std::vector<uint8_t> tail = {0, 0, 0, uint8_t(charset), 0, 0, 0, 0};
        tail.insert(tail.end(), face, face + std::strlen(face));
        tail.push_back(0);
        return Rec(0x02FB, {height, 0, 0, 0, 400}, tail);
    }
    Wmf &Select(int index) { return Rec(0x012D, {index}); }
    Wmf &Delete(int index) { return Rec(0x01F0, {index}); }
    Wmf &MoveTo(int x, int y) { return Rec(0x0214, {y, x}); }
    Wmf &LineTo(int x, int y) { return Rec(0x0213, {y, x}); }
    Wmf &Poly(uint16_t function, std::initializer_list<std::pair<int, int>> pts)
    {
        std::vector<uint8_t> tail;
        for (auto [x, y] : pts) {
            Put16(tail, x);
            Put16(tail, y);
        }
        return Rec(function, {int(pts.size())}, tail);
    }
    Wmf &Polygon(std::initializer_list<std::pair<int, int>> pts) { return Poly(0x0324, pts); }
    Wmf &Polyline(std::initializer_list<std::pair<int, int>> pts) { return Poly(0x0325, pts); }
    Wmf &Text(int x, int y, const std::string &s)
    {
        std::vector<uint8_t> tail(s.begin(), s.end());
        if (tail.size() % 2)
            tail.push_back(0);
        Put16(tail, y);
        Put16(tail, x);
        return Rec(0x0521, {int(s.size())}, tail);
    }
    Wmf &ClipRect(int l, int t, int r, int b) { return Rec(0x0416, {b, r, t, l}); }
    // StretchDIBits of a whole picture of w x h into (x, y, dw, dh).
    Wmf &StretchDib(int x, int y, int dw, int dh, int w, int h, uint32_t color)
    {
        return Rec(0x0F43, {0x0020, 0x00CC, 0, h, w, 0, 0, dh, dw, y, x}, Dib24(w, h, color));
    }

    // The file: a placeable header when upi is non-zero, the metafile header,
    // the records and the end record.
    std::vector<uint8_t> Bytes(int upi = 0, int l = 0, int t = 0, int r = 0, int b = 0) const
    {
        std::vector<uint8_t> out;
        if (upi) {
            Put32(out, 0x9AC6CDD7u);
            Put16(out, 0);
            Put16(out, l);
            Put16(out, t);
            Put16(out, r);
            Put16(out, b);
            Put16(out, upi);
            Put32(out, 0);
            Put16(out, 0); // checksum (not checked)
        }
        const uint32_t words = uint32_t(9 + records.size() / 2 + 3);
        Put16(out, 1);
        Put16(out, 9);
        Put16(out, 0x300);
        Put32(out, words);
        Put16(out, objects);
        Put32(out, largest);
        Put16(out, 0);
        out.insert(out.end(), records.begin(), records.end());
        Put32(out, 3);
        Put16(out, 0);
        return out;
    }
};

// An enhanced metafile with a 108-byte header. The reference device is
// 1000 x 1000 pixels on 100 x 100 mm (10 pixels per millimetre).
struct Emf {
    std::vector<uint8_t> records;
    int count = 1;
    uint16_t handles = 1;

    Emf &Rec(uint32_t type, std::initializer_list<uint32_t> values, const std::vector<uint8_t> &tail = {})
    {
        std::vector<uint8_t> body;
        for (uint32_t v : values)
            Put32(body, v);
        body.insert(body.end(), tail.begin(), tail.end());
        while (body.size() % 4)
            body.push_back(0);
        Put32(records, type);
        Put32(records, uint32_t(8 + body.size()));
        records.insert(records.end(), body.begin(), body.end());
        ++count;
        return *this;
    }
    // A record with a size field of our choosing.
    Emf &Raw(uint32_t type, uint32_t size, std::initializer_list<uint32_t> values)
    {
        Put32(records, type);
        Put32(records, size);
        for (uint32_t v : values)
            Put32(records, v);
        ++count;
        return *this;
    }
    static uint32_t I(int v) { return uint32_t(v); }
    Emf &Pen(uint32_t ih, uint32_t style, int width, uint32_t color) { return Rec(38, {ih, style, I(width), 0, color}); }
    Emf &Brush(uint32_t ih, uint32_t style, uint32_t color, uint32_t hatch = 0)
    {
        return Rec(39, {ih, style, color, hatch});
    }
    Emf &Select(uint32_t ih) { return Rec(37, {ih}); }
    Emf &Points(uint32_t type, std::initializer_list<std::pair<int, int>> pts)
    {
        std::vector<uint8_t> tail;
        for (auto [x, y] : pts) {
            Put32(tail, I(x));
            Put32(tail, I(y));
        }
        return Rec(type, {0, 0, 0, 0, uint32_t(pts.size())}, tail);
    }
    Emf &Polygon(std::initializer_list<std::pair<int, int>> pts) { return Points(3, pts); }
    Emf &PolyBezier(std::initializer_list<std::pair<int, int>> pts) { return Points(2, pts); }
    Emf &Font(uint32_t ih, int height, const QString &face, int charset = 128)
    {
        std::vector<uint8_t> tail = {0, 0, 0, uint8_t(charset), 0, 0, 0, 0};
        for (int i = 0; i < 32; ++i)
            Put16(tail, i < face.size() ? face[i].unicode() : 0);
        return Rec(82, {ih, I(height), 0, 0, 0, 400}, tail);
    }
    Emf &TextW(int x, int y, const QString &s)
    {
        std::vector<uint8_t> tail;
        for (QChar c : s)
            Put16(tail, c.unicode());
        return Rec(84, {0, 0, 0, 0, 1, 0, 0, I(x), I(y), uint32_t(s.size()), 76, 0, 0, 0, 0, 0, 0}, tail);
    }
    Emf &TextA(int x, int y, const std::string &s)
    {
        return Rec(83, {0, 0, 0, 0, 1, 0, 0, I(x), I(y), uint32_t(s.size()), 76, 0, 0, 0, 0, 0, 0},
                   std::vector<uint8_t>(s.begin(), s.end()));
    }
    // AlphaBlend of the whole of a packed bitmap with a 40-byte header (and
    // no colour table) into (x, y, w, h); blend is the BLENDFUNCTION word.
    Emf &AlphaBlend(int x, int y, int w, int h, uint32_t blend, const std::vector<uint8_t> &dib)
    {
        const int dw = int(Le32At(dib, 4)), dh = std::abs(int(Le32At(dib, 8)));
        return Rec(114,
                   {0, 0, 0, 0, I(x), I(y), I(w), I(h), blend, 0, 0, 0x3F800000u, 0, 0, 0x3F800000u, 0, 0, 0, 0,
                    108, 40, 148, uint32_t(dib.size() - 40), I(dw), I(dh)},
                   dib);
    }
    // SetDIBitsToDevice of the source rectangle (xs, ys, cx, cy) at (x, y);
    // the bitmap holds the rows start..start+scans-1.
    Emf &SetDibits(int x, int y, int xs, int ys, int cx, int cy, uint32_t start, uint32_t scans,
                   const std::vector<uint8_t> &dib)
    {
        return Rec(80,
                   {0, 0, 0, 0, I(x), I(y), I(xs), I(ys), I(cx), I(cy), 76, 40, 116, uint32_t(dib.size() - 40), 0,
                    start, scans},
                   dib);
    }
    // ExtSelectClipRgn of the rectangles {left, top, right, bottom} (mode 5:
    // RGN_COPY).
    Emf &ClipRegion(const std::vector<std::array<int, 4>> &rects, uint32_t mode = 5)
    {
        std::vector<uint8_t> rgn;
        for (uint32_t v : {32u, 1u, uint32_t(rects.size()), uint32_t(rects.size() * 16), 0u, 0u, 0u, 0u})
            Put32(rgn, v);
        for (const auto &r : rects)
            for (int v : r)
                Put32(rgn, uint32_t(v));
        return Rec(75, {uint32_t(rgn.size()), mode}, rgn);
    }
    static uint32_t Le32At(const std::vector<uint8_t> &b, size_t at)
    {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    }
    Emf &ClipRect(int l, int t, int r, int b) { return Rec(30, {I(l), I(t), I(r), I(b)}); }
    Emf &StretchDib(int x, int y, int dw, int dh, int w, int h, uint32_t color)
    {
        const auto dib = Dib24(w, h, color);
        return Rec(81,
                   {0, 0, 0, 0, I(x), I(y), 0, 0, I(w), I(h), 80, 40, 120, uint32_t(dib.size() - 40), 0, 0x00CC0020,
                    I(dw), I(dh)},
                   dib);
    }

    // frame in 0.01 mm.
    std::vector<uint8_t> Bytes(int fl, int ft, int fr, int fb) const
    {
        std::vector<uint8_t> out;
        const uint32_t total = uint32_t(108 + records.size() + 20);
        Put32(out, 1);
        Put32(out, 108);
        for (int v : {fl / 10, ft / 10, fr / 10, fb / 10, fl, ft, fr, fb})
            Put32(out, uint32_t(v));
        Put32(out, 0x464D4520u);
        Put32(out, 0x10000);
        Put32(out, total);
        Put32(out, uint32_t(count + 1));
        Put16(out, handles);
        Put16(out, 0);
        for (uint32_t v : {0u, 0u, 0u, 1000u, 1000u, 100u, 100u, 0u, 0u, 0u, 100000u, 100000u})
            Put32(out, v);
        out.insert(out.end(), records.begin(), records.end());
        for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
            Put32(out, v);
        return out;
    }
};

} // namespace mfbytes
