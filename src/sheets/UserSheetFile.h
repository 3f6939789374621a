#pragma once
// The user's own sheets: one sheet list text file ("USER.VLI" in the program
// folder) that the user-sheet manager reads whole and writes whole.
//
// A list that exists but cannot be read is never written over: the user's
// sheets in it would be lost for good. Writing goes through a temporary file
// and keeps the previous version as a backup beside it.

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
// the state is Read.
UserListState ReadUserSheetFile(const std::string &path, SheetPtrList &sheets,
                                SheetLoadFeedback *feedback = nullptr);

// Writes the banner, the version line, every sheet followed by an empty line
// and "END". The old file, if any, is first copied to its backup name; the
// new one replaces it only when it was written whole. False when it could
// not be written (the old file is then as it was).
bool WriteUserSheetFile(const std::string &path, const SheetPtrList &sheets);

// The backup of a list file: its name with ".bak" added.
std::string UserSheetBackupName(const std::string &path);

// The sheets the user-sheet manager starts with: the user's list from
// folder, or the default user sheets when the user's list holds none.
struct UserSheetSource {
    SheetPtrList sheets;
    UserListState userState = UserListState::Missing;
    // Neither list gave a sheet: the manager opens empty (message 42037).
    bool nothingRead = false;
    // The user's list may be written on OK: false while a list that could
    // not be read stands in the way.
    bool writable = true;
};
UserSheetSource LoadUserSheetsForEditing(const std::string &folder, SheetLoadFeedback *feedback = nullptr);

// The group name of every user sheet, "ﾕｰｻﾞｰｼｰﾄ" (code page 932).
namespace sheetnames {
inline constexpr char kUserSheetGroup[] = "\xd5\xb0\xbb\xde\xb0\xbc\xb0\xc4";
} // namespace sheetnames
