// The favourites file and the folder list files on arbitrary bytes (the
// first byte picks which): what is read is drawn and survives its own round
// trip unchanged.
#include "browser/RecordFiles.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const RuntimeClass *cls = (data[0] & 1) ? RUNTIME_CLASS(CNewAlbumObj) : RUNTIME_CLASS(CAlbumObj);
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    AlbumRecords records;
    if (ParseRecordArray(bytes, cls, 4096, records) != RecordFileResult::Read)
        return 0;
    for (const auto &r : records)
        if (r->HasThumbnail() && r->ThumbnailImage().isNull())
            std::abort();
    const QByteArray written = RecordArrayBytes(records);
    AlbumRecords again;
    if (ParseRecordArray(written, cls, 4096, again) != RecordFileResult::Read || again.size() != records.size() ||
        RecordArrayBytes(again) != written)
        std::abort();
    return 0;
}
