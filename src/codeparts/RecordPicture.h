#pragma once
// Pictures named by merge records. Records often come from Windows machines,
// so a path in a cell is mapped to a file here by one rule:
//
// - backslashes and slashes both separate folders; a drive letter ("C:") is
//   dropped;
// - a relative path starts from the document's folder (the current folder
//   when the document has none); an absolute path that does not exist here
//   is tried again from the document's folder;
// - each folder and file name is matched exactly, else without regard to
//   letter case within its folder;
// - a path that cannot be found so is looked for by its file name alone in
//   the document's folder.
//
// Only regular files count: a cell naming a folder, a FIFO or a device names
// no picture, so drawing never blocks on it.
//
// Pictures are read once and kept by path, size and modification time, so a
// print job of many labels with the same picture reads the file once; a
// changed file is read again.

#include <QString>

#include <memory>
#include <string>

class CDIB;
class CWMF;

// The regular file a record's path (code page 932) names, or an empty text.
// baseFolder is the document's folder (UTF-8), empty for the current folder.
QString ResolveRecordPath(const std::string &cp932Path, const std::string &baseFolder);
inline bool RecordFileExists(const std::string &cp932Path, const std::string &baseFolder)
{
    return !cp932Path.empty() && !ResolveRecordPath(cp932Path, baseFolder).isEmpty();
}

// The picture of a resolved file, read or taken from the cache; null when it
// cannot be read. Metafiles (.wmf, .emf) come through RecordMetafile.
std::shared_ptr<CDIB> RecordImage(const QString &file);
std::shared_ptr<const CWMF> RecordMetafile(const QString &file);
// Empties the cache (tests, and when memory is short).
void ClearRecordPictures();
// How many files have been read since the program started (tests).
int RecordPictureReads();
