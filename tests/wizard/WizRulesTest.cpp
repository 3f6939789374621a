/*
 * Checks the wizard's rules by calling its free functions with fixed inputs: which design folder
 * and page follow from a choice, how typed answers, addresses and calendar texts are rewritten,
 * and what sizes are accepted. The rules share no state, so the tests can run in any order.
 * Japanese text passes through Sjis where a rule works on byte strings, so lengths there count two
 * bytes for a kana. Only the design list needs files, which it writes into a temporary folder.
 */
#include "image/DIB.h"
#include "wizard/WizDesignList.h"
#include "wizard/WizRules.h"

#include "platform/Codepage.h"
#include "support/Sjis.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace wiz;

namespace {

} // namespace

// The kind picks the folder and the paper code may refine it: a delivery form of code 999 stays in
// the kind's own folder, while 933 goes one level deeper. The portrait flag decides between CALBT
// and CALBY for calendar code 906, the new year flag between NENGA and HAGAKI for a postcard. An
// unknown kind gives an empty folder and still sets an orientation.
TEST(WizRules, DesignFolderByKindAndPaper)
{
    struct Case {
        int kind, code;
        bool portrait, newYear;
        const char *folder;
        int orientation;
    } cases[] = {
        {kCdLabel, 101, true, false, "CD_LABEL/CDT", kDrawnWide},
        {kCdCase, 104, true, false, "CD_CASE/BACK", kDrawnWide},
        {kFdMoMd, 200, true, false, "MD/MD", kDrawnTall},
        {kCalendar, 906, true, false, "CALENDAR/CALBT", kNeverTurn},
        {kCalendar, 906, false, false, "CALENDAR/CALBY", kNeverTurn},
        {kCalendar, 905, false, false, "CALENDAR/CALA", kNeverTurn},
        {kPlanner, 530, false, false, "SYSTEM/SYSAY", kNeverTurn},
        {kIndex, 510, true, false, "INDEX", kDrawnTall},
        {kPostcard, 999, true, true, "NENGA", kDrawnTall},
        {kPostcard, 999, true, false, "HAGAKI", kDrawnTall},
        {kAddressLabel, 999, true, false, "ATENA", kDrawnWide},
        {kDeliveryForm, 933, true, false, "TAKUHAI/YAMATO_S", kDrawnWide},
        {kDeliveryForm, 999, true, false, "TAKUHAI", kDrawnWide},
        {1234, 0, true, false, "", kDrawnWide},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.code);
        int orientation = -1;
        EXPECT_EQ(DesignSubfolder(c.kind, c.code, c.portrait, c.newYear, orientation), QString::fromLatin1(c.folder));
        EXPECT_EQ(orientation, c.orientation);
    }
}

// The group's name matters for a planner, where a calendar group leads to the calendar page and an
// address book group to the sender page. An address label already built skips the data file and
// goes straight to the finish.
TEST(WizRules, PagePathAfterTheDesignPageByKind)
{
    struct Case {
        int kind;
        const char *group;
        bool built;
        int page, mode;
        bool twelve;
    } cases[] = {
        {kPhotoSeal, "", false, kPageIllust, 0, false},
        {kCalendar, "12ヶ月", false, kPageCalendar, 0, true},
        {kPlanner, "カレンダー", false, kPageCalendar, 0, false},
        {kPlanner, "住所録", false, kPageSender, 3, false},
        {kBusinessCard, "", false, kPageSender, 0, false},
        {kPostcard, "", false, kPageSender, 1, false},
        {kDeliveryForm, "", false, kPageSender, 2, false},
        {kAddressLabel, "", false, kPageDataFile, 0, false},
        {kAddressLabel, "", true, kPageFinish, 0, false},
        {kCdLabel, "", false, kPageText, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const AfterDesign next = NextAfterDesign(c.kind, Sjis(c.group), c.built);
        EXPECT_EQ(next.page, c.page);
        // The mode has a meaning only on the sender page; the 0 in the other rows is a filler and
        // is not compared.
        if (c.page == kPageSender) {
            EXPECT_EQ(next.senderMode, c.mode);
        }
        EXPECT_EQ(next.twelveMonth, c.twelve);
    }
    EXPECT_EQ(TextAnswerCount(kCdCase), 3);
    EXPECT_EQ(TextAnswerCount(kPop), 2);
    EXPECT_EQ(TextAnswerCount(kCdLabel), 1);
}

// The design's sample text decides whether the answer gets the mark, and an answer typed with the
// mark does not get a second one. An empty answer stays empty, so no mark stands alone. A plain
// "mail" in the design does not count as the E-Mail mark.
TEST(WizRules, PostalAndMailMarksOnlyWhereTheDesignShowsThem)
{
    EXPECT_EQ(WithPostalMark(Sjis("〒000-0000"), "123-4567"), Sjis("〒123-4567"));
    EXPECT_EQ(WithPostalMark(Sjis("〒000-0000"), Sjis("〒123-4567")), Sjis("〒123-4567"));
    EXPECT_EQ(WithPostalMark("000-0000", "123-4567"), "123-4567");
    EXPECT_EQ(WithPostalMark(Sjis("〒"), ""), "");
    EXPECT_EQ(WithMailMark("E-Mail a@b", "x@y.jp"), "E-Mail x@y.jp");
    EXPECT_EQ(WithMailMark("E-Mail a@b", "E-Mail x@y.jp"), "E-Mail x@y.jp");
    EXPECT_EQ(WithMailMark("mail", "x@y.jp"), "x@y.jp");
    EXPECT_EQ(WithTelMark("TEL 00-0000-0000", "03-1234-5678"), "TEL 03-1234-5678");
    EXPECT_EQ(WithTelMark("TEL 00-0000-0000", "TEL 03-1234-5678"), "TEL 03-1234-5678");
    EXPECT_EQ(WithTelMark("00-0000-0000", "03-1234-5678"), "03-1234-5678");
    EXPECT_EQ(WithTelMark("TEL", ""), "");
}

TEST(WizRules, ArtTextAnswersAreCutOnACharacterBoundary)
{
    // 62 ASCII bytes and a double-byte character: 64 bytes, which do not
    // fit; the character must go whole, not leave its lead byte behind.
    const std::string text = std::string(62, 'a') + Sjis("あ");
    EXPECT_EQ(FitArtText(text), std::string(62, 'a'));
    // Single-byte text can be cut exactly at the limit, since no character is split there.
    EXPECT_EQ(FitArtText(std::string(70, 'b')).size(), kArtTextMaxBytes);
    const std::string kana = Sjis("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみ"); // 64 bytes
    // The 32 kana take 64 bytes; dropping the last one whole leaves 31, or 62 bytes.
    EXPECT_EQ(FitArtText(kana), kana.substr(0, 62));
    EXPECT_EQ(FitArtText("short"), "short");
}

// A row holds fields 1 to 8 and then field 0, the name, so empty fields still keep their commas:
// eight in each row. Only a comma, a quote or a line break brings quotes around a field, and inner
// quotes are doubled; the space in the name does not. A line break inside a field stays as it is,
// while the row itself ends in CR LF.
TEST(WizRules, TypedAddressesAreQuotedAsTheExportQuotes)
{
    AddressRecord a;
    a.fields[0] = Sjis("山田 太郎");
    a.fields[1] = "100-0001";
    a.fields[2] = Sjis("千代田1-1, 2F");
    a.fields[4] = "A \"B\" Co.";
    AddressRecord b;
    b.fields[0] = "X";
    b.fields[3] = "line1\nline2";
    EXPECT_EQ(AddressDataText({a, b}), "100-0001,\"" + Sjis("千代田1-1, 2F") + "\",,\"A \"\"B\"\" Co.\",,,,," +
                                           Sjis("山田 太郎") + "\r\n" + ",,\"line1\nline2\",,,,,,X\r\n");
}

TEST(WizRules, CalendarMonthsAndTexts)
{
    // 2000 is a leap year because 400 divides it; 1900 and 2100 are divisible by 100 only and are
    // not.
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2004, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    // The date is packed as year * 10000 + month * 100 + day.
    EXPECT_EQ(FirstWeekday(20021001), 2); // a Tuesday
    EXPECT_EQ(FirstWeekday(20000201), 2);

    // September 2002 starts on a Sunday: six blank cells, day 1 closes the
    // first row of the Monday-first grid.
    const std::string blank = Sjis(" 　　");
    // A blank cell is as wide as a day's, 1 + 2 + 2 = 5 bytes, so the columns stay in line; a
    // one-digit day replaces the last full-width space.
    std::string sunday;
    for (int i = 0; i < 6; ++i)
        sunday += blank;
    sunday += Sjis(" 　１") + "\n\n" + Sjis(" 　２");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(MonthGrid(2002, 9, "\n\n").rfind(sunday, 0), 0u);
    // April 2002 starts on a Monday: no blank cell.
    EXPECT_EQ(MonthGrid(2002, 4, "\n\n").rfind(Sjis(" 　１ 　２"), 0), 0u);

    std::string out;
    const std::string strip = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n22\n23\n24\n"
                              "25\n26\n27\n28\n29\n30\n31";
    // A strip of days is cut after the month's last one: 30 for September 2002, 28 for February
    // 1900, 29 for February 2000.
    ASSERT_TRUE(MonthCalendarText(strip, 2002, 9, out));
    EXPECT_EQ(out, strip.substr(0, strip.find("30") + 2));
    ASSERT_TRUE(MonthCalendarText(strip, 1900, 2, out));
    EXPECT_EQ(out.substr(out.size() - 2), "28");
    ASSERT_TRUE(MonthCalendarText(strip, 2000, 2, out));
    EXPECT_EQ(out.substr(out.size() - 2), "29");
    // Only what the label shows is replaced: a month alone stays without a year, and the new month
    // gets no leading zero.
    ASSERT_TRUE(MonthCalendarText(Sjis("10月"), 2003, 4, out));
    EXPECT_EQ(out, Sjis("4月"));
    ASSERT_TRUE(MonthCalendarText(Sjis("2002年10月"), 2003, 4, out));
    EXPECT_EQ(out, Sjis("2003年4月"));
    // False means the text is no calendar text, as with this title.
    EXPECT_FALSE(MonthCalendarText(Sjis("タイトル"), 2003, 4, out));
    ASSERT_TRUE(TwelveMonthText(Sjis("2002年"), 2010, out));
    EXPECT_EQ(out, Sjis("2010年"));
    // A bare number without the year sign is not taken for a year.
    EXPECT_FALSE(TwelveMonthText("10", 2010, out));
}

TEST(WizRules, CutSealGridAndCutLetterLimits)
{
    const double margins[4] = {5, 5, 5, 5};
    // A 210 x 297 mm label less 2 x 5 mm margins and 40 mm: 1600 x 2470.
    const CutSealGrid grid = MakeCutSealGrid(2100, 2970, margins, 2, 1);
    ASSERT_TRUE(grid.usable);
    EXPECT_EQ(grid.cellWidth, 800);
    EXPECT_EQ(grid.cellHeight, 2470);
    const CutSealPlace first = PlaceInCutSealCell(grid, margins, 2, 0, 100, 100);
    // The picture takes nine tenths of the cell's narrower side: 800 * 0.9 = 720 units, so 100
    // units are scaled by 7.2.
    EXPECT_DOUBLE_EQ(first.scale, 7.2);
    // The grid is centred on the label, so the first of two 800-unit columns starts at -800; half
    // of the 80 units left over puts the picture at -760.
    EXPECT_DOUBLE_EQ(first.x, -800 + (800 - 720) / 2.0);
    // 480 less 100 for the margins and 400 leaves -20, no room for a cell.
    EXPECT_FALSE(MakeCutSealGrid(480, 2970, margins, 2, 1).usable);

    EXPECT_EQ(CheckCutLetters(std::string(60, 'a'), "100"), CutLetterCheck::Ok);
    EXPECT_EQ(CheckCutLetters(std::string(61, 'a'), "100"), CutLetterCheck::TooLong);
    EXPECT_EQ(CheckCutLetters("", "100"), CutLetterCheck::Empty);
    EXPECT_EQ(CheckCutLetters("a", "0"), CutLetterCheck::BadSize);
    EXPECT_EQ(CheckCutLetters("a", "1000"), CutLetterCheck::BadSize);
    EXPECT_EQ(CheckCutLetters("a", "999"), CutLetterCheck::Ok);
    // The size as the input method gives it, and what is no size at all.
    EXPECT_EQ(CheckCutLetters("a", QStringLiteral("４８。５")), CutLetterCheck::Ok);
    // The full-width digits and mark above read as 48.5, but a trailing letter or a second point
    // spoils the whole size; the valid beginning is not used.
    EXPECT_EQ(CheckCutLetters("a", QStringLiteral("１２ａ")), CutLetterCheck::BadSize);
    EXPECT_EQ(CheckCutLetters("a", QStringLiteral("２．３．４")), CutLetterCheck::BadSize);
    EXPECT_EQ(CheckCutLetters("a", QString()), CutLetterCheck::BadSize);
}

TEST(WizDesignList, GroupsDescendAndDesignsKeepToTheirFolder)
{
    QTemporaryDir dir;
    auto write = [&](const QString &name, const char *signature, uint32_t kind) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        // The signature sits at the start of a field of 64 zero bytes, followed by the version and
        // the kind at offsets 64 and 68.
        QByteArray bytes(64, '\0');
        bytes.replace(0, int(strlen(signature)), signature);
        const uint32_t version = 0xF00;
        bytes.append(reinterpret_cast<const char *>(&version), 4);
        bytes.append(reinterpret_cast<const char *>(&kind), 4);
        QFile f(dir.filePath(name));
        // A failed ASSERT leaves only this lambda, so the test itself would go on to the listing.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("B/b2.vwd", "Vesk for Windows", 3);
    write("B/B1.VWD", "Vesk for Windows", 3);
    write("A/a1.VWD", "Vesk for Windows", 3);
    write("C/none.VWD", "Vesk for Windows", 0);   // no thumbnail: not listed
    write("C/other.VWD", "Something else", 3);     // foreign: not listed
    write("root.VWD", "Vesk for Windows", 3);
    write("B/readme.txt", "Vesk for Windows", 3);

    const std::vector<WizDesignGroup> groups = BuildDesignGroups(dir.path(), 0);
    ASSERT_EQ(groups.size(), 3u); // C holds no design and is dropped
    // Files directly in the folder form a group without a name, put first; the subfolders follow
    // in descending order, while the designs inside a group ascend.
    EXPECT_EQ(groups[0].name, "");
    EXPECT_EQ(groups[1].name, "B");
    EXPECT_EQ(groups[2].name, "A");
    ASSERT_EQ(groups[0].designs.size(), 1u);
    EXPECT_TRUE(groups[0].designs[0].path.endsWith("root.VWD"));
    ASSERT_EQ(groups[1].designs.size(), 2u);
    EXPECT_TRUE(groups[1].designs[0].path.endsWith("B1.VWD"));
    EXPECT_TRUE(groups[1].designs[1].path.endsWith("b2.vwd"));
    // The file ends right after the kind, so a listed design may have no picture.
    EXPECT_EQ(groups[1].designs[0].image, nullptr);
}

// The result is indexed by role and holds column numbers: role 0 is the postal code, 1 and 2 the
// address lines, 8 the name. With twelve columns for nine roles, the columns 8, 9 and 11 are left
// over.
TEST(WizRules, AddressRolesFollowTheColumnTitlesOfAFile)
{
    std::vector<std::string> titles(12);
    titles[0] = Sjis("名前");
    titles[3] = Sjis("郵便番号");
    titles[10] = Sjis("住所1");
    // Postal code from column 3, address 1 from 10, name from 0; the
    // columns 1, 2, 4, ... that no title claims fill the other roles in order.
    const std::array<int, 9> map = AddressRoleMap(titles);
    EXPECT_EQ(map, (std::array<int, 9>{3, 10, 1, 2, 4, 5, 6, 7, 0}));
    // Untitled data keeps its order.
    EXPECT_EQ(AddressRoleMap(std::vector<std::string>(9)), (std::array<int, 9>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Columns the user paired: the roles left unpaired show the blank
    // column, never the telephone column the user left out.
    const std::vector<std::string> paired = {Sjis("名前"), Sjis("郵便番号"), Sjis("住所1"), Sjis("住所2"), Sjis("電話"),
                                             ""};
    // The second argument, 5, is the blank column. The titles claim 1, 2, 3 and 0, and roles 3 to
    // 7 all get 5 instead of the unclaimed column 4.
    EXPECT_EQ(AddressRoleMap(paired, 5), (std::array<int, 9>{1, 2, 3, 5, 5, 5, 5, 5, 0}));
}
