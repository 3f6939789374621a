#include "sheets/UserSheetFile.h"
#include "platform/File.h"
#include "platform/SaveFile.h"
#include "sheets/ListText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr int kLinesAtATime = 1000;
constexpr int64_t kMaxListBytes = 64 << 20;

// True when the lines hold anything besides blanks and comments.
bool hasContent(const std::vector<std::string> &lines)
{
    for (const auto &line : lines) {
        const std::string_view s = listtext::stripLeading(line);
        if (!s.empty() && s[0] != ';' && s[0] != '\x1a')
            return true;
    }
    return false;
}

QString qpath(const std::string &path)
{
    return QString::fromLocal8Bit(path.c_str());
}

// Writes bytes to target through a temporary beside it: target is
// replaced only when every byte reached the disk.
bool WriteWhole(const std::string &target, const QByteArray &bytes)
{
    QSaveFile out(qpath(target));
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && CommitSaveFile(out);
}

bool CopyWhole(const std::string &source, const std::string &target)
{
    QFile in(qpath(source));
    if (!OpenForReading(in))
        return false;
    const QByteArray bytes = in.readAll();
    return in.error() == QFileDevice::NoError && WriteWhole(target, bytes);
}
} // namespace

UserListState ReadUserSheetFile(const std::string &path, SheetPtrList &sheets, SheetLoadFeedback *feedback,
                                size_t *damaged, bool *endMarked)
{
    sheets.clear();
    if (damaged)
        *damaged = 0;
    if (endMarked)
        *endMarked = false;
    if (!QFile::exists(qpath(path)))
        return UserListState::Missing;
    std::vector<std::string> lines;
    if (!listtext::readLines(path, lines, kLinesAtATime, kMaxListBytes))
        return UserListState::Unreadable;
    uint16_t version = 0;
    const bool ok = ParseSheetListLines(lines, sheets, version, feedback, damaged, endMarked);
    if (feedback) {
        feedback->setStatus({});
        feedback->closeWait();
    }
    if (!ok) {
        sheets.clear();
        // An empty file holds nothing to lose; any other text without the
        // right version line is a list this program cannot read.
        return version == 0 && !hasContent(lines) ? UserListState::NoSheets : UserListState::Unreadable;
    }
    return sheets.empty() ? UserListState::NoSheets : UserListState::Read;
}

std::string UserSheetBackupName(const std::string &path)
{
    return path + ".bak";
}

bool WriteUserSheetFile(const std::string &path, const SheetPtrList &sheets)
{
    std::vector<std::string> lines(kSheetListBanner, kSheetListBanner + 4);
    lines.emplace_back("ID = 13.0");
    lines.emplace_back();
    for (const auto &rec : sheets) {
        rec->WriteTextRecord(lines);
        lines.emplace_back();
    }
    lines.emplace_back("END");

    const QFileInfo info(qpath(path));
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // A copy, not a rename: the list stays in place should the write fail.
    // The copy is made whole beside the old backup and renamed over it, so
    // a failed copy leaves the old backup; and the list is not written
    // without the backup of what it replaces.
    if (info.exists() && !CopyWhole(path, UserSheetBackupName(path)))
        return false;
    return listtext::writeLines(path, lines);
}

std::string KeepUserSheetFileAside(const std::string &path)
{
    QFile original(qpath(path));
    if (!OpenForReading(original))
        return {};
    const QByteArray bytes = original.readAll();
    if (original.error() != QFileDevice::NoError)
        return {};
    for (int n = 1; n <= 100; ++n) {
        const std::string aside = path + ".damaged" + (n > 1 ? std::to_string(n) : std::string());
        QFile copy(qpath(aside));
        if (copy.exists()) {
            // The same file kept aside before (the manager was opened and
            // left without saving): no second copy.
            if (OpenForReading(copy) && copy.size() == bytes.size() && copy.readAll() == bytes)
                return aside;
            continue;
        }
        return WriteWhole(aside, bytes) ? aside : std::string();
    }
    return {};
}

UserSheetSource LoadUserSheetsForEditing(const std::string &programFolder, const std::string &userFolder,
                                         SheetLoadFeedback *feedback)
{
    UserSheetSource source;
    const std::vector<std::string> paths = UserSheetListPaths(programFolder, userFolder);
    source.userState = ReadUserSheetFile(paths.front(), source.sheets, feedback, &source.damaged);
    source.writable = source.userState != UserListState::Unreadable;
    // The next save writes over the list: the sheets it could not read go
    // with the copy kept aside, or the list is not written at all.
    if (source.damaged > 0) {
        source.keptAside = KeepUserSheetFileAside(paths.front());
        if (source.keptAside.empty())
            source.writable = false;
    }
    if (source.userState == UserListState::Read)
        return source;
    for (size_t i = 1; i < paths.size(); ++i) {
        const UserListState state = ReadUserSheetFile(paths[i], source.sheets, feedback);
        if (state == UserListState::Read)
            return source;
        if (state == UserListState::Unreadable)
            source.fallbackUnreadable = true;
    }
    source.nothingRead = true;
    return source;
}
