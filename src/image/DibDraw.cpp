// Drawing pictures: stretched plainly, through their mask, mirrored and
// turned, cut to a die-cut shape, with key colours transparent and with a
// border. Printers get blit sequences that show a picture only inside a clip
// although each bitmap itself is drawn under a plain rectangle.
#include "image/DibDraw.h"

#include "foundation/Screen.h"
#include "image/DibAdjust.h"
#include "image/DieCut.h"
#include "image/ImageEffect.h"
#include "platform/Dc.h"
#include "platform/DcRegion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

namespace {

// Stretches the whole picture onto r. The extents keep their sign, so a rectangle with swapped
// edges reaches the device with negative width and height. Bits without a readable layout draw
// nothing.
bool Stretch(Dc &dc, const IntRect &r, const MemBlock &bits, uint32_t rop)
{
    DibLayout l;
    if (!GetDibLayout(bits, l))
        return false;
    return dc.StretchPackedDib(r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, l.width, l.height,
                               std::span<const uint8_t>(bits.data(), l.packedSize), rop);
}

// A 24-bit picture of bits composited through an 8-bit mask of its size over
// white; empty when the two do not fit together.
MemBlock OverWhite(const MemBlock &bits, const MemBlock &mask)
{
    CScreen screen;
    // The memory objects receive duplicates, so the caller's blocks stay usable after the blend.
    CMemory image(DuplicateDibBits(bits)), maskMem(DuplicateDibBits(mask));
    auto out = screen.BlendWithMask(nullptr, &image, &maskMem);
    return out ? std::move(out->Block()) : MemBlock();
}

// An 8-bit black and white 8 x 8 picture, all black.
MemBlock BlackPatch()
{
    BITMAPINFOHEADER h;
    h.biWidth = 8;
    h.biHeight = 8;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    MemBlock b = MemBlock::Alloc(size_t(GetPackedDibSize(h)));
    if (b) {
        h.Write(b.data());
        // Makes colour 1 white. Colour 0 and the pixel bits are not written here, so the black
        // relies on the new block starting out zeroed.
        b.data()[kDibHeaderSize + 4] = b.data()[kDibHeaderSize + 5] = b.data()[kDibHeaderSize + 6] = 255;
    }
    return b;
}

bool BothExtentsNegative(const Dc &dc)
{
    const IntSize ve = dc.GetViewportExt();
    return ve.cx < 0 && ve.cy < 0;
}

// Swaps opposite corners, which negates both extents in Stretch: (10, 20, 110, 70) becomes (110,
// 70, 10, 20), drawn as -100 by -50 over the same area.
IntRect Mirrored(const IntRect &r)
{
    return {r.right, r.bottom, r.left, r.top};
}

// Regions are measured in device units. A mapping with a negative axis swaps edges, hence the
// normalizing after the conversion.
IntRect ToDevice(const Dc &dc, IntRect r)
{
    dc.LPtoDP(r);
    r.NormalizeRect();
    return r;
}

// The clip that keeps a freely turned picture inside its turned frame:
// none at whole half turns, the turned rectangle at quarter turns, else the
// four corners turned about the centre.
std::optional<Region> RotationClip(const Dc &dc, const IntRect &dest, double angle)
{
    const IntRect d = ToDevice(dc, dest);
    // Rounded to whole degrees and brought into 0 to 359: -89.7 becomes -90 and then 270, while
    // 0.4 counts as not turned. The remainder keeps its sign in C++, so negative values need the
    // extra 360.
    int whole = int(std::lround(angle)) % 360;
    if (whole < 0)
        whole += 360;
    if (whole == 0 || whole == 180)
        return std::nullopt;
    if (whole == 90 || whole == 270) {
        const int l = d.left, t = d.top, r = d.right, b = d.bottom;
        IntRect q;
        // Width and height trade places about the same centre: (0, 0, 200, 100) gives (50, -50,
        // 150, 150).
        q.left = (l + r + 1) / 2 - (b - t) / 2;
        q.top = (t + b + 1) / 2 - (r - l) / 2;
        q.right = q.left + (b - t);
        q.bottom = q.top + (r - l);
        return Region::FromRect(q);
    }
    // Device y grows downwards, so the negated angle makes positive angles turn counter-clockwise
    // on the page.
    const double rad = -whole * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    const int cx = (d.left + d.right + 1) / 2, cy = (d.top + d.bottom + 1) / 2;
    const int xs[4] = {d.left, d.right, d.right, d.left};
    const int ys[4] = {d.top, d.top, d.bottom, d.bottom};
    IntPoint pts[4];
    for (int k = 0; k < 4; ++k) {
        const double dx = xs[k] - cx, dy = ys[k] - cy;
        // Clamped while still a double, because converting a value outside the int range is
        // undefined.
        pts[k] = {int(std::clamp(cx + dx * c - dy * s, -2e9, 2e9)), int(std::clamp(cy + dx * s + dy * c, -2e9, 2e9))};
    }
    return Region::FromPolygon(pts, 4, ALTERNATE);
}

std::optional<Region> DieCutRegion(const Dc &dc, const IntRect &dest, int flags, double angle,
                                   const IMAGEEFFECT &effect)
{
    const std::vector<IntPoint> poly = BuildDieCutPolygon(ToDevice(dc, dest), flags, angle, effect);
    // Fewer than three points enclose no area. The empty result makes Clipped draw without an
    // extra clip.
    if (poly.size() < 3)
        return std::nullopt;
    return Region::FromPolygon(poly.data(), int(poly.size()), ALTERNATE);
}

// Runs draw with the region (device units) combined into the clip.
template <class F>
void Clipped(Dc &dc, const std::optional<Region> &region, F draw)
{
    if (!region) {
        draw();
        return;
    }
    const int saved = dc.SaveDC();
    // Intersects with the clip already set instead of replacing it, so drawing never spills past
    // what the caller allowed. RestoreDC brings the old clip back.
    dc.ExtSelectClipRgn(&*region, RGN_AND);
    draw();
    dc.RestoreDC(saved);
}

// The picture shows only inside the current clip, though every bitmap is
// drawn under a plain rectangle: XOR it in, black through the clip, XOR it
// again. Outside the clip the two XORs cancel.
void PrinterClipSequence(Dc &dc, const IntRect &dest, const MemBlock &bits, const MemBlock *andMask)
{
    IntRect box;
    dc.GetClipBox(box);
    box.NormalizeRect();
    // The bounding rectangle of the current clip. GetClipBox answers in logical units, so it is
    // converted before it becomes a region.
    const Region r = Region::FromRect(ToDevice(dc, box));
    // Swaps the real clip for that plain rectangle during one call. The restore matters: the step
    // between the two XORs must run under the real clip.
    auto underR = [&](auto fn) {
        const int saved = dc.SaveDC();
        dc.SelectClipRgn(&r);
        fn();
        dc.RestoreDC(saved);
    };
    // With device byte F0 and picture byte 3C this leaves CC. Outside the clip the second XOR
    // turns CC back into F0; inside, black makes it 00 and the XOR gives 3C. Both XORs therefore
    // need the same bits and rectangle.
    underR([&] { Stretch(dc, dest, bits, SRCINVERT); });
    // A key mask takes the place of the black patch. Where it is white, AND keeps the device, and
    // the picture passed with it must be black there so that neither XOR changes anything.
    if (andMask)
        Stretch(dc, dest, *andMask, SRCAND);
    else
        Stretch(dc, dest, BlackPatch(), SRCCOPY);
    underR([&] { Stretch(dc, dest, bits, SRCINVERT); });
}

// True when all three channels lie within tolerance of the same key. For key (100, 100, 100) and
// tolerance 10, (110, 95, 100) matches and (111, 100, 100) does not.
bool KeyMatches(COLORREF c, const COLORREF *keys, int count, int tolerance)
{
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    for (int i = 0; i < count; ++i) {
        const int kr = keys[i] & 0xFF, kg = (keys[i] >> 8) & 0xFF, kb = (keys[i] >> 16) & 0xFF;
        if (std::abs(r - kr) <= tolerance && std::abs(g - kg) <= tolerance && std::abs(b - kb) <= tolerance)
            return true;
    }
    return false;
}

// Key 0 is taken without a test, so the count is at least 1; the others are skipped while unused.
// Callers pass arrays of 4, which kKeyColors must not exceed.
int ActiveKeys(const IMAGEEFFECT &effect, COLORREF keys[4])
{
    int n = 0;
    keys[n++] = effect.KeyColor(0) & 0xFFFFFF;
    for (int i = 1; i < IMAGEEFFECT::kKeyColors; ++i)
        if (effect.KeyColor(i) != IMAGEEFFECT::kUnusedKey)
            keys[n++] = effect.KeyColor(i) & 0xFFFFFF;
    return n;
}

COLORREF EntryColor(uint32_t bgr)
{
    // Table entries are blue, green, red bytes: 0x00RRGGBB as read.
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

// A copy of the mask turned and mirrored like the picture (outside the
// picture transparent), or the mask itself when the picture is not turned.
MemBlock TransformedMask(const CDIB &dib, int flags, double angle, const IntRect &dest)
{
    if (dib.GetMask().IsEmpty())
        return {};
    CDIB grey;
    MemBlock copy = DuplicateDibBits(dib.GetMask().hBits);
    if (!copy || grey.Attach(copy) != IMG_OK)
        return {};
    // A copy, because the transform rewrites the rectangle it is given. The same flags, angle and
    // dest as for the picture keep the two results aligned.
    IntRect r = dest;
    MemBlock turned = grey.CreateTransformedBits(flags, true, angle, r);
    return turned ? std::move(turned) : grey.Detach();
}

// The die-cut preview: the picture inside the shape, a washed-out copy
// outside it. False when a copy cannot be made.
bool DrawWashedOutside(const CDIB &dib, Dc &dc, const IMAGEEFFECT &effect, int washOutside, const IntRect &dest)
{
    CDIB copy;
    if (!copy.Copy(dib) || !copy.ConvertTo24Bit())
        return false;
    // Has to follow the conversion to 24 bits, since the flattening leaves other depths untouched.
    FlattenMaskOverGrey(copy);
    const MemBlock shapeMask = CreateDieCutMaskBits(&effect, copy.GetWidth(), copy.GetHeight());
    if (!shapeMask)
        return false;
    // Setting 2 washes out to 50 percent, any other to 75. All copies are ready before the first
    // blit, so returning false leaves the device unpainted and the caller can draw another way.
    const MemBlock washed = CreateWashedOutDib(copy.GetBits(), washOutside == 2 ? 50 : 75, true);
    if (!washed)
        return false;
    // Outside the shape the washed-out copy stays; inside, the XORs cancel
    // to the picture where the mask is black.
    const IntRect d = ToDevice(dc, dest);
    const int saved = dc.SaveDC();
    // The rectangle is already in device units, so the mapping is reset to one unit per pixel with
    // both origins at zero.
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(0, 0);
    Stretch(dc, d, washed, SRCCOPY);
    Stretch(dc, d, copy.GetBits(), SRCINVERT);
    // The device holds washed XOR picture here. White keeps that value and the last XOR returns
    // the washed copy; black clears it and the last XOR gives the picture.
    Stretch(dc, d, shapeMask, SRCAND);
    Stretch(dc, d, copy.GetBits(), SRCINVERT);
    dc.RestoreDC(saved);
    return true;
}

} // namespace

// Builds a 1-bit mask of the picture's size: 1, white, where a pixel matches a key, and 0, black,
// elsewhere. Used with AND, it keeps the background under key colours and clears it under the
// rest.
MemBlock CreateKeyColorBits(const MemBlock &bits, const IMAGEEFFECT &effect)
{
    DibLayout l;
    if (!GetDibLayout(bits, l) || l.bitCount == 32)
        return {};
    BITMAPINFOHEADER h;
    h.biWidth = l.width;
    h.biHeight = l.height;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    h.biSizeImage = uint32_t(DibRowBytes(1, l.width) * uint64_t(l.height));
    MemBlock out = MemBlock::Alloc(size_t(GetPackedDibSize(h)));
    DibLayout ol;
    if (!out)
        return {};
    h.Write(out.data());
    out.data()[kDibHeaderSize + 4] = out.data()[kDibHeaderSize + 5] = out.data()[kDibHeaderSize + 6] = 255;
    if (!GetDibLayout(out, ol))
        return {};
    COLORREF keys[4];
    const int n = ActiveKeys(effect, keys);
    const int tol = effect.Tolerance();
    const auto table = DibPalette(bits.data(), l);
    bool entryMatch[256] = {};
    // For pictures with a colour table each entry is compared once and the pixels only look up the
    // answer. Indices past the used colours never match.
    if (l.bitCount != 24)
        for (uint32_t i = 0; i < 256; ++i)
            entryMatch[i] = i < l.colors && KeyMatches(EntryColor(table[i]), keys, n, tol);
    for (int y = 0; y < l.height; ++y) {
        const uint8_t *src = l.row(bits.data(), y);
        uint8_t *dst = ol.row(out.data(), y);
        for (int x = 0; x < l.width; ++x) {
            bool match;
            // Pixels are stored blue, green, red, so they are read in reverse for RGB.
            if (l.bitCount == 24)
                match = KeyMatches(RGB(src[3 * x + 2], src[3 * x + 1], src[3 * x]), keys, n, tol);
            else
                match = entryMatch[DibIndexAt(src, l.bitCount, x)];
            if (match)
                DibSetIndexAt(dst, 1, x, 1);
        }
    }
    return out;
}

// The partner of the key mask: a copy of the picture with key colours turned black, so OR or XOR
// adds nothing at those places.
MemBlock CreateKeyCutOutBits(const MemBlock &bits, const IMAGEEFFECT &effect)
{
    DibLayout l;
    if (!GetDibLayout(bits, l) || l.bitCount == 32)
        return {};
    MemBlock out = DuplicateDibBits(bits);
    if (!out)
        return {};
    COLORREF keys[4];
    const int n = ActiveKeys(effect, keys);
    const int tol = effect.Tolerance();
    if (l.bitCount == 24) {
        for (int y = 0; y < l.height; ++y) {
            uint8_t *row = l.row(out.data(), y);
            for (int x = 0; x < l.width; ++x, row += 3)
                if (KeyMatches(RGB(row[2], row[1], row[0]), keys, n, tol))
                    row[0] = row[1] = row[2] = 0;
        }
        return out;
    }
    // Below 24 bits it is enough to blacken table entries; the pixels that use them follow without
    // being touched.
    uint8_t *entry = out.data() + kDibHeaderSize;
    for (uint32_t i = 0; i < l.colors; ++i, entry += 4)
        if (KeyMatches(RGB(entry[2], entry[1], entry[0]), keys, n, tol))
            entry[0] = entry[1] = entry[2] = 0;
    return out;
}

void CDIB::Draw(Dc &dc, const IntRect &dest, bool, bool)
{
    if (m_bits.isNull())
        return;
    MemBlock composed;
    // If any step in here fails, composed stays empty and the picture is drawn without its mask.
    if (!m_mask.IsEmpty() && !m_maskDrawnByCaller) {
        // The picture over what the device shows, at the device size.
        CScreen under;
        // Resized as a clone, so drawing never changes the stored picture or its mask.
        auto copy = Clone();
        if (copy && under.CaptureFromDC(dc, dest) && under.Image()) {
            DibLayout ul;
            if (GetDibLayout(under.Image()->Block(), ul) && Resize(*copy, ul.width, ul.height)) {
                CMemory image(DuplicateDibBits(copy->GetBits())), mask(DuplicateDibBits(copy->GetMask().hBits));
                if (auto out = under.BlendWithMask(under.Image(), &image, &mask))
                    composed = std::move(out->Block());
            }
        }
    }
    const IntRect target = dc.IsPrinting() && BothExtentsNegative(dc) ? Mirrored(dest) : dest;
    const int saved = dc.SaveDC();
    // Drops surplus rows and columns when shrinking instead of merging their colours. The
    // RestoreDC below puts the previous mode back.
    dc.SetStretchBltMode(COLORONCOLOR);
    Stretch(dc, target, composed ? composed : m_bits, SRCCOPY);
    dc.RestoreDC(saved);
}

void CDIB::DrawWithEffect(Dc &dc, bool blackBackground, const IMAGEEFFECT *effect, int flags, bool, bool,
                          bool printPath, int washOutside, IntRect dest, double angle)
{
    if (m_bits.isNull())
        return;
    // 1. The turned and mirrored picture, and the rectangle it covers.
    IntRect rect = dest;
    // Passes rect by reference, and it comes back as the area the turned picture covers. dest
    // stays the unturned frame, from which clips and shapes are computed.
    MemBlock transformed = CreateTransformedBits(flags, blackBackground, angle, rect);
    if (!transformed) {
        // Without a transformed picture the original is drawn, so flags and angle are cleared too;
        // otherwise the clip would be turned while the picture is not.
        flags = 0;
        angle = 0;
        rect = dest;
    }
    // A reference, not a copy: transformed must stay intact until the drawing is over.
    const MemBlock &bits = transformed ? transformed : m_bits;
    const bool useMask = !m_mask.IsEmpty() && !m_maskDrawnByCaller;
    // The picture through its mask over white, for the paths that copy it.
    auto flattened = [&]() -> MemBlock {
        if (!useMask)
            return {};
        MemBlock mask = transformed ? TransformedMask(*this, flags, angle, dest) : DuplicateDibBits(m_mask.hBits);
        DibLayout bl, ml;
        // The blend needs equal sizes. On a mismatch the result is empty and the caller draws the
        // bits unmasked.
        if (!mask || !GetDibLayout(bits, bl) || !GetDibLayout(mask, ml) || bl.width != ml.width ||
            bl.height != ml.height)
            return {};
        return OverWhite(bits, mask);
    };

    const int saved = dc.SaveDC();
    dc.SetStretchBltMode(COLORONCOLOR);
    const bool transparency = effect && effect->TransparencyOn() != 0;
    const int shape = effect ? effect->DieCutShape() : 0;
    const bool printer = printPath && dc.IsPrinting();

    // Three cases follow: neither shape nor transparency, a shape alone, and transparency with or
    // without a shape.
    if (!transparency && shape == 0) {
        // Plain paths.
        const std::optional<Region> clip = RotationClip(dc, dest, angle);
        Clipped(dc, clip, [&] {
            if (printer) {
                PrinterClipSequence(dc, rect, bits, nullptr);
            } else {
                const MemBlock flat = flattened();
                Stretch(dc, rect, flat ? flat : bits, SRCCOPY);
            }
        });
    } else if (!transparency) {
        // Die-cut paths.
        bool done = false;
        if (!printer && washOutside != 0)
            done = DrawWashedOutside(*this, dc, *effect, washOutside, dest);
        // Also reached when the washed-out preview could not be made, so the picture still
        // appears, cut to its shape.
        if (!done) {
            const std::optional<Region> region = DieCutRegion(dc, dest, flags, angle, *effect);
            Clipped(dc, region, [&] {
                if (printer) {
                    PrinterClipSequence(dc, rect, bits, nullptr);
                } else {
                    const MemBlock flat = flattened();
                    Stretch(dc, rect, flat ? flat : bits, SRCCOPY);
                }
            });
        }
    } else {
        // Key colours transparent, inside the turned frame or the shape.
        const MemBlock keyBits = CreateKeyColorBits(bits, *effect);
        MemBlock cutOut = CreateKeyCutOutBits(bits, *effect);
        if (keyBits && cutOut) {
            const std::optional<Region> clip =
                shape == 0 ? RotationClip(dc, dest, angle) : DieCutRegion(dc, dest, flags, angle, *effect);
            Clipped(dc, clip, [&] {
                if (printer) {
                    PrinterClipSequence(dc, rect, cutOut, &keyBits);
                } else {
                    // Both blits must use the same rectangle, mirrored or not, or the cleared area
                    // and the picture would not line up.
                    const IntRect target = BothExtentsNegative(dc) ? Mirrored(rect) : rect;
                    // Over a device byte 5A, a key pixel gives 5A AND FF OR 00, which is 5A again;
                    // any other pixel is cleared to 00 and the OR writes the picture's byte.
                    Stretch(dc, target, keyBits, SRCAND);
                    if (useMask) {
                        MemBlock mask =
                            transformed ? TransformedMask(*this, flags, angle, dest) : DuplicateDibBits(m_mask.hBits);
                        if (MemBlock flat = mask ? OverWhite(cutOut, mask) : MemBlock())
                            cutOut = std::move(flat);
                    }
                    Stretch(dc, target, cutOut, SRCPAINT);
                }
            });
        }
    }
    dc.RestoreDC(saved);
}

// Makes the same choice of clip as DrawWithEffect, in device units. An empty result means no clip
// is needed, not that nothing shows.
std::optional<Region> PictureClipRegion(const Dc &dc, const IMAGEEFFECT *effect, int flags, const IntRect &dest,
                                        double angle)
{
    if (effect && effect->DieCutShape() != 0)
        return DieCutRegion(dc, dest, flags, angle, *effect);
    return RotationClip(dc, dest, angle);
}

void DrawImageBorder(Dc &dc, const IMAGEEFFECT &effect, int flags, IntRect dest, double angle)
{
    // Built from dest as given, without the device conversion the clip regions use, because
    // Polygon and Rectangle take logical coordinates.
    const std::vector<IntPoint> poly = BuildDieCutPolygon(dest, flags, angle, effect);
    // Negative widths count as 0, which GDI draws one pixel wide. The null brush keeps the picture
    // inside the outline visible.
    const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, std::max(0, effect.BorderWidth()), effect.BorderColor() & 0xFFFFFF));
    const Brush oldBrush = dc.SelectBrush(Brush::Null());
    if (poly.size() >= 3)
        dc.Polygon(poly.data(), int(poly.size()));
    else
        dc.Rectangle(dest.left, dest.top, dest.right, dest.bottom);
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
}
