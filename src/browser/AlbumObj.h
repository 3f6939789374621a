#pragma once
// Material records: one picture of an album, of the favourites or of a disk
// folder, with its thumbnail as a packed DIB. The records are stored in the
// favourites file and in the folder list files through the archive, their
// thumbnails deflated; both files come from disk and are untrusted, so every
// size read is checked and a thumbnail whose header does not match its bytes
// is dropped rather than drawn.

#include "platform/Archive.h"
#include "platform/MemBlock.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

// The largest thumbnail block an album's thumbnail cache may hold for one
// picture.
constexpr uint32_t kMaxThumbnailBytes = 32u << 20;
// The most thumbnail bytes one list of records read from a file (a folder's
// list, an album's thumbnail cache) may make the program hold: a few bytes
// of deflated stream inflate to a large thumbnail.
constexpr uint64_t kMaxListedThumbnailBytes = 256ull << 20;
// Records kept in the folder list files and in the favourites are fitted
// into this square; a stored record with a larger thumbnail was not written
// by this program.
constexpr int kStoredThumbnailSide = 120;
// The largest packed DIB of a picture fitted into side x side: 32 bits a
// pixel or a full colour table, whichever the picture has.
constexpr uint32_t FittedThumbnailBytes(int side)
{
    return 40u + 256u * 4u + 4u * uint32_t(side) * uint32_t(side);
}

class CAlbumObj : public CObject
{
    VESK_DECLARE_SERIAL(CAlbumObj)
public:
    CAlbumObj() = default;
    CAlbumObj(const CAlbumObj &other);
    CAlbumObj &operator=(const CAlbumObj &) = delete;

    // Flags word: the picture is the thumbnail itself, not a file.
    static constexpr uint32_t kThumbnailIsPicture = 1u;
    // The disc number field (bits 8 to 15): 128 for no numbered disc.
    static constexpr uint32_t kNoDisc = 128;

    std::string m_strPath;     // full path, code page 932
    std::string m_strFileName; // the file's name without its folder
    std::string m_strFolder;   // disc folder of an album's file; empty otherwise
    int32_t m_nMetafile = 0;
    int32_t m_nReserved = 0;
    uint32_t m_dwFlags = 0;

    // Takes the block when it is an uncompressed packed DIB that holds all
    // its header claims (the image size field is set to the rows' bytes);
    // otherwise the block stays with the caller and the record has none.
    bool SetThumbnail(MemBlock &block);
    void ClearThumbnail();
    const MemBlock &Thumbnail() const { return m_thumb; }
    bool HasThumbnail() const { return !m_thumb.isNull(); }
    uint32_t ThumbnailSize() const { return m_nSize; }
    int ThumbWidth() const { return m_nWidth; }
    int ThumbHeight() const { return m_nHeight; }
    int BitCount() const { return m_nBitCount; }
    // The thumbnail as an image (32-bit pictures keep their alpha); null
    // without one.
    QImage ThumbnailImage() const;
    // The largest thumbnail a stored record can hold; a file that states
    // more is not one of ours. A few hundred bytes of deflated stream would
    // otherwise make tens of megabytes of thumbnail each.
    static constexpr uint32_t MaxThumbnailBytes() { return FittedThumbnailBytes(kStoredThumbnailSide); }
    // Shrinks the thumbnail into side x side, keeping its proportions: 0
    // fits or shrunk, 2 no size, 1 the resampling failed (the old one
    // stays).
    int FitThumbnail(int side = kStoredThumbnailSide);

    void Serialize(Archive &ar) override;

    // The path as a file name of the system.
    QString Path() const;
    void SetPath(const std::string &path);

protected:
    // The thumbnail in the stored form: size, then (size not 0) the deflated
    // bytes with their length. The record's width and height are read by the
    // caller before it, as each record stores them in its own place.
    void StoreThumbnail(Archive &ar) const;
    void LoadThumbnail(Archive &ar, uint32_t size);

    MemBlock m_thumb;
    uint32_t m_nSize = 0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int m_nBitCount = 0;
};

class CNewAlbumObj : public CAlbumObj
{
    VESK_DECLARE_SERIAL(CNewAlbumObj)
public:
    CNewAlbumObj() = default;
    CNewAlbumObj(const CNewAlbumObj &other) = default;

    std::string m_strAltName;
    int64_t m_time = 0;        // last write, seconds since 1970 UTC
    int32_t m_nFileSize = 0;   // the file's size as a signed 32-bit value

    // Loads the picture of a file as the thumbnail, decoded straight at a
    // size that fits maxSide (0: full size). 0 done, 2 refused, 3 the file
    // cannot be read.
    int MakeThumbnail(const QString &path, int maxSide = 0);
    void Serialize(Archive &ar) override;
};

// A packed DIB of an image: 32 bits with alpha when it has transparency,
// else 24. Empty when memory runs out.
MemBlock ThumbnailBlockFromImage(const QImage &image);
// The image of a packed DIB (1, 4, 8, 24 or 32 bits); null when the block
// does not hold what its header says.
QImage ImageFromThumbnailBlock(const uint8_t *data, size_t size);
// Reads a picture file at a size that fits maxSide (0: full size), decoding
// at that size where the format allows; metafiles are drawn, PDF files give
// their first page. Null when the file cannot be read.
QImage LoadPictureForThumbnail(const QString &path, int maxSide);
// The file name of a code page 932 path after its last separator.
std::string FileNameOfPath(const std::string &path);
// Whether a name ends in ".emf" or ".wmf" in any case.
bool IsMetafileName(const std::string &name);
