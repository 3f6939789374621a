// A window that saves as it closes writes first and closes only when the
// write worked: on a full disk it stays open with what the user made in it,
// to be saved again once there is room.
#include "TestApp.h"
#include "../support/SmallFileSystem.h"
#include "app/EnvSheet.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteConfigDlg.h"
#include "sheets/UserSheetFile.h"
#include "sheets/dialogs/UserSheet.h"
#include "sheets/dialogs/UserSheetEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <deque>

namespace {

constexpr unsigned kUserSheets = 32864, kPaletteSettings = 32862, kEnvironment = 32861;

struct SaveAndClose : ::testing::Test {
    SmallFileSystem disk{1024};
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    std::unique_ptr<ProgramWiring> wiring;

    // Steps run in turn on the modal window shown, each as soon as it can
    // act (it gives true when it did); the timer goes on inside the modal
    // loops the steps open.
    std::deque<std::function<bool(QWidget *)>> steps;
    QTimer timer;

    void SetUp() override
    {
        if (!disk.Mounted())
            GTEST_SKIP() << "cannot mount a file system to fill: " << disk.WhyNot();
    }
    void Start(Profile &settings)
    {
        app = MakeTestApp(tmp, settings);
        wiring = std::make_unique<ProgramWiring>(*app);
        ASSERT_TRUE(app->InitInstance());
        app->MainFrame()->show();
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || steps.empty())
                return;
            auto step = steps.front();
            steps.pop_front();
            if (!step(modal))
                steps.push_front(step);
        });
        timer.start();
    }
    void TearDown() override
    {
        timer.stop();
        steps.clear();
        if (app)
            app->CloseAllDocuments(true);
        wiring.reset();
        app.reset();
    }
    // The menu item of the main window, as the user picks it; it returns
    // when the window it opened has closed.
    void Menu(unsigned id)
    {
        QAction *item = MenuItem(*app->MainFrame(), id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        QApplication::processEvents();
    }
    // A click on the button of the window with that number (1 OK, 2
    // Cancel, also where a sheet's button box holds them), given once the
    // step has returned: a window it opens runs its own modal loop, in
    // which the steps go on.
    static void Click(QWidget *window, int id)
    {
        QAbstractButton *button = window->findChild<QPushButton *>(QStringLiteral("id%1").arg(id));
        if (!button && (id == 1 || id == 2))
            if (auto *box = window->findChild<QDialogButtonBox *>())
                button = box->button(id == 1 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        ASSERT_NE(button, nullptr) << id;
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    }
    void FreeTheDisk() { QFile::remove(disk.Path(QStringLiteral("filler"))); }
};

TEST_F(SaveAndClose, TheUserSheetManagerStaysOpenWithItsSheetsWhenTheListCannotBeWritten)
{
    ASSERT_NO_FATAL_FAILURE(Start(profile));
    app->m_folders.appData = disk.Path(QStringLiteral("vesk"));
    ASSERT_TRUE(QDir().mkpath(app->m_folders.appData));
    const std::string list = QDir(app->m_folders.appData).filePath(QStringLiteral("USER.VLI")).toStdString();
    SheetPtrList old;
    old.push_back(std::make_unique<FORMDATA>());
    old.back()->groupName = old.back()->companyName = sheetnames::kUserSheetGroup;
    old.back()->productName = "OLD";
    ASSERT_TRUE(WriteUserSheetFile(list, old));
    ASSERT_TRUE(disk.Fill());

    // The manager and its editor answered as they show (each runs its
    // own modal loop).
    bool stayed = false, closed = false;
    int sheetsShown = 0;
    auto press = [](QWidget *w, int id) {
        auto *button = w->findChild<QPushButton *>(QStringLiteral("id%1").arg(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    SheetDialog::ModalResponder responder([&](SheetDialog &d) {
        if (dynamic_cast<CUserSheetEdit *>(&d)) {
            auto *name = d.findChild<QLineEdit *>(QStringLiteral("id1477"));
            ASSERT_NE(name, nullptr);
            // The editor in front, as the window manager makes it.
            QApplication::setActiveWindow(&d);
            QTest::mouseClick(name, Qt::LeftButton);
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("MINE"));
            press(&d, 1);
            return;
        }
        auto *manager = dynamic_cast<CUserSheet *>(&d);
        ASSERT_NE(manager, nullptr);
        press(manager, 1290); // 新規作成, answered above
        ASSERT_EQ(manager->m_sheets.size(), 2u);
        press(manager, 1); // 保存して終了 on the full disk
        stayed = manager->isVisible();
        sheetsShown = manager->m_list->count();
        FreeTheDisk();
        press(manager, 1);
        closed = !manager->isVisible();
    });
    Menu(kUserSheets);
    EXPECT_TRUE(stayed) << "the manager closed with its list unwritten";
    EXPECT_TRUE(closed);
    EXPECT_EQ(sheetsShown, 2);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.front().text, QStringLiteral("用紙情報が保存できませんでした。"));
    SheetPtrList back;
    ASSERT_EQ(ReadUserSheetFile(list, back), UserListState::Read);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->productName, "MINE");
}

TEST_F(SaveAndClose, ThePaletteSettingsStayOpenUntilThePaletteIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(Start(profile));
    app->m_folders.userData = disk.Path(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(app->m_folders.userData));
    const QString file = PaletteColors::StandingFile(app->m_folders.userData);
    ASSERT_TRUE(disk.Fill());

    bool stayed = false;
    steps = {
        [&](QWidget *w) {
            auto *editor = dynamic_cast<CPaletteConfigDlg *>(w);
            if (!editor)
                return false;
            editor->chooseColor = [](QColor &c) {
                c = QColor(1, 2, 3);
                return true;
            };
            // 変更, answered by the colour chooser above, then OK.
            auto *change = editor->findChild<QPushButton *>(QStringLiteral("id1059"));
            if (!change)
                return false;
            QTest::mouseClick(change, Qt::LeftButton);
            Click(w, 1);
            return true;
        },
        [&](QWidget *w) {
            if (!dynamic_cast<CPaletteConfigDlg *>(w) || messages.shown.empty())
                return false;
            stayed = true;
            FreeTheDisk();
            Click(w, 1);
            return true;
        },
    };
    Menu(kPaletteSettings);
    EXPECT_TRUE(steps.empty()) << "the dialog closed with the palette unwritten";
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_TRUE(messages.shown.front().text.contains(QStringLiteral("Vesk.pal")));
    PaletteColors back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back[0], RGB(1, 2, 3));
}

// SIGTERM while the palette settings are open on a full disk: the quit
// closes them (what they hold discarded, as the user agrees), they cannot
// write the palette and say so, and stay. The quit
// cannot go on: it leaves that message, and the one the next try of OK
// gives, for the user to read and close; it closed every one of them as it
// came, and the dialog could not be closed with a word until space was
// freed.
TEST_F(SaveAndClose, AQuitThatCannotGoOnLeavesItsMessagesToTheUser)
{
    ASSERT_NO_FATAL_FAILURE(Start(profile));
    app->m_folders.userData = disk.Path(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(app->m_folders.userData));
    const QString file = PaletteColors::StandingFile(app->m_folders.userData);
    ASSERT_TRUE(disk.Fill());
    // The messages as real boxes in modal loops of their own, as the user
    // meets them; the first button answers.
    messages.responder = [this](const MessageBoxRequest &r) {
        QMessageBox box(QMessageBox::Warning, r.caption, r.text, QMessageBox::Ok, app->MainFrame());
        box.exec();

        return r.buttons().front();
    };
    // The user reads a message a while, then presses OK: long enough for a
    // quit that comes back every 100 ms to have come back (its timer was
    // set before this one, so it runs first whatever the machine's load).
    QStringList read, lost;
    QList<QPointer<QMessageBox>> seen;
    auto readThenOk = [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || seen.contains(box))
            return false;
        seen << box;
        QTimer::singleShot(150, [&read, &lost, guard = QPointer<QMessageBox>(box), text = box->text()] {
            if (!guard || !guard->isVisible()) {
                lost << text;
                return;
            }
            read << text;
            QTest::mouseClick(guard->button(QMessageBox::Ok), Qt::LeftButton);
        });
        return true;
    };
    auto palette = [](QWidget *w) { return dynamic_cast<CPaletteConfigDlg *>(w); };
    steps = {
        [&](QWidget *w) {
            auto *editor = palette(w);
            auto *change = editor ? editor->findChild<QPushButton *>(QStringLiteral("id1059")) : nullptr;
            if (!change)
                return false;
            editor->chooseColor = [](QColor &c) {
                c = QColor(1, 2, 3);
                return true;
            };
            QTest::mouseClick(change, Qt::LeftButton);
            EXPECT_EQ(::raise(SIGTERM), 0);
            return true;
        },
        readThenOk, // whether to discard what the dialog holds: yes
        readThenOk, // the palette could not be written
        [&](QWidget *w) {
            if (!palette(w))
                return false;
            Click(w, 1); // OK again, the disk still full
            return true;
        },
        readThenOk,
        [&](QWidget *w) {
            if (!palette(w))
                return false;
            FreeTheDisk();
            Click(w, 1);
            return true;
        },
    };
    Menu(kPaletteSettings);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(lost.isEmpty()) << "closed before the user read it: " << lost.join('\n').toStdString();
    ASSERT_EQ(read.size(), 3);
    EXPECT_TRUE(read[0].contains(QStringLiteral("破棄して終了"))) << read[0].toStdString();
    for (const QString &text : read.mid(1))
        EXPECT_TRUE(text.contains(QStringLiteral("Vesk.pal"))) << text.toStdString();
    EXPECT_TRUE(app->MainFrame()->isVisible()) << "the quit that could not go on ended the program after all";
    PaletteColors back;
    ASSERT_TRUE(back.Load(file));
    EXPECT_EQ(back[0], RGB(1, 2, 3));
}

TEST_F(SaveAndClose, TheEnvironmentSettingsStayOpenWhenTheyCannotBeWritten)
{
    // The settings file on the small disk. (Once a write of it failed, the
    // next one may wait on the lock file the failure left: Cancel ends the
    // sheet here.)
    Profile onDisk(disk.Path(QStringLiteral("config/vesk.ini")));
    ASSERT_NO_FATAL_FAILURE(Start(onDisk));
    ASSERT_TRUE(disk.Fill());
    bool stayed = false;
    steps = {
        [](QWidget *w) {
            if (!dynamic_cast<CEnvSheet *>(w))
                return false;
            // A setting changed: an OK with nothing changed writes nothing.
            auto *front = w->findChild<QCheckBox *>(QStringLiteral("id1063"));
            if (!front)
                return false;
            QTest::mouseClick(front, Qt::LeftButton, {}, QPoint(8, front->height() / 2));
            Click(w, 1);
            return true;
        },
        [&](QWidget *w) {
            if (!dynamic_cast<CEnvSheet *>(w) || messages.shown.empty())
                return false;
            stayed = true;
            Click(w, 2);
            return true;
        },
    };
    Menu(kEnvironment);
    EXPECT_TRUE(steps.empty()) << "the sheet closed with the settings unwritten";
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_TRUE(messages.shown.front().text.startsWith(QStringLiteral("設定を保存できませんでした。")));
    TearDown();
}

} // namespace
