/*
 * Keeps records of pictures, each with an optional thumbnail held as a packed DIB, and makes those
 * thumbnails from picture files. SetThumbnail is the gate through which the other methods install
 * a block: it checks the layout and derives size, width and height from it, so that these fields
 * agree with the bytes. Serialize writes a record's fields and then the deflated block, and
 * reading follows the same order. MakeThumbnail loads a picture, reduces it and turns it into a
 * block, while FitThumbnail goes from block to image and back to shrink one already held.
 */
#include "browser/AlbumObj.h"

#include "foundation/DibBits.h"
#include "image/WMF.h"
#include "platform/Codepage.h"
#include "platform/imageio/PictureFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

VESK_IMPLEMENT_SERIAL(CAlbumObj, CObject, 0)
VESK_IMPLEMENT_SERIAL(CNewAlbumObj, CAlbumObj, 0)

namespace {

// With its top bit set this is negative as a 32-bit time, so a time of zero or later stored in its
// place cannot be mistaken for the tag.
constexpr uint32_t kTimeTag = 0x8000000Au;
// Paths and names in the records: far beyond any real path.
constexpr size_t kMaxPathBytes = 4096;
// The stream is read in pieces of this size.
constexpr size_t kInflatePiece = 0x20000;

// Deflates bytes into one zlib stream at the default level.
std::vector<uint8_t> Deflate(const uint8_t *data, size_t n)
{
    uLongf bound = compressBound(uLong(n));
    std::vector<uint8_t> out(bound);
    if (compress2(out.data(), &bound, data, uLong(n), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw ArchiveException(ArchiveException::Io, "the thumbnail could not be compressed");
    out.resize(bound);
    return out;
}

} // namespace

CAlbumObj::CAlbumObj(const CAlbumObj &other)
    : CObject(), m_strPath(other.m_strPath), m_strFileName(other.m_strFileName), m_strFolder(other.m_strFolder),
      m_nMetafile(other.m_nMetafile), m_nReserved(other.m_nReserved), m_dwFlags(other.m_dwFlags)
{
    // SetThumbnail takes over the block it is given, so the copy needs its own duplicate. When
    // that fails the new record keeps its names and flags but has no thumbnail.
    MemBlock copy = other.m_thumb.duplicate();
    if (copy && SetThumbnail(copy))
        m_nBitCount = other.m_nBitCount;
}

void CAlbumObj::ClearThumbnail()
{
    m_thumb.reset();
    m_nSize = 0;
    m_nWidth = m_nHeight = 0;
    m_nBitCount = 0;
}

bool CAlbumObj::SetThumbnail(MemBlock &block)
{
    // The old thumbnail goes first, so a rejected block leaves the record with none, and block
    // must not be m_thumb itself. The caller keeps a rejected block; an accepted one is moved
    // from.
    ClearThumbnail();
    DibLayout layout;
    if (!GetDibLayout(block, layout))
        return false;
    BITMAPINFOHEADER h = layout.header;
    h.biSizeImage = uint32_t(layout.rowBytes * size_t(layout.height));
    h.Write(block.data());
    m_thumb = std::move(block);
    m_nSize = uint32_t(layout.packedSize);
    m_nWidth = layout.width;
    m_nHeight = layout.height;
    m_nBitCount = layout.bitCount;
    return true;
}

QImage CAlbumObj::ThumbnailImage() const
{
    return m_thumb ? ImageFromThumbnailBlock(m_thumb.data(), m_nSize) : QImage();
}

QString CAlbumObj::Path() const
{
    return codepage::toUnicode(m_strPath);
}

void CAlbumObj::SetPath(const std::string &path)
{
    m_strPath = path;
    m_strFileName = FileNameOfPath(path);
}

void CAlbumObj::StoreThumbnail(Archive &ar) const
{
    // Nothing is written here for a missing thumbnail, not even a length: the size of 0 that
    // Serialize has already stored tells LoadThumbnail to stop.
    if (!m_thumb)
        return;
    const std::vector<uint8_t> z = Deflate(m_thumb.data(), m_nSize);
    ar << uint32_t(z.size());
    ar.Write(z.data(), z.size());
}

void CAlbumObj::LoadThumbnail(Archive &ar, uint32_t size)
{
    ClearThumbnail();
    if (size == 0)
        return;
    uint32_t n = 0;
    // size is the length after inflating, n the stored length that precedes the data. Both are
    // checked before memory is taken for them, so a damaged number cannot cause a huge allocation.
    ar >> n;
    if (qint64(n) > ar.remaining())
        throw ArchiveException(ArchiveException::EndOfFile, "thumbnail data end early");
    if (size > MaxThumbnailBytes())
        throw ArchiveException(ArchiveException::BadCount, "thumbnail too large");
    MemBlock block = MemBlock::Alloc(size);
    if (!block)
        throw ArchiveException(ArchiveException::BadCount, "no memory for the thumbnail");
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw ArchiveException(ArchiveException::Io, "no inflate stream");
    std::vector<uint8_t> piece(std::min<size_t>(n, kInflatePiece));
    zs.next_out = block.data();
    zs.avail_out = size;
    uint32_t left = n;
    int rc = Z_OK;
    bool failed = false;
    // Every stored byte is consumed, whatever the stream does, so the next
    // record starts where it should; the output must come out exactly.
    while (zs.avail_out > 0 && rc != Z_STREAM_END) {
        if (zs.avail_in == 0) {
            if (left == 0) { // the stream ended before the picture did
                failed = true;
                break;
            }
            const uint32_t take = uint32_t(std::min<size_t>(left, piece.size()));
            ar.ReadExact(piece.data(), take);
            left -= take;
            zs.next_in = piece.data();
            zs.avail_in = take;
        }
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            failed = true;
            break;
        }
    }
    // A damaged or short stream is not an error for the archive: the record stays without a
    // thumbnail and loading goes on.
    const bool complete = !failed && zs.avail_out == 0;
    inflateEnd(&zs);
    while (left > 0) {
        const uint32_t take = uint32_t(std::min<size_t>(left, piece.size()));
        ar.ReadExact(piece.data(), take);
        left -= take;
    }
    // A picture whose header promises more than the block holds is dropped
    // here, never drawn.
    if (complete)
        SetThumbnail(block);
    // Both are zero when no thumbnail was set, so only an accepted block can fail here.
    if (m_nWidth > kStoredThumbnailSide || m_nHeight > kStoredThumbnailSide)
        throw ArchiveException(ArchiveException::BadCount, "thumbnail larger than a stored thumbnail");
}

void CAlbumObj::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        ar << m_strPath << m_strFileName << m_strFolder;
        ar << m_nMetafile << m_nReserved << m_dwFlags;
        ar << uint32_t(m_thumb ? m_nSize : 0) << int32_t(m_thumb ? m_nWidth : 0) << int32_t(m_thumb ? m_nHeight : 0);
        StoreThumbnail(ar);
        return;
    }
    ClearThumbnail();
    ar.ReadString(m_strPath, kMaxPathBytes);
    ar.ReadString(m_strFileName, kMaxPathBytes);
    ar.ReadString(m_strFolder, kMaxPathBytes);
    uint32_t size = 0;
    int32_t w = 0, h = 0;
    // w and h only move the archive on; the real dimensions come from the block's own header in
    // SetThumbnail.
    ar >> m_nMetafile >> m_nReserved >> m_dwFlags >> size >> w >> h;
    LoadThumbnail(ar, size);
}

void CNewAlbumObj::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        ar << m_strAltName << m_strPath;
        ar << kTimeTag << m_time;
        ar << m_nFileSize << int32_t(m_thumb ? m_nWidth : 0) << int32_t(m_thumb ? m_nHeight : 0);
        ar << uint32_t(m_thumb ? m_nSize : 0);
        StoreThumbnail(ar);
        return;
    }
    ClearThumbnail();
    ar.ReadString(m_strAltName, kMaxPathBytes);
    std::string path;
    ar.ReadString(path, kMaxPathBytes);
    SetPath(path);
    uint32_t tag = 0;
    ar >> tag;
    // Without the tag, the four bytes just read are themselves the time.
    if (tag == kTimeTag)
        ar >> m_time;
    else
        m_time = int32_t(tag);
    uint32_t size = 0;
    int32_t w = 0, h = 0;
    ar >> m_nFileSize >> w >> h >> size;
    m_nMetafile = IsMetafileName(m_strFileName) ? 1 : 0;
    LoadThumbnail(ar, size);
}

// Returns 0 on success, 3 when the picture cannot be loaded and 2 when no valid block results;
// after a failure the record has no thumbnail.
int CNewAlbumObj::MakeThumbnail(const QString &path, int maxSide)
{
    ClearThumbnail();
    const QImage image = LoadPictureForThumbnail(path, maxSide);
    if (image.isNull())
        return 3;
    MemBlock block = ThumbnailBlockFromImage(image);
    return SetThumbnail(block) ? 0 : 2;
}

// Only shrinks. Returns 0 when the thumbnail fits or was reduced, 2 when there is none, and 1 when
// reducing failed, in which case the old one is kept.
int CAlbumObj::FitThumbnail(int side)
{
    const int w = m_nWidth, h = m_nHeight;
    if (w <= 0 || h <= 0)
        return 2;
    if (w <= side && h <= side)
        return 0;
    const double s = std::min(double(side) / w, double(side) / h);
    // Adding 0.5 rounds to the nearest pixel, and a side never falls below 1. For side 80, 200 by
    // 50 gives s = 0.4 and thus 80 by 20; 800 by 2 would give a height of 0 and gets 1.
    const int nw = std::max(1, int(w * s + 0.5)), nh = std::max(1, int(h * s + 0.5));
    const QImage scaled = ThumbnailImage().scaled(nw, nh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    MemBlock block = ThumbnailBlockFromImage(scaled);
    if (!block)
        return 1;
    // Moved out first because SetThumbnail clears m_thumb before it looks at the new block. The
    // depth is saved as well, since restoring the old block takes it from the header again.
    MemBlock old = std::move(m_thumb);
    const int bits = m_nBitCount;
    if (!SetThumbnail(block)) {
        SetThumbnail(old);
        m_nBitCount = bits;
        return 1;
    }
    return 0;
}

MemBlock ThumbnailBlockFromImage(const QImage &image)
{
    if (image.isNull())
        return {};
    const bool alpha = image.hasAlphaChannel();
    const QImage src = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = src.width(), h = src.height(), bits = alpha ? 32 : 24;
    const size_t rowBytes = size_t(DibRowBytes(bits, w));
    MemBlock block = MemBlock::Alloc(kDibHeaderSize + rowBytes * size_t(h));
    if (!block)
        return {};
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = uint16_t(bits);
    hdr.biSizeImage = uint32_t(rowBytes * size_t(h));
    hdr.Write(block.data());
    for (int y = 0; y < h; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        // A DIB with positive height is stored bottom row first: of three rows, image row 0 goes
        // to row 2 of the block. Pixels go in as blue, green, red and then alpha.
        uint8_t *out = block.data() + kDibHeaderSize + size_t(h - 1 - y) * rowBytes;
        for (int x = 0; x < w; ++x) {
            *out++ = uint8_t(qBlue(in[x]));
            *out++ = uint8_t(qGreen(in[x]));
            *out++ = uint8_t(qRed(in[x]));
            if (alpha)
                *out++ = uint8_t(qAlpha(in[x]));
        }
    }
    return block;
}

QImage ImageFromThumbnailBlock(const uint8_t *data, size_t size)
{
    DibLayout l;
    if (!data || !GetDibLayout(data, size, l))
        return {};
    const std::array<uint32_t, 256> palette = DibPalette(data, l);
    QImage image(l.width, l.height, l.bitCount == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < l.height; ++y) {
        const uint8_t *in = l.row(data, y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < l.width; ++x) {
            switch (l.bitCount) {
            case 32:
                out[x] = qRgba(in[4 * x + 2], in[4 * x + 1], in[4 * x], in[4 * x + 3]);
                break;
            case 24:
                out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
            default: {
                const uint32_t c = palette[size_t(DibIndexAt(in, l.bitCount, x))];
                out[x] = qRgb(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
            }
            }
        }
    }
    return image;
}

namespace {

QImage FitInto(const QImage &image, int maxSide)
{
    // A limit of 0 or less means no limit, and smaller pictures are not enlarged.
    if (image.isNull() || maxSide <= 0 || (image.width() <= maxSide && image.height() <= maxSide))
        return image;
    return image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage LoadMetafilePicture(const QString &path, int maxSide)
{
    CWMF wmf;
    if (wmf.LoadFile(path) != 0)
        return {};
    MemBlock bits;
    if (wmf.RenderToDib(96, 96, bits) != 0 || !bits)
        return {};
    return FitInto(ImageFromThumbnailBlock(bits.data(), bits.size()), maxSide);
}

} // namespace

QImage LoadPictureForThumbnail(const QString &path, int maxSide)
{
    const std::string name = codepage::fromUnicodeLossy(path);
    if (IsMetafileName(name))
        return LoadMetafilePicture(path, maxSide);
    const PictureFormat format = DetectPictureFileFormat(path);
    QImage image;
    if (format == PictureFormat::Pdf) {
        // Rendered larger than wanted so that FitInto can smooth it down: a limit of 100 renders
        // at 240, a limit of 200 at 400.
        const int side = maxSide > 0 ? std::max(maxSide * 2, 240) : 1123;
        return RenderPdfFirstPage(path, side, side, image) == PICTURE_OK ? FitInto(image, maxSide) : QImage();
    }
    if (format == PictureFormat::Unknown)
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize full = reader.size();
    // The size is checked before decoding, so an oversized picture costs no pixel memory. The
    // 64-bit product matters: 50000 by 50000 does not fit in a 32-bit int. Pictures whose reader
    // reports no size are refused.
    if (!full.isValid() || int64_t(full.width()) * full.height() > kMaxPicturePixels)
        return {};
    if (maxSide > 0 && (full.width() > maxSide || full.height() > maxSide)) {
        // JPEG decodes straight at an eighth, a quarter or a half of the
        // size when asked for a smaller picture: most of the time of a
        // folder of photos is saved here. Twice the wanted size keeps the
        // final smoothing step worth its name.
        const QSize want = full.scaled(maxSide * 2, maxSide * 2, Qt::KeepAspectRatio);
        // 4000 by 3000 with a limit of 100 is decoded at 200 by 150, then reduced to 100 by 75. At
        // 150 by 100 the doubled size would exceed the picture, so it is read in full. A very flat
        // picture can scale to a height of 0, hence the minimum of 1.
        if (want.width() < full.width())
            reader.setScaledSize(want.expandedTo(QSize(1, 1)));
    }
    if (!reader.read(&image))
        return {};
    return FitInto(image, maxSide);
}

std::string FileNameOfPath(const std::string &path)
{
    // Stays npos when there is no separator, and the whole path is then the name; a path ending in
    // a separator gives an empty name.
    size_t cut = std::string::npos;
    // A backslash can be the second byte of a double-byte character: walk
    // the characters rather than search the bytes.
    for (size_t i = 0; i < path.size(); i += std::max<size_t>(1, codepage::charLength(path, i)))
        if (path[i] == '/' || path[i] == '\\')
            cut = i;
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool IsMetafileName(const std::string &name)
{
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char &c : ext)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".EMF" || ext == ".WMF";
}
