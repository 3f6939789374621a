// Merge frames: the plain text layout (the text fitted into the frame by
// shrinking size, line spacing, character width and spacing), the number and
// date formats of text cells, and the frame's drawing coordinates.
#include "codeparts/FrameDrawing.h"
#include "codeparts/LbFrameParts.h"

#include "foundation/FieldFold.h"
#include "foundation/StringHelpers.h"
#include "parts/PartGeometry.h"
#include "platform/Codepage.h"
#include "textengine/ArtTextParam.h"
#include "textparts/DateEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

// --- drawing coordinates ------------------------------------------------------

FrameTransform::FrameTransform(Dc &dc, CLbRectParts &part, bool mirror) : m_dc(dc)
{
    // The state is saved before any early return, so the destructor has a level to restore even
    // when the frame turns out not to be valid.
    m_saved = dc.SaveDC();
    CPointD c[4];
    part.GetBoundPolygon(c, 0);
    const CPointD *pts = part.PointArray();
    if (part.GetPointCount() < 2 || !pts)
        return;
    // The first two points are taken as opposite corners of the unturned frame; the absolute
    // values make their order irrelevant.
    m_w = std::fabs(pts[1].x - pts[0].x);
    m_h = std::fabs(pts[1].y - pts[0].y);
    // Written as a negated "greater than zero" so that a NaN size is refused too. Past this point
    // the divisions by width and height are sound; on return m_valid stays false.
    if (!(m_w > 0 && m_h > 0 && std::isfinite(m_w) && std::isfinite(m_h)))
        return;
    // Local (x, y) goes to c0 + x * (c1 - c0) / w + y * (c3 - c0) / h; a flip
    // reflects the local axis first.
    double ux = (c[1].x - c[0].x) / m_w, uy = (c[1].y - c[0].y) / m_w;
    double vx = (c[3].x - c[0].x) / m_h, vy = (c[3].y - c[0].y) / m_h;
    // Example: a 200 by 100 frame turned a quarter, with c0 (100, 0), c1 (100, 200) and c3 (0, 0),
    // gives u = (0, 1) and v = (-1, 0). The local corner (200, 100) then lands at (0, 200).
    double ox = c[0].x, oy = c[0].y;
    // The flags are compared for equality, not tested bit by bit, so a frame with both flips set
    // matches neither branch and its content is not reflected.
    const int flips = part.GetFlipFlags() & 3;
    if (mirror && flips == CLbRectParts::FLIP_HORIZONTAL) {
        // The origin moves to the far end of the axis before the axis is reversed: local x = 0
        // lands on c1 and x = w on c0, so the content stays inside the frame.
        ox += ux * m_w;
        oy += uy * m_w;
        ux = -ux;
        uy = -uy;
    } else if (mirror && flips == CLbRectParts::FLIP_VERTICAL) {
        ox += vx * m_h;
        oy += vy * m_h;
        vx = -vx;
        vy = -vy;
    }
    // A device context accepts a world transform only in advanced graphics mode, so this has to
    // come before ModifyWorldTransform.
    dc.SetGraphicsMode(GM_ADVANCED);
    XFORM x;
    x.eM11 = ux;
    x.eM12 = uy;
    x.eM21 = vx;
    x.eM22 = vy;
    x.eDx = ox;
    x.eDy = oy;
    // Multiplying from the left applies the frame's mapping first and whatever transform the
    // context already had after it. If the call fails the frame counts as not valid.
    m_valid = dc.ModifyWorldTransform(x, MWT_LEFTMULTIPLY);
}

// Going back to the saved level also drops what was set later in this object's lifetime, such as
// the ApplyVertical transform, the text colour and the selected font. The object must therefore
// outlive all drawing in frame coordinates.
FrameTransform::~FrameTransform()
{
    m_dc.RestoreDC(m_saved);
}

namespace frametext {

// i must be the start of a character. A lead byte that ends the text counts as one byte, so
// callers stepping by this length never run past the end.
int CharLen(const std::string &s, size_t i)
{
    return i + 1 < s.size() && codepage::isLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
}

bool IsWestern(const std::string &s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    // A lead byte at the very end has length 1, so the length alone would let it through; the
    // separate lead-byte test keeps it out of the Western class.
    return CharLen(s, i) == 1 && !codepage::isLeadByte(c) && !(c >= 0xA1 && c <= 0xDF);
}

std::vector<std::string> Chars(const std::string &s)
{
    std::vector<std::string> out;
    // The walk has to begin at the start of the text, because the second byte of a double-byte
    // character can have the same value as an ASCII letter.
    for (size_t i = 0; i < s.size();) {
        const int n = CharLen(s, i);
        out.push_back(s.substr(i, size_t(n)));
        i += size_t(n);
    }
    return out;
}

LOGFONT Completed(const LOGFONT &record)
{
    std::string face = record.faceName();
    // Dropping the "@" here lets the font makers put it back exactly once when the writing is
    // vertical.
    if (!face.empty() && face[0] == '@')
        face.erase(0, 1);
    LOGFONT lf = record;
    if (const auto entry = FindInstalledFace(face)) {
        lf.lfCharSet = entry->lfCharSet;
        lf.lfPitchAndFamily = entry->lfPitchAndFamily;
        std::memcpy(lf.lfFaceName, entry->lfFaceName, sizeof lf.lfFaceName);
    } else {
        // With no installed match the record keeps its own character set and pitch; only the "@"
        // is gone from its name.
        lf.setFaceName(face);
    }
    return lf;
}

// Call this after the FrameTransform is set up: being multiplied from the left, it acts on the
// coordinates first. With a frame width of 100, the point 30 along and 10 across becomes x = 100 -
// 10 = 90, y = 30.
void ApplyVertical(Dc &dc, double frameWidth)
{
    XFORM x;
    x.eM11 = 0;
    x.eM12 = 1;
    x.eM21 = -1;
    x.eM22 = 0;
    x.eDx = frameWidth;
    x.eDy = 0;
    dc.ModifyWorldTransform(x, MWT_LEFTMULTIPLY);
}

} // namespace frametext

namespace {

using frametext::CharLen;
using frametext::Completed;
using frametext::IsWestern;

bool FaceEqualIgnoringCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter because tolower is undefined for negative char values, which the bytes of
    // Japanese face names can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Splits at every CR LF; the last piece is a line too.
std::vector<std::string> SplitLines(const std::string &text)
{
    // The result has at least one entry: an empty text gives one empty line, and "a\r\n" gives "a"
    // and "". A CR or LF standing alone stays inside its line.
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find("\r\n", start);
        if (at == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
}

} // namespace

namespace frametext {

// The advance of each character of a line at a width of 100 %, and their
// classes. Widths in percent scale advances in proportion (the font's glyphs
// are stretched by its width), so the searches measure without making fonts.
struct MeasuredLine {
    // The three vectors run in parallel: index k is the same character in each.
    std::vector<std::string> chars;
    std::vector<bool> western;
    std::vector<double> advance; // at 100 %
};

// Fonts and measures of one text drawing: each font made once per height.
struct FrameFonts {
    LOGFONT japanese, western;
    // Set when both records name the same face; Western characters then use the Japanese record
    // and share its fonts.
    bool oneFont = false;
    bool vertical = false;
    std::map<std::pair<int, int>, Font> made; // (class, height) -> font

    // The height is cut to a whole number of at least 1 before the lookup, so 23.2 and 23.9 share
    // one font. The returned reference stays good as more fonts are added, since a map does not
    // move its elements.
    const Font &Get(bool westernClass, double height)
    {
        const int cls = westernClass && !oneFont ? 1 : 0;
        const int h = std::max(1, int(height));
        auto it = made.find({cls, h});
        if (it != made.end())
            return it->second;
        LOGFONT lf = cls ? western : japanese;
        std::string face = lf.faceName();
        // Faces with a leading "@" carry the glyphs turned for vertical writing; it is added only
        // for the Japanese character set.
        if (vertical && lf.lfCharSet == SHIFTJIS_CHARSET)
            face = "@" + face;
        lf.setFaceName(face);
        // A negative height asks for the character height without internal leading, and a width of
        // 0 for the face's natural proportions, which is what 100 % means here.
        lf.lfHeight = -h;
        lf.lfWidth = 0;
        lf.lfEscapement = lf.lfOrientation = 0;
        // The underline is left off because DrawPlainText draws its own.
        lf.lfUnderline = 0;
        return made.emplace(std::make_pair(cls, h), Font::create(lf)).first->second;
    }

    // Characters are measured one at a time, as they are later placed one at a time. An empty line
    // gives empty vectors, and a character whose font cannot be made counts as 0 wide.
    MeasuredLine Measure(const std::string &line, double height)
    {
        MeasuredLine m;
        m.chars.reserve(line.size());
        m.advance.reserve(line.size());
        for (size_t i = 0; i < line.size();) {
            const int n = CharLen(line, i);
            const std::string ch = line.substr(i, size_t(n));
            const bool w = IsWestern(line, i);
            m.chars.push_back(ch);
            m.western.push_back(w);
            const Font &f = Get(w, height);
            m.advance.push_back(f.isNull() ? 0.0 : double(f.GetTextExtent(ch).cx));
            i += size_t(n);
        }
        return m;
    }
};

} // namespace frametext

// What laying out the lines measured, kept for drawing them: the lines are
// measured once a drawing.
struct FrameTextMeasure {
    frametext::FrameFonts fonts;
    std::vector<frametext::MeasuredLine> lines;
};

namespace {

using frametext::FrameFonts;
using frametext::MeasuredLine;

// Spacing is a percentage of each character's own advance and is not added after the last one.
// Three advances of 10 at spacing 50 and width 100 % give 30 + 0.5 * 20 = 40; an empty line gives
// 0.
double LineWidth(const MeasuredLine &m, double spacing, double widthPercent)
{
    double sum = 0, allButLast = 0;
    for (size_t i = 0; i < m.advance.size(); ++i) {
        const double a = m.advance[i] * widthPercent / 100.0;
        sum += a;
        if (i + 1 < m.advance.size())
            allButLast += a;
    }
    return sum + spacing / 100.0 * allButLast;
}

} // namespace

Font CLbFrameParts::CreateLayoutFont(const LOGFONT &record, double height, double widthPercent) const
{
    LOGFONT lf = Completed(record);
    std::string face = lf.faceName();
    if (m_style.Vertical() && lf.lfCharSet == SHIFTJIS_CHARSET)
        face = "@" + face;
    lf.setFaceName(face);
    lf.lfHeight = -std::max(1, int(height));
    lf.lfUnderline = 0;
    lf.lfEscapement = lf.lfOrientation = 0;
    lf.lfWidth = 0;
    // The stretched width can only be derived from a real font, so the natural one is made first:
    // an average width of 12 at 75 % becomes 9. The floor of 1 is needed because a width of 0
    // would ask for the natural proportions again.
    if (widthPercent != 100.0) {
        const Font natural = Font::create(lf);
        if (!natural.isNull())
            lf.lfWidth = std::max(1, int(widthPercent * natural.GetTextMetrics().tmAveCharWidth / 100.0));
    }
    return Font::create(lf);
}

// Measures as BuildLines does, but with a font set made for this call alone, so calling it
// repeatedly makes the fonts again each time.
double CLbFrameParts::MeasureLine(const std::string &line, double spacing, double height, double width) const
{
    FrameFonts fonts;
    fonts.japanese = Completed(m_style.JapaneseFont());
    fonts.western = Completed(m_style.WesternFont());
    fonts.oneFont = FaceEqualIgnoringCase(fonts.japanese.faceName(), fonts.western.faceName());
    fonts.vertical = m_style.Vertical() != 0;
    return LineWidth(fonts.Measure(line, height), spacing, width);
}

int CLbFrameParts::BuildLines(Dc *dc, int formatted, std::vector<std::string> &lines)
{
    return BuildLines(dc, formatted, lines, nullptr);
}

// Settles line spacing, then font height, then character width, then character spacing, each step
// using the results before it. m_rcFrame must be up to date on entry. Returns the number of lines,
// or 0 with lines empty when there is nothing to lay out; in that case the stored layout keeps its
// earlier values.
int CLbFrameParts::BuildLines(Dc *dc, int formatted, std::vector<std::string> &lines, FrameTextMeasure *kept)
{
    lines.clear();
    // Screen and printer keep separate layouts; without a context the screen's is used.
    FrameLayout &layout = dc && dc->IsPrinting() ? m_printLayout : m_screenLayout;
    std::string text = formatted ? ApplyNumberFormat(m_strValue) : m_strValue;
    if (text.empty())
        return 0;
    lines = SplitLines(text);
    const LOGFONT jp = Completed(m_style.JapaneseFont());
    if (m_bHalfToFull && jp.lfCharSet == SHIFTJIS_CHARSET)
        for (std::string &line : lines)
            line = ToFullWidthKeepBreaks(line, true);

    const bool vertical = m_style.Vertical() != 0;
    const double frameW = std::fabs(m_rcFrame.Width()), frameH = std::fabs(m_rcFrame.Height());
    const double L = vertical ? frameH : frameW; // along the writing
    const double H = vertical ? frameW : frameH; // across it
    // The largest font size in layout units: a setting of 100 at 360 units an inch gives 100 * 360
    // / 720 = 50.
    const double D = m_dMaxFontSize * m_dUnitsPerInch / 720.0;
    const int n = int(lines.size());
    if (!(D > 0) || !(H > 0) || !(L > 0)) {
        lines.clear();
        return 0;
    }

    double lineSpacing = 0;
    if (n > 1) {
        // The spacing at which n lines of size D would exactly fill H. For three lines of 20 in 50
        // this is (50 - 60) * 100 / 40 = -25, so neighbouring lines would close up by 5.
        lineSpacing = (H - n * D) * 100.0 / (D * (n - 1));
        // The floor of -100 keeps the divisor n + (n - 1) * spacing / 100 used below at 1 or more.
        lineSpacing = std::clamp(lineSpacing, -100.0, 400.0);
        // The style's own spacing is an upper limit: lines are drawn closer to fit but not spread
        // beyond what was set.
        lineSpacing = std::min(lineSpacing, double(std::clamp(m_style.LineSpacing(), -100, 400)));
    }
    double height = std::min(D, H);
    if (n > 1)
        height /= (n + (n - 1) * lineSpacing / 100.0);
    height = std::min({height, D, H});

    FrameFonts fonts;
    fonts.japanese = jp;
    fonts.western = Completed(m_style.WesternFont());
    fonts.oneFont = FaceEqualIgnoringCase(fonts.japanese.faceName(), fonts.western.faceName());
    fonts.vertical = vertical;
    std::vector<MeasuredLine> measured;
    measured.reserve(lines.size());
    for (const std::string &line : lines)
        measured.push_back(fonts.Measure(line, height));

    // Settings no page can make are kept to what the layout can place.
    const double startSpacing = std::clamp(m_style.CharSpacing(), -100, 1000);
    double spacing = startSpacing;
    double width = m_style.CharWidth();
    // One width serves all lines, so each line starts from what the earlier ones left and can only
    // lower it.
    for (const MeasuredLine &m : measured) {
        double result;
        if (LineWidth(m, spacing, width) <= L) {
            result = std::min(width, 400.0);
        } else {
            double lo = 30, hi = width;
            // Bisection to within 1 %, keeping lo on the side that fits. Advances totalling 160
            // with no spacing and L = 100 fit at 62.5 %, and starting from 100 the search ends
            // near 62.3. The lower end of 30 is not itself tested, so a line too long even there
            // comes out at 30 and is left to the spacing search.
            while (hi - lo > 1 && hi < 400) {
                const double mid = (lo + hi) / 2;
                if (LineWidth(m, spacing, mid) <= L)
                    lo = mid;
                else
                    hi = mid;
            }
            result = lo;
        }
        width = std::min(width, result);
    }
    spacing = startSpacing;
    // Spacing falls only for a line still too long at the common width. Ten characters of advance
    // 3 after scaling, in L = 20, need 30 + 27 * s / 100 <= 20, so s ends near -37. A line that
    // does not fit at -50 either keeps about -50 and overruns.
    for (const MeasuredLine &m : measured) {
        double result;
        if (LineWidth(m, spacing, width) <= L) {
            result = spacing;
        } else {
            double lo = -50, hi = spacing;
            while (hi - lo > 0.1) {
                const double mid = (lo + hi) / 2;
                if (LineWidth(m, mid, width) <= L)
                    lo = mid;
                else
                    hi = mid;
            }
            result = lo;
        }
        spacing = std::min(spacing, result);
    }
    layout = {lineSpacing, spacing, height, width};
    // Handed over by move after the last use here; entry i of the kept lines belongs to entry i of
    // the text lines.
    if (kept) {
        kept->fonts = std::move(fonts);
        kept->lines = std::move(measured);
    }
    return n;
}

void CLbFrameParts::DrawPlainText(Dc *dc, int formatted)
{
    if (!dc)
        return;
    // BuildLines reads the frame's size from m_rcFrame, so it is refreshed first.
    m_rcFrame = PointsBox();
    std::vector<std::string> lines;
    FrameTextMeasure measure;
    if (BuildLines(dc, formatted, lines, &measure) == 0)
        return;
    const bool printing = dc->IsPrinting();
    // Must be the same choice as in BuildLines, whose results are read from here on.
    FrameLayout &layout = printing ? m_printLayout : m_screenLayout;
    double &alignOffset = printing ? m_dPrintAlignOffset : m_dScreenAlignOffset;
    const bool vertical = m_style.Vertical() != 0;

    FrameTransform ft(*dc, *this, true);
    if (!ft.Valid())
        return;
    const double L = vertical ? ft.Height() : ft.Width();
    if (vertical)
        frametext::ApplyVertical(*dc, ft.Width());

    const FrameFonts &fonts = measure.fonts;
    // The fonts the characters are drawn with: the measuring fonts made at
    // the width found.
    std::map<int, Font> drawFonts;
    // Makes at most two fonts, each when first needed. References into the map stay good when the
    // second is added, which the piecesFont pointer below relies on.
    auto drawFont = [&](bool western) -> const Font & {
        const int cls = western && !fonts.oneFont ? 1 : 0;
        auto it = drawFonts.find(cls);
        if (it == drawFonts.end())
            it = drawFonts
                     .emplace(cls, CreateLayoutFont(cls ? m_style.WesternFont() : m_style.JapaneseFont(),
                                                    layout.fontHeight, layout.charWidth))
                     .first;
        return it->second;
    };

    // With a transparent background, a character's box does not wipe out its neighbour when the
    // spacing is negative.
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_style.TextColour());
    dc->SetTextAlign(TA_TOP | TA_LEFT);
    const bool underline = m_style.JapaneseFont().lfUnderline != 0;
    // The distance from the top of one line to the next: height 20 at a line spacing of -25 gives
    // 15.
    const double pitch = layout.fontHeight * (1 + layout.lineSpacing / 100.0);

    for (size_t i = 0; i < lines.size(); ++i) {
        // Measured by the layout at the height it chose.
        const MeasuredLine &m = measure.lines[i];
        const size_t count = m.chars.size();
        // A blank line draws nothing but still takes its place, since the position across comes
        // from the line's index.
        if (count == 0)
            continue;
        const double w = layout.charWidth;
        double step = 0;
        const int alignment = m_style.Alignment();
        // Alignment 3 spreads the characters so that the last one ends at L. Five characters in L
        // = 100 with a last advance of 12 get a step of 88 / 4 = 22 and start at 0, 22, 44, 66 and
        // 88. A single character stays at the start.
        if (alignment == 3)
            step = count > 1 ? (L - m.advance.back() * w / 100.0) / double(count - 1) : 0;
        const double lineWidth = LineWidth(m, layout.charSpacing, w);
        switch (alignment) {
        case 1:
            alignOffset = (L - lineWidth) / 2;
            break;
        case 2:
            alignOffset = L - lineWidth;
            break;
        default:
            alignOffset = 0;
            break;
        }
        const double across = double(i) * pitch;
        double advance = 0, first = 0, last = 0, bottom = 0;
        // The characters of one font go to the context together.
        std::vector<Dc::TextPiece> pieces;
        const Font *piecesFont = nullptr;
        auto drawPieces = [&] {
            if (pieces.empty())
                return;
            dc->SelectFont(*piecesFont);
            dc->PolyTextOut(pieces);
            pieces.clear();
        };
        for (size_t k = 0; k < count; ++k) {
            const Font &font = drawFont(m.western[k]);
            if (font.isNull())
                continue;
            // The waiting pieces must go out before piecesFont changes, because drawPieces selects
            // the font it points to.
            if (piecesFont && !(font == *piecesFont))
                drawPieces();
            piecesFont = &font;
            // Follows the same rule as LineWidth: advances of 10, 10 and 10 at spacing 50 start at
            // 0, 15 and 30, and the line ends at 40.
            const double along = alignment == 3 ? double(k) * step : alignOffset + advance * (1 + layout.charSpacing / 100.0);
            pieces.push_back({double(TruncCoord(along)), double(TruncCoord(across)), m.chars[k]});
            if (k == 0)
                first = along;
            // Only the underline asks where the characters' boxes end.
            if (underline) {
                const IntSize ext = font.GetTextExtent(m.chars[k]);
                last = along + ext.cx;
                bottom = std::max(bottom, across + ext.cy);
            }
            advance += m.advance[k] * w / 100.0;
        }
        drawPieces();
        if (underline && layout.fontHeight >= 20) {
            // The underline is built from strokes one unit apart, their number a twentieth of the
            // font height. A height of 60 gives three, at -1, 0 and +1 around a centre 5 units
            // above the lowest character box.
            const int lines5 = std::max(1, int(layout.fontHeight * 0.05));
            const double centre = bottom - 5;
            const int saved = dc->SaveDC();
            dc->SelectPen(Pen::Geometric(PS_SOLID, 1, m_style.TextColour()));
            for (int k = 0; k < lines5; ++k) {
                const int y = TruncCoord(centre + (k - (lines5 - 1) / 2.0));
                dc->MoveTo(TruncCoord(first), y);
                dc->LineTo(TruncCoord(last), y);
            }
            dc->RestoreDC(saved);
        }
    }
}

// --- number and date formats -----------------------------------------------------

namespace {

// The text up to its first carriage return when that is not its first
// character (a first character CR is part of the text, which then fails).
std::string UpToReturn(const std::string &text)
{
    const size_t cr = text.find('\r');
    if (cr == std::string::npos || cr == 0)
        return text;
    return text.substr(0, cr);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The leading digits of s as an integer, saturated far beyond any year.
int SaturatedNumber(const std::string &s)
{
    // An empty text gives 0. Capping at every digit keeps v * 10 from overflowing however long the
    // text is, and the cap itself fits an int.
    long long v = 0;
    for (char c : s) {
        if (!IsDigit(c))
            break;
        v = std::min<long long>(v * 10 + (c - '0'), 1000000000LL);
    }
    return int(v);
}

std::string PrintfInt(const char *format, int v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// Adds one to a text of decimal digits.
std::string IncrementDigits(std::string digits)
{
    // Carries from the right: "129" becomes "130", and "99" runs off the front and becomes "100".
    // An empty text becomes "1".
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

// Year texts of two digits and less stand for years of the recent eras.
int WrittenYearToWestern(int y, bool forEra)
{
    // Examples: 5 becomes 1993, 50 becomes 1975 and 98 becomes 1998. 70 becomes 1970 only when an
    // era is wanted and otherwise stays 70; years from 100 up are returned unchanged.
    if (y == 1 || y == 64)
        return 1989;
    if (y == 0)
        return 2000;
    if (y >= 2 && y <= 20)
        return y + 1988;
    if (y >= 21 && y <= 63)
        return y + 1925;
    if (y >= 96 && y <= 99)
        return y + 1900;
    if (forEra && y >= 65 && y <= 95)
        return y + 1900;
    return y;
}

} // namespace

// Only the first line is judged. "5." and ".5" pass; a sign, a comma, a space or a lone "." fails.
bool IsNumberText(const std::string &text)
{
    const std::string s = UpToReturn(text);
    int dots = 0, digits = 0;
    for (char c : s) {
        if (c == '.') {
            if (++dots > 1)
                return false;
        } else if (IsDigit(c)) {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// Accepts exactly three groups of digits with one separator byte between them, whatever printable
// single byte that is: "2024/1/5" and "2024-1.5" pass, "2024//5" and "2024/1/" do not. The ranges
// of month and day are not checked.
bool IsDateText(const std::string &text)
{
    const std::string s = UpToReturn(text);
    if (s.empty() || !IsDigit(s[0]))
        return false;
    int groups = 1;
    bool lastWasSeparator = false;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsDigit(ch)) {
            lastWasSeparator = false;
            continue;
        }
        if (c < 0x20 || c == 0x7F || codepage::isLeadByte(c) || lastWasSeparator)
            return false;
        lastWasSeparator = true;
        if (++groups > 3)
            return false;
    }
    return groups == 3 && !lastWasSeparator;
}

// Expects a text IsDateText accepted. Month and day are copied as typed, leading zeros included,
// so "5/04/01" in the Western format gives 1993年04月01日. Lines after the first are not part of the
// result.
std::string FormatDateText(const std::string &text, int format)
{
    const std::string s = UpToReturn(text);
    size_t i = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    const std::string yearText = s.substr(0, i);
    const size_t monthStart = i + 1;
    size_t j = monthStart;
    while (j < s.size() && IsDigit(s[j]))
        ++j;
    // substr throws when its start lies past the end, so the size is checked and a text that stops
    // early gives empty parts instead.
    const std::string monthText = monthStart <= s.size() ? s.substr(monthStart, j - monthStart) : std::string();
    const std::string dayText = j + 1 <= s.size() ? s.substr(j + 1) : std::string();
    const int y = SaturatedNumber(yearText), m = SaturatedNumber(monthText), d = SaturatedNumber(dayText);

    std::string era, year;
    if (format == CLbFrameParts::kFormatWesternDate) {
        const int western = WrittenYearToWestern(y, false);
        year = western == y ? yearText : PrintfInt("%d", western);
    } else {
        // The era rules of the date engine, for every year.
        int eraYear = 0;
        const int western = WrittenYearToWestern(y, true);
        // A year typed with a leading zero keeps two digits: era year 5 is written "05" for "05"
        // but "5" for "1993". When no era is found the Western year stands alone.
        if (CDateEdit::JapaneseEra(western, m, d, era, eraYear))
            year = PrintfInt(!yearText.empty() && yearText[0] == '0' ? "%02d" : "%d", eraYear);
        else
            year = western == y ? yearText : PrintfInt("%d", western);
    }
    return era + year + codepage::fromUtf8("年").value_or("") + monthText + codepage::fromUtf8("月").value_or("") +
           dayText + codepage::fromUtf8("日").value_or("");
}

// Works on the digits as text, so a number of any length keeps its precision. The fraction is
// rounded away: "1234.5" becomes "1,235" and "999.5" becomes "1,000".
std::string FormatNumberText(const std::string &text, int format)
{
    const std::string s = UpToReturn(text);
    // Byte 5C is the backslash in ASCII but is shown as the yen sign by Japanese fonts.
    const std::string prefix = format == CLbFrameParts::kFormatCurrency ? std::string("\x5C") : std::string();
    std::string integer = s;
    const size_t dot = s.find('.');
    if (dot != std::string::npos) {
        integer = s.substr(0, dot);
        // The first decimal alone decides the rounding, half going up; ".5" has no integer part
        // and is counted up from "0".
        if (dot + 1 < s.size() && s[dot + 1] >= '5')
            integer = IncrementDigits(integer.empty() ? std::string("0") : integer);
    }
    if (integer.empty())
        integer = "0";
    std::string out;
    const size_t n = integer.size();
    for (size_t k = 0; k < n; ++k) {
        // A comma goes in wherever the digits still to come are a multiple of three: for seven
        // digits, before the second and the fifth.
        if (k > 0 && (n - k) % 3 == 0)
            out += ',';
        out += integer[k];
    }
    // The lines after the number are shown as they are.
    return prefix + out + text.substr(s.size());
}

std::string CLbFrameParts::ApplyNumberFormat(const std::string &value) const
{
    if (m_nNumberFormat == kFormatNone)
        return value;
    // A number or a date typed through the input method comes full width
    // ("１２００", the point as "。"): it is formatted as the same typed in
    // ASCII is. The cell keeps what was typed; a value that is no number
    // even so is shown as it is.
    const std::string line = UpToReturn(value);
    // Only the first line is folded; the rest is appended unchanged so that a number's following
    // lines survive as typed.
    const std::string text = FoldFieldText(line, FieldAlphabet::Ascii) + value.substr(line.size());
    switch (m_nNumberFormat) {
    // Every failed check returns the untouched value, not the folded text. The percent format
    // shows the first line only and keeps its decimals: "12.5" becomes "12.5%".
    case kFormatPercent:
        return IsNumberText(text) ? UpToReturn(text) + "%" : value;
    case kFormatWesternDate:
    case kFormatEraDate:
        return IsDateText(text) ? FormatDateText(text, m_nNumberFormat) : value;
    case kFormatSeparated:
    case kFormatCurrency:
        return IsNumberText(text) ? FormatNumberText(text, m_nNumberFormat) : value;
    default:
        return value;
    }
}
