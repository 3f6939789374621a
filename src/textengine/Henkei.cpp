/*
 * Bends a line of art text between two cubic rails and draws it flat or in 3D. The first four
 * points of m_pts are the upper rail, the last four the lower one; fitting places them from a
 * template and RecalcBounds derives the offset and sizes from them. ForEachMappedChar gives each
 * character a patch between the rails, maps its outline into it and hands the result to a drawing
 * pass. Draw sets origin, flip and angle before any pass runs, because the mapping and turning
 * read them, and it relies on an m_offset that matches the rails.
 */
#include "textengine/Henkei.h"
#include "foundation/Geometry.h"

#include "platform/Dc.h"
#include "textengine/ArtTextDraw.h"
#include "textengine/Text3D.h"
#include "textengine/TextGlyphCache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

VESK_IMPLEMENT_SERIAL(CHenkei, CObject, 0)

// clang-format off
const int kEnvelopeTemplates[kEnvelopeKinds][18] = {
    {150, 100, 0, 0, 25, 0, 75, 0, 100, 0, -25, 100, 0, 100, 100, 100, 125, 100},
    {100, 100, 0, 0, 0, -67, 100, -67, 100, 0, 0, 0, 0, 67, 100, 67, 100, 0},
    {100, 125, 0, 0, 33, 33, 67, 33, 100, 0, 0, 100, 33, 133, 67, 133, 100, 100},
    {125, 100, 0, 0, 33, 33, 33, 67, 0, 100, 100, 0, 133, 33, 133, 67, 100, 100},
    {100, 125, 0, 0, 33, -33, 67, -33, 100, 0, 15, 100, 35, 67, 65, 67, 85, 100},
    {125, 100, 0, 15, 33, 35, 33, 65, 0, 85, 100, 0, 133, 33, 133, 67, 100, 100},
    {100, 120, 0, 0, 33, -33, 67, 33, 100, 0, 0, 100, 33, 67, 67, 133, 100, 100},
    {120, 100, 0, 0, 33, 33, -33, 67, 0, 100, 100, 0, 133, 33, 67, 67, 100, 100},
    {100, 150, 0, 0, 33, -33, 67, -33, 100, 0, 0, 100, 33, 133, 67, 133, 100, 100},
    {100, 100, 0, 0, 33, 33, 67, 33, 100, 0, 0, 100, 33, 67, 67, 67, 100, 100},
    {100, 100, 0, 0, 33, 11, 67, 22, 100, 33, 0, 100, 33, 89, 67, 78, 100, 67},
    {100, 100, 0, 33, 33, 22, 67, 11, 100, 0, 0, 67, 33, 78, 67, 89, 100, 100},
    {100, 125, 0, 0, 33, -33, 67, -33, 100, 0, 0, 100, 33, 100, 67, 100, 100, 100},
    {100, 125, 0, 0, 33, 0, 67, 0, 100, 0, 0, 100, 33, 133, 67, 133, 100, 100},
    {100, 100, 0, 0, 33, 33, 67, 33, 100, 0, 0, 100, 33, 100, 67, 100, 100, 100},
    {100, 100, 0, 0, 33, 0, 67, 0, 100, 0, 0, 100, 33, 67, 67, 67, 100, 100},
    {100, 100, 0, 0, 33, 17, 67, 33, 100, 50, 0, 100, 33, 100, 67, 100, 100, 100},
    {100, 100, 0, 50, 33, 33, 67, 17, 100, 0, 0, 100, 33, 100, 67, 100, 100, 100},
    {100, 100, 0, 0, 33, 0, 67, 0, 100, 0, 0, 100, 33, 83, 67, 67, 100, 50},
    {100, 100, 0, 0, 33, 0, 67, 0, 100, 0, 0, 50, 33, 67, 67, 83, 100, 100},
    {100, 100, 0, 0, 33, 0, 67, 0, 100, 0, 33, 100, 42, 100, 58, 100, 67, 100},
    {100, 125, 0, 0, 33, -33, 67, -33, 100, 0, 0, 100, 33, 67, 67, 67, 100, 100},
    {100, 100, 15, 0, 37, 47, 63, 47, 85, 0, 0, 47, 22, 118, 78, 118, 100, 47},
    {100, 150, 0, 0, 33, -17, 67, -33, 100, -50, 0, 100, 33, 83, 67, 67, 100, 50},
    {100, 150, 0, 0, 33, 17, 67, 33, 100, 50, 0, 100, 33, 117, 67, 133, 100, 150},
    {100, 125, 0, 0, 33, -8, 67, -17, 100, -25, 0, 100, 33, 75, 67, 50, 100, 25},
    {100, 125, 0, 0, 33, 8, 67, 17, 100, 25, 0, 50, 33, 75, 67, 100, 100, 125},
    {100, 125, 0, 50, 33, 25, 67, 0, 100, -25, 0, 100, 33, 92, 67, 83, 100, 75},
    {100, 125, 0, 0, 33, 25, 67, 50, 100, 75, 0, 100, 33, 108, 67, 117, 100, 125},
    {100, 100, 0, 35, 33, 53, 67, 43, 100, 0, 0, 85, 33, 105, 67, 105, 100, 85},
    {100, 100, 0, 0, 33, 43, 67, 53, 100, 15, 0, 85, 33, 105, 67, 105, 100, 85},
};
// clang-format on

namespace {

using geom::kPi;

// A glyph outline as the envelope needs it: cubic contours in font units
// (y up), the glyph metrics and the box of every control point.
struct EnvelopeGlyph {
    std::shared_ptr<const GlyphContours> contours;
    GLYPHMETRICS gm;
    // The field named top holds the smallest y and bottom the largest, since y grows upwards in
    // font units. MapPoint depends on this arrangement.
    CRectD controls; // left, bottom (min y), right, top (max y)
};

// Fails for a glyph with no outline points or no metrics, a blank for instance; the caller then
// reports the character with an empty contour list.
bool LoadEnvelopeGlyph(const Font &font, uint32_t code, EnvelopeGlyph &g)
{
    g.contours = CachedGlyph(font, code);
    if (!g.contours || g.contours->contours.empty() || !font.GetGlyphMetrics(code, g.gm))
        return false;
    bool first = true;
    for (const auto &c : g.contours->contours)
        for (const CPointD &p : c) {
            if (first) {
                g.controls = {p.x, p.y, p.x, p.y};
                first = false;
            }
            g.controls.left = std::min(g.controls.left, p.x);
            g.controls.right = std::max(g.controls.right, p.x);
            g.controls.top = std::min(g.controls.top, p.y);
            g.controls.bottom = std::max(g.controls.bottom, p.y);
        }
    return !first;
}

BezierCurveXY Blend(const BezierCurveXY &u, const BezierCurveXY &l, double k)
{
    CPointD p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = {u.x.c[i] + k * (l.x.c[i] - u.x.c[i]), u.y.c[i] + k * (l.y.c[i] - u.y.c[i])};
    return BezierCurveXY(p);
}

BezierCurveXY Sub(const BezierCurveXY &b, double u0, double u1)
{
    double x[4], y[4];
    SubBezierAxis(b.x, u0, u1, x);
    SubBezierAxis(b.y, u0, u1, y);
    const CPointD p[4] = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}, {x[3], y[3]}};
    return BezierCurveXY(p);
}

} // namespace

void ReadArtCoord(Archive &ar, double &v, double limit)
{
    double d = 0;
    ar >> d;
    // Written as a negated comparison so that NaN, which fails each comparison, is rejected as
    // well. The caller's value is assigned only after the check has passed.
    if (!(std::fabs(d) <= limit))
        throw ArchiveException(ArchiveException::BadValue, "art text geometry out of range");
    v = d;
}

void ReadArtPoint(Archive &ar, CPointD &p)
{
    ReadArtCoord(ar, p.x);
    ReadArtCoord(ar, p.y);
}

CHenkei::CHenkei() = default;

// Both branches must keep the same field order. The preview flag and the draw option are not part
// of the stream.
void CHenkei::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        ar << m_dScale;
        for (const CPointD *p : {&m_origin, &m_size, &m_offset, &m_frameSize})
            WritePointD(ar, *p);
        ar << m_wFlip << m_dAngle;
        StoreArtTextParam(ar, m_param);
        for (const CPointD &p : m_pts)
            WritePointD(ar, p);
        // The 3D box is written only for 3D parameters, so a reader can tell from the parameters
        // stored before it whether it follows.
        if (m_param.Is3D()) {
            WritePointD(ar, m_size3D);
            WritePointD(ar, m_offset3D);
        }
        return;
    }
    ReadArtCoord(ar, m_dScale, kArtMaxScale);
    for (CPointD *p : {&m_origin, &m_size, &m_offset, &m_frameSize})
        ReadArtPoint(ar, *p);
    ar >> m_wFlip;
    ReadArtCoord(ar, m_dAngle);
    LoadArtTextParam(ar, m_param);
    for (CPointD &p : m_pts)
        ReadArtPoint(ar, p);
    // Tests the parameters just loaded above, which is why they must be read before this point.
    if (m_param.Is3D()) {
        ReadArtPoint(ar, m_size3D);
        ReadArtPoint(ar, m_offset3D);
    }
}

void CHenkei::SetParams(const ARTTEXTPARAM &p, double scale)
{
    m_param = p;
    m_dScale = scale;
    // Cleared before the bounds are computed, because RecalcBounds skips the 3D box while this
    // flag is set.
    m_bPreview = 0;
    FitToText();
    RecalcBounds();
}

void CHenkei::SetParamsForPreview(const ARTTEXTPARAM &p, double scale)
{
    // Runs the full fit with the flag off first, so 3D text gets its m_offset3D. The second
    // RecalcBounds, with the flag on, puts the sizes back to the flat envelope and leaves that
    // offset as it is.
    SetParams(p, scale);
    m_bPreview = 1;
    RecalcBounds();
}

void CHenkei::ChangeParams(const ARTTEXTPARAM &p)
{
    // Saved before m_param is replaced, as the kind is read from there.
    const uint16_t oldKind = m_param.ShapeKind();
    m_param = p;
    // With an unchanged kind the rails stay as they are, including any scaling done to them, and
    // only the bounds are refreshed.
    if (p.ShapeKind() != oldKind && p.ShapeKind() < kEnvelopeKinds) {
        // The new shape takes the text as a fresh fit does and keeps the
        // length the text had on the label, so it is neither smeared nor
        // resized along its line.
        const double was = p.Horizontal() ? m_size.x : m_size.y;
        FitToText();
        RecalcBounds();
        const double now = p.Horizontal() ? m_size.x : m_size.y;
        if (was > 0 && now > 0)
            ScaleEnvelope(was / now, was / now);
    }
    // Needed even when the rails did not move, since the 3D box depends on the parameters too.
    RecalcBounds();
}

// Scales the template to w by h, each axis on its own. With divX = 100 and w = 300 an x entry of
// 33 becomes 99. An unknown kind or a zero divisor leaves the rails untouched.
void CHenkei::FitTemplate(double divX, double divY, double w, double h)
{
    const uint16_t kind = m_param.ShapeKind();
    if (kind >= kEnvelopeKinds || divX == 0 || divY == 0)
        return;
    const int *t = kEnvelopeTemplates[kind];
    // A row starts with two numbers that are not coordinates of the rails; point i sits at entries
    // 2 + 2i and 3 + 2i.
    for (int i = 0; i < 8; ++i)
        m_pts[i] = {t[2 + 2 * i] * w / divX, t[3 + 2 * i] * h / divY};
}

namespace {

// Kinds 3, 5 and 7 have rails that run down the text box, the others rails
// that run across it.
bool RailsRunDown(const int *t)
{
    // Compares the height and width covered between the first rail's two end points. Row 3 goes
    // from (0, 0) to (0, 100), so it runs down.
    return std::fabs(double(t[9] - t[3])) > std::fabs(double(t[8] - t[2]));
}

} // namespace

void CHenkei::FitStretched(double w, double h)
{
    const uint16_t kind = m_param.ShapeKind();
    if (kind >= kEnvelopeKinds)
        return;
    // The template is drawn for a square: its bends and slants keep the
    // size they have in a square of the box's shorter side, and the box's
    // extra length is spread evenly along the rails (or between them, when
    // they run down). A long line is then bent as a short one is, rather
    // than slanted and bulged in proportion to its length.
    const int *t = kEnvelopeTemplates[kind];
    const double side = std::min(w, h);
    const bool down = RailsRunDown(t);
    for (int i = 0; i < 8; ++i) {
        // alongRail takes 0, 1/3, 2/3, 1 within a rail, while the integer division makes whichRail
        // 0 for the upper rail and 1 for the lower. In a 300 by 100 box the template point (33,
        // 33) of an upper rail that runs across becomes (99.67, 33): the extra 200 moves it along
        // by a third, and the bend stays 33.
        const double alongRail = (i % 4) / 3.0, whichRail = i / 4;
        m_pts[i] = {t[2 + 2 * i] * side / 100 + (down ? whichRail : alongRail) * (w - side),
                    t[3 + 2 * i] * side / 100 + (down ? alongRail : whichRail) * (h - side)};
    }
}

void CHenkei::FitToText()
{
    const double W = m_param.MeasuredWidth(), H = m_param.MeasuredHeight();
    const uint16_t kind = m_param.ShapeKind();
    // No proportional stretch is possible here. An unknown kind keeps its rails, and an empty
    // measure collapses the template along the axis that is zero.
    if (kind >= kEnvelopeKinds || W <= 0 || H <= 0) {
        FitTemplate(100, 100, W, H);
        return;
    }
    FitStretched(W, H);
    // A shape that keeps the line clear of its pinched ends is made that
    // much longer, so the characters keep their width.
    double first = 0, last = 1;
    // Reads m_pts, so the first fit has to come before it.
    LineSpan(first, last);
    if (last - first < 1) {
        // If the line may use 0.1 to 0.9 of the rails, k is 1.25, and 80 percent of the longer
        // envelope equals the measured length again. As long as the line is the longer side, the
        // stretch leaves the gaps between the rails alone, so the span still holds after the
        // second fit.
        const double k = 1 / (last - first);
        FitStretched(m_param.Horizontal() ? W * k : W, m_param.Horizontal() ? H : H * k);
    }
}

// Gives the part of the rails, in curve parameters, that the line of text may occupy; 0 to 1
// unless an end is pinched. FitToText uses it to lengthen the envelope and ForEachMappedChar to
// place the characters, so both must get the same answer from the same rails.
void CHenkei::LineSpan(double &first, double &last) const
{
    first = 0;
    last = 1;
    // Only rails that run along the line can pinch its characters.
    const bool horizontal = m_param.Horizontal();
    const uint16_t orient = m_param.Orientation();
    if (!((orient == 0 && horizontal) || (orient == 1 && !horizontal)))
        return;
    // Where the rails meet at an end (the lens), a character there would be
    // squeezed to a sliver: the line runs between the points where the gap
    // between the rails is half its widest, and the rails run on beyond it
    // to their meeting points.
    constexpr int kSteps = 128;
    // An end counts as pinched below a fifth of the widest gap, but the line then starts only
    // where the gap reaches half of it.
    constexpr double kPinched = 0.2, kClear = 0.5;
    const BezierCurveXY upper(m_pts), lower(m_pts + 4);
    auto gap = [&](double u) {
        // Measures across the rails at equal parameters: sideways when they run down, vertically
        // otherwise.
        return std::fabs(orient == 1 ? lower.x.At(u) - upper.x.At(u) : lower.y.At(u) - upper.y.At(u));
    };
    double widest = 0;
    for (int k = 0; k <= kSteps; ++k)
        widest = std::max(widest, gap(double(k) / kSteps));
    // Coinciding rails have no widest place to compare with, so the full span stands.
    if (widest <= 0)
        return;
    // Steps inwards by 1/128 and stops at the middle at the latest, so the two ends cannot cross.
    // For rails 0, -67, -67, 0 and 0, 67, 67, 0 the gap goes with u(1 - u) and reaches half its
    // maximum near 0.146, so first becomes 19/128 and last 109/128.
    if (gap(0) < kPinched * widest)
        for (int k = 0; k < kSteps / 2 && gap(first) < kClear * widest; ++k)
            first = double(k + 1) / kSteps;
    if (gap(1) < kPinched * widest)
        for (int k = kSteps; k > kSteps / 2 && gap(last) < kClear * widest; --k)
            last = double(k - 1) / kSteps;
}

// Must follow any change to the rails, since the offset and sizes are derived from them. The
// curves are sampled, so control points the rails do not reach do not enlarge the box.
void CHenkei::RecalcBounds()
{
    double lo[4], hi[4];
    for (int rail = 0; rail < 2; ++rail) {
        const CPointD *p = m_pts + 4 * rail;
        const double x[4] = {p[0].x, p[1].x, p[2].x, p[3].x}, y[4] = {p[0].y, p[1].y, p[2].y, p[3].y};
        GetBezierAxisRange(x, lo[2 * rail], hi[2 * rail]);
        GetBezierAxisRange(y, lo[2 * rail + 1], hi[2 * rail + 1]);
    }
    const double l = std::min(lo[0], lo[2]), t = std::min(lo[1], lo[3]);
    const double r = std::max(hi[0], hi[2]), b = std::max(hi[1], hi[3]);
    // Adding this to a position brings the box's left top corner there. With l = -10 and a drawing
    // position of 50 the origin is 60, and the leftmost point lands at 50.
    m_offset = {-l, -t};
    m_size = m_frameSize = m_size3D = {r - l, b - t};
    // The flat box goes in as a closed outline of five points, the first repeated at the end. w
    // and h go in as the flat size and are read back as the 3D size.
    if (m_bPreview == 0 && m_param.Is3D()) {
        const CPointD box[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
        const int counts[1] = {5};
        CText3D t3;
        double w = r - l, h = b - t;
        m_offset3D = t3.CalcBounds(box, m_param, w, h, counts, 1, l, t);
        m_size3D = {w, h};
        m_frameSize = m_size3D;
    }
}

// Scales about the coordinate origin, not the box's centre; the offset recomputed afterwards
// absorbs the shift this causes.
void CHenkei::ScaleEnvelope(double sx, double sy)
{
    for (CPointD &p : m_pts) {
        p.x *= sx;
        p.y *= sy;
    }
    RecalcBounds();
}

// Takes over geometry and placement but not the text parameters, the preview flag or the draw
// option.
void CHenkei::CopyShapeFrom(const CHenkei &o)
{
    m_dScale = o.m_dScale;
    m_origin = o.m_origin;
    m_size = o.m_size;
    m_offset = o.m_offset;
    m_frameSize = o.m_frameSize;
    m_wFlip = o.m_wFlip;
    m_dAngle = o.m_dAngle;
    std::copy(std::begin(o.m_pts), std::end(o.m_pts), m_pts);
    // The source's parameters decide: when the source is flat, this object's own 3D box is kept.
    if (o.m_param.Is3D()) {
        m_size3D = o.m_size3D;
        m_offset3D = o.m_offset3D;
    }
}

// Builds the two small rails that bound one character, from its range u0..u1 along the line and
// c0..c1 across it. When the rails run along the line, they are cut to the character's range and
// blended to its top and bottom, or sides.
CHenkei::CharRails CHenkei::RailsFor(double u0, double u1, double c0, double c1) const
{
    const BezierCurveXY upper(m_pts), lower(m_pts + 4);
    const bool horizontal = m_param.Horizontal();
    const uint16_t orient = m_param.Orientation();
    if ((orient == 0 && horizontal) || (orient == 1 && !horizontal)) {
        const BezierCurveXY su = Sub(upper, u0, u1), sl = Sub(lower, u0, u1);
        return {Blend(su, sl, c0), Blend(su, sl, c1)};
    }
    // The rails run across the line here, so the roles swap: blending finds the curves at the
    // character's start and end along the line, and cutting limits them to its extent across.
    const BezierCurveXY r0 = Blend(upper, lower, u0), r1 = Blend(upper, lower, u1);
    return {Sub(r0, c0, c1), Sub(r1, c0, c1)};
}

// Turns a glyph point into fractions of its box and interpolates between the character's two
// rails. In a box 10 wide and 20 high from (0, 0), the point (5, 15) has s = 0.5 and w = 0.25, a
// quarter of the way from the upper rail to the lower. The box must have a width and a height
// other than zero.
CPointD CHenkei::MapPoint(const CharRails &r, const CRectD &box, double x, double y) const
{
    // box: left, bottom (min y), right, top (max y), y up.
    double s = (x - box.left) / (box.right - box.left);
    double w = 1 - (y - box.top) / (box.bottom - box.top);
    // Rails that run down take their parameter from the height, so the two fractions change
    // places.
    if (m_param.Orientation() == 1)
        std::swap(s, w);
    const double ux = r.upper.x.At(s), uy = r.upper.y.At(s);
    return {ux + w * (r.lower.x.At(s) - ux), uy + w * (r.lower.y.At(s) - uy)};
}

// Calls fn for the characters in text order with their index and mapped contours, or an empty list
// where there is no outline. A false result ends the walk. The contours are in logical coordinates
// including m_origin, but not yet turned or mirrored.
void CHenkei::ForEachMappedChar(const CharContours &fn) const
{
    Font full, half;
    if (!CArtShared::CreateArtFont(m_dScale, full, true, 0, m_param) ||
        !CArtShared::CreateArtFont(m_dScale, half, false, 0, m_param))
        return;
    const TEXTMETRIC tm = full.GetTextMetrics();
    const bool horizontal = m_param.Horizontal();
    const double W = m_param.MeasuredWidth(), H = m_param.MeasuredHeight();
    // A block measured as nothing has no share to give any character.
    if ((horizontal ? W : H) <= 0 || (horizontal && tm.tmHeight <= 0) || (!horizontal && W <= 0))
        return;
    double cells[kArtTextMaxChars];
    const int n = CArtShared::GetCellWidths(m_param, m_dScale, cells);
    const std::string_view text = m_param.TextBytes();
    std::vector<std::vector<CPointD>> mapped;
    double first = 0, last = 1;
    // Measured from the rails as they are now, so an envelope that was loaded or scaled is treated
    // like a fresh one.
    LineSpan(first, last);
    double pos = 0;
    size_t at = 0;
    for (int i = 0; i < n && at < text.size(); ++i) {
        int len = 0;
        const uint32_t code = ArtCharCode(text, at, len);
        at += size_t(len);
        EnvelopeGlyph g;
        if (LoadEnvelopeGlyph(IsFullWidthArtChar(code) ? full : half, code, g)) {
            const double ox = g.gm.gmptGlyphOrigin.x, oy = g.gm.gmptGlyphOrigin.y;
            const double bw = g.gm.gmBlackBoxX, bh = g.gm.gmBlackBoxY;
            double u0, u1, c0, c1;
            if (horizontal) {
                u0 = first + (last - first) * pos / W;
                u1 = first + (last - first) * (pos + ox + bw) / W;
                // The glyph's top and bottom as shares of the font height. With ascent 80, height
                // 100, rise 70 and a black box 70 high they are 0.1 and 0.8.
                c0 = (tm.tmAscent - oy) / tm.tmHeight;
                c1 = (tm.tmAscent - oy + bh) / tm.tmHeight;
            } else {
                // Down a column each character's cell holds its glyph as a
                // line holds it: the black box starts below the cell's top
                // by the ascent less the glyph's rise (the font's height
                // centred on the cell), and sits across at its place in its
                // advance, centred on the column. Taking the rise from the
                // cell's top instead lifted every glyph out of its cell, and
                // the advance as the glyph's width stretched narrow glyphs.
                const double top = pos + tm.tmAscent - oy - (tm.tmHeight - cells[i]) / 2;
                // With ascent 80, rise 70, font height 100 and a cell of 120, top is pos + 20: ten
                // below the font's top plus half of the spare twenty.
                u0 = first + (last - first) * top / H;
                u1 = first + (last - first) * (top + bh) / H;
                // A character wider than the column gets no negative margin and starts at the
                // column's edge.
                const double d = std::max(0.0, (W - m_param.Advance(i)) / 2);
                c0 = (d + ox) / W;
                c1 = (d + ox + bw) / W;
            }
            const CharRails rails = RailsFor(u0, u1, c0, c1);
            // The glyph's black box joined with its control points (y up).
            CRectD box{std::min(ox, g.controls.left), std::min(oy - bh, g.controls.top),
                       std::max(ox + bw, g.controls.right), std::max(oy, g.controls.bottom)};
            // A glyph made of a single straight stroke can have no width or height, and MapPoint
            // divides by both.
            if (box.right - box.left == 0)
                box.right += 1;
            if (box.bottom - box.top == 0)
                box.bottom += 1;
            // One buffer serves the whole walk, so a callback must copy whatever it wants to keep.
            mapped.clear();
            for (const auto &c : g.contours->contours) {
                std::vector<CPointD> out(c.size());
                for (size_t k = 0; k < c.size(); ++k) {
                    // Only the control points are mapped, so a contour keeps its point count and
                    // its cubic structure.
                    const CPointD q = MapPoint(rails, box, c[k].x, c[k].y);
                    out[k] = {q.x + m_origin.x, q.y + m_origin.y};
                }
                mapped.push_back(std::move(out));
            }
            if (!fn(i, mapped))
                return;
        } else if (!fn(i, {})) {
            return;
        }
        // Advances for characters without an outline as well, so blanks keep their room on the
        // line.
        pos += cells[i];
    }
}

void CHenkei::TurnAndMirror(CPointD *pts, int n, const CPointD &centre) const
{
    // The turn comes before the mirroring; the other order would make a mirrored text lean the
    // opposite way.
    if (m_dAngle != 0)
        RotatePoints(m_dAngle * kPi / 180, centre.x, centre.y, n, pts);
    for (int i = 0; i < n; ++i) {
        // Bit 1 mirrors left to right and bit 2 top to bottom, about the centre: with the centre
        // at 100, x = 130 becomes 70.
        if (m_wFlip & 1)
            pts[i].x = 2 * centre.x - pts[i].x;
        if (m_wFlip & 2)
            pts[i].y = 2 * centre.y - pts[i].y;
    }
}

void CHenkei::DirectPass(Dc &dc, const CPointD &centre)
{
    const QTransform toDevice = dc.LogicalToDevice();
    std::vector<QRectF> inkBoxes;
    ForEachMappedChar([&](int i, const std::vector<std::vector<CPointD>> &contours) {
        QPainterPath path;
        // Copied by value because TurnAndMirror works in place and the contours arrive as const.
        for (std::vector<CPointD> c : contours) {
            TurnAndMirror(c.data(), int(c.size()), centre);
            AddBezierContour(path, toDevice, c.data(), int(c.size()));
        }
        if (i >= 0) {
            // Boxes are stored by character index, so a character without an outline holds an
            // empty box and later ones stay aligned with the text.
            inkBoxes.resize(std::max(inkBoxes.size(), size_t(i) + 1));
            inkBoxes[size_t(i)] = path.boundingRect();
        }
        if (!path.isEmpty())
            dc.DrawDeviceTextPath(path, true, true);
        return true;
    });
    DrawArtUnseenText(dc, m_param, m_dScale, inkBoxes);
}

void CHenkei::DirectGradientPass(Dc &dc, const CPointD &centre)
{
    const QTransform toDevice = dc.LogicalToDevice();
    QPainterPath all;
    CRectD ref;
    bool haveRef = false;
    ForEachMappedChar([&](int, const std::vector<std::vector<CPointD>> &contours) {
        for (std::vector<CPointD> c : contours) {
            // Neighbouring segments share an end point, so a segment starts at each third point:
            // seven points make segments at 0 and 3.
            for (size_t k = 0; k + 3 < c.size(); k += 3) {
                const CRectD b = GetBezierBoundRect(BezierCurveXY(c.data() + k));
                if (!haveRef)
                    ref = b;
                // The reference box is gathered before the contour is turned, because the angle,
                // centre and flip are handed to the gradient painter separately.
                ref = {std::min(ref.left, b.left), std::min(ref.top, b.top), std::max(ref.right, b.right),
                       std::max(ref.bottom, b.bottom)};
                haveRef = true;
            }
            TurnAndMirror(c.data(), int(c.size()), centre);
            AddBezierContour(all, toDevice, c.data(), int(c.size()));
        }
        return true;
    });
    all.setFillRule(dc.GetPolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // The characters are painted as one path, which lets the gradient run across the whole text
    // rather than restart in each letter.
    PaintArtGradient(dc, all, m_param, ref, m_dAngle, centre, m_wFlip, m_bPreview != 0, m_nDrawOption);
}

bool CHenkei::FlattenPass(Dc &dc, ArtOutlineBuffer &out)
{
    const double tol = ArtFlattenTolerance(dc);
    ForEachMappedChar([&](int, const std::vector<std::vector<CPointD>> &contours) {
        out.BeginChar();
        // A contour that does not fit ends the character early, yet EndChar still runs to close
        // what BeginChar opened; the returned flag then stops the walk.
        for (const std::vector<CPointD> &c : contours)
            if (!out.AddContour(c.data(), int(c.size()), tol))
                break;
        out.EndChar();
        return !out.full;
    });
    m_outline.TakeFrom(out);
    return true;
}

bool CHenkei::Draw(int drawOption, Dc &dc, uint16_t flip, const CPointD &centre, double x, double y, double angle)
{
    m_wFlip = flip;
    m_nDrawOption = drawOption;
    m_dAngle = angle;
    // Places the envelope's left top corner at (x, y); the mapping adds this origin to each point.
    m_origin = {m_offset.x + x, m_offset.y + y};
    ArtDcScope scope(dc);
    if (!m_param.Is3D()) {
        // The gradient goes down first, and the pass with the selected pen and brush follows on
        // top of it.
        if (m_param.FillKind() == 3)
            DirectGradientPass(dc, centre);
        scope.SelectPenAndBrush(m_param);
        DirectPass(dc, centre);
        return true;
    }
    ArtOutlineBuffer outline;
    if (!FlattenPass(dc, outline))
        return false;
    // Text without any outline, such as blanks only, counts as drawn.
    if (outline.total == 0)
        return true;
    const CRectD box = outline.Bounds();
    CText3D t3;
    t3.Setup(m_param, box.left, box.top, box.Width(), box.Height(), &m_offset3D, &m_size3D);
    // The flattened outline is neither turned nor mirrored, so the 3D drawing has to be given the
    // angle and the flip itself.
    t3.m_dAngle = angle;
    t3.m_wFlip = flip;
    // The sides are drawn before the front face, so that the face covers them where they overlap.
    if (!t3.DrawSides(dc, outline.points.data(), outline.counts, outline.contours, outline.total))
        return false;
    if (m_param.FillKind() == 3)
        PaintArtGradient(dc, OutlineDevicePath(dc, outline), m_param, box, angle, centre, flip, m_bPreview != 0,
                         drawOption);
    scope.SelectPenAndBrush(m_param);
    std::vector<QRectF> inkBoxes;
    FillAndStrokeOutline(dc, outline, &inkBoxes);
    DrawArtUnseenText(dc, m_param, m_dScale, inkBoxes);
    return true;
}
