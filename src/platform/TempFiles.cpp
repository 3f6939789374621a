/*
 * Builds a path inside the temporary folder and lets the system choose and create the unique name
 * in one step. Both creators first ask tempFolder for an existing folder and refuse a prefix that
 * is no plain name part.
 */
#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <unistd.h>

namespace tempfiles {
namespace {

// A prefix is a plain name part: no separators, nothing that moves the name
// out of the temporary folder.
bool plainPrefix(const QString &prefix)
{
    return !prefix.contains(QLatin1Char('/')) && prefix != QLatin1String(".") && prefix != QLatin1String("..");
}

} // namespace

std::optional<QString> tempFolder()
{
    QString path = QDir::tempPath();
    // Stops at one character, so that the root folder stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return std::nullopt;
    return path;
}

std::optional<QString> createTempFile(const QString &prefix)
{
    auto folder = tempFolder();
    if (!folder || !plainPrefix(prefix))
        return std::nullopt;
    const QString suffix = QStringLiteral(".tmp");
    QByteArray pattern = QFile::encodeName(*folder + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX") + suffix);
    // The X's are replaced inside pattern's own buffer. The suffix length counts bytes, which
    // equals the characters here because ".tmp" is ASCII.
    int fd = mkstemps(pattern.data(), int(suffix.size()));
    if (fd < 0)
        return std::nullopt;
    ::close(fd);
    return QFile::decodeName(pattern);
}

std::optional<QString> createTempFolder(const QString &prefix)
{
    auto folder = tempFolder();
    if (!folder || !plainPrefix(prefix))
        return std::nullopt;
    QByteArray pattern = QFile::encodeName(*folder + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    if (!mkdtemp(pattern.data()))
        return std::nullopt;
    return QFile::decodeName(pattern);
}

} // namespace tempfiles
