// Merge frames of address data: the postcode in its boxes, the name spread
// over the frame by a table of positions, and the address lines with their
// house numbers converted. These layouts honour neither the number format nor
// the flips (one flip draws unmirrored text; both turn the frame by 180
// degrees in the drawing stage).
#include "codeparts/FrameDrawing.h"
#include "codeparts/LbFrameParts.h"

#include "foundation/AddressText.h"
#include "foundation/StringHelpers.h"
#include "parts/PartGeometry.h"
#include "platform/MulDiv.h"
#include "textengine/ArtTextParam.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// The name positions: family-name length, given-name length, then the place
// of each character along the frame in thousandths, family name first.
constexpr int32_t kNameRows[36][11] = {
    {0, 1, 450},
    {0, 2, 200, 800},
    {0, 3, 120, 550, 980},
    {0, 4, 100, 394, 688, 982},
    {0, 5, 100, 320, 540, 760, 980},
    {0, 6, 100, 276, 452, 628, 804, 980},
    {0, 7, 80, 230, 380, 530, 680, 830, 980},
    {0, 8, 60, 192, 324, 456, 588, 720, 852, 984},
    {1, 1, 150, 800},
    {1, 2, 110, 560, 960},
    {1, 3, 100, 460, 720, 980},
    {1, 4, 90, 350, 560, 770, 980},
    {1, 5, 80, 300, 473, 646, 819, 992},
    {1, 6, 60, 280, 422, 564, 706, 848, 990},
    {1, 7, 20, 180, 315, 450, 585, 720, 855, 990},
    {2, 1, 120, 440, 900},
    {2, 2, 100, 370, 720, 990},
    {2, 3, 80, 295, 560, 775, 990},
    {2, 4, 80, 245, 494, 659, 824, 989},
    {2, 5, 80, 220, 430, 570, 710, 850, 990},
    {2, 6, 60, 185, 365, 490, 615, 740, 865, 990},
    {3, 1, 90, 356, 622, 980},
    {3, 2, 80, 290, 500, 780, 990},
    {3, 3, 80, 250, 420, 650, 820, 990},
    {3, 4, 60, 200, 354, 570, 710, 850, 990},
    {3, 5, 50, 180, 310, 470, 600, 730, 860, 990},
    {4, 1, 90, 302, 514, 726, 980},
    {4, 2, 80, 245, 410, 575, 815, 980},
    {4, 3, 70, 215, 360, 505, 700, 845, 990},
    {4, 4, 70, 193, 316, 439, 621, 744, 867, 990},
    {5, 1, 90, 255, 420, 585, 750, 990},
    {5, 2, 90, 225, 360, 495, 630, 855, 990},
    {5, 3, 50, 175, 300, 425, 550, 740, 865, 990},
    {6, 1, 80, 220, 360, 500, 640, 780, 990},
    {6, 2, 80, 200, 320, 440, 560, 680, 870, 990},
    {7, 1, 50, 175, 300, 425, 550, 675, 800, 990},
};

// "　", "‐".
const char kWideSpace[] = "\x81\x40";
const char kHyphen[] = "\x81\x5d";

int CountChars(const std::string &s)
{
    return int(frametext::Chars(s).size());
}

// The LOGFONT is a copy, so the caller's stays as it is. A negative height asks for the character
// height, a positive one for the cell height, and a width of 0 leaves the font's own proportions.
Font MakeFont(LOGFONT lf, int height, int width, bool verticalForm)
{
    std::string face = lf.faceName();
    // On Windows the "@" face has its double-byte glyphs turned on their side, so they stand
    // upright once the drawing is rotated for vertical text.
    if (verticalForm && lf.lfCharSet == SHIFTJIS_CHARSET)
        face = "@" + face;
    lf.setFaceName(face);
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = lf.lfOrientation = 0;
    // Underlines are drawn with DrawRule instead, as one band along the whole text; the font's own
    // would be broken at the gaps between characters.
    lf.lfUnderline = 0;
    lf.lfStrikeOut = 0;
    return Font::create(lf);
}

// A band of trunc(size * 0.05) lines (at least 1) of 1 unit, 1 unit apart,
// from (x1, y) to (x2, y) and below.
void DrawRule(Dc &dc, double x1, double x2, double y, double size, COLORREF colour)
{
    // Size 60 gives 3 lines; size 10 gives 0.5, cut to 0, and so the minimum of 1.
    const int n = std::max(1, int(size * 0.05));
    const int saved = dc.SaveDC();
    dc.SelectPen(Pen::Geometric(PS_SOLID, 1, colour));
    for (int k = 0; k < n; ++k) {
        dc.MoveTo(TruncCoord(x1), TruncCoord(y + k));
        dc.LineTo(TruncCoord(x2), TruncCoord(y + k));
    }
    dc.RestoreDC(saved);
}

// Runs of an address line: one double-byte character, or a stretch of
// single-byte characters.
std::vector<std::string> Runs(const std::string &line)
{
    // Three double-byte characters followed by "12-3" give four runs. DrawAddress places runs, not
    // characters, so a single-byte stretch stays together.
    std::vector<std::string> runs;
    for (size_t i = 0; i < line.size();) {
        const int n = frametext::CharLen(line, i);
        if (n == 2) {
            runs.push_back(line.substr(i, 2));
            i += 2;
            continue;
        }
        // Starts at i itself, which is known to be a single-byte character, so j moves by at least
        // one and the outer loop always advances.
        size_t j = i;
        while (j < line.size() && frametext::CharLen(line, j) == 1)
            ++j;
        runs.push_back(line.substr(i, j - i));
        i = j;
    }
    return runs;
}

std::string TrimBlanks(const std::string &s)
{
    size_t a = 0, b = s.size();
    // Narrow blanks, tabs and wide spaces may alternate in any order, so each round looks for all
    // of them again. A text of nothing but blanks ends up empty.
    for (;;) {
        if (a < b && (s[a] == ' ' || s[a] == '\t'))
            ++a;
        else if (a + 1 < b && s.compare(a, 2, kWideSpace) == 0)
            a += 2;
        else
            break;
    }
    for (;;) {
        if (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
            --b;
        else if (b >= a + 2 && s.compare(b - 2, 2, kWideSpace) == 0 && (b - 2 == a || frametext::CharLen(s, b - 2) == 2))
            b -= 2;
        else
            break;
    }
    return s.substr(a, b - a);
}

std::vector<std::string> SplitAtBreaks(const std::string &s)
{
    // There is always at least one piece. A break at the end adds an empty last piece, and two
    // breaks in a row an empty one between them; BuildAddressLines skips empty pieces. A lone "\n"
    // does not split.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find("\r\n", start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return out;
        start = at + 2;
    }
}

} // namespace

void CLbFrameParts::DrawByRole(Dc *dc, CLbEventDefine *host)
{
    // The address roles share one method, and the number passed picks the kanji setting of the
    // first or second address. A role without a layout of its own falls back to plain text.
    switch (m_nRole) {
    case kPostcode:
        DrawPostcode(dc, host);
        break;
    case kName:
        DrawName(dc);
        break;
    case kAddress1:
        DrawAddress(dc, 0);
        break;
    case kAddress2:
        DrawAddress(dc, 1);
        break;
    default:
        DrawPlainText(dc, 1);
        break;
    }
}

// --- postcode ----------------------------------------------------------------------

void CLbFrameParts::DrawPostcode(Dc *dc, CLbEventDefine *host)
{
    const CRectD frame = PointsBox();
    // A frame in which the boxes do not fit shows the postcode as plain text, so nothing below has
    // to deal with too small a size.
    if (!PostcodeFrameFits(frame.Width(), frame.Height())) {
        DrawPlainText(dc, 0);
        return;
    }
    FrameTransform ft(*dc, *this, false);
    if (!ft.Valid())
        return;
    const auto boxes = PostcodeBoxRects();
    // The boxes are left out only on paper or in a view of the printed page, and only when the
    // document word asks for it. The digits are drawn either way, in the same places.
    const bool boxesOff = host && (dc->IsPrinting() || host->ShowsPrintedPage()) && host->GetDocumentWord(0) != 0;
    if (!boxesOff) {
        dc->SelectBrush(Brush::Null());
        for (size_t i = 0; i < boxes.size(); ++i) {
            const CRectD &b = boxes[i];
            // The first three boxes get the heavier line, the remaining ones the lighter.
            dc->SelectPen(Pen::Geometric(PS_SOLID, i < 3 ? 5 : 3, m_crBoxColour));
            // The first corner is repeated as the fifth point to close the outline. The shift by 5
            // is applied to the digits below as well; changing it in one place would move them off
            // centre.
            const IntPoint pts[5] = {{int(std::lround(b.left + 5)), int(std::lround(b.top + 5))},
                                     {int(std::lround(b.right + 5)), int(std::lround(b.top + 5))},
                                     {int(std::lround(b.right + 5)), int(std::lround(b.bottom + 5))},
                                     {int(std::lround(b.left + 5)), int(std::lround(b.bottom + 5))},
                                     {int(std::lround(b.left + 5)), int(std::lround(b.top + 5))}};
            dc->Polyline(pts, 5);
        }
    }
    // A postcode typed in full-width digits (１００－０００５) reads as the
    // same digits.
    std::string halfWidth = m_strValue;
    ToHalfWidth(halfWidth);
    std::string digits;
    // Hyphens and other characters drop out, so "100-0005" becomes "1000005", one digit for each
    // box.
    for (char c : halfWidth)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.empty())
        return;
    LOGFONT jp = frametext::Completed(m_style.JapaneseFont());
    jp.lfItalic = 0;
    // A first font with its own proportions is made just to measure its average character width;
    // the drawing font is then narrowed from that.
    const int e = std::max(1, int(m_nPostcodeBoxes[5] * 80 / 100));
    const Font cell = MakeFont(jp, e, 0, false);
    if (cell.isNull())
        return;
    const int a = cell.GetTextMetrics().tmAveCharWidth;
    // The measured ratio of width to height is applied to 84 percent of the smaller of the two box
    // entries. With e = 80, a = 40 and a smaller entry of 60 this is 40 / 80 * 60 * 84 / 100 =
    // 25.2, so 25. The minimum of 1 matters because a width of 0 would bring back the font's own
    // proportions.
    const int width =
        std::max(1, int(double(a) / e * std::min(m_nPostcodeBoxes[0], m_nPostcodeBoxes[3]) * 84 / 100));
    const Font font = MakeFont(jp, -e, width, false);
    if (font.isNull())
        return;
    dc->SelectFont(font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_style.TextColour());
    dc->SetTextAlign(TA_TOP | TA_LEFT);
    // Digits beyond the last box are dropped; with too few digits the last boxes stay empty.
    for (size_t i = 0; i < digits.size() && i < boxes.size(); ++i) {
        const std::string d(1, digits[i]);
        const IntSize ext = font.GetTextExtent(d);
        const CPointD c = boxes[i].CenterPoint();
        // Half the digit's extent is taken off the box centre, so each digit is centred by its own
        // size.
        dc->TextOut(TruncCoord(c.x + 5 - ext.cx / 2.0), TruncCoord(c.y + 5 - ext.cy / 2.0), d);
    }
}

// --- name --------------------------------------------------------------------------

void CLbFrameParts::DrawName(Dc *dc)
{
    const size_t space = [&] {
        // Steps by whole characters, so a trail byte followed by the next character's first byte
        // is not taken for a wide space.
        for (size_t i = 0; i + 1 < m_strValue.size(); i += size_t(frametext::CharLen(m_strValue, i)))
            if (m_strValue.compare(i, 2, kWideSpace) == 0)
                return i;
        return std::string::npos;
    }();
    // The first wide space divides the name and is itself not drawn. Without one the whole text
    // counts as given name, and the table rows that begin with 0 apply.
    const std::string family = space == std::string::npos ? std::string() : m_strValue.substr(0, space);
    const std::string given = space == std::string::npos ? m_strValue : m_strValue.substr(space + 2);
    const std::vector<std::string> chars = [&] {
        auto all = frametext::Chars(family);
        auto more = frametext::Chars(given);
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }();
    const int c = CountChars(family), d = CountChars(given), n = c + d;
    if (n == 0)
        return;
    const int32_t *row = nullptr;
    for (const auto &r : kNameRows)
        if (r[0] == c && r[1] == d)
            row = r;
    // Names without a row are spread evenly: three family characters followed by a wide space and
    // nothing else get 0, 500 and 1000. A single character is answered before the division, where
    // n - 1 would be 0.
    auto position = [&](int i) -> int {
        if (row)
            return row[2 + i];
        if (n == 1)
            return 450;
        return MulDiv(i, 1000, n - 1);
    };

    FrameTransform ft(*dc, *this, false);
    if (!ft.Valid())
        return;
    const bool vertical = m_style.Vertical() != 0;
    const double W = ft.Width(), H = ft.Height();
    // L runs along the text and B across it, so the size calculation below is the same for both
    // directions.
    const double L = vertical ? H : W, B = vertical ? W : H;
    const double cap = 0.8 * std::min(W, H);
    // The first guess is the largest size at which n characters fit along the frame and one fits
    // across it, held to 80 percent of the shorter side.
    double s = std::min({L / n, B, cap});
    double U = L - s / 5;
    for (int guard = 0; guard < 10000 && s > 0; ++guard) {
        bool overlap = false;
        for (int i = 1; i < n; ++i) {
            // A character covers s units from its place, and the places are spread over U - s so
            // that the last one still ends inside. In a frame of 1000 by 300 with places 150 and
            // 800, s is 240 and U 952: the first ends at 346.8, the second starts at 569.6, and
            // the size stays.
            const double end = s + (U - s) * position(i - 1) / 1000.0;
            const double start = (U - s) * position(i) / 1000.0;
            if (end > start) {
                // Takes half of the overlap off the size and starts again with the first pair,
                // since every place moves with s. For places 100, 370, 720 and 990 with L = 1000
                // and s = 250, the first ends at 320 and the second starts at 259, so s becomes
                // 219.5. The guard bounds the number of rounds.
                s -= (end - start) / 2;
                U = L - s / 2;
                overlap = true;
                break;
            }
        }
        if (!overlap)
            break;
    }
    const int size = int(std::min(s, cap));
    if (size <= 0)
        return;

    const Font font = MakeFont(frametext::Completed(m_style.JapaneseFont()), -size, 0, vertical);
    if (font.isNull())
        return;
    // After this, x runs down the column, so the loop below places characters along x in both
    // directions.
    if (vertical)
        frametext::ApplyVertical(*dc, W);
    dc->SelectFont(font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_style.TextColour());
    dc->SetTextAlign(TA_TOP | TA_LEFT);
    const int along = int(L), across = int(B);
    double firstAlong = 0, lastEnd = 0;
    for (int i = 0; i < n; ++i) {
        const int p = position(i);
        // The same place as in the fitting loop, in whole units: with 1000 along, size 240 and
        // place 800 this is 762 - 192 = 570. Both must keep one formula, or characters found to be
        // clear of each other could touch.
        const int at = MulDiv(along - size / 5, p, 1000) - MulDiv(size, p, 1000);
        const int cross = MulDiv(across - size, 1, 2);
        dc->TextOut(at, cross, chars[size_t(i)]);
        if (i == 0)
            firstAlong = at;
        lastEnd = at + font.GetTextExtent(chars[size_t(i)]).cx;
    }
    // The rule runs from the start of the first character to the end of the last, at their lower
    // edge, so it also spans the gaps.
    if (m_style.JapaneseFont().lfUnderline)
        DrawRule(*dc, firstAlong, lastEnd, MulDiv(across - size, 1, 2) + size, size, m_style.TextColour());
}

// --- address lines ------------------------------------------------------------------

void CLbFrameParts::BuildAddressLines(int line, std::vector<std::string> &lines) const
{
    // Works in three stages: the text is cut into address and rest, the digit style is chosen, and
    // the joined text is cut again and converted piece by piece. The caller's vector is emptied
    // first, so a blank value gives no lines.
    lines.clear();
    const bool vertical = m_style.Vertical() != 0;
    const std::string X = m_bConvertHyphen ? m_strHyphenText : std::string(kHyphen);
    std::string value = m_strValue;
    ToFullWidth(value);

    // The first line with text is the address; what follows is the rest.
    std::string address, rest;
    bool found = false;
    for (const std::string &piece : SplitAtBreaks(value)) {
        if (!found) {
            // Blank lines before the address are passed over. Later pieces are joined without
            // their breaks: lines P, Q and R give the address P and the rest QR.
            const std::string t = TrimBlanks(piece);
            if (!t.empty()) {
                address = t;
                found = true;
            }
        } else {
            rest += piece;
        }
    }
    std::string A, B, C;
    SplitAddress(address, A, B, C);
    const bool K = (line == 0 ? m_bKanjiNumbers1 : m_bKanjiNumbers2) != 0;
    bool fB = false, fC = false, fR = false;
    // Two to four digits in a row become half-width in vertical text, because DrawAddress sets
    // such a run upright across the column. Single digits and longer runs do not ask for this, and
    // with kanji numbers the question does not arise.
    if (vertical && !K) {
        auto twoToFour = [](const std::string &s) {
            const int n = LongestDigitRun(s);
            return n >= 2 && n <= 4;
        };
        fB = twoToFour(B);
        fC = twoToFour(C);
        fR = twoToFour(rest);
    }
    // The three pieces are put together again with one break before the rest, so the second split
    // sees where the address ends.
    std::string whole = A + B + C;
    if (!rest.empty())
        whole += "\r\n" + rest;
    ToFullWidth(whole);
    std::string A2, B2, C2;
    SplitAddressAtLineBreak(whole, A2, B2, C2);

    ToFullWidth(B2);
    ReplaceDashes(B2, X.c_str());
    // Horizontal text can keep its digits although kanji numbers are on; neither branch below then
    // converts them, and B2 keeps its line breaks as well.
    const bool kanji = K && (vertical || !m_bKeepHorizontalDigits);
    // fB is set only while K is off, so this branch is taken for every text with kanji numbers.
    if (K && !fB) {
        if (kanji) {
            EraseLineBreaks(B2);
            DigitsToKanji(B2);
        }
    } else {
        EraseLineBreaks(B2);
        if (fB)
            DigitsToHalfWidth(B2);
    }
    ToFullWidth(C2);
    ReplaceDashes(C2, X.c_str());
    if (K) {
        if (kanji) {
            DigitsToKanji(C2);
            if (!rest.empty())
                DigitsToKanji(B2);
        }
    } else if (fC || fR) {
        // Digits in C or in the rest decide this together: if either has a run of two to four, C2
        // is converted, and with a rest B2 too, even when fB was false.
        DigitsToHalfWidth(C2);
        if (!rest.empty())
            DigitsToHalfWidth(B2);
    }
    // Breaks that survived the conversions divide the drawn lines; empty pieces are dropped, so no
    // line has zero runs when DrawAddress takes its first and last one.
    for (const std::string &piece : SplitAtBreaks(A2 + B2 + C2))
        if (!piece.empty())
            lines.push_back(piece);
}

void CLbFrameParts::DrawAddress(Dc *dc, int line)
{
    std::vector<std::string> lines;
    BuildAddressLines(line, lines);
    if (lines.empty())
        return;
    FrameTransform ft(*dc, *this, false);
    if (!ft.Valid())
        return;
    const bool vertical = m_style.Vertical() != 0;
    const double W = ft.Width(), H = ft.Height();
    const double L = vertical ? H : W;
    // The line with the most runs sets the size for all lines.
    size_t m = 1;
    std::vector<std::vector<std::string>> runs;
    for (const std::string &l : lines) {
        runs.push_back(Runs(l));
        m = std::max(m, runs.back().size());
    }
    FrameLayout &layout = dc->IsPrinting() ? m_printLayout : m_screenLayout;
    // Counts every run as one character of size s and every gap as 5 percent of both neighbours: L
    // = m * s + (m - 1) * s / 10. With L = 1090 and 10 runs this gives 1090 / 10.9 = 100. The next
    // line holds it to 80 percent of the shorter side.
    double s = L / ((double(m) - 1) * 2 * 5 / 100 + double(m));
    s = std::min(s, 0.8 * std::min(W, H));
    const int size = int(s);
    if (size <= 0)
        return;
    layout = {10, 5, double(size), double(size)};
    const LOGFONT jp = frametext::Completed(m_style.JapaneseFont());
    const Font lineFont = MakeFont(jp, -size, 0, vertical);
    if (lineFont.isNull())
        return;
    const int a = lineFont.GetTextMetrics().tmAveCharWidth;
    // Upright single-byte runs of vertical lines, narrowed by their length.
    std::map<int, Font> upright;
    auto uprightFont = [&](size_t bytes) -> const Font & {
        // A run of four bytes is squeezed harder than a shorter one so that it fits the column:
        // with a = 50 the widths are 28 and 37. At least 1, since 0 would mean the font's own
        // width.
        const int width = std::max(1, a * (bytes == 4 ? 57 : 74) / 100);
        // Fonts are kept by width and made once. References into a std::map stay valid when
        // entries are added, so the returned font can be held while others are made.
        auto it = upright.find(width);
        if (it == upright.end())
            it = upright.emplace(width, MakeFont(jp, -size, width, false)).first;
        return it->second;
    };

    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_style.TextColour());
    dc->SetTextAlign(TA_TOP | TA_LEFT);
    const bool underline = m_style.JapaneseFont().lfUnderline != 0;
    double spacing = layout.charSpacing;
    for (size_t k = 0; k < runs.size(); ++k) {
        // How long each run is along the line, as it will be drawn.
        std::vector<double> length;
        std::vector<bool> isUpright;
        for (const std::string &r : runs[k]) {
            // One look at the first character is enough, because a run never mixes single-byte and
            // double-byte characters.
            const bool up = vertical && frametext::CharLen(r, 0) == 1;
            isUpright.push_back(up);
            // An upright run takes up its height along the column, whatever its number of digits;
            // the other runs take up their width.
            length.push_back(up ? double(uprightFont(r.size()).GetTextExtent(r).cy)
                                : double(lineFont.GetTextExtent(r).cx));
        }
        double t = 0;
        for (double v : length)
            t += v;
        const double f = length.front(), g = length.back();
        // Solves for the spacing at which the line just fills L. Each gap takes q percent of both
        // neighbours, so each run counts twice except the first and last. Three runs of 100 in 320
        // give 20 * 100 / 400 = 5, two gaps of 10. Runs longer than L give a negative q and move
        // together; a single run has no gap and gives 0.
        const double q = 2 * t - (f + g) > 0 ? (L - t) * 100 / (2 * t - (f + g)) : 0;
        // The spacing is only ever reduced and carries over, so a later line is not set wider than
        // an earlier one.
        if (q < spacing)
            spacing = q;
        layout.charSpacing = spacing;

        // Each line is preceded by a tenth of the size: at size 100 the lines start at 10, 120 and
        // 230.
        const double offset = double(k) * size + double(k + 1) * size * 10 / 100;
        // Positions: each gap between two runs takes spacing percent of both.
        double along = 0, first = 0, last = 0;
        for (size_t r = 0; r < runs[k].size(); ++r) {
            if (r > 0)
                along += length[r - 1] + (length[r - 1] + length[r]) * spacing / 100;
            if (r == 0)
                first = along;
            last = along + length[r];
            if (isUpright[r]) {
                // Stands upright in the column: drawn in the frame's own
                // coordinates, centred across the column.
                const Font &font = uprightFont(runs[k][r].size());
                const double w = font.GetTextExtent(runs[k][r]).cx;
                // Vertical lines follow each other from right to left, so the offset is taken from
                // the right edge of the frame.
                const double columnRight = W - offset;
                dc->SelectFont(font);
                // The column reaches from columnRight - size to columnRight. With columnRight 500,
                // size 100 and w = 60 the run starts at 420, leaving 20 on each side.
                dc->TextOut(TruncCoord(columnRight - (w + size) / 2.0), TruncCoord(along), runs[k][r]);
                continue;
            }
            // The rotation is applied for this run alone and taken back, since an upright run that
            // follows is drawn in unrotated coordinates.
            const int saved = dc->SaveDC();
            if (vertical)
                frametext::ApplyVertical(*dc, W);
            dc->SelectFont(lineFont);
            dc->TextOut(TruncCoord(along), TruncCoord(offset), runs[k][r]);
            dc->RestoreDC(saved);
        }
        if (underline) {
            const int saved = dc->SaveDC();
            if (vertical)
                frametext::ApplyVertical(*dc, W);
            // One rule for the whole line, from its first run to the end of its last, upright runs
            // included; in vertical text the rotation turns it to run along the column.
            DrawRule(*dc, first, last, offset + size, size, m_style.TextColour());
            dc->RestoreDC(saved);
        }
    }
}
