#pragma once
// A Photo CD image pack made in the test: the "PCD_IPI" signature, the
// attribute byte (rotation, largest size) and the three base planes, each
// filled with the luma and chroma bytes a function gives per pixel (x, y in
// the stored, landscape plane). `upTo` leaves out the planes after that size
// (the file ends after it), as a truncated pack does.
#include "platform/photocd/PhotoCd.h"

#include <QByteArray>

#include <array>
#include <functional>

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

} // namespace testpcd
