#include "view/ViewPrintJob.h"

#include "document/VeskDoc.h"
#include "platform/DcDevice.h"
#include "platform/FileErrors.h"
#include "platform/PdfTextMap.h"
#include "platform/SaveFile.h"
#include "platform/print/DriverExt.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"
#include "view/ViewSheetDraw.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

PrintTarget PrintTargetFor(const CVeskView &view)
{
    PrintTarget t;
    if (CVeskDoc *doc = view.GetDocument())
        if (doc->Sheet.width > 0 && doc->Sheet.height > 0) {
            t.widthMm = std::clamp(doc->Sheet.width / 10.0, 10.0, 5000.0);
            t.heightMm = std::clamp(doc->Sheet.height / 10.0, 10.0, 5000.0);
        }
    return t;
}

bool JobPaperOf(const QString &printer, const printing::PrinterCaps &caps, const QString &media, double sheetWidth,
                double sheetHeight, printing::PaperInfo &paper)
{
    if (printing::FindJobPaper(printer, media, paper))
        return true;
    const printing::PaperInfo *found = nullptr;
    auto find = [&](auto match) {
        for (const printing::PaperInfo &p : caps.papers)
            if (!found && p.width > 0 && p.length > 0 && match(p))
                found = &p;
    };
    if (!media.isEmpty())
        find([&](const printing::PaperInfo &p) { return p.name == media; });
    // Within a millimetre: the paper lists round their sizes.
    auto near = [](double a, double b) { return std::abs(a - b) <= 10; };
    find([&](const printing::PaperInfo &p) {
        return (near(p.width, sheetWidth) && near(p.length, sheetHeight)) ||
               (near(p.width, sheetHeight) && near(p.length, sheetWidth));
    });
    if (!caps.defaultPaper.isEmpty())
        find([&](const printing::PaperInfo &p) { return p.name == caps.defaultPaper; });
    if (!found)
        return false;
    paper = *found;
    return true;
}

JobPage JobPageOn(const printing::PaperInfo &paper, double sheetWidth, double sheetHeight)
{
    JobPage page;
    int left = paper.left, top = paper.top, right = paper.right, bottom = paper.bottom;
    int width = paper.width, length = paper.length;
    if (width <= 0 || length <= 0)
        return page;
    if (width != length && (sheetWidth > sheetHeight) != (width > length)) {
        // The page turned a quarter to the left onto the paper: its top
        // lies along the paper's left edge, its left along the bottom.
        const int l = left, t = top, r = right, b = bottom;
        left = b;
        top = l;
        right = t;
        bottom = r;
        std::swap(width, length);
    }
    page.width = width;
    page.height = length;
    if (width - left - right <= 0 || length - top - bottom <= 0)
        return page;
    // The sheet's corner lies half the difference of the sizes inside the
    // paper's (outside it when the sheet is the larger).
    OutputMetrics &m = page.printable;
    m.valid = true;
    m.offsetX = left - int(std::lround((width - sheetWidth) / 2));
    m.offsetY = top - int(std::lround((length - sheetHeight) / 2));
    m.width = width - left - right;
    m.height = length - top - bottom;
    return page;
}

namespace {

// The view's page mapping puts the sheet's corner on the paper's, as on a
// printer whose paper is the sheet's. A job's page is the paper the printer
// takes, which may differ from the sheet (a disc tray's page is smaller
// than the disc's sheet): the sheet lies centred on it at its own size,
// and what lies beyond the paper is cut.
void CentreSheetOnPaper(Dc &dc, const CVeskDoc &doc)
{
    // Where the sheet's centre lies now (the point the print offset moves
    // it from), and the paper's centre, in device pixels.
    IntPoint centre{-doc.PrintOffsetX, -doc.PrintOffsetY};
    dc.LPtoDP(&centre, 1);
    const double x = dc.GetDeviceCaps(PHYSICALWIDTH) / 2.0 - dc.GetDeviceCaps(PHYSICALOFFSETX);
    const double y = dc.GetDeviceCaps(PHYSICALHEIGHT) / 2.0 - dc.GetDeviceCaps(PHYSICALOFFSETY);
    dc.OffsetViewportOrg(int(std::lround(x - centre.x)), int(std::lround(y - centre.y)));
}

} // namespace

bool RunPrintJob(CVeskView &view, DeviceDc &dc, int copies, PrintJobResult &result, const OutputMetrics *printable)
{
    CVeskDoc *doc = view.GetDocument();
    if (!doc || !view.CurPage) {
        result.error = QStringLiteral("印刷するレイアウトがありません。");
        return false;
    }
    ViewSheetDraw drawing(view);
    // The device's own paper: the printable area is the whole page, seen
    // from the corner of the sheet centred on it.
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    if (dpiX > 0 && dpiY > 0) {
        const double paperX = 254.0 * dc.GetDeviceCaps(PHYSICALWIDTH) / dpiX;
        const double paperY = 254.0 * dc.GetDeviceCaps(PHYSICALHEIGHT) / dpiY;
        drawing.m_metrics.valid = true;
        drawing.m_metrics.dpiX = dpiX;
        drawing.m_metrics.dpiY = dpiY;
        drawing.m_metrics.offsetX =
            int(std::lround(254.0 * dc.GetDeviceCaps(PHYSICALOFFSETX) / dpiX - (paperX - doc->Sheet.width) / 2));
        drawing.m_metrics.offsetY =
            int(std::lround(254.0 * dc.GetDeviceCaps(PHYSICALOFFSETY) / dpiY - (paperY - doc->Sheet.height) / 2));
        drawing.m_metrics.width = int(int64_t(254) * dc.GetDeviceCaps(HORZRES) / dpiX);
        drawing.m_metrics.height = int(int64_t(254) * dc.GetDeviceCaps(VERTRES) / dpiY);
    }
    // A printer prints the page on its paper only inside its printable
    // area: header and footer (and tiles) keep to it.
    if (printable && printable->valid) {
        drawing.m_metrics.valid = true;
        drawing.m_metrics.offsetX = printable->offsetX;
        drawing.m_metrics.offsetY = printable->offsetY;
        drawing.m_metrics.width = printable->width;
        drawing.m_metrics.height = printable->height;
    }
    // PDF files and printer jobs (which go out as PDF) keep shapes and text
    // as vectors: bands would turn every label into a picture. Bands serve
    // devices that take pictures only.
    if (dc.DrawsGlyphs())
        drawing.m_options.direct = true;
    view.PrintDrawing = &drawing;
    view.CopyPasses = std::clamp(copies, 1, 999);
    // One record map for the whole job: building it per page would cost the
    // records once for every sheet.
    const PinnedRecords pinned(view);
    CPrintInfo info;
    struct EndGuard {
        CVeskView &view;
        Dc &dc;
        CPrintInfo &info;
        ~EndGuard()
        {
            view.OnEndPrinting(dc, info);
            view.PrintDrawing = nullptr;
        }
    };
    view.OnBeginPrinting(dc, info);
    {
        const EndGuard guard{view, dc, info};
        bool first = true;
        for (info.currentPage = info.fromPage;; ++info.currentPage) {
            view.OnPreparePrintPage(info);
            if (!info.continuePrinting)
                break;
            if (!first && !dc.NewPage()) {
                result.error = QStringLiteral("印刷中にエラーが発生しました。");
                return false;
            }
            first = false;
            const int saved = dc.SaveDC();
            view.OnPrepareDC(dc);
            CentreSheetOnPaper(dc, *doc);
            view.ApplyTiledPrint(dc, info.currentPage);
            view.OnDraw(dc);
            dc.RestoreDC(saved);
            ++result.pages;
        }
    }
    dc.End();
    result.problems = drawing.m_problems;
    return true;
}

bool PrintViewToPdf(CVeskView &view, const QString &path, int copies, PrintJobResult *out, int dpi,
                    const JobPage *page)
{
    PrintJobResult local;
    PrintJobResult &result = out ? *out : local;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // The whole path and why: the name alone does not tell a folder
        // that is not there from one that may not be written.
        const QFileInfo info(path);
        const QString folder = QDir::toNativeSeparators(info.absolutePath());
        const QString why = !info.absoluteDir().exists() ? QStringLiteral("フォルダー %1 がありません。").arg(folder)
                                                         : fileerrors::describe(file);
        result.error =
            QStringLiteral("ファイル %1 を作成できません。\n%2").arg(QDir::toNativeSeparators(info.absoluteFilePath()), why);
        return false;
    }
    bool ok = false;
    {
        PrintTarget target = PrintTargetFor(view);
        if (page && page->width > 0 && page->height > 0) {
            target.widthMm = std::clamp(page->width / 10.0, 10.0, 5000.0);
            target.heightMm = std::clamp(page->height / 10.0, 10.0, 5000.0);
        }
        target.dpi = std::clamp(dpi, 72, 2400);
        PdfTextMap text(&file);
        QPdfWriter pdf(&text);
        pdf.setCreator(QStringLiteral("vesk"));
        pdf.setResolution(target.dpi);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(target.widthMm, target.heightMm), QPageSize::Millimeter, QString(),
                                  QPageSize::ExactMatch));
        DeviceDc dc(&pdf);
        dc.NoteGlyphTextIn(&text);
        ok = RunPrintJob(view, dc, copies, result, page ? &page->printable : nullptr);
    }
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    if (QString why; !CommitSaveFile(file, &why)) {
        result.error = QStringLiteral("ファイル %1 に書き込めません。\n%2")
                           .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), why);
        return false;
    }
    return true;
}

QString PrintProblemsText(const std::vector<PrintProblem> &problems)
{
    if (problems.empty())
        return QString();
    QString text = QStringLiteral("次のラベルは一部を印刷できませんでした。\n");
    const size_t shown = std::min<size_t>(problems.size(), 20);
    for (size_t i = 0; i < shown; ++i) {
        const PrintProblem &p = problems[i];
        text += QStringLiteral("\n%1 ページ目 ラベル %2: %3")
                    .arg(p.page + 1)
                    .arg(p.label + 1)
                    .arg(p.what == "picture"   ? QStringLiteral("画像を読み込めません")
                         : p.what == "outside" ? QStringLiteral("コードがラベルの形からはみ出しています")
                                               : QStringLiteral("バーコードまたはQRコードを作成できません"));
    }
    if (problems.size() > shown)
        text += QStringLiteral("\nほか %1 件").arg(problems.size() - shown);
    return text;
}

bool PrintViewToPrinter(CVeskView &view, const QString &printer, const printing::JobOptions &options,
                        PrintJobResult *out)
{
    PrintJobResult local;
    PrintJobResult &result = out ? *out : local;
    if (printer.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return PrintViewToPdf(view, printer, options.copies, &result);
    const QString name = printer.isEmpty() ? printing::DefaultPrinter() : printer;
    printing::PrinterCaps caps;
    if (name.isEmpty() || !printing::GetCapabilities(name, caps)) {
        result.error = name.isEmpty() ? QStringLiteral("プリンタが設定されていません。")
                                      : QStringLiteral("プリンタ %1 が見つかりません。").arg(name);
        return false;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        result.error = QStringLiteral("一時ファイルを作成できません。");
        return false;
    }
    const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
    // The pages are the paper the job asks for, so that the printer takes
    // them as they are: a page of another size would be scaled to fit (a
    // disc's sheet onto the disc tray's smaller page). Copies are passes of
    // the page loop, so numbering can run on across them; the printer gets
    // one copy of the whole job.
    JobPage page;
    if (CVeskDoc *doc = view.GetDocument()) {
        printing::PaperInfo paper;
        if (JobPaperOf(name, caps, options.media, doc->Sheet.width, doc->Sheet.height, paper))
            page = JobPageOn(paper, doc->Sheet.width, doc->Sheet.height);
    }
    if (!PrintViewToPdf(view, pdf, options.copies, &result, std::max(caps.dpiX, caps.dpiY),
                        page.width > 0 ? &page : nullptr))
        return false;
    printing::JobOptions job = options;
    job.copies = 1;
    // Whatever the scheduler's filters make of a page that does not fit
    // its paper exactly, the job prints at its size.
    job.extra.emplace_back(QStringLiteral("print-scaling"), QStringLiteral("none"));
    QString error;
    if (!printing::SubmitPdf(name, pdf, job, &error)) {
        result.error = QStringLiteral("印刷ジョブを送れませんでした。(%1)").arg(error);
        return false;
    }
    return true;
}
