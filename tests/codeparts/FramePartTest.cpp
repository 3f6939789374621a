// Merge frames: the archive form at every stored schema, values taken from the
// host's current record, the render cache keyed on the value, pictures named
// by records, the plain text layout and the value formats.
#include "CodePartsTestSupport.h"
#include "FrameTestHost.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/RecordPicture.h"
#include "parts/PartsTestSupport.h"
#include "platform/Archive.h"
#include "platform/barcode/BarcodeEncode.h"
#include "support/Zbar.h"
#include "support/Zint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QByteArray Store(CLbFrameParts &f)
{
    return StoreBytes([&](Archive &ar) { ar.WriteObject(&f); });
}

std::unique_ptr<CLbFrameParts> Load(const QByteArray &bytes, uint32_t fileVersion = 0xF00)
{
    ArchiveDocument doc;
    doc.fileVersion = fileVersion;
    std::unique_ptr<CObject> obj;
    LoadBytes(
        bytes, [&](Archive &ar) { obj.reset(ar.ReadObject(RUNTIME_CLASS(CLbFrameParts))); }, &doc);
    return std::unique_ptr<CLbFrameParts>(dynamic_cast<CLbFrameParts *>(obj.release()));
}

// Bounding box of the dark pixels of a raster, in device pixels; empty when none.
QRect DarkBounds(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                r |= QRect(x, y, 1, 1);
    return r;
}

int Px(double units)
{
    return int(units * kTestDpi / 254);
}

} // namespace

// --- archive ------------------------------------------------------------------

TEST(FramePart, StoredFrameReadsBackAsItWas)
{
    auto f = Frame(3, {100, 100, 600, 300});
    f->m_nDataMode = 1;
    f->m_strValue = Sjis("東京都千代田区");
    f->m_style.SetVertical(1);
    f->m_style.SetAlignment(3);
    LOGFONT western = f->m_style.WesternFont();
    western.setFaceName("Arial");
    western.lfWeight = FW_BOLD;
    f->m_style.SetWesternFont(western);
    f->m_style.SetTextColour(0x123456);
    f->m_dMaxFontSize = 220;
    f->m_bHalfToFull = 1;
    f->m_nNumberFormat = CLbFrameParts::kFormatCurrency;
    f->m_bKanjiNumbers1 = f->m_bKanjiNumbers2 = 1;
    f->m_bConvertHyphen = 1;
    f->m_strHyphenText = "-";
    f->m_nPostcodeBoxes = {61, 71, 16, 62, 69, 86};
    f->m_crBoxColour = 0x0000FF;
    f->m_nPositionOption = 7;
    f->m_imageEffect.SetBorderOn(1);
    f->m_barcode.m_nType = barcode::kCode128;
    f->m_barcode.m_strData = "ABC";
    f->m_barcode.m_nSpecialCount = 2;
    f->m_barcode.m_nSpecial[1] = 105;
    f->m_barcode.m_bBearer = 1;

    const QByteArray bytes = Store(*f);
    auto back = Load(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nColumn, 3);
    EXPECT_EQ(back->m_nDataMode, 1);
    EXPECT_EQ(back->m_strValue, f->m_strValue);
    EXPECT_EQ(back->m_style, f->m_style);
    EXPECT_EQ(back->m_dMaxFontSize, 220);
    EXPECT_EQ(back->m_nNumberFormat, CLbFrameParts::kFormatCurrency);
    EXPECT_EQ(back->m_strHyphenText, "-");
    EXPECT_EQ(back->m_nPostcodeBoxes, f->m_nPostcodeBoxes);
    EXPECT_EQ(back->m_crBoxColour, 0x0000FFu);
    EXPECT_EQ(back->m_nPositionOption, 7);
    EXPECT_EQ(back->m_imageEffect, f->m_imageEffect);
    EXPECT_EQ(back->m_barcode.m_nSpecial[1], 105);
    EXPECT_EQ(back->m_barcode.m_bBearer, 1);
    // Stored again, the bytes are the same.
    EXPECT_EQ(Store(*back), bytes);
}

namespace {

// The body of a frame's archive form after the rectangle part, in the
// layout of older schemas.
struct OldFrame {
    uint16_t schema;
    bool oldStyle;      // schema < 5: 80-byte style
    size_t effectBytes; // 0, 112 or 176
};

QByteArray OldFrameBytes(const OldFrame &o, int32_t kind = 0, const std::string &value = "")
{
    Bytes b;
    b.newClass("CLbFrameParts", o.schema);
    b.u32(2).f64(0).f64(0).f64(400).f64(200).u32(0); // points, lock
    if (o.schema >= 2)
        b.u32(0); // not printed
    if (o.schema >= 6)
        b.u16(0).u32(0).u32(0); // flags, block effect
    b.f64(0).u16(0);            // angle, flips
    if (o.schema >= 2)
        b.u32(1); // data mode
    b.u32(uint32_t(kind)).u32(2);
    b.data.append(char(value.size()));
    b.data.append(value.data(), qsizetype(value.size()));
    b.u16(0).f64(0).f64(254);
    for (int i = 0; i < 8; ++i)
        b.f64(0);
    b.f64(100).f64(120).f64(10);
    if (o.oldStyle) {
        QByteArray style(80, '\0');
        style[0] = char(90);                   // width 90 %
        std::memcpy(style.data() + 16 + 28, "Arial", 5); // face of the one font
        style[76] = char(0x33);                // colour
        b.data.append(style);
    } else {
        b.data.append(QByteArray(140, '\0'));
    }
    b.f64(0).u32(0);
    for (int i = 0; i < 4; ++i)
        b.f64(0);
    if (o.schema >= 1)
        b.u32(1); // half to full
    if (o.schema >= 2) {
        b.u32(4).u32(1).u32(1).u32(0).u32(1);
        b.data.append(char(1)).append('-');
        for (int v : {50, 60, 10, 50, 58, 70})
            b.u32(uint32_t(v));
        b.u32(0xFF).u32(3);
    }
    if (o.effectBytes) {
        QByteArray effect(qsizetype(o.effectBytes), '\0');
        effect[0] = 1;          // border on
        effect[84] = char(0x77); // never taken
        b.data.append(effect);
    }
    b.u32(0).u32(0).u32(1); // barcode box, type JAN-13
    for (int i = 0; i < 3; ++i)
        b.data.append(char(0));
    b.u32(1).u32(1).u32(1);
    b.data.append(char(0));
    b.u32(100).u32(0).u32(0).u32(0); // font size, not fit, bearer, cursor
    b.data.append(QByteArray(32, '\0'));
    return b.data;
}

} // namespace

TEST(FramePart, OlderSchemasLoadWithTheirDefaults)
{
    {
        auto f = Load(OldFrameBytes({1, true, 0}));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->m_nDataMode, 0);
        EXPECT_EQ(f->m_bHalfToFull, 1);
        EXPECT_EQ(f->m_strHyphenText, Sjis("の"));
        EXPECT_EQ(f->m_nPostcodeBoxes, CLbFrameParts::kDefaultPostcodeBoxes);
        EXPECT_EQ(f->m_crBoxColour, CLbFrameParts::kDefaultBoxColour);
        EXPECT_EQ(f->m_imageEffect.BorderOn(), 0);
    }
    {
        // One font of the old style serves both classes of characters.
        auto f = Load(OldFrameBytes({4, true, 0}));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->m_nDataMode, 1);
        EXPECT_EQ(f->m_style.CharWidth(), 90);
        EXPECT_EQ(f->m_style.JapaneseFont().faceName(), "Arial");
        EXPECT_EQ(f->m_style.WesternFont().faceName(), "Arial");
        EXPECT_EQ(f->m_style.TextColour(), 0x33u);
        EXPECT_EQ(f->m_strHyphenText, "-");
        EXPECT_EQ(f->m_nPostcodeBoxes[0], 50);
        EXPECT_EQ(f->m_nPositionOption, 3);
    }
    for (uint16_t schema : {7, 8}) {
        auto f = Load(OldFrameBytes({schema, false, schema == 7 ? 112u : 176u}));
        ASSERT_TRUE(f) << schema;
        EXPECT_EQ(f->m_imageEffect.BorderOn(), 1) << schema;
        EXPECT_EQ(f->m_imageEffect.data()[84], 0) << schema;
    }
}

TEST(FramePart, ImageFrameWithoutPictureIsStoredAsKindElevenAndReadsBackAsImage)
{
    auto f = Frame(0, {0, 0, 400, 300});
    f->m_nKind = CLbFrameParts::kImage;
    f->m_strValue = "missing.png";
    QByteArray bytes = Store(*f);
    auto back = Load(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nKind, CLbFrameParts::kImage);
    EXPECT_FALSE(back->HasScreenImage());
    EXPECT_TRUE(back->m_strValue.empty()); // the file is gone

    // A barcode box cut short is an end-of-file error.
    QByteArray whole = OldFrameBytes({10, false, IMAGEEFFECT::kSize});
    EXPECT_TRUE(Load(whole));
    whole.chop(72);
    EXPECT_THROW(Load(whole), ArchiveException);
}

// --- values from the host ---------------------------------------------------------

TEST(FramePart, ValuesFollowTheRecordAndAMissingColumnShowsNothing)
{
    FrameTestHost host;
    auto f = Frame(4, {0, 0, 800, 200});
    auto dc = Sheet(900, 300);
    f->DrawDirect(dc.get(), &host);
    EXPECT_EQ(f->m_strValue, host.Cell(0, 4));
    host.record = 1;
    f->DrawDirect(dc.get(), &host);
    EXPECT_EQ(f->m_strValue, host.Cell(1, 4));

    // The column was removed: the host answers nothing, the frame draws nothing.
    host.columns = 4;
    auto blank = Sheet(900, 300);
    f->DrawDirect(blank.get(), &host);
    EXPECT_TRUE(f->m_strValue.empty());
    EXPECT_EQ(f->m_nKind, CLbFrameParts::kText);
    EXPECT_EQ(DarkPixels(blank->Image()), 0);

    // Symbol cells are cut before their checks.
    host.columns = 64;
    host.types[4] = 5; // CODE128
    host.data[1][4] = std::string(40, 'A');
    f->DrawDirect(dc.get(), &host);
    EXPECT_EQ(f->m_strValue.size(), 32u);
    host.types[4] = 10;
    f->DrawDirect(dc.get(), &host);
    EXPECT_EQ(f->m_strValue.size(), 20u);
}

TEST(FramePart, PostcodeFrameTakesTheBoxSizeInAddressDataOnly)
{
    FrameTestHost host;
    host.mode = 0;
    auto f = Frame(0, {0, 0, 300, 100});
    auto dc = Sheet(600, 200);
    f->DrawDirect(dc.get(), &host);
    EXPECT_DOUBLE_EQ(f->PointArray()[1].x, 300);

    auto g = Frame(0, {0, 0, 300, 100});
    host.mode = 1;
    g->DrawDirect(dc.get(), &host);
    EXPECT_DOUBLE_EQ(g->PointArray()[1].x, 489);
    EXPECT_DOUBLE_EQ(g->PointArray()[1].y, 95);
}

TEST(FramePart, CachedRenderingNeverShowsAnotherRecordsValue)
{
    FrameTestHost host;
    host.mode = 0;
    auto f = Frame(4, {0, 0, 800, 200});
    BLOCKEFFECT effect;
    effect.nTransparency = 30;
    f->SetBlockEffect(effect);
    auto first = Sheet(900, 300, true);
    f->Draw(first.get(), &host);
    ASSERT_TRUE(f->GetCachedImage());
    host.record = 1;
    auto second = Sheet(900, 300, true);
    f->Draw(second.get(), &host);
    // A fresh frame drawing the second record gives the same picture.
    auto fresh = Frame(4, {0, 0, 800, 200});
    fresh->SetBlockEffect(effect);
    auto expected = Sheet(900, 300, true);
    fresh->Draw(expected.get(), &host);
    EXPECT_NE(first->Image(), second->Image());
    EXPECT_EQ(second->Image(), expected->Image());
}

TEST(FramePart, UpdateFromRecordSetsTheNaturalSize)
{
    FrameTestHost host;
    host.mode = 0;
    auto f = Frame(4, {0, 0, 10, 10});
    f->UpdateFromRecord(nullptr, &host);
    // The longest cell of the column over all records, half a width unit a byte.
    int longest = 0;
    for (int r = 0; r < int(host.data.size()); ++r)
        longest = std::max(longest, int(host.Cell(r, 4).size()));
    EXPECT_DOUBLE_EQ(f->m_rcNatural.Width(), longest * 100.0 * 0.5);
    EXPECT_DOUBLE_EQ(f->m_rcNatural.Height(), 140.0 * 254 / 720);
    f->FitToContent(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(f->PointArray()[1].x, longest * 50.0);

    // A barcode column: the symbol width plus its 3.33rd part.
    host.types[6] = 3;
    host.data[0][6] = "4901234567894";
    auto b = Frame(6, {0, 0, 10, 10});
    b->UpdateFromRecord(nullptr, &host);
    const IntSize symbol = b->m_barcode.CalcSymbolSize(nullptr);
    EXPECT_DOUBLE_EQ(b->m_rcNatural.Width(), symbol.cx + int(symbol.cx / 3.33));
    EXPECT_DOUBLE_EQ(b->m_rcNatural.Height(), symbol.cy);
}

// --- barcodes -----------------------------------------------------------------------

// A frame of each barcode kind, new or read from a file with empty barcode
// settings, draws the symbol of its cell (never the cell as text). A cell
// typed with the input method on holds the code in full width, its hyphens
// as the long-vowel mark or the full-width minus: it draws the symbol of the
// code it stands for, also past the 32 bytes a code takes, and the cell
// keeps what was typed.
TEST(FramePart, EveryBarcodeKindDrawsItsSymbol)
{
    struct Case {
        int kind;
        const char *cell;
        const char *decoded;
    } cases[] = {
        {2, "4901234", "EAN-8:49012347"},
        {3, "490123456789", "EAN-13:4901234567894"},
        {4, "VESK-39", "CODE-39:VESK-39C"},
        {5, "Vesk 128", "CODE-128:Vesk 128"},
        {6, "03600029145", "EAN-13:0036000291452"},
        {7, "042100", "UPC-E:00421001"},
        {8, "A123456B", "Codabar:A123456B"},
        {9, "1234567", "I2/5:12345670"},
        {2, "４９０１２３４", "EAN-8:49012347"},
        {3, "４９０１２３４５６７８９", "EAN-13:4901234567894"},
        {3, "　４９０１２３４５６７８９４　", "EAN-13:4901234567894"},
        {4, "ＶＥＳＫー３９", "CODE-39:VESK-39C"},
        {5, "Ｖｅｓｋ　１２８", "CODE-128:Vesk 128"},
        {5, "ｖｅｓｋ－ｌａｂｅｌ－２０２６－１２", "CODE-128:vesk-label-2026-12"},
        {6, "０３６０００２９１４５", "EAN-13:0036000291452"},
        {7, "０４２１００", "UPC-E:00421001"},
        {8, "Ａ１２３４５６Ｂ", "Codabar:A123456B"},
        {9, "１２３４５６７", "I2/5:12345670"},
    };
    for (const Case &c : cases) {
        for (bool stored : {false, true}) {
            SCOPED_TRACE(std::string(c.cell) + (stored ? " stored" : " new"));
            FrameTestHost host;
            host.m_bNoFrames = 1;
            host.types[6] = c.kind;
            host.data[0][6] = Sjis(c.cell);
            auto f = Frame(6, {0, 0, 500, 250});
            if (stored) {
                // Saved while showing the cell, before any barcode setting.
                f->m_nKind = c.kind;
                f->m_strValue = Sjis(c.cell);
                f = Load(Store(*f));
                ASSERT_TRUE(f);
            }
            auto dc = Sheet(600, 350);
            f->DrawDirect(dc.get(), &host);
            dc->End();
            EXPECT_EQ(ZbarDecode(dc->Image(), {"-Supce.enable=1"}), std::vector<std::string>{c.decoded});
            EXPECT_EQ(f->m_strValue, Sjis(c.cell));
        }
    }
}

// A customer barcode frame draws the bars wherever they fit, inside the
// frame, its blank 2 mm margins reaching past a frame too low for them (the
// bars are 2.9 to 4.1 mm tall, the whole symbol 6.8 to 8 mm). Where not even
// the bars fit the cell prints as text, and the layout crosses the frame
// out, as any code that cannot be drawn.
TEST(FramePart, CustomerBarcodeFramesDrawTheBarsWhereverTheyFit)
{
    const std::string data = "2630023-3-3-5";
    const barcode::CustomerBars zint = ZintCustomer(data);
    const std::vector<int> expected(zint.begin(), zint.end());
    struct Case {
        double w, h; // the frame, layout units
        bool bars;
    } cases[] = {
        {900, 100, true}, // the whole symbol
        {900, 50, true},  // the bars at 10 pt, not the margins
        {700, 32, true},  // the bars at 8 pt only
        {900, 25, false}, // lower than the bars at 8 pt
        {600, 80, false}, // narrower than them
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + " x " + std::to_string(int(c.h)));
        FrameTestHost host;
        host.m_nBlockFrameView = 0; // no editing outline over the bars
        host.types[6] = CLbFrameParts::kCustomerBarcode;
        host.data[0][6] = data;
        auto f = Frame(6, {100, 100, 100 + c.w, 100 + c.h});
        const QRect frame(QPoint(Px(100), Px(100)), QPoint(Px(100 + c.w), Px(100 + c.h)));
        int dark[2] = {};
        for (bool printing : {true, false}) {
            SCOPED_TRACE(printing ? "printed" : "on screen");
            auto dc = Sheet(1200, 400, printing);
            f->DrawDirect(dc.get(), &host);
            dc->End();
            const QImage image = dc->Image();
            dark[printing] = DarkPixels(image);
            if (c.bars) {
                EXPECT_EQ(CustomerBarsInImage(image, frame.adjusted(-2, -2, 2, 2)), expected);
                EXPECT_TRUE(frame.adjusted(-2, -2, 2, 2).contains(DarkBounds(image)));
            } else {
                EXPECT_TRUE(CustomerBarsInImage(image, image.rect()).empty());
            }
        }
        if (c.bars) {
            EXPECT_EQ(dark[0], dark[1]);
        } else {
            EXPECT_GT(dark[1], 0); // the cell as text
            // On screen the frame crossed out over the text: its outline
            // and diagonals, more than its width twice over.
            EXPECT_GT(dark[0], dark[1] + 2 * frame.width());
        }
    }
}

// The customer barcode of a postcode and address number typed in full
// width (24 bytes in the cell, past the 20 a code takes) has zint's bars for
// the code it stands for, and draws as the same code typed in ASCII does.
TEST(FramePart, FullWidthCustomerCodeCellsDrawTheCodeTheyStandFor)
{
    auto draw = [](const std::string &cell, std::string &data) {
        FrameTestHost host;
        host.m_bNoFrames = 1;
        host.types[6] = 10;
        host.data[0][6] = cell;
        auto f = Frame(6, {0, 0, 1000, 120});
        auto dc = Sheet(1100, 200);
        f->DrawDirect(dc.get(), &host);
        dc->End();
        data = f->m_customerBarcode.m_strData;
        return dc->Image();
    };
    std::string typed, ascii;
    const QImage wide = draw(Sjis("１０００００１１ー２ー３"), typed);
    EXPECT_EQ(wide, draw("10000011-2-3", ascii));
    EXPECT_EQ(typed, "10000011-2-3");
    barcode::CustomerBars bars{};
    ASSERT_EQ(barcode::EncodeCustomer(typed, bars), barcode::kOk);
    EXPECT_EQ(bars, ZintCustomer("10000011-2-3"));
}

// --- pictures named by records ---------------------------------------------------

TEST(FramePart, RecordPathsAreFoundTheWindowsWay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("Photos/Sub");
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath("Photos/Sub/Face.PNG")));
    const std::string base = dir.path().toStdString();
    const QString expected = dir.filePath("Photos/Sub/Face.PNG");
    struct Case {
        const char *path;
        bool found;
    } cases[] = {
        {"Photos\\Sub\\Face.PNG", true},  {"photos\\sub\\face.png", true}, {"C:\\Photos\\Sub\\face.png", true},
        {"D:\\elsewhere\\FACE.png", false}, {"Photos/Sub/Face.PNG", true},  {"Photos\\Sub", false},
        {"Photos\\Sub\\Other.png", false}, {"", false},
    };
    // A picture beside the document is found by its name from anywhere.
    ASSERT_TRUE(img.save(dir.filePath("Top.png")));
    EXPECT_EQ(QFileInfo(ResolveRecordPath("E:\\old\\place\\TOP.PNG", base)).fileName(), "Top.png");
    for (const Case &c : cases) {
        const QString got = ResolveRecordPath(c.path, base);
        EXPECT_EQ(!got.isEmpty(), c.found) << c.path;
        if (c.found) {
            EXPECT_EQ(QFileInfo(got).canonicalFilePath(), QFileInfo(expected).canonicalFilePath()) << c.path;
        }
    }
    // A FIFO is never opened (it would block).
    const QByteArray fifo = QFile::encodeName(dir.filePath("pipe.png"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_TRUE(ResolveRecordPath("pipe.png", base).isEmpty());
}

TEST(FramePart, PicturesAreReadOncePerFileVersion)
{
    QTemporaryDir dir;
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::black);
    ASSERT_TRUE(img.save(dir.filePath("a.png")));
    ClearRecordPictures();
    FrameTestHost host;
    host.folder = dir.path().toStdString();
    host.types[7] = 1;
    host.data[0][7] = "A.PNG";
    auto f = Frame(7, {0, 0, 400, 200});
    const int before = RecordPictureReads();
    for (int label = 0; label < 5; ++label) {
        auto dc = Sheet(500, 300, true);
        f->DrawDirect(dc.get(), &host);
        EXPECT_GT(DarkPixels(dc->Image()), 1000);
    }
    auto screen = Sheet(500, 300);
    f->DrawDirect(screen.get(), &host);
    EXPECT_TRUE(f->HasScreenImage());
    EXPECT_EQ(RecordPictureReads() - before, 1);

    // A changed file is read again.
    img = QImage(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(dir.filePath("a.png")));
    struct timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.filePath("a.png")).constData(), times, 0), 0);
    auto dc = Sheet(500, 300, true);
    f->DrawDirect(dc.get(), &host);
    EXPECT_EQ(RecordPictureReads() - before, 2);
    EXPECT_EQ(DarkPixels(dc->Image()), 0);

    // A copy has its own picture, loaded again; a missing file leaves none.
    std::unique_ptr<CLbParts> copy(f->Clone());
    EXPECT_TRUE(static_cast<CLbFrameParts *>(copy.get())->HasScreenImage() ||
                static_cast<CLbFrameParts *>(copy.get())->m_strValue.empty());
}

// --- plain text ----------------------------------------------------------------

TEST(FramePart, PlainTextShrinksToTheFrame)
{
    FrameTestHost host;
    host.mode = 0;
    auto dc = Sheet(1200, 400);
    // Two lines in a tall frame: the height is min(D, H) / (2 + 0.1).
    host.data[0][5] = "AB\r\nCD";
    auto f = Frame(5, {0, 0, 1000, 300});
    std::vector<std::string> lines;
    f->FetchValue(dc.get(), &host);
    f->m_rcFrame = CRectD(0, 0, 1000, 300);
    ASSERT_EQ(f->BuildLines(dc.get(), 1, lines), 2);
    const double D = 140.0 * 254 / 720;
    EXPECT_NEAR(f->LayoutFor(false).fontHeight, D / 2.1, 1e-9);
    EXPECT_EQ(f->LayoutFor(false).charWidth, 100);

    // A long line narrows its characters to 30 % before the spacing goes
    // below zero.
    host.data[0][5] = std::string(150, 'W');
    f->FetchValue(dc.get(), &host);
    f->BuildLines(dc.get(), 1, lines);
    EXPECT_EQ(f->LayoutFor(false).charWidth, 30);
    EXPECT_LT(f->LayoutFor(false).charSpacing, 0);
    EXPECT_GE(f->LayoutFor(false).charSpacing, -50);
    host.data[0][5] = std::string(20, 'W');
    f->FetchValue(dc.get(), &host);
    f->BuildLines(dc.get(), 1, lines);
    EXPECT_GT(f->LayoutFor(false).charWidth, 30);
    EXPECT_EQ(f->LayoutFor(false).charSpacing, 10);
}

TEST(FramePart, MirroredTextOfManyLinesStaysInsideTheFrame)
{
    FrameTestHost host;
    host.mode = 0;
    host.data[0][5] = "ABC\r\nDEF\r\nGHI";
    const CRectD r(100, 100, 700, 500);
    for (uint16_t flips : {0, 1, 2}) {
        for (int vertical : {0, 1}) {
            auto f = Frame(5, r);
            f->SetFlipFlags(flips);
            f->m_style.SetVertical(uint16_t(vertical));
            auto dc = Sheet(800, 600, true);
            f->DrawDirect(dc.get(), &host);
            const QRect dark = DarkBounds(dc->Image());
            ASSERT_FALSE(dark.isEmpty()) << flips << vertical;
            EXPECT_GE(dark.left(), Px(r.left) - 2) << flips << vertical;
            EXPECT_GE(dark.top(), Px(r.top) - 2) << flips << vertical;
            EXPECT_LE(dark.right(), Px(r.right) + 2) << flips << vertical;
            EXPECT_LE(dark.bottom(), Px(r.bottom) + 2) << flips << vertical;
        }
    }
    // One line with the horizontal flip shows its last character at the left.
    host.data[0][5] = "A      ";
    auto f = Frame(5, {0, 0, 600, 120});
    f->m_style.SetAlignment(0);
    auto plain = Sheet(700, 200, true), mirrored = Sheet(700, 200, true);
    f->DrawDirect(plain.get(), &host);
    f->SetFlipFlags(1);
    f->DrawDirect(mirrored.get(), &host);
    EXPECT_LT(DarkBounds(plain->Image()).center().x(), Px(300));
    EXPECT_GT(DarkBounds(mirrored->Image()).center().x(), Px(300));
}

// --- value formats ------------------------------------------------------------------

TEST(FramePart, ValueFormats)
{
    struct Case {
        int format;
        const char *in;
        const char *out; // UTF-8; "\\" stands for the byte 0x5C
    } cases[] = {
        {1, "12.5", "12.5%"},
        {1, "", ""},
        {1, "12a", "12a"},
        {4, "1234.5", "1,235"},
        {4, "999.9", "1,000"},
        {4, "1234567", "1,234,567"},
        {4, "123.4", "123"},
        {4, "99999999999999999999.5", "100,000,000,000,000,000,000"},
        {4, "", ""},
        {4, "-12", "-12"},
        {5, "1234", "\\1,234"},
        {5, "", ""},
        // The lines after the number stay.
        {4, "1234567\r\n(tax incl.)\r\nnet", "1,234,567\r\n(tax incl.)\r\nnet"},
        {5, "980.5\r\nJPY", "\\981\r\nJPY"},
        {3, "1989/1/7", "昭和64年1月7日"},
        {3, "1989/1/8", "平成1年1月8日"},
        {3, "2019/4/30", "平成31年4月30日"},
        {3, "2019/5/1", "令和1年5月1日"},
        {3, "05/4/1", "平成05年4月1日"},
        {3, "64/1/7", "昭和64年1月7日"},
        {3, "2024-1-1", "令和6年1月1日"},
        {3, "2079/1/1", "令和61年1月1日"},
        {3, "1899/3/3", "明治32年3月3日"},
        {3, "1850/3/3", "1850年3月3日"},
        {3, "96/4/1", "平成8年4月1日"},
        {3, "75/4/1", "昭和50年4月1日"},
        {2, "05/4/1", "1993年4月1日"},
        {2, "64/1/7", "1989年1月7日"},
        {2, "2024/01/02", "2024年01月02日"},
        {3, "1/2", "1/2"},
        {3, "2024/1/2/3", "2024/1/2/3"},
        {3, "2024//1", "2024//1"},
        {0, "1234", "1234"},
    };
    for (const Case &c : cases) {
        CLbFrameParts f;
        f.m_nNumberFormat = c.format;
        std::string expected = Sjis(c.out);
        for (char &ch : expected)
            if (ch == '\\')
                ch = '\x5C';
        EXPECT_EQ(f.ApplyNumberFormat(c.in), expected) << c.format << " " << c.in;
    }
}
