// Records, pages and labels of the design view: which record each label
// slot of a printed page shows, how many pages a run needs, and following
// the data window's current record.
#include "view/VeskView.h"

#include "codeparts/LbNumberingParts.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Frames.h"
#include "view/ScreenMerge.h"
#include "view/ViewServices.h"

#include <algorithm>

const RecordMap &CVeskView::Records() const
{
    // Outside a paint or a printed page the document may have changed in
    // any way since the last question: build the map again (linear in the
    // records and slots, no walk over pages).
    if (!m_nRecordsPinned) {
        if (CVeskDoc *doc = GetDocument())
            m_records = RecordMap(RecordMap::FromDocument(*doc));
        else
            m_records = RecordMap();
    }
    return m_records;
}

int CVeskView::RecordIndexOfSlot(int page, int slot) const
{
    return Records().RecordIndexOfSlot(page, slot);
}

int CVeskView::PageOfRecord(int record) const
{
    return Records().PageOfRecord(record);
}

int CVeskView::PageCount() const
{
    CVeskDoc *doc = GetDocument();
    if (!doc)
        return 1;
    int pages = Records().PageCount();
    const TilePrintSettings &tiles = ViewServices::Get().TileSettings();
    if (tiles.on && doc->PrintSides != 2)
        pages = std::max(1, tiles.ChosenTiles());
    if (doc->PrintSides == 2)
        pages *= 2;
    return pages;
}

int CVeskView::CountNumberingLabels() const
{
    CVeskDoc *doc = GetDocument();
    if (!doc || doc->Sheet.layoutKind == 0)
        return 1;
    if (doc->Sheet.layoutKind == 1 && doc->SameLayout)
        return doc->LabelCount();
    auto holdsNumbering = [](const CLbPage *page) {
        if (!page)
            return false;
        for (CLbParts *part : page->GetParts())
            if (dynamic_cast<CLbNumberingParts *>(part))
                return true;
        return false;
    };
    int n = 0;
    const int labels = doc->LabelCount();
    const int savedSide = doc->ActiveSide;
    doc->ActiveSide = 1;
    for (int label = 0; label < labels; ++label)
        n += holdsNumbering(doc->GetLabelPage(label)) ? 1 : 0;
    doc->ActiveSide = savedSide;
    return n;
}

bool CVeskView::ShowRecordLabel(int record)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || record < 0)
        return false;
    const RecordMap map = [doc] {
        const ScreenMerge screen(*doc);
        return RecordMap(RecordMap::FromDocument(*doc));
    }();

    const int pages = map.PageCount();
    const int page = map.PageOfRecord(record);
    bool shown = false;
    if (page < pages)
        for (int slot = 0; slot < map.GetSettings().slotCount; ++slot) {
            if (map.RecordIndexOfSlot(page, slot) != record)
                continue;
            CLbPage *labelPage = doc->GetLabelPage(slot);
            if (!labelPage)
                continue;
            if (!(CurLabel == slot && ScreenCounters.PageIndex == page && CurPage == labelPage)) {
                if (labelPage != CurPage && !SheetView) {
                    // Another label, as a label switch: editing and a gesture
                    // end on the label they began on, and its undo steps
                    // would put its parts over the new one. (The steps of
                    // sheet view name their labels.)
                    ToolSet.SetTool(CurPage, CLbToolSet::Select);
                    Host.ClearUndoHistory();
                }
                ScreenCounters.PageIndex = page;
                CurPage = labelPage;
                CurLabel = slot;
                InvalidateRect(nullptr, true);
            }
            shown = true;
            break;
        }
    if (ScreenCounters.PageIndex >= pages) {
        ScreenCounters.PageIndex = pages - 1;
        InvalidateRect(nullptr, true);
        shown = true;
    }
    ShowPageNumber();
    return shown;
}

QString CVeskView::PageNumberText() const
{
    const CVeskDoc *doc = GetDocument();
    if (!doc || doc->Records.empty())
        return QString();
    return QString::asprintf("page:%d", ScreenCounters.PageIndex + 1);
}

void CVeskView::ShowPageNumber()
{
    if (ui::Application *app = ui::Application::Get())
        if (ui::MainFrame *main = app->GetMainWnd())
            main->SetPaneText(kPagePane, PageNumberText());
}
