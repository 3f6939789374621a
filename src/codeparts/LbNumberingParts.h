#pragma once
// The numbering part: a number that changes from label to label (a start
// value plus a step times the label's sequence number), formatted by a
// pattern of "#" characters (prefix, zero fill, digit groups, decimals,
// suffix) and drawn as a line of text in its own font or as a barcode
// through an embedded barcode part. The host supplies the value of each
// label. It lives with the code parts because its barcode mode is one.

#include "codeparts/LbBarcodeParts.h"
#include "parts/LbRectParts.h"
#include "parts/StockParamParts.h"
#include "textengine/TextRecords.h"

#include <string>

// The font record of the numbering part: 52 bytes, stored raw.
struct NUMFONTPARAM : textrec::RawRecord<52> {
    enum : size_t {
        Face = 0,   // char[32], code page 932
        Size = 32,  // WORD, 1/10 pt (at most 9990)
        Style = 34, // WORD: bit 0 bold, bit 1 italic, bit 2 underline
        WidthOn = 36, // int32: 1 = the width ratio applies
        Ratio = 40, // WORD, percent of the average width
        Align = 44, // int32: 0 left, 1 centre, 2 right, other justify
        Color = 48, // COLORREF
    };
    std::string FaceName() const;
    void SetFaceName(const std::string &face);
    uint16_t FontSize() const { return get<uint16_t>(Size); }
    uint16_t StyleBits() const { return get<uint16_t>(Style); }
    int32_t Alignment() const { return get<int32_t>(Align); }
    COLORREF TextColor() const { return get<uint32_t>(Color); }
};
static_assert(sizeof(NUMFONTPARAM) == 52);

class CLbNumberingParts : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CLbNumberingParts)
public:
    static constexpr int kMaxFontSize = 9990;
    // Longest value and pattern texts taken from a file.
    static constexpr size_t kMaxTextBytes = 255;

    CLbNumberingParts();
    CLbNumberingParts(const CLbNumberingParts &other);
    ~CLbNumberingParts() override;

    void Serialize(Archive &ar) override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void MakeSquare() override;
    void FitToContent(double *maxSize, Dc *dc) override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    CLbParts *Clone(int extra = 0) override;
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    bool IsBlankStyle() override { return false; }
    bool HasOutlineShape() override { return false; }
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    // The number of the label is worked out before the cache is consulted,
    // so a cached picture of another label's number is never reused.
    bool UseRenderCache(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;

    // Formats a value by the pattern into the display text; answers the
    // width in characters the pattern asks for.
    int FormatNumber(const std::string &value);
    // The format as its pattern reads it: the input method gives "＃" for
    // the number's place, and "０" and "，" for the zero before it and the
    // group marks among them; those are the pattern's own characters.
    static std::string FormatPattern(const std::string &format);
    IntSize PrepareInsert(Dc *dc);
    void FitBoxToText(Dc *dc);
    void UpdateExtent(Dc *dc, bool updateHeight);
    IntSize MeasureText(Dc *dc, const std::string &text, int spacing);
    void LayoutSpacing(int count, int boxWidth, int textWidth);
    int ResizeToBox(IntSize box, Dc *dc);
    Font CreateNumberFont(Dc *dc, int escapement) const;
    // Whether the display text passes the check of the barcode type; the
    // text is cut to the type's length where the type takes a fixed one.
    bool CheckBarcodeText(std::string &text) const;
    bool IsBarcodeMode() const { return m_barcode.m_nType >= 0; }

    // The value of label n (from 0): start + step * n, computed exactly on
    // decimal digits (as many decimals as the start or the step has).
    // Empty when either is not a decimal number.
    static std::string NumberingValueText(const std::string &start, const std::string &step, int64_t n);

    int32_t m_nBoxWidth = 0, m_nBoxHeight = 0;
    std::string m_strStep;
    std::string m_strStart;
    std::string m_strFormat;
    int32_t m_nSpacing = 0;
    int32_t m_nOffset = 0;
    NUMFONTPARAM m_font;
    std::string m_strDisplay;
    CLbBarcodeParts m_barcode;

private:
    // The value of the label being drawn, formatted into the display text.
    void FormatCurrentValue(Dc *dc, DRAWOPTIONS *options);
    // The box from the first point: second point = first + box.
    void ApplyBox();
    void DrawAsText(Dc *dc);
    // Narrows the characters (for this drawing) until the display text fits
    // the box; its measured size.
    IntSize CondenseToBox(Dc *dc);
    void DrawAsBarcode(Dc *dc, DRAWOPTIONS *options);
    void DrawErrorBox(Dc *dc, DRAWOPTIONS *options);
};

// Render-cache key of numbering parts: the rectangle key and what the
// number is drawn from.
class CStockParamNumberingParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    std::string content;
};
