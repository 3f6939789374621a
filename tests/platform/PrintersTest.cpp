// The printer list, capabilities and job output against a private cupsd
// with a queue that writes every job to a file.
#include "../support/PdfTools.h"
#include "../support/PrivateCupsd.h"

#include "platform/print/Printers.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so each has its own scheduler and no jobs left over
// from another. If Start fails, the ASSERT in SetUp skips the test body, but TearDown still runs.
struct PrintersTest : ::testing::Test {
    PrivateCupsd cupsd;
    void SetUp() override
    {
        ASSERT_TRUE(cupsd.Start("vesk_test", VESK_FIXTURES "/print/pdffile.ppd"));
        printing::UseServer(cupsd.Socket());
    }
    // The server choice lives outside the fixture, so it is reset here; later tests would
    // otherwise stay pointed at this socket.
    void TearDown() override { printing::UseServer(QString()); }
};

} // namespace

TEST_F(PrintersTest, ListAndCapabilities)
{
    const auto printers = printing::ListPrinters();
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].name, "vesk_test");
    EXPECT_TRUE(printers[0].isDefault);
    EXPECT_EQ(printing::DefaultPrinter(), "vesk_test");

    printing::PrinterCaps caps;
    ASSERT_TRUE(printing::GetCapabilities("vesk_test", caps));
    EXPECT_EQ(caps.dpiX, 300);
    EXPECT_EQ(caps.dpiY, 300);
    EXPECT_TRUE(caps.duplex);
    EXPECT_TRUE(caps.sources.contains("tray-2")) << caps.sources.join(",").toStdString();
    // The scheduler names sources and media types by their IPP keywords.
    EXPECT_TRUE(caps.mediaTypes.contains("photographic-glossy")) << caps.mediaTypes.join(",").toStdString();
    bool a4 = false;
    // Papers are found by size, in tenths of a millimetre: A4 is 2100 x 2970. The tolerance of 2
    // takes up rounding from points, as 595 points make 2099. The 12 point margin is 12 * 254 / 72
    // = 42.3, hence 42.
    for (const printing::PaperInfo &p : caps.papers)
        if (std::abs(p.width - 2100) <= 2 && std::abs(p.length - 2970) <= 2) {
            a4 = true;
            EXPECT_NEAR(p.left, 42, 1); // 12 points unprintable
            EXPECT_NEAR(p.top, 42, 1);
        }
    EXPECT_TRUE(a4) << caps.papers.size();
    EXPECT_FALSE(printing::GetCapabilities("no_such_queue", caps));
}

TEST_F(PrintersTest, JobLandsWithItsOptions)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("in.pdf");
    {
        // The inner block matters: the painter is destroyed first, then the writer, and only then
        // is the PDF complete enough to submit.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        for (int i = 0; i < 3; ++i) {
            // The writer starts on its first page, so only the second and third need newPage().
            if (i)
                writer.newPage();
            p.drawText(200, 200, QString::number(i + 1));
        }
    }
    printing::JobOptions options;
    options.title = "three pages";
    // Jobs take the PPD's own choice names here, whereas GetCapabilities lists the same tray as
    // "tray-2".
    options.inputSlot = "Tray2";
    options.mediaType = "Glossy";
    options.duplex = printing::DuplexLongEdge;
    QString error;
    const int job = printing::SubmitPdf("vesk_test", pdf, options, &error);
    ASSERT_GT(job, 0) << error.toStdString();
    const QByteArray out = cupsd.WaitForOutput();
    ASSERT_FALSE(out.isEmpty()) << cupsd.Log().toStdString();
    ASSERT_TRUE(pdftools::Save(dir.filePath("out.pdf"), out));
    const QString info = pdftools::Info(dir.filePath("out.pdf"));
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();
    // A5 is 148 mm wide, which is 419.5 points; both that and a rounded 420 pass.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+4(19\\.\\d+|20) x 595"))) << info.toStdString();
    // Tray, media and duplex leave no trace in the page count or size, so they are looked up in
    // the scheduler's record of the job.
    const QByteArray control = cupsd.ControlFile(job);
    EXPECT_TRUE(control.contains("Tray2"));
    EXPECT_TRUE(control.contains("Glossy"));
    EXPECT_TRUE(control.contains("two-sided-long-edge"));

    // 0 stands for failure, whether the queue or the file is missing; job numbers are above it.
    EXPECT_EQ(printing::SubmitPdf("no_such_queue", pdf, options, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(printing::SubmitPdf("vesk_test", dir.filePath("missing.pdf"), options, &error), 0);
}
