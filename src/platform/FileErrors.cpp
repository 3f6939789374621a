#include "platform/FileErrors.h"

#include "platform/File.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

namespace fileerrors {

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
        return QStringLiteral("ファイルに書き込めませんでした。");
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError: {
        // The error kind does not say why an open failed: what stands at the
        // path does.
        const QFileInfo info(file.fileName());
        if (!info.absoluteDir().exists())
            return describeCause(FileException::badPath);
        if (info.isDir())
            return describeCause(FileException::accessDenied);
        // A save writes a new file beside the old one: a missing target is
        // no reason for it to fail.
        const bool saving = qobject_cast<const QSaveFile *>(&file) != nullptr;
        if (!info.exists() && !saving)
            return describeCause(FileException::fileNotFound);
        return describeCause(FileException::accessDenied);
    }
    case QFileDevice::RenameError:
    case QFileDevice::RemoveError:
    case QFileDevice::CopyError:
        return QStringLiteral("ファイルを置き換えられませんでした。");
    default:
        return describeCause(FileException::genericException);
    }
}

} // namespace fileerrors
