// The application framework: command routing and states, menus from
// resources, idle updates, documents and their frames, property sheets,
// placements and the recent-file list in the profile, the screen mirror.
#include "platform/File.h"
#include "platform/FileErrors.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/Frames.h"
#include "platform/ui/MenuResource.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Every target records which command reached it.
std::vector<std::string> g_trace;

// Gives a target a handler for each id that adds the target's name to g_trace. The name is
// captured by value, so the handler stays valid after the caller's string is gone.
void Handle(CmdTarget &t, const std::string &name, const std::vector<unsigned> &ids)
{
    for (unsigned id : ids)
        t.OnCommand(id, [name](unsigned) { g_trace.push_back(name); });
}

// A document that touches no disk. Opening fails for a path with "bad" in it and succeeds for
// others even where no file exists; saving just remembers the path.
class TestDoc : public Document
{
public:
    bool OnOpenDocument(const QString &path) override { return !path.contains(QLatin1String("bad")); }
    bool OnSaveDocument(const QString &path) override
    {
        saved = path;
        return true;
    }
    QString saved;
};

// Counts its redraws and paints what needs painting green, so a test can tell a real redraw from
// drawing laid over the view.
class TestView : public View
{
public:
    void OnDraw(Dc &dc) override
    {
        ++draws;
        IntRect box;
        dc.GetClipBox(box);
        // Green is the middle byte, so the value reads the same with red or blue first, here and
        // in the pixel check of the screen mirror test.
        dc.FillRect(box, Brush::Solid(0x00FF00));
    }
    int draws = 0;
};

// An application with a shown main frame and one document type. The profile is declared before the
// application that refers to it, so it is built first and destroyed last.
struct Fixture {
    Profile profile;
    Application app{profile};
    MainFrame *main = new MainFrame;
    DocTemplate *tmpl = nullptr;

    Fixture()
    {
        app.SetMainWnd(main);
        // The three functions make the document, its child frame and its view whenever the
        // template opens something. That is why tests may cast its documents to TestDoc.
        tmpl = new DocTemplate(
            129, {QStringLiteral("Test"), QStringLiteral("Test files"), QStringLiteral(".TST"), {}},
            [] { return new TestDoc; }, [](Document *) { return new ChildFrame; }, [](Document *) { return new TestView; });
        app.AddDocTemplate(tmpl);
        main->resize(800, 600);
        main->show();
    }
    ~Fixture()
    {
        // Documents go first, while the main frame that holds their windows still exists. The
        // application is a member and outlives both, as members are destroyed after this body.
        app.CloseAllDocuments(true);
        delete main;
    }
};

} // namespace

TEST(UiFramework, CommandsRouteFromTheViewToTheMainFrame)
{
    Fixture f;
    Document *doc = f.tmpl->OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    View *view = doc->GetViews().front();
    ChildFrame *child = view->GetParentFrame();
    ASSERT_NE(child, nullptr);
    // The route starts at the active child window, so the new child is made active before commands
    // are sent.
    f.main->MdiClient()->setActiveSubWindow(child);
    ASSERT_EQ(f.main->MDIGetActive(), child);

    // Command 1000 + k is handled by the targets from k on, so the first of
    // them must win.
    const std::vector<std::pair<std::string, CmdTarget *>> chain = {
        {"view", view}, {"document", doc}, {"template", f.tmpl}, {"child", child}, {"app", &f.app}, {"main", f.main}};
    // Command 1002, for example, gets handlers in the template, the child frame, the application
    // and the main frame, and the template must answer it.
    for (size_t k = 0; k < chain.size(); ++k)
        for (size_t t = k; t < chain.size(); ++t)
            Handle(*chain[t].second, chain[t].first, {unsigned(1000 + k)});
    for (size_t k = 0; k < chain.size(); ++k) {
        SCOPED_TRACE(chain[k].first);
        g_trace.clear();
        EXPECT_TRUE(f.main->ExecuteCommand(unsigned(1000 + k)));
        // Exactly one entry: the first handler ends the route, and the targets behind it must not
        // run as well.
        ASSERT_EQ(g_trace.size(), 1u);
        EXPECT_EQ(g_trace[0], chain[k].first);
    }
    // Nobody handles it: disabled, and not run.
    g_trace.clear();
    // The state is asked first without running anything; both answers come from finding no handler
    // along the whole route.
    EXPECT_FALSE(f.main->QueryCommand(1999).m_enabled);
    EXPECT_FALSE(f.main->ExecuteCommand(1999));
    EXPECT_TRUE(g_trace.empty());
}

TEST(UiFramework, UpdateHandlersDecideStateAndCanPassItOn)
{
    Fixture f;
    Handle(*f.main, "main", {2000, 2001, 2002});
    bool enable = false;
    // The app answers 2000 with its own update handler: disabled wins over the
    // main frame's command handler further down.
    f.app.OnUpdate(2000, [&](CmdUI &ui) {
        ui.Enable(enable);
        ui.SetCheck(1);
        ui.SetText(QStringLiteral("表示"));
    });
    // An update handler that passes the question on.
    f.app.OnUpdate(2001, [](CmdUI &ui) { ui.ContinueRouting(); });

    CmdUI a = f.main->QueryCommand(2000);
    EXPECT_FALSE(a.m_enabled);
    EXPECT_EQ(a.m_check, 1);
    EXPECT_EQ(a.m_text, QStringLiteral("表示"));
    g_trace.clear();
    EXPECT_FALSE(f.main->ExecuteCommand(2000)) << "a disabled command must not run";
    enable = true;
    EXPECT_TRUE(f.main->ExecuteCommand(2000));
    // The application has just an update handler for 2000. Once that enables the command, the run
    // passes the application by and reaches the main frame's handler.
    EXPECT_EQ(g_trace, std::vector<std::string>{"main"});

    EXPECT_TRUE(f.main->QueryCommand(2001).m_enabled) << "the main frame's handler answers after ContinueRouting";
    EXPECT_TRUE(f.main->QueryCommand(2002).m_enabled) << "a command handler alone enables";
}

TEST(UiFramework, MenusUpdateOnPopupAndToolBarsAtIdle)
{
    Fixture f;
    ASSERT_TRUE(f.main->LoadFrame(128));
    QMenu *fileMenu = nullptr;
    // The title is compared by its start, since the access key in brackets follows the word.
    for (QAction *a : f.main->menuBar()->actions())
        if (a->menu() && a->text().startsWith(QStringLiteral("ファイル")))
            fileMenu = a->menu();
    ASSERT_NE(fileMenu, nullptr);
    QAction *exitItem = nullptr;
    // Each item carries its command id as the action's data; the test finds it by that and not by
    // its text.
    for (QAction *a : fileMenu->actions())
        if (a->data().toUInt() == ID_APP_EXIT)
            exitItem = a;
    ASSERT_NE(exitItem, nullptr);

    bool exitAllowed = false;
    f.app.OnUpdate(ID_APP_EXIT, [&](CmdUI &ui) { ui.Enable(exitAllowed); });
    // Emitting the signal by hand stands for the user opening the menu. The state is fetched anew
    // each time, so the second emit picks up the changed exitAllowed.
    emit fileMenu->aboutToShow();
    EXPECT_FALSE(exitItem->isEnabled());
    exitAllowed = true;
    emit fileMenu->aboutToShow();
    EXPECT_TRUE(exitItem->isEnabled());

    // Tool buttons change only when idle time comes.
    bool checked = false;
    f.main->OnCommand(3000, [](unsigned) {});
    f.main->OnUpdate(3000, [&](CmdUI &ui) {
        ui.Enable();
        ui.SetCheck(checked);
    });
    ToolBar *bar = f.main->CreateToolBar(QStringLiteral("標準"), QStringLiteral("std"), {3000, 0, 3001});
    QApplication::processEvents();
    QAction *b = bar->ButtonAction(3000);
    ASSERT_NE(b, nullptr);
    f.app.OnIdle(0);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(bar->ButtonAction(3001)->isEnabled()) << "a button without a handler is disabled";
    checked = true;
    // The handler would already answer checked, yet the button keeps its old state until OnIdle
    // asks.
    EXPECT_FALSE(b->isChecked());
    f.app.OnIdle(0);
    EXPECT_TRUE(b->isChecked());
}

TEST(UiFramework, RecentFilesFillTheFileMenuAndOpen)
{
    QTemporaryDir dir;
    Fixture f;
    ASSERT_TRUE(f.main->LoadFrame(128));
    f.app.LoadStdProfileSettings(10);
    // Twelve names into a list of ten leave f11 down to f2. Adding f5 again moves it to the front
    // instead of storing it twice, so the count stays ten and f2 is still last.
    for (int i = 0; i < 12; ++i)
        f.app.AddToRecentFileList(dir.filePath(QStringLiteral("f%1.TST").arg(i)));
    f.app.AddToRecentFileList(dir.filePath(QStringLiteral("f5.TST")));
    // A reference, so the checks further down see the list as it is after later commands.
    const RecentFileList &list = f.app.GetRecentFileList();
    ASSERT_EQ(list.GetCount(), 10);
    EXPECT_TRUE(list[0].endsWith(QLatin1String("f5.TST")));
    EXPECT_TRUE(list[1].endsWith(QLatin1String("f11.TST")));
    EXPECT_TRUE(list[9].endsWith(QLatin1String("f2.TST"))) << "f0 and f1 fell off, f5 moved up";

    QMenu *fileMenu = f.main->menuBar()->actions().front()->menu();
    // The entries are put into the menu when it is about to open, so the signal has to come before
    // they are counted.
    emit fileMenu->aboutToShow();
    int mru = 0;
    for (QAction *a : fileMenu->actions()) {
        unsigned id = a->data().toUInt();
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST) {
            ++mru;
            EXPECT_TRUE(a->isEnabled());
        }
    }
    EXPECT_EQ(mru, 10);

    // Entry 3 opens its file; a file that does not open leaves the list.
    EXPECT_TRUE(f.main->ExecuteCommand(ID_FILE_MRU_FILE1 + 2));
    EXPECT_EQ(f.tmpl->GetDocuments().size(), 1u);
    f.app.AddToRecentFileList(dir.filePath(QStringLiteral("bad.TST")));
    // The command counts as run even though the file does not open, so the result is true; the
    // failure shows in the list, where the entry is gone.
    EXPECT_TRUE(f.main->ExecuteCommand(ID_FILE_MRU_FILE1));
    EXPECT_FALSE(list[0].endsWith(QLatin1String("bad.TST")));

    // Written and read back through a section spelt in another case.
    Profile p;
    list.WriteList(p);
    // The section is looked up in capitals, though the list wrote it in its own spelling.
    EXPECT_TRUE(p.HasProfileValue("RECENT FILE LIST", "file1"));
    // The second list is built with the same limit, so that reading back cannot shorten it.
    RecentFileList back(10);
    back.ReadList(p);
    EXPECT_EQ(back.Files(), list.Files());
}

TEST(UiFramework, DocumentsOwnTheirViewsAndCloseWithThem)
{
    Fixture f;
    QTemporaryDir dir;
    TestDoc *doc = static_cast<TestDoc *>(f.tmpl->OpenDocumentFile(QString()));
    ASSERT_NE(doc, nullptr);
    // A new document is named after its template with a running number.
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Test1"));
    EXPECT_EQ(f.main->ChildFrames().size(), 1u);

    // A failed open leaves no window and no document behind.
    EXPECT_EQ(f.tmpl->OpenDocumentFile(dir.filePath(QStringLiteral("bad.TST"))), nullptr);
    EXPECT_EQ(f.tmpl->GetDocuments().size(), 1u);

    // Save As asks for a name; Save then reuses it.
    f.app.promptHook = [&](QString &name, bool open) {
        EXPECT_FALSE(open);
        EXPECT_TRUE(name.endsWith(QLatin1String(".TST")));
        name = dir.filePath(QStringLiteral("a.TST"));
        return true;
    };
    doc->SetModifiedFlag();
    // The document has no path yet, so a plain Save has to go through the prompt.
    EXPECT_TRUE(f.main->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(doc->saved, dir.filePath(QStringLiteral("a.TST")));
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("a.TST"));

    // Closing a modified document asks; Cancel keeps it.
    MessageRecorder rec;
    doc->SetModifiedFlag();
    rec.answers = {IDCANCEL};
    // True means that the command found its handler. That the user cancelled shows only in the
    // document still being there.
    EXPECT_TRUE(f.main->ExecuteCommand(ID_FILE_CLOSE));
    EXPECT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(f.tmpl->GetDocuments().size(), 1u);
    // No closes the document without saving it.
    rec.answers = {IDNO};
    EXPECT_TRUE(f.main->ExecuteCommand(ID_FILE_CLOSE));
    EXPECT_TRUE(f.tmpl->GetDocuments().empty());
    // The child window goes away through posted events, so they are delivered before the windows
    // are counted.
    QApplication::processEvents();
    EXPECT_TRUE(f.main->ChildFrames().empty());

    // Closing the last window of a document closes the document.
    Document *second = f.tmpl->OpenDocumentFile(QString());
    ASSERT_NE(second, nullptr);
    second->GetViews().front()->GetParentFrame()->close();
    QApplication::processEvents();
    // With no event loop running, processEvents leaves deferred deletions in the queue; they have
    // to be sent by their type.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.tmpl->GetDocuments().empty());
}

TEST(UiFramework, SavingReplacesTheFileOnlyWhenTheWholeFileWasWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.bin"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QString error;
    // The writer fails halfway, after real bytes were written. WriteFileSafely must catch the
    // exception, return false and put the reason in error, with the old content untouched.
    EXPECT_FALSE(Document::WriteFileSafely(
        path,
        [](QIODevice &d) {
            d.write("half");
            throw FileException(FileException::diskFull, 28, QString());
        },
        &error));
    EXPECT_EQ(error, QStringLiteral("ディスクの空き容量が不足しています。"));
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
    // Closed so that the next open goes by the path again and finds the new file.
    check.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left behind";
    // The error text is optional: here no pointer is given.
    EXPECT_TRUE(Document::WriteFileSafely(path, [](QIODevice &d) { d.write("new"); }));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("new"));
    // A folder that does not exist fails without a crash, and says why in
    // the program's own words.
    EXPECT_FALSE(Document::WriteFileSafely(dir.filePath(QStringLiteral("no/such/x")), [](QIODevice &) {}, &error));
    EXPECT_EQ(error, QStringLiteral("フォルダーが見つからないか、名前が正しくありません。"));
}

TEST(UiFramework, FileErrorsAreToldInJapanese)
{
    // A full disk, as the system reports it on a real write.
    QFile full(QStringLiteral("/dev/full"));
    // /dev/full refuses writes with the error of a full disk. Unbuffered makes write itself fail,
    // where a buffer would accept the byte and report the error later. On a system without the
    // device this part is skipped.
    if (full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        EXPECT_EQ(full.write("x", 1), -1);
        EXPECT_EQ(fileerrors::describe(full), QStringLiteral("ディスクの空き容量が不足しています。"));
    }
    QTemporaryDir dir;
    QFile missing(dir.filePath(QStringLiteral("none.vpf")));
    // The failed open leaves its error in the QFile, which is where describe takes it from.
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(fileerrors::describe(missing), QStringLiteral("ファイルが見つかりません。"));
    // No cause reads as English.
    for (int cause = 0; cause <= FileException::endOfFile; ++cause)
        EXPECT_FALSE(fileerrors::describeCause(cause).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << cause;
}

namespace {

// A page that records what the sheet asked of it.
class RecordingPage : public PropertyPage
{
public:
    RecordingPage(const QString &name, std::vector<std::string> &log) : PropertyPage(name), m_log(log) {}
    // The comma operator logs first and then yields true as the result.
    bool OnInitDialog() override { return log("init"), true; }
    // The answer is the page's consent to be left. The sheet asks for it when switching pages and
    // also on OK and Apply.
    bool OnKillActive() override { return log("kill"), allowLeave; }
    bool OnApply() override
    {
        log("apply");
        return allowApply;
    }
    void OnReset() override { log("reset"); }
    bool allowLeave = true;
    bool allowApply = true;

private:
    void log(const char *what) { m_log.push_back(Caption().toStdString() + ":" + what); }
    std::vector<std::string> &m_log;
};

} // namespace

TEST(UiFramework, PropertySheetOkCancelApply)
{
    // One way of leaving the sheet, with the calls the pages must see in order. A page is set up
    // when first shown, so page b is absent from the log unless it was visited.
    struct Case {
        const char *name;
        bool visitSecond;
        bool refuseLeave;
        bool refuseApply;
        int button; // 0 OK, 1 Apply, 2 Cancel
        std::vector<std::string> log;
        bool closed;
    };
    // In the second case the visit itself gives a:kill and b:init; OK then asks b, the active
    // page, and applies both in page order. One refusal to leave stops it before a single apply.
    // Cancel resets the set-up pages without asking whether they may be left.
    const Case cases[] = {
        {"ok applies the set-up pages only", false, false, false, 0, {"a:init", "a:kill", "a:apply"}, true},
        {"ok after visiting both", true, false, false, 0,
         {"a:init", "a:kill", "b:init", "b:kill", "a:apply", "b:apply"}, true},
        {"a page that refuses to be left keeps the sheet", true, true, false, 0,
         {"a:init", "a:kill", "b:init", "b:kill"}, false},
        {"a page that refuses to apply keeps the sheet", false, false, true, 0, {"a:init", "a:kill", "a:apply"}, false},
        {"apply does not close", false, false, false, 1, {"a:init", "a:kill", "a:apply"}, false},
        {"cancel resets the set-up pages", true, false, false, 2, {"a:init", "a:kill", "b:init", "a:reset", "b:reset"},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        PropertySheet sheet(QStringLiteral("テスト"));
        auto *a = new RecordingPage(QStringLiteral("a"), log);
        auto *b = new RecordingPage(QStringLiteral("b"), log);
        sheet.AddPage(a);
        sheet.AddPage(b);
        // Shows the sheet without waiting for it to close, so the test can press the buttons
        // itself.
        sheet.open();
        ASSERT_TRUE(sheet.OnInitDialog());
        if (c.visitSecond) {
            ASSERT_TRUE(sheet.SetActivePage(1));
        }
        // Set after the visit, so it is the button press that meets the refusal and not the switch
        // of pages.
        b->allowLeave = !c.refuseLeave;
        a->allowApply = !c.refuseApply;
        bool done = true;
        if (c.button == 0)
            done = sheet.PressOK();
        else if (c.button == 1)
            done = !sheet.PressApply();
        else
            sheet.PressCancel();
        EXPECT_EQ(log, c.log);
        // A result of 0 stands for a sheet that has not been closed by a button.
        EXPECT_EQ(done && sheet.result() != 0, c.closed);
        if (c.closed) {
            // Cancel closes with 2 and OK with 1, so a caller can tell them apart by the result.
            EXPECT_EQ(sheet.result(), c.button == 2 ? 2 : 1);
        }
    }
}

TEST(UiFramework, ApplyButtonFollowsModifiedPagesAndSwitchingCanBeRefused)
{
    std::vector<std::string> log;
    PropertySheet sheet(QStringLiteral("テスト"));
    RecordingPage *a = new RecordingPage(QStringLiteral("a"), log);
    RecordingPage *b = new RecordingPage(QStringLiteral("b"), log);
    sheet.AddPage(a);
    sheet.AddPage(b);
    sheet.OnInitDialog();
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    // One modified page is enough to enable the button, and a successful Apply clears the mark
    // again.
    a->SetModified();
    EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
    EXPECT_TRUE(sheet.PressApply());
    EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
    a->allowLeave = false;
    // The switch first asks the active page. As it refuses, the index stays at 0 and the other
    // page is not even set up.
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_FALSE(b->IsInitialized());
}

TEST(UiFramework, PlacementTextNeedsAllTenNumbers)
{
    WindowPlacement wp;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.normalPosition = {10, 20, 610, 420};
    const std::string text = wp.ToProfileText();
    // The second number is showCmd, 3 for maximized, and the last four are the left, top, right
    // and bottom edges of the normal position. Fields that were not set are written as -1.
    EXPECT_EQ(text, "0,3,-1,-1,-1,-1,10,20,610,420");
    auto back = WindowPlacement::FromProfileText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, wp);
    // The refused texts are empty, too short, not numeric, and one number short of ten.
    for (const char *bad : {"", "1,2,3", "a,b,c,d,e,f,g,h,i,j", "0,1,-1,-1,-1,-1,10,20,610"})
        EXPECT_FALSE(WindowPlacement::FromProfileText(bad)) << bad;

    // Kept in the profile, found again whatever the case of the names.
    Profile p;
    p.WriteProfileString("Settings", "WindowsPosition", text);
    EXPECT_EQ(p.GetProfileString("SETTINGS", "windowsposition"), text);

    QWidget w;
    WindowPlacement normal;
    normal.normalPosition = {30, 40, 330, 240};
    SetWindowPlacement(&w, normal);
    // The rectangle is the area inside the window manager's frame, known
    // before the frame is: it reads back as it was set.
    EXPECT_EQ(w.geometry(), QRect(30, 40, 300, 200));
    // The position holds edges while Qt's rectangle holds a size: 30 to 330 is a width of 300, and
    // 40 to 240 a height of 200. Reading must turn it back into the same edges.
    EXPECT_EQ(GetWindowPlacement(&w).normalPosition, normal.normalPosition);
    EXPECT_EQ(GetWindowPlacement(&w).showCmd, SW_SHOWNORMAL);
}

TEST(UiFramework, WindowsComeBackWithTheirTitleBarOnTheScreen)
{
    // The rectangles exclude the title bar, which lies above them. With the 25 pixels passed
    // below, a window's top may therefore be no higher than 25.
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        const char *what;
        QRect saved, shown;
    };
    // A window below the screen is moved up until its bottom meets the edge: 1000 - 600 = 400. For
    // one 1400 high that would be -400, so the limit of 25 wins and its bottom stays outside.
    // Sideways, 100 visible pixels (-700 + 800) are enough to leave a window alone, but 50 are
    // not. One off to the right goes to 1600 - 800 = 800.
    const Case cases[] = {
        {"on the screen", {100, 80, 800, 600}, {100, 80, 800, 600}},
        {"title bar just on the screen", {100, 25, 800, 600}, {100, 25, 800, 600}},
        {"title bar above the screen", {100, 5, 800, 600}, {100, 25, 800, 600}},
        {"far above", {100, -900, 800, 1200}, {100, 25, 800, 1200}},
        {"below the screen", {100, 1200, 800, 600}, {100, 400, 800, 600}},
        {"on a screen that is gone, below and to the left", {-2500, 1400, 800, 600}, {0, 400, 800, 600}},
        {"taller than the screen, far below", {100, 3000, 800, 1400}, {100, 25, 800, 1400}},
        {"partly below, title bar on the screen", {100, 700, 800, 600}, {100, 700, 800, 600}},
        {"left of the screen, a grip showing", {-700, 80, 800, 600}, {-700, 80, 800, 600}},
        {"left of the screen", {-750, 80, 800, 600}, {0, 80, 800, 600}},
        {"on a screen that is gone, to the right", {3000, 80, 800, 600}, {800, 80, 800, 600}},
        {"wider than the screen", {-10, 80, 2000, 600}, {-10, 80, 2000, 600}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeepOnScreen(c.saved, screen, 25), c.shown) << c.what;
}

TEST(UiFramework, MenuResourcesParseAndRefuseDamage)
{
    // The backslash and t before Ctrl+O are two characters of the menu text and become a tab
    // inside the item's label; the real tab after them separates the label from the command id.
    // Indentation carries no meaning.
    auto m = ParseMenu(QStringLiteral("POPUP ファイル(&F)\n  開く(&O)...\\tCtrl+O\t57601\n  -\n  POPUP 最近\n    x\t5\n  "
                                      "END\nEND\n# comment\n"));
    ASSERT_TRUE(m);
    // The parsed item is a nameless root, and the menus of the bar are its children.
    ASSERT_EQ(m->children.size(), 1u);
    const MenuItem &file = m->children[0];
    ASSERT_EQ(file.children.size(), 3u);
    EXPECT_EQ(file.children[0].text, QStringLiteral("開く(&O)...\tCtrl+O"));
    EXPECT_EQ(file.children[0].id, 57601u);
    EXPECT_EQ(file.children[1].kind, MenuItem::Separator);
    EXPECT_EQ(file.children[2].children[0].id, 5u);
    // A popup left open, an END without a popup, an item without an id and an item with id 0 each
    // make the whole text invalid.
    for (const char *bad : {"POPUP a\nx\t1\n", "END\n", "POPUP a\nitem without id\nEND\n", "POPUP a\nx\t0\nEND\n"})
        EXPECT_FALSE(ParseMenu(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(LoadMenu(128));
    EXPECT_FALSE(LoadMenu(1));
    EXPECT_FALSE(LoadAccelerators(128).empty());
}

// In every menu of every menu resource, each access key leads to one item:
// a key two items share only moves between them, and Enter is needed then.
TEST(UiFramework, EveryMenuGivesEachAccessKeyToOneItem)
{
    const QStringList files = QDir(QStringLiteral(":/menus")).entryList({QStringLiteral("*.txt")}, QDir::Files);
    // With no files found the loop below would pass without checking a thing.
    ASSERT_FALSE(files.isEmpty());
    int menus = 0;
    // A std::function, because the lambda calls itself for submenus and needs a name that it can
    // capture.
    std::function<void(const MenuItem &, const QString &)> walk = [&](const MenuItem &menu, const QString &where) {
        ++menus;
        // Begun afresh for each menu, so a submenu may use a key again that its parent has taken.
        std::map<int, QString> taken;
        for (const MenuItem &item : menu.children) {
            if (item.kind == MenuItem::Separator)
                continue;
            // Cuts off the shortcut after the tab, which is not part of the label.
            const QString text = item.text.section(QLatin1Char('\t'), 0, 0);
            // Gives Alt with the letter marked by the ampersand, or an empty sequence if none is
            // marked; such items are passed over.
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty()) {
                // emplace does not overwrite: on a clash fresh is false and at leads to the item
                // that had the key first, so the message can name both.
                const auto [at, fresh] = taken.emplace(key[0].toCombined(), text);
                EXPECT_TRUE(fresh) << where.toStdString() << ": " << at->second.toStdString() << " and "
                                   << text.toStdString() << " share " << key.toString().toStdString();
            }
            if (item.kind == MenuItem::Popup)
                walk(item, where + QStringLiteral(" > ") + text);
        }
    };
    for (const QString &file : files) {
        // The number in front of the first dot of the file name is the resource id.
        const auto menu = LoadMenu(file.section(QLatin1Char('.'), 0, 0).toUInt());
        ASSERT_TRUE(menu) << file.toStdString();
        walk(*menu, file);
    }
    // Guards against menus that load but are nearly empty, which would pass the check of keys too
    // easily.
    EXPECT_GT(menus, 20);
}

TEST(UiFramework, StatusBarPanesFollowTheirUpdateHandlers)
{
    Fixture f;
    f.main->CreateStatusBar({ID_SEPARATOR, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, 3100});
    f.main->OnUpdate(3100, [](CmdUI &ui) {
        ui.Enable();
        ui.SetText(QStringLiteral("3/10"));
    });
    // Panes are refreshed at idle time like tool buttons, so their text is set after this call.
    f.app.OnIdle(0);
    EXPECT_EQ(f.main->GetPaneText(f.main->CommandToIndex(3100)), QStringLiteral("3/10"));
    // The offscreen platform cannot tell the lock keys: CAP stays blank
    // rather than lit whatever the keyboard holds.
    EXPECT_EQ(f.main->GetPaneText(f.main->CommandToIndex(ID_INDICATOR_CAPS)), QString());
    EXPECT_EQ(f.main->GetPaneText(f.main->CommandToIndex(ID_INDICATOR_KANA)), QString());
    f.main->SetMessageText(QStringLiteral("作業中"));
    EXPECT_EQ(f.main->GetPaneText(0), QStringLiteral("作業中"));
    // An empty message does not blank the first pane but brings back the ready text.
    f.main->SetMessageText(QString());
    EXPECT_EQ(f.main->GetPaneText(0), QStringLiteral("レディ"));
}

TEST(UiFramework, ScreenMirrorKeepsFeedbackUntilTheViewIsInvalidated)
{
    TestView view;
    view.resize(40, 30);
    view.show();
    QApplication::processEvents();
    view.UpdateWindow();
    const int drawsBefore = view.draws;
    // At least one, since the window system may ask for more than one paint while showing the
    // window.
    EXPECT_GE(drawsBefore, 1);
    // A deep copy, so that later drawing into the mirror cannot change the picture it is compared
    // with.
    const QImage before = view.Mirror().Image().copy();
    EXPECT_EQ(before.pixel(5, 5) & 0xFFFFFF, 0x00FF00u);

    // An exclusive-or outline drawn twice leaves the window as it was, and
    // drawing it does not redraw the document under it.
    for (int i = 0; i < 2; ++i) {
        auto dc = view.GetClientDC();
        // R2_NOT inverts the pixels under the pen, so the same outline drawn a second time
        // restores them.
        dc->SetROP2(R2_NOT);
        dc->Rectangle(2, 2, 20, 20);
        dc->End();
        QApplication::processEvents();
        if (i == 0) {
            // After the first outline the mirror must differ; otherwise the equality at the end
            // would hold even if nothing had been drawn.
            EXPECT_NE(view.Mirror().Image(), before);
        }
    }
    EXPECT_EQ(view.Mirror().Image(), before);
    EXPECT_EQ(view.draws, drawsBefore);

    IntRect r{0, 0, 10, 10};
    // Marks the area as out of date, and UpdateWindow then paints at once. Together they cost
    // exactly one redraw.
    view.InvalidateRect(&r);
    view.UpdateWindow();
    EXPECT_EQ(view.draws, drawsBefore + 1);
}

TEST(UiFramework, DroppedFilesReachTheFrameAndBarStateSurvives)
{
    // Keeps the paths it is given, and makes the protected dropEvent public so that the test can
    // call it directly.
    struct DropFrame : MainFrame {
        QStringList dropped;
        void OnDropFiles(const QStringList &paths) override { dropped = paths; }
        using MainFrame::dropEvent;
    };
    Profile profile;
    Application app(profile);
    DropFrame frame;
    frame.resize(400, 300);
    // The drop event just points to this data and no drag object owns it, so the test deletes it
    // itself.
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.VPF")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.jpg"))});
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the handler: a real drop needs a drag session first.
    frame.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(frame.dropped, (QStringList{QStringLiteral("/tmp/a.VPF"), QStringLiteral("/tmp/b.jpg")}));
    delete mime;

    // Bars keep their visibility through the profile.
    QDockWidget *dock = frame.CreateDockBar(QStringLiteral("オブジェクトリスト"), QStringLiteral("PartsBar"),
                                            new QWidget, Qt::RightDockWidgetArea,
                                            Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    ToolBar *bar = frame.CreateToolBar(QStringLiteral("標準"), QStringLiteral("StdBar"), {57600});
    frame.show();
    bar->hide();
    // Saved with the tool bar hidden and the dock shown. Both are then switched the other way, so
    // loading has to change each of them back for the checks to pass.
    frame.SaveBarState(profile, "ToolbarInfo");
    bar->show();
    dock->hide();
    EXPECT_TRUE(frame.LoadBarState(profile, "toolbarinfo"));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(dock->isVisible());
    // A profile without a saved state is reported as false, so a caller can keep its default
    // layout.
    Profile empty;
    EXPECT_FALSE(frame.LoadBarState(empty, "ToolbarInfo"));
}

TEST(UiFramework, EveryTabOfAManyPagedSheetIsInSight)
{
    std::vector<std::string> log;
    PropertySheet sheet(QStringLiteral("イメージ"));
    for (const char *caption : {"枠", "透明色", "型抜き", "ﾍﾞｼﾞｪ切り抜き", "切り抜き", "画質調整", "特殊効果",
                                "影", "ぼかし模様", "ｲﾒｰｼﾞ確認", "貼り付け方", "位置"})
        sheet.AddPage(new RecordingPage(QString::fromUtf8(caption), log));
    sheet.show();
    // Lets the layout settle first, as the tab rectangles are final only after that.
    QApplication::processEvents();
    const QTabBar *bar = sheet.findChild<QTabWidget *>()->tabBar();
    // A tab reached just by scrolling would lie partly or wholly outside the bar's own rectangle
    // and fail here.
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << i;
}
