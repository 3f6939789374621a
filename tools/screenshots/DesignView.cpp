// The design view in the main window: a sheet of 12 labels at 25, 100 and
// 400 %, with the rulers, the grid and guide lines, handles on a selection
// that holds a turned part, and the whole sheet.
#include "Screenshots.h"
#include "StartedApp.h"

#include "../../tests/support/SampleLayout.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Profile.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

void ShootDesignView(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskPrintApp &app = *started.app;
    CMainFrame *main = app.MainFrame();
    CVeskView *view = started.DesignView();
    CVeskDoc *doc = view ? view->GetDocument() : nullptr;
    auto *frame = dynamic_cast<CChildFrame *>(view ? view->GetParentFrame() : nullptr);
    if (!view || !doc || !frame)
        return;
    sample::MakeTwelveLabels(*doc, 30);
    doc->UpdateAllViews(nullptr);
    app.OnIdle(0);
    shoot.Save(QStringLiteral("design-fit"), main);

    frame->OnShowRuler();
    QApplication::processEvents();
    view->SetFitMode(3); // the rulers took room: fit and centre again
    view->GridShow = 1;
    view->HorzGuides = {-100, 150};
    view->VertGuides = {-250};
    // A selection of three parts, the primary one turned.
    // Parts were added front first: part i of the label is entry 29 - i.
    CLbPage *page = view->CurPage;
    const std::vector<CLbParts *> parts(page->GetParts().begin(), page->GetParts().end());
    page->Select(parts[29 - 8], 0);
    page->Select(parts[29 - 3], 0);
    page->Select(parts[29 - 9], 0); // the turned one is the primary selection
    for (int step : {0, 3, 7}) {
        view->SetFixedZoom(step);
        app.OnIdle(0);
        shoot.Save(QStringLiteral("design-%1").arg(int(CVeskView::kZoomSteps[step])), main);
    }
    view->SetFixedZoom(3);
    view->GridType = 1;
    view->ToggleSheetView();
    app.OnIdle(0);
    shoot.Save(QStringLiteral("design-sheet"), main);
    app.CloseAllDocuments(true);
}

const screenshots::Registrar reg{"design", &ShootDesignView};

} // namespace
