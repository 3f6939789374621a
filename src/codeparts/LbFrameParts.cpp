#include "codeparts/LbFrameParts.h"
#include "foundation/Geometry.h"

#include "codeparts/BarcodeCheckSub.h"
#include "codeparts/FrameDrawing.h"
#include "codeparts/RecordPicture.h"
#include "codeparts/SymbolPartCommon.h"
#include "foundation/FieldFold.h"
#include "foundation/StringHelpers.h"
#include "image/DIB.h"
#include "image/DibDraw.h"
#include "image/WMF.h"
#include "parts/PartGeometry.h"
#include "platform/Archive.h"
#include "platform/Dc.h"
#include "platform/barcode/BarcodeDraw.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

VESK_IMPLEMENT_SERIAL(CLbFrameParts, CLbRectParts, CLbParts::kSchema)

namespace {

using geom::kPi;

// "ＭＳ 明朝" in code page 932.
const char kFrameMinchoFace[] = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";
// "ＭＳ ゴシック".
const char kGothicFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
// "の".
const char kNo[] = "\x82\xcc";

LOGFONT DefaultFrameFont()
{
    LOGFONT lf;
    lf.lfHeight = 140;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    lf.setFaceName(kFrameMinchoFace);
    return lf;
}

template <class T> T LoadLE(const uint8_t *p)
{
    T v{};
    std::memcpy(&v, p, sizeof v); // little-endian hosts only, as the archive
    return v;
}
template <class T> void StoreLE(uint8_t *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

LOGFONT LogFontFromBytes(const uint8_t *p)
{
    LOGFONT lf;
    lf.lfHeight = LoadLE<int32_t>(p);
    lf.lfWidth = LoadLE<int32_t>(p + 4);
    lf.lfEscapement = LoadLE<int32_t>(p + 8);
    lf.lfOrientation = LoadLE<int32_t>(p + 12);
    lf.lfWeight = LoadLE<int32_t>(p + 16);
    lf.lfItalic = p[20];
    lf.lfUnderline = p[21];
    lf.lfStrikeOut = p[22];
    lf.lfCharSet = p[23];
    lf.lfOutPrecision = p[24];
    lf.lfClipPrecision = p[25];
    lf.lfQuality = p[26];
    lf.lfPitchAndFamily = p[27];
    std::memcpy(lf.lfFaceName, p + 28, LF_FACESIZE);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return lf;
}

void LogFontToBytes(uint8_t *p, const LOGFONT &lf)
{
    StoreLE<int32_t>(p, lf.lfHeight);
    StoreLE<int32_t>(p + 4, lf.lfWidth);
    StoreLE<int32_t>(p + 8, lf.lfEscapement);
    StoreLE<int32_t>(p + 12, lf.lfOrientation);
    StoreLE<int32_t>(p + 16, lf.lfWeight);
    p[20] = lf.lfItalic;
    p[21] = lf.lfUnderline;
    p[22] = lf.lfStrikeOut;
    p[23] = lf.lfCharSet;
    p[24] = lf.lfOutPrecision;
    p[25] = lf.lfClipPrecision;
    p[26] = lf.lfQuality;
    p[27] = lf.lfPitchAndFamily;
    std::memcpy(p + 28, lf.lfFaceName, LF_FACESIZE);
}

bool SameFace(const LOGFONT &a, const LOGFONT &b)
{
    return a.faceName() == b.faceName();
}

// Outline colours of text frames by column number modulo 5.
constexpr COLORREF kColumnColours[5] = {0x00CBC0FF, 0x00FFFF00, 0x0000FFFF, 0x00D9FFAB, 0x00E084D5};
constexpr COLORREF kGrey = 0x009E9E9E;

bool IsBarcodeKind(int kind)
{
    return kind >= CLbFrameParts::kFirstBarcode && kind <= CLbFrameParts::kLastBarcode;
}

std::string Trimmed(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n'))
        --b;
    return s.substr(a, b - a);
}

} // namespace

// --- the text style ---------------------------------------------------------

LOGFONT FRAMETEXTSTYLE::font(size_t off) const
{
    return LogFontFromBytes(bytes.data() + off);
}

void FRAMETEXTSTYLE::setFont(size_t off, const LOGFONT &lf)
{
    LogFontToBytes(bytes.data() + off, lf);
}

FRAMETEXTSTYLE FRAMETEXTSTYLE::Defaults()
{
    FRAMETEXTSTYLE s;
    s.SetCharWidth(100);
    s.SetCharSpacing(10);
    s.SetLineSpacing(10);
    s.SetVertical(0);
    s.SetAlignment(0);
    s.SetJapaneseFont(DefaultFrameFont());
    s.SetWesternFont(DefaultFrameFont());
    s.SetTextColour(0);
    return s;
}

FRAMETEXTSTYLE FRAMETEXTSTYLE::FromOldForm(const uint8_t *b)
{
    FRAMETEXTSTYLE s;
    std::memcpy(s.data(), b, 16); // widths, spacings, direction, alignment
    std::memcpy(s.data() + fts::JapaneseFont, b + 16, 60);
    std::memcpy(s.data() + fts::WesternFont, b + 16, 60);
    std::memcpy(s.data() + fts::TextColour, b + 76, 4);
    return s;
}

// --- construction -----------------------------------------------------------

IMAGEEFFECT CLbFrameParts::DefaultImageEffect()
{
    IMAGEEFFECT e;
    std::memset(e.data(), 0, IMAGEEFFECT::kSize);
    StoreLE<uint32_t>(e.data() + 20, 0x00FFFFFF);
    StoreLE<int32_t>(e.data() + 24, -1);
    StoreLE<int32_t>(e.data() + 28, -1);
    StoreLE<int32_t>(e.data() + 32, -1);
    StoreLE<int32_t>(e.data() + 44, 100);
    StoreLE<int32_t>(e.data() + 48, 100);
    StoreLE<double>(e.data() + 88, 1.0);
    return e;
}

CLbFrameParts::CLbFrameParts() : m_strHyphenText(kNo), m_imageEffect(DefaultImageEffect())
{
    ResetTextStyle(PointsBox());
}

CLbFrameParts::CLbFrameParts(const CLbFrameParts &o)
    : CLbRectParts(o), SymbolDrawStatus(), SymbolCacheContent(), m_imageEffect(o.m_imageEffect), m_strBaseFolder(o.m_strBaseFolder)
{
    m_barcode.m_nType = o.m_barcode.m_nType;
    // Pictures are loaded again from the file the value names: the copy
    // never shares the source's picture objects.
    SetValue(o.m_strValue, o.m_nKind, 1, 0);
    m_pPrintImage.reset();
    m_nDataMode = o.m_nDataMode;
    m_nKind = o.m_nKind;
    m_nColumn = o.m_nColumn;
    m_strValue = o.m_strValue;
    m_wSavedFlips = o.m_wSavedFlips;
    m_dSavedAngle = o.m_dSavedAngle;
    m_rcNatural = o.m_rcNatural;
    m_style = o.m_style;
    m_dUnitsPerInch = o.m_dUnitsPerInch;
    m_dCharWidthValue = o.m_dCharWidthValue;
    m_dMaxFontSize = o.m_dMaxFontSize;
    m_dCharSpacingValue = o.m_dCharSpacingValue;
    m_screenLayout = o.m_screenLayout;
    m_printLayout = o.m_printLayout;
    m_bHalfToFull = o.m_bHalfToFull;
    m_nNumberFormat = o.m_nNumberFormat;
    m_bKanjiNumbers1 = o.m_bKanjiNumbers1;
    m_bKanjiNumbers2 = o.m_bKanjiNumbers2;
    m_bKeepHorizontalDigits = o.m_bKeepHorizontalDigits;
    m_bConvertHyphen = o.m_bConvertHyphen;
    m_strHyphenText = o.m_strHyphenText;
    m_nPostcodeBoxes = o.m_nPostcodeBoxes;
    m_crBoxColour = o.m_crBoxColour;
    m_nPositionOption = o.m_nPositionOption;
    m_nBarcodeSpecialCursor = o.m_nBarcodeSpecialCursor;
    m_rcFrame = o.m_rcFrame;
    m_rcRotated = o.m_rcRotated;
    m_dScreenAlignOffset = o.m_dScreenAlignOffset;
    m_dPrintAlignOffset = o.m_dPrintAlignOffset;
    m_nRole = o.m_nRole;
    m_shapeBeforePostcode = o.m_shapeBeforePostcode;
    m_columnMoves = o.m_columnMoves;

    CopyBarcodeSettings(m_barcode, o.m_barcode);

    const CLbCustomerBarParts &c = o.m_customerBarcode;
    m_customerBarcode.m_nBoxWidth = c.m_nBoxWidth;
    m_customerBarcode.m_nBoxHeight = c.m_nBoxHeight;
    m_customerBarcode.m_strData = c.m_strData;
    m_customerBarcode.m_dSize = c.m_dSize;
    m_customerBarcode.m_bNotFit = c.m_bNotFit;
    m_customerBarcode.UpdateBarDimensions();
    RecalcGeometry();
}

CLbFrameParts::~CLbFrameParts() = default;

void CLbFrameParts::CopyBarcodeSettings(CLbBarcodeParts &to, const CLbBarcodeParts &b)
{
    to.m_nBoxWidth = b.m_nBoxWidth;
    to.m_nBoxHeight = b.m_nBoxHeight;
    to.m_nType = b.m_nType;
    to.m_strData = b.m_strData;
    to.m_strBarHeight = b.m_strBarHeight;
    to.m_strNarrow = b.m_strNarrow;
    to.m_bCheckDigit = b.m_bCheckDigit;
    to.m_bMargins = b.m_bMargins;
    to.m_bTextLine = b.m_bTextLine;
    to.m_strRatio = b.m_strRatio;
    to.m_nFontSize = b.m_nFontSize;
    to.m_szFace = b.m_szFace;
    to.m_bNotFit = b.m_bNotFit;
    to.m_bBearer = b.m_bBearer;
    to.m_nSpecialCount = b.m_nSpecialCount;
    to.m_nSpecial = b.m_nSpecial;
}

FrameShownValue CLbFrameParts::ShownValue() const
{
    FrameShownValue shown;
    shown.kind = m_nKind;
    shown.dataMode = m_nDataMode;
    shown.value = m_strValue;
    shown.natural = m_rcNatural;
    shown.imageIsMetafile = m_bImageIsMetafile;
    shown.barcodeSpecialCursor = m_nBarcodeSpecialCursor;
    auto barcode = std::make_shared<CLbBarcodeParts>();
    CopyBarcodeSettings(*barcode, m_barcode);
    shown.barcode = std::move(barcode);
    shown.screenLayout = m_screenLayout;
    shown.printLayout = m_printLayout;
    shown.screenAlignOffset = m_dScreenAlignOffset;
    shown.printAlignOffset = m_dPrintAlignOffset;
    return shown;
}

void CLbFrameParts::PutShownValue(const FrameShownValue &shown)
{
    if (shown.barcode)
        CopyBarcodeSettings(m_barcode, *shown.barcode);
    m_nBarcodeSpecialCursor = shown.barcodeSpecialCursor;
    SetValue(shown.value, shown.kind, 1, 0);
    m_pPrintImage.reset();
    m_nKind = shown.kind;
    m_nDataMode = shown.dataMode;
    m_strValue = shown.value;
    m_rcNatural = shown.natural;
    m_bImageIsMetafile = shown.imageIsMetafile;
    m_screenLayout = shown.screenLayout;
    m_printLayout = shown.printLayout;
    m_dScreenAlignOffset = shown.screenAlignOffset;
    m_dPrintAlignOffset = shown.printAlignOffset;
    FreeRenderCache();
}

CLbParts *CLbFrameParts::Clone(int)
{
    return new CLbFrameParts(*this);
}

void CLbFrameParts::ResetTextStyle(const CRectD &frame)
{
    m_style = FRAMETEXTSTYLE::Defaults();
    m_dCharWidthValue = 100.0;
    m_dMaxFontSize = 140.0;
    m_dCharSpacingValue = 10.0;
    m_rcFrame = frame;
}

// --- archive form -----------------------------------------------------------

void CLbFrameParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        int32_t kind = m_nKind;
        if (kind == kImage && !m_pScreenImage && !m_bImageIsMetafile)
            kind = kStoredImageWithout;
        ar << m_nDataMode << kind << m_nColumn << m_strValue << m_wSavedFlips << m_dSavedAngle << m_dUnitsPerInch;
        ar << m_rcFrame.left << m_rcFrame.top << m_rcFrame.right << m_rcFrame.bottom;
        ar << m_rcRotated.left << m_rcRotated.top << m_rcRotated.right << m_rcRotated.bottom;
        ar << m_dCharWidthValue << m_dMaxFontSize << m_dCharSpacingValue;
        ar.Write(m_style.data(), m_style.size());
        ar << m_dScreenAlignOffset << m_bImageIsMetafile;
        ar << m_screenLayout.lineSpacing << m_screenLayout.charSpacing << m_screenLayout.fontHeight
           << m_screenLayout.charWidth;
        ar << m_bHalfToFull;
        ar << m_nNumberFormat << m_bKanjiNumbers1 << m_bKanjiNumbers2 << m_bKeepHorizontalDigits << m_bConvertHyphen;
        ar << m_strHyphenText;
        for (int32_t v : m_nPostcodeBoxes)
            ar << v;
        ar << uint32_t(m_crBoxColour) << m_nPositionOption;
        if (kind == kImage && m_pScreenImage && !m_bImageIsMetafile)
            m_pScreenImage->Serialize(ar);
        StoreImageEffect(ar, m_imageEffect);
        SerializeBarcode(ar);
        return;
    }

    const uint32_t schema = FetchSchema(ar);
    // Relative picture paths start from the folder of the file being read.
    if (!ar.fileName().isEmpty())
        m_strBaseFolder = QFileInfo(ar.fileName()).absolutePath().toStdString();
    m_pScreenImage.reset();
    m_pPrintImage.reset();
    m_pMetafile.reset();
    m_nDataMode = 0;
    if (schema >= 2)
        ar >> m_nDataMode;
    ar >> m_nKind >> m_nColumn;
    ar.ReadString(m_strValue, kMaxValueBytes);
    ar >> m_wSavedFlips >> m_dSavedAngle >> m_dUnitsPerInch;
    ar >> m_rcFrame.left >> m_rcFrame.top >> m_rcFrame.right >> m_rcFrame.bottom;
    ar >> m_rcRotated.left >> m_rcRotated.top >> m_rcRotated.right >> m_rcRotated.bottom;
    ar >> m_dCharWidthValue >> m_dMaxFontSize >> m_dCharSpacingValue;
    m_rcNatural = CRectD();
    if (schema >= 5) {
        ar.ReadExact(m_style.data(), m_style.size());
    } else {
        uint8_t old[80];
        ar.ReadExact(old, sizeof old);
        m_style = FRAMETEXTSTYLE::FromOldForm(old);
    }
    ar >> m_dScreenAlignOffset >> m_bImageIsMetafile;
    ar >> m_screenLayout.lineSpacing >> m_screenLayout.charSpacing >> m_screenLayout.fontHeight >>
        m_screenLayout.charWidth;
    m_printLayout = FrameLayout();
    m_bHalfToFull = 0;
    if (schema >= 1)
        ar >> m_bHalfToFull;
    if (schema >= 2) {
        ar >> m_nNumberFormat >> m_bKanjiNumbers1 >> m_bKanjiNumbers2 >> m_bKeepHorizontalDigits >> m_bConvertHyphen;
        ar.ReadString(m_strHyphenText, kMaxHyphenBytes);
        for (int32_t &v : m_nPostcodeBoxes)
            ar >> v;
        ClampPostcodeBoxes();
        uint32_t colour = 0;
        ar >> colour >> m_nPositionOption;
        m_crBoxColour = colour;
    } else {
        m_nNumberFormat = 0;
        m_bKanjiNumbers1 = m_bKanjiNumbers2 = m_bKeepHorizontalDigits = m_bConvertHyphen = 0;
        m_strHyphenText = kNo;
        m_nPostcodeBoxes = kDefaultPostcodeBoxes;
        m_crBoxColour = kDefaultBoxColour;
        m_nPositionOption = 0;
    }
    if (m_nKind == kImage && !m_bImageIsMetafile) {
        auto dib = std::make_shared<CDIB>();
        dib->Serialize(ar);
        if (!dib->IsEmpty())
            m_pScreenImage = std::move(dib);
    }
    if (schema >= 10) {
        ar.ReadExact(m_imageEffect.data(), IMAGEEFFECT::kSize);
    } else if (schema >= 7) {
        LoadOldImageEffect(ar, schema);
    } else {
        m_imageEffect = DefaultImageEffect();
    }
    SerializeBarcode(ar);

    // Values no editing makes are damage: they fall back to the defaults
    // rather than feed the layout arithmetic.
    if (!(m_dUnitsPerInch > 0 && m_dUnitsPerInch <= 100000))
        m_dUnitsPerInch = 254.0;
    if (!(m_dMaxFontSize >= 0 && m_dMaxFontSize <= kMaxFontTenths))
        m_dMaxFontSize = 140.0;
    if (!(m_dCharWidthValue >= 0 && m_dCharWidthValue <= 1000))
        m_dCharWidthValue = 100.0;
    if (!(m_dCharSpacingValue >= -1000 && m_dCharSpacingValue <= 1000))
        m_dCharSpacingValue = 10.0;

    if (m_nKind == kStoredImageWithout)
        m_nKind = kImage;
    if (m_nKind == kImage) {
        if (!m_bImageIsMetafile) {
            // The stored picture stays; a value naming a file that is gone
            // is forgotten.
            if (!RecordFileExists(m_strValue, m_strBaseFolder))
                m_strValue.clear();
        } else if (RecordFileExists(m_strValue, m_strBaseFolder)) {
            LoadImageFile(m_strValue, 0);
        } else {
            m_bImageIsMetafile = 0;
        }
    }
}

void CLbFrameParts::ClampPostcodeBoxes()
{
    auto &f = m_nPostcodeBoxes;
    f[0] = std::clamp(f[0], 5, 500);
    f[1] = std::clamp(f[1], 5, 1000);
    f[2] = std::clamp(f[2], 5, 500);
    f[3] = std::clamp(f[3], 5, 500);
    f[4] = std::clamp(f[4], 5, 1000);
    f[5] = std::clamp(f[5], 5, 200);
}

void CLbFrameParts::LoadOldImageEffect(Archive &ar, uint32_t schema)
{
    const size_t n = schema >= 8 ? 176 : 112;
    uint8_t old[176];
    ar.ReadExact(old, n);
    m_imageEffect = DefaultImageEffect();
    const size_t taken = std::min<size_t>(n, 172);
    for (size_t i = 0; i < taken; ++i) {
        if ((i >= 84 && i < 88) || (i >= 92 && i < 96))
            continue;
        m_imageEffect.data()[i] = old[i];
    }
}

void CLbFrameParts::SerializeBarcode(Archive &ar)
{
    CLbBarcodeParts &b = m_barcode;
    if (ar.IsStoring()) {
        ar << b.m_nBoxWidth << b.m_nBoxHeight << b.m_nType;
        ar << b.m_strData << b.m_strBarHeight << b.m_strNarrow;
        ar << b.m_bCheckDigit << b.m_bMargins << b.m_bTextLine << b.m_strRatio;
        ar << b.m_nFontSize << b.m_bNotFit << b.m_bBearer << m_nBarcodeSpecialCursor;
        ar.Write(b.m_szFace.data(), b.m_szFace.size());
        if (b.m_nType == barcode::kCode128) {
            ar << b.m_nSpecialCount;
            for (int32_t v : b.m_nSpecial)
                ar << v;
        }
        return;
    }
    ar >> b.m_nBoxWidth >> b.m_nBoxHeight >> b.m_nType;
    ar >> b.m_strData >> b.m_strBarHeight >> b.m_strNarrow;
    ar >> b.m_bCheckDigit >> b.m_bMargins >> b.m_bTextLine >> b.m_strRatio;
    ar >> b.m_nFontSize >> b.m_bNotFit;
    b.m_bBearer = 0;
    if (ar.fileVersion() > 1024)
        ar >> b.m_bBearer;
    ar >> m_nBarcodeSpecialCursor;
    ar.ReadExact(b.m_szFace.data(), b.m_szFace.size());
    b.m_szFace.back() = 0;
    if (b.m_nType == barcode::kNw7)
        b.m_bCheckDigit = 0;
    b.m_nSpecialCount = 0;
    b.m_nSpecial.fill(0);
    if (b.m_nType == barcode::kCode128) {
        ar >> b.m_nSpecialCount;
        if (b.m_nSpecialCount < 0 || b.m_nSpecialCount > CLbBarcodeParts::kMaxSpecialCodes)
            throw ArchiveException(ArchiveException::BadCount, "frame barcode special code count out of range");
        for (int32_t &v : b.m_nSpecial)
            ar >> v;
    }
}

// --- geometry ---------------------------------------------------------------

bool CLbFrameParts::ShowsPostcode(CLbEventDefine *host)
{
    return host && m_nKind == kText && m_nDataMode == 1 && host->GetFieldRole(m_nColumn) == kPostcode;
}

void CLbFrameParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    const CSizeD before = PostcodeBoxExtent();
    CLbRectParts::Scale(host, sx, sy, centre);
    if (ShowsPostcode(host))
        RefitPostcodeBoxes(before);
}

void CLbFrameParts::MoveHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    const CSizeD before = PostcodeBoxExtent();
    CLbRectParts::MoveHandle(host, index, dx, dy);
    if (ShowsPostcode(host))
        RefitPostcodeBoxes(before);
}

void CLbFrameParts::SetSize(CLbEventDefine *host, double width, double height, CPointD pivot)
{
    const CSizeD before = PostcodeBoxExtent();
    CLbRectParts::SetSize(host, width, height, pivot);
    if (ShowsPostcode(host))
        RefitPostcodeBoxes(before);
}

int CLbFrameParts::Move(double dx, double dy)
{
    if (m_bLock)
        return 0;
    return CLbRectParts::Move(dx, dy);
}

void CLbFrameParts::Rotate(double degrees, const CPointD *pivot)
{
    if (m_bLock)
        return;
    RotateMirroredContent(degrees, pivot);
    m_dSavedAngle = m_dAngle;
    m_wSavedFlips = m_wFlip;
}

void CLbFrameParts::SetAngle(double degrees)
{
    if (m_bLock)
        return;
    CLbRectParts::SetAngle(degrees);
}

void CLbFrameParts::MakeSquare()
{
    if (m_bLock || !m_pMetafile || m_nPoints < 2)
        return;
    const double mw = m_pMetafile->Width(), mh = m_pMetafile->Height();
    if (mw <= 0 || mh <= 0)
        return;
    const CRectD box = PointsBox();
    double w = box.Width(), h = box.Height();
    if (w / h > mw / mh)
        w = h * mw / mh;
    else
        h = w * mh / mw;
    m_pPoints[1] = {m_pPoints[0].x + std::max(1.0, w), m_pPoints[0].y + std::max(1.0, h)};
    RecalcGeometry();
}

void CLbFrameParts::FitToContent(double *maxSize, Dc *)
{
    if (m_nPoints < 2)
        return;
    double w = 340, h = 190;
    if (m_nKind == kText) {
        if (m_nDataMode == 1 && m_nRole == kPostcode) {
            const CSizeD e = PostcodeBoxExtent();
            m_rcNatural = CRectD(0, 0, e.cx, e.cy);
        } else {
            h = m_dMaxFontSize * m_dUnitsPerInch / 720.0;
        }
    }
    if (m_rcNatural.left != 0 || m_rcNatural.top != 0 || m_rcNatural.right != 0 || m_rcNatural.bottom != 0) {
        w = m_rcNatural.Width();
        h = m_rcNatural.Height();
    }
    if (maxSize) {
        const double mw = maxSize[0], mh = maxSize[1];
        const bool text = m_nKind == kText;
        if (w > mw && w > 0) {
            if (!text)
                h = h * mw / w;
            w = mw;
        }
        if (h > mh && h > 0) {
            if (!text) {
                w = w * mh / h;
                h = mh;
            } else {
                w = mw;
            }
        }
    }
    // A content never reaches beyond the workspace.
    w = std::clamp(std::isfinite(w) ? w : 10.0, 10.0, kMaxStoredCoord);
    h = std::clamp(std::isfinite(h) ? h : 10.0, 10.0, kMaxStoredCoord);
    m_pPoints[1] = {m_pPoints[0].x + w, m_pPoints[0].y + h};
    RecalcGeometry();
    ResetTextStyle(PointsBox());
}

// --- font properties --------------------------------------------------------

bool CLbFrameParts::GetProperty(unsigned id, void *out, int *extra)
{
    const LOGFONT jp = m_style.JapaneseFont(), we = m_style.WesternFont();
    switch (id) {
    case 1:
    case 15: {
        if (!out)
            return true;
        auto *list = static_cast<std::vector<std::string> *>(out);
        list->push_back(id == 1 ? jp.faceName() : we.faceName());
        if (IsBarcodeKind(m_nKind))
            m_barcode.GetProperty(CLbBarcodeParts::kFontNamesRequest, out, extra);
        return true;
    }
    case 2:
        if (out)
            *static_cast<double *>(out) = m_dMaxFontSize / 10.0;
        return true;
    case 3: {
        if (out) {
            auto *v = static_cast<int32_t *>(out);
            v[0] = jp.lfWeight >= FW_BOLD;
            v[1] = jp.lfItalic != 0;
            v[2] = jp.lfUnderline != 0;
            v[3] = 0;
            v[4] = we.lfWeight >= FW_BOLD;
            v[5] = we.lfItalic != 0;
        }
        if (extra)
            *extra = SameFace(jp, we) ? 1 : 0;
        return true;
    }
    case 4:
        if (out)
            *static_cast<int32_t *>(out) = int32_t(m_style.TextColour());
        return true;
    case 5:
        if (out)
            *static_cast<int32_t *>(out) = m_style.Alignment();
        return true;
    case 6:
        if (out)
            *static_cast<int32_t *>(out) = m_style.Vertical();
        return true;
    default:
        return false;
    }
}

bool CLbFrameParts::SetProperty(unsigned id, const void *in, int *extra)
{
    if (id == 1) {
        LOGFONT jp = m_style.JapaneseFont(), we = m_style.WesternFont();
        if (IsBarcodeKind(m_nKind))
            return m_barcode.SetProperty(CLbBarcodeParts::kFontNamesRequest, in, extra);
        if (jp.faceName().empty() || we.faceName().empty())
            return false;
        if (extra && *extra)
            return true;
        if (!in)
            return false;
        const auto &pairs = *static_cast<const CLbBarcodeParts::FaceReplacements *>(in);
        for (const auto &[from, to] : pairs)
            if (from == jp.faceName()) {
                jp.setFaceName(to);
                break;
            }
        for (const auto &[from, to] : pairs)
            if (from == we.faceName()) {
                we.setFaceName(to);
                break;
            }
        m_style.SetJapaneseFont(jp);
        m_style.SetWesternFont(we);
        return true;
    }
    if (id == 15 || id == 16)
        return false;
    return SetToolProperty(id, in, extra);
}

bool CLbFrameParts::SetToolProperty(unsigned id, const void *in, int *extra)
{
    LOGFONT jp = m_style.JapaneseFont(), we = m_style.WesternFont();
    const bool same = SameFace(jp, we);
    switch (id) {
    case 1: {
        if (!in)
            return false;
        const auto &face = *static_cast<const std::string *>(in);
        jp.setFaceName(face);
        if (same)
            we.setFaceName(face);
        break;
    }
    case 15:
        if (!in)
            return false;
        we.setFaceName(*static_cast<const std::string *>(in));
        break;
    case 2: {
        if (!in)
            return false;
        const int32_t tenths = *static_cast<const int32_t *>(in);
        m_dMaxFontSize = tenths;
        jp.lfHeight = tenths;
        break;
    }
    case 3: {
        if (!in)
            return false;
        const auto *v = static_cast<const int32_t *>(in);
        const int flags = extra ? *extra : 0x3F;
        if (flags & 1)
            jp.lfWeight = v[0] ? FW_BOLD : FW_NORMAL;
        if (flags & 2)
            jp.lfItalic = v[1] ? 1 : 0;
        if (flags & 4)
            jp.lfUnderline = v[2] ? 1 : 0;
        if (same) {
            if (flags & 1)
                we.lfWeight = jp.lfWeight;
            if (flags & 2)
                we.lfItalic = jp.lfItalic;
        } else {
            if (flags & 16)
                we.lfWeight = v[4] ? FW_BOLD : FW_NORMAL;
            if (flags & 32)
                we.lfItalic = v[5] ? 1 : 0;
        }
        break;
    }
    case 4:
        if (!in)
            return false;
        m_style.SetTextColour(COLORREF(*static_cast<const int32_t *>(in)));
        return true;
    case 5:
        if (!in)
            return false;
        m_style.SetAlignment(uint16_t(std::clamp(*static_cast<const int32_t *>(in), 0, 3)));
        return true;
    case 6:
        if (!in)
            return false;
        m_style.SetVertical(*static_cast<const int32_t *>(in) ? 1 : 0);
        return true;
    case 16:
        if (same)
            return true;
        if (jp.faceName().empty())
            jp.setFaceName(we.faceName());
        else
            we.setFaceName(jp.faceName());
        we.lfWeight = jp.lfWeight;
        we.lfItalic = jp.lfItalic;
        break;
    default:
        return false;
    }
    m_style.SetJapaneseFont(jp);
    m_style.SetWesternFont(we);
    return true;
}

// --- render cache -----------------------------------------------------------

CStockParamParts *CLbFrameParts::CreateStockParam()
{
    return new CStockParamFrameParts;
}

std::string CLbFrameParts::CacheContent() const
{
    // Everything the drawing reads: the record's value and its kind first,
    // so that a label never shows the rendering of another record.
    std::string s;
    auto add = [&s](const void *p, size_t n) { s.append(static_cast<const char *>(p), n); };
    auto addString = [&](const std::string &v) {
        const uint64_t n = v.size();
        add(&n, sizeof n);
        s += v;
    };
    addString(m_strValue);
    add(&m_nKind, sizeof m_nKind);
    add(&m_nDataMode, sizeof m_nDataMode);
    add(&m_nColumn, sizeof m_nColumn);
    add(&m_nRole, sizeof m_nRole);
    addString(m_strHostState);
    add(m_style.data(), m_style.size());
    for (double d : {m_dUnitsPerInch, m_dCharWidthValue, m_dMaxFontSize, m_dCharSpacingValue})
        add(&d, sizeof d);
    for (int32_t v : {m_bHalfToFull, m_nNumberFormat, m_bKanjiNumbers1, m_bKanjiNumbers2, m_bKeepHorizontalDigits,
                      m_bConvertHyphen, m_bImageIsMetafile})
        add(&v, sizeof v);
    addString(m_strHyphenText);
    add(m_nPostcodeBoxes.data(), sizeof(int32_t) * m_nPostcodeBoxes.size());
    add(&m_crBoxColour, sizeof m_crBoxColour);
    add(m_imageEffect.data(), 200); // the fields a frame's picture uses
    // Pictures by version: a picture read again can land where the old one was.
    const uint64_t pictures[3] = {m_pScreenImage ? m_pScreenImage->GetVersion() : 0,
                                  m_pPrintImage ? m_pPrintImage->GetVersion() : 0,
                                  m_pMetafile ? m_pMetafile->GetVersion() : 0};
    add(pictures, sizeof pictures);
    if (IsBarcodeKind(m_nKind))
        addString(m_barcode.CacheContent());
    if (m_nKind == kCustomerBarcode)
        addString(m_customerBarcode.CacheContent());
    return s;
}

void CLbFrameParts::DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc || !options)
        return;
    const int32_t state[4] = {options->m_bNoFrames, options->m_nBlockFrameView, options->m_nWord9,
                              dc->IsPrinting() ? 1 : 0};
    m_strHostState.assign(reinterpret_cast<const char *>(state), sizeof state);
    FetchValue(dc, options);
}

// --- drawing ----------------------------------------------------------------

void CLbFrameParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    CLbEventDefine *host = options;
    if (host && host->m_bNoRenderCache && (dc->IsPrinting() || host->m_bNoFrames))
        return;
    m_rcFrame = PointsBox();
    m_bLastDrawOk = 1;
    if (!host) {
        m_strValue.clear();
        DrawFrameOutline(dc, nullptr);
        m_wSavedFlips = m_wFlip;
        return;
    }
    m_dSavedAngle = m_dAngle;
    if ((m_wFlip & 3) == 3) {
        m_dAngle = NormalizeDegrees(m_dAngle - 180.0);
        RecalcGeometry();
    }
    struct AngleBack {
        CLbFrameParts *self;
        ~AngleBack()
        {
            if (self->m_dAngle != self->m_dSavedAngle) {
                self->m_dAngle = self->m_dSavedAngle;
                self->RecalcGeometry();
            }
        }
    } angleBack{this};

    FetchValue(dc, host);
    bool codeShown = true;
    switch (m_nKind) {
    case kText:
        if (m_nDataMode == 1)
            DrawByRole(dc, host);
        else
            DrawPlainText(dc, 1);
        break;
    case kImage:
        DrawImage(dc);
        break;
    case kCustomerBarcode:
        codeShown = DrawCustomerBarcodeValue(dc);
        break;
    default:
        if (IsBarcodeKind(m_nKind))
            codeShown = DrawBarcodeValue(dc);
        break;
    }
    // A label whose code printed as its digits is told like any code that
    // could not be made.
    m_bLastDrawOk = codeShown ? 1 : 0;
    DrawFrameOutline(dc, host);
    // A value that should print as a code and cannot (too little room, not
    // a code of its kind) prints as text: the layout shows it crossed out,
    // as any code that cannot be drawn, over the frame's own marks.
    if (!codeShown && !dc->IsPrinting() && !(host && host->m_bNoFrames)) {
        CPointD c[4];
        GetBoundPolygon(c, 0);
        DrawCrossedPolygon(dc, c);
    }
    m_wSavedFlips = m_wFlip;
}

void CLbFrameParts::DrawImage(Dc *dc)
{
    if (!RecordFileExists(m_strValue, m_strBaseFolder)) {
        DrawPlainText(dc, 0);
        return;
    }
    const bool printing = dc->IsPrinting();
    CDIB *image = printing ? m_pPrintImage.get() : m_pScreenImage.get();
    if (image && !m_bImageIsMetafile && image->GetWidth() > 0 && image->GetHeight() > 0) {
        IMAGEEFFECT effect = m_imageEffect;
        const double w = image->GetWidth(), h = image->GetHeight();
        const CRectD frame = m_rcFrame;
        const double scale = std::min(frame.Width() / w, frame.Height() / h);
        const CPointD c = frame.CenterPoint();
        CRectD r(c.x - w * scale / 2, c.y - h * scale / 2, c.x + w * scale / 2, c.y + h * scale / 2);
        const int32_t pasteType = LoadLE<int32_t>(effect.data() + 168);
        if (pasteType >= 0 && pasteType <= 3) {
            const IntRect fi = frame.ToCRect();
            const double W = fi.Width(), H = fi.Height();
            const double cx = (fi.left + fi.right) / 2.0, cy = (fi.top + fi.bottom) / 2.0;
            const double a = w / h;
            double rw = W, rh = H;
            switch (pasteType) {
            case 0:
                rh = H;
                rw = H * a;
                break;
            case 1:
                rw = W;
                rh = W / a;
                break;
            case 2:
                if (H > 0 && W / H <= a) {
                    rh = H;
                    rw = H * a;
                } else {
                    rw = W;
                    rh = W / a;
                }
                break;
            default:
                break;
            }
            r = CRectD(cx - rw / 2, cy - rh / 2, cx + rw / 2, cy + rh / 2);
            StoreLE<uint16_t>(effect.data() + 40, 5);
            StoreLE<int32_t>(effect.data() + 44, rw > 0 ? int32_t(std::clamp(W / rw * 100.0, 0.0, 1e6)) : 100);
            StoreLE<int32_t>(effect.data() + 48, rh > 0 ? int32_t(std::clamp(H / rh * 100.0, 0.0, 1e6)) : 100);
        }
        if (printing)
            m_strValue.clear();
        const IntRect dest = r.ToCRect();
        image->DrawWithEffect(*dc, false, &effect, m_wFlip & 3, false, false, printing, 0, dest, m_dSavedAngle);
        if (effect.BorderOn())
            DrawImageBorder(*dc, effect, m_wFlip & 3, dest, m_dSavedAngle);
        return;
    }
    if (m_bImageIsMetafile && m_pMetafile) {
        const double mw = m_pMetafile->Width(), mh = m_pMetafile->Height();
        if (mw > 0 && mh > 0) {
            const CRectD frame = m_rcFrame;
            const double scale = std::min(frame.Width() / mw, frame.Height() / mh);
            const CPointD c = frame.CenterPoint();
            CRectD r(c.x - mw * scale / 2, c.y - mh * scale / 2, c.x + mw * scale / 2, c.y + mh * scale / 2);
            if (m_dSavedAngle != 0)
                FitRectForRotation(m_dSavedAngle * kPi / 180.0, r.left, r.top, r.right, r.bottom, r);
            m_pMetafile->Play(*dc, r.ToCRect());
            return;
        }
    }
    DrawPlainText(dc, 0);
}

CLbFrameParts::CodeFit CLbFrameParts::FitShownCode(Dc *dc, bool measure)
{
    CodeFit fit;
    if (m_nKind == kCustomerBarcode) {
        const std::string v = Trimmed(FoldFieldText(m_strValue, FieldAlphabet::Ascii));
        CBarcodeCheckSub check;
        fit.isCode =
            v.size() >= 7 && std::all_of(v.begin(), v.begin() + 7, [](char c) { return c >= '0' && c <= '9'; });
        if (fit.isCode && v.size() > 7)
            fit.isCode = check.IsCustomerCode(v.c_str() + 7) != 0;
        m_customerBarcode.m_strData = v;
        if (!fit.isCode || !measure)
            return fit;
        const CRectD box = PointsBox();
        m_customerBarcode.FitCustomerToBox(dc, {TruncCoord(box.Width()), TruncCoord(box.Height())});
        fit.fits = !m_customerBarcode.m_bNotFit;
        fit.module = ParseDecimal(m_customerBarcode.m_strBarPitch);
        return fit;
    }
    if (!IsBarcodeKind(m_nKind) || m_strValue.empty())
        return fit;
    const int type = m_nKind - kFirstBarcode;
    // A cell typed with the input method on holds the code in full width
    // ("４９０１２３４５６７８９"); the symbol encodes the code it stands
    // for, and the cell keeps what was typed.
    const std::string code = FoldFieldText(m_strValue, FieldAlphabet::Ascii);
    std::string v = (type == barcode::kCode39 || type == barcode::kCode128) ? code : Trimmed(code);
    CBarcodeCheckSub check;
    bool ok = false;
    const size_t n = v.size();
    switch (type) {
    case barcode::kJan8:
        ok = (n == 7 || n == 8) && check.IsNumeric(v.substr(0, 7));
        v = v.substr(0, 7);
        break;
    case barcode::kJan13:
        ok = (n == 12 || n == 13) && check.IsNumeric(v.substr(0, 12));
        v = v.substr(0, 12);
        break;
    case barcode::kCode39:
        ok = n <= 32 && check.IsCode39(v);
        break;
    case barcode::kCode128:
        ok = n <= 32 && check.IsCode128(v, m_barcode.m_nSpecialCount);
        break;
    case barcode::kUpcA:
        ok = (n == 11 || n == 12) && check.IsNumeric(v.substr(0, 11));
        v = v.substr(0, 11);
        break;
    case barcode::kUpcE:
        ok = (n == 6 || n == 7) && check.IsNumeric(v.substr(0, 6));
        v = v.substr(0, 6);
        break;
    case barcode::kNw7:
        ok = n <= 32 && check.IsNW7(v, 0);
        break;
    case barcode::kItf:
        ok = n <= 32 && check.IsNumeric(v);
        break;
    default:
        break;
    }
    fit.isCode = ok && !v.empty();
    if (!fit.isCode || !measure)
        return fit;
    m_barcode.m_nType = type;
    m_barcode.m_strData = v;
    // A frame read from a file with the value it shows never went through
    // SetValue: it may still lack its barcode settings.
    InitBarcodeDefaults(m_nKind);
    const CRectD box = PointsBox();
    m_barcode.FitToBox(dc, {TruncCoord(box.Width()), TruncCoord(box.Height())});
    fit.fits = !m_barcode.m_bNotFit;
    fit.module = ParseDecimal(m_barcode.m_strNarrow);
    return fit;
}

bool CLbFrameParts::DrawBarcodeValue(Dc *dc)
{
    if (m_strValue.empty())
        return true;
    if (!FitShownCode(dc).fits) {
        DrawPlainText(dc, 0);
        return false;
    }
    const CRectD box = PointsBox();
    const BARCODEPARAM p = m_barcode.MakeParam();
    const barcode::Result r =
        barcode::DrawBarcode(dc, PrintsDirect(dc) ? 1 : 0, &p, TruncCoord(box.left), TruncCoord(box.top),
                             m_wFlip & FLIP_HORIZONTAL, m_wFlip & FLIP_VERTICAL, int(m_dSavedAngle * 10.0));
    if (r != barcode::kOk) {
        DrawPlainText(dc, 0);
        return false;
    }
    return true;
}

bool CLbFrameParts::DrawCustomerBarcodeValue(Dc *dc)
{
    const CodeFit fit = FitShownCode(dc);
    if (!fit.fits) {
        const bool empty = m_customerBarcode.m_strData.empty();
        if (!empty)
            DrawPlainText(dc, 0);
        return empty;
    }
    const CRectD box = PointsBox();
    const IntSize symbol = m_customerBarcode.CalcSymbolSize(dc);
    // At the frame's corner where the whole symbol fits; centred along a
    // side that holds only the bars, so that they stay inside the frame.
    CPointD origin = CustomerSymbolOrigin(box, symbol);
    if (m_dSavedAngle != 0) {
        CPointD c(origin.x + symbol.cx / 2.0, origin.y + symbol.cy / 2.0);
        const CPointD centre = box.CenterPoint();
        RotatePoint(m_dSavedAngle * kPi / 180.0, centre.x, centre.y, c);
        origin = {c.x - symbol.cx / 2.0, c.y - symbol.cy / 2.0};
    }
    const BARCODEPARAM p = m_customerBarcode.MakeParam();
    const barcode::Result r =
        barcode::DrawBarcode(dc, PrintsDirect(dc) ? 1 : 0, &p, TruncCoord(origin.x), TruncCoord(origin.y),
                             m_wFlip & FLIP_HORIZONTAL, m_wFlip & FLIP_VERTICAL, int(m_dSavedAngle * 10.0));
    if (r != barcode::kOk) {
        DrawPlainText(dc, 0);
        return false;
    }
    return true;
}

void CLbFrameParts::DrawFrameOutline(Dc *dc, CLbEventDefine *host)
{
    if (dc->IsPrinting())
        return;
    if (host && (host->m_bNoFrames || host->m_nBlockFrameView == 0))
        return;
    const bool text = m_nKind == kText;
    const COLORREF colour = text ? kColumnColours[((m_nColumn % 5) + 5) % 5] : kGrey;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    IntPoint pts[5];
    for (int i = 0; i < 4; ++i)
        pts[i] = TruncPoint(c[i]);
    pts[4] = pts[0];
    const int saved = dc->SaveDC();
    dc->SelectPen(Pen::Geometric(PS_SOLID, text ? 3 : 1, colour));
    dc->SelectBrush(Brush::Null());
    dc->Polyline(pts, 5);
    // Frame-outline-only display (host word 9).
    if (!(host && host->m_nWord9 == 1)) {
        dc->SelectPen(Pen::Geometric(PS_SOLID, 1, kGrey));
        dc->MoveTo(pts[0].x, pts[0].y);
        dc->LineTo(pts[2].x, pts[2].y);
        dc->MoveTo(pts[1].x, pts[1].y);
        dc->LineTo(pts[3].x, pts[3].y);
        if (m_nColumn >= 0) {
            std::string name;
            GetColumnName(m_nColumn + 1, name);
            const CRectD box = BoxOf(4, c);
            const double side = std::min(box.Width(), box.Height());
            LOGFONT lf;
            lf.lfHeight = -std::max(1, int(std::lround(side / 2)));
            lf.lfCharSet = SHIFTJIS_CHARSET;
            lf.setFaceName(kGothicFace);
            const Font font = Font::create(lf);
            if (!font.isNull()) {
                const IntSize ext = font.GetTextExtent(name);
                FrameTransform ft(*dc, *this, false);
                const CRectD f = PointsBox();
                dc->SelectFont(font);
                dc->SetBkMode(TRANSPARENT);
                dc->SetTextColor(kGrey);
                dc->SetTextAlign(TA_TOP | TA_LEFT);
                dc->TextOut(TruncCoord((f.Width() - ext.cx) / 2), TruncCoord((f.Height() - ext.cy) / 2), name);
            }
        }
    }
    dc->RestoreDC(saved);
}
