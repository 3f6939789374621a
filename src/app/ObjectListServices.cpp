// What the layout objects and the design view ask of the object list bar,
// handed to the main frame's bar.
#include "app/MainFrame.h"
#include "app/PartsDlgBar.h"
#include "app/VeskPrintApp.h"
#include "view/VeskView.h"

namespace {
CPartsDlgBar *Bar(CVeskPrintApp &app)
{
    CMainFrame *frame = app.MainFrame();
    return frame ? frame->m_partsList : nullptr;
}
} // namespace

void CVeskPrintApp::LayoutServices::AddPartToObjectList(CLbParts *part)
{
    if (CPartsDlgBar *bar = Bar(m_app))
        bar->InsertPart(part);
}

void CVeskPrintApp::LayoutServices::RemovePart(CLbParts *part, bool purge)
{
    if (CPartsDlgBar *bar = Bar(m_app))
        bar->RemovePart(part, purge);
}

void CVeskPrintApp::LayoutServices::PurgeEmptyItems()
{
    if (CPartsDlgBar *bar = Bar(m_app))
        bar->RemovePart(nullptr, true);
}

void CVeskPrintApp::LayoutServices::MovePartInObjectList(CLbParts *part, int how)
{
    CPartsDlgBar *bar = Bar(m_app);
    if (!bar)
        return;
    switch (how) {
    case 0:
        return bar->MoveToFront(part);
    case 1:
        return bar->MoveForward(part);
    case 2:
        return bar->MoveBackward(part);
    default:
        return bar->MoveToBack(part);
    }
}

void CVeskPrintApp::LayoutServices::SyncObjectListSelection(CLbPage *page)
{
    CPartsDlgBar *bar = Bar(m_app);
    CVeskView *view = m_app.MainFrame()->ActiveDesignView();
    if (!bar || !view || view->CurPage != page)
        return;
    // A change the list was not told of (undo, paste, another label) shows
    // as a list that no longer matches the label: it is listed afresh.
    if (!bar->Refresh())
        bar->SyncSelection(page);
}

void CVeskPrintApp::LayoutServices::RefreshObjectList()
{
    if (CPartsDlgBar *bar = Bar(m_app))
        bar->Refresh();
}
