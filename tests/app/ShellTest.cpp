// The shell around the documents: the start menu and the wizard launch, the
// about box, the environment settings, the user-sheet and web-page commands
// and the hand-over to the postcard address program.
#include "TestApp.h"
#include "app/AboutDlg.h"
#include "app/AddressTool.h"
#include "app/EnvSheet.h"
#include "app/Version.h"
#include "app/FirstMenuDlg.h"
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "sheets/SheetList.h"
#include "sheets/UserSheetFile.h"
#include "view/VeskView.h"
#include "support/Sjis.h"
#include "support/FileBytes.h"
#include "support/UnreadableFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs act on the next modal dialog once it shows (as a person would
// answer it); false when none showed.
struct ModalAnswer {
    bool seen = false;
    explicit ModalAnswer(std::function<void(QWidget *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [this, timer, tries, act] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                seen = true;
                timer->stop();
                timer->deleteLater();
                act(modal);
            } else if (++*tries > 300) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
    }
};

void Click(QWidget *dialog, unsigned id)
{
    auto *button = ui::FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// An application on a program folder of its own, its dialogs answered here.
struct ShellFixture : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    int paperChoices = 0, openDialogs = 0;
    QStringList folderAnswers; // folders chosen in the folder browser, in order
    QStringList browserTitles;

    void Start()
    {
        app = MakeTestApp(tmp, profile);
        app->fileDialogHook = [this](bool open, const QString &, QString &) {
            openDialogs += open;
            return false;
        };
        app->paperChoiceHook = [this](FORMDATA &, int &, int &) {
            ++paperChoices;
            return false;
        };
        app->folderDialogHook = [this](const QString &title, QString &folder) {
            browserTitles << title;
            if (folderAnswers.isEmpty())
                return false;
            folder = folderAnswers.takeFirst();
            return true;
        };
        ASSERT_TRUE(app->InitInstance());
        app->MainFrame()->show();
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(true);
        app.reset();
    }
    CVeskDoc *NewLayout()
    {
        app->OnFileNewA4();
        return app->ActiveLayoutDocument();
    }
    QString Path(const char *name) const { return tmp.filePath(name); }
};

// ------------------------------------------------------------ start menu

TEST_F(ShellFixture, EveryChoiceOfTheStartMenuDoesItsCommand)
{
    Start();
    struct Case {
        unsigned button; // 0: Escape, 1: Enter
        int papers, opens;
        bool ends;
    };
    const Case cases[] = {
        {1139, 1, 0, false}, {1140, 0, 1, false}, {1, 1, 0, false}, {1141, 0, 0, true},
        // Escape only puts the menu away: the empty main window stays.
        {0, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        paperChoices = openDialogs = 0;
        app->MainFrame()->show();
        ModalAnswer answer([&](QWidget *dlg) {
            EXPECT_EQ(dlg->objectName(), "id872");
            if (c.button == 0)
                QTest::keyClick(dlg, Qt::Key_Escape);
            else if (c.button == 1)
                QTest::keyClick(dlg, Qt::Key_Return);
            else
                Click(dlg, c.button);
        });
        ASSERT_TRUE(app->MainFrame()->ExecuteCommand(CVeskPrintApp::ID_START_MENU));
        EXPECT_TRUE(answer.seen);
        EXPECT_EQ(paperChoices, c.papers);
        EXPECT_EQ(openDialogs, c.opens);
        // The exit is posted: the menu is gone before the window closes.
        QApplication::processEvents();
        EXPECT_EQ(app->MainFrame()->isVisible(), !c.ends);
    }
}

TEST_F(ShellFixture, AnOldGenerationFileFromTheCommandLineLeavesTheProgramRunningWithItsStartMenu)
{
    // A file manager opens a document of one of the two oldest generations:
    // the program says it cannot read it, and stays.
    const QString old = Path("old.VP2");
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64, 'x'));
    file.close();
    CommandLineInfo info;
    info.shellCommand = CommandLineInfo::FileOpen;
    info.fileName = old;
    app = MakeTestApp(tmp, profile, info);
    app->paperChoiceHook = [this](FORMDATA &, int &, int &) {
        ++paperChoices;
        return false;
    };
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(messages.lastText(), QStringLiteral("旧バージョンのファイル（old.VP2）は読み込めません。"));
    ASSERT_EQ(app->m_nStartCommand, CVeskPrintApp::ID_START_MENU);
    // What the splash window's end posts: the start menu shows, and its
    // choice goes on as at any start.
    app->MainFrame()->show();
    ModalAnswer answer([](QWidget *dlg) {
        EXPECT_EQ(dlg->objectName(), "id872");
        Click(dlg, 1139);
    });
    app->PostStartCommand();
    for (int i = 0; i < 300 && !answer.seen; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(paperChoices, 1);
    EXPECT_TRUE(app->MainFrame()->isVisible());
}

// A typed command or a stale shortcut names a file that is not there: the
// program says it was not found rather than calling it broken, whatever
// kind of file the name promises, and stays with its start menu.
TEST_F(ShellFixture, AFileFromTheCommandLineThatIsNotThereIsSaidToBeNotFound)
{
    for (const QString &path : {Path("gone.VPF"), Path("gone.csv")}) {
        SCOPED_TRACE(path.toStdString());
        CommandLineInfo info;
        ASSERT_TRUE(info.Parse({path}));
        ASSERT_EQ(info.shellCommand, CommandLineInfo::FileOpen);
        app = MakeTestApp(tmp, profile, info);
        app->paperChoiceHook = [](FORMDATA &, int &, int &) { return false; };
        const size_t shown = messages.shown.size();
        ASSERT_TRUE(app->InitInstance());
        ASSERT_EQ(messages.shown.size(), shown + 1);
        EXPECT_EQ(messages.lastText(), path + " を開けません。\nファイルが見つかりません。");
        EXPECT_EQ(app->m_nStartCommand, CVeskPrintApp::ID_START_MENU);
        app->CloseAllDocuments(true);
        app.reset();
    }
}

// A layout the user may not read (another user's, or its rights taken
// away): the program says that the right to read it is missing, not the
// right to write.
TEST_F(ShellFixture, AFileThatMayNotBeReadIsSaidToWantTheRightToRead)
{
    const QString path = Path("theirs.VPF");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("layout bytes");
    }
    const UnreadableFile locked(path);
    if (!locked.Unreadable())
        GTEST_SKIP() << "this file system lets every file be read";
    CommandLineInfo info;
    ASSERT_TRUE(info.Parse({path}));
    app = MakeTestApp(tmp, profile, info);
    app->paperChoiceHook = [](FORMDATA &, int &, int &) { return false; };
    const size_t shown = messages.shown.size();
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(messages.shown.size(), shown + 1);
    EXPECT_EQ(messages.lastText(),
              path + " を開けません。\nアクセスが拒否されました。読み込みの権限があるか確認してください。");
}

TEST_F(ShellFixture, FirstStartWithThePaperChoiceSkipsTheMenuOnce)
{
    profile.WriteProfileInt("Config", "OpeningType", 1);
    profile.WriteProfileInt("Config", "ToSheetInfo", 1);
    Start();
    ASSERT_EQ(app->m_nStartCommand, CVeskPrintApp::ID_START_MENU);
    app->OnStartMenu();
    EXPECT_EQ(paperChoices, 1);
    EXPECT_FALSE(app->m_bFirstStart);

    ModalAnswer answer([](QWidget *dlg) { Click(dlg, 1140); });
    app->OnStartMenu();
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(paperChoices, 1);
    EXPECT_EQ(openDialogs, 1);
}

TEST_F(ShellFixture, WizardAsksBeforeDiscardingAndAdoptsTheDocumentItBuilds)
{
    Start();
    CVeskDoc *old = NewLayout();
    ASSERT_NE(old, nullptr);
    old->SetModifiedFlag(true);
    int runs = 0;
    CVeskDoc *built = nullptr;
    int result = 12325;
    app->wizardSheetHook = [&](int kind, CVeskDoc *&out) {
        ++runs;
        EXPECT_EQ(kind, 32960);
        EXPECT_TRUE(app->m_bWizardRunning);
        built = static_cast<CVeskDoc *>(app->m_pLayoutTemplate->CreateNewDocument());
        built->OnNewDocument();
        out = built;
        return result;
    };

    // "No" to discarding the modified layout: the wizard does not start.
    messages.answers = {IDNO};
    app->DispatchStartAnswer(32960);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(messages.lastText(), strings::text(42117));

    messages.answers = {IDYES};
    EXPECT_EQ(app->RunWizard(32960), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(app->m_bWizardRunning);
    // The old layout went without a question; the new one has a window.
    ASSERT_EQ(app->m_pLayoutTemplate->GetDocuments().size(), 1u);
    EXPECT_EQ(app->ActiveLayoutDocument(), built);
    EXPECT_TRUE(built->IsModified());
    EXPECT_FALSE(built->GetTitle().isEmpty());
    EXPECT_EQ(app->m_pNewFormData, nullptr);

    // The wizard's way back shows the start menu again.
    result = 3;
    built->SetModifiedFlag(false);
    ModalAnswer answer([](QWidget *dlg) { Click(dlg, 1139); });
    app->RunWizard(32960);
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(paperChoices, 1);
}

// -------------------------------------------------------------- about box

TEST(AboutBox, VersionTextAndPaper)
{
    EXPECT_EQ(FixedFileVersion::Make({15, 0, 1, 0}, {15, 0, 0, 25}).VersionText(), "Version 15.01.25");
    EXPECT_EQ(FixedFileVersion::Make({2, 3, 4, 0}, {0, 0, 0, 7}).VersionText(), "Version 2.34.7");
    FixedFileVersion v;
    EXPECT_FALSE(CVeskPrintApp::ReadFileVersion(VESK_SOURCE_DIR "/README.md", v));
    ASSERT_TRUE(CVeskPrintApp::ReadFileVersion(QCoreApplication::applicationFilePath(), v));
    // The about box names the version the splash window and --version name.
    EXPECT_EQ(v.VersionText(), "Version " + QString::fromLatin1(app::versionString()));

    MessageRecorder messages;
    CAboutDlg dlg;
    dlg.m_strVersion = v.VersionText();
    dlg.m_strPaper = "用紙名 : A社 B";
    dlg.m_strCurFolder = "/here";
    dlg.m_strExecFolder = "/prog";
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_version->text(), "Vesk Craft ROBO対応 " + v.VersionText());
    EXPECT_EQ(dlg.m_paper->text(), "用紙名 : A社 B");
    dlg.show();
    const QPoint inside = dlg.m_icon->geometry().center();
    EXPECT_FALSE(dlg.HandleDoubleClick(inside, Qt::NoModifier));
    EXPECT_FALSE(dlg.HandleDoubleClick(dlg.m_icon->geometry().topLeft() + QPoint(1, 1), Qt::ShiftModifier));
    EXPECT_TRUE(dlg.HandleDoubleClick(inside, Qt::ControlModifier));
    EXPECT_EQ(messages.lastText(), "cur folder = </here>\nexec folder = </prog>");
}

// -------------------------------------------------- environment settings

// Every key of the sheet with a value other than its default, the inverted
// "PrintDirect" included.
const std::pair<const char *, int> kChangedInts[] = {
    {"DesktopColor", 0x102030}, {"BacktopColor", 0x405060}, {"OpenType", 0},      {"OpenFull", 0},
    {"GridType", 2},            {"GridColor", 0x0000FF},    {"GridFront", 1},     {"CutlineColor", 0x00FF00},
    {"GuidelineType", 6},       {"GuidelineColor", 0xFF},   {"OpeningType", 1},   {"ToSheetInfo", 1},
    {"GridSkip", 1},            {"UseSmallImage", 1},       {"FrameViewMode", 1}, {"PcdSelect", 1},
    {"PcdImageSize", 3},        {"PcdColor", 2},            {"ImageLUTrans", 1},  {"SaveThumbnail", 1},
    {"Undo", 0},                {"CheckPolyStyle", 0},      {"LabelReverse", 1},  {"Ime", 0},
    {"DClickType", 1},          {"DataViewPageLine", 0},    {"PrintCheck", 0},    {"PrintDirect", 1},
    {"PrintResolution", 1},     {"DuplexPrint", 1},         {"CellMvDirection", 1},
};

// Opens every page of the sheet and presses OK.
int OpenEveryPageAndPressOk(CEnvSheet &sheet)
{
    sheet.show();
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        sheet.SetActivePage(i);
    return sheet.PressOK() ? IDOK : IDCANCEL;
}

TEST_F(ShellFixture, EnvironmentSettingsSurviveTheSheetAndARestart)
{
    for (const auto &[key, value] : kChangedInts)
        profile.WriteProfileInt("Config", key, value);
    profile.WriteProfileString("Config", "DefaultFolder", Sjis("/home/利用者/ラベル"));
    const std::string folder = profile.GetProfileString("Config", "DefaultFolder");
    Start();
    EXPECT_EQ(app->m_strDefaultFolder, "/home/利用者/ラベル");

    CMainFrame *frame = app->MainFrame();
    frame->runEnvSheet = [](CEnvSheet &sheet) {
        sheet.show();
        sheet.SetActivePage(2);
        // "PrintDirect" 1 shows the bitmap box clear and its quality
        // choices disabled with the reason.
        EXPECT_FALSE(sheet.m_etc->m_bitmap->isChecked());
        EXPECT_FALSE(sheet.m_etc->m_fineQuality->isEnabled());
        EXPECT_EQ(sheet.m_etc->m_qualityInfo->text(), strings::text(42206));
        EXPECT_EQ(sheet.m_etc->m_undo->text(), "0");
        return OpenEveryPageAndPressOk(sheet);
    };
    ASSERT_TRUE(frame->ExecuteCommand(32861));
    // OK without changes writes every value as it was.
    for (const auto &[key, value] : kChangedInts)
        EXPECT_EQ(profile.GetProfileInt("Config", key, -99), value) << key;
    EXPECT_EQ(profile.GetProfileString("Config", "DefaultFolder"), folder);

    // Every control changed back to the defaults, through the pages.
    frame->runEnvSheet = [&](CEnvSheet &sheet) {
        sheet.show();
        for (int i = 0; i < 3; ++i)
            sheet.SetActivePage(i);
        CEnvDispPage &d = *sheet.m_disp;
        d.m_desk->SetColor(0xC0C0C0);
        d.m_back->SetColor(0xFFFFE0);
        d.m_grid->SetColor(0xC0C0C0);
        d.m_cutline->SetColor(0xC0C0C0);
        d.m_guide->SetColor(33280);
        d.m_layoutOnly->click();
        d.m_openFull->click();
        d.m_gridType->setCurrentIndex(0);
        d.m_guideType->setCurrentIndex(0);
        for (QCheckBox *c : {d.m_gridFront, d.m_gridSkip, d.m_smallImage, d.m_frameOutline, d.m_noMenu})
            c->click();
        CEnvImagePage &i = *sheet.m_image;
        // The defaults are chosen while they may be.
        i.m_size->button(1)->click();
        i.m_colors->button(0)->click();
        i.m_ask->click();
        i.m_transparent->click();
        i.m_thumbnails->click();
        CEnvEtcPage &e = *sheet.m_etc;
        e.m_undo->setText("4");
        for (QCheckBox *c : {e.m_polyStyle, e.m_labelReverse, e.m_ime, e.m_dclick, e.m_pageLine, e.m_printCheck,
                             e.m_bitmap, e.m_duplex})
            c->click();
        e.m_normalQuality->click();
        e.m_enterDown->click();
        e.m_folder->clear();
        return sheet.PressOK() ? IDOK : IDCANCEL;
    };
    messages.answers = {IDOK}; // the duplex warning shows only when ticked
    ASSERT_TRUE(frame->ExecuteCommand(32861));
    // The defaults as the sheet stores them over values that all differ.
    Profile changedValues;
    for (const auto &[key, value] : kChangedInts)
        changedValues.WriteProfileInt("Config", key, value);
    EnvSettings asChanged;
    asChanged.Load(changedValues);
    Profile expected;
    EnvSettings().Save(expected, asChanged);
    for (const auto &[key, value] : kChangedInts)
        EXPECT_EQ(profile.GetProfileInt("Config", key, -99), expected.GetProfileInt("Config", key, -98)) << key;
    EXPECT_EQ(profile.GetProfileInt("Config", "PrintDirect", -1), 0);
    EXPECT_EQ(profile.GetProfileInt("Config", "Undo", -1), 4);
    EXPECT_EQ(app->m_strDefaultFolder, QString());

    // A new start reads what was written.
    app.reset();
    Start();
    EnvSettings reread;
    reread.Load(app->GetProfile());
    EXPECT_EQ(reread.undo, 4);
    EXPECT_EQ(reread.printBitmap, 1);
    EXPECT_EQ(reread.openType, 1);
}

TEST_F(ShellFixture, EnvironmentSheetCancelChangesNothing)
{
    Start();
    app->MainFrame()->runEnvSheet = [](CEnvSheet &sheet) {
        sheet.show();
        sheet.SetActivePage(0);
        sheet.m_disp->m_gridFront->click();
        sheet.PressCancel();
        return IDCANCEL;
    };
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(32861));
    EXPECT_EQ(profile.GetProfileInt("Config", "GridFront", -1), -1);
}

TEST(EnvSheet, ControlsThatDependOnOthers)
{
    MessageRecorder messages;
    CEnvSheet sheet;
    sheet.m_settings.openingType = 0;
    sheet.m_settings.toSheetInfo = 1;
    sheet.m_settings.openFull = 1;
    sheet.show();
    sheet.SetActivePage(0);
    CEnvDispPage &d = *sheet.m_disp;
    // Without "no menu" there is no paper choice at start: cleared, greyed.
    EXPECT_FALSE(d.m_sheetInfo->isEnabled());
    EXPECT_EQ(sheet.m_settings.toSheetInfo, 0);
    d.m_noMenu->click();
    EXPECT_TRUE(d.m_sheetInfo->isEnabled());
    d.m_sheetInfo->click();
    d.m_noMenu->click();
    EXPECT_FALSE(d.m_sheetInfo->isEnabled());
    EXPECT_FALSE(d.m_sheetInfo->isChecked());
    // "Layout and data" greys "maximised" but keeps its value.
    d.m_layoutAndData->click();
    EXPECT_FALSE(d.m_openFull->isEnabled());
    EXPECT_TRUE(d.m_openFull->isChecked());

    sheet.SetActivePage(1);
    CEnvImagePage &i = *sheet.m_image;
    EXPECT_FALSE(i.m_sizeBox->isEnabled());
    i.m_useDefault->click();
    EXPECT_TRUE(i.m_sizeBox->isEnabled() && i.m_colorBox->isEnabled());

    sheet.SetActivePage(2);
    CEnvEtcPage &e = *sheet.m_etc;
    e.m_fineQuality->click();
    EXPECT_EQ(e.m_qualityInfo->text(), strings::text(42208));
    e.m_bitmap->click();
    EXPECT_EQ(e.m_qualityInfo->text(), strings::text(42206));
    EXPECT_FALSE(e.m_normalQuality->isEnabled());
    e.m_duplex->click();
    EXPECT_EQ(messages.lastText(), strings::text(42211));
    const size_t shown = messages.shown.size();
    e.m_duplex->click(); // clearing it says nothing
    EXPECT_EQ(messages.shown.size(), shown);

    // The edit takes 0 to 16; 17 is refused and the sheet stays.
    e.m_undo->setText("17");
    EXPECT_FALSE(sheet.PressOK());
    EXPECT_TRUE(messages.lastText().contains("16"));
    e.m_undo->setText("0");
    EXPECT_TRUE(sheet.PressOK());
    EXPECT_EQ(sheet.m_settings.undo, 0);
    EXPECT_EQ(sheet.m_settings.toSheetInfo, 0);
    EXPECT_EQ(sheet.m_settings.openFull, 1);
}

TEST_F(ShellFixture, TheOpenLayoutTakesTheNewSettingsAtOnce)
{
    // The views read the profile the program installs.
    Profile::setApp(&profile);
    Start();
    ASSERT_NE(NewLayout(), nullptr);
    CVeskView *view = app->MainFrame()->ActiveDesignView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GridType, 0);
    app->MainFrame()->runEnvSheet = [](CEnvSheet &sheet) {
        sheet.show();
        sheet.SetActivePage(0);
        sheet.m_disp->m_gridType->setCurrentIndex(2);
        sheet.m_disp->m_grid->SetColor(0x0000FF);
        return sheet.PressOK() ? IDOK : IDCANCEL;
    };
    EXPECT_TRUE(app->MainFrame()->ExecuteCommand(32861));
    EXPECT_EQ(view->GridType, 2);
    EXPECT_EQ(view->GridColor, 0x0000FFu);
    Profile::setApp(nullptr);
}

TEST_F(ShellFixture, DefaultFolderIsChosenWithoutItsTrailingSeparator)
{
    Start();
    CEnvSheet sheet;
    sheet.m_settings.defaultFolder = "/data/labels/";
    QString preselected;
    sheet.m_etc->browse = [&](const QString &title, QString &folder) {
        EXPECT_EQ(title, "ﾃﾞﾌｫﾙﾄのﾌｫﾙﾀﾞを選択してください");
        preselected = folder;
        folder = "/data/other";
        return true;
    };
    sheet.show();
    sheet.SetActivePage(2);
    Click(sheet.m_etc, 1148);
    EXPECT_EQ(preselected, "/data/labels");
    EXPECT_EQ(sheet.m_etc->m_folder->text(), "/data/other");
}

// ------------------------------------------------------------ user sheets

TEST_F(ShellFixture, UserSheetsAreSavedToAndTakenFromAFolder)
{
    Start();
    CMainFrame *frame = app->MainFrame();
    // Nothing to save yet: the command is greyed.
    EXPECT_FALSE(frame->QueryCommand(32973).m_enabled);
    const QString list = QDir(app->UserSheetFolder()).filePath("USER.VLI");
    QDir().mkpath(app->UserSheetFolder());
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    EXPECT_TRUE(frame->QueryCommand(32973).m_enabled);

    QDir().mkpath(Path("backup"));
    folderAnswers << Path("backup");
    ASSERT_TRUE(frame->ExecuteCommand(32973));
    EXPECT_EQ(browserTitles.last(), "退避フォルダの選択");
    EXPECT_EQ(ReadAll(Path("backup/user.vli")), "mine");
    EXPECT_EQ(messages.lastText(), QDir::toNativeSeparators(Path("backup")) + " に user.vli が保存されました。");

    // Over a saved list, "No" copies nothing and says nothing more.
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("newer");
    }
    folderAnswers << Path("backup");
    messages.answers = {IDNO};
    const size_t shown = messages.shown.size();
    app->OnSaveUserSheets();
    EXPECT_EQ(messages.shown.size(), shown + 1);
    EXPECT_EQ(ReadAll(Path("backup/user.vli")), "mine");

    // Taking: a folder without a list says so; a list in capitals is found.
    folderAnswers << Path("docs");
    app->OnImportUserSheets();
    EXPECT_EQ(browserTitles.last(), "コピー元フォルダの選択");
    EXPECT_TRUE(messages.lastText().endsWith(" に user.vli がありませんでした。"));
    QDir().mkpath(Path("other"));
    SheetPtrList theirs;
    theirs.push_back(std::make_unique<FORMDATA>());
    theirs.back()->groupName = sheetnames::kUserSheetGroup;
    theirs.back()->productName = "THEIRS";
    ASSERT_TRUE(WriteUserSheetFile(Path("other/USER.VLI").toStdString(), theirs));
    const QByteArray theirBytes = ReadAll(Path("other/USER.VLI"));
    folderAnswers << Path("other") << Path("other");
    messages.answers = {IDNO};
    app->OnImportUserSheets();
    EXPECT_EQ(ReadAll(list), "newer");
    messages.answers = {IDYES};
    app->OnImportUserSheets();
    EXPECT_EQ(ReadAll(list), theirBytes);
    // The list it replaced stays beside it.
    EXPECT_EQ(ReadAll(list + ".bak"), "newer");
}

TEST_F(ShellFixture, AListThatDoesNotReadNeverReplacesTheUsersSheets)
{
    Start();
    CMainFrame *frame = app->MainFrame();
    const QString list = QDir(app->UserSheetFolder()).filePath("USER.VLI");
    SheetPtrList mine;
    mine.push_back(std::make_unique<FORMDATA>());
    mine.back()->groupName = sheetnames::kUserSheetGroup;
    mine.back()->productName = "MINE";
    ASSERT_TRUE(WriteUserSheetFile(list.toStdString(), mine));
    const QByteArray myBytes = ReadAll(list);

    // Not a list at all, a list cut short inside its only sheet, and an
    // empty file: each is refused with the sheet-list message before any
    // question, and the user's list stays byte for byte.
    QByteArray cut = myBytes.left(myBytes.indexOf("ProductName") + 5);
    const QList<QByteArray> damaged = {"not a sheet list", cut, QByteArray()};
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        QDir().mkpath(Path("damaged"));
        {
            QFile f(Path("damaged/user.vli"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        folderAnswers << Path("damaged");
        messages.answers = {IDYES};
        const size_t shown = messages.shown.size();
        ASSERT_TRUE(frame->ExecuteCommand(32975));
        ASSERT_EQ(messages.shown.size(), shown + 1);
        EXPECT_EQ(messages.lastText(), strings::text(42037));
        EXPECT_EQ(ReadAll(list), myBytes);
    }

    // A pipe or a link to a device under the list's name stands there but
    // is no file to read: it is named as such, never waited on, and not
    // called missing.
    QDir().mkpath(Path("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe/user.vli")).constData(), 0600), 0);
    QDir().mkpath(Path("device"));
    ASSERT_TRUE(QFile::link("/dev/zero", Path("device/user.vli")));
    for (const char *folder : {"pipe", "device"}) {
        SCOPED_TRACE(folder);
        folderAnswers << Path(folder);
        messages.answers = {IDYES};
        const size_t shown = messages.shown.size();
        ASSERT_TRUE(frame->ExecuteCommand(32975));
        ASSERT_EQ(messages.shown.size(), shown + 1);
        EXPECT_EQ(messages.lastText(), QDir::toNativeSeparators(Path(folder) + "/user.vli") +
                                           " は通常のファイルではないため、開けません。");
        EXPECT_EQ(ReadAll(list), myBytes);
    }
}

TEST_F(ShellFixture, WebPagesAndThePaperListOpenOnTheDesktop)
{
    Start();
    QList<QUrl> opened;
    bool works = true;
    app->openUrlHook = [&](const QUrl &url) {
        opened << url;
        return works;
    };
    CMainFrame *frame = app->MainFrame();
    ASSERT_TRUE(frame->ExecuteCommand(32945));
    ASSERT_TRUE(frame->ExecuteCommand(32944));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(strings::text(42074)));
    EXPECT_EQ(opened[1], QUrl(strings::text(42073)));
    EXPECT_TRUE(opened[0].isValid() && opened[1].isValid());
    EXPECT_TRUE(messages.shown.empty());

    // The page the build made from the program's paper list, beside the
    // program started where it was built: every paper the list holds.
    ASSERT_TRUE(frame->ExecuteCommand(33021));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    ASSERT_TRUE(opened.last().isLocalFile());
    EXPECT_EQ(QFileInfo(opened.last().toLocalFile()).fileName(), QStringLiteral("対応用紙一覧.html"));
    {
        QFile page(opened.last().toLocalFile());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        SheetPtrList sheets;
        uint16_t version = 0;
        ASSERT_TRUE(ReadSheetListText(VESK_SOURCE_DIR "/data/Vesk15.VLI", sheets, version));
        ASSERT_GT(sheets.size(), 100u);
        for (const auto &sheet : sheets) {
            const QString model = codepage::toUnicode(sheet->productName).toHtmlEscaped();
            const QString maker = codepage::toUnicode(sheet->companyName).toHtmlEscaped();
            EXPECT_TRUE(html.contains("<td>" + model + "</td>")) << model.toStdString();
            EXPECT_TRUE(html.contains("<h3>" + maker + "</h3>")) << maker.toStdString();
        }
    }
    // One in the program folder (an installed program's) is the one shown;
    // no program to show it: a word.
    {
        QFile f(Path("prog/対応用紙一覧.html"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    works = false;
    messages.shown.clear();
    ASSERT_TRUE(frame->ExecuteCommand(33021));
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(Path("prog/対応用紙一覧.html")));
    EXPECT_EQ(messages.lastText(), strings::text(42111));
}

TEST_F(ShellFixture, OldestGenerationSaysItCannotBeReadAndKeepsTheLayout)
{
    Start();
    CVeskDoc *doc = NewLayout();
    ASSERT_NE(doc, nullptr);
    {
        QFile f(Path("old.VP2"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old bytes");
    }
    EXPECT_EQ(app->OpenDocumentFile(Path("old.VP2")), nullptr);
    EXPECT_EQ(messages.shown.front().text, "旧バージョンのファイル（old.VP2）は読み込めません。");
    EXPECT_EQ(app->ActiveLayoutDocument(), doc);
}

// ------------------------------------------------------- address program

// A document with the address columns the program looks for (and one
// that is not text), two records.
void FillAddresses(CVeskDocData &doc)
{
    doc.AddressData = 1;
    doc.ColumnTitles[0] = Sjis("住所1");
    doc.ColumnTitles[1] = Sjis("名前");
    doc.ColumnTitles[2] = Sjis("メモ");
    doc.ColumnTitles[3] = Sjis("TEL");
    doc.ColumnTypes[3] = 1;
    doc.ColumnTitles[4] = Sjis("名前");
    for (int r = 0; r < 2; ++r) {
        auto rec = std::make_shared<MERGERECORD>();
        rec->ResizeCells(64);
        rec->check = r == 0;
        rec->SetCell(0, r == 0 ? Sjis("東京都千代田区1-1, 2階") : Sjis("大阪府"));
        rec->SetCell(1, r == 0 ? Sjis("山田 \"太郎\"") : Sjis("鈴木"));
        rec->SetCell(4, "x");
        doc.Records.push_back(rec);
    }
}

TEST(AddressTool, ExportQuotesCellsAsTheDataExportDoes)
{
    QTemporaryDir tmp;
    CVeskDocData doc;
    FillAddresses(doc);
    const QString path = tmp.filePath("a.csv");
    ASSERT_TRUE(addresstool::ExportAddressData(doc, path));
    // Roles in their order, matching columns in column order; a column that
    // is not text is left out. Each record line has the print check first.
    const std::string expected = Sjis("名前,名前,住所1\r\n"
                                      "1,\"山田 \"\"太郎\"\"\",x,\"東京都千代田区1-1, 2階\"\r\n"
                                      "0,鈴木,x,大阪府\r\n");
    EXPECT_EQ(ReadAll(path).toStdString(), expected);
    EXPECT_FALSE(addresstool::ExportAddressData(doc, tmp.filePath("missing/a.csv")));
    EXPECT_EQ(addresstool::Arguments("/tmp/a b.csv"), QStringList{"/Y/tmp/a b.csv"});
    EXPECT_TRUE(addresstool::Arguments({}).isEmpty());
}

// The program: a script that writes its arguments and the file it got.
void InstallFakeAddressProgram(const QString &folder)
{
    const QString path = QDir(folder).filePath("VeskAtena");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n"
            "d=$(dirname \"$0\")\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/args.tmp\"\n"
            "case \"$1\" in /Y*) cp \"${1#/Y}\" \"$d/data.csv\";; esac\n"
            "mv \"$d/args.tmp\" \"$d/args.txt\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

QByteArray WaitForFile(const QString &path)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path) && t.elapsed() < 10000)
        QTest::qWait(20);
    return ReadAll(path);
}

// A modified layout of addresses; the address program is started and
// "No" answers the question whether to save first.
CVeskDoc *StartAddressProgramOnModifiedAddresses(ShellFixture &f)
{
    CVeskDoc *doc = f.NewLayout();
    if (!doc)
        return nullptr;
    FillAddresses(*doc);
    doc->SetModifiedFlag(true);
    f.messages.answers = {IDNO};
    EXPECT_TRUE(f.app->MainFrame()->ExecuteCommand(33047));
    return doc;
}

TEST_F(ShellFixture, AddressProgramThatDoesNotStartKeepsTheEdits)
{
    Start();
    // No program there.
    CVeskDoc *doc = StartAddressProgramOnModifiedAddresses(*this);
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "はがき宛名印刷ツールを起動します。\n保存されていないデータがありますが、保存しますか？");
    EXPECT_EQ(messages.lastText(), strings::text(109));
    EXPECT_EQ(app->ActiveLayoutDocument(), doc);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ShellFixture, AddressProgramGetsTheDataFileAndTheDocumentCloses)
{
    Start();
    InstallFakeAddressProgram(Path("prog"));
    CVeskDoc *doc = StartAddressProgramOnModifiedAddresses(*this);
    ASSERT_NE(doc, nullptr);
    const QStringList args = QString::fromUtf8(WaitForFile(Path("prog/args.txt"))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 1);
    EXPECT_TRUE(args[0].startsWith("/Y" + QDir::tempPath()));
    EXPECT_TRUE(ReadAll(Path("prog/data.csv")).startsWith(QByteArray::fromStdString(Sjis("名前,名前,住所1\r\n"))));
    QFile::remove(args[0].mid(2));
    // Started: the edits were given up and the layout closed.
    EXPECT_EQ(app->ActiveLayoutDocument(), nullptr);
    EXPECT_EQ(messages.shown.size(), 1u);

    // A layout without the address flag: no data file after the question.
    QFile::remove(Path("prog/args.txt"));
    doc = NewLayout();
    messages.answers = {IDYES};
    messages.shown.clear();
    app->OnIdle(0);
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(33047));
    EXPECT_EQ(messages.lastText(), "はがき宛名印刷ツールを起動します。\n"
                                   "Veskのデータをはがき宛名印刷ツールに持って行く時には、宛名データに切り替えて下さい。");
    EXPECT_EQ(WaitForFile(Path("prog/args.txt")), "");

    // While it runs, only that is said.
    QLockFile running(addresstool::LockFilePath());
    ASSERT_TRUE(running.tryLock(0));
    messages.shown.clear();
    NewLayout()->SetModifiedFlag(true);
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(33047));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.lastText(), "はがき宛名印刷ツールは既に起動しています。");
    EXPECT_NE(app->ActiveLayoutDocument(), nullptr);
}

TEST_F(ShellFixture, StartMenuAndEndTextEditFollowTheTextPane)
{
    Start();
    CMainFrame *frame = app->MainFrame();
    EXPECT_TRUE(frame->QueryCommand(CVeskPrintApp::ID_START_MENU).m_enabled);
    EXPECT_FALSE(frame->QueryCommand(32802).m_enabled);
    EXPECT_TRUE(frame->QueryCommand(32861).m_enabled);
    EXPECT_TRUE(frame->QueryCommand(33047).m_enabled);
}

} // namespace
