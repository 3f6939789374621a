// The bare application framework: a main frame with its menu, a tool bar, the
// status bar and one document window, and a property sheet.
#include "Screenshots.h"

#include "platform/Profile.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/Frames.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/View.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds the application framework by hand, with plain documents, frames and views, and saves a
// picture of its main window and of a small property sheet. The document template has to be
// registered before OnFileNew, which needs it to make the one document window. The bars are
// created before the window is shown, and an idle pass runs before the shot.
void ShootFramework(screenshots::Shooter &shoot)
{
    Profile profile;
    ui::Application app(profile);
    auto *main = new ui::MainFrame;
    app.SetMainWnd(main);
    app.AddDocTemplate(new ui::DocTemplate(
        129, {QStringLiteral("Vesk"), QStringLiteral("Vesk ファイル"), QStringLiteral(".VPF"), {}},
        [] { return new ui::Document; }, [](ui::Document *) { return new ui::ChildFrame; },
        [](ui::Document *) { return new ui::View; }));
    main->LoadFrame(128);
    main->CreateToolBar(QStringLiteral("標準"), QStringLiteral("StdBar"),
                        {ui::ID_FILE_NEW, ui::ID_FILE_OPEN, ui::ID_FILE_SAVE, 0, ui::ID_APP_ABOUT});
    main->CreateStatusBar({ui::ID_SEPARATOR, ui::ID_INDICATOR_KANA, ui::ID_INDICATOR_CAPS, ui::ID_INDICATOR_NUM,
                           ui::ID_INDICATOR_SCRL});
    main->resize(800, 560);
    main->show();
    app.OnFileNew();
    app.OnIdle(0);
    shoot.Save(QStringLiteral("framework-main"), main);

    ui::PropertySheet sheet(QStringLiteral("プロパティ"));
    auto *page = new ui::PropertyPage(QStringLiteral("ページ 1"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("設定の例"), page));
    layout->addWidget(new QCheckBox(QStringLiteral("有効にする"), page));
    sheet.AddPage(page);
    sheet.AddPage(new ui::PropertyPage(QStringLiteral("ページ 2")));
    sheet.OnInitDialog();
    // Marked between opening the sheet and taking the shot, so the picture shows a sheet whose
    // first page has been changed.
    page->SetModified();
    sheet.resize(360, 240);
    shoot.Save(QStringLiteral("framework-property-sheet"), &sheet);

    // The documents go first, then the frame, both while the application object is still alive; it
    // is destroyed only when the function ends.
    app.CloseAllDocuments(true);
    delete main;
}

const screenshots::Registrar reg{"framework", &ShootFramework};

} // namespace
