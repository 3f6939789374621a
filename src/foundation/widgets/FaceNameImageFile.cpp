/*
 * Packs an image into a block of bytes that carries its own size, and unpacks it again. The reader
 * checks the mark, the dimensions and the total length before it creates an image, and both
 * directions answer with an empty result when their input does not qualify.
 */
#include "foundation/widgets/FaceNameImageFile.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'V', 'F', 'N', '1'};
constexpr qsizetype kHeader = 12;

} // namespace

QByteArray FaceNameImageBytes(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.width() > kWidestFaceNameImage)
        return {};
    const int32_t size[2] = {image.width(), image.height()};
    QByteArray bytes;
    bytes.reserve(kHeader + qsizetype(image.width()) * image.height() * 4);
    bytes.append(kMagic, 4);
    bytes.append(reinterpret_cast<const char *>(size), sizeof size);
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    return bytes;
}

QImage FaceNameImageFromBytes(const QByteArray &bytes, int height)
{
    // The length is tested first, so the mark and both dimensions can be read without passing the
    // end.
    if (bytes.size() < kHeader || std::memcmp(bytes.constData(), kMagic, 4) != 0)
        return {};
    int32_t size[2] = {};
    std::memcpy(size, bytes.constData() + 4, sizeof size);
    // The height is the one asked for (a list never shows names taller than
    // a few dozen pixels), so the size below stays small.
    if (size[0] < 1 || size[0] > kWidestFaceNameImage || size[1] != height || height < 1 || height > 512 ||
        bytes.size() != kHeader + qsizetype(size[0]) * size[1] * 4)
        return {};
    // The length is now known to match, so each row copied lies inside bytes: 100 by 20 pixels
    // take 12 + 100 * 20 * 4 = 8012 bytes.
    QImage image(size[0], size[1], QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size[1]; ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + kHeader + qsizetype(y) * size[0] * 4, size_t(size[0]) * 4);
    return image;
}
