/*
 * Turns the text of a seal into characters with a rectangle each, and paints or clips with their
 * glyph outlines. The character rectangles in the StampRecord are the shared state: measuring
 * fills them with natural extents, and layout then reads those extents and overwrites them with
 * fitted positions, so each new layout has to start with a fresh measurement. Measuring, layout
 * and drawing all number the characters through StampCharacters, so index i means the same
 * character in each of them. Rectangles are stored unturned; angle and flips are applied to the
 * outline points only while drawing.
 */
#include "parts/StampLayout.h"

#include "foundation/FontList.h"
#include "foundation/StringHelpers.h"
#include "parts/LbStampParts.h"
#include "platform/Codepage.h"
#include "platform/Dc.h"
#include "platform/MulDiv.h"
#include "platform/Strings.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kDefaultStampFaceId = 42047;

std::string DefaultStampFace()
{
    std::string face = strings::bytes(kDefaultStampFaceId);
    // "ＭＳ 明朝" when the string table is not there.
    return face.empty() ? std::string("\x82\x6c\x82\x72 \x96\xbe\x92\xa9") : face;
}

// The installed record of a face, or null.
struct FaceInfo {
    bool found = false;
    uint8_t charset = 0;
    uint8_t pitchAndFamily = 0;
};
// Enumerates the installed fonts anew on each call. The needed values are copied into FaceInfo
// because the list is local and ends with the call.
FaceInfo FindFace(const std::string &face)
{
    CFontList list;
    list.EnumTrueTypeFonts();
    FaceInfo info;
    if (const ENUMLOGFONT *e = list.Find(face)) {
        info.found = true;
        info.charset = e->elfLogFont.lfCharSet;
        info.pitchAndFamily = e->elfLogFont.lfPitchAndFamily;
    }
    return info;
}

// The empty case is caught first because max_element would answer the end iterator, which must not
// be dereferenced.
int Longest(const std::vector<int> &lines)
{
    return lines.empty() ? 0 : *std::max_element(lines.begin(), lines.end());
}

// Every contour of a glyph path as poly-Bezier points: lines become cubics
// with their controls on the ends.
std::vector<std::vector<CPointD>> BezierContours(const QPainterPath &path)
{
    std::vector<std::vector<CPointD>> out;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.push_back({CPointD(e.x, e.y)});
        } else if (out.empty()) {
            continue;
        } else if (e.isLineTo()) {
            // The start point is copied before the insert, which may reallocate the vector it
            // comes from. With three points added per line or curve, a contour holds 1 + 3n
            // points, the count PolyBezier expects.
            const CPointD from = out.back().back(), to(e.x, e.y);
            out.back().insert(out.back().end(), {from, to, to});
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            out.back().insert(out.back().end(), {CPointD(e.x, e.y), CPointD(c2.x, c2.y), CPointD(end.x, end.y)});
            // A cubic takes three path elements; the two skipped here are its second control and
            // its end point, and the loop's own step passes the first.
            i += 2;
        }
    }
    return out;
}

// Common core of DrawStampGlyphs and ClipStampGlyphs: builds one path per character from its
// outline, fits it to the stored rectangle, then turns, mirrors and rounds the points. Needs the
// rectangles left by a layout, and does nothing when the face is not installed.
void GlyphsInPath(const StampRecord &r, Dc *dc, double cx, double cy, double angle, int flips, bool clip)
{
    // Made at angle 0 because the turn is applied to each outline point below; a turned font would
    // turn the glyphs twice.
    const Font font = CreateStampFont(r, 0);
    if (font.isNull())
        return;
    const TEXTMETRIC tm = font.GetTextMetrics();
    const bool vertical = r.Vertical();
    const std::vector<StampChar> chars = StampCharacters(r.Text());
    for (size_t i = 0; i < chars.size() && i < size_t(StampRecord::kMaxChars); ++i) {
        const CRectD rect = r.CharRect(int(i));
        const double l = RoundToInt(rect.left), t = RoundToInt(rect.top);
        const double rw = rect.Width(), rh = rect.Height();
        // The outline starts on the baseline. Horizontally that is the ascent below the top of the
        // rectangle; in a column running downwards the descent lies to the left of the baseline,
        // so the start moves right by it.
        const double ox = vertical ? l + tm.tmDescent : l, oy = vertical ? t : t + tm.tmAscent;
        const QPainterPath glyph = font.textPath(codepage::toUnicode(chars[i].bytes), ox, oy);
        const auto contours = BezierContours(glyph);
        if (contours.empty())
            continue;
        dc->BeginPath();
        for (const auto &contour : contours) {
            std::vector<IntPoint> pts;
            pts.reserve(contour.size());
            for (CPointD p : contour) {
                // Squeezes towards the left edge, and never widens. With l = 100, a rectangle 30
                // wide and a largest character width of 40, x = 120 becomes 100 + 20 * 30 / 40 =
                // 115. This has to come before the turn, while the points still line up with the
                // rectangle's axes.
                if (tm.tmMaxCharWidth > rw && tm.tmMaxCharWidth > 0)
                    p.x = l + (p.x - l) * rw / tm.tmMaxCharWidth;
                if (rh < tm.tmHeight && tm.tmHeight > 0)
                    p.y = t + (p.y - t) * rh / tm.tmHeight;
                if (angle != 0)
                    RotatePoint(angle, cx, cy, p);
                // Mirrors about the centre, after the turn: with cx = 50, x = 30 becomes 70.
                // Swapping turn and mirror would reverse the sense of the turn when just one flip
                // is set.
                if (flips & 1)
                    p.x = 2 * cx - p.x;
                if (flips & 2)
                    p.y = 2 * cy - p.y;
                pts.push_back(RoundPointD(p));
            }
            dc->PolyBezier(pts.data(), int(pts.size()));
            dc->CloseFigure();
        }
        dc->EndPath();
        // XOR removes the glyph where the clip region already covers it, but would add it where
        // the region does not, so the caller's clip should cover the characters beforehand.
        if (clip)
            dc->SelectClipPath(RGN_XOR);
        else
            dc->StrokeAndFillPath();
        dc->AbortPath();
    }
}

} // namespace

// Only the pair CR LF breaks a line; a lone CR or LF becomes a character of its own.
// SplitStampLines has to break text by the same rule, since layout uses the line numbers from here
// as indexes into its counts.
std::vector<StampChar> StampCharacters(const std::string &text)
{
    std::vector<StampChar> out;
    int line = 0;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++line;
            i += 2;
            continue;
        }
        const size_t n = codepage::charLength(text, i);
        StampChar c;
        c.bytes = text.substr(i, n);
        // The lead byte goes into the high half, so the bytes 82 6C give 0x826C. The uint8_t casts
        // keep bytes from 0x80 up from being sign-extended.
        c.code = n == 2 ? uint32_t(uint8_t(text[i])) << 8 | uint8_t(text[i + 1]) : uint8_t(text[i]);
        c.line = line;
        out.push_back(std::move(c));
        i += n;
    }
    return out;
}

// Counts "AB", CR LF, "C", CR LF as {2, 1, 0} and drops the last entry, leaving {2, 1}. Just one
// final empty line goes; empty lines further up stay as 0 and keep their row or column.
std::vector<int> SplitStampLines(const StampRecord &r)
{
    const std::string text = r.Text();
    std::vector<int> lines(1, 0);
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.push_back(0);
            i += 2;
            continue;
        }
        ++lines.back();
        i += codepage::charLength(text, i);
    }
    // A final empty line does not count (a text ending with a line break).
    if (lines.back() == 0)
        lines.pop_back();
    // Only line breaks: nothing to set.
    if (Longest(lines) == 0)
        lines.clear();
    return lines;
}

Font CreateStampFont(const StampRecord &r, double angle)
{
    const std::string face = r.FaceName();
    const FaceInfo info = FindFace(face);
    if (!info.found)
        return Font();
    LOGFONT lf;
    // A negative height asks for the character height without internal leading. Size 200 gives 254
    // * 200 / 720 = 70.6, hence -71.
    lf.lfHeight = -MulDiv(254, r.FontSize(), 720);
    const bool vertical = r.Vertical();
    // Radians to tenths of a degree: a quarter turn, pi / 2, gives 900.
    const int orientation = RoundToInt(angle * 1800.0 / M_PI);
    lf.lfEscapement = orientation + (vertical ? -900 : 0);
    lf.lfOrientation = orientation;
    lf.lfWeight = (r.Style() & StampRecord::STYLE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (r.Style() & StampRecord::STYLE_ITALIC) ? 1 : 0;
    lf.lfCharSet = info.charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = info.pitchAndFamily;
    // The "@" form carries its full-width glyphs lying on their side, so that they stand upright
    // once the line is turned by -90 degrees.
    lf.setFaceName(vertical && info.charset == SHIFTJIS_CHARSET ? "@" + face : face);
    return Font::create(lf);
}

// Writes extents at the origin, so only the sizes mean anything until LayoutStampCharacters places
// them. Without a font the old rectangles stay as they were.
CPointD MeasureStampCharacters(StampRecord &r)
{
    const Font font = CreateStampFont(r, 0);
    if (font.isNull())
        return {};
    const TEXTMETRIC tm = font.GetTextMetrics();
    const std::vector<StampChar> chars = StampCharacters(r.Text());
    for (size_t i = 0; i < chars.size() && i < size_t(StampRecord::kMaxChars); ++i) {
        const IntSize s = font.GetTextExtent(chars[i].bytes);
        r.SetCharRect(int(i), CRectD(0, 0, s.cx, s.cy));
    }
    return CPointD(tm.tmMaxCharWidth, tm.tmHeight);
}

// Five percent of half the shorter side, or ten for a thick frame: 400 by 300 gives 7.5 or 15.
double GetStampFrameWidth(const StampRecord &r, double a, double b)
{
    return (r.ThickFrame() ? 10 : 5) / 100.0 * std::min(a, b) / 2;
}

namespace {

CRectD ShrinkForRound(const StampRecord &r, CRectD area)
{
    if (!r.Square()) {
        const double qx = area.Width() / 8, qy = area.Height() / 8;
        area = CRectD(area.left + qx, area.top + qy, area.right - qx, area.bottom - qy);
    }
    return area;
}

} // namespace

// For a thin round frame of 400 by 400 the frame takes 10 per side, leaving 380; an eighth of
// that, 47.5, then goes from each side, so the area runs from 57.5 to 342.5.
CRectD StampTextArea(const StampRecord &r, double a, double b)
{
    const double fw = GetStampFrameWidth(r, a, b);
    return ShrinkForRound(r, CRectD(fw, fw, a - fw, b - fw));
}

// Cuts the extents to the cell, at least 1 each way, and centres the result. In horizontal writing
// a reduced height pulls the width along, but a reduced width leaves the height: 40 by 40 becomes
// 20 by 20 in a 60 by 20 cell, yet 20 by 40 in a 20 by 60 cell. Vertical writing does the reverse.
void FitCharacterRect(CRectD &rect, const CRectD &cell, bool vertical)
{
    const double ew = rect.Width(), eh = rect.Height();
    double g = std::max(std::min(cell.Width(), ew), 1.0);
    double o = std::max(std::min(cell.Height(), eh), 1.0);
    const double ratio = std::max(ew, 1.0) / std::max(eh, 1.0);
    if (vertical) {
        if (g / o < ratio)
            o = g / ratio;
    } else if (g / o > ratio) {
        g = o * ratio;
    }
    const CPointD c = cell.CenterPoint();
    rect = CRectD(c.x - g / 2, c.y - o / 2, c.x + g / 2, c.y + o / 2);
}

// With fromText, a and b are the room for the text and the frame is added around them; otherwise
// they are the outer size. The counts must come from SplitStampLines on the same text, and the
// rectangles must hold fresh extents from MeasureStampCharacters.
void LayoutStampCharacters(CLbStampParts &seal, const std::vector<int> &lines, bool fromText, double a, double b)
{
    StampRecord &r = seal.Record();
    const double fw = GetStampFrameWidth(r, a, b);
    CRectD area;
    if (fromText) {
        seal.NaturalSize() = CPointD(a + 2 * fw, b + 2 * fw);
        area = ShrinkForRound(r, CRectD(fw, fw, a + fw, b + fw));
    } else {
        area = StampTextArea(r, a, b);
    }
    const int count = int(lines.size());
    if (count == 0)
        return;
    const bool vertical = r.Vertical();
    const std::vector<StampChar> chars = StampCharacters(r.Text());
    // Characters are taken in text order: the k-th character of line i sits
    // in cell k of row (or column) i.
    std::vector<int> placed(size_t(count), 0);
    for (size_t i = 0; i < chars.size() && i < size_t(StampRecord::kMaxChars); ++i) {
        const int line = chars[i].line;
        if (line >= count)
            break;
        const int n = lines[size_t(line)];
        const int k = placed[size_t(line)]++;
        if (n <= 0 || k >= n)
            continue;
        CRectD cell;
        if (vertical) {
            const double colW = area.Width() / count, cellH = area.Height() / n;
            cell = CRectD(area.right - (line + 1) * colW, area.top + k * cellH, area.right - line * colW,
                          area.top + (k + 1) * cellH);
        } else {
            const double rowH = area.Height() / count, cellW = area.Width() / n;
            // Each row is divided by its own count, so in a width of 300 a line of two gets cells
            // of 150 and a line of three cells of 100.
            cell = CRectD(area.left + k * cellW, area.top + line * rowH, area.left + (k + 1) * cellW,
                          area.top + (line + 1) * rowH);
        }
        CRectD rect = r.CharRect(int(i));
        FitCharacterRect(rect, cell, vertical);
        r.SetCharRect(int(i), rect);
    }
}

// Makes the text room a square large enough for the longer direction. Lines {3, 2} with a 40 by 50
// character need 120 by 100 horizontally, so the side is 120; vertically they need 80 by 150, so
// it is 150.
void AutoSizeStamp(Dc *, CLbStampParts &seal)
{
    const CPointD wh = MeasureStampCharacters(seal.Record());
    const std::vector<int> lines = SplitStampLines(seal.Record());
    if (lines.empty())
        return;
    const double m = Longest(lines), l = double(lines.size());
    const bool vertical = seal.Record().Vertical();
    const double needW = vertical ? l * wh.x : m * wh.x, needH = vertical ? m * wh.y : l * wh.y;
    const double side = std::max(needW, needH);
    LayoutStampCharacters(seal, lines, true, side, side);
}

// Measures again first, because the rectangles still hold the previous fit and would otherwise
// never grow back.
void LayoutStampInFrame(CLbStampParts &seal, Dc *)
{
    MeasureStampCharacters(seal.Record());
    const std::vector<int> lines = SplitStampLines(seal.Record());
    const CRectD box = seal.Box();
    LayoutStampCharacters(seal, lines, false, box.Width(), box.Height());
}

// The box keeps its size; only the clamped font size changes, and the natural size is then taken
// from the box. A factor that is not finite is refused before it reaches the rounding.
void ScaleStampFont(CLbStampParts &seal, Dc *dc, double factor)
{
    if (factor == 1 || !std::isfinite(factor))
        return;
    StampRecord &r = seal.Record();
    r.SetFontSize(std::clamp(RoundToInt(r.FontSize() * factor), StampRecord::kMinFontSize,
                             StampRecord::kMaxFontSize));
    LayoutStampInFrame(seal, dc);
    const CRectD box = seal.Box();
    seal.NaturalSize() = CPointD(box.Width(), box.Height());
}

// Measures a copy of the record at size 200 and scales in proportion to the smaller cell side: if
// the larger font dimension is 80 there and the cell side is 40, the answer is 100. The result is
// not clamped, which PrepareStampLayout does itself.
int CalcStampFontSize(Dc *, const StampRecord &r, double a, double b)
{
    const std::vector<int> lines = SplitStampLines(r);
    if (lines.empty())
        return r.FontSize();
    const CRectD area = StampTextArea(r, a, b);
    const double m = Longest(lines), l = double(lines.size());
    const double cw = area.Width() / (r.Vertical() ? l : m), ch = area.Height() / (r.Vertical() ? m : l);
    const double s = std::min(cw, ch);
    StampRecord probe = r;
    probe.SetFontSize(200);
    const Font font = CreateStampFont(probe, 0);
    if (font.isNull())
        return r.FontSize();
    const TEXTMETRIC tm = font.GetTextMetrics();
    const int larger = std::max(tm.tmHeight, tm.tmMaxCharWidth);
    if (larger <= 0)
        return r.FontSize();
    return RoundToInt(200 * s / larger);
}

// The order matters: text and face are settled before the font size is fitted, because the fit
// counts the characters and measures that face, and the layout comes last because it uses the
// final size.
void PrepareStampLayout(Dc *dc, CLbStampParts &seal, const std::optional<CPointD> &size, bool automatic)
{
    StampRecord &r = seal.Record();
    std::string text = r.Text();
    ToFullWidth(text);
    r.SetText(text);
    const std::string face = r.FaceName();
    const FaceInfo info = FindFace(face);
    if (!info.found || info.charset != SHIFTJIS_CHARSET)
        r.SetFaceName(DefaultStampFace());
    if (size) {
        seal.NaturalSize() = *size;
        seal.SetSizeFromFirstPoint(*size);
    }
    if (automatic) {
        const int fitted = CalcStampFontSize(dc, r, seal.NaturalSize().x, seal.NaturalSize().y);
        r.SetFontSize(std::clamp(fitted, StampRecord::kMinFontSize, StampRecord::kMaxFontSize));
    }
    LayoutStampInFrame(seal, dc);
}

void DrawStampGlyphs(const StampRecord &r, Dc *dc, double cx, double cy, double angle, int flips)
{
    const COLORREF color = r.Inverted() ? 0xFFFFFF : (r.Color() & 0xFFFFFF);
    const Pen oldPen = dc->SelectPen(Pen::Create(PS_SOLID, 0, color));
    const Brush oldBrush = dc->SelectBrush(Brush::Solid(color));
    GlyphsInPath(r, dc, cx, cy, angle, flips, false);
    dc->SelectPen(oldPen);
    dc->SelectBrush(oldBrush);
}

// Null pen and brush are selected since the paths only shape the clip. The changed clip region
// stays on dc after the return, unlike the pen and brush.
void ClipStampGlyphs(const StampRecord &r, Dc *dc, double cx, double cy, double angle, int flips)
{
    const Pen oldPen = dc->SelectPen(Pen::Null());
    const Brush oldBrush = dc->SelectBrush(Brush::Null());
    GlyphsInPath(r, dc, cx, cy, angle, flips, true);
    dc->SelectPen(oldPen);
    dc->SelectBrush(oldBrush);
}
