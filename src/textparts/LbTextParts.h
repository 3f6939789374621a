#pragma once
// The text part: formatted text in a turnable rectangle on a label, laid out
// by the text engine, with an optional box (a figure) around it, character
// and shadow gradients, and everything in-place editing needs: the caret,
// the selection, the pending lead byte of a double-byte character and the
// window the text is edited through.
//
// The frame is the part's un-turned rectangle (its two points); the angle
// and the flips apply only when drawing.

#include "parts/FontReplace.h"
#include "parts/LbFigParts.h"
#include "parts/LbRectParts.h"
#include "parts/StockParamParts.h"
#include "textengine/TextEngine.h"
#include "textengine/TextRender.h"

#include <memory>
#include <string>
#include <vector>

class CTextEditWindow;
class CTextShadowKeep;

// The box drawn around a text: a figure whose frame follows the text's.
class CTextFrameFig : public CLbFigParts
{
public:
    void SetFrame(const CPointD corners[2], double angle, uint16_t flip)
    {
        ResizePoints(2, corners);
        m_dAngle = angle;
        m_wFlip = flip;
        RecalcGeometry();
    }
};

// What the text tool hands a new part: the frame it should take when placed
// by a click, and the default attributes.
struct TEXTCONTENT {
    CRectD rect;
    TEXTLAYOUT layout;
    TEXTGRAD fillGrad;
    TEXTSTYLE style;
    TEXTGRAD shadowGrad;
};


// Drag flags of a handle drag, set by the view from the modifier keys.
enum : int { TEXT_DRAG_UNIFORM = 0x04, TEXT_DRAG_REFLOW = 0x08 };

class CLbTextParts : public CLbRectParts, public CTextEngine
{
    VESK_DECLARE_SERIAL(CLbTextParts)
public:
    // Property ids of GetProperty/SetProperty: the attribute kinds.
    enum : unsigned {
        KIND_FONT_NAMES = 1, // GetProperty: std::vector<std::string>*; SetProperty: std::vector<FONTREPLACE>*
        KIND_SIZE = 2,
        KIND_STYLE_FLAGS = 3,
        KIND_FACE_COLOR = 4,
        KIND_ALIGN = 5,
        KIND_VERTICAL = 6,
        KIND_AUTOFIT = 8,
        KIND_LATIN_FACE = 15,
        KIND_LATIN_FOLLOWS = 16,
    };
    // The box of a text placed by a click: 5.4 character sizes across.
    static constexpr double kClickDepth = 5.4;
    // The colours of the editing view and the snug frame.
    static constexpr COLORREF kSnugFrameColor = 0xFF9999;
    static constexpr COLORREF kOutlineOnlyColor = 0xC0C0C0;
    // Every style of b as a hairline outline in one colour, without fill,
    // shadow or gradient: how outline-only (cut) text shows.
    static void MakeOutlineStyles(TEXTBUFF &b, COLORREF color);

    CLbTextParts();
    CLbTextParts(const CLbTextParts &other);
    ~CLbTextParts() override;

    // ---- Archive ------------------------------------------------------------
    void Serialize(Archive &ar) override;

    // ---- Geometry ----------------------------------------------------------
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void MakeSquare() override;
    void DragHandleContent(CLbEventDefine *host, int keyFlags, int &handle, CPointD &offset, int w1, int w2, int w3,
                           int w4) override;
    CPointD &GetHandlePoint(CPointD &out, CLbEventDefine *host, int index) override;
    bool IsInRect(const CRectD &rect, CLbEventDefine *host, int whole) override;
    bool HitTest(double x, double y, CLbEventDefine *host) override;
    std::unique_ptr<CPointD[]> GetSelectionPolygon(CLbEventDefine *host, int &count, int follow) override;
    int GetOutlinePolygon(CPointD out[4], double margin) override;

    // ---- Predicates ----------------------------------------------------------
    bool IsText() override { return true; }
    bool IsEmpty() override;
    bool CanFitToContent() override;
    bool IsBlankStyle() override { return m_wOutlineOnly != 0; }
    // A new text part goes straight into editing rather than being selected.
    bool SelectsOnCreate() override { return false; }

    CLbParts *Clone(int extra = 0) override;
    // The frame with its handles, and what reaches past it: slanted and
    // shadowed characters, and the box with its margins, line and shadow.
    void Invalidate(CLbEventDefine *host, int erase) override;
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    void AfterDraw() override { m_bBlurredShadowsDrawn = false; }
    // Where the renderer keeps the blurred gradient shadow for a drawing on
    // dc (none when printing).
    TextShadowCache *ShadowKeep(const Dc &dc);
    void DrawCachedPrePass(Dc *dc, DRAWOPTIONS *options) override;
    // The off-screen rendering holds the box around the text too: its
    // margins, line and shadow reach past the text's own outline.
    CRectD GetCacheExtent() override;

    // ---- In-place editing through the host's edit window --------------------
    // 1 when the edit window stands and editing can start; 0 when the window
    // could not be made (nothing changes then).
    int BeginInPlaceEdit(CLbPage *page, CLbEventDefine *host) override;
    void SetEditFocus(CLbEventDefine *host) override;
    CLbPage *EndInPlaceEdit(CLbPage *page) override;
    void CancelInPlaceEdit(CLbEventDefine *host) override;
    void RepositionInPlaceEdit(CLbEventDefine *host, Dc *dc) override;
    CTextEditWindow *EditWindow() const { return m_pEditWnd; }

    // ---- The part's own operations -----------------------------------------------
    // A new part from the text tool: attributes and the first frame.
    void SetContent(CLbEventDefine *host, const TEXTCONTENT *content);
    void InitFrameFromDrag(const CRectD &rect);
    // Sets a layout; false when it equals the current one.
    bool SetLayout(TextMetricsProvider *dc, const TEXTLAYOUT &layout);
    // Attribute changes by kind (see the KIND_ values).
    bool SetTextAttribute(TextMetricsProvider *dc, int kind, const TextAttrValue &value, const TextStyleFlags *flags,
                          int &resultCode);
    // Every distinct face name of the style table.
    std::vector<std::string> GetFontNames();
    bool ReplaceFontName(const std::vector<FONTREPLACE> &list);
    // Copies what the text pane shares with the part it edits.
    void CopyFrom(const CLbTextParts &source);

    // Geometry helpers.
    void CalcHandleScale(double &sx, double &sy, double dx, double dy, int handle);
    void ReflowDuringResize(int handle, CPointD &offset);
    void ResizeCornerAndReflow(double dx, double dy);
    IntRect GetEditRect(CLbEventDefine *host);
    void GetInflatedCorners(CPointD out[4], double margin);
    // The four corners of the part's hit region.
    void CreateFrameRegion(CLbEventDefine *host, CPointD out[4]);
    void RepositionEditWindow();

    // ---- Editing operations (the edit window forwards to these) ----------------
    void BeginEdit(CTextEditWindow *window);
    void EndEdit();
    // Virtual key codes of OnKeyDown.
    enum : int {
        VK_PRIOR = 0x21,
        VK_NEXT = 0x22,
        VK_END = 0x23,
        VK_HOME = 0x24,
        VK_LEFT = 0x25,
        VK_UP = 0x26,
        VK_RIGHT = 0x27,
        VK_DOWN = 0x28,
        VK_DELETE = 0x2E,
    };
    int OnKeyDown(int key, bool shift, CTextEditWindow *window);
    int OnChar(CTextEditWindow *window, unsigned code, int &result);
    int InsertLineFeed(CTextEditWindow *window);
    int InsertChar(CTextEditWindow *window, uint16_t code);
    int DeleteSelection(CTextEditWindow *window);
    int DeleteChar(CTextEditWindow *window);
    int InsertText(CTextEditWindow *window, const uint8_t *bytes, int length);
    void OnLButtonDown(CTextEditWindow *window, double x, double y);
    void OnMouseMove(CTextEditWindow *window, double x, double y);
    void OnLButtonUp() { m_bMouseSelecting = false; }
    int OnEditDelete(CTextEditWindow *window);
    // The selection as clipboard text: line feeds become CR LF.
    std::string SelectionClipboardText() const;
    // Whether a selection holds characters (a click leaves an empty one at
    // the caret).
    bool HasSelectedText() const
    {
        return m_bSelection && (m_nAnchorLine != m_nActiveLine || m_nAnchorCol != m_nActiveCol);
    }
    int CopySelectionToClipboard();
    int CutSelection(CTextEditWindow *window);
    // Paste of clipboard bytes (as they were read): cleaned, then inserted.
    int PasteBytes(CTextEditWindow *window, const std::string &clip);
    int OnSelectAll(CTextEditWindow *window);
    int InsertTextAtCaret(CTextEditWindow *window, const uint8_t *bytes, int length);
    // Input-method commit: the text is typed character by character.
    int CommitImeText(CTextEditWindow *window, const std::string &cp932);
    // Input-method commit that replaces the bytes [from, to) (the input
    // method's reconversion or deletion around the caret): they go, and the
    // commit is typed where they stood. A commit with an empty range is
    // typed at from.
    int CommitImeReplacing(CTextEditWindow *window, int from, int to, const std::string &cp932);
    void UpdateCaret(CTextEditWindow *window);
    // The caret's top-left and size in layout units relative to the frame.
    void CalcCaretPos(CPointD &point, CSizeD &size) const;
    void UpdateImeComposition(CTextEditWindow *window, const IntPoint &point);
    void SetImeOpen(bool open);
    void DrawSelectionHighlight(Dc *dc);
    void ClearSelection(CTextEditWindow *window);
    // The rectangles the selection covers, in layout units relative to the frame.
    std::vector<CRectD> SelectionRects() const;

    // ---- Whole text ------------------------------------------------------------
    void ReplaceText(const std::string &text);
    std::string GetText();
    // The style of the first character (the copy-attributes command), with
    // the text unpacked for the call when it is packed.
    TEXTSTYLE FirstCharStyle();
    int SetDisplayText(TextMetricsProvider *dc, const std::string &text);

    // ---- Frame of the engine -------------------------------------------------------
    CRectD GetTextFrame() const override;
    void SetTextFrame(const CRectD &rc) override;
    void LineLimitReached() override;

    // Fields, in the order of the stored record where they are stored.
    int32_t m_nReserved = 0;
    TEXTGRAD m_fillGrad;
    TEXTGRAD m_shadowGrad;
    int32_t m_nReservedFlag = 0;
    uint16_t m_wOutlineOnly = 0;
    bool m_bNewPart = false;
    CRectD m_rcEdit;
    bool m_bMouseSelecting = false;
    uint16_t m_nSavedLine = 0, m_nSavedCol = 0;
    int m_nPendingLead = 0;
    CLbEventDefine *m_pHost = nullptr;
    int m_nDragFlags = 0;
    int m_nRememberedHandle = -1;
    void *m_pRenderOption = nullptr;
    bool m_bBlurredShadowsDrawn = false;
    // The blurred gradient shadow as the screen last showed it.
    std::unique_ptr<CTextShadowKeep> m_pShadowKeep;
    CTextFrameFig m_frameFig;
    double m_dMarginX = 0.0, m_dMarginY = 0.0;
    int32_t m_bSnug = 0;
    // A snug frame placed by a click starts at its smallest and, until its
    // first typing ends, grows along its lines as they are typed: never
    // shorter than it started, never longer than the room it was clicked in
    // (horizontal, vertical writing). Zero: the frame keeps its length.
    double m_dGrowFloor = 0.0;
    CSizeD m_growRoom;

protected:
    // The box around the text placed over the text frame and its margins,
    // turned and flipped with the part; true when it draws anything.
    bool PlaceFrameFig();

    // Caret helpers.
    void CaretLeft(int flag);
    void CaretRight();
    void ClampCaretColumn();
    void StyleBeforeCaret();
    void LineBreakCaretAdjust();
    int CaretByte() const { return ByteOfLineCol(m_nCaretLine, m_nCaretCol); }
    // Puts the caret on the byte; lineEnd keeps it at the end of a line the
    // text wraps after rather than at the start of the next.
    void PlaceCaretAtByte(int byte, bool lineEnd = false);
    void CaretFromPoint(double x, double y);
    // Looks the insertion style up in the style table (-1: full).
    int EnsureCurrentStyle();
    // Measures one character with the insertion style.
    double MeasureInsertChar(uint16_t code, bool japanese);
    // Re-layout after an insertion.
    void RelayoutAfterInsert(bool grewFromFrame);
    void RelayoutAfterDelete();
    bool GrowsAlong() const { return m_dGrowFloor > 0; }
    // The lines broken in the room the frame may grow to, then the frame as
    // long as its longest line.
    void FitGrowingFrame();
    void GrowAcrossToLines();
    void FinishShiftMove(bool moved, CTextEditWindow *window);
    void Invalidate(CTextEditWindow *window);
    // After a deletion: style, repaint, window and caret; 1.
    int AfterDeletion(CTextEditWindow *window);
    // Empties the unpacked text to one line in one style, which becomes the
    // insertion style.
    void ResetToOneLine(const TEXTSTYLE &style);
    // Auto-fit after a frame change: fit, grow, and for the modes that size
    // the text to the frame's depth, the depth to the lines.
    void RefitAutoFit();

    CObject *m_pEditObj = nullptr; // owns the edit window while editing
    CTextEditWindow *m_pEditWnd = nullptr;
    CPointD m_dragPoints[2];
    CPointD m_dragTurned[4];
    // The device the part measures with: the engine's own, or the
    // application's.
    TextMetricsProvider *Metrics() const;
};

// Render-cache key of text parts: the rectangle key and everything of the
// part that shapes its drawing: the units per inch, the packed text with the
// layout and gradients, the box around the text (line, fill, shape, shadow,
// rings) and its margins, the snug frame. A part being edited draws the
// editing view, caret and selection included, and never matches.
class CStockParamTextParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    int32_t reserved = 0;
    double unitsPerInch = 254.0;
    std::vector<uint8_t> textBlock;
    TEXTLAYOUT layout;
    TEXTGRAD fillGrad, shadowGrad;
    int32_t reservedFlag = 0;
    uint16_t outlineOnly = 0;
    std::vector<uint8_t> box;
    double marginX = 0.0, marginY = 0.0;
    int32_t snug = 0;
    bool editing = false;
};

// The blurred gradient shadow of a text as the screen last showed it, kept
// while the part would draw it the same: while the part's render-cache key
// still holds for the shadow's bitmap size.
class CTextShadowKeep : public TextShadowCache
{
public:
    explicit CTextShadowKeep(CLbTextParts &part);
    ~CTextShadowKeep() override;
    bool GetValidCache(const IntSize &deviceSize, CScreen &out) override;
    void BuildCache(const IntSize &deviceSize, const CScreen &shadow) override;

private:
    CLbTextParts &m_part;
    std::unique_ptr<CScreen> m_image;
    std::unique_ptr<CStockParamTextParts> m_key;
};
