/*
 * Checks numbering parts from the number text up to the drawn pixels and the stored bytes. The
 * early tests cover pattern formatting and start-and-step arithmetic without drawing. The drawing
 * tests build a part, size its box from PrepareInsert, fit it and draw on a test sheet, with
 * LabelHost supplying the number of the current label. They then judge the image by counting dark
 * pixels, finding runs of ink or reading the barcode back. The last test sends a part through an
 * archive and back.
 */
#include "CodePartsTestSupport.h"

#include "../support/ArchiveBytes.h"
#include "../support/Zbar.h"
#include "codeparts/LbNumberingParts.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// FormatNumber leaves its text in m_strDisplay and returns the width, so both results are fetched
// from one call.
std::string Format(const char *pattern, const char *value, const char *start = "1", const char *step = "1",
                   int *width = nullptr)
{
    CLbNumberingParts p;
    p.m_strFormat = pattern;
    p.m_strStart = start;
    p.m_strStep = step;
    const int w = p.FormatNumber(value);
    if (width)
        *width = w;
    return p.m_strDisplay;
}

TEST(NumberingPart, Formats)
{
    // The width counts the places of the pattern plus its literal text, not the group commas or
    // the leading 0: "#,###YEN" gives 4 + 3 = 7. A lone "#" counts as 3, so "LABEL#" gives 5 + 3 =
    // 8. In "#,,###" the part after the first "#" is literal, hence 3 + 4 = 7. With zero fill the
    // minus sign uses up a place, so -7 in "0####" becomes "-007".
    struct Case {
        const char *pattern, *value, *start, *step, *text;
        int width;
    } cases[] = {
        {"0####", "10", "10", "1", "0010", 4},
        {"#,###YEN", "1000", "1000", "1", "1,000YEN", 7},
        {"LABEL#", "55", "55", "1", "LABEL55", 8},
        {"###", "5", "1", "1", "5", 3},
        {"No.###", "5", "1", "1", "No.  5", 6},
        {"#,###", "1234.25", "1.5", "0.25", "1,234.25", 4},
        {"#,###,###", "1234567", "1", "1", "1,234,567", 7},
        {"#,###", "-123", "1", "1", "-123", 4},
        {"#,,###", "5", "1", "1", "5,###", 7},
        // The pattern is a minimum width: a number that outgrows it keeps
        // all its digits.
        {"0##", "12345", "1", "1", "12345", 3},
        {"0#,###", "1234567", "1", "1", "1,234,567", 4},
        // Digits beyond the pattern are grouped like its first group.
        {"#,###", "1234567", "1", "1", "1,234,567", 4},
        {"#,###", "-1234567", "1", "1", "-1,234,567", 4},
        {"No.#,##,###", "12345678", "1", "1", "No.1,23,45,678", 9},
        {"0####", "-7", "1", "1", "-007", 4},
        // 17 digits are kept exactly, with the group marks of the pattern.
        {"#", "12345678901234567", "1", "1", "12345678901234567", 3},
        {"#,###,###,###,###,###", "12345678901234567", "1", "1", "12,345,678,901,234,567", 16},
        {"A0#######B", "42", "1", "1", "A0000042B", 9},
        // Zero fill holds for values too long for a double as well.
        {"0####################", "1234567890123456", "1", "1", "00001234567890123456", 20},
        {"0####################", "-1234567890123456", "1", "1", "-0001234567890123456", 20},
        {"0###,###,###,###,###,###", "1234567890123456", "1", "1", "001,234,567,890,123,456", 18},
        // Without "#" the number shows plainly and the pattern is cleared.
        {"none", "42", "1", "1", "42", 3},
    };
    for (const Case &c : cases) {
        int width = 0;
        EXPECT_EQ(Format(c.pattern, c.value, c.start, c.step, &width), c.text) << c.pattern << " " << c.value;
        EXPECT_EQ(width, c.width) << c.pattern << " " << c.value;
    }
}

// The value of label n across copies: start + step * n, exactly.
TEST(NumberingPart, StepsAcrossCopies)
{
    // The 17-digit rows lie beyond the whole numbers a double holds exactly, so they fail if the
    // sum passes through one. A start that is no number counts as 0: "abc" with step 1 gives 4 at
    // label 4.
    struct Case {
        const char *start, *step;
        int64_t n;
        const char *value;
    } cases[] = {
        {"1", "1", 0, "1"},
        {"1", "1", 11, "12"},
        {"100", "-3", 40, "-20"},
        {"1.5", "0.25", 3, "2.25"},
        {"0.1", "0.1", 2, "0.3"}, // no binary rounding
        {"12345678901234567", "1", 5, "12345678901234572"},
        {"99999999999999999", "2", 1, "100000000000000001"},
        {"abc", "1", 4, "4"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CLbNumberingParts::NumberingValueText(c.start, c.step, c.n), c.value)
            << c.start << " + " << c.step << " x " << c.n;
}

// A host that numbers the labels it draws.
class LabelHost : public CLbEventDefine
{
public:
    // Set by the test before each Draw; the part asks for its value while drawing.
    int64_t label = 0;
    bool GetNumberingValue(int, const std::string &start, const std::string &step, std::string &out) override
    {
        out = CLbNumberingParts::NumberingValueText(start, step, label);
        return true;
    }
};

// The box is sized for the pattern, start and font set here. A test that changes one of them in a
// way that affects the size has to repeat PrepareInsert, the two box assignments and FitToContent,
// in that order.
std::unique_ptr<CLbNumberingParts> TextNumbering()
{
    auto p = std::make_unique<CLbNumberingParts>();
    p->m_strFormat = "No.0###";
    p->m_strStart = "7";
    p->m_strStep = "5";
    p->m_font.SetFaceName(Sjis("ＭＳ ゴシック"));
    p->m_font.set<uint16_t>(NUMFONTPARAM::Size, 240);
    p->m_font.set<uint32_t>(NUMFONTPARAM::Color, RGB(0, 0, 0));
    p->AddPoint({100, 100});
    const IntSize s = p->PrepareInsert(nullptr);
    p->m_nBoxWidth = s.cx;
    p->m_nBoxHeight = s.cy;
    p->FitToContent(nullptr, nullptr);
    return p;
}

TEST(NumberingPart, DrawsTheNumberOfEachLabel)
{
    auto p = TextNumbering();
    EXPECT_GT(p->m_nBoxWidth, 100);
    EXPECT_GT(p->m_nBoxHeight, 40);
    LabelHost host;
    std::vector<int> ink;
    for (int64_t label : {0, 1, 2}) {
        host.label = label;
        auto dc = Sheet(600, 300);
        p->Draw(dc.get(), &host);
        ink.push_back(DarkPixels(dc->Image()));
        // Start 7 and step 5 give 7, 12 and 17, and the pattern fills them to three places. The
        // text is checked after Draw because drawing is what refreshes m_strDisplay.
        EXPECT_EQ(p->m_strDisplay, label == 0 ? "No.007" : label == 1 ? "No.012" : "No.017");
    }
    EXPECT_GT(ink[0], 200);
    // Mirrored and turned, still drawn.
    p->Flip(nullptr, 1);
    p->SetAngle(90);
    auto dc = Sheet(600, 300);
    p->Draw(dc.get(), &host);
    EXPECT_GT(DarkPixels(dc->Image()), 200);
}

// Column runs of ink: each digit of a number drawn apart is one.
int InkRuns(const QImage &image, int &left, int &right)
{
    int runs = 0;
    bool inRun = false;
    // On a blank image left stays at the width and right at -1, so left > right tells that no ink
    // was found.
    left = image.width();
    right = -1;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink) {
            left = std::min(left, x);
            right = x;
        }
        // Counts a run only where ink follows a blank column: ink, ink, blank, ink makes 2.
        runs += ink && !inRun;
        inRun = ink;
    }
    return runs;
}

// A number that outgrows its pattern ("0##" at 1000) stays in its box with
// every digit apart, at every alignment.
TEST(NumberingPart, ALongerNumberStaysInItsBoxWithoutOverlap)
{
    for (int align : {0, 1, 2, 3}) {
        SCOPED_TRACE(align);
        auto p = TextNumbering();
        p->m_strFormat = "0##";
        p->m_strStart = "998";
        p->m_strStep = "1";
        p->m_font.set<int32_t>(NUMFONTPARAM::Align, align);
        // The box is measured while the number is still 998, so the fourth digit of 1000 has to be
        // fitted into a box made for three.
        const IntSize s = p->PrepareInsert(nullptr);
        p->m_nBoxWidth = s.cx;
        p->m_nBoxHeight = s.cy;
        p->FitToContent(nullptr, nullptr);
        // A copy taken before drawing, to be compared byte for byte afterwards: a font narrowed
        // for one label must not stick to the part.
        const NUMFONTPARAM font = p->m_font;
        LabelHost host;
        host.label = 2;
        auto dc = Sheet(600, 300);
        p->Draw(dc.get(), &host);
        dc->End();
        ASSERT_EQ(p->m_strDisplay, "1000");
        int left = 0, right = 0;
        // Each digit of 1000 covers an unbroken range of columns, so fewer than four runs means
        // that digits touch or overlap.
        EXPECT_EQ(InkRuns(dc->Image(), left, right), 4);
        // Layout units are tenths of a millimetre, 254 to the inch, so units * kTestDpi / 254
        // gives pixels. One pixel of slack on either side absorbs rounding.
        const double boxLeft = p->PointArray()[0].x, boxRight = boxLeft + p->m_nBoxWidth;
        EXPECT_GE(left, int(boxLeft * kTestDpi / 254) - 1);
        EXPECT_LE(right, int(boxRight * kTestDpi / 254) + 1);
        // Drawing narrower changes nothing that is stored.
        EXPECT_EQ(std::memcmp(font.data(), p->m_font.data(), 52), 0);
    }
}

// The underline runs under the whole number at every size, the small ones
// (a band of one layout unit) included.
TEST(NumberingPart, UnderlineSpansTheNumberAtEverySize)
{
    for (int size : {60, 90, 240}) {
        SCOPED_TRACE(size);
        auto p = TextNumbering();
        p->m_font.set<uint16_t>(NUMFONTPARAM::Size, uint16_t(size));
        const IntSize s = p->PrepareInsert(nullptr);
        p->m_nBoxWidth = s.cx;
        p->m_nBoxHeight = s.cy;
        p->FitToContent(nullptr, nullptr);
        auto plain = Sheet(600, 300);
        p->Draw(plain.get(), nullptr);
        // Set after the box was fitted and the plain sheet drawn, so the two images differ by the
        // style alone and share one layout.
        p->m_font.set<uint16_t>(NUMFONTPARAM::Style, 4);
        auto underlined = Sheet(600, 300);
        p->Draw(underlined.get(), nullptr);
        plain->End();
        underlined->End();
        const QImage a = plain->Image(), b = underlined->Image();
        int left = a.width(), right = -1, longest = 0;
        for (int y = 0; y < a.height(); ++y) {
            int run = 0;
            for (int x = 0; x < a.width(); ++x) {
                // The extent of the number is taken from the plain image, since the underline
                // would widen it in the other one.
                if (qGray(a.pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
                // Counts neighbouring pixels that are dark with the underline but light without
                // it. Ink of the number itself resets the run, so a glyph stroke cannot pass for
                // part of the line.
                run = qGray(b.pixel(x, y)) < 128 && qGray(a.pixel(x, y)) >= 128 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        ASSERT_GT(right, left);
        // A glyph gap may break the added ink, the band itself does not.
        EXPECT_GE(longest, (right - left) * 8 / 10);
    }
}

// Turning by 180 degrees equals mirroring on both axes, so the three steps cancel out. The part
// must store that as angle 0 and no flip flags, not as a combination that merely looks the same.
TEST(NumberingPart, HalfTurnWithBothFlipsIsTheIdentity)
{
    CLbNumberingParts p;
    p.AddPoint({0, 0});
    p.SetAngle(180);
    p.Flip(nullptr, 0);
    p.Flip(nullptr, 1);
    EXPECT_EQ(p.GetAngle(), 0);
    EXPECT_EQ(p.GetFlipFlags(), 0);
}

TEST(NumberingPart, LayoutSpacingByAlignment)
{
    // Alignments 0, 1 and 2 move the text by 0, (100 - 60) / 2 = 20 and 100 - 60 = 40. Alignment 3
    // shares the free room among the gaps: (100 - 61) / 3 = 13 for four characters, and 0 for one,
    // which has no gap. Text wider than its box is squeezed instead: (50 - 60) / 3 gives -3, cut
    // towards zero.
    struct Case {
        int align, count, box, text, spacing, offset;
    } cases[] = {{0, 4, 100, 60, 0, 0},  {1, 4, 100, 60, 0, 20}, {2, 4, 100, 60, 0, 40},
                 {3, 4, 100, 61, 13, 0}, {3, 1, 100, 60, 0, 0},  {0, 4, 50, 60, -3, 0}};
    for (const Case &c : cases) {
        CLbNumberingParts p;
        p.m_font.set<int32_t>(NUMFONTPARAM::Align, c.align);
        p.LayoutSpacing(c.count, c.box, c.text);
        EXPECT_EQ(p.m_nSpacing, c.spacing) << c.align << " " << c.box;
        EXPECT_EQ(p.m_nOffset, c.offset) << c.align << " " << c.box;
    }
}

// Barcode mode: the checks by type, and symbols zbarimg reads back.
TEST(NumberingPart, BarcodeMode)
{
    // Type 1 accepts 12 digits and type 0 accepts 7, each one short of the full symbol because the
    // check digit is added when the symbol is made.
    struct Case {
        int type;
        const char *value;
        bool ok;
    } cases[] = {
        {1, "490123456789", true},
        {1, "49012345678901", false}, // 14 digits: another number if cut
        {1, "49012", false},
        {0, "4901234", true},
        {5, "12345", false},
        {2, "ABC-12", true},
        {7, "123", true},
    };
    for (const Case &c : cases) {
        CLbNumberingParts p;
        p.m_barcode.m_nType = c.type;
        std::string text = c.value;
        EXPECT_EQ(p.CheckBarcodeText(text), c.ok) << c.type << " " << c.value;
    }

    CLbNumberingParts p;
    p.m_strFormat = "#";
    p.m_strStart = "490123456789";
    p.m_strStep = "1";
    p.m_barcode.m_nType = 1;
    p.m_barcode.m_strBarHeight = "1.5";
    p.m_barcode.m_strNarrow = "0.33";
    p.m_barcode.m_strRatio = "2.5";
    p.AddPoint({100, 100});
    const IntSize s = p.PrepareInsert(nullptr);
    p.m_nBoxWidth = s.cx;
    p.m_nBoxHeight = s.cy;
    p.FitToContent(nullptr, nullptr);
    LabelHost host;
    // Label 3 makes 490123456789 + 3 = 490123456792. Its weighted digit sum is 25 + 3 * 27 = 106,
    // so the check digit is 4 and the reader must return 4901234567924.
    host.label = 3;
    auto dc = Sheet(700, 400);
    p.Draw(dc.get(), &host);
    EXPECT_EQ(ZbarDecode(dc->Image()), std::vector<std::string>{"EAN-13:4901234567924"});

    // A number the symbol cannot hold: the blue box on screen, nothing on paper.
    p.m_strStart = "49012345678901";
    auto screen = Sheet(700, 400);
    p.Draw(screen.get(), nullptr);
    EXPECT_GT(DarkPixels(screen->Image()), 0);
    // The third argument makes this sheet count as paper; part and host are the same as for the
    // screen sheet, so the sheet alone decides whether the box appears.
    auto paper = Sheet(700, 400, true);
    p.Draw(paper.get(), nullptr);
    EXPECT_EQ(DarkPixels(paper->Image()), 0);
}

TEST(NumberingPart, ArchiveRoundTrip)
{
    CLbNumberingParts p;
    p.AddPoint({10, 20});
    p.m_nBoxWidth = 300;
    p.m_nBoxHeight = 80;
    p.FitToContent(nullptr, nullptr);
    p.m_strFormat = "0###";
    p.m_strStart = "1";
    p.m_strStep = "2";
    p.m_nSpacing = -3;
    p.m_font.SetFaceName("Face");
    p.m_barcode.m_nType = 3;
    p.m_barcode.m_strBarHeight = "1.0";
    p.m_barcode.m_nSpecialCount = 2;
    // Entry 1 is the last one covered by a special count of 2, so losing an entry at the end would
    // show up here.
    p.m_barcode.m_nSpecial[1] = 77;
    p.m_barcode.m_bBearer = 1;
    ArchiveDocument doc;
    const QByteArray bytes = storeToBytes([&](Archive &ar) {
        ar.m_pDocument = &doc;
        ar.WriteObject(&p);
    });
    // Reads one object under the given file version. The document and the archive live only inside
    // this call, while the object read passes to the caller, who owns it.
    auto load = [](const QByteArray &b, uint32_t version) {
        ArchiveDocument d;
        d.fileVersion = version;
        ArchiveOverBytes in(b);
        in.ar->m_pDocument = &d;
        return std::unique_ptr<CObject>(in.ar->ReadObject());
    };
    auto obj = load(bytes, 0xF00);
    // The archive returns a plain CObject, so the cast also proves that the stored class was
    // recreated. q merely points into obj and must not outlive it.
    auto *q = dynamic_cast<CLbNumberingParts *>(obj.get());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->m_strFormat, "0###");
    EXPECT_EQ(q->m_nSpacing, -3);
    EXPECT_EQ(q->m_font.FaceName(), "Face");
    EXPECT_EQ(q->m_barcode.m_nType, 3);
    EXPECT_EQ(q->m_barcode.m_nSpecial[1], 77);
    EXPECT_EQ(q->m_barcode.m_bBearer, 1);
    EXPECT_EQ(q->m_nBoxWidth, 300);

    // Counts that no page writes are refused.
    CLbNumberingParts bad(p);
    // Only the count differs from the good part. Storing accepts the 99 as it is; the exception
    // has to come from loading.
    bad.m_barcode.m_nSpecialCount = 99;
    const QByteArray badBytes = storeToBytes([&](Archive &ar) { ar.WriteObject(&bad); });
    EXPECT_THROW(load(badBytes, 0xF00), ArchiveException);
}

} // namespace
