/*
 * Writes an image to disk by one of two routes chosen from the file extension: an encoder for
 * JPEG, PNG and TIFF, or conversion to a packed DIB and CDIB's BMP writer for the rest. Both
 * routes fill the same QSaveFile, which is committed only once the route has succeeded.
 */
#include "image/PictureExport.h"

#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "platform/imageio/PictureFile.h"
#include "platform/SaveFile.h"

#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

int SavePictureAs(const QString &path, const QImage &image)
{
    if (image.isNull())
        return IMG_WRITE_ERROR;
    const QString ext = QFileInfo(path).suffix().toLower();
    const char *format = ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") ? "JPG"
                         : ext == QLatin1String("png")                               ? "PNG"
                         : ext == QLatin1String("tif") || ext == QLatin1String("tiff") ? "TIFF"
                                                                                       : nullptr;
    // An early return destroys the file object uncommitted, which discards what was written so
    // far.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return IMG_WRITE_ERROR;
    // BMP and JPEG hold no transparency: a picture with alpha goes onto
    // white.
    QImage picture = image;
    // A null format stands for BMP and must be tested before format[0] is read.
    if ((!format || format[0] == 'J') && picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        if (flat.isNull())
            return IMG_NO_MEMORY;
        flat.fill(Qt::white);
        // The unnamed painter ends with this statement, so painting is over before flat is
        // assigned to picture.
        QPainter(&flat).drawImage(0, 0, picture);
        picture = flat;
    }
    if (format) {
        if (!WritePicture(file, picture, format))
            return IMG_WRITE_ERROR;
    } else {
        MemBlock bits = PackedDibFromImage(picture, nullptr);
        if (!bits)
            return IMG_NO_MEMORY;
        CDIB dib;
        if (dib.Attach(bits) != IMG_OK)
            return IMG_NO_MEMORY;
        if (const int rc = dib.WriteBmp(file); rc != IMG_OK)
            return rc;
    }
    return CommitSaveFile(file) ? IMG_OK : IMG_WRITE_ERROR;
}
