#pragma once
// The raster image of the program: a packed DIB (header, colour table, rows
// bottom line first, padded to 4 bytes) with an optional 8-bit opacity mask,
// shared by its holders through a use count. Pictures of 1, 4, 8 and 24 bits
// are held; compressed pixels never are.

#include "foundation/DibBits.h"
#include "image/PictureVersion.h"
#include "platform/Archive.h"
#include "platform/MemBlock.h"
#include "platform/Types.h"

#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class Dc;
class IMAGEEFFECT;

// Result codes of the image loaders and writers.
enum ImageResult : int {
    IMG_OK = 0,
    IMG_NO_MEMORY = 1,
    IMG_BAD_FORMAT = 2,  // not a file of the expected format, or an unsupported header or compression
    IMG_DAMAGED = 3,     // damaged image data
    IMG_READ_ERROR = 4,  // cannot open or read, data end too early or are inconsistent
    IMG_WRITE_ERROR = 5, // cannot create or write
};

// An image's opacity: an 8-bit grey packed DIB (entry i of its table is
// grey i), 0 transparent, 255 opaque; with its byte size, width and height.
struct DIBMASK {
    MemBlock hBits;
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool IsEmpty() const { return hBits.isNull(); }
    void Clear()
    {
        hBits.reset();
        size = 0;
        width = 0;
        height = 0;
    }
};

// Mirror and flip flags of the transforms.
constexpr int DIB_MIRROR = 1; // left to right
constexpr int DIB_FLIP = 2;   // top to bottom

class CDIB : public CObject
{
    VESK_DECLARE_SERIAL(CDIB)
public:
    CDIB();
    ~CDIB() override;
    CDIB(const CDIB &) = delete;
    CDIB &operator=(const CDIB &) = delete;

    // The plain archive form (both directions).
    void Serialize(Archive &ar) override;

    void Empty();
    // Takes the packed DIB (and the mask, when given) on success (code 0):
    // both blocks are then the image's and the arguments are left empty. A
    // compressed block, or one smaller than its header says, is refused with
    // code 3; the image is then empty and the caller keeps the blocks.
    int Attach(MemBlock &bits, DIBMASK *mask = nullptr);
    // Hands out the bits; the mask goes to maskOut when given and is dropped
    // from the image in any case.
    MemBlock Detach(DIBMASK *maskOut = nullptr);
    // A deep copy of other (bits, mask, the caller-drawn flag); the use count
    // stays. False when memory runs out.
    bool Copy(const CDIB &other);
    // A new image holding copies of the bits and the mask (use count 0), or
    // nullptr.
    std::unique_ptr<CDIB> Clone() const;

    // The colour at x, y (y from the top line), red in the low byte.
    // Coordinates outside the image give 0.
    COLORREF GetPixelColor(int x, int y) const;
    // The colour table as colours, for images that have one; false for
    // 24-bit images without a table.
    bool CreatePalette(std::vector<COLORREF> &palette) const;
    // A transformed copy for drawing at rect (adjusted to what the result
    // covers), or an empty block when the image draws untransformed.
    MemBlock CreateTransformedBits(int flags, bool blackBackground, double angle, IntRect &rect);
    // Converts a palette image to 24 bits, keeping the mask.
    bool ConvertTo24Bit();

    int SaveBmpFile(const QString &path) const;
    int LoadBmpFile(const QString &path);
    // The BMP reader on an open device positioned at the file header.
    int LoadBmp(QIODevice &device);
    // The BMP file form of the image.
    int WriteBmp(QIODevice &device) const;

    // Drawing (image/DibDraw.cpp). Draw stretches the whole picture into dest
    // (logical units), composited through its mask over what the device
    // shows. DrawWithEffect draws it mirrored (flags), turned (angle, degrees)
    // and as the record asks: key colours transparent, cut to the die-cut
    // shape, or with the outside of the shape washed out (washOutside 2:
    // lighter, other non-zero: stronger). printPath lets a printer take the
    // blit sequences that need no clipped bitmaps of its driver. The palette
    // switches are kept for the callers; true-colour devices need no
    // palette.
    void Draw(Dc &dc, const IntRect &dest, bool realizePalette = false, bool forceBackground = false);
    void DrawWithEffect(Dc &dc, bool blackBackground, const IMAGEEFFECT *effect, int flags, bool realizePalette,
                        bool forceBackground, bool printPath, int washOutside, IntRect dest, double angle);

    // Stores a rotation of `degrees` in the rotation values.
    void SetRotation(double degrees);
    void SetRotationRadians(double radians);

    bool IsEmpty() const { return m_bits.isNull(); }
    const MemBlock &GetBits() const { return m_bits; }
    // Writable pixels: the picture counts as changed.
    uint8_t *GetBitsData()
    {
        Touch();
        return m_bits.data();
    }
    // Changes with every change of the pixels or the mask (NewPictureVersion).
    uint64_t GetVersion() const { return m_version; }
    const DIBMASK &GetMask() const { return m_mask; }
    // Replaces the mask (the old one is freed).
    void SetMask(DIBMASK &&mask);
    DIBMASK TakeMask();
    uint32_t GetSize() const { return m_size; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBitCount() const { return m_bitCount; }

    int m_useCount = 0;
    double m_rotationRadians = 0;
    double m_rotationCos = 0;
    double m_rotationSin = 0;
    // Non-zero: drawing ignores the mask because the caller composites it.
    uint32_t m_maskDrawnByCaller = 0;

private:
    void Touch();

    MemBlock m_bits;
    uint64_t m_version = 0;
    uint32_t m_size = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    DIBMASK m_mask;
    int32_t m_bitCount = 0;
};

// The image the loaders assemble a picture in; stored and named as CDIB.
class CDIBEX2 : public CDIB
{
public:
    CDIBEX2() = default;
    ~CDIBEX2() override = default;
};

// A copy of a mask (all zero when src has none or memory runs out).
void CopyDibMask(DIBMASK *out, const DIBMASK &src);

// Transforms; each returns a new block and leaves its source alone.
MemBlock FlipDibBits(const MemBlock &bits, int flags);
MemBlock RotateDibBits90(const MemBlock &bits, int flags, double angle);
MemBlock RotateDibBitsAny(CDIB &dib, const MemBlock &bits, const IntRect &rect, int flags, bool blackBackground,
                          double angle);
// The rectangle's bounds turned about its centre by the image's rotation
// values.
IntRect GetRotatedBounds(const CDIB &dib, const IntRect &rect);

// The compressed archive forms (both directions). Storing raises an
// ArchiveException when the compressor fails, so that a save never reports
// success without the picture. Loading returns false when a compressed
// block is damaged: that block is skipped by its stored length, so the rest
// of the archive stays readable, and the picture (or its mask) is left empty.
bool SerializeDibCompressed(Archive &ar, CDIB &dib);
bool SerializeDibCompressedWithMask(Archive &ar, CDIB &dib);
