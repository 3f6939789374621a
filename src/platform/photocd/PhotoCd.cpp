#include "platform/photocd/PhotoCd.h"
#include "platform/File.h"

#include <QBuffer>
#include <QFile>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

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

// The luma and the two chroma planes of one size, as the pack stores them:
// the chroma at half the width and half the height.
struct PhotoCdImage::Planes {
    int width = 0, height = 0;
    std::vector<uint8_t> luma, chroma1, chroma2;
};

namespace {

// Doubles a plane in both directions: the stored samples land on the even
// lines and columns, the others take the mean of their two neighbours
// (rounded up), and the last line and column repeat the one before. This is
// the prediction the finer layers of a pack are differences from.
std::vector<uint8_t> Enlarge(const std::vector<uint8_t> &src, int w, int h)
{
    const int W = 2 * w;
    std::vector<uint8_t> dst(size_t(W) * size_t(2 * h));
    for (int y = 0; y < h; ++y) {
        const uint8_t *s = src.data() + size_t(y) * size_t(w);
        uint8_t *d = dst.data() + size_t(2 * y) * size_t(W);
        for (int x = 0; x < w; ++x) {
            d[2 * x] = s[x];
            d[2 * x + 1] = x + 1 < w ? uint8_t((s[x] + s[x + 1] + 1) >> 1) : s[x];
        }
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t *above = dst.data() + size_t(2 * y) * size_t(W);
        const uint8_t *below = y + 1 < h ? above + 2 * size_t(W) : above;
        uint8_t *d = dst.data() + size_t(2 * y + 1) * size_t(W);
        for (int x = 0; x < W; ++x)
            d[x] = uint8_t((above[x] + below[x] + 1) >> 1);
    }
    return dst;
}

// Bits of a coded layer, read from the top of each byte. Reading past the
// end gives zero bits; callers check the position against the end.
class BitReader
{
public:
    BitReader(const uint8_t *data, qint64 bytes, qint64 startByte)
        : m_data(data), m_bytes(bytes), m_bits(bytes * 8), m_pos(startByte * 8)
    {
    }
    qint64 Left() const { return m_bits - m_pos; }
    // The next 16 bits without moving on.
    unsigned Peek16() const
    {
        unsigned v = 0;
        const qint64 byte = m_pos >> 3;
        for (qint64 i = 0; i < 3; ++i)
            v = (v << 8) | (byte + i < m_bytes ? m_data[byte + i] : 0u);
        return (v >> (8 - (m_pos & 7))) & 0xFFFF;
    }
    void Skip(int bits) { m_pos += bits; }
    unsigned Bit()
    {
        const unsigned b = (m_data[m_pos >> 3] >> (7 - (m_pos & 7))) & 1u;
        ++m_pos;
        return b;
    }
    // Moves past the next line start; false when the data end first.
    bool NextSync()
    {
        uint32_t window = 0;
        int seen = 0;
        while (m_pos < m_bits) {
            window = ((window << 1) | Bit()) & 0xFFFFFF;
            if (++seen >= 24 && window == kLayerSync)
                return true;
        }
        return false;
    }

private:
    const uint8_t *m_data;
    qint64 m_bytes, m_bits, m_pos;
};

// The most a 4Base layer can take: its table (under a sector), a sector of
// slack before the lines, and each of the 1024 lines at 16 bits a pixel with
// its start and padding. A pack is not read further for it.
constexpr qint64 kFourBaseLayerMaxBytes = 2 * kSectorSize + 1024 * (1536 * 2 + 8);

// A code table as a look-up by the next 16 bits: length << 8 | difference
// byte, 0 where no code begins with those bits.
int ReadCodeTable(const uint8_t *data, qint64 bytes, std::vector<uint16_t> &lookup, qint64 &used)
{
    if (bytes < 1)
        return PCD_READ_ERROR;
    const int count = data[0] + 1;
    used = 1 + 4 * qint64(count);
    if (bytes < used)
        return PCD_READ_ERROR;
    lookup.assign(size_t(1) << 16, 0);
    for (int i = 0; i < count; ++i) {
        const uint8_t *e = data + 1 + 4 * i;
        const int length = e[0] + 1;
        if (length > 16)
            return PCD_DAMAGED_DATA;
        const unsigned first = ((unsigned(e[1]) << 8 | e[2]) >> (16 - length)) << (16 - length);
        const unsigned span = 1u << (16 - length);
        // Codes that begin with one another cannot be told apart: such a
        // table is damaged. This also keeps the filling within 65536 steps.
        for (unsigned k = 0; k < span; ++k) {
            uint16_t &slot = lookup[first + k];
            if (slot)
                return PCD_DAMAGED_DATA;
            slot = uint16_t(length << 8 | e[3]);
        }
    }
    return PCD_OK;
}

} // namespace

int PhotoCdImage::readPlane(int resolution, Planes &planes)
{
    const QSize size = PlaneSize(resolution);
    const qint64 bytes = PlaneBytes(resolution);
    const qint64 offset = resolution == PCD_BASE16 ? kBase16Offset
                          : resolution == PCD_BASE4 ? kBase4Offset
                                                    : kBaseOffset;
    if (m_size < offset + bytes || !m_device->seek(offset))
        return PCD_READ_ERROR;
    const int w = size.width(), h = size.height();
    QByteArray data;
    try {
        data = m_device->read(bytes);
        planes.width = w;
        planes.height = h;
        planes.luma.resize(size_t(w) * size_t(h));
        planes.chroma1.resize(size_t(w / 2) * size_t(h / 2));
        planes.chroma2.resize(planes.chroma1.size());
    } catch (const std::bad_alloc &) {
        return PCD_NO_MEMORY;
    }
    if (data.size() != bytes)
        return PCD_READ_ERROR;
    const auto *src = reinterpret_cast<const uint8_t *>(data.constData());
    // Each pair of lines: two lines of luma, then a line of each chroma at
    // half the width, shared by the 2 x 2 pixels above it.
    for (int pair = 0; pair < h / 2; ++pair) {
        const uint8_t *block = src + qint64(pair) * w * 3;
        std::copy_n(block, 2 * w, planes.luma.data() + size_t(2 * pair) * size_t(w));
        std::copy_n(block + 2 * w, w / 2, planes.chroma1.data() + size_t(pair) * size_t(w / 2));
        std::copy_n(block + 2 * w + w / 2, w / 2, planes.chroma2.data() + size_t(pair) * size_t(w / 2));
    }
    return PCD_OK;
}

int PhotoCdImage::readFourBase(Planes &planes)
{
    Planes base;
    if (const int rc = readPlane(PCD_BASE, base); rc != PCD_OK)
        return rc;
    if (m_size <= kFourBaseLayerOffset || !m_device->seek(kFourBaseLayerOffset))
        return PCD_READ_ERROR;
    const qint64 available = std::min(m_size - kFourBaseLayerOffset, kFourBaseLayerMaxBytes);
    const bool toTheEnd = available == m_size - kFourBaseLayerOffset;
    QByteArray layer;
    std::vector<uint16_t> codes;
    try {
        layer = m_device->read(available);
        planes.width = 2 * base.width;
        planes.height = 2 * base.height;
        planes.luma = Enlarge(base.luma, base.width, base.height);
        planes.chroma1 = Enlarge(base.chroma1, base.width / 2, base.height / 2);
        planes.chroma2 = Enlarge(base.chroma2, base.width / 2, base.height / 2);
    } catch (const std::bad_alloc &) {
        return PCD_NO_MEMORY;
    }
    if (layer.size() != available)
        return PCD_READ_ERROR;
    const auto *data = reinterpret_cast<const uint8_t *>(layer.constData());
    qint64 tableBytes = 0;
    try {
        if (const int rc = ReadCodeTable(data, available, codes, tableBytes); rc != PCD_OK)
            return rc;
    } catch (const std::bad_alloc &) {
        return PCD_NO_MEMORY;
    }
    // Data that stop short are a pack cut off when the file ends there, and
    // damage when the layer would run past the most it can take.
    const int cut = toTheEnd ? PCD_READ_ERROR : PCD_DAMAGED_DATA;
    const int w = planes.width, h = planes.height;
    std::vector<bool> done(size_t(h), false);
    BitReader bits(data, available, tableBytes);
    // Each pass takes one line that was not there before, so the loop ends
    // after h passes at most.
    for (int lines = 0; lines < h; ++lines) {
        if (!bits.NextSync() || bits.Left() < 16)
            return cut;
        const unsigned head = bits.Peek16();
        bits.Skip(16);
        const unsigned plane = head >> 14, line = (head >> 1) & 0x1FFF;
        // Another plane, or a line past the last, before every luma line
        // came: the layer lacks lines.
        if (plane != 0 || line >= unsigned(h) || done[line])
            return PCD_DAMAGED_DATA;
        done[line] = true;
        uint8_t *y = planes.luma.data() + size_t(line) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const uint16_t code = codes[bits.Peek16()];
            const int length = code >> 8;
            if (length == 0 || length > bits.Left())
                return bits.Left() < 16 ? cut : PCD_DAMAGED_DATA;
            bits.Skip(length);
            y[x] = uint8_t(std::clamp(y[x] + int(int8_t(code & 0xFF)), 0, 255));
        }
    }
    return PCD_OK;
}

int PhotoCdImage::toImage(const Planes &planes, QImage &out) const
{
    const int w = planes.width, h = planes.height;
    const bool wantGrey = m_format == PCD_FORMAT_GREY;
    out = QImage(w, h, wantGrey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    if (out.isNull())
        return PCD_NO_MEMORY;
    for (int line = 0; line < h; ++line) {
        const uint8_t *y = planes.luma.data() + size_t(line) * size_t(w);
        const uint8_t *c1 = planes.chroma1.data() + size_t(line / 2) * size_t(w / 2);
        const uint8_t *c2 = planes.chroma2.data() + size_t(line / 2) * size_t(w / 2);
        uchar *dst = out.scanLine(line);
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
    Planes planes;
    const int rc = m_resolution == PCD_4BASE ? readFourBase(planes) : readPlane(m_resolution, planes);
    if (rc != PCD_OK)
        return rc;
    QImage picture;
    if (const int made = toImage(planes, picture); made != PCD_OK)
        return made;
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
