/*
 * Draws QR parts onto in-memory sheets and checks the pixels, mostly by decoding them with ZBar or
 * counting dark ones. The first tests cover the plain part: symbol size, automatic fitting,
 * rotation, symbols that cannot be made, and archiving. The later ones cover the frame part, which
 * fills an embedded QR part's record from host columns before drawing. Lengths are in tenths of a
 * millimetre while cell sizes are in millimetres. Sheets made with a third argument of true stand
 * for paper, the others for the screen, because failures look different on each.
 */
#include "CodePartsTestSupport.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "parts/PartsTestSupport.h"
#include "platform/Codepage.h"
#include "support/Zbar.h"

#include <gtest/gtest.h>

namespace {

using F = CQRCodeData::Field;

// The corner point is added first, and the size is then set from that same point. Rotation comes
// last and is skipped for zero.
void Frame(CLbRectParts &p, double x, double y, double w, double h, double angle = 0)
{
    p.AddPoint({x, y});
    p.SetSize(nullptr, w, h, {x, y});
    if (angle != 0)
        p.SetAngle(angle);
}

// This mode and kind encode the text as it stands, so a decoded symbol can be compared with the
// input directly, colons included.
CLbQRcodeParts TextQr(const std::string &text)
{
    CLbQRcodeParts p;
    p.m_data.m_nMode = CQRCodeData::kModeGeneral;
    p.m_data.m_nKind = CQRCodeData::kText;
    p.m_data.m_str[F::kTextBody] = text;
    return p;
}

} // namespace

TEST(QRcodePart, SymbolSizeFollowsVersionCellAndQuietZone)
{
    // An ordinary symbol has 4 x version + 17 modules a side, a Micro QR (model 2) 2 x version +
    // 9. The quiet zone counts on both sides, and only when switched on: version 6 has 41 modules,
    // or 47 with a zone of 3, and 47 x 0.38 mm = 17.86 mm, or 178.6 units.
    struct Case {
        int model, version;
        double cell;
        int quiet;
        bool quietOn;
        double side;
    } cases[] = {
        {1, 6, 0.38, 3, false, 155.8}, // 41 modules
        {1, 6, 0.38, 3, true, 178.6},  // 47
        {2, 2, 0.50, 2, false, 65.0},  // Micro QR: 13
        {1, 40, 0.20, 4, true, 370.0}, // 177 + 8
    };
    for (const Case &c : cases) {
        QRCODEPARAM s;
        s.m_nModel = c.model;
        s.m_nVersion = c.version;
        s.m_dCellSize = c.cell;
        s.m_nQuietZone = c.quiet;
        const auto z = CLbQRcodeParts::CalcQRSymbolSize(s, c.quietOn);
        EXPECT_NEAR(z.cx, c.side, 1e-9);
        EXPECT_EQ(z.cx, z.cy);
    }
}

TEST(QRcodePart, AutoAdjustPicksTheVersionAndTheCellThatFills)
{
    // The cell is the frame side divided by the modules, cut to hundredths and capped at 1.00 mm.
    // A frame of 300 gives 30 / 37 = 0.8108, so 0.81; one of 400 gives 40 / 21 = 1.90, so 1.00.
    struct Case {
        double frame;
        std::string text;
        int version;
        double cell;
    } cases[] = {
        {400, "Hello", 1, 1.00},                 // grows to the largest cell
        {150, "Hello", 1, 0.71},                 // 21 x 0.71 mm = 14.9 mm
        {300, std::string(100, 'a'), 5, 0.81},   // 37 modules
        {300, Sjis("漢字漢字漢字漢字漢字"), 1, 1.00}, // kanji mode keeps version 1
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame);
        CLbQRcodeParts p = TextQr(c.text);
        // The expected versions depend on this level. 100 bytes fit version 5 at the lowest
        // correction level (106 bytes) but would need version 6 at the next. Ten kanji take 142
        // bits in kanji mode and fit the 152 of version 1; as 20 plain bytes they would not.
        p.m_param.m_nLevel = 0;
        Frame(p, 10, 10, c.frame, c.frame);
        const QRCODEPARAM settings = p.m_param;
        auto dc = Sheet(int(c.frame) + 40, int(c.frame) + 40, true);
        EXPECT_EQ(p.DrawQRSymbol(c.text, dc.get(), nullptr), 1);
        EXPECT_EQ(ZbarDecode(dc->Image()).size(), 1u);
        // The symbol drawn: its modules times the fitted cell, dark edge to
        // dark edge (the quiet zone is white).
        const QImage img = dc->Image();
        // Both start values lie outside the image, so the first dark column replaces them. Finder
        // patterns at the upper corners make the outermost module columns dark, so the span found
        // is the full symbol width.
        int left = img.width(), right = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    left = std::min(left, x), right = std::max(right, x);
                    break;
                }
        // The span includes both end columns, hence the + 1. The tolerance below absorbs the
        // rounding of cells to pixels.
        const double mm = (right - left + 1) * 25.4 / kTestDpi;
        EXPECT_NEAR(mm, (4 * c.version + 17) * c.cell, 0.2);
        // The fit is the drawing's: the settings keep the size chosen.
        EXPECT_EQ(p.m_param.m_nVersion, settings.m_nVersion);
        EXPECT_EQ(p.m_param.m_dCellSize, settings.m_dCellSize);
    }
}

TEST(QRcodePart, DrawnSymbolsDecodeAtEveryAngle)
{
    // The part takes Shift-JIS bytes, while ZBar hands back UTF-8 behind a symbol type prefix, so
    // the expected string is written in UTF-8.
    const std::string text = Sjis("東京都千代田区丸の内一丁目 Tel:03");
    for (double angle : {0.0, 90.0, 180.0, 45.0, 300.0}) {
        SCOPED_TRACE(angle);
        CLbQRcodeParts p = TextQr(text);
        Frame(p, 100, 100, 300, 300, angle);
        auto dc = Sheet(600, 600, true);
        p.DrawDirect(dc.get(), nullptr);
        ASSERT_FALSE(p.LastDrawFailed());
        EXPECT_EQ(ZbarDecode(dc->Image()), std::vector<std::string>{"QR-Code:東京都千代田区丸の内一丁目 Tel:03"});
    }
}

TEST(QRcodePart, SymbolsThatCannotBeMadeShowOnScreenAndFailInPrint)
{
    // Each row fails for a different reason. In the last one the text fits, but version 6 at the
    // default 0.38 mm cell needs 155.8 units and the frame has 100; with auto-adjust off nothing
    // shrinks.
    struct Case {
        const char *what;
        std::string text;
        double frame;
        int model, autoAdjust, version;
    } cases[] = {
        {"tiny frame", "Hello", 20, 1, 1, 6},
        {"text past every version", std::string(8000, 'a'), 400, 1, 1, 6},
        {"model 1", "Hello", 400, 0, 1, 6},
        {"fixed version too small", std::string(200, 'a'), 400, 1, 0, 1},
        {"frame smaller than the fixed symbol", "Hello", 100, 1, 0, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CLbQRcodeParts p = TextQr(c.text);
        p.m_param.m_nModel = c.model;
        p.m_param.m_bAutoAdjust = c.autoAdjust;
        p.m_param.m_nVersion = c.version;
        Frame(p, 10, 10, c.frame, c.frame);
        auto screen = Sheet(450, 450);
        CLbEventDefine options;
        p.DrawDirect(screen.get(), &options);
        EXPECT_TRUE(p.LastDrawFailed());
        // On screen a failed symbol must leave a visible mark so the user notices it. On paper
        // nothing may be printed, and the failure flag is what tells the caller.
        EXPECT_GT(DarkPixels(screen->Image()), 0);
        auto paper = Sheet(450, 450, true);
        p.DrawDirect(paper.get(), &options);
        EXPECT_TRUE(SymbolDrawFailed(&p));
        EXPECT_EQ(DarkPixels(paper->Image()), 0);
    }
    // Cells shrink no further than 0.13 mm: 21 of them fit 2.8 mm, not 2 mm.
    for (int side : {28, 20}) {
        CLbQRcodeParts p = TextQr("Hello");
        Frame(p, 10, 10, side, side);
        auto dc = Sheet(50, 50);
        p.DrawDirect(dc.get(), nullptr);
        // The smallest version 1 symbol is 21 x 0.13 = 2.73 mm. The default cell size checked next
        // shows that shrinking does not write back into the settings.
        EXPECT_EQ(p.LastDrawFailed(), side == 20) << side;
        EXPECT_DOUBLE_EQ(p.m_param.m_dCellSize, 0.38);
    }
}

TEST(QRcodePart, ArchiveRoundTrip)
{
    CLbQRcodeParts p = TextQr(Sjis("テキスト"));
    p.m_param.m_nModel = 2;
    p.m_param.m_nVersion = 3;
    p.m_param.m_dCellSize = 0.52;
    Frame(p, 10, 20, 200, 200, 30);
    const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(&p); });
    std::unique_ptr<CObject> back;
    // ReadObject creates the object and the caller owns it, so it goes straight into the
    // unique_ptr. The cast then proves that the archive restored the right class.
    LoadBytes(bytes, [&](Archive &ar) { back.reset(ar.ReadObject()); });
    auto *q = dynamic_cast<CLbQRcodeParts *>(back.get());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->m_param, p.m_param);
    EXPECT_EQ(q->m_data, p.m_data);
    EXPECT_DOUBLE_EQ(q->GetAngle(), 30);
    EXPECT_TRUE(q->IsQRcodePart());
}

TEST(FrameQRcodePart, SlotsFeedTheRecordByKind)
{
    RecordHost host;
    host.cells = {{0, "Yamada"}, {1, "yamada"}, {2, "03"}, {3, "http://x.jp/"}, {4, "Title"}};
    // The meaning of a slot depends on the kind: for a bookmark slot 0 is the URL and slot 1 the
    // title, for mail slot 2 is the body. A column of -1 means none. Slots the kind does not use
    // have no effect, as the mail row shows with its trailing ones.
    struct Case {
        const char *what;
        int mode, kind;
        std::array<int32_t, 7> columns;
        std::string templateTitle;
        std::string expected;
    } cases[] = {
        {"address book", 0, 0, {0, 1, 2, -1, -1, -1, -1}, "", "MECARD:N:Yamada;SOUND:yamada;TEL:03;;"},
        {"mail", 1, 1, {3, -1, 0, 1, 1, 1, 1}, "", "MAILTO:http://x.jp/\r\nBODY:Yamada\r\n"},
        {"bookmark keeps its own title", 0, 2, {3, -1, -1, -1, -1, -1, -1}, "Mine",
         "MEBKM:TITLE:Mine;URL:http\\://x.jp/;;"},
        {"bookmark title from a column", 0, 2, {3, 4, -1, -1, -1, -1, -1}, "Mine",
         "MEBKM:TITLE:Title;URL:http\\://x.jp/;;"},
        {"bookmark, other format", 1, 2, {3, 4, -1, -1, -1, -1, -1}, "Mine", "http://x.jp/\r\n"},
        {"text from no column", 2, 3, {-1, 0, 0, 0, 0, 0, 0}, "", ""},
        {"column past the record", 2, 3, {64, -1, -1, -1, -1, -1, -1}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CLbFrameQRcodeParts p;
        p.m_qr.m_data.m_nMode = c.mode;
        p.m_qr.m_data.m_nKind = c.kind;
        p.m_qr.m_data.m_str[F::kTitle] = c.templateTitle;
        // Unlike a bookmark title, which survives when no column is set, the template's text body
        // must give way even to an empty value.
        p.m_qr.m_data.m_str[F::kTextBody] = "template text is replaced";
        p.m_nColumns = c.columns;
        // One host serves all rows, so its log is cleared to hold this row's requests. Column 64
        // is past the last valid one, 63, and must not be requested at all.
        host.asked.clear();
        EXPECT_EQ(BuildQRCodeText(p.MergedData(nullptr, &host)), c.expected);
        for (int column : host.asked)
            EXPECT_TRUE(column >= 0 && column < 64) << column;
    }
}

TEST(FrameQRcodePart, DrawsEachRecordAndMarksEmptyOnesOnScreenOnly)
{
    RecordHost host;
    host.cells[2] = Sjis("差し込み　データ");
    CLbFrameQRcodeParts p;
    p.m_qr.m_data.m_nMode = CQRCodeData::kModeGeneral;
    p.m_qr.m_data.m_nKind = CQRCodeData::kText;
    p.m_nColumns[0] = 2;
    Frame(p, 20, 20, 340, 340, 90);
    auto paper = Sheet(400, 400, true);
    p.DrawDirect(paper.get(), &host);
    EXPECT_FALSE(p.LastDrawFailed());
    EXPECT_EQ(ZbarDecode(paper->Image()), std::vector<std::string>{"QR-Code:差し込み　データ"});

    // A record without the column's value: a crossed box on screen only.
    host.cells.clear();
    auto screen = Sheet(400, 400);
    p.DrawDirect(screen.get(), &host);
    EXPECT_GT(DarkPixels(screen->Image()), 0);
    auto blank = Sheet(400, 400, true);
    p.DrawDirect(blank.get(), &host);
    EXPECT_EQ(DarkPixels(blank->Image()), 0);
    // An empty record is not an error: printing leaves the place blank and reports no failure,
    // unlike the overlong record below.
    EXPECT_FALSE(p.LastDrawFailed());

    // A record too long for any symbol: no crossed box of the embedded part,
    // and the failure is reported.
    host.cells[2] = std::string(8000, 'x');
    auto failed = Sheet(400, 400, true);
    p.DrawDirect(failed.get(), &host);
    EXPECT_TRUE(p.LastDrawFailed());
    EXPECT_EQ(DarkPixels(failed->Image()), 0);

    // Stored: the frame, the embedded part whole, then the seven columns.
    const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(&p); });
    std::unique_ptr<CObject> back;
    LoadBytes(bytes, [&](Archive &ar) { back.reset(ar.ReadObject()); });
    auto *q = dynamic_cast<CLbFrameQRcodeParts *>(back.get());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->m_nColumns, p.m_nColumns);
    EXPECT_EQ(q->m_qr.m_data, p.m_qr.m_data);
    // Seven int32 values make 28 bytes, little-endian: the 2 set above, then six slots still at
    // their default of -1, which is stored as FF bytes.
    EXPECT_EQ(bytes.right(28), QByteArray("\x02\0\0\0", 4) + QByteArray(24, '\xff'));
}

// Cells typed with the input method on: the phone number and the mail
// address in full width and the reading in hiragana go into the code as the
// QR page keeps them typed by hand (ASCII, half-width katakana); the name
// and the memo keep what was typed. The drawn symbol reads as that text.
TEST(FrameQRcodePart, FullWidthCellsGoInAsThePageKeepsThem)
{
    // A null decoded skips the drawing. The returned text is built separately from the merged
    // record, so the text and the drawn symbol can be checked against each other.
    auto text = [](std::map<int, std::string> cells, std::string *decoded) {
        RecordHost host;
        host.cells = std::move(cells);
        CLbFrameQRcodeParts p;
        p.m_qr.m_data.m_nMode = CQRCodeData::kModeDocomo;
        p.m_qr.m_data.m_nKind = CQRCodeData::kAddressBook;
        // For an address book the slots run name, reading, two phone numbers, two mail addresses,
        // memo. The second phone and second mail are left without a column.
        p.m_nColumns = {0, 1, 2, -1, 3, -1, 4};
        if (decoded) {
            Frame(p, 20, 20, 340, 340);
            auto paper = Sheet(400, 400, true);
            p.DrawDirect(paper.get(), &host);
            const std::vector<std::string> read = ZbarDecode(paper->Image());
            *decoded = read.empty() ? std::string() : read.front();
        }
        return BuildQRCodeText(p.MergedData(nullptr, &host));
    };
    std::string decoded;
    const std::string typed = text({{0, Sjis("ＹＡＭＡＤＡ　太郎")},
                                    {1, Sjis("やまだ　たろう")},
                                    {2, Sjis("０３ー１２３４ー５６７８")},
                                    {3, Sjis("ｔａｒｏ＠ｅｘａｍｐｌｅ．ｊｐ")},
                                    {4, Sjis("２階　受付")}},
                                   &decoded);
    // In the phone number the long-vowel mark becomes a hyphen. In the reading the full-width
    // space becomes a plain one and a voiced kana becomes two half-width characters, while the
    // name keeps its full-width space.
    const std::string kept = Sjis("MECARD:N:ＹＡＭＡＤＡ　太郎;SOUND:ﾔﾏﾀﾞ ﾀﾛｳ;TEL:03-1234-5678;"
                                  "EMAIL:taro@example.jp;NOTE:２階　受付;;");
    EXPECT_EQ(typed, kept);
    EXPECT_EQ(decoded, "QR-Code:" + codepage::toUtf8(kept));
}
