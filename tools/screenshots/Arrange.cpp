// The object list bar beside a label with many parts (some selected, one
// hidden), the arrange dialog of block alignment, and the grid and guide
// line settings dialogs.
#include "Screenshots.h"
#include "StartedApp.h"

#include "../../tests/support/SampleLayout.h"
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "parts/LbPage.h"
#include "view/ArrangeDlg.h"
#include "view/GridDialog.h"
#include "view/GuideDialog.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

#include <QRadioButton>

#include <iterator>

namespace {

// Builds one sample layout in a started application and takes every shot from it. When the
// application does not start or has no design view, it returns without saving anything.
void ShootArrange(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskPrintApp &app = *started.app;
    CVeskDoc *doc = app.ActiveLayoutDocument();
    auto *view = doc && !doc->GetViews().empty() ? dynamic_cast<CVeskView *>(doc->GetViews().front()) : nullptr;
    if (!view)
        return;
    sample::MakeTwelveLabels(*doc, 30);
    doc->UpdateAllViews(nullptr);
    // The label is chosen after the views have been told of the new contents, and CurPage is read
    // only then, so that it is the page of label 0.
    view->SetCurrentLabel(0);
    CLbPage *page = view->CurPage;
    // The size check keeps the iterator steps to parts 2, 3 and 5 within the list. On a smaller
    // page nothing is selected or hidden, and the shot is still taken.
    if (page && page->GetParts().size() > 8) {
        auto it = page->GetParts().begin();
        page->Select(*std::next(it, 2), 0);
        page->Select(*std::next(it, 3), 0);
        (*std::next(it, 5))->SetVisible(0);
    }
    // The guides are written straight into the view's lists, so the update that follows is what
    // tells the views about them.
    view->HorzGuides = {-100.0};
    view->VertGuides = {200.0};
    doc->UpdateAllViews(nullptr, 3, nullptr);
    app.OnIdle(0);
    shoot.Save(QStringLiteral("design-object-list"), app.MainFrame());

    // The dialog fields are filled before Save is called, so the chosen options are in place when
    // the picture is taken.
    CArrangeDlg arrange(app.MainFrame());
    arrange.m_strCaption = QStringLiteral("ブロック合わせ－ブロックに対して");
    arrange.m_nHorizontal = 0;
    arrange.m_nVertical = 3;
    shoot.Save(QStringLiteral("arrange-dialog"), &arrange);

    CGridDialog grid(ViewServices::Get().Palette(), app.MainFrame());
    grid.m_nPitch = 10;
    grid.m_nType = 0;
    grid.m_color = 12632256;
    shoot.Save(QStringLiteral("grid-settings"), &grid);

    CGuideDialog guide(ViewServices::Get().Palette(), app.MainFrame());
    guide.m_nType = 1;
    guide.m_color = 33280;
    shoot.Save(QStringLiteral("guide-settings"), &guide);
    // Comes last because view and page point into the document being closed.
    app.CloseAllDocuments(true);
}

const screenshots::Registrar reg{"arrange", &ShootArrange};

} // namespace
