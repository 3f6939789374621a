#include "platform/FileErrors.h"

#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace fileerrors {

namespace {

// The file name (or the whole path) is longer than the file system holds.
// Opening for writing may still succeed (the new file starts without a
// name), so only the rename into place finds out.
bool NameTooLong(const QFileInfo &info)
{
    const QByteArray name = QFile::encodeName(info.fileName());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    long nameMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    return name.size() > nameMax || QFile::encodeName(info.absoluteFilePath()).size() >= PATH_MAX;
}

// Whether this process may open the file to read it. Asked by opening it, as
// the failed open did: the permission bits alone do not say (the superuser
// and access control lists go by other rules). Without waiting on a pipe.
bool CanBeRead(const QFileInfo &info)
{
    const int fd = ::open(QFile::encodeName(info.absoluteFilePath()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno != EACCES && errno != EPERM;
    ::close(fd);
    return true;
}

// A write past the process's file-size limit (ulimit -f) is to the user
// what a full disk is: no room for the file. Qt calls only ENOSPC a
// resource error, and a write cut short at the limit leaves it no cause to
// name at all; the file standing at the limit tells.
bool ReachedSizeLimit(const QFileDevice &file)
{
    struct rlimit limit = {};
    struct stat st = {};
    return file.handle() >= 0 && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           ::fstat(file.handle(), &st) == 0 && st.st_size >= 0 && rlim_t(st.st_size) >= limit.rlim_cur;
}

} // namespace

QString describeCause(int cause)
{
    switch (cause) {
    case FileException::fileNotFound:
        return QStringLiteral("ファイルが見つかりません。");
    case FileException::badPath:
        return QStringLiteral("フォルダーが見つからないか、名前が正しくありません。");
    case FileException::tooManyOpenFiles:
        return QStringLiteral("開いているファイルが多すぎます。");
    case FileException::accessDenied:
        return QStringLiteral("アクセスが拒否されました。書き込みの権限があるか確認してください。");
    case FileException::sharingViolation:
    case FileException::lockViolation:
        return QStringLiteral("ファイルがほかのプログラムで使用中です。");
    case FileException::diskFull:
        return QStringLiteral("ディスクの空き容量が不足しています。");
    case FileException::endOfFile:
    case FileException::invalidFile:
        return QStringLiteral("ファイルの形式が正しくありません。");
    default:
        return QStringLiteral("ファイルの読み書き中にエラーが発生しました。");
    }
}

QString describe(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::NoError:
        // Refused before it was opened (OpenForReading): a pipe, a device,
        // a socket or a folder.
        if (!file.isOpen() && IsSpecialFile(file.fileName()))
            return QStringLiteral("通常のファイルではないため、開けません。");
        return {};
    case QFileDevice::ResourceError:
        // The system's resources ran out: for a write, nearly always the disk.
        return describeCause(FileException::diskFull);
    case QFileDevice::ReadError:
        return QStringLiteral("ファイルを読み込めませんでした。");
    case QFileDevice::WriteError:
        if (ReachedSizeLimit(file))
            return describeCause(FileException::diskFull);
        return QStringLiteral("ファイルに書き込めませんでした。");
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError: {
        // The error kind does not say why an open failed: what stands at the
        // path does.
        const QFileInfo info(file.fileName());
        if (NameTooLong(info))
            return QStringLiteral("ファイル名が長すぎます。短い名前にしてください。");
        if (!info.absoluteDir().exists())
            return describeCause(FileException::badPath);
        if (info.isDir())
            return describeCause(FileException::accessDenied);
        // A save writes a new file beside the old one: a missing target is
        // no reason for it to fail.
        const bool saving = qobject_cast<const QSaveFile *>(&file) != nullptr;
        if (!info.exists() && !saving)
            return describeCause(FileException::fileNotFound);
        // A file that stands there and cannot be read was refused for want
        // of the right to read it (an open to read it, or to change it);
        // one that reads was refused the writing.
        if (!saving && !CanBeRead(info))
            return QStringLiteral("アクセスが拒否されました。読み込みの権限があるか確認してください。");
        return describeCause(FileException::accessDenied);
    }
    case QFileDevice::RenameError:
    case QFileDevice::RemoveError:
    case QFileDevice::CopyError:
        if (NameTooLong(QFileInfo(file.fileName())))
            return QStringLiteral("ファイル名が長すぎます。短い名前にしてください。");
        return QStringLiteral("ファイルを置き換えられませんでした。");
    default:
        return describeCause(FileException::genericException);
    }
}

} // namespace fileerrors
