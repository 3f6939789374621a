#pragma once
// A picture saved to a file in the format its extension names: ".bmp" (and
// any other extension) as a BMP file through the image's own writer,
// ".jpg"/".jpeg" as JPEG, ".png" as PNG, ".tif"/".tiff" as TIFF. The new
// file is written beside the old one and renamed into place, so a failure
// leaves an existing file as it was.

#include <QImage>
#include <QString>

// An image result code: 0, IMG_NO_MEMORY, or IMG_WRITE_ERROR.
int SavePictureAs(const QString &path, const QImage &image);
