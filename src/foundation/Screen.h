#pragma once
// The off-screen raster: a 24-bit picture and an 8-bit opacity mask of the
// same size (0 transparent, 255 opaque), both packed DIBs. Parts with
// transparency or a blurred edge are rendered into one (over white and over
// black), the two renders give the mask, and the result is blended over what
// the device already shows. Large renderings are made in horizontal bands of
// about 5 MB.

#include "foundation/DibBits.h"
#include "foundation/Memory.h"
#include "platform/Types.h"

#include <memory>

class QImage;
class Dc;

// Bytes per band when a large rendering is made in horizontal bands.
constexpr int64_t kScreenBandBytes = 5242880;
// How many bands a rendering of width x height at bytesPerPixel needs.
int ScreenBandCount(int width, int height, int bytesPerPixel);
// The height of each band but the last (which takes the rest).
int ScreenBandHeight(int height, int bands);

// x to the integer power n (1 / x^|n| for negative n).
double IntPower(double x, int n);

class CScreen
{
public:
    CScreen() = default;
    virtual ~CScreen();
    CScreen(const CScreen &) = delete;
    CScreen &operator=(const CScreen &) = delete;

    CMemory *Image() const { return m_image.get(); }
    CMemory *Mask() const { return m_mask.get(); }
    void SetImage(std::unique_ptr<CMemory> image) { m_image = std::move(image); }
    void SetMask(std::unique_ptr<CMemory> mask) { m_mask = std::move(mask); }
    std::unique_ptr<CMemory> TakeImage() { return std::move(m_image); }
    std::unique_ptr<CMemory> TakeMask() { return std::move(m_mask); }

    // Reads a rendered bitmap into a new image block of the stored depth
    // (24 for depth >= 9, 8 for 5..8, 4 for 2..4, else 1; below 24 bits
    // with a table of 2^depth entries made from the bitmap's colours).
    // nullptr, and no image, when it cannot be made.
    CMemory *CreateFromBitmap(int depth, const QImage &bitmap);
    // The same from the picture of a memory device context (nullptr when it
    // has none that can be read back).
    CMemory *CreateFromBitmap(int depth, const Dc &memoryDc);
    // The whole picture stretched to (0, 0, destWidth, destHeight); a
    // destination one pixel smaller than the source is drawn unscaled.
    // Answers the lines drawn (0 without a picture).
    int StretchDraw(Dc &dc, int destWidth, int destHeight, int srcWidth, int srcHeight) const;
    // The picture unscaled in device pixels at the logical point (x, y).
    int DrawToDevice(Dc &dc, int x, int y, int width, int height) const;
    // Reads the device pixels under a logical rectangle into a new 24-bit
    // picture, in bands of about 5 MB. A device that cannot be read back
    // (a printer, a PDF file) is taken to show white paper.
    bool CaptureFromDC(Dc &dc, const IntRect &logicalRect);
    // A black 24-bit picture and, when asked, a zero mask; false (and no
    // blocks) when either cannot be made.
    bool CreateBlank(IntSize size, bool withMask);
    // Copies the band's rows into this picture from row rowOffset (counted
    // from the top), and its mask rows when both have masks. False when a
    // picture is missing or the band does not fit.
    bool PasteBand(const CScreen &band, int rowOffset);
    // A new block of width x height pixels of the source's depth and colour
    // table holding the source's rectangle (x, y from the top left); pixels
    // outside the source are zero. The source defaults to the picture.
    // 8- and 24-bit blocks only.
    std::unique_ptr<CMemory> CopyDibRect(int x, int y, int width, int height, const CMemory *source = nullptr) const;
    // target's picture and mask become copies of this screen's rectangle;
    // true when target then has both.
    bool CopyRectTo(CScreen &target, int x, int y, int width, int height) const;
    // Deep copy; false when a copy fails.
    bool CopyFrom(const CScreen &source);
    // target's picture and mask become this screen's at width x height: every
    // new pixel the bilinear mixture of the pixels around its centre, the
    // picture mixed by opacity, so that what lies under clear bytes never
    // tints an edge. False when either block is missing or cannot be made.
    bool ResampleTo(CScreen &target, int width, int height) const;
    // The same for the piece (within width x height) only: target holds the
    // piece's pixels of the resampled picture.
    bool ResampleTo(CScreen &target, int width, int height, const IntRect &piece) const;

    // --- masks (from two renders: a pixel whose blue byte is the same over
    // white and over black belongs to the part) ---
    // 255 - transparency x 2.55 for every pixel of the part, 0 elsewhere.
    CMemory *MakeAlphaMask(const CScreen &whiteRender, const CScreen &blackRender, int transparency);
    // 255 for every pixel of the part.
    CMemory *MakeCoverageMask(const CScreen &render1, const CScreen &render2);
    // As MakeAlphaMask, with the opacity of the part's pixels taken from the
    // weight screen's grey picture where its mask is set.
    CMemory *MakeMergedMask(const CScreen &whiteRender, const CScreen &blackRender, int transparency,
                            const CScreen *weight);
    // Scales the set mask bytes by an 8-bit grey picture placed at (x0, y0)
    // and by (1 - percent / 100); the mask's row 0 is picture row rowOffset.
    CMemory *ApplyImageToMask(const MemBlock &grey, int x0, int y0, int x1, int y1, int rowOffset, int percent,
                              const CScreen *weight);
    CMemory *MakeMaskWithImage(const CScreen &render1, const CScreen &render2, const MemBlock &grey, int x0, int y0,
                               int x1, int y1, int rowOffset, int percent, const CScreen *weight);

    // --- blending: (image x m + background x (256 - m)) >> 8 per byte ---
    // One byte of a blend: the picture's byte over the background's with
    // the mask's weight m (0 to 255, out of 256).
    static uint8_t MaskBlend(int picture, int background, int m)
    {
        return uint8_t((picture * m + background * (256 - m)) >> 8);
    }
    // The picture (or image) over background (or white) through the mask.
    std::unique_ptr<CMemory> BlendWithMask(const CMemory *background, const CMemory *image = nullptr,
                                           const CMemory *mask = nullptr) const;
    // Picture and mask held at 1/k of the device size, magnified k times.
    // (ox, oy), from 0 to k - 1, shift the zoomed picture left and up: output
    // pixel (x, y) takes picture pixel ((x + ox) / k, (y + oy) / k).
    std::unique_ptr<CMemory> BlendWithMaskZoomed(const CMemory *background, int k, int ox = 0, int oy = 0) const;

    // --- softening the mask ---
    bool ErodeMask(int amount, int passes);
    bool ErodeMaskWithMargin(int amount, bool keepEdges);
    // Whether the erosion of a width x height mask clears it whatever it
    // holds, so that nothing of the rendering would show (margins: the outer
    // fifth counting as opaque, as ErodeMaskWithMargin does without keeping
    // the edges).
    static bool ErodeLeavesNothing(int width, int height, int amount, int passes, bool margins);
    // The softening of a shadow: the erosion above where the shape is wide
    // enough to keep a core through it, so that a wide shape's shadow looks
    // as the erosion makes it; where the erosion keeps too little of a thin
    // shape (an outline, a line drawing, a star's arms) a blur of its
    // coverage shows, beside the shape too and in its colour, blended with
    // the erosion smoothly. The softening's scale is measured against
    // spanW x spanH (0: the mask's size), for a rendering made larger than
    // the shape's own area so that the blur has room.
    bool SoftenShadowMask(int amount, int passes, int spanW = 0, int spanH = 0);
    // The softening of a vector shape's shadow: a bell-shaped blur of the
    // shape's coverage with the deviation given (pixels), beside the shape
    // too and in its colour, raised as a whole so that where the blurred
    // shadow is densest it is as opaque as the shape was. A wider blur leaves
    // every shape's shadow softer and wider than a narrower one, never
    // fainter.
    // opacity (when above 0) is the one the shape was drawn with, where the
    // mask holds less (reduced from a finer rendering).
    bool BlurShadowMask(double deviation, int opacity = 0);
    // A bell-shaped blur of the mask alone with the deviation given
    // (pixels); the picture is left as it is (it covers the whole area).
    bool BlurMask(double deviation);
    // Gaussian-like blur of the mask inside rect at level 0..10; wider on a
    // printer.
    bool MergeMaskRect(bool printing, int level, const IntRect &rect);
    bool MergeMaskRect(const Dc &dc, int level, const IntRect &rect);
    // How far (in pixels) that blur reaches: a byte of the mask depends on
    // nothing farther away, nor on the rectangle's sides farther away.
    static int MaskBlurReach(bool printing, int level);

private:
    // The colour the shape was drawn in, by its opacity (a mask's bytes laid
    // out as the mask's), and the picture's bits to paint the shadow's new
    // bytes in: null when the screen has no 24-bit picture of the mask's size.
    uint8_t *ShapeShade(const uint8_t *opacity, uint8_t shade[3], int &pictureRowBytes) const;

    bool Erode(int amount, int passes, bool margins, int spanW = 0, int spanH = 0);

    std::unique_ptr<CMemory> m_image;
    std::unique_ptr<CMemory> m_mask;
};

// The smallest rectangle (right and bottom exclusive, rows from the top)
// holding every non-zero byte of an 8-bit mask; the whole mask when none is
// set; empty for a block that is not 8-bit.
IntRect GetMaskBoundRect(const MemBlock &maskBits);
// Copies an 8-bit piece into an 8-bit mask with its top-left at
// (rect.left, rect.top), clipped to the mask and to the piece.
void PasteMaskRect(const IntRect &rect, const MemBlock &piece, MemBlock &maskBits);
