/*
 * Connects barcode, QR code, merge QR frame, numbering, customer barcode and seal parts to their
 * dialog pages, and enters these links in the PartSheetRegistry. For the properties command, a
 * factory builds a PartSheetPages object that copies the part into its pages, hands them to the
 * sheet in AddPages and writes them back in Store. For an insert command, an editor fills pages on
 * its own stack, runs the sheet and writes to the new part after an OK. Where both paths use the
 * same Fill and Store helpers, a change there affects both. Store compares old and new sizes or
 * settings for most kinds, so that an unchanged symbol keeps its frame.
 */
#include "props_parts/CodePartSheets.h"
#include "foundation/ClampedInt.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_parts/Utf8Caption.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "document/VeskDoc.h"
#include "parts/StampLayout.h"
#include "platform/Codepage.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/BarcodePage.h"
#include "props_parts/BarcodeCustomPg.h"
#include "props_parts/BarcodeQRpage.h"
#include "props_parts/InsertFrameDlg.h"
#include "props_parts/NumberingPage.h"
#include "props_parts/StampSheet.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <cmath>
#include <cstring>

namespace {

// The part's text size (tenths of a point) as the pages show it.
QString TenthsText(int tenths)
{
    // 120 shows as "12" and 105 as "10.5".
    return tenths % 10 == 0 ? QString::number(tenths / 10) : QString::asprintf("%.1f", tenths / 10.0);
}

// The position page counts the turn the other way round in tenths of a
// degree; the angle is set before a symbol is re-fitted, so that the fit
// works on the turned frame.
void TakeAngleFirst(const CPositionPage &position, CLbParts &part)
{
    const double angle = CPositionPage::PartAngle(position.m_strAngle);
    // The comparison is exact, so a turn that reads back equal does not touch the part.
    if (angle != part.GetAngle())
        part.SetAngle(angle);
}

} // namespace

void FillBarcodePage(CBarcodePage &page, const CLbBarcodeParts &bar)
{
    page.m_nKind = bar.m_nType;
    page.m_strCode = bar.m_strData;
    page.m_strHeight = codepage::toUnicode(bar.m_strBarHeight);
    page.m_strWidth = codepage::toUnicode(bar.m_strNarrow);
    page.m_strRatio = codepage::toUnicode(bar.m_strRatio);
    page.m_strFace = bar.FaceName();
    page.m_strFontSize = TenthsText(bar.m_nFontSize);
    page.m_bCheckDigit = bar.m_bCheckDigit != 0;
    page.m_bMargins = bar.m_bMargins != 0;
    page.m_bShowText = bar.m_bTextLine != 0;
    page.m_bBearer = bar.m_bBearer != 0;
    // The special characters belong to Code 128; for another kind the page keeps its own initial
    // list.
    if (bar.m_nType == CBarcodePage::kCode128) {
        // The count is held within what the page has room for, while the copy below takes the
        // whole array whatever the count is.
        page.m_nSpecialCount = std::clamp(bar.m_nSpecialCount, 0, CBarcodePage::kMaxSpecial);
        std::copy(bar.m_nSpecial.begin(), bar.m_nSpecial.end(), page.m_nSpecial.begin());
    }
}

void StoreBarcodePage(const CBarcodePage &page, CLbBarcodeParts &bar, bool withCode)
{
    // A numbering part passes false and sets symbology and data itself after this call.
    if (withCode) {
        bar.m_nType = page.m_nKind;
        bar.m_strData = page.m_strCode;
    }
    bar.m_strBarHeight = codepage::fromUnicodeLossy(page.m_strHeight.trimmed());
    bar.m_strNarrow = codepage::fromUnicodeLossy(page.m_strWidth.trimmed());
    bar.m_bCheckDigit = page.m_bCheckDigit;
    bar.m_bMargins = page.m_bMargins;
    bar.m_bTextLine = page.m_bShowText;
    bar.m_strRatio = codepage::fromUnicodeLossy(page.m_strRatio.trimmed());
    // Text in points goes back to tenths: "10.5" gives 105. Text that does not read as a number
    // gives 0.
    bar.m_nFontSize = ClampedTrunc(ReadNumber(page.m_strFontSize).value_or(0.0) * 10);
    bar.SetFaceName(page.m_strFace);
    bar.m_bBearer = page.m_bBearer;
    // The page's kind decides, not the bar's. For another kind the count is cleared when the
    // symbology is stored too; without withCode the part's old count stays.
    if (page.m_nKind == CBarcodePage::kCode128) {
        bar.m_nSpecialCount = page.m_nSpecialCount;
        std::copy(page.m_nSpecial.begin(), page.m_nSpecial.end(), bar.m_nSpecial.begin());
    } else if (withCode) {
        bar.m_nSpecialCount = 0;
    }
    // The mark described the old values, so it is dropped with them.
    bar.m_bNotFit = 0;
}

namespace {

// The symbol measured again; the frame follows it only when it changed.
void RefitBarcode(CLbBarcodeParts &bar)
{
    const IntSize before{bar.m_nBoxWidth, bar.m_nBoxHeight};
    const IntSize now = bar.CalcSymbolSize(nullptr);
    if (now.cx != before.cx || now.cy != before.cy)
        bar.MakeSquare();
}

// The merge column titles the document uses: up to the last titled column
// or the last column holding data, whichever is further.
std::vector<std::string> UsedTitles(CVeskView &view)
{
    std::vector<std::string> titles;
    CVeskDoc *doc = view.GetDocument();
    if (!doc)
        return titles;
    // A count of columns, not an index: titles in columns 0 and 2 give 3.
    size_t used = 0;
    for (size_t c = 0; c < doc->ColumnTitles.size(); ++c)
        if (!doc->ColumnTitles[c].empty())
            used = c + 1;
    // Each record is searched from its right end down to the count reached so far, so records can
    // raise it but never lower it. With a count of 3, data in cell 4 makes it 5, and the search of
    // that record stops there.
    for (const auto &record : doc->Records)
        if (record)
            for (size_t c = record->CellCount(); c > used; --c)
                if (!record->Cell(c - 1).empty()) {
                    used = c;
                    break;
                }
    // A record can have more cells than there are titles, and the range must not run past the
    // titles' end. A column with data but no title appears as an empty string.
    titles.assign(doc->ColumnTitles.begin(), doc->ColumnTitles.begin() + std::min(used, doc->ColumnTitles.size()));
    return titles;
}

// Shows the pages in one sheet and tells whether it was closed with OK. The pages stay the
// caller's, who reads the entered values from them afterwards.
bool RunSheet(CVeskView &view, const QString &caption, std::initializer_list<ui::PropertyPage *> pages)
{
    ui::PropertySheet sheet(caption, &view);
    for (ui::PropertyPage *p : pages)
        sheet.AddPage(p);
    sheet.SetApplyButtonVisible(false);
    const bool ok = ViewServices::Get().RunPropertySheet(sheet) == 1;
    // The callers' pages are local objects. A Qt parent deletes its children, so they are detached
    // before the sheet is destroyed on return; this must happen after a cancel too.
    for (ui::PropertyPage *p : pages)
        p->setParent(nullptr);
    return ok;
}

// Links one barcode part to its page for the properties sheet. The position page is held by
// reference and read again in Store, so it must live as long as this object.
class BarcodePages : public PartSheetPages
{
public:
    explicit BarcodePages(PartSheetContext &c) : m_position(c.position)
    {
        // The frame follows the measured symbol, so a typed size would have no effect.
        c.position.m_bSizeEditable = false;
        // The cast relies on the registration below, which ties this class to CLbBarcodeParts.
        FillBarcodePage(m_page, static_cast<CLbBarcodeParts &>(c.part));
    }
    void AddPages(ui::PropertySheet &sheet) override { sheet.AddPage(&m_page); }
    void Store(CLbParts &part) override
    {
        auto &bar = static_cast<CLbBarcodeParts &>(part);
        // Comes before the early return, so a turn typed on the position page is applied even when
        // the barcode page is untouched.
        TakeAngleFirst(m_position, part);
        // Given back untouched, the sizes the page shows in place of ones
        // the part lacks would resize it: an OK with nothing changed on the
        // page leaves the part as it is.
        if (m_page.Untouched())
            return;
        StoreBarcodePage(m_page, bar, true);
        RefitBarcode(bar);
    }
    bool AppliesSize() const override { return false; }

private:
    CPositionPage &m_position;
    CBarcodePage m_page;
};

// Loads both numbering pages from the part. Format and font are tested apart, so a part with one
// but not the other keeps what it has and takes defaults for the rest.
void FillNumbering(CNumberingPage &page, CBarcodePage &bar, const CLbNumberingParts &part)
{
    // A new numbering part holds nothing yet: the page's defaults stand.
    if (!part.m_strFormat.empty()) {
        page.m_strFormat = part.m_strFormat;
        page.m_strStart = part.m_strStart;
        page.m_strStep = part.m_strStep;
    }
    if (part.m_font.FontSize() != 0) {
        page.m_font = part.m_font;
        const int size = part.m_font.FontSize();
        page.m_strFontSize =
            size % 10 ? QString::asprintf("%.1f", size / 10.0) : QString::asprintf("%.0f", size / 10.0);
        page.m_nAlign = part.m_font.Alignment();
        // Bit 1 is bold, 2 italic and 4 underline, so a style of 5 is bold and underlined.
        const int style = part.m_font.StyleBits();
        page.m_bBold = style & 1;
        page.m_bItalic = style & 2;
        page.m_bUnderline = style & 4;
    } else {
        page.m_font.SetFaceName(codepage::fromUtf8("ＭＳ 明朝").value_or(""));
        // Sizes are in tenths of a point: 120 is 12 points.
        page.m_font.set<uint16_t>(NUMFONTPARAM::Size, 120);
    }
    page.m_nSymbology = part.m_barcode.m_nType;
    FillBarcodePage(bar, part.m_barcode);
    // The two pages point at each other from here on, so they must live equally long and must not
    // be moved.
    page.m_pBarcodePage = &bar;
    bar.m_pSource = &page;
}

void StoreNumbering(const CNumberingPage &page, const CBarcodePage &bar, CLbNumberingParts &part)
{
    part.m_strFormat = page.m_strFormat;
    part.m_strStart = page.m_strStart;
    part.m_strStep = page.m_strStep;
    // Size, alignment and style go back through m_font alone; the page's separate size text and
    // style flags are not read here.
    part.m_font = page.m_font;
    // False, because the symbology and data of this barcode come from the numbering page in the
    // two lines that follow.
    StoreBarcodePage(bar, part.m_barcode, false);
    part.m_barcode.m_nType = page.m_nSymbology;
    part.m_barcode.m_strData = page.m_strSample;
}

// Links a numbering part to its two pages, the numbering itself and the look of its barcode. Store
// always writes the values but refits the frame just when the measured box has changed.
class NumberingPages : public PartSheetPages
{
public:
    explicit NumberingPages(PartSheetContext &c) : m_position(c.position), m_bar(true), m_palette(c.palette)
    {
        c.position.m_bSizeEditable = false;
        FillNumbering(m_page, m_bar, static_cast<CLbNumberingParts &>(c.part));
        m_page.m_pPalette = &m_palette;
    }
    void AddPages(ui::PropertySheet &sheet) override
    {
        sheet.AddPage(&m_page);
        sheet.AddPage(&m_bar);
    }
    void Store(CLbParts &part) override
    {
        auto &n = static_cast<CLbNumberingParts &>(part);
        TakeAngleFirst(m_position, part);
        // Must be worked out before StoreNumbering overwrites the part's font; afterwards both
        // sizes would be equal.
        const bool sizeChanged = n.m_font.FontSize() != m_page.m_font.FontSize();
        StoreNumbering(m_page, m_bar, n);
        // The box is noted before UpdateExtent, so that the comparison below sees whether the new
        // values changed it.
        const IntSize before{n.m_nBoxWidth, n.m_nBoxHeight};
        n.UpdateExtent(nullptr, sizeChanged);
        if (before.cx != n.m_nBoxWidth || before.cy != n.m_nBoxHeight)
            n.FitToContent(nullptr, nullptr);
    }
    bool AppliesSize() const override { return false; }

private:
    CPositionPage &m_position;
    CNumberingPage m_page;
    CBarcodePage m_bar;
    PaletteColors &m_palette;
};

// Names the settings that count as a change of size. A new setting that alters the symbol's size
// must be added here, or Store will not see it as a resize. The exact comparison of cell sizes
// works because an unedited value is a plain copy.
bool SameQrSize(const QRCODEPARAM &a, const QRCODEPARAM &b)
{
    return a.m_nModel == b.m_nModel && a.m_nVersion == b.m_nVersion && a.m_nSizePreset == b.m_nSizePreset &&
           a.m_dCellSize == b.m_dCellSize && a.m_nQuietZone == b.m_nQuietZone && a.m_bQuietZone == b.m_bQuietZone;
}

// Serves both the single QR code and the merge frame, which holds its code in m_qr. The page edits
// copies kept here, so the part does not change before Store.
class QrPages : public PartSheetPages
{
public:
    explicit QrPages(PartSheetContext &c, bool merge)
    {
        // The symbol's size follows its cells: the page shows it, read only,
        // rather than take a typed size and keep the old one.
        c.position.m_bSizeEditable = false;
        m_page.m_titles = UsedTitles(c.view);
        if (merge) {
            auto &frame = static_cast<CLbFrameQRcodeParts &>(c.part);
            m_param = frame.m_qr.m_param;
            m_data = frame.m_qr.m_data;
            m_page.m_bMergeMode = true;
            // A merge frame also carries its column choices, which the page edits in an array of
            // its own.
            std::copy(frame.m_nColumns.begin(), frame.m_nColumns.end(), m_page.m_nColumns.begin());
        } else {
            auto &qr = static_cast<CLbQRcodeParts &>(c.part);
            m_param = qr.m_param;
            m_data = qr.m_data;
        }
        // The page points into this object, so the object must stay where it was built; the
        // factories create it on the heap and pass on just the pointer.
        m_page.m_pParam = &m_param;
        m_page.m_pData = &m_data;
    }
    void AddPages(ui::PropertySheet &sheet) override { sheet.AddPage(&m_page); }
    void Store(CLbParts &part) override
    {
        // A merge frame takes settings, data and columns but keeps its frame: the return skips the
        // refit below.
        if (m_page.m_bMergeMode) {
            auto &frame = static_cast<CLbFrameQRcodeParts &>(part);
            frame.m_qr.m_param = m_param;
            frame.m_qr.m_data = m_data;
            std::copy(m_page.m_nColumns.begin(), m_page.m_nColumns.end(), frame.m_nColumns.begin());
            return;
        }
        auto &qr = static_cast<CLbQRcodeParts &>(part);
        // Compared before the new settings overwrite the old ones, or no change would ever show.
        const bool resized = !SameQrSize(qr.m_param, m_param);
        qr.m_param = m_param;
        qr.m_data = m_data;
        // The frame follows a new size setting, its top-left corner staying;
        // a symbol that fits itself to its frame keeps the frame the user
        // gave it while only the content changes.
        if (resized || !m_param.m_bAutoAdjust)
            qr.MakeSquare();
    }
    bool AppliesSize() const override { return false; }

private:
    QRCODEPARAM m_param;
    CQRCodeData m_data;
    CBarcodeQRpage m_page;
};

} // namespace

namespace {
// Declared ahead because the definition stands at the end of the file, in the same unnamed
// namespace.
void RegisterCustomerAndFrameSheets(PartSheetRegistry &registry);
}

// Enters a page factory for each part class and an editor for each insert command. The class given
// to Register must match the cast inside the pages object, and the command must match the cast
// inside its editor, as neither cast is checked at run time.
void RegisterCodePartSheets(PartSheetRegistry &registry)
{
    RegisterCustomerAndFrameSheets(registry);
    registry.Register(&CLbBarcodeParts::classCLbBarcodeParts,
                      {U("ﾊﾞｰｺｰﾄﾞ"), false, [](PartSheetContext &c) { return std::make_unique<BarcodePages>(c); }});
    registry.Register(&CLbQRcodeParts::classCLbQRcodeParts,
                      {U("QRｺｰﾄﾞ"), false, [](PartSheetContext &c) { return std::make_unique<QrPages>(c, false); }});
    registry.Register(&CLbFrameQRcodeParts::classCLbFrameQRcodeParts, {U("流し込みQRｺｰﾄﾞ枠"), false, [](PartSheetContext &c) {
                                                               // True selects the merge mode, in which the part is
                                                               // cast to the frame class instead of the plain QR
                                                               // class.
                                                               return std::make_unique<QrPages>(c, true);
                                                           }});
    registry.Register(&CLbNumberingParts::classCLbNumberingParts,
                      {U("ﾅﾝﾊﾞﾘﾝｸﾞ"), false, [](PartSheetContext &c) { return std::make_unique<NumberingPages>(c); }});

    registry.RegisterNewPartEditor(CVeskView::kBarcodeCommand, [](CVeskView &view, unsigned, CLbParts &part) {
        auto &bar = static_cast<CLbBarcodeParts &>(part);
        CBarcodePage page;
        FillBarcodePage(page, bar);
        // On a cancel the part has not been written to: the page holds copies. The other editors
        // here keep the same rule.
        if (!RunSheet(view, U("ﾊﾞｰｺｰﾄﾞ"), {&page}))
            return false;
        // Values are stored without the refit that the properties path does.
        StoreBarcodePage(page, bar, true);
        return true;
    });
    registry.RegisterNewPartEditor(CVeskView::kNumberingCommand, [](CVeskView &view, unsigned, CLbParts &part) {
        auto &n = static_cast<CLbNumberingParts &>(part);
        CNumberingPage page;
        // Both pages must outlive RunSheet and the store after it, since FillNumbering makes them
        // point at each other.
        CBarcodePage bar(true);
        FillNumbering(page, bar, n);
        page.m_pPalette = &ViewServices::Get().Palette();
        if (!RunSheet(view, U("ﾅﾝﾊﾞﾘﾝｸﾞ"), {&page, &bar}))
            return false;
        StoreNumbering(page, bar, n);
        return true;
    });
    // One editor for two commands; the command number tells which class the part has, so
    // registering it for a third would need a new case here.
    auto qrEditor = [](CVeskView &view, unsigned command, CLbParts &part) {
        const bool merge = command == CVeskView::kMergeQrCommand;
        // The merge frame contains its QR code, while a plain QR part is one itself; after this
        // line both are handled through the same reference.
        CLbQRcodeParts &qr = merge ? static_cast<CLbFrameQRcodeParts &>(part).m_qr : static_cast<CLbQRcodeParts &>(part);
        // The page works on these copies through pointers, so a cancel leaves the part's settings
        // and data alone.
        QRCODEPARAM param = qr.m_param;
        CQRCodeData data = qr.m_data;
        CBarcodeQRpage page;
        page.m_titles = UsedTitles(view);
        page.m_bMergeMode = merge;
        if (merge) {
            const auto &cols = static_cast<CLbFrameQRcodeParts &>(part).m_nColumns;
            std::copy(cols.begin(), cols.end(), page.m_nColumns.begin());
        }
        page.m_pParam = &param;
        page.m_pData = &data;
        if (!RunSheet(view, merge ? U("流し込みQRｺｰﾄﾞ枠") : U("QRｺｰﾄﾞ"), {&page}))
            return false;
        qr.m_param = param;
        qr.m_data = data;
        if (merge) {
            auto &cols = static_cast<CLbFrameQRcodeParts &>(part).m_nColumns;
            std::copy(page.m_nColumns.begin(), page.m_nColumns.end(), cols.begin());
        } else {
            // A plain code's frame is fitted to the new content; a merge frame keeps the rectangle
            // it has.
            qr.FitToContent(nullptr, nullptr);
        }
        return true;
    };
    registry.RegisterNewPartEditor(CVeskView::kQrCodeCommand, qrEditor);
    registry.RegisterNewPartEditor(CVeskView::kMergeQrCommand, qrEditor);
}

// --- customer barcodes and merge frames ---


namespace {

void FillCustomerPage(CBarcodeCustomPg &page, const CLbCustomerBarParts &bar)
{
    const std::string &d = bar.m_strData;
    // The data is one string, split by position: "12345671-2-3" gives "123", "4567" and "1-2-3",
    // and "12345" gives "123", "45" and an empty address number.
    page.m_strZip3 = d.substr(0, std::min<size_t>(3, d.size()));
    // The length tests matter: substr throws when its start lies past the end of the string.
    page.m_strZip4 = d.size() > 3 ? d.substr(3, 4) : std::string();
    page.m_strAddressNo = d.size() > 7 ? d.substr(7) : std::string();
    page.m_dSize = bar.m_dSize;
}

void StoreCustomerPage(const CBarcodeCustomPg &page, CLbCustomerBarParts &bar)
{
    // The fields are joined without separators. Since they are split by position, they come back
    // the same if the first two are 3 and 4 characters long.
    bar.m_strData = page.GetZip3() + page.GetZip4() + page.GetAddressNo();
    bar.m_dSize = page.m_dSize;
    bar.m_bNotFit = 0;
    // Comes after the new size is set, as the bars' dimensions are to match it.
    bar.UpdateBarDimensions();
}

// Links a customer barcode to its page. Unlike the plain barcode there is no early return: the
// values are always stored, and the frame is remade if the measured size differs.
class CustomerPages : public PartSheetPages
{
public:
    explicit CustomerPages(PartSheetContext &c) : m_position(c.position)
    {
        c.position.m_bSizeEditable = false;
        FillCustomerPage(m_page, static_cast<CLbCustomerBarParts &>(c.part));
    }
    void AddPages(ui::PropertySheet &sheet) override { sheet.AddPage(&m_page); }
    void Store(CLbParts &part) override
    {
        auto &bar = static_cast<CLbCustomerBarParts &>(part);
        TakeAngleFirst(m_position, part);
        // Measured after the turn but before the store, so the difference seen below comes from
        // the page's values alone.
        const IntSize before = bar.CalcSymbolSize(nullptr);
        StoreCustomerPage(m_page, bar);
        const IntSize now = bar.CalcSymbolSize(nullptr);
        if (now.cx != before.cx || now.cy != before.cy)
            bar.MakeSquare();
    }
    bool AppliesSize() const override { return false; }

private:
    CPositionPage &m_position;
    CBarcodeCustomPg m_page;
};

// Links a seal to its page. Here the position page's size stays editable, and Store itself turns a
// typed size into a new layout, which is why AppliesSize is false.
class StampPages : public PartSheetPages
{
public:
    explicit StampPages(PartSheetContext &c) : m_position(c.position), m_page(true)
    {
        auto &seal = static_cast<CLbStampParts &>(c.part);
        m_page.m_record = seal.Record();
        // The page gets the seal's natural size, while the frame's own sides are kept apart as the
        // measure for a typed change.
        m_page.m_dWidth = seal.NaturalSize().x;
        m_page.m_dHeight = seal.NaturalSize().y;
        m_page.m_pPalette = &c.palette;
        const CRectD box = seal.Box();
        m_oldW = box.Width();
        m_oldH = box.Height();
    }
    void AddPages(ui::PropertySheet &sheet) override { sheet.AddPage(&m_page); }
    void Store(CLbParts &part) override
    {
        auto &seal = static_cast<CLbStampParts &>(part);
        TakeAngleFirst(m_position, part);
        // Read before the record is replaced, since the font check below needs the frame the
        // characters were set in.
        const CPointD before = seal.NaturalSize();
        // A typed size that differs from the one the page showed.
        std::optional<CPointD> size;
        const double w = CPositionPage::KeptSide(m_position.m_strWidth, m_oldW);
        const double h = CPositionPage::KeptSide(m_position.m_strHeight, m_oldH);
        // One changed side is enough, and both are then passed on: 30 by 30 with the width typed
        // as 40 gives 40 by 30.
        if (w != m_oldW || h != m_oldH)
            size = CPointD(w, h);
        // Nothing changed on the sheet: the seal keeps its characters and
        // frame as they are, rather than have them measured and set anew.
        if (!size && m_page.m_record.bytes == seal.Record().bytes)
            return;
        seal.Record() = m_page.m_record;
        // The characters must still fit the frame they were set in; a new
        // size then scales the seal as it is.
        const int fits = CalcStampFontSize(nullptr, seal.Record(), before.x, before.y);
        // The font can shrink here but not grow: at size 120 a fit of 100 sets 100, and a fit of
        // 150 leaves 120. A result of 0 or less is ignored.
        if (fits > 0 && fits < seal.Record().FontSize())
            seal.Record().SetFontSize(fits);
        // Without a typed size the optional is empty, and the layout is told that no new size was
        // asked for.
        PrepareStampLayout(nullptr, seal, size, false);
    }
    bool AppliesSize() const override { return false; }

private:
    CPositionPage &m_position;
    CStampPage m_page;
    double m_oldW = 0, m_oldH = 0;
};

void RegisterCustomerAndFrameSheets(PartSheetRegistry &registry)
{
    registry.Register(&CLbStampParts::classCLbStampParts,
                      {U("印鑑"), false, [](PartSheetContext &c) { return std::make_unique<StampPages>(c); }});
    registry.RegisterNewPartEditor(CVeskView::kSealCommand, [](CVeskView &view, unsigned, CLbParts &part) {
        auto &seal = static_cast<CLbStampParts &>(part);
        CStampSheet sheet(false, &view);
        // The sheet has its own copy of the record, which goes back to the seal after an OK.
        sheet.m_page.m_record = seal.Record();
        sheet.m_page.m_pPalette = &ViewServices::Get().Palette();
        if (ViewServices::Get().RunPropertySheet(sheet) != 1)
            return false;
        seal.Record() = sheet.m_page.m_record;
        return true;
    });
    registry.Register(&CLbCustomerBarParts::classCLbCustomerBarParts,
                      {U("ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ"), false, [](PartSheetContext &c) { return std::make_unique<CustomerPages>(c); }});
    registry.RegisterNewPartEditor(CVeskView::kCustomerBarcodeCommand, [](CVeskView &view, unsigned, CLbParts &part) {
        auto &bar = static_cast<CLbCustomerBarParts &>(part);
        CBarcodeCustomPg page;
        FillCustomerPage(page, bar);
        if (!RunSheet(view, U("ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ"), {&page}))
            return false;
        StoreCustomerPage(page, bar);
        return true;
    });
    // The view keeps the rectangle where the dialog last stood in settings.
    registry.chooseMergeColumn = [](CVeskView &view, int &column, std::array<int, 4> &settings) {
        CInsertFrameDlg dlg(view.GetDocument(), &view);
        dlg.m_nColumn = column;
        // The four settings are x, y, width and height; the write-back below must keep this order,
        // or the dialog's rectangle would be misread the next time.
        dlg.m_rect = QRect(settings[0], settings[1], settings[2], settings[3]);
        // On a cancel neither the column nor the settings are changed, so the caller's values
        // stand.
        if (dlg.DoModal() != 1)
            return false;
        column = dlg.m_nColumn;
        settings = {dlg.m_rect.x(), dlg.m_rect.y(), dlg.m_rect.width(), dlg.m_rect.height()};
        return true;
    };
}

} // namespace
