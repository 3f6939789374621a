// The favourites file and the folder list files on arbitrary bytes (the
// first byte picks which): what is read stays within the memory the reader
// promises, is drawn, and survives its own round trip unchanged.
#include "browser/FolderThumbnails.h"
#include "browser/Favorites.h"
#include "browser/RecordFiles.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool folderList = data[0] & 1;
    const RuntimeClass *cls = folderList ? RUNTIME_CLASS(CNewAlbumObj) : RUNTIME_CLASS(CAlbumObj);
    // A folder list file of a folder of 64 pictures, or a favourites file.
    const RecordBudget budget =
        folderList ? FolderListBudget(64) : RecordBudget{FavoriteList::kMaxFavorites, FavoriteList::kMaxFavoritesBytes};
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    AlbumRecords records;
    if (ParseRecordArray(bytes, cls, budget, records) != RecordFileResult::Read)
        return 0;
    // The memory the file made the program hold: never beyond the budget,
    // each record never beyond the stored thumbnail's bound.
    uint64_t held = 0;
    for (const auto &r : records) {
        if (r->ThumbnailSize() > r->MaxThumbnailBytes())
            std::abort();
        held += r->ThumbnailSize();
    }
    if (records.size() > budget.maxCount || held > budget.maxBytes)
        std::abort();
    for (const auto &r : records)
        if (r->HasThumbnail() && r->ThumbnailImage().isNull())
            std::abort();
    const QByteArray written = RecordArrayBytes(records);
    AlbumRecords again;
    if (ParseRecordArray(written, cls, budget, again) != RecordFileResult::Read || again.size() != records.size() ||
        RecordArrayBytes(again) != written)
        std::abort();
    return 0;
}
