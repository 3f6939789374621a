/*
 * Draws the laid-out text of an engine into a device context. RenderText is the way in for the
 * finished picture: it draws shadows first, then outline rings, then faces and single outlines,
 * most of it by running RenderTextPass several times over the same characters with differently
 * edited copies of the style table. A pass takes its characters from Walker, their places from
 * LineStart and PlaceInLine, and sends each one either as device text or, through GlyphDevicePath,
 * as a filled or stroked shape. If the rings are to be stacked per character, RenderTextCharByChar
 * replaces the passes that follow the shadows. DrawEditingText is a separate, plainer route
 * without shadow, turn or flip. The font cache, the two gradients and the flag for blurred shadows
 * are shared by the methods.
 */
#include "textengine/TextRender.h"

#include "foundation/Geometry.h"
#include "platform/Codepage.h"
#include "textengine/FontTextMetrics.h"
#include "textengine/TextGlyphCache.h"
#include "textengine/TextWalker.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Flip bit 1 mirrors left to right, bit 2 top to bottom. Only the path route in GlyphDevicePath
// applies these bits to a character, so a mirrored frame must not use device text.
bool Mirrored(const TEXTFRAMEGEOM &g)
{
    return (g.flip & 3) != 0;
}

// The underline reference of a character at its placed position: a line
// keeps the lowest (horizontal) or leftmost (vertical) of its characters'.
void WidenUnderlineRef(bool glyphPath, bool horizontal, double x, double y, const TEXTMETRIC &tm, bool &haveRef,
                       double &ref)
{
    // A glyph path is placed by its baseline, device text by the top of its cell, so the two
    // distances differ but reach the same spot, half the descent below the baseline. With ascent
    // 80, descent 20 and height 100 that is 10 below the baseline, or 90 below the cell top.
    const double below = glyphPath ? tm.tmDescent / 2.0 : (tm.tmHeight + tm.tmAscent) / 2.0;
    const double r = horizontal ? y + below : x - below;
    // Down is larger y, left is smaller x, hence the opposite comparisons. haveRef lets the first
    // character set the value, since the initial 0 could otherwise win against real positions.
    if (!haveRef || (horizontal ? r > ref : r < ref))
        ref = r;
    haveRef = true;
}

// The slant needs both the decoration bit and ItalicStyle 1. It is separate from the italic bits
// of DecoJpn and DecoEng, which select an italic font and do not force a path.
bool Slanted(const TEXTSTYLE &s)
{
    return (s.get<uint16_t>(ts::Deco) & 2) && s.get<int32_t>(ts::ItalicStyle) == 1;
}

int Round(double v)
{
    return RoundToInt(v);
}

// The top byte of the stored value is dropped, so colours compared through here are equal whenever
// their three colour bytes are.
COLORREF Color(const TEXTSTYLE &s, size_t off)
{
    return s.get<uint32_t>(off) & 0xFFFFFF;
}

} // namespace

// ---- Fonts -------------------------------------------------------------------------------

CTextRenderer::CTextRenderer(CTextEngine &engine, TextMetricsProvider *fonts)
    : m_engine(engine), m_pFonts(fonts ? fonts : engine.m_pMetrics)
{
    // Until they are replaced, both gradients hold the built-in default; RenderText asks each
    // one's On() to choose between a gradient and an ordinary fill.
    m_fillGrad = DefaultTextGrad();
    m_shadowGrad = DefaultTextGrad();
}

CTextRenderer::~CTextRenderer() = default;

// Turns a style into a font by way of a LOGFONT and looks that up in m_fonts, creating the font
// only on a miss. The returned reference points into the cache. The angle is in radians and
// becomes part of the font, so the glyph contours come out already turned.
const Font &CTextRenderer::StyleFont(const TEXTSTYLE &style, bool japanese, double angle)
{
    std::optional<TextFontSpec> spec = m_engine.StyleFontSpec(m_pFonts, style, japanese, angle);
    LOGFONT lf;
    if (spec) {
        lf.lfHeight = spec->height;
        lf.lfWidth = spec->width;
        lf.lfEscapement = spec->escapement;
        lf.lfOrientation = spec->orientation;
        lf.lfWeight = spec->weight;
        lf.lfItalic = spec->italic ? 1 : 0;
        lf.lfCharSet = spec->charSet;
        lf.lfPitchAndFamily = spec->pitchAndFamily;
        lf.setFaceName(spec->faceName);
    } else {
        // A face the font list does not know still draws, in the face the
        // platform falls back to.
        const uint16_t bits = japanese ? style.DecoJpn() : style.DecoEng();
        // LOGFONT wants tenths of a degree: an angle of pi/6 gives 300.
        const int r = RoundToInt(angle * 180.0 / std::numbers::pi * 10.0);
        // A negative height asks for the character height without the internal leading. Zero would
        // mean a default size, so at least 1 is requested.
        lf.lfHeight = -std::max(1, RoundToInt(m_engine.StyleSizeInUnits(style)));
        lf.lfWeight = (bits & 1) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (bits & 2) ? 1 : 0;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        // Vertical text runs a quarter turn clockwise from the frame's angle. At 30 degrees the
        // line direction becomes -900 + 300 = -600, while the orientation stays 300.
        lf.lfEscapement = (m_engine.IsVertical() ? -900 : 0) + r;
        lf.lfOrientation = r;
        std::string face = japanese ? style.JpnFace() : style.EngFace();
        // A leading '@' selects the variant of a face whose full-width characters are turned for
        // vertical writing.
        if (m_engine.IsVertical())
            face.insert(face.begin(), '@');
        lf.setFaceName(face);
    }
    lf.lfQuality = PROOF_QUALITY;
    // The bytes of the whole LOGFONT are the key, so size, weight, face and rotation each lead to
    // an entry of their own. The quality has to be set before this point to be part of both the
    // key and the font.
    std::vector<uint8_t> key(sizeof lf);
    std::memcpy(key.data(), &lf, sizeof lf);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts.emplace(std::move(key), Font::create(lf)).first;
    return it->second;
}

// ---- Small pieces of a pass ------------------------------------------------------------

bool CTextRenderer::UseGlyphPath(const TEXTSTYLE &s, bool shadow, bool fill)
{
    // Device text cannot slant by an angle of its own.
    if (Slanted(s))
        return true;
    // Decides between a shape (true) and device text (false). The fill kind is 0 for hollow, 1 for
    // solid and 2 for hatched; 'edge' says that something beyond the plain face is wanted, an
    // outline or a blurred shadow.
    int kind;
    bool edge;
    if (shadow) {
        kind = s.get<int32_t>(ts::ShadFill);
        edge = s.get<uint16_t>(ts::Shadow) != 0 && s.get<int32_t>(ts::ShadVignette) != 0;
        // A solid shadow with a positive ShadHutiWidth takes the path route even when it has
        // neither outline nor blur.
        if (s.get<int32_t>(ts::ShadHutiWidth) > 0 && kind == 1)
            return true;
    } else {
        kind = s.get<int32_t>(ts::DecoFill);
        edge = s.get<uint16_t>(ts::Outline) != 0;
    }
    // Without 'fill' the answer has to be true: device text would paint the face, while a path
    // with the null brush shows only its outline. That is what lets a ring pass run over plain
    // characters without marking them.
    if (kind == 0 || kind == 1)
        return edge || !fill;
    // A hatch needs a brush, and device text takes only a text colour.
    if (kind == 2)
        return true;
    return !fill;
}

bool CTextRenderer::CreateOutlinePen(const TEXTSTYLE &s, Dc &dc, Pen &pen, bool shadow) const
{
    // The width is a share of the character size (read in tenths of a point).
    const int w = RoundToInt(s.Size() * 25.4 / 72.0 * s.get<uint16_t>(ts::OtlSWidth) / 1000.0);
    // For a size of 120 (12 pt) the share is taken of 42.33 tenths of a millimetre; 100 per mille
    // of that is 4.23, so the pen is 4 units wide.
    int width = std::max(1, w);
    // At least one device pixel.
    IntSize one{1, 1};
    dc.DPtoLP(one);
    // If one device pixel covers 3 logical units, a pen of 1 is raised to 3. The inner maximum
    // covers a conversion that comes out as zero or negative, as with a reversed axis.
    width = std::max(width, std::max(1, one.cx));
    const int join = s.get<uint16_t>(ts::OtlJoinType);
    // Join type 1 is mitred and 2 bevelled; every other value, including 0, is round.
    const int joinStyle = join == 1 ? PS_JOIN_MITER : join == 2 ? PS_JOIN_BEVEL : PS_JOIN_ROUND;
    pen = Pen::Geometric(PS_SOLID | PS_ENDCAP_ROUND | joinStyle, width,
                         shadow ? Color(s, ts::ShadFColor) : Color(s, ts::OtlSColor));
    return true;
}

// Makes the brush for a solid or hatched face or shadow. On false the brush is left as it was, and
// the callers then keep the null brush they selected before. The gaps of a hatch are not part of
// the brush: the caller sets them as the background colour.
bool CTextRenderer::CreateTextBrush(const TEXTSTYLE &s, Brush &brush, bool shadow)
{
    const int kind = s.get<int32_t>(shadow ? ts::ShadFill : ts::DecoFill);
    const int hatch = s.get<int32_t>(shadow ? ts::ShadHatch : ts::Hatch);
    const COLORREF c = Color(s, shadow ? ts::ShadFColor : ts::FaceColor);
    if (kind == 1) {
        brush = Brush::Solid(c);
        return true;
    }
    if (kind == 2) {
        // The stored hatch numbers are not the GDI ones: 2 and 3, the two diagonals, are the other
        // way round, so the number has to go through this table.
        static constexpr int kHatch[6] = {HS_HORIZONTAL, HS_VERTICAL, HS_BDIAGONAL,
                                          HS_FDIAGONAL,  HS_CROSS,    HS_DIAGCROSS};
        // The number comes straight from the style bytes, so it is checked before it indexes the
        // table.
        if (hatch < 0 || hatch > 5)
            return false;
        brush = Brush::Hatch(kHatch[hatch], c);
        return true;
    }
    return false;
}

// Moves a character from the edge of its line to its place across the line: alignBase 2 keeps the
// edge, 1 centres, anything else goes to the far edge. Mind the parameter order, y before x.
// Vertical lines grow to the left, which is why x is reduced.
void CTextRenderer::PlaceInLine(bool glyphPath, bool horizontal, int alignBase, double thickness, double size,
                                double &y, double &x, const TEXTMETRIC &tm)
{
    if (alignBase == 2)
        return;
    const bool centre = alignBase == 1;
    if (glyphPath) {
        // The path result is a baseline, the text result below is a cell top. With thickness 100,
        // size and height 60 and descent 10, centring gives 80 - 10 = 70 here and a top of 20
        // there; the ascent of 50 brings that to the same baseline, 70.
        const double d = (centre ? (thickness + size) / 2 : thickness) - tm.tmDescent;
        if (horizontal)
            y += d;
        else
            x -= d;
    } else if (horizontal) {
        y += centre ? (thickness - tm.tmHeight) / 2 : thickness - tm.tmHeight;
    } else {
        x -= centre ? (thickness - size) / 2 : thickness - size;
    }
}

// Finds the first line that starts with a real character and reports its style and script. The
// result is that character's length in bytes, 1 or 2, or 0 if there is none, in which case both
// outputs stay untouched. The drawing routines mostly use it to ask whether there is anything to
// draw.
int CTextRenderer::FindFirstVisibleStyle(int &styleIndex, bool &japanese) const
{
    const TEXTBUFF *b = m_engine.Buff();
    if (!b)
        return 0;
    for (int line = 0; line < b->nLines; ++line) {
        const TEXTLINE &l = b->lines[size_t(line)];
        if (l.count == 0 || l.first >= b->nBytes)
            continue;
        const uint8_t c = b->text[l.first];
        // A line that starts with its line feed is an empty paragraph and holds no character.
        if (c == 0x0A)
            continue;
        styleIndex = b->styleIndex[l.first];
        // Bytes A1 to DF are the single-byte katakana of Shift-JIS. They take the Japanese face
        // although they are only one byte long.
        japanese = codepage::isLeadByte(c) || (c >= 0xA1 && c <= 0xDF);
        // A lead byte whose second byte is cut off by the end of the text counts as one byte.
        return codepage::isLeadByte(c) && b->CharLen(l.first, b->nBytes) == 2 ? 2 : 1;
    }
    return 0;
}

// ---- Glyphs -----------------------------------------------------------------------------------

QPainterPath CTextRenderer::GlyphDevicePath(Dc &dc, const Font &font, uint32_t code, const TEXTSTYLE &style,
                                            double x, double y, const TEXTFRAMEGEOM &geom,
                                            QTransform *fontToDevice) const
{
    // Builds a glyph's outline in device coordinates from its cached contours, with (x, y) as its
    // baseline origin. The steps are slant, then flips, then the context's transform. The frame's
    // turn is not applied, because the font was created with it. A missing or blank glyph gives an
    // empty path and leaves fontToDevice unset.
    QPainterPath path;
    const std::shared_ptr<const GlyphContours> glyph = CachedGlyph(font, code);
    if (!glyph || glyph->contours.empty())
        return path;
    const bool slant = Slanted(style);
    // Bounded here as well as wherever a style is set: the lean grows
    // without end towards 90 degrees.
    const double t =
        slant ? std::tan(-BoundedItalicAngle(style.get<double>(ts::ItalicAngle)) * std::numbers::pi / 180.0) : 0;
    const double sn = std::sin(geom.angle), cs = std::cos(geom.angle);
    const QTransform toDevice = dc.LogicalToDevice();
    auto place = [&](const CPointD &p) {
        // Font units are logical units, y up.
        double lx = x + p.x, ly = y - p.y;
        if (slant) {
            // The lean is measured along the turned text: s is the distance below the baseline
            // times t, and the shift runs along the baseline. With no turn and 14 degrees, a point
            // 100 above the baseline moves about 25 to the right. s has to be computed before lx
            // and ly change.
            const double s = t * (sn * (lx - x) + cs * (ly - y));
            lx += cs * s;
            ly -= sn * s;
        }
        // Mirroring is about the middle of the frame: with halfWidth 50, x = 30 becomes 70. It
        // follows the slant, so the lean is mirrored along with the character.
        if (geom.flip & 1)
            lx = 2 * geom.halfWidth - lx;
        if (geom.flip & 2)
            ly = 2 * geom.halfHeight - ly;
        return toDevice.map(QPointF(lx, ly));
    };
    if (fontToDevice) {
        // The placement is affine: three points fix it.
        const QPointF o = place({0, 0}), ex = place({1, 0}) - o, ey = place({0, 1}) - o;
        *fontToDevice = QTransform(ex.x(), ex.y(), ey.x(), ey.y(), o.x(), o.y());
    }
    for (const std::vector<CPointD> &c : glyph->contours) {
        // A contour is a start point followed by three points for each cubic curve, so fewer than
        // four points make no curve.
        if (c.size() < 4)
            continue;
        path.moveTo(place(c[0]));
        // Seven points give curves at i = 1 and i = 4; points left over that do not fill a group
        // of three are ignored.
        for (size_t i = 1; i + 2 < c.size(); i += 3)
            path.cubicTo(place(c[i]), place(c[i + 1]), place(c[i + 2]));
        path.closeSubpath();
    }
    // Overlapping contours of a glyph belong to it.
    path.setFillRule(Qt::WindingFill);
    return path;
}

bool CTextRenderer::DrawGlyphPath(Dc &dc, const Font &font, uint32_t code, const TEXTSTYLE &style,
                                  const RingPen *ring, double x, double y, const TEXTFRAMEGEOM &geom)
{
    // Draws one character as a shape. Without a ring it uses the pen and brush selected in the
    // context; with one it strokes only, in the ring's own width and colour, both in device terms.
    // A character without an outline, such as a space, gives false.
    QTransform fontToDevice;
    const QPainterPath path = GlyphDevicePath(dc, font, code, style, x, y, geom, &fontToDevice);
    if (path.isEmpty())
        return false;
    if (!ring) {
        // PDF files and printers get the glyph as text (a few bytes, and the
        // text stays searchable); other devices fill the same outline.
        QtGlyph glyph;
        if (dc.DrawsGlyphs() && font.qtGlyph(code, glyph)) {
            // The glyph's own placement is applied first and the font-to-device mapping second;
            // the order of this product matters.
            glyph.place *= fontToDevice;
            return dc.DrawDeviceGlyph(path, std::move(glyph));
        }
        // Strokes of a glyph that overlap must fill as one. In alternate mode the overlap would
        // become a hole.
        const int oldMode = dc.SetPolyFillMode(WINDING);
        dc.DrawDeviceTextPath(path, true, true);
        dc.SetPolyFillMode(oldMode);
        return true;
    }
    // Saved for the clip region below, which must not reach the next character.
    const int saved = dc.SaveDC();
    if (style.get<int32_t>(ts::DecoFill) == 0) {
        // A hollow character shows nothing of its outline inside itself.
        Region glyph = Region::FromPath(path);
        dc.ExtSelectClipRgn(&glyph, RGN_DIFF);
    }
    // Below 200 per mille, or in mode 1, the pen strokes the whole path at once. The test reads
    // the style's OtlSWidth, not the pen, so ring code has to write the current ring's width into
    // the style as well.
    if (style.get<uint16_t>(ts::OtlSWidth) < 200 || style.get<uint16_t>(ts::OtlMode) == 1) {
        dc.StrokeDevicePathSmooth(path, ring->width, ring->color, ring->join, ring->miterLimit);
    } else {
        // A thick outline becomes a filled shape, contour by contour, so that
        // the stroke leaves no seams.
        QPainterPathStroker stroker;
        stroker.setWidth(ring->width);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(ring->join == PS_JOIN_MITER   ? Qt::MiterJoin
                             : ring->join == PS_JOIN_BEVEL ? Qt::BevelJoin
                                                           : Qt::RoundJoin);
        // Qt measures the miter from the join point, not across the whole corner, so the limit is
        // halved: 5.0 becomes 2.5.
        stroker.setMiterLimit(ring->miterLimit / 2);
        // The curves are flattened to polygons here, and each is closed again so that its stroke
        // has no loose ends.
        for (const QPolygonF &contour : path.toSubpathPolygons()) {
            if (contour.size() < 2)
                continue;
            QPainterPath one;
            one.addPolygon(contour);
            one.closeSubpath();
            dc.FillDevicePathSmooth(stroker.createStroke(one), ring->color, WINDING);
        }
    }
    dc.RestoreDC(saved);
    return true;
}

// ---- The passes ----------------------------------------------------------------------------------

void CTextRenderer::RenderText(Dc &dc, const TEXTFRAMEGEOM &geom)
{
    TEXTBUFF *b = m_engine.Buff();
    if (!b)
        return;
    // The passes select pens and brushes of their own. What the caller had selected is put back on
    // both ways out, after the stacked drawing and at the end.
    const Pen oldPen = dc.SelectPen(Pen::Null());
    const Brush oldBrush = dc.SelectBrush(Brush::Null());
    const COLORREF oldBk = dc.GetBkColor();

    // Shadows.
    if (!m_shadowGrad.On()) {
        // A null style table means the buffer's own styles, so the shadow still sees the outlines
        // that are switched off further down.
        RenderTextPass(dc, true, true, nullptr, geom);
    } else {
        int first = 0;
        bool jp = false;
        // With a shadow gradient, the first visible character decides for the whole text whether
        // there is a shadow at all, and by its fill kind whether an ordinary shadow pass goes
        // beneath the gradient.
        if (FindFirstVisibleStyle(first, jp) && b->styles[size_t(first)].get<uint16_t>(ts::Shadow)) {
            if (b->styles[size_t(first)].get<int32_t>(ts::ShadFill) != 3)
                RenderTextPass(dc, true, true, nullptr, geom);
            const int blur = GetMaxShadowBlur();
            // One blur width, the largest, serves the whole gradient shadow. Blurred shadows are
            // left out if the flag says they are drawn already; a gradient without blur is filled
            // regardless.
            if (blur == 0)
                FillTextGradient(dc, true, nullptr, geom);
            else if (!m_bBlurredShadowsDrawn)
                DrawBlurredGradientShadow(dc, blur, geom);
        }
    }

    // The ring code switches outlines off and rewrites widths, so it works on a copy and the
    // engine's styles stay as they are. Only the first nStyles entries are in use.
    std::vector<TEXTSTYLE> work(b->styles.begin(), b->styles.begin() + b->nStyles);
    bool rings = false;
    for (const TEXTSTYLE &s : work)
        rings = rings || s.get<uint16_t>(ts::Outline) == 2;
    if (rings) {
        // Order 0 draws all rings beneath all faces. Any other value finishes one character after
        // another, and 1 does so from the last to the first.
        const int order = m_engine.m_layout.StackOrder();
        if (order != 0) {
            RenderTextCharByChar(dc, work, geom, order == 1);
            dc.SelectPen(oldPen);
            dc.SelectBrush(oldBrush);
            dc.SetBkColor(oldBk);
            return;
        }
        // The rings are drawn here and 'work' comes back with its outlines switched off, so the
        // pass that follows adds only the faces and underlines.
        DrawRingsFirst(dc, work, geom);
        for (TEXTSTYLE &s : work)
            if (s.get<uint16_t>(ts::Outline) == 2)
                s.set<uint16_t>(ts::Outline, 0);
    }
    dc.SetBkColor(oldBk);
    dc.SelectPen(Pen::Null());
    dc.SelectBrush(Brush::Null());

    // The gradient has painted the faces, so the pass after it runs without fill and adds only
    // outlines and underlines on top.
    if (m_fillGrad.On()) {
        FillTextGradient(dc, false, work.data(), geom);
        RenderTextPass(dc, false, false, work.data(), geom);
    } else {
        RenderTextPass(dc, true, false, work.data(), geom);
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    dc.SetBkColor(oldBk);
}

// Draws all characters once, as shadow or as face and outline. 'styles' is indexed by the buffer's
// style numbers, so it needs an entry for each style in use; null takes the buffer's own. Without
// 'fill' the brush stays null and only outlines and underlines show. The result is true even when
// there is nothing to draw.
bool CTextRenderer::RenderTextPass(Dc &dc, bool fill, bool shadow, const TEXTSTYLE *styles,
                                   const TEXTFRAMEGEOM &geom)
{
    TEXTBUFF *bp = m_engine.Buff();
    if (!bp)
        return true;
    const TEXTBUFF &b = *bp;
    if (!styles)
        styles = b.styles.data();
    int firstStyle = 0;
    bool firstJp = false;
    if (!FindFirstVisibleStyle(firstStyle, firstJp))
        return true;

    const int saved = dc.SaveDC();
    const bool horizontal = !m_engine.IsVertical();
    const int alignBase = m_engine.m_layout.AlignBase();
    const bool mirrored = Mirrored(geom);

    // The current style and script are remembered across lines, so font, pen and brush are set up
    // only where one of them changes.
    int curStyle = -1;
    bool curJp = false;
    const Font *font = nullptr;
    TEXTMETRIC tm;
    double size = 0;
    bool glyphPath = false, transparent = false;
    RingPen ringPen;
    bool useRing = false;
    Pen outlinePen = Pen::Null();

    // Starts from the null pen and brush each time, so nothing of the previous style carries over.
    // It must run after the waiting text has been sent, since it changes the text colour.
    auto setup = [&](const TEXTSTYLE &s) {
        glyphPath = mirrored || UseGlyphPath(s, shadow, fill);
        useRing = false;
        outlinePen = Pen::Null();
        dc.SelectPen(Pen::Null());
        dc.SelectBrush(Brush::Null());
        if (!glyphPath) {
            dc.SetTextColor(Color(s, shadow ? ts::ShadFColor : ts::FaceColor));
            dc.SetBkMode(TRANSPARENT);
            // Device text would paint a hollow character in the text colour. Such a character goes
            // through DrawGlyphPath instead, with both pen and brush null.
            transparent = s.get<int32_t>(shadow ? ts::ShadFill : ts::DecoFill) == 0;
            return;
        }
        transparent = false;
        const int outline = s.get<uint16_t>(ts::Outline);
        // A shadow takes on the character's outline only when its fill is solid.
        if (outline != 0 && (!shadow || s.get<int32_t>(ts::ShadFill) == 1)) {
            if (outline == 2) {
                ringPen = SetRingPen(s, shadow, dc);
                useRing = true;
            } else if (CreateOutlinePen(s, dc, outlinePen, shadow)) {
                dc.SelectPen(outlinePen);
            }
        }
        Brush brush;
        if (fill && CreateTextBrush(s, brush, shadow)) {
            dc.SelectBrush(brush);
            // The background colour fills the gaps of a hatch, which is why the background mode is
            // opaque here and transparent for device text.
            dc.SetBkColor(Color(s, shadow ? ts::ShadBColor : ts::BackColor));
            dc.SetBkMode(OPAQUE);
        }
    };

    // The blurred shadows of a run of characters wait here, to be blurred
    // together: one shadow for the run, without seams between characters.
    std::vector<BlurredGlyph> blurred;
    int blurredStyle = -1;
    auto drawBlurred = [&] {
        if (!blurred.empty())
            DrawBlurredTextShadow(dc, blurred.data(), blurred.size(), styles[blurredStyle], geom);
        blurred.clear();
    };

    // Characters drawn as text in the selected font and colours wait here,
    // to go to the context together, until anything else is drawn or set.
    std::vector<Dc::TextPiece> pieces;
    // The pieces hold views into the buffer's text, not copies, so the text must not change before
    // they are sent.
    auto drawPieces = [&] {
        if (!pieces.empty())
            dc.PolyTextOut(pieces);
        pieces.clear();
    };

    for (int line = 0; line < b.nLines; ++line) {
        const TEXTLINE &l = b.lines[size_t(line)];
        const std::pair<double, double> start = LineStart(line);
        const double x0 = start.first, y0 = start.second;
        bool haveRef = false;
        double ref = 0;
        bool any = false;
        Walker(b).Line(line, [&](const CharPlace &c) {
            const TEXTSTYLE &s = styles[c.style];
            // Returning true goes on to the next character. One without a shadow is passed over
            // before the font is set up for it.
            if (shadow && !s.get<uint16_t>(ts::Shadow))
                return true;
            if (c.style != curStyle || c.japanese != curJp || !font) {
                // The waiting pieces belong to the old font and colour and have to go out before
                // either changes.
                drawPieces();
                curStyle = c.style;
                curJp = c.japanese;
                font = &StyleFont(s, c.japanese, geom.angle);
                dc.SelectFont(*font);
                tm = font->GetTextMetrics();
                size = m_engine.GetStyleCharHeight(s);
                setup(s);
            }
            double dx = 0, dy = 0;
            if (shadow) {
                // Shadow offsets are percentages of the character height: 15 at a height of 200
                // gives 30 units. They are added before the turn, so the shadow turns with the
                // text.
                dx = s.get<int16_t>(ts::ShadHorzOffset) * size / 100.0;
                dy = s.get<int16_t>(ts::ShadVertOffset) * size / 100.0;
            }
            double x = x0 + dx, y = y0 + dy;
            (horizontal ? x : y) += b.position[size_t(c.byte)];
            PlaceInLine(glyphPath, horizontal, alignBase, l.thickness, size, y, x, tm);
            if (!shadow)
                WidenUnderlineRef(glyphPath, horizontal, x, y, tm, haveRef, ref);
            any = true;
            CPointD p(x, y);
            if (geom.angle != 0)
                RotatePoint(geom.angle, geom.halfWidth, geom.halfHeight, p);
            // A blurred shadow needs a fill; with fill kind 0 the character takes one of the
            // routes below.
            if (shadow && s.get<int32_t>(ts::ShadVignette) != 0 && s.get<int32_t>(ts::ShadFill) != 0) {
                drawPieces();
                if (!m_bBlurredShadowsDrawn) {
                    // Gathered, to be blurred as one with its neighbours of
                    // the same shadow look.
                    if (!blurred.empty() && !SameShadowLook(styles[blurredStyle], s))
                        drawBlurred();
                    if (blurred.empty())
                        blurredStyle = c.style;
                    // A run may cross lines and mix sizes of face or script, so each glyph goes in
                    // with its own font and its finished position.
                    blurred.push_back({*font, c.code, p.x, p.y, s.get<uint16_t>(ts::Outline) == 2});
                }
            } else if (glyphPath || transparent) {
                drawPieces();
                if (useRing) {
                    // The rings' pen draws only the outline: the glyph's own
                    // fill (and in a shadow its inside) goes first.
                    if (fill && !dc.GetBrush().IsNull())
                        DrawGlyphPath(dc, *font, c.code, s, nullptr, p.x, p.y, geom);
                    DrawGlyphPath(dc, *font, c.code, s, &ringPen, p.x, p.y, geom);
                } else {
                    DrawGlyphPath(dc, *font, c.code, s, nullptr, p.x, p.y, geom);
                }
            } else {
                // At the layout's place to a fraction of a unit: the device
                // puts the letter to its own pixels, as it puts the letters
                // of a text program.
                pieces.push_back({p.x, p.y,
                                  std::string_view(reinterpret_cast<const char *>(&b.text[size_t(c.byte)]),
                                                   size_t(c.len))});
            }
            return true;
        });
        // The letters of the line go out first, so that its underline lies over them. Ring passes
        // draw the underline too, and the later face pass draws it again on top.
        drawPieces();
        if (!shadow && any && haveRef)
            DrawLineUnderlines(dc, line, &geom, ref);
    }
    drawBlurred();
    dc.RestoreDC(saved);
    return true;
}

// A gathered run is blurred with the style of its first glyph, so everything that shapes the
// shadow has to agree. The shadow offsets are not compared, because they are already part of each
// glyph's position.
bool CTextRenderer::SameShadowLook(const TEXTSTYLE &a, const TEXTSTYLE &b)
{
    return a.get<int32_t>(ts::ShadFill) == b.get<int32_t>(ts::ShadFill) &&
           a.get<int32_t>(ts::ShadHatch) == b.get<int32_t>(ts::ShadHatch) &&
           a.get<uint32_t>(ts::ShadFColor) == b.get<uint32_t>(ts::ShadFColor) &&
           a.get<uint32_t>(ts::ShadBColor) == b.get<uint32_t>(ts::ShadBColor) &&
           a.get<int32_t>(ts::ShadVignette) == b.get<int32_t>(ts::ShadVignette) &&
           a.get<int32_t>(ts::ShadHutiWidth) == b.get<int32_t>(ts::ShadHutiWidth) &&
           a.get<uint16_t>(ts::Outline) == b.get<uint16_t>(ts::Outline) &&
           a.get<uint16_t>(ts::OtlSWidth) == b.get<uint16_t>(ts::OtlSWidth) && SameRingStyle(a, b);
}

// ---- Outline rings ---------------------------------------------------------------------------------

RingPen CTextRenderer::SetRingPen(const TEXTSTYLE &s, bool shadow, Dc &dc) const
{
    int w;
    // The shadow of a ringed character must cover all its rings. The pen is centred on the outline
    // and half of it falls inside, so the sum is doubled: rings of 30 and 20 give 100 per mille.
    if (shadow && s.get<uint16_t>(ts::Outline) == 2) {
        const int n = std::clamp<int>(s.get<uint16_t>(ts::OtlLineNum), 0, ts::kRingCount);
        w = 0;
        for (int k = 0; k < n; ++k)
            w += s.get<uint16_t>(ts::ringWidth(k));
        w *= 2;
    } else {
        // For the rings themselves, the drawing loops have put the width of the current ring into
        // OtlSWidth beforehand.
        w = s.get<uint16_t>(ts::OtlSWidth);
    }
    const int logical = RoundToInt(s.Size() * 25.4 / 72.0 * w / 1000.0);
    // The ring pen draws in device pixels: its width is converted at full
    // precision so that rings keep their share of the character at any zoom.
    const QTransform t = dc.LogicalToDevice();
    // The root of the determinant is the mean scale of the transform, and a turn or flip does not
    // change it. A scale of 4 both ways has determinant 16 and gives 4.
    const double scale = std::sqrt(std::abs(t.determinant()));
    RingPen pen;
    pen.width = std::max(1.0, logical * scale);
    pen.color = shadow ? Color(s, ts::ShadFColor) : Color(s, ts::OtlSColor);
    const int join = s.get<uint16_t>(ts::OtlJoinType);
    pen.join = join == 1 ? PS_JOIN_MITER : join == 2 ? PS_JOIN_BEVEL : PS_JOIN_ROUND;
    pen.miterLimit = join == 1 ? 5.0 : 10.0;
    return pen;
}

// Tells whether two styles can share the same ring passes. Widths are per mille of the size, so
// size and shape have to match too; the condensed or flattened percentage counts only when the
// shape uses it.
bool CTextRenderer::SameRingStyle(const TEXTSTYLE &a, const TEXTSTYLE &b)
{
    if (a.Size() != b.Size() || a.Shape() != b.Shape())
        return false;
    if (a.Shape() == 1 && a.Tyoutai() != b.Tyoutai())
        return false;
    if (a.Shape() == 2 && a.Heitai() != b.Heitai())
        return false;
    const int n = a.get<uint16_t>(ts::OtlLineNum);
    if (n != b.get<uint16_t>(ts::OtlLineNum))
        return false;
    // The stored count can be larger than the table, which has room for ten rings.
    for (int k = 0; k < std::min(n, ts::kRingCount); ++k)
        if (a.get<uint16_t>(ts::ringWidth(k)) != b.get<uint16_t>(ts::ringWidth(k)) ||
            Color(a, ts::ringColor(k)) != Color(b, ts::ringColor(k)))
            return false;
    return true;
}

// Draws the rings of all characters before any face, one pass per ring, taking styles with equal
// rings together so that no character's outer ring covers its neighbour's inner one within a
// group. The styles come back with single and ring outlines set to 0, ready for the face pass.
void CTextRenderer::DrawRingsFirst(Dc &dc, std::vector<TEXTSTYLE> &styles, const TEXTFRAMEGEOM &geom)
{
    const TEXTBUFF &b = *m_engine.Buff();
    std::vector<int> order; // style indices in text order, first use
    std::vector<bool> waiting(styles.size(), false);
    Walker(b).All([&](const CharPlace &c) {
        if (size_t(c.style) < styles.size() && styles[size_t(c.style)].get<uint16_t>(ts::Outline) == 2 &&
            !waiting[size_t(c.style)] && std::find(order.begin(), order.end(), c.style) == order.end()) {
            // From here on, 'waiting' means that a style's rings are still to be drawn; 'order'
            // keeps the groups in text order.
            waiting[size_t(c.style)] = true;
            order.push_back(c.style);
        }
        return true;
    });
    const int saved = dc.SaveDC();
    // Styles of groups not drawn yet, and of groups already drawn, take no
    // part in a group's passes: their outline is switched off meanwhile.
    for (int chosen : order) {
        if (!waiting[size_t(chosen)])
            continue;
        const TEXTSTYLE model = styles[size_t(chosen)];
        std::vector<int> group;
        for (int s : order)
            if (waiting[size_t(s)] && SameRingStyle(styles[size_t(s)], model)) {
                group.push_back(s);
                waiting[size_t(s)] = false;
            }
        std::vector<TEXTSTYLE> pass = styles;
        for (size_t s = 0; s < pass.size(); ++s)
            if (pass[s].get<uint16_t>(ts::Outline) == 2 && std::find(group.begin(), group.end(), int(s)) == group.end())
                pass[s].set<uint16_t>(ts::Outline, 0);
        const int n = std::clamp<int>(model.get<uint16_t>(ts::OtlLineNum), 0, ts::kRingCount);
        int t = 0;
        for (int k = 0; k < n; ++k)
            t += model.get<uint16_t>(ts::ringWidth(k));
        // The widest ring goes first and narrower ones cover its inner part. Widths 30 and 20
        // start with t = 50: ring 1 is stroked at 100 per mille, then ring 0 at 60, which leaves
        // 30 to 50 showing in ring 1's colour.
        for (int k = n - 1; k >= 0; --k) {
            for (int s : group) {
                // The stroke straddles the outline, hence twice the reach. The field is 16 bits
                // wide, and a larger value would wrap round to a thin line, so it is capped.
                pass[size_t(s)].set<uint16_t>(ts::OtlSWidth, uint16_t(std::min(2 * t, 0xFFFF)));
                pass[size_t(s)].set<uint32_t>(ts::OtlSColor, model.get<uint32_t>(ts::ringColor(k)));
            }
            RenderTextPass(dc, false, false, pass.data(), geom);
            t -= model.get<uint16_t>(ts::ringWidth(k));
        }
        // Single outlines are drawn with the first group only.
        for (TEXTSTYLE &s : styles)
            if (s.get<uint16_t>(ts::Outline) == 1)
                s.set<uint16_t>(ts::Outline, 0);
    }
    for (TEXTSTYLE &s : styles)
        if (s.get<uint16_t>(ts::Outline) == 2 || s.get<uint16_t>(ts::Outline) == 1)
            s.set<uint16_t>(ts::Outline, 0);
    dc.RestoreDC(saved);
}

// Places one character and draws it, as a shape or as device text, with the context's font, pen
// and brush already selected by the caller. x0 and y0 are the line's start; the character's
// distance along the line is added here. The underline reference is widened on the way.
bool CTextRenderer::DrawOneChar(Dc &dc, const TEXTSTYLE &style, const Font &font, const TEXTMETRIC &tm, int byte,
                                int len, uint32_t code, bool transparent, const RingPen *ring,
                                const TEXTFRAMEGEOM &geom, double x0, double y0, double thickness, double size,
                                bool &haveRef, double &underlineRef, bool glyphPath)
{
    const TEXTBUFF &b = *m_engine.Buff();
    const bool horizontal = !m_engine.IsVertical();
    double x = x0, y = y0;
    (horizontal ? x : y) += b.position[size_t(byte)];
    PlaceInLine(glyphPath, horizontal, m_engine.m_layout.AlignBase(), thickness, size, y, x, tm);
    WidenUnderlineRef(glyphPath, horizontal, x, y, tm, haveRef, underlineRef);
    CPointD p(x, y);
    if (geom.angle != 0)
        RotatePoint(geom.angle, geom.halfWidth, geom.halfHeight, p);
    if (glyphPath || transparent)
        return DrawGlyphPath(dc, font, code, style, ring, p.x, p.y, geom);
    return dc.PolyTextOut(
        {{p.x, p.y, std::string_view(reinterpret_cast<const char *>(&b.text[size_t(byte)]), size_t(len))}});
}

// Finishes each character, rings and face, before the next, so that a later one lies over an
// earlier one. With 'reverse' both the lines and the characters in them run backwards, and the
// first character ends on top.
void CTextRenderer::RenderTextCharByChar(Dc &dc, std::vector<TEXTSTYLE> &styles, const TEXTFRAMEGEOM &geom,
                                         bool reverse)
{
    const TEXTBUFF &b = *m_engine.Buff();
    int first = 0;
    bool jp = false;
    if (!FindFirstVisibleStyle(first, jp))
        return;
    CRectD textBox;
    // Measured once, before the loop, so that the characters share one gradient across the text
    // and do not each start their own.
    if (m_fillGrad.On())
        textBox = GetGradientBoundsOfText(dc, styles.data(), geom);
    const bool horizontal = !m_engine.IsVertical();
    const int saved = dc.SaveDC();
    for (int li = 0; li < b.nLines; ++li) {
        const int line = reverse ? b.nLines - 1 - li : li;
        const TEXTLINE &l = b.lines[size_t(line)];
        const std::pair<double, double> start = LineStart(line);
        const double x0 = start.first, y0 = start.second;
        std::vector<CharPlace> chars;
        Walker(b).Line(line, [&](const CharPlace &c) {
            chars.push_back(c);
            return true;
        });
        if (reverse)
            std::reverse(chars.begin(), chars.end());
        bool haveRef = false;
        double ref = 0;
        for (const CharPlace &c : chars) {
            TEXTSTYLE &s = styles[size_t(c.style)];
            const int deco = s.get<int32_t>(ts::DecoFill);
            const int outline = s.get<uint16_t>(ts::Outline);
            // The same choice as UseGlyphPath makes for a filled face, with one more case: a
            // gradient needs the glyph's shape.
            const bool glyphPath = Mirrored(geom) || Slanted(s) || deco == 2 || ((deco == 0 || deco == 1) && outline != 0) ||
                                   m_fillGrad.On();
            const Font &font = StyleFont(s, c.japanese, geom.angle);
            dc.SelectFont(font);
            const TEXTMETRIC tm = font.GetTextMetrics();
            const double size = m_engine.GetStyleCharHeight(s);
            bool transparent = false;
            dc.SelectPen(Pen::Null());
            dc.SelectBrush(Brush::Null());
            if (glyphPath) {
                Pen pen;
                // Rings bring their own pens, so only a single outline is selected here.
                if (outline != 0 && outline != 2 && CreateOutlinePen(s, dc, pen, false))
                    dc.SelectPen(pen);
                Brush brush;
                if (CreateTextBrush(s, brush, false))
                    dc.SelectBrush(brush);
                dc.SetBkColor(Color(s, ts::BackColor));
                dc.SetBkMode(OPAQUE);
            } else {
                transparent = deco == 0;
                dc.SetTextColor(Color(s, ts::FaceColor));
                dc.SetBkMode(TRANSPARENT);
            }
            if (outline == 2) {
                // Each ring's width and colour go into the style's single-outline fields, where
                // SetRingPen and DrawGlyphPath read them. They stay there after the loop, and the
                // next character of this style writes them afresh.
                const TEXTSTYLE model = s;
                const int n = std::clamp<int>(model.get<uint16_t>(ts::OtlLineNum), 0, ts::kRingCount);
                int t = 0;
                for (int k = 0; k < n; ++k)
                    t += model.get<uint16_t>(ts::ringWidth(k));
                for (int k = n - 1; k >= 0; --k) {
                    s.set<uint16_t>(ts::OtlSWidth, uint16_t(std::min(2 * t, 0xFFFF)));
                    s.set<uint32_t>(ts::OtlSColor, model.get<uint32_t>(ts::ringColor(k)));
                    const RingPen ring = SetRingPen(s, false, dc);
                    DrawOneChar(dc, s, font, tm, c.byte, c.len, c.code, transparent, &ring, geom, x0, y0,
                                l.thickness, size, haveRef, ref, glyphPath);
                    t -= model.get<uint16_t>(ts::ringWidth(k));
                }
                // The face goes over the rings and covers their inner halves. The placement
                // repeats that of DrawOneChar, with the path variant, since a gradient has forced
                // glyphPath.
                if (m_fillGrad.On()) {
                    double x = x0, y = y0;
                    (horizontal ? x : y) += b.position[size_t(c.byte)];
                    PlaceInLine(true, horizontal, m_engine.m_layout.AlignBase(), l.thickness, size, y, x, tm);
                    CPointD p(x, y);
                    if (geom.angle != 0)
                        RotatePoint(geom.angle, geom.halfWidth, geom.halfHeight, p);
                    FillCharGradient(dc, font, c.code, s, p.x, p.y, geom, textBox);
                } else {
                    DrawOneChar(dc, s, font, tm, c.byte, c.len, c.code, transparent, nullptr, geom, x0, y0,
                                l.thickness, size, haveRef, ref, glyphPath);
                }
            } else {
                DrawOneChar(dc, s, font, tm, c.byte, c.len, c.code, transparent, nullptr, geom, x0, y0, l.thickness,
                            size, haveRef, ref, glyphPath);
            }
        }
        if (haveRef)
            DrawLineUnderlines(dc, line, &geom, ref);
    }
    dc.RestoreDC(saved);
}

// ---- Underlines and the editing view ---------------------------------------------------------------

void CTextRenderer::DrawLineUnderlines(Dc &dc, int line, const TEXTFRAMEGEOM *geom, double r)
{
    // Draws the underlines of one line as bands, joining neighbours of the same colour. r is the
    // reference gathered by WidenUnderlineRef, so the line must hold at least one character.
    const TEXTBUFF &b = *m_engine.Buff();
    const TEXTLINE &l = b.lines[size_t(line)];
    const bool horizontal = !m_engine.IsVertical();
    // The band is 6 percent of the line's thickness: with 200 it is 12, running down from r = 180
    // to 191, or leftward of r in vertical text.
    const double t = l.thickness * 0.06;
    const double bandFrom = horizontal ? r : r - t;
    const double bandTo = horizontal ? r + t - 1 : r - 1;
    const int end = std::min<int>(l.first + l.count, b.nBytes);
    const double limit = l.offset + b.position[l.first] + l.length;
    bool open = false;
    COLORREF runColor = 0;
    double runStart = 0, runEnd = 0;
    for (int i = l.first; i < end;) {
        const int len = b.CharLen(i, end);
        const TEXTSTYLE &s = b.StyleOf(i);
        if (s.get<uint16_t>(ts::Deco) & 4) {
            const double start = l.offset + b.position[size_t(i)];
            double stop;
            if (i + len < end) {
                // Reaching to the next character's position includes the spacing between them, so
                // a run has no gaps.
                stop = l.offset + b.position[size_t(i + len)];
            } else {
                // The last character has no successor to measure to. Its own advance is used, or
                // the full size in vertical text, cut off at the end of the line.
                const double adv = horizontal ? b.advance[size_t(i)] : m_engine.StyleSizeInUnits(s);
                stop = std::min(start + adv, limit);
            }
            const COLORREF c = Color(s, ts::FaceColor);
            if (open && c == runColor) {
                runEnd = stop;
            } else {
                // A new colour closes the band so far and opens another; a character without
                // underline closes it below.
                if (open)
                    FillUnderlineBand(geom, dc, runColor, runStart, runEnd, bandFrom, bandTo);
                open = true;
                runColor = c;
                runStart = start;
                runEnd = stop;
            }
        } else if (open) {
            FillUnderlineBand(geom, dc, runColor, runStart, runEnd, bandFrom, bandTo);
            open = false;
        }
        i += len;
    }
    if (open)
        FillUnderlineBand(geom, dc, runColor, runStart, runEnd, bandFrom, bandTo);
}

// Fills one band given in the frame's own coordinates, before turn and flip. With a null geom, as
// in the editing view, neither applies.
void CTextRenderer::FillUnderlineBand(const TEXTFRAMEGEOM *geom, Dc &dc, COLORREF color, double runStart,
                                      double runEnd, double bandFrom, double bandTo)
{
    const bool horizontal = !m_engine.IsVertical();
    CPointD a = horizontal ? CPointD(runStart, bandFrom) : CPointD(bandFrom, runStart);
    CPointD c = horizontal ? CPointD(runEnd, bandTo) : CPointD(bandTo, runEnd);
    auto mirror = [&](CPointD &p) {
        if (geom && (geom->flip & 1))
            p.x = 2 * geom->halfWidth - p.x;
        if (geom && (geom->flip & 2))
            p.y = 2 * geom->halfHeight - p.y;
    };
    // The angle is rounded to whole degrees, so one within half a degree of a right angle, 0
    // included, is filled as an upright rectangle; others need a polygon.
    const int degrees = geom ? RoundToInt(geom->angle * 180.0 / std::numbers::pi) % 360 : 0;
    if (geom && degrees % 90 != 0) {
        // The corners go round the rectangle in order; swapping two of them would cross the sides.
        CPointD corners[4] = {a, {c.x, a.y}, c, {a.x, c.y}};
        const QTransform toDevice = dc.LogicalToDevice();
        QPolygonF poly;
        for (CPointD &p : corners) {
            // Turn first, then mirror, as for the characters; the other order would part the
            // underline from its text.
            RotatePoint(geom->angle, geom->halfWidth, geom->halfHeight, p);
            mirror(p);
            poly << toDevice.map(QPointF(p.x, p.y));
        }
        QPainterPath path;
        path.addPolygon(poly);
        path.closeSubpath();
        const int saved = dc.SaveDC();
        dc.SelectPen(Pen::Null());
        dc.SelectBrush(Brush::Solid(color));
        dc.DrawDevicePath(path, false, true);
        dc.RestoreDC(saved);
        return;
    }
    // At a right angle two opposite corners are enough to fix the rectangle, though the turn may
    // exchange which is left or upper. That is why they are sorted below.
    if (geom && geom->angle != 0) {
        RotatePoint(geom->angle, geom->halfWidth, geom->halfHeight, a);
        RotatePoint(geom->angle, geom->halfWidth, geom->halfHeight, c);
    }
    mirror(a);
    mirror(c);
    IntPoint pts[2] = {{Round(std::min(a.x, c.x)), Round(std::min(a.y, c.y))},
                       {Round(std::max(a.x, c.x)), Round(std::max(a.y, c.y))}};
    dc.LPtoDP(pts, 2);
    // Sorted once more, since the mapping to device pixels can reverse an axis.
    IntRect r{std::min(pts[0].x, pts[1].x), std::min(pts[0].y, pts[1].y), std::max(pts[0].x, pts[1].x),
              std::max(pts[0].y, pts[1].y)};
    // A band thinner than a pixel would vanish at small zoom, so it keeps at least one pixel each
    // way.
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    const int saved = dc.SaveDC();
    // The rectangle is in device pixels already. With MM_TEXT and both origins at zero, a logical
    // unit is a pixel and the context does not convert it a second time.
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.FillRect(r, Brush::Solid(color));
    dc.RestoreDC(saved);
}

// Draws the text for editing: straight device text from the buffer's own styles, at angle 0.
// Underlines and a simplified outline are kept; shadows, slant, turn and flips are left out.
void CTextRenderer::DrawEditingText(Dc &dc)
{
    const TEXTBUFF *bp = m_engine.Buff();
    if (!bp)
        return;
    const TEXTBUFF &b = *bp;
    int first = 0;
    bool jp = false;
    if (!FindFirstVisibleStyle(first, jp))
        return;
    const int saved = dc.SaveDC();
    const bool horizontal = !m_engine.IsVertical();
    const int alignBase = m_engine.m_layout.AlignBase();
    dc.SetBkMode(TRANSPARENT);
    int curStyle = -1;
    bool curJp = false;
    TEXTMETRIC tm;
    double size = 0;
    for (int line = 0; line < b.nLines; ++line) {
        const TEXTLINE &l = b.lines[size_t(line)];
        const std::pair<double, double> start = LineStart(line);
        const double x0 = start.first, y0 = start.second;
        bool haveRef = false;
        double ref = 0;
        Walker(b).Line(line, [&](const CharPlace &c) {
            const TEXTSTYLE &s = b.styles[size_t(c.style)];
            if (c.style != curStyle || c.japanese != curJp) {
                curStyle = c.style;
                curJp = c.japanese;
                const Font &font = StyleFont(s, c.japanese, 0);
                dc.SelectFont(font);
                tm = font.GetTextMetrics();
                size = m_engine.GetStyleCharHeight(s);
            }
            double x = x0, y = y0;
            (horizontal ? x : y) += b.position[size_t(c.byte)];
            PlaceInLine(false, horizontal, alignBase, l.thickness, size, y, x, tm);
            WidenUnderlineRef(false, horizontal, x, y, tm, haveRef, ref);
            const int ix = Round(x), iy = Round(y);
            const std::string_view bytes(reinterpret_cast<const char *>(&b.text[size_t(c.byte)]), size_t(c.len));
            if (s.get<uint16_t>(ts::Outline) != 0) {
                dc.SetTextColor(Color(s, ts::OldOutlineColor));
                // The outline is imitated by four copies shifted one unit diagonally, for instance
                // from (10, 20) to (9, 19) and (11, 21). The face has to come after them to cover
                // their middle.
                for (const auto &[ox, oy] : {std::pair{-1, -1}, {-1, 1}, {1, -1}, {1, 1}})
                    dc.TextOut(ix + ox, iy + oy, bytes);
            }
            // A hollow face is shown in white, and a face with a gradient in black, which takes
            // precedence over the style's own colour.
            COLORREF face = RGB(255, 255, 255);
            if (m_fillGrad.On())
                face = 0;
            else if (s.get<int32_t>(ts::DecoFill) != 0)
                face = Color(s, ts::FaceColor);
            dc.SetTextColor(face);
            dc.TextOut(ix, iy, bytes);
            return true;
        });
        if (haveRef)
            DrawLineUnderlines(dc, line, nullptr, ref);
    }
    dc.RestoreDC(saved);
}

// Gives the start of a line as x and y. Callers add a character's position to x in horizontal text
// and to y in vertical text. For a frame 500 wide, a vertical line at position 120 starts at x =
// 380. A buffer must exist.
std::pair<double, double> CTextRenderer::LineStart(int line) const
{
    const TEXTLINE &l = m_engine.Buff()->lines[size_t(line)];
    if (!m_engine.IsVertical())
        return {l.offset, l.position};
    // Vertical lines stack leftward from the frame's right edge.
    return {m_engine.GetTextFrame().Width() - l.position, l.offset};
}

// Gives the width and height of the text: the longest line one way, the far edge of the last line
// the other. A last line at position 120 with thickness 100 makes 220. Alignment offsets are not
// counted, no lines give zero, and vertical text swaps the two.
std::pair<double, double> CTextRenderer::TextBlockSize() const
{
    const TEXTBUFF &b = *m_engine.Buff();
    double w = 0;
    for (int i = 0; i < b.nLines; ++i)
        w = std::max(w, b.lines[size_t(i)].length);
    const double h = b.nLines ? b.lines[size_t(b.nLines - 1)].position + b.lines[size_t(b.nLines - 1)].thickness : 0;
    return m_engine.IsVertical() ? std::pair{h, w} : std::pair{w, h};
}
