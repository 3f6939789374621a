// BMP files: reading (core and info headers, 1 to 32 bits, RLE4 and RLE8,
// bit fields, bottom-up and top-down rows) and writing.
#include "image/DIB.h"
#include "platform/File.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Reads a device through a 128 KB buffer; every read says whether it got
// all it asked for.
class ByteReader
{
public:
    explicit ByteReader(QIODevice &dev) : m_dev(dev), m_buf(0x20000) {}

    // The device stands at the end of the buffered bytes, so those still unread are taken off:
    // after a first full fill from position 0 and a read of 14 bytes, the device is at 131072 and
    // pos() is 14.
    qint64 pos() const { return m_dev.pos() - qint64(m_len - m_at); }
    qint64 remaining() const { return std::max<qint64>(m_dev.size() - pos(), 0); }

    bool getByte(uint8_t &b)
    {
        if (m_at == m_len && !fill())
            return false;
        b = m_buf[m_at++];
        return true;
    }
    // Copies across buffer borders, refilling as often as needed. On false the start of out may
    // already be overwritten, so callers must not use it.
    bool read(void *out, size_t n)
    {
        auto *p = static_cast<uint8_t *>(out);
        while (n) {
            if (m_at == m_len && !fill())
                return false;
            size_t k = std::min(n, m_len - m_at);
            std::memcpy(p, m_buf.data() + m_at, k);
            m_at += k;
            p += k;
            n -= k;
        }
        return true;
    }
    bool seek(qint64 to)
    {
        // The buffered bytes belong to the old place and must go, or the next read would hand them
        // out. Seeking exactly to the end succeeds; the read after it fails.
        m_at = m_len = 0;
        return to >= 0 && to <= m_dev.size() && m_dev.seek(to);
    }

private:
    bool fill()
    {
        qint64 got = m_dev.read(reinterpret_cast<char *>(m_buf.data()), qint64(m_buf.size()));
        if (got <= 0)
            return false;
        m_at = 0;
        m_len = size_t(got);
        return true;
    }

    QIODevice &m_dev;
    std::vector<uint8_t> m_buf;
    // Unread bytes are m_buf[m_at] up to m_buf[m_len - 1]; equal indices mean an empty buffer.
    size_t m_at = 0;
    size_t m_len = 0;
};

// Writes one decoded pixel into a bottom-up picture, dropping what falls
// outside it.
struct PixelSink {
    uint8_t *bits;
    size_t rowBytes;
    int width;
    int height;
    int bitCount; // 4 or 8

    void put(int64_t x, int64_t line, int value) const
    {
        // Delta escapes and long runs can leave the picture, so this test is what keeps damaged
        // data from writing outside the block.
        if (x < 0 || x >= width || line < 0 || line >= height)
            return;
        uint8_t *row = bits + size_t(line) * rowBytes;
        DibSetIndexAt(row, bitCount, int(x), value);
    }
};

// RLE8 and RLE4 (same escapes; RLE4 runs alternate the two nibbles).
int DecodeRle(ByteReader &in, const PixelSink &out, bool rle4)
{
    // Works on byte pairs: a count above 0 repeats the value, a count of 0 makes the value an
    // escape. Running out of data before the end-of-bitmap escape is an error, even when all
    // pixels have been set. Pixels that deltas or short lines skip keep index 0 from the zeroed
    // block.
    int64_t x = 0, line = 0;
    for (;;) {
        uint8_t count, value;
        if (!in.getByte(count) || !in.getByte(value))
            return IMG_READ_ERROR;
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                // The high nibble comes first: count 3 with value 0x5A gives 5, A, 5.
                int v = rle4 ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value;
                out.put(x + i, line, v);
            }
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++line;
            break;
        case 1: // end of bitmap
            return IMG_OK;
        case 2: { // delta
            uint8_t dx, dy;
            if (!in.getByte(dx) || !in.getByte(dy))
                return IMG_READ_ERROR;
            x += dx;
            line += dy;
            break;
        }
        default: { // absolute run of `value` pixels, in 16-bit words
            const int n = value;
            // Absolute runs are padded to an even number of bytes: 5 pixels take 6 bytes in RLE8
            // and, with 3 bytes of nibbles, 4 in RLE4. The largest run, 255 pixels of RLE8, takes
            // 256 bytes and just fills the buffer.
            const int bytes = rle4 ? ((n + 3) / 4) * 2 : ((n + 1) / 2) * 2;
            uint8_t run[256];
            if (!in.read(run, size_t(bytes)))
                return IMG_READ_ERROR;
            for (int i = 0; i < n; ++i) {
                int v = rle4 ? ((i & 1) ? (run[i / 2] & 0x0F) : (run[i / 2] >> 4)) : run[i];
                out.put(x + i, line, v);
            }
            x += n;
            break;
        }
        }
        // Far past the picture nothing more can be written; keep the
        // counters from growing without bound on long streams of deltas.
        x = std::min<int64_t>(x, int64_t(1) << 40);
        line = std::min<int64_t>(line, int64_t(1) << 40);
    }
}

// 16- and 32-bit pixels to 24 bits. The new block keeps the header with 24
// bits; masks are the three bit-field masks (or none).
MemBlock ConvertTo24(const MemBlock &src, const BITMAPINFOHEADER &h, size_t bitsOffset, const uint32_t *masks)
{
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)
        return {};
    int redShift = 10;
    uint32_t greenMask = 0x03E0, blueMask = 0x001F;
    int greenMul = 8;
    if (h.biBitCount == 16 && h.biCompression == BI_BITFIELDS) {
        // The red mask alone chooses between 5-5-5 and 5-6-5; other red masks are refused, because
        // the shifts below fit just these two layouts.
        if (masks[0] == 0x7C00) {
            redShift = 10;
        } else if (masks[0] == 0xF800) {
            redShift = 11;
            // Green has six bits here, so 255 / 63 = 4 scales 63 to 252, while the five-bit
            // channels reach 31 * 8 = 248.
            greenMul = 255 / 63;
        } else {
            return {};
        }
        greenMask = masks[1];
        blueMask = masks[2];
    }
    const int w = h.biWidth, hh = h.biHeight;
    const size_t srcRow = size_t(DibRowBytes(h.biBitCount, w));
    const size_t dstRow = size_t(DibRowBytes(24, w));
    uint64_t total = kDibHeaderSize + uint64_t(dstRow) * uint64_t(hh);
    if (total > MemBlock::kMaxBytes)
        return {};
    MemBlock out = MemBlock::Alloc(size_t(total));
    if (!out)
        return {};
    BITMAPINFOHEADER nh = h;
    nh.biBitCount = 24;
    nh.biCompression = BI_RGB;
    nh.biClrUsed = 0;
    nh.biSizeImage = uint32_t(dstRow * size_t(hh));
    nh.Write(out.data());
    for (int y = 0; y < hh; ++y) {
        const uint8_t *s = src.data() + bitsOffset + size_t(y) * srcRow;
        uint8_t *d = out.data() + kDibHeaderSize + size_t(y) * dstRow;
        for (int x = 0; x < w; ++x) {
            if (h.biBitCount == 32) {
                d[3 * x] = s[4 * x];
                d[3 * x + 1] = s[4 * x + 1];
                d[3 * x + 2] = s[4 * x + 2];
            } else {
                uint32_t p = GetLE16(s + 2 * x);
                d[3 * x + 2] = uint8_t(((p >> redShift) & 0x1F) * 8);
                // The shift by 5 fits green in both layouts; the limit of 255 catches masks wider
                // than the layout's own.
                d[3 * x + 1] = uint8_t(std::min<uint32_t>(((p & greenMask) >> 5) * greenMul, 255));
                d[3 * x] = uint8_t(std::min<uint32_t>((p & blueMask) * 8, 255));
            }
        }
    }
    return out;
}

} // namespace

int CDIB::LoadBmpFile(const QString &path)
{
    Empty();
    QFile file(path);
    if (!OpenForReading(file))
        return IMG_READ_ERROR;
    return LoadBmp(file);
}

// The object stays empty up to the Attach at the end, so an error before that leaves no partial
// picture. Reading is buffered, so afterwards the device can stand beyond the picture's last byte;
// a caller must not go on reading from there.
int CDIB::LoadBmp(QIODevice &device)
{
    Empty();
    ByteReader in(device);
    // The pixel offset in the file header counts from here, which need not be 0 in a device that
    // holds more than the picture.
    const qint64 start = in.pos();

    uint8_t fh[14];
    if (!in.read(fh, sizeof fh))
        return IMG_READ_ERROR;
    if (GetLE16(fh) != 0x4D42) // "BM"
        return IMG_BAD_FORMAT;
    const uint32_t bitsOffset = GetLE32(fh + 10);

    // The header's size comes first: a core header is only 12 bytes long.
    uint8_t hb[40] = {};
    if (!in.read(hb, 4))
        return IMG_READ_ERROR;
    const uint32_t headerSize = GetLE32(hb);
    BITMAPINFOHEADER h;
    bool core = false;
    if (headerSize == 12) {
        if (!in.read(hb + 4, 8))
            return IMG_READ_ERROR;
        core = true;
        // Core sizes are unsigned 16-bit numbers, so this form has no top-down rows.
        h.biWidth = GetLE16(hb + 4);
        h.biHeight = GetLE16(hb + 6);
        h.biPlanes = GetLE16(hb + 8);
        h.biBitCount = GetLE16(hb + 10);
    } else if (headerSize == 40) {
        if (!in.read(hb + 4, 36))
            return IMG_READ_ERROR;
        h = BITMAPINFOHEADER::Read(hb);
    } else {
        return IMG_BAD_FORMAT;
    }
    h.biSize = 40;
    if (h.biCompression > BI_BITFIELDS)
        return IMG_BAD_FORMAT;
    const uint16_t bc = h.biBitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32)
        return IMG_BAD_FORMAT;
    if ((h.biCompression == BI_RLE8 && bc != 8) || (h.biCompression == BI_RLE4 && bc != 4) ||
        (h.biCompression == BI_BITFIELDS && bc != 16 && bc != 32))
        return IMG_DAMAGED;
    // Rows stored top line first are turned into the bottom-up form held in
    // memory; compressed pixels cannot be stored that way.
    const bool topDown = h.biHeight < 0;
    if (topDown && (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4))
        return IMG_DAMAGED;
    // Widened before negating, since -2147483648 has no positive 32-bit counterpart.
    const int64_t height = topDown ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (h.biWidth <= 0 || height <= 0 || h.biWidth > kMaxDibSide || height > kMaxDibSide)
        return IMG_DAMAGED;
    if (int64_t(h.biWidth) * height > kMaxPicturePixels)
        return IMG_NO_MEMORY;
    h.biHeight = int32_t(height);
    // The file's own values are saved before the header is rewritten for memory, with a full
    // colour table and no run-length compression. biSizeImage becomes 0 when the size does not fit
    // 32 bits.
    const uint32_t fileColors = h.biClrUsed;
    const uint32_t compression = h.biCompression;
    const uint64_t rowBytes = DibRowBytes(bc, h.biWidth);
    const uint64_t imageBytes = rowBytes * uint64_t(height);
    h.biClrUsed = 0;
    h.biSizeImage = imageBytes > 0xFFFFFFFFu ? 0 : uint32_t(imageBytes);
    if (compression == BI_RLE8 || compression == BI_RLE4)
        h.biCompression = BI_RGB;

    const uint32_t fullColors = DibColorEntries(h);
    const bool bitFields = compression == BI_BITFIELDS;
    // With bit fields the three masks take the place of the colour table: 12 bytes, against 1024
    // for a full 8-bit table.
    const size_t tableBytes = 4 * size_t(fullColors) + (bitFields ? 12 : 0);
    const uint64_t total = kDibHeaderSize + tableBytes + imageBytes;
    if (total > MemBlock::kMaxBytes)
        return IMG_DAMAGED;
    MemBlock block = MemBlock::Alloc(kDibHeaderSize + tableBytes);
    if (!block)
        return IMG_NO_MEMORY;
    uint8_t *table = block.data() + kDibHeaderSize;
    uint32_t masks[3] = {0, 0, 0};
    if (core) {
        // Core entries are three bytes without a filler; each goes to a four-byte slot whose last
        // byte stays 0. The core header has no colour count, so the full table is expected.
        for (uint32_t i = 0; i < fullColors; ++i) {
            if (!in.read(table + 4 * i, 3))
                return IMG_READ_ERROR;
        }
    } else if (fullColors) {
        // A count of 0 means a full table. A file with 16 colours at 8 bits fills 16 entries and
        // leaves the other 240 black; a count of 300 reads just 256, and a pixel offset in the
        // file header passes over the rest.
        uint32_t n = std::min(fullColors, fileColors ? fileColors : fullColors);
        if (!in.read(table, 4 * size_t(n)))
            return IMG_READ_ERROR;
    } else if (bitFields) {
        uint8_t mb[12];
        if (!in.read(mb, 12))
            return IMG_READ_ERROR;
        std::memcpy(table, mb, 12);
        for (int i = 0; i < 3; ++i)
            masks[i] = GetLE32(mb + 4 * i);
    }

    // With offset 0 the pixels are taken to follow the table directly.
    if (bitsOffset != 0 && !in.seek(start + qint64(bitsOffset)))
        return IMG_READ_ERROR;

    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    // Uncompressed pixels must all be in the file: refuse before allocating.
    if (!rle && imageBytes > uint64_t(in.remaining()))
        return IMG_READ_ERROR;
    const size_t pixelsAt = kDibHeaderSize + tableBytes;
    // A fresh zeroed block rather than a grown one: growing would clear the
    // new bytes by hand and so commit every page of a picture that
    // run-length data may leave mostly untouched.
    MemBlock whole = MemBlock::Alloc(size_t(total));
    if (!whole)
        return IMG_NO_MEMORY;
    std::memcpy(whole.data(), block.data(), pixelsAt);
    block = std::move(whole);
    h.Write(block.data());
    uint8_t *pixels = block.data() + pixelsAt;
    if (rle) {
        PixelSink sink{pixels, size_t(rowBytes), h.biWidth, int(height), bc};
        int rc = DecodeRle(in, sink, compression == BI_RLE4);
        if (rc != IMG_OK)
            return rc;
    } else {
        if (!in.read(pixels, size_t(imageBytes)))
            return IMG_READ_ERROR;
        if (topDown) {
            std::vector<uint8_t> tmp(static_cast<size_t>(rowBytes));
            // Swaps rows from the outside in: of 5 rows, 0 and 4, then 1 and 3 change places, and
            // row 2 stays.
            for (int64_t a = 0, b = height - 1; a < b; ++a, --b) {
                uint8_t *ra = pixels + size_t(a) * rowBytes;
                uint8_t *rb = pixels + size_t(b) * rowBytes;
                std::memcpy(tmp.data(), ra, size_t(rowBytes));
                std::memcpy(ra, rb, size_t(rowBytes));
                std::memcpy(rb, tmp.data(), size_t(rowBytes));
            }
        }
    }

    // 16 and 32 bits are not held in memory: the whole block, masks included, is replaced by a
    // 24-bit one. pixelsAt already counts the masks.
    if (bc == 16 || bc == 32) {
        BITMAPINFOHEADER ch = h;
        ch.biCompression = compression;
        MemBlock converted = ConvertTo24(block, ch, pixelsAt, masks);
        if (!converted)
            return IMG_READ_ERROR;
        block = std::move(converted);
    }
    return Attach(block) == IMG_OK ? IMG_OK : IMG_DAMAGED;
}

int CDIB::WriteBmp(QIODevice &device) const
{
    DibLayout l;
    if (!GetDibLayout(m_bits, l))
        return IMG_WRITE_ERROR;
    uint8_t fh[14] = {};
    PutLE16(fh, 0x4D42);
    PutLE32(fh + 2, uint32_t(14 + l.packedSize));
    // 14 bytes of file header, 40 of info header and 4 per colour: a 256-colour picture has its
    // pixels at 54 + 1024 = 1078.
    PutLE32(fh + 10, uint32_t(54 + 4 * l.colors));
    if (device.write(reinterpret_cast<const char *>(fh), 14) != 14)
        return IMG_WRITE_ERROR;
    if (device.write(reinterpret_cast<const char *>(m_bits.data()), qint64(l.packedSize)) != qint64(l.packedSize))
        return IMG_WRITE_ERROR;
    return IMG_OK;
}

int CDIB::SaveBmpFile(const QString &path) const
{
    // Written beside the old file and renamed into place, so a failure
    // never leaves a half-written picture behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return IMG_WRITE_ERROR;
    if (WriteBmp(file) != IMG_OK) {
        // The temporary file is to be thrown away; the old file is replaced only by the commit
        // below.
        file.cancelWriting();
        return IMG_WRITE_ERROR;
    }
    return CommitSaveFile(file) ? IMG_OK : IMG_WRITE_ERROR;
}
