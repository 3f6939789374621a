#pragma once
// The program's material albums: the index file that names them in up to
// three levels, and the thumbnail cache "Thumbs.vvf" of each album folder.
// Both are read from disk (the cache from any folder an index points at), so
// both readers take their bytes as untrusted.

#include "browser/AlbumObj.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class CAlbumInfo
{
public:
    std::vector<std::unique_ptr<CAlbumInfo>> children;
    std::string name;
    int discNumber = 0;
    QString rootFolder;   // the folder the index file lies in
    std::string folder;   // the album's folder below it

    int ChildCount() const { return int(children.size()); }
    // The first child of exactly that name (bytes compared), or null.
    CAlbumInfo *FindChild(const std::string &childName) const;
    // Where the album's pictures and cache lie; empty for an album of
    // sub-albums, which has no folder of its own.
    QString AlbumFolder() const;
};

enum class AlbumIndexKind { Album, Stamp };

// The albums of an index file's bytes; empty when its four header lines are
// not those of its kind. rootFolder is the folder the file lies in.
std::vector<std::unique_ptr<CAlbumInfo>> ParseAlbumIndex(const QByteArray &bytes, AlbumIndexKind kind,
                                                         const QString &rootFolder);
// The same from a file; empty when it cannot be read.
std::vector<std::unique_ptr<CAlbumInfo>> LoadAlbumIndex(const QString &path, AlbumIndexKind kind);
// The header lines an index of the kind starts with.
QByteArray AlbumIndexHeader(AlbumIndexKind kind);
// The top-level album of that name, or null.
CAlbumInfo *FindAlbum(const std::vector<std::unique_ptr<CAlbumInfo>> &albums, const std::string &name);
// The album a comma-joined tree path names (up to three names); null when a
// name is not found.
CAlbumInfo *FindAlbumByPath(const std::vector<std::unique_ptr<CAlbumInfo>> &albums, const std::string &path);

// One entry of a thumbnail cache as a tool writes it.
struct ThumbCacheEntry {
    std::string fileName;
    MemBlock dib; // empty: the entry has no thumbnail
};

constexpr const char *kThumbCacheName = "Thumbs.vvf";

// The records of a thumbnail cache's bytes: what was read before any damage,
// and no more than maxBytes of thumbnails. folder is the album folder the
// files lie in; discFolder is stored in each record; disc is the album's
// disc number (0: no numbered disc).
std::vector<std::unique_ptr<CAlbumObj>> ParseThumbnailCache(const QByteArray &bytes, const QString &folder,
                                                            const std::string &discFolder, int disc,
                                                            uint64_t maxBytes = kMaxListedThumbnailBytes);
// The records of the cache of an album; empty when the album has no folder
// of its own or the file cannot be read.
std::vector<std::unique_ptr<CAlbumObj>> ReadAlbumThumbnails(const CAlbumInfo &album);
// The bytes of a cache holding the entries.
QByteArray BuildThumbnailCache(const std::vector<ThumbCacheEntry> &entries);
