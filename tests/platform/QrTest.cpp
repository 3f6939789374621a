#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/qrcode/QrEncode.h"
#include "platform/qrcode/QrMaker.h"
#include "support/Zbar.h"
#include "support/Sjis.h"

#include <gtest/gtest.h>

namespace {

// Draws the maker's symbol over a 30 mm square at 600 dpi.
QImage DrawAt600(QrMaker &maker, int *result = nullptr)
{
    RasterDc dc(900, 900, 600, 600);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(600, 600);
    const int r = maker.Draw(dc, QRectF(40, 40, 300, 300));
    if (result)
        *result = r;
    dc.End();
    return dc.Image();
}

} // namespace

TEST(QrEncode, ModuleCountsFollowTheVersion)
{
    qr::Symbol s;
    for (int v = 1; v <= 40; ++v) {
        ASSERT_EQ(qr::Encode("1", false, qr::kModel2, 1, v, s), qr::kOk) << v;
        EXPECT_EQ(s.version, v);
        EXPECT_EQ(s.width, 4 * v + 17);
        EXPECT_EQ(qr::ModuleCount(qr::kModel2, v), 4 * v + 17);
    }
    for (int v = 1; v <= 4; ++v) {
        ASSERT_EQ(qr::Encode("12", false, qr::kMicro, 0, v, s), qr::kOk) << v;
        EXPECT_EQ(s.width, 2 * v + 9);
    }
    // Data larger than the version asks for raises the version.
    ASSERT_EQ(qr::Encode(std::string(100, 'a'), false, qr::kModel2, 1, 1, s), qr::kOk);
    EXPECT_GT(s.version, 1);
    ASSERT_EQ(qr::Encode("123456789012", false, qr::kMicro, 0, 1, s), qr::kOk);
    EXPECT_GT(s.version, 1);
}

TEST(QrEncode, KanjiTakesTwoBytesPerCharacterInKanjiMode)
{
    // Ten kanji are 20 bytes: too many for version 1-L in byte mode (17),
    // a fit in kanji mode (13 bits each).
    qr::Symbol s;
    const std::string kanji = Sjis("漢字漢字漢字漢字漢字");
    ASSERT_EQ(kanji.size(), 20u);
    ASSERT_EQ(qr::Encode(kanji, false, qr::kModel2, 0, 1, s), qr::kOk);
    EXPECT_EQ(s.version, 1);
    ASSERT_EQ(qr::Encode(kanji, true, qr::kModel2, 0, 1, s), qr::kOk);
    EXPECT_EQ(s.version, 2);
}

TEST(QrEncode, RefusesWhatCannotBeMade)
{
    qr::Symbol s;
    EXPECT_EQ(qr::Encode("A", false, qr::kModel1, 1, 1, s), qr::kBadModel);
    EXPECT_EQ(qr::Encode("A", false, 7, 1, 1, s), qr::kBadModel);
    EXPECT_EQ(qr::Encode("A", false, qr::kModel2, 1, 41, s), qr::kBadVersion);
    EXPECT_EQ(qr::Encode("A", false, qr::kMicro, 1, 5, s), qr::kBadVersion);
    EXPECT_EQ(qr::Encode("A", false, qr::kModel2, 4, 1, s), qr::kBadParameter);
    EXPECT_EQ(qr::Encode("", false, qr::kModel2, 1, 1, s), qr::kBadParameter);
    EXPECT_EQ(qr::Encode("1", false, qr::kMicro, 3, 4, s), qr::kBadParameter);
    EXPECT_EQ(qr::Encode("1", false, qr::kMicro, 2, 3, s), qr::kBadParameter);
    EXPECT_EQ(qr::Encode(std::string(3000, 'x'), false, qr::kModel2, 3, 1, s), qr::kTooLong);
    EXPECT_EQ(qr::Encode(std::string(40, '1'), false, qr::kMicro, 0, 1, s), qr::kTooLong);
    // A zero byte inside the data goes in byte mode instead of ending it.
    ASSERT_EQ(qr::Encode(std::string("a\0b", 3), false, qr::kModel2, 1, 1, s), qr::kOk);
}

TEST(QrMaker, ZbarReadsEveryLevelKanjiAndTurn)
{
    struct Case {
        std::string data;
        int level, version, quiet, turns;
        std::string expected;
    } cases[] = {
        {"https://example.jp/", 0, 1, 4, 0, "QR-Code:https://example.jp/"},
        {"MECARD:N:Yamada;;", 1, 6, 4, 1, "QR-Code:MECARD:N:Yamada;;"},
        {Sjis("東京都千代田区"), 2, 3, 3, 2, "QR-Code:東京都千代田区"},
        {std::string(1500, '7'), 1, 20, 4, 0, "QR-Code:" + std::string(1500, '7')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.substr(0, 40));
        QrMaker m;
        m.SetModel(2);
        m.SetLevel(c.level);
        m.SetVersion(c.version);
        m.SetQuietZone(c.quiet);
        m.SetRotation(c.turns);
        m.SetText(c.data);
        int r = 0;
        const QImage img = DrawAt600(m, &r);
        ASSERT_EQ(r, 1);
        EXPECT_EQ(ZbarDecode(img), std::vector<std::string>{c.expected});
    }
}

TEST(QrMaker, HalfWidthKanaStayShiftJis)
{
    // Half-width katakana are Shift-JIS characters: byte mode with the
    // kanji beside them in kanji mode, read back as written.
    QrMaker m;
    m.SetLevel(3);
    m.SetVersion(10);
    m.SetQuietZone(4);
    m.SetRotation(3);
    m.SetText(Sjis("ﾊﾝｶｸｶﾅ と 漢字"));
    EXPECT_EQ(ZbarDecode(DrawAt600(m)), std::vector<std::string>{"QR-Code:ﾊﾝｶｸｶﾅ と 漢字"});
}

TEST(QrMaker, CharactersOutsideJis0208ComeBackExactly)
{
    // Vendor characters of code page 932 (NEC row 13, the IBM extensions)
    // and the text around them read back as written.
    const char *texts[] = {"髙橋", "山﨑 様", "①②③", "㈱サンプル 東京都千代田区", "ﾊﾝｶｸ ① 漢字 ABC 123"};
    int level = 0;
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        QrMaker m;
        m.SetLevel(level++ % 4);
        m.SetVersion(1);
        m.SetQuietZone(4);
        m.SetText(Sjis(t));
        int r = 0;
        const QImage img = DrawAt600(m, &r);
        ASSERT_EQ(r, 1);
        EXPECT_EQ(ZbarDecode(img), std::vector<std::string>{std::string("QR-Code:") + t});
    }
    // More than version 1 holds: the version grows as for any text.
    QrMaker m;
    m.SetText(Sjis("髙") + std::string(60, 'x'));
    EXPECT_EQ(m.Generate(), 0);
    EXPECT_GT(m.Version(), 1);
}

TEST(QrMaker, FailureDrawsNothingAndKeepsTheCode)
{
    QrMaker m;
    m.SetModel(1); // model 1
    m.SetText("A");
    int r = -1;
    const QImage img = DrawAt600(m, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(m.ResultCode(), qr::kBadModel);
    EXPECT_EQ(img.pixel(450, 450) & 0xFFFFFF, 0xFFFFFFu);
    // A trial at too small a version reports the version it needed.
    m.SetModel(2);
    m.SetVersion(1);
    m.SetText(std::string(200, 'a'));
    EXPECT_EQ(m.Generate(), 0);
    EXPECT_GT(m.Version(), 1);
}
