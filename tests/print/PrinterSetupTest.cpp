// The printer setup and the print command against a private scheduler with
// an Epson-family and a BJ-family queue (Gutenprint PPDs of models with a
// disc tray) and a plain queue: the lists each family shows, the media row
// of a plain queue, what cancelling keeps, and a disc sheet printed from the
// window with its tray and media.
#include "../support/GutenprintPpd.h"
#include "../support/PdfTools.h"
#include "../support/PrivateCupsd.h"
#include "../support/SampleLayout.h"

#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbBackGround.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "print/OptionSheet.h"
#include "print/PrintCommands.h"
#include "print/PrintDlg.h"
#include "print/PrintSetupDlg.h"
#include "view/VeskView.h"
#include "app/TestApp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace printing;

namespace {

struct PrinterSetupTest : ::testing::Test {
    PrivateCupsd cupsd;
    QTemporaryDir dir;
    Profile profile;
    MessageRecorder messages;
    void SetUp() override
    {
        Profile::setApp(&profile);
        ASSERT_TRUE(cupsd.Start("vesk_test", VESK_FIXTURES "/print/pdffile.ppd"));
        ASSERT_TRUE(WriteGutenprintPpd("escp2-r300", dir.filePath("epson.ppd")))
            << "printer-driver-gutenprint is missing";
        ASSERT_TRUE(WriteGutenprintPpd("bjc-PIXMA-iP4500", dir.filePath("bj.ppd")));
        ASSERT_TRUE(cupsd.AddQueue("vesk_epson", dir.filePath("epson.ppd")));
        ASSERT_TRUE(cupsd.AddQueue("vesk_bj", dir.filePath("bj.ppd")));
        UseServer(cupsd.Socket());
    }
    void TearDown() override
    {
        if (m_app)
            m_app->CloseAllDocuments(true);
        m_app.reset();
        UseServer(QString());
        Profile::setApp(nullptr);
    }
    // The real application with the program's data files, started.
    std::unique_ptr<CVeskPrintApp> m_app;
    void StartApp()
    {
        m_app = MakeTestApp(dir, profile, {}, false);
        QFile::copy(VESK_SOURCE_DIR "/data/MEDIADATA.DAI", dir.filePath("prog/MEDIADATA.DAI"));
        ASSERT_TRUE(m_app->InitInstance());
    }
    static QComboBox *Combo(QWidget *w, int id) { return ui::FindControl<QComboBox>(w, id); }
    static void Choose(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->textActivated(text);
    }
};

} // namespace

TEST_F(PrinterSetupTest, ChangingThePrinterSwitchesListsLabelsAndBorderless)
{
    CPrinterState state;
    state.printer = "vesk_bj";
    CPrintSetupDlg dlg(state);
    dlg.show();
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_nFamily, FamilyBJ);
    EXPECT_TRUE(Combo(&dlg, 1330)->isVisible());
    EXPECT_FALSE(Combo(&dlg, 1137)->isVisible());
    EXPECT_TRUE(Combo(&dlg, 1661)->isEnabled());
    EXPECT_TRUE(ui::FindControl(&dlg, 2030)->isVisible());
    EXPECT_GE(Combo(&dlg, 1664)->findText("CD tray"), 0);

    Choose(Combo(&dlg, 1136), "vesk_epson");
    EXPECT_EQ(dlg.m_nFamily, FamilyEpson);
    EXPECT_EQ(ui::FindControl<QLabel>(&dlg, 1665)->text(), "モード設定(&Q):");
    EXPECT_FALSE(Combo(&dlg, 1661)->isEnabled());
    EXPECT_FALSE(ui::FindControl(&dlg, 2030)->isVisible());
    EXPECT_EQ(Combo(&dlg, 1663)->count(), 2);

    Choose(Combo(&dlg, 1136), "vesk_test");
    EXPECT_EQ(dlg.m_nFamily, FamilyStandard);
    EXPECT_TRUE(Combo(&dlg, 1137)->isVisible());
    EXPECT_FALSE(Combo(&dlg, 1330)->isVisible());
    EXPECT_FALSE(Combo(&dlg, 1663)->isEnabled());
    EXPECT_EQ(ui::FindControl<QLabel>(&dlg, 1665)->text(), "印刷品質(&Q):");
}

TEST_F(PrinterSetupTest, MediaOfAPlainQueueGoesIntoTheJob)
{
    // A standard printer's media row used to keep the choice to itself; it
    // now sets the queue's own MediaType option, and the job carries it.
    CPrinterState state;
    state.printer = "vesk_test";
    {
        CPrintSetupDlg dlg(state);
        dlg.show();
        dlg.OnInitDialog();
        QComboBox *media = Combo(&dlg, 1662);
        ASSERT_TRUE(media->isEnabled());
        ASSERT_GT(media->count(), 1);
        const QString last = media->itemText(media->count() - 1);
        Choose(media, last);
        dlg.OnOK();
    }
    const DeviceMode mode = state.CurrentMode();
    EXPECT_FALSE(mode.Option("MediaType").isEmpty());
    EXPECT_NE(mode.Option("MediaType"), state.standard.Options().defaults.at("MediaType"));
    EXPECT_EQ(JobOptionsOf(mode).mediaType, mode.Option("MediaType"));
}

TEST_F(PrinterSetupTest, CancelKeepsPrinterFamilyAndSettings)
{
    CPrinterState state;
    state.printer = "vesk_bj";
    state.LoadPrinterDefaults();
    state.Redetect();
    const DeviceMode before = state.CurrentMode();
    {
        CPrintSetupDlg dlg(state);
        dlg.show();
        dlg.OnInitDialog();
        Choose(Combo(&dlg, 1662), "Glossy Photo Paper");
        Choose(Combo(&dlg, 1136), "vesk_epson");
        dlg.OnCancel();
    }
    EXPECT_EQ(state.PrinterName(), "vesk_bj");
    EXPECT_EQ(state.family, FamilyBJ);
    EXPECT_EQ(state.CurrentMode().options, before.options);
}

TEST_F(PrinterSetupTest, DiscSheetPrintsFromTheWindowWithItsTrayAndMedia)
{
    ASSERT_NO_FATAL_FAILURE(StartApp());
    CVeskPrintApp &app = *m_app;
    CPrintCommands commands(app);
    app.OnFileNewA4();
    CVeskDoc *doc = app.ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    doc->Sheet.sheetUse = sheetnames::kCdSheetUse;
    doc->Sheet.mediaTypesC = {205};
    commands.printer.printer = "vesk_bj";

    // Through the menu command: the print dialog, its printer setup, OK.
    bool setupShown = false;
    commands.runSetupDialog = [&](CPrintSetupDlg &dlg) {
        dlg.show();
        dlg.OnInitDialog();
        setupShown = true;
        EXPECT_EQ(Combo(&dlg, 1664)->currentText(), "CD tray");
        EXPECT_EQ(Combo(&dlg, 1662)->currentText(), "Printable Disc (recommended)");
        dlg.OnOK();
        return IDOK;
    };
    commands.runPrintDialog = [&](CPrint &dlg) {
        dlg.show();
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.m_strPrinterName, "vesk_bj");
        dlg.OnPrinterSetup();
        dlg.m_nCopies = 1;
        dlg.OnOK();
        return dlg.result();
    };
    ASSERT_TRUE(app.OnCmdMsg(ui::ID_FILE_PRINT, nullptr));
    EXPECT_TRUE(setupShown);
    EXPECT_TRUE(commands.lastError.isEmpty()) << commands.lastError.toStdString();
    // The job is the queue's first.
    const QByteArray control = cupsd.ControlFile(1);
    for (const char *want : {"InputSlot", "CD", "DiscCompat", "CD5Inch"})
        EXPECT_TRUE(control.contains(want)) << want;
    // The media table's cache goes to the user's cache folder, never into
    // the program folder (an installed one is read-only).
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("prog/MEDIADATA.DAT")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("cache/MEDIADATA.DAT")));

    // The same document to a PDF file.
    commands.printer.printer = CPrintSetupDlg::PdfFileEntry() + ".pdf";
    const QString pdf = dir.filePath("out.pdf");
    app.fileDialogHook = [&](bool open, const QString &, QString &name) {
        EXPECT_FALSE(open);
        name = pdf;
        return true;
    };
    commands.runPrintDialog = [&](CPrint &dlg) {
        dlg.show();
        dlg.OnInitDialog();
        dlg.OnOK();
        return dlg.result();
    };
    ASSERT_TRUE(app.OnCmdMsg(ui::ID_FILE_PRINT, nullptr));
    EXPECT_TRUE(commands.lastError.isEmpty()) << commands.lastError.toStdString();
    EXPECT_TRUE(pdftools::Info(pdf).contains(QRegularExpression("Pages:\\s+1\\n"))) << pdftools::Info(pdf).toStdString();
    app.CloseAllDocuments(true);
}

TEST_F(PrinterSetupTest, BackgroundNotPrintedIsTheCurrentLabelsOwnFlag)
{
    // A red background on the current label, printed to a PDF file with
    // "背景を印刷しない" checked: the page stays white, the label keeps the
    // flag and the next print dialog opens with it checked; unchecking it
    // prints the red again.
    ASSERT_NO_FATAL_FAILURE(StartApp());
    CVeskPrintApp &app = *m_app;
    CPrintCommands commands(app);
    app.OnFileNewA4();
    CVeskDoc *doc = app.ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->GetViews().empty());
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->CurPage, nullptr);
    auto *bg = new CLbBackGround;
    bg->SetRect(CRectD(-1050, -1485, 1050, 1485));
    bg->m_fill.SetColor(RGB(255, 0, 0));
    view->CurPage->SetBackground(bg);
    view->PrintFrame = 0;
    commands.printer.printer = CPrintSetupDlg::PdfFileEntry() + ".pdf";
    const QString pdf = dir.filePath("bg.pdf");
    app.fileDialogHook = [&](bool, const QString &, QString &name) {
        name = pdf;
        return true;
    };
    auto printWith = [&](bool noBackground, bool cancel, bool *shownChecked) {
        QFile::remove(pdf);
        commands.runPrintDialog = [&](CPrint &dlg) {
            dlg.show();
            dlg.OnInitDialog();
            *shownChecked = ui::FindControl<QAbstractButton>(&dlg, 1782)->isChecked();
            ui::FindControl<QAbstractButton>(&dlg, 1782)->setChecked(noBackground);
            if (cancel) {
                dlg.OnCancel();
                return int(IDCANCEL);
            }
            dlg.OnOK();
            return dlg.result();
        };
        app.OnCmdMsg(ui::ID_FILE_PRINT, nullptr);
    };
    auto centreIsRed = [&] {
        pdftools::Run("pdftoppm", {"-png", "-r", "10", "-singlefile", pdf, dir.filePath("bg")});
        const QImage page(dir.filePath("bg.png"));
        EXPECT_FALSE(page.isNull());
        const QRgb c = page.pixel(page.width() / 2, page.height() / 2);
        return qRed(c) > 200 && qGreen(c) < 60;
    };
    bool shown = true;
    printWith(true, false, &shown);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(bg->IsNotPrinted());
    EXPECT_FALSE(centreIsRed());
    EXPECT_TRUE(doc->IsModified());

    printWith(false, true, &shown);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(bg->IsNotPrinted()) << "Cancel changes nothing";

    printWith(false, false, &shown);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(bg->IsNotPrinted());
    EXPECT_TRUE(centreIsRed());
}

TEST_F(PrinterSetupTest, LabelPageShowsTheLayoutAndInvertsUnprintedLabels)
{
    // The print options' label page draws the layout through its view: a
    // red background shows red, greyed and inverted on a label that is not
    // to be printed, and not at all with frames only.
    ASSERT_NO_FATAL_FAILURE(StartApp());
    m_app->OnFileNewA4();
    CVeskDoc *doc = m_app->ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    sample::MakeTwelveLabels(*doc, 0);
    for (int label : {0, 1}) {
        auto *bg = new CLbBackGround;
        bg->SetRect(CRectD(-432, -211.5, 432, 211.5));
        bg->m_fill.SetColor(RGB(255, 0, 0));
        doc->FrontPages[size_t(label)]->SetBackground(bg);
    }
    COptionSheet sheet(*doc, true);
    COptionLabel &page = *sheet.m_label;
    page.m_pDoc = doc;
    page.m_bLabelSelection = 1;
    page.m_marks.assign(12, 1);
    page.m_marks[1] = 0;
    sheet.OnInitDialog();
    sheet.resize(700, 600);
    sheet.show();
    auto colourAt = [&](int label) {
        QImage image(page.Preview()->size(), QImage::Format_RGB32);
        page.Preview()->render(&image);
        return image.pixel(page.LabelRects()[size_t(label)].center()) & 0xFFFFFF;
    };
    EXPECT_EQ(colourAt(0), 0xFF0000u);
    EXPECT_EQ(colourAt(1), 0x50FFFFu) << "red ANDed with grey 175, inverted";
    EXPECT_EQ(colourAt(2), 0xFFFFFFu);
    page.m_bFramesOnly = 1;
    EXPECT_EQ(colourAt(0), 0xFFFFFFu);
}

TEST(PrinterSetupWithoutPrinters, OkTakesThePdfFileTheListShows)
{
    // No scheduler answers: no printer, no default. The list shows the PDF
    // file as chosen, and OK must take it, or the print dialog that follows
    // finds no printer to print on.
    QTemporaryDir dir;
    UseServer(dir.filePath("no-scheduler"));
    CPrinterState state;
    CPrintSetupDlg dlg(state);
    dlg.show();
    dlg.OnInitDialog();
    EXPECT_EQ(ui::FindControl<QComboBox>(&dlg, 1136)->currentText(), CPrintSetupDlg::PdfFileEntry());
    dlg.OnOK();
    EXPECT_TRUE(CPrinterState::IsPdfFile(state.PrinterName())) << state.PrinterName().toStdString();
    EXPECT_TRUE(state.LoadPrinterDefaults());
    UseServer(QString());
}
