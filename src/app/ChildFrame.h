#pragma once
// The layout window: a child frame holding the design view with a ruler
// along its top and one along its left edge.

#include "app/RulerBar.h"
#include "platform/ui/Frames.h"

class CVeskView;

class CChildFrame : public ui::ChildFrame
{
public:
    CChildFrame();

    // Puts the view between the rulers.
    void SetView(ui::View *view, QWidget *content = nullptr) override;
    // Command 32933: shows or hides both rulers and remembers it.
    void OnShowRuler();
    // The rulers follow the view's zoom, scrolling and label.
    void UpdateRulers();

    CHorRulerBar *m_wndHorRuler = nullptr;
    CVerRulerBar *m_wndVerRuler = nullptr;
    int m_bShowRuler = 0;

    static constexpr unsigned ID_SHOW_RULER = 32933;

protected:
    void showEvent(QShowEvent *event) override;
    // The layout window stands for its document: closing it asks to save a
    // changed one even while the data window shows it too, and takes the
    // data window with it.
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_bOpenMaximized = false;
    CVeskView *m_pDesignView = nullptr;
    QWidget *m_pCorner = nullptr;
};
