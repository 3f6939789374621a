#pragma once
// The text engine behind every text-bearing part: the packed text block and
// the edit buffer it is unpacked into, the style table, measurement, line
// breaking with the Japanese forbidden-character rules, alignment, frame
// fitting, character attributes, auto-fit and scaling.
//
// A text part holds one engine. The part is either packed (a text block or
// none, no buffer) or unpacked for the length of one operation, or for the
// whole time it is edited in place. Every operation that needs the text
// brackets its work: remember what UnpackEditBuffer answered, work, and pack
// only when that answer was 1, so that nested operations leave an edit in
// progress unpacked.
//
// Geometry is in the part's layout units (units per inch, normally 254: 0.1
// mm). "Along" is the writing direction (x in horizontal writing, y downward
// in vertical writing); "across" is the direction lines stack in (downward in
// horizontal writing, leftward in vertical writing).

#include "foundation/Geometry.h"
#include "textengine/TextBuff.h"
#include "textengine/TextMetrics.h"
#include "textengine/TextRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Result codes of the editing and attribute operations at the buffer's limits.
enum : int {
    TEXT_OK = 1,
    TEXT_TOO_LONG = 100,    // the text would pass 8191 bytes
    TEXT_STYLES_FULL = 101, // 256 styles in use after compaction
    TEXT_LINES_FULL = 102,  // a line feed refused at 8191 bytes or 511 lines
};

// The value of one attribute: a face name (code page 932), a WORD, a DWORD
// or a double, as its code asks. Reads give a face name, an int or a double.
using TextAttrValue = std::variant<std::monostate, std::string, int, uint32_t, double>;

struct TEXTATTR {
    int code = 0;
    TextAttrValue value;
};
using TextAttrList = std::vector<TEXTATTR>;

// Applies every entry of the list in order to one style. Returns whether any
// field changed; sizeChanged tells whether a field that needs re-measuring
// did.
bool ApplyAttributesToStyle(const TextAttrList &list, TEXTSTYLE &style, bool &sizeChanged);
// Makes the Latin face follow the Japanese face unless the Latin face is an
// installed face of a character set other than Shift-JIS.
bool NormalizeLatinFace(TEXTSTYLE &style, const TextMetricsProvider *faces, bool &sizeChanged);
// The value of attribute 'code' as the style holds it, whether or not it
// means anything for the style; monostate for codes without a field.
TextAttrValue StyleAttributeValue(const TEXTSTYLE &style, int code);
// Reads attribute 'code' of a style into 'value' when the field is valid for
// that style and no value is held yet. Returns 0 when the style's valid value
// differs from the valid value of 'previous', else 1.
int GetStyleAttribute(const TEXTSTYLE &style, int code, TextAttrValue &value, bool &haveValue,
                      const TEXTSTYLE *previous, const TextMetricsProvider *faces);

// True for a legal double-byte code, or a single-byte code that is a lead
// byte or a half-width katakana.
bool IsJapaneseChar(uint16_t code);
// The forbidden-character rules of line breaking for one character (1 or 2
// bytes): characters that may not start a line, and those that may not end
// one.
bool IsLineStartForbidden(const uint8_t *ch, int len);
bool IsLineEndForbidden(const uint8_t *ch, int len);

// Common attributes of a text (kinds 2 to 4 of the part-level reads).
struct TextCommonAttrs {
    uint16_t size = 0;
    // Japanese bold, Japanese italic, underline, shadow, Latin bold, Latin italic.
    int flags[6] = {};
    bool flagSame[6] = {true, true, true, true, true, true};
    COLORREF faceColor = 0;
};

// The style-flag record of the part-level kind 3.
struct TextStyleFlags {
    bool apply[6] = {};
    int value[6] = {};
};

class CTextEngine
{
public:
    CTextEngine();
    CTextEngine(const CTextEngine &other);
    CTextEngine &operator=(const CTextEngine &other);
    virtual ~CTextEngine();

    // ---- The stored block and the edit buffer ----------------------------

    // 1 when a buffer was made (empty without a block), 0 when one already
    // existed (nothing done).
    int UnpackEditBuffer();
    // Packs the buffer into a new block (none for an empty text) and frees
    // the buffer; 1 also when there was no buffer.
    int PackEditBuffer();
    // Frees the buffer without packing (a preview that is thrown away).
    void DiscardEditBuffer();
    bool IsUnpacked() const { return bool(m_pBuff); }
    TEXTBUFF *Buff() { return m_pBuff.get(); }
    const TEXTBUFF *Buff() const { return m_pBuff.get(); }

    // The stored block (empty: none).
    const std::vector<uint8_t> &TextBlock() const { return m_textBlock; }
    bool HasTextBlock() const { return !m_textBlock.empty(); }
    // Installs a block read from a file after checking it; a refused block
    // leaves the engine as it was.
    TextBlockError LoadTextBlock(const uint8_t *data, size_t size);

    // Style table.
    int FindOrAddStyle(const TEXTSTYLE &style);
    void CompactStyles();
    void GetFirstCharStyle(TEXTSTYLE &style) const;

    // ---- Measurement, line breaking and alignment -------------------------

    void MeasureChars(TextMetricsProvider *dc);
    int BreakLines(int firstLine);
    int BreakLine(int line, bool noWrap);
    double CalcCharPositions(int line);
    void AlignLine(int line);
    int CountLineChars(int line) const;
    double CalcLineThickness(int line) const;
    double GetStyleCharHeight(const TEXTSTYLE &style) const;
    void CalcLinePositions(int firstLine);
    int CheckKinsokuAtBreak(int charIndex, int line, int bytesThrough);
    // Where a line that does not fit before the character at byte at breaks:
    // moved back until the next line starts with a character that may start
    // one and this line does not end with an opening bracket; at itself when
    // no such place leaves the line a character.
    int PullBackBreak(int line, int at) const;
    // Where a break at byte at goes so that it does not split a number or a
    // Latin word (letters and digits, half or full width, with the marks
    // inside them): before the word, by the rules of PullBackBreak; at
    // itself when it splits none, or when the word starts the line (it is
    // longer than the line).
    int KeepWordsWhole(int line, int at) const;
    // Spreads the first n bytes of the line over the frame; returns the bytes
    // counted (whole characters) and the end position reached.
    std::pair<int, double> SpreadLineToFrame(int line, int n);
    bool EnsureFrameFitsFont();
    void FitFrameToLines(bool force);
    void LayoutCharsAndFitFrame();
    void GrowFrameToLongestLine();
    // EnsureFrameFitsFont, BreakLines(0), FitFrameToLines(force); the
    // result of BreakLines.
    int Reflow();

    // Size of a style in layout units.
    double StyleSizeInUnits(const TEXTSTYLE &style) const;
    // The font of a style for one class of character; nullptr when the face
    // is not installed (the device's current font then measures).
    std::unique_ptr<TextMeasureFont> CreateStyleFont(TextMetricsProvider *dc, const TEXTSTYLE &style, bool japanese,
                                                     double rotation) const;
    // The logical font CreateStyleFont asks for, or nothing for a missing face.
    std::optional<TextFontSpec> StyleFontSpec(TextMetricsProvider *dc, const TEXTSTYLE &style, bool japanese,
                                              double rotation) const;

    // ---- Attributes --------------------------------------------------------

    bool ApplyAttributesToRange(const TextAttrList &list, int firstByte, int endByte, bool &sizeChanged,
                                int &resultCode);
    bool ApplyStyleAttribute(TextMetricsProvider *dc, const TextAttrList &list, int &resultCode, bool refit,
                             bool wholeText, bool autoFit);
    bool QueryStyleAttribute(int code, TextAttrValue &value);
    bool QueryAttributeOverRange(int firstByte, int endByte, int code, TextAttrValue &value);
    bool GetCommonAttributes(TextCommonAttrs &out, int kind, bool &sameFace);
    bool SetFontStyleFlags(TextMetricsProvider *dc, const TextStyleFlags &flags, int &resultCode);
    bool SetFontAttribute(TextMetricsProvider *dc, const TextAttrValue &value, int kind, int &resultCode);
    void RelayoutAfterStyleChange(TextMetricsProvider *dc, bool refit);

    // ---- Auto-fit and scaling ----------------------------------------------

    struct Paragraph {
        int first = 0;
        int count = 0;
    };
    std::vector<Paragraph> ListParagraphs() const;
    double MeasureParagraphAt(TextMetricsProvider *dc, const Paragraph &para, int size, int ratio);
    // The longest paragraph at a trial size and ratio, with its index (-1
    // without paragraphs).
    std::pair<double, int> MeasureWidestParagraph(TextMetricsProvider *dc, const std::vector<Paragraph> &paras,
                                                  int size, int ratio);
    int HeightDerivedSize(int paragraphs) const;
    int CalcAutoFitFontSize(TextMetricsProvider *dc, const std::vector<Paragraph> &paras);
    int CalcAutoFitCondense(TextMetricsProvider *dc, const std::vector<Paragraph> &paras, int size);
    // Size (1/10 pt) and condense percent for the current mode; false when
    // auto-fit is off.
    bool CalcAutoFitSize(TextMetricsProvider *dc, int &condense, int &size);
    void ApplyAutoFit(TextMetricsProvider *dc);
    int ScaleText(TextMetricsProvider *dc, double sx, double sy);
    int ScaleTextUniform(TextMetricsProvider *dc, double factor);
    int ScaleTextNonUniform(TextMetricsProvider *dc, double sx, double sy);
    void ScaleStyleSizes(double factor);
    void ScaleStylesAlongX(TextMetricsProvider *dc, double sx);
    void ScaleStylesAlongY(TextMetricsProvider *dc, double sy);
    TextFontMetrics GetStyleTextMetrics(TextMetricsProvider *dc, const TEXTSTYLE &style) const;
    // Which metric FindSizeForMetric matches.
    enum Metric { MetricX, MetricY };
    int FindSizeForMetric(TextMetricsProvider *dc, double target, const TEXTSTYLE &style, Metric which) const;

    // ---- Positions ---------------------------------------------------------

    int ByteOfLineCol(int line, int col) const;
    void LineColOfByte(int byte, int &line, int &col) const;

    // ---- State of the part that the engine works with -----------------------

    TEXTLAYOUT m_layout;
    double m_dUnitsPerInch = 254.0;
    TEXTSTYLE m_insertStyle;
    // The measuring device (the display's) and its font list, for
    // operations given none; without either, characters measure one em
    // (double-byte) or half an em.
    TextMetricsProvider *m_pMetrics = nullptr;

    // Edit state (the text pane drives it while the part is edited in place).
    int m_nCurStyle = -1;
    bool m_bEditing = false;
    uint16_t m_nCaretCol = 0;
    uint16_t m_nCaretLine = 0;
    bool m_bSelection = false;
    uint16_t m_nAnchorLine = 0, m_nAnchorCol = 0;
    uint16_t m_nActiveLine = 0, m_nActiveCol = 0;

    // The un-rotated frame of the text. A part that keeps its frame
    // elsewhere overrides both; SetTextFrame ends with FrameChanged.
    virtual CRectD GetTextFrame() const { return m_rcFrame; }
    virtual void SetTextFrame(const CRectD &rc);
    // After every frame change (the part recalculates its geometry).
    virtual void FrameChanged() {}
    // The line breaker met the 511-line limit and left the rest of the text
    // unwrapped rather than dropping it: the part tells the user.
    virtual void LineLimitReached() {}

    bool IsVertical() const { return m_layout.IsVertical(); }
    double AlongExtent() const;
    double AcrossExtent() const;

protected:
    CRectD m_rcFrame;

private:
    // Operations that callers may reach while the text is packed unpack it
    // for their own length, and pack it again only when they unpacked it.
    struct BuffScope {
        CTextEngine &engine;
        const int unpacked;
        explicit BuffScope(CTextEngine &e) : engine(e), unpacked(e.UnpackEditBuffer()) {}
        ~BuffScope()
        {
            if (unpacked == 1)
                engine.PackEditBuffer();
        }
        BuffScope(const BuffScope &) = delete;
        BuffScope &operator=(const BuffScope &) = delete;
        bool ok() const { return bool(engine.m_pBuff); }
    };
    // The device an operation measures with: the one given, the engine's own,
    // or the application's.
    TextMetricsProvider *Measurer(TextMetricsProvider *dc) const;

    double LineSpacingOf(const TEXTLINE &line) const;
    // Positions of a run of characters with spacing s; the floor keeps a
    // character from starting before the middle of its predecessor.
    double PlaceChars(int first, int end, double s, bool floor);
    void SetAlong(double extent);
    void MergeNextLine(int line);
    void InsertLineAfter(int line, int firstByte);

    std::vector<uint8_t> m_textBlock;
    TextBuffPtr m_pBuff;
};
