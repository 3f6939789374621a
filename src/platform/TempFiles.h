#pragma once
// The system's temporary folder and unique names in it. A name is made by
// creating the file or folder, so no other process can take it between the
// choice and the use; both are made readable by their owner only.

#include <QString>
#include <optional>

namespace tempfiles {

// The temporary folder ($TMPDIR, else /tmp), without a trailing separator;
// nothing when it does not exist or is no folder.
std::optional<QString> tempFolder();

// Creates a new empty file in the temporary folder whose name starts with
// prefix, followed by a unique part chosen here and ".tmp"; answers its full
// path, or nothing when it cannot be made.
std::optional<QString> createTempFile(const QString &prefix);

// The same for a new empty folder.
std::optional<QString> createTempFolder(const QString &prefix);

} // namespace tempfiles
