// The Photo CD pack reader on arbitrary bytes: open, list the sizes, decode
// each stored size the bytes reach in every colour format, and check that a
// decoded picture has the size its code names.
#include "platform/photocd/PhotoCd.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace photocd;
    PhotoCdImage image;
    if (image.OpenData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))) != PCD_OK)
        return 0;
    unsigned mask = 0;
    if (image.Resolutions(mask) != PCD_OK)
        std::abort();
    for (int r = PCD_BASE16; r <= PCD_BASE; ++r) {
        for (int format : {PCD_FORMAT_RGB, PCD_FORMAT_GREY, PCD_FORMAT_PALETTE}) {
            if (image.SetResolution(r) != PCD_OK || image.SetFormat(format) != PCD_OK)
                std::abort();
            QImage out;
            const int rc = image.Decode(out);
            if (rc != PCD_OK) {
                if (!out.isNull())
                    std::abort();
                continue;
            }
            QSize expected = PlaneSize(r);
            if (image.Rotation() & 1)
                expected.transpose();
            if (out.size() != expected)
                std::abort();
        }
    }
    return 0;
}
