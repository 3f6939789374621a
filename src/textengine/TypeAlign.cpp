/*
 * Lays the characters of an art text along an arc, circle, line or Bezier curve and draws them
 * flat or in 3D. SetPathForShape builds the path from the measured text, PlaceChars spreads the
 * character cells over it with PathLength and PointAt, and Layout turns the places into a size and
 * m_offset. Draw places the characters again, shifts them by m_offset and paints the glyphs, or
 * hands flattened outlines to CText3D. Path coordinates have y down while angles run
 * counter-clockwise, so y terms are often negated. Measuring comes before setting the path, and
 * Layout before Draw, as each step reads stored results of the earlier ones.
 */
#include "textengine/TypeAlign.h"
#include "foundation/Geometry.h"

#include "foundation/FDC.h"
#include "foundation/LbFDC.h"
#include "platform/Dc.h"
#include "textengine/ArtTextDraw.h"
#include "textengine/BezierAxis.h"
#include "textengine/Henkei.h"
#include "textengine/Text3D.h"
#include "textengine/TextGlyphCache.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

VESK_IMPLEMENT_SERIAL(CTypeAlign, CObject, 0)

namespace {

using geom::kPi;
// Indexed by shape: 0 and 1 are arcs, 2 and 3 circles, 4, 8 and 9 straight lines, 5 to 7 Bezier
// curves. It has to agree with the cases in SetPathForShape, which fill just the fields that the
// chosen kind reads.
constexpr uint16_t kPathKindOfShape[kPathShapes] = {0, 0, 1, 1, 2, 3, 3, 3, 2, 2};
constexpr double kDegStep = 0.017453292519943295;
constexpr double kQuarterDegStep = 0.004363323129985824;
// An elliptic walk goes round at most this many quarter degrees.
constexpr int kMaxEllipseSteps = 1440 * 8;

// Angle of a vector counter-clockwise from the x axis with y up, [0, 2pi).
double UpAngle(double dx, double dyDown)
{
    // A level vector is answered without atan2, so the sign of a zero can't matter; the zero
    // vector gives 0.
    if (dyDown == 0)
        return dx >= 0 ? 0 : kPi;
    // atan2 wants y up, hence the minus: (0, 1), which points down the page, gives -pi/2 and is
    // then lifted to 3pi/2.
    double a = std::atan2(-dyDown, dx);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

// Distance from the centre of an ellipse to its edge in direction th. With rx = 2 and ry = 1 it is
// 2 at angle 0 and 1 at pi/2. Both radii must be non-zero, so callers sort out flat boxes first.
double Rho(double th, double rx, double ry)
{
    const double c = std::cos(th), s = std::sin(th);
    return 1 / std::sqrt(c * c / (rx * rx) + s * s / (ry * ry));
}

// Here th is the direction as seen from the centre, not the usual ellipse parameter. That is why
// an angle from UpAngle can be passed straight in and lands on the same ray.
CPointD Polar(const CPointD &c, double th, double rx, double ry)
{
    const double r = Rho(th, rx, ry);
    return {c.x + r * std::cos(th), c.y - r * std::sin(th)};
}

double Dist(const CPointD &a, const CPointD &b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

CTypeAlign::CTypeAlign() = default;

// Leaves an arc with an empty box, whose length is 0. The text parameters and the sizes and
// offsets from Layout are not touched.
void CTypeAlign::ResetPath()
{
    m_wPathKind = 0;
    m_bReversed = 0;
    m_arcBox = {};
    m_arcStart = m_arcEnd = m_lineStart = m_lineEnd = {};
    std::fill(std::begin(m_bez), std::end(m_bez), CPointD());
}

// The two halves must keep the same field order. Only the geometry of the current path kind is
// stored, so the kind has to be read before the points, and the text parameters before the Is3D
// test that decides whether the 3D fields follow.
void CTypeAlign::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        ar << m_dScale;
        for (const CPointD *p : {&m_origin, &m_size, &m_offset, &m_frameSize})
            WritePointD(ar, *p);
        ar << m_wPathKind << m_bReversed;
        StoreArtTextParam(ar, m_param);
        switch (m_wPathKind) {
        case Arc:
        case Circle:
            WriteRectD(ar, m_arcBox);
            WritePointD(ar, m_arcStart);
            WritePointD(ar, m_arcEnd);
            break;
        case Line:
            WritePointD(ar, m_lineStart);
            WritePointD(ar, m_lineEnd);
            break;
        case Bezier:
            for (const CPointD &p : m_bez)
                WritePointD(ar, p);
            break;
        default:
            break;
        }
        if (m_param.Is3D()) {
            WritePointD(ar, m_size3D);
            WritePointD(ar, m_offset3D);
            ar << m_wFlip << m_dAngle;
        }
        return;
    }
    ReadArtCoord(ar, m_dScale, kArtMaxScale);
    for (CPointD *p : {&m_origin, &m_size, &m_offset, &m_frameSize})
        ReadArtPoint(ar, *p);
    ar >> m_wPathKind >> m_bReversed;
    LoadArtTextParam(ar, m_param);
    switch (m_wPathKind) {
    case Arc:
    case Circle:
        ReadArtCoord(ar, m_arcBox.left);
        ReadArtCoord(ar, m_arcBox.top);
        ReadArtCoord(ar, m_arcBox.right);
        ReadArtCoord(ar, m_arcBox.bottom);
        ReadArtPoint(ar, m_arcStart);
        ReadArtPoint(ar, m_arcEnd);
        break;
    case Line:
        ReadArtPoint(ar, m_lineStart);
        ReadArtPoint(ar, m_lineEnd);
        break;
    case Bezier:
        for (CPointD &p : m_bez)
            ReadArtPoint(ar, p);
        break;
    // An unknown kind carries no geometry; PlaceChars later gives no places for it.
    default:
        break;
    }
    if (m_param.Is3D()) {
        ReadArtPoint(ar, m_size3D);
        ReadArtPoint(ar, m_offset3D);
        ar >> m_wFlip;
        ReadArtCoord(ar, m_dAngle);
    }
}

// Builds the path in the text's own coordinates, before m_offset is applied. A shape outside the
// table leaves the old path as it is. Horizontal text takes its main size from the measured width,
// vertical text from the height.
void CTypeAlign::SetPathForShape()
{
    const uint16_t shape = m_param.ShapeKind();
    if (shape >= kPathShapes)
        return;
    const double w = m_param.MeasuredWidth(), h = m_param.MeasuredHeight();
    const bool hz = m_param.Horizontal();
    // The arcs of shapes 0 and 1 reach one radian to either side of their middle, a sweep of 2.
    // With R half the text length, the arc is 2 * R long, just the length of the text: a width of
    // 100 gives R = 50 and an arc of 100.
    const double t = kPi / 2 - 1, ct = std::cos(t), st = std::sin(t);
    m_wPathKind = kPathKindOfShape[shape];
    // Arc ends are stored counter-clockwise, but shapes 0 and 2 read clockwise. The flag makes
    // PointAt begin at m_arcEnd and go backwards, so horizontal text on shape 0 runs left to right
    // over the top.
    m_bReversed = shape == 0 || shape == 2 ? 1 : 0;
    switch (shape) {
    case 0: {
        const double R = (hz ? w : h) / 2;
        if (hz) {
            m_arcBox = {0, h, w, h + w};
            m_arcStart = {R + R * ct, h + R - R * st};
            m_arcEnd = {R - R * ct, h + R - R * st};
        } else {
            m_arcBox = {-h, 0, 0, h};
            m_arcStart = {-R + R * st, R + R * ct};
            m_arcEnd = {-R + R * st, R - R * ct};
        }
        break;
    }
    case 1: {
        const double R = (hz ? w : h) / 2;
        if (hz) {
            m_arcBox = {0, h - w, w, h};
            m_arcStart = {R - R * ct, h - R + R * st};
            m_arcEnd = {R + R * ct, h - R + R * st};
        } else {
            m_arcBox = {0, 0, h, h};
            m_arcStart = {R - R * st, R - R * ct};
            m_arcEnd = {R - R * st, R + R * ct};
        }
        break;
    }
    case 2: {
        // The circumference equals the text length. The walk starts at the bottom for horizontal
        // text and goes clockwise, which brings the middle of the text to the top.
        const double r = (hz ? w : h) / (2 * kPi);
        if (hz) {
            m_arcBox = {w / 2 - r, h, w / 2 + r, h + 2 * r};
            m_arcStart = m_arcEnd = {w / 2, h + 2 * r};
        } else {
            m_arcBox = {-2 * r, h / 2 - r, 0, h / 2 + r};
            m_arcStart = m_arcEnd = {-2 * r, h / 2};
        }
        break;
    }
    case 3: {
        // The circumference is 2 * (w + h), longer than the text. With w = 100 and h = 20, r is
        // about 38.2 and the way round 240. The walk starts at the top for horizontal text and
        // goes counter-clockwise, so the middle of the text is at the bottom.
        const double r = (w + h) / kPi;
        if (hz) {
            m_arcBox = {w / 2 - r, h - 2 * r, w / 2 + r, h};
            m_arcStart = m_arcEnd = {w / 2, h - 2 * r};
        } else {
            m_arcBox = {0, h / 2 - r, 2 * r, h / 2 + r};
            m_arcStart = m_arcEnd = {2 * r, h / 2};
        }
        break;
    }
    case 4:
        m_lineStart = hz ? CPointD(0, h) : CPointD(0, 0);
        m_lineEnd = hz ? CPointD(w, h) : CPointD(0, h);
        break;
    case 5:
        // A symmetrical arch. Both inner control points are 0.342 * w above the ends, and a cubic
        // reaches three quarters of that in the middle, about 0.257 * w.
        if (hz) {
            m_bez[0] = {0.0665 * w, h + w / 2};
            m_bez[1] = {0.4315 * w, h + w / 2 - 0.342 * w};
            m_bez[2] = {0.5685 * w, h + w / 2 - 0.342 * w};
            m_bez[3] = {0.9335 * w, h + w / 2};
        } else {
            m_bez[0] = {-h / 2, 0.0665 * h};
            m_bez[1] = {-h / 2 + 0.342 * h, 0.4315 * h};
            m_bez[2] = {-h / 2 + 0.342 * h, 0.5685 * h};
            m_bez[3] = {-h / 2, 0.9335 * h};
        }
        break;
    case 6:
    case 7: {
        // Shapes 6 and 7 are mirror images. With k = 1 and horizontal text the wave first rises
        // above the line y = h, crosses it halfway and then dips below.
        const double k = shape == 6 ? 1 : -1;
        if (hz) {
            m_bez[0] = {0, h};
            m_bez[1] = {w / 3, h - k * 0.192 * w};
            m_bez[2] = {2 * w / 3, h + k * 0.192 * w};
            m_bez[3] = {w, h};
        } else {
            m_bez[0] = {0, 0};
            m_bez[1] = {k * 0.192 * h, h / 3};
            m_bez[2] = {-k * 0.192 * h, 2 * h / 3};
            m_bez[3] = {0, h};
        }
        break;
    }
    case 8:
        m_lineStart = hz ? CPointD(0, h) : CPointD(0, 0);
        m_lineEnd = hz ? CPointD(w, 0) : CPointD(w, h);
        break;
    case 9:
        m_lineStart = hz ? CPointD(0, 0) : CPointD(w, 0);
        m_lineEnd = hz ? CPointD(w, h) : CPointD(0, h);
        break;
    default:
        break;
    }
}

// Length by the same geometry that PointAt walks. Arcs are measured counter-clockwise from
// m_arcStart to m_arcEnd whatever m_bReversed says, since the flag changes the direction of
// reading and not the length.
double CTypeAlign::PathLength() const
{
    switch (m_wPathKind) {
    case Arc:
    case Circle: {
        const double rx = std::fabs(m_arcBox.right - m_arcBox.left) / 2;
        const double ry = std::fabs(m_arcBox.bottom - m_arcBox.top) / 2;
        const CPointD c = m_arcBox.CenterPoint();
        if (m_wPathKind == Circle) {
            if (rx == ry)
                return 2 * kPi * rx;
            // An ellipse squashed flat is a line run there and back, twice its full width or
            // height. This must come before Polar, which would divide by zero.
            if (rx <= 0 || ry <= 0)
                return 4 * std::max(rx, ry);
            double sum = 0;
            CPointD prev = Polar(c, 0, rx, ry);
            // One quarter is summed in chords of one degree and taken four times, as the quarters
            // of an ellipse are equal.
            for (int deg = 1; deg <= 90; ++deg) {
                const CPointD p = Polar(c, deg * kDegStep, rx, ry);
                sum += Dist(prev, p);
                prev = p;
            }
            return 4 * sum;
        }
        const double a0 = UpAngle(m_arcStart.x - c.x, m_arcStart.y - c.y);
        double a1 = UpAngle(m_arcEnd.x - c.x, m_arcEnd.y - c.y);
        if (rx == ry) {
            double sweep = a1 - a0;
            // An arc that crosses angle 0 has an end angle below its start. From 2pi - 1 to 1 the
            // difference is 2 - 2pi, and adding a turn gives the true sweep of 2.
            if (sweep < 0)
                sweep += 2 * kPi;
            return rx * sweep;
        }
        if (rx <= 0 || ry <= 0)
            return 0;
        if (a1 < a0)
            a1 += 2 * kPi;
        double sum = 0;
        CPointD prev = Polar(c, a0, rx, ry);
        for (double th = a0 + kDegStep; th < a1; th += kDegStep) {
            const CPointD p = Polar(c, th, rx, ry);
            sum += Dist(prev, p);
            prev = p;
        }
        // The loop stops short of a1, so the last piece, mostly less than a degree, is added here.
        return sum + Dist(prev, Polar(c, a1, rx, ry));
    }
    case Line:
        return Dist(m_lineStart, m_lineEnd);
    case Bezier: {
        const BezierCurveXY b(m_bez);
        return GetBezierLength(b, BezierSampleCount(b));
    }
    default:
        return 0;
    }
}

// Gives the point at distance d along the path and the path's direction there, with y down. The
// direction is not always of unit length; CharAngle needs only its angle. A distance below zero
// can occur on a circle when the text is longer than the path.
void CTypeAlign::PointAt(double d, CPointD &p, CPointD &dir) const
{
    switch (m_wPathKind) {
    case Line: {
        const double len = Dist(m_lineStart, m_lineEnd);
        // A line with no length has no direction: every character then lands on its start with a
        // zero vector.
        const CPointD u = len < 1e-6 ? CPointD()
                                     : CPointD((m_lineEnd.x - m_lineStart.x) / len, (m_lineEnd.y - m_lineStart.y) / len);
        p = {m_lineStart.x + u.x * d, m_lineStart.y + u.y * d};
        dir = u;
        return;
    }
    case Bezier: {
        const BezierCurveXY b(m_bez);
        p = GetBezierPointAtLength(b, d);
        // The curve is walked by length but its derivative needs the parameter, so the parameter
        // is looked up again from the point found.
        const double t = FindBezierParamAtPoint(b, p.x, p.y);
        dir = {b.x.Derivative(t), b.y.Derivative(t)};
        return;
    }
    case Arc:
    case Circle: {
        const double rx = std::fabs(m_arcBox.right - m_arcBox.left) / 2;
        const double ry = std::fabs(m_arcBox.bottom - m_arcBox.top) / 2;
        const CPointD c = m_arcBox.CenterPoint();
        const bool rev = m_bReversed == 1;
        const CPointD s = rev ? m_arcEnd : m_arcStart;
        if (rx <= 0 || ry <= 0) {
            p = c;
            dir = {1, 0};
            return;
        }
        const double s0 = UpAngle(s.x - c.x, s.y - c.y);
        // Radii that differ by at most 1% of their mean are treated as a circle of radius rx,
        // which has a direct formula. With 100 and 99.5 the ratio is 0.005 and the formula is
        // used; with 100 and 90 it is about 0.105 and the edge is walked.
        if (rx == ry || std::fabs(rx - ry) * 2 / (rx + ry) <= 0.01) {
            const double v = s0 + (rev ? -1 : 1) * d / rx;
            p = {c.x + rx * std::cos(v), c.y - rx * std::sin(v)};
            // This is the counter-clockwise tangent even when the walk is reversed. CharAngle
            // takes off the half turn for the shapes that read clockwise, so the two must be
            // changed together.
            dir = {std::cos(v + kPi / 2), -std::sin(v + kPi / 2)};
            return;
        }
        // A reversed path and a negative distance each turn the walk round, and together they
        // cancel out.
        const double step = (rev && d >= 0) || (!rev && d < 0) ? -kQuarterDegStep : kQuarterDegStep;
        double th = s0, sum = 0;
        CPointD prev = Polar(c, th, rx, ry);
        // Adds up chords until they reach the distance. The point is the step where that happens,
        // with no interpolation, so it can lie up to a quarter degree past the exact spot. The
        // step limit ends the loop for distances far beyond the path.
        for (int i = 0; i < kMaxEllipseSteps && sum < std::fabs(d); ++i) {
            th += step;
            const CPointD q = Polar(c, th, rx, ry);
            sum += Dist(prev, q);
            prev = q;
        }
        p = prev;
        // The tangent of an ellipse at direction th is proportional to (-sin / ry², cos / rx²).
        // Scaling by the smaller radius squared keeps both factors at or below 1 without changing
        // the angle.
        const double kx = ry <= rx ? 1 : rx * rx / (ry * ry), ky = ry <= rx ? ry * ry / (rx * rx) : 1;
        dir = {-std::sin(th) * kx, -std::cos(th) * ky};
        return;
    }
    default:
        p = dir = {};
    }
}

// Turns a path direction into the rotation of a character, 0 being upright. Horizontal text is
// upright where the path runs right, vertical text where it runs down, at 3pi/2. Shapes 0 and 2
// get the opposite tangent from PointAt, so their offsets differ by half a turn: pi for horizontal
// text, pi/2 for vertical. Orientation 1 keeps characters upright everywhere.
double CTypeAlign::CharAngle(const CPointD &dir) const
{
    if (m_param.Orientation() == 1)
        return 0;
    const double a = UpAngle(dir.x, dir.y);
    const uint16_t shape = m_param.ShapeKind();
    const bool hz = m_param.Horizontal();
    if (shape == 0 || shape == 2)
        return hz ? a - kPi : a - kPi / 2;
    return hz ? a : a - 3 * kPi / 2;
}

// Spreads the cells evenly over the whole path, one place per character, each at the middle of its
// cell. If the text is longer than the path the gap turns negative and the cells overlap.
std::vector<CTypeAlign::Placement> CTypeAlign::PlaceChars() const
{
    std::vector<Placement> out;
    if (m_wPathKind > Bezier)
        return out;
    double cells[kArtTextMaxChars];
    const int n = CArtShared::GetCellWidths(m_param, m_dScale, cells);
    if (n <= 0)
        return out;
    double S = 0;
    for (int i = 0; i < n; ++i)
        S += cells[i];
    const double L = PathLength();
    const bool circle = m_wPathKind == Circle;
    // An open path has n - 1 gaps, and a circle one more between the last character and the first.
    // For a length of 100 and three cells of 20, an open path has gaps of 20 and middles at 10, 50
    // and 90; a circle has gaps of 13.3, starts half a gap in and has middles at about 16.7, 50
    // and 83.3. A single character on an open path stays at its start.
    const double g = circle ? (L - S) / n : n > 1 ? (L - S) / (n - 1) : 0;
    double start = circle ? g / 2 : 0;
    for (int i = 0; i < n; ++i) {
        Placement pl;
        pl.d = start + cells[i] / 2;
        PointAt(pl.d, pl.p, pl.dir);
        pl.angle = CharAngle(pl.dir);
        out.push_back(pl);
        start += cells[i] + g;
    }
    return out;
}

// Finds the bounds of the rotated character boxes and from them the size and offsets that Draw
// uses. Without characters the earlier values stay.
void CTypeAlign::Layout()
{
    if (m_param.ShapeKind() >= kPathShapes)
        return;
    const std::vector<Placement> places = PlaceChars();
    const double h = CArtShared::FontHeight(m_param, m_dScale), W = m_param.MeasuredWidth();
    std::vector<CPointD> corners;
    for (size_t i = 0; i < places.size(); ++i) {
        const Placement &pl = places[i];
        const double adv = m_param.Advance(int(i)), desc = m_param.Descent(int(i));
        const double left = m_param.Horizontal() ? pl.p.x - adv / 2 : pl.p.x + W / 2 - adv / 2;
        const double top = m_param.Horizontal() ? pl.p.y + desc - h : pl.p.y + desc - h / 2;
        CPointD c[5];
        GetRectCorners(left, top, left + adv, top + 1.2 * h, c);
        // Each box turns about its own point on the path, the same angle the glyph is drawn with.
        // The fifth corner closes the outline, which is why the counts for CalcBounds are 5.
        for (int k = 0; k < 4; ++k)
            RotatePoint(pl.angle, pl.p.x, pl.p.y, c[k]);
        c[4] = c[0];
        corners.insert(corners.end(), c, c + 5);
    }
    if (corners.empty())
        return;
    CRectD box;
    GetBoundingRectD(int(corners.size()), corners.data(), box);
    // Moves the top left of the bounds onto the drawing position. With box.left = -12 and a
    // drawing x of 100, the base is 112 and the leftmost corner comes back to 100.
    m_offset = {-box.left, -box.top};
    m_size = m_frameSize = m_size3D = {box.Width(), box.Height()};
    // CalcBounds takes the flat size in w and hh and leaves the 3D size there. A preview keeps the
    // flat bounds.
    if (m_bPreview == 0 && m_param.Is3D()) {
        std::vector<int> counts(places.size(), 5);
        CText3D t3;
        double w = box.Width(), hh = box.Height();
        m_offset3D = t3.CalcBounds(corners.data(), m_param, w, hh, counts.data(), int(counts.size()), box.left,
                                   box.top);
        m_size3D = {w, hh};
        m_frameSize = m_size3D;
    }
}

// Proposes a starting size from the font height and the widest character. A font height of 40
// gives 80 by 80 for a circle and 60 by 60 for the arcs and curves. With remeasure and withDc set,
// the caller's p is changed too: its font size becomes 10 and its measurements are renewed.
void CTypeAlign::CalcDefaultSize(bool withDc, ARTTEXTPARAM &p, double &w, double &h, bool remeasure) const
{
    if (remeasure && withDc) {
        p.set<uint16_t>(art::Size, 10);
        CArtShared::MeasureText(p, m_dScale);
    }
    const double a = CArtShared::FontHeight(p, m_dScale);
    double b = 0;
    for (int i = 0; i < p.CharCount(); ++i)
        b = std::max(b, double(p.Advance(i)));
    switch (p.ShapeKind()) {
    case 2:
    case 3:
        w = h = 2 * a;
        break;
    case 4:
        w = 1.5 * b;
        h = a;
        break;
    case 8:
    case 9:
        w = 1.5 * b;
        h = 1.5 * a;
        break;
    default:
        w = h = 1.5 * a;
        break;
    }
    if (p.Is3D() && withDc) {
        const double iw = std::trunc(w), ih = std::trunc(h);
        const CPointD box[5] = {{0, 0}, {iw, 0}, {iw, ih}, {0, ih}, {0, 0}};
        const int counts[1] = {5};
        CText3D t3;
        double ew = iw, eh = ih;
        t3.CalcBounds(box, p, ew, eh, counts, 1, 0, 0);
        w = ew;
        h = eh;
    }
}

// Scales the path and, if asked, the font, then lays out again. Bounds don't scale in step with
// the path, because the font size is rounded and clamped or not scaled at all, so a second pass
// corrects what remains: a frame of 210 for a target of 200 gets a factor of about 0.952.
void CTypeAlign::ScaleShape(bool scaleFont, bool singlePass, double sx, double sy, double targetW, double targetH)
{
    const int passes = singlePass ? 1 : 2;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 1) {
            // Guards the division against an empty or tiny frame; the second pass then changes
            // nothing in the path.
            if (m_frameSize.x > 1 && m_frameSize.y > 1) {
                sx = targetW / m_frameSize.x;
                sy = targetH / m_frameSize.y;
            } else {
                sx = sy = 1;
            }
        }
        auto sc = [&](CPointD &p) {
            p.x *= sx;
            p.y *= sy;
        };
        m_arcBox = {m_arcBox.left * sx, m_arcBox.top * sy, m_arcBox.right * sx, m_arcBox.bottom * sy};
        for (CPointD *p : {&m_arcStart, &m_arcEnd, &m_lineStart, &m_lineEnd, &m_bez[0], &m_bez[1], &m_bez[2],
                           &m_bez[3]})
            sc(*p);
        if (scaleFont) {
            // The font follows sx alone, and the second pass works on the size left by the first.
            // Measuring must come before Layout, which reads the new advances.
            const int size = std::clamp(RoundToInt(m_param.Size() * sx), 10, 9990);
            m_param.set<uint16_t>(art::Size, uint16_t(size));
            CArtShared::MeasureText(m_param, m_dScale);
        }
        Layout();
    }
}

// Takes over path and layout but not m_param, so the text parameters stay this object's own. The
// 3D fields are copied only when the other object is 3D.
void CTypeAlign::CopyShapeFrom(const CTypeAlign &o)
{
    m_dScale = o.m_dScale;
    m_origin = o.m_origin;
    m_size = o.m_size;
    m_offset = o.m_offset;
    m_frameSize = o.m_frameSize;
    m_wPathKind = o.m_wPathKind;
    m_bReversed = o.m_bReversed;
    m_arcBox = o.m_arcBox;
    m_arcStart = o.m_arcStart;
    m_arcEnd = o.m_arcEnd;
    m_lineStart = o.m_lineStart;
    m_lineEnd = o.m_lineEnd;
    std::copy(std::begin(o.m_bez), std::end(o.m_bez), m_bez);
    if (o.m_param.Is3D()) {
        m_size3D = o.m_size3D;
        m_offset3D = o.m_offset3D;
        m_wFlip = o.m_wFlip;
        m_dAngle = o.m_dAngle;
    }
}

// Gives the turned cell of one character in drawing coordinates. For horizontal text the centre
// lies half the cell height T above the path point, "above" being the character's own up
// direction: at angle 0 it is (x, y - T / 2), so the lower edge rests on the path. Vertical text
// is shifted sideways by half the measured width instead.
CTypeAlign::Cell CTypeAlign::CellFor(const Placement &pl, double T, double ascent, double adv,
                                     const CPointD &base) const
{
    const double th = pl.angle, s = std::sin(th), c = std::cos(th);
    CPointD C = m_param.Horizontal()
                    ? CPointD(pl.p.x - T / 2 * s, pl.p.y - T / 2 * c)
                    : CPointD(pl.p.x + m_param.MeasuredWidth() / 2.0 * c, pl.p.y - m_param.MeasuredWidth() / 2.0 * s);
    C.x += base.x;
    C.y += base.y;
    Cell cell;
    GetRectCorners(C.x - adv / 2, C.y - T / 2, C.x + adv / 2, C.y + T / 2, cell.corners);
    for (CPointD &k : cell.corners)
        RotatePoint(th, C.x, C.y, k);
    // The glyph's baseline origin: the bottom-left corner of the cell, so
    // the baseline lies on the path where the layout's bounds expect it.
    (void)ascent;
    cell.origin = {cell.corners[0].x + T * s, cell.corners[0].y + T * c};
    return cell;
}

namespace {

// Fonts of one drawing, by face and escapement.
class ArtFontSet
{
public:
    ArtFontSet(const ARTTEXTPARAM &p, double scale) : m_p(p), m_scale(scale) {}
    const Font *Get(bool full, double angle)
    {
        // Keyed by tenths of a degree within one turn: a stored angle of any
        // size then gives a small key, and angles a turn apart share a font.
        const int key = RoundToInt(NormalizeRadians(angle) * 1800 / kPi) * 2 + (full ? 1 : 0);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            Font f;
            // A font that can't be created is kept as an empty one, so the attempt isn't repeated
            // for each character and Get answers null. Pointers handed out stay valid while the
            // set lives, because a map doesn't move its entries.
            if (!CArtShared::CreateArtFont(m_scale, f, full, angle, m_p))
                f = Font();
            it = m_fonts.emplace(key, std::move(f)).first;
        }
        return it->second.isNull() ? nullptr : &it->second;
    }

private:
    const ARTTEXTPARAM &m_p;
    double m_scale;
    std::map<int, Font> m_fonts;
};

} // namespace

// Runs in two ways: with collect, all glyph outlines go into one path for a gradient and nothing
// is drawn; without it, each glyph is drawn at once. ref receives the union of the cells before
// the turn by m_dAngle.
void CTypeAlign::DirectPass(Dc &dc, const std::vector<Placement> &places, const CPointD &base, const CPointD *centre,
                            QPainterPath *collect, CRectD *ref)
{
    ArtFontSet fonts(m_param, m_dScale);
    const QTransform toDevice = dc.LogicalToDevice();
    const double partAngle = m_dAngle * kPi / 180;
    double cells[kArtTextMaxChars];
    CArtShared::GetCellWidths(m_param, m_dScale, cells);
    const std::string_view text = m_param.TextBytes();
    const CPointD tb{std::trunc(base.x), std::trunc(base.y)};
    size_t at = 0;
    bool haveRef = false;
    std::vector<QRectF> inkBoxes;
    for (size_t i = 0; i < places.size() && at < text.size(); ++i) {
        int len = 0;
        const uint32_t code = ArtCharCode(text, at, len);
        // Stepped before anything can skip the character, so that text, places and cells stay in
        // step; the empty ink box added next keeps one entry per character for the same reason.
        at += size_t(len);
        inkBoxes.emplace_back();
        const Font *font = fonts.Get(IsFullWidthArtChar(code), places[i].angle + partAngle);
        if (!font)
            continue;
        const TEXTMETRIC tm = font->GetTextMetrics();
        Cell cell = CellFor(places[i], tm.tmHeight, tm.tmAscent, cells[i], tb);
        if (ref) {
            CRectD b;
            GetBoundingRectD(4, cell.corners, b);
            if (!haveRef)
                *ref = b;
            CRectD::UnionRect(*ref, *ref, b);
            haveRef = true;
        }
        CPointD origin = cell.origin;
        // The font already carries the turn of the whole drawing in its angle; here the glyph's
        // origin is moved round the centre to match.
        if (m_bPreview == 0 && m_dAngle != 0 && centre)
            RotatePoint(partAngle, centre->x, centre->y, origin);
        origin = {std::trunc(origin.x), std::trunc(origin.y)};
        const auto glyph = CachedGlyph(*font, code);
        if (!glyph || glyph->contours.empty())
            continue;
        QPainterPath path;
        std::vector<CPointD> pts;
        for (const auto &c : glyph->contours) {
            pts.resize(c.size());
            for (size_t k = 0; k < c.size(); ++k) {
                // Glyph points have y up, hence the subtraction. Mirroring comes after the
                // rotation, about the same centre, and works on the finished points.
                CPointD q{origin.x + c[k].x, origin.y - c[k].y};
                if (centre && (m_wFlip & 1))
                    q.x = 2 * centre->x - q.x;
                if (centre && (m_wFlip & 2))
                    q.y = 2 * centre->y - q.y;
                pts[k] = q;
            }
            AddBezierContour(collect ? *collect : path, toDevice, pts.data(), int(pts.size()));
        }
        if (!collect && !path.isEmpty()) {
            inkBoxes.back() = path.boundingRect();
            dc.DrawDeviceTextPath(path, true, true);
        }
    }
    // Left to the drawing pass, so a gradient text, which runs both passes, does this once.
    if (!collect)
        DrawArtUnseenText(dc, m_param, m_dScale, inkBoxes);
}

// Gathers the outlines of all characters for 3D. Neither the turn nor the flip of the drawing is
// applied here; Draw gives both to CText3D. A full buffer ends the walk early.
bool CTypeAlign::FlattenPass(Dc &dc, const std::vector<Placement> &places, const CPointD &base,
                             ArtOutlineBuffer &out)
{
    ArtFontSet fonts(m_param, m_dScale);
    const double tol = ArtFlattenTolerance(dc);
    double cells[kArtTextMaxChars];
    CArtShared::GetCellWidths(m_param, m_dScale, cells);
    const std::string_view text = m_param.TextBytes();
    size_t at = 0;
    std::vector<CPointD> pts;
    for (size_t i = 0; i < places.size() && at < text.size() && !out.full; ++i) {
        int len = 0;
        const uint32_t code = ArtCharCode(text, at, len);
        at += size_t(len);
        out.BeginChar();
        if (const Font *font = fonts.Get(IsFullWidthArtChar(code), places[i].angle)) {
            const TEXTMETRIC tm = font->GetTextMetrics();
            const Cell cell = CellFor(places[i], tm.tmHeight, tm.tmAscent, cells[i], base);
            const CPointD origin{std::trunc(cell.origin.x), std::trunc(cell.origin.y)};
            const auto glyph = CachedGlyph(*font, code);
            // A missing glyph counts as an empty list, so the character still gets its BeginChar
            // and EndChar and keeps its own entry in the buffer.
            for (const auto &c : glyph ? glyph->contours : std::vector<std::vector<CPointD>>{}) {
                pts.resize(c.size());
                for (size_t k = 0; k < c.size(); ++k)
                    pts[k] = {origin.x + c[k].x, origin.y - c[k].y};
                if (!out.AddContour(pts.data(), int(pts.size()), tol))
                    break;
            }
        }
        out.EndChar();
    }
    m_outline.TakeFrom(out);
    return true;
}

void CTypeAlign::DrawGuide(Dc &dc, const CPointD &b)
{
    CLbFDC fdc(&dc);
    LoadArtHairline(fdc, 2);
    switch (m_wPathKind) {
    case Arc:
    case Circle: {
        const IntRect r = CRectD(m_arcBox.left + b.x, m_arcBox.top + b.y, m_arcBox.right + b.x, m_arcBox.bottom + b.y)
                              .ToCRect();
        // The box may be turned inside out, for instance after scaling by a negative factor, so
        // its edges are put in order before the arc is drawn.
        const double l = std::min(r.left, r.right), t = std::min(r.top, r.bottom), rr = std::max(r.left, r.right),
                     bb = std::max(r.top, r.bottom);
        fdc.DrawArc(l, t, rr, bb, m_arcStart.x + b.x, m_arcStart.y + b.y, m_arcEnd.x + b.x, m_arcEnd.y + b.y, 0,
                    (l + rr) / 2, (t + bb) / 2);
        break;
    }
    case Line:
        fdc.DrawLine(m_lineStart.x + b.x, m_lineStart.y + b.y, m_lineEnd.x + b.x, m_lineEnd.y + b.y);
        break;
    case Bezier: {
        CPointD p[4];
        for (int i = 0; i < 4; ++i)
            p[i] = {m_bez[i].x + b.x, m_bez[i].y + b.y};
        fdc.DrawPolyBezier(4, p);
        break;
    }
    default:
        break;
    }
}

// Stores position, flip and angle first, because the passes read the members and not the
// arguments. Returns false if flattening or drawing the 3D sides fails.
bool CTypeAlign::Draw(const CPointD *centre, Dc &dc, uint16_t flip, int drawOption, double x, double y,
                      double angle)
{
    m_origin = {x, y};
    m_wFlip = flip;
    m_nDrawOption = drawOption;
    m_dAngle = angle;
    const CPointD base{x + m_offset.x, y + m_offset.y};
    const std::vector<Placement> places = PlaceChars();
    {
        ArtDcScope scope(dc);
        if (!m_param.Is3D()) {
            // A gradient has to run across the whole text, so the glyphs are first collected into
            // one path and painted together; the second pass then goes over them with the selected
            // pen and brush. Without a centre the gradient turns about the middle of the cells.
            if (m_param.FillKind() == 3) {
                QPainterPath all;
                CRectD ref;
                DirectPass(dc, places, base, centre, &all, &ref);
                all.setFillRule(dc.GetPolyFillMode() == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
                const CPointD c = centre ? *centre : ref.CenterPoint();
                PaintArtGradient(dc, all, m_param, ref, angle, c, flip, m_bPreview != 0, drawOption);
            }
            scope.SelectPenAndBrush(m_param);
            DirectPass(dc, places, base, centre, nullptr, nullptr);
        } else {
            ArtOutlineBuffer outline;
            if (!FlattenPass(dc, places, base, outline))
                return false;
            if (outline.total > 0) {
                const CRectD box = outline.Bounds();
                CText3D t3;
                t3.Setup(m_param, box.left, box.top, box.Width(), box.Height(), &m_offset3D, &m_size3D);
                t3.m_dAngle = angle;
                t3.m_wFlip = flip;
                // The sides go first so that the front face, painted below, covers them.
                if (!t3.DrawSides(dc, outline.points.data(), outline.counts, outline.contours, outline.total))
                    return false;
                if (m_param.FillKind() == 3)
                    PaintArtGradient(dc, OutlineDevicePath(dc, outline), m_param, box, angle,
                                     centre ? *centre : box.CenterPoint(), flip, m_bPreview != 0, drawOption);
                scope.SelectPenAndBrush(m_param);
                std::vector<QRectF> inkBoxes;
                FillAndStrokeOutline(dc, outline, &inkBoxes);
                DrawArtUnseenText(dc, m_param, m_dScale, inkBoxes);
            }
        }
    }
    // Drawn after the inner block has ended and with it the scope object, so the guide doesn't
    // depend on the pen and brush chosen for the text.
    if (m_bPreview && !m_param.Is3D())
        DrawGuide(dc, base);
    return true;
}
