// List printing of the data window: the records a range chooses, the split
// into pages and the pages of a PDF, in their order and with their footers.
#include "DataOpsTestSupport.h"

#include "data/DataPrintDlg.h"

#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Checks list printing from the choice of records to the finished PDF. The first test sets the
// print dialog's range fields directly and compares the record indices and text lines it collects.
// The second fills the view's index list itself, prints to a temporary PDF and reads each page
// back through this helper. The helper runs the external pdftotext program, which must be
// installed; without it the text is empty and the page checks fail.
QString PdfText(const QString &path, int page)
{
    QProcess p;
    // First and last page are the same, so one page's text comes back; the closing dash sends it
    // to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                          QString::number(page), QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(DataOpsTest, PrintRangesChooseRecordsAndClampToTheTable)
{
    std::vector<std::vector<const char *>> rows;
    static const char *names[] = {"r1", "r2", "r3", "r4", "r5", "r6"};
    for (const char *n : names)
        rows.push_back({n, "b", "c", "d", "e", "f"});
    Open(rows);
    std::vector<int> indices;
    CDataPrintDlg dlg(doc, indices);
    dlg.OnInitDialog();
    // No record checked: that choice is off.
    EXPECT_FALSE(dlg.m_radios[CDataPrintDlg::kChecked]->isEnabled());
    // first and last count from 1 as typed, want holds indices from 0. The range 5 to 2 is turned
    // round to records 2 to 5, hence 1 to 4; 40 to 50 is clamped to the sixth record, index 5.
    struct Case {
        int range, first, last;
        std::vector<int> want;
    } cases[] = {
        {CDataPrintDlg::kAll, 1, 1, {0, 1, 2, 3, 4, 5}},
        {CDataPrintDlg::kRange, 5, 2, {1, 2, 3, 4}},
        {CDataPrintDlg::kRange, 4, 99, {3, 4, 5}}, // typed past the table
        {CDataPrintDlg::kRange, 40, 50, {5}},
    };
    for (const Case &c : cases) {
        dlg.m_nRange = c.range;
        dlg.m_nFirst = c.first;
        dlg.m_nLast = c.last;
        std::vector<int> got;
        // Either output may be null: here indices alone are asked for, below the lines alone.
        EXPECT_TRUE(dlg.CollectRecords(nullptr, &got));
        EXPECT_EQ(got, c.want) << c.first << "-" << c.last;
    }
    std::vector<std::string> lines;
    dlg.m_nRange = CDataPrintDlg::kChecked;
    EXPECT_FALSE(dlg.CollectRecords(&lines, nullptr));
    doc.Records[2]->check = 1;
    EXPECT_TRUE(dlg.CollectRecords(&lines, nullptr));
    // The number, then columns A to E.
    EXPECT_EQ(lines, (std::vector<std::string>{"  3 r3 b c d e "}));
}

TEST_F(DataOpsTest, ATableOfTwoColumnRangesAndThreeRowRangesPrintsSixPagesDownThenAcross)
{
    // 120 records of 15 filled columns: on A4 three row ranges and two
    // column ranges.
    std::vector<std::string> texts;
    for (int r = 0; r < 120; ++r)
        for (int c = 0; c < 15; ++c)
            texts.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
    std::vector<std::vector<const char *>> rows(120);
    // Pointers are taken only after texts is complete, because a growing vector moves its strings
    // and would leave earlier c_str() pointers dangling.
    for (int r = 0; r < 120; ++r)
        for (int c = 0; c < 15; ++c)
            rows[size_t(r)].push_back(texts[size_t(r * 15 + c)].c_str());
    Open(rows);
    doc.ColumnTitles[12] = "TWELVE";
    // Stands in for the print dialog: PrintList prints the records whose indices, from 0, are in
    // this list.
    view->PrintIndexList().clear();
    for (int i = 0; i < 120; ++i)
        view->PrintIndexList().push_back(i);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    ASSERT_EQ(view->PrintList(pdf), 6);

    // Rows 0, 60 and 119 stand in the three row ranges, columns 0 and 14 in
    // the two column ranges.
    const int sampleRows[3] = {0, 60, 119}, sampleColumns[2] = {0, 14};
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(page + 1);
        const QString text = PdfText(path, page + 1);
        EXPECT_TRUE(text.contains(QStringLiteral("%1 / 6 ページ").arg(page + 1))) << text.toStdString();
        // Pages run down the rows first, then across: page index 4 gives 4 % 3 = 1 and 4 / 3 = 1,
        // so row 60 and column 14.
        const int r = sampleRows[page % 3], c = sampleColumns[page / 3];
        // The blank or line end after the text closes the column number, so that a longer number
        // starting with the same digits does not match.
        EXPECT_TRUE(text.contains(QStringLiteral("r%1c%2 ").arg(r).arg(c)) ||
                    text.contains(QStringLiteral("r%1c%2\n").arg(r).arg(c)));
        const int otherRow = sampleRows[(page + 1) % 3];
        EXPECT_FALSE(text.contains(QStringLiteral("r%1c%2 ").arg(otherRow).arg(c)));
        // Column M, index 12, belongs to the second column range, so its title appears on the last
        // three pages and A's on the first three.
        EXPECT_EQ(text.contains(QStringLiteral("M:TWELVE")), page >= 3);
        EXPECT_EQ(text.contains(QStringLiteral("A:")), page < 3);
    }
    EXPECT_FALSE(PdfText(path, 7).contains(QStringLiteral("ページ")));
}

} // namespace
