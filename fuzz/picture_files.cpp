// The picture readers on arbitrary bytes: the format is detected from the
// content, then JPEG, PNG, GIF and TIFF go through the raster reader and PDF
// through the first-page renderer; what they accept becomes a packed DIB
// with its transparency mask, as the image holders take it.
#include "image/DibMask.h"
#include "image/PictureFiles.h"
#include "platform/imageio/PictureFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QImage image;
    int rc = PICTURE_BAD_FORMAT;
    switch (DetectPictureFormat(bytes.left(1024))) {
    case PictureFormat::Pdf:
        // A small page keeps each run short; the parser is what is tested.
        rc = RenderPdfFirstPageData(bytes, 64, 64, image);
        break;
    case PictureFormat::Unknown:
    case PictureFormat::Bmp: // fuzzed by its own harness
        return 0;
    default:
        // Keep the work per input small: large pictures are refused the same
        // way, only at a higher limit.
        rc = ReadRasterPictureData(bytes, image, int64_t(1) << 22);
        break;
    }
    if (rc != PICTURE_OK)
        return 0;
    if (image.isNull())
        std::abort();
    MemBlock transparency;
    MemBlock bits = PackedDibFromImage(image, &transparency);
    if (!bits)
        return 0;
    DIBMASK mask;
    if (transparency)
        CreateTransparencyMask(mask, bits, transparency, -1);
    CDIB dib;
    if (dib.Attach(bits, mask.IsEmpty() ? nullptr : &mask) != IMG_OK)
        std::abort();
    if (dib.GetWidth() != image.width() || dib.GetHeight() != image.height())
        std::abort();
    return 0;
}
