// The shell's periphery: the start menu, the about box with the paper of a
// new layout, and each page of the environment settings.
#include "Screenshots.h"
#include "StartedApp.h"

#include "app/AboutDlg.h"
#include "app/EnvSheet.h"
#include "app/FirstMenuDlg.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"

#include <QCoreApplication>

namespace {

// Starts the application once and opens the dialogs one after another over its main window. When
// the start fails, no picture is written.
void ShootShell(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskPrintApp &app = *started.app;
    {
        CFirstMenuDlg dlg(app.MainFrame());
        dlg.OnInitDialog();
        shoot.Save(QStringLiteral("shell-start-menu"), &dlg);
    }
    {
        CAboutDlg dlg(app.MainFrame());
        FixedFileVersion version;
        // The version text is set only when it can be read from the running program's own file;
        // otherwise the dialog keeps what it was built with.
        if (CVeskPrintApp::ReadFileVersion(QCoreApplication::applicationFilePath(), version))
            dlg.m_strVersion = version.VersionText();
        if (CVeskDoc *doc = app.ActiveLayoutDocument())
            dlg.m_strPaper = QStringLiteral("用紙名 : %1 %2")
                                 .arg(codepage::toUnicode(doc->Sheet.companyName),
                                      codepage::toUnicode(doc->Sheet.productName));
        dlg.OnInitDialog();
        shoot.Save(QStringLiteral("shell-about"), &dlg);
    }
    const char *pages[] = {"shell-env-display", "shell-env-image", "shell-env-other"};
    for (int i = 0; i < 3; ++i) {
        // Each page gets a new sheet, so one page cannot affect the next picture. The three names
        // above match page numbers 0 to 2.
        CEnvSheet sheet(app.MainFrame());
        sheet.m_settings.Load(app.GetProfile());
        // Set after Load, which would otherwise overwrite it. The folder shown is then the one
        // inside the temporary directory.
        sheet.m_settings.defaultFolder = started.tmp.filePath("docs");
        sheet.show();
        sheet.SetActivePage(i);
        shoot.Save(QString::fromLatin1(pages[i]), &sheet);
    }
    app.CloseAllDocuments(true);
}

const screenshots::Registrar reg{"shell", &ShootShell};

} // namespace
