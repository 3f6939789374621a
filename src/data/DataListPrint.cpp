// The data window's list printing: the records chosen in "データの印刷" as
// a table, split into pages by rows and columns, each page with the column
// titles, the record numbers and "n / m ページ" at its foot.
#include "data/DataView.h"

#include "app/VeskPrintApp.h"
#include "data/DataPrintDlg.h"
#include "data/DataText.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/DcDevice.h"
#include "platform/Messages.h"
#include "platform/MulDiv.h"
#include "platform/PdfTextMap.h"
#include "platform/print/Printers.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// DrawCellText's single-line, bottom-aligned, right-aligned format.
constexpr unsigned kRightAligned = 2;

// Ranges of consecutive sizes that fit into room; a size larger than the
// room alone gets a range of its own rather than an empty page before it.
template <typename SizeOf> std::vector<tagPAGEINFO> Split(int count, int room, SizeOf sizeOf)
{
    std::vector<tagPAGEINFO> out;
    int first = 0, sum = 0;
    for (int i = 0; i < count; ++i) {
        const int size = sizeOf(i);
        sum += size;
        if (sum > room && i > first) {
            out.push_back({first, i});
            first = i;
            sum = size;
        }
    }
    out.push_back({first, count});
    return out;
}

// The list's page: A4 with a margin of 10 mm, on the printer's paper as on
// a PDF file.
void SetListPage(QPagedPaintDevice &device)
{
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

// The chosen records' list as a PDF file; false when nothing could be
// written (an old file of that name stays as it was).
bool WriteListPdf(CDataView &view, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    int pages = 0;
    {
        PdfTextMap text(&file);
        QPdfWriter pdf(&text);
        pdf.setCreator(QStringLiteral("vesk"));
        pdf.setResolution(1200);
        SetListPage(pdf);
        pages = view.PrintList(pdf, &text);
    }
    if (pages == 0 || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

void CDataView::PaginateForPage(int pageW, int pageH, int headerW, std::vector<tagPAGEINFO> &columns,
                                std::vector<tagPAGEINFO> &rows)
{
    const CVeskDoc *doc = GetDocument();
    const Metrics m{true, 72, 72};
    const int title = GetTitleRowHeight(m);
    // Room for the title row above and the page-number line below.
    const int height = pageH - 3 * title;
    const int width = pageW - headerW;
    std::vector<int> shown;
    std::vector<std::shared_ptr<MERGERECORD>> printed;
    for (int index : m_printIndices)
        if (doc && index >= 0 && size_t(index) < doc->Records.size()) {
            shown.push_back(index);
            printed.push_back(doc->Records[size_t(index)]);
        }
    const int filled = datatext::FilledColumns(printed);
    m_printIndices = shown;
    rows = Split(int(shown.size()), height, [&](int i) { return GetRowHeight(shown[size_t(i)], m); });
    columns = Split(filled, width, [&](int c) { return GetColumnWidth(c, m); });
}

void CDataView::DrawListPage(Dc &dc, int page, const std::vector<tagPAGEINFO> &columns,
                             const std::vector<tagPAGEINFO> &rows)
{
    const CVeskDoc *doc = GetDocument();
    if (!doc || columns.empty() || rows.empty())
        return;
    const Metrics m{true, 72, 72};
    const int pageW = MulDiv(dc.GetDeviceCaps(HORZRES), 72, dc.GetDeviceCaps(LOGPIXELSX));
    const int pageH = MulDiv(dc.GetDeviceCaps(VERTRES), 72, dc.GetDeviceCaps(LOGPIXELSY));
    dc.FillRect(IntRect{0, 0, pageW, pageH}, Brush::Solid(0xFFFFFF));
    dc.SetBkMode(TRANSPARENT);
    const Font oldFont = dc.SelectFont(Font::create(m_printFont));
    const int t = GetTitleRowHeight(m);
    const int R = int(rows.size());
    const tagPAGEINFO &cols = columns[size_t(page / R)];
    const tagPAGEINFO &range = rows[size_t(page % R)];
    IntPoint o{0, 0};
    if (cols.end > cols.first)
        DrawTitleRow(dc, o, t, cols.first, cols.end - 1, m);
    else
        o.y += t;
    for (int pos = range.first; pos < range.end && size_t(pos) < m_printIndices.size(); ++pos) {
        const int n = m_printIndices[size_t(pos)];
        if (n < 0 || size_t(n) >= doc->Records.size())
            continue;
        DrawRecordRow(dc, *doc->Records[size_t(n)], o, cols.first, n + 1, false, cols.end - 1, m);
    }
    const int pages = int(columns.size()) * R;
    const QString footer = QStringLiteral("%1 / %2 ページ").arg(page + 1).arg(pages);
    DrawCellText(dc, IntRect{0, pageH - t, pageW, pageH}, codepage::fromUnicodeLossy(footer), kRightAligned);
    dc.SelectFont(oldFont);
}

int CDataView::PrintList(QPagedPaintDevice &device, PdfTextMap *text)
{
    DeviceDc dc(&device);
    dc.NoteGlyphTextIn(text);
    dc.SetPrinting(true);
    // One logical unit is one point, whatever the device's resolution.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(72, 72);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    const int pageW = MulDiv(dc.GetDeviceCaps(HORZRES), 72, dc.GetDeviceCaps(LOGPIXELSX));
    const int pageH = MulDiv(dc.GetDeviceCaps(VERTRES), 72, dc.GetDeviceCaps(LOGPIXELSY));
    const Font oldFont = dc.SelectFont(Font::create(m_printFont));
    const int headerW = GetRowHeaderWidth(Metrics{true, 72, 72}, &dc);
    dc.SelectFont(oldFont);
    std::vector<tagPAGEINFO> columns, rows;
    PaginateForPage(pageW, pageH, headerW, columns, rows);
    const int pages = int(columns.size() * rows.size());
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            dc.NewPage();
        DrawListPage(dc, p, columns, rows);
    }
    dc.End();
    return pages;
}

void CDataView::OnListPrint(bool preview)
{
    CVeskDoc *doc = GetDocument();
    if (!doc || doc->Records.empty())
        return;
    if (!EndCellEdit(true))
        return;
    // The printer the program prints labels on, chosen in its printer setup
    // (the PDF file on a machine without printers).
    CVeskPrintApp *app = CVeskPrintApp::Get();
    const QString printerName = app ? app->ProgramPrinter() : printing::PrinterOrPdfFile(QString());
    const bool pdfFile = printing::IsPdfFile(printerName);
    const auto queues = printing::ListPrinters();
    if (!pdfFile && std::none_of(queues.begin(), queues.end(),
                                 [&](const printing::PrinterInfo &p) { return p.name == printerName; })) {
        messageBox(QStringLiteral("プリンタ情報が取得できませんでした"), MB_OK, this);
        return;
    }
    m_printIndices.resize(doc->Records.size());
    for (size_t i = 0; i < m_printIndices.size(); ++i)
        m_printIndices[i] = int(i);
    if (preview) {
        QPrinter printer(QPrinter::HighResolution);
        if (pdfFile)
            SetListPage(printer);
        else
            printer.setPrinterName(printerName);
        QPrintPreviewDialog dlg(&printer, this);
        connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintList(*p); });
        dlg.exec();
        return;
    }
    CDataPrintDlg dlg(*doc, m_printIndices, this);
    if (RunDialog(dlg) != IDOK)
        return;
    // Its printer setup may have chosen another printer.
    const QString target = dlg.m_strPrinter;
    if (printing::IsPdfFile(target)) {
        QString name = QFileInfo(doc->GetTitle()).completeBaseName() + QStringLiteral(".pdf");
        if (!app || !app->PromptSaveFileName(name, QStringLiteral("PDFファイル (*.pdf)|*.pdf||"), QStringLiteral("pdf")))
            return;
        if (!WriteListPdf(*this, name))
            messageBox(QStringLiteral("ファイル %1 に書き込めません。").arg(QFileInfo(name).fileName()), MB_OK, this);
        return;
    }
    // The list goes to the print system as a PDF, as the labels do.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("list.pdf"));
    printing::JobOptions options;
    options.title = doc->GetTitle();
    options.copies = dlg.m_nCopies;
    QString error;
    if (!folder.isValid() || !WriteListPdf(*this, file) ||
        printing::SubmitPdf(target, file, options, &error) <= 0)
        messageBox(QStringLiteral("エラーが発生しました。印刷できません。"), MB_OK, this);
}
