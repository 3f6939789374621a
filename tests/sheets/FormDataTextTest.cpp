/*
 * Checks the text form of FORMDATA, in which a record is a run of "key = value" lines ended by an
 * empty line or the end of the lines. The tests write records and read them back, or parse texts
 * made by hand through parseAll, which keeps what the parser reports as complete. Many of them
 * probe when that happens, since a bad line must cost its own record and not the ones after it.
 * The helpers in listtext, which split fields and read version lines, are tested directly.
 */
#include "SheetFixtures.h"
#include "sheets/ListText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Empty lines between records must be kept, since they end a record. A newline at the very end
// adds no extra empty line, because getline then finds nothing more to read.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// calls counts the records the parser delivered, complete or not, so it can exceed the size of
// records.
struct Parsed {
    std::vector<FORMDATA> records;
    int calls = 0;
};

// Reads records the way the list loader does: again and again on one
// scratch record, keeping the complete ones.
Parsed parseAll(const std::string &text)
{
    Parsed out;
    const auto lines = linesOf(text);
    size_t pos = 0;
    int counter = 0, complete = 0;
    FORMDATA scratch;
    // A return of 1 means a record was read, not that it is usable; complete tells that. pos moves
    // on with each call, and the loop ends at the first other result. As scratch is used again,
    // anything left over from one record would show up in the next, which is why a copy is stored.
    while (scratch.ParseTextRecord(lines, pos, counter, complete) == 1) {
        ++out.calls;
        if (complete)
            out.records.push_back(scratch);
    }
    // The line counter must advance in step with the position, starting from 0 as it does here.
    EXPECT_EQ(counter, int(pos));
    return out;
}

// The names that must come before the sheet lines. The product name matters most to the tests
// below: without it block lines are ignored.
const char kHeader[] = "GroupName = G\nCompanyName = C\nProductName = P\nSheetSurfaces = 12\n";

FORMDATA sampleFixed()
{
    FORMDATA fd;
    fd.groupName = "Tack";
    fd.companyName = "Maker";
    fd.productName = "28171";
    fd.sheetUse = "Label";
    fd.sheetSurfaces = "12";
    fd.wizardName = "wiz";
    fd.unit = 0;
    fd.layoutKind = 1;
    fd.paperKind = 2;
    fd.landscape = 1;
    fd.sheetOption = 5;
    fd.width = 210;
    fd.height = 297;
    fd.mediaTypesE = {101};
    FORMDATA_FIXED a;
    a.shape = SHAPE_ROUNDRECT;
    a.labelWidth = 90.2;
    a.labelHeight = 42.3;
    a.labelOption = 7;
    a.cornerRadius = 3;
    a.columns = {16.5, 109.2};
    a.rows = {20, 62.3, 104.6};
    a.decos = {{2, 1, 2, 3, 4, 0}, {7, 0, 0, 10, 10, 2.5}};
    FORMDATA_FIXED disc = makeGrid(SHAPE_DISC, 116, 116, {2}, {150});
    disc.cdCaliber = 43;
    disc.outline = {{1, 2}};
    fd.front.fixed = {a, disc};
    return fd;
}

} // namespace

TEST(SheetText, WrittenRecordReadsBackEveryField)
{
    FORMDATA src = sampleFixed();
    src.mediaTypesC = {7, 12};
    src.backMediaTypesE = {3};
    src.backMediaTypesC = {4};
    // The disc becomes a Bezier block, so that one block carries both a caliber and an outline
    // through the text.
    src.front.fixed[1].shape = SHAPE_BEZIER;
    src.front.fixed[1].outline.clear();
    for (int i = 0; i < 20; ++i) // more than one line of points
        src.front.fixed[1].outline.emplace_back(i, 2 * i);
    src.backDefined = 1;
    // Differs from the mirror of the front in its column, row, caliber and radius, so the
    // comparison at the end proves that the back was read from its own lines.
    FORMDATA_FIXED backBlock = makeGrid(SHAPE_DISC, 116, 116, {3}, {151});
    backBlock.cdCaliber = 41;
    backBlock.cornerRadius = 2;
    backBlock.labelOption = 4;
    backBlock.decos = {{7, 1, 1, 5, 5, 1.5}};
    src.back.fixed = {backBlock};

    std::vector<std::string> lines;
    const int n = src.WriteTextRecord(lines);
    EXPECT_EQ(n, int(lines.size()));
    // The fields are unit, layout kind, paper kind, landscape and sheet option, in that order.
    EXPECT_EQ(lines[5], "SheetType = 0,1,2,1,5");
    // Sizes are written with three decimals.
    EXPECT_EQ(lines[6], "SheetSize = 210.000,297.000");

    size_t pos = 0;
    int counter = 0, complete = 0;
    FORMDATA back;
    EXPECT_EQ(back.ParseTextRecord(lines, pos, counter, complete), 1);
    ASSERT_EQ(complete, 1);
    EXPECT_EQ(back.groupName, src.groupName);
    EXPECT_EQ(back.companyName, src.companyName);
    EXPECT_EQ(back.productName, src.productName);
    EXPECT_EQ(back.sheetUse, src.sheetUse);
    EXPECT_EQ(back.sheetSurfaces, src.sheetSurfaces);
    EXPECT_EQ(back.wizardName, "wiz");
    EXPECT_EQ(back.unit, 0);
    EXPECT_EQ(back.layoutKind, 1);
    EXPECT_EQ(back.paperKind, 2);
    EXPECT_EQ(back.landscape, 1);
    EXPECT_EQ(back.sheetOption, 5);
    EXPECT_EQ(back.width, 210);
    EXPECT_EQ(back.height, 297);
    EXPECT_EQ(back.mediaTypesE, src.mediaTypesE);
    EXPECT_EQ(back.mediaTypesC, src.mediaTypesC);
    EXPECT_EQ(back.backMediaTypesE, src.backMediaTypesE);
    EXPECT_EQ(back.backMediaTypesC, src.backMediaTypesC);
    EXPECT_EQ(back.front, src.front); // options, radii, calibers, outlines included
    EXPECT_EQ(back.backDefined, 1);
    EXPECT_EQ(back.back, src.back);
}

// Names and sheet size stay as constructed. The reader takes block lines only with a product name
// and a nonzero width, so this round trip relies on those defaults.
TEST(SheetText, FreeAndSheetDecoRecordsRoundTrip)
{
    FORMDATA free;
    free.layoutKind = 2;
    free.front.free.resize(2);
    free.front.free[0].labelWidth = 50;
    free.front.free[0].labelHeight = 30;
    free.front.free[0].x = 10;
    free.front.free[0].y = 20;
    free.front.free[1].shape = SHAPE_DISC;
    free.front.free[1].labelWidth = free.front.free[1].labelHeight = 116;
    free.front.free[1].cdCaliber = 21;
    free.front.free[1].decos = {{0, 1, 1, 2, 2, 0}};
    FORMDATA single;
    single.front.decos = {{2, 0, 148.5, 210, 148.5, 0}};

    for (const FORMDATA *src : {&free, &single}) {
        std::vector<std::string> lines;
        src->WriteTextRecord(lines);
        size_t pos = 0;
        int counter = 0, complete = 0;
        FORMDATA back;
        back.ParseTextRecord(lines, pos, counter, complete);
        EXPECT_EQ(complete, 1);
        EXPECT_EQ(back.front, src->front);
    }
}

// The number before the separator is the high byte and the one after it the low byte: 13.0 is 13 *
// 256 + 0 = 3328, or 0x0D00, and 13_2 is 3330. An empty minor part counts as 0, but a missing
// separator leaves no version at all.
TEST(SheetText, VersionLine)
{
    struct Case {
        const char *line;
        std::optional<uint16_t> version;
    } cases[] = {
        {"ID = 13.0", 3328},         {"ID = 13.0 \t", 3328}, // trailing blanks are no digits
        {"ID = 13.", 3328},          {"ID = 1.0", 256},
        {"ID=13_2", 3330},           {"ID = 13", std::nullopt}, // the digits run to the end
        {"ID = none", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(listtext::parseVersion(c.line), c.version) << c.line;

    std::vector<std::string> lines{"; comment", "IDENT", "ID = 13", "  id = 13.0", "ID = 1.0"};
    size_t pos = 0;
    EXPECT_EQ(listtext::findVersionLine(lines, pos), std::optional<uint16_t>(3328));
    // The search passes over the comment, the other key and the unreadable "ID = 13", and accepts
    // the indented lower-case line at index 3. The position is left just after it, so reading goes
    // on at index 4 and the last line is not looked at.
    EXPECT_EQ(pos, 4u);
}

TEST(SheetText, RecordsEndAtEmptyLineAndAtEnd)
{
    const std::string rec = std::string(kHeader) + "SheetType = 2,0,2,0\nSheetSize = 2100,2970\n";
    // An empty line delivers the record; "END" right after it loses it.
    auto both = parseAll(rec + "\n" + rec + "END\n" + rec + "\n");
    // The first record is delivered by its empty line, the second is lost to END, and the third is
    // not reached because END stops the reading.
    EXPECT_EQ(both.records.size(), 1u);

    // Blank and comment lines ahead of a record neither end it nor produce an empty one.
    auto delivered = parseAll("\n  \n; lead comment\n" + rec + "\n" + rec + "\nEND\n");
    EXPECT_EQ(delivered.records.size(), 2u);

    // The end of the lines ends a record too.
    auto atEof = parseAll(rec);
    EXPECT_EQ(atEof.records.size(), 1u);
}

TEST(SheetText, CompletenessFollowsTheLastBlockLine)
{
    const std::string head = std::string(kHeader);
    // Each text holds one record, so it gives either one result or none. The flag follows the
    // latest block line: a decoration with three fields instead of five undoes the completeness of
    // a single sheet, and an unknown line does the same to a grid.
    struct Case {
        std::string text;
        bool complete;
    } cases[] = {
        // Kind 0 is complete as soon as its type is seen, names or not.
        {"SheetType = 2,0,2,0\n", true},
        {head + "SheetType = 2,0,2,0\nSheetSize = 100,100\nSheetDeco = 2,0,0,10,10\n", true},
        {head + "SheetType = 2,0,2,0\nSheetSize = 100,100\nSheetDeco = 2,0,0\n", false},
        // Kinds 1 and 2 need their last block line recognised.
        {head + "SheetType = 2,1,2,0\nSheetSize = 100,100\nFixed = 0,10,10\nFixedHorzPos = 0\nFixedVertPos = 0\n",
         true},
        {head + "SheetType = 2,1,2,0\nSheetSize = 100,100\nFixed = 0,10,10\nFixedHorzPos = 0\nBogus\n", false},
        {head + "SheetType = 2,1,2,0\nSheetSize = 100,100\nFixedHorzPos = 0\n", false},
        // A zero width never lets block lines through.
        {head + "SheetType = 2,1,2,0\nSheetSize = 0,100\nFixed = 0,10,10\n", false},
        // Without the product name block lines are ignored.
        {"GroupName = G\nCompanyName = C\nSheetSurfaces = 1\nSheetType = 2,2,2,0\nSheetSize = 9,9\nFree = 0,1,1\n",
         false},
        {head + "SheetType = 2,2,2,0\nSheetSize = 100,100\nFree = 0,10,10\nFreePos = 5,5\n", true},
    };
    for (const auto &c : cases) {
        auto parsed = parseAll(c.text);
        EXPECT_EQ(parsed.records.size(), c.complete ? 1u : 0u) << c.text;
    }
}

TEST(SheetText, BlockLinesOfEachKind)
{
    // One grid record with nearly every key. Keys match without regard to case, and block details
    // such as CDCaliber, Radius and FixedDeco go to the block opened last, so the order of these
    // lines matters.
    auto fixed =
        parseAll(std::string(kHeader) + "SheetType = 0,1,2,0,42\n"
                                        "SheetSize = 210,297\n"
                                        "Fixed = 8,50,40,3\n"
                                        "fixedhorzpos = 10, 70\n"
                                        "FixedHorzPosExtra = 130\n" // a key that only begins with the key still matches
                                        "FixedVertPos = 20\n"
                                        "FixedBezier = 0,0, 50,0, 50,40, 0\n"
                                        "FixedDeco = 7,1,1,9,9,2\n"
                                        "FixedDeco = 1,1,1,9,9,2\n"
                                        "CDCaliber = 15\n"
                                        "Radius = 4\n"
                                        "BackFixed = 0,50,40\n"
                                        "BackFixedHorzPos = 1\n"
                                        "BackFixedVertPos = 2\n"
                                        "BackRadius = 1\n"
                                        "MediaTypeE = 1234, 56\n"
                                        "MediaTypeC = 7\n"
                                        "BackMediaTypeE = 8\n"
                                        "WizardName = W\n");
    ASSERT_EQ(fixed.records.size(), 1u);
    const FORMDATA &f = fixed.records[0];
    EXPECT_EQ(f.sheetOption, 42);
    ASSERT_EQ(f.front.fixed.size(), 1u);
    const auto &b = f.front.fixed[0];
    EXPECT_EQ(b.labelOption, 3);
    // A second line of positions adds to the first: 10 and 70 from one, 130 from the other.
    EXPECT_EQ(b.columns, (std::vector<double>{10, 70, 130}));
    EXPECT_EQ(b.rows, (std::vector<double>{20}));
    ASSERT_EQ(b.outline.size(), 3u); // the odd last field is ignored
    ASSERT_EQ(b.decos.size(), 2u);
    EXPECT_EQ(b.decos[0].radius, 2); // radius only for kind 7
    EXPECT_EQ(b.decos[1].radius, 0);
    EXPECT_EQ(b.cdCaliber, 15);
    EXPECT_EQ(b.cornerRadius, 4);
    ASSERT_EQ(f.back.fixed.size(), 1u);
    EXPECT_EQ(f.back.fixed[0].columns, (std::vector<double>{1}));
    // Keys with the Back prefix reach the back block and leave the front radius of 4 alone.
    EXPECT_EQ(f.back.fixed[0].cornerRadius, 1);
    EXPECT_EQ(f.backDefined, 1);
    // A media code is cut to three characters, so 1234 is read as 123.
    EXPECT_EQ(f.mediaTypesE, (std::vector<int32_t>{123, 56}));
    EXPECT_EQ(f.mediaTypesC, (std::vector<int32_t>{7}));
    EXPECT_EQ(f.backMediaTypesE, (std::vector<int32_t>{8}));
    EXPECT_EQ(f.wizardName, "W");

    // For free labels a single position line gives x and y, where a grid has separate lists of
    // columns and rows.
    auto free =
        parseAll(std::string(kHeader) + "SheetType = 0,2,2,0\nSheetSize = 210,297\n"
                                        "Free = 3,116,116\nFreePos = 2,3\nCDCaliber = 43\nFreeDeco = 2,0,0,5,5\n"
                                        "FreeBezier = 1,2\nBackFree = 0,10,10\nBackFreePos = 7,8\n");
    ASSERT_EQ(free.records.size(), 1u);
    const FORMDATA &g = free.records[0];
    ASSERT_EQ(g.front.free.size(), 1u);
    EXPECT_EQ(g.front.free[0].x, 2);
    EXPECT_EQ(g.front.free[0].y, 3);
    EXPECT_EQ(g.front.free[0].cdCaliber, 43);
    EXPECT_EQ(g.front.free[0].decos.size(), 1u);
    // The reader keeps the outline although the shape is 3 and not 8. One pair of numbers is one
    // point.
    EXPECT_EQ(g.front.free[0].outline.size(), 1u);
    ASSERT_EQ(g.back.free.size(), 1u);
    EXPECT_EQ(g.back.free[0].x, 7);
    EXPECT_EQ(g.backDefined, 1);

    auto single = parseAll(std::string(kHeader) + "SheetType = 0,0,6,0\nSheetSize = 100,148\n"
                                                  "SheetDeco = 7,0,0,100,148,5\nBackSheetDeco = 2,0,74,100,74\n");
    ASSERT_EQ(single.records.size(), 1u);
    EXPECT_EQ(single.records[0].front.decos.size(), 1u);
    EXPECT_EQ(single.records[0].front.decos[0].radius, 5);
    EXPECT_EQ(single.records[0].back.decos.size(), 1u);
    EXPECT_EQ(single.records[0].backDefined, 1);
}

TEST(SheetText, BackLinesMarkTheBackEvenWhenRefused)
{
    // The back position is refused because no BackFixed line came before it, but it still sets the
    // flag. The Fixed line at the end is needed: completeness follows the last block line, so
    // without it the record would be dropped and there would be nothing to check.
    auto parsed = parseAll(std::string(kHeader) + "SheetType = 0,1,2,0\nSheetSize = 210,297\n"
                                                  "Fixed = 0,10,10\nFixedHorzPos = 0\nFixedVertPos = 0\n"
                                                  "BackFixedHorzPos = 5\n" // no back block yet
                                                  "Fixed = 0,10,10\n");
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0].backDefined, 1);
    // A record can thus claim a back and have no blocks there, so code that uses the back must
    // cope with an empty list.
    EXPECT_TRUE(parsed.records[0].back.fixed.empty());
}

TEST(SheetText, BadNumbersAndAbsurdSizesRefuseTheRecordOnly)
{
    const std::string good = std::string(kHeader) + "SheetType = 0,1,2,0\nSheetSize = 210,297\n"
                                                    "Fixed = 0,10,10\nFixedHorzPos = 0\nFixedVertPos = 0\n";
    // One fault per text: a word for a number, a negative width, a sheet far too large, a value
    // that is not a number, an integer beyond 32 bits, and 1201 positions in one list.
    const std::string bad[] = {
        std::string(kHeader) + "SheetType = 0,1,2,0\nSheetSize = 210,297\nFixed = 0,abc,10\n",
        std::string(kHeader) + "SheetType = 0,1,2,0\nSheetSize = 210,297\nFixed = 0,-10,10\n",
        std::string(kHeader) + "SheetType = 0,1,2,0\nSheetSize = 1e300,297\nFixed = 0,10,10\n",
        std::string(kHeader) + "SheetType = 0,1,2,0\nSheetSize = 210,297\nFixed = 0,nan,10\n",
        std::string(kHeader) + "SheetType = 99999999999,1,2,0\nSheetSize = 210,297\nFixed = 0,10,10\n",
        std::string(kHeader) + "SheetType = 0,1,2,0\nSheetSize = 210,297\nFixed = 0,10,10\nFixedHorzPos = " +
            [] {
                std::string s;
                for (int i = 0; i < 1200; ++i)
                    s += "1,";
                return s;
            }() +
            "1\n",
    };
    for (const auto &b : bad) {
        // The bad record stands between two good ones. Getting exactly two back shows that the
        // first was not spoiled and that reading found its place again afterwards.
        auto parsed = parseAll(good + "\n" + b + "\n" + good);
        EXPECT_EQ(parsed.records.size(), 2u) << b.substr(0, 160);
    }
    // Numbers keep the C library's reading otherwise: digits then anything.
    auto lenient = parseAll(std::string(kHeader) + "SheetType = 0,1,2,0\nSheetSize = 210mm,297\n"
                                                   "Fixed = 0,10,10\nFixedHorzPos = 0,,5\nFixedVertPos = 0\n");
    ASSERT_EQ(lenient.records.size(), 1u);
    EXPECT_EQ(lenient.records[0].width, 210);
    // An empty field between two commas counts as 0 and keeps its place, so the 5 is still the
    // third column.
    EXPECT_EQ(lenient.records[0].front.fixed[0].columns, (std::vector<double>{0, 0, 5}));
}

TEST(SheetText, LayoutKindDoesNotChangeUnderExistingBlocks)
{
    // The second type line asks for kind 2 while a grid block already exists. The kind stays 1,
    // but the paper kind is taken over, and the row line after it still reaches the grid block.
    // Changing the kind would leave that block under a layout that does not use it.
    auto parsed = parseAll(std::string(kHeader) + "SheetType = 0,1,2,0\nSheetSize = 210,297\n"
                                                  "Fixed = 0,10,10\nFixedHorzPos = 0\nFixedVertPos = 0\n"
                                                  "SheetType = 0,2,3,0\nFixedVertPos = 20\n");
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0].layoutKind, 1);
    EXPECT_EQ(parsed.records[0].paperKind, 3);
    EXPECT_EQ(parsed.records[0].front.fixed[0].rows.size(), 2u);
}

// Quotes protect a comma, and a doubled quote inside them stands for one. An empty field at the
// start is kept, while a comma at the end adds none. The output vector is refilled on each call,
// as using f again and again here requires.
TEST(SheetText, FieldSplitting)
{
    std::vector<std::string> f;
    listtext::splitFields("a,\"b,c\",d", f);
    EXPECT_EQ(f, (std::vector<std::string>{"a", "b,c", "d"}));
    listtext::splitFields("\"x\"\"y\"", f);
    EXPECT_EQ(f, (std::vector<std::string>{"x\"y"}));
    listtext::splitFields("a,", f);
    EXPECT_EQ(f, (std::vector<std::string>{"a"}));
    listtext::splitFields(",a", f);
    EXPECT_EQ(f, (std::vector<std::string>{"", "a"}));
    // An overlong field is cut, and the next field stays the next field.
    listtext::splitFields(std::string(300, '7') + ",8", f);
    ASSERT_EQ(f.size(), 2u);
    // Of 300 characters 254 are kept. The other 46 are thrown away and do not spill into the next
    // field.
    EXPECT_EQ(f[0].size(), 254u);
    EXPECT_EQ(f[1], "8");
}

TEST(SheetText, RecordTurnedIntoAGridWithoutLabelsIsDropped)
{
    // Complete as a single sheet, then a second type line makes it a grid
    // with no grid at all: written back it could never be read again.
    const Parsed p = parseAll(std::string(kHeader) + "SheetType = 0,0,2,0\nSheetSize = 210,297\n"
                                                     "SheetType = 0,1,2,0\n\n" +
                              kHeader + "SheetType = 0,0,2,0\nSheetSize = 210,297\n\nEND\n");
    ASSERT_EQ(p.records.size(), 1u);
    // Kind 0 shows that the survivor is the second record, as the first had been turned into kind
    // 1.
    EXPECT_EQ(p.records[0].layoutKind, 0);

    // An unknown kind is a single sheet.
    const Parsed odd = parseAll(std::string(kHeader) + "SheetType = 0,0,2,0\nSheetType = 0,10,2,0\n\nEND\n");
    // Kind 10 is taken as 0, and a single sheet needs no block lines, so this record is kept where
    // the grid above was dropped.
    ASSERT_EQ(odd.records.size(), 1u);
    EXPECT_EQ(odd.records[0].layoutKind, 0);

    // Likewise labels followed by a size line of no size.
    EXPECT_TRUE(parseAll(std::string(kHeader) + "SheetType = 0,2,2,0\nSheetSize = 210,297\nFree = 0,10,10\n"
                                                "FreePos = 0,0\nSheetSize = 210,0\n\nEND\n")
                    .records.empty());
}
