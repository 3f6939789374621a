// The main frame's block-effect dialog: opened and closed by its command,
// kept on the active design view's current label.
#include "app/MainFrame.h"

#include "app/VeskPrintApp.h"
#include "platform/Profile.h"
#include "view/BlockEffectDlg.h"
#include "document/VeskDoc.h"
#include "view/VeskView.h"

namespace {
constexpr unsigned ID_BLOCK_EFFECT = 33014;
} // namespace

// Does nothing when asked to open while the dialog already exists or no design view is active, so
// callers read m_pBlockEffectDlg afterwards to learn the outcome.
void CMainFrame::ShowBlockEffectDlg(bool show)
{
    if (!show) {
        if (m_pBlockEffectDlg) {
            m_pBlockEffectDlg->DestroyWindow();
            m_pBlockEffectDlg->deleteLater();
            m_pBlockEffectDlg = nullptr;
        }
        return;
    }
    CVeskView *view = ActiveDesignView();
    if (m_pBlockEffectDlg || !view)
        return;
    m_pBlockEffectDlg = new CBlockEffectDlg(this, view->CurPage, &view->Host);
    // Clearing the pointer lets the next command open a new dialog. The deletion is deferred to
    // the event loop, since the dialog owns this handler and may still be running.
    m_pBlockEffectDlg->onClosed = [this] {
        if (m_pBlockEffectDlg)
            m_pBlockEffectDlg->deleteLater();
        m_pBlockEffectDlg = nullptr;
    };
    // The view is looked up at each change, not captured: the dialog may have moved to another
    // view's label since it opened.
    m_pBlockEffectDlg->onModified = [this] {
        if (CVeskView *active = ActiveDesignView())
            if (ui::Document *doc = active->GetDocument())
                doc->SetModifiedFlag();
    };
    m_pBlockEffectDlg->Create();
    m_pBlockEffectDlg->OnInitDialog();
    // Its bottom-right corner on the design view's.
    const QPoint corner = view->mapToGlobal(QPoint(view->width(), view->height()));
    // With the corner at (1000, 700) and a dialog of 300 by 200, its top left goes to (700, 500).
    m_pBlockEffectDlg->move(corner - QPoint(m_pBlockEffectDlg->width(), m_pBlockEffectDlg->height()));
}

void CMainFrame::RefreshBlockEffectDlg()
{
    if (!m_pBlockEffectDlg)
        return;
    CVeskView *view = ActiveDesignView();
    // Without a design view both pointers go in as null, so the dialog is not left on the former
    // view's page.
    m_pBlockEffectDlg->SetPage(view ? view->CurPage : nullptr, view ? &view->Host : nullptr);
}

void CMainFrame::RegisterBlockEffectCommand()
{
    OnCommand(ID_BLOCK_EFFECT, [this](unsigned) {
        CVeskView *view = ActiveDesignView();
        if (!view || view->SheetView)
            return;
        ShowBlockEffectDlg(m_pBlockEffectDlg == nullptr);
        m_app.GetProfile().WriteProfileInt("Settings", "ShowBlockEffectDlg", m_pBlockEffectDlg ? 1 : 0);
    });
    OnUpdate(ID_BLOCK_EFFECT, [this](ui::CmdUI &ui) {
        CVeskView *view = ActiveDesignView();
        ui.Enable(view && !view->SheetView);
        // In the sheet view the command is greyed and unchecked even while the dialog is still
        // open.
        ui.SetCheck(view && !view->SheetView && m_pBlockEffectDlg ? 1 : 0);
    });
}

void CVeskPrintApp::LayoutServices::RefreshBlockEffectDlg()
{
    if (CMainFrame *frame = m_app.MainFrame())
        frame->RefreshBlockEffectDlg();
}
