/*
 * Makes a set of parts act as one by passing each operation down to the children and then
 * rebuilding the group's own frame from them. The group's two points are only a cached box:
 * moving, turning, scaling, loading or changing the child list ends in RecalcGeometry, which
 * measures the children through GetBoundPolygon. Scaling by handle or by factor meets in
 * ScaleChildren, which first asks ComputeChildScales what each child can take. The group owns its
 * children, and they point back to it as their parent group and hold no page of their own. A set
 * lock makes Scale, MoveHandle, Move and Rotate do nothing.
 */
#include "parts/LbGroupParts.h"

#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "parts/LbRectParts.h"
#include "parts/PartGeometry.h"

#include <algorithm>
#include <cmath>
#include <string>

VESK_IMPLEMENT_SERIAL(CLbGroupParts, CLbParts, CLbParts::kSchema)

namespace {
// How deep the group being read is nested; files are read on one thread.
thread_local int t_loadDepth = 0;

// Counts one level of nesting for the lifetime of a Serialize call. With a limit of 100, the
// hundredth nested group still loads and the next one throws.
struct DepthGuard {
    DepthGuard()
    {
        if (++t_loadDepth > CLbGroupParts::kMaxLoadDepth) {
            // A constructor that throws gets no destructor call, so the count is taken back here;
            // otherwise later loads on this thread would start too deep.
            --t_loadDepth;
            throw ArchiveException(ArchiveException::BadCount, "groups nested too deeply");
        }
    }
    ~DepthGuard() { --t_loadDepth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

// The factor that takes coordinate v, moved by d, about anchor a; 1 along a
// side without extent, which no factor can change.
double DragFactor(double a, double v, double d)
{
    double den = a - v;
    if (den == 0)
        return 1;
    // With the anchor at 10, the coordinate at 0 and a drag of -5, this is (10 + 5) / 10 = 1.5.
    // Dragging past the anchor gives a negative factor.
    double f = (a - (v + d)) / den;
    return std::isfinite(f) ? f : 1;
}

void UniteBoxes(CRectD &acc, bool &first, const CPointD c[4])
{
    CRectD box = BoxOf(4, c);
    // The first box replaces acc outright, so whatever acc held at the start never enters the
    // union.
    if (first) {
        acc = box;
        first = false;
        return;
    }
    acc.left = std::min(acc.left, box.left);
    acc.top = std::min(acc.top, box.top);
    acc.right = std::max(acc.right, box.right);
    acc.bottom = std::max(acc.bottom, box.bottom);
}
} // namespace

CLbGroupParts::CLbGroupParts() = default;

CLbGroupParts::~CLbGroupParts()
{
    DeleteChildren();
}

void CLbGroupParts::DeleteChildren()
{
    // The list is emptied before the first delete, so m_children never holds a pointer to a
    // deleted part.
    std::list<CLbParts *> children;
    children.swap(m_children);
    for (CLbParts *child : children)
        delete child;
}

// Ownership passes to the caller. The parts still have this group as their parent, so the caller
// must set parent and page anew.
std::list<CLbParts *> CLbGroupParts::TakeChildren()
{
    std::list<CLbParts *> children;
    children.swap(m_children);
    RecalcGeometry();
    return children;
}

void CLbGroupParts::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        WritePartList(ar, m_children);
        ar << int32_t(m_bLock);
        return;
    }
    // The schema is fetched before the children are read, because they load through the same
    // archive. It decides whether a lock value follows the list; without one, m_bLock keeps its
    // value.
    uint32_t schema = ar.GetObjectSchema();
    DepthGuard depth;
    ReadPartList(ar, m_children);
    if (schema >= 1) {
        int32_t lock = 0;
        ar >> lock;
        m_bLock = lock;
    }
    for (CLbParts *child : m_children) {
        child->SetParentGroup(this);
        child->SetPage(nullptr);
    }
    RecalcGeometry();
}

void CLbGroupParts::RemoveAllPoints()
{
    CLbParts::RemoveAllPoints();
    DeleteChildren();
}

// Tries the scale on a clone of each child that does not scale freely and measures how far its box
// really changes. Those children keep (sx, sy) and limit themselves again when scaled; the free
// ones get the measured factors, so they stay in step. The result is in the order of m_children.
std::vector<std::pair<double, double>> CLbGroupParts::ComputeChildScales(CLbEventDefine *host, double sx, double sy,
                                                                         CPointD centre)
{
    std::vector<std::pair<double, double>> factors(m_children.size(), {sx, sy});
    std::vector<double> rx, ry;
    bool measured = false;
    for (CLbParts *child : m_children) {
        if (child->ScalesFreely())
            continue;
        std::unique_ptr<CLbParts> copy(child->Clone());
        CPointD c[4];
        CRectD before = BoxOf(4, copy->GetBoundPolygon(c, 0));
        copy->Scale(host, sx, sy, centre);
        CRectD after = BoxOf(4, copy->GetBoundPolygon(c, 0));
        measured = true;
        // A side without extent has no ratio to give.
        if (before.Width() != 0)
            rx.push_back(after.Width() / before.Width());
        if (before.Height() != 0)
            ry.push_back(after.Height() / before.Height());
    }
    if (!measured)
        return factors;
    auto pick = [](double s, const std::vector<double> &ratios) {
        // A factor of 1 stays 1, even if a limited child would change on that side. Otherwise the
        // ratio furthest along in the asked direction wins: for sx = 2 and measured ratios 1.2 and
        // 1.5, free children get 1.5.
        if (ratios.empty() || s == 1)
            return s;
        return s > 1 ? *std::max_element(ratios.begin(), ratios.end())
                     : *std::min_element(ratios.begin(), ratios.end());
    };
    double f = pick(sx, rx), g = pick(sy, ry);
    size_t i = 0;
    for (CLbParts *child : m_children) {
        if (child->ScalesFreely())
            factors[i] = {f, g};
        ++i;
    }
    return factors;
}

void CLbGroupParts::ScaleChildren(double sx, double sy, CPointD centre)
{
    auto factors = ComputeChildScales(nullptr, sx, sy, centre);
    size_t i = 0;
    // Children take their factors as given: the group has already decided
    // whether a turned child keeps its proportions.
    for (CLbParts *child : m_children) {
        // The null host also keeps a nested group from evening out its two factors again in Scale.
        child->Scale(nullptr, factors[i].first, factors[i].second, centre);
        ++i;
    }
    RecalcGeometry();
}

void CLbGroupParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    // With a turned child inside, both sides take the smaller factor: (2, 1.5) becomes (1.5, 1.5).
    if (host && !IsFineSelect(host))
        sx = sy = std::min(sx, sy);
    ScaleChildren(sx, sy, centre);
}

bool CLbGroupParts::HandleDragFactors(int index, double dx, double dy, double &sx, double &sy, CPointD &anchor)
{
    if (index < 0 || index > 7 || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    // Handles map to corners of the bound box, each paired with the opposite corner as anchor.
    // Handle 3 moves corner 1 against corner 3 in x only: with these at x = 100 and 0, a dx of 50
    // gives sx = 1.5 and sy = 1.
    static constexpr int kMoving[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    static constexpr int kAnchor[8] = {2, 2, 3, 3, 0, 0, 1, 1};
    const CPointD &v = c[kMoving[index]];
    anchor = c[kAnchor[index]];
    sx = (index == 1 || index == 5) ? 1 : DragFactor(anchor.x, v.x, dx);
    sy = (index == 3 || index == 7) ? 1 : DragFactor(anchor.y, v.y, dy);
    return true;
}

void CLbGroupParts::MoveHandle(CLbEventDefine *, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    double sx, sy;
    CPointD anchor;
    if (HandleDragFactors(index, dx, dy, sx, sy, anchor))
        ScaleChildren(sx, sy, anchor);
}

int CLbGroupParts::Move(double dx, double dy)
{
    if (m_bLock)
        return 0;
    for (CLbParts *child : m_children)
        child->Move(dx, dy);
    RecalcGeometry();
    return 1;
}

void CLbGroupParts::Rotate(double degrees, const CPointD *pivot)
{
    if (m_bLock)
        return;
    // The centre is taken once, before any child turns, so the children swing about one common
    // point and not each about its own.
    CPointD c = pivot ? *pivot : PointsBox().CenterPoint();
    for (CLbParts *child : m_children)
        child->Rotate(degrees, &c);
    RecalcGeometry();
}

void CLbGroupParts::Flip(CLbEventDefine *, int) {}
void CLbGroupParts::AddPoint(CPointD) {}
void CLbGroupParts::RemoveLastPoint(int) {}

int CLbGroupParts::GetHandleCount(CLbEventDefine *host)
{
    return IsFineSelect(host) ? 8 : 4;
}

CPointD &CLbGroupParts::GetHandlePoint(CPointD &out, CLbEventDefine *host, int index)
{
    CPointD c[4];
    GetBoundPolygon(c, 0);
    out = CLbRectParts::HandleOnFrame(c, IsFineSelect(host), index);
    return out;
}

bool CLbGroupParts::IsRotated()
{
    return std::any_of(m_children.begin(), m_children.end(), [](CLbParts *c) { return c->IsRotated(); });
}

// True for an empty group; one child that does not scale freely, at any depth, makes it false.
bool CLbGroupParts::ScalesFreely()
{
    return std::all_of(m_children.begin(), m_children.end(), [](CLbParts *c) { return c->ScalesFreely(); });
}

void CLbGroupParts::Invalidate(CLbEventDefine *host, int)
{
    InvalidateOutline(host);
}

// One turned child, even inside a nested group, leaves the group with four handles instead of
// eight.
bool CLbGroupParts::IsFineSelect(CLbEventDefine *)
{
    return !IsRotated();
}

// Must run after any change to the children, since Rotate takes its default pivot from these
// points.
void CLbGroupParts::RecalcGeometry()
{
    CPointD c[4];
    CRectD box = BoxOf(4, GetBoundPolygon(c, 0));
    CPointD pts[2] = {{box.left, box.top}, {box.right, box.bottom}};
    ResizePoints(2, pts);
}

// Measured afresh from the children and not from the stored points, so it is right even before
// RecalcGeometry. The result is an upright box, also around turned children.
CPointD *CLbGroupParts::GetBoundPolygon(CPointD out[4], double margin)
{
    CRectD acc;
    bool first = true;
    for (CLbParts *child : m_children) {
        CPointD c[4];
        UniteBoxes(acc, first, child->GetBoundPolygon(c, margin));
    }
    BoxCorners(acc, out);
    return out;
}

int CLbGroupParts::GetOutlinePolygon(CPointD out[4], double margin)
{
    CRectD acc;
    bool first = true;
    for (CLbParts *child : m_children) {
        CPointD c[4];
        child->GetOutlinePolygon(c, margin);
        UniteBoxes(acc, first, c);
    }
    BoxCorners(acc, out);
    return 4;
}

CLbParts *CLbGroupParts::Clone(int extra)
{
    // The shared state (lock, flags, page, block effect) comes with the base
    // copy; the children are copied one by one.
    auto *copy = new CLbGroupParts;
    copy->m_bLock = m_bLock;
    copy->m_bNotPrint = m_bNotPrint;
    copy->m_wFlags = m_wFlags;
    copy->m_pPage = m_pPage;
    copy->m_blockEffect = m_blockEffect;
    for (CLbParts *child : m_children) {
        CLbParts *c = child->Clone(extra);
        c->SetParentGroup(copy);
        c->SetPage(nullptr);
        copy->m_children.push_back(c);
    }
    // The points are not copied above; they are worked out from the cloned children.
    copy->RecalcGeometry();
    return copy;
}

bool CLbGroupParts::GetProperty(unsigned id, void *out, int *extra)
{
    if ((id != PROP_FONT_NAMES && id != PROP_LATIN_FONT_NAMES) || !out)
        return false;
    // For both identifiers, out must point to a vector of strings. Names are added to what it
    // already holds, in order of first appearance and without duplicates.
    auto &names = *static_cast<std::vector<std::string> *>(out);
    for (CLbParts *child : m_children) {
        std::vector<std::string> childNames;
        child->GetProperty(id, &childNames, extra);
        for (const std::string &n : childNames)
            if (std::find(names.begin(), names.end(), n) == names.end())
                names.push_back(n);
    }
    return true;
}

bool CLbGroupParts::SetProperty(unsigned id, const void *in, int *extra)
{
    if (id != PROP_FONT_NAMES || extra)
        return false;
    for (CLbParts *child : m_children)
        child->SetProperty(id, in, extra);
    return true;
}

CLbParts *CLbGroupParts::GroupSelection(CLbPage *page)
{
    m_pPage = page;
    if (!page)
        return nullptr;
    // Works on a snapshot, because Unlink changes the page's list during the loop. The page keeps
    // its front-most part at the head, so the reverse walk with push_back puts the back-most child
    // first.
    std::vector<CLbParts *> backToFront(page->m_parts.rbegin(), page->m_parts.rend());
    CLbParts *result = nullptr;
    bool afterSelected = false;
    for (CLbParts *p : backToFront) {
        if (page->IsSelected(p)) {
            p->SetParentGroup(this);
            p->SetPage(nullptr);
            m_children.push_back(p);
            AppServices::Get().RemovePart(p, false);
            page->Deselect(p);
            page->Unlink(p);
            // Each selected part clears the candidate and the next unselected one becomes it. From
            // back to front A, B, C, D, E with B and D selected, C is noted, dropped at D, and E
            // is returned.
            result = nullptr;
            afterSelected = true;
        } else if (afterSelected) {
            result = p;
            afterSelected = false;
        }
    }
    RecalcGeometry();
    AppServices::Get().PurgeEmptyItems();
    return result;
}

void CLbGroupParts::AddParts(std::list<CLbParts *> &parts)
{
    for (CLbParts *p : parts) {
        p->SetParentGroup(this);
        p->SetPage(nullptr);
        // A list A, B, C ends up as C, B, A ahead of any earlier children. The caller's list is
        // then cleared, as the group now owns the parts.
        m_children.push_front(p);
    }
    parts.clear();
    RecalcGeometry();
    AppServices::Get().PurgeEmptyItems();
}
