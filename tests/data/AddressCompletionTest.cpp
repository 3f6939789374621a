// Completing the address card's postal code and first address line.
#include "ZipTestSupport.h"
#include "data/AddressCompletion.h"
#include "data/ZipFind.h"
#include "data/ZipSearch.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

namespace {

class AddressCompletionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ShippedZipQuery().IsOpen()); }
    ZIPQUERY &q = ShippedZipQuery();
    Profile profile;
    MessageRecorder messages;
};

TEST_F(AddressCompletionTest, SevenDigitTest)
{
    EXPECT_TRUE(IsSevenDigitZip("1000005"));
    EXPECT_TRUE(IsSevenDigitZip("100-0005"));
    EXPECT_FALSE(IsSevenDigitZip("100"));
    EXPECT_FALSE(IsSevenDigitZip("10000050"));
    EXPECT_FALSE(IsSevenDigitZip(""));
}

TEST_F(AddressCompletionTest, SearchByAddressDropsTheHouseNumberAndRetries)
{
    struct Case {
        const char *address;
        const char *firstTown; // pref + city + town, empty when nothing
    } cases[] = {
        {"東京都千代田区丸の内三丁目", "東京都千代田区丸の内"},
        {"東京都千代田区丸の内3-1", "東京都千代田区丸の内"},
        {"東京都千代田区丸の内\r\n", "東京都千代田区丸の内"},
        // Two characters too many at the end: found on the third try.
        {"東京都千代田区丸の内あい", "東京都千代田区丸の内"},
        {"１２３", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        ASSERT_EQ(SearchZipByAddress(sj(c.address), q), kZipOk);
        if (!*c.firstTown) {
            EXPECT_TRUE(q.prefs.empty());
            continue;
        }
        ASSERT_FALSE(q.towns.empty());
        EXPECT_EQ(u8(q.prefs[0].name + q.cities[0].name + q.towns[0].name), c.firstTown);
    }
    // Longer than 99 bytes: its first 99 are searched.
    std::string longAddress = sj("東京都千代田区丸の内");
    while (longAddress.size() < 150)
        longAddress += sj("あ");
    EXPECT_EQ(SearchZipByAddress(longAddress, q), kZipOk);
    EXPECT_EQ(MakeZipKey("12345"), "12345*");
    EXPECT_EQ(MakeZipKey("1000005"), "1000005");
}

TEST_F(AddressCompletionTest, DirectLookupByCode)
{
    std::string zip = "100-0005", address;
    ASSERT_TRUE(CompleteAddressFromDictionary(q, profile, zip, address, {}));
    EXPECT_EQ(u8(address), "東京都千代田区丸の内");
    EXPECT_EQ(zip, "100-0005");

    // An address that already holds the composed one stays; a differing
    // 7-character code is written.
    zip = "1000005";
    address = sj("東京都千代田区丸の内１丁目");
    ASSERT_TRUE(CompleteAddressFromDictionary(q, profile, zip, address, {}));
    EXPECT_EQ(u8(address), "東京都千代田区丸の内１丁目");
    EXPECT_EQ(zip, "100-0005");

    // A code typed with the input method on (full-width digits, the
    // long-vowel mark for the hyphen) is looked up as the code it stands
    // for; the card keeps it as typed unless the dictionary writes another.
    zip = sj("１００ー０００５");
    address.clear();
    ASSERT_TRUE(CompleteAddressFromDictionary(q, profile, zip, address, {}));
    EXPECT_EQ(u8(address), "東京都千代田区丸の内");
    EXPECT_EQ(u8(zip), "１００ー０００５");
    zip = sj("１０００００５");
    ASSERT_TRUE(CompleteAddressFromDictionary(q, profile, zip, address, {}));
    EXPECT_EQ(zip, "100-0005");

    // Without the prefecture check the prefecture is left out.
    profile.WriteProfileInt("Config", "ZipDicCheck", 0);
    zip = "100-0005";
    address.clear();
    ASSERT_TRUE(LookupAddressDirect(q, profile, zip, address));
    EXPECT_EQ(u8(address), "千代田区丸の内");

    // A corporate code takes its address after the town.
    profile.WriteProfileInt("Config", "ZipDicCheck", 1);
    zip = "001-8501";
    address.clear();
    ASSERT_TRUE(LookupAddressDirect(q, profile, zip, address));
    EXPECT_EQ(u8(address), "北海道札幌市北区北二十九条西２丁目１番１号");
    EXPECT_EQ(zip, "001-8501");

    // Keys of an earlier search (a corporate name, a telephone number) do
    // not filter the lookup.
    q.corpKey = sj("*創成学園*");
    q.telKey = "0312345678";
    zip = "100-0005";
    address.clear();
    ASSERT_TRUE(LookupAddressDirect(q, profile, zip, address));
    EXPECT_EQ(u8(address), "東京都千代田区丸の内");

    // A code shared by two cities does not settle.
    zip = "0040000";
    address.clear();
    EXPECT_FALSE(LookupAddressDirect(q, profile, zip, address));
}

TEST_F(AddressCompletionTest, DialogGetsTheCodeSplitAndCancelChangesNothing)
{
    struct Case {
        const char *zip, *first, *second;
    } cases[] = {{"100", "100", ""}, {"100-0005", "100", "0005"}, {"12-34567", "12", "34567"}, {"1*", "1*", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zip);
        std::string zip = c.zip, address = sj("どこか"), seen1, seen2;
        const bool ok = LookupAddressWithDialog(q, profile, zip, address, "0312345678", nullptr, [&](CZipFind &dlg) {
            seen1 = dlg.m_strZip1;
            seen2 = dlg.m_strZip2;
            EXPECT_EQ(dlg.m_strTel, "0312345678");
            return IDCANCEL;
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(seen1, c.first);
        EXPECT_EQ(seen2, c.second);
        EXPECT_EQ(zip, c.zip);
        EXPECT_EQ(u8(address), "どこか");
    }
}

TEST_F(AddressCompletionTest, DialogChoiceKeepsTheTypedHouseNumber)
{
    for (bool withPref : {true, false}) {
        SCOPED_TRACE(withPref);
        std::string zip, address = sj("丸の内一丁目１番");
        const bool ok = CompleteAddressFromDictionary(q, profile, zip, address, {}, nullptr, [&](CZipFind &dlg) {
            dlg.OnInitDialog();
            dlg.findChild<QCheckBox *>("id652")->setChecked(withPref);
            EXPECT_TRUE(SelectLine(dlg.m_listPref, "東京都"));
            EXPECT_TRUE(SelectLine(dlg.m_listCity, "100-0000 千代田区"));
            EXPECT_TRUE(SelectLine(dlg.m_listTown, "100-0005 丸の内"));
            dlg.OnOK();
            return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        });
        ASSERT_TRUE(ok);
        EXPECT_EQ(u8(address), withPref ? "東京都千代田区丸の内１丁目１番" : "千代田区丸の内１丁目１番");
        EXPECT_EQ(zip, "100-0005");
    }
    // The city the user typed after the prefecture is kept as typed.
    profile.WriteProfileInt("Config", "ZipDicCheck", 1);
    std::string zip, address = sj("千代田区丸の内一丁目１番");
    ASSERT_TRUE(LookupAddressWithDialog(q, profile, zip, address, {}, nullptr, [&](CZipFind &dlg) {
        dlg.OnInitDialog();
        EXPECT_TRUE(SelectLine(dlg.m_listTown, "100-0005 丸の内"));
        dlg.OnOK();
        return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }));
    EXPECT_EQ(u8(address), "東京都千代田区丸の内１丁目１番");
}

} // namespace
