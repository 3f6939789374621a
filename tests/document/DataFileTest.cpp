// Merge data files: reading (separator, quotes, character sets, cut
// fields), the import's modes, pairing and title rows, the export and its
// round trip, the record limit, and the two commands over fake services.
#include "document/DataFile.h"
#include "../support/Fifo.h"
#include "document/DocServices.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/File.h"
#include "platform/Messages.h"
#include "support/ZipBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Records = std::vector<std::vector<std::string>>;

// Checks merge data at three levels: text given straight to ParseDataText and DecodeDataText,
// files that a CVeskDoc imports and exports, and the menu commands with FakeServices answering in
// place of the dialogs. Helpers write raw bytes into a temporary folder, fill a document's
// Records, and turn them back into plain string tables for comparison. Cells are code page 932
// whatever the file's character set, so expected Japanese text goes through sj. The commands reach
// their dialogs through the installed DocServices, so the fake has to be in place before a command
// runs.
std::string sj(const char *utf8)
{
    // The result is dereferenced without a test, so the text passed in must have a code page 932
    // form.
    return *codepage::fromUtf8(utf8);
}

// The file is not opened in text mode, so CR, LF and the 0x1A end mark reach the disk exactly as
// given.
void WriteBytes(const QString &path, const std::string &bytes)
{
    QFile f(path);
    // A fatal assertion leaves this helper but not the test that called it, which then goes on
    // with no file written.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

// The text as UTF-16 with its byte-order mark.
std::string Utf16(const char *utf8, bool littleEndian)
{
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const QChar c : QString::fromUtf8(utf8)) {
        // Each QChar is one UTF-16 unit. 山 is U+5C71, so lo is 0x71 and hi is 0x5C, and the
        // little-endian form writes 71 5C.
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        // The braces make a string of exactly these two bytes, so the zero byte of an ASCII
        // character is kept.
        out += littleEndian ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

// A file that cannot be opened and an empty one both give an empty string. Where the difference
// matters, the tests ask QFile::exists.
std::string ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// The table's cells, each record cut after its last non-empty cell.
Records Cells(const CVeskDoc &doc)
{
    Records out;
    for (const auto &r : doc.Records) {
        // A copy, so that trimming it leaves the document's record alone.
        std::vector<std::string> cells = r->Cells();
        // Gaps inside a record stay: three empty cells before a filled one are kept. A record with
        // nothing in it becomes {}, so expected tables need not know how wide a record is.
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
        out.push_back(cells);
    }
    return out;
}

// Replaces Records alone. Titles, column types, the remembered pairing and AllRecords keep what
// they had, and the tests rely on that.
void SetRecords(CVeskDoc &doc, const Records &records)
{
    doc.Records.clear();
    for (const auto &cells : records) {
        auto r = doc.NewDataRecord(true);
        for (size_t c = 0; c < cells.size(); ++c)
            r->SetCell(c, cells[c]);
        doc.Records.push_back(r);
    }
}

// The parser chooses the separator itself: a TAB outside quotes in the leading lines selects TAB,
// otherwise it is the comma. A TAB in line five is found and one in line eleven is not, so there x
// TAB y stays a single cell and the comma splits off z.
TEST(DataFile, ReadsSeparatorsQuotesAndLineEnds)
{
    const std::string tenLines = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n";
    // Several cases turn on a quote that never closes. It takes the rest of its own line,
    // separators included, and ends there: a,"b,c gives the two cells a and b,c, and the next line
    // starts a new record. Otherwise one stray quote could swallow the rest of the file.
    struct Case {
        const char *name;
        std::string text;
        char sep;
        Records records;
    } cases[] = {
        {"tab in the fifth line", "a,b\r\n2\r\n3\r\n4\r\nx\ty\r\n", '\t', {{"a,b"}, {"2"}, {"3"}, {"4"}, {"x", "y"}}},
        {"tab in the eleventh line only", tenLines + "x\ty,z\r\n", ',',
         {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}, {"i"}, {"j"}, {"x\ty", "z"}}},
        {"tab inside quotes", "\"a\tb\",c\r\n", ',', {{"a\tb", "c"}}},
        {"doubled quote and text after the quotes", "\"say \"\"hi\"\"\",\"ab\"cd,e", ',',
         {{"say \"hi\"", "abcd", "e"}}},
        {"line ends inside quotes", "\"1\r\n2\",\"3\r4\",\"5\n6\"\n", ',', {{"1\r\n2", "3\r4", "5\n6"}}},
        {"a quote that never closes ends at its line end", "a,\"b,c\r\nd\r\ne", ',', {{"a", "b,c"}, {"d"}, {"e"}}},
        {"a stray quote is not closed by a later field's opening quote", "1,\"x\r\n2\n3,\"y\",z\r\n4\r\n", ',',
         {{"1", "x"}, {"2"}, {"3", "y", "z"}, {"4"}}},
        {"a stray quote hides no TAB of the lines after it", "\"a\tb\r\nc\td\r\n", '\t', {{"a\tb"}, {"c", "d"}}},
        {"bare CR, LF and CR LF end records", "a\rb\nc\r\nd", ',', {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"empty line and trailing separators", "a,\r\n\r\n,\r\n", ',', {{"a", ""}, {}, {"", ""}}},
        {"end mark of old text files", "a,b\r\n\x1a", ',', {{"a", "b"}}},
        {"a damaged character hides no line end or quote", "\xF8\r\n\x94\",x", ',', {{"\xF8"}, {"\x94\"", "x"}}},
        {"double-byte characters with a backslash trail byte", sj("表,能") + "\t" + sj("ソ"), '\t',
         {{sj("表,能"), sj("ソ")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        datafile::DataText out;
        datafile::ParseDataText(c.text, out);
        EXPECT_EQ(out.separator, c.sep);
        // The records are compared untrimmed here, so an empty line, which is {}, differs from a
        // line with one comma, which is two empty cells. The double-byte case matters because 表
        // ends in the byte 0x5C, a backslash when read alone.
        EXPECT_EQ(out.records, c.records);
        EXPECT_EQ(out.cutFields, 0);
    }
}

// A field holds at most 255 bytes of code page 932. What is cut off must still be read up to the
// next separator, or last would not arrive as the fourth field.
TEST(DataFile, LongFieldsAreCutWithoutShiftingLaterFields)
{
    const std::string longField(300, 'x');
    // A cut at byte 255 would split 日 in two, so the whole character goes and 254 bytes remain.
    const std::string kanji = std::string(254, 'y') + sj("日"); // 256 bytes
    datafile::DataText out;
    datafile::ParseDataText(longField + ",\"" + longField + "\"," + kanji + ",last\r\nnext", out);
    ASSERT_EQ(out.records.size(), 2u);
    EXPECT_EQ(out.records[0], (std::vector<std::string>{std::string(255, 'x'), std::string(255, 'x'),
                                                        std::string(254, 'y'), "last"}));
    EXPECT_EQ(out.records[1], std::vector<std::string>{"next"});
    // Counts fields, not bytes: the plain one, the quoted one and the one ending in 日.
    EXPECT_EQ(out.cutFields, 3);
}

// The same record in five encodings has to come out as the same code page 932 cells. The utf8 flag
// is also set for UTF-16 input, so it tells Unicode text from code page text and not one Unicode
// form from another.
TEST(DataFile, CharacterSets)
{
    const std::string name = sj("山田太郎");
    struct Case {
        const char *name;
        std::string bytes;
        bool utf8;
    } cases[] = {
        {"code page 932", name + ",1\r\n", false},
        {"UTF-8", std::string("\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E") + ",1\r\n", true},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E,1\r\n", true},
        {"UTF-16 little-endian", Utf16("山田太郎\t1\r\n", true), true},
        {"UTF-16 big-endian", Utf16("山田太郎,1\r\n", false), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        datafile::DataText out;
        QString error;
        ASSERT_TRUE(datafile::DecodeDataText(c.bytes, out, error));
        EXPECT_EQ(out.utf8, c.utf8);
        EXPECT_EQ(out.records, (Records{{name, "1"}}));
    }

    // Hangul has no code page 932 form: refused, naming where it stands
    // (the quoted line end before it does not end the record).
    datafile::DataText out;
    QString error;
    // The position counts records and fields from 1. The line end inside "c\nd" belongs to its
    // field, so the Hangul stands in record 2, field 3, although it is on the third line of the
    // text.
    EXPECT_FALSE(datafile::DecodeDataText("a,b\n\"c\nd\",e,x\xED\x95\x9C\n", out, error));
    EXPECT_TRUE(error.contains(QStringLiteral("2行目の3番目の項目")) && error.contains(QStringLiteral("U+D55C")))
        << error.toStdString();
    // Emptied between the calls, so that a text left by one refusal cannot satisfy the check on
    // the next.
    error.clear();
    EXPECT_FALSE(datafile::DecodeDataText(Utf16("a\r\nb,한\r\n", true), out, error));
    EXPECT_TRUE(error.contains(QStringLiteral("2行目の2番目の項目"))) << error.toStdString();
    // A UTF-16 file cut inside a character.
    error.clear();
    // After the byte-order mark come four bytes for ab and then a single one, half of a UTF-16
    // unit.
    EXPECT_FALSE(datafile::DecodeDataText(Utf16("ab", true) + "c", out, error));
    EXPECT_FALSE(error.isEmpty());
    // Half-width katakana (ﾃｱﾃ) that pass for two-byte UTF-8 stay code page
    // 932, also when the last of them looks like a cut UTF-8 character.
    ASSERT_TRUE(datafile::DecodeDataText("\xC3\xB1\xC3", out, error));
    EXPECT_FALSE(out.utf8);
    EXPECT_EQ(out.records, (Records{{"\xC3\xB1\xC3"}}));
}

// Gives each test a temporary folder of its own, removed together with the fixture, so the same
// file name can be used in several tests without one seeing the other's data.
class DataFileIo : public ::testing::Test
{
protected:
    // Builds a name inside the folder and creates nothing, so a test can also use it for a file
    // that must not exist.
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    MessageRecorder messages;
};

TEST_F(DataFileIo, ExportThenImportGivesTheSameTable)
{
    // Each cell holds something that could break on the way: separators, quotes, every kind of
    // line end, text of just 255 bytes, a backslash trail byte, an empty record, leading gaps, and
    // 0x1A, which ends a text file when it stands outside quotes.
    const Records table = {
        {"comma,inside", "quote\"inside", "tab\tinside", "\t"},
        {"crlf\r\nbreak", "", "cr\ronly", "lf\nonly"},
        {std::string(255, 'a'), std::string(253, 'b') + sj("日"), sj("東京都千代田区"), sj("表示")},
        {},
        {"", "", "", "last column"},
        {"\"", ",", "\x1a", "  spaced  "},
    };
    CVeskDoc source;
    SetRecords(source, table);
    datafile::ExportResult exported;
    ASSERT_TRUE(source.ExportDataFile(Path("out.csv"), &exported));
    // The two longest cells are exactly at the limit, 255 single bytes and 253 plus the two of 日,
    // so neither may be counted as cut.
    EXPECT_EQ(exported.cutCells, 0);
    EXPECT_TRUE(messages.shown.empty());
    // No title line, four cells to every line, even the empty record's.
    const std::string bytes = ReadBytes(Path("out.csv"));
    EXPECT_EQ(bytes.rfind("\"comma,inside\",\"quote\"\"inside\",\"tab\tinside\",\"\t\"\r\n", 0), 0u);
    // The empty record is written as three commas, matching the four columns of the widest record.
    // It keeps its place in the table that way.
    EXPECT_NE(bytes.find("\r\n,,,\r\n"), std::string::npos);

    CVeskDoc target;
    datafile::ImportResult imported;
    ASSERT_TRUE(target.ImportDataFile(Path("out.csv"), datafile::kReplace, false, false, &imported));
    // The empty record counts as well, which makes six.
    EXPECT_EQ(imported.imported, int(table.size()));
    EXPECT_EQ(Cells(target), table);
    EXPECT_EQ(target.ContinuousMerge, 1);
}

// Cut cells do not stop an export: it succeeds and shows one message with their number. 300 bytes
// become 255, and 254 plus the two of 字 become 254, because the character is not split.
TEST_F(DataFileIo, ExportSaysWhenItCutsCells)
{
    CVeskDoc doc;
    SetRecords(doc, {{std::string(300, 'z'), std::string(254, 'k') + sj("字")}, {"short"}});
    datafile::ExportResult result;
    ASSERT_TRUE(doc.ExportDataFile(Path("cut.csv"), &result));
    EXPECT_EQ(result.cutCells, 2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("2個のセル")));

    // Reading the file back shows that the cells were already shortened on disk, and not by the
    // import.
    CVeskDoc back;
    ASSERT_TRUE(back.ImportDataFile(Path("cut.csv"), datafile::kReplace, false, false));
    EXPECT_EQ(Cells(back), (Records{{std::string(255, 'z'), std::string(254, 'k')}, {"short"}}));
}

// Having nothing to save is not a failure: the call returns true, sets noData and creates no file.
// A path that cannot be written returns false and gives its reason in error.
TEST_F(DataFileIo, ExportWithoutDataOrPlaceToWrite)
{
    CVeskDoc doc;
    // Two records exist, but none of their cells is filled, and that counts as no data.
    SetRecords(doc, {{}, {}});
    datafile::ExportResult result;
    EXPECT_TRUE(doc.ExportDataFile(Path("none.csv"), &result));
    EXPECT_TRUE(result.noData);
    EXPECT_FALSE(QFile::exists(Path("none.csv")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("保存するデータが入力されていません"));

    SetRecords(doc, {{"x"}});
    // The folder named missing was never created, so the file cannot be opened for writing.
    EXPECT_FALSE(doc.ExportDataFile(Path("missing/folder.csv"), &result));
    EXPECT_FALSE(result.error.isEmpty());
}

// Each case imports the same two-line file into a document that already has a record, a title and
// a column type, and so shows what each mode keeps and what it replaces.
TEST_F(DataFileIo, ModesPairingAndTitleRows)
{
    WriteBytes(Path("in.csv"), "t0,t1,t2,t3\r\na,b,c,d\r\n");
    // The source and target lists are read in pairs by position, counting from 0: {2} with {5}
    // puts the third field, c, into the sixth column. Empty lists stand for an import without
    // pairing.
    struct Case {
        const char *name;
        int mode;
        bool titleRow;
        std::vector<uint16_t> source, target;
        Records records;
        std::vector<std::string> titles; // of columns 0, 1, 2 and 5
        uint32_t type0;
    } cases[] = {
        {"append skips the title line", datafile::kAppend, true, {}, {}, {{"old"}, {"a", "b", "c", "d"}},
         {"T", "", "", ""}, 3},
        {"append without title row", datafile::kAppend, false, {}, {}, {{"old"}, {"t0", "t1", "t2", "t3"}, {"a", "b", "c", "d"}},
         {"T", "", "", ""}, 3},
        {"replace keeping types takes titles", datafile::kReplaceKeepTypes, true, {}, {}, {{"a", "b", "c", "d"}},
         {"t0", "t1", "t2", ""}, 3},
        {"replace resets types", datafile::kReplace, false, {}, {}, {{"t0", "t1", "t2", "t3"}, {"a", "b", "c", "d"}},
         {"T", "", "", ""}, 0},
        {"field 2 to column 5 only", datafile::kReplace, true, {2}, {5}, {{"", "", "", "", "", "c"}},
         {"T", "", "", "t2"}, 0},
        {"first usable pairing of a field wins", datafile::kReplace, false, {0, 0, 1, 1}, {64, 2, 0, 4},
         {{"t1", "", "t0"}, {"b", "", "a"}}, {"T", "", "", ""}, 0},
    };
    // In the last case field 0 is paired with 64, which is passed over, and then with 2, which is
    // used. Field 1 goes to column 0, and its later pairing with 4 is ignored. The line t0,t1
    // therefore becomes t1, empty, t0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CVeskDoc doc;
        SetRecords(doc, {{"old"}});
        // Title T and type 3 are markers. Append keeps both and merely skips a title line,
        // kReplaceKeepTypes keeps the type but takes the titles, and kReplace sets the type to 0.
        doc.ColumnTitles[0] = "T";
        doc.ColumnTypes[0] = 3;
        doc.ImportSourceColumns = c.source;
        doc.ImportTargetColumns = c.target;
        ASSERT_TRUE(doc.ImportDataFile(Path("in.csv"), c.mode, !c.source.empty(), c.titleRow));
        EXPECT_EQ(Cells(doc), c.records);
        // With field 2 paired to column 5, that column alone gets a new title. Column 0 is not a
        // target and keeps its T.
        EXPECT_EQ((std::vector<std::string>{doc.ColumnTitles[0], doc.ColumnTitles[1], doc.ColumnTitles[2],
                                            doc.ColumnTitles[5]}),
                  c.titles);
        EXPECT_EQ(doc.ColumnTypes[0], c.type0);
    }
}

// The first line of bad.csv is readable, yet it must not reach the table: an import that fails
// changes nothing, even in replace mode.
TEST_F(DataFileIo, UnreadableFileLeavesTheTable)
{
    CVeskDoc doc;
    SetRecords(doc, {{"keep"}});
    WriteBytes(Path("bad.csv"), "ok\r\n\xF0\x9F\x98\x80\r\n"); // an emoji: no code page 932 form
    // absent.csv is never written, so a file that cannot be opened is held to the same rule as one
    // that cannot be decoded.
    for (const char *name : {"bad.csv", "absent.csv"}) {
        SCOPED_TRACE(name);
        datafile::ImportResult result;
        EXPECT_FALSE(doc.ImportDataFile(Path(name), datafile::kReplace, false, false, &result));
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(Cells(doc), (Records{{"keep"}}));
    }
}

// Two records are there already and the file has kMaxRecords + 5 lines, so kMaxRecords - 2 fit and
// 7 are left out.
TEST_F(DataFileIo, RecordLimitCountsWhatWasLeft)
{
    std::string text;
    for (int i = 0; i < merge::kMaxRecords + 5; ++i)
        text += std::to_string(i) + "\r\n";
    WriteBytes(Path("big.csv"), text);
    CVeskDoc doc;
    SetRecords(doc, {{"kept"}, {"kept"}});
    datafile::ImportResult result;
    // Reaching the limit still counts as success. The caller learns of the rest through
    // notImported.
    ASSERT_TRUE(doc.ImportDataFile(Path("big.csv"), datafile::kAppend, false, false, &result));
    EXPECT_EQ(result.imported, merge::kMaxRecords - 2);
    EXPECT_EQ(result.notImported, 7);
    EXPECT_EQ(doc.Records.size(), size_t(merge::kMaxRecords));
    // The lines are numbered from 0, so the last of the kMaxRecords - 2 lines taken is number
    // kMaxRecords - 3. This shows that the file's beginning is kept and its end dropped.
    EXPECT_EQ(doc.Records.back()->Cell(0), std::to_string(merge::kMaxRecords - 3));
}

// A workbook is first converted to a CSV file, which then goes through the ordinary import, so
// both steps have to agree on quoting.
TEST_F(DataFileIo, SpreadsheetsBecomeDataFiles)
{
    QString error;
    ASSERT_TRUE(ConvertSpreadsheetToCsv(QStringLiteral(VESK_FIXTURES "/spreadsheet/names.xls"), Path("xls.csv"), error))
        << error.toStdString();
    CVeskDoc doc;
    // The title row is taken, so the sheet's first row becomes the column titles and is missing
    // from the records.
    ASSERT_TRUE(doc.ImportDataFile(Path("xls.csv"), datafile::kReplace, false, true));
    EXPECT_EQ(std::vector<std::string>(doc.ColumnTitles.begin(), doc.ColumnTitles.begin() + 4),
              (std::vector<std::string>{sj("氏名"), sj("郵便番号"), sj("住所"), sj("点数")}));
    // A comma or quotes inside a cell survive the step through CSV, numbers arrive as text, and
    // the sheet's empty row stays as an empty record.
    EXPECT_EQ(Cells(doc), (Records{{sj("山田 太郎"), "100-0001", sj("東京都千代田区千代田1-1"), "85"},
                                   {sj("佐藤, 花子"), "", sj("大阪府大阪市北区"), "92.5"},
                                   {},
                                   {sj("ｶﾀｶﾅ"), "\"quoted\"", "", "7"}}));

    // Text code page 932 cannot hold is named by its cell.
    WriteBytes(Path("hangul.xlsx"), testzip::Workbook({"<t>ok</t>", "<t>\xED\x95\x9C</t>"},
                                                      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c>"
                                                      "<c r=\"B2\" t=\"s\"><v>1</v></c></row>"));
    EXPECT_FALSE(ConvertSpreadsheetToCsv(Path("hangul.xlsx"), Path("hangul.csv"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("セルB2"))) << error.toStdString();
    // A refused conversion leaves no half-written file behind that could be imported later.
    EXPECT_FALSE(QFile::exists(Path("hangul.csv")));
}

// Answers the file dialogs and the import dialog as a user would.
class FakeServices : public DocServices
{
public:
    QString ChooseDataFile(bool save, const QString &) override { return save ? savePath : openPath; }
    bool RunImportDialog(CVeskDoc &doc, datafile::ImportChoice &c) override
    {
        // Copied before the answers below overwrite it, so the tests can see what the program
        // offered to the dialog.
        seen = c;
        // The real dialog reads through the program's reader, which
        // refuses a pipe.
        seenFile = IsSpecialFile(c.path) ? std::string() : ReadBytes(c.path);
        // A cancelled dialog returns before any answer is written, so the caller's choice stays as
        // it was handed in.
        if (!accept)
            return false;
        c.mode = mode;
        c.titleRow = titleRow;
        c.sourceColumns = source;
        c.targetColumns = target;
        return true;
    }
    // Counts the calls, so a test can tell that the data window came up once and not again after a
    // cancel.
    void ShowDataWindow(CVeskDoc &) override { ++shown; }

    QString openPath, savePath;
    bool accept = true;
    int mode = datafile::kReplace;
    bool titleRow = false;
    std::vector<uint16_t> source, target;
    // Stays default-built until the import dialog runs, so an empty path in it proves that the
    // dialog never came up.
    datafile::ImportChoice seen;
    std::string seenFile;
    int shown = 0;
};

// Installs the fake for the length of one test. It is a member of the fixture, so TearDown has to
// uninstall it before it is destroyed, or DocServices would keep a dangling pointer.
class DataCommands : public DataFileIo
{
protected:
    void SetUp() override { DocServices::Install(&services); }
    void TearDown() override { DocServices::Install(nullptr); }
    FakeServices services;
};

// Passing nullptr to OnCmdMsg runs the command, while passing a CmdUI asks whether it is enabled.
TEST_F(DataCommands, ImportKeepsThePairingAndShowsTheData)
{
    WriteBytes(Path("in.txt"), "a\tb\tc\r\n");
    services.openPath = Path("in.txt");
    services.source = {2};
    services.target = {5};
    CVeskDoc doc;
    // A remembered pairing that differs from the dialog's answer, so the checks can tell what was
    // offered from what was taken over.
    doc.ImportSourceColumns = {1};
    doc.ImportTargetColumns = {1};
    ASSERT_TRUE(doc.OnCmdMsg(CVeskDoc::kImportDataCommand, nullptr));
    // The dialog saw the remembered pairing and an empty table.
    EXPECT_EQ(services.seen.sourceColumns, std::vector<uint16_t>{1});
    EXPECT_TRUE(services.seen.noCurrentData);
    // The file is named in.txt, so the extension is handed over with its dot and in capitals.
    EXPECT_EQ(services.seen.extension, QStringLiteral(".TXT"));
    EXPECT_FALSE(services.seen.spreadsheet);
    EXPECT_EQ(doc.ImportSourceColumns, std::vector<uint16_t>{2});
    EXPECT_EQ(doc.ImportTargetColumns, std::vector<uint16_t>{5});
    EXPECT_EQ(Cells(doc), (Records{{"", "", "", "", "", "c"}}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(services.shown, 1);

    // Cancelled in the dialog: nothing changes.
    services.accept = false;
    // The fake would now answer with an empty source list. Had the cancelled dialog's choice been
    // taken over, the remembered {2} would be gone.
    services.source.clear();
    // Cancelling still returns true: the command was handled, even though nothing was imported.
    EXPECT_TRUE(doc.OnCmdMsg(CVeskDoc::kImportDataCommand, nullptr));
    EXPECT_EQ(doc.ImportSourceColumns, std::vector<uint16_t>{2});
    EXPECT_EQ(services.shown, 1);
}

// Unlike the document's own import, the command reports to the user: one message for the lines
// beyond the limit, and one with the position when the file cannot be read.
TEST_F(DataCommands, ImportTellsWhatItLeftOutOrCouldNotRead)
{
    std::string text;
    for (int i = 0; i < merge::kMaxRecords + 3; ++i)
        text += "r\r\n";
    WriteBytes(Path("big.csv"), text);
    services.openPath = Path("big.csv");
    CVeskDoc doc;
    // The document starts empty, so of kMaxRecords + 3 lines exactly three do not fit. The import
    // succeeds in spite of its message.
    ASSERT_TRUE(doc.OnImportData());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("3件のデータは読み込まれませんでした")))
        << messages.shown[0].text.toStdString();

    messages.shown.clear();
    // A UTF-8 byte-order mark and then one Hangul character, which is therefore record 1, field 1.
    WriteBytes(Path("bad.csv"), "\xEF\xBB\xBF\xED\x95\x9C");
    services.openPath = Path("bad.csv");
    EXPECT_FALSE(doc.OnImportData());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("読み込みができませんでした\n1行目の1番目")));
    // The table still holds everything from the first import, because the failed one did not clear
    // it.
    EXPECT_EQ(doc.Records.size(), size_t(merge::kMaxRecords));

    // While extracting there is no import.
    doc.Extracting = 1;
    // With a CmdUI the call runs no import but fills in m_enabled for the menu.
    ui::CmdUI state(CVeskDoc::kImportDataCommand);
    doc.OnCmdMsg(CVeskDoc::kImportDataCommand, &state);
    EXPECT_FALSE(state.m_enabled);
}

// A named pipe chosen for データ読み込み, as text or as a workbook, is
// refused before it is opened (it would wait for a writer).
TEST_F(DataCommands, APipeIsRefusedAndLeavesTheTable)
{
    CVeskDoc doc;
    SetRecords(doc, {{"keep"}});
    // The extension decides whether a file is read as text or as a workbook, and each of these
    // ways in must refuse the pipe.
    for (const char *name : {"pipe.csv", "pipe.xls", "pipe.xlsx"}) {
        SCOPED_TRACE(name);
        const Fifo pipe(Path(name));
        // Without a pipe at this path the import would fail for lack of a file, and the test would
        // pass for the wrong reason.
        ASSERT_TRUE(pipe.Made());
        services.openPath = Path(name);
        messages.shown.clear();
        EXPECT_FALSE(doc.OnImportData());
        // The error message alone would not show whether the pipe had been opened first, so the
        // openings are counted as well.
        EXPECT_EQ(pipe.Opened(), 0);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("読み込みができませんでした")));
        EXPECT_EQ(Cells(doc), (Records{{"keep"}}));
    }
}

TEST_F(DataCommands, DamagedWorkbookLeavesTheTable)
{
    auto parts = testzip::WorkbookParts({"<t>x</t>"}, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    // Removes the part that links the workbook to its sheets. The archive itself can still be
    // read, so the failure comes from the workbook's structure and not from a broken ZIP.
    std::erase_if(parts, [](const testzip::Entry &e) { return e.name == "xl/_rels/workbook.xml.rels"; });
    WriteBytes(Path("bad.xlsx"), testzip::Build(parts));
    services.openPath = Path("bad.xlsx");
    CVeskDoc doc;
    SetRecords(doc, {{"keep"}});
    EXPECT_FALSE(doc.OnImportData());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("読み込みができませんでした")));
    EXPECT_EQ(Cells(doc), (Records{{"keep"}}));
    EXPECT_TRUE(services.seen.path.isEmpty()); // the import dialog never came up
}

// The command turns a failed write into one message, and it warns when an extraction narrows what
// is saved.
TEST_F(DataCommands, ExportReportsAFailedWrite)
{
    CVeskDoc doc;
    SetRecords(doc, {{"x"}});
    // None of these folders exists, so the file cannot be created.
    services.savePath = Path("no/such/folder/out.csv");
    doc.OnExportData();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("保存ができませんでした")));

    // While extracting, the extracted records alone are written, after a word.
    messages.shown.clear();
    services.savePath = Path("some.csv");
    // The full list has to be copied before SetRecords replaces Records. Afterwards AllRecords
    // holds x and y while Records holds y alone, as during an extraction.
    doc.AllRecords = doc.Records;
    SetRecords(doc, {{"y"}});
    doc.AllRecords.push_back(doc.Records[0]);
    doc.Extracting = 1;
    doc.OnExportData();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("抽出されたデータのみが保存されます。")));
    // The record x, found in AllRecords alone, is missing from the file. A plain cell such as y is
    // written without quotes.
    EXPECT_EQ(ReadBytes(Path("some.csv")), "y\r\n");
}

} // namespace
