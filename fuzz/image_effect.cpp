// The image adjustment record on arbitrary bytes: the first byte chooses the
// stored form (the image part's schema), the rest is the record as a file
// holds it. Whatever loads must adjust a small picture without reading past
// it and in bounded time, whatever the stored parameters say.
#include "image/DibAdjust.h"
#include "image/DibEffects.h"
#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

namespace {

CDIB *Picture()
{
    static CDIB *dib = [] {
        auto *d = new CDIB;
        MemBlock bits = CreateBlank24BitBits(23, 17);
        d->Attach(bits);
        PixelRows rows;
        GetPixelRows24(*d, rows);
        for (int y = 0; y < rows.height; ++y)
            for (int x = 0; x < 3 * rows.width; ++x)
                rows.row(y)[x] = uint8_t(x * 7 + y * 13);
        return d;
    }();
    return dib;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t schema = data[0] % 12;
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    IMAGEEFFECT effect;
    try {
        Archive ar(&in, Archive::Load);
        LoadImageEffect(ar, effect, schema);
    } catch (const ArchiveException &) {
        return 0;
    }
    UpgradeImageEffect(effect, schema);
    ApplyImageEffects(Picture(), &effect, 1);
    return 0;
}
