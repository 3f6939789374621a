/*
 * Art text that is laid out by one of two engines: m_henkei when m_nGeometry is 1, m_typeAlign
 * otherwise. The part's m_param is the master copy of the text block, and the live engine works on
 * its own copy, which PushBlock refreshes. An edit runs from the text outwards: measure, apply to
 * the engine, then fit the frame to the engine's extent. A resize runs the other way: the frame is
 * moved, the engine is scaled to it, and the frame then takes the size the engine really reached.
 * The stock parameter class at the end compares serialized engine states to tell whether a cached
 * rendering still fits.
 */
#include "textparts/LbArtTextParts.h"
#include "foundation/Geometry.h"

#include "parts/FontReplace.h"
#include "platform/Dc.h"
#include "textengine/Text3D.h"
#include "textparts/LbTextParts.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <numbers>

VESK_IMPLEMENT_SERIAL(CLbArtTextParts, CLbRectParts, CLbParts::kSchema)

namespace {

using geom::kPi;

// Takes degrees, as m_dAngle holds them, and changes p in place.
void TurnPoint(double degrees, const CPointD &c, CPointD &p)
{
    RotatePoint(degrees * kPi / 180, c.x, c.y, p);
}

} // namespace

CLbArtTextParts::CLbArtTextParts() = default;

CLbArtTextParts::CLbArtTextParts(const CLbArtTextParts &o)
    : CLbRectParts(o), m_nGeometry(o.m_nGeometry), m_dScale(o.m_dScale), m_wOutlineOnly(o.m_wOutlineOnly),
      m_nWizardRole(o.m_nWizardRole), m_param(o.m_param), m_nDragFlags(o.m_nDragFlags)
{
    // The live engine's geometry is copied; the idle one starts afresh.
    if (m_nGeometry == 1)
        m_henkei.CopyShapeFrom(o.m_henkei);
    else
        m_typeAlign.CopyShapeFrom(o.m_typeAlign);
    PushBlock();
}

CLbArtTextParts::~CLbArtTextParts() = default;

// Copies the block only and lays nothing out. The idle engine keeps whatever block it had.
void CLbArtTextParts::PushBlock()
{
    if (m_nGeometry == 1)
        m_henkei.m_param = m_param;
    else
        m_typeAlign.m_param = m_param;
}

void CLbArtTextParts::CreateFromParam(const ARTTEXTPARAM &p, double scale, CPointD topLeft)
{
    m_param = p;
    m_dScale = scale;
    // Any geometry value other than 1 falls back to the path engine.
    m_nGeometry = p.Geometry() == 1 ? 1 : 0;
    ApplyAttributes(false);
    // A one-unit placeholder: FitToContent moves the second point once the engine, laid out just
    // above, can tell its extent.
    const CPointD pts[2] = {topLeft, {topLeft.x + 1, topLeft.y + 1}};
    ResizePoints(2, pts);
    FitToContent(nullptr, nullptr);
}

// --- Archive --------------------------------------------------------------------------

void CLbArtTextParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        // The block is written as part of the engine's record and taken back from there on
        // loading, so the engine must hold the current one first.
        PushBlock();
        ar << m_nGeometry << m_dScale << m_nWizardRole;
        if (m_nGeometry == 1)
            m_henkei.Serialize(ar);
        else
            m_typeAlign.Serialize(ar);
        ar << m_wOutlineOnly;
        return;
    }
    // The flag bit is stripped so that the comparisons below see the plain schema number.
    const uint32_t schema = FetchSchema(ar) & ~VERSIONABLE_SCHEMA;
    ar >> m_nGeometry;
    ReadArtCoord(ar, m_dScale, kArtMaxScale);
    // Fields that older schemas lack get their default before the test. A schema 4 record, for
    // example, has this one but not the outline flag further down.
    m_nWizardRole = 0;
    if (schema >= 2)
        ar >> m_nWizardRole;
    if (m_nGeometry == 1) {
        m_henkei.Serialize(ar);
        m_param = m_henkei.m_param;
    } else {
        m_typeAlign.Serialize(ar);
        m_param = m_typeAlign.m_param;
    }
    m_wOutlineOnly = 0;
    if (schema >= 5)
        ar >> m_wOutlineOnly;
    // The angle isn't read here but comes with the base class's data. A value that is not finite
    // would spoil every rotation that uses it, so loading stops.
    if (!std::isfinite(m_dAngle))
        throw ArchiveException(ArchiveException::BadValue, "art text angle is not a number");
}

// --- Text and attributes ------------------------------------------------------------------

bool CLbArtTextParts::SetText(const std::string *text)
{
    // Null keeps the present text and only measures again, which is how Update and RecalcLayout
    // use this method.
    if (text)
        m_param.SetText(*text);
    // On failure m_param already holds the new text, but the engine keeps its previous block.
    if (!CArtShared::MeasureText(m_param, m_dScale))
        return false;
    PushBlock();
    return true;
}

std::string CLbArtTextParts::GetText() const
{
    return std::string(m_param.TextBytes());
}

// With keep, the shape the user has given the text survives and only the block changes; without
// it, the engine starts afresh from the block and the part's scale.
void CLbArtTextParts::ApplyAttributes(bool keep)
{
    if (m_nGeometry == 1) {
        if (keep)
            m_henkei.ChangeParams(m_param);
        else
            m_henkei.SetParams(m_param, m_dScale);
        return;
    }
    if (keep) {
        // Has to be compared before the assignment below overwrites the old kind. The path is
        // rebuilt only for a new shape kind, so other edits leave a resized path alone.
        const bool changed = m_typeAlign.m_param.ShapeKind() != m_param.ShapeKind();
        m_typeAlign.m_param = m_param;
        if (changed)
            m_typeAlign.SetPathForShape();
        m_typeAlign.Layout();
        return;
    }
    m_typeAlign.m_dScale = m_dScale;
    // The order matters: the old path goes first, the block must be in place before
    // SetPathForShape sizes a path from it, and Layout needs that path to place the characters.
    m_typeAlign.ResetPath();
    m_typeAlign.m_param = m_param;
    m_typeAlign.SetPathForShape();
    m_typeAlign.Layout();
}

// Drops any reshaping, since the engine is set up anew, and leaves the frame's points untouched.
void CLbArtTextParts::RecalcLayout()
{
    SetText(nullptr);
    ApplyAttributes(false);
}

// Only as fresh as the engine's last layout or scaling, so callers run one of these first.
CPointD CLbArtTextParts::EngineExtent() const
{
    return m_nGeometry == 1 ? m_henkei.m_frameSize : m_typeAlign.m_frameSize;
}

void CLbArtTextParts::FitRectToText()
{
    if (m_nPoints < 2)
        return;
    // Keeps the top left corner of the present box and lets the other corner follow the engine.
    const CRectD b = PointsBox();
    const CPointD e = EngineExtent();
    const CPointD pts[2] = {{b.left, b.top}, {b.left + e.x, b.top + e.y}};
    ResizePoints(2, pts);
    RecalcGeometry();
}

void CLbArtTextParts::FitToContent(double *, Dc *)
{
    if (m_nPoints < 2)
        return;
    const CPointD e = EngineExtent();
    // Counts on the first point being the top left one; unlike FitRectToText it doesn't look at
    // the box.
    m_pPoints[1] = {m_pPoints[0].x + e.x, m_pPoints[0].y + e.y};
    RecalcGeometry();
}

void CLbArtTextParts::MakeSquare()
{
    if (m_bLock || m_nPoints < 2)
        return;
    // A turned frame pivots on its centre, so a change of size moves its outer box even though the
    // first point stays. The box is therefore taken before and after, and the points are shifted
    // by the difference: a left edge that went from 10 to 4 is moved 6 back to the right.
    CPointD before[4];
    GetBoundPolygon(before, 0);
    CRectD was;
    GetBoundingRectD(4, before, was);
    ApplyAttributes(false);
    FitToContent(nullptr, nullptr);
    CPointD after[4];
    GetBoundPolygon(after, 0);
    CRectD now;
    GetBoundingRectD(4, after, now);
    const double dx = was.left - now.left, dy = was.top - now.top;
    for (uint32_t i = 0; i < m_nPoints; ++i) {
        m_pPoints[i].x += dx;
        m_pPoints[i].y += dy;
    }
    RecalcGeometry();
}

void CLbArtTextParts::Flip(CLbEventDefine *, int horizontal)
{
    if (m_bLock)
        return;
    if (horizontal)
        ToggleFlipHorizontal();
    else
        ToggleFlipVertical();
}

CLbParts *CLbArtTextParts::Clone(int)
{
    // The caller owns the copy.
    return new CLbArtTextParts(*this);
}

void CLbArtTextParts::Update()
{
    // Each step feeds the next: the layout needs the measured sizes, and the frame needs the
    // laid-out extent.
    SetText(nullptr);
    ApplyAttributes(true);
    FitRectToText();
}

int CLbArtTextParts::GetFontNames(int kind, AttrQuery &out) const
{
    // Returns 1 for a kind it answers and 0 for others. Faces are appended, so the caller can
    // gather them from several parts.
    switch (kind) {
    case 1:
        out.faces.push_back(m_param.Face(true));
        return 1;
    case 2:
        out.size = m_param.Size();
        return 1;
    case 3: {
        const uint16_t f = m_param.Style(true), h = m_param.Style(false);
        // Entries 0 and 1 are for full-width text, 4 and 5 for half-width. They hold the masked
        // bits, so a set second entry is 2, not 1: test for non-zero.
        const int s[6] = {f & 1, f & 2, 0, 0, h & 1, h & 2};
        std::copy(s, s + 6, out.styles);
        if (m_param.Face(true) == m_param.Face(false))
            out.extra = 1;
        return 1;
    }
    case 4:
        out.color = m_param.get<uint32_t>(art::FillColor);
        return 1;
    case 15:
        out.faces.push_back(m_param.Face(false));
        return 1;
    default:
        return 0;
    }
}

int CLbArtTextParts::ReplaceFontName(int kind, const std::vector<std::pair<std::string, std::string>> &pairs)
{
    if (kind != 1 && kind != 15)
        return 0;
    // The first matching pair wins and each face is looked up once, so pairs don't chain: with A
    // to B and B to C, A ends as B.
    auto lookup = [&](const std::string &face) {
        for (const auto &[from, to] : pairs)
            if (from == face)
                return to;
        return face;
    };
    const std::string full = m_param.Face(true), half = m_param.Face(false);
    const std::string newFull = lookup(full), newHalf = lookup(half);
    // Path text with nothing to replace skips the measuring. The other engine goes on even when
    // both faces stay the same.
    if (m_nGeometry == 0 && newFull == full && newHalf == half)
        return 1;
    m_param.SetFace(true, newFull);
    m_param.SetFace(false, newHalf);
    CArtShared::MeasureText(m_param, m_dScale);
    // Only the block is refreshed here. The layout and the frame keep their sizes until a later
    // call such as Update.
    PushBlock();
    return 1;
}

bool CLbArtTextParts::GetProperty(unsigned id, void *out, int *)
{
    if ((id != 1 && id != 15) || !out)
        return false;
    // The caller must pass a vector of strings, as the untyped pointer can't be checked. A face
    // already in the list isn't added again.
    auto &faces = *static_cast<std::vector<std::string> *>(out);
    const std::string face = m_param.Face(id == 1);
    if (std::find(faces.begin(), faces.end(), face) == faces.end())
        faces.push_back(face);
    return true;
}

bool CLbArtTextParts::SetProperty(unsigned id, const void *in, int *)
{
    if ((id != 1 && id != 15) || !in)
        return false;
    std::vector<std::pair<std::string, std::string>> pairs;
    // The pointer must be to a FontReplacements list. The result is true for both ids even when no
    // face matched.
    for (const FONTREPLACE &r : *static_cast<const FontReplacements *>(in))
        pairs.emplace_back(r.face, r.replacement);
    return ReplaceFontName(int(id), pairs) != 0;
}

int CLbArtTextParts::SetAttribute(int kind, const AttrValue &v, const int mask[6])
{
    switch (kind) {
    case 1: {
        if (v.face == m_param.Face(true))
            return 1;
        // Must be read before SetFace. While both faces are equal they are treated as one font, so
        // the half-width face and style follow the full-width ones.
        const bool same = m_param.Face(true) == m_param.Face(false);
        m_param.SetFace(true, v.face);
        if (same) {
            m_param.SetFace(false, v.face);
            m_param.set<uint16_t>(art::StyleHalf, m_param.Style(true));
        }
        Update();
        return 1;
    }
    case 2:
        if (v.size != m_param.Size()) {
            m_param.set<uint16_t>(art::Size, v.size);
            Update();
        }
        return 1;
    case 3: {
        const bool same = m_param.Face(true) == m_param.Face(false);
        // Changes one style bit of the word at the given offset, and only if the mask names the
        // entry; a null mask changes nothing. With bit 2, a word of 1 becomes 3 when set and stays
        // 1 when cleared.
        auto apply = [&](size_t at, int entry, uint16_t bit) {
            if (!mask || !mask[entry])
                return;
            uint16_t w = m_param.get<uint16_t>(at);
            w = v.styles[entry] ? uint16_t(w | bit) : uint16_t(w & ~bit);
            m_param.set<uint16_t>(at, w);
        };
        for (int e = 0; e < 2; ++e) {
            apply(art::StyleFull, e, uint16_t(1 << e));
            if (same)
                apply(art::StyleHalf, e, uint16_t(1 << e));
        }
        // Entries 4 and 5 come after the loop, so an explicit half-width setting overrides the one
        // copied from full-width.
        apply(art::StyleHalf, 4, 1);
        apply(art::StyleHalf, 5, 2);
        Update();
        return 1;
    }
    case 4:
        if (v.color != m_param.get<uint32_t>(art::FillColor)) {
            m_param.set<uint32_t>(art::FillColor, v.color);
            // A colour doesn't affect the measured sizes, so the engine needs the new block but no
            // new layout.
            PushBlock();
        }
        return 1;
    case 15:
        if (v.face != m_param.Face(false)) {
            m_param.SetFace(false, v.face);
            Update();
        }
        return 1;
    case 16:
        if (m_param.Face(true) != m_param.Face(false)) {
            // Makes both faces equal. The full-width face wins unless it is empty; the half-width
            // style becomes the full-width one in either case.
            if (m_param.Face(true).empty())
                m_param.SetFace(true, m_param.Face(false));
            else
                m_param.SetFace(false, m_param.Face(true));
            m_param.set<uint16_t>(art::StyleHalf, m_param.Style(true));
            Update();
        }
        return 1;
    default:
        return 0;
    }
}

// --- Resizing ---------------------------------------------------------------------------

CPointD CLbArtTextParts::MinimumExtent() const
{
    if (m_nGeometry == 1) {
        if (!m_param.Is3D())
            return {50, 50};
        // A closed 50 by 50 square stands in for the text, so that the 3D settings can extend the
        // minimum beyond it.
        const CPointD box[5] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}};
        const int counts[1] = {5};
        CText3D t3;
        double w = 50, h = 50;
        t3.CalcBounds(box, m_param, w, h, counts, 1, 0, 0);
        return {w, h};
    }
    // CalcDefaultSize takes the block by reference, so it gets a copy and m_param stays as it is.
    ARTTEXTPARAM copy = m_param;
    double w = 0, h = 0;
    // During a uniform drag the text is measured at character size 10 first, so the limit depends
    // on the drag flags. They must be set before this method is called.
    m_typeAlign.CalcDefaultSize(true, copy, w, h, (m_nDragFlags & DRAG_UNIFORM) != 0);
    return {w, h};
}

void CLbArtTextParts::ScaleFrameTo(CPointD extent, CPointD centre)
{
    const CRectD f = PointsBox();
    // A frame without width or height keeps its size on that axis instead of dividing by zero.
    // Otherwise a width of 200 with an extent of 150 gives 0.75, and points at 0 and 200 around a
    // centre of 100 go to 25 and 175.
    const double fx = f.Width() != 0 ? extent.x / f.Width() : 1, fy = f.Height() != 0 ? extent.y / f.Height() : 1;
    for (uint32_t i = 0; i < m_nPoints; ++i) {
        m_pPoints[i].x = centre.x + (m_pPoints[i].x - centre.x) * fx;
        m_pPoints[i].y = centre.y + (m_pPoints[i].y - centre.y) * fy;
    }
    RecalcGeometry();
}

// Call it once the points are at their new place, because the present box is the size the path
// aims for. The factors lose their sign, as a mirrored drag still needs positive sizes.
void CLbArtTextParts::RefitEngine(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    const CRectD f = PointsBox();
    if (m_nGeometry == 1) {
        m_henkei.ScaleEnvelope(std::fabs(sx), std::fabs(sy));
    } else {
        const bool scaleFont = m_dAngle != 0 || m_nDragFlags == DRAG_UNIFORM;
        m_typeAlign.m_param = m_param;
        m_typeAlign.ScaleShape(scaleFont, host != nullptr, std::fabs(sx), std::fabs(sy), f.Width(), f.Height());
        // The engine has changed the character size in its own block, so the part takes that block
        // back; otherwise the next PushBlock would undo it.
        if (scaleFont)
            m_param = m_typeAlign.m_param;
    }
    // The engine may not reach the requested size exactly, so the frame is fitted to what it did
    // reach.
    ScaleFrameTo(EngineExtent(), centre);
}

void CLbArtTextParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock || m_nPoints < 2 || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    // Work in the unturned frame: the centre turned back about the frame's.
    const CPointD fc = PointsBox().CenterPoint();
    TurnPoint(-m_dAngle, fc, centre);
    if (!host || host->IsFineSelect(this)) {
        // Factors less than 0.01 apart count as equal, such as 1.200 and 1.205, and the drag
        // becomes uniform.
        if (std::fabs(std::fabs(sx) - std::fabs(sy)) >= 0.01) {
            m_nDragFlags = DRAG_FREE;
        } else {
            sy = sx;
            m_nDragFlags = DRAG_UNIFORM;
        }
        const CRectD f = PointsBox();
        // Comes after the flags are set, since the limit depends on them.
        const CPointD min = MinimumExtent();
        // Limits the size but keeps the sign: with a width of 200 and a minimum of 50 the smallest
        // factor is 0.25, so -0.1 becomes -0.25.
        if (f.Width() > 0)
            sx = std::copysign(std::max(std::fabs(sx), min.x / f.Width()), sx);
        if (f.Height() > 0)
            sy = std::copysign(std::max(std::fabs(sy), min.y / f.Height()), sy);
    } else {
        // When the host isn't editing this part alone, both axes take the smaller factor, and no
        // minimum is applied.
        sx = sy = std::min(sx, sy);
    }
    for (uint32_t i = 0; i < m_nPoints; ++i) {
        m_pPoints[i].x = centre.x + (m_pPoints[i].x - centre.x) * sx;
        m_pPoints[i].y = centre.y + (m_pPoints[i].y - centre.y) * sy;
    }
    const CRectD f = PointsBox();
    // A negative factor swaps the corners, so the points are written anew from the edges of the
    // box.
    const CPointD pts[2] = {{f.left, f.top}, {f.right, f.bottom}};
    ResizePoints(2, pts);
    RecalcGeometry();
    RefitEngine(host, sx, sy, centre);
}

void CLbArtTextParts::MoveHandle(CLbEventDefine *host, int index, double dx, double dy)
{
    if (m_bLock || m_nPoints < 2)
        return;
    // Starting at 1 leaves an axis unscaled if the drag doesn't set its factor.
    double sx = 1, sy = 1;
    ComputeHandleDragRect(sx, sy, dx, dy, index, this);
    RefitEngine(host, sx, sy, PointsBox().CenterPoint());
}

void CLbArtTextParts::DragHandleContent(CLbEventDefine *host, int dragFlags, int &handle, CPointD &offset, int,
                                        int, int, int)
{
    // Only while points are edited.
    if (!host || !host->IsFineSelect(this) || m_nPoints < 2)
        return;
    // Kept in the part because MinimumExtent and the later RefitEngine read it.
    m_nDragFlags = dragFlags;
    // Into the frame the handle drag works in (the way MoveHandle takes
    // it): one flip mirrors the handle, each flip its axis of the offset,
    // and the offset is turned back by the angle.
    const int flips = m_wFlip & (FLIP_HORIZONTAL | FLIP_VERTICAL);
    // Corner 0 becomes 6, and 3 stays 3. Handle 7 is left out because 6 - 7 would give -1; with
    // both flips set the number doesn't change.
    if ((flips == FLIP_HORIZONTAL || flips == FLIP_VERTICAL) && handle >= 0 && handle <= 6)
        handle = 6 - handle;
    CPointD d((flips & FLIP_HORIZONTAL) ? -offset.x : offset.x, (flips & FLIP_VERTICAL) ? -offset.y : offset.y);
    // The offset is a displacement, not a position, so it turns about the origin.
    TurnPoint(-m_dAngle, CPointD(0, 0), d);
    const CRectD frame = PointsBox();
    CRectD r = frame;
    // Handles run clockwise from the top left corner: 0 to 2 along the top, 3 on the right, 4 to 6
    // along the bottom from right to left, and 7 on the left.
    const bool left = handle == 0 || handle == 6 || handle == 7, right = handle >= 2 && handle <= 4;
    const bool top = handle >= 0 && handle <= 2, bottom = handle >= 4 && handle <= 6;
    if (left)
        r.left += d.x;
    if (right)
        r.right += d.x;
    if (top)
        r.top += d.y;
    if (bottom)
        r.bottom += d.y;
    // The limit acts on the rectangle and so shortens the offset. With edges at 0 and 60 and a
    // minimum of 50, dragging the left edge by 30 puts it back to 10, and an offset of 10 is
    // returned.
    KeepMinimumExtent(handle, r);
    // The moved edges give the offset back, out of that frame again.
    CPointD back(left ? r.left - frame.left : right ? r.right - frame.right : d.x,
                 top ? r.top - frame.top : bottom ? r.bottom - frame.bottom : d.y);
    TurnPoint(m_dAngle, CPointD(0, 0), back);
    offset = CPointD((flips & FLIP_HORIZONTAL) ? -back.x : back.x, (flips & FLIP_VERTICAL) ? -back.y : back.y);
}

// Moves only the edge the handle drags; the opposite one stays put. Sizes are compared without
// sign, so a drag well past the opposite edge is allowed, while a width of -20 is reset to the
// positive minimum.
void CLbArtTextParts::KeepMinimumExtent(int handle, CRectD &r) const
{
    const CPointD min = MinimumExtent();
    if (std::fabs(r.Width()) < min.x) {
        if (handle == 0 || handle == 6 || handle == 7)
            r.left = r.right - min.x;
        else if (handle >= 2 && handle <= 4)
            r.right = r.left + min.x;
    }
    if (std::fabs(r.Height()) < min.y) {
        if (handle >= 0 && handle <= 2)
            r.top = r.bottom - min.y;
        else if (handle >= 4 && handle <= 6)
            r.bottom = r.top + min.y;
    }
}

// --- Drawing ----------------------------------------------------------------------------

void CLbArtTextParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc || m_nPoints < 2)
        return;
    DrawGhostOutline(dc, options);
    const CRectD box = PointsBox();
    const CPointD centre = box.CenterPoint();
    // A copy, so the outline look never reaches the part's own settings.
    ARTTEXTPARAM look = m_param;
    const bool output = dc->IsPrinting() || (options && options->m_bNoFrames);
    bool asOutline = false;
    if (output) {
        const bool noCache = options && options->m_bNoRenderCache;
        // In output each part is drawn in just one of two passes: outline-only text when the
        // render cache is off, other text when it is on. Leaving here is harmless to the engine,
        // which hasn't been given the look yet.
        if (noCache != (m_wOutlineOnly != 0))
            return;
        asOutline = noCache;
    } else {
        asOutline = m_wOutlineOnly != 0;
    }
    if (asOutline) {
        look.set<uint32_t>(art::On3D, 0);
        look.set<uint16_t>(art::OutlineOn, 1);
        look.set<uint16_t>(art::OutlineWidth, 0);
        look.set<uint16_t>(art::FillKind, 0);
        // The cutter gets black lines; the screen shows the cut outline in
        // the host's outline colour, as the sheet's preview does.
        const COLORREF screen = options ? options->m_crCutLine : CLbTextParts::kOutlineOnlyColor;
        look.set<uint32_t>(art::OutlineColor, output ? RGB(0, 0, 0) : screen);
    }
    if (m_nGeometry == 1) {
        m_henkei.m_param = look;
        m_henkei.Draw(0, *dc, m_wFlip, centre, box.left, box.top, m_dAngle);
    } else {
        m_typeAlign.m_param = look;
        m_typeAlign.Draw(&centre, *dc, m_wFlip, 0, box.left, box.top, m_dAngle);
    }
    // Gives the engine the real block again. Snapshot serializes the engine without a PushBlock,
    // so a look left behind would end up in the cache key.
    PushBlock();
}

CStockParamParts *CLbArtTextParts::CreateStockParam()
{
    return new CStockParamArtTextParts;
}

// --- Render-cache key -------------------------------------------------------------------

QByteArray CStockParamArtTextParts::Snapshot(CLbArtTextParts &part)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the archive's life before the bytes are returned.
        Archive ar(&buffer, Archive::Store);
        ar << part.m_nGeometry << part.m_wOutlineOnly;
        // Both engines are written, so a change in the idle one alters the key too.
        part.m_typeAlign.Serialize(ar);
        part.m_henkei.Serialize(ar);
        ar.Flush();
    }
    return bytes;
}

bool CStockParamArtTextParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    // The part must be a CLbArtTextParts, as the cast doesn't check it.
    engines = Snapshot(*static_cast<CLbArtTextParts *>(part));
    return true;
}

bool CStockParamArtTextParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    // The snapshot is built only if the base class finds no difference. It is compared byte by
    // byte, so any change in the written state counts.
    return CStockParamRectParts::IsSame(part, deviceSize) &&
           engines == Snapshot(*static_cast<CLbArtTextParts *>(part));
}
