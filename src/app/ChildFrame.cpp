#include "app/ChildFrame.h"

#include "platform/Profile.h"
#include "platform/ui/Application.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <QGridLayout>

CChildFrame::CChildFrame()
{
    m_bShowRuler = Profile::app().GetProfileInt("Settings", "ShowRuler", 0);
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
        m_bOpenMaximized = false;
        showMaximized();
    }
}

void CChildFrame::OnShowRuler()
{
    m_bShowRuler = !m_bShowRuler;
    if (m_wndHorRuler)
        m_wndHorRuler->setVisible(m_bShowRuler != 0);
    if (m_wndVerRuler)
        m_wndVerRuler->setVisible(m_bShowRuler != 0);
    Profile::app().WriteProfileInt("Settings", "ShowRuler", m_bShowRuler);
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
