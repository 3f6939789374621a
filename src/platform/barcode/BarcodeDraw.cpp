/*
 * Turns a parameter block into filled shapes on a device. DrawBarcode has LayoutBarcode check the
 * block, encode the data and place bars and glyphs in layout units, then maps the result to the
 * target position and fills it. SymbolExtent works out the outer size by formulas of its own
 * rather than from the placed bars, so a change to element widths, margins or text spacing has to
 * be made in both. Both take their element widths from BarModuleWidths and their rounding from
 * MmToLayoutUnits.
 */
#include "platform/barcode/BarcodeDraw.h"

#include "platform/Dc.h"
#include "platform/barcode/SymbolFill.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Neither at nor field is checked here: the caller must choose a field that lies inside the block.
void BARCODEPARAM::SetText(size_t at, size_t field, std::string_view s)
{
    fonts::copyTextField(reinterpret_cast<char *>(bytes.data() + at), field, s);
}

namespace barcode {
namespace {

// The types whose elements are either narrow or wide. For the others the stored ratio is ignored,
// both in the widths and in the range checks.
bool TwoWidth(int type)
{
    return type == kCode39 || type == kNw7 || type == kItf;
}

bool InRange(double v, double lo, double hi)
{
    return v >= lo && v <= hi; // false for NaN
}

double RoundHalfAway(double v)
{
    // 2.5 gives 3 and -2.5 gives -3, unlike MmToLayoutUnits, which leaves ties to printf.
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// An extent in layout units as an int; sizes from documents can be absurd.
int ExtentUnits(double v)
{
    return std::isfinite(v) ? int(RoundHalfAway(std::clamp(v, -1e8, 1e8))) : 0;
}

// The customer barcode: 67 bars of one pitch with gaps of the same width,
// 2 mm margins all round, bars in thirds of the bar height.
Result LayoutCustomer(const BARCODEPARAM &p, Layout &out)
{
    const double pitch = p.narrowMm();
    const double heightCm = p.barHeightCm();
    if (!InRange(pitch, 0.01, 25.0) || !InRange(heightCm, 0.01, 100.0))
        return kBadSize;
    CustomerBars bars;
    // Encoded before anything is added to out, so bad data leaves the layout empty.
    const std::string data = p.data();
    if (Result r = EncodeCustomer(data, bars); r != kOk)
        return r;
    const double margin = MmToLayoutUnits(2);
    const double h = MmToLayoutUnits(heightCm * 10);
    const double w = pitch * 10;
    for (size_t i = 0; i < bars.size(); ++i) {
        // One bar and one gap make a step of 2 * w: with a pitch of 0.6 mm, w is 6 units and bar 3
        // starts at 20 + 36 = 56.
        const double x = margin + 2 * w * double(i);
        double top = 0, bottom = h;
        // 1 is the full height, 2 the upper two thirds, 3 the lower two thirds and 4 the middle
        // third. With h = 90, a 3 runs from 30 to 90.
        switch (bars[i]) {
        case 2: bottom = h * 2 / 3; break;
        case 3: top = h / 3; break;
        case 4: top = h / 3; bottom = h * 2 / 3; break;
        default: break;
        }
        out.bars.push_back(QRectF(QPointF(x, margin + top), QPointF(x + w, margin + bottom)));
    }
    const Extent e = SymbolExtent(p, false, 0);
    out.width = e.width;
    out.height = e.height;
    out.decoded = data;
    return kOk;
}

} // namespace

int MmToLayoutUnits(double v)
{
    // Sizes come from documents: keep absurd ones inside the int range.
    if (!std::isfinite(v))
        return 0;
    v = std::clamp(v, -1e7, 1e7);
    char buf[64];
    // A tie follows printf's rounding, normally to the even digit: 0.25 mm gives 2 units, not 3.
    // After the clamp the result is at most 1e8, which fits an int.
    std::snprintf(buf, sizeof buf, "%.0f", v * 10);
    return std::atoi(buf);
}

ModuleWidths BarModuleWidths(int type, double narrowMm, double ratio, bool snap, int dpiX)
{
    const double r = TwoWidth(type) ? ratio : 1.0;
    ModuleWidths m{narrowMm, narrowMm * r};
    const bool snaps = TwoWidth(type) || type == kCode128;
    if (!snap || !snaps || dpiX <= 0)
        return m;
    // Whole pixels, at least one so that a thin bar does not vanish. For example 0.25 mm at 300
    // dpi is 2.95, so 3 pixels or 0.254 mm. A ratio of 2 then asks for 6 pixels, below 2.5 times,
    // and round(7.5) makes it 8.
    const double p = std::max(1.0, std::round(narrowMm * dpiX / 25.4));
    double q = std::round(r * p);
    if (TwoWidth(type)) {
        if (q / p < 2.5)
            q = std::round(2.5 * p);
        else if (q / p > 3)
            q = 3 * p;
    } else {
        q = p;
    }
    return {p * 25.4 / dpiX, q * 25.4 / dpiX};
}

Font TextLineFont(const std::string &faceCp932, int sizeTenthsPt)
{
    // The height is negative, which asks for an em height instead of a cell height. A size of 100
    // (10 pt) gives 25400 / 720 = 35 units, or 3.5 mm.
    LOGFONT lf;
    // A stored size far out of range gives the largest font, not an overflow.
    lf.lfHeight = -int(std::clamp<long long>(254LL * sizeTenthsPt / 720, -32767, 32767));
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.setFaceName(faceCp932);
    return Font::create(lf);
}

Extent SymbolExtent(const BARCODEPARAM &p, bool snap, int dpiX, const TEXTMETRIC *tmIn)
{
    const int type = p.type();
    const int barH = MmToLayoutUnits(p.barHeightCm() * 10);
    if (type == kCustomer) {
        // 133 pitches: 67 bars and the gaps between them, 2 mm margins.
        const int margin = MmToLayoutUnits(2);
        // A pitch of 0.6 mm gives 798 + 40 - 1 = 837 units.
        return {ExtentUnits(p.narrowMm() * 10 * 133) + 2 * margin - 1, barH + 2 * margin - 1};
    }
    const double ratio = TwoWidth(type) ? p.ratio() : 1.0;
    const ModuleWidths mw = BarModuleWidths(type, p.narrowMm(), ratio, snap, dpiX);
    // Both are in millimetres, so the factors of 10 below turn them into layout units along with
    // the element counts: W * 30 is three wide elements.
    const double n = mw.narrow, W = mw.wide;
    const std::string data = p.data();
    const double len = double(data.size());
    const int check = p.checkDigit() ? 1 : 0;
    double w = 0;
    switch (type) {
    // Modules in all: 3 + 28 + 5 + 28 + 3 = 67 for JAN-8, 3 + 42 + 5 + 42 + 3 = 95 for JAN-13 and
    // UPC-A, 3 + 42 + 6 = 51 for UPC-E.
    case kJan8: w = n * 10 * 67; break;
    case kJan13:
    case kUpcA: w = n * 10 * 95; break;
    case kUpcE: w = n * 10 * 51; break;
    case kCode39: {
        const double k = len + check;
        // Each character has three wide and six narrow elements. The start and stop add two
        // characters, and a narrow gap stands between neighbours.
        w = (W * 30 + n * 60) * (k + 2) + n * 10 * (k + 1);
        break;
    }
    case kNw7: {
        double f = 0;
        // Digits, '-' and '$' have two wide elements of seven, the other characters three; f
        // counts the first kind.
        for (char c : data)
            f += (c >= '0' && c <= '9') || c == '-' || c == '$';
        w = n * 10 * (len - 1) + (W * 20 + n * 50) * f + (W * 30 + n * 40) * (len - f);
        break;
    }
    case kItf: {
        double k = len + check;
        // EncodeItf pads an odd number of digits with a leading zero, so the width must count it.
        if (std::fmod(k, 2) != 0)
            k += 1;
        // The start is four narrow elements and the stop one wide and two narrow; each digit takes
        // two wide and three narrow.
        w = W * 10 + n * 60 + (W * 20 + n * 30) * k;
        break;
    }
    case kCode128: {
        int32_t special[BARCODEPARAM::kSpecialSlots];
        const int count = std::clamp(p.specialCount(), 0, int(BARCODEPARAM::kSpecialSlots));
        for (int i = 0; i < count; ++i)
            special[i] = p.special(i);
        int s = Code128SymbolCount(data, check != 0, special, count);
        if (s < 0) // data that cannot be encoded: one symbol a byte
            s = int(data.size()) + check;
        // 11 modules a symbol; the 24 are the start (11) and the stop (13).
        w = n * 10 * (24 + 11 * double(s));
        break;
    }
    default: return {};
    }
    int width = ExtentUnits(w);
    // Ten times narrow times ratio, but at least 6.5 mm, on each side. A narrow bar of 0.5 mm at
    // ratio 2.5 gives 12.5 mm, so 125 units.
    if (p.margins())
        width += 2 * MmToLayoutUnits(std::max(6.5, ratio * n * 10));
    int textH = 0;
    if (p.textLine()) {
        TEXTMETRIC tm = tmIn ? *tmIn : TextLineFont(p.fontFace(), p.fontSize()).GetTextMetrics();
        textH = tm.tmHeight + 3;
        // Without margins the digits beside the bars need room of their own: one on the left for
        // JAN-13, one on each side for UPC.
        if (!p.margins()) {
            if (type == kJan13)
                width += tm.tmAveCharWidth + 1;
            else if (type == kUpcA || type == kUpcE)
                width += 2 * (tm.tmAveCharWidth + 1);
        }
    }
    return {width - 1, barH + textH - 1};
}

Result LayoutBarcode(const BARCODEPARAM &p, bool snap, int dpiX, Layout &out)
{
    // Cleared first, and every check and the encoding come before the first bar is added, so a
    // failure leaves an empty layout.
    out = Layout{};
    const int type = p.type();
    if (type == kCustomer)
        return LayoutCustomer(p, out);
    if (type < kJan8 || type > kItf)
        return kBadType;
    const double ratio = TwoWidth(type) ? p.ratio() : 1.0;
    if (!InRange(p.narrowMm(), 0.01, 25.0) || !InRange(p.barHeightCm(), 0.01, 100.0) || !InRange(ratio, 1.0, 10.0))
        return kBadSize;
    const bool text = p.textLine() != 0;
    if (text && (p.fontSize() < 1 || p.fontSize() > 7200))
        return kBadSize;
    // The count matters for CODE128 alone; EncodeLinear is given 0 for the other types.
    const int count = p.specialCount();
    if (type == kCode128 && (count < 0 || count > BARCODEPARAM::kSpecialSlots))
        return kBadSpecial;
    int32_t special[BARCODEPARAM::kSpecialSlots];
    for (int i = 0; i < BARCODEPARAM::kSpecialSlots; ++i)
        special[i] = p.special(i);

    LinearPattern pat;
    const std::string data = p.data();
    if (Result r = EncodeLinear(type, data, p.checkDigit() != 0, special, type == kCode128 ? count : 0, pat); r != kOk)
        return r;

    const ModuleWidths mw = BarModuleWidths(type, p.narrowMm(), ratio, snap, dpiX);
    const double narrow = mw.narrow * 10, wide = mw.wide * 10;
    const double barH = MmToLayoutUnits(p.barHeightCm() * 10);
    // Must stay the same expression as in SymbolExtent, or the bars no longer sit centred in the
    // extent.
    const double margin = p.margins() ? MmToLayoutUnits(std::max(6.5, ratio * mw.narrow * 10)) : 0;
    const bool eanFamily = type == kJan8 || type == kJan13 || type == kUpcA || type == kUpcE;

    Font font;
    TEXTMETRIC tm;
    double textH = 0, extraL = 0;
    if (text) {
        font = TextLineFont(p.fontFace(), p.fontSize());
        tm = font.GetTextMetrics();
        textH = tm.tmHeight + 3;
        if (!p.margins()) {
            if (type == kJan13 || type == kUpcA || type == kUpcE)
                extraL = tm.tmAveCharWidth + 1;
        }
    }

    const double x0 = margin + extraL;
    double x = x0;
    // With a text line, the guard bars of JAN and UPC reach halfway down into it.
    const double guardH = text && eanFamily ? barH + textH / 2 : barH;
    for (size_t i = 0; i < pat.widths.size(); ++i) {
        const double w = pat.widths[i] == kWide ? wide : pat.widths[i] * narrow;
        // Even elements are bars, odd ones spaces. A zero-width filler draws nothing but keeps
        // this alternation.
        if (i % 2 == 0 && w > 0)
            out.bars.push_back(QRectF(x, 0, w, pat.guard[i] ? guardH : barH));
        x += w;
    }
    const double barsW = x - x0;
    // Handing over the metrics saves making the font a second time.
    const Extent e = SymbolExtent(p, snap, dpiX, text ? &tm : nullptr);
    out.width = e.width;
    out.height = e.height;
    out.decoded = pat.decoded;

    if (p.bearer() && type == kItf) {
        // The frame lies on the symbol's outline, as thick as two narrow
        // bars: its top and bottom rest on the bars' ends.
        // Short bars of wide modules: the frame keeps to the symbol.
        const double W = out.width, H = barH;
        // With a narrow bar of 0.5 mm the frame is 10 units thick; half the height or width limits
        // it, so that opposite sides never overlap.
        const double t = std::min({2 * narrow, H / 2, W / 2});
        out.bars.push_back(QRectF(0, 0, W, t));
        out.bars.push_back(QRectF(0, H - t, W, t));
        out.bars.push_back(QRectF(0, t, t, H - 2 * t));
        out.bars.push_back(QRectF(W - t, t, t, H - 2 * t));
    }

    if (text && !font.isNull()) {
        // Two units of space lie between the bars and the top of the text cell.
        const double baseline = barH + 2 + tm.tmAscent;
        auto glyphs = [&](const QString &s, double left) { out.text.addPath(font.textPath(s, left, baseline)); };
        auto advance = [&](const QString &s) { return double(font.GetTextExtentW(s).cx); };
        // Digits with places of their own are set one by one: beside the bars with a gap of one
        // unit, or centred on their own modules. Otherwise the whole line is centred under the
        // bars.
        if (!pat.placed.empty()) {
            for (const PlacedChar &pc : pat.placed) {
                const QString s(QChar(pc.c));
                const double w = advance(s);
                if (pc.side < 0)
                    glyphs(s, x0 - 1 - w);
                else if (pc.side > 0)
                    glyphs(s, x0 + barsW + 1);
                else
                    glyphs(s, x0 + pc.centre * narrow - w / 2);
            }
        } else if (!pat.text.empty()) {
            const QString s = QString::fromLatin1(pat.text.data(), qsizetype(pat.text.size()));
            glyphs(s, x0 + (barsW - advance(s)) / 2);
        }
    }
    return kOk;
}

Result DrawBarcode(Dc *dc, int directPrint, const BARCODEPARAM *param, int x, int y, int flipH, int flipV,
                   int angleTenths)
{
    if (!dc)
        return kNoDevice;
    if (!param)
        return kBadType;
    Layout l;
    // The device's resolution is passed in either case, but it affects the widths only when
    // directPrint asks for snapping.
    if (Result r = LayoutBarcode(*param, directPrint != 0, dc->GetDeviceCaps(LOGPIXELSX), l); r != kOk)
        return r;
    const QTransform t = SymbolPlacement(x, y, l.width, l.height, flipH != 0, flipV != 0, angleTenths / 10.0);
    FillSymbolRects(*dc, t, l.bars);
    FillSymbolPath(*dc, t, l.text);
    return kOk;
}

} // namespace barcode
