/*
 * Pins down the text that goes into a QR code and the settings around it, without drawing
 * anything. A record of mode, kind and field values is turned into text, which the tables compare
 * byte for byte with a literal. Record and settings are also archived one after the other and read
 * back in that order, with the stored layout checked. The remaining tests cover the hex list
 * parser, the size presets, the error texts and the result codes of trial runs.
 */
#include "CodePartsTestSupport.h"
#include "codeparts/QRCodeData.h"
#include "codeparts/QRmakerPro.h"
#include "platform/Archive.h"
#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

namespace {

using F = CQRCodeData::Field;

// Fields not listed keep what the default constructor gives them, so a table row names just what
// matters to it. If a field is listed twice, the later value wins.
CQRCodeData Record(int mode, int kind, std::initializer_list<std::pair<F, std::string>> fields)
{
    CQRCodeData d;
    d.m_nMode = mode;
    d.m_nKind = kind;
    for (const auto &[f, v] : fields)
        d.m_str[f] = v;
    return d;
}

} // namespace

// Mode 0 expects tagged text with backslash escapes, closed by an extra semicolon; the other modes
// expect CR LF lines without escapes, where a line break inside a value becomes one space so that
// it cannot start a new line. Escaping must treat the backslash first: done last, it would double
// the backslashes just added before ; and :.
TEST(QRCodeText, FormatsOfEveryKindAndMode)
{
    // Escaping has to step over whole double-byte characters. A bytewise pass would take 0x5C for
    // a backslash, add a second one and break the character.
    const std::string kanjiWithBackslashTrail = "\x83\x5C"; // ソ: its trail byte is a backslash
    struct Case {
        const char *what;
        CQRCodeData data;
        std::string expected;
    } cases[] = {
        {"escapes, backslash first", Record(0, 0, {{F::kName, "Ya;ma:da\\"}}), "MECARD:N:Ya\\;ma\\:da\\\\;;"},
        {"every address field, stripped",
         Record(0, 0,
                {{F::kName, "  Yamada, Taro"},
                 {F::kReading, "\tyamada"},
                 {F::kTel1, "03:1234"},
                 {F::kTel2, "090;EMAIL:x"},
                 {F::kMail1, "a,b@example.jp"},
                 {F::kMail2, " "},
                 {F::kMemo, "x;y"}}),
         "MECARD:N:Yamada, Taro;SOUND:yamada;TEL:03\\:1234;TEL:090\\;EMAIL\\:x;EMAIL:a\\,b@example.jp;NOTE:x\\;y;;"},
        {"empty address book", Record(0, 0, {}), "MECARD:;"},
        {"memory with only a memo", Record(1, 0, {{F::kMemo, "memo"}}), "MEMORY:memo\r\n"},
        {"memory with nothing", Record(1, 0, {}), "MEMORY:\r\n"},
        {"memory order",
         Record(2, 0, {{F::kName, "N"}, {F::kReading, "R"}, {F::kTel1, "1"}, {F::kTel2, "2"}, {F::kMail1, "m;1"}}),
         "MEMORY:\r\nNAME1:N\r\nNAME2:R\r\nMAIL1:m;1\r\nTEL1:1\r\nTEL2:2\r\n"},
        {"line breaks inside values of the line formats",
         Record(1, 0, {{F::kMemo, "a\r\nTEL1:666"}, {F::kName, "N\nTEL2:7"}, {F::kTel1, "1\r2"}}),
         "MEMORY:a TEL1:666\r\nNAME1:N TEL2:7\r\nTEL1:1 2\r\n"},
        {"mail, first format",
         Record(0, 1, {{F::kMailTo, "a@b.jp"}, {F::kSubject, "Hi: you"}, {F::kBody, "x,y"}}),
         "MATMSG:TO:a@b.jp;SUB:Hi\\: you;BODY:x\\,y;;"},
        {"mail to only blanks", Record(0, 1, {{F::kMailTo, "  "}}), "MATMSG:TO:;;"},
        {"mail without recipient", Record(0, 1, {{F::kSubject, "s"}}), ""},
        {"mail, other formats: body before subject",
         Record(1, 1, {{F::kMailTo, "a@b.jp"}, {F::kSubject, "S"}, {F::kBody, "B"}}),
         "MAILTO:a@b.jp\r\nBODY:B\r\nSUBJECT:S\r\n"},
        {"bookmark without title", Record(0, 2, {{F::kUrl, "http://x.jp/"}}), "MEBKM:URL:http\\://x.jp/;;"},
        {"bookmark with title", Record(0, 2, {{F::kUrl, "u"}, {F::kTitle, "T,t"}}), "MEBKM:TITLE:T\\,t;URL:u;;"},
        {"bookmark without URL", Record(0, 2, {{F::kTitle, "T"}}), ""},
        {"bookmark, other formats", Record(1, 2, {{F::kUrl, " http://x.jp/"}, {F::kTitle, "T"}}),
         "http://x.jp/\r\n"},
        {"bookmark URL of blanks, other formats", Record(1, 2, {{F::kUrl, "  "}}), ""},
        {"text escaped, not stripped", Record(0, 3, {{F::kTextBody, " a;b,c"}}), " a\\;b\\,c"},
        {"text passed through", Record(2, 3, {{F::kTextBody, " a;b"}}), " a;b"},
        {"empty text", Record(0, 3, {}), ""},
        {"kanji trail byte", Record(0, 3, {{F::kTextBody, kanjiWithBackslashTrail + ";"}}),
         kanjiWithBackslashTrail + "\\;"},
        {"unknown kind", Record(0, 4, {{F::kTextBody, "x"}}), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BuildQRCodeText(c.data), c.expected);
    }
}

TEST(QRCodeText, RecordAndSettingsRoundTrip)
{
    CQRCodeData d = Record(1, 2, {{F::kUrl, "http://x.jp/"}, {F::kMemo, Sjis("メモ")}});
    QRCODEPARAM s;
    s.m_nModel = 2;
    s.m_dCellSize = 0.52;
    // Reading back must follow this order, since the bytes hold the two objects back to back:
    // settings in the first 40 bytes, the record after them.
    const QByteArray bytes = storeToBytes([&](Archive &ar) {
        s.Serialize(ar);
        d.Serialize(ar);
    });
    // Settings: 8 int32 and a double; record: kind, mode, 13 strings.
    EXPECT_EQ(bytes.size(), 40 + 8 + 13 + 12 + 4);
    // The explicit length 8 is needed because the literal contains NUL bytes and would otherwise
    // end at the first one.
    EXPECT_EQ(bytes.mid(40, 8), QByteArray("\x02\0\0\0\x01\0\0\0", 8)); // kind before mode
    ArchiveOverBytes in(bytes);
    QRCODEPARAM s2;
    CQRCodeData d2;
    s2.Serialize(*in.ar);
    d2.Serialize(*in.ar);
    EXPECT_EQ(s2, s);
    EXPECT_EQ(d2, d);
}

TEST(QRmakerPro, HexListsPresetsAndTexts)
{
    // An empty list still gives one zero byte, and a trailing comma adds another. A number too big
    // for a byte keeps its low eight bits, so 123 becomes 0x23.
    struct Case {
        const char *text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"1F,a0", {0x1F, 0xA0}}, {"", {0}}, {"7,", {7, 0}}, {"123", {0x23}}, {"g1", {0x01}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> out;
        ParseHexByteList(c.text, out);
        EXPECT_EQ(out, c.bytes) << c.text;
    }
    // An unknown preset, here 9, gives the same cell and version as preset 0.
    struct Preset {
        int preset;
        double cell;
        int version;
    } presets[] = {{0, 0.38, 6}, {1, 0.46, 7}, {2, 0.52, 8}, {3, 0.75, 2}, {9, 0.38, 6}};
    for (const Preset &p : presets) {
        QRCODEPARAM s;
        // Starting from 3, and from -1 for the output, shows that the 1 expected in both places
        // comes from the call.
        s.m_nLevel = 3;
        int value = -1, level = -1;
        SetQRcodeKindParams(s, p.preset, value, level);
        EXPECT_DOUBLE_EQ(s.m_dCellSize, p.cell);
        EXPECT_EQ(s.m_nVersion, p.version);
        EXPECT_EQ(level, 1);
        EXPECT_EQ(s.m_nLevel, 1);
    }
    EXPECT_EQ(GetQRCodeErrorText(-1), Sjis("文字数がオーバーです。"));
    EXPECT_EQ(GetQRCodeErrorText(-11), Sjis("バージョンを変更して下さい"));
    EXPECT_EQ(GetQRCodeErrorText(0), "");
    EXPECT_EQ(GetQRCodeErrorText(-12), "");
}

TEST(QRmakerPro, TrialsAnswerWhatTheSettingsCanMake)
{
    QRCODEPARAM s;
    s.m_bAutoAdjust = 0;
    s.m_nVersion = 1;
    // With a null second argument the call still answers with its result code. Version 1 holds
    // five letters but not 200, so a fixed version gives -11, the code whose message asks for
    // another version.
    EXPECT_EQ(CreateQRCodeMetafile(s, nullptr, "short"), 0);
    EXPECT_EQ(CreateQRCodeMetafile(s, nullptr, std::string(200, 'a')), -11);
    s.m_bAutoAdjust = 1;
    EXPECT_EQ(CreateQRCodeMetafile(s, nullptr, std::string(200, 'a')), 0);
    // Auto-adjust can raise the version only up to 40, which holds at most 2953 bytes, so 8000
    // letters fail with -1 instead of -11.
    EXPECT_EQ(CreateQRCodeMetafile(s, nullptr, std::string(8000, 'a')), -1);
    s.m_nModel = 0; // model 1 cannot be made
    EXPECT_EQ(CreateQRCodeMetafile(s, nullptr, "A"), -4);
    s.m_nModel = 1;
    s.m_bBinary = 1;
    EXPECT_EQ(CreateQRCodeMetafile(s, nullptr, "00,ff,10"), 0);
}
