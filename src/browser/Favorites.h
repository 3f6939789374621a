#pragma once
// The user's favourite materials and their file. What was added is written
// when the browser closes, whichever pages were shown; a file that cannot be
// read is reported and kept aside rather than overwritten by the next save.

#include "browser/RecordFiles.h"

#include <QString>

#include <vector>

class QWidget;

class FavoriteList
{
public:
    static constexpr int kMaxFavorites = 128;
    // The thumbnails of a favourites file together: every favourite's
    // thumbnail at its largest.
    static constexpr uint64_t kMaxFavoritesBytes = uint64_t(kMaxFavorites) * CAlbumObj::MaxThumbnailBytes();

    AlbumRecords entries;

    // Reads the file (a missing one gives no favourites). A damaged file is
    // reported, renamed aside (its name with ".damaged" and a number when
    // that is taken) and the list starts empty.
    void Load(const QString &path, QWidget *parent = nullptr);
    // Writes the list when it changed since it was read or written; the old
    // file stays whole on failure, which is reported. False on failure.
    bool SaveIfChanged(const QString &path, QWidget *parent = nullptr);
    // Copies records in (as CAlbumObj, the thumbnail fitted into the stored
    // square): a path already kept (letters of any case) is reported and
    // skipped, unless its picture is its own
    // thumbnail; when the list is full the rest are dropped after one
    // message. The number added.
    int AddRecords(const std::vector<const CAlbumObj *> &records, QWidget *parent = nullptr);
    // Deletes the entries at the indexes (any order, repeats ignored).
    void Remove(std::vector<int> indexes);
    void Clear();
    bool Changed() const { return m_changed; }

private:
    bool m_changed = false;
};

// The favourites file in the program's data folder.
QString FavoritesFilePath(const QString &dataFolder);
