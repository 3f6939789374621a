/*
 * Builds the layout window around a design view and keeps two rulers in step with it through
 * callbacks set on the view. SetView makes the rulers and connects the callbacks; view changes
 * then reach UpdateRulers, and mouse moves reach the cursor marks. The m_bShowRuler flag, loaded
 * from the profile and written back on each toggle, decides whether the rulers show and whether
 * the mouse is tracked on them. Closing the window also closes the other frames that show its
 * document.
 */
#include "app/ChildFrame.h"

#include "platform/Profile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Document.h"
#include "platform/ui/View.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <QCloseEvent>
#include <QGridLayout>

#include <algorithm>

CChildFrame::CChildFrame()
{
    m_bShowRuler = Profile::app().GetProfileInt("Settings", "ShowRuler", 0);
    // Both settings default to 1, so a profile without them opens the window maximized. The flag
    // is only noted here and acted on at the first show.
    if (Profile::app().GetProfileInt("Config", "OpenType", 1) == 1 &&
        Profile::app().GetProfileInt("Config", "OpenFull", 1) != 0)
        m_bOpenMaximized = true;
    OnCommand(ID_SHOW_RULER, [this](unsigned) { OnShowRuler(); });
    OnUpdate(ID_SHOW_RULER, [this](ui::CmdUI &ui) {
        ui.Enable();
        ui.SetCheck(m_bShowRuler ? 1 : 0);
    });
}

void CChildFrame::SetView(ui::View *view, QWidget *content)
{
    // Another kind of view leaves this null, and ready-made content skips the rulers as well. The
    // ruler pointers then stay null, which is why later code tests them.
    m_pDesignView = dynamic_cast<CVeskView *>(view);
    if (!m_pDesignView || content) {
        ui::ChildFrame::SetView(view, content);
        return;
    }
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_wndHorRuler = new CHorRulerBar(box);
    m_wndVerRuler = new CVerRulerBar(box);
    m_wndHorRuler->setObjectName(QStringLiteral("id157"));
    m_wndVerRuler->setObjectName(QStringLiteral("id158"));
    m_wndHorRuler->SetView(m_pDesignView);
    m_wndVerRuler->SetView(m_pDesignView);
    // The horizontal ruler spans both columns, so it also covers the corner above the vertical
    // one. The stretch factors give spare space to the view's cell.
    grid->addWidget(m_wndHorRuler, 0, 0, 1, 2);
    grid->addWidget(m_wndVerRuler, 1, 0);
    grid->addWidget(view, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    m_wndHorRuler->setVisible(m_bShowRuler != 0);
    m_wndVerRuler->setVisible(m_bShowRuler != 0);
    m_pDesignView->onViewChanged = [this] { UpdateRulers(); };
    // The mouse's place: coordinates in the status bar's first pane, the
    // cursor marks on the rulers.
    m_pDesignView->onStatusText = [](const QString &text) {
        if (ui::Application *app = ui::Application::Get())
            if (ui::MainFrame *main = app->GetMainWnd())
                main->SetPaneText(1, text);
    };
    m_pDesignView->onMouseTracked = [this](int x, int y) {
        if (!m_bShowRuler)
            return;
        // Each mark is touched only when its own coordinate changed: a move from (10, 5) to (12,
        // 5) redraws the horizontal mark alone.
        if (m_wndHorRuler && m_wndHorRuler->CursorMark() != x)
            m_wndHorRuler->XorCursorMark(x);
        if (m_wndVerRuler && m_wndVerRuler->CursorMark() != y)
            m_wndVerRuler->XorCursorMark(y);
    };
    ui::ChildFrame::SetView(view, box);
}

void CChildFrame::showEvent(QShowEvent *event)
{
    ui::ChildFrame::showEvent(event);
    if (m_bOpenMaximized) {
        // Cleared before maximizing, so that a further show event neither repeats it nor overrides
        // a size the user chose later.
        m_bOpenMaximized = false;
        showMaximized();
    }
}

void CChildFrame::closeEvent(QCloseEvent *event)
{
    ui::Document *doc = GetDocument() ? GetDocument() : GetActiveDocument();
    // The frames are gathered before anything closes, since closing may alter the document's view
    // list. A frame holding several of its views is listed once.
    std::vector<ui::ChildFrame *> others;
    if (doc)
        for (ui::View *v : doc->GetViews())
            if (ui::ChildFrame *f = v->GetParentFrame();
                f && f != this && std::find(others.begin(), others.end(), f) == others.end())
                others.push_back(f);
    // Alone, the frame asks as any document window does; with the data
    // window beside it the question is asked here, and the frames close
    // while this one still shows the document, so nobody asks again.
    if (!others.empty() && !doc->SaveModified()) {
        event->ignore();
        return;
    }
    ui::ChildFrame::closeEvent(event);
    // A refused close leaves the other frames open too.
    if (!event->isAccepted())
        return;
    for (ui::ChildFrame *f : others)
        f->close();
}

void CChildFrame::OnShowRuler()
{
    // The negation also normalizes the stored value: 5 becomes 0, and the next toggle gives 1.
    m_bShowRuler = !m_bShowRuler;
    if (m_wndHorRuler)
        m_wndHorRuler->setVisible(m_bShowRuler != 0);
    if (m_wndVerRuler)
        m_wndVerRuler->setVisible(m_bShowRuler != 0);
    Profile::app().WriteProfileInt("Settings", "ShowRuler", m_bShowRuler);
    // Must follow the visibility change, because UpdateRulers skips hidden rulers and one just
    // shown has missed the updates made meanwhile.
    UpdateRulers();
}

void CChildFrame::UpdateRulers()
{
    if (!m_pDesignView)
        return;
    const int origin = ViewServices::Get().RulerOrigin();
    if (m_wndHorRuler && m_wndHorRuler->isVisible())
        m_wndHorRuler->UpdateFromView(origin);
    if (m_wndVerRuler && m_wndVerRuler->isVisible())
        m_wndVerRuler->UpdateFromView(origin);
}
