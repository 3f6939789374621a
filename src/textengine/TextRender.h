#pragma once
// Drawing of laid-out text in its final look: shadows (sharp and blurred),
// outline rings, fills (solid, hatched, gradient across the whole text) and
// underlines, character by character, each in the font and colours of its own
// style; and the quick drawing used while a text is edited in place.
//
// On entry the device context maps logical units (normally 0.1 mm) with
// logical (0, 0) at the top-left corner of the un-rotated text frame. The
// renderer turns character positions about the frame centre itself and asks
// for fonts turned by the part's angle; mirroring is applied to the glyph
// outlines, so mirrored text always goes through glyph paths.
//
// Glyphs come from the platform fonts and are filled and stroked through the
// device context at full precision, so printers and PDF files get vector
// outlines.

#include "foundation/AttributeRecords.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "textengine/TextEngine.h"

#include <QPainterPath>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CScreen;

// The frame a text is drawn in: half sizes of the un-rotated frame (its
// centre in logical units), the turn in radians and the mirror bits (bit 0
// horizontally, bit 1 vertically).
struct TEXTFRAMEGEOM {
    double halfWidth = 0;
    double halfHeight = 0;
    double angle = 0;
    uint32_t flip = 0;
};

// The outline pen of the anti-aliased rings, in device pixels.
struct RingPen {
    double width = 1;
    COLORREF color = 0;
    int join = PS_JOIN_ROUND;
    double miterLimit = 10;
};

// The render cache of the part, which keeps the blurred gradient shadow of
// the whole text between drawings (the part implements it).
class TextShadowCache
{
public:
    virtual ~TextShadowCache() = default;
    // A cached picture and mask of this device size, or false.
    virtual bool GetValidCache(const IntSize &deviceSize, CScreen &out) = 0;
    virtual void BuildCache(const IntSize &deviceSize, const CScreen &shadow) = 0;
};

class CTextRenderer
{
public:
    // Fonts are looked up through the measuring device (the engine's own when
    // none is given).
    explicit CTextRenderer(CTextEngine &engine, TextMetricsProvider *fonts = nullptr);
    ~CTextRenderer();
    CTextRenderer(const CTextRenderer &) = delete;
    CTextRenderer &operator=(const CTextRenderer &) = delete;

    // ---- What the renderer reads of the part ---------------------------------
    TEXTGRAD m_fillGrad;   // gradient of the characters (first word: on)
    TEXTGRAD m_shadowGrad; // gradient of their shadow
    BLOCKEFFECT m_effect;  // transparency and blur of the part
    // Set while the blurred shadows were already drawn outside the render
    // cache: the passes leave them out.
    bool m_bBlurredShadowsDrawn = false;
    // The application is printing (the blurred gradient shadow is then not
    // cached for the screen).
    bool m_bAppPrinting = false;
    TextShadowCache *m_pShadowCache = nullptr;

    // ---- Drawing passes ---------------------------------------------------------
    // The whole text: shadows, rings, fills, underlines.
    void RenderText(Dc &dc, const TEXTFRAMEGEOM &geom);
    // One pass over every character. Shadow: each character's shadow; without
    // fill no fills are drawn. styles: the working table, or null for the
    // text's own styles.
    bool RenderTextPass(Dc &dc, bool fill, bool shadow, const TEXTSTYLE *styles, const TEXTFRAMEGEOM &geom);
    // Whether a character of the style is drawn as a glyph path (true) or as
    // device text (false).
    static bool UseGlyphPath(const TEXTSTYLE &style, bool shadow, bool fill);
    // The single-outline pen; false when the style asks for none it can make.
    bool CreateOutlinePen(const TEXTSTYLE &style, Dc &dc, Pen &pen, bool shadow) const;
    // The fill brush: solid or hatched; false for other kinds.
    static bool CreateTextBrush(const TEXTSTYLE &style, Brush &brush, bool shadow);
    // Moves a character's reference point across the line.
    static void PlaceInLine(bool glyphPath, bool horizontal, int alignBase, double thickness, double size,
                            double &y, double &x, const TEXTMETRIC &tm);
    // The style and face of the first character of the first line that has
    // one: 0 none, 1 single-byte, 2 double-byte.
    int FindFirstVisibleStyle(int &styleIndex, bool &japanese) const;
    // One glyph at (x, y) (its baseline origin) turned by the angle and
    // mirrored by the flip bits, with the selected pen and brush, or only its
    // anti-aliased outline with the ring pen. False when the glyph has no
    // outline.
    bool DrawGlyphPath(Dc &dc, const Font &font, uint32_t code, const TEXTSTYLE &style, const RingPen *ring, double x,
                       double y, const TEXTFRAMEGEOM &geom);

    // ---- Outline rings ----------------------------------------------------------
    RingPen SetRingPen(const TEXTSTYLE &style, bool shadow, Dc &dc) const;
    void DrawRingsFirst(Dc &dc, std::vector<TEXTSTYLE> &styles, const TEXTFRAMEGEOM &geom);
    static bool SameRingStyle(const TEXTSTYLE &candidate, const TEXTSTYLE &chosen);
    // Whether characters of the two styles cast one blurred shadow together.
    static bool SameShadowLook(const TEXTSTYLE &a, const TEXTSTYLE &b);
    void RenderTextCharByChar(Dc &dc, std::vector<TEXTSTYLE> &styles, const TEXTFRAMEGEOM &geom, bool reverse);

    // ---- Gradients ----------------------------------------------------------------
    // The fill gradient into the glyphs, or (shadow) the shadow gradient into
    // their shadows; false when no glyph has an outline.
    bool FillTextGradient(Dc &dc, bool shadow, const TEXTSTYLE *styles, const TEXTFRAMEGEOM &geom);
    // The logical box of all glyphs (with the shadow offsets when asked); an
    // empty rectangle when there are none.
    CRectD GetGradientBoundsOfText(Dc &dc, const TEXTSTYLE *styles, const TEXTFRAMEGEOM &geom, bool shadow = false);
    // The fill record the drawing context paints a text gradient with.
    static FILLPARAM MakeGradientFill(const TEXTGRAD &grad, double angle, const CPointD &start);
    // The gradient painted over the logical box b without clipping.
    void PaintGradientBox(Dc &dc, const TEXTGRAD &grad, const CRectD &b, const TEXTFRAMEGEOM &geom);

    // ---- Blurred shadows ------------------------------------------------------------
    // The largest shadow blur among the characters that cast a shadow.
    int GetMaxShadowBlur() const;
    bool DrawBlurredCharShadow(Dc &dc, const Font &font, uint32_t code, const TEXTSTYLE &style, const RingPen *ring,
                               const Pen &outline, double x, double y, const TEXTFRAMEGEOM &geom);
    // A glyph of a blurred shadow at its shadow position; ring: the shadow
    // takes the outline rings' width.
    struct BlurredGlyph {
        Font font;
        uint32_t code = 0;
        double x = 0, y = 0;
        bool ring = false;
    };
    // One blurred shadow for a run of characters of one shadow look, so that
    // neighbours' shadows run into each other as one.
    bool DrawBlurredTextShadow(Dc &dc, const BlurredGlyph *glyphs, size_t count, const TEXTSTYLE &style,
                               const TEXTFRAMEGEOM &geom);
    // The deviation of a text shadow's blur in logical units (0.1 mm) for
    // the style's blur and the part's.
    static double ShadowDeviation(int blur, int partBlur);
    bool DrawBlurredGradientShadow(Dc &dc, int blur, const TEXTFRAMEGEOM &geom);
    // Every shadow of the text, blurred ones included, on a device context
    // mapped as for RenderText: what the render cache draws before the cached
    // picture of the part (blurred shadows blend with what lies beneath, so
    // they are never cached with the part).
    void DrawBlurredShadowsOutsideCache(Dc &dc, const TEXTFRAMEGEOM &geom);

    // ---- Underlines and the editing view ------------------------------------------------
    // The underline runs of one line at the underline reference r; null
    // geometry: an unturned, unmirrored frame.
    void DrawLineUnderlines(Dc &dc, int line, const TEXTFRAMEGEOM *geom, double r);
    void FillUnderlineBand(const TEXTFRAMEGEOM *geom, Dc &dc, COLORREF color, double runStart, double runEnd,
                           double bandFrom, double bandTo);
    // Every character as plain device text in its font and colour.
    void DrawEditingText(Dc &dc);

    // The font of a style for one class of character, turned by the angle
    // (radians); fonts are kept for the renderer's life.
    const Font &StyleFont(const TEXTSTYLE &style, bool japanese, double angle);

private:
    struct Walker;
    struct CharPlace;
    // Collects the glyphs of every character (glyph-path placement) into one
    // device path.
    QPainterPath CollectGlyphs(Dc &dc, const TEXTSTYLE *styles, const TEXTFRAMEGEOM &geom, bool shadowOffsets,
                               int onlyByte = -1);
    // The outline of a glyph at a position as a device path; with
    // fontToDevice, also the map that places the glyph's font units (y up).
    QPainterPath GlyphDevicePath(Dc &dc, const Font &font, uint32_t code, const TEXTSTYLE &style, double x, double y,
                                 const TEXTFRAMEGEOM &geom, QTransform *fontToDevice = nullptr) const;
    bool DrawOneChar(Dc &dc, const TEXTSTYLE &style, const Font &font, const TEXTMETRIC &tm, int byte, int len,
                     uint32_t code, bool transparent, const RingPen *ring, const TEXTFRAMEGEOM &geom, double x0,
                     double y0, double thickness, double size, bool &haveRef, double &underlineRef, bool glyphPath);
    void FillCharGradient(Dc &dc, const Font &font, uint32_t code, const TEXTSTYLE &style, double x, double y,
                          const TEXTFRAMEGEOM &geom, const CRectD &textBox);
    void PaintGradientInClip(Dc &dc, const TEXTGRAD &grad, const QPainterPath &clip, const CRectD &box,
                             const TEXTFRAMEGEOM &geom);
    bool ShadowBitmap(Dc &dc, const CRectD &box, double margin, double deviation, int transparency,
                      const std::function<bool(Dc &)> &drawShape, const std::function<void(Dc &)> &drawFill,
                      bool useCache);
    // Where a line starts: its first character's reference before placing.
    std::pair<double, double> LineStart(int line) const;
    // Width and height of the whole text block (vertical text swapped).
    std::pair<double, double> TextBlockSize() const;

    CTextEngine &m_engine;
    TextMetricsProvider *m_pFonts;
    std::map<std::vector<uint8_t>, Font> m_fonts;
};
