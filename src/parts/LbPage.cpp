/*
 * Keeps one page's parts in a single front-to-back list, with a second list of pointers into it
 * for the selection. The page owns its parts and its background and deletes them; the selection
 * and the in-place edit pointer only borrow. Parts get their page pointer on entering, and removal
 * takes a part out of the selection before it is deleted, so neither list keeps a dead pointer.
 * Selection changes made through Select and Deselect refresh the block effect dialog. Serialize
 * writes the part list, a background flag and the background, and reads them back in that order.
 */
#include "parts/LbPage.h"

#include "parts/AppServices.h"
#include "parts/LbGroupParts.h"
#include "parts/LbParts.h"
#include "platform/Archive.h"

#include <algorithm>

std::function<CLbParts *()> CLbPage::s_createBackground = []() -> CLbParts * {
    const RuntimeClass *cls = RuntimeClass::find("CLbBackGround");
    // The derivation check is what makes the static_cast below valid, since the class is found
    // only by name at run time.
    if (!cls || !cls->create || !cls->isDerivedFrom(RUNTIME_CLASS(CLbParts)))
        return nullptr;
    return static_cast<CLbParts *>(cls->create());
};

CLbPage::CLbPage(ArchiveDocument *document) : m_pDocument(document)
{
    RemoveAll();
}

CLbPage::~CLbPage()
{
    RemoveAll();
}

bool CLbPage::AddPart(CLbParts *part)
{
    return InsertPart(part, nullptr);
}

bool CLbPage::InsertPart(CLbParts *part, CLbParts *inFront)
{
    // A part listed twice would be deleted twice by RemoveAll, hence the search before every
    // insertion.
    if (!part || std::find(m_parts.begin(), m_parts.end(), part) != m_parts.end())
        return false;
    part->SetPage(this);
    // The head is front-most, so "directly behind" means after in the list: with A, B, C and
    // inFront A, the result is A, part, B, C.
    auto it = inFront ? std::find(m_parts.begin(), m_parts.end(), inFront) : m_parts.end();
    if (it == m_parts.end())
        m_parts.push_front(part);
    else
        m_parts.insert(std::next(it), part);
    return true;
}

void CLbPage::AddNewParts(std::list<CLbParts *> &frontToBack, bool select)
{
    // New parts cannot be on the page yet: no search per part, so a paste
    // of many parts stays linear.
    for (CLbParts *p : frontToBack)
        p->SetPage(this);
    // The visible parts are gathered before the splice into m_parts, which leaves frontToBack
    // empty.
    if (select) {
        std::list<CLbParts *> chosen;
        for (CLbParts *p : frontToBack)
            if (p->IsVisible())
                chosen.push_back(p);
        m_selection.splice(m_selection.begin(), chosen);
    }
    m_parts.splice(m_parts.begin(), frontToBack);
    if (select)
        AppServices::Get().RefreshBlockEffectDlg();
}

// Ownership passes to the caller, who must also deselect the part if it is selected; its page
// pointer is left as it was.
void CLbPage::Unlink(CLbParts *part)
{
    auto it = std::find(m_parts.begin(), m_parts.end(), part);
    if (it != m_parts.end())
        m_parts.erase(it);
}

bool CLbPage::RemovePart(CLbParts *part, bool deletePart)
{
    auto it = std::find(m_parts.begin(), m_parts.end(), part);
    if (!part || it == m_parts.end())
        return false;
    // Deselecting comes first, while the part still exists. With deletePart false the caller owns
    // the part afterwards.
    Deselect(part);
    m_parts.erase(it);
    if (m_pInPlaceEditPart == part)
        m_pInPlaceEditPart = nullptr;
    if (deletePart)
        delete part;
    return true;
}

bool CLbPage::SetPartOrder(const std::vector<CLbParts *> &frontToBack)
{
    if (frontToBack.size() != m_parts.size())
        return false;
    std::vector<CLbParts *> had(m_parts.begin(), m_parts.end());
    std::vector<CLbParts *> wanted(frontToBack);
    // Sorted copies compare the two lists regardless of order. For a page of A, B, C, the list C,
    // A, B passes, while C, A, A has the right size but fails.
    std::sort(had.begin(), had.end());
    std::sort(wanted.begin(), wanted.end());
    if (had != wanted || std::adjacent_find(wanted.begin(), wanted.end()) != wanted.end())
        return false;
    m_parts.assign(frontToBack.begin(), frontToBack.end());
    return true;
}

bool CLbPage::RemoveAll()
{
    bool any = m_pBackGround != nullptr;
    delete m_pBackGround;
    m_pBackGround = nullptr;
    m_bBackGround = 0;
    if (!m_parts.empty()) {
        any = true;
        if (!m_selection.empty())
            Deselect(nullptr);
        std::list<CLbParts *> parts;
        // The list is emptied before the first delete, so code reached from a part's destructor
        // finds no half-deleted parts on the page.
        parts.swap(m_parts);
        for (CLbParts *p : parts)
            delete p;
    }
    m_pInPlaceEditPart = nullptr;
    return any;
}

void CLbPage::SetBackground(CLbParts *background)
{
    // Setting the same object again must stop here, or the delete below would destroy the
    // background about to be stored.
    if (background == m_pBackGround)
        return;
    delete m_pBackGround;
    m_pBackGround = background;
    m_bBackGround = background ? 1 : 0;
    if (background)
        background->SetPage(this);
}

void CLbPage::FreeRenderCaches()
{
    for (CLbParts *p : m_parts)
        p->FreeRenderCache();
}

CLbParts *CLbPage::PartFromPoint(double x, double y, CLbEventDefine *host)
{
    // The walk starts at the front, so the first hit is the top-most one; a hidden part that is
    // hit lets the search go on to those behind it.
    for (CLbParts *p : m_parts)
        if (p->HitTest(x, y, host) && p->IsVisible())
            return p;
    return nullptr;
}

CLbParts *CLbPage::HitTestSelectionHandles(double x, double y, int &index, CLbEventDefine *host, int extra)
{
    // Where handles overlap, the most recently selected part wins, whatever the stacking order.
    for (CLbParts *p : m_selection)
        if (p->HitTestHandle(x, y, index, host, extra))
            return p;
    return nullptr;
}

CLbParts *CLbPage::HitTestSelectionInner(CPointD point, int *outValues, CLbEventDefine *host)
{
    for (CLbParts *p : m_selection)
        if (p->HitTestInner(point, outValues, host))
            return p;
    return nullptr;
}

bool CLbPage::IsSelected(CLbParts *part) const
{
    return std::find(m_selection.begin(), m_selection.end(), part) != m_selection.end();
}

// Returns true only if the selection changed. A hidden part cannot be selected, but one already
// selected can still be toggled off.
bool CLbPage::Select(CLbParts *part, int toggle)
{
    if (!part)
        return false;
    auto it = std::find(m_selection.begin(), m_selection.end(), part);
    if (it != m_selection.end()) {
        if (!toggle)
            return false;
        m_selection.erase(it);
    } else {
        if (!part->IsVisible())
            return false;
        m_selection.push_front(part);
    }
    AppServices::Get().RefreshBlockEffectDlg();
    return true;
}

bool CLbPage::Deselect(CLbParts *part)
{
    if (part) {
        auto it = std::find(m_selection.begin(), m_selection.end(), part);
        if (it == m_selection.end())
            return false;
        m_selection.erase(it);
    } else {
        if (m_selection.empty())
            return false;
        m_selection.clear();
    }
    AppServices::Get().RefreshBlockEffectDlg();
    return true;
}

std::vector<CLbParts *> CLbPage::SelectInRect(const CRectD &rect, CLbEventDefine *host, int whole)
{
    std::vector<CLbParts *> changed;
    for (CLbParts *p : m_parts) {
        // The rectangle replaces the selection instead of adding to it. With A and B selected and
        // a rectangle over visible B and C, A is deselected, C is selected and B stays, so A and C
        // are returned.
        bool change = p->IsInRect(rect, host, whole) ? Select(p, 0) : Deselect(p);
        if (change) {
            AppServices::Get().AddPartToObjectList(p);
            changed.push_back(p);
        }
    }
    return changed;
}

CRectD &CLbPage::GetSelectionBounds(CRectD &out)
{
    out = CRectD();
    // The first box is copied, not merged: merging a box spanning 10 to 20 with a rectangle at
    // zero would stretch it to 0 to 20.
    bool first = true;
    for (CLbParts *p : m_selection) {
        CPointD c[4];
        p->GetBoundPolygon(c, 0);
        CRectD box;
        GetBoundingRectD(4, c, box);
        if (first) {
            out = box;
            first = false;
        } else {
            out.left = std::min(out.left, box.left);
            out.top = std::min(out.top, box.top);
            out.right = std::max(out.right, box.right);
            out.bottom = std::max(out.bottom, box.bottom);
        }
    }
    return out;
}

bool CLbPage::RelayoutSelectedText(Dc *dc, unsigned id, const void *data, int *extra, CLbEventDefine *host)
{
    bool any = false;
    // A property change may delete nothing, but copy the list: a kind's
    // re-layout may change the selection through the host.
    std::vector<CLbParts *> selected(m_selection.begin(), m_selection.end());
    // Each part is invalidated before the change for its old area, and again below if it changed,
    // for its new one.
    for (CLbParts *p : selected)
        p->Invalidate(host, 1);
    for (CLbParts *p : selected) {
        if (p->RelayoutProperty(dc, id, data, extra)) {
            p->Invalidate(host, 1);
            any = true;
        }
    }
    return any;
}

void CLbPage::Ungroup(CLbGroupParts *group)
{
    auto it = std::find(m_parts.begin(), m_parts.end(), static_cast<CLbParts *>(group));
    if (!group || it == m_parts.end())
        return;
    CLbParts *inFront = it == m_parts.begin() ? nullptr : *std::prev(it);
    std::list<CLbParts *> children = group->TakeChildren();
    for (CLbParts *child : children) {
        child->SetParentGroup(nullptr);
        // Every child goes directly behind the same inFront, so later ones land ahead of earlier
        // ones: X, group, Y with children c1, c2 becomes X, c2, c1, group, Y. The group itself
        // goes last.
        InsertPart(child, inFront);
        Select(child, 0);
    }
    RemovePart(group, true);
}

uint32_t CLbPage::BackgroundSchemaFor(uint32_t v)
{
    if (v == 0x400)
        return 1;
    if (v >= 0x401 && v <= 0x601)
        return 2;
    switch (v) {
    case 0x700:
        return 4;
    case 0x800:
        return 5;
    case 0xB00:
        return 8;
    case 0xC00:
        return 9;
    // Versions match exactly outside the range above, so 0x701 or 0x900 gets 10 as well.
    default:
        return 10;
    }
}

void CLbPage::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        // A text without a character (its typing ended so, or is still going
        // on) is not written: reading would drop it anyway.
        std::list<CLbParts *> kept;
        for (CLbParts *p : m_parts)
            if (!p->IsTextWithoutCharacters())
                kept.push_back(p);
        WritePartList(ar, kept);
        ar << uint32_t(m_pBackGround ? 1 : 0);
        if (m_pBackGround)
            m_pBackGround->Serialize(ar);
        return;
    }

    ReadPartList(ar, m_parts);
    delete m_pBackGround;
    m_pBackGround = nullptr;
    m_bBackGround = 0;
    // Older files hold no background flag; reading one would consume bytes that belong to what
    // follows.
    if (ar.fileVersion() >= 0x400) {
        uint32_t flag = 0;
        ar >> flag;
        if (flag) {
            CLbParts *background = s_createBackground ? s_createBackground() : nullptr;
            // Without a background object its bytes cannot be stepped over,
            // and everything after them would be misread.
            if (!background)
                throw ArchiveException(ArchiveException::BadClass, "page background cannot be read");
            // The page takes ownership before reading, so if Serialize throws, the background is
            // still deleted with the page.
            m_pBackGround = background;
            m_bBackGround = 1;
            ar.SetObjectSchema(BackgroundSchemaFor(ar.fileVersion()));
            background->Serialize(ar);
        }
    }
    m_pDocument = ar.m_pDocument;
    for (auto it = m_parts.begin(); it != m_parts.end();) {
        CLbParts *p = *it;
        if (p->IsEmpty()) {
            Deselect(p);
            // erase yields the next position, so the loop can go on after the part is deleted.
            it = m_parts.erase(it);
            delete p;
        } else {
            p->SetPage(this);
            ++it;
        }
    }
    if (m_pBackGround)
        m_pBackGround->SetPage(this);
}
