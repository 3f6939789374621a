#pragma once
// Finishing a file written through QSaveFile. The device keeps the last
// 16 KB of what was written in its buffer, so its error says nothing until
// that is flushed; and Qt's commit() renames the new file into place even
// when its own last flush fails, which on a full disk puts an empty or cut
// file where the old one was. Every save goes through here instead.

#include <QString>

class QSaveFile;

// Writes out what the buffer holds, checks that everything reached the disk
// and only then renames the new file over the old one. On a failure the new
// file is thrown away, the old one stays as it was, and error (when given)
// receives why, in the program's own words.
bool CommitSaveFile(QSaveFile &file, QString *error = nullptr);
