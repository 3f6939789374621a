/*
 * Loads sheet lists into a SheetStore, taking the binary cache when it matches the text and
 * otherwise parsing the text and rewriting the cache. Both ways read into a list of their own
 * first and end in mergeRecords, so a failed read adds nothing to the store. The store owns the
 * records while its results only point at them, so results are cleared before records are
 * destroyed. LoadAllSheetLists fixes the order: main list, update list, then the first user list
 * that yields sheets.
 */
#include "sheets/SheetList.h"
#include "sheets/ListText.h"

#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/File.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>

#include <cstdio>

// The bytes are escaped so that they stay code page 932 whatever the encoding of the source.
// WriteUserSheetFile copies exactly four lines to the head of the user's list, where they must
// read as blanks or comments: each is empty or starts with ';'.
const char *const kSheetListBanner[4] = {
    ";=============================================;",
    ";        Vesk \x97\x70\x8e\x86\x92\xe8\x8b\x60\x83\x74\x83\x40\x83\x43\x83\x8b          ;",
    "",
    ";=============================================;",
};

namespace {

const char *const *kListBanner = kSheetListBanner;

constexpr int64_t kMaxSheetListBytes = 64 << 20;
// The cache stores its record count as uint16_t: 65536 records would be written as 0.
constexpr int kMaxCacheRecords = 0xFFFF;
constexpr int kListLinesAtATime = 12000;

// The file name part of a path (after the last '/').
size_t nameStart(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Takes a name already in upper case, as SheetListCacheName passes it. These lists are parsed from
// their text on each load.
bool isUncachedList(const std::string &upperName)
{
    return upperName == listtext::upperAscii(sheetlists::kUserList) ||
           upperName == listtext::upperAscii(sheetlists::kDefaultList);
}

std::string cp932(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or(std::string());
}

// Puts loaded records into dest: appended, or with replace in place of the
// first sheet of the same name.
void mergeRecords(SheetPtrList &dest, SheetPtrList &&loaded, bool replace)
{
    // Without replace, sheets of the same name stay side by side. With it, the old record is
    // destroyed and the new one takes its position, so the list keeps its order. The search also
    // covers records merged a moment ago: of two loaded sheets with one name, the later stays.
    // Appending may move the pointers but not the records, so search results stay valid.
    for (auto &rec : loaded) {
        if (replace) {
            const int at = FindSameSheet(*rec, dest);
            if (at >= 0) {
                dest[size_t(at)] = std::move(rec);
                continue;
            }
        }
        dest.push_back(std::move(rec));
    }
}

} // namespace

std::string SheetListCacheName(const std::string &fileName)
{
    // Only the name is put in upper case: the folder is taken as given.
    const size_t start = nameStart(fileName);
    // The test ignores case and the cache name comes out in upper case: "lists/update.vli" gives
    // "lists/UPDATE.VLB".
    const std::string name = listtext::upperAscii(fileName.substr(start));
    if (isUncachedList(name))
        return {};
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "VLI") != 0)
        return {};
    return fileName.substr(0, start) + name.substr(0, name.size() - 3) + "VLB";
}

std::string SheetListCachePath(const std::string &fileName, const std::string &cacheFolder)
{
    return listtext::cachePathIn(SheetListCacheName(fileName), cacheFolder);
}

bool IsSameSheet(const FORMDATA &a, const FORMDATA &b)
{
    if (a.groupName != b.groupName || a.productName != b.productName)
        return false;
    // In these two groups the group and product name are enough; elsewhere sheets of different
    // makers with one product name are different sheets.
    if (a.groupName == sheetnames::kTeikeiGroup || a.groupName == sheetnames::kTeikeiGroupAlt)
        return true;
    return a.companyName == b.companyName;
}

int FindSameSheet(const FORMDATA &record, const SheetPtrList &list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (IsSameSheet(record, *list[i]))
            return int(i);
    return -1;
}

void ClearSheetList(SheetStore &store)
{
    // The results point into sheets, so they go first.
    store.results.clear();
    store.sheets.clear();
}

// Reads in the order SaveSheetListCache writes: banner, version, count, records, source stamp. The
// stamp comes last, so a cache made from another text is refused only after its records were read.
// On false, out may therefore hold records; LoadSheetListCache passes a list of its own and merges
// it only on success.
bool ReadSheetListCache(QIODevice &device, const std::string *textName, SheetPtrList &out, uint16_t &version)
{
    out.clear();
    try {
        Archive ar(&device, Archive::Load);
        if (!listtext::readBanner(ar, kListBanner))
            return false;
        uint16_t count;
        ar >> version;
        if (version != SheetStore::kSheetListVersion)
            return false;
        ar >> count;
        for (int i = 0; i < count; ++i) {
            auto rec = std::make_unique<FORMDATA>();
            rec->Serialize(ar);
            out.push_back(std::move(rec));
        }
        if (textName && !listtext::sourceStampMatches(ar, *textName))
            return false;
    } catch (const ArchiveException &) {
        // A damaged cache is as good as none.
        return false;
    }
    return true;
}

namespace {
bool readCache(const std::string &cachePath, const std::string *textName, SheetPtrList &out, uint16_t &version)
{
    out.clear();
    QFile file(QString::fromLocal8Bit(cachePath.c_str()));
    return OpenForReading(file) && ReadSheetListCache(file, textName, out, version);
}
} // namespace

bool ReadSheetListCacheFile(const std::string &cachePath, SheetPtrList &out, uint16_t &version)
{
    return readCache(cachePath, nullptr, out, version);
}

bool LoadSheetListCache(const std::string &fileName, SheetPtrList &dest, bool replace, const std::string &cacheFolder)
{
    const std::string cacheName = SheetListCachePath(fileName, cacheFolder);
    if (cacheName.empty() || !QFile::exists(QString::fromLocal8Bit(cacheName.c_str())))
        return false;
    SheetPtrList loaded;
    uint16_t version = 0;
    if (!readCache(cacheName, &fileName, loaded, version))
        return false;
    mergeRecords(dest, std::move(loaded), replace);
    return true;
}

bool SaveSheetListCache(const SheetPtrList &records, const std::string &fileName, uint16_t version,
                        const std::string &cacheFolder)
{
    const std::string cacheName = SheetListCachePath(fileName, cacheFolder);
    if (cacheName.empty() || records.size() > size_t(kMaxCacheRecords))
        return false;
    // QSaveFile writes to a temporary file, so an earlier cache stays as it is until the commit.
    QSaveFile file(QString::fromLocal8Bit(cacheName.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    try {
        Archive ar(&file, Archive::Store);
        listtext::writeBanner(ar, kListBanner);
        ar << version << uint16_t(records.size());
        for (const auto &rec : records)
            rec->Serialize(ar);
        listtext::writeSourceStamp(ar, fileName);
        // Flushed inside the try, so that an ArchiveException raised here also cancels the file
        // instead of letting it be committed.
        ar.Flush();
    } catch (const ArchiveException &) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

bool ReadSheetListText(const std::string &fileName, SheetPtrList &out, uint16_t &version, SheetLoadFeedback *feedback)
{
    out.clear();
    std::vector<std::string> lines;
    if (!listtext::readLines(fileName, lines, kListLinesAtATime, kMaxSheetListBytes))
        return false;
    return ParseSheetListLines(lines, out, version, feedback);
}

namespace {
// True when lines[from, to) hold a line of a record: anything but blanks,
// comments, the end mark and an end-of-file character.
bool holdsRecordLines(const std::vector<std::string> &lines, size_t from, size_t to)
{
    for (size_t i = from; i < to && i < lines.size(); ++i) {
        const std::string_view s = listtext::stripLeading(lines[i]);
        if (!s.empty() && s[0] != ';' && s[0] != '\x1a' && !listtext::startsWithKey(s, "END"))
            return true;
    }
    return false;
}
} // namespace

bool ParseSheetListLines(const std::vector<std::string> &lines, SheetPtrList &out, uint16_t &version,
                         SheetLoadFeedback *feedback, size_t *damaged, bool *endMarked)
{
    // Set before the version check, so the caller finds defined values when this returns false
    // too.
    if (damaged)
        *damaged = 0;
    if (endMarked)
        *endMarked = false;
    out.clear();
    size_t pos = 0;
    const auto found = listtext::findVersionLine(lines, pos);
    // Without a version line this is 0, by which ReadUserSheetFile tells an empty file from a list
    // of another version.
    version = found.value_or(0);
    if (version != SheetStore::kSheetListVersion)
        return false;

    const std::string waitBase = cp932("用紙情報を読込み中です.");
    std::string waitText = waitBase;
    FORMDATA scratch;
    int lineCounter = 0;
    int complete = 0;
    // Each call consumes at least one line, so this ends.
    for (bool more = true; more;) {
        const size_t start = pos;
        // The result says whether to go on, complete whether a record was delivered. They are
        // tested apart, so a record delivered by the last call is still kept. The list gets a
        // copy, as scratch serves the next call again.
        more = scratch.ParseTextRecord(lines, pos, lineCounter, complete) == 1;
        if (!complete) {
            // A record that was begun and not delivered: damaged, or cut
            // short by the end mark.
            if (damaged && holdsRecordLines(lines, start, pos))
                ++*damaged;
            continue;
        }
        out.push_back(std::make_unique<FORMDATA>(scratch));
        if (feedback) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%d", int(out.size()));
            feedback->setStatus(buf + cp932("件目のﾃﾞｰﾀを処理中..."));
            // One more dot for every hundred sheets: after 250 the waiting text has grown by two.
            if (out.size() % 100 == 0) {
                waitText += " .";
                feedback->showWait(waitText);
            }
        }
    }
    // Reading stops at the end mark or at the end of the lines; only the
    // end mark is ever the last line taken.
    if (endMarked)
        *endMarked = pos > 0 && pos <= lines.size() &&
                     listtext::startsWithKey(listtext::stripLeading(lines[pos - 1]), "END");
    return true;
}

bool WriteSheetListText(const std::string &fileName, const SheetPtrList &records)
{
    // ParseSheetListLines refuses a text without this version, and reports endMarked by the "END"
    // line written last.
    std::vector<std::string> lines{"ID = 13.0", ""};
    for (const auto &rec : records) {
        rec->WriteTextRecord(lines);
        lines.emplace_back();
    }
    lines.emplace_back("END");
    return listtext::writeLines(fileName, lines);
}

bool LoadSheetList(SheetStore &store, const std::string &fileName, bool clear, bool replace,
                   SheetLoadFeedback *feedback)
{
    if (feedback)
        feedback->showWait(cp932("用紙情報を読込み中です."));
    if (clear)
        ClearSheetList(store);
    // Every return from here on goes through this, so the waiting text shown above is closed on
    // failure as well.
    auto finish = [&](bool result) {
        if (feedback) {
            feedback->setStatus({});
            feedback->closeWait();
        }
        return result;
    };
    if (feedback)
        feedback->setStatus({});

    // Replacing deletes records that search results may point at.
    if (replace)
        store.results.clear();
    if (LoadSheetListCache(fileName, store.sheets, replace, store.cacheFolder))
        return finish(true);

    SheetPtrList loaded;
    uint16_t version = 0;
    if (!ReadSheetListText(fileName, loaded, version, feedback))
        return finish(false);
    store.listVersion = version;
    // Has to come before the merge, which moves the records out and leaves null pointers in
    // loaded. A cache that cannot be written does not fail the load; the text is simply parsed
    // again next time.
    if (!loaded.empty())
        SaveSheetListCache(loaded, fileName, store.listVersion, store.cacheFolder);
    const bool any = !loaded.empty();
    // Replacing applies whether the list came from its cache or its text,
    // so an update list means the same on the first start as on later ones.
    mergeRecords(store.sheets, std::move(loaded), replace);
    return finish(any);
}

std::string SheetListPath(const std::string &folder, const std::string &name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

std::vector<std::string> UserSheetListPaths(const std::string &programFolder, const std::string &userFolder)
{
    std::vector<std::string> paths{SheetListPath(userFolder, sheetlists::kUserList)};
    // Earlier versions kept the user's list in the program folder.
    const std::string old = SheetListPath(programFolder, sheetlists::kUserList);
    // With one folder for both, the list would be tried twice. SheetListPath evens out a final
    // slash, so "/app" and "/app/" both give "/app/USER.VLI". The user's own list must stay first:
    // LoadUserSheetsForEditing takes the front path as the one to edit.
    if (old != paths.front())
        paths.push_back(old);
    paths.push_back(SheetListPath(programFolder, sheetlists::kDefaultList));
    return paths;
}

bool LoadAllSheetLists(SheetStore &store, const std::string &programFolder, const std::string &userFolder,
                       SheetLoadFeedback *feedback)
{
    // Loaded first because it clears the store. The update list follows, so it can replace main
    // sheets but not user sheets, which are appended after it; whether it loads does not matter to
    // the result.
    if (!LoadSheetList(store, SheetListPath(programFolder, sheetlists::kMainList), true, false, feedback))
        return false;
    LoadSheetList(store, SheetListPath(programFolder, sheetlists::kUpdateList), false, true, feedback);
    for (const std::string &path : UserSheetListPaths(programFolder, userFolder))
        if (LoadSheetList(store, path, false, false, feedback))
            break;
    return true;
}
