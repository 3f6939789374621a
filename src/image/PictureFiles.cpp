/*
 * Turns picture files and in-memory images into a CDIB. LoadPictureFile picks a route by name or
 * detected content: metafiles and BMP files fill the CDIB directly, while the other formats are
 * decoded to a QImage and passed to DibFromImage. That function gets pixels and opacity from
 * PackedDibFromImage, builds a mask if there is opacity, and attaches both. The target is emptied
 * before loading starts, and the source kind is written only on success.
 */
#include "image/PictureFiles.h"

#include "image/DibMask.h"
#include "image/WMF.h"
#include "platform/imageio/PictureFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// Allocates a packed DIB and writes just its header; the caller fills in the colour table and
// pixels. The block is empty if the size comes out as 0, exceeds MemBlock::kMaxBytes or cannot be
// allocated.
MemBlock MakeBlock(int width, int height, int bitCount, int colors)
{
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = uint16_t(bitCount);
    h.biClrUsed = uint32_t(colors);
    const uint64_t size = GetPackedDibSize(h);
    if (size == 0 || size > MemBlock::kMaxBytes)
        return {};
    MemBlock block = MemBlock::Alloc(size_t(size));
    if (block)
        h.Write(block.data());
    return block;
}

// A metafile drawn on white at the screen's resolution, as it would stand
// on the screen at its own size.
int LoadMetafilePicture(const QString &path, CDIB &dib)
{
    CWMF wmf;
    if (const int rc = wmf.LoadFile(path); rc != CWMF::kOk)
        return rc;
    MemBlock bits;
    if (const int rc = wmf.RenderToDib(kMetafileDpi, kMetafileDpi, bits); rc != CWMF::kOk)
        return rc;
    return dib.Attach(bits) == IMG_OK ? IMG_OK : IMG_DAMAGED;
}

} // namespace

bool IsMetafilePath(const QString &path)
{
    // Only the last four characters count, so the file need not exist and its content is not
    // looked at.
    const QString ext = path.right(4);
    return ext.compare(QLatin1String(".WMF"), Qt::CaseInsensitive) == 0 ||
           ext.compare(QLatin1String(".EMF"), Qt::CaseInsensitive) == 0;
}

MemBlock PackedDibFromImage(const QImage &source, MemBlock *transparency)
{
    // Cleared before any return, so the caller never sees opacity left from an earlier picture.
    if (transparency)
        transparency->reset();
    if (source.isNull() || source.width() > kMaxDibSide || source.height() > kMaxDibSide)
        return {};
    const int w = source.width(), h = source.height();

    // These formats fit one byte per pixel. An indexed picture whose colour table holds
    // transparency reports an alpha channel and takes the 24-bit route below instead.
    const bool palette = source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono ||
                         source.format() == QImage::Format_MonoLSB || source.format() == QImage::Format_Grayscale8;
    if (palette && !source.hasAlphaChannel()) {
        // One-bit pictures are widened to a byte per pixel here, so rows can be copied whole; grey
        // rows already have that form.
        const QImage img =
            source.format() == QImage::Format_Grayscale8 ? source : source.convertToFormat(QImage::Format_Indexed8);
        if (img.isNull())
            return {};
        const bool grey = img.format() == QImage::Format_Grayscale8;
        const QList<QRgb> table = grey ? QList<QRgb>() : img.colorTable();
        // At least one entry is written even for an empty table, and that entry is black, so index
        // 0 is valid in every case.
        const int colors = grey ? 256 : std::max(1, int(std::min<qsizetype>(table.size(), 256)));
        MemBlock block = MakeBlock(w, h, 8, colors);
        DibLayout l;
        if (!block || !GetDibLayout(block, l))
            return {};
        uint8_t *entry = block.data() + kDibHeaderSize;
        for (int i = 0; i < colors; ++i, entry += 4) {
            const QRgb c = grey ? qRgb(i, i, i) : (i < table.size() ? table[i] : 0);
            entry[0] = uint8_t(qBlue(c));
            entry[1] = uint8_t(qGreen(c));
            entry[2] = uint8_t(qRed(c));
        }
        for (int y = 0; y < h; ++y) {
            uint8_t *row = l.row(block.data(), y);
            std::memcpy(row, img.constScanLine(y), size_t(w));
            // An index without a table entry becomes 0: with 16 colours, a pixel of 20 is stored
            // as 0. Grey pictures have all 256 entries and need no check.
            if (!grey)
                for (int x = 0; x < w; ++x)
                    if (row[x] >= colors)
                        row[x] = 0;
        }
        return block;
    }

    const bool alpha = source.hasAlphaChannel();
    // ARGB32 is not premultiplied, so translucent pixels keep their full colour in the DIB and
    // their opacity goes separately into the transparency block.
    const QImage img = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        return {};
    MemBlock block = MakeBlock(w, h, 24, 0);
    DibLayout l;
    if (!block || !GetDibLayout(block, l))
        return {};
    // An alpha channel alone is not enough: if every pixel has opacity 255, no transparency block
    // is made.
    bool anyTransparent = false;
    for (int y = 0; y < h; ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        uint8_t *row = l.row(block.data(), y);
        for (int x = 0; x < w; ++x, row += 3) {
            row[0] = uint8_t(qBlue(src[x]));
            row[1] = uint8_t(qGreen(src[x]));
            row[2] = uint8_t(qRed(src[x]));
            anyTransparent |= alpha && qAlpha(src[x]) != 255;
        }
    }
    if (anyTransparent && transparency) {
        // Kind, then one opacity byte per pixel, bottom row first.
        MemBlock info = MemBlock::Alloc(4 + size_t(w) * size_t(h));
        // The finished pixels are given up too, so a picture is not returned as opaque when its
        // opacity could not be stored.
        if (!info)
            return {};
        PutLE32(info.data(), TRANSPARENCY_ALPHA);
        for (int y = 0; y < h; ++y) {
            const QRgb *src = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            // Rows are flipped and unpadded: in a picture 5 wide and 3 high, row 0 starts at byte
            // 4 + 2 * 5 = 14 and row 2 at byte 4.
            uint8_t *out = info.data() + 4 + size_t(h - 1 - y) * size_t(w);
            for (int x = 0; x < w; ++x)
                out[x] = uint8_t(qAlpha(src[x]));
        }
        *transparency = std::move(info);
    }
    return block;
}

int LoadPictureFile(const QString &path, CDIB &dib, int &kind)
{
    dib.Empty();
    // The name decides before the content is examined, so a file named .wmf or .emf never reaches
    // the format detection below.
    if (IsMetafilePath(path)) {
        const int rc = LoadMetafilePicture(path, dib);
        if (rc == IMG_OK)
            kind = PICTURE_SOURCE_BMP;
        else
            dib.Empty();
        return rc;
    }
    QImage image;
    int rc = PICTURE_BAD_FORMAT;
    // Held back here and copied to kind only after the conversion has succeeded, so a failure
    // leaves the caller's value alone.
    int source = PICTURE_SOURCE_NONE;
    switch (DetectPictureFileFormat(path)) {
    case PictureFormat::Bmp:
        rc = dib.LoadBmpFile(path);
        if (rc == IMG_OK)
            kind = PICTURE_SOURCE_BMP;
        return rc;
    case PictureFormat::Jpeg:
        source = PICTURE_SOURCE_JPEG;
        rc = ReadRasterPicture(path, image);
        break;
    case PictureFormat::Png:
        source = PICTURE_SOURCE_PNG;
        rc = ReadRasterPicture(path, image);
        break;
    case PictureFormat::Gif:
        source = PICTURE_SOURCE_GIF;
        rc = ReadRasterPicture(path, image);
        break;
    case PictureFormat::Tiff:
        source = PICTURE_SOURCE_TIFF;
        rc = ReadRasterPicture(path, image);
        break;
    case PictureFormat::Pdf:
        source = PICTURE_SOURCE_PDF;
        rc = RenderPdfFirstPage(path, kPdfPictureMaxSide, kPdfPictureMaxSide, image);
        break;
    case PictureFormat::Unknown:
        // No known format was detected: an existing file is reported as a bad format, a missing
        // one as a read error.
        return QFile::exists(path) ? IMG_BAD_FORMAT : IMG_READ_ERROR;
    }
    if (rc != PICTURE_OK)
        return rc;
    rc = DibFromImage(image, dib);
    if (rc == IMG_OK)
        kind = source;
    return rc;
}

int DibFromImage(const QImage &image, CDIB &dib)
{
    dib.Empty();
    if (image.isNull())
        return IMG_BAD_FORMAT;
    MemBlock transparency;
    MemBlock bits = PackedDibFromImage(image, &transparency);
    // An image with a side above kMaxDibSide also gives an empty block, and so the same code as a
    // failed allocation.
    if (!bits)
        return IMG_NO_MEMORY;
    DIBMASK mask;
    if (transparency) {
        CreateTransparencyMask(mask, bits, transparency, -1);
        // Opacity was found, so an empty mask is a failure; going on would show transparent pixels
        // as opaque.
        if (mask.IsEmpty())
            return IMG_NO_MEMORY;
    }
    if (dib.Attach(bits, mask.IsEmpty() ? nullptr : &mask) != IMG_OK) {
        dib.Empty();
        return IMG_DAMAGED;
    }
    return IMG_OK;
}
