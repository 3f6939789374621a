// The print dialog, every page of the print options sheet and the printer
// setup of a disc-tray printer of each family (their drivers' PPDs read from
// the Gutenprint driver when it is installed).
#include "Screenshots.h"
#include "StartedApp.h"

#include "../../tests/support/SampleLayout.h"

#include "document/SheetDraw.h"
#include "document/VeskDoc.h"
#include "platform/Profile.h"
#include "platform/print/DriverExt.h"
#include "platform/print/Printers.h"
#include "platform/ui/CommandIds.h"
#include "print/OptionSheet.h"
#include "print/PrintDlg.h"
#include "print/PrintSetupDlg.h"
#include "print/PrinterState.h"
#include "sheets/FormData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Takes the twelve-label sample sheet and changes the company name on the returned copy alone.
FORMDATA LabelSheet()
{
    FORMDATA fd = sample::TwelveLabelSheet();
    fd.companyName = "Vesk";
    return fd;
}

// The printer of a Gutenprint model, opened from its PPD without a
// scheduler; false when the driver is not installed.
bool OpenModel(CPrinterState &state, const QString &model, const QString &queue, QTemporaryDir &tmp)
{
    // The driver program is asked to write the model's PPD to its standard output, which is
    // collected here instead of going through a print queue.
    QProcess p;
    p.start(QStringLiteral("/usr/lib/cups/driver/gutenprint.5.3"),
            {QStringLiteral("cat"), QStringLiteral("gutenprint.5.3://%1/expert").arg(model)});
    // Waits up to 30 seconds. A program that is missing or too slow fails the first test, and the
    // exit code is looked at only once the process has finished.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return false;
    QFile f(tmp.filePath(model + ".ppd"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(p.readAllStandardOutput());
    // Closing flushes the text to disk before ReadPpdFile opens the file by its name.
    f.close();
    printing::DriverOptions options;
    // The printer state is first touched after this test, so each false answer leaves it as the
    // caller had it.
    if (!printing::ReadPpdFile(f.fileName(), options))
        return false;
    state.printer = queue;
    state.standard.Open(queue, options);
    // One state is reused for several models, so the Epson and BJ parts of the previous one are
    // closed before the new queue is tried.
    state.epson.Close();
    state.bj.Close();
    // The standard family is the fallback. Epson is tried first and BJ only when Epson does not
    // open, so at most one of them sets the family.
    state.family = printing::FamilyStandard;
    if (state.epson.Open(queue, options))
        state.family = printing::FamilyEpson;
    else if (state.bj.Open(queue, options))
        state.family = printing::FamilyBJ;
    return true;
}

// Builds one document and one printer state and takes the dialogs through them in turn. The order
// matters: each setup picture depends on the model that was opened last.
void ShootPrintDialogs(screenshots::Shooter &shoot)
{
    Profile profile;
    Profile::setApp(&profile);
    QTemporaryDir tmp;
    // No scheduler of the system is asked.
    printing::UseServer(tmp.filePath("none.sock"));
    CVeskDoc doc;
    // The document is a local variable, so it must not be left to delete itself.
    doc.m_bAutoDelete = false;
    doc.ChangePaper(LabelSheet(), 1, 1, false);
    doc.LabelSelection = 1;
    // One mark for each of the twelve labels. Clearing indexes 3 and 4 leaves the fourth and fifth
    // labels out.
    doc.PrintMarks.assign(12, 1);
    doc.PrintMarks[3] = doc.PrintMarks[4] = 0;
    doc.HeaderPosition = 2;
    doc.HeaderText = "Vesk";
    doc.PrintOffsetX = 12;

    CPrinterState state;
    TilePrintSettings tiles;
    const bool haveDriver = OpenModel(state, "bjc-PIXMA-iP4500", "PIXMA_iP4500", tmp);
    // Without the driver the state still needs a printer name for the print dialog, so it gets the
    // PDF entry's text with the extension added.
    if (!haveDriver)
        state.printer = CPrintSetupDlg::PdfFileEntry() + ".pdf";
    {
        CPrint dlg(state, tiles);
        dlg.m_pDoc = &doc;
        dlg.m_strPrinterName = state.PrinterName();
        dlg.m_nFrameKind = 1;
        dlg.m_nSides = 0;
        dlg.OnInitDialog();
        shoot.Save("print-dialog", &dlg);
    }
    {
        // The pages get their values straight in their members, before OnInitDialog runs. Header
        // position, header text and the horizontal offset repeat those of the document above.
        COptionSheet sheet(doc, true);
        sheet.m_label->m_pDoc = &doc;
        sheet.m_label->m_bLabelSelection = 1;
        sheet.m_label->m_marks = doc.PrintMarks;
        sheet.m_label->m_bContinuousMerge = 1;
        sheet.m_label->m_bStartLabelMode = 1;
        sheet.m_label->m_nStartLabel = 6;
        sheet.m_header->m_nHeaderPos = 2;
        sheet.m_header->m_strHeader = QStringLiteral("Vesk");
        sheet.m_header->m_strFace = QStringLiteral("ＭＳ ゴシック");
        sheet.m_offset->m_nOffsetX = 12;
        sheet.m_offset->m_nOffsetY = -5;
        sheet.m_numframe->m_bContinuousMerge = 1;
        sheet.m_numframe->m_nRecordChoice = 0;
        sheet.m_numframe->m_nOrder = 1;
        sheet.m_frame->m_nFrameKind = 1;
        sheet.OnInitDialog();
        // Names stand in page order. The loop below runs to GetPageCount() and uses the page
        // number as index, so a page added to the sheet needs a name here at the same place.
        const char *names[] = {"print-options-labels", "print-options-tiling", "print-options-numbering",
                               "print-options-offset", "print-options-header", "print-options-frame"};
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            sheet.SetActivePage(i);
            shoot.Save(QString::fromLatin1(names[i]), &sheet);
        }
    }
    {
        // Tiling is for a standard single sheet: 2 x 3 pages, some chosen.
        CVeskDoc single;
        single.m_bAutoDelete = false;
        COptionSheet sheet(single, false);
        sheet.OnInitDialog();
        sheet.SetActivePage(1);
        // Controls are found by object name. findChild answers null for an unknown name and the
        // result is used at once, so these names must match the ones the sheet gives its controls.
        sheet.findChild<QAbstractButton *>(QStringLiteral("id2093"))->click();
        sheet.findChild<QLineEdit *>(QStringLiteral("id1065"))->setText("3");
        sheet.findChild<QLineEdit *>(QStringLiteral("id1066"))->setText("2");
        sheet.m_print->OnRangeMode(2);
        sheet.m_print->OnSelectAllCells();
        // The grid is stored in rows of six cells whatever the number of pages chosen, so 1 * 6 +
        // 2 = 8 is the third cell of the second row. It is cleared after everything was selected,
        // otherwise the selection would set it again.
        sheet.m_print->m_grid[1 * 6 + 2] = 0;
        shoot.Save("print-options-tiling-on", &sheet);
    }
    // The state still holds the iP4500 opened above, so the first setup dialog can use it
    // directly. Without the driver there is no second model to open either, and all three pictures
    // are left out.
    if (haveDriver) {
        CPrintSetupDlg dlg(state);
        dlg.OnInitDialog();
        shoot.Save("printer-setup-bj", &dlg);
        state.SetSheet(doc.Sheet, doc.Portrait != 0);
        OpenModel(state, "escp2-r300", "Stylus_Photo_R300", tmp);
        CPrintSetupDlg epson(state);
        epson.OnInitDialog();
        shoot.Save("printer-setup-epson", &epson);
        // The PPD is read again to start from freshly opened options instead of those the Epson
        // dialog worked on. Closing the Epson part and setting the family then presents the same
        // printer as a standard one.
        OpenModel(state, "escp2-r300", "Stylus_Photo_R300", tmp);
        state.epson.Close();
        state.family = printing::FamilyStandard;
        CPrintSetupDlg plain(state);
        plain.OnInitDialog();
        shoot.Save("printer-setup-standard", &plain);
    }
    printing::UseServer(QString());
    // The profile is a local variable, so the global pointer to it is cleared before it goes out
    // of scope.
    Profile::setApp(nullptr);
}

// The label page over a layout with parts on every label, two of them not
// to be printed (greyed and inverted) and the start label marked.
void ShootLabelPageWithContents(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskDoc *doc = started.app->ActiveLayoutDocument();
    if (!doc)
        return;
    sample::MakeTwelveLabels(*doc, 12);
    COptionSheet sheet(*doc, true);
    sheet.m_label->m_pDoc = doc;
    sheet.m_label->m_bLabelSelection = 1;
    // The marks are set on the page itself, not on the document: twelve set, then the fourth and
    // fifth cleared.
    sheet.m_label->m_marks.assign(12, 1);
    sheet.m_label->m_marks[3] = sheet.m_label->m_marks[4] = 0;
    sheet.m_label->m_bStartLabelMode = 1;
    sheet.m_label->m_nStartLabel = 6;
    sheet.OnInitDialog();
    shoot.Save("print-options-labels-contents", &sheet);
    started.app->CloseAllDocuments(true);
}

// Printing as a machine without printers meets it: Ctrl+P's print dialog on
// the PDF file, and the preview window in the first frame it shows.
void ShootPrintingWithoutPrinters(screenshots::Shooter &shoot)
{
    QTemporaryDir tmp;
    printing::UseServer(tmp.filePath("no-scheduler")); // no scheduler answers there
    screenshots::StartedApp started;
    // A failed start gives null instead of returning early, so the server setting at the end is
    // put back in either case.
    CVeskDoc *doc = started.Start() ? started.app->ActiveLayoutDocument() : nullptr;
    if (doc) {
        sample::MakeTwelveLabels(*doc, 12);
        doc->UpdateAllViews(nullptr);
        // The window the command opens, as it first shows; then closed.
        auto shootModal = [&](unsigned command, const QString &name) {
            bool shown = false;
            QTimer watch;
            watch.setInterval(10);
            // ExecuteCommand does not return while its modal window is open, so the picture has to
            // be taken from inside that window's event loop. The timer looks every 10 ms, and the
            // flag keeps a later tick from taking a second picture.
            QObject::connect(&watch, &QTimer::timeout, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                if (!modal || shown)
                    return;
                shown = true;
                // Grabbed as it stands, because Save would show the widget again and let it lay
                // itself out first.
                shoot.SaveImage(name, modal->grab().toImage());
                // Closing the window ends its modal loop and lets ExecuteCommand return. A window
                // that is no QDialog has no reject and is closed instead.
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            });
            watch.start();
            started.app->MainFrame()->ExecuteCommand(command);
            if (!shown)
                std::fprintf(stderr, "screenshots: command %u opened no window\n", command);
        };
        shootModal(ui::ID_FILE_PRINT, QStringLiteral("print-dialog-without-printers"));
        shootModal(ui::ID_FILE_PRINT_PREVIEW, QStringLiteral("preview-first-frame"));
        started.app->CloseAllDocuments(true);
    }
    printing::UseServer(QString());
}

// All three functions share the group "print". Objects of one source file are constructed in the
// order written, so they register in this order.
const screenshots::Registrar reg{"print", &ShootPrintDialogs};
const screenshots::Registrar regNoPrinters{"print", &ShootPrintingWithoutPrinters};
const screenshots::Registrar regContents{"print", &ShootLabelPageWithContents};

} // namespace
