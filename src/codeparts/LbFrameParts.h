#pragma once
// The merge frame ("流し込み" frame): a turnable rectangle bound to one column
// of the document's merge data. Every drawing asks the host for that column's
// cell in the record of the label being drawn, and shows it by the column's
// type: text (laid out by the column's address role, or as plain text fitted
// into the frame), a picture from the file the cell names, one of eight
// linear barcodes or the customer barcode. A value that cannot be shown as
// its kind is shown as plain text.

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/MergeColumnMove.h"
#include "codeparts/SymbolPartCommon.h"
#include "image/ImageEffect.h"
#include "platform/Font.h"
#include "textengine/TextRecords.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDIB;
class CWMF;

// The frame's text style, kept as its 140 stored bytes.
namespace fts {
enum : size_t {
    CharWidth = 0,     // WORD percent
    CharSpacing = 4,   // int32 percent
    LineSpacing = 8,   // int32 percent
    Vertical = 12,     // WORD
    Alignment = 14,    // WORD: 0 left, 1 centre, 2 right, 3 justified
    JapaneseFont = 16, // LOGFONT (60 bytes)
    WesternFont = 76,  // LOGFONT (60 bytes)
    TextColour = 136,  // COLORREF
};
} // namespace fts

struct FRAMETEXTSTYLE : textrec::RawRecord<140> {
    // The style of a new frame.
    static FRAMETEXTSTYLE Defaults();
    // The older 80-byte form: one font for both classes of characters.
    static FRAMETEXTSTYLE FromOldForm(const uint8_t *bytes80);

    uint16_t CharWidth() const { return get<uint16_t>(fts::CharWidth); }
    void SetCharWidth(uint16_t v) { set<uint16_t>(fts::CharWidth, v); }
    int32_t CharSpacing() const { return get<int32_t>(fts::CharSpacing); }
    void SetCharSpacing(int32_t v) { set<int32_t>(fts::CharSpacing, v); }
    int32_t LineSpacing() const { return get<int32_t>(fts::LineSpacing); }
    void SetLineSpacing(int32_t v) { set<int32_t>(fts::LineSpacing, v); }
    uint16_t Vertical() const { return get<uint16_t>(fts::Vertical); }
    void SetVertical(uint16_t v) { set<uint16_t>(fts::Vertical, v); }
    uint16_t Alignment() const { return get<uint16_t>(fts::Alignment); }
    void SetAlignment(uint16_t v) { set<uint16_t>(fts::Alignment, v); }
    COLORREF TextColour() const { return get<uint32_t>(fts::TextColour); }
    void SetTextColour(COLORREF v) { set<uint32_t>(fts::TextColour, v); }
    LOGFONT JapaneseFont() const { return font(fts::JapaneseFont); }
    void SetJapaneseFont(const LOGFONT &lf) { setFont(fts::JapaneseFont, lf); }
    LOGFONT WesternFont() const { return font(fts::WesternFont); }
    void SetWesternFont(const LOGFONT &lf) { setFont(fts::WesternFont, lf); }

private:
    LOGFONT font(size_t off) const;
    void setFont(size_t off, const LOGFONT &lf);
};

// Four layout values worked out by each text drawing, one set for the screen
// and one for printing: line spacing %, character spacing % (for justified
// lines the character step), font height in layout units, character width %.
struct FrameLayout {
    double lineSpacing = 0;
    double charSpacing = 0;
    double fontHeight = 0;
    double charWidth = 0;
    bool operator==(const FrameLayout &) const = default;
};

// What showing a record's value left in a merge frame and its file keeps:
// the kind, value and data mode, the natural size, the barcode settings a
// barcode value fills in and the layout values the last text drawing worked
// out. A data change taken back takes this back too, or the frame would be
// saved with the settings of a value it no longer shows; and one done again
// gives them back: a frame that drew as text meanwhile and shows a code
// again, which lays out no text, would keep that text's layout, and its file
// with it.
struct FrameShownValue {
    int32_t kind = 0;
    int32_t dataMode = 0;
    std::string value;
    CRectD natural;
    int32_t imageIsMetafile = 0;
    int32_t barcodeSpecialCursor = 0;
    std::shared_ptr<const CLbBarcodeParts> barcode;
    FrameLayout screenLayout, printLayout;
    double screenAlignOffset = 0, printAlignOffset = 0;
};

class CLbFrameParts : public CLbRectParts, public SymbolDrawStatus, public SymbolCacheContent
{
    VESK_DECLARE_SERIAL(CLbFrameParts)
public:
    // Kinds of content: the merge column types.
    enum Kind : int32_t {
        kText = 0,
        kImage = 1,
        kFirstBarcode = 2, // JAN-8; barcode type = kind - 2
        kLastBarcode = 9,  // ITF
        kCustomerBarcode = 10,
        // Only in files: an image frame stored without its picture.
        kStoredImageWithout = 11,
    };
    // Address roles of merge columns (address data only).
    enum Role : int { kNoRole = 0, kPostcode = 1, kName = 2, kAddress1 = 3, kAddress2 = 4 };
    // Number formats ("数値の書式").
    enum NumberFormat : int32_t {
        kFormatNone = 0,
        kFormatPercent = 1,
        kFormatWesternDate = 2,
        kFormatEraDate = 3,
        kFormatSeparated = 4,
        kFormatCurrency = 5,
    };
    // Merge records hold 64 cells.
    static constexpr int kMaxColumns = 64;
    // Longest value and hyphen text a stored frame may hold.
    static constexpr size_t kMaxValueBytes = 65535;
    static constexpr size_t kMaxHyphenBytes = 64;
    // Largest maximum character size a stored frame may hold (tenths of a point).
    static constexpr double kMaxFontTenths = 100000;
    static constexpr std::array<int32_t, 6> kDefaultPostcodeBoxes = {60, 70, 15, 60, 68, 85};
    static constexpr COLORREF kDefaultBoxColour = 0x002040F0;

    CLbFrameParts();
    CLbFrameParts(const CLbFrameParts &other);
    ~CLbFrameParts() override;

    void Serialize(Archive &ar) override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void SetSize(CLbEventDefine *host, double width, double height, CPointD pivot) override;
    int Move(double dx, double dy) override;
    void Rotate(double degrees, const CPointD *pivot) override;
    void SetAngle(double degrees) override;
    void MakeSquare() override;
    // maxSize: width and height, or null. The column's role is the one the
    // host gave at the last fetch (UpdateFromRecord).
    void FitToContent(double *maxSize, Dc *dc) override;
    bool CanFitToContent() override { return false; }
    bool CanFlip() override { return false; }
    bool HasOutlineShape() override { return false; }
    CLbParts *Clone(int extra = 0) override;
    // Font requests of the format tool bar and the font replacement dialog
    // (codes 1 to 6, 15, 16). Code 1 in GetProperty: out is a
    // std::vector<std::string>*; in SetProperty: in is a
    // CLbBarcodeParts::FaceReplacements*. Codes 2, 4, 5, 6: an int32 (code 2
    // in GetProperty: a double in points). Code 3: six int32 (flags in
    // *extra as six bits for SetProperty; out flag of equal faces through
    // extra for GetProperty).
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    // The format tool bar's property codes.
    bool SetToolProperty(unsigned id, const void *in, int *extra);
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    // Fetches the record's value before the cached rendering is looked up,
    // so that the cache key sees the value the label shows.
    void DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    std::string CacheContent() const override;

    // --- merge values ---
    // Shows a value as the given kind (pictures are loaded from the file the
    // value names). Nothing changes when the value (ignoring letter case) and
    // the kind are those shown and force is 0, except for a printed picture.
    void SetValue(const std::string &value, int kind, int force, int forPrint);
    FrameShownValue ShownValue() const;
    // Puts a value as ShownValue gave it back, its picture loaded again.
    void PutShownValue(const FrameShownValue &shown);
    // After the column was chosen: takes the value and its natural size.
    void UpdateFromRecord(Dc *dc, CLbEventDefine *host);
    // The first step of every drawing: takes the record's value.
    void FetchValue(Dc *dc, CLbEventDefine *host);
    // Loads the picture the path names into the print or the screen slot;
    // 1 on success, 0 on failure.
    int LoadImageFile(const std::string &path, int forPrint);
    // The frame takes the size of the postcode boxes.
    void FitToPostcodeBoxes();
    // The extent of the postcode boxes with their margin: (width, height).
    CSizeD PostcodeBoxExtent() const;
    // The boxes (left, top, right, bottom) relative to the box origin.
    std::array<CRectD, 7> PostcodeBoxRects() const;
    // After the frame of a postcode was resized: the box measures follow the
    // new size, when it is within the limits.
    void RefitPostcodeBoxes(CSizeD oldExtent);

    // --- text ---
    // The value with the number format applied.
    std::string ApplyNumberFormat(const std::string &text) const;
    // Plain text: formatted is 1 for a text frame, 0 for a value shown in
    // place of a symbol or picture (no number format).
    void DrawPlainText(Dc *dc, int formatted);
    // The lines of the plain text, with the layout values of the device.
    int BuildLines(Dc *dc, int formatted, std::vector<std::string> &lines);
    // The same, keeping what measuring the lines found for the drawing.
    int BuildLines(Dc *dc, int formatted, std::vector<std::string> &lines, struct FrameTextMeasure *measured);
    // Width of a line in layout units with both fonts.
    double MeasureLine(const std::string &line, double spacing, double height, double width) const;
    // The font of a class of characters, at a height in layout units and a
    // width in percent (100: natural).
    Font CreateLayoutFont(const LOGFONT &record, double height, double widthPercent) const;
    // The address role layouts (address data).
    void DrawByRole(Dc *dc, CLbEventDefine *host);
    void DrawPostcode(Dc *dc, CLbEventDefine *host);
    void DrawName(Dc *dc);
    void DrawAddress(Dc *dc, int line);
    // The converted lines of the first (0) or second (1) address line.
    void BuildAddressLines(int line, std::vector<std::string> &lines) const;

    // --- codes ---
    // How the frame holds the code of the value it shows: whether the value
    // is a code of the frame's kind, whether its symbol fits the frame (as
    // the drawing fits it), and the module it gets (narrow bar or bar pitch,
    // millimetres). measure false: only whether the value is a code.
    struct CodeFit {
        bool isCode = false;
        bool fits = false;
        double module = 0;
    };
    CodeFit FitShownCode(Dc *dc, bool measure = true);

    // The layout values of the last screen and print drawing.
    const FrameLayout &LayoutFor(bool printing) const { return printing ? m_printLayout : m_screenLayout; }
    // The host's role of the frame's column at the last fetch.
    int LastRole() const { return m_nRole; }
    bool HasScreenImage() const { return m_pScreenImage != nullptr; }
    bool HasPrintImage() const { return m_pPrintImage != nullptr; }
    bool HasMetafile() const { return m_pMetafile != nullptr; }
    // The document's folder that relative picture paths start from (UTF-8).
    void SetBaseFolder(const std::string &folder) { m_strBaseFolder = folder; }
    // The frame's box before it was bound to a postal-code column and took
    // the size of the postcode boxes: bound to another column again, it
    // takes back its own shape. Kept with the frame's copies, not stored.
    std::optional<CRectD> m_shapeBeforePostcode;
    // The columns a column command moved the frame off (kept with copies,
    // not stored).
    MergeColumnMoves m_columnMoves;

    // --- fields, in stored order ---
    int32_t m_nDataMode = 0;
    int32_t m_nKind = kText;
    int32_t m_nColumn = -1;
    std::string m_strValue;
    uint16_t m_wSavedFlips = 0;
    double m_dSavedAngle = 0;
    CRectD m_rcNatural;
    FRAMETEXTSTYLE m_style;
    double m_dUnitsPerInch = 254.0;
    double m_dCharWidthValue = 100.0;
    double m_dMaxFontSize = 140.0; // tenths of a point
    double m_dCharSpacingValue = 10.0;
    FrameLayout m_screenLayout;
    FrameLayout m_printLayout;
    int32_t m_bHalfToFull = 0;
    int32_t m_nNumberFormat = kFormatNone;
    int32_t m_bKanjiNumbers1 = 0;
    int32_t m_bKanjiNumbers2 = 0;
    int32_t m_bKeepHorizontalDigits = 0;
    int32_t m_bConvertHyphen = 0;
    std::string m_strHyphenText;
    std::array<int32_t, 6> m_nPostcodeBoxes = kDefaultPostcodeBoxes;
    COLORREF m_crBoxColour = kDefaultBoxColour;
    int32_t m_nPositionOption = 0;
    int32_t m_bImageIsMetafile = 0;
    IMAGEEFFECT m_imageEffect;
    CLbBarcodeParts m_barcode;
    CLbCustomerBarParts m_customerBarcode;
    // A scratch word of the barcode settings, kept with the frame.
    int32_t m_nBarcodeSpecialCursor = 0;
    CRectD m_rcFrame;
    CRectD m_rcRotated;
    double m_dScreenAlignOffset = 0;
    double m_dPrintAlignOffset = 0;

private:
    // The record of a new frame's picture settings.
    static IMAGEEFFECT DefaultImageEffect();
    // Text style back to the defaults, FrameRect to the given rectangle.
    void ResetTextStyle(const CRectD &frame);
    void ReleaseImageSlot(int forPrint);
    // Barcode defaults for the first barcode value of the frame.
    void InitBarcodeDefaults(int kind);
    void LoadOldImageEffect(Archive &ar, uint32_t schema);
    // Postcode box measures within the limits the refit keeps.
    void ClampPostcodeBoxes();
    void SerializeBarcode(Archive &ar);
    // The barcode settings the frame keeps, from one embedded barcode to another.
    static void CopyBarcodeSettings(CLbBarcodeParts &to, const CLbBarcodeParts &from);
    // Asks the host for the column's cell: the value (empty without one),
    // the column type (-1 when the host gave none) and the data mode.
    std::string AskValue(Dc *dc, CLbEventDefine *host, int &type, int &mode);
    // The text natural size of type 0.
    CSizeD TextNaturalSize(CLbEventDefine *host, const std::string &value) const;
    // The editing outline with the column's name.
    void DrawFrameOutline(Dc *dc, CLbEventDefine *host);
    void DrawImage(Dc *dc);
    // Draw the value as its code; false when a value could not be drawn so
    // (it is shown as text then, and marked on screen by the caller).
    bool DrawBarcodeValue(Dc *dc);
    bool DrawCustomerBarcodeValue(Dc *dc);
    // The size check of postcode frames: false outside the limits.
    static bool PostcodeFrameFits(double w, double h);
    // True for a text frame of address data whose column is the postcode.
    bool ShowsPostcode(CLbEventDefine *host);

    std::shared_ptr<CDIB> m_pScreenImage;
    std::shared_ptr<CDIB> m_pPrintImage;
    std::shared_ptr<const CWMF> m_pMetafile;
    std::string m_strBaseFolder;
    int m_nRole = kNoRole;
    // What the host showed at the last drawing, for the cache key.
    std::string m_strHostState;
};

// The merge frame's render-cache key: the rectangle's key and what the
// frame shows (value, kind, style, the host's frame display).
class CStockParamFrameParts : public CStockParamSymbolParts
{
};

// Formats 2 and 3 of a date text ("%s%s年%s月%s日"), and 4 and 5 of a number
// text; the text must already have the form its format needs.
std::string FormatDateText(const std::string &text, int format);
std::string FormatNumberText(const std::string &text, int format);
// Whether a text has the form of a number (digits with at most one ".") or
// of a date (three groups of digits); both may end at a carriage return
// that is not their first character.
bool IsNumberText(const std::string &text);
bool IsDateText(const std::string &text);
