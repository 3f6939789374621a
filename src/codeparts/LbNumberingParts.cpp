/*
 * Shows a running number on each label, as text or as a barcode, and edits, stores and draws it. A
 * value text goes through FormatNumber, which lays it into the "#" pattern and leaves the result
 * in m_strDisplay; measuring, fitting and drawing then read that member, so formatting has to come
 * first. MeasureText and LayoutSpacing turn the text into a size, an offset and a character
 * spacing, and ApplyBox carries the box members over to the part's points. Drawing takes the value
 * from the options, or the start value without them, and ends in DrawAsText or DrawAsBarcode. The
 * cache parameters at the end compare the same formatted text to tell whether a stored picture
 * still fits.
 */
#include "codeparts/LbNumberingParts.h"
#include "foundation/Geometry.h"

#include "codeparts/BarcodeCheckSub.h"
#include "codeparts/SymbolPartCommon.h"
#include "foundation/NumberText.h"
#include "parts/AppServices.h"
#include "parts/PartGeometry.h"
#include "platform/Codepage.h"
#include "platform/MulDiv.h"
#include "platform/barcode/BarcodeDraw.h"
#include "textengine/TTBezier.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

VESK_IMPLEMENT_SERIAL(CLbNumberingParts, CLbRectParts, CLbParts::kSchema)

namespace {

using geom::kDegToRad;
// The error box: pure blue.
constexpr COLORREF kErrorColor = 0xFF0000;

// Ends loading by an exception, so nothing after a failed range check in Serialize runs on the bad
// value.
[[noreturn]] void Refuse(ArchiveException::Cause cause, const char *what)
{
    throw ArchiveException(cause, std::string("numbering part: ") + what);
}

// Decimals of a value text: the characters after its ".".
int Decimals(const std::string &s)
{
    // Only the first point counts: "1.50" gives 2, and "12." gives 0 just like "12".
    const size_t dot = s.find('.');
    return dot == std::string::npos ? 0 : int(s.size() - dot - 1);
}

std::string Printf(const char *format, int width, int precision, double v)
{
    // Width and precision are counted from pattern and value texts of free length, so both are
    // bounded before they reach the formatter.
    const int w = std::clamp(width, 0, 200), p = std::clamp(precision, 0, 100);
    return FormatC(format, w, p, v);
}

// The characters of a code page 932 text (a lead byte and its trail byte
// count as one).
std::vector<std::string> NumberingChars(const std::string &text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const size_t len = codepage::charLength(text, i);
        // A length of 0 is raised to 1, so the loop moves on with every pass.
        out.push_back(text.substr(i, std::max<size_t>(1, len)));
        i += std::max<size_t>(1, len);
    }
    return out;
}

// A decimal text as a scaled integer: sign, digits, an optional point and
// digits, nothing else; false when it is not one or has too many digits.
bool ParseNumberingDecimal(const std::string &s, int decimals, __int128 &out)
{
    // The result is the number times 10 to the power of decimals: "-1.5" with 2 decimals gives
    // -150. Digits beyond decimals are not cut, so callers pass at least as many decimals as the
    // text has.
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    __int128 v = 0;
    int digits = 0, after = -1;
    for (; i < s.size(); ++i) {
        // Only one point is accepted; a second one falls through to the digit test and fails
        // there.
        if (s[i] == '.' && after < 0) {
            after = 0;
            continue;
        }
        if (s[i] < '0' || s[i] > '9')
            return false;
        // Thirty digits stay below 10^30, which a signed 128-bit integer holds with room to spare.
        // Leading zeros count too.
        if (++digits > 30)
            return false;
        v = v * 10 + (s[i] - '0');
        if (after >= 0)
            ++after;
    }
    // An empty text, a lone sign or a lone point gets here without a digit and is no number.
    if (digits == 0)
        return false;
    // Without a point, after is still -1 and counts as 0, so "5" with 2 decimals becomes 500.
    for (int k = std::max(after, 0); k < decimals; ++k)
        v *= 10;
    out = negative ? -v : v;
    return true;
}

std::string DecimalText(__int128 v, int decimals)
{
    // The reverse of ParseNumberingDecimal: the digits are taken from the unsigned magnitude and
    // the sign is put in front last, so it can't disturb the padding.
    const bool negative = v < 0;
    unsigned __int128 u = negative ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
    std::string digits;
    // Tested at the end, so that 0 still yields one digit.
    do {
        digits.insert(digits.begin(), char('0' + int(u % 10)));
        u /= 10;
    } while (u);
    // Keeps at least one digit before the point: 5 with 2 decimals is padded to "005" and comes
    // out as "0.05".
    while (int(digits.size()) <= decimals)
        digits.insert(digits.begin(), '0');
    if (decimals > 0)
        digits.insert(digits.end() - decimals, '.');
    return negative ? "-" + digits : digits;
}

} // namespace

std::string NUMFONTPARAM::FaceName() const
{
    // The name takes the first 32 bytes of the record. The bounded length keeps the read inside
    // them even if a loaded record has no terminator there.
    const char *p = reinterpret_cast<const char *>(data());
    return std::string(p, strnlen(p, 32));
}

void NUMFONTPARAM::SetFaceName(const std::string &face)
{
    // 31 bytes leave room for the terminating zero.
    std::string f = face.substr(0, 31);
    if (!f.empty() && f.size() == 31) {
        // Never cut a double-byte character in two.
        size_t i = 0;
        // Walks whole characters from the start, since a byte alone doesn't tell whether it leads
        // or trails. If the cut left a lead byte at the end, i passes the size and that byte is
        // dropped.
        while (i < f.size())
            i += std::max<size_t>(1, codepage::charLength(f, i));
        if (i > f.size())
            f.pop_back();
    }
    // Clears the whole field first, so nothing of a longer old name remains. The cache key
    // compares the raw bytes of this record.
    std::memset(data(), 0, 32);
    std::memcpy(data(), f.data(), f.size());
}

CLbNumberingParts::CLbNumberingParts()
{
    // -1 stands for no barcode type.
    m_barcode.m_nType = -1;
}

CLbNumberingParts::CLbNumberingParts(const CLbNumberingParts &other)
    : CLbRectParts(other), m_nBoxWidth(other.m_nBoxWidth), m_nBoxHeight(other.m_nBoxHeight),
      m_strStep(other.m_strStep), m_strStart(other.m_strStart), m_strFormat(other.m_strFormat),
      m_nSpacing(other.m_nSpacing), m_nOffset(other.m_nOffset), m_font(other.m_font), m_barcode(other.m_barcode)
{
    // The embedded barcode starts without a size of its own, while the part's own box is copied.
    // m_strDisplay is not copied either, so a copy has to format its number before it measures or
    // draws.
    m_barcode.m_nBoxWidth = 0;
    m_barcode.m_nBoxHeight = 0;
}

CLbNumberingParts::~CLbNumberingParts() = default;

CLbParts *CLbNumberingParts::Clone(int)
{
    return new CLbNumberingParts(*this);
}

// ---- Values and formats ------------------------------------------------------------

std::string CLbNumberingParts::NumberingValueText(const std::string &start, const std::string &step, int64_t n)
{
    // Both texts are brought to the finer scale of the two, so the sum is exact in decimals: start
    // "1.5", step "0.25" and n = 3 give 150 + 25 * 3 = 225 at 2 decimals, "2.25".
    const int d = std::max(Decimals(start), Decimals(step));
    __int128 a = 0, b = 0;
    if (ParseNumberingDecimal(start, d, a) && ParseNumberingDecimal(step, d, b)) {
        const __int128 limit = static_cast<__int128>(1) << 100;
        const __int128 product = b * n;
        // A zero step is let through first because the next test divides by b. Products of 2^100
        // or more in size go to the double calculation below.
        if (b == 0 || (product / b == n && product < limit && product > -limit))
            return DecimalText(a + product, d);
    }
    // Not plain decimal numbers: computed in doubles as the C library reads
    // them in the C locale.
    return Printf("%*.*f", 1, d, LeadingNumber(start) + LeadingNumber(step) * double(n));
}

std::string CLbNumberingParts::FormatPattern(const std::string &format)
{
    // The pattern's signs as the input method gives them: "＃", "０", and
    // for the comma "，" or the ideographic "、" (Anthy's comma key).
    static const std::string wideHash = "\x81\x94", wideZero = "\x82\x4f", wideComma = "\x81\x43",
                             ideographicComma = "\x81\x41";
    // Works on whole characters: a plain byte search could match the trail byte of one character
    // together with the lead byte of the next.
    std::vector<std::string> chars;
    for (size_t at = 0; at < format.size();) {
        const size_t n = codepage::charLength(format, at);
        chars.push_back(format.substr(at, n));
        at += n;
        if (chars.back() == wideHash)
            chars.back() = "#";
    }
    // Wide signs other than the hash change only where they act as pattern signs: the zero
    // directly before the first "#", and commas in the unbroken run of "#" and commas that starts
    // there. Elsewhere they are label text and stay wide.
    const auto first = std::find(chars.begin(), chars.end(), "#");
    if (first != chars.end()) {
        if (first != chars.begin() && *(first - 1) == wideZero)
            *(first - 1) = "0";
        for (auto c = first; c != chars.end() && (*c == "#" || *c == "," || *c == wideComma || *c == ideographicComma);
             ++c)
            if (*c == wideComma || *c == ideographicComma)
                *c = ",";
    }
    std::string out;
    for (const std::string &c : chars)
        out += c;
    return out;
}

int CLbNumberingParts::FormatNumber(const std::string &value)
{
    // Splits the pattern into prefix, digit run and suffix, formats the value for the run and
    // joins the three in m_strDisplay. The return value is the width in bytes that PrepareInsert
    // reserves.
    m_strDisplay.clear();
    std::string prefix, suffix;
    // n counts the "#" signs, g the commas, and marks holds how many "#" stand before each comma:
    // "#,###" gives n = 4, g = 1, marks = {1}.
    int n = 0, g = 0;
    bool zero = false;
    std::vector<int> marks;
    const std::string format = FormatPattern(m_strFormat);
    const size_t first = format.find('#');
    if (first == std::string::npos) {
        // A pattern without "#" is dropped from the part itself, not just ignored for this call;
        // the number then shows without prefix, suffix or padding.
        m_strFormat.clear();
    } else {
        if (first > 0) {
            // The "0" before the first "#" only switches zero fill on. It belongs neither to the
            // prefix nor to n: "No.0###" shows 7 as "No.007".
            if (format[first - 1] == '0') {
                zero = true;
                prefix = format.substr(0, first - 1);
            } else {
                prefix = format.substr(0, first);
            }
        }
        size_t i = first;
        bool comma = false;
        // The run ends at the first other character or at a second comma in a row; from there on
        // everything is suffix, further "#" signs included.
        for (; i < format.size(); ++i) {
            const char c = format[i];
            if (c == '#') {
                ++n;
                comma = false;
            } else if (c == ',' && !comma) {
                marks.push_back(n);
                ++g;
                comma = true;
            } else {
                break;
            }
        }
        suffix = format.substr(i);
    }
    // The decimals come from start and step, not from the value, so every label of a series shows
    // the same number of them.
    const int d = std::max(Decimals(m_strStart), Decimals(m_strStep));
    const size_t dot = value.find('.');
    const int intDigits = int(dot == std::string::npos ? value.size() : dot) - (!value.empty() && value[0] == '-');

    std::string number;
    // Doubles hold whole numbers exactly up to 2^53 = 9007199254740992, which has 16 digits; up to
    // 15 digits the double route below loses nothing.
    if (d == 0 && intDigits >= 16) {
        number = value; // kept exactly: a double would lose digits
        // Zero fill as printf's "%0*" does it: the width counts the sign.
        if (zero && int(number.size()) < n)
            number.insert(number[0] == '-' ? 1 : 0, size_t(n) - number.size(), '0');
    } else {
        // The width n counts sign, point and decimals too: "0####" shows 2.5 as "02.5". Without
        // zero fill, only a pattern with a prefix and no commas pads with spaces, "No.###" giving
        // "No.  7" for 7.
        const double v = LeadingNumber(value);
        if (zero)
            number = Printf("%0*.*f", n, d, v);
        else if (prefix.empty() && g == 0)
            number = Printf("%*.*f", 1, d, v);
        else if (g == 0)
            number = Printf("%*.*f", n, d, v);
        else
            number = Printf("%*.*f", 0, d, v);
    }
    // Commas are placed by counting from the right end of the integer part, since the number may
    // be shorter or longer than the pattern; the fraction is set aside and added back.
    if (g > 0) {
        const size_t point = number.find('.');
        std::string integer = number.substr(0, point);
        const std::string fraction = point == std::string::npos ? "" : number.substr(point);
        const int length = int(integer.size());
        // Never after a padding space or a minus sign.
        auto digitBefore = [&integer](int p) {
            return p > 0 && p < int(integer.size()) && integer[size_t(p) - 1] != ' ' && integer[size_t(p) - 1] != '-';
        };
        // Goes from the last comma to the first, so an inserted comma doesn't shift the places
        // still to come. For 1234567 with "#,###", p = 7 - (4 - 1) = 4 gives "1234,567"; for 12, p
        // is -1 and no comma is set.
        for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
            const int p = length - (n - *it);
            if (digitBefore(p))
                integer.insert(size_t(p), ",");
        }
        // Digits beyond the pattern go on in groups of its first group's
        // size, so that "#,###" shows 1234567 as 1,234,567.
        const int first = (marks.size() > 1 ? marks[1] : n) - marks.front();
        // Continues leftward in the example at p = 7 - 3 - 3 = 1, giving "1,234,567". A group size
        // of 0 would never move p, hence the test.
        if (first > 0)
            for (int p = length - (n - marks.front()) - first; digitBefore(p); p -= first)
                integer.insert(size_t(p), ",");
        number = integer + fraction;
    }
    if (zero) {
        // The pattern is a minimum width: a number that outgrows it keeps
        // all its digits (cutting it would print a different number).
        const int width = g + n;
        // Falls short when a comma was left out beside a minus sign: -12 with "0#,###" becomes
        // "-012", four characters against g + n = 5, and gets a space in front.
        if (int(number.size()) < width)
            number.insert(0, size_t(width) - number.size(), ' ');
    }
    m_strDisplay = prefix + number + suffix;
    // Counts at least three digits, so a short pattern still leaves room for the number to grow:
    // "No.##" gives 3 + 3 = 6.
    return std::max(n, 3) + int(prefix.size()) + int(suffix.size());
}

// ---- Measuring and fitting -----------------------------------------------------------

Font CLbNumberingParts::CreateNumberFont(Dc *, int escapement) const
{
    LOGFONT lf;
    // A stored size of 120 gives 42. The minus sign asks for a character height rather than a cell
    // height, which would include the internal leading.
    lf.lfHeight = -MulDiv(m_font.FontSize(), 254, 720);
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    // Style bits 1 and 2 are bold and italic. Bit 4, the underline, is left out here because
    // DrawAsText draws it as a polygon.
    lf.lfWeight = (m_font.StyleBits() & 1) ? 700 : 400;
    lf.lfItalic = (m_font.StyleBits() & 2) ? 1 : 0;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.setFaceName(m_font.FaceName());
    // The ratio is a percentage of the font's own average width, so a font without the width set
    // has to be created first to measure it: average 20 at ratio 80 gives a width of 16.
    if (m_font.get<int32_t>(NUMFONTPARAM::WidthOn) == 1) {
        const Font probe = Font::create(lf);
        const int average = probe.isNull() ? 0 : probe.GetTextMetrics().tmAveCharWidth;
        lf.lfWidth = average * m_font.get<uint16_t>(NUMFONTPARAM::Ratio) / 100;
    }
    return Font::create(lf);
}

IntSize CLbNumberingParts::MeasureText(Dc *dc, const std::string &text, int spacing)
{
    // In barcode mode the text also stays in the embedded barcode as its data, and spacing plays
    // no part.
    if (IsBarcodeMode()) {
        m_barcode.m_strData = text;
        return m_barcode.CalcSymbolSize(dc);
    }
    const Font font = CreateNumberFont(dc, 0);
    if (font.isNull())
        return {};
    // DrawAsText places the characters one by one by their own extents, so their sum may exceed
    // the extent of the whole text; the larger one is taken.
    const IntSize whole = font.GetTextExtent(text);
    const std::vector<std::string> chars = NumberingChars(text);
    int sum = 0, last = 0;
    for (const std::string &c : chars) {
        last = font.GetTextExtent(c).cx;
        sum += last;
    }
    int w = std::max(whole.cx, sum);
    // Slanted and bold glyphs reach past their advance, which matters only at the last character:
    // one 20 wide adds 10 for italic and 4 for bold.
    if (m_font.StyleBits() & 2)
        w += last / 2;
    if (m_font.StyleBits() & 1)
        w += last / 5;
    // Spacing lies between characters, one gap fewer than there are characters. The test keeps the
    // unsigned count of an empty text from wrapping below zero.
    if (!chars.empty())
        w += int(chars.size() - 1) * spacing;
    return {w, whole.cy};
}

void CLbNumberingParts::LayoutSpacing(int count, int boxWidth, int textWidth)
{
    // Negative when the text is wider than the box.
    const int free = boxWidth - textWidth;
    const int align = m_font.Alignment();
    if (free >= 0 && align >= 0 && align <= 2) {
        m_nSpacing = 0;
        // Alignments 0, 1 and 2 are left, centre and right: a text of 60 in a box of 100 starts at
        // 0, 20 or 40.
        m_nOffset = align == 0 ? 0 : align == 1 ? free / 2 : free;
        return;
    }
    // Justified, or too narrow for any alignment: the characters spread
    // over (or close up into) the box.
    m_nOffset = 0;
    // Five characters of 60 in a box of 100 get 40 / 4 = 10 each; at 120 they get -5 and close up.
    // The division drops its remainder, and a single character has no gap to share.
    m_nSpacing = count > 1 ? free / (count - 1) : 0;
}

IntSize CLbNumberingParts::PrepareInsert(Dc *dc)
{
    const int width = FormatNumber(m_strStart);
    // Trailing spaces hold room for the reserved digits. A barcode gets none, as they would become
    // part of its data.
    if (!IsBarcodeMode() && int(m_strDisplay.size()) < width)
        m_strDisplay.append(size_t(width) - m_strDisplay.size(), ' ');
    return MeasureText(dc, m_strDisplay, 0);
}

void CLbNumberingParts::ApplyBox()
{
    if (GetPointCount() < 2)
        return;
    // The first point stays fixed and the second follows from the box. Whoever changes the box
    // members has to call this, or the outline keeps its old size.
    CPointD pts[2] = {PointArray()[0], {PointArray()[0].x + m_nBoxWidth, PointArray()[0].y + m_nBoxHeight}};
    ResizePoints(2, pts);
    RecalcGeometry();
}

void CLbNumberingParts::FitBoxToText(Dc *dc)
{
    // Only left-aligned text takes its box from the text; in the other alignments the width of the
    // box decides where the characters stand.
    if (m_font.Alignment() != 0 || GetPointCount() < 2)
        return;
    CPointD before[4];
    GetBoundPolygon(before, 0);
    // ApplyBox keeps the first point, but the outline of a turned part may shift when its size
    // changes. The old bounds are kept so that Move can put the top left corner back.
    const CRectD oldBox = BoxOf(4, before);
    // Measured at natural width, otherwise an earlier condensing would carry over into the new
    // box.
    m_font.set<int32_t>(NUMFONTPARAM::WidthOn, 0);
    FormatNumber(m_strStart);
    const IntSize s = MeasureText(dc, m_strDisplay, 0);
    m_nBoxWidth = s.cx;
    m_nBoxHeight = s.cy;
    ApplyBox();
    CPointD after[4];
    GetBoundPolygon(after, 0);
    const CRectD newBox = BoxOf(4, after);
    Move(oldBox.left - newBox.left, oldBox.top - newBox.top);
}

void CLbNumberingParts::MakeSquare()
{
    // No square results: the box is fitted to the text. Text measuring works without a device
    // context, as CreateNumberFont ignores it.
    FitBoxToText(nullptr);
}

void CLbNumberingParts::FitToContent(double *, Dc *)
{
    // Measures nothing and ignores both arguments; the box members must already hold the wanted
    // size.
    ApplyBox();
}

void CLbNumberingParts::UpdateExtent(Dc *dc, bool updateHeight)
{
    // Refreshes the box members, spacing and offset from the start value but leaves the points
    // alone, which takes ApplyBox.
    FormatNumber(m_strStart);
    const IntSize s = MeasureText(dc, m_strDisplay, 0);
    if (IsBarcodeMode()) {
        m_nBoxWidth = s.cx;
        m_nBoxHeight = s.cy;
        return;
    }
    LayoutSpacing(int(NumberingChars(m_strDisplay).size()), m_nBoxWidth, s.cx);
    if (updateHeight) {
        m_nBoxHeight = s.cy;
        // Negative spacing means the text is wider than the box. The box grows to the text instead
        // of squeezing it: a text of 130 in a box of 100 makes the box 130 wide.
        if (m_nSpacing < 0) {
            m_nSpacing = 0;
            m_nBoxWidth = s.cx;
        }
    }
}

int CLbNumberingParts::ResizeToBox(IntSize box, Dc *dc)
{
    // An empty box is turned down with 0 and changes nothing.
    if (box.cx == 0 || box.cy == 0)
        return 0;
    if (IsBarcodeMode()) {
        m_barcode.FitToBox(dc, box);
        // The box comes back from the barcode rather than from the request, so the part keeps the
        // size the barcode settled on.
        m_nBoxWidth = m_barcode.m_nBoxWidth;
        m_nBoxHeight = m_barcode.m_nBoxHeight;
        return 1;
    }
    FormatNumber(m_strStart);
    // The font grows with the height: size 120 in a box going from 50 to 75 becomes 180. This
    // needs the old height, so the new box is stored only at the end.
    if (m_nBoxHeight != 0) {
        const double size = std::round(double(m_font.FontSize()) * box.cy / m_nBoxHeight);
        m_font.set<uint16_t>(NUMFONTPARAM::Size, uint16_t(std::clamp(size, 1.0, double(kMaxFontSize))));
    }
    // Spacing and condensing are reset before measuring, so the ratio below starts from the
    // natural width and doesn't build up over repeated resizes.
    m_nSpacing = 0;
    m_font.set<int32_t>(NUMFONTPARAM::WidthOn, 0);
    m_font.set<uint16_t>(NUMFONTPARAM::Ratio, 0);
    const int count = int(NumberingChars(m_strDisplay).size());
    IntSize s = MeasureText(dc, m_strDisplay, 0);
    LayoutSpacing(count, box.cx, s.cx);
    // A text one unit too wide has to be tested on its own, because its spacing can divide down to
    // 0 (-1 / 4 with five characters). A text of 100 in a box of 80 gets ratio 80 and is measured
    // again.
    if ((m_nSpacing < 0 || s.cx == box.cx + 1) && s.cx > 0) {
        const double ratio = std::round(double(box.cx) / s.cx * 100.0);
        m_font.set<uint16_t>(NUMFONTPARAM::Ratio, uint16_t(std::clamp(ratio, 10.0, 65535.0)));
        m_font.set<int32_t>(NUMFONTPARAM::WidthOn, 1);
        s = MeasureText(dc, m_strDisplay, 0);
        LayoutSpacing(count, box.cx, s.cx);
    }
    m_nBoxWidth = box.cx;
    m_nBoxHeight = box.cy;
    return 1;
}

// ---- Editing ---------------------------------------------------------------------------

void CLbNumberingParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    // Infinite or undefined factors have to stop here, since converting the resulting sizes to int
    // below would be undefined.
    if (m_bLock || GetPointCount() < 2 || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    CLbRectParts::Scale(host, sx, sy, centre);
    double fx = sx, fy = sy;
    // Unless the host reports a fine selection, both directions take the smaller factor, which
    // keeps the proportions: 2 and 1.5 scale by 1.5.
    if (host && !host->IsFineSelect(this))
        fx = fy = std::min(sx, sy);
    // Negative factors count by their size only. ApplyBox afterwards replaces the far point set by
    // the base class with one that matches the new box.
    ResizeToBox({int(m_nBoxWidth * std::abs(fx)), int(m_nBoxHeight * std::abs(fy))}, nullptr);
    ApplyBox();
}

void CLbNumberingParts::MoveHandle(CLbEventDefine *, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    double sx = 1, sy = 1;
    ComputeHandleDragRect(sx, sy, dx, dy, index, this);
    // Resizing by 1 is not neutral, as ResizeToBox would work out the font width ratio anew, so an
    // unmoved handle stops here.
    if (sx == 1 && sy == 1)
        return;
    ResizeToBox({int(std::abs(sx) * m_nBoxWidth), int(std::abs(sy) * m_nBoxHeight)}, nullptr);
    ApplyBox();
}

void CLbNumberingParts::Flip(CLbEventDefine *, int horizontal)
{
    if (m_bLock)
        return;
    if (horizontal)
        ToggleFlipHorizontal();
    else
        ToggleFlipVertical();
}

bool CLbNumberingParts::GetProperty(unsigned id, void *out, int *)
{
    if (id != CLbBarcodeParts::kFontNamesRequest || !out)
        return false;
    auto &list = *static_cast<std::vector<std::string> *>(out);
    const std::string face = m_font.FaceName();
    // The list gathers faces by name, so one already in it is not added twice.
    if (std::find(list.begin(), list.end(), face) == list.end())
        list.push_back(face);
    return true;
}

bool CLbNumberingParts::SetProperty(unsigned id, const void *in, int *extra)
{
    if (id != CLbBarcodeParts::kFontNamesRequest)
        return false;
    // The request still counts as handled when there is nothing to replace.
    if ((extra && *extra) || !in)
        return true;
    for (const auto &[from, to] : *static_cast<const CLbBarcodeParts::FaceReplacements *>(in))
        if (from == m_font.FaceName()) {
            m_font.SetFaceName(to);
            // Stops at the first match: with the pairs A to B and B to C, a part using A ends at B
            // and isn't renamed twice.
            break;
        }
    return true;
}

// ---- Archive ----------------------------------------------------------------------------

void CLbNumberingParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    // Read after the base class part, with the flag bit masked off so that only the number is
    // compared below.
    const uint32_t schema = FetchSchema(ar) & ~VERSIONABLE_SCHEMA;
    CLbBarcodeParts &b = m_barcode;
    if (ar.IsStoring()) {
        // Loading below reads the fields in this same order; a change here needs its counterpart
        // there.
        ar << m_nBoxWidth << m_nBoxHeight << m_strStep << m_strStart << m_strFormat << m_nSpacing << m_nOffset;
        ar.Write(m_font.data(), NUMFONTPARAM::size());
        ar << b.m_nBoxWidth << b.m_nBoxHeight << b.m_nType << b.m_strBarHeight << b.m_strNarrow;
        ar << b.m_bCheckDigit << b.m_bMargins << b.m_bTextLine << b.m_strRatio << b.m_nFontSize << b.m_bNotFit;
        // The zero fills a slot that loading reads into cursor and drops; without it everything
        // after would shift.
        ar << b.m_bBearer << int32_t(0);
        ar.Write(b.m_szFace.data(), CLbBarcodeParts::kFaceBytes);
        // Only type 3 carries the special codes. The whole array is written whatever the count,
        // and loading reads it whole as well.
        if (b.m_nType == 3) {
            ar << b.m_nSpecialCount;
            for (int32_t v : b.m_nSpecial)
                ar << v;
        }
        return;
    }
    // The angle turns into font escapements and whole tenths of a degree:
    // keep it to one turn.
    m_dAngle = NormalizeDegrees(m_dAngle);
    ar >> m_nBoxWidth >> m_nBoxHeight;
    ar.ReadString(m_strStep, kMaxTextBytes);
    ar.ReadString(m_strStart, kMaxTextBytes);
    ar.ReadString(m_strFormat, kMaxTextBytes);
    ar >> m_nSpacing >> m_nOffset;
    ar.ReadExact(m_font.data(), NUMFONTPARAM::size());
    // Twice the coordinate limit, since a width can span from one end of the range to the other.
    auto inRange = [](int32_t v) { return v >= -int32_t(kMaxStoredCoord) * 2 && v <= int32_t(kMaxStoredCoord) * 2; };
    if (!inRange(m_nBoxWidth) || !inRange(m_nBoxHeight) || !inRange(m_nSpacing) || !inRange(m_nOffset))
        Refuse(ArchiveException::BadValue, "box or spacing out of range");
    // Too large a text size is cut to the limit, while the barcode's size below is refused.
    if (m_font.FontSize() > kMaxFontSize)
        m_font.set<uint16_t>(NUMFONTPARAM::Size, kMaxFontSize);
    // Schema 0 records hold no barcode block, so the type must not keep what the part had before
    // loading.
    b.m_nType = -1;
    if (schema >= 1) {
        ar >> b.m_nBoxWidth >> b.m_nBoxHeight >> b.m_nType;
        ar.ReadString(b.m_strBarHeight, kMaxTextBytes);
        ar.ReadString(b.m_strNarrow, kMaxTextBytes);
        ar >> b.m_bCheckDigit >> b.m_bMargins >> b.m_bTextLine;
        ar.ReadString(b.m_strRatio, kMaxTextBytes);
        ar >> b.m_nFontSize >> b.m_bNotFit;
        b.m_bBearer = 0;
        // Older files don't have this field; reading it there would take the bytes of the next
        // one.
        if (ar.fileVersion() > 0x400)
            ar >> b.m_bBearer;
        int32_t cursor = 0;
        ar >> cursor;
        ar.ReadExact(b.m_szFace.data(), CLbBarcodeParts::kFaceBytes);
        // Ends the face name even when the stored bytes fill the whole field.
        b.m_szFace.back() = 0;
        if (b.m_nType < -1 || b.m_nType > 8)
            Refuse(ArchiveException::BadValue, "unknown barcode type");
        if (!inRange(b.m_nBoxWidth) || !inRange(b.m_nBoxHeight) || b.m_nFontSize < 0 || b.m_nFontSize > kMaxFontSize)
            Refuse(ArchiveException::BadValue, "barcode box or text size out of range");
        // Cleared for the other types too, so a part loaded over an old one keeps no codes from
        // it.
        b.m_nSpecialCount = 0;
        b.m_nSpecial.fill(0);
        if (b.m_nType == 3) {
            ar >> b.m_nSpecialCount;
            if (b.m_nSpecialCount < 0 || b.m_nSpecialCount > CLbBarcodeParts::kMaxSpecialCodes)
                Refuse(ArchiveException::BadCount, "special code count out of range");
            for (int32_t &v : b.m_nSpecial)
                ar >> v;
        }
    }
    // The formatted text isn't stored, so it has to be built again before measuring or drawing.
    m_strDisplay.clear();
    RecalcGeometry();
}

// ---- Drawing ----------------------------------------------------------------------------

bool CLbNumberingParts::CheckBarcodeText(std::string &text) const
{
    // Judges the formatted text, so prefix, suffix and zero fill count towards the length: type 0
    // needs seven characters, which "0" followed by seven "#" gives for 123 as "0000123".
    CBarcodeCheckSub check;
    switch (m_barcode.m_nType) {
    // Fixed-length codes take exactly their digits: a longer number cut to
    // fit would be a different number.
    case 0: return text.size() == 7 && check.IsNumeric(text);
    case 1: return text.size() == 12 && check.IsNumeric(text);
    case 2: return text.size() <= 32 && check.IsCode39(text);
    case 3: return text.size() <= 32 && check.IsCode128(text, m_barcode.m_nSpecialCount);
    case 4: return text.size() == 11 && check.IsNumeric(text);
    case 5: return text.size() == 6 && check.IsNumeric(text);
    case 6: return text.size() <= 32 && check.IsNW7(text, 0);
    case 7: return text.size() <= 32 && check.IsNumeric(text);
    default: return true;
    }
}

void CLbNumberingParts::DrawErrorBox(Dc *dc, DRAWOPTIONS *)
{
    // The mark is for the screen only; on paper the place stays empty.
    if (dc->IsPrinting())
        return;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    const int saved = dc->SaveDC();
    dc->SelectPen(Pen::Create(PS_SOLID, 0, kErrorColor));
    dc->SelectBrush(Brush::Null());
    IntPoint p[5];
    // The fifth point repeats the first to close the outline. The corners come from the bound
    // polygon, and the two diagonals cross it out.
    for (int i = 0; i < 5; ++i)
        p[i] = TruncPoint(c[i % 4]);
    dc->Polyline(p, 5);
    const IntPoint d1[2] = {p[0], p[2]}, d2[2] = {p[1], p[3]};
    dc->Polyline(d1, 2);
    dc->Polyline(d2, 2);
    dc->RestoreDC(saved);
}

void CLbNumberingParts::DrawAsBarcode(Dc *dc, DRAWOPTIONS *options)
{
    std::string text = m_strDisplay;
    if (text.empty() || !CheckBarcodeText(text) || m_barcode.m_bNotFit) {
        DrawErrorBox(dc, options);
        return;
    }
    const CRectD box = PointsBox();
    MeasureText(dc, text, 0); // the embedded barcode's data becomes the text
    const BARCODEPARAM p = m_barcode.MakeParam();
    const barcode::Result r = barcode::DrawBarcode(dc, PrintsDirect(dc) ? 1 : 0, &p, TruncCoord(box.left),
                                                   TruncCoord(box.top), m_wFlip & FLIP_HORIZONTAL,
                                                   m_wFlip & FLIP_VERTICAL, int(m_dAngle * 10.0));
    // A number can pass the text check and still fail to draw; it gets the same mark.
    if (r != barcode::kOk)
        DrawErrorBox(dc, options);
}

void CLbNumberingParts::DrawAsText(Dc *dc)
{
    const CRectD box = PointsBox();
    // Condensing and layout below write to these members. They are put back at the end, so one
    // long number doesn't narrow the labels that follow.
    const int keptSpacing = m_nSpacing, keptOffset = m_nOffset;
    const NUMFONTPARAM keptFont = m_font;
    const std::vector<std::string> chars = NumberingChars(m_strDisplay);
    IntSize s = MeasureText(dc, m_strDisplay, 0);
    if (m_nBoxWidth > 0 && s.cx > m_nBoxWidth)
        s = CondenseToBox(dc);
    // Layout needs the text size without spacing; the second measuring then includes the spacing
    // just found.
    LayoutSpacing(int(chars.size()), m_nBoxWidth, s.cx);
    s = MeasureText(dc, m_strDisplay, m_nSpacing);
    // Turning and mirroring go around the middle of this area, which is never smaller than the box
    // or the text.
    const double w = std::max(s.cx, m_nBoxWidth), h = std::max(s.cy, m_nBoxHeight);
    const double cx = w / 2, cy = h / 2;
    const double theta = m_dAngle * kDegToRad;
    const bool turn = std::fmod(m_dAngle * 10.0, 3600.0) != 0;
    const bool flipH = m_wFlip & FLIP_HORIZONTAL, flipV = m_wFlip & FLIP_VERTICAL;
    // A point of the box (unturned, y down) to the label.
    auto place = [&](double x, double y) {
        double dx = x - cx, dy = y - cy;
        double px = cx + dx, py = cy + dy;
        if (turn) {
            // Positive angles turn counterclockwise with y pointing down: at 90 degrees a point 10
            // to the right of the centre lands 10 above it. Mirroring comes after the turn.
            px = cx + dx * std::cos(theta) + dy * std::sin(theta);
            py = cy + dy * std::cos(theta) - dx * std::sin(theta);
        }
        if (flipH)
            px = w - px;
        if (flipV)
            py = h - py;
        return CPointD(box.left + px, box.top + py);
    };

    const int saved = dc->SaveDC();
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_font.TextColor());
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    // The turned font draws, while the upright one measures, because x runs along the unturned
    // line and place does the turning.
    const Font turned = CreateNumberFont(dc, int(m_dAngle * 10.0));
    const Font upright = CreateNumberFont(dc, 0);
    const TEXTMETRIC tm = upright.isNull() ? TEXTMETRIC{} : upright.GetTextMetrics();
    dc->SelectFont(turned);
    double x = m_nOffset;
    for (const std::string &c : chars) {
        const int extent = upright.isNull() ? 0 : upright.GetTextExtent(c).cx;
        if (!flipH && !flipV) {
            const CPointD at = place(x, 0);
            dc->TextOut(TruncCoord(at.x), TruncCoord(at.y), c);
        } else if (!upright.isNull()) {
            // Mirrored characters are drawn from their glyph outlines.
            const uint32_t code = c.size() == 2 ? uint32_t(uint8_t(c[0]) << 8 | uint8_t(c[1])) : uint8_t(c[0]);
            CTTBezier glyph;
            const TTCONTOUR *contour = nullptr;
            const int contours = glyph.LoadGlyph(upright, code, &contour);
            QPainterPath path;
            for (int k = 0; k < contours && contour; ++k) {
                const double *pt = CTTBezier::ContourPoints(contour);
                auto dev = [&](int i) {
                    // Outline heights count upward from the baseline, the box downward from its
                    // top, hence the subtraction from the ascent.
                    const CPointD q = place(x + pt[2 * i], tm.tmAscent - pt[2 * i + 1]);
                    return dc->LPtoDPF(q.x, q.y);
                };
                const int count = int(contour->count);
                // A contour is a start point followed by three points per curve, so 4 is the least
                // that draws anything and 7 points make two curves.
                if (count >= 4) {
                    path.moveTo(dev(0));
                    for (int i = 1; i + 2 < count; i += 3)
                        path.cubicTo(dev(i), dev(i + 1), dev(i + 2));
                    path.closeSubpath();
                }
                contour = glyph.NextContour(contour);
            }
            dc->SelectPen(Pen::Null());
            dc->SelectBrush(Brush::Solid(m_font.TextColor()));
            dc->DrawDeviceTextPath(path, false, true);
        }
        x += extent + m_nSpacing;
    }
    if ((m_font.StyleBits() & 4) && !chars.empty()) {
        const double fontHeight = double(m_font.FontSize()) * 254.0 / 720.0;
        // 6% of the font height, and never thinner than a layout unit: the
        // polygon leaves out its bottom edge, so it spans the whole band.
        const double t = std::max(1.0, std::trunc(fontHeight * 0.06));
        // Halfway between the baseline and the bottom of the text: ascent 40 and height 50 put the
        // line at 45.
        const double y0 = (s.cy + tm.tmAscent) / 2.0;
        // The loop adds spacing after the last character too; it is taken off so the line ends
        // with the text.
        const double end = x - m_nSpacing;
        const CPointD q[4] = {place(m_nOffset, y0), place(end, y0), place(end, y0 + t), place(m_nOffset, y0 + t)};
        IntPoint pts[4];
        for (int i = 0; i < 4; ++i)
            pts[i] = TruncPoint(q[i]);
        dc->SelectPen(Pen::Null());
        dc->SelectBrush(Brush::Solid(m_font.TextColor()));
        dc->Polygon(pts, 4);
    }
    dc->RestoreDC(saved);
    m_nSpacing = keptSpacing;
    m_nOffset = keptOffset;
    m_font = keptFont;
}

IntSize CLbNumberingParts::CondenseToBox(Dc *dc)
{
    // A number that outgrows its box (1000 in a box made for "0##") is drawn
    // in narrower characters: closing the characters up instead would print
    // the digits over each other.
    int ratio = m_font.get<int32_t>(NUMFONTPARAM::WidthOn) == 1 && m_font.get<uint16_t>(NUMFONTPARAM::Ratio) > 0
                    ? m_font.get<uint16_t>(NUMFONTPARAM::Ratio)
                    : 100;
    // Leaves the narrower font in m_font, which the caller has to restore.
    IntSize s = MeasureText(dc, m_strDisplay, 0);
    for (int tries = 0; tries < 8 && s.cx > m_nBoxWidth && ratio > 1; ++tries) {
        // Shrinks in proportion, but by at least one step, because the real width needn't follow
        // the ratio exactly: text 100 in box 80 gives 80, and if that measures 84, the next is 80
        // * 80 / 84 = 76. Eight tries bound the work.
        ratio = std::max(1, std::min(ratio - 1, int(int64_t(ratio) * m_nBoxWidth / s.cx)));
        m_font.set<int32_t>(NUMFONTPARAM::WidthOn, 1);
        m_font.set<uint16_t>(NUMFONTPARAM::Ratio, uint16_t(ratio));
        s = MeasureText(dc, m_strDisplay, 0);
    }
    return s;
}

void CLbNumberingParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    DrawGhostOutline(dc, options);
    if (options && options->m_bNoRenderCache && (dc->IsPrinting() || options->m_bNoFrames))
        return;
    FormatCurrentValue(dc, options);
    if (IsBarcodeMode())
        DrawAsBarcode(dc, options);
    else
        DrawAsText(dc);
}

void CLbNumberingParts::FormatCurrentValue(Dc *dc, DRAWOPTIONS *options)
{
    std::string value = m_strStart;
    if (options) {
        std::string out;
        // The start value stands in when there are no options or they supply no value.
        if (options->GetNumberingValue(dc && dc->IsPrinting() ? 1 : 0, m_strStart, m_strStep, out))
            value = out;
    }
    FormatNumber(value);
}

bool CLbNumberingParts::UseRenderCache(Dc *dc, DRAWOPTIONS *options)
{
    // The cache key contains m_strDisplay, so the current number has to be formatted before the
    // lookup; otherwise a label could get the picture of the number before it.
    FormatCurrentValue(dc, options);
    return CLbRectParts::UseRenderCache(dc, options);
}

// ---- Render-cache key ----------------------------------------------------------------------

CStockParamParts *CLbNumberingParts::CreateStockParam()
{
    return new CStockParamNumberingParts;
}

namespace {

std::string NumberingContent(CLbNumberingParts &p)
{
    const CLbBarcodeParts &b = p.m_barcode;
    std::string s;
    // The zero after each text keeps neighbours apart, so that "1", "23" and "12", "3" give
    // different keys.
    for (const std::string &t : {p.m_strStep, p.m_strStart, p.m_strFormat, p.m_strDisplay, b.m_strBarHeight,
                                 b.m_strNarrow, b.m_strRatio, b.FaceName()})
        s += t + '\0';
    s.append(reinterpret_cast<const char *>(p.m_font.data()), NUMFONTPARAM::size());
    for (int32_t v : {p.m_nBoxWidth, p.m_nBoxHeight, b.m_nType, b.m_bCheckDigit, b.m_bMargins, b.m_bTextLine,
                      b.m_nFontSize, b.m_bBearer, b.m_nSpecialCount})
        s.append(reinterpret_cast<const char *>(&v), sizeof v);
    return s;
}

} // namespace

bool CStockParamNumberingParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    content = NumberingContent(*static_cast<CLbNumberingParts *>(part));
    return true;
}

bool CStockParamNumberingParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    // The base comparison comes first, so the content text is built only when that one matches.
    return CStockParamRectParts::IsSame(part, deviceSize) &&
           content == NumberingContent(*static_cast<CLbNumberingParts *>(part));
}
