#pragma once
// Why reading or writing a file failed, in the program's own words. Qt's and
// the C library's error texts are English on most systems; a user of this
// program reads Japanese messages only.

#include <QString>

class QFileDevice;

namespace fileerrors {

// The reason a file device failed (open, read, write or commit), from its
// error kind and, for a failed open, what stands at its path.
QString describe(const QFileDevice &file);
// The reason a FileException of this cause stands for.
QString describeCause(int fileExceptionCause);

} // namespace fileerrors
