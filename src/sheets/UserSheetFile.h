#pragma once
// The user's own sheets: one sheet list text file ("USER.VLI" in the user's
// data folder) that the user-sheet manager reads whole and writes whole.
//
// A list that exists but cannot be read is never written over: the user's
// sheets in it would be lost for good. A list with sheets that cannot be
// read is kept aside under a name of its own before it is written again.
// Writing goes through a temporary file and keeps the previous version as a
// backup beside it.

#include "sheets/SheetList.h"

#include <string>

// What reading the user's list found.
enum class UserListState {
    Read,       // at least one sheet
    NoSheets,   // a list of the right version without any sheet, or an empty file
    Missing,    // no such file
    Unreadable, // it exists but could not be read, has no version line or another version
};

// Replaces sheets by the records of the list file; the list is empty unless
// the state is Read. damaged receives the number of records that were begun
// but could not be read; endMarked whether the list ended with its "END"
// line (a list copied from elsewhere without it may be cut short).
UserListState ReadUserSheetFile(const std::string &path, SheetPtrList &sheets,
                                SheetLoadFeedback *feedback = nullptr, size_t *damaged = nullptr,
                                bool *endMarked = nullptr);

// Writes the banner, the version line, every sheet followed by an empty line
// and "END", making the folder when there is none. The old file, if any, is
// first copied whole to its backup name (nothing is written when that copy
// fails); the new one replaces it only when it was written whole. False when
// it could not be written (the old file is then as it was).
bool WriteUserSheetFile(const std::string &path, const SheetPtrList &sheets);

// The backup of a list file: its name with ".bak" added.
std::string UserSheetBackupName(const std::string &path);

// Copies a list file to a name beside it that no later save uses
// ("USER.VLI.damaged", "USER.VLI.damaged2", ...); a copy already there with
// the same bytes is used again. The copy's path, or empty when none could
// be made.
std::string KeepUserSheetFileAside(const std::string &path);

// The sheets the user-sheet manager starts with: the user's list, else the
// first of the lists UserSheetListPaths names after it that holds a sheet.
struct UserSheetSource {
    SheetPtrList sheets;
    UserListState userState = UserListState::Missing;
    // Neither list gave a sheet: the manager opens empty.
    bool nothingRead = false;
    // A list in place of the user's one exists but could not be read
    // (message 42037 when nothing was read).
    bool fallbackUnreadable = false;
    // The user's list may be written on OK: false while a list that could
    // not be read stands in the way.
    bool writable = true;
    // Sheets of the user's list that could not be read, and where the list
    // was kept aside because of them.
    size_t damaged = 0;
    std::string keptAside;
};
UserSheetSource LoadUserSheetsForEditing(const std::string &programFolder, const std::string &userFolder,
                                         SheetLoadFeedback *feedback = nullptr);

// The group name of every user sheet, "ﾕｰｻﾞｰｼｰﾄ" (code page 932).
namespace sheetnames {
inline constexpr char kUserSheetGroup[] = "\xd5\xb0\xbb\xde\xb0\xbc\xb0\xc4";
} // namespace sheetnames
