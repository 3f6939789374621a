// A label copied to every label of the sheet, seen in sheet view, and the
// label selection dialog with the source label and two chosen ones.
#include "Screenshots.h"
#include "StartedApp.h"

#include "../../tests/support/SampleLayout.h"
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "view/SelectLblDlg.h"
#include "view/VeskView.h"

namespace {

// Fills one label of twelve, copies it to the rest through the view's own command, and saves the
// sheet view. Then it shows the selection dialog with marks set by hand, and the label switch
// window that a main window command opens. All the shots use the same document, which is closed at
// the end.
void ShootLabelCopies(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskPrintApp &app = *started.app;
    CVeskDoc *doc = app.ActiveLayoutDocument();
    auto *view = doc && !doc->GetViews().empty() ? dynamic_cast<CVeskView *>(doc->GetViews().front()) : nullptr;
    if (!view)
        return;
    sample::MakeTwelveLabels(*doc, 0);
    // The same index is made current below, so this label is the source of the copy.
    sample::FillPage(*doc->FrontPages[3], 12, 1);
    doc->UpdateAllViews(nullptr);
    view->ToggleSheetView();
    view->SetCurrentLabel(3);
    view->OnCmdMsg(32772, nullptr); // 全体ｺﾋﾟｰ
    app.OnIdle(0);
    shoot.Save(QStringLiteral("design-sheet-copied-to-all"), app.MainFrame());

    CSelectLblDlg dlg(doc, app.MainFrame());
    // One mark for each label, all free at first. The indices set next, up to 10, rely on the
    // twelve labels made above.
    dlg.m_marks.assign(doc->FrontPages.size(), CSelectLblDlg::kFree);
    dlg.m_marks[3] = CSelectLblDlg::kSource;
    dlg.m_marks[6] = dlg.m_marks[10] = CSelectLblDlg::kChosen;
    shoot.Save(QStringLiteral("select-label"), &dlg);

    view->SetCurrentLabel(5);
    app.MainFrame()->ExecuteCommand(32957);
    // The pointer is null when the command opened no window; that shot is then skipped.
    if (CLabelChangeDlg *change = app.MainFrame()->LabelChangeDlg()) {
        app.OnIdle(0);
        shoot.Save(QStringLiteral("label-switch"), change);
    }
    app.CloseAllDocuments(true);
}

const screenshots::Registrar reg{"label-copies", &ShootLabelCopies};

} // namespace
