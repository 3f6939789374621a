/*
 * Flattens character outlines into a size-limited point buffer and extrudes them into turned text
 * drawn in perspective. ArtOutlineBuffer gathers polylines one character at a time, between
 * BeginChar and EndChar. CText3D turns them into paired front and back vertices, joins the pairs
 * with shaded side quads and paints these from far to near. The steps hand their results on in
 * members, so Setup comes first, then BuildVertices, BuildFaces and DrawFaces. DrawSides returns
 * the projected front outline to its caller, while DrawPreview paints the front itself unless it
 * is dragging.
 */
#include "textengine/Text3D.h"

#include "foundation/FDC.h"
#include "foundation/LbFDC.h"
#include "platform/Dc.h"
#include "textengine/ArtTextDraw.h"
#include "textengine/TextGlyphCache.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

CText3D::Vertex Mul(const double m[3][3], double x, double y, double z)
{
    return {m[0][0] * x + m[0][1] * y + m[0][2] * z, m[1][0] * x + m[1][1] * y + m[1][2] * z,
            m[2][0] * x + m[2][1] * y + m[2][2] * z};
}

// k = 0 gives b and k = 1 gives f; BuildFaces passes the back point as b, so k grows towards the
// front.
CText3D::Vertex Lerp(const CText3D::Vertex &b, const CText3D::Vertex &f, double k)
{
    return {b.x + k * (f.x - b.x), b.y + k * (f.y - b.y), b.z + k * (f.z - b.z)};
}

} // namespace

// --- The outline buffer -----------------------------------------------------------------

void ArtOutlineBuffer::BeginChar()
{
    // Marks where the character starts, so that EndChar can take all of it back if the buffer
    // fills up halfway.
    m_charContours = contours;
    m_charTotal = total;
}

// Flattens 3s + 1 Bezier points onto the end of the buffer. False means the text is full; a
// contour without a whole segment answers true and leaves no entry. The tolerance must be above
// zero, since doubling it is what ends the retries.
bool ArtOutlineBuffer::AddContour(const CPointD *bezier, int count, double tolerance)
{
    if (full)
        return false;
    const int segments = (count - 1) / 3;
    if (segments <= 0)
        return true;
    if (contours >= kArt3DMaxContours) {
        full = true;
        return false;
    }
    const int room = std::min(kArt3DMaxContourPoints, kArt3DMaxPoints - total);
    if (room <= 0) {
        full = true;
        return false;
    }
    // Grown to the most this contour may take, so the vector can be longer than total; only its
    // first total points count.
    if (points.size() < size_t(total + room))
        points.resize(size_t(total + room));
    int n = 0;
    // Retries with a coarser tolerance until the points fit: from 512 the tries are 512, 1024 and
    // 2048.
    for (double t = tolerance;; t *= 2) {
        n = FlattenBezierTol(bezier, points.data() + total, segments, t, room);
        if (n > 0 || !(t * 2 <= 2048))
            break;
    }
    if (n <= 0) {
        // A contour that fits nowhere in the room left: the text is full
        // when the room was cut by the total, else the contour is dropped.
        if (room < kArt3DMaxContourPoints) {
            full = true;
            return false;
        }
        // A dropped contour still gets an entry, with count 0, so loops over counts must accept
        // empty contours.
        n = 0;
    }
    counts[contours++] = n;
    total += n;
    return true;
}

void ArtOutlineBuffer::EndChar()
{
    // A character is kept whole or not at all. full stays set, so AddContour refuses whatever
    // follows.
    if (full) {
        contours = m_charContours;
        total = m_charTotal;
        return;
    }
    if (chars < kArtTextMaxChars)
        perChar[chars++] = contours - m_charContours;
}

CRectD ArtOutlineBuffer::Bounds() const
{
    CRectD r;
    GetBoundingRectD(total, points.data(), r);
    return r;
}

void ArtOutlineCounts::TakeFrom(const ArtOutlineBuffer &b)
{
    total = b.total;
    contours = b.contours;
    std::copy_n(b.counts, kArt3DMaxContours, counts);
    std::copy_n(b.perChar, kArtTextMaxChars, perChar);
}

void LoadArtHairline(CFDC &fdc, int lineStyle)
{
    fdc.m_nLineStyle = lineStyle;
    fdc.m_dLineWidth = 0;
    fdc.m_crLine = 0;
    fdc.m_nFillMode = 0;
    fdc.ValidateParams();
}

double ArtFlattenTolerance(const Dc &dc)
{
    // A fixed device length, finer for printing, turned into logical units. The sign is dropped
    // because an axis may be flipped, and the floor of 1 keeps AddContour's doubling going.
    IntSize s{dc.IsPrinting() ? 64 : 2048, 0};
    dc.DPtoLP(s);
    return std::max(1, std::abs(s.cx));
}

// --- Extrusion ---------------------------------------------------------------------------

void CText3D::Matrix(double m[3][3]) const
{
    const double a = m_param.get<double>(art::AngleX) * kDeg, b = m_param.get<double>(art::AngleY) * kDeg,
                 c = m_dAngle * kDeg;
    const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c),
                 cc = std::cos(c);
    // The turns about x, y and z, in that order, multiplied out. With all angles 0 this is the
    // identity; with only c at 90 degrees, (1, 0, 0) goes to (0, -1, 0). The last row has no c, as
    // a turn within the page leaves depth alone.
    m[0][0] = cc * cb;
    m[0][1] = sc * ca + cc * sb * sa;
    m[0][2] = sc * sa - cc * sb * ca;
    m[1][0] = -sc * cb;
    m[1][1] = cc * ca - sc * sb * sa;
    m[1][2] = cc * sa + sc * sb * ca;
    m[2][0] = sb;
    m[2][1] = -cb * sa;
    m[2][2] = cb * ca;
}

CPointD CText3D::Project(const Vertex &v) const
{
    const double d = m_focal + v.z;
    // Larger z is farther away: z = 0 keeps its size and z = 65536 is drawn at half size. A zero
    // divisor leaves the point unscaled.
    const double k = d == 0 ? 1.0 : m_focal / d;
    return {k * v.x, k * v.y};
}

CPointD CText3D::Place(const CPointD &p) const
{
    const CPointD c = m_rcText.CenterPoint();
    CPointD out{p.x + c.x + m_offset3D.x, p.y + c.y + m_offset3D.y};
    // Mirrors about the middle of m_rc3D, after the offset is in: with edges 10 and 50, x = 20
    // becomes 40.
    if (m_wFlip & 1)
        out.x = (m_rc3D.left + m_rc3D.right) - out.x;
    if (m_wFlip & 2)
        out.y = (m_rc3D.top + m_rc3D.bottom) - out.y;
    return out;
}

// Must run before BuildVertices, which centres the points by this box. A null offset3D means no
// shift, and a null size3D makes the text box the mirroring frame too.
void CText3D::Setup(const ARTTEXTPARAM &p, double x, double y, double w, double h, const CPointD *offset3D,
                    const CPointD *size3D)
{
    m_param = p;
    m_rcText = {x, y, x + w, y + h};
    m_w = w;
    m_h = h;
    m_offset3D = offset3D ? *offset3D : CPointD();
    m_rc3D = size3D ? CRectD(x, y, x + size3D->x, y + size3D->y) : m_rcText;
}

void CText3D::BuildVertices(const CPointD *points, const int *counts, int contours, bool preview)
{
    double m[3][3];
    Matrix(m);
    const double depth = m_param.get<double>(art::Depth);
    const CPointD c = m_rcText.CenterPoint();
    m_front.clear();
    m_back.clear();
    m_keptCounts.assign(size_t(std::max(contours, 0)), 0);
    m_focal = 65536.0;
    m_nFaces = 0;
    m_nContours = contours;
    size_t at = 0;
    for (int k = 0; k < contours; ++k) {
        int kept = 0;
        for (int i = 0; i < counts[k]; ++i, ++at) {
            const CPointD &p = points[at];
            // A repeated point would give side faces of no width. Only neighbours within one
            // contour are compared.
            if (i > 0 && p == points[at - 1])
                continue;
            // Preview points start at the line's left end on the baseline with y down, so the text
            // box has its centre at (w / 2, -h / 2).
            const double x = preview ? p.x - m_w / 2 : p.x - c.x;
            const double y = preview ? p.y + m_h / 2 : p.y - c.y;
            m_front.push_back(Mul(m, x, y, -depth / 2));
            // The back is shrunk to 0.8, so the sides taper. Unturned and with depth 100, the
            // point (50, 0) gives a front at (50, 0, -50) and a back at (40, 0, 50).
            m_back.push_back(Mul(m, 0.8 * x, 0.8 * y, depth / 2));
            ++kept;
        }
        m_keptCounts[size_t(k)] = kept;
        if (k < kArt3DMaxContours)
            m_counts[k] = kept;
    }
    m_nPoints = int(m_front.size());
    m_nEdges = m_nPoints > 0 ? m_nPoints - 1 : 0;
}

// Cuts the side under each outline edge into six bands from back to front, with shade 6 at the
// back and 1 at the front. A contour of 5 kept points has 4 edges and so 24 faces; no edge is
// added from its last point to its first.
void CText3D::BuildFaces()
{
    m_faces.clear();
    size_t first = 0;
    for (int kept : m_keptCounts) {
        for (int i = 0; i + 1 < kept; ++i) {
            const size_t a = first + size_t(i), b = a + 1;
            for (int k = 0; k < 6; ++k) {
                const Vertex v[4] = {Lerp(m_back[a], m_front[a], k / 6.0), Lerp(m_back[b], m_front[b], k / 6.0),
                                     Lerp(m_back[b], m_front[b], (k + 1) / 6.0),
                                     Lerp(m_back[a], m_front[a], (k + 1) / 6.0)};
                Face f;
                f.depth = (v[0].z + v[1].z + v[2].z + v[3].z) / 4;
                f.shade = uint8_t(6 - k);
                for (int j = 0; j < 4; ++j)
                    f.corners[j] = Place(Project(v[j]));
                m_faces.push_back(f);
            }
        }
        first += size_t(kept);
    }
    m_nFaces = int(m_faces.size());
}

void CText3D::DrawFaces(Dc &dc)
{
    // Far faces go first so that nearer ones cover them; equal depths keep their build order.
    std::stable_sort(m_faces.begin(), m_faces.end(), [](const Face &a, const Face &b) { return a.depth > b.depth; });
    const COLORREF side = m_param.get<uint32_t>(art::SideColor);
    Brush brushes[7];
    for (int s = 1; s <= 6; ++s) {
        // Whole-number steps that cannot go below zero: 200 becomes 167 at shade 1 and 2 at shade
        // 6.
        auto shade = [s](int c) { return c - s * (c / 6); };
        brushes[s] = Brush::Solid(RGB(shade(GetRValue(side)), shade(GetGValue(side)), shade(GetBValue(side))));
    }
    const Pen oldPen = dc.SelectPen(Pen::Null());
    const Brush oldBrush = dc.GetBrush();
    int current = -1;
    for (const Face &f : m_faces) {
        if (f.shade != current) {
            current = f.shade;
            dc.SelectBrush(brushes[current]);
        }
        IntPoint pts[4];
        for (int j = 0; j < 4; ++j)
            pts[j] = RoundPointD(f.corners[j]);
        dc.Polygon(pts, 4);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// Takes the flat text size in w and h and replaces it with the size of the turned solid. The
// answer is the shift that brings the solid's top-left to (x, y), in the form Setup takes as
// offset3D. Without points it is zero, and w and h stay as they were. Mirroring is not counted.
CPointD CText3D::CalcBounds(const CPointD *points, const ARTTEXTPARAM &p, double &w, double &h, const int *counts,
                            int contours, double x, double y)
{
    Setup(p, x, y, w, h, nullptr, nullptr);
    BuildVertices(points, counts, contours, false);
    if (m_front.empty())
        return {};
    std::vector<CPointD> all;
    all.reserve(m_front.size() * 2);
    const CPointD c = m_rcText.CenterPoint();
    for (const auto *set : {&m_front, &m_back})
        for (const Vertex &v : *set) {
            const CPointD q = Project(v);
            all.push_back({q.x + c.x, q.y + c.y});
        }
    CRectD box;
    GetBoundingRectD(int(all.size()), all.data(), box);
    w = box.Width();
    h = box.Height();
    return {x - box.left, y - box.top};
}

// Needs Setup first. The caller's points and counts are overwritten with the projected front
// outline, which fits because vertices are only ever dropped.
bool CText3D::DrawSides(Dc &dc, CPointD *points, int *counts, int &contours, int &total)
{
    BuildVertices(points, counts, contours, false);
    BuildFaces();
    DrawFaces(dc);
    for (size_t i = 0; i < m_front.size(); ++i)
        points[i] = Place(Project(m_front[i]));
    for (int k = 0; k < contours; ++k)
        counts[k] = m_keptCounts[size_t(k)];
    total = int(m_front.size());
    return true;
}

bool CText3D::DrawPreview(Dc &dc, bool dragging, double scale)
{
    Font full, half;
    if (!CArtShared::CreateArtFont(scale, full, true, 0, m_param) ||
        !CArtShared::CreateArtFont(scale, half, false, 0, m_param))
        return false;
    ArtOutlineBuffer buf;
    const std::string_view text = m_param.TextBytes();
    double x = 0;
    std::vector<CPointD> contour;
    int index = 0;
    for (size_t pos = 0; pos < text.size() && index < kArtTextMaxChars && !buf.full; ++index) {
        int len = 0;
        const uint32_t code = ArtCharCode(text, pos, len);
        pos += size_t(len);
        const auto glyph = CachedGlyph(IsFullWidthArtChar(code) ? full : half, code);
        buf.BeginChar();
        for (const auto &c : glyph ? glyph->contours : std::vector<std::vector<CPointD>>{}) {
            contour.resize(c.size());
            // Font outlines have y up, so y is negated here.
            for (size_t i = 0; i < c.size(); ++i)
                contour[i] = {x + c[i].x, -c[i].y};
            if (!buf.AddContour(contour.data(), int(contour.size()), 512))
                break;
        }
        buf.EndChar();
        // Advances even when the character has no glyph, so spaces keep their width.
        x += m_param.Advance(index);
    }
    if (buf.total == 0)
        return true;
    BuildVertices(buf.points.data(), buf.counts, buf.contours, true);
    // While dragging, only a wire frame is drawn: front and back outlines and the lines joining
    // them, with no faces built or sorted.
    if (dragging) {
        CLbFDC fdc(&dc);
        LoadArtHairline(fdc, 1);
        size_t first = 0;
        for (int kept : m_keptCounts) {
            for (int i = 0; i < kept; ++i) {
                const size_t a = first + size_t(i);
                const CPointD f = Place(Project(m_front[a])), b = Place(Project(m_back[a]));
                fdc.DrawLine(f.x, f.y, b.x, b.y);
                if (i + 1 < kept) {
                    const CPointD f2 = Place(Project(m_front[a + 1])), b2 = Place(Project(m_back[a + 1]));
                    fdc.DrawLine(f.x, f.y, f2.x, f2.y);
                    fdc.DrawLine(b.x, b.y, b2.x, b2.y);
                }
            }
            first += size_t(kept);
        }
        return true;
    }
    BuildFaces();
    DrawFaces(dc);
    std::vector<CPointD> front(m_front.size());
    for (size_t i = 0; i < m_front.size(); ++i)
        front[i] = Place(Project(m_front[i]));
    CLbFDC fdc(&dc);
    PENPARAM pen;
    pen.nLineType = m_param.OutlineOn() ? 1 : 0;
    pen.dWidth = m_param.get<uint16_t>(art::OutlineWidth);
    pen.crColor = m_param.get<uint32_t>(art::OutlineColor);
    const FILLPARAM fill = ArtFillParam(m_param);
    SetFdcDrawParams(&pen, &fill, nullptr, &fdc, nullptr, 0);
    // Several contours go out in one call with their counts; a single one is drawn only if it has
    // at least two points.
    if (m_keptCounts.size() > 1)
        fdc.DrawPolyPolygon(front.data(), m_keptCounts.data(), int(m_keptCounts.size()), m_dAngle);
    else if (front.size() >= 2)
        fdc.DrawPolygon(int(front.size()), front.data(), m_dAngle);
    return true;
}
