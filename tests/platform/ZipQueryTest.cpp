// The postal-code dictionary: searches over the shipped data, and the file
// checks over small dictionaries built here and damaged on purpose.
#include "../../fuzz/ZipFixture.h"
#include "platform/Codepage.h"
#include "platform/postal/ZipIndex.h"
#include "platform/postal/ZipQuery.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The result of fromUtf8 is dereferenced without a check, so pass only text that code page 932 can
// hold. Keys go through here because the dictionary compares them in that code page; a UTF-8
// literal given directly would match no Japanese name.
std::string sj(const char *utf8) { return *codepage::fromUtf8(utf8); }
// Names come back in code page 932. Turning them into UTF-8 lets them be compared with the
// literals of this file and keeps failure messages readable.
std::string u8(const std::string &cp932) { return codepage::toUtf8(cp932); }

// One dictionary is opened for the whole suite and shared through q, which also carries the keys,
// the result lists and the chosen indexes from one call to the next. A new search therefore starts
// with ClearKeys, directly or through searchCode. To go deeper, a test sets prefIndex, cityIndex
// or townIndex from the lists last filled and then calls listBelow.
class ShippedDictionary : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        q = new ZIPQUERY;
        ASSERT_TRUE(OpenZipDictionary(*q, std::string(VESK_SOURCE_DIR) + "/data")) << q->openError;
    }
    static void TearDownTestSuite()
    {
        MultiDB_Close(*q);
        delete q;
    }
    // Clears first, because keys work together: a corporate name left over from an earlier search
    // would narrow this one. The key and the code set must come after the clearing. listBelow
    // leaves searchKind at kZipSearchBelow and nothing is set back here, so the calls below have
    // to return to a normal search.
    int searchCode(const char *key, int codeSet = kZipCurrentCodes)
    {
        q->ClearKeys();
        q->codeSet = codeSet;
        q->zipKey = key;
        return MultiDB_Search(*q);
    }
    // Keeps the keys of the last search, so the listing stays narrowed by them: after "100*" the
    // towns are those with codes of 100. The caller sets the index of each level above first:
    // prefIndex for cities, cityIndex too for towns, and townIndex too for what lies below a town.
    int listBelow(ZipLevel level)
    {
        q->searchKind = kZipSearchBelow;
        q->level = level;
        return MultiDB_Search(*q);
    }
    static ZIPQUERY *q;
};
ZIPQUERY *ShippedDictionary::q = nullptr;

TEST_F(ShippedDictionary, SevenDigitCodeWithOrWithoutHyphenGivesOneTown)
{
    for (const char *key : {"100-0005", "1000005"}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(searchCode(key), kZipOk);
        ASSERT_EQ(q->prefs.size(), 1u);
        ASSERT_EQ(q->cities.size(), 1u);
        ASSERT_EQ(q->towns.size(), 1u);
        // Joining the three names checks all three levels in one comparison, and a failure shows
        // the whole address.
        EXPECT_EQ(u8(q->prefs[0].name + q->cities[0].name + q->towns[0].name), "東京都千代田区丸の内");
        EXPECT_EQ(q->towns[0].zip, "100-0005");
        EXPECT_EQ(q->cities[0].zip, "100-0000"); // the city-wide code
        EXPECT_TRUE(q->corps.empty());
    }
    EXPECT_FALSE(q->DataInfo().empty());
}

TEST_F(ShippedDictionary, CodePrefixListsEveryCodeUnderIt)
{
    ASSERT_EQ(searchCode("100*"), kZipOk);
    // Post-office boxes of 100 lie in Saitama and Chiba too; the islands of
    // Tokyo have codes of 100 as well.
    ASSERT_EQ(q->prefs.size(), 3u);
    EXPECT_EQ(u8(q->prefs[0].name + q->prefs[1].name + q->prefs[2].name), "埼玉県千葉県東京都");
    // Index 2 is 東京都 in the list just checked, so this line depends on the order of the
    // prefectures above.
    q->prefIndex = 2;
    ASSERT_EQ(listBelow(ZipLevel::cities), kZipOk);
    ASSERT_GT(q->cities.size(), 1u);
    // Starting from -1 keeps an index left by an earlier test from standing in for the city when
    // its name is not found.
    q->cityIndex = -1;
    for (size_t i = 0; i < q->cities.size(); ++i)
        if (u8(q->cities[i].name) == "千代田区")
            q->cityIndex = int(i);
    ASSERT_EQ(listBelow(ZipLevel::towns), kZipOk);
    EXPECT_GT(q->towns.size(), 20u);
    bool marunouchi = false;
    for (const auto &t : q->towns) {
        // The code prefix still filters two levels below the search that set it.
        EXPECT_EQ(t.zip.substr(0, 3), "100") << u8(t.name);
        marunouchi |= u8(t.name) == "丸の内";
    }
    EXPECT_TRUE(marunouchi);
    // Wildcards in the middle; "?" stands for one digit.
    ASSERT_EQ(searchCode("100000?"), kZipOk);
    // The key covers 1000000 to 1000009, ten codes at most. The lower bound leaves room for codes
    // that are not in use.
    EXPECT_GE(q->towns.size(), 5u);
    // Full-width digits and hyphens count as their half-width forms.
    ASSERT_EQ(searchCode(sj("１００－０００５").c_str()), kZipBadQuery) << "longer than the key field";
    // Each full-width character takes two bytes in code page 932. Seven digits make 14 bytes and
    // fit; the form with the hyphen above makes 16 and is refused before any search.
    ASSERT_EQ(searchCode(sj("１０００００５").c_str()), kZipOk);
    ASSERT_EQ(q->towns.size(), 1u);
    EXPECT_EQ(u8(q->towns[0].name), "丸の内");
    // A code that does not exist finds nothing, without an error.
    ASSERT_EQ(searchCode("0000000"), kZipOk);
    EXPECT_TRUE(q->prefs.empty());
    // A key without digits is no error either; it just matches no code.
    ASSERT_EQ(searchCode("abc"), kZipOk);
    EXPECT_TRUE(q->prefs.empty());
}

TEST_F(ShippedDictionary, BrowsingPrefectureCityTown)
{
    ASSERT_EQ(searchCode("*"), kZipOk);
    // "*" lists every prefecture in the dictionary's own order, and the indexes 0 and 12 used
    // further down rely on it.
    ASSERT_EQ(q->prefs.size(), 47u);
    EXPECT_EQ(u8(q->prefs.front().name), "北海道");
    EXPECT_EQ(u8(q->prefs[12].name), "東京都");
    EXPECT_EQ(u8(q->prefs.back().name), "沖縄県");
    EXPECT_TRUE(q->corps.empty());

    q->prefIndex = 12;
    ASSERT_EQ(listBelow(ZipLevel::cities), kZipOk);
    // Stays -1 when the name is missing, so the assertion after the loop stops the test before a
    // wrong index is used.
    int chiyoda = -1;
    for (size_t i = 0; i < q->cities.size(); ++i)
        if (u8(q->cities[i].name) == "千代田区")
            chiyoda = int(i);
    ASSERT_GE(chiyoda, 0);
    EXPECT_GT(q->cities.size(), 50u);

    q->cityIndex = chiyoda;
    ASSERT_EQ(listBelow(ZipLevel::towns), kZipOk);
    int marunouchi = -1;
    for (size_t i = 0; i < q->towns.size(); ++i)
        if (u8(q->towns[i].name) == "丸の内")
            marunouchi = int(i);
    ASSERT_GE(marunouchi, 0);
    EXPECT_TRUE(q->towns.front().name.empty()) << "the city-wide code comes first";

    // Below the town: its corporate codes when browsing everything.
    q->townIndex = marunouchi;
    ASSERT_EQ(listBelow(ZipLevel::belowTown), kZipOk);
    EXPECT_TRUE(q->subs.empty());
    EXPECT_FALSE(q->corps.empty());
    for (const auto &c : q->corps)
        EXPECT_EQ(c.zip.substr(0, 3), "100");

    // A town with two codes lists them as sub-entries.
    ASSERT_EQ(searchCode("0600810"), kZipOk);
    ASSERT_EQ(q->towns.size(), 1u);
    EXPECT_EQ(u8(q->towns[0].name), "北十条西");
    EXPECT_EQ(q->towns[0].zip, "060-0810") << "the code that matched, not the town's first";
    // The seven-digit key would go on narrowing the lists, and the town has to show both of its
    // codes. Going back to "*" removes that filter before the way down starts again.
    ASSERT_EQ(searchCode("*"), kZipOk);
    q->prefIndex = 0;
    ASSERT_EQ(listBelow(ZipLevel::cities), kZipOk);
    for (size_t i = 0; i < q->cities.size(); ++i)
        if (u8(q->cities[i].name) == "札幌市北区")
            q->cityIndex = int(i);
    ASSERT_EQ(listBelow(ZipLevel::towns), kZipOk);
    for (size_t i = 0; i < q->towns.size(); ++i)
        if (u8(q->towns[i].name) == "北十条西")
            q->townIndex = int(i);
    ASSERT_EQ(listBelow(ZipLevel::belowTown), kZipOk);
    ASSERT_EQ(q->subs.size(), 2u);
    EXPECT_NE(q->subs[0].zip, q->subs[1].zip);

    // Indexes outside the last lists are refused, never read.
    q->townIndex = 100000;
    EXPECT_EQ(listBelow(ZipLevel::belowTown), kZipBadQuery);
    q->prefIndex = -1;
    EXPECT_EQ(listBelow(ZipLevel::cities), kZipBadQuery);
}

TEST_F(ShippedDictionary, CorporateCodeAndCorporateName)
{
    // A corporate code fills both kinds of list: the town where the addressee lies, and the one
    // corporate entry with its own code and street address.
    ASSERT_EQ(searchCode("0018501"), kZipOk);
    ASSERT_EQ(q->towns.size(), 1u);
    EXPECT_EQ(u8(q->prefs[0].name + q->cities[0].name + q->towns[0].name), "北海道札幌市北区北二十九条西");
    ASSERT_EQ(q->corps.size(), 1u);
    EXPECT_EQ(q->corps[0].zip, "001-8501");
    EXPECT_EQ(u8(q->corps[0].address), "２丁目１番１号");
    EXPECT_NE(u8(q->corps[0].name).find("創成"), std::string::npos);

    // By name, blanks not counting, narrowed by the address text.
    q->ClearKeys();
    // The asterisks on both sides let the text stand anywhere in the name. The key is written
    // without a blank and still has to match a name that contains one.
    q->corpKey = sj("*創成学園札幌創成*");
    ASSERT_EQ(MultiDB_Search(*q), kZipOk);
    ASSERT_EQ(q->corps.size(), 1u);
    EXPECT_EQ(q->corps[0].zip, "001-8501");
    q->ClearKeys();
    q->corpKey = sj("*株式会社*");
    // Together with a corporate name, the address is a filter: the hits shrink to one prefecture
    // and one city.
    q->addressKey = sj("北海道札幌市北区");
    ASSERT_EQ(MultiDB_Search(*q), kZipOk);
    ASSERT_FALSE(q->corps.empty());
    ASSERT_EQ(q->prefs.size(), 1u);
    ASSERT_EQ(q->cities.size(), 1u);
    EXPECT_EQ(u8(q->cities[0].name), "札幌市北区");
    q->ClearKeys();
    // A corporate key of only the wildcard succeeds but lists no corporate code, unlike "*" as a
    // postal code, which lists everything.
    q->corpKey = "*";
    ASSERT_EQ(MultiDB_Search(*q), kZipOk);
    EXPECT_TRUE(q->corps.empty());
}

TEST_F(ShippedDictionary, AddressPrefixSearch)
{
    // The cases leave out the prefecture, put full-width blanks between the parts, or stop at the
    // city. In the last one firstTown ends with the city, because the first town listed is the
    // nameless city-wide entry. minTowns is a lower bound, so towns added to the data break no
    // case.
    struct Case {
        const char *key;
        const char *firstTown; // pref + city + town of the first town
        size_t minTowns;
    } cases[] = {
        {"東京都千代田区丸", "東京都千代田区丸の内", 1},
        {"千代田区丸の内", "東京都千代田区丸の内", 1},
        {"東京都　千代田区　丸の内", "東京都千代田区丸の内", 1},
        {"東京都千代田区丸の内ＪＰタワー２階", "東京都千代田区丸の内ＪＰタワー２階", 1},
        {"札幌市北区北十条西", "北海道札幌市北区北十条西", 1},
        {"東京都千代田区", "東京都千代田区", 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        q->ClearKeys();
        q->addressKey = sj(c.key);
        ASSERT_EQ(MultiDB_Search(*q), kZipOk);
        ASSERT_FALSE(q->prefs.empty());
        ASSERT_FALSE(q->towns.empty());
        EXPECT_EQ(u8(q->prefs[0].name + q->cities[0].name + q->towns[0].name), c.firstTown);
        EXPECT_GE(q->towns.size(), c.minTowns);
        EXPECT_TRUE(q->corps.empty()) << "an address search names no corporate code";
    }
    // A town named exactly by the rest is the one found, not the buildings
    // named after it; a shorter rest still lists them all.
    for (const auto &[key, towns] : {std::pair{"東京都千代田区丸の内", 1}, std::pair{"東京都千代田区丸の", 2}}) {
        SCOPED_TRACE(key);
        q->ClearKeys();
        q->addressKey = sj(key);
        ASSERT_EQ(MultiDB_Search(*q), kZipOk);
        // Here 1 means exactly one town and 2 means at least two. 丸の内 is itself a town name, so
        // only 100-0005 is left; 丸の names no town and falls back to the towns that begin with it.
        if (towns == 1) {
            ASSERT_EQ(q->towns.size(), 1u);
            EXPECT_EQ(q->towns[0].zip, "100-0005");
        } else {
            EXPECT_GE(q->towns.size(), size_t(towns));
        }
    }
    // A town name alone finds the towns of that name anywhere.
    q->ClearKeys();
    q->addressKey = sj("丸の内");
    ASSERT_EQ(MultiDB_Search(*q), kZipOk);
    EXPECT_GT(q->prefs.size(), 3u);
    // Nothing that fits: success with no prefecture.
    q->ClearKeys();
    q->addressKey = sj("存在しない住所");
    ASSERT_EQ(MultiDB_Search(*q), kZipOk);
    EXPECT_TRUE(q->prefs.empty());
}

TEST_F(ShippedDictionary, NoDataForTelephoneOrOldCodesAndBoundedKeys)
{
    q->ClearKeys();
    // kZipNoData tells a search the dictionary cannot answer from one that ran and found nothing,
    // which gives kZipOk with empty lists.
    q->telKey = "0312345678";
    EXPECT_EQ(MultiDB_Search(*q), kZipNoData);
    EXPECT_EQ(searchCode("100", kZipOldCodes), kZipNoData);
    EXPECT_EQ(searchCode("100*", kZipOldCodes), kZipNoData);
    // Listing everything works with old codes too; the records have none.
    ASSERT_EQ(searchCode("*", kZipOldCodes), kZipOk);
    EXPECT_EQ(q->prefs.size(), 47u);

    q->ClearKeys();
    EXPECT_EQ(MultiDB_Search(*q), kZipBadQuery) << "no key";
    // Sixteen bytes is refused for half-width digits just as for the full-width form with a
    // hyphen.
    q->zipKey = std::string(16, '1');
    EXPECT_EQ(MultiDB_Search(*q), kZipBadQuery);
    q->ClearKeys();
    // One more than the limit is the shortest key that must be refused; the corporate key below is
    // tested at the same edge.
    q->addressKey = std::string(kZipAddressKeyMax + 1, 'a');
    EXPECT_EQ(MultiDB_Search(*q), kZipBadQuery);
    q->ClearKeys();
    q->corpKey = std::string(kZipCorpKeyMax + 1, 'a');
    EXPECT_EQ(MultiDB_Search(*q), kZipBadQuery);

    // ClearKeys leaves nothing of the last search to filter the next.
    q->ClearKeys();
    q->corpKey = "x";
    q->telKey = "1";
    q->codeSet = kZipOldCodes;
    q->ClearKeys();
    EXPECT_EQ(searchCode("1000005"), kZipOk);
    EXPECT_EQ(q->towns.size(), 1u);
}

// --- the file ----------------------------------------------------------------

// The small dictionary the fuzz harnesses start from.
std::string tinyIndex()
{
    return ZipFixtureBytes();
}

// memcpy reads the value at any offset without needing alignment, in the machine's byte order. The
// caller keeps at + 4 within the bytes.
uint32_t get32(const std::string &b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
// Overwrites four bytes in place. The length stays the same, so a case using this tests the check
// of the value and not that of the file size.
void set32(std::string &b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

TEST(ZipIndexFile, BuiltTablesReadBack)
{
    auto x = postal::ZipIndex::fromBytes(tinyIndex());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->prefCount(), 2u);
    EXPECT_EQ(x->cityCount(), 2u);
    EXPECT_EQ(x->townCount(), 6u);
    EXPECT_EQ(x->entryCount(), 6u);
    EXPECT_EQ(x->corpCount(), 2u);
    EXPECT_EQ(x->info(), "fixture");
    // Ranges hold indexes into the whole table, so towns.first is the city's nameless entry and
    // towns.first + 1 its next town. City 1 has the city-wide code 1000000, the number for
    // 100-0000; city 0 has none and answers kNoCode.
    const postal::Range towns = x->townsOf(1); // 千代田区
    ASSERT_EQ(towns.size(), 4u);
    EXPECT_TRUE(x->townName(towns.first).empty());
    EXPECT_EQ(x->cityCode(1), 1000000u);
    EXPECT_EQ(x->cityCode(0), postal::kNoCode);
    EXPECT_EQ(x->corpsOf(towns.first + 1).size(), 1u);
    EXPECT_EQ(x->entriesOf(0).size(), 2u); // 北十条西: two codes
    // 1010000 is the first number past the prefix 100, so these bounds cover what the key "100*"
    // asks for.
    const postal::Range codes = x->codesBetween(1000000, 1010000);
    EXPECT_EQ(codes.size(), 4u);
}

TEST(ZipIndexFile, DamagedFilesAreRefused)
{
    const std::string good = tinyIndex();
    // The offsets come from the header of the intact file, so the cases that damage a record still
    // hit it when the fixture's layout moves.
    const uint32_t cityOffset = get32(good, postal::hCityOffset);
    const uint32_t corpOffset = get32(good, postal::hCorpOffset);
    // Each case breaks one rule of the file. The entry offset 0xFFFFFFF0 lies 16 below the 32-bit
    // limit, so adding a table size in 32 bits would wrap to a small number and seem to fit.
    // Prefecture 7 does not exist among the fixture's two, and 10000000 is one more than the
    // largest seven-digit code.
    struct Case {
        const char *what;
        std::function<void(std::string &)> damage;
    } cases[] = {
        {"empty", [](std::string &b) { b.clear(); }},
        {"header only", [](std::string &b) { b.resize(postal::kHeaderSize); }},
        {"truncated", [](std::string &b) { b.resize(b.size() - 4); }},
        {"longer than it says", [](std::string &b) { b += "xxxx"; }},
        {"wrong magic", [](std::string &b) { b[0] = 'X'; }},
        {"newer version", [](std::string &b) { set32(b, postal::hVersion, 2); }},
        {"table past the end", [](std::string &b) { set32(b, postal::hTownCount, 0x10000000); }},
        {"table offset overflow", [](std::string &b) { set32(b, postal::hEntryOffset, 0xFFFFFFF0); }},
        {"strings past the end", [](std::string &b) { set32(b, postal::hStringSize, 0x00FFFFFF); }},
        {"name past the strings", [&](std::string &b) { set32(b, cityOffset, 0xFF00FFFF); }},
        {"city of no prefecture", [&](std::string &b) { set32(b, cityOffset + 4, 7); }},
        {"corporate code too big", [&](std::string &b) { set32(b, corpOffset + 8, 10000000); }},
        {"code table count", [](std::string &b) { set32(b, postal::hCodeCount, 1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case damages its own copy, so no damage carries over into the next one.
        std::string bytes = good;
        c.damage(bytes);
        std::string error;
        EXPECT_FALSE(postal::ZipIndex::fromBytes(bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ZipIndexFile, OpeningAMissingOrDamagedFileFails)
{
    ZIPQUERY q;
    // Without an open dictionary the answer is kZipNotOpen even though no key is set; with an open
    // one the same query gives kZipBadQuery.
    EXPECT_EQ(MultiDB_Search(q), kZipNotOpen);
    EXPECT_FALSE(OpenZipDictionary(q, "/nonexistent-folder"));
    EXPECT_FALSE(q.openError.empty());
    // A valid key changes nothing after a failed opening: the query still counts as not open.
    q.zipKey = "1000005";
    EXPECT_EQ(MultiDB_Search(q), kZipNotOpen);
}

} // namespace
