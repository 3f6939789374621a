// The label switch dialog of the main window: one instance, opened by
// command or at the first layout when it was open as the program last
// closed, kept pointed at the active design view.
#include "app/MainFrame.h"

#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "view/SelectLblDlg.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

// A window manager may make a dialog that shows again active all the same
// (openbox does for a window of the application that has the focus): the
// first activation after the showing hands the keys back to the widget that
// had them. A moment later the dialog is the user's to click into as ever.
class KeysStayBehind : public QObject
{
public:
    KeysStayBehind(QWidget *dialog, QWidget *keys) : QObject(dialog), m_dialog(dialog), m_keys(keys)
    {
        dialog->installEventFilter(this);
        QTimer::singleShot(500, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_dialog && event->type() == QEvent::WindowActivate) {
            if (m_keys) {
                m_keys->window()->activateWindow();
                m_keys->setFocus(Qt::ActiveWindowFocusReason);
            }
            m_dialog->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_dialog;
    QPointer<QWidget> m_keys;
};

} // namespace

CLabelChangeDlg *CMainFrame::LabelChangeDlg() const
{
    return static_cast<CLabelChangeDlg *>(m_pLabelChangeDlg.data());
}

void CMainFrame::ShowLabelChangeDlg()
{
    CVeskView *view = ActiveDesignView();
    if (!view)
        return;
    if (CLabelChangeDlg *open = LabelChangeDlg()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *dlg = new CLabelChangeDlg(this);
    m_pLabelChangeDlg = dlg;
    dlg->SetView(view->GetDocument(), view);
    dlg->adjustSize();
    // Its right edge on the view's right edge, its top on the view's top.
    const QPoint topRight = view->mapToGlobal(QPoint(view->width(), 0));
    dlg->move(topRight.x() - dlg->frameGeometry().width(), topRight.y());
    dlg->show();
    m_labelDlgState = {};
}

CVeskView *CMainFrame::LabelDlgView() const
{
    if (CVeskView *active = ActiveDesignView())
        return active;
    // The data window is a second view of the layout: while it is the
    // active window the dialog still shows that layout's sheet, and a click
    // still switches its design view's label.
    ui::ChildFrame *child = MDIGetActive();
    ui::Document *doc = child ? (child->GetDocument() ? child->GetDocument() : child->GetActiveDocument()) : nullptr;
    return CVeskView::Of(doc);
}

void CMainFrame::RefreshLabelChangeDlg()
{
    CVeskView *view = LabelDlgView();
    if (!m_bLabelDlgAsked && view) {
        m_bLabelDlgAsked = true;
        if (m_app.GetProfileInt("Settings", "ShowLabelDlg", 0))
            ShowLabelChangeDlg();
    }
    CLabelChangeDlg *dlg = LabelChangeDlg();
    if (!dlg)
        return;
    CVeskDoc *doc = view ? view->GetDocument() : nullptr;
    // The sheet view shows every label already, and a paper that is one
    // label has none to switch to: the dialog steps aside there and comes
    // back with the labels.
    if (view && doc) {
        const bool wanted = !view->SheetView && doc->Sheet.layoutKind != 0;
        if (dlg->isHidden() == wanted) {
            // Back beside the view, the keys stay with the view (or the
            // text being typed) that had them.
            QWidget *keys = QApplication::focusWidget();
            dlg->setAttribute(Qt::WA_ShowWithoutActivating, wanted);
            dlg->setVisible(wanted);
            dlg->setAttribute(Qt::WA_ShowWithoutActivating, false);
            if (wanted && keys && keys->window() != dlg)
                new KeysStayBehind(dlg, keys);
        }
    }
    const LabelDlgState now{doc, view, view ? view->CurLabel : -1, doc ? doc->ActiveSide : -1};
    if (now == m_labelDlgState)
        return;
    m_labelDlgState = now;
    dlg->SetView(doc, view);
}
