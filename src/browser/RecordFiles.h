#pragma once
// The two files of material records: the favourites file (records of class
// CAlbumObj) and the folder list files (CNewAlbumObj), each the archive of
// one object array. A file holds records of its one class only; a record of
// any other class, even a derived one, makes the file damaged.

#include "browser/AlbumObj.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

using AlbumRecords = std::vector<std::unique_ptr<CAlbumObj>>;

enum class RecordFileResult {
    Read,    // read whole (an empty file holds no records)
    Missing, // no file
    Damaged, // the file is there but cannot be read whole: nothing is taken
};

// What a record file may make the program hold. The files come from any
// folder the user browses, and a few bytes of deflated stream inflate to a
// large thumbnail: a file beyond either bound is not a file this program
// wrote, and is taken as damaged rather than read on.
struct RecordBudget {
    uint32_t maxCount = 0;  // records
    uint64_t maxBytes = 0;  // their thumbnails' bytes together
};

// Reads the object array of records of exactly the class cls from bytes,
// within the budget (each record also within its class's thumbnail bound,
// CAlbumObj::MaxThumbnailBytes). On Damaged, out is empty.
RecordFileResult ParseRecordArray(const QByteArray &bytes, const RuntimeClass *cls, const RecordBudget &budget,
                                  AlbumRecords &out);
RecordFileResult ReadRecordFile(const QString &path, const RuntimeClass *cls, const RecordBudget &budget,
                                AlbumRecords &out);
// The archive bytes of the object array.
QByteArray RecordArrayBytes(const AlbumRecords &records);
// Writes the file through a temporary beside it: the old file stays whole
// when anything fails. False on failure.
bool WriteRecordFile(const QString &path, const AlbumRecords &records);
