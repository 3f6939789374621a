#include "platform/imageio/PictureFile.h"

#include "platform/File.h"
#include "platform/MemBlock.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <memory>

namespace {

// Picture files larger than this are not read into memory.
constexpr qint64 kMaxPictureFileBytes = qint64(512) << 20;

// The PDF reader is a module of its own (modules/PdfPage.cpp), loaded the
// first time a PDF picture is read: poppler and what it brings cost every
// start a good share of its time when linked in. It lies beside the
// program in the build folder (or one folder up, for the tools, tests and
// benchmarks built in folders of their own) and in the library folder of an
// install.
using PdfRenderer = int (*)(const QByteArray *data, int maxWidth, int maxHeight, QImage *out);

PdfRenderer LoadPdfRenderer()
{
    static const PdfRenderer renderer = []() -> PdfRenderer {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QDir dir = QFileInfo(exe).dir();
        const QString name = QStringLiteral(VESK_PDF_MODULE_NAME);
        QStringList tried;
        for (const QString &folder : {dir.filePath(QStringLiteral(VESK_PDF_MODULE_FROM_BIN)), dir.path(),
                                      dir.filePath(QStringLiteral(".."))}) {
            const QString path = QDir::cleanPath(QDir(folder).filePath(name));
            tried << path;
            if (!QFileInfo::exists(path))
                continue;
            void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                std::fprintf(stderr, "vesk: %s\n", dlerror());
                continue;
            }
            if (auto render = reinterpret_cast<PdfRenderer>(dlsym(module, "vesk_render_pdf_first_page")))
                return render;
            dlclose(module);
        }
        // An install without it: PDF pictures cannot be read, which the
        // user is told as for any unreadable picture; why is said here.
        std::fprintf(stderr, "vesk: the PDF reader %s is missing; looked for:\n  %s\n",
                     name.toLocal8Bit().constData(), tried.join(QStringLiteral("\n  ")).toLocal8Bit().constData());
        return nullptr;
    }();
    return renderer;
}

bool StartsWith(const QByteArray &d, const char *magic, int n)
{
    return d.size() >= n && std::equal(magic, magic + n, d.constData());
}

uint32_t GetBE32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint8_t At(const QByteArray &d, qsizetype i)
{
    return uint8_t(d[i]);
}

// True when a JPEG stream runs to its end-of-image marker. The JPEG decoder
// pads a stream cut short with grey and reports only a warning, so a
// truncated file would otherwise load as a half-grey picture. Walks the
// marker segments; inside entropy-coded data a 0xFF byte is always followed
// by 0x00 or a restart marker, so the first other marker ends the scan.
bool JpegIsComplete(const QByteArray &d)
{
    const qsizetype n = d.size();
    qsizetype pos = 2; // after the start-of-image marker
    while (pos < n) {
        if (At(d, pos) != 0xFF)
            return false;
        while (pos < n && At(d, pos) == 0xFF)
            ++pos; // fill bytes
        if (pos >= n)
            return false;
        const uint8_t marker = At(d, pos++);
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > n)
            return false;
        const int len = (At(d, pos) << 8) | At(d, pos + 1);
        if (len < 2)
            return false;
        pos += len;
        if (pos > n)
            return false;
        if (marker == 0xDA) {
            for (;;) {
                if (pos + 1 >= n)
                    return false;
                if (At(d, pos) == 0xFF) {
                    const uint8_t next = At(d, pos + 1);
                    if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
                        break;
                }
                ++pos;
            }
        }
    }
    return false;
}

// True when a PNG stream's chunks run whole up to the image-end chunk, each
// inside the file. Qt's reader shows what it decoded of a cut-short stream.
bool PngIsComplete(const QByteArray &d)
{
    const qsizetype n = d.size();
    qsizetype pos = 8;
    while (pos + 12 <= n) {
        const uint32_t len = GetBE32(reinterpret_cast<const uint8_t *>(d.constData()) + pos);
        if (len > uint32_t(0x7FFFFFFF) || qsizetype(len) > n - pos - 12)
            return false;
        if (std::equal(d.constData() + pos + 4, d.constData() + pos + 8, "IEND"))
            return true;
        pos += 12 + qsizetype(len);
    }
    return false;
}

// True when the first image of a GIF stream has all its data sub-blocks,
// up to the terminating empty one.
bool GifIsComplete(const QByteArray &d)
{
    const qsizetype n = d.size();
    if (n < 13)
        return false;
    qsizetype pos = 13;
    const uint8_t flags = At(d, 10);
    if (flags & 0x80)
        pos += 3 * (qsizetype(1) << ((flags & 7) + 1));
    auto skipSubBlocks = [&]() {
        while (pos < n) {
            const uint8_t len = At(d, pos++);
            if (len == 0)
                return true;
            pos += len;
        }
        return false;
    };
    while (pos < n) {
        const uint8_t tag = At(d, pos++);
        if (tag == 0x21) { // extension: label, then sub-blocks
            if (pos >= n)
                return false;
            ++pos;
            if (!skipSubBlocks())
                return false;
        } else if (tag == 0x2C) { // image descriptor
            if (pos + 9 > n)
                return false;
            const uint8_t f = At(d, pos + 8);
            pos += 9;
            if (f & 0x80)
                pos += 3 * (qsizetype(1) << ((f & 7) + 1));
            ++pos; // code size
            return pos <= n && skipSubBlocks();
        } else {
            return false;
        }
    }
    return false;
}

const char *QtFormatName(PictureFormat f)
{
    switch (f) {
    case PictureFormat::Jpeg:
        return "jpeg";
    case PictureFormat::Png:
        return "png";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Tiff:
        return "tiff";
    default:
        return nullptr;
    }
}

// Reads a whole picture file, refusing files too large to be a picture.
int ReadWholeFile(const QString &path, QByteArray &out)
{
    QFile file(path);
    if (!OpenForReading(file))
        return PICTURE_READ_ERROR;
    if (file.size() > kMaxPictureFileBytes)
        return PICTURE_NO_MEMORY;
    out = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return PICTURE_READ_ERROR;
    return PICTURE_OK;
}

} // namespace

PictureFormat DetectPictureFormat(const QByteArray &head)
{
    if (StartsWith(head, "BM", 2))
        return PictureFormat::Bmp;
    if (StartsWith(head, "\xFF\xD8\xFF", 3))
        return PictureFormat::Jpeg;
    if (StartsWith(head, "\x89PNG\r\n\x1A\n", 8))
        return PictureFormat::Png;
    if (StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6))
        return PictureFormat::Gif;
    if (StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4))
        return PictureFormat::Tiff;
    if (head.left(1024).contains("%PDF-"))
        return PictureFormat::Pdf;
    return PictureFormat::Unknown;
}

bool IsPictureFileName(const QString &name)
{
    static const char *const kExtensions[] = {".BMP", ".JPG", ".JPEG", ".JPE", ".PNG", ".GIF", ".TIF",
                                              ".TIFF", ".WMF", ".EMF", ".PCD", ".PDF"};
    for (const char *e : kExtensions)
        if (name.endsWith(QLatin1String(e), Qt::CaseInsensitive))
            return true;
    return false;
}

PictureFormat DetectPictureFileFormat(const QString &path)
{
    QFile file(path);
    if (!OpenForReading(file))
        return PictureFormat::Unknown;
    return DetectPictureFormat(file.read(1024));
}

int ReadRasterPicture(const QString &path, QImage &out)
{
    out = QImage();
    QByteArray data;
    if (const int rc = ReadWholeFile(path, data); rc != PICTURE_OK)
        return rc;
    return ReadRasterPictureData(data, out);
}

int ReadRasterPictureData(QByteArray data, QImage &out, int64_t maxPixels)
{
    out = QImage();
    const PictureFormat format = DetectPictureFormat(data.left(1024));
    const char *name = QtFormatName(format);
    if (!name)
        return PICTURE_BAD_FORMAT;
    if ((format == PictureFormat::Jpeg && !JpegIsComplete(data)) ||
        (format == PictureFormat::Png && !PngIsComplete(data)) ||
        (format == PictureFormat::Gif && !GifIsComplete(data)))
        return PICTURE_DAMAGED;

    // Qt's own cap (in MB) applies to the decoded image; keep it above ours
    // so that our check, made first, is the one that counts.
    QImageReader::setAllocationLimit(int(kMaxPicturePixels * 4 / (1 << 20)) + 64);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, name);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    maxPixels = std::min(maxPixels, kMaxPicturePixels);
    if (size.isValid() && int64_t(size.width()) * size.height() > maxPixels)
        return PICTURE_NO_MEMORY;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return reader.error() == QImageReader::UnsupportedFormatError ? PICTURE_BAD_FORMAT : PICTURE_DAMAGED;
    if (int64_t(image.width()) * image.height() > maxPixels)
        return PICTURE_NO_MEMORY;
    out = std::move(image);
    return PICTURE_OK;
}

int RenderPdfFirstPage(const QString &path, int maxWidth, int maxHeight, QImage &out)
{
    out = QImage();
    QByteArray data;
    if (const int rc = ReadWholeFile(path, data); rc != PICTURE_OK)
        return rc;
    return RenderPdfFirstPageData(data, maxWidth, maxHeight, out);
}

int RenderPdfFirstPageData(const QByteArray &data, int maxWidth, int maxHeight, QImage &out)
{
    out = QImage();
    if (maxWidth < 1 || maxHeight < 1)
        return PICTURE_BAD_FORMAT;
    if (DetectPictureFormat(data.left(1024)) != PictureFormat::Pdf)
        return PICTURE_BAD_FORMAT;
    const PdfRenderer render = LoadPdfRenderer();
    if (!render)
        return PICTURE_READ_ERROR;
    return render(&data, maxWidth, maxHeight, &out);
}

bool WritePicture(QIODevice &device, const QImage &image, const char *format, int quality)
{
    QImageWriter writer(&device, format);
    if (quality >= 0)
        writer.setQuality(std::clamp(quality, 0, 100));
    return writer.write(image);
}

bool WritePictureFile(const QString &path, const QImage &image, const char *format, int quality)
{
    QFile file(path);
    return !IsSpecialFile(path) && file.open(QIODevice::WriteOnly) && WritePicture(file, image, format, quality);
}
