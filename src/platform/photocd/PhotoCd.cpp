#include "platform/photocd/PhotoCd.h"
#include "platform/File.h"

#include <QBuffer>
#include <QFile>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace photocd {

namespace {

// Kodak's YCC: luma and chroma bytes scaled back to the RGB range.
struct YccTables {
    std::array<int, 256> luma;     // 1.3584 Y, in 1/1024
    std::array<int, 256> red;      // from chroma 2
    std::array<int, 256> greenC1;  // from chroma 1
    std::array<int, 256> greenC2;  // from chroma 2
    std::array<int, 256> blue;     // from chroma 1
    YccTables()
    {
        for (int i = 0; i < 256; ++i) {
            const double c1 = 2.2179 * (i - 156);
            const double c2 = 1.8215 * (i - 137);
            luma[size_t(i)] = int(std::lround(1.3584 * i * 1024));
            red[size_t(i)] = int(std::lround(c2 * 1024));
            greenC1[size_t(i)] = int(std::lround(-0.194 * c1 * 1024));
            greenC2[size_t(i)] = int(std::lround(-0.509 * c2 * 1024));
            blue[size_t(i)] = int(std::lround(c1 * 1024));
        }
    }
};

const YccTables &Tables()
{
    static const YccTables tables;
    return tables;
}

inline int Channel(int scaled)
{
    return std::clamp((scaled + 512) >> 10, 0, 255);
}

bool ValidResolution(int r)
{
    return r >= PCD_BASE16 && r <= PCD_4BASE;
}

} // namespace

QRgb YccToRgb(int luma, int chroma1, int chroma2)
{
    const YccTables &t = Tables();
    const int l = t.luma[size_t(luma & 0xFF)];
    const size_t c1 = size_t(chroma1 & 0xFF), c2 = size_t(chroma2 & 0xFF);
    return qRgb(Channel(l + t.red[c2]), Channel(l + t.greenC1[c1] + t.greenC2[c2]), Channel(l + t.blue[c1]));
}

int YccToGrey(int luma)
{
    return Channel(Tables().luma[size_t(luma & 0xFF)]);
}

QSize PlaneSize(int resolution)
{
    switch (resolution) {
    case PCD_BASE16:
        return {192, 128};
    case PCD_BASE4:
        return {384, 256};
    case PCD_BASE:
        return {768, 512};
    case PCD_4BASE:
        return {1536, 1024};
    default:
        return {0, 0};
    }
}

qint64 PlaneBytes(int resolution)
{
    const QSize s = PlaneSize(resolution);
    return qint64(s.width()) * s.height() * 3 / 2;
}

PhotoCdImage::PhotoCdImage() = default;
PhotoCdImage::~PhotoCdImage() = default;

int PhotoCdImage::Open(const QString &path)
{
    Close();
    auto file = std::make_unique<QFile>(path);
    if (!OpenForReading(*file))
        return PCD_READ_ERROR;
    m_device = std::move(file);
    const int rc = readHeader();
    if (rc != PCD_OK)
        Close();
    return rc;
}

int PhotoCdImage::OpenData(const QByteArray &data)
{
    Close();
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
    const int rc = readHeader();
    if (rc != PCD_OK)
        Close();
    return rc;
}

void PhotoCdImage::Close()
{
    m_device.reset();
    m_size = 0;
    m_rotation = 0;
    m_largest = 0;
}

int PhotoCdImage::readHeader()
{
    m_size = m_device->size();
    if (m_size < kAttributesOffset + 1)
        return PCD_NOT_IMAGE_PACK;
    if (!m_device->seek(kSignatureOffset))
        return PCD_READ_ERROR;
    if (m_device->read(7) != QByteArrayLiteral("PCD_IPI"))
        return PCD_NOT_IMAGE_PACK;
    char attributes = 0;
    if (!m_device->seek(kAttributesOffset) || !m_device->getChar(&attributes))
        return PCD_READ_ERROR;
    m_rotation = attributes & 3;
    m_largest = (attributes >> 2) & 3;
    if (m_largest == 3)
        return PCD_DAMAGED;
    return PCD_OK;
}

int PhotoCdImage::Resolutions(unsigned &mask) const
{
    mask = 0;
    if (!m_device)
        return PCD_BAD_ARGUMENT;
    mask = (1u << PCD_BASE16) | (1u << PCD_BASE4) | (1u << PCD_BASE);
    if (m_largest >= 1)
        mask |= 1u << PCD_4BASE;
    return PCD_OK;
}

int PhotoCdImage::SetResolution(int resolution)
{
    if (!ValidResolution(resolution))
        return PCD_BAD_ARGUMENT;
    m_resolution = resolution;
    return PCD_OK;
}

int PhotoCdImage::SetFormat(int format)
{
    if (format != PCD_FORMAT_GREY && format != PCD_FORMAT_RGB && format != PCD_FORMAT_PALETTE)
        return PCD_BAD_ARGUMENT;
    m_format = format;
    return PCD_OK;
}

int PhotoCdImage::readPlane(int resolution, QImage &rgb, QImage &grey)
{
    const QSize size = PlaneSize(resolution);
    const qint64 bytes = PlaneBytes(resolution);
    const qint64 offset = resolution == PCD_BASE16 ? kBase16Offset
                          : resolution == PCD_BASE4 ? kBase4Offset
                                                    : kBaseOffset;
    if (m_size < offset + bytes || !m_device->seek(offset))
        return PCD_READ_ERROR;
    QByteArray data;
    try {
        data = m_device->read(bytes);
    } catch (const std::bad_alloc &) {
        return PCD_NO_MEMORY;
    }
    if (data.size() != bytes)
        return PCD_READ_ERROR;

    const int w = size.width(), h = size.height();
    const bool wantGrey = m_format == PCD_FORMAT_GREY;
    QImage out(w, h, wantGrey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (out.isNull())
        return PCD_NO_MEMORY;
    const auto *src = reinterpret_cast<const uint8_t *>(data.constData());
    // Each pair of lines: two lines of luma, then a line of each chroma at
    // half the width, shared by the 2 x 2 pixels above it.
    for (int pair = 0; pair < h / 2; ++pair) {
        const uint8_t *block = src + qint64(pair) * w * 3;
        const uint8_t *c1 = block + 2 * w;
        const uint8_t *c2 = c1 + w / 2;
        for (int line = 0; line < 2; ++line) {
            const uint8_t *y = block + line * w;
            uchar *dst = out.scanLine(pair * 2 + line);
            if (wantGrey) {
                for (int x = 0; x < w; ++x)
                    dst[x] = uchar(YccToGrey(y[x]));
            } else {
                for (int x = 0; x < w; ++x) {
                    const QRgb c = YccToRgb(y[x], c1[x / 2], c2[x / 2]);
                    dst[3 * x] = uchar(qRed(c));
                    dst[3 * x + 1] = uchar(qGreen(c));
                    dst[3 * x + 2] = uchar(qBlue(c));
                }
            }
        }
    }
    (wantGrey ? grey : rgb) = std::move(out);
    return PCD_OK;
}

int PhotoCdImage::Decode(QImage &out)
{
    out = QImage();
    if (!m_device)
        return PCD_BAD_ARGUMENT;
    unsigned mask = 0;
    Resolutions(mask);
    if (!(mask & (1u << m_resolution)))
        return PCD_NO_RESOLUTION;
    QImage rgb, grey;
    const int stored = std::min(m_resolution, int(PCD_BASE));
    if (const int rc = readPlane(stored, rgb, grey); rc != PCD_OK)
        return rc;
    QImage picture = grey.isNull() ? rgb : grey;
    if (m_resolution == PCD_4BASE) {
        picture = picture.scaled(PlaneSize(PCD_4BASE), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (picture.isNull())
            return PCD_NO_MEMORY;
    }
    if (m_format == PCD_FORMAT_PALETTE) {
        picture = picture.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
        if (picture.isNull())
            return PCD_NO_MEMORY;
    }
    if (m_rotation) {
        picture = picture.transformed(QTransform().rotate(-90.0 * m_rotation));
        if (picture.isNull())
            return PCD_NO_MEMORY;
    }
    out = std::move(picture);
    return PCD_OK;
}

} // namespace photocd
