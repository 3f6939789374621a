#pragma once
// The media table: which printer-driver media-type codes belong to the media
// numbers that sheet definitions name. Read from "MEDIADATA.DAI" in the
// program folder, with its binary cache "MEDIADATA.DAT" in the user's cache
// folder (an installed program folder cannot be written).

#include <cstdint>
#include <string>
#include <vector>

class QIODevice;

struct MediaEntry {
    int32_t mediaId = 0;
    std::vector<int32_t> driverCodes; // in file order; the first offered wins
    bool operator==(const MediaEntry &) const = default;
};

using MediaTable = std::vector<MediaEntry>;

namespace mediatable {
inline constexpr char kFileName[] = "MEDIADATA.DAI";
inline constexpr uint16_t kVersion = 256; // "1.0"
constexpr size_t kMaxEntries = 10000;
constexpr size_t kMaxCodes = 64;
} // namespace mediatable

// Empties the table and loads MEDIADATA.DAI from folder. The cache is kept
// in cacheFolder; empty: beside the text.
bool LoadMediaTable(const std::string &folder, MediaTable &table, const std::string &cacheFolder = {});
// Loads a media file (its name must end in "DAI"): from the cache when it is
// valid and made from this text, else from the text, rewriting the cache.
bool LoadMediaTableFile(MediaTable &table, const std::string &fileName, const std::string &cacheFolder = {});
// Reads the text and writes the cache; true only when the cache was written.
bool ParseMediaTableText(MediaTable &table, const std::string &fileName, const std::string &cacheFolder = {});
// The entries of a media text already cut into lines; false for a version
// other than 1.0. version is 0 when there is no version line.
bool ParseMediaTableLines(const std::vector<std::string> &lines, MediaTable &table, uint16_t &version);
// Reads a cache from an open device; with textName, only when it was made
// from that text as it is now.
bool ReadMediaTableCache(QIODevice &device, const std::string *textName, MediaTable &out);
void ClearMediaTable(MediaTable &table);
void FreeMediaTable(MediaTable &table);
// The driver codes of the first entry with that media id, or nullptr.
const std::vector<int32_t> *FindMediaEntry(const MediaTable &table, int32_t mediaId);
// The name of the cache of a media file, or empty when it does not end in "DAI".
std::string MediaTableCacheName(const std::string &fileName);
// The same name in cacheFolder (empty: beside the text); the folder is made
// when it is missing.
std::string MediaTableCachePath(const std::string &fileName, const std::string &cacheFolder);
