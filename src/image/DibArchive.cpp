// The archive forms of an image: plain, deflate-compressed, and compressed
// with its mask.
#include "image/DIB.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kStreamBuffer = 0x20000;
constexpr uint64_t kMaxDeflateRatio = 1032;
// The mask block follows the picture only from this document version on.
constexpr uint32_t kFirstVersionWithMask = 0x0A01;

// Reads n stored bytes into a new block. A length past what remains is a
// damaged archive; a block the program could never hold is refused.
MemBlock ReadStoredBlock(Archive &ar, uint32_t n)
{
    if (qint64(n) > ar.remaining())
        throw ArchiveException(ArchiveException::EndOfFile, "image data end early");
    if (n > MemBlock::kMaxBytes)
        throw ArchiveException(ArchiveException::BadCount, "image block too large");
    MemBlock b = MemBlock::Alloc(n);
    if (!b)
        throw ArchiveException(ArchiveException::BadCount, "no memory for the image block");
    ar.ReadExact(b.data(), n);
    return b;
}

// Writes a mask's three fields and, when it has bytes, the bytes.
void StoreMaskFields(Archive &ar, const DIBMASK &mask)
{
    const bool has = !mask.IsEmpty() && mask.size != 0;
    ar << uint32_t(has ? mask.size : 0) << int32_t(has ? mask.width : 0) << int32_t(has ? mask.height : 0);
}

// Writes the length and a zlib stream (default level) of the bytes.
void WriteDeflateBlock(Archive &ar, const uint8_t *data, size_t n)
{
    z_stream zs{};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw ArchiveException(ArchiveException::Io, "the picture could not be compressed");
    // The compressed bytes are gathered before writing, so the length can be
    // written ahead of them without seeking back in the file.
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(kStreamBuffer);
    zs.next_in = const_cast<Bytef *>(data);
    size_t left = n;
    int rc = Z_OK;
    do {
        // Input is handed over in pieces a uInt can count.
        const uInt chunk = uInt(std::min<size_t>(left, 0x40000000u));
        if (zs.avail_in == 0 && left) {
            zs.avail_in = chunk;
            left -= chunk;
        }
        const int flush = (left == 0) ? Z_FINISH : Z_NO_FLUSH;
        zs.next_out = buf.data();
        zs.avail_out = uInt(buf.size());
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR || (rc == Z_BUF_ERROR && flush == Z_FINISH && zs.avail_out == buf.size())) {
            deflateEnd(&zs);
            throw ArchiveException(ArchiveException::Io, "the picture could not be compressed");
        }
        out.insert(out.end(), buf.data(), buf.data() + (buf.size() - zs.avail_out));
    } while (rc != Z_STREAM_END);
    deflateEnd(&zs);
    if (out.size() > 0xFFFFFFFFu)
        throw ArchiveException(ArchiveException::Io, "the picture could not be compressed");
    ar << uint32_t(out.size());
    ar.Write(out.data(), out.size());
}

// Reads one length-prefixed zlib stream that should give exactly rawSize
// bytes. The whole stored length is always consumed, whatever the stream
// holds, so the archive stays in step. An empty block on damage.
MemBlock ReadDeflateBlock(Archive &ar, uint32_t rawSize, bool &damaged)
{
    uint32_t length;
    ar >> length;
    const qint64 available = std::min<qint64>(qint64(length), ar.remaining());
    qint64 left = available;
    MemBlock out;
    // A block longer than what remains is cut short; and deflate cannot
    // expand its input by more than about 1032 times, so a raw size beyond
    // that is damage too. Both are refused before anything is allocated.
    bool ok = rawSize != 0 && rawSize <= MemBlock::kMaxBytes && available == qint64(length) &&
              uint64_t(rawSize) <= uint64_t(length) * kMaxDeflateRatio + 1024;
    if (ok) {
        out = MemBlock::Alloc(rawSize);
        ok = !out.isNull();
    }
    std::vector<uint8_t> buf(kStreamBuffer);
    z_stream zs{};
    bool started = ok && inflateInit(&zs) == Z_OK;
    ok = started;
    if (ok) {
        zs.next_out = out.data();
        zs.avail_out = rawSize;
    }
    while (left > 0) {
        const size_t n = size_t(std::min<qint64>(left, qint64(buf.size())));
        ar.ReadExact(buf.data(), n);
        left -= qint64(n);
        if (!ok || zs.avail_out == 0)
            continue; // skipping the rest of the block
        zs.next_in = buf.data();
        zs.avail_in = uInt(n);
        while (zs.avail_in && zs.avail_out) {
            int rc = inflate(&zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                break;
            if (rc != Z_OK) {
                ok = false;
                break;
            }
        }
        if (ok && zs.avail_out && zs.avail_in) // the stream ended early
            ok = false;
    }
    if (started)
        inflateEnd(&zs);
    if (ok && zs.avail_out != 0)
        ok = false; // short stream or short block
    if (available < qint64(length))
        ok = false;
    if (!ok) {
        // A picture stored empty has nothing to inflate and is not damage.
        damaged = damaged || rawSize != 0 || available < qint64(length);
        return {};
    }
    return out;
}

} // namespace

void CDIB::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        const bool has = !m_bits.isNull();
        ar << int32_t(has ? m_width : 0) << int32_t(has ? m_height : 0) << uint32_t(has ? m_size : 0);
        if (has)
            ar.Write(m_bits.data(), m_size);
        StoreMaskFields(ar, m_mask);
        if (!m_mask.IsEmpty() && m_mask.size != 0)
            ar.Write(m_mask.hBits.data(), m_mask.size);
        return;
    }
    Empty();
    int32_t width, height;
    uint32_t size;
    ar >> width >> height >> size;
    if (size != 0) {
        MemBlock bits = ReadStoredBlock(ar, size);
        // A block whose header does not fit it leaves the image empty; its
        // bytes have been read, so the archive stays in step.
        Attach(bits);
    }
    if (ar.fileVersion() < kFirstVersionWithMask)
        return;
    uint32_t maskSize;
    int32_t maskWidth, maskHeight;
    ar >> maskSize >> maskWidth >> maskHeight;
    if (maskSize != 0) {
        DIBMASK mask;
        mask.hBits = ReadStoredBlock(ar, maskSize);
        mask.size = maskSize;
        mask.width = maskWidth;
        mask.height = maskHeight;
        if (!IsEmpty())
            SetMask(std::move(mask)); // dropped unless it is a sound 8-bit mask
    }
}

namespace {

bool SerializeCompressed(Archive &ar, CDIB &dib, bool withMask)
{
    if (ar.IsStoring()) {
        const bool has = !dib.IsEmpty();
        ar << int32_t(has ? dib.GetWidth() : 0) << int32_t(has ? dib.GetHeight() : 0)
           << uint32_t(has ? dib.GetSize() : 0);
        WriteDeflateBlock(ar, dib.GetBits().data(), has ? dib.GetSize() : 0);
        if (withMask) {
            const DIBMASK &mask = dib.GetMask();
            StoreMaskFields(ar, mask);
            if (!mask.IsEmpty() && mask.size != 0)
                WriteDeflateBlock(ar, mask.hBits.data(), mask.size);
        }
        return true;
    }
    dib.Empty();
    int32_t width, height;
    uint32_t rawSize;
    ar >> width >> height >> rawSize;
    bool damaged = false;
    MemBlock bits = ReadDeflateBlock(ar, rawSize, damaged);
    if (bits && dib.Attach(bits) != IMG_OK)
        damaged = true;
    if (!withMask)
        return !damaged;
    uint32_t maskSize;
    int32_t maskWidth, maskHeight;
    ar >> maskSize >> maskWidth >> maskHeight;
    if (maskSize != 0) {
        DIBMASK mask;
        mask.hBits = ReadDeflateBlock(ar, maskSize, damaged);
        mask.size = maskSize;
        mask.width = maskWidth;
        mask.height = maskHeight;
        if (mask.hBits && !dib.IsEmpty()) {
            dib.SetMask(std::move(mask));
            if (dib.GetMask().IsEmpty())
                damaged = true;
        }
    }
    return !damaged;
}

} // namespace

bool SerializeDibCompressed(Archive &ar, CDIB &dib)
{
    return SerializeCompressed(ar, dib, false);
}

bool SerializeDibCompressedWithMask(Archive &ar, CDIB &dib)
{
    return SerializeCompressed(ar, dib, true);
}
