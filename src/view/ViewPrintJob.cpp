#include "view/ViewPrintJob.h"

#include "document/VeskDoc.h"
#include "platform/DcDevice.h"
#include "platform/PdfTextMap.h"
#include "platform/SaveFile.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"
#include "view/ViewSheetDraw.h"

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

OutputMetrics PrintableAreaOf(const printing::PrinterCaps &caps, const QString &media, double sheetWidth,
                              double sheetHeight)
{
    const printing::PaperInfo *paper = nullptr;
    auto find = [&](auto match) {
        for (const printing::PaperInfo &p : caps.papers)
            if (!paper && p.width > 0 && p.length > 0 && match(p))
                paper = &p;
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
    OutputMetrics m;
    if (!paper)
        return m;
    int left = paper->left, top = paper->top, right = paper->right, bottom = paper->bottom;
    int width = paper->width, length = paper->length;
    if ((sheetWidth > sheetHeight) != (width > length)) {
        // The page turned a quarter to the left onto the paper: its top
        // lies along the paper's left edge, its left along the bottom.
        const int l = left, t = top, r = right, b = bottom;
        left = b;
        top = l;
        right = t;
        bottom = r;
        std::swap(width, length);
    }
    if (width - left - right <= 0 || length - top - bottom <= 0)
        return m;
    m.valid = true;
    m.offsetX = left;
    m.offsetY = top;
    m.width = width - left - right;
    m.height = length - top - bottom;
    return m;
}

bool RunPrintJob(CVeskView &view, DeviceDc &dc, int copies, PrintJobResult &result, const OutputMetrics *printable)
{
    CVeskDoc *doc = view.GetDocument();
    if (!doc || !view.CurPage) {
        result.error = QStringLiteral("印刷するレイアウトがありません。");
        return false;
    }
    ViewSheetDraw drawing(view);
    // The device's own paper: the printable area is the whole page.
    const int dpiX = dc.GetDeviceCaps(LOGPIXELSX), dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    if (dpiX > 0 && dpiY > 0) {
        drawing.m_metrics.valid = true;
        drawing.m_metrics.dpiX = dpiX;
        drawing.m_metrics.dpiY = dpiY;
        drawing.m_metrics.offsetX = int(int64_t(254) * dc.GetDeviceCaps(PHYSICALOFFSETX) / dpiX);
        drawing.m_metrics.offsetY = int(int64_t(254) * dc.GetDeviceCaps(PHYSICALOFFSETY) / dpiY);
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
                    const OutputMetrics *printable)
{
    PrintJobResult local;
    PrintJobResult &result = out ? *out : local;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("ファイル %1 を作成できません。").arg(QFileInfo(path).fileName());
        return false;
    }
    bool ok = false;
    {
        PrintTarget target = PrintTargetFor(view);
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
        ok = RunPrintJob(view, dc, copies, result, printable);
    }
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    if (!CommitSaveFile(file)) {
        result.error = QStringLiteral("ファイル %1 に書き込めません。").arg(QFileInfo(path).fileName());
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
                    .arg(p.what == "picture" ? QStringLiteral("画像を読み込めません")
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
    // Copies are passes of the page loop, so numbering can run on across
    // them; the printer gets one copy of the whole job.
    OutputMetrics printable;
    if (CVeskDoc *doc = view.GetDocument())
        printable = PrintableAreaOf(caps, options.media, doc->Sheet.width, doc->Sheet.height);
    if (!PrintViewToPdf(view, pdf, options.copies, &result, std::max(caps.dpiX, caps.dpiY), &printable))
        return false;
    printing::JobOptions job = options;
    job.copies = 1;
    QString error;
    if (!printing::SubmitPdf(name, pdf, job, &error)) {
        result.error = QStringLiteral("印刷ジョブを送れませんでした。(%1)").arg(error);
        return false;
    }
    return true;
}
