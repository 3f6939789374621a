// Spreadsheet cells as text: an .xlsx workbook built here, the .xls fixture,
// and damaged containers.
#include "platform/spreadsheet/SheetReader.h"
#include "support/ZipBytes.h"

#include <gtest/gtest.h>

namespace {

using spreadsheet::Rows;

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(SheetReader, XlsxFirstSheetWithSharedAndInlineStrings)
{
    // The cells try the ways a value can be placed. B1, C2 and row 3 are absent and must come back
    // as gaps, so that later cells keep their column and row. The cells of row 4 without a
    // reference go to the next free column, A and then B. E4 asks for string 99 of a table of
    // three and adds nothing to its row.
    const std::string bytes = testzip::Workbook(
        {"<t>氏名</t>", "<r><t>山田</t></r><r><t xml:space=\"preserve\"> 太郎</t></r><rPh sb=\"0\" eb=\"2\"><t>ヤマダ</t></rPh>",
         "<t>a&amp;b</t>"},
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>住所</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\"><v>85.5</v></c><c r=\"D2\" t=\"b\"><v>1</v></c></row>"
        "<row r=\"4\"><c t=\"s\"><v>2</v></c><c t=\"str\"><f>A4</f><v>x</v></c><c r=\"E4\" t=\"s\"><v>99</v></c></row>");
    Rows rows;
    QString error;
    ASSERT_TRUE(spreadsheet::ReadXlsx(bytes, rows, error)) << error.toStdString();
    // The runs of a rich string are joined with the space kept, and its phonetic reading is left
    // out. A boolean 1 reads TRUE, and a formula cell gives its stored value, not the formula.
    const Rows expected = {
        {U("氏名"), QString(), U("住所")},
        {U("山田 太郎"), U("85.5"), QString(), U("TRUE")},
        {},
        {U("a&b"), U("x")},
    };
    EXPECT_EQ(rows, expected);
}

TEST(SheetReader, XlsFixture)
{
    Rows rows;
    QString error;
    ASSERT_TRUE(spreadsheet::ReadFirstSheet(QStringLiteral(VESK_FIXTURES "/spreadsheet/names.xls"), rows, error))
        << error.toStdString();
    // Commas and quotation marks inside a cell are plain text here, and the blank fourth row keeps
    // its place as an empty one.
    const Rows expected = {
        {U("氏名"), U("郵便番号"), U("住所"), U("点数")},
        {U("山田 太郎"), U("100-0001"), U("東京都千代田区千代田1-1"), U("85")},
        {U("佐藤, 花子"), QString(), U("大阪府大阪市北区"), U("92.5")},
        {},
        {U("ｶﾀｶﾅ"), U("\"quoted\""), QString(), U("7")},
    };
    EXPECT_EQ(rows, expected);
}

TEST(SheetReader, DamagedContainersAreRefused)
{
    // Parts that are damaged, missing or do not add up: the workbook must not
    // be read from another sheet, nor with empty cells.
    const auto parts = testzip::WorkbookParts({"<t>a</t>"}, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    // Builds the good workbook again with one part changed. A name that matches no part leaves the
    // workbook good, and the case then fails because it can be read.
    auto changed = [&](const char *name, auto change) {
        auto copy = parts;
        for (auto &e : copy)
            if (e.name == name)
                change(e);
        // Dropped entries are marked by an empty name and erased here, after the loop, since
        // erasing inside it would invalidate its iterators.
        std::erase_if(copy, [](const testzip::Entry &e) { return e.name.empty(); });
        return testzip::Build(copy);
    };
    const auto drop = [](testzip::Entry &e) { e.name.clear(); };
    // The part must hold at least 12 bytes, as the size is unsigned and would wrap around below
    // zero.
    const auto cut = [](testzip::Entry &e) { e.data.resize(e.data.size() - 12); };
    const auto badCrc = [](testzip::Entry &e) { e.crcFlip = 0x100; };
    const std::string good = testzip::Build(parts);
    {
        // The untouched workbook has to be readable, otherwise the refusals below would prove
        // nothing about the damage.
        Rows rows;
        QString error;
        ASSERT_TRUE(spreadsheet::ReadXlsx(good, rows, error)) << error.toStdString();
        ASSERT_EQ(rows, Rows(1, {U("a")}));
    }
    std::string badDirectory = good;
    // A zip without a comment ends with the four bytes of this offset, low byte first, and a
    // two-byte comment length. The sixth byte from the end is therefore the lowest byte of the
    // offset.
    badDirectory[badDirectory.size() - 6] = char(0xFF); // central directory offset
    std::string farCells;
    // Column IV is the 256th, so filling the gaps before these cells would make 20000 x 256 =
    // 5,120,000 cells from a small file.
    for (int r = 1; r <= 20000; ++r)
        farCells += "<row><c r=\"IV" + std::to_string(r) + "\"><v>1</v></c></row>";
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a zip", "PK\x03\x04 nothing else"},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"without its sheet", testzip::Build({{"xl/workbook.xml", "<workbook/>"}})},
        {"sheet that is no XML", testzip::Build({{"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"}})},
        {"central directory beyond the end", badDirectory},
        {"a far cell in every row", testzip::Workbook({}, farCells)},
        {"a row beyond the last a sheet has", testzip::Workbook({}, "<row r=\"1048577\"/>")},
        {"no relationships", changed("xl/_rels/workbook.xml.rels", drop)},
        {"relationships cut short", changed("xl/_rels/workbook.xml.rels", cut)},
        {"relationships with a wrong checksum", changed("xl/_rels/workbook.xml.rels", badCrc)},
        {"relationship to a missing part", changed("xl/worksheets/sheet2.xml", drop)},
        {"workbook cut short", changed("xl/workbook.xml", cut)},
        {"shared strings cut short", changed("xl/sharedStrings.xml", cut)},
        {"shared strings with a wrong checksum", changed("xl/sharedStrings.xml", badCrc)},
        {"stored sheet with a wrong checksum", changed("xl/worksheets/sheet2.xml", badCrc)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        QString error;
        EXPECT_FALSE(spreadsheet::ReadXlsx(c.bytes, rows, error));
        EXPECT_FALSE(error.isEmpty());
        // A refusal must leave no rows behind, so a caller cannot mistake half a sheet for a whole
        // one.
        EXPECT_TRUE(rows.empty());
    }
}

TEST(SheetReader, CellReferences)
{
    EXPECT_EQ(spreadsheet::CellReference(0, 0), QStringLiteral("A1"));
    // Row and column count from 0 and the row comes first. Column 27 is the 28th: 26 single
    // letters, then AA and AB.
    EXPECT_EQ(spreadsheet::CellReference(11, 27), QStringLiteral("AB12"));
    EXPECT_EQ(spreadsheet::CellReference(0, 255), QStringLiteral("IV1"));
}

} // namespace
