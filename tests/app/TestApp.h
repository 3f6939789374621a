#pragma once
// The application as the tests of this folder make it: a program folder of
// its own in a temporary folder (the shipped paper list and, when wanted,
// the postal-code dictionary), the user's folders beside it, no splash
// window. InitInstance is the caller's.

#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "program/ProgramWiring.h"
#include "props_parts/PartPageSheets.h"
#include "view/VeskView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline std::unique_ptr<CVeskPrintApp> MakeTestApp(const QTemporaryDir &tmp, Profile &profile,
                                                  CommandLineInfo info = {}, bool withDictionary = true)
{
    QDir().mkpath(tmp.filePath("prog"));
    QFile::copy(VESK_SOURCE_DIR "/data/Vesk15.VLI", tmp.filePath("prog/Vesk15.VLI"));
    if (withDictionary)
        QFile::link(VESK_SOURCE_DIR "/data/ZIPDIC.IDX", tmp.filePath("prog/ZIPDIC.IDX"));
    info.showSplash = false;
    auto app = std::make_unique<CVeskPrintApp>(profile, info);
    app->m_strExecFolder = tmp.filePath("prog");
    app->m_folders = UserFolders::Make(tmp.filePath("share"), tmp.filePath("docs"), app->m_strExecFolder, "Vesk");
    app->m_folders.cache = tmp.filePath("cache");
    return app;
}

// The item of the main window's menus that gives the command, as the menu
// shows it when it drops down (its update handlers run); null when none.
inline QAction *MenuItem(CMainFrame &frame, unsigned id)
{
    std::function<QAction *(QMenu *)> find = [&](QMenu *menu) -> QAction * {
        frame.UpdateMenu(menu);
        for (QAction *a : menu->actions()) {
            if (a->menu()) {
                if (QAction *found = find(a->menu()))
                    return found;
            } else if (a->data().toUInt() == id) {
                return a;
            }
        }
        return nullptr;
    };
    for (QAction *top : frame.menuBar()->actions())
        if (top->menu())
            if (QAction *found = find(top->menu()))
                return found;
    return nullptr;
}

// The started application's main window shown at 1200 x 900 with a new
// layout (on the paper used last); its design view, or null.
inline CVeskView *ShowNewLayout(CVeskPrintApp &app)
{
    app.MainFrame()->resize(1200, 900);
    app.MainFrame()->show();
    app.OnFileNewA4();
    CVeskDoc *doc = app.ActiveLayoutDocument();
    if (!doc || doc->GetViews().empty())
        return nullptr;
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    QApplication::processEvents();
    return view;
}

// The application started on the test's folders with every part kind's
// property sheet registered; the settings and the message boxes are the
// test's own. With wholeProgram set before SetUp, everything the program
// hangs on the application (the part sheets, the print commands, the data
// window) is wired in as the program does it.
struct StartedApp : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    std::unique_ptr<ProgramWiring> wiring;
    bool wholeProgram = false;

    void SetUp() override
    {
        Profile::setApp(&profile);
        app = MakeTestApp(tmp, profile);
        if (wholeProgram)
            wiring = std::make_unique<ProgramWiring>(*app);
        ASSERT_TRUE(app->InitInstance());
        if (!wholeProgram)
            RegisterAllPropertySheets(app->PartSheets());
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(true);
        wiring.reset();
        app.reset();
        Profile::setApp(nullptr);
    }
};

// StartedApp with a new A4 layout open in its design view.
struct NewLayoutApp : StartedApp {
    CVeskDoc *doc = nullptr;
    CVeskView *view = nullptr;

    void SetUp() override
    {
        StartedApp::SetUp();
        if (HasFatalFailure())
            return;
        app->OnFileNewA4();
        doc = app->ActiveLayoutDocument();
        ASSERT_NE(doc, nullptr);
        view = dynamic_cast<CVeskView *>(doc->GetViews().front());
        ASSERT_NE(view, nullptr);
    }
};

// The program as it starts, with everything the program hangs on it; no
// window shown yet.
struct ProgramFixture : StartedApp {
    ProgramFixture() { wholeProgram = true; }
    CMainFrame &Frame() { return *app->MainFrame(); }
};

// The program with a new layout shown in its main window, and the user's
// ways into it: keys to the focused widget, menu items, points of the view.
struct DesignWindowFixture : ProgramFixture {
    CVeskView *view = nullptr;

    // Shows the new layout and gives its view the focus; false when none.
    bool ShowLayout()
    {
        view = ShowNewLayout(*app);
        if (view)
            Focus();
        return view != nullptr;
    }
    void Focus()
    {
        Frame().activateWindow();
        QApplication::setActiveWindow(&Frame());
        view->setFocus();
        Idle();
    }
    CVeskDoc *Doc() { return view->GetDocument(); }
    CLbPage &Page() { return *view->CurPage; }
    // The message loop's idle pass after an event.
    void Idle()
    {
        QApplication::processEvents();
        app->OnIdle(0);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), mods);
        Idle();
    }
    // A click on the item of a command in the main window's menu bar.
    void Menu(unsigned id)
    {
        QAction *item = MenuItem(Frame(), id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        Idle();
    }
    // The view's pixel of a layout point.
    QPoint OnSheet(double x, double y) const
    {
        const IntPoint p = view->LPtoDP({int(x), int(y)});
        return {p.x, p.y};
    }
};
