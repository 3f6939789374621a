#include "props_parts/MergeFrameSheets.h"
#include "foundation/ClampedInt.h"
#include "foundation/widgets/ShownNumber.h"
#include "sheets/dialogs/DialogSupport.h"
#include "props_parts/Utf8Caption.h"

#include "codeparts/LbFrameParts.h"
#include "document/VeskDoc.h"
#include "parts/PartGeometry.h"
#include "platform/ui/PropertySheet.h"
#include "props_image/DibHarituke.h"
#include "props_image/DibStyle.h"
#include "props_parts/BarcodePage.h"
#include "props_parts/CodePartSheets.h"
#include "props_parts/FrameAttr.h"
#include "props_parts/FramePage.h"
#include "props_parts/FrameZip.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/VeskView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::string FaceOf(const LOGFONT &lf)
{
    return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
}

void SetFace(LOGFONT &lf, const std::string &face)
{
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, face.data(), std::min(face.size(), sizeof lf.lfFaceName - 1));
}

// The host counts roles postcode, name, address 1, address 2 from 1; the
// pages count name, address 1, address 2, postcode.
int PageRole(const CLbFrameParts &frame)
{
    if (frame.m_nDataMode == 0 || frame.m_nKind != CLbFrameParts::kText)
        return CFramePage::kOther;
    switch (frame.LastRole()) {
    case CLbFrameParts::kPostcode: return CFramePage::kPostcode;
    case CLbFrameParts::kName: return CFramePage::kName;
    case CLbFrameParts::kAddress1: return CFramePage::kAddress1;
    case CLbFrameParts::kAddress2: return CFramePage::kAddress2;
    default: return CFramePage::kOther;
    }
}

QString Caption(int kind)
{
    QString c = U("流し込み");
    if (kind == CLbFrameParts::kText)
        return c + U(" [文字]");
    if (kind == CLbFrameParts::kImage)
        return c + U(" [ｲﾒｰｼﾞ]");
    if (kind == CLbFrameParts::kCustomerBarcode)
        return c + U(" [ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ]");
    return c + U(" [ﾊﾞｰｺｰﾄﾞ]");
}

std::vector<std::string> Titles(CVeskView &view)
{
    CVeskDoc *doc = view.GetDocument();
    return doc ? doc->ColumnTitles : std::vector<std::string>();
}

class FramePages : public PartSheetPages
{
public:
    explicit FramePages(PartSheetContext &c)
        : m_view(c.view), m_frame(static_cast<CLbFrameParts &>(c.part)), m_text(m_frame.m_nKind == CLbFrameParts::kText),
          m_position(c.position), m_shownX(c.position.m_strX), m_shownY(c.position.m_strY), m_page(Titles(c.view), m_text),
          m_bar(false), m_imageData(c.palette), m_imageBorder(m_imageData)
    {
        const CLbFrameParts &f = m_frame;
        c.position.m_bSizeEditable = f.m_nDataMode == 0;
        m_page.m_nColumn = f.m_nColumn;
        m_page.m_pPalette = &c.palette;
        m_zip.m_pPalette = &c.palette;
        if (m_text) {
            const int role = PageRole(f);
            const LOGFONT jp = f.m_style.JapaneseFont();
            LOGFONT west = f.m_style.WesternFont();
            if (role != CFramePage::kOther)
                west = jp;
            m_page.m_nRole = role;
            m_page.m_strFace = FaceOf(jp);
            m_page.m_bBold = jp.lfWeight == 700;
            m_page.m_bItalic = jp.lfItalic != 0;
            m_page.m_bUnderline = jp.lfUnderline != 0;
            m_page.m_strWesternFace = FaceOf(west);
            m_page.m_bWesternBold = west.lfWeight == 700;
            m_page.m_bWesternItalic = west.lfItalic != 0;
            m_page.m_nMaxSize = std::abs(ClampedTrunc(f.m_dMaxFontSize) / 10);
            m_page.m_strWidth = QString::asprintf("%d", ClampedTrunc(f.m_dCharWidthValue));
            m_page.m_strSpacing = QString::asprintf("%d", ClampedTrunc(f.m_dCharSpacingValue));
            m_shownMaxSize = QString::number(m_page.m_nMaxSize);
            m_shownWidth = m_page.m_strWidth;
            m_shownSpacing = m_page.m_strSpacing;
            if (f.m_dUnitsPerInch > 0)
                m_page.m_strCurrentSize = QString::asprintf(
                    "%d", ClampedTrunc(f.m_screenLayout.fontHeight * 720 / f.m_dUnitsPerInch / 10));
            m_page.m_nDirection = f.m_style.Vertical() ? 1 : 0;
            m_page.m_nAlign = f.m_style.Alignment();
            m_page.m_color = f.m_style.TextColour();
            m_fontsShown = FontsChosen();
            m_fontsShown.size = m_shownMaxSize;
            m_attr.m_nRole = role;
            m_attr.m_bHalfToFull = f.m_bHalfToFull;
            m_attr.m_nFormat = f.m_nNumberFormat;
            m_attr.m_bKanji = f.m_bKanjiNumbers1;
            m_attr.m_bNotHorizontal = f.m_bKeepHorizontalDigits;
            m_attr.m_bConvertDash = f.m_bConvertHyphen;
            m_attr.m_strJoiner = f.m_strHyphenText;
            m_zip.m_nRole = role;
            std::copy(f.m_nPostcodeBoxes.begin(), f.m_nPostcodeBoxes.end(), m_zip.m_values.begin());
            m_zip.m_color = f.m_crBoxColour;
        } else if (f.m_nKind >= CLbFrameParts::kFirstBarcode && f.m_nKind <= CLbFrameParts::kLastBarcode) {
            FillBarcodePage(m_bar, f.m_barcode);
            m_bar.m_bMergeMode = true;
        } else if (f.m_nKind == CLbFrameParts::kImage) {
            // The border and the fit of each record's picture.
            m_imageBorder.SetCaption(U("イメージの枠"));
            m_imageData.effect = f.m_imageEffect;
            m_paste.m_pRecord = &m_imageData.effect;
            m_paste.m_nPasteType = std::clamp(int(f.m_imageEffect.Reserved(kPasteTypeWord)), 0, 3);
            CRectD r;
            if (m_frame.GetPointCount() > 0)
                GetBoundingRectD(int(m_frame.GetPointCount()), m_frame.PointArray(), r);
            m_paste.m_frameSize = QSize(int(r.right - r.left), int(r.bottom - r.top));
        }
    }
    void AddPages(ui::PropertySheet &sheet) override
    {
        sheet.setWindowTitle(Caption(m_frame.m_nKind));
        sheet.AddPage(&m_page);
        if (m_text) {
            sheet.AddPage(&m_attr);
            if (m_frame.m_nDataMode != 0)
                sheet.AddPage(&m_zip);
        } else if (IsBarcode()) {
            sheet.AddPage(&m_bar);
        } else if (m_frame.m_nKind == CLbFrameParts::kImage && !m_frame.m_bImageIsMetafile) {
            // A metafile has no pixels to border or fit.
            sheet.AddPage(&m_imageBorder);
            sheet.AddPage(&m_paste);
        }
    }
    void Store(CLbParts &) override
    {
        CLbFrameParts &f = m_frame;
        const auto boxesWas = f.m_nPostcodeBoxes;
        const bool fontsChanged = m_text && m_page.IsInitialized() && FontsChosen() != m_fontsShown;
        if (m_text && m_page.IsInitialized()) {
            LOGFONT jp = f.m_style.JapaneseFont(), west = f.m_style.WesternFont();
            jp.lfWeight = m_page.m_bBold ? 700 : 400;
            jp.lfItalic = m_page.m_bItalic;
            jp.lfUnderline = m_page.m_bUnderline;
            SetFace(jp, m_page.m_strFace);
            west.lfWeight = m_page.m_bWesternBold ? 700 : 400;
            west.lfItalic = m_page.m_bWesternItalic;
            SetFace(west, m_page.m_strWesternFace);
            f.m_style.SetJapaneseFont(jp);
            f.m_style.SetWesternFont(west);
            // The page shows whole numbers: a size of 10.5 points (the font
            // bar gives such) stays while its "10" is untouched.
            auto kept = [](const QString &text, const QString &shown, double value, double unit) {
                return *KeptOrTyped(text, shown, value,
                                    [unit](const QString &t) { return std::optional(sheetdlg::fieldInteger(t) * unit); });
            };
            f.m_dMaxFontSize = kept(m_page.m_strMaxSize, m_shownMaxSize, f.m_dMaxFontSize, 10.0);
            f.m_dCharWidthValue = kept(m_page.m_strWidth, m_shownWidth, f.m_dCharWidthValue, 1.0);
            f.m_dCharSpacingValue = kept(m_page.m_strSpacing, m_shownSpacing, f.m_dCharSpacingValue, 1.0);
            f.m_style.SetVertical(uint16_t(m_page.m_nDirection));
            f.m_style.SetAlignment(uint16_t(m_page.m_nAlign));
            f.m_style.SetTextColour(m_page.m_color);
        }
        if (m_text && m_attr.IsInitialized()) {
            f.m_bHalfToFull = m_attr.m_bHalfToFull;
            f.m_nNumberFormat = m_attr.m_nFormat;
            f.m_bKanjiNumbers1 = m_attr.m_bKanji;
            f.m_bKeepHorizontalDigits = m_attr.m_bNotHorizontal;
            f.m_bConvertHyphen = m_attr.m_bConvertDash;
            f.m_strHyphenText = m_attr.m_strJoiner;
        }
        if (m_text && m_zip.IsInitialized()) {
            std::copy(m_zip.m_values.begin(), m_zip.m_values.end(), f.m_nPostcodeBoxes.begin());
            f.m_crBoxColour = m_zip.m_color;
        }
        if (IsBarcode() && m_bar.IsInitialized())
            StoreBarcodePage(m_bar, f.m_barcode, false);
        if (f.m_nKind == CLbFrameParts::kImage && (m_imageBorder.IsInitialized() || m_paste.IsInitialized())) {
            f.m_imageEffect = m_imageData.effect;
            f.m_imageEffect.SetReserved(kPasteTypeWord, m_paste.m_nPasteType);
        }
        const bool wasPostcode = PageRole(f) == CFramePage::kPostcode;
        const CRectD before = PartBox(f);
        bool columnChanged = false;
        if (m_page.IsInitialized() && f.m_nColumn != m_page.m_nColumn) {
            columnChanged = true;
            f.m_nColumn = m_page.m_nColumn;
            // The role is the new column's: the one the frame kept from its
            // last drawing belongs to the column it had.
            f.FetchValue(nullptr, &m_view.Host);
        }
        // A postcode of an address list takes the size of its boxes when
        // what they are laid out from was changed here: its column, its
        // font settings or the boxes themselves; the text settings just
        // chosen stay as they are. A frame given another size since (by a
        // scaled paper change or its handles) keeps it through a sheet left
        // as it was, and one that has that size already stays where it is:
        // laid out anew and put back onto the label, it moved though
        // nothing was changed.
        const bool layoutChanged = columnChanged || fontsChanged || f.m_nPostcodeBoxes != boxesWas;
        if (m_text && f.m_nDataMode != 0 && PageRole(f) == CFramePage::kPostcode) {
            if (!wasPostcode)
                f.m_shapeBeforePostcode = before;
            if (layoutChanged && !FitsItsBoxes(f)) {
                const FRAMETEXTSTYLE style = f.m_style;
                const double size = f.m_dMaxFontSize, width = f.m_dCharWidthValue, spacing = f.m_dCharSpacingValue;
                f.FitToContent(nullptr, nullptr);
                f.m_style = style;
                f.m_dMaxFontSize = size;
                f.m_dCharWidthValue = width;
                f.m_dCharSpacingValue = spacing;
                KeepOnLabel(f);
            }
        } else if (wasPostcode && f.m_shapeBeforePostcode) {
            // Bound back to an address line, a frame made into postcode
            // boxes takes back the shape it had.
            const CRectD shape = *f.m_shapeBeforePostcode;
            f.m_shapeBeforePostcode.reset();
            const CRectD now = PartBox(f);
            f.SetSize(&m_view.Host, shape.Width(), shape.Height(), CPointD(now.left, now.top));
            const CRectD sized = PartBox(f);
            f.Move(shape.left - sized.left, shape.top - sized.top);
        }
        // The position page puts the frame where it shows it next: where
        // the new shape put it, unless the user typed a place of their own.
        if (m_position.m_strX == m_shownX && m_position.m_strY == m_shownY) {
            CPositionPage now;
            m_view.FillPositionPage(now, &f);
            m_position.m_strX = now.m_strX;
            m_position.m_strY = now.m_strY;
        }
    }
    bool AppliesSize() const override { return m_frame.m_nDataMode == 0; }

private:
    // The font settings of the frame page, as it shows them.
    struct Fonts {
        std::string face, westernFace;
        bool bold, italic, underline, westernBold, westernItalic;
        QString size, width, spacing;
        int direction, align;
        COLORREF colour;
        bool operator==(const Fonts &) const = default;
    };
    Fonts FontsChosen() const
    {
        const CFramePage &p = m_page;
        return {p.m_strFace,   p.m_strWesternFace, p.m_bBold,       p.m_bItalic,      p.m_bUnderline,
                p.m_bWesternBold, p.m_bWesternItalic, p.m_strMaxSize, p.m_strWidth, p.m_strSpacing,
                p.m_nDirection, p.m_nAlign,       p.m_color};
    }
    static bool FitsItsBoxes(const CLbFrameParts &f)
    {
        if (f.GetPointCount() < 2)
            return false;
        const CPointD *p = f.PointArray();
        const CSizeD e = f.PostcodeBoxExtent();
        return std::abs(p[1].x - p[0].x - e.cx) < 1e-6 && std::abs(p[1].y - p[0].y - e.cy) < 1e-6;
    }
    static CRectD PartBox(CLbParts &part)
    {
        CPointD c[4];
        part.GetBoundPolygon(c, 0);
        CRectD r;
        GetBoundingRectD(4, c, r);
        return r;
    }
    // The postcode boxes lie on the label: a frame near its edge (an address
    // line down a postcard's side) would otherwise reach past it, and boxes
    // wider than a small label come down to its size.
    void KeepOnLabel(CLbFrameParts &f)
    {
        CVeskDoc *doc = m_view.GetDocument();
        if (!doc || !m_view.CurPage)
            return;
        const CPointD label = doc->GetLabelSize(m_view.CurPage);
        CRectD box = PartBox(f);
        if (box.Width() > label.x || box.Height() > label.y) {
            const double k = std::min(label.x / box.Width(), label.y / box.Height());
            f.SetSize(&m_view.Host, box.Width() * k, box.Height() * k, CPointD(box.left, box.top));
            box = PartBox(f);
        }
        auto inside = [](double lo, double hi, double half) {
            return hi > half ? half - hi : lo < -half ? -half - lo : 0.0;
        };
        f.Move(inside(box.left, box.right, label.x / 2), inside(box.top, box.bottom, label.y / 2));
    }
    bool IsBarcode() const
    {
        return m_frame.m_nKind >= CLbFrameParts::kFirstBarcode && m_frame.m_nKind <= CLbFrameParts::kLastBarcode;
    }
    CVeskView &m_view;
    CLbFrameParts &m_frame;
    const bool m_text;
    CPositionPage &m_position;
    const QString m_shownX, m_shownY; // the place the position page showed first
    QString m_shownMaxSize, m_shownWidth, m_shownSpacing;
    Fonts m_fontsShown{};
    CFramePage m_page;
    CFrameAttr m_attr;
    CFrameZip m_zip;
    CBarcodePage m_bar;
    // The paste type is kept in the fourth reserved word of the record.
    static constexpr int kPasteTypeWord = 3;
    DibSheetData m_imageData;
    CDibStyle m_imageBorder;
    CDibHarituke m_paste;
};

} // namespace

void RegisterMergeFrameSheets(PartSheetRegistry &registry)
{
    registry.Register(&CLbFrameParts::classCLbFrameParts,
                      {U("流し込み"), false, [](PartSheetContext &c) -> std::unique_ptr<PartSheetPages> {
                           if (static_cast<CLbFrameParts &>(c.part).m_nKind > CLbFrameParts::kCustomerBarcode)
                               return nullptr;
                           return std::make_unique<FramePages>(c);
                       }});
}
