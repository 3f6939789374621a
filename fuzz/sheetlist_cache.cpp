// The binary caches of sheet lists and of the media table over arbitrary
// bytes: each either reads or refuses, never crashes or allocates without
// bound.
#include "sheets/MediaTable.h"
#include "sheets/SheetList.h"

#include "platform/Archive.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        SheetPtrList records;
        uint16_t version = 0;
        if (ReadSheetListCache(buf, nullptr, records, version)) {
            for (const auto &rec : records) {
                if (!rec->IsWithinLimits())
                    __builtin_trap();
                int cols = 0, rows = 0;
                rec->GetLabelCount(&cols, &rows);
            }
        }
    }
    {
        // A single record as documents hold it.
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        try {
            Archive ar(&buf, Archive::Load);
            FORMDATA fd;
            fd.Serialize(ar);
        } catch (const ArchiveException &) {
        }
    }
    {
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        MediaTable table;
        ReadMediaTableCache(buf, nullptr, table);
    }
    return 0;
}
