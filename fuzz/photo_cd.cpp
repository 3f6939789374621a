// The Photo CD pack reader on arbitrary bytes: open, list the sizes, decode
// each stored size the bytes reach in every colour format, and check that a
// decoded picture has the size its code names.
//
// An input that begins with 'L' is the rest of a pack from its 4Base layer on
// (code table, coded lines), put after a fixed pack whose header says it
// holds that layer: a whole pack with its layer is over 800 KB of plain planes
// before the layer, where most mutations would land to no use.
#include "platform/photocd/PhotoCd.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace photocd;

// Header and the three base planes of a pack holding 4Base, with a little
// detail in its planes so that the enlargement has something to work on.
QByteArray FixedPackBeforeTheLayer()
{
    QByteArray pack(qsizetype(kFourBaseLayerOffset), '\0');
    std::fill(pack.begin(), pack.begin() + kSignatureOffset, char(0xFF));
    pack.replace(kSignatureOffset, 7, "PCD_IPI");
    pack[kAttributesOffset] = char(1 << 2);
    for (qint64 i = kBase16Offset; i < kBaseOffset + PlaneBytes(PCD_BASE); ++i)
        pack[qsizetype(i)] = char((i * 7) >> 4);
    return pack;
}

QSize Upright(const PhotoCdImage &image, int resolution)
{
    QSize size = PlaneSize(resolution);
    if (image.Rotation() & 1)
        size.transpose();
    return size;
}

void DecodeAndCheck(PhotoCdImage &image, int resolution, int format)
{
    if (image.SetResolution(resolution) != PCD_OK || image.SetFormat(format) != PCD_OK)
        std::abort();
    QImage out;
    const int rc = image.Decode(out);
    if (rc != PCD_OK) {
        if (!out.isNull())
            std::abort();
        return;
    }
    if (out.size() != Upright(image, resolution))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const bool layerOnly = size > 0 && data[0] == 'L';
    QByteArray bytes;
    if (layerOnly) {
        static const QByteArray before = FixedPackBeforeTheLayer();
        bytes = before;
        bytes.append(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    } else {
        bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    PhotoCdImage image;
    if (image.OpenData(bytes) != PCD_OK)
        return 0;
    unsigned mask = 0;
    if (image.Resolutions(mask) != PCD_OK)
        std::abort();
    if (layerOnly) {
        if (!(mask & (1u << PCD_4BASE)))
            std::abort();
        DecodeAndCheck(image, PCD_4BASE, PCD_FORMAT_RGB);
        return 0;
    }
    for (int r = PCD_BASE16; r <= PCD_BASE; ++r)
        for (int format : {PCD_FORMAT_RGB, PCD_FORMAT_GREY, PCD_FORMAT_PALETTE})
            DecodeAndCheck(image, r, format);
    if (mask & (1u << PCD_4BASE))
        DecodeAndCheck(image, PCD_4BASE, PCD_FORMAT_RGB);
    return 0;
}
