// The album index on arbitrary bytes behind a valid header: every album of
// pictures can be found again by its path.
#include "browser/AlbumInfo.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const AlbumIndexKind kind = size && (data[0] & 1) ? AlbumIndexKind::Stamp : AlbumIndexKind::Album;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto albums = ParseAlbumIndex(AlbumIndexHeader(kind) + "\n" + body, kind, QStringLiteral("/m"));
    for (const auto &a : albums) {
        if (FindAlbumByPath(albums, a->name) == nullptr)
            std::abort();
        for (const auto &c : a->children)
            if (c->AlbumFolder().isEmpty() != !c->children.empty())
                std::abort();
    }
    return 0;
}
