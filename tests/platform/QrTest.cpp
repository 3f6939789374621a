#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/qrcode/QrEncode.h"
#include "platform/qrcode/QrMaker.h"
#include "support/Zbar.h"

#include <gtest/gtest.h>

namespace {

std::string Sjis(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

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

TEST(QrMaker, HalfWidthKanaAndVendorCharactersKeepTheirBytes)
{
    // Half-width katakana and the circled digits of code page 932 go in
    // byte mode; zbar takes such bytes for Latin-1, so compare the bytes.
    QrMaker m;
    m.SetLevel(3);
    m.SetVersion(10);
    m.SetQuietZone(4);
    m.SetRotation(3);
    const std::string data = Sjis("ﾊﾝｶｸｶﾅ と 漢字 ①");
    m.SetText(data);
    const std::vector<std::string> got = ZbarDecode(DrawAt600(m));
    ASSERT_EQ(got.size(), 1u);
    const QString text = QString::fromUtf8(got[0]).mid(8);
    EXPECT_EQ(text.toLatin1().toStdString(), data);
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
