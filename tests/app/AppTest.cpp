// The application: the command line, the user's folders, the start command,
// window placements, and documents made, saved, closed and opened through
// the application's commands.
#include "TestApp.h"
#include "../support/Fifo.h"
#include "../support/LockedFolder.h"
#include "../support/SampleLayout.h"
#include "../support/SmallFileSystem.h"
#include "app/FileKinds.h"
#include "app/MainFrame.h"
#include "foundation/widgets/FontComboBox.h"
#include "app/SplashWnd.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "data/AddressCompletion.h"
#include "data/AtenaInputDlg.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteConfigDlg.h"
#include "data/DataFrame.h"
#include "data/DataView.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/TerminationRequests.h"
#include "program/ProgramWiring.h"
#include "sheets/SheetList.h"
#include "sheets/UserSheetFile.h"
#include "view/VeskView.h"
#include "support/FileBytes.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QFileDialog>
#include <QFile>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file head: the signature in 64 bytes and the version.
QByteArray Head(const char *signature, uint32_t version)
{
    QByteArray b(64, '\0');
    b.replace(0, int(strlen(signature)), signature);
    for (int i = 0; i < 4; ++i)
        b.append(char((version >> (8 * i)) & 0xFF));
    return b;
}

TEST(CommandLine, FilesAndPrintVerbs)
{
    using C = CommandLineInfo;
    struct Case {
        QStringList args;
        bool ok;
        C::Shell shell;
        QString file, printer;
        bool splash;
    };
    const Case cases[] = {
        {{}, true, C::FileNew, {}, {}, true},
        {{"a.vpf"}, true, C::FileOpen, "a.vpf", {}, true},
        {{"--no-splash", "a.vpf"}, true, C::FileOpen, "a.vpf", {}, false},
        {{"--print", "a.vpf"}, true, C::FilePrint, "a.vpf", {}, false},
        {{"/pt", "a.vpf", "PDF"}, true, C::FilePrintTo, "a.vpf", "PDF", false},
        {{"--print"}, false, C::FilePrint, {}, {}, true},
        {{"a.vpf", "b.vpf"}, false, C::FileOpen, "a.vpf", {}, true},
        {{"--frobnicate"}, false, C::FileNew, {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        C info;
        EXPECT_EQ(info.Parse(c.args), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(info.shellCommand, c.shell);
        EXPECT_EQ(info.fileName, c.file);
        EXPECT_EQ(info.printerName, c.printer);
        EXPECT_EQ(info.showSplash, c.splash);
    }
}

TEST(UserFolders, MadeWhereTheyCanBeElseTheParent)
{
    QTemporaryDir tmp;
    const QString home = tmp.filePath("data");
    UserFolders f = UserFolders::Make(home, tmp.filePath("docs"), "/prog", "Vesk");
    EXPECT_EQ(f.userData, home + "/Mirtal/Vesk");
    EXPECT_EQ(f.appData, f.userData);
    EXPECT_EQ(f.parts, f.userData + "/部品");
    EXPECT_EQ(f.gradation, f.userData + "/グラデーション");
    EXPECT_TRUE(QFileInfo(f.parts).isDir());
    EXPECT_TRUE(QFileInfo(f.gradation).isDir());

    // A file where a folder should be: that folder falls back to its parent.
    const QString home2 = tmp.filePath("data2");
    QDir().mkpath(home2);
    WriteAll(home2 + "/Mirtal", "x");
    f = UserFolders::Make(home2, tmp.filePath("docs"), "/prog", "Vesk");
    EXPECT_EQ(f.appData, "/prog");
    EXPECT_EQ(f.userData, home2 + "/Vesk");
    QDir().mkpath(tmp.filePath("data3/Mirtal/Vesk"));
    WriteAll(tmp.filePath("data3/Mirtal/Vesk/部品"), "x");
    f = UserFolders::Make(tmp.filePath("data3"), tmp.filePath("docs"), "/prog", "Vesk");
    EXPECT_EQ(f.parts, f.userData);
    EXPECT_EQ(f.gradation, f.userData + "/グラデーション");
}

TEST(MainPlacement, DefaultCoversMostOfTheScreenCentred)
{
    const ui::WindowPlacement wp = CMainFrame::DefaultPlacement(1000, 801);
    EXPECT_EQ(wp.showCmd, ui::SW_SHOWNORMAL);
    // 85 % of 801 rounds to 681; the halves of what is left truncate.
    EXPECT_EQ(wp.normalPosition.left, 75);
    EXPECT_EQ(wp.normalPosition.top, 60);
    EXPECT_EQ(wp.normalPosition.right, 925);
    EXPECT_EQ(wp.normalPosition.bottom, 741);
}

TEST(Splash, KeyClosesItOnceSwallowedAndTheStartCommandFollows)
{
    SetSplashEnabled(true);
    QWidget target;
    int closed = 0;
    CSplashWnd::ShowSplashScreen(nullptr, [&] { ++closed; });
    ASSERT_NE(CSplashWnd::Instance(), nullptr);
    // A second request while it shows makes no second window.
    CSplashWnd::ShowSplashScreen(nullptr, [&] { closed += 10; });
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_TRUE(QApplication::sendEvent(&target, &key) && key.isAccepted());
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    EXPECT_EQ(closed, 1);
    // Gone: events pass again.
    EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&target, &key));
    SetSplashEnabled(false);
}

// An application on a program folder of its own (the shipped paper list),
// with the user's folders in a temporary folder, its dialogs answered here.
struct AppFixture : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    QStringList saveAnswers; // names given to the save dialogs, in order
    QString openAnswer;      // the file chosen in the open dialog; none cancels it
    int paperChoices = 0;
    bool withDictionary = true; // the program folder holds the postal-code dictionary

    void Start(CommandLineInfo info = {}) { ASSERT_TRUE(TryStart(info)); }
    bool TryStart(CommandLineInfo info)
    {
        app = MakeTestApp(tmp, profile, info, withDictionary);
        app->fileDialogHook = [this](bool open, const QString &, QString &name) {
            if (open) {
                name = openAnswer;
                return !name.isEmpty();
            }
            if (saveAnswers.isEmpty())
                return false;
            name = saveAnswers.takeFirst();
            return true;
        };
        app->paperChoiceHook = [this](FORMDATA &, int &, int &) {
            ++paperChoices;
            return false;
        };
        if (!app->InitInstance())
            return false;
        app->MainFrame()->show();
        return true;
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(true);
        app.reset();
    }
    CVeskDoc *Active() { return app->ActiveLayoutDocument(); }
    QString Path(const char *name) { return tmp.filePath(name); }
    // The data window's template, as the program makes it.
    void UseDataTemplate()
    {
        app->dataTemplate = MakeDataWindowTemplate();
    }
    // The data window of a layout (null while none is open).
    static CDataView *DataViewOf(CVeskDoc &doc)
    {
        for (ui::View *v : doc.GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                return d;
        return nullptr;
    }
};

TEST_F(AppFixture, FileDialogsStartInTheDocumentsFolder)
{
    Start();
    // Nothing chosen yet: the documents folder, never the hidden data folder.
    EXPECT_EQ(app->GetInitialFileFolder(), tmp.filePath("docs"));
    app->RememberFileFolder(tmp.filePath("elsewhere/a.vpf"));
    EXPECT_EQ(app->GetInitialFileFolder(), tmp.filePath("elsewhere"));
}

TEST_F(AppFixture, PaperListCacheGoesToTheCacheFolder)
{
    Start();
    SheetStore store;
    ASSERT_TRUE(app->LoadSheetLists(store));
    EXPECT_FALSE(store.sheets.empty());
    // The program folder may be read-only (an installed copy): nothing is
    // written beside the shipped list, and the next start reads the cache.
    EXPECT_FALSE(QFileInfo::exists(Path("prog/VESK15.VLB")));
    EXPECT_TRUE(QFileInfo::exists(Path("cache/VESK15.VLB")));
    SheetStore again;
    again.cacheFolder = Path("cache").toStdString();
    SheetPtrList cached;
    EXPECT_TRUE(LoadSheetListCache(Path("prog/Vesk15.VLI").toStdString(), cached, false, again.cacheFolder));
    EXPECT_EQ(cached.size(), store.sheets.size());
}

TEST_F(AppFixture, SavedDocumentsCarryAPictureOfTheSheet)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    saveAnswers << Path("pictured.VPF");
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ui::ID_FILE_SAVE));
    QImage picture;
    ASSERT_EQ(CViewFileDialog::LoadPreview(Path("pictured.VPF"), CViewFileDialog::DocumentMode, picture),
              CViewFileDialog::Image)
        << "the open dialog would show no picture";
    // The longer side is 128 pixels and a margin of 4 on every side.
    const int W = int(doc->Sheet.width), H = int(doc->Sheet.height);
    EXPECT_EQ(std::max(picture.width(), picture.height()), 136);
    EXPECT_NEAR(double(picture.width()) / picture.height(), double(W + 40) / (H + 40), 0.1);
    // White paper in the middle, the desk colour in the margin.
    EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(picture.pixel(1, 1) & 0xFFFFFF, app->GetSheetColor(true) & 0xFFFFFF);
}

TEST_F(AppFixture, MainWindowTitleNamesTheActiveDocument)
{
    Start();
    const QString base = app->MainFrame()->windowTitle();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(app->MainFrame()->windowTitle(), base + " - " + doc->GetTitle());
    saveAnswers << Path("named.VPF");
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ui::ID_FILE_SAVE));
    EXPECT_EQ(app->MainFrame()->windowTitle(), base + " - named.VPF");
    // Maximised and restored, the title stays the same.
    QMdiSubWindow *child = app->MainFrame()->MdiClient()->subWindowList().value(0);
    ASSERT_NE(child, nullptr);
    child->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(app->MainFrame()->windowTitle(), base + " - named.VPF");
    child->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(app->MainFrame()->windowTitle(), base + " - named.VPF");
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ui::ID_FILE_CLOSE));
    QApplication::processEvents();
    EXPECT_EQ(app->MainFrame()->windowTitle(), base);
}

TEST_F(AppFixture, MaximisedLayoutWindowFillsTheWorkspace)
{
    profile.WriteProfileInt("Config", "OpenType", 1);
    profile.WriteProfileInt("Config", "OpenFull", 1);
    Start();
    app->OnFileNewA4();
    QApplication::processEvents();
    QMdiArea *area = app->MainFrame()->MdiClient();
    QMdiSubWindow *child = area->subWindowList().value(0);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isMaximized());
    // No title strip of its own above the window's contents: its buttons
    // stand in the menu bar.
    EXPECT_EQ(child->widget()->mapTo(area->viewport(), QPoint(0, 0)).y(), 0);
    EXPECT_NE(app->MainFrame()->menuBar()->cornerWidget(Qt::TopRightCorner), nullptr);
}

TEST_F(AppFixture, EveryToolButtonHasAPictureOfItsOwn)
{
    Start();
    int buttons = 0;
    for (CToolButtonBar *bar : app->MainFrame()->Bars())
        for (CToolButton *b : bar->Buttons()) {
            const QString id = b->objectName().mid(2);
            ASSERT_TRUE(b->objectName().startsWith("id"));
            ++buttons;
            // Without a drawing the button would show the letters of its tip.
            EXPECT_TRUE(QFile::exists(":/icons/" + id + ".svg")) << id.toStdString();
        }
    EXPECT_GT(buttons, 60);
}

TEST_F(AppFixture, FontBarShowsTheFaceNewTextGets)
{
    Start();
    const CFontBar &bar = app->MainFrame()->m_wndFontBar;
    EXPECT_EQ(bar.m_faceJapanese->currentText(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(bar.m_faceLatin->currentIndex(), 0); // the same face as the Japanese
    EXPECT_EQ(bar.m_size->currentText(), QStringLiteral("14"));
}

TEST_F(AppFixture, FontBarListsDrawTheirFaceNamesOnceTheProgramIsIdle)
{
    // The names are drawn after the start, in idle time, so that the list's
    // first opening finds them.
    Start();
    const CFontBar &bar = app->MainFrame()->m_wndFontBar;
    ASSERT_GT(bar.m_faceJapanese->count(), 0);
    app->OnIdle(0);
    EXPECT_FALSE(bar.m_faceJapanese->FacesDrawn());
    QElapsedTimer waited;
    waited.start();
    while ((!bar.m_faceJapanese->FacesDrawn() || !bar.m_faceLatin->FacesDrawn()) && waited.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(bar.m_faceJapanese->FacesDrawn());
    EXPECT_TRUE(bar.m_faceLatin->FacesDrawn());
}

TEST_F(AppFixture, StartCommandFollowsTheOpeningSettings)
{
    struct Case {
        int openingType, toSheetInfo;
        unsigned command;
        bool firstStart;
    };
    const Case cases[] = {{0, 0, 32972, true}, {1, 0, 32807, false}, {1, 1, 32972, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.openingType * 10 + c.toSheetInfo);
        profile.WriteProfileInt("Config", "OpeningType", c.openingType);
        profile.WriteProfileInt("Config", "ToSheetInfo", c.toSheetInfo);
        Start();
        EXPECT_EQ(app->m_nStartCommand, c.command);
        EXPECT_EQ(app->m_bFirstStart, c.firstStart);
        EXPECT_DOUBLE_EQ(app->m_dTomboTop, 25.0);
        EXPECT_DOUBLE_EQ(app->m_dTomboLeft, 10.0);
        app.reset();
    }
}

TEST_F(AppFixture, WithoutTheSplashWindowTheStartCommandStillRuns)
{
    // "vesk --no-splash" run as the program runs: no splash window closes to
    // post the start command, yet the new layout the settings ask for is open
    // at the program's first idle pass.
    profile.WriteProfileInt("Config", "OpeningType", 1);
    CommandLineInfo info;
    ASSERT_TRUE(info.Parse({"--no-splash"}));
    app = MakeTestApp(tmp, profile, info);
    bool idled = false;
    CVeskDoc *openAtIdle = nullptr;
    app->onStartedIdle = [&] {
        idled = true;
        openAtIdle = Active();
        QCoreApplication::exit(0);
    };
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    guard.start(60000);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_TRUE(idled);
    EXPECT_NE(openAtIdle, nullptr);
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

TEST_F(AppFixture, PostalDictionaryOpensAtStartAndClosesAtExit)
{
    Start();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    ASSERT_TRUE(app->m_zipQuery.IsOpen());
    // The address lookup reaches it; a town whose name is the typed rest is
    // the one found, not the buildings whose names begin with it.
    std::string zip, address = *codepage::fromUtf8("東京都千代田区丸の内");
    ASSERT_TRUE(LookupAddressDirect(app->m_zipQuery, profile, zip, address));
    EXPECT_EQ(zip, "100-0005");
    app->ExitInstance();
    EXPECT_FALSE(app->m_zipQuery.IsOpen());
    app.reset();

    // Without it: a word, and the program starts all the same.
    withDictionary = false;
    QFile::remove(tmp.filePath("prog/ZIPDIC.IDX"));
    Start();
    EXPECT_FALSE(app->m_zipQuery.IsOpen());
    ASSERT_EQ(messages.shown.size(), 1u);
    // It says which file it looked for.
    EXPECT_EQ(messages.lastText(), QStringLiteral("郵便番号辞書の初期化ができませんでした\n%1 がありません。")
                                       .arg(QDir::toNativeSeparators(tmp.filePath("prog/ZIPDIC.IDX"))));
    EXPECT_TRUE(app->MainFrame()->isVisible());
}

TEST_F(AppFixture, NewSaveCloseOpenGivesTheSameDocument)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    // No paper used last: A4, the paper a first start offers.
    EXPECT_FALSE(doc->Sheet.productName.empty());
    const std::string product = doc->Sheet.productName;

    saveAnswers << Path("first.VPF");
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ui::ID_FILE_SAVE));
    EXPECT_EQ(doc->GetPathName(), Path("first.VPF"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(app->GetRecentFileList()[0], Path("first.VPF"));
    EXPECT_EQ(app->m_strLastFileFolder, tmp.path());

    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ui::ID_FILE_CLOSE));
    EXPECT_EQ(Active(), nullptr);

    auto *opened = dynamic_cast<CVeskDoc *>(app->OpenDocumentFile(Path("first.VPF")));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Active(), opened);
    EXPECT_EQ(opened->Sheet.productName, product);
    EXPECT_FALSE(opened->IsModified());
    ASSERT_TRUE(opened->DoSave(Path("second.VPF")));
    EXPECT_EQ(ReadAll(Path("second.VPF")), ReadAll(Path("first.VPF")));
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();

    // The recent-file list outlives the program.
    app->ExitInstance();
    EXPECT_EQ(QString::fromStdString(profile.GetProfileString("Recent File List", "File1")), Path("second.VPF"));
}

// The open document opened again through a symbolic link to its file is
// the document already open: no second window shows the file without the
// change just made, the lock is the one beside the file, and the next save
// asks nothing about another program.
TEST_F(AppFixture, TheOpenDocumentOpenedThroughALinkIsTheSameDocument)
{
    Start();
    ASSERT_TRUE(QDir().mkpath(Path("real")));
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    saveAnswers << Path("real/labels.VPF");
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ui::ID_FILE_SAVE));
    ASSERT_TRUE(QFile::link(Path("real/labels.VPF"), Path("link.VPF")));
    ASSERT_TRUE(QFile::link(Path("real"), Path("folder")));
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    auto change = [&] {
        view->CurPage->AddPart(sample::Figure(1, 0, 0, 200, 100, RGB(0, 0, 255)));
        doc->SetModifiedFlag(true);
    };
    for (const char *name : {"link.VPF", "folder/labels.VPF"}) {
        SCOPED_TRACE(name);
        change();
        ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ui::ID_FILE_SAVE));
        change(); // and one more, not saved
        openAnswer = Path(name);
        messages.shown.clear();
        ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ui::ID_FILE_OPEN));
        EXPECT_EQ(Active(), doc);
        EXPECT_EQ(app->MainFrame()->MdiClient()->subWindowList().size(), 1);
        EXPECT_TRUE(doc->IsModified()) << "the change not saved is still there";
        EXPECT_TRUE(QFile::exists(Path("real/.labels.VPF.lock")));
        EXPECT_FALSE(QFile::exists(Path(".link.VPF.lock")));
        ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ui::ID_FILE_SAVE));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    }
    EXPECT_TRUE(QFileInfo(Path("link.VPF")).isSymLink()) << "the save wrote through the link";
}

TEST_F(AppFixture, UserSheetsComeFromTheUsersDataFolder)
{
    Start();
    const QString folder = app->UserSheetFolder();
    EXPECT_TRUE(folder.startsWith(Path("share")));
    // One user sheet in the user's folder, another where earlier versions
    // kept it: the user's own list wins.
    auto list = [](const char *product) {
        SheetPtrList sheets;
        sheets.push_back(std::make_unique<FORMDATA>());
        sheets.back()->groupName = sheetnames::kUserSheetGroup;
        sheets.back()->productName = product;
        return sheets;
    };
    ASSERT_TRUE(WriteUserSheetFile(Path("prog/USER.VLI").toStdString(), list("OLD")));
    ASSERT_TRUE(WriteUserSheetFile(QDir(folder).filePath("USER.VLI").toStdString(), list("MINE")));
    SheetStore store;
    ASSERT_TRUE(app->LoadSheetLists(store));
    ASSERT_FALSE(store.sheets.empty());
    EXPECT_EQ(store.sheets.back()->productName, "MINE");
}

TEST_F(AppFixture, FileOnTheCommandLineOpensAndNoStartCommandFollows)
{
    Start();
    app->OnFileNewA4();
    ASSERT_TRUE(Active()->DoSave(Path("given.VPF")));
    app.reset();

    CommandLineInfo info;
    ASSERT_TRUE(info.Parse({Path("given.VPF")}));
    Start(info);
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetPathName(), Path("given.VPF"));
    EXPECT_EQ(app->m_nStartCommand, 0u);
    EXPECT_FALSE(app->m_bStartingUp);
    app.reset();

    // A file that cannot be opened says why; the program stays, with the
    // start menu to follow and no paper choice yet.
    WriteAll(Path("bad.VPF"), "junk");
    CommandLineInfo bad;
    ASSERT_TRUE(bad.Parse({Path("bad.VPF")}));
    EXPECT_TRUE(TryStart(bad));
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("壊れています")));
    EXPECT_EQ(app->m_nStartCommand, CVeskPrintApp::ID_START_MENU);
    EXPECT_EQ(paperChoices, 0);
    app.reset();

    // So does a named pipe, without waiting for a writer; it is named for
    // what it is.
    const Fifo pipe(Path("pipe.VPF"));
    ASSERT_TRUE(pipe.Made());
    CommandLineInfo piped;
    ASSERT_TRUE(piped.Parse({Path("pipe.VPF")}));
    messages.shown.clear();
    EXPECT_TRUE(TryStart(piped));
    EXPECT_EQ(pipe.Opened(), 0);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("通常のファイルではない")));
    EXPECT_EQ(app->m_nStartCommand, CVeskPrintApp::ID_START_MENU);
}

TEST_F(AppFixture, RefusedFilesLeaveTheOpenDocumentAsItWas)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->DoSave(Path("good.VPF")));
    const QByteArray good = ReadAll(Path("good.VPF"));

    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut.VPF", good.left(good.size() / 2)},
        {"newer.VPF", Head("Vesk for Windows", 3841) + good.mid(68)},
        {"short.VPF", QByteArray("Vesk for")},
        {"other.txt", good},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Path(c.name), c.bytes);
        messages.shown.clear();
        EXPECT_EQ(app->OpenDocumentFile(Path(c.name)), nullptr);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("壊れています"))) << messages.lastText().toStdString();
        EXPECT_EQ(Active(), doc);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(app->m_pLayoutTemplate->GetDocuments().size(), 1u);
    }
    // With the layout still open no paper choice follows; with none left
    // open, the paper choice for a new one does.
    EXPECT_EQ(paperChoices, 0);
    app->CloseAllDocuments(true);
    EXPECT_EQ(app->OpenDocumentFile(Path("cut.VPF")), nullptr);
    EXPECT_EQ(paperChoices, 1);
}

// A named pipe opens only once someone writes to it: given to the open
// dialog or the recent-file list under any of the program's extensions, it
// is refused with the bad-file message before it is opened, and the
// modified layout stays as it was.
TEST_F(AppFixture, APipeIsRefusedAtOnceAndTheModifiedLayoutStays)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    const int32_t portrait = doc->Portrait;
    doc->Portrait = !portrait;
    doc->SetModifiedFlag(true);
    CMainFrame &frame = *app->MainFrame();
    for (const char *name : {"pipe.VPF", "pipe.VLF", "pipe.VDF", "pipe.VPE"}) {
        SCOPED_TRACE(name);
        const Fifo pipe(Path(name));
        ASSERT_TRUE(pipe.Made());
        // ファイル → 開く, then the same file from the recent-file list.
        openAnswer = Path(name);
        QAction *open = MenuItem(frame, ui::ID_FILE_OPEN);
        ASSERT_NE(open, nullptr);
        messages.shown.clear();
        open->trigger();
        app->AddToRecentFileList(Path(name));
        QAction *recent = MenuItem(frame, ui::ID_FILE_MRU_FILE1);
        ASSERT_NE(recent, nullptr);
        recent->trigger();
        EXPECT_EQ(pipe.Opened(), 0);
        ASSERT_EQ(messages.shown.size(), 2u);
        for (const auto &m : messages.shown)
            EXPECT_TRUE(m.text.contains(QStringLiteral("通常のファイルではない"))) << m.text.toStdString();
        EXPECT_EQ(Active(), doc);
        EXPECT_EQ(doc->Portrait, !portrait);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(app->m_pLayoutTemplate->GetDocuments().size(), 1u);
    }
    EXPECT_EQ(paperChoices, 0);
}

TEST_F(AppFixture, OpeningWhileTheLayoutIsModifiedLosesNothing)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->DoSave(Path("mine.VPF")));
    ASSERT_TRUE(QFile::copy(Path("mine.VPF"), Path("other.VPF")));
    const QByteArray onDisk = ReadAll(Path("mine.VPF"));
    const int32_t portrait = doc->Portrait;
    doc->Portrait = !portrait;
    doc->SetModifiedFlag(true);

    // Its own file again: its window comes forward, unread and unsaved.
    messages.shown.clear();
    EXPECT_EQ(app->OpenDocumentFile(Path("mine.VPF")), doc);
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_EQ(Active(), doc);
    EXPECT_EQ(doc->Portrait, !portrait);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadAll(Path("mine.VPF")), onDisk);

    // Another file, and the save question of this one cancelled: nothing
    // opens and no paper choice follows.
    messages.answers = {IDCANCEL};
    EXPECT_EQ(app->OpenDocumentFile(Path("other.VPF")), nullptr);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(paperChoices, 0);
    EXPECT_EQ(Active(), doc);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(app->m_pLayoutTemplate->GetDocuments().size(), 1u);
}

// Ctrl+S onto a full disk: the program says the disk is full, the file on
// the disk stays as it was and the document keeps its changes. A small
// document fits whole in the device's buffer, so its write fails only at the
// last flush; a large one fails while it is written.
TEST_F(AppFixture, SavingOntoAFullDiskKeepsTheOldFile)
{
    SmallFileSystem disk(1024);
    if (!disk.Mounted())
        GTEST_SKIP() << "cannot mount a file system to fill: " << disk.WhyNot();
    Start();
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large document" : "small document");
        app->OnFileNewA4();
        CVeskDoc *doc = Active();
        ASSERT_NE(doc, nullptr);
        auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
        for (int i = 0; i < (large ? 300 : 1); ++i)
            view->CurPage->AddPart(sample::Figure(i % 3, -400 + i, -200, -300 + i, -100, RGB(200, 80, i % 256)));
        const QString path = disk.Path(large ? "large.VPF" : "small.VPF");
        ASSERT_TRUE(doc->DoSave(path));
        const QByteArray before = ReadAll(path);
        ASSERT_EQ(before.size() > 16384, large) << before.size();
        app->CloseAllDocuments(true);

        doc = dynamic_cast<CVeskDoc *>(app->OpenDocumentFile(path));
        ASSERT_NE(doc, nullptr);
        view = dynamic_cast<CVeskView *>(doc->GetViews().front());
        view->CurPage->AddPart(sample::Figure(1, 0, 0, 200, 100, RGB(0, 0, 255)));
        doc->SetModifiedFlag(true);
        ASSERT_TRUE(disk.Fill());

        messages.shown.clear();
        QApplication::setActiveWindow(app->MainFrame());
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : app->MainFrame(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadAll(path).size(), before.size());
        EXPECT_EQ(ReadAll(path), before);
        ASSERT_EQ(messages.shown.size(), 1u) << "no message: the save looked as if it worked";
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("ディスクの空き容量が不足しています。")))
            << messages.lastText().toStdString();
        EXPECT_TRUE(doc->IsModified());
        // Nothing of the new file is left beside the old one (the lock that
        // marks the open document aside).
        QStringList left = QDir(disk.Path({})).entryList(QDir::Files | QDir::Hidden);
        left.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".lock")); });
        EXPECT_EQ(left.size(), 2) << left.join(' ').toStdString();

        app->CloseAllDocuments(true);
        ASSERT_TRUE(QFile::remove(disk.Path(QStringLiteral("filler"))));
        ASSERT_TRUE(QFile::remove(path));
    }
}

// Ctrl+S past the file-size limit the program was started under (ulimit -f
// 20, a 28 KB document): the write fails as on a full disk and the program
// says so, the file stays whole and the work open; by default the signal
// such a write raises ended the program (exit 153). A library that sets
// the signal back to its default is undone when the program comes to rest.
// The limit belongs to a process of its own: this test run again in a
// child, under bash's ulimit, as a user starts the program.
TEST_F(AppFixture, SavingPastAFileSizeLimitKeepsTheProgramAndTheOldFile)
{
    const QByteArray childFile = qgetenv("VESK_FILE_SIZE_CHILD");
    if (childFile.isEmpty()) {
        Start();
        app->OnFileNewA4();
        auto *view = dynamic_cast<CVeskView *>(Active()->GetViews().front());
        for (int i = 0; i < 52; ++i)
            view->CurPage->AddPart(sample::Figure(i % 3, -400 + i, -200, -300 + i, -100, RGB(200, 80, i % 256)));
        const QString path = Path("lim.VPF");
        ASSERT_TRUE(Active()->DoSave(path));
        const qint64 size = QFileInfo(path).size();
        ASSERT_GT(size, 20 * 1024);
        ASSERT_LT(size, 40 * 1024);
        app->CloseAllDocuments(true);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VESK_FILE_SIZE_CHILD", path);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("bash", {"-c", "ulimit -f 20 && exec \"$0\" --gtest_filter=\"$1\"",
                             QCoreApplication::applicationFilePath(),
                             "AppFixture.SavingPastAFileSizeLimitKeepsTheProgramAndTheOldFile"});
        const bool ended = child.waitForFinished(120000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QString out = QString::fromLocal8Bit(child.readAll());
        ASSERT_TRUE(ended) << out.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "killed by a signal\n" << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }

    // The child, under the limit.
    const QString path = QString::fromLocal8Bit(childFile);
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_GT(before.size(), 20 * 1024);
    ui::IgnoreFileSizeSignal(); // as the program's start does
    Start();
    CVeskDoc *doc = dynamic_cast<CVeskDoc *>(app->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr) << messages.lastText().toStdString();
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    view->CurPage->AddPart(sample::Figure(1, 0, 0, 200, 100, RGB(0, 0, 255)));
    doc->SetModifiedFlag(true);
    // A library takes the signal's handling back to its default; the next
    // rest of the program puts it back.
    std::signal(SIGXFSZ, SIG_DFL);
    app->OnIdle(0);

    messages.shown.clear();
    QApplication::setActiveWindow(app->MainFrame());
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : app->MainFrame(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 1u) << "no message: the save looked as if it worked";
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("ディスクの空き容量が不足しています。")))
        << messages.lastText().toStdString();
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(Active(), doc);
    EXPECT_TRUE(doc->IsModified());
    QStringList left = QDir(QFileInfo(path).path()).entryList({"lim*"}, QDir::Files | QDir::Hidden);
    left.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".lock")); });
    EXPECT_EQ(left, QStringList{"lim.VPF"}) << "nothing of the new file is left beside the old one";
}

TEST_F(AppFixture, OlderVersionOpensAsAModifiedUntitledCopy)
{
    Start();
    app->OnFileNewA4();
    // Written as a file of its own: the open layout is not that file.
    ASSERT_TRUE(Active()->SaveFile(Path("label.VPE"), DOCMODE_DOCUMENT));
    const QByteArray before = ReadAll(Path("label.VPE"));
    auto *doc = dynamic_cast<CVeskDoc *>(app->OpenDocumentFile(Path("label.VPE")));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(app->m_pLayoutTemplate->GetDocuments().size(), 1u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), QStringLiteral("label"));
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("label"));
    // Saving asks for a name, proposing the bare name; the old file stays.
    saveAnswers << Path("label.VPF");
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(doc->GetPathName(), Path("label.VPF"));
    EXPECT_EQ(ReadAll(Path("label.VPE")), before);
}

TEST_F(AppFixture, LayoutFileGoesIntoTheOpenDocument)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    saveAnswers << Path("part");
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(33037));
    ASSERT_TRUE(QFile::exists(Path("part.vlf")));
    EXPECT_FALSE(doc->IsModified());
    const QString title = doc->GetTitle();

    // Read into the unmodified document: the same document, now modified
    // so that closing asks about it.
    EXPECT_EQ(app->OpenDocumentFile(Path("part.vlf")), doc);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_EQ(app->m_pLayoutTemplate->GetDocuments().size(), 1u);

    // Modified: the question comes first; cancel reads nothing.
    const int32_t portrait = doc->Portrait;
    doc->Portrait = !portrait;
    messages.answers = {IDCANCEL};
    EXPECT_EQ(app->OpenDocumentFile(Path("part.vlf")), nullptr);
    EXPECT_EQ(doc->Portrait, !portrait);
}

TEST(FileKinds, SignatureVersionAndExtension)
{
    QTemporaryDir tmp;
    const char *layout = "Vesk\x83\x8c\x83\x43\x83\x41\x83\x45\x83\x67 for Windows";
    struct Case {
        const char *name;
        QByteArray bytes;
        bool layoutFile;
    };
    const Case cases[] = {
        {"a.vlf", Head(layout, 3840), true},
        {"b.VLE", Head(layout, 768), true},
        {"c.vlf", Head(layout, 3841), false},
        {"d.vdf", Head(layout, 3840), false},
        {"e.vlf", Head("Vesk for Windows", 3840), false},
        // Shorter than the head: simply not of the kind.
        {"f.vlf", Head(layout, 3840).left(66), false},
        {"g.vlf", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(tmp.filePath(c.name), c.bytes);
        EXPECT_EQ(IsLayoutFile(tmp.filePath(c.name)), c.layoutFile);
        EXPECT_FALSE(IsGenericDataFile(tmp.filePath(c.name)));
    }
    EXPECT_FALSE(IsLayoutFile(tmp.filePath("missing.vlf")));
    for (const char *ext : {"VP1", "VP9", "VPA", "VPF", "VPT"})
        EXPECT_TRUE(IsDocumentExtension(ext)) << ext;
    for (const char *ext : {"VPG", "VP0", "VLF", "VPX"})
        EXPECT_FALSE(IsDocumentExtension(ext)) << ext;
}

TEST_F(AppFixture, SaveThatCannotBeWrittenIsReportedAndKeepsTheOldFile)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    const QString folder = Path("locked");
    QDir().mkpath(folder);
    const QString file = folder + "/old.VPF";
    ASSERT_TRUE(doc->DoSave(file));
    const QByteArray old = ReadAll(file);
    const LockedFolder locked(folder);
    if (locked.Writable())
        GTEST_SKIP() << "the folder stays writable here";
    doc->SetModifiedFlag(true);
    messages.shown.clear();
    EXPECT_FALSE(doc->DoSave(file));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("保存できませんでした")));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadAll(file), old);
    // The layout-file command reports it too.
    saveAnswers << folder + "/part.vlf";
    messages.shown.clear();
    app->MainFrame()->ExecuteCommand(33037);
    EXPECT_EQ(messages.shown.size(), 1u);
}

// 名前を付けて保存 with a name longer than the file system holds says that
// the name is too long; the document stays modified and untitled.
TEST_F(AppFixture, SaveAsANameTooLongSaysSo)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    const QString title = doc->GetTitle();
    // 100 kanji are 300 bytes on the disk.
    saveAnswers << Path("") + "/" + QString(100, QChar(0x6F22)) + ".VPF";
    messages.shown.clear();
    QAction *saveAs = MenuItem(*app->MainFrame(), ui::ID_FILE_SAVE_AS);
    ASSERT_NE(saveAs, nullptr);
    saveAs->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("ファイル名が長すぎます")))
        << messages.lastText().toStdString();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_TRUE(QDir(tmp.path()).entryList({"*.VPF"}, QDir::Files).isEmpty());
}

// SIGTERM (a session that ends without asking, or kill) closes the program
// as its close command does: the modified layout is asked about, a cancel
// keeps the program and the changes, Yes saves them. The session manager's
// request to save asks the same, and a cancel there cancels the logout.
TEST_F(AppFixture, EndingTheSessionOrSigtermAsksAboutTheModifiedLayout)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    CMainFrame *frame = app->MainFrame();
    auto eventsUntil = [](const std::function<bool()> &done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };

    messages.answers = {IDCANCEL};
    EXPECT_FALSE(app->OnEndSession(true));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("変更を保存しますか")));
    // Without leave to ask, nothing is asked.
    EXPECT_TRUE(app->OnEndSession(false));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(frame->isVisible());

    // A closed terminal (SIGHUP) asks as SIGTERM does.
    for (const int signal : {SIGTERM, SIGHUP}) {
        const size_t asked = messages.shown.size();
        messages.answers = {IDCANCEL};
        ASSERT_EQ(::raise(signal), 0);
        eventsUntil([&] { return messages.shown.size() == asked + 1; });
        ASSERT_EQ(messages.shown.size(), asked + 1) << signal;
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("変更を保存しますか")));
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(Active(), doc);
        EXPECT_TRUE(doc->IsModified());
    }

    messages.answers = {IDYES};
    saveAnswers << Path("kept.VPF");
    ASSERT_EQ(::raise(SIGHUP), 0);
    eventsUntil([&] { return !frame->isVisible(); });
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(messages.shown.size(), 4u);
    EXPECT_TRUE(QFile::exists(Path("kept.VPF")));
    EXPECT_EQ(app->ActiveLayoutDocument(), nullptr);
}

// Started with nohup, the program is left running when its terminal closes:
// SIGHUP stays ignored, and nothing is asked.
TEST_F(AppFixture, AClosedTerminalLeavesAProgramStartedWithNohup)
{
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &previous), 0);
    Start();
    app->OnFileNewA4();
    Active()->SetModifiedFlag(true);
    ASSERT_EQ(::raise(SIGHUP), 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_TRUE(app->MainFrame()->isVisible());
    app->CloseAllDocuments(true);
    app.reset();
    struct sigaction after = {};
    ::sigaction(SIGHUP, &previous, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}

// Two programs save the same file: the second is asked before it writes
// over the first one's change. No keeps the file and the edits; Yes writes.
TEST_F(AppFixture, SavingOverAFileChangedElsewhereAsksFirst)
{
    Start();
    app->OnFileNewA4();
    ASSERT_TRUE(Active()->DoSave(Path("same.VPF")));
    app->CloseAllDocuments(true);
    ASSERT_NE(app->OpenDocumentFile(Path("same.VPF")), nullptr);
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);

    // The other program's save: the same file written anew.
    {
        CVeskDoc other;
        other.m_bAutoDelete = false;
        sample::MakeTwelveLabels(other, 1);
        ASSERT_TRUE(other.SaveFile(Path("same.VPF"), DOCMODE_DOCUMENT));
    }
    const QByteArray theirs = ReadAll(Path("same.VPF"));
    doc->Portrait = !doc->Portrait;
    doc->SetModifiedFlag(true);
    QAction *save = MenuItem(*app->MainFrame(), ui::ID_FILE_SAVE);
    ASSERT_NE(save, nullptr);
    messages.shown.clear();
    messages.answers = {IDNO};
    save->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("ほかのプログラムによって変更されています")))
        << messages.lastText().toStdString();
    EXPECT_EQ(ReadAll(Path("same.VPF")), theirs);
    EXPECT_TRUE(doc->IsModified());

    messages.answers = {IDYES};
    save->trigger();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(ReadAll(Path("same.VPF")), theirs);
    EXPECT_FALSE(doc->IsModified());
    // Its own save is no change by someone else.
    doc->SetModifiedFlag(true);
    save->trigger();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_FALSE(doc->IsModified());
}

// A file already open in another running copy of the program is said to be
// so when it opens here; the other copy's lock goes when it ends, and the
// lock of a copy that did not end properly is no hindrance.
TEST_F(AppFixture, AFileOpenInAnotherCopyIsSaidToBeSo)
{
    Start();
    app->OnFileNewA4();
    ASSERT_TRUE(Active()->DoSave(Path("same.VPF")));
    app->CloseAllDocuments(true);
    const QString lock = Path(".same.VPF.lock");
    EXPECT_FALSE(QFile::exists(lock));

    auto launch = [&](QProcess &p, const char *home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", Path(home) + "/config");
        env.insert("XDG_DATA_HOME", Path(home) + "/data");
        env.insert("XDG_CACHE_HOME", Path(home) + "/cache");
        env.insert("HOME", Path(home));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationDirPath() + "/vesk", {"--no-splash", Path("same.VPF")});
    };
    auto startOther = [&](QProcess &p) {
        launch(p, "other");
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(lock) && p.state() != QProcess::NotRunning && waited.elapsed() < 120000)
            p.waitForFinished(100);
        return QFile::exists(lock);
    };
    auto end = [](QProcess &p, int signal) {
        ::kill(pid_t(p.processId()), signal);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        return true;
    };

    QProcess other;
    ASSERT_TRUE(startOther(other));
    messages.shown.clear();
    ASSERT_NE(app->OpenDocumentFile(Path("same.VPF")), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("same.VPF はほかのVeskでも開かれています")))
        << messages.lastText().toStdString();
    // Told once: saving it here, and again, says nothing more.
    for (int i = 0; i < 2; ++i) {
        Active()->SetModifiedFlag(true);
        QAction *save = MenuItem(*app->MainFrame(), ui::ID_FILE_SAVE);
        ASSERT_NE(save, nullptr);
        save->trigger();
        EXPECT_FALSE(Active()->IsModified());
    }
    EXPECT_EQ(messages.shown.size(), 1u) << messages.lastText().toStdString();
    // Ended as a logout ends it: its lock goes with it, and this copy, on
    // the file still, takes the lock; a copy that opens the file now is
    // told about this one.
    ASSERT_TRUE(end(other, SIGTERM));
    auto holder = [&] {
        QLockFile held(lock);
        qint64 pid = 0;
        QString host, program;
        return held.getLockInfo(&pid, &host, &program) ? pid : 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return holder() == QCoreApplication::applicationPid(); }, 60000));
    QProcess third;
    launch(third, "third");
    QByteArray told;
    QElapsedTimer waited;
    waited.start();
    while (!QString::fromUtf8(told).contains(QStringLiteral("same.VPF はほかのVeskでも開かれています")) &&
           third.state() != QProcess::NotRunning && waited.elapsed() < 120000) {
        third.waitForReadyRead(100);
        told += third.readAll();
    }
    EXPECT_TRUE(QString::fromUtf8(told).contains(QStringLiteral("same.VPF はほかのVeskでも開かれています")))
        << told.toStdString();
    ASSERT_TRUE(end(third, SIGTERM));
    app->CloseAllDocuments(true);
    EXPECT_FALSE(QFile::exists(lock));

    // Killed outright, it leaves its lock behind: that one is stale.
    QProcess killed;
    ASSERT_TRUE(startOther(killed));
    ASSERT_TRUE(end(killed, SIGKILL));
    ASSERT_TRUE(QFile::exists(lock));
    messages.shown.clear();
    ASSERT_NE(app->OpenDocumentFile(Path("same.VPF")), nullptr);
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_TRUE(QFile::exists(lock));
    app->CloseAllDocuments(true);
    EXPECT_FALSE(QFile::exists(lock));
}

// The session's request to save asks; いいえ keeps the change unsaved and
// the program running. The session manager's order to end (a quit event)
// then closes the layout without asking again, unless it changed since.
TEST_F(AppFixture, TheSessionsEndDoesNotAskAgainAboutALayoutAnsweredNo)
{
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    CMainFrame *frame = app->MainFrame();
    messages.answers = {IDNO};
    EXPECT_TRUE(app->OnEndSession(true));
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(Active(), doc);
    EXPECT_TRUE(doc->IsModified());

    // Changed after the answer: asked again, and a cancel keeps it all.
    doc->SetModifiedFlag(true);
    messages.answers = {IDCANCEL};
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(Active(), doc);

    messages.answers = {IDNO};
    EXPECT_TRUE(app->OnEndSession(true));
    EXPECT_EQ(messages.shown.size(), 3u);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_EQ(messages.shown.size(), 3u) << messages.lastText().toStdString();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(app->ActiveLayoutDocument(), nullptr);
}

// Two copies of the program under one account: the one that changed neither
// its palette nor its defaults of new parts leaves what the other saved.
TEST(TwoCopies, AnUnchangedCopyLeavesTheOthersPaletteAndDefaults)
{
    QTemporaryDir dir;
    const QString layout = dir.filePath("labels.VPF");
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 1);
        ASSERT_TRUE(doc.SaveFile(layout, DOCMODE_DOCUMENT));
    }
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_DATA_HOME", dir.filePath("data"));
    env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
    copy.setProcessEnvironment(env);
    copy.start(QCoreApplication::applicationDirPath() + "/vesk", {"--no-splash", layout});
    // Running, with the layout open (its lock made).
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(dir.filePath(".labels.VPF.lock")) && copy.state() != QProcess::NotRunning &&
           waited.elapsed() < 120000)
        copy.waitForFinished(100);
    ASSERT_TRUE(QFile::exists(dir.filePath(".labels.VPF.lock")));

    // The other copy saves its changes meanwhile.
    const QString palette = PaletteColors::StandingFile(dir.filePath("data/Mirtal/Vesk"));
    PaletteColors theirs;
    theirs[0] = RGB(1, 2, 3);
    ASSERT_TRUE(theirs.Save(palette));
    const QString ini = dir.filePath("config/PELOR SYSTEMS/Vesk.ini");
    {
        Profile other(ini);
        other.WriteProfileInt("Settings", "TextLineSpacing", 40);
        ASSERT_TRUE(other.sync());
    }

    ::kill(pid_t(copy.processId()), SIGTERM);
    ASSERT_TRUE(copy.waitForFinished(120000));
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    PaletteColors back;
    ASSERT_TRUE(back.Load(palette));
    EXPECT_EQ(back[0], RGB(1, 2, 3));
    Profile after(ini);
    EXPECT_EQ(after.GetProfileInt("Settings", "TextLineSpacing", 0), 40);
    // What the copy itself keeps is still written.
    EXPECT_FALSE(after.GetProfileString("Settings", "WindowsPosition").empty());
}

// A named pipe, or a folder, where the file's lock would go: the file opens
// and saves under another name at once, without a lock and without a word.
TEST_F(AppFixture, ASpecialFileAtTheLockPlaceIsLeftAlone)
{
    Start();
    app->OnFileNewA4();
    ASSERT_TRUE(Active()->DoSave(Path("piped.VPF")));
    app->CloseAllDocuments(true);
    const Fifo lockPipe(Path(".piped.VPF.lock"));
    ASSERT_TRUE(lockPipe.Made());
    ASSERT_TRUE(QDir(tmp.path()).mkdir(".saved.VPF.lock"));
    const Fifo saveAsPipe(Path(".other.VPF.lock"));
    ASSERT_TRUE(saveAsPipe.Made());

    messages.shown.clear();
    ASSERT_NE(app->OpenDocumentFile(Path("piped.VPF")), nullptr);
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(lockPipe.Opened(), 0);
    QAction *saveAs = MenuItem(*app->MainFrame(), ui::ID_FILE_SAVE_AS);
    ASSERT_NE(saveAs, nullptr);
    for (const char *name : {"saved.VPF", "other.VPF"}) {
        saveAnswers << Path(name);
        saveAs->trigger();
        EXPECT_EQ(doc->GetPathName(), Path(name));
        EXPECT_TRUE(QFile::exists(Path(name))) << name;
    }
    EXPECT_EQ(saveAsPipe.Opened(), 0);
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    app->CloseAllDocuments(true);
    EXPECT_TRUE(QFileInfo(Path(".saved.VPF.lock")).isDir());
}

TEST_F(AppFixture, PlacementsRoundTripThroughTheProfile)
{
    Start();
    CMainFrame *frame = app->MainFrame();
    ui::WindowPlacement wp;
    wp.normalPosition = IntRect{40, 30, 1440, 930};
    ui::SetWindowPlacement(frame, wp);
    // Where the window stands, as large as the test's screen and its bars
    // let it be.
    const IntRect placed = ui::GetWindowPlacement(frame).normalPosition;
    // Without a layout window the child values stay as they were.
    profile.WriteProfileString("Settings", "WndChildPosition", "kept");
    frame->close();
    EXPECT_EQ(profile.GetProfileString("Settings", "WndChildPosition"), "kept");
    ui::WindowPlacement saved;
    ASSERT_TRUE(frame->LoadWindowPlacement(saved, 0));
    EXPECT_EQ(saved.normalPosition, placed);
    EXPECT_EQ(saved.showCmd, ui::SW_SHOWNORMAL);
    app.reset();

    // The next start stands where the last one was left; with a layout
    // window open, its place is kept and the data window's is emptied.
    Start();
    frame = app->MainFrame();
    EXPECT_EQ(ui::GetWindowPlacement(frame).normalPosition, placed);
    EXPECT_EQ(app->m_wpMainWindow.normalPosition, placed);
    app->OnFileNewA4();
    frame->showMinimized();
    frame->close();
    EXPECT_FALSE(profile.GetProfileString("Settings", "WndChildPosition").empty());
    EXPECT_NE(profile.GetProfileString("Settings", "WndChildPosition"), "kept");
    EXPECT_EQ(profile.GetProfileString("Settings", "WndDataPosition"), "");
    ASSERT_TRUE(frame->LoadWindowPlacement(saved, 0));
    EXPECT_EQ(saved.showCmd, ui::SW_SHOWNORMAL);
    // A damaged value is no placement.
    profile.WriteProfileString("Settings", "WindowsPosition", "1,2,3");
    EXPECT_FALSE(frame->LoadWindowPlacement(saved, 0));
}

TEST_F(AppFixture, TheMainWindowComesBackShownAndKeepsTheUsersFirstResize)
{
    // Left minimised last time: shown normally at its rectangle, not left
    // out of sight.
    profile.WriteProfileString("Settings", "WindowsPosition", "0,2,-1,-1,-1,-1,40,30,1440,930");
    app = MakeTestApp(tmp, profile);
    ASSERT_TRUE(app->InitInstance());
    CMainFrame *frame = app->MainFrame();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMinimized());
    // Where a window left shown normally at that rectangle comes back.
    const QRect shown = frame->geometry();
    ui::WindowPlacement normal;
    normal.normalPosition = IntRect{40, 30, 1440, 930};
    ui::SetWindowPlacement(frame, normal);
    EXPECT_EQ(frame->geometry(), shown);

    // Once it is on the screen, the first resize (a border drag, a tiling
    // key) is the user's and stays.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, 20000));
    const QSize dragged = frame->size() + QSize(60, 40);
    frame->resize(dragged);
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), dragged);
}

// "vesk some/folder/name.VPF", then 名前を付けて保存: the dialog starts
// beside the file, as it does after the open dialog.
TEST_F(AppFixture, SaveAsOfAFileNamedOnTheCommandLineStartsInItsFolder)
{
    const QString folder = Path("letters");
    ASSERT_TRUE(QDir().mkpath(folder));
    Start();
    app->OnFileNewA4();
    ASSERT_TRUE(Active()->DoSave(folder + "/named.VPF"));
    app->CloseAllDocuments(true);
    app.reset();

    CommandLineInfo info;
    ASSERT_TRUE(info.Parse({"--no-splash", folder + "/named.VPF"}));
    Start(info);
    ASSERT_NE(Active(), nullptr);
    app->fileDialogHook = nullptr;
    QString shown;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            look.stop();
            shown = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    look.start();
    QAction *saveAs = MenuItem(*app->MainFrame(), ui::ID_FILE_SAVE_AS);
    ASSERT_NE(saveAs, nullptr);
    saveAs->trigger();
    EXPECT_EQ(shown, QDir(folder).absolutePath());
}

TEST_F(AppFixture, LayoutServicesAndTextDefaultsComeWithTheApplication)
{
    profile.WriteProfileInt("Settings", "TextLineSpacing", 25);
    profile.WriteProfileInt("TextStyle", "TextFontSize", 320);
    Start();
    // Re-layouts with no view at hand measure with the platform fonts.
    TextMetricsProvider *metrics = AppServices::Get().GetTextMetrics();
    ASSERT_NE(metrics, nullptr);
    EXPECT_EQ(AppServices::Get().GetProfileInt("Settings", "TextLineSpacing", 0), 25);
    EXPECT_EQ(app->m_textDefaults.layout.LineSpacing(), 25);
    // Changed defaults are kept for the next run.
    app->m_textDefaults.layout.SetLineSpacing(40);
    app->ExitInstance();
    EXPECT_EQ(profile.GetProfileInt("Settings", "TextLineSpacing", 0), 40);
    EXPECT_EQ(profile.GetProfileInt("TextStyle", "TextFontSize", 0), 320);
    app.reset();
    EXPECT_EQ(AppServices::Get().GetTextMetrics(), nullptr);
}

} // namespace

TEST_F(AppFixture, PaletteComesFromTheUsersDataFolderAndAFailedSaveAtExitSaysSo)
{
    const QString folder =
        UserFolders::Make(tmp.filePath("share"), tmp.filePath("docs"), tmp.filePath("prog"), "Vesk").userData;
    const QString file = PaletteColors::StandingFile(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    PaletteColors mine;
    mine[0] = RGB(1, 2, 3);
    ASSERT_TRUE(mine.Save(file));

    Start();
    EXPECT_EQ(app->Palette()[0], RGB(1, 2, 3));
    app->Palette()[1] = RGB(4, 5, 6);
    app->ExitInstance();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    PaletteColors back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back[1], RGB(4, 5, 6));
    app.reset();

    // The folder cannot be written any more: the exit says so and the old
    // file stays as it was.
    Start();
    app->Palette()[1] = RGB(7, 8, 9);
    app->m_folders.userData = tmp.filePath("gone/away");
    app->ExitInstance();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().contains("Vesk.pal")) << messages.lastText().toStdString();
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back[1], RGB(4, 5, 6));
}

TEST_F(AppFixture, ThePaletteSettingsKeepTheirChangesWhicheverButtonClosesThem)
{
    Start();
    // The editor runs modally: change a cell and cancel once it shows.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *editor = dynamic_cast<CPaletteConfigDlg *>(w); editor && editor->isVisible()) {
                seen = true;
                editor->chooseColor = [](QColor &c) {
                    c = QColor(1, 2, 3);
                    return true;
                };
                // 変更, answered by the colour chooser above, then キャンセル.
                for (const char *button : {"id1059", "id2"}) {
                    auto *b = editor->findChild<QPushButton *>(QString::fromLatin1(button));
                    ASSERT_NE(b, nullptr) << button;
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            }
    });
    QAction *item = MenuItem(*app->MainFrame(), CVeskPrintApp::ID_PALETTE_SETTINGS);
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(app->Palette()[0], RGB(1, 2, 3));
}

TEST_F(AppFixture, TheDataWindowShowsItsOwnMenuWhoseCommandsReachIt)
{
    Start();
    UseDataTemplate();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    for (const char *name : {"b", "c", "a"}) {
        auto r = doc->NewDataRecord(true);
        r->SetCell(0, name);
        doc->Records.push_back(r);
    }
    auto menus = [&] {
        QStringList titles;
        for (QAction *a : app->MainFrame()->menuBar()->actions())
            titles << a->text();
        return titles;
    };
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32946));
    QApplication::processEvents();
    // Both windows belong to one document; each shows its own menu.
    EXPECT_TRUE(menus().contains(QStringLiteral("ﾃﾞｰﾀ(&D)"))) << menus().join(' ').toStdString();
    EXPECT_FALSE(menus().contains(QStringLiteral("挿入(&I)")));
    CDataView *data = nullptr;
    for (ui::View *v : doc->GetViews())
        if (auto *d = dynamic_cast<CDataView *>(v))
            data = d;
    ASSERT_NE(data, nullptr);
    data->runDialog = [](ui::Dialog &dlg) {
        dlg.OnInitDialog();
        dlg.OnOK(); // the sort dialog starts on column A, ascending
        return dlg.result();
    };
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32800));
    EXPECT_EQ(doc->Records[0]->Cell(0), "a");
    EXPECT_EQ(doc->Records[2]->Cell(0), "c");
    app->MainFrame()->MdiClient()->activatePreviousSubWindow();
    QApplication::processEvents();
    EXPECT_TRUE(menus().contains(QStringLiteral("挿入(&I)")));
}

TEST_F(AppFixture, TheLayoutWindowOpensItsDataWindowWhichTakesTheEditCommands)
{
    Start();
    UseDataTemplate();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    auto dataViews = [&] {
        std::vector<CDataView *> out;
        for (ui::View *v : doc->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                out.push_back(d);
        return out;
    };
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32946));
    QApplication::processEvents();
    ASSERT_EQ(dataViews().size(), 1u);
    CDataView *data = dataViews().front();
    EXPECT_EQ(data->GetParentFrame()->windowTitle(), QStringLiteral("汎用ﾃﾞｰﾀ  - ") + doc->GetTitle());
    EXPECT_EQ(app->MainFrame()->MDIGetActive(), data->GetParentFrame());

    // The main window's paste and undo reach the data window.
    QApplication::clipboard()->setText(QStringLiteral("山田\t東京\n佐藤\t大阪\n"));
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(57637));
    ASSERT_EQ(doc->Records.size(), 2u);
    EXPECT_EQ(doc->Records[1]->Cell(1), *codepage::fromUtf8("大阪"));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(57643));
    EXPECT_TRUE(doc->Records.empty());

    // Opening it again brings the same window to the front.
    app->MainFrame()->MdiClient()->activatePreviousSubWindow();
    app->MainFrame()->OpenDataWindow(true);
    EXPECT_EQ(dataViews().size(), 1u);
}

TEST_F(AppFixture, PaperSetupNamesTheLabelsItDropsAndCarriesTheRest)
{
    // A layout of 12 labels, 11 of them designed, changed to a sheet of 8
    // through the menu command: the user hears that 3 designs go; "No" leaves the
    // layout as it was, "Yes" keeps the first 8 designs in order, shows the
    // first label and leaves nothing to undo.
    Start();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    sample::MakeTwelveLabels(*doc, 2);
    view->OnPaperChanged();
    // Label 11 emptied by the user: one design fewer to lose, and a step
    // to undo.
    view->SetCurrentLabel(10);
    view->OnCmdMsg(32795, nullptr); // すべて選択
    view->OnCmdMsg(32785, nullptr); // 削除
    ASSERT_TRUE(doc->FrontPages[10]->GetParts().empty());
    ASSERT_TRUE(view->Host.CanUndo());
    CLbParts *firstOfSecond = doc->FrontPages[1]->GetParts().front();

    FORMDATA eight = sample::TwelveLabelSheet();
    eight.front.fixed[0].rows.resize(4);
    eight.back = eight.front;
    app->paperChoiceHook = [&](FORMDATA &chosen, int &portrait, int &sameLayout) {
        chosen.CopyFrom(eight);
        portrait = 1;
        sameLayout = 0;
        return true;
    };
    int questions = 0;
    app->paperChangeQuestionHook = [&](bool hasParts, bool &scale) {
        ++questions;
        EXPECT_TRUE(hasParts);
        scale = false;
        return true;
    };
    messages.answers = {IDNO};
    ASSERT_TRUE(app->OnCmdMsg(CVeskPrintApp::ID_PAPER_SETUP, nullptr));
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("3枚"))) << messages.lastText().toStdString();
    EXPECT_EQ(doc->FrontPages.size(), 12u) << "No leaves the layout as it was";
    EXPECT_TRUE(view->Host.CanUndo());

    messages.answers = {IDYES};
    ASSERT_TRUE(app->OnCmdMsg(CVeskPrintApp::ID_PAPER_SETUP, nullptr));
    ASSERT_EQ(doc->FrontPages.size(), 8u);
    EXPECT_EQ(doc->FrontPages[1]->GetParts().size(), 2u);
    EXPECT_NE(doc->FrontPages[1]->GetParts().front(), firstOfSecond) << "a copy on the new page";
    EXPECT_EQ(view->CurPage, doc->FrontPages[0].get());
    EXPECT_FALSE(view->Host.CanUndo());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(AppFixture, TurningThePageMovesTheDataWindowToTheFirstLabelsRecord)
{
    // 30 records on a sheet of 12 labels shown one after another: the next
    // page's first label shows record 12, and the data window follows.
    Start();
    UseDataTemplate();
    app->OnFileNewA4();
    CVeskDoc *doc = Active();
    ASSERT_NE(doc, nullptr);
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    sample::MakeTwelveLabels(*doc, 0);
    view->OnPaperChanged();
    for (int i = 0; i < 30; ++i) {
        auto r = doc->NewDataRecord(true);
        r->SetCell(0, std::to_string(i));
        doc->Records.push_back(r);
    }
    doc->ContinuousMerge = 1;
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32946));
    QApplication::processEvents();
    CDataView *data = DataViewOf(*doc);
    ASSERT_NE(data, nullptr);
    view->ToggleSheetView();
    view->OnCmdMsg(32921, nullptr); // 次ﾍﾟｰｼﾞ
    EXPECT_EQ(view->ScreenCounters.PageIndex, 1);
    EXPECT_EQ(data->CurrentRow(), 12);
}

TEST_F(AppFixture, TheAddressCardCompletesFromTheProgramsDictionaryAndFeedsTheLabels)
{
    Start();
    UseDataTemplate();
    CVeskView *view = ShowNewLayout(*app);
    ASSERT_NE(view, nullptr);
    CVeskDoc *doc = Active();
    const char *titles[] = {"名前", "郵便番号", "住所1"};
    for (int c = 0; c < 3; ++c)
        doc->ColumnTitles[size_t(c)] = *codepage::fromUtf8(titles[c]);
    auto first = doc->NewDataRecord(true);
    first->SetCell(0, *codepage::fromUtf8("山田 太郎"));
    doc->Records.push_back(first);
    doc->AddressData = 1;
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32946));
    QApplication::processEvents();
    CDataView *data = DataViewOf(*doc);
    ASSERT_NE(data, nullptr);
    // The user goes to a new card, types a name and a postal code, lets the
    // dictionary complete the address and closes the card.
    const ZIPQUERY *dictionary = nullptr;
    data->runDialog = [&](ui::Dialog &dlg) {
        auto *card = dynamic_cast<CAtenaInputDlg *>(&dlg);
        if (!card || !card->OnInitDialog())
            return int(IDCANCEL);
        dictionary = card->m_pZipQuery;
        card->OnBottom();
        card->m_edits[0]->setText(QStringLiteral("伊藤 美咲"));
        card->m_edits[2]->setText(QStringLiteral("100-0005"));
        card->OnAddressSearch();
        card->OnClose();
        return card->result();
    };
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32974));
    EXPECT_EQ(dictionary, &app->m_zipQuery);
    ASSERT_EQ(doc->Records.size(), 2u);
    EXPECT_EQ(codepage::toUtf8(doc->Records[1]->Cell(2)), "東京都千代田区丸の内");
    EXPECT_TRUE(doc->IsModified());
    // The new record has its label.
    EXPECT_EQ(view->Records().RecordCount(), 2);
    EXPECT_TRUE(view->ShowRecordLabel(1));
    EXPECT_TRUE(data->GetParentFrame()->windowTitle().startsWith(QStringLiteral("宛名ﾃﾞｰﾀ")));
}
