#pragma once
// The two files of material records: the favourites file (records of class
// CAlbumObj) and the folder list files (CNewAlbumObj), each the archive of
// one object array. A file holds records of its one class only; a record of
// any other class, even a derived one, makes the file damaged.

#include "browser/AlbumObj.h"

#include <QByteArray>
#include <QString>

#include <functional>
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
    uint32_t maxCount = 0;  // records in the file
    uint64_t maxBytes = 0;  // the thumbnails' bytes of the records kept
};

// Which records read are worth keeping; the others are freed as soon as
// they are read and count against nothing but the number of records.
using RecordFilter = std::function<bool(const CAlbumObj &)>;

// Reads the object array of records of exactly the class cls from bytes,
// within the budget (each record also within the stored thumbnail's bound,
// CAlbumObj::MaxThumbnailBytes), keeping those the filter takes (all
// without one). On Damaged, out is empty.
RecordFileResult ParseRecordArray(const QByteArray &bytes, const RuntimeClass *cls, const RecordBudget &budget,
                                  AlbumRecords &out, const RecordFilter &keep = {});
RecordFileResult ReadRecordFile(const QString &path, const RuntimeClass *cls, const RecordBudget &budget,
                                AlbumRecords &out, const RecordFilter &keep = {});
// The archive bytes of the object array.
QByteArray RecordArrayBytes(const AlbumRecords &records);
// Writes the file through a temporary beside it: the old file stays whole
// when anything fails. False on failure.
bool WriteRecordFile(const QString &path, const AlbumRecords &records);
