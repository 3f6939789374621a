/*
 * Tests the barcode and customer barcode parts from their size arithmetic to the ink they leave. A
 * part gets its data and settings, is sized by CalcSymbolSize or a fit to a box, is placed in a
 * frame and then drawn on a 600 dpi raster sheet. The image is decoded with zbar, compared with
 * zint's bars or searched for dark pixels. Sizes are in layout units of 0.1 mm, while the settings
 * are decimal texts. Archive tests store a part, alter or cut the bytes and load them again.
 */
#include "CodePartsTestSupport.h"
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "parts/PartsTestSupport.h"
#include "platform/DcRecording.h"
#include "platform/barcode/BarcodeDraw.h"
#include "support/Zbar.h"
#include "support/Zint.h"

#include <gtest/gtest.h>

namespace {

// Builds a part with bars 1.27 cm high, which is 127 layout units. The narrow width is a text in
// millimetres and the ratio gives the wide bar as a multiple of it, so "0.20" with "2.5" means 2
// and 5 units.
std::unique_ptr<CLbBarcodeParts> Barcode(int type, const std::string &data, const char *narrow, const char *ratio,
                                         bool check = true, bool margins = true, bool text = false)
{
    auto p = std::make_unique<CLbBarcodeParts>();
    p->m_nType = type;
    p->m_strData = data;
    p->m_strBarHeight = "1.27";
    p->m_strNarrow = narrow;
    p->m_strRatio = ratio;
    p->m_bCheckDigit = check;
    p->m_bMargins = margins;
    p->m_bTextLine = text;
    return p;
}

// Puts the part's frame at (x, y) with its box size.
template <typename Part> void Place(Part &p, double x, double y, IntSize size)
{
    p.AddPoint({x, y});
    p.m_nBoxWidth = size.cx;
    p.m_nBoxHeight = size.cy;
    // The point and the box size must be set before this call, which is given no size of its own.
    p.FitToContent(nullptr, nullptr);
}

} // namespace

TEST(BarcodePart, SymbolExtentsPerSymbology)
{
    // Text line off: the height is the bar height (1.27 cm) less one unit.
    struct Case {
        const char *what;
        int type;
        std::string data;
        const char *narrow, *ratio;
        bool check, margins;
        // Written as the full width less one unit. CODE39 with 2 and 5 unit bars takes 3 x 5 + 6 x
        // 2 = 27 a character; ten characters, start, stop and check make 13 x 27 + 12 gaps x 2 =
        // 375. ITF takes 16 a digit, plus 8 for the start and 9 for the stop: 6 x 16 + 17 = 113.
        // Five digits give that with or without the check digit, because the count of digits has
        // to be even.
        int width;
    } cases[] = {
        {"CODE39 10 characters", barcode::kCode39, "ABCDEFGHIJ", "0.20", "2.5", true, false, 375 - 1},
        {"CODE39 with margins", barcode::kCode39, "ABCDEFGHIJ", "0.20", "2.5", true, true, 375 + 130 - 1},
        {"ITF 5 digits, check", barcode::kItf, "12345", "0.20", "2.5", true, false, 113 - 1},
        {"ITF 5 digits, no check", barcode::kItf, "12345", "0.20", "2.5", false, false, 113 - 1},
        {"ITF wide margins", barcode::kItf, "12345", "0.40", "3.0", false, true, 252 + 2 * 120 - 1},
        {"NW-7", barcode::kNw7, "A12:B", "0.20", "2.5", false, false, 8 + 20 * 2 + 23 * 3 - 1},
        {"CODE128 lower case starts in B", barcode::kCode128, "abc", "0.20", "1.0", true, false, 136 - 1},
        {"CODE128 capital starts in A, switches", barcode::kCode128, "Abc", "0.20", "1.0", true, false, 158 - 1},
        {"CODE128 capitals", barcode::kCode128, "ABC", "0.20", "1.0", false, false, 114 - 1},
        {"JAN-8", barcode::kJan8, "4901234", "0.33", "1.0", true, false, 221 - 1},
        {"JAN-13 rounds half away", barcode::kJan13, "490123456789", "0.33", "1.0", true, true, 314 + 130 - 1},
        {"UPC-A", barcode::kUpcA, "03600029145", "0.30", "1.0", true, false, 285 - 1},
        {"UPC-E", barcode::kUpcE, "425261", "0.30", "1.0", true, false, 153 - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // CODE128 "abc" is start, three characters and check at 11 modules and a stop of 13: 68
        // modules of 2 units make 136. "Abc" needs one more character to change sets, hence 158,
        // and "ABC" without its check has 57 modules, hence 114. JAN-13 has 95 modules of 3.3
        // units, 313.5, which rounds up to 314.
        auto p = Barcode(c.type, c.data, c.narrow, c.ratio, c.check, c.margins);
        EXPECT_EQ(p->CalcSymbolSize(nullptr), (IntSize{c.width, 126}));
    }
    // The text line adds its font's height and 3; without margins JAN-13
    // adds a character width on the left, UPC one on each side.
    const TEXTMETRIC tm = barcode::TextLineFont(Sjis("ＭＳ 明朝"), 100).GetTextMetrics();
    ASSERT_GT(tm.tmHeight, 0);
    for (auto [type, extra] : {std::pair{barcode::kJan13, 1}, {barcode::kUpcA, 2}, {barcode::kJan8, 0}}) {
        // Empty data is enough here, because the two parts differ in nothing but the text line and
        // the test compares just their difference.
        auto p = Barcode(type, "", "0.30", "1.0", true, false, true);
        auto bare = Barcode(type, "", "0.30", "1.0", true, false, false);
        const IntSize with = p->CalcSymbolSize(nullptr), without = bare->CalcSymbolSize(nullptr);
        EXPECT_EQ(with.cy, without.cy + tm.tmHeight + 3) << type;
        EXPECT_EQ(with.cx, without.cx + extra * (tm.tmAveCharWidth + 1)) << type;
    }
}

TEST(BarcodePart, DirectPrintingSnapsTheSizeToThePrintersPixels)
{
    ServicesScope scope;
    scope.services.printDirect = 1;
    auto p = Barcode(barcode::kCode39, "ABC", "0.20", "2.5", false, false);
    RecordingDc printer(4000, 4000, 600, true);
    // 0.20 mm is 4.72 pixels: 5 pixels narrow, 13 wide, in mm.
    const double n = 5 * 25.4 / 600, w = 13 * 25.4 / 600;
    // Five characters, start and stop included, have 3 wide and 6 narrow bars each, with 4 narrow
    // gaps between them. The factors 30, 60 and 10 also turn millimetres into layout units. The
    // sum is 154.52, so the width is 155 - 1 = 154, against 142 without a printer.
    const int expected = int(std::floor((w * 30 + n * 60) * 5 + n * 10 * 4 + 0.5)) - 1;
    EXPECT_EQ(p->CalcSymbolSize(&printer).cx, expected);
    EXPECT_EQ(p->CalcSymbolSize(nullptr).cx, 143 - 1); // (15 + 12) x 5 + 2 x 4
}

TEST(BarcodePart, FitToBoxFindsTheLargestSymbolThatFits)
{
    auto p = Barcode(barcode::kJan13, "490123456789", "0.33", "1.0", true, true, true);
    const IntSize natural = p->CalcSymbolSize(nullptr);
    const IntSize box{natural.cx * 2, natural.cy * 2};
    p->FitToBox(nullptr, box);
    EXPECT_EQ(p->m_bNotFit, 0);
    const IntSize fitted = p->CalcSymbolSize(nullptr);
    EXPECT_LE(fitted.cx, box.cx);
    EXPECT_LE(fitted.cy, box.cy);
    // One hundredth more would overshoot, unless the box was met exactly.
    const std::string narrow = p->m_strNarrow;
    // Goes through a rounded whole number of hundredths, so that a decimal such as 0.33, which a
    // double cannot hold exactly, still steps to the very next setting.
    p->m_strNarrow = FormatHundredths(int(std::lround(ParseDecimal(narrow) * 100)) + 1);
    EXPECT_TRUE(fitted.cx == box.cx || p->CalcSymbolSize(nullptr).cx > box.cx) << narrow;
    p->m_strNarrow = narrow;
    // The part keeps the width of the box it was given, even where the symbol comes out narrower.
    EXPECT_EQ(p->m_nBoxWidth, box.cx);
    EXPECT_EQ(p->m_nFontSize, 100);

    // Very large boxes stop at the largest settings.
    p->FitToBox(nullptr, {200000, 200000});
    EXPECT_EQ(p->m_strNarrow, "25.00");
    EXPECT_EQ(p->m_strBarHeight, "100.00");
    EXPECT_EQ(p->m_bNotFit, 0);

    // A tiny box: the smallest module and bars, then the text gives way, and
    // the symbol still does not fit.
    p->FitToBox(nullptr, {50, 0});
    EXPECT_EQ(p->m_strNarrow, "0.10");
    EXPECT_EQ(p->m_strBarHeight, "0.10");
    EXPECT_EQ(p->m_nFontSize, 10);
    EXPECT_EQ(p->m_bNotFit, 1);
    EXPECT_EQ(p->m_nBoxHeight, 0);

    // The text gives way to the largest size that fits, from a stored size
    // of any magnitude.
    for (int stored : {100, 5000, 2000000000}) {
        p->m_strBarHeight = "1.0";
        p->m_nFontSize = stored;
        // The lowest bars, 0.10 cm, take 10 - 1 = 9 units and the text line adds its font height
        // and 3. In 20 units that leaves a font height of 8 at most.
        p->FitToBox(nullptr, {natural.cx, 20});
        const int size = p->m_nFontSize;
        EXPECT_EQ(p->m_strBarHeight, "0.10");
        EXPECT_GT(size, 10) << stored;
        EXPECT_LE(p->CalcSymbolSize(nullptr).cy, 20) << stored;
        // One step larger must overshoot, which proves that the size found is the largest and not
        // just one that fits.
        p->m_nFontSize = size + 1;
        EXPECT_GT(p->CalcSymbolSize(nullptr).cy, 20) << stored;
    }
}

TEST(BarcodePart, SymbolsThatCannotBeMadeShowOnScreenAndFailInPrint)
{
    struct Case {
        const char *what;
        std::unique_ptr<CLbBarcodeParts> part;
    } cases[] = {
        {"does not fit", Barcode(barcode::kJan13, "490123456789", "0.33", "1.0")},
        {"letters in JAN", Barcode(barcode::kJan13, "49012345678X", "0.33", "1.0")},
        {"unreadable narrow width", Barcode(barcode::kCode39, "AB", "x", "2.5")},
    };
    // Sets the mark by hand on a part whose data is good, so the mark alone has to make the
    // drawing fail.
    cases[0].part->m_bNotFit = 1;
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        CLbBarcodeParts &p = *c.part;
        // The frame has a fixed size, as a part with an unreadable narrow width has no sensible
        // symbol size to take.
        Place(p, 20, 20, {300, 150});
        auto screen = Sheet(400, 200);
        p.DrawDirect(screen.get(), nullptr);
        EXPECT_TRUE(p.LastDrawFailed());
        EXPECT_TRUE(SymbolDrawFailed(&p));
        EXPECT_GT(DarkPixels(screen->Image()), 0); // the crossed box
        auto paper = Sheet(400, 200, true);
        p.DrawDirect(paper.get(), nullptr);
        EXPECT_TRUE(p.LastDrawFailed());
        EXPECT_EQ(DarkPixels(paper->Image()), 0);
    }
    // A good symbol clears the mark.
    CLbBarcodeParts &p = *cases[1].part;
    // This part last failed on paper. Correcting its data without any other reset shows that the
    // result belongs to the latest drawing.
    p.m_strData = "490123456789";
    auto paper = Sheet(400, 200, true);
    p.DrawDirect(paper.get(), nullptr);
    EXPECT_FALSE(p.LastDrawFailed());
    EXPECT_GT(DarkPixels(paper->Image()), 0);
}

TEST(BarcodePart, DrawnPartsDecode)
{
    // One value for each 0xDB in the data, in order. CODE128 set A holds the control characters
    // from value 64 up, so 64 + 27 is ESC, the \x1b expected below. The second value adds no
    // character to the decoded text.
    const int32_t specials[] = {64 + 27, -3};
    struct Case {
        std::unique_ptr<CLbBarcodeParts> part;
        double angle;
        int flips;
        // What zbar reads, check digit included: JAN-13 gains a 4 and ITF a 0. UPC-E 425261 is
        // expanded to the UPC-A number 042100005264 and gets a further leading 0 as EAN-13.
        std::string expected;
    } cases[] = {
        {Barcode(barcode::kJan13, "490123456789", "0.33", "1.0", true, true, true), 0, 0, "EAN-13:4901234567894"},
        {Barcode(barcode::kJan13, "490123456789", "0.33", "1.0", true, true, true), 90, 0, "EAN-13:4901234567894"},
        {Barcode(barcode::kUpcE, "425261", "0.33", "1.0", true, true, true), 0, 1, "EAN-13:0042100005264"},
        {Barcode(barcode::kCode128, "\xDB" "AB\xDB" "c", "0.25", "1.0", true, true, true), 180, 0,
         "CODE-128:\x1b" "ABc"},
        {Barcode(barcode::kItf, "1234567", "0.30", "2.5", true, true, true), 270, 0, "I2/5:12345670"},
    };
    // The count has to equal the number of markers in the data, here two.
    cases[3].part->m_nSpecialCount = 2;
    std::copy(std::begin(specials), std::end(specials), cases[3].part->m_nSpecial.begin());
    cases[4].part->m_bBearer = 1;
    for (Case &c : cases) {
        SCOPED_TRACE(c.expected);
        CLbBarcodeParts &p = *c.part;
        Place(p, 100, 100, p.CalcSymbolSize(nullptr));
        p.SetAngle(c.angle);
        if (c.flips)
            p.Flip(nullptr, 1);
        auto dc = Sheet(800, 800, true);
        p.DrawDirect(dc.get(), nullptr);
        ASSERT_FALSE(p.LastDrawFailed());
        // Compares with a list of one, so a second symbol found in the image fails the test as
        // well.
        EXPECT_EQ(ZbarDecode(dc->Image()), std::vector<std::string>{c.expected});
    }
}

TEST(BarcodePart, ArchiveFormAndOlderFiles)
{
    auto p = Barcode(barcode::kCode128, "A\xDB" "B\xDB", "0.25", "1.0");
    p->m_nSpecialCount = 2;
    p->m_nSpecial[0] = 64 + 9;
    p->m_nSpecial[1] = -1;
    p->m_bBearer = 1;
    Place(*p, 10, 20, p->CalcSymbolSize(nullptr));
    p->SetFaceName(Sjis("ＭＳ ゴシック"));
    ArchiveDocument doc;
    const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(p.get()); }, &doc);
    std::unique_ptr<CObject> back;
    LoadBytes(bytes, [&](Archive &ar) { back.reset(ar.ReadObject()); }, &doc);
    auto *q = dynamic_cast<CLbBarcodeParts *>(back.get());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->CacheContent(), p->CacheContent());
    EXPECT_EQ(q->FaceName(), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(q->m_nBoxWidth, p->m_nBoxWidth);
    EXPECT_EQ(q->m_nSpecial[1], -1);

    // The special-code block ends the record: count, then 32 values.
    const qsizetype countAt = bytes.size() - 132;
    // Overwrites the count in a copy, low byte first. The shift works on an unsigned value, so -1
    // becomes four 0xFF bytes.
    auto withCount = [&](int32_t count) {
        QByteArray b = bytes;
        for (int i = 0; i < 4; ++i)
            b[countAt + i] = char(uint32_t(count) >> (8 * i));
        return b;
    };
    // One past the 32 values there is room for, a negative count, and a count whose size in bytes,
    // 4 x 2^30, wraps to 0 in 32 bits.
    for (int32_t bad : {33, -1, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(LoadBytes(withCount(bad), [&](Archive &ar) { delete ar.ReadObject(); }, &doc),
                     ArchiveException);
    }

    // Files of version 1024 and older have no bearer field before the face.
    auto jan = Barcode(barcode::kItf, "123456", "0.30", "2.5");
    jan->m_bBearer = 1;
    Place(*jan, 0, 0, {100, 100});
    QByteArray old = StoreBytes([&](Archive &ar) { ar.WriteObject(jan.get()); }, &doc);
    // An ITF record has no special-code block and ends with the bearer field, 4 bytes, and the
    // face name, 32 bytes. Taking 4 bytes out 36 from the end leaves the older form.
    old.remove(old.size() - 36, 4);
    ArchiveDocument oldDoc;
    oldDoc.fileVersion = 1024;
    LoadBytes(old, [&](Archive &ar) { back.reset(ar.ReadObject()); }, &oldDoc);
    q = dynamic_cast<CLbBarcodeParts *>(back.get());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->m_bBearer, 0);
    EXPECT_EQ(q->m_strData, "123456");
    // The face follows the field taken out, so reading it correctly shows that the loader did not
    // expect those 4 bytes.
    EXPECT_EQ(q->FaceName(), Sjis("ＭＳ 明朝"));
}

TEST(CustomerBarPart, SizeFollowsTheBaseSize)
{
    CLbCustomerBarParts p;
    p.m_strData = "2630023-3-3-5";
    // At the base size of 10 the bars and gaps are 0.60 mm wide: 67 bars and 66 gaps make 133 x 6
    // = 798 units, two margins of 20 make 838, and one is taken off. The height is 36 + 40 - 1 =
    // 75.
    EXPECT_EQ(p.CalcSymbolSize(nullptr), (IntSize{837, 75}));
    EXPECT_EQ(p.m_strBarHeight, "0.360");
    EXPECT_EQ(p.m_strBarPitch, "0.60");

    p.FitCustomerToBox(nullptr, {5000, 5000});
    // The base size stays between 8.0 and 11.5 and moves in tenths; the pitch follows it at 0.06
    // mm a point, so 11.5 gives 0.69.
    EXPECT_DOUBLE_EQ(p.m_dSize, 11.5);
    EXPECT_EQ(p.m_bNotFit, 0);
    EXPECT_EQ(p.m_strBarPitch, "0.69");

    p.FitCustomerToBox(nullptr, {900, 90});
    EXPECT_DOUBLE_EQ(p.m_dSize, 10.7);
    EXPECT_LE(p.CalcSymbolSize(nullptr).cx, 900);
    p.m_dSize = 10.8;
    EXPECT_GT(p.CalcSymbolSize(nullptr).cx, 900);

    p.FitCustomerToBox(nullptr, {300, 0});
    EXPECT_DOUBLE_EQ(p.m_dSize, 8.0);
    EXPECT_EQ(p.m_bNotFit, 1);
    Place(p, 10, 10, {300, 50});
    auto screen = Sheet(400, 100);
    p.DrawDirect(screen.get(), nullptr);
    EXPECT_GT(DarkPixels(screen->Image()), 0);
    auto paper = Sheet(400, 100, true);
    p.DrawDirect(paper.get(), nullptr);
    EXPECT_EQ(DarkPixels(paper->Image()), 0);
    EXPECT_TRUE(p.LastDrawFailed());

    // Back to its natural size: the mark goes, the symbol prints.
    p.MakeSquare();
    EXPECT_EQ(p.m_bNotFit, 0);
    // The same sheet serves again: it was found blank after the failed drawing, so any ink now
    // comes from this one.
    p.DrawDirect(paper.get(), nullptr);
    EXPECT_FALSE(p.LastDrawFailed());
    EXPECT_GT(DarkPixels(paper->Image()), 0);
}

// A customer barcode part sized lower than its symbol's blank 2 mm margins
// prints the bars as a merge frame does, wherever they fit: the bars stay
// inside the part's frame, the margins reach past it. Lower than the bars
// at 8 pt it prints nothing and shows its crossed box.
TEST(CustomerBarPart, PartsLowerThanTheMarginsPrintTheBars)
{
    const std::string data = "2630023-3-3-5";
    // The expected bars come from zint, an encoder independent of the one under test.
    const barcode::CustomerBars zint = ZintCustomer(data);
    const std::vector<int> expected(zint.begin(), zint.end());
    struct Case {
        int w, h; // the part's frame, layout units
        bool bars;
    } cases[] = {
        {900, 100, true}, // the whole symbol
        {900, 50, true},  // the bars at 10 pt, not the margins
        {700, 32, true},  // the bars at 8 pt only
        {900, 25, false}, // lower than the bars at 8 pt
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        CLbCustomerBarParts p;
        p.m_strData = data;
        Place(p, 100, 100, {c.w, c.h});
        p.FitCustomerToBox(nullptr, {c.w, c.h}); // as resizing the part does
        // 254 layout units are an inch, so 100 units are 100 x 600 / 254 = 236 pixels. The
        // division drops the fraction, which is why the checks below allow 2 pixels around the
        // frame.
        const QRect frame(QPoint(100 * kTestDpi / 254, 100 * kTestDpi / 254),
                          QPoint((100 + c.w) * kTestDpi / 254, (100 + c.h) * kTestDpi / 254));
        auto paper = Sheet(1200, 400, true);
        p.DrawDirect(paper.get(), nullptr);
        const QImage image = paper->Image();
        EXPECT_EQ(p.LastDrawFailed(), !c.bars);
        if (!c.bars) {
            EXPECT_EQ(DarkPixels(image), 0);
            continue;
        }
        EXPECT_EQ(CustomerBarsInImage(image, frame.adjusted(-2, -2, 2, 2)), expected);
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        EXPECT_TRUE(frame.adjusted(-2, -2, 2, 2).contains(ink));
    }
}

TEST(CustomerBarPart, TurnedSymbolsStayInTheirFrame)
{
    // A frame larger than the symbol: the symbol keeps its place at the
    // frame's top-left corner, turned with the frame about its centre.
    for (double angle : {0.0, 90.0, 180.0, 270.0}) {
        SCOPED_TRACE(angle);
        CLbCustomerBarParts p;
        p.m_strData = "2630023-3-3-5";
        // The frame is 100 units wider than the symbol, so their centres lie 50 apart: 618.5 and
        // 668.5 across, both 537.5 down. Turned by 180 degrees, the symbol's centre has to land at
        // 718.5.
        Place(p, 200, 500, {837 + 100, 75});
        p.SetAngle(angle);
        auto dc = Sheet(1400, 1400, true);
        p.DrawDirect(dc.get(), nullptr);
        const QImage img = dc->Image();
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        // Where the symbol's centre goes when the frame turns about its own.
        CPointD centre(200 + 837 / 2.0, 500 + 75 / 2.0);
        RotatePoint(angle * M_PI / 180, 200 + 937 / 2.0, 500 + 75 / 2.0, centre);
        const double px = kTestDpi / 254.0;
        // The margins are equal on opposite sides, so the centre of the ink stands for the centre
        // of the symbol. The tolerance of 3 units is 0.3 mm.
        EXPECT_NEAR(ink.center().x() / px, centre.x, 3);
        EXPECT_NEAR(ink.center().y() / px, centre.y, 3);
    }
}

TEST(CustomerBarPart, ArchiveFormRebuildsTheDerivedTexts)
{
    CLbCustomerBarParts p;
    p.m_strData = "1000013-2-1-2-801";
    p.m_dSize = 9.0;
    Place(p, 0, 0, p.CalcSymbolSize(nullptr));
    const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(&p); });
    std::unique_ptr<CObject> back;
    LoadBytes(bytes, [&](Archive &ar) { back.reset(ar.ReadObject()); });
    auto *q = dynamic_cast<CLbCustomerBarParts *>(back.get());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->m_strData, p.m_strData);
    // Pitch and bar height follow from the base size: 9 x 0.06 = 0.54 mm and 9 x 0.036 = 0.324 cm.
    EXPECT_EQ(q->m_strBarPitch, "0.54");
    EXPECT_EQ(q->m_strBarHeight, "0.324");
    EXPECT_EQ(q->CacheContent(), p.CacheContent());
    // Data that ends early is refused.
    EXPECT_THROW(LoadBytes(bytes.left(bytes.size() - 20), [&](Archive &ar) { delete ar.ReadObject(); }),
                 ArchiveException);
}
