#pragma once
// The application started the way the program starts it, in a throw-away
// folder, wired as the program ships (the part sheets, the print commands,
// the data window...), so that its menus and tool bars show what a user
// sees, with its main window shown at 1280 x 900 and a new A4 layout open.
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "platform/Profile.h"
#include "program/ProgramWiring.h"
#include "view/VeskView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace screenshots {

struct StartedApp {
    QTemporaryDir tmp;
    Profile profile;
    CommandLineInfo info;
    std::unique_ptr<CVeskPrintApp> app;
    std::unique_ptr<ProgramWiring> wiring; // made after the application, gone before it

    // False when the application did not start.
    bool Start()
    {
        QDir().mkpath(tmp.filePath("prog"));
        QDir().mkpath(tmp.filePath("docs"));
        QFile::copy(QStringLiteral(VESK_SOURCE_DIR "/data/Vesk15.VLI"), tmp.filePath("prog/Vesk15.VLI"));
        QFile::link(QStringLiteral(VESK_SOURCE_DIR "/data/ZIPDIC.IDX"), tmp.filePath("prog/ZIPDIC.IDX"));
        info.showSplash = false;
        app = std::make_unique<CVeskPrintApp>(profile, info);
        app->m_strExecFolder = tmp.filePath("prog");
        app->m_folders =
            UserFolders::Make(tmp.filePath("share"), tmp.filePath("docs"), app->m_strExecFolder, "Vesk");
        app->m_folders.cache = tmp.filePath("cache");
        wiring = std::make_unique<ProgramWiring>(*app);
        if (!app->InitInstance())
            return false;
        app->MainFrame()->resize(1280, 900);
        app->MainFrame()->show();
        app->OnFileNewA4();
        return true;
    }
    // The design view of the new layout, or null.
    CVeskView *DesignView() const
    {
        CVeskDoc *doc = app ? app->ActiveLayoutDocument() : nullptr;
        if (!doc || doc->GetViews().empty())
            return nullptr;
        return dynamic_cast<CVeskView *>(doc->GetViews().front());
    }
};

} // namespace screenshots
