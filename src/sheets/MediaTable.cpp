/*
 * Loads a table that maps media ids to lists of driver codes, from a text file or from the binary
 * cache made of it. LoadMediaTable empties the table and hands the path to LoadMediaTableFile,
 * which takes the cache if its banner and source stamp hold and otherwise parses the text and
 * writes a new cache. Loading a single file appends to the caller's table. The cache writer and
 * reader must agree on the order and width of the fields.
 */
#include "sheets/MediaTable.h"
#include "sheets/ListText.h"

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QSaveFile>

using namespace mediatable;

namespace {

// Compared string by string when a cache is read, so changing any byte makes existing caches count
// as unusable.
const char *const kBanner[4] = {
    ";=============================================;",
    ";             Media\x8f\xee\x95\xf1\x92\xe8\x8b\x60\x83\x74\x83\x40\x83\x43\x83\x8b           ;",
    "",
    ";=============================================;",
};

bool readCacheFile(const std::string &cacheName, const std::string &textName, MediaTable &out)
{
    QFile file(QString::fromLocal8Bit(cacheName.c_str()));
    return OpenForReading(file) && ReadMediaTableCache(file, &textName, out);
}

// Field order: banner, version, entry count, then for each entry its id, code count and codes, and
// last the source stamp. ReadMediaTableCache reads the same sequence, so change both together.
bool writeCache(const std::string &cacheName, const std::string &textName, uint16_t version, const MediaTable &table)
{
    QSaveFile file(QString::fromLocal8Bit(cacheName.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    try {
        Archive ar(&file, Archive::Store);
        listtext::writeBanner(ar, kBanner);
        ar << version << uint16_t(table.size());
        for (const auto &entry : table) {
            ar << entry.mediaId;
            ar.WriteCount(uint32_t(entry.driverCodes.size()));
            for (int32_t code : entry.driverCodes)
                ar << code;
        }
        listtext::writeSourceStamp(ar, textName);
        // Flushed inside the try block, so that an ArchiveException at this point still cancels
        // the file instead of reaching the commit below.
        ar.Flush();
    } catch (const ArchiveException &) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

} // namespace

// out may hold part of the entries after false, so callers must use it only on success.
bool ReadMediaTableCache(QIODevice &device, const std::string *textName, MediaTable &out)
{
    out.clear();
    try {
        Archive ar(&device, Archive::Load);
        if (!listtext::readBanner(ar, kBanner))
            return false;
        uint16_t version, count;
        ar >> version >> count; // the version is not checked
        if (count > kMaxEntries)
            return false;
        out.resize(count);
        for (auto &entry : out) {
            ar >> entry.mediaId;
            // The parser keeps to the same kMaxCodes limit, so an entry it accepts can be read
            // back from the cache.
            const uint32_t n = ar.ReadCount(kMaxCodes);
            entry.driverCodes.resize(n);
            for (auto &code : entry.driverCodes)
                ar >> code;
        }
        // Without a text name the stamp is not read, and the records alone decide.
        return !textName || listtext::sourceStampMatches(ar, *textName);
    } catch (const ArchiveException &) {
        return false;
    }
}

// The name is raised to upper case but the folder keeps its spelling: "a/media.dai" gives
// "a/MEDIA.DAT". An empty result marks a name that does not end in "DAI".
std::string MediaTableCacheName(const std::string &fileName)
{
    const size_t slash = fileName.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = listtext::upperAscii(fileName.substr(start));
    if (name.size() < 3 || name.compare(name.size() - 3, 3, "DAI") != 0)
        return {};
    return fileName.substr(0, start) + name.substr(0, name.size() - 3) + "DAT";
}

std::string MediaTableCachePath(const std::string &fileName, const std::string &cacheFolder)
{
    return listtext::cachePathIn(MediaTableCacheName(fileName), cacheFolder);
}

void ClearMediaTable(MediaTable &table)
{
    table.clear();
}

// Unlike ClearMediaTable, which keeps the vector's capacity for the next load, this also asks for
// the memory to be given back.
void FreeMediaTable(MediaTable &table)
{
    table.clear();
    table.shrink_to_fit();
}

// With duplicate ids the first entry wins. The pointer leads into the table and holds only until
// the table is changed; null means no such id, which differs from an entry with an empty list.
const std::vector<int32_t> *FindMediaEntry(const MediaTable &table, int32_t mediaId)
{
    for (const auto &entry : table)
        if (entry.mediaId == mediaId)
            return &entry.driverCodes;
    return nullptr;
}

bool ParseMediaTableLines(const std::vector<std::string> &lines, MediaTable &table, uint16_t &version)
{
    size_t pos = 0;
    const auto found = listtext::findVersionLine(lines, pos);
    version = found.value_or(0);
    // Another version is refused before any entry is added. Without a version line pos already
    // stands at the end, so the loop below adds nothing.
    if (found && *found != kVersion)
        return false;

    std::vector<std::string> fields;
    // The limit counts entries that were in the table before the call as well, since new ones are
    // appended. Lines beyond it are left unread.
    for (; pos < lines.size() && table.size() < kMaxEntries; ++pos) {
        const std::string_view line = listtext::stripLeading(lines[pos]);
        if (line.empty() || line[0] == ';')
            continue;
        if (listtext::startsWithKey(line, "END"))
            break;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = listtext::stripLeading(line.substr(eq + 1));
        if (key.empty() || value.empty())
            continue;
        // The media id is the number in the key's first three characters.
        const auto id = listtext::toInt(key.substr(0, 3));
        // "1234=5" gives id 123, and "12 =5" gives 12 because the number stops at the blank. A key
        // that begins with no number drops its line.
        if (!id)
            continue;
        MediaEntry entry;
        entry.mediaId = *id;
        listtext::splitFields(value, fields);
        // A list with too many codes drops the whole entry instead of being cut short.
        bool ok = fields.size() <= kMaxCodes;
        for (size_t i = 0; ok && i < fields.size(); ++i) {
            const auto code = listtext::toInt(fields[i]);
            ok = code.has_value();
            if (ok)
                entry.driverCodes.push_back(*code);
        }
        // An entry with a code that is no number is left out as a whole.
        if (ok)
            table.push_back(std::move(entry));
    }
    return true;
}

bool ParseMediaTableText(MediaTable &table, const std::string &fileName, const std::string &cacheFolder)
{
    std::vector<std::string> lines;
    if (!listtext::readLines(fileName, lines, 2000))
        return false;
    uint16_t version = 0;
    if (!ParseMediaTableLines(lines, table, version))
        return false;

    // The cache is written only after the text parsed without a version conflict, so a refused
    // text leaves an existing cache as it was.
    const std::string cacheName = MediaTableCachePath(fileName, cacheFolder);
    return !cacheName.empty() && writeCache(cacheName, fileName, version, table);
}

bool LoadMediaTableFile(MediaTable &table, const std::string &fileName, const std::string &cacheFolder)
{
    // Checked before any file is opened, because a name not ending in "DAI" has no cache name.
    if (MediaTableCacheName(fileName).empty())
        return false;
    const std::string cacheName = MediaTableCachePath(fileName, cacheFolder);
    if (!cacheName.empty() && QFile::exists(QString::fromLocal8Bit(cacheName.c_str()))) {
        // Read into a table of its own, so that a cache failing halfway leaves no entries in the
        // caller's table before the text is parsed.
        MediaTable cached;
        if (readCacheFile(cacheName, fileName, cached)) {
            table.insert(table.end(), cached.begin(), cached.end());
            return true;
        }
        // A damaged cache, or one made from another text: read the text again.
    }
    return ParseMediaTableText(table, fileName, cacheFolder);
}

bool LoadMediaTable(const std::string &folder, MediaTable &table, const std::string &cacheFolder)
{
    // Needed because LoadMediaTableFile appends; without it a second load would keep the old
    // entries, and FindMediaEntry would find those first.
    ClearMediaTable(table);
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return LoadMediaTableFile(table, path + kFileName, cacheFolder);
}
