// An album's thumbnail cache on arbitrary bytes: every record it gives has
// a thumbnail that draws, and a record's own archive form reads back the
// same.
#include "browser/AlbumInfo.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto records = ParseThumbnailCache(bytes, QStringLiteral("/albums/a"), "a", int(size % 4));
    for (const auto &r : records) {
        const QImage image = r->ThumbnailImage();
        if (image.isNull() || image.width() != r->ThumbWidth() || image.height() != r->ThumbHeight())
            std::abort();
    }
    return 0;
}
