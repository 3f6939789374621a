/*
 * Keeps a vector picture as its raw file bytes together with a frame and a resolution, and draws,
 * copies, stores or rasterises it from there. A load first empties the holder, then a reader
 * checks the header and the announced size against the data and hands everything to Set in one go,
 * so a refused picture leaves no half-filled fields. Failed loads end with an empty block and the
 * ten-inch frame. Set, Empty and Copy each take a new version number, by which a change can be
 * noticed.
 */
#include "image/WMF.h"

#include "foundation/LbFile.h"
#include "image/PictureFiles.h"
#include "platform/DcRaster.h"
#include "platform/metafile/Metafile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

VESK_IMPLEMENT_SERIAL(CWMF, CObject, 0)

namespace {

// Puts the low byte first whatever the host's byte order, and needs no alignment: 34 12 gives
// 0x1234.
uint16_t Le16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

CWMF::CWMF() = default;
CWMF::~CWMF() = default;

void CWMF::Empty()
{
    m_version = NewPictureVersion();
    m_bits.reset();
    m_isEnhanced = 0;
    m_bounds = {};
    m_width = m_height = 0;
    m_unitsPerInch = 100;
    m_size = 0;
}

void CWMF::DefaultFrame()
{
    // Ten inches square, so that a part holding a failed picture still has a
    // size.
    m_bounds = {0, 0, 2540, 2540};
    // 2540 units at 254 to the inch make the ten inches.
    m_width = m_height = 2540;
    m_unitsPerInch = 254;
}

void CWMF::Set(int enhanced, const IntRect &bounds, int width, int height, uint16_t unitsPerInch, MemBlock bits)
{
    m_isEnhanced = enhanced;
    m_bounds = bounds;
    m_width = width;
    m_height = height;
    m_unitsPerInch = unitsPerInch;
    // Read before the next line moves the block away.
    m_size = uint32_t(bits.size());
    m_bits = std::move(bits);
    m_version = NewPictureVersion();
}

int CWMF::LoadFile(const QString &path)
{
    Empty();
    int result = kCannotRead;
    CLbFile file;
    if (file.Open(path, File::modeRead | File::shareExclusive | File::typeBinary)) {
        const int64_t length = file.GetLength();
        if (length < 0) {
            result = kCannotRead;
        } else if (uint64_t(length) > kMaxBytes) {
            result = kNoMemory;
        } else {
            std::vector<uint8_t> bytes;
            try {
                bytes.resize(size_t(length));
            } catch (const std::bad_alloc &) {
                // An empty vector fails the size test below, which turns the failed allocation
                // into kNoMemory.
                bytes.clear();
            }
            if (bytes.size() != size_t(length))
                result = kNoMemory;
            else if (file.ReadNoThrow(bytes.data(), bytes.size()) != bytes.size())
                result = kCannotRead;
            else if (path.right(4).compare(QLatin1String(".EMF"), Qt::CaseInsensitive) == 0)
                result = ReadEmf(bytes);
            else
                result = ReadWmf(bytes);
        }
    }
    // The readers call Set only on success, so after a failure the width is still the 0 left by
    // Empty and the default frame is put in.
    if (result != kOk && (m_width < 1 || m_height < 1)) {
        Empty();
        DefaultFrame();
    }
    return result;
}

int CWMF::LoadEnhancedBytes(std::span<const uint8_t> bytes)
{
    return LoadBytes(bytes, true);
}

int CWMF::LoadWindowsBytes(std::span<const uint8_t> bytes)
{
    return LoadBytes(bytes, false);
}

int CWMF::LoadBytes(std::span<const uint8_t> bytes, bool enhanced)
{
    Empty();
    const int result = enhanced ? ReadEmf(bytes) : ReadWmf(bytes);
    if (result != kOk) {
        Empty();
        DefaultFrame();
    }
    return result;
}

int CWMF::ReadWmf(std::span<const uint8_t> file)
{
    if (file.size() < metafile::kPlaceableHeaderBytes)
        return kCannotRead;
    size_t start = 0;
    // Without a placeable header the file names no frame, so it gets one inch square: 254 units at
    // 254 to the inch.
    IntRect bounds{0, 0, 254, 254};
    uint16_t unitsPerInch = 254;
    const bool placeable = Le32(file.data()) == metafile::kPlaceableKey;
    if (placeable) {
        const uint8_t *p = file.data();
        // The corners are signed 16-bit values: the bytes F6 FF read as 65526 and become -10
        // through the cast.
        bounds = {int16_t(Le16(p + 6)), int16_t(Le16(p + 8)), int16_t(Le16(p + 10)), int16_t(Le16(p + 12))};
        unitsPerInch = Le16(p + 14);
        start = metafile::kPlaceableHeaderBytes;
    }
    // The subtraction cannot wrap, as start is 0 or the header length that the first test already
    // required.
    if (file.size() - start < metafile::kWmfHeaderBytes)
        return kCannotRead;
    metafile::WmfHeader h;
    if (!metafile::ParseWmfHeader(file.subspan(start), h) || h.sizeWords < metafile::kWmfHeaderBytes / 2)
        return kNotMetafile;
    // A resolution of 0 would leave the picture without a size.
    if (unitsPerInch == 0)
        return kNotMetafile;
    // The header counts 16-bit words; doubling in 64 bits keeps a huge count from wrapping round
    // to a small size.
    const uint64_t byteSize = uint64_t(h.sizeWords) * 2;
    if (byteSize > kMaxBytes)
        return kNoMemory;
    // Some writers counted the placeable header into the size.
    uint64_t toRead = byteSize;
    // With a 1,000-byte file whose header announces 500 words, the sizes match only because the
    // placeable header was counted in, so that header's length is taken off what is read.
    if (placeable && byteSize == file.size())
        toRead = byteSize - metafile::kPlaceableHeaderBytes;
    if (toRead > file.size() - start)
        return kCannotRead;
    MemBlock bits = MemBlock::Alloc(size_t(byteSize));
    if (!bits)
        return kNoMemory;
    std::memcpy(bits.data(), file.data() + start, size_t(toRead));
    Set(0, bounds, bounds.right - bounds.left, bounds.bottom - bounds.top, unitsPerInch, std::move(bits));
    return kOk;
}

int CWMF::ReadEmf(std::span<const uint8_t> file)
{
    constexpr size_t kHeaderRead = 108;
    if (file.size() < kHeaderRead)
        return kCannotRead;
    metafile::EmfHeader h;
    // The version field of an enhanced metafile header lies at byte 44; the length test above
    // keeps this read inside the data.
    if (!metafile::ParseEmfHeader(file, h) || Le32(file.data() + 44) != 0x10000)
        return kNotMetafile;
    if (h.bytes > kMaxBytes)
        return kNoMemory;
    if (h.bytes < kHeaderRead)
        return kNotMetafile;
    if (h.bytes > file.size())
        return kCannotRead;
    // Only the announced bytes are kept; whatever follows them in the file is dropped.
    MemBlock bits = MemBlock::FromBytes(file.data(), h.bytes);
    if (!bits)
        return kNoMemory;
    const IntRect f = h.frame;
    Set(1, f, int(int64_t(f.right) - f.left), int(int64_t(f.bottom) - f.top), kEnhancedUnitsPerInch,
        std::move(bits));
    return kOk;
}

bool CWMF::Copy(const CWMF &other)
{
    if (&other == this)
        return true;
    // The block is duplicated before any field changes, so a failed copy leaves this holder as it
    // was.
    MemBlock bits;
    if (other.m_bits) {
        bits = other.m_bits.duplicate();
        if (!bits)
            return false;
    }
    m_isEnhanced = other.m_isEnhanced;
    m_bounds = other.m_bounds;
    m_width = other.m_width;
    m_height = other.m_height;
    m_unitsPerInch = other.m_unitsPerInch;
    m_size = other.m_size;
    m_bits = std::move(bits);
    m_version = NewPictureVersion();
    return true;
}

void CWMF::Play(Dc &dc, const IntRect &rect) const
{
    if (!m_bits)
        return;
    // The writable Bits() lets a caller exchange the block without m_size following, so the
    // shorter of the two lengths is played.
    const std::span<const uint8_t> bits(m_bits.data(), std::min<size_t>(m_bits.size(), m_size));
    if (m_isEnhanced)
        metafile::PlayEmf(dc, bits, rect);
    else
        metafile::PlayWmf(dc, bits, m_bounds, rect, m_unitsPerInch);
}

int CWMF::RenderToDib(int dpiX, int dpiY, MemBlock &out) const
{
    if (!m_bits || m_unitsPerInch == 0 || m_width == 0 || m_height == 0 || dpiX < 1 || dpiY < 1)
        return kNotMetafile;
    // The frame's last unit counts too, and the product comes before the division: 0 to 254 at 254
    // per inch and 300 dpi gives 255 * 300 / 254 = 301 pixels.
    const int64_t pw = std::llabs(int64_t(m_bounds.right) - m_bounds.left + 1) * dpiX / m_unitsPerInch;
    const int64_t ph = std::llabs(int64_t(m_bounds.bottom) - m_bounds.top + 1) * dpiY / m_unitsPerInch;
    if (pw < 1 || ph < 1)
        return kNotMetafile;
    if (pw > 65535 || ph > 65535 || pw * ph > kMaxPicturePixels)
        return kNoMemory;
    RasterDc dc(int(pw), int(ph), dpiX, dpiY);
    if (dc.Image().isNull())
        return kNoMemory;
    dc.SetMapMode(MM_ANISOTROPIC);
    // Window and viewport map the frame onto the whole bitmap, so Play can be given the frame
    // itself as its rectangle.
    dc.SetWindowOrg(m_bounds.left, m_bounds.top);
    dc.SetWindowExt(m_width, m_height);
    dc.SetViewportOrg(0, 0);
    dc.SetViewportExt(int(pw), int(ph));
    dc.FillRect(m_bounds, Brush::Solid(0xFFFFFF));
    Play(dc, m_bounds);
    dc.End();
    MemBlock dib = PackedDibFromImage(dc.Image().convertToFormat(QImage::Format_RGB888), nullptr);
    if (!dib)
        return kNoMemory;
    out = std::move(dib);
    return kOk;
}

void CWMF::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        // The loading branch reads the fields in this same order and widths; both must change
        // together or stored documents become unreadable.
        ar << m_unitsPerInch << m_width << m_height << int32_t(m_bounds.left) << int32_t(m_bounds.top)
           << int32_t(m_bounds.right) << int32_t(m_bounds.bottom) << m_size;
        // The stored size never runs past the block.
        const size_t have = m_bits ? m_bits.size() : 0;
        if (have && m_size)
            ar.Write(m_bits.data(), std::min<size_t>(have, m_size));
        // The reader expects exactly m_size bytes before the flag: with m_size 100 and a block of
        // 80, 20 zeros follow.
        for (size_t i = have; i < m_size; ++i)
            ar << uint8_t(0);
        ar << uint32_t(m_isEnhanced);
        return;
    }
    Empty();
    uint16_t upi;
    int32_t w, h, l, t, r, b;
    uint32_t size, enhanced;
    ar >> upi >> w >> h >> l >> t >> r >> b >> size;
    std::vector<uint8_t> bytes = ar.ReadBytes(size);
    ar >> enhanced;
    MemBlock bits;
    if (size) {
        bits = MemBlock::FromBytes(bytes.data(), bytes.size());
        if (!bits)
            throw ArchiveException(ArchiveException::EndOfFile, "metafile too large");
    }
    // Frame and resolution are taken as stored, without the loaders' checks; RenderToDib therefore
    // tests for zero itself.
    Set(enhanced ? 1 : 0, {l, t, r, b}, w, h, upi, std::move(bits));
}
