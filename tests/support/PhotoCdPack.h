#pragma once
// A Photo CD image pack made in the test: the "PCD_IPI" signature, the
// attribute byte (rotation, largest size) and the three base planes, each
// filled with the luma and chroma bytes a function gives per pixel (x, y in
// the stored, landscape plane). `upTo` leaves out the planes after that size
// (the file ends after it), as a truncated pack does. `AddFourBaseLayer`
// appends the Huffman-coded luma differences of 1536 x 1024.
#include "platform/photocd/PhotoCd.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace testpcd {

using Ycc = std::array<uint8_t, 3>; // luma, chroma 1, chroma 2
using YccFn = std::function<Ycc(int resolution, int x, int y)>;

inline QByteArray MakePack(const YccFn &pixel, int rotation = 0, int largest = 0, int upTo = photocd::PCD_BASE)
{
    using namespace photocd;
    const qint64 offsets[] = {0, kBase16Offset, kBase4Offset, kBaseOffset};
    const qint64 end = offsets[upTo] + PlaneBytes(upTo);
    QByteArray pack(qsizetype(end), '\0');
    std::fill(pack.begin(), pack.begin() + kSignatureOffset, char(0xFF));
    pack.replace(kSignatureOffset, 7, "PCD_IPI");
    pack[kAttributesOffset] = char((rotation & 3) | ((largest & 3) << 2));
    for (int r = PCD_BASE16; r <= upTo; ++r) {
        const int w = PlaneSize(r).width(), h = PlaneSize(r).height();
        auto *out = reinterpret_cast<uint8_t *>(pack.data()) + offsets[r];
        for (int pair = 0; pair < h / 2; ++pair) {
            uint8_t *block = out + qint64(pair) * w * 3;
            for (int x = 0; x < w; ++x) {
                block[x] = pixel(r, x, pair * 2)[0];
                block[w + x] = pixel(r, x, pair * 2 + 1)[0];
            }
            // The chroma of each 2 x 2 cell is taken from its top left pixel.
            for (int cx = 0; cx < w / 2; ++cx) {
                const Ycc c = pixel(r, cx * 2, pair * 2);
                block[2 * w + cx] = c[1];
                block[2 * w + w / 2 + cx] = c[2];
            }
        }
    }
    return pack;
}

// One entry of a layer's code table: the code's length and bits (from the
// top of 16) and the luma difference it stands for.
struct Code {
    int length;
    uint16_t bits;
    int delta;
};

// Difference 0 as the single bit 0; 31 others as 1 and a 5-bit index.
inline std::vector<Code> StandardCodes()
{
    static const int others[] = {1,   -1,  2,   -2,  3,   -3,  4,  -4, 6,  -6, 8,  -8,   12,  -12,  16,  -16,
                                 24,  -24, 32,  -32, 48,  -48, 64, -64, 80, -80, 96, -96, 112, -112, 127};
    std::vector<Code> codes{{1, 0x0000, 0}};
    for (int i = 0; i < 31; ++i)
        codes.push_back({6, uint16_t((0x20 | i) << 10), others[i]});
    return codes;
}

struct Layer {
    std::function<int(int x, int y)> delta = [](int, int) { return 0; };
    std::vector<Code> table = StandardCodes(); // written as the pack's table
    std::vector<Code> codes = StandardCodes(); // used for the lines
    std::vector<int> lines;                    // the line numbers in order; empty: 0 to 1023
    bool alignLines = true;                    // each line start on a byte
    bool endMark = false;                      // a line start numbered 1024 after the lines
};

class BitWriter
{
public:
    void Put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_used == 0)
                m_bytes.append('\0');
            if ((value >> i) & 1)
                m_bytes.back() = char(uint8_t(m_bytes.back()) | (0x80 >> m_used));
            m_used = (m_used + 1) & 7;
        }
    }
    void Align() { m_used = 0; }
    const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_used = 0;
};

// The code table at sector 388, then the coded lines from sector 389.
inline QByteArray AddFourBaseLayer(QByteArray pack, const Layer &layer)
{
    using namespace photocd;
    pack.resize(qsizetype(kFourBaseLayerOffset), '\0');
    QByteArray table(1, char(layer.table.size() - 1));
    for (const Code &c : layer.table) {
        table.append(char(c.length - 1));
        table.append(char(c.bits >> 8));
        table.append(char(c.bits & 0xFF));
        table.append(char(int8_t(c.delta)));
    }
    table.resize(qsizetype(kSectorSize), '\0');
    pack.append(table);

    std::vector<int> lines = layer.lines;
    if (lines.empty())
        for (int y = 0; y < 1024; ++y)
            lines.push_back(y);
    BitWriter out;
    auto start = [&](int line) {
        if (layer.alignLines)
            out.Align();
        out.Put(kLayerSync, 24);
        out.Put(uint32_t(line) << 1, 16);
    };
    std::array<const Code *, 256> byDelta{};
    for (const Code &c : layer.codes)
        byDelta[size_t(c.delta + 128)] = &c;
    for (int y : lines) {
        start(y);
        for (int x = 0; x < 1536; ++x) {
            const int d = layer.delta(x, y);
            const Code *code = d >= -128 && d < 128 ? byDelta[size_t(d + 128)] : nullptr;
            if (!code)
                throw std::logic_error("no code for that difference");
            out.Put(code->bits >> (16 - code->length), code->length);
        }
    }
    if (layer.endMark)
        start(1024);
    pack.append(out.Bytes());
    return pack;
}

} // namespace testpcd
