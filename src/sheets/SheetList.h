#pragma once
// The paper database: sheet list files in text form, their binary caches,
// and the store that every paper chooser loads them into.

#include "sheets/FormData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QIODevice;

using SheetPtrList = std::vector<std::unique_ptr<FORMDATA>>;

// The loaded sheets and the current search results (pointers into sheets).
struct SheetStore {
    SheetPtrList sheets;
    std::vector<FORMDATA *> results;
    uint16_t listVersion = kSheetListVersion;
    // Where the lists' caches are kept (empty: beside each list). The
    // program keeps them in the user's cache folder: the shipped lists may
    // stand where it cannot write.
    std::string cacheFolder;

    static constexpr uint16_t kSheetListVersion = 3328; // "13.0"
};

// Names of the list files: the paper lists and the default user sheets in
// the program folder, the user's own list in the user's data folder.
namespace sheetlists {
inline constexpr char kMainList[] = "Vesk15.VLI";
inline constexpr char kUpdateList[] = "UPDATE.VLI";
inline constexpr char kUserList[] = "USER.VLI";
inline constexpr char kDefaultList[] = "DEFAULT.VLI";
} // namespace sheetlists

// The banner that sheet list caches and the user's list begin with (code
// page 932).
extern const char *const kSheetListBanner[4];

// What a long load shows while it runs: the waiting dialog's text and the
// main window's status pane. Texts are code page 932.
class SheetLoadFeedback
{
public:
    virtual ~SheetLoadFeedback() = default;
    virtual void showWait(const std::string &text) = 0;
    virtual void closeWait() = 0;
    virtual void setStatus(const std::string &text) = 0;
};

// Loads one list file into the store: from its cache when the cache is valid
// and belongs to the text as it is now, else from the text (which then
// rewrites the cache). With replace, a loaded sheet takes the place of the
// store's sheet of the same name. True when any sheet was loaded.
bool LoadSheetList(SheetStore &store, const std::string &fileName, bool clear, bool replace,
                   SheetLoadFeedback *feedback = nullptr);

// Reads the cache beside a list file into dest. False (and dest unchanged)
// when there is no cache, it is damaged, or it was written from another text.
// With cacheFolder, the cache of that name in that folder instead.
bool LoadSheetListCache(const std::string &fileName, SheetPtrList &dest, bool replace,
                        const std::string &cacheFolder = {});

// Reads a cache file by its own name, whatever text it belongs to. False
// when it is damaged; version receives the version it holds.
bool ReadSheetListCacheFile(const std::string &cachePath, SheetPtrList &out, uint16_t &version);
// The same from an open device; with textName, only when the cache was made
// from that text as it is now.
bool ReadSheetListCache(QIODevice &device, const std::string *textName, SheetPtrList &out, uint16_t &version);

// Writes the cache beside a list file. False when it cannot be written or
// the list is one that is never cached.
bool SaveSheetListCache(const SheetPtrList &records, const std::string &fileName, uint16_t version,
                        const std::string &cacheFolder = {});

// The name of the cache of a list file ("VLB" in place of "VLI", the file
// name in upper case), or empty for a list that is never cached.
std::string SheetListCacheName(const std::string &fileName);
// The same name in cacheFolder (empty: beside the list); the folder is made
// when it is missing.
std::string SheetListCachePath(const std::string &fileName, const std::string &cacheFolder);

// Reads the records of a list text (no cache involved). False when the file
// cannot be read or its version is not 13.0; version receives what was read.
bool ReadSheetListText(const std::string &fileName, SheetPtrList &out, uint16_t &version,
                       SheetLoadFeedback *feedback = nullptr);

// The same from lines already read. damaged receives the number of records
// that were begun but not delivered (a number that could not be read, a
// record cut short, one past the limits). endMarked tells whether the lines
// ended with the "END" line the writer always puts last: the shipped lists
// are read without it, but a list without it may have been cut short after
// a whole record.
bool ParseSheetListLines(const std::vector<std::string> &lines, SheetPtrList &out, uint16_t &version,
                         SheetLoadFeedback *feedback = nullptr, size_t *damaged = nullptr,
                         bool *endMarked = nullptr);

// Writes records as a list text: the version line, each record followed by
// an empty line, and "END".
bool WriteSheetListText(const std::string &fileName, const SheetPtrList &records);

// Position of the first sheet in list that names the same sheet as record.
int FindSameSheet(const FORMDATA &record, const SheetPtrList &list);
bool IsSameSheet(const FORMDATA &a, const FORMDATA &b);

void ClearSheetList(SheetStore &store);

// A list file's path in folder (empty: the current folder).
std::string SheetListPath(const std::string &folder, const std::string &name);

// Where the user sheets are read from, the first that yields a sheet: the
// user's list in userFolder, one left in the program folder by an earlier
// version, then the default user sheets shipped with the program.
std::vector<std::string> UserSheetListPaths(const std::string &programFolder, const std::string &userFolder);

// The main list and the update list from programFolder, then the user
// sheets as UserSheetListPaths finds them. False when the main list could
// not be loaded: the chooser is then not to open.
bool LoadAllSheetLists(SheetStore &store, const std::string &programFolder, const std::string &userFolder,
                       SheetLoadFeedback *feedback = nullptr);
