/*
 * Owns a packed DIB and its optional mask as a pair and keeps the recorded size, width, height and
 * bit count in step with them. Blocks enter through Attach, which checks both before taking
 * either, and leave through Detach; ConvertTo24Bit chains the two, and Clone ends in Attach, while
 * Copy fills the fields itself. Methods that replace the bits or the mask call Touch, which draws
 * a new number from one program-wide counter, so a holder can compare versions to notice a change.
 */
#include "image/DIB.h"

#include <atomic>
#include <cmath>
#include <numbers>

VESK_IMPLEMENT_SERIAL(CDIB, CObject, 0)

namespace {

// A mask block that the image operations can rely on: an 8-bit packed DIB.
bool ValidMask(const DIBMASK &mask, DibLayout &l)
{
    return GetDibLayout(mask.hBits, l) && l.bitCount == 8;
}

std::atomic<uint64_t> g_lastVersion{0};

} // namespace

uint64_t NewPictureVersion()
{
    // fetch_add returns the old count, so the first version is 1 and 0 stays the mark of none
    // drawn yet. Relaxed order is enough because only the numbers' uniqueness matters.
    return g_lastVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

CDIB::CDIB()
{
    Touch();
}

CDIB::~CDIB()
{
    Empty();
}

void CDIB::Touch()
{
    m_version = NewPictureVersion();
}

void CDIB::Empty()
{
    Touch();
    m_bits.reset();
    m_mask.Clear();
    m_size = 0;
    m_width = 0;
    m_height = 0;
    m_bitCount = 0;
}

int CDIB::Attach(MemBlock &bits, DIBMASK *mask)
{
    Empty();
    if (bits.isNull())
        return IMG_DAMAGED;
    DibLayout l;
    if (!GetDibLayout(bits, l) || l.bitCount == 32)
        return IMG_DAMAGED;
    DibLayout ml;
    // A mask that isn't an 8-bit DIB refuses the whole call; nothing has been moved yet, so the
    // caller still holds both blocks.
    if (mask && !mask->IsEmpty() && !ValidMask(*mask, ml))
        return IMG_DAMAGED;
    // The size field is rewritten from the layout: 24-bit rows 5 pixels wide take 15 bytes, padded
    // to 16, so 3 rows give 48.
    l.header.biSizeImage = uint32_t(l.rowBytes * size_t(l.height));
    l.header.Write(bits.data());
    Touch();
    m_bits = std::move(bits);
    m_size = uint32_t(l.packedSize);
    m_width = l.width;
    m_height = l.height;
    m_bitCount = l.bitCount;
    if (mask && !mask->IsEmpty()) {
        m_mask.hBits = std::move(mask->hBits);
        m_mask.size = uint32_t(ml.packedSize);
        m_mask.width = ml.width;
        m_mask.height = ml.height;
        mask->Clear();
    }
    return IMG_OK;
}

MemBlock CDIB::Detach(DIBMASK *maskOut)
{
    Touch();
    MemBlock bits = std::move(m_bits);
    m_size = 0;
    m_width = 0;
    m_height = 0;
    m_bitCount = 0;
    if (maskOut)
        *maskOut = TakeMask();
    m_mask.Clear();
    return bits;
}

void CDIB::SetMask(DIBMASK &&mask)
{
    Touch();
    m_mask.Clear();
    DibLayout ml;
    // Unlike in Attach, an unusable mask is no error here: the image ends up without a mask, and
    // the argument is cleared either way.
    if (!mask.IsEmpty() && ValidMask(mask, ml)) {
        m_mask.hBits = std::move(mask.hBits);
        m_mask.size = uint32_t(ml.packedSize);
        m_mask.width = ml.width;
        m_mask.height = ml.height;
    }
    mask.Clear();
}

DIBMASK CDIB::TakeMask()
{
    Touch();
    DIBMASK out;
    out.hBits = std::move(m_mask.hBits);
    out.size = m_mask.size;
    out.width = m_mask.width;
    out.height = m_mask.height;
    m_mask.Clear();
    return out;
}

bool CDIB::Copy(const CDIB &other)
{
    if (&other == this)
        return true;
    Empty();
    // Set before the test for empty bits, so the flag is taken over from an empty image too.
    m_maskDrawnByCaller = other.m_maskDrawnByCaller;
    if (other.m_bits.isNull())
        return true;
    MemBlock bits = MemBlock::FromBytes(other.m_bits.data(), other.m_size);
    if (!bits)
        return false;
    m_bits = std::move(bits);
    m_size = other.m_size;
    m_width = other.m_width;
    m_height = other.m_height;
    m_bitCount = other.m_bitCount;
    if (!other.m_mask.IsEmpty() && other.m_mask.size != 0) {
        CopyDibMask(&m_mask, other.m_mask);
        if (m_mask.IsEmpty())
            return false;
    }
    return true;
}

std::unique_ptr<CDIB> CDIB::Clone() const
{
    MemBlock bits = DuplicateDibBits(m_bits);
    if (!bits)
        return nullptr;
    DIBMASK mask;
    CopyDibMask(&mask, m_mask);
    // CopyDibMask returns no result; an empty copy of a mask that isn't empty is how its failure
    // shows.
    if (!m_mask.IsEmpty() && mask.IsEmpty())
        return nullptr;
    auto dib = std::make_unique<CDIB>();
    if (dib->Attach(bits, &mask) != IMG_OK)
        return nullptr;
    return dib;
}

COLORREF CDIB::GetPixelColor(int x, int y) const
{
    DibLayout l;
    if (!GetDibLayout(m_bits, l) || x < 0 || y < 0 || x >= l.width || y >= l.height)
        return 0;
    const uint8_t *row = l.row(m_bits.data(), y);
    if (l.bitCount == 24 || l.bitCount == 32) {
        const uint8_t *p = row + (l.bitCount / 8) * x;
        // DIB pixels and table entries store blue, green, red in that order, so red is read from
        // byte 2.
        return RGB(p[2], p[1], p[0]);
    }
    int index = DibIndexAt(row, l.bitCount, x);
    // The unsigned compare also catches a negative index; a pixel pointing past the colour table
    // reads as 0.
    if (uint32_t(index) >= l.colors)
        return 0;
    const uint8_t *e = m_bits.data() + kDibHeaderSize + 4 * index;
    return RGB(e[2], e[1], e[0]);
}

bool CDIB::CreatePalette(std::vector<COLORREF> &palette) const
{
    palette.clear();
    DibLayout l;
    if (!GetDibLayout(m_bits, l) || l.colors == 0)
        return false;
    palette.reserve(l.colors);
    for (uint32_t i = 0; i < l.colors; ++i) {
        const uint8_t *e = m_bits.data() + kDibHeaderSize + 4 * i;
        palette.push_back(RGB(e[2], e[1], e[0]));
    }
    return true;
}

bool CDIB::ConvertTo24Bit()
{
    if (m_bitCount == 24)
        return true;
    // Converted before anything is detached, so a failure here leaves the image as it was.
    MemBlock converted = ConvertDibBitsTo24Bit(m_bits);
    if (!converted)
        return false;
    DIBMASK mask;
    // The mask has to be carried out and handed back, because Attach empties the image first.
    Detach(&mask);
    return Attach(converted, &mask) == IMG_OK;
}

void CDIB::SetRotation(double degrees)
{
    SetRotationRadians(degrees * std::numbers::pi / 180.0);
}

void CDIB::SetRotationRadians(double radians)
{
    m_rotationRadians = radians;
    m_rotationCos = std::cos(radians);
    m_rotationSin = std::sin(radians);
}

void CopyDibMask(DIBMASK *out, const DIBMASK &src)
{
    if (!out)
        return;
    // out must not be src itself: it is cleared before src is read.
    out->Clear();
    if (src.IsEmpty() || src.size == 0)
        return;
    // The smaller of the recorded size and the block's real size, so the copy can't read past the
    // block.
    size_t n = std::min<size_t>(src.size, src.hBits.size());
    out->hBits = MemBlock::FromBytes(src.hBits.data(), n);
    if (out->hBits.isNull())
        return;
    out->size = uint32_t(n);
    out->width = src.width;
    out->height = src.height;
}
