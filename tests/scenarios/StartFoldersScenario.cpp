// Where the save dialogs of イメージで保存 and ﾕｰｻﾞｰｼｰﾄを保存 start: in the
// user's own folders, then in the folder used last; never in the program's
// folder, which an installed program cannot write to.
#include "Scenario.h"

#include "platform/Strings.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

// Runs each of two save commands twice and compares the folders their dialogs start in. The first
// run shows the default; its answer names a separate folder, where the second run must start. The
// image command is answered through the dialog's own widgets, the sheet command through a hook
// that receives and returns the folder.
TEST_F(Scenario, SaveDialogsStartInTheUsersFoldersThenWhereTheUserWentLast)
{
    ASSERT_TRUE(Start());
    const QString docs = QDir(tmp.filePath("docs")).absolutePath();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Without an existing pictures folder, the first save is expected to start in docs.
    const QString picturesStart = QFileInfo(pictures).isDir() ? QDir(pictures).absolutePath() : docs;
    const QString elsewhere = tmp.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    {
        STEP("イメージで保存, twice");
        for (const QString &expected : {picturesStart, QDir(elsewhere).absolutePath()}) {
            QString startedIn;
            // Set up before the command, because the dialog is answered while the command runs.
            WhenModal([&](QWidget *w) {
                auto *dlg = qobject_cast<QFileDialog *>(w);
                ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
                startedIn = dlg->directory().absolutePath();
                auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(edit, nullptr);
                edit->setText(QDir(elsewhere).filePath("layout.png"));
                QTest::keyClick(edit, Qt::Key_Return);
            });
            ASSERT_TRUE(Command(32814)); // イメージで保存
            EXPECT_EQ(startedIn, expected);
        }
    }
    {
        STEP("ﾕｰｻﾞｰｼｰﾄを保存, twice");
        // QFile::open creates no missing folders, so this one has to exist first.
        QDir().mkpath(app->UserSheetFolder());
        QFile list(QDir(app->UserSheetFolder()).filePath(strings::text(42057)));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("\r\n");
        list.close();
        QStringList started;
        app->folderDialogHook = [&](const QString &, QString &folder) {
            // folder arrives as the start folder and leaves as the choice, so record it before
            // overwriting it.
            started << folder;
            folder = elsewhere;
            return true;
        };
        for (int i = 0; i < 2; ++i) {
            messages.shown.clear();
            ASSERT_TRUE(Command(32973)); // ﾕｰｻﾞｰｼｰﾄを保存
        }
        // Comparing the whole list also fails if the hook ran more or fewer than two times.
        EXPECT_EQ(started, (QStringList{docs, elsewhere}));
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}
