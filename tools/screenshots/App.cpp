// The application: the main window with a new layout, with its File menu
// open, the splash window, the tool-bar settings and the open dialog with the
// preview of a saved layout.
#include "Screenshots.h"
#include "StartedApp.h"

#include "app/MainFrame.h"
#include "app/SplashWnd.h"
#include "app/ToolBarDlg.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "image/DIB.h"
#include "image/PictureFiles.h"
#include "platform/Profile.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The saved layout carries a picture of its window, as the design view will
// give it.
struct PictureServices : DocServices {
    QWidget *view = nullptr;
    std::unique_ptr<CDIB> RenderThumbnail(CVeskDoc &) override
    {
        if (!view)
            return nullptr;
        const QImage img = view->grab().toImage().scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        MemBlock bits = PackedDibFromImage(img, nullptr);
        auto dib = std::make_unique<CDIB>();
        return dib->Attach(bits) == 0 ? std::move(dib) : nullptr;
    }
};

void ShootApp(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskPrintApp &app = *started.app;
    CMainFrame *main = app.MainFrame();
    app.OnIdle(0);
    shoot.Save(QStringLiteral("app-main"), main);

    // The File menu open over the window.
    QMenu *file = main->menuBar()->actions().front()->menu();
    const QPoint at = main->menuBar()->actionGeometry(main->menuBar()->actions().front()).bottomLeft();
    file->popup(main->menuBar()->mapToGlobal(at));
    QApplication::processEvents();
    QImage shot = main->grab().toImage();
    {
        QPainter p(&shot);
        p.drawPixmap(main->mapFromGlobal(file->pos()), file->grab());
    }
    file->hide();
    shoot.SaveImage(QStringLiteral("app-main-menu"), shot);

    // The splash window closes itself after a while, however far the shot
    // has come on a busy machine: its timer is stopped, and it closes when
    // the shot is taken.
    SetSplashEnabled(true);
    CSplashWnd::ShowSplashScreen(nullptr, {});
    if (CSplashWnd *splash = CSplashWnd::Instance()) {
        for (QTimer *timer : splash->findChildren<QTimer *>())
            timer->stop();
        shoot.Save(QStringLiteral("app-splash"), splash);
    }
    CSplashWnd::HideSplashScreen();
    SetSplashEnabled(false);

    {
        CToolBarDlg dlg(main);
        dlg.m_visible.fill(true);
        dlg.m_visible[7] = false;
        dlg.OnInitDialog();
        shoot.Save(QStringLiteral("app-toolbar-settings"), &dlg);
    }

    PictureServices pictures;
    if (CVeskDoc *doc = app.ActiveLayoutDocument(); doc && !doc->GetViews().empty()) {
        pictures.view = doc->GetViews().front();
        DocServices *previous = DocServices::Install(&pictures);
        doc->SaveFile(started.tmp.filePath("docs/ラベル.VPF"), DOCMODE_DOCUMENT);
        DocServices::Install(previous);
    }
    {
        CViewFileDialog dlg(QString(), QString(), CViewFileDialog::DocumentMode,
                            QStringLiteral("Veskファイル(*.VP?,*.VL?,*.VD?)|*.VP?;*.VL?;*.VD?|Vesk形式(*.VP?)|*.VP?||"),
                            main);
        dlg.SetInitialFolder(started.tmp.filePath("docs"));
        dlg.FileChooser()->selectFile(QStringLiteral("ラベル.VPF"));
        dlg.OnSelChange(started.tmp.filePath("docs/ラベル.VPF"));
        shoot.Save(QStringLiteral("app-open-dialog"), &dlg);
    }
    app.CloseAllDocuments(true);
}

const screenshots::Registrar reg{"app", &ShootApp};

} // namespace
