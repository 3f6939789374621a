#pragma once
// Picture files other than BMP: JPEG, PNG, GIF and TIFF through Qt's image
// readers, and the first page of a PDF file through poppler. The reader is
// chosen by what the file holds, not by its name, so ".jpeg", ".tiff" and
// ".jfif" files load and a file with the wrong extension still reads as what
// it is. Pictures are untrusted: a damaged or truncated file is refused, and
// no picture above kMaxPicturePixels is decoded.

#include <QImage>
#include <QString>

#include <cstdint>

#include <QByteArray>

class QIODevice;

enum class PictureFormat {
    Unknown,
    Bmp,
    Jpeg,
    Png,
    Gif,
    Tiff,
    Pdf,
};

// The format from the first bytes of a file (at least 8; a PDF header may
// stand anywhere in the first 1,024 bytes).
PictureFormat DetectPictureFormat(const QByteArray &head);
// The format of the file at path, from its content; Unknown when it cannot
// be opened or is none of the formats.
PictureFormat DetectPictureFileFormat(const QString &path);

// Whether a file name carries an extension of a picture the program reads
// (BMP, JPEG, PNG, GIF, TIFF, WMF, EMF, Photo CD, PDF) in any case and any of
// the usual spellings (".jpeg", ".jpe", ".tiff"): what dropped files and
// listed folders take as pictures.
bool IsPictureFileName(const QString &name);

// Results of the readers, the same numbers as the image loaders' codes.
enum PictureReadResult : int {
    PICTURE_OK = 0,
    PICTURE_NO_MEMORY = 1,
    PICTURE_BAD_FORMAT = 2,
    PICTURE_DAMAGED = 3,
    PICTURE_READ_ERROR = 4,
};

// Reads a JPEG, PNG, GIF or TIFF file into out (first frame of an animation
// or of a multi-page file). The picture keeps its alpha channel, or its
// transparent palette index as alpha. PICTURE_BAD_FORMAT when the file is
// none of the four, PICTURE_DAMAGED when its data are broken or cut short.
int ReadRasterPicture(const QString &path, QImage &out);
// The same on the bytes of a file, with a lower pixel limit when given.
int ReadRasterPictureData(QByteArray data, QImage &out, int64_t maxPixels = INT64_MAX);

// Renders page 1 of a PDF file at 144 dots per inch, scaled down (never up)
// by one factor so that it fits maxWidth x maxHeight pixels, onto white.
int RenderPdfFirstPage(const QString &path, int maxWidth, int maxHeight, QImage &out);
int RenderPdfFirstPageData(const QByteArray &data, int maxWidth, int maxHeight, QImage &out);

// Writes a picture in the format named ("JPG", "PNG", ...); quality 0..100
// or -1 for the writer's default. False when the file cannot be written.
bool WritePictureFile(const QString &path, const QImage &image, const char *format, int quality = -1);
// The same onto an open device.
bool WritePicture(QIODevice &device, const QImage &image, const char *format, int quality = -1);
