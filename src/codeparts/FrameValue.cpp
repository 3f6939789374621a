// Merge frames: taking the value of the record being drawn from the host,
// showing it as its kind, the pictures it names, and the postcode boxes'
// geometry.
#include "codeparts/LbFrameParts.h"

#include "codeparts/RecordPicture.h"
#include "foundation/FieldFold.h"
#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "image/WMF.h"
#include "platform/Codepage.h"
#include "platform/Dc.h"
#include "platform/barcode/BarcodeEncode.h"

#include <algorithm>
#include <cmath>

namespace {

// Only A to Z are folded, byte by byte, so the result does not depend on the locale.
bool EqualIgnoringCase(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// "ＭＳ 明朝".
const char kMinchoFace[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";

long RoundHalfAway(double v)
{
    return std::lround(v);
}

// The longest head of a code cell whose code, as the symbol takes it
// (full-width characters folded), has at most limit bytes: a code typed
// with the input method on takes two bytes a character in the cell.
std::string HeadOfCode(const std::string &value, size_t limit)
{
    size_t at = 0, bytes = 0;
    while (at < value.size()) {
        const size_t n = std::min(codepage::charLength(value, at), value.size() - at);
        const size_t folded = FoldFieldText(value.substr(at, n), FieldAlphabet::Ascii).size();
        // The walk ends at the first character that does not fit. With a limit of 20, 25
        // full-width digits that fold to one byte each keep their first 20, which are 40 bytes of
        // the cell.
        if (bytes + folded > limit)
            break;
        bytes += folded;
        at += n;
    }
    return value.substr(0, at);
}

} // namespace

// Both picture slots share one metafile, so releasing either of them drops it and its flag as
// well.
void CLbFrameParts::ReleaseImageSlot(int forPrint)
{
    if (forPrint)
        m_pPrintImage.reset();
    else
        m_pScreenImage.reset();
    m_pMetafile.reset();
    m_bImageIsMetafile = 0;
}

void CLbFrameParts::InitBarcodeDefaults(int kind)
{
    CLbBarcodeParts &b = m_barcode;
    // The embedded barcode comes with a face from its constructor, so the
    // face alone does not tell a frame that never showed a barcode: its
    // sizes and ratio are empty too (also in frames read from files).
    const bool unset = b.FaceName().empty() ||
                       (b.m_strBarHeight.empty() && b.m_strNarrow.empty() && b.m_strRatio.empty());
    // Settings already there stay, so the next record's value does not undo them.
    if (!unset)
        return;
    b.SetFaceName(kMinchoFace);
    b.m_bCheckDigit = kind == 8 ? 0 : 1;
    b.m_bMargins = 1;
    b.m_bTextLine = 1;
    b.m_strRatio = "2.5";
    b.m_nFontSize = 100;
    b.m_bBearer = 0;
    const int type = kind - kFirstBarcode;
    const bool ean = type == barcode::kJan8 || type == barcode::kJan13 || type == barcode::kUpcA ||
                     type == barcode::kUpcE;
    b.m_strBarHeight = ean ? "2.54" : "1.27";
    b.m_strNarrow = ean ? "0.33" : "0.20";
}

// Takes over a value with its kind, loading the picture or filling the barcode part. Text and
// image values are stored in m_strValue here; for barcodes the callers store it afterwards, for
// the next comparison.
void CLbFrameParts::SetValue(const std::string &value, int kind, int force, int forPrint)
{
    // A picture for print is loaded even when the value is unchanged, because the print slot is
    // separate from the screen slot and may still be empty.
    const bool printImage = kind == kImage && forPrint;
    if (!printImage && !force && kind == m_nKind && EqualIgnoringCase(value, m_strValue))
        return;
    m_nKind = kind;
    ReleaseImageSlot(forPrint);
    switch (kind) {
    case kText:
        m_strValue = value;
        break;
    case kImage:
        m_strValue = value;
        if (RecordFileExists(value, m_strBaseFolder))
            LoadImageFile(value, forPrint);
        break;
    case kCustomerBarcode:
        m_customerBarcode.m_strData = value;
        // A new value sets the size back to 10. The texts follow from it: 10 * 0.36 / 10 gives a
        // height of 0.360 cm, and 10 * 0.6 / 10 a pitch of 0.60 mm.
        m_customerBarcode.m_dSize = 10.0;
        m_customerBarcode.UpdateBarDimensions();
        break;
    default:
        if (kind >= kFirstBarcode && kind <= kLastBarcode) {
            m_barcode.m_strData = value;
            InitBarcodeDefaults(kind);
        }
        break;
    }
}

// Returns 1 when a picture was loaded. The slot is released first, so a failure returns 0 and
// leaves it empty instead of showing the former record's picture.
int CLbFrameParts::LoadImageFile(const std::string &path, int forPrint)
{
    ReleaseImageSlot(forPrint);
    const QString file = ResolveRecordPath(path, m_strBaseFolder);
    if (file.isEmpty())
        return 0;
    if (IsMetafilePath(file)) {
        m_pMetafile = RecordMetafile(file);
        if (!m_pMetafile)
            return 0;
        m_bImageIsMetafile = 1;
        return 1;
    }
    std::shared_ptr<CDIB> image = RecordImage(file);
    if (!image)
        return 0;
    (forPrint ? m_pPrintImage : m_pScreenImage) = std::move(image);
    return 1;
}

std::string CLbFrameParts::AskValue(Dc *dc, CLbEventDefine *host, int &type, int &mode)
{
    // The early returns below rely on these defaults: no kind, the frame's present mode and no
    // role.
    type = -1;
    mode = m_nDataMode;
    m_nRole = kNoRole;
    if (!host)
        return {};
    m_dUnitsPerInch = host->GetUnitsPerInch();
    // The fallback of 254 units an inch makes a unit a tenth of a millimetre.
    if (!std::isfinite(m_dUnitsPerInch) || m_dUnitsPerInch <= 0)
        m_dUnitsPerInch = 254.0;
    m_strBaseFolder = host->GetDocumentFolder();
    // A column that no longer exists gives no value: the frame then shows
    // nothing rather than failing every drawing.
    if (m_nColumn < 0 || m_nColumn >= kMaxColumns)
        return {};
    const int32_t request[3] = {0, m_nColumn, dc && dc->IsPrinting() ? 1 : 0};
    const std::string *value = host->GetFieldValue(request, type, mode);
    m_nRole = host->GetFieldRole(m_nColumn);
    return value ? *value : std::string();
}

CSizeD CLbFrameParts::TextNaturalSize(CLbEventDefine *host, const std::string &value) const
{
    int longest = host ? host->GetFieldMaxLength(m_nColumn) : -1;
    if (longest < 0)
        longest = int(value.size());
    // A unit of length counts as half a character width, so a two-byte character takes a full one.
    // The height converts tenths of a point: 100 at 254 units an inch is 100 * 254 / 720, about
    // 35.3.
    return {longest * m_dCharWidthValue * 0.5, m_dMaxFontSize * m_dUnitsPerInch / 720.0};
}

// Sets the value and the natural size from the record. An empty value leaves the former value,
// kind and natural size in place, whereas FetchValue takes the empty value over.
void CLbFrameParts::UpdateFromRecord(Dc *dc, CLbEventDefine *host)
{
    int type = -1, mode = 0;
    const std::string value = AskValue(dc, host, type, mode);
    if (value.empty())
        return;
    if (value == m_strValue && type == m_nKind && mode == m_nDataMode) {
        m_strValue = value;
        return;
    }
    CSizeD natural;
    // A name without a file is shown as text. m_nKind then becomes kText while the host still
    // reports kImage, so the unchanged test above fails next time and the file is looked for
    // again.
    if (type == kImage && !RecordFileExists(value, m_strBaseFolder))
        type = kText;
    if (type == kImage) {
        SetValue(value, kImage, 0, 0);
        m_nKind = kImage;
        if (m_pScreenImage) {
            natural = {double(m_pScreenImage->GetWidth()), double(m_pScreenImage->GetHeight())};
            m_bImageIsMetafile = 0;
        } else if (m_pMetafile) {
            natural = {double(m_pMetafile->Width()), double(m_pMetafile->Height())};
            m_bImageIsMetafile = 1;
        } else {
            natural = TextNaturalSize(host, value);
        }
    } else if (type >= kFirstBarcode && type <= kLastBarcode) {
        m_barcode.m_nType = type - kFirstBarcode;
        SetValue(value, type, 0, 0);
        const IntSize s = m_barcode.CalcSymbolSize(dc);
        // The width gets about 30 percent extra: 400 becomes 400 + 120 = 520.
        natural = {double(s.cx + int(s.cx / 3.33)), double(s.cy)};
    } else if (type == kCustomerBarcode) {
        SetValue(value, kCustomerBarcode, 0, 0);
        const IntSize s = m_customerBarcode.CalcSymbolSize(dc);
        natural = {double(s.cx), double(s.cy)};
    } else {
        m_nKind = kText;
        m_strValue = value;
        natural = TextNaturalSize(host, value);
    }
    m_rcNatural = CRectD(0, 0, natural.cx, natural.cy);
    m_nDataMode = mode;
    m_strValue = value;
}

void CLbFrameParts::FetchValue(Dc *dc, CLbEventDefine *host)
{
    int type = -1, mode = m_nDataMode;
    std::string value = AskValue(dc, host, type, mode);
    // Codes are cut before the comparison because m_strValue holds the cut form; the full text of
    // a long code would look changed on every call.
    if (type >= kFirstBarcode && type <= kLastBarcode)
        value = HeadOfCode(value, 32);
    else if (type == kCustomerBarcode)
        value = HeadOfCode(value, 20);
    const bool printing = dc && dc->IsPrinting();
    if (value == m_strValue && type == m_nKind && !printing && mode == m_nDataMode)
        return;
    if (type == kImage) {
        SetValue(value, kImage, 0, printing ? 1 : 0);
        m_nKind = kImage;
    } else if (type >= kFirstBarcode && type <= kLastBarcode) {
        m_barcode.m_nType = type - kFirstBarcode;
        SetValue(value, type, 0, 0);
        m_nKind = type;
    } else if (type == kCustomerBarcode) {
        SetValue(value, kCustomerBarcode, 0, 0);
        m_nKind = kCustomerBarcode;
    } else {
        // m_nDataMode still holds the former mode here, so the frame is resized on the change to
        // mode 1 and not again for each record.
        if (mode == 1 && m_nDataMode != 1 && m_nRole == kPostcode)
            FitToPostcodeBoxes();
        m_nKind = kText;
        // Releasing the screen slot also drops the metafile; the print picture needs its own
        // reset.
        ReleaseImageSlot(0);
        m_pPrintImage.reset();
    }
    m_nDataMode = mode;
    m_strValue = value;
}

// --- postcode boxes ----------------------------------------------------------

std::array<CRectD, 7> CLbFrameParts::PostcodeBoxRects() const
{
    // The first three boxes are f0 wide and start f4 apart, the last four are f12 wide and start
    // f16 apart; f8 is the gap between the groups and f20 the common height.
    const auto &f = m_nPostcodeBoxes;
    const double f0 = f[0], f4 = f[1], f8 = f[2], f12 = f[3], f16 = f[4], f20 = f[5];
    std::array<CRectD, 7> r;
    for (int i = 0; i < 3; ++i)
        r[size_t(i)] = CRectD(i * f4, 0, i * f4 + f0, f20);
    // The third box's right edge plus the gap: with f0 = 50, f4 = 60 and f8 = 20 the second group
    // starts at 120 + 50 + 20 = 190.
    const double left3 = 2 * f4 + f0 + f8;
    for (int i = 0; i < 4; ++i)
        r[size_t(3 + i)] = CRectD(left3 + i * f16, 0, left3 + i * f16 + f12, f20);
    return r;
}

CSizeD CLbFrameParts::PostcodeBoxExtent() const
{
    const auto r = PostcodeBoxRects();
    return {r[6].right + 10, double(m_nPostcodeBoxes[5]) + 10};
}

void CLbFrameParts::FitToPostcodeBoxes()
{
    if (m_nPoints < 2)
        return;
    const CSizeD e = PostcodeBoxExtent();
    m_pPoints[1] = {m_pPoints[0].x + e.cx, m_pPoints[0].y + e.cy};
    RecalcGeometry();
}

bool CLbFrameParts::PostcodeFrameFits(double w, double h)
{
    // These limits follow from the ranges in RefitPostcodeBoxes plus the margin of 10. The
    // smallest width is 2*5 + 5 + 5 + 3*5 + 5 + 10 = 50, the largest 2*1000 + 500 + 500 + 3*1000 +
    // 500 + 10 = 6510; the heights are 5 + 10 and 200 + 10.
    return !(w < 50 || h < 15 || w > 6510 || h > 210);
}

void CLbFrameParts::RefitPostcodeBoxes(CSizeD oldExtent)
{
    if (m_nPoints < 2)
        return;
    const CRectD box = PointsBox();
    const double W = box.Width(), H = box.Height();
    if (!PostcodeFrameFits(W, H) || oldExtent.cx <= 10 || oldExtent.cy <= 10)
        return;
    // The margin of 10 does not scale, so it is taken off both sizes: from 260 to 510 wide gives
    // 500 / 250 = 2. The test above keeps the divisors positive.
    const double fx = (W - 10) / (oldExtent.cx - 10), fy = (H - 10) / (oldExtent.cy - 10);
    auto scaled = [](double v, double f, int lo, int hi) {
        return int32_t(std::clamp<long>(RoundHalfAway(v * f), lo, hi));
    };
    auto &f = m_nPostcodeBoxes;
    f[0] = scaled(f[0], fx, 5, 500);
    f[1] = scaled(f[1], fx, 5, 1000);
    f[2] = scaled(f[2], fx, 5, 500);
    f[3] = scaled(f[3], fx, 5, 500);
    f[4] = scaled(f[4], fx, 5, 1000);
    f[5] = scaled(f[5], fy, 5, 200);
    // Rounding and clamping can miss the frame the user drew, so the extent is worked out again
    // from the new settings and the frame is set to it.
    const CSizeD e = PostcodeBoxExtent();
    m_rcNatural = CRectD(0, 0, e.cx, e.cy);
    FitToPostcodeBoxes();
}
