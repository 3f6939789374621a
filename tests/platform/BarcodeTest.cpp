/*
 * Checks bar code encoding, layout and drawing from several sides. Param fills in a BARCODEPARAM,
 * and Render lays it out, draws it centred on a white raster and returns the picture, which zbar
 * must read back as the expected text. Refused input is drawn on a RecordingDc, whose list of
 * operations must stay empty. Customer bar codes are compared bar by bar with zint, and the
 * remaining tests check pixel snapping and layout numbers directly. Layout lengths are in 0.1 mm,
 * so a window of 254 units spans one inch, or kDpi pixels.
 */
#include "platform/DcRaster.h"
#include "platform/DcRecording.h"
#include "platform/barcode/BarcodeDraw.h"
#include "platform/barcode/BarcodeEncode.h"
#include "support/Zbar.h"
#include "support/Zint.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace barcode;

namespace {

constexpr int kDpi = 600;

// The height is in centimetres and the narrow width in millimetres. The customer bar code gets its
// own low height and no text line. The face name is given as CP932 bytes, and the space in the
// literal also ends the hex escape before it.
BARCODEPARAM Param(int type, const std::string &data, bool check = true, double narrow = 0.33, double ratio = 2.5)
{
    BARCODEPARAM p;
    p.setType(type);
    p.setData(data);
    p.setBarHeightCm(type == kCustomer ? 0.36 : 1.27);
    p.setNarrowMm(narrow);
    p.setCheckDigit(check);
    p.setMargins(1);
    p.setTextLine(type != kCustomer);
    p.setRatio(ratio);
    p.setFontSize(100);
    p.setFontFace("\x82\x6c\x82\x72 \x96\xbe\x92\xa9"); // ＭＳ 明朝
    return p;
}

// Draws the symbol at 600 dpi with a white border of 5 mm around it.
QImage Render(const BARCODEPARAM &p, int angleTenths = 0, int flipH = 0, Result *result = nullptr)
{
    Layout l;
    LayoutBarcode(p, false, kDpi, l);
    // The diagonal is the longest extent the symbol's box can have at any angle, so one square
    // canvas serves all the turns. The added 100 units are the two borders.
    const double side = std::hypot(l.width, l.height) + 100;
    // Units of 0.1 mm become pixels: a side of 900 gives 900 * 600 / 254 = 2125 pixels.
    const int px = int(side * kDpi / 254);
    RasterDc dc(px, px, kDpi, kDpi);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(kDpi, kDpi);
    const int x = int((side - l.width) / 2), y = int((side - l.height) / 2);
    const Result r = DrawBarcode(&dc, 0, &p, x, y, flipH, 0, angleTenths);
    if (result)
        *result = r;
    dc.End();
    return dc.Image();
}

} // namespace

TEST(BarcodeDraw, ZbarReadsEverySymbology)
{
    // A control character is passed as 64 plus its code: 64 + 27 must be read back as \x1b and 64
    // + 9 as a tab. The -3 leaves nothing in the decoded text.
    const int32_t esc[] = {64 + 27};
    const int32_t tabAndFnc[] = {64 + 9, -3};
    // A byte 0xDB in the data stands for the next entry of special, in order. Literals are split
    // after \xDB because a following A, B or c would count as another hex digit. With check set,
    // the check character is computed: ABC-123 in Code 39 sums to 10 + 11 + 12 + 36 + 1 + 2 + 3 =
    // 75, and 75 - 43 = 32 is W. UPC symbols are expected as EAN-13 with a leading 0, and UPC-E in
    // its expanded form.
    struct Case {
        int type;
        std::string data;
        bool check;
        std::vector<int32_t> special;
        std::string expected;
    } cases[] = {
        {kJan8, "4901234", true, {}, "EAN-8:49012347"},
        {kJan13, "490123456789", true, {}, "EAN-13:4901234567894"},
        {kJan13, "4901234567894", false, {}, "EAN-13:4901234567894"},
        {kUpcA, "03600029145", true, {}, "EAN-13:0036000291452"},
        {kUpcE, "425261", true, {}, "EAN-13:0042100005264"},
        {kCode39, "ABC-123", false, {}, "CODE-39:ABC-123"},
        {kCode39, "ABC-123", true, {}, "CODE-39:ABC-123W"},
        {kCode39, "$/+% .", false, {}, "CODE-39:$/+% ."},
        {kCode128, "Hello, World", true, {}, "CODE-128:Hello, World"},
        {kCode128, "abc{|}~`", true, {}, "CODE-128:abc{|}~`"},
        {kCode128, "\xDB" "ABC", true, {esc[0]}, "CODE-128:\x1b" "ABC"},
        {kCode128, "ab\xDB" "c\xDB", true, {tabAndFnc[0], tabAndFnc[1]}, "CODE-128:ab\tc"},
        {kNw7, "A12345B", false, {}, "Codabar:A12345B"},
        {kNw7, "a-$:/.+0d", false, {}, "Codabar:A-$:/.+0D"},
        {kItf, "1234567", true, {}, "I2/5:12345670"},
        {kItf, "12345678", false, {}, "I2/5:12345678"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        BARCODEPARAM p = Param(c.type, c.data, c.check, c.type == kJan13 || c.type == kUpcA ? 0.33 : 0.25);
        p.setSpecialCount(int(c.special.size()));
        for (size_t i = 0; i < c.special.size(); ++i)
            p.setSpecial(int(i), c.special[i]);
        // Starts as an error, so that a result which was not filled in cannot pass for kOk.
        Result r = kBadType;
        const QImage img = Render(p, 0, 0, &r);
        ASSERT_EQ(r, kOk);
        // Comparing the whole list also fails when zbar finds a second symbol or none.
        EXPECT_EQ(ZbarDecode(img), std::vector<std::string>{c.expected});
    }
}

TEST(BarcodeDraw, TurnedMirroredAndFramedSymbolsStayReadable)
{
    BARCODEPARAM jan = Param(kJan13, "490123456789");
    // Angles are in tenths of a degree, so these are quarter, half and three-quarter turns.
    for (int angle : {900, 1800, 2700}) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(ZbarDecode(Render(jan, angle)), std::vector<std::string>{"EAN-13:4901234567894"});
    }
    // A mirrored linear symbol shows the same bars in reverse order, which a reader can follow
    // from the other end.
    EXPECT_EQ(ZbarDecode(Render(jan, 0, 1)), std::vector<std::string>{"EAN-13:4901234567894"});
    // Thirteen digits and the computed check digit make the even count that interleaved pairs
    // need: the weighted sum is 109, so the check digit is 1.
    BARCODEPARAM itf = Param(kItf, "1234567890123", true, 0.4);
    itf.setBearer(1);
    EXPECT_EQ(ZbarDecode(Render(itf)), std::vector<std::string>{"I2/5:12345678901231"});
}

TEST(BarcodeDraw, RefusesWhatItCannotEncodeAndDrawsNothing)
{
    // The special characters are checked in both directions: a 0xDB without an entry is refused,
    // and so is a count of -1 although the data has no 0xDB. With the check digit on, JAN-13 wants
    // 12 digits, so 11 are a bad length, while 12 with a letter are bad data.
    struct Case {
        int type;
        std::string data;
        int specials;
        Result expected;
    } cases[] = {
        {kJan13, "49012345678", 0, kBadLength}, {kJan13, "49012345678X", 0, kBadData},
        {kUpcE, "1234567", 0, kBadLength},      {kCode39, "abc", 0, kBadData},
        {kCode39, "A*B", 0, kBadData},          {kNw7, "1234", 0, kBadData},
        {kNw7, "A12B34B", 0, kBadData},         {kCode128, "A\xDB", 0, kBadSpecial},
        {kCode128, "A\xDB", 129, kBadSpecial},  {kCode128, "A\x82\xa0", 0, kBadData},
        {kCode128, "A", -1, kBadSpecial},       {kItf, "", 0, kBadData},
        {9, "1", 0, kBadType},                  {kCustomer, "123a~", 0, kBadData},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        BARCODEPARAM p = Param(c.type, c.data);
        p.setSpecialCount(c.specials);
        RecordingDc dc(1000, 1000, 600);
        EXPECT_EQ(DrawBarcode(&dc, 0, &p, 0, 0, 0, 0, 0), c.expected);
        EXPECT_TRUE(dc.ops.empty());
    }
    BARCODEPARAM bad = Param(kJan13, "490123456789");
    // NaN compares false with any number, so a plain test for narrow <= 0 would let it through.
    // The 30 mm module is refused as too large.
    for (double narrow : {0.0, -1.0, double(NAN), 30.0}) {
        bad.setNarrowMm(narrow);
        RecordingDc dc;
        EXPECT_EQ(DrawBarcode(&dc, 0, &bad, 0, 0, 0, 0, 0), kBadSize);
    }
    // The parameters still hold the 30 mm width here, so the missing device must be noticed before
    // the size.
    EXPECT_EQ(DrawBarcode(nullptr, 0, &bad, 0, 0, 0, 0, 0), kNoDevice);
}

TEST(BarcodeDraw, BarsSnapToDevicePixelsAndKeepTheExtent)
{
    // 0.33 mm modules at 600 dpi are 7.8 pixels: every edge on a whole
    // pixel, widths 7 or 8 pixels per module, the whole run as long as 95
    // exact modules.
    BARCODEPARAM p = Param(kJan13, "490123456789");
    // Without text and margins the bars are the only thing drawn, so their single operation gives
    // the full extent of the symbol.
    p.setTextLine(0);
    p.setMargins(0);
    RecordingDc dc(4000, 4000, kDpi);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(kDpi, kDpi);
    ASSERT_EQ(DrawBarcode(&dc, 0, &p, 10, 10, 0, 0, 0), kOk);
    ASSERT_EQ(dc.ops.size(), 1u);
    const QRectF box = dc.ops[0].fillArea.boundingRect();
    // 95 * 0.33 / 25.4 * 600 is about 740.6 pixels. Rounding each module by itself to 8 would give
    // 760, so rounding errors must not add up.
    EXPECT_NEAR(box.width(), 95 * 0.33 / 25.4 * kDpi, 1.0);
    for (const QPolygonF &poly : dc.ops[0].fillArea.toSubpathPolygons())
        for (const QPointF &pt : poly) {
            EXPECT_EQ(pt.x(), std::round(pt.x()));
            EXPECT_EQ(pt.y(), std::round(pt.y()));
        }
}

TEST(BarcodeDraw, DirectPrintSnapsElementWidthsToWholePixels)
{
    struct Case {
        int type;
        double narrow, ratio;
        double expectNarrow, expectWide; // pixels at 600 dpi
    } cases[] = {
        {kCode39, 0.20, 2.5, 5, 13}, // 4.72 -> 5; 12.5 -> 13 (between 2.5 and 3)
        {kNw7, 0.20, 2.0, 5, 13},    // 10 raised to round(2.5 x 5)
        {kItf, 0.20, 3.5, 5, 15},    // 17.5 cut to 3 x 5
        {kCode128, 0.25, 2.5, 6, 6}, // single width: the module alone
        {kJan13, 0.33, 1.0, 7.795, 7.795},
    };
    for (const Case &c : cases) {
        // The widths come back in millimetres and are turned into pixels again below. JAN-13 keeps
        // its exact 7.795 here, while Code 39 goes from 4.72 to a whole 5.
        const ModuleWidths m = BarModuleWidths(c.type, c.narrow, c.ratio, true, 600);
        EXPECT_NEAR(m.narrow * 600 / 25.4, c.expectNarrow, 1e-3) << c.type;
        EXPECT_NEAR(m.wide * 600 / 25.4, c.expectWide, 1e-3) << c.type;
    }
}

TEST(CustomerBarcode, BarsMatchZint)
{
    // Postcodes with address display numbers: digits and hyphens, letters
    // (two characters each), an empty address, lower case read as upper
    // case. zint refuses what passes 20 characters, where we cut at 20: the
    // cut symbol must equal zint's symbol of the data that is left.
    struct Case {
        const char *data;
        const char *zintData;
    } cases[] = {
        {"2630023", "2630023"},
        {"2630023-3-3-5", "2630023-3-3-5"},
        {"1000013-2-1-2-801", "1000013-2-1-2-801"},
        {"0640804-3-1-2F", "0640804-3-1-2F"},
        {"5300001-12-34-A12", "5300001-12-34-A12"},
        {"1000001Z", "1000001Z"},
        {"1234567-1-2-3-4K", "1234567-1-2-3-4K"},
        {"1234567abc", "1234567ABC"},
        {"9800801-1-3-20-12-34-56", "9800801-1-3-20-12-34"},
        {"1234567-ABCDEFG", "1234567-ABCDEF"},
        {"0600000-1-1-1-1-1-1-1-1", "0600000-1-1-1-1-1-1-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        CustomerBars ours;
        ASSERT_EQ(EncodeCustomer(c.data, ours), kOk);
        EXPECT_EQ(ours, ZintCustomer(c.zintData));
    }
    // A letter whose pair would straddle the cut keeps its control
    // character (3, 4, 2: control character 2) as the 20th character.
    CustomerBars cut;
    // Seven digits and six pairs of hyphen and digit fill 19 places, so only the first half of Q's
    // pair still fits.
    ASSERT_EQ(EncodeCustomer("1234567-1-2-3-4-5-6Q", cut), kOk);
    // Two start bars come first and each character takes three bars, so the 20th character lies at
    // indices 59 to 61.
    EXPECT_EQ(std::vector<int>(cut.begin() + 2 + 19 * 3, cut.begin() + 2 + 20 * 3), (std::vector<int>{3, 4, 2}));
}

TEST(CustomerBarcode, TenPointSymbolGeometry)
{
    BARCODEPARAM p = Param(kCustomer, "2630023-3-3-5");
    p.setNarrowMm(0.60);
    p.setBarHeightCm(0.360);
    Layout l;
    ASSERT_EQ(LayoutBarcode(p, false, 600, l), kOk);
    EXPECT_DOUBLE_EQ(l.width, 837);
    EXPECT_DOUBLE_EQ(l.height, 75);
    // 2 start bars, 20 characters and a check character of 3 bars each, and 2 stop bars: 2 + 63 +
    // 2 = 67.
    ASSERT_EQ(l.bars.size(), 67u);
    EXPECT_DOUBLE_EQ(l.bars.front().left(), 20);
    // 67 bars and the 66 gaps between them are one module of 0.6 mm each: 133 modules of 6 units
    // after the left margin of 20.
    EXPECT_DOUBLE_EQ(l.bars.back().right(), 20 + 133 * 6);
    // Start bar long (the full 3.6 mm), its neighbour the lower two thirds.
    EXPECT_DOUBLE_EQ(l.bars[0].height(), 36);
    // The upper third of 36 units stays empty, so the bar starts at 20 + 12.
    EXPECT_DOUBLE_EQ(l.bars[1].top(), 32);
}
