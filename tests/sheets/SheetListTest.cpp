/*
 * Writes small sheet lists and media tables into a temporary folder, loads them through the store
 * and cache functions, and checks both the records and the files left beside them. The steps of
 * one test share that folder, so a cache written by an earlier load decides what a later load
 * finds, and the order of writes, removals and loads matters. The last test reads the shipped
 * lists and compares them with counts taken straight from the text.
 */
#include "sheets/MediaTable.h"
#include "sheets/SheetList.h"

#include "platform/Codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Names in a loaded record are held in the program's own code page, so a UTF-8 literal has to be
// converted before it can be compared with them or stored in one.
std::string sj(const char *utf8)
{
    return codepage::fromUtf8(utf8).value();
}

// The grid has one row and two columns, at 10 and 100. With the default width of 50 the labels end
// at 60 and 150, inside the 210 of the paper. Tests that merge lists vary the width to tell which
// list a record came from.
std::unique_ptr<FORMDATA> sheet(const std::string &group, const std::string &company, const std::string &product,
                                double labelWidth = 50)
{
    auto fd = std::make_unique<FORMDATA>();
    fd->groupName = group;
    fd->companyName = company;
    fd->productName = product;
    fd->sheetSurfaces = "2";
    fd->unit = 0;
    fd->layoutKind = 1;
    fd->width = 210;
    fd->height = 297;
    FORMDATA_FIXED b;
    b.labelWidth = labelWidth;
    b.labelHeight = 30;
    b.columns = {10, 100};
    b.rows = {20};
    fd->front.fixed = {b};
    return fd;
}

// A new folder is made for each test and removed with the fixture, so the tests can reuse file
// names without meeting each other's caches.
class SheetListFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::string path(const char *name) const { return (dir.path() + "/" + name).toStdString(); }

    // Takes the records over. A failing ASSERT leaves just this helper and marks the test failed;
    // the calling test still runs on.
    void writeList(const char *name, std::vector<std::unique_ptr<FORMDATA>> records)
    {
        SheetPtrList list = std::move(records);
        ASSERT_TRUE(WriteSheetListText(path(name), list));
    }
    static void writeBytes(const std::string &file, const QByteArray &bytes)
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened gives the same empty array as an empty file, so existence is
    // checked separately with QFile::exists.
    static QByteArray readBytes(const std::string &file)
    {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The records differ in product name alone, which makes the order and the origin of a loaded pair
// visible.
std::vector<std::unique_ptr<FORMDATA>> two(const char *first, const char *second)
{
    std::vector<std::unique_ptr<FORMDATA>> v;
    v.push_back(sheet("Tack", "Maker", first));
    v.push_back(sheet("Tack", "Maker", second));
    return v;
}

} // namespace

TEST_F(SheetListFiles, TextLoadWritesCacheThatReadsBackTheSame)
{
    writeList("main.vli", two("A", "B"));
    SheetStore store;
    ASSERT_TRUE(LoadSheetList(store, path("main.vli"), true, false));
    ASSERT_EQ(store.sheets.size(), 2u);
    // The cache is named in upper case beside the list.
    EXPECT_EQ(SheetListCacheName(path("main.vli")), path("MAIN.VLB"));
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path("MAIN.VLB"))));

    SheetPtrList cached;
    // The cache is asked for by the name of the list, not by that of the .VLB file.
    ASSERT_TRUE(LoadSheetListCache(path("main.vli"), cached, false));
    ASSERT_EQ(cached.size(), 2u);
    EXPECT_EQ(cached[1]->productName, "B");
    EXPECT_EQ(cached[0]->front, store.sheets[0]->front);
    // A record that passed through the cache has its mirrored back side.
    EXPECT_EQ(cached[0]->back.fixed.size(), 1u);
    // Mirroring measures from the other paper edge: 210 - 10 - 50 = 150 and 210 - 100 - 50 = 60.
    // The columns stay in the order of the front, so they descend here.
    EXPECT_EQ(cached[0]->back.fixed[0].columns, (std::vector<double>{210 - 10 - 50, 210 - 100 - 50}));
}

TEST_F(SheetListFiles, DamagedOrStaleCacheIsRebuiltFromTheText)
{
    writeList("MAIN.VLI", two("A", "B"));
    SheetStore store;
    ASSERT_TRUE(LoadSheetList(store, path("MAIN.VLI"), true, false));
    // The rebuilt caches below are compared with these bytes, which demands that the same text
    // gives the same cache byte for byte.
    const QByteArray good = readBytes(path("MAIN.VLB"));

    // Cut short, a wrong banner, garbage: each is read from the text again
    // and the cache is written anew.
    for (const QByteArray &bad :
         {good.left(good.size() / 2), QByteArray("garbage"), QByteArray(good).replace(1, 1, "x"), QByteArray()}) {
        // The previous round left a good cache behind, so the damage has to be written anew before
        // the load.
        writeBytes(path("MAIN.VLB"), bad);
        SheetStore again;
        ASSERT_TRUE(LoadSheetList(again, path("MAIN.VLI"), true, false));
        EXPECT_EQ(again.sheets.size(), 2u);
        EXPECT_EQ(readBytes(path("MAIN.VLB")), good);
    }

    // An edited text is noticed although a cache exists.
    writeList("MAIN.VLI", two("A", "C"));
    // "C" is as long as "B", so the edited text has the same size as the old one and a comparison
    // of sizes alone would miss the change.
    SheetStore edited;
    ASSERT_TRUE(LoadSheetList(edited, path("MAIN.VLI"), true, false));
    ASSERT_EQ(edited.sheets.size(), 2u);
    EXPECT_EQ(edited.sheets[1]->productName, "C");

    // Without its text the cache is all there is, and it is used.
    QFile::remove(QString::fromStdString(path("MAIN.VLI")));
    // The cache now in place is the one written by the load of the edited text, hence "C" and not
    // "B".
    SheetStore cacheOnly;
    ASSERT_TRUE(LoadSheetList(cacheOnly, path("MAIN.VLI"), true, false));
    EXPECT_EQ(cacheOnly.sheets[1]->productName, "C");
}

TEST_F(SheetListFiles, RefusedFilesAndUncachedLists)
{
    QFile f(QString::fromStdString(path("OLD.VLI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID = 12.0\r\n\r\nGroupName = x\r\n");
    f.close();
    SheetStore store;
    EXPECT_FALSE(LoadSheetList(store, path("OLD.VLI"), true, false));
    EXPECT_FALSE(LoadSheetList(store, path("MISSING.VLI"), true, false));

    writeList("user.vli", two("A", "B"));
    EXPECT_TRUE(LoadSheetList(store, path("user.vli"), true, false));
    // An empty name stands for a list without a cache. The load above used the same flags as for
    // the main list and still leaves no USER.VLB.
    EXPECT_EQ(SheetListCacheName(path("user.vli")), "");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("USER.VLB"))));
    EXPECT_EQ(SheetListCacheName(path("list.txt")), "");
}

// Two of the three updates replace a record where it stands and the third is appended, so 3 + 1 =
// 4 sheets come out. The label widths show the result: 60 and 70 are from the update, 50 at index
// 2 is the untouched sheet of the other maker.
TEST_F(SheetListFiles, UpdateListReplacesSameNamedSheets)
{
    const std::string teikei = sj("定形");
    std::vector<std::unique_ptr<FORMDATA>> main;
    main.push_back(sheet(teikei, "X", "A4", 50));
    main.push_back(sheet("Tack", "Maker", "P1", 50));
    main.push_back(sheet("Tack", "Other", "P1", 50));
    writeList("Vesk15.VLI", std::move(main));
    std::vector<std::unique_ptr<FORMDATA>> update;
    update.push_back(sheet(teikei, "Y", "A4", 60));     // standard group: any company
    update.push_back(sheet("Tack", "Maker", "P1", 70)); // maker group: same company only
    update.push_back(sheet("Tack", "Maker", "NEW", 80));
    writeList("UPDATE.VLI", std::move(update));

    // Twice: from the texts, then from the caches; both give the same.
    for (int round = 0; round < 2; ++round) {
        SheetStore store;
        ASSERT_TRUE(LoadAllSheetLists(store, dir.path().toStdString(), dir.path().toStdString()));
        ASSERT_EQ(store.sheets.size(), 4u) << round;
        EXPECT_EQ(store.sheets[0]->front.fixed[0].labelWidth, 60);
        EXPECT_EQ(store.sheets[1]->front.fixed[0].labelWidth, 70);
        EXPECT_EQ(store.sheets[2]->companyName, "Other");
        EXPECT_EQ(store.sheets[2]->front.fixed[0].labelWidth, 50);
        EXPECT_EQ(store.sheets[3]->productName, "NEW");
    }
}

TEST_F(SheetListFiles, UserSheetsFromTheUserFolderElseFromTheProgramFolder)
{
    // The program folder holds the lists, the user's sheets are elsewhere.
    const std::string prog = dir.path().toStdString();
    const std::string user = (dir.path() + "/user").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(user)));
    writeList("Vesk15.VLI", two("A", "B"));
    std::vector<std::unique_ptr<FORMDATA>> def;
    def.push_back(sheet("U", "", "D1"));
    writeList("DEFAULT.VLI", std::move(def));
    // The user's sheets come after the two of the main list, so the last of three names the file
    // they were read from. EXPECT is used because the lambda returns a value, which ASSERT does
    // not allow.
    auto lastOf = [&] {
        SheetStore store;
        EXPECT_TRUE(LoadAllSheetLists(store, prog, user));
        EXPECT_EQ(store.sheets.size(), 3u);
        return store.sheets.empty() ? std::string() : store.sheets.back()->productName;
    };
    EXPECT_EQ(lastOf(), "D1");

    // A list an earlier version saved in the program folder still counts.
    std::vector<std::unique_ptr<FORMDATA>> old;
    old.push_back(sheet("U", "", "OLD"));
    writeList("USER.VLI", std::move(old));
    EXPECT_EQ(lastOf(), "OLD");

    SheetPtrList mine;
    mine.push_back(sheet("U", "", "U1"));
    ASSERT_TRUE(WriteSheetListText(user + "/USER.VLI", mine));
    EXPECT_EQ(lastOf(), "U1");

    SheetStore none;
    // The user folder does hold a list by now; without the lists of the program folder the load
    // fails all the same.
    EXPECT_FALSE(LoadAllSheetLists(none, (dir.path() + "/nowhere").toStdString(), user));
}

TEST_F(SheetListFiles, MediaTableTextAndCache)
{
    const std::string file = path("MEDIADATA.DAI");
    // Three entries survive: 101, 123 and the second 101. A key is read from its leading digits,
    // three at most, so "101abc" gives 101 and "1234" gives 123. Lines with a bad key, a bad
    // number or no value are dropped, and nothing after END is read.
    writeBytes(file, "; media\r\nnoise = 1\r\nID = 1.0\r\n101abc = 12, 7, 30\r\n1234 = 5\r\n101 = 99\r\n"
                     "bad = 1\r\n102 = 1,x\r\n=3\r\n103 =\r\nEND\r\n104 = 1\r\n");
    MediaTable table;
    ASSERT_TRUE(LoadMediaTable(dir.path().toStdString(), table));
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0], (MediaEntry{101, {12, 7, 30}}));
    EXPECT_EQ(table[1], (MediaEntry{123, {5}}));
    EXPECT_EQ(*FindMediaEntry(table, 101), (std::vector<int32_t>{12, 7, 30})); // the first of two
    EXPECT_EQ(FindMediaEntry(table, 104), nullptr);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path("MEDIADATA.DAT"))));

    MediaTable cached;
    ASSERT_TRUE(LoadMediaTableFile(cached, file));
    EXPECT_EQ(cached, table);

    // A damaged cache is read from the text again.
    writeBytes(path("MEDIADATA.DAT"), "junk");
    MediaTable rebuilt;
    ASSERT_TRUE(LoadMediaTableFile(rebuilt, file));
    EXPECT_EQ(rebuilt, table);

    // A wrong version refuses the text; no version line gives an empty table.
    QFile::remove(QString::fromStdString(path("MEDIADATA.DAT")));
    // The cache was removed first, so the answer has to come from this text.
    writeBytes(file, "ID = 2.0\r\n101 = 1\r\n");
    MediaTable wrong;
    EXPECT_FALSE(LoadMediaTableFile(wrong, file));
    EXPECT_TRUE(wrong.empty());
    writeBytes(file, "101 = 1\r\n");
    MediaTable noVersion;
    EXPECT_TRUE(LoadMediaTableFile(noVersion, file));
    EXPECT_TRUE(noVersion.empty());
    EXPECT_FALSE(LoadMediaTableFile(noVersion, path("MEDIA.TXT")));
}

TEST(ShippedData, EveryRecordOfTheMainListLoadsComplete)
{
    const std::string data = std::string(VESK_SOURCE_DIR) + "/data/";
    std::vector<std::string> lines;
    QFile f(QString::fromStdString(data + sheetlists::kMainList));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Counting the lines in the raw file gives an expected number that does not depend on the
    // reader under test. The lower bound keeps an empty or cut file from passing as zero equal to
    // zero.
    const int groupLines = int(f.readAll().count("\nGroupName = "));
    ASSERT_GT(groupLines, 400);

    SheetPtrList records;
    uint16_t version = 0;
    ASSERT_TRUE(ReadSheetListText(data + sheetlists::kMainList, records, version));
    EXPECT_EQ(version, 3328);
    EXPECT_EQ(int(records.size()), groupLines);

    int discs = 0, standard = 0, continuous = 0;
    for (const auto &rec : records) {
        EXPECT_TRUE(rec->IsWithinLimits()) << rec->productName;
        // Every label lies on its paper.
        CRectD r;
        // The loop ends at the first index without a label. The margin of 0.01 allows for rounding
        // in positions that lie exactly on an edge.
        for (int n = 0; rec->GetLabelRect(r, true, n); ++n) {
            EXPECT_GE(r.left, -0.01) << rec->productName;
            EXPECT_GE(r.top, -0.01) << rec->productName;
            EXPECT_LE(r.right, rec->width + 0.01) << rec->productName;
            EXPECT_LE(r.bottom, rec->height + 0.01) << rec->productName;
        }
        if (rec->sheetUse == sheetnames::kCdSheetUse && rec->GetCdCaliber() > 0)
            ++discs;
        if (rec->groupName == sheetnames::kTeikeiGroupAlt)
            ++standard;
        if (rec->groupName == sj("連続紙"))
            ++continuous;
    }
    EXPECT_GE(discs, 3);
    EXPECT_GE(standard, 10);
    EXPECT_GE(continuous, 2);

    // Every media number the sheets name is in the shipped media table.
    MediaTable media;
    QTemporaryDir tmp;
    // Loading writes a cache beside the text, so a copy is loaded and the source folder stays as
    // it is.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(data + mediatable::kFileName), tmp.path() + "/MEDIADATA.DAI"));
    ASSERT_TRUE(LoadMediaTable(tmp.path().toStdString(), media));
    for (const auto &rec : records)
        for (const auto *list : {&rec->mediaTypesE, &rec->mediaTypesC})
            for (int32_t id : *list)
                EXPECT_NE(FindMediaEntry(media, id), nullptr) << rec->productName << " " << id;
}
