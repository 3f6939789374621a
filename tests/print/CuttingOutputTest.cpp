// The cutting output: the plotters found through "plotter.dat", the
// controller program started with the cut lines as an SVG file and waited
// for, and the whole job from the application's command to a plotter queue
// of a private scheduler.
#include "../support/PrivateCupsd.h"
#include "../support/SampleLayout.h"

#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbFigParts.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "print/CuttingOutput.h"
#include "print/PrintCommands.h"
#include "print/PrintDlg.h"
#include "print/PrintPlotDlg.h"
#include "print/PreviewView.h"
#include "view/VeskView.h"
#include "app/TestApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace printing;

namespace {

// Replaces what the file held before. The extra permissions are added to those it already has,
// which is how the scripts below become executable. A failed ASSERT leaves only this helper, and
// the calling test goes on.
void WriteFile(const QString &path, const QByteArray &bytes, QFile::Permissions extra = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (extra)
        f.setPermissions(f.permissions() | extra);
}

// A file that cannot be opened reads as empty, so callers check the content or isEmpty and need no
// separate check that it exists.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PlotterList, DriverLinesMatchQueuesByMakeAndModel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plotter.dat");
    EXPECT_TRUE(ReadPlotterDrivers(path).isEmpty()); // missing
    // Windows line ends and empty lines; a driver listed twice.
    WriteFile(path, "Cutter One\r\n\r\nCutter Two\nCutter One\n");
    const QStringList drivers = ReadPlotterDrivers(path);
    EXPECT_EQ(drivers, (QStringList{"Cutter One", "Cutter Two", "Cutter One"}));
    const std::vector<PrinterInfo> queues = {
        {"laser", "", "Laser 9", false}, {"cut-a", "", "Cutter One", false}, {"cut-b", "", "cutter two", false}};
    // Each driver line looks for its queue in turn, so the line listed twice yields cut-a twice.
    // "Cutter Two" does not match "cutter two" because case counts, and the laser is named by no
    // line; that makes two results.
    const std::vector<PrinterInfo> found = MatchPlotters(drivers, queues);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "cut-a");
    EXPECT_EQ(found[1].name, "cut-a");
}

// A stand-in controller: it logs its arguments (one a line, its own name
// first), keeps the file it was given and ends with the code in code.txt.
struct Controller : ::testing::Test {
    QTemporaryDir dir;
    Profile profile;
    MessageRecorder messages;
    QString program;
    void SetUp() override
    {
        // Must be undone in TearDown, because the pointer would otherwise outlive this member.
        Profile::setApp(&profile);
        // The blank in the name is deliberate: a start that split the path at blanks would not
        // find the program.
        program = dir.filePath("my controller");
        // The script finds its folder from $0, so its files land in the test's directory. It
        // appends to args.txt, which makes a second start visible, and the sleep keeps it running
        // long enough for a timer to look at the dialog meanwhile. A test writes code.txt before
        // starting it.
        WriteFile(program,
                  QStringLiteral("#!/bin/sh\nd=\"$(dirname \"$0\")\"\nprintf '%s\\n' \"$0\" \"$@\" >> \"$d/args.txt\"\n"
                                 "cp \"$1\" \"$d/got.svg\"\nsleep 0.2\nexit \"$(cat \"$d/code.txt\")\"\n")
                      .toUtf8(),
                  QFile::ExeOwner);
    }
    void TearDown() override { Profile::setApp(nullptr); }
    // Fills in what the dialog would get from outside: one plotter, the program and a writer for a
    // tiny cut file. The plotters have to be there before OnInitDialog, which fills the list from
    // them. The controller may still be changed afterwards, as it is read when OK is pressed.
    void Dialog(CPrintPlotDlg &dlg)
    {
        dlg.m_plotters = {{"cutter", "", "Cutter One", false}};
        dlg.m_strController = program;
        dlg.writeCutFile = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write("<svg/>") > 0;
        };
        dlg.show();
        dlg.OnInitDialog();
    }
};

TEST_F(Controller, ExitCodesZeroAndTwoLetTheJobGoOthersKeepTheDialogOpen)
{
    // A result of 0 means the dialog has not ended and waits for another try.
    const struct {
        const char *code;
        int result;
    } cases[] = {{"0", IDOK}, {"2", IDOK}, {"1", 0}, {"3", 0}};
    for (const auto &c : cases) {
        // The script appends, so without this the arguments of the first case would still head the
        // file.
        QFile::remove(dir.filePath("args.txt"));
        WriteFile(dir.filePath("code.txt"), c.code);
        CPrintPlotDlg dlg;
        Dialog(dlg);
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), c.result) << c.code;
        // OnOK comes back only after the program has ended, so its exit code can be read at once.
        // Codes 1 and 3 keep the dialog open without a message.
        EXPECT_EQ(dlg.m_nControllerExit, QByteArray(c.code).toInt());
        EXPECT_TRUE(messages.shown.empty()) << c.code;
        // Its own name first, then the file: a program that parses its
        // arguments finds the file where it looks for it.
        const QList<QByteArray> args = ReadFile(dir.filePath("args.txt")).split('\n');
        ASSERT_GE(args.size(), 2) << c.code;
        EXPECT_EQ(args[0], program.toUtf8());
        EXPECT_TRUE(args[1].endsWith("/cut.svg")) << args[1].constData();
        EXPECT_EQ(ReadFile(dir.filePath("got.svg")), "<svg/>");
        if (c.result == IDOK) {
            // The result is the name of the queue, not the model "Cutter One".
            EXPECT_EQ(dlg.m_strPlotter, "cutter");
        }
    }
}

TEST_F(Controller, WhileItRunsTheDialogTakesNoOkAndDoesNotClose)
{
    WriteFile(dir.filePath("code.txt"), "0");
    CPrintPlotDlg dlg;
    Dialog(dlg);
    // The starting values are the opposite of what is expected, so a timer that never fires fails
    // the test.
    bool enabledDuring = true, visibleAfterClose = false, running = false;
    // Fires at 50 ms, well inside the script's sleep of 0.2 s. That works only because OnOK keeps
    // handling events while it waits.
    QTimer::singleShot(50, &dlg, [&] {
        running = dlg.IsControllerRunning();
        enabledDuring = dlg.isEnabled();
        dlg.OnOK(); // a second press
        dlg.close();
        dlg.OnCancel();
        visibleAfterClose = dlg.isVisible();
    });
    dlg.OnOK();
    EXPECT_TRUE(running);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(dlg.result(), IDOK);
    // One start only.
    EXPECT_EQ(ReadFile(dir.filePath("args.txt")).count('\n'), 2);
}

TEST_F(Controller, APathThatIsNoExecutableFileIsReportedAndNothingStarts)
{
    WriteFile(dir.filePath("plain"), "#!/bin/sh\nexit 0\n"); // not executable
    // Three ways to fail: a script without the execute permission, a directory, and a path where
    // nothing exists.
    for (const QString &path : {dir.filePath("plain"), dir.path(), dir.filePath("missing")}) {
        // The recorder is shared by the three rounds, so it is emptied for the count of one
        // message to hold.
        messages.shown.clear();
        CPrintPlotDlg dlg;
        Dialog(dlg);
        dlg.m_strController = path;
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), 0) << path.toStdString();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.lastText(), "Craft Robo コントローラを起動できませんでした。");
        // -1 stands for no exit code, since no program ran.
        EXPECT_EQ(dlg.m_nControllerExit, -1);
    }
}

TEST_F(Controller, WithoutPlottersOnlyCancelIsLeft)
{
    // The Dialog helper is left out here, so the list of plotters stays empty.
    CPrintPlotDlg dlg;
    dlg.show();
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_model->currentText(), "選択可能なプロッタはありません");
    EXPECT_FALSE(dlg.m_ok->isEnabled());
    // Calling OnOK directly goes past the disabled button; it must still not end the dialog.
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0);
}

// The application with a plotter queue of a private scheduler.
struct CuttingJob : ::testing::Test {
    PrivateCupsd cupsd;
    QTemporaryDir dir;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    void SetUp() override
    {
        Profile::setApp(&profile);
        ASSERT_TRUE(cupsd.Start("vesk_test", VESK_FIXTURES "/print/pdffile.ppd"));
        UseServer(cupsd.Socket());
        app = MakeTestApp(dir, profile, {}, false);
        QFile::copy(VESK_SOURCE_DIR "/data/MEDIADATA.DAI", dir.filePath("prog/MEDIADATA.DAI"));
    }
    void TearDown() override
    {
        // SetUp may have stopped at the scheduler, before there was an application. The test body
        // is then skipped, but TearDown still runs.
        if (app)
            app->CloseAllDocuments(true);
        // The application goes first, while the server setting and the profile it works with are
        // still in place.
        app.reset();
        UseServer(QString());
        Profile::setApp(nullptr);
    }
};

TEST_F(CuttingJob, TheCommandSendsTheCutLinesToThePlotterAndTheControllerGetsThemAsSvg)
{
    // No list, no plotter.
    {
        CCuttingOutput none(*app);
        EXPECT_EQ(app->m_bPlotterInstalled, 0);
    }
    WriteFile(dir.filePath("prog/plotter.dat"), "Vesk Test File\n");
    // Found when the application starts.
    app->m_strExecFolder.clear();
    // Built while the program folder is empty, so it finds no plotter. The count must change only
    // in InitInstance, once the folder is back and the list can be read.
    CCuttingOutput cutting(*app);
    EXPECT_EQ(app->m_bPlotterInstalled, 0);
    app->m_strExecFolder = dir.filePath("prog");
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(app->m_bPlotterInstalled, 1);
    ASSERT_EQ(cutting.plotters.size(), 1u);

    const QString controller = dir.filePath("ctl");
    // Only %1 is replaced by the path of the copy; $1 stays for the shell. Exit code 2 also lets
    // the job go.
    WriteFile(controller, QStringLiteral("#!/bin/sh\ncp \"$1\" \"%1\"\nexit 2\n").arg(dir.filePath("cut.svg")).toUtf8(),
              QFile::ExeOwner);
    profile.WriteProfileString("Settings", "CuttingController", controller.toStdString());

    app->OnFileNewA4();
    CVeskDoc *doc = app->ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    // A red square and a cut-line circle around it.
    view->CurPage->AddPart(sample::Figure(CLbFigParts::ROUND_RECT, -200, -200, 200, 200, RGB(255, 0, 0)));
    CLbFigParts *cut = sample::Figure(CLbFigParts::ELLIPSE, -400, -400, 400, 400, RGB(0, 255, 0));
    cut->Look().pen = {6, 0, 0};
    cut->Look().fill.nFillMode = 0;
    view->CurPage->AddPart(cut);
    const QString title = doc->GetTitle();
    int shown = 0;
    // Stands in for the modal dialog: it shows the dialog, checks the title while the job is under
    // way, and presses OK. The title carries the prefix only during the job.
    cutting.runPlotDialog = [&](CPrintPlotDlg &dlg) {
        ++shown;
        dlg.show();
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.m_model->currentText(), "vesk_test");
        EXPECT_EQ(doc->GetTitle(), "Craft ROBO " + title);
        dlg.OnOK();
        return dlg.result();
    };
    ASSERT_TRUE(app->OnCmdMsg(32979, nullptr));
    // The command returns after the whole job, so the counter, the title and the output can be
    // checked straight away.
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(cutting.lastError.isEmpty()) << cutting.lastError.toStdString();
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_EQ(view->CuttingOutput, 0);
    // The scheduler is private to this test, so the job sent here is its number 1.
    EXPECT_TRUE(cupsd.ControlFile(1).contains("Craft ROBO")) << "no job";
    EXPECT_FALSE(cupsd.WaitForOutput().isEmpty());

    // The SVG holds the cut circle and nothing of the red square.
    const QByteArray svg = ReadFile(dir.filePath("cut.svg"));
    ASSERT_FALSE(svg.isEmpty());
    // Any of the three elements will do, as the test does not fix how the circle is drawn.
    EXPECT_TRUE(svg.contains("<path") || svg.contains("<ellipse") || svg.contains("<polyline")) << svg.constData();
    EXPECT_FALSE(svg.contains("#ff0000")) << svg.constData();
    // The paper's size, one unit to 0.1 mm.
    const QString size = QStringLiteral("width=\"%1mm\" height=\"%2mm\"").arg(doc->Sheet.width / 10).arg(doc->Sheet.height / 10);
    EXPECT_TRUE(svg.contains(size.toUtf8())) << svg.left(300).constData();
}

TEST_F(CuttingJob, ThePreviewsPrintButtonClosesItAndRunsThePrintCommand)
{
    ASSERT_TRUE(app->InitInstance());
    CPrintCommands commands(*app);
    app->OnFileNewA4();
    CVeskDoc *doc = app->ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    // A value other than the 0 the preview works with, so that putting it back can be seen.
    doc->PrintSides = 1;
    bool previewShown = false, previewGoneAtPrint = false;
    commands.runPreview = [&](CVeskPreviewView &preview) {
        previewShown = true;
        preview.show();
        preview.OnInitDialog();
        EXPECT_EQ(doc->PrintSides, 0);
        // The click ends the preview, and its result, handed back to the command, makes it go on
        // to the print dialog.
        preview.Button(CVeskPreviewView::Print)->click();
        return preview.result();
    };
    commands.runPrintDialog = [&](CPrint &) {
        // The preview has put the document's sides back before printing.
        previewGoneAtPrint = doc->PrintSides == 1;
        // Cancelling ends the command without a print job; the order of the two dialogs is all
        // this test needs.
        return IDCANCEL;
    };
    ASSERT_TRUE(app->OnCmdMsg(57609, nullptr));
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(previewGoneAtPrint);
    EXPECT_EQ(doc->PrintSides, 1);
}

} // namespace
