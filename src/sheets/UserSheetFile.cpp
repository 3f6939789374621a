#include "sheets/UserSheetFile.h"
#include "sheets/ListText.h"

#include <QFile>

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
} // namespace

UserListState ReadUserSheetFile(const std::string &path, SheetPtrList &sheets, SheetLoadFeedback *feedback)
{
    sheets.clear();
    if (!QFile::exists(qpath(path)))
        return UserListState::Missing;
    std::vector<std::string> lines;
    if (!listtext::readLines(path, lines, kLinesAtATime, kMaxListBytes))
        return UserListState::Unreadable;
    uint16_t version = 0;
    const bool ok = ParseSheetListLines(lines, sheets, version, feedback);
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

    // A copy, not a rename: the list stays in place should the write fail.
    if (QFile::exists(qpath(path))) {
        const QString backup = qpath(UserSheetBackupName(path));
        QFile::remove(backup);
        QFile::copy(qpath(path), backup);
    }
    return listtext::writeLines(path, lines);
}

UserSheetSource LoadUserSheetsForEditing(const std::string &folder, SheetLoadFeedback *feedback)
{
    UserSheetSource source;
    source.userState = ReadUserSheetFile(SheetListPath(folder, sheetlists::kUserList), source.sheets, feedback);
    source.writable = source.userState != UserListState::Unreadable;
    if (source.userState == UserListState::Read)
        return source;
    if (ReadUserSheetFile(SheetListPath(folder, sheetlists::kDefaultList), source.sheets, feedback) != UserListState::Read)
        source.nothingRead = true;
    return source;
}
