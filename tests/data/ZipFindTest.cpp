// The address search dialog driven as a user would, over the shipped
// dictionary, offscreen.
#include "ZipTestSupport.h"
#include "data/ZipFind.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QTest>

#include <utility>

namespace {

// Drives a CZipFind dialog through its handlers and widgets and compares its four lists, its
// result members and the recorded messages with what the shipped dictionary holds. The usual path
// fills a search field or selects list lines, runs a search handler, calls OnOK and reads
// m_strPref, m_strCity, m_strTown and m_strZip1. OnInitDialog has to come first, since it fills
// the lists, and a search text for the opening must be set before it. The dictionary is shared by
// all tests, while the profile and the message recorder are new for each one. The dialog's strings
// are code page 932, so sj and u8 convert at the border.
class ZipFindTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so a missing dictionary is
    // reported once and not as a row of wrong counts.
    void SetUp() override { ASSERT_TRUE(ShippedZipQuery().IsOpen()); }
    ZIPQUERY &q = ShippedZipQuery();
    // The dialog writes its settings here, and the tests read them back through the same object.
    Profile profile;
    MessageRecorder messages;
};

// With every search field empty the dialog starts in browsing mode, and the lower lists stay
// disabled until a line above them is chosen.
TEST_F(ZipFindTest, OpeningWithNothingShowsAllPrefectures)
{
    CZipFind dlg(q, profile);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_listPref->count(), 47);
    EXPECT_TRUE(dlg.m_listPref->isEnabled());
    EXPECT_FALSE(dlg.m_listCity->isEnabled());
    EXPECT_FALSE(dlg.m_listTown->isEnabled());
    EXPECT_FALSE(dlg.m_listHojin->isEnabled());
    EXPECT_TRUE(messages.shown.empty());
    // No prefecture is chosen yet, so the first click on any lists it.
    EXPECT_EQ(dlg.m_listPref->currentRow(), -1);
    // setCurrentRow signals only when the row changes. Had the list opened at row 0, a click on
    // its first line would run no handler.
    ASSERT_TRUE(SelectLine(dlg.m_listPref, "北海道"));
    EXPECT_TRUE(dlg.m_listCity->isEnabled());
    EXPECT_GT(dlg.m_listCity->count(), 100);
    // The test has selected no city at this point: the prefecture alone is enough to open the town
    // list.
    EXPECT_TRUE(dlg.m_listTown->isEnabled());
}

// A miss during the opening stays silent, unlike a miss in a search the user starts, which shows a
// message.
TEST_F(ZipFindTest, OpeningWithAnAddressThatFindsNothingShowsEmptyListsQuietly)
{
    CZipFind dlg(q, profile);
    dlg.m_strCity = sj("存在しない住所");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_listPref->count(), 0);
    EXPECT_EQ(dlg.m_listTown->count(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ZipFindTest, PostalCodeSearchAndChoice)
{
    CZipFind dlg(q, profile);
    dlg.m_strZip1 = "100"; // three digits: searched as 100*
    dlg.OnInitDialog();
    // This count comes from the dictionary's own data, where codes beginning with 100 lie in three
    // prefectures.
    EXPECT_EQ(dlg.m_listPref->count(), 3);
    EXPECT_TRUE(dlg.m_listCity->isEnabled());

    // The first box still holds the 100 given at the opening, so this search is for 100-0005.
    dlg.findChild<QLineEdit *>("id564")->setText("0005");
    dlg.OnSearchZip();
    ASSERT_EQ(dlg.m_listTown->count(), 1);
    EXPECT_EQ(dlg.m_listTown->currentRow(), 0) << "a single line is selected";
    EXPECT_EQ(dlg.m_listTown->item(0)->text(), QString::fromUtf8("100-0005 丸の内"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(u8(dlg.m_strPref), "東京都");
    EXPECT_EQ(u8(dlg.m_strCity), "千代田区") << "the name, without the code its line shows";
    EXPECT_EQ(u8(dlg.m_strTown), "丸の内");
    // The member that came in with three digits goes out with the whole code and its hyphen.
    EXPECT_EQ(dlg.m_strZip1, "100-0005");
    // OnOK stores the check box's state. The fallback -1 tells a stored 0 from an entry that was
    // never written.
    EXPECT_EQ(profile.GetProfileInt("Config", "AddrHojinCheck", -1), 0);

    // A code that does not exist: the message once, the lists emptied.
    dlg.findChild<QLineEdit *>("id1634")->setText("000");
    // OnOK leaves the dialog object usable, so the same one can search again with both boxes
    // replaced.
    dlg.findChild<QLineEdit *>("id564")->setText("0000");
    dlg.OnSearchZip();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.lastText(), QString::fromUtf8("住所を確定できませんでした"));
    EXPECT_FALSE(dlg.m_listPref->isEnabled());
    EXPECT_FALSE(dlg.m_listTown->isEnabled());
}

// Each selection fills the list below it, so the lines have to be chosen in the order prefecture,
// city, town, corporate entry.
TEST_F(ZipFindTest, BrowsingToACorporateEntry)
{
    CZipFind dlg(q, profile);
    dlg.OnInitDialog();
    ASSERT_TRUE(SelectLine(dlg.m_listPref, "東京都"));
    EXPECT_TRUE(dlg.m_listCity->isEnabled());
    ASSERT_TRUE(SelectLine(dlg.m_listCity, "100-0000 千代田区"));
    EXPECT_TRUE(dlg.m_listTown->isEnabled());
    // The first town line stands for the whole city: its bracketed text means that the place is
    // not listed below.
    EXPECT_EQ(dlg.m_listTown->item(0)->text(), QString::fromUtf8("100-0000 （以下に掲載がない場合）"));
    ASSERT_TRUE(SelectLine(dlg.m_listTown, "100-0005 丸の内"));
    ASSERT_TRUE(dlg.m_listHojin->isEnabled());
    // Row 1 is taken further down, so the list needs two lines or more.
    ASSERT_GT(dlg.m_listHojin->count(), 1);

    dlg.findChild<QCheckBox *>("id605")->setChecked(true);
    dlg.m_listHojin->setCurrentRow(1);
    // The expected name is read from the list itself, so the test does not depend on which company
    // the dictionary puts there.
    const std::string name = codepage::fromUnicodeLossy(dlg.m_listHojin->item(1)->text());
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.m_bHojinTaken);
    EXPECT_EQ(dlg.m_strHojin, name);
    // rfind with position 0 can match at the start alone, so a result of 0 means that the town
    // begins with this text.
    EXPECT_EQ(u8(dlg.m_strTown).rfind("丸の内", 0), 0u);
    EXPECT_GT(dlg.m_strTown.size(), sj("丸の内").size()) << "the corporate address follows the town";
    EXPECT_EQ(dlg.m_strZip1.substr(0, 3), "100");
    // A corporate entry has a postal code of its own, which replaces the code of the town it was
    // found under.
    EXPECT_NE(dlg.m_strZip1, "100-0005");
    EXPECT_EQ(profile.GetProfileInt("Config", "AddrHojinCheck", 0), 1);
}

TEST_F(ZipFindTest, TelephoneAndCorporateNameSearches)
{
    CZipFind dlg(q, profile);
    dlg.OnInitDialog();
    // One number is cut short and one is complete, and both must miss. The messages are cleared in
    // each turn so that the count belongs to one search.
    for (const char *tel : {"03-123", "03-1234-5678"}) {
        SCOPED_TRACE(tel);
        messages.shown.clear();
        dlg.findChild<QLineEdit *>("id1793")->setText(QString::fromLatin1(tel));
        dlg.OnSearchTel();
        EXPECT_EQ(messages.shown.size(), 1u) << "no telephone data: not found";
        for (QListWidget *l : {dlg.m_listPref, dlg.m_listCity, dlg.m_listTown, dlg.m_listHojin})
            EXPECT_FALSE(l->isEnabled());
    }

    messages.shown.clear();
    dlg.findChild<QLineEdit *>("id587")->setText(QString::fromUtf8("創成学園"));
    dlg.OnSearchHojin();
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(dlg.m_listHojin->count(), 1);
    EXPECT_TRUE(dlg.m_listHojin->isEnabled());
    EXPECT_EQ(dlg.m_listPref->item(0)->text(), QString::fromUtf8("北海道"));
    // The corporate entry is taken although no line of it is selected.
    dlg.findChild<QCheckBox *>("id605")->setChecked(true);
    // Town lines show a postal code before the name, as in 100-0005 丸の内, so the name is matched as
    // a part of the line.
    ASSERT_TRUE(SelectLine(dlg.m_listTown, "北二十九条西", true));
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // The town comes from the corporate address, with block and house number after 北二十九条西, and the
    // code is the corporate one too.
    EXPECT_EQ(u8(dlg.m_strTown), "北二十九条西２丁目１番１号");
    EXPECT_EQ(dlg.m_strZip1, "001-8501");
}

TEST_F(ZipFindTest, BracketsLeaveTheTownAndOkNeedsATown)
{
    CZipFind dlg(q, profile);
    dlg.OnInitDialog();
    dlg.OnOK();
    EXPECT_NE(dlg.result(), QDialog::Accepted) << "no city or town chosen: beep and stay";

    // The city-wide code takes no town.
    dlg.findChild<QLineEdit *>("id1634")->setText("100");
    dlg.findChild<QLineEdit *>("id564")->setText("0000");
    dlg.OnSearchZip();
    ASSERT_EQ(dlg.m_listTown->count(), 1);
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // The line for 100-0000 is bracketed text and nothing else, so no town is left, while the code
    // is still taken.
    EXPECT_EQ(dlg.m_strTown, "");
    EXPECT_EQ(dlg.m_strZip1, "100-0000");
    // The result would stay Accepted from the first OnOK, and the check after the next one would
    // then prove nothing.
    dlg.setResult(0);

    dlg.findChild<QLineEdit *>("id1634")->setText("450");
    dlg.findChild<QLineEdit *>("id564")->setText("6201");
    dlg.OnSearchZip();
    ASSERT_EQ(dlg.m_listTown->count(), 1);
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    // Unlike the city-wide line, this one leaves a town, down to the floor １階 at its end.
    EXPECT_EQ(u8(dlg.m_strTown), "名駅ミッドランドスクエア１階");
}

TEST_F(ZipFindTest, ReturnMovesOnAndSettingsAreKept)
{
    profile.WriteProfileInt("Config", "AddrHojinCheck", 1);
    {
        CZipFind dlg(q, profile);
        dlg.OnInitDialog();
        dlg.show();
        // Without an active window there is no focus widget, and the focus checks below would have
        // nothing to look at.
        QApplication::setActiveWindow(&dlg);
        auto *zip1 = dlg.findChild<QLineEdit *>("id1634");
        zip1->setFocus();
        QTest::keyClick(zip1, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible()) << "Return does not close the dialog";
        EXPECT_NE(QApplication::focusWidget(), zip1);
        auto *check = dlg.findChild<QCheckBox *>("id652");
        // No ZipDicCheck has been written to this profile, so checked is the state the box starts
        // in by default.
        EXPECT_TRUE(check->isChecked());
        QTest::keyClick(check, Qt::Key_Return);
        EXPECT_FALSE(check->isChecked()) << "Return toggles a check box";
        // Takes the toggled box into the dialog's members. The value expected for ZipDicCheck
        // below is the one taken here, although the dialog is then cancelled.
        dlg.DoDataExchange(true);
        dlg.reject();
    }
    // Read after the dialog is destroyed, so a write made as late as that still counts. Each
    // fallback differs from the expected value, so a missing entry fails.
    EXPECT_EQ(profile.GetProfileInt("Config", "AddrHojinCheck", 0), 1) << "Cancel keeps it";
    EXPECT_EQ(profile.GetProfileInt("Config", "ZipDicCheck", 1), 0) << "written as last taken";
}

} // namespace

// The input method learns from each field, when it asks as Qt's input context
// asks the focused widget, whether to compose there: not in the postal code
// and telephone fields, where digits are typed, but in the corporate name,
// which is Japanese.
TEST_F(ZipFindTest, CodesAreTypedWithoutTheInputMethodTheCorporateNameWithIt)
{
    CZipFind dlg(q, profile);
    dlg.OnInitDialog();
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    for (const char *id : {"id1634", "id564", "id1793", "id587"}) {
        SCOPED_TRACE(id);
        auto *field = dlg.findChild<QLineEdit *>(QString::fromLatin1(id));
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field);
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(field, &query);
        EXPECT_EQ(query.value(Qt::ImEnabled).toBool(), std::string(id) == "id587");
    }
}

// The code fields keep the input method off, but a code pasted in
// full-width digits (copied from an address list) is the code it stands
// for; what is no digit nor wildcard stays out.
TEST_F(ZipFindTest, ACodePastedFullWidthIsTakenAsItsDigits)
{
    CZipFind dlg(q, profile);
    dlg.OnInitDialog();
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto *field = dlg.findChild<QLineEdit *>(QStringLiteral("id1634"));
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), field);
    // The cases run in this order on one field: the second expects the 100 that the first one
    // left, because あ is refused and must not clear it.
    for (const auto &[pasted, held] : {std::pair{"１００", "100"}, std::pair{"あ", "100"}}) {
        SCOPED_TRACE(pasted);
        QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
        // Selecting all makes the paste replace the text. With the caret alone, a box that already
        // holds three digits would have no room.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QString::fromUtf8(held));
    }
}

// Three digits typed into the first postcode box move the caret on to the
// second, as the customer barcode's boxes do: a code typed on goes on
// there instead of being dropped at the full box.
TEST_F(ZipFindTest, AFullFirstPostcodeBoxMovesOnToTheSecond)
{
    CZipFind dlg(q, profile);
    dlg.OnInitDialog();
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    auto *first = dlg.findChild<QLineEdit *>(QStringLiteral("id1634"));
    auto *second = dlg.findChild<QLineEdit *>(QStringLiteral("id564"));
    ASSERT_TRUE(first && second);
    QTest::mouseClick(first, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), first);
    // The focus widget is asked for again at every key, as a real keyboard would reach it: 100
    // lands in the first box and 0001 in the second.
    for (const char c : std::string("1000001"))
        QTest::keyClick(QApplication::focusWidget(), c);
    EXPECT_EQ(first->text(), QStringLiteral("100"));
    EXPECT_EQ(second->text(), QStringLiteral("0001"));
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(messages.shown.empty());
}
