// The application's printer routines: the paper a document asks of the
// printer, its duplex mode, the crop-mark margins it hands out, and the
// print verbs of the command line, which print a document without showing
// a window.
#include "app/VeskPrintApp.h"

#include "app/MainFrame.h"
#include "document/VeskDoc.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/print/Printers.h"
#include "view/VeskView.h"
#include "view/ViewPrintJob.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

int CVeskPrintApp::PaperIdOfSheetType(int type)
{
    switch (type) {
    case 0:
        return 256;
    case 1:
        return 8;
    case 2:
        return 9;
    case 3:
        return 11;
    case 4:
        return 12;
    case 5:
        return 13;
    case 6:
        return 259;
    case 7:
        return 260;
    case 8:
        return 66;
    case 9:
        return 1;
    case 10:
        return 5;
    case 19:
        return 70;
    default:
        return 0;
    }
}

QString CVeskPrintApp::MediaNameOfPaper(int paperId, double width, double height)
{
    switch (paperId) {
    case 8:
        return QStringLiteral("iso_a3_297x420mm");
    case 9:
        return QStringLiteral("iso_a4_210x297mm");
    case 11:
        return QStringLiteral("iso_a5_148x210mm");
    case 12:
        return QStringLiteral("jis_b4_257x364mm");
    case 13:
        return QStringLiteral("jis_b5_182x257mm");
    case 66:
        return QStringLiteral("iso_a2_420x594mm");
    case 1:
        return QStringLiteral("na_letter_8.5x11in");
    case 5:
        return QStringLiteral("na_legal_8.5x14in");
    case 70:
        return QStringLiteral("iso_a6_105x148mm");
    case 259:
        return QStringLiteral("jpn_hagaki_100x148mm");
    case 260:
        return QStringLiteral("jpn_oufuku_148x200mm");
    default:
        break;
    }
    // The sheet's own size (0.1 mm), for user sizes and anything unnamed,
    // as a self-describing name (class, name, size) that the scheduler can
    // read the size from.
    if (!(width > 0) || !(height > 0) || width > 1.0e6 || height > 1.0e6)
        return QString();
    const QString size = QStringLiteral("%1x%2mm").arg(width / 10.0, 0, 'f', 1).arg(height / 10.0, 0, 'f', 1);
    return QStringLiteral("custom_%1_%1").arg(size);
}

int CVeskPrintApp::DuplexForDocument(const CVeskDoc &doc)
{
    if (doc.PrintSides != 2)
        return printing::DuplexNone;
    // A portrait sheet turns over its long edge, a landscape one its short edge.
    return doc.Portrait ? printing::DuplexLongEdge : printing::DuplexShortEdge;
}

void CVeskPrintApp::UpdatePrinterMetrics(CVeskDoc *doc)
{
    if (!doc)
        doc = ActiveLayoutDocument();
    PrintableArea area;
    if (doc && measurePrinter)
        area = measurePrinter(*doc);
    const PrintableArea &old = m_printableArea;
    if (area.valid == old.valid && area.offsetX == old.offsetX && area.offsetY == old.offsetY &&
        area.width == old.width && area.height == old.height)
        return;
    m_printableArea = area;
    if (doc)
        doc->UpdateAllViews(nullptr);
}

void CVeskPrintApp::GetTomboMargins(double out[4], bool rotate) const
{
    if (!rotate) {
        out[0] = m_dTomboLeft;
        out[1] = m_dTomboTop;
        out[2] = m_dTomboRight;
        out[3] = m_dTomboBottom;
        return;
    }
    out[0] = m_dTomboBottom;
    out[1] = m_dTomboLeft;
    out[2] = m_dTomboTop;
    out[3] = m_dTomboRight;
}

printing::JobOptions CVeskPrintApp::JobOptionsForDocument(const CVeskDoc &doc) const
{
    printing::JobOptions job = m_printerOptions;
    job.title = doc.GetTitle();
    job.media = MediaNameOfPaper(PaperIdOfSheetType(doc.Sheet.paperKind), doc.Sheet.width, doc.Sheet.height);
    if (job.duplex == printing::DuplexNone)
        job.duplex = DuplexForDocument(doc);
    return job;
}

int CVeskPrintApp::PrintFromCommandLine(const QString &file, const QString &printer)
{
    // No window shows while the verbs print, and no one may be there to
    // close one: a missing or damaged file is told on the error output.
    const MessagesToErrorOutput console;
    auto *doc = dynamic_cast<CVeskDoc *>(OpenDocumentFile(QFileInfo(file).absoluteFilePath()));
    CVeskView *view = nullptr;
    if (doc)
        for (ui::View *v : doc->GetViews())
            if ((view = dynamic_cast<CVeskView *>(v)))
                break;
    if (!view)
        return exitstatus::kFailed;
    PrintJobResult result;
    const printing::JobOptions options =
        documentJobOptions ? documentJobOptions(*doc, printer) : JobOptionsForDocument(*doc);
    const bool ok = PrintViewToPrinter(*view, printer, options, &result);
    // What went wrong goes to the error output, and the exit status tells a
    // failed job from one whose labels came out without a code or picture:
    // a script must not take such a print for a good one.
    const QString text = ok ? PrintProblemsText(result.problems) : result.error;
    if (!text.isEmpty())
        std::fprintf(stderr, "vesk: %s\n", text.toLocal8Bit().constData());
    if (!ok)
        return exitstatus::kFailed;
    return result.problems.empty() ? exitstatus::kDone : exitstatus::kPartlyPrinted;
}

void CVeskPrintApp::SetTomboMargins(double left, double top, double right, double bottom)
{
    m_dTomboLeft = left;
    m_dTomboTop = top;
    m_dTomboRight = right;
    m_dTomboBottom = bottom;
    Profile &profile = GetProfile();
    auto write = [&](const char *key, double v) {
        profile.WriteProfileString("Tonbo", key, QString::asprintf("%lf", v).toStdString());
    };
    write("top", top);
    write("left", left);
    write("right", right);
    write("bottom", bottom);
}
