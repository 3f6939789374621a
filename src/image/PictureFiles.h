#pragma once
// Pictures from files of every format the program reads, as images with
// their transparency as the mask: BMP through the image's own reader, JPEG,
// PNG, GIF and TIFF through the platform readers, the first page of a PDF
// file, and WMF and EMF metafiles drawn by our own player. The format is
// taken from the file's content, a metafile's from its name.

#include "image/DIB.h"

#include <QImage>
#include <QString>

// Where a picture came from, as image holders record it.
enum PictureSourceKind : int {
    PICTURE_SOURCE_NONE = 0,
    PICTURE_SOURCE_MEMORY = 1, // a packed DIB handed over in memory
    PICTURE_SOURCE_BMP = 2,    // a BMP file or a rendered metafile
    PICTURE_SOURCE_PHOTO_CD = 3,
    PICTURE_SOURCE_GIF = 4,
    PICTURE_SOURCE_TIFF = 5,
    PICTURE_SOURCE_JPEG = 6,
    PICTURE_SOURCE_PNG = 7,
    PICTURE_SOURCE_PDF = 8,
};

// The PDF page is drawn to fit this many pixels each way.
constexpr int kPdfPictureMaxSide = 1123;

// Metafiles become pictures at this resolution (the screen's).
constexpr int kMetafileDpi = 96;
// True for a name ending in .wmf or .emf (any case): a metafile, read as
// vector data and drawn into a picture.
bool IsMetafilePath(const QString &path);

// A packed DIB of the picture: 8 bits with its colour table for palette and
// grey pictures without transparency, else 24 bits. When the picture has
// pixels that are not fully opaque, transparency receives the block of its
// opacity (kind TRANSPARENCY_ALPHA). An empty block when memory runs out.
MemBlock PackedDibFromImage(const QImage &image, MemBlock *transparency);

// Makes dib (picture and, for pixels not fully opaque, its mask) from a
// picture in memory. Codes as ImageResult; dib is empty after a failure.
int DibFromImage(const QImage &image, CDIB &dib);

// Loads a picture file into dib (picture and mask); a metafile is drawn on
// white into a picture. kind receives the source
// kind on success. Codes as ImageResult; dib is empty after a failure.
int LoadPictureFile(const QString &path, CDIB &dib, int &kind);
