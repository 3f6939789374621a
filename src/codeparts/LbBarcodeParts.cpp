/*
 * Measures a linear barcode and fits it to a frame by changing its settings. Measurements go from
 * the members through MakeParam to the barcode library's SymbolExtent. Fitting is trial and error
 * on the same path: FitWidth and FitHeight write a candidate into a member, measure, and leave the
 * chosen value there. FitToBox scales from the natural size, fits the width first and then the
 * height, and measures once more to set m_bNotFit. Stored fields are read back in the order they
 * were written, and the type decides whether special codes follow.
 */
#include "codeparts/LbBarcodeParts.h"

#include "parts/PartGeometry.h"
#include "platform/Dc.h"
#include "platform/Strings.h"
#include "platform/barcode/BarcodeDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

VESK_IMPLEMENT_SERIAL(CLbBarcodeParts, CLbFixedSymbolParts, CLbParts::kSchema)

namespace {

// The property page's ranges, in hundredths.
constexpr int kMinNarrow = 10, kMaxNarrow = 2500;     // 0.10 to 25.00 mm
constexpr int kMinHeight = 10, kMaxHeight = 10000;    // 0.10 to 100.00 cm
constexpr int kMinFontSize = 10;                      // 1 point

bool JanOrUpc(int type)
{
    return type == barcode::kJan8 || type == barcode::kJan13 || type == barcode::kUpcA || type == barcode::kUpcE;
}

// Clamping first keeps the product within int: at most 1e6 * 100 = 1e8. For example, 0.33 becomes
// 33.
int ToHundredths(double v)
{
    return int(std::lround(std::clamp(v, -1e6, 1e6) * 100));
}

// One setting fitted to a box edge in steps of a hundredth: start at the
// scaled value; while too large step down (not below lo), else step up
// while it still fits (not above hi), keeping the last value that fitted.
// extentAt(v) gives the symbol's extent along the edge for the value v.
template <typename Extent> int FitSteps(int start, int lo, int hi, int box, Extent extentAt)
{
    int v = std::clamp(start, lo, hi);
    if (extentAt(v) > box) {
        while (v > lo && extentAt(v) > box)
            --v;
        // At lo the extent may still exceed the box; FitHeight and FitToBox test for that
        // afterwards.
        return v;
    }
    while (v < hi) {
        const int e = extentAt(v);
        // An exact fit ends the walk, even if the next value would give the same extent.
        if (e == box)
            break;
        if (extentAt(v + 1) > box)
            break;
        ++v;
    }
    return v;
}

} // namespace

CLbBarcodeParts::CLbBarcodeParts()
{
    SetFaceName(strings::bytes(42048));
}

// The special codes go along only for CODE128; a copy of another type starts with a count of 0. A
// field added to this class has to be listed here too, or Clone loses it.
CLbBarcodeParts::CLbBarcodeParts(const CLbBarcodeParts &o)
    : CLbFixedSymbolParts(o), m_nType(o.m_nType), m_strData(o.m_strData), m_strBarHeight(o.m_strBarHeight),
      m_strNarrow(o.m_strNarrow), m_bCheckDigit(o.m_bCheckDigit), m_bMargins(o.m_bMargins),
      m_bTextLine(o.m_bTextLine), m_strRatio(o.m_strRatio), m_nFontSize(o.m_nFontSize), m_szFace(o.m_szFace),
      m_bBearer(o.m_bBearer)
{
    if (m_nType == barcode::kCode128) {
        m_nSpecialCount = o.m_nSpecialCount;
        m_nSpecial = o.m_nSpecial;
    }
}

CLbBarcodeParts::~CLbBarcodeParts() = default;

std::string CLbBarcodeParts::FaceName() const
{
    return std::string(m_szFace.data(), strnlen(m_szFace.data(), m_szFace.size() - 1));
}

void CLbBarcodeParts::SetFaceName(const std::string &face)
{
    m_szFace.fill(0);
    BARCODEPARAM p; // its face field cuts like ours: 31 bytes, whole characters
    p.setFontFace(face);
    const std::string cut = p.fontFace();
    std::memcpy(m_szFace.data(), cut.data(), std::min(cut.size(), m_szFace.size() - 1));
}

BARCODEPARAM CLbBarcodeParts::MakeParam() const
{
    BARCODEPARAM p;
    p.setType(m_nType);
    p.setData(m_strData);
    p.setBarHeightCm(ParseDecimal(m_strBarHeight));
    p.setNarrowMm(ParseDecimal(m_strNarrow));
    p.setCheckDigit(m_bCheckDigit);
    p.setMargins(m_bMargins);
    p.setTextLine(m_bTextLine);
    p.setRatio(ParseDecimal(m_strRatio));
    p.setFontSize(m_nFontSize);
    p.setFontFace(FaceName());
    p.setBearer(m_bBearer);
    if (m_nType == barcode::kCode128) {
        // The count is a public member and indexes the 32-entry table, so it is bounded here as
        // well as on loading.
        const int count = std::clamp(m_nSpecialCount, 0, kMaxSpecialCodes);
        p.setSpecialCount(count);
        for (int i = 0; i < count; ++i)
            p.setSpecial(i, m_nSpecial[size_t(i)]);
    }
    return p;
}

IntSize CLbBarcodeParts::SymbolSizeWith(Dc *dc, const TEXTMETRIC *tm) const
{
    // For direct printing the device's resolution goes into the measurement, so the same settings
    // can give a different size there.
    const bool snap = PrintsDirect(dc);
    const barcode::Extent e = barcode::SymbolExtent(MakeParam(), snap, snap ? dc->GetDeviceCaps(LOGPIXELSX) : 0, tm);
    return {e.width, e.height};
}

IntSize CLbBarcodeParts::CalcSymbolSize(Dc *dc)
{
    return SymbolSizeWith(dc, nullptr);
}

void CLbBarcodeParts::FitWidth(Dc *dc, const TEXTMETRIC *tm, int boxW, double sx)
{
    // Measuring a candidate overwrites m_strNarrow, and the last one tried may be a step too wide,
    // so the accepted value is written back at the end. A module of 0.33 mm with sx = 2 starts the
    // search at 66.
    auto widthAt = [&](int narrow) {
        m_strNarrow = FormatHundredths(narrow);
        return SymbolSizeWith(dc, tm).cx;
    };
    const int start = ToHundredths(ParseDecimal(m_strNarrow) * sx);
    m_strNarrow = FormatHundredths(FitSteps(start, kMinNarrow, kMaxNarrow, boxW, widthAt));
}

void CLbBarcodeParts::FitHeight(Dc *dc, int boxH, double sy)
{
    TEXTMETRIC tm;
    // Refreshes tm for the current text size and gives null when there is no text line. It has to
    // run again whenever m_nFontSize changes, because the measurements reuse its result.
    auto metrics = [&] {
        tm = barcode::TextLineFont(FaceName(), m_nFontSize).GetTextMetrics();
        return m_bTextLine ? &tm : nullptr;
    };
    const TEXTMETRIC *pm = metrics();
    auto heightAt = [&](int h) {
        m_strBarHeight = FormatHundredths(h);
        return SymbolSizeWith(dc, pm).cy;
    };
    const int start = ToHundredths(ParseDecimal(m_strBarHeight) * sy);
    const int h = FitSteps(start, kMinHeight, kMaxHeight, boxH, heightAt);
    m_strBarHeight = FormatHundredths(h);
    // Even the lowest bars are too high: the text line gives way, to the
    // largest size that fits (not below 1 point). The symbol grows with the
    // text size, so halving finds the same size as stepping down, and a size
    // stored far out of range costs a few fonts instead of one per tenth.
    if (h == kMinHeight && m_bTextLine && m_nFontSize > kMinFontSize && SymbolSizeWith(dc, pm).cy > boxH) {
        auto fitsAt = [&](int size) {
            m_nFontSize = size;
            pm = metrics();
            return SymbolSizeWith(dc, pm).cy <= boxH;
        };
        // hi takes the old size before fitsAt overwrites m_nFontSize. In the loop lo fits and hi
        // does not: from 10 and 100 the first try is 55, and it ends when they are neighbours. If
        // even 1 point is too high, lo stays at 10.
        int lo = kMinFontSize, hi = m_nFontSize; // hi is too large
        if (fitsAt(lo)) {
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                (fitsAt(mid) ? lo : hi) = mid;
            }
        }
        // The last size tried may be one that failed, so the result is set again.
        m_nFontSize = lo;
    }
}

void CLbBarcodeParts::FitToBox(Dc *dc, IntSize box)
{
    // A zero edge counts as 1 while fitting, but the box is stored as given.
    const int w = box.cx ? box.cx : 1;
    const int h = box.cy ? box.cy : 1;
    if (m_nType < barcode::kJan8 || m_nType > barcode::kItf)
        return;
    const IntSize natural = CalcSymbolSize(dc);
    double sx = natural.cx > 0 ? double(w) / natural.cx : 1.0;
    const double sy = natural.cy > 0 ? double(h) / natural.cy : 1.0;
    if (JanOrUpc(m_nType))
        sx = std::clamp(sx, 0.1, 9999.0);
    if (sx != 1) {
        // The text size does not change while the width is fitted, so one look at the font serves
        // all the steps.
        TEXTMETRIC tm = barcode::TextLineFont(FaceName(), m_nFontSize).GetTextMetrics();
        FitWidth(dc, m_bTextLine ? &tm : nullptr, w, sx);
    }
    if (sy != 1)
        FitHeight(dc, h, sy);
    m_nBoxWidth = box.cx;
    m_nBoxHeight = box.cy;
    const IntSize fitted = CalcSymbolSize(dc);
    m_bNotFit = fitted.cx > w || fitted.cy > h;
}

CLbParts *CLbBarcodeParts::Clone(int)
{
    return new CLbBarcodeParts(*this);
}

bool CLbBarcodeParts::GetProperty(unsigned id, void *out, int *)
{
    if (id != kFontNamesRequest)
        return false;
    if (out)
        static_cast<std::vector<std::string> *>(out)->push_back(FaceName());
    return true;
}

bool CLbBarcodeParts::SetProperty(unsigned id, const void *in, int *extra)
{
    if (id != kFontNamesRequest)
        return false;
    if ((extra && *extra) || !in)
        return true;
    for (const auto &[from, to] : *static_cast<const FaceReplacements *>(in))
        if (from == FaceName()) {
            SetFaceName(to);
            // Stopping at the first match keeps a replaced face from being replaced again: with
            // the pairs A to B and B to C, A ends as B.
            break;
        }
    return true;
}

CStockParamParts *CLbBarcodeParts::CreateStockParam()
{
    return new CStockParamBarcodeParts;
}

void CLbBarcodeParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nBoxWidth << m_nBoxHeight << m_nType << m_bMargins << m_bTextLine;
        ar << m_strData << m_strBarHeight << m_strNarrow;
        ar << m_bCheckDigit << m_strRatio << m_nFontSize << m_bNotFit << m_bBearer;
        ar.Write(m_szFace.data(), m_szFace.size());
        if (m_nType == barcode::kCode128) {
            ar << m_nSpecialCount;
            // All 32 entries are written whatever the count, and the reader below takes all 32.
            for (int32_t v : m_nSpecial)
                ar << v;
        }
        return;
    }
    ar >> m_nBoxWidth >> m_nBoxHeight >> m_nType >> m_bMargins >> m_bTextLine;
    ar >> m_strData >> m_strBarHeight >> m_strNarrow;
    ar >> m_bCheckDigit >> m_strRatio >> m_nFontSize >> m_bNotFit;
    // Files up to version 1024 hold no bearer setting; reading one from them would shift the
    // fields that follow.
    m_bBearer = 0;
    if (ar.fileVersion() > 1024)
        ar >> m_bBearer;
    ar.ReadExact(m_szFace.data(), m_szFace.size());
    // The bytes come straight from the file, so the terminator is set here.
    m_szFace.back() = 0;
    // Other types store no special codes, so what the part held before has to be cleared.
    m_nSpecialCount = 0;
    m_nSpecial.fill(0);
    if (m_nType == barcode::kCode128) {
        ar >> m_nSpecialCount;
        // The count picks entries of the 32-slot table: anything else is damage.
        if (m_nSpecialCount < 0 || m_nSpecialCount > kMaxSpecialCodes)
            throw ArchiveException(ArchiveException::BadCount, "barcode special code count out of range");
        for (int32_t &v : m_nSpecial)
            ar >> v;
    }
}
