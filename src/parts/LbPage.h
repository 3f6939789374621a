#pragma once
// The content of one side of one label: the parts in drawing order, an
// optional page background and the selection.

#include "foundation/Geometry.h"

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

class Archive;
struct ArchiveDocument;
class CLbParts;
class CLbGroupParts;
class CLbEventDefine;
class Dc;

class CLbPage
{
public:
    explicit CLbPage(ArchiveDocument *document = nullptr);
    ~CLbPage();
    CLbPage(const CLbPage &) = delete;
    CLbPage &operator=(const CLbPage &) = delete;

    // Adds a part at the front; false for null or a part already on the page.
    bool AddPart(CLbParts *part);
    // Adds a part directly behind `inFront`, or at the front when it is null
    // (or not on the page); false for null or a part already on the page.
    bool InsertPart(CLbParts *part, CLbParts *inFront);
    // Adds parts that are on no page yet in front of every other part, in
    // the order given (head first, front-most), in one step; with select
    // they are selected. The list is left empty.
    void AddNewParts(std::list<CLbParts *> &frontToBack, bool select);
    bool RemovePart(CLbParts *part, bool deletePart);
    // Puts the page's parts into a new stacking order (head first, the
    // front-most); the selection stays. False, with nothing changed, unless
    // the list holds exactly the parts of the page, each once.
    bool SetPartOrder(const std::vector<CLbParts *> &frontToBack);
    bool RemoveAll();
    // Replaces the background (null allowed); the page owns it.
    void SetBackground(CLbParts *background);
    CLbParts *GetBackground() const { return m_pBackGround; }
    void FreeRenderCaches();

    CLbParts *PartFromPoint(double x, double y, CLbEventDefine *host);
    CLbParts *HitTestSelectionHandles(double x, double y, int &index, CLbEventDefine *host, int extra = 0);
    CLbParts *HitTestSelectionInner(CPointD point, int *outValues, CLbEventDefine *host);
    bool IsSelected(CLbParts *part) const;
    bool Select(CLbParts *part, int toggle);
    // A null part empties the selection.
    bool Deselect(CLbParts *part);
    // Rubber-band selection; the parts whose selection state changed.
    std::vector<CLbParts *> SelectInRect(const CRectD &rect, CLbEventDefine *host, int whole);
    CRectD &GetSelectionBounds(CRectD &out);
    bool RelayoutSelectedText(Dc *dc, unsigned id, const void *data, int *extra, CLbEventDefine *host);
    void Ungroup(CLbGroupParts *group);

    void Serialize(Archive &ar);

    // Head first: the front-most part.
    const std::list<CLbParts *> &GetParts() const { return m_parts; }
    // Most recently selected first.
    const std::list<CLbParts *> &GetSelection() const { return m_selection; }
    ArchiveDocument *GetDocument() const { return m_pDocument; }

    // The background's schema for a document file version.
    static uint32_t BackgroundSchemaFor(uint32_t fileVersion);
    // Makes the page background object when a file holds one; by default the
    // registered background class. Null when none can be made.
    static std::function<CLbParts *()> s_createBackground;

    ArchiveDocument *m_pDocument = nullptr;
    // The part being edited in place, not owned.
    CLbParts *m_pInPlaceEditPart = nullptr;

private:
    friend class CLbGroupParts;
    // Unlinks a part from the list (not from the selection).
    void Unlink(CLbParts *part);

    int m_bBackGround = 0;
    CLbParts *m_pBackGround = nullptr;
    std::list<CLbParts *> m_parts;
    std::list<CLbParts *> m_selection;
};
