// Sorting the data window's records: code page 932 key order, the order of
// equal keys, the dialog, and sorting during an extraction.
#include "DataOpsTestSupport.h"

#include "data/DataSort.h"

#include <QComboBox>
#include <QPushButton>

#include <random>

namespace {

// The exchange sort the order must match, compare for compare.
std::vector<size_t> ExchangeSortByHand(const std::vector<std::string> &keys, bool descending)
{
    std::vector<size_t> at(keys.size());
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = i;
    for (size_t p = 0; p + 1 < at.size(); ++p)
        for (size_t q = p + 1; q < at.size(); ++q)
            if (descending ? keys[at[p]] < keys[at[q]] : keys[at[q]] < keys[at[p]])
                std::swap(at[p], at[q]);
    return at;
}

std::string KeyOf(const char *utf8, int column = 0)
{
    MERGERECORD rec;
    rec.SetCell(size_t(column), Sjis(utf8));
    return datasort::SortKey(rec, {column, -1, -1});
}

TEST(DataSortKeys, OrderCharactersByTheirCodePage932Codes)
{
    // Each text sorts before the next.
    const char *ascending[] = {
        "",       // an empty key first
        "10",     // numbers are text
        "9",
        "A",
        "a",
        "ｱ",      // half-width katakana after ASCII
        "ｱｱ",     // a prefix before the longer text
        "ﾝ",
        "　",     // then every double-byte character: 0x8140
        "Ａ",     // full-width A, 0x8260
        "ぁ",     // 0x829F
        "あ",
        "ア",     // katakana after hiragana
        "亜",     // kanji 0x889F
        "腕",     // 0x9872
    };
    std::vector<std::string> keys;
    for (const char *t : ascending)
        keys.push_back(KeyOf(t));
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        EXPECT_LT(keys[i], keys[i + 1]) << ascending[i] << " / " << ascending[i + 1];

    // Two keys join without a separator: ab|c equals a|bc.
    MERGERECORD one, two;
    one.SetCell(0, "ab");
    one.SetCell(1, "c");
    two.SetCell(0, "a");
    two.SetCell(1, "bc");
    EXPECT_EQ(datasort::SortKey(one, {0, 1, -1}), datasort::SortKey(two, {0, 1, -1}));
    // A key on "(なし)" is left out.
    EXPECT_EQ(datasort::SortKey(one, {-1, 1, -1}), KeyOf("c", 1));
}

TEST(DataSortKeys, EqualKeysEndWhereTheExchangeSortPutsThem)
{
    // Small alphabets make many equal keys; both orders; every length up to
    // a few dozen records.
    std::mt19937 random(40);
    for (int round = 0; round < 3000; ++round) {
        const size_t n = random() % 40;
        const int letters = 1 + int(random() % 5);
        std::vector<std::string> keys(n);
        for (auto &k : keys)
            k = std::string(1, char('a' + random() % unsigned(letters)));
        const bool descending = round % 2 == 1;
        ASSERT_EQ(datasort::ExchangeOrder(keys, descending), ExchangeSortByHand(keys, descending))
            << "round " << round;
    }
    // The exchange sort does not keep equal keys in order: 2a 2b 1 gives
    // 1 2b 2a.
    EXPECT_EQ(datasort::ExchangeOrder({"2", "2", "1"}, false), (std::vector<size_t>{2, 1, 0}));
}

TEST_F(DataOpsTest, SortDialogNeedsAKeyAndSortsByTheChosenOnes)
{
    Open({{"b", "2"}, {"a", "10"}, {"c", "9"}, {"", "1"}});
    answer = [&](ui::Dialog &dlg) {
        auto &d = dynamic_cast<CDataSort &>(dlg);
        EXPECT_EQ(d.m_combos[0]->currentIndex(), 1); // column A first
        EXPECT_EQ(d.m_combos[0]->itemText(0), QStringLiteral("(なし)"));
        d.m_combos[0]->setCurrentIndex(0);
        EXPECT_FALSE(d.m_buttonOK->isEnabled());
        d.OnOK();
        EXPECT_EQ(messages.lastText(), QStringLiteral("検索条件を入れてください"));
        EXPECT_EQ(d.result(), 0);
        d.m_combos[1]->setCurrentIndex(2); // key 2 on column B alone
        EXPECT_TRUE(d.m_buttonOK->isEnabled());
        d.OnOK();
        return d.result();
    };
    view->OnSort();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1", "10", "2", "9"}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view->UndoCount(), 1u);

    // Descending by column A: the empty key last.
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(view->SortRecords(0, -1, -1, 1));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"c", "b", "a", ""}));
    // Sorted already: nothing moves, nothing is marked.
    doc.SetModifiedFlag(false);
    EXPECT_FALSE(view->SortRecords(0, -1, -1, 1));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DataOpsTest, SortingAnExtractionLeavesTheOrderOfAllRecords)
{
    Open({{"3"}, {"x"}, {"1"}, {"2"}});
    doc.AllRecords = doc.Records;
    std::erase_if(doc.Records, [](const auto &r) { return r->Cell(0) == "x"; });
    doc.Extracting = 1;
    view->SortRecords(0, -1, -1, 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3"}));
    view->OnEndExtraction();
    EXPECT_EQ(Column(0), (std::vector<std::string>{"3", "x", "1", "2"}));
}

} // namespace
