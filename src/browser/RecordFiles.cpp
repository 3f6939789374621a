/*
 * Reads and writes record lists as one archived object array, in memory or on disk. Both readers
 * go through ParseRecordDevice, which takes ownership of each object, filters it and charges its
 * thumbnail to the budget; an archive exception empties the output and becomes Damaged. Writing
 * archives the whole list in memory first, so a failure there leaves the disk untouched.
 */
#include "browser/RecordFiles.h"
#include "platform/File.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

namespace {
// Record files are small; one far larger than any is not one of them.
constexpr qint64 kMaxRecordFileBytes = 512 << 20;
} // namespace

namespace {
RecordFileResult ParseRecordDevice(QIODevice &device, const RuntimeClass *cls, const RecordBudget &budget,
                                   AlbumRecords &out, const RecordFilter &keep)
{
    out.clear();
    // Zero bytes hold no count for the archive to read, so an empty file is settled here as no
    // records.
    if (device.size() == 0)
        return RecordFileResult::Read;
    uint64_t held = 0;
    try {
        Archive ar(&device, Archive::Load);
        ar.ReadObjectList(
            [&](CObject *obj) {
                // Owns the object until release(), so a record refused by the class check or by
                // the filter is freed on the way out.
                std::unique_ptr<CObject> owned(obj);
                if (!obj || obj->GetRuntimeClass() != cls)
                    throw ArchiveException(ArchiveException::BadClass, "a record of another class");
                auto *record = static_cast<CAlbumObj *>(obj);
                if (keep && !keep(*record))
                    return;
                owned.release();
                out.emplace_back(record);
                held += record->ThumbnailSize();
                // Checked after the add: with a budget of 100 bytes, thumbnails of 60 and 50 pass
                // at 60 and throw at 110.
                if (held > budget.maxBytes)
                    throw ArchiveException(ArchiveException::BadCount, "the thumbnails exceed the budget");
            },
            cls, budget.maxCount);
    } catch (const ArchiveException &) {
        out.clear();
        return RecordFileResult::Damaged;
    }
    return RecordFileResult::Read;
}
} // namespace

RecordFileResult ParseRecordArray(const QByteArray &bytes, const RuntimeClass *cls, const RecordBudget &budget,
                                  AlbumRecords &out, const RecordFilter &keep)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ParseRecordDevice(buffer, cls, budget, out, keep);
}

RecordFileResult ReadRecordFile(const QString &path, const RuntimeClass *cls, const RecordBudget &budget,
                                AlbumRecords &out, const RecordFilter &keep)
{
    out.clear();
    QFile file(path);
    if (!file.exists())
        return RecordFileResult::Missing;
    if (!OpenForReading(file) || file.size() > kMaxRecordFileBytes)
        return RecordFileResult::Damaged;
    // Read from the file as it goes: only the records kept are held.
    return ParseRecordDevice(file, cls, budget, out, keep);
}

QByteArray RecordArrayBytes(const AlbumRecords &records)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The block ends the archive while the buffer it writes to still exists.
        Archive ar(&buffer, Archive::Store);
        ar.WriteCount(uint32_t(records.size()));
        for (const auto &r : records)
            ar.WriteObject(r.get());
        ar.Flush();
    }
    return bytes;
}

bool WriteRecordFile(const QString &path, const AlbumRecords &records)
{
    QByteArray bytes;
    try {
        bytes = RecordArrayBytes(records);
    } catch (const ArchiveException &) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write must not be committed, or a cut list would replace the old file.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}
