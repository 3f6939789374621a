// The driver extensions over the PPDs real drivers publish: a private
// scheduler with an Epson-family and a BJ-family queue (Gutenprint PPDs of
// two models with a disc tray) and a plain queue.
#include "../support/GutenprintPpd.h"
#include "../support/PrivateCupsd.h"

#include "platform/print/DriverExt.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace printing;

namespace {

// Fixture shared by the tests below. Each test gets its own scheduler and temporary directory, so
// queues and settings made in one do not reach the next. Members are destroyed in reverse order,
// which removes the directory of PPD files before the scheduler object goes.
struct DriverExtTest : ::testing::Test {
    PrivateCupsd cupsd;
    QTemporaryDir dir;
    void SetUp() override
    {
        // A fatal assertion here makes gtest skip the test body but still run TearDown, so no test
        // runs against a half-built set of queues.
        ASSERT_TRUE(cupsd.Start("vesk_test", VESK_FIXTURES "/print/pdffile.ppd"));
        ASSERT_TRUE(WriteGutenprintPpd("escp2-r300", dir.filePath("epson.ppd")))
            << "printer-driver-gutenprint is missing";
        ASSERT_TRUE(WriteGutenprintPpd("bjc-PIXMA-iP4500", dir.filePath("bj.ppd")));
        ASSERT_TRUE(cupsd.AddQueue("vesk_epson", dir.filePath("epson.ppd"))) << cupsd.Log().toStdString();
        ASSERT_TRUE(cupsd.AddQueue("vesk_bj", dir.filePath("bj.ppd"))) << cupsd.Log().toStdString();
        // Done last, once the queues exist: from here on, the printing calls that name only a
        // queue reach the private scheduler through its socket.
        UseServer(cupsd.Socket());
    }
    // The server setting outlives the fixture object, so it is cleared before the scheduler behind
    // the socket is destroyed.
    void TearDown() override { UseServer(QString()); }
};

// Compares the whole id, case included; an empty list gives false.
bool HasChoice(const std::vector<Choice> &list, const char *id)
{
    for (const Choice &c : list)
        if (c.id == QLatin1String(id))
            return true;
    return false;
}

} // namespace

TEST_F(DriverExtTest, EachFamilyOpensOnlyItsOwnQueues)
{
    struct Case {
        const char *queue;
        bool epson, bj;
    } cases[] = {{"vesk_epson", true, false}, {"vesk_bj", false, true}, {"vesk_test", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.queue);
        // Fresh objects for each queue, so a successful open on one queue cannot hide a refusal on
        // the next.
        DriverExt epson(FamilyEpson), bj(FamilyBJ), plain(FamilyStandard);
        EXPECT_EQ(epson.OpenFromSetup(c.queue), c.epson);
        EXPECT_EQ(bj.OpenFromSetup(c.queue), c.bj);
        // A refused open must also leave the object closed, not just return false.
        EXPECT_EQ(epson.IsOpen(), c.epson);
        // A standard printer opens on any queue with a driver.
        EXPECT_TRUE(plain.OpenFromSetup(c.queue));
    }
    EXPECT_EQ(FamilyOfDriver("epson stylus photo r300", ""), FamilyEpson); // upper-cased before matching
    EXPECT_EQ(FamilyOfDriver("Generic PDF", "Vesk"), FamilyStandard);

    DriverExt bj(FamilyBJ);
    ASSERT_TRUE(bj.OpenFromSetup("vesk_bj"));
    EXPECT_TRUE(HasChoice(bj.Sources(), "CD"));
    EXPECT_TRUE(HasChoice(bj.MediaTypes(), "DiscCompat"));
    EXPECT_TRUE(bj.DuplexSupported());
    EXPECT_TRUE(bj.BorderlessSupported());
    EXPECT_TRUE(bj.QualityNames().contains(QStringLiteral("標準")));
    EXPECT_GT(bj.Cartridges().size(), 1u);
    DriverExt epson(FamilyEpson);
    ASSERT_TRUE(epson.OpenFromSetup("vesk_epson"));
    EXPECT_FALSE(epson.DuplexSupported());
    // The whole list is compared, so the order of the names counts too, unlike the contains check
    // on the other family above.
    EXPECT_EQ(epson.QualityNames(), QStringList({"きれい", "速い"}));
    ASSERT_TRUE(epson.SetQualityByName("速い"));
    EXPECT_EQ(epson.CurrentQuality(), "速い");
}

TEST_F(DriverExtTest, DiscSheetTakesTheDiscTrayAndAPaperSheetLeavesIt)
{
    // One row per family: the same steps are expected to end in different driver keywords. For a
    // disc, one driver has a medium of its own, DiscCompat, while the other stays on Plain.
    struct Case {
        const char *queue;
        int family;
        std::vector<int32_t> glossy; // media codes of a glossy photo sheet
        const char *discMedia, *glossyMedia, *plainSlot;
    } cases[] = {{"vesk_epson", FamilyEpson, {8, 11, 7, 0}, "Plain", "GlossyPhoto", "Standard"},
                 {"vesk_bj", FamilyBJ, {1, 3, 5, 0}, "DiscCompat", "PhotoPlusGloss2", "SelectKey"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.queue);
        DriverExt ext(c.family);
        ASSERT_TRUE(ext.OpenFromSetup(c.queue));
        // Set beforehand so that the orientation of 1 expected below shows the disc tray
        // overriding an earlier choice, not a default.
        ext.SetOrientation(2);
        ASSERT_TRUE(ext.SetTrayAndMedia(true, nullptr));
        // Copied by value, so the checks look at a snapshot; it has to be fetched again after each
        // later change.
        DeviceMode mode = *ext.GetDevModeCopy();
        EXPECT_EQ(mode.Option("InputSlot"), "CD");
        EXPECT_EQ(mode.paper, "CD5Inch");
        EXPECT_EQ(mode.orientation, 1);
        EXPECT_EQ(mode.Option("MediaType"), c.discMedia);

        // Same object, still set to the disc tray: a paper sheet must move the slot back as well
        // as choose the medium.
        ASSERT_TRUE(ext.SetTrayAndMedia(false, &c.glossy));
        mode = *ext.GetDevModeCopy();
        EXPECT_EQ(mode.Option("InputSlot"), c.plainSlot);
        EXPECT_EQ(mode.Option("MediaType"), c.glossyMedia);

        // Media codes the driver does not offer fall back to plain paper.
        const std::vector<int32_t> unknown{99};
        ext.SetTrayAndMedia(false, &unknown);
        EXPECT_EQ(ext.GetDevModeCopy()->Option("MediaType"), "Plain");
    }
    // A standard printer has no disc tray.
    DriverExt plain(FamilyStandard);
    ASSERT_TRUE(plain.OpenFromSetup("vesk_test"));
    EXPECT_FALSE(plain.SetTrayAndMedia(true, nullptr));
}

TEST_F(DriverExtTest, PaperByCodeOrUserSizeClampedToTheDriversRange)
{
    // One object serves all the rows, so each call must also replace the paper left by the row
    // before.
    DriverExt ext(FamilyEpson);
    ASSERT_TRUE(ext.OpenFromSetup("vesk_epson"));
    // Sizes are in tenths of a millimetre. A4 is found by its code with no size given. B4 asks for
    // 257.0 mm and is cut to 215.9, its 364.0 mm length kept. The user size of 10.0 x 50.0 mm is
    // raised to 50.8 on both sides.
    struct Case {
        int code, width, length;
        const char *paper;
    } cases[] = {
        {9, 0, 0, "A4"},
        {PaperPostcard, 1000, 1480, "w283h420"},
        // B4 is wider than this printer takes: a user size at its widest.
        {12, 2570, 3640, "Custom.215.9x364.0mm"},
        {PaperUser, 100, 500, "Custom.50.8x50.8mm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(ext.SetPaperSize(c.code, 2, c.width, c.length));
        EXPECT_EQ(ext.GetDevModeCopy()->paper, c.paper);
        EXPECT_EQ(ext.Orientation(), 2);
    }
}

TEST_F(DriverExtTest, ObjectsShareNothingAndAnyMayCloseFirst)
{
    // Held by pointer so that the source of the copy can be destroyed in the middle of the test.
    auto app = std::make_unique<DriverExt>(FamilyBJ);
    DriverExt setup(FamilyBJ);
    ASSERT_TRUE(app->OpenFromSetup("vesk_bj"));
    ASSERT_TRUE(setup.CopyFrom(app.get()));
    // Chosen by the name shown to the user; the device mode stores the driver's keyword,
    // GlossyPaper, as the last checks show.
    ASSERT_TRUE(setup.SetMediaTypeByName("Glossy Photo Paper"));
    // The setup's choice is its own until copied back.
    EXPECT_EQ(app->GetDevModeCopy()->Option("MediaType"), "Plain");
    // From here the copy must manage alone, including listing media, which needs more than the
    // stored settings.
    app.reset();
    EXPECT_TRUE(setup.IsOpen());
    EXPECT_EQ(setup.CurrentMediaType(), "Glossy Photo Paper");
    EXPECT_FALSE(setup.MediaTypes().empty());
    DriverExt again(FamilyBJ);
    ASSERT_TRUE(again.CopyFrom(&setup));
    // The same in a second generation: closing the middle object must leave its copy with the
    // queue name, the changed medium and the driver's lists.
    setup.Close();
    EXPECT_EQ(again.DeviceName(), "vesk_bj");
    EXPECT_EQ(again.GetDevModeCopy()->Option("MediaType"), "GlossyPaper");
    EXPECT_FALSE(again.Sources().empty());
}

TEST_F(DriverExtTest, TheJobCarriesTheDriversOptions)
{
    DriverExt ext(FamilyBJ);
    ASSERT_TRUE(ext.OpenFromSetup("vesk_bj"));
    ASSERT_TRUE(ext.SetTrayAndMedia(true, nullptr));
    ASSERT_TRUE(ext.SetQualityByName("標準"));
    ASSERT_TRUE(ext.EnableDuplex());
    // The device mode becomes job options here; duplex is a field of its own, and reaches the
    // scheduler as the sides value two-sided-long-edge.
    JobOptions job = JobOptionsOf(*ext.GetDevModeCopy());
    EXPECT_EQ(job.duplex, DuplexLongEdge);
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("in.pdf");
    {
        // The inner scope ends the painter and then the writer, which completes the PDF on disk
        // before it is submitted.
        QPdfWriter writer(pdf);
        QPainter p(&writer);
        p.drawText(100, 100, "disc");
    }
    QString error;
    const int id = SubmitPdf("vesk_bj", pdf, job, &error);
    ASSERT_GT(id, 0) << error.toStdString();
    const QByteArray control = cupsd.ControlFile(id);
    // The control file is binary, but its attribute names and values are stored as plain text, so
    // a byte search finds them without parsing.
    for (const char *want : {"InputSlot", "CD", "DiscCompat", "CD5Inch", "StpQuality", "two-sided-long-edge"})
        EXPECT_TRUE(control.contains(want)) << want;
}

// The size and margins a job's media names, as the job's page must be: the
// driver's own keywords (the disc tray's page), its custom sizes, a PWG
// name, on a queue with a PPD and on one whose PPD has margins.
TEST_F(DriverExtTest, TheJobsPaperIsTheSizeItsMediaNames)
{
    // Added for this test alone, the one queue here whose named papers have margins.
    ASSERT_TRUE(cupsd.AddQueue("vesk_margins", VESK_FIXTURES "/print/margins.ppd")) << cupsd.Log().toStdString();
    // Sizes and margins are in tenths of a millimetre. PPD sizes are whole points, so 595 pt gives
    // 595 / 72 x 25.4 = 209.9 mm, or 2099 and not 2100. Custom sizes keep their exact figures and
    // have no margins, even on the queue with margins.
    struct Case {
        const char *printer, *media;
        bool found;
        int width, length, left, top, right, bottom;
    } cases[] = {
        {"vesk_bj", "CD5Inch", true, 1161, 1161, 0, 0, 0, 0}, // 329 pt square
        {"vesk_epson", "CD5Inch", true, 1161, 1161, 0, 0, 0, 0},
        {"vesk_bj", "Custom.120x120mm", true, 1200, 1200, 0, 0, 0, 0},
        {"vesk_bj", "iso_a4_210x297mm", true, 2099, 2970, 0, 0, 0, 0}, // the PPD's 595 pt
        {"vesk_margins", "A4", true, 2099, 2970, 35, 148, 123, 71},
        {"vesk_margins", "iso_a5_148x210mm", true, 1482, 2099, 35, 148, 123, 71},
        {"vesk_margins", "custom_100.0x50.0mm_100.0x50.0mm", true, 1000, 500, 0, 0, 0, 0},
        {"vesk_bj", "NoSuchPaper", false, 0, 0, 0, 0, 0, 0},
        {"vesk_bj", "", false, 0, 0, 0, 0, 0, 0},
        {"no_such_queue", "CD5Inch", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.printer << " " << c.media);
        PaperInfo paper;
        ASSERT_EQ(FindJobPaper(c.printer, c.media, paper), c.found);
        // For an unknown medium, an empty name or a missing queue only the false result matters;
        // the paper is not looked at.
        if (!c.found)
            continue;
        // A tolerance of one unit, 0.1 mm, absorbs rounding from points.
        EXPECT_NEAR(paper.width, c.width, 1);
        EXPECT_NEAR(paper.length, c.length, 1);
        EXPECT_NEAR(paper.left, c.left, 1);
        EXPECT_NEAR(paper.top, c.top, 1);
        EXPECT_NEAR(paper.right, c.right, 1);
        EXPECT_NEAR(paper.bottom, c.bottom, 1);
    }
}
