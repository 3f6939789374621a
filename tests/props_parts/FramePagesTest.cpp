// The merge-column chooser's list, the frame, conversion and postcode boxes
// pages and the customer barcode page: their lists, enabling, defaults,
// ranges and refusals.
#include "props_parts/BarcodeCustomPg.h"
#include "props_parts/FrameAttr.h"
#include "props_parts/FramePage.h"
#include "props_parts/FrameZip.h"
#include "props_parts/InsertFrameDlg.h"

#include "codeparts/CodePartsTestSupport.h"
#include "document/MergeRecord.h"
#include "document/VeskDoc.h"
#include "platform/Messages.h"
#include "sheets/dialogs/DialogSupport.h"

#include "foundation/widgets/FontComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Appends one record whose keys are zero-based column indexes. The keys used here, at most 26,
// stay below the 64 cells made first, and an empty map gives a record that exists but has no text
// in it.
void AddRecord(CVeskDoc &doc, const std::map<int, std::string> &cells)
{
    auto rec = std::make_shared<MERGERECORD>();
    rec->ResizeCells(64);
    for (const auto &[c, text] : cells)
        rec->SetCell(size_t(c), text);
    doc.Records.push_back(rec);
}

} // namespace

// The list length follows the cells, not the titles: text in columns 0 and 2 gives three lines, so
// B is listed although its own cell is empty.
TEST(InsertFrameDlg, ListsEveryColumnUpToTheLastOneWithData)
{
    MessageRecorder messages;
    CVeskDoc doc;
    doc.ColumnTitles[0] = Sjis("名前");
    doc.ColumnTitles[1] = "photo";
    // Type 1 adds the <Image> mark and type 3 the <Barcode> mark. Column 0 is left untyped and
    // gets neither.
    doc.ColumnTypes[1] = 1;
    doc.ColumnTitles[2] = "code";
    doc.ColumnTypes[2] = 3;
    AddRecord(doc, {{0, "a"}, {2, "4901234567894"}});
    // The column letters fill four places and the title twelve. 名前 counts as four of the twelve
    // because its characters are two places wide, so eight blanks follow it.
    EXPECT_EQ(CInsertFrameDlg::Lines(doc),
              (QStringList{QStringLiteral("A   名前        "), QStringLiteral("B   photo       <Image>"),
                           QStringLiteral("C   code        <Barcode>")}));
    // A to Z are indexes 0 to 25, so index 26 is AA. One filled cell there stretches the list to
    // 27 lines, with the empty columns between them included.
    AddRecord(doc, {{26, "x"}});
    const QStringList lines = CInsertFrameDlg::Lines(doc);
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines[26], QStringLiteral("AA              "));

    CInsertFrameDlg dlg(&doc);
    // The column must be set before OnInitDialog, which turns it into the selected row.
    dlg.m_nColumn = 2;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_list->currentRow(), 2);
    // With no current row OnOK has nothing to take, so it shows the message. The double click then
    // works from the row passed to it, sets m_nColumn to that row and ends the dialog with 1.
    dlg.m_list->setCurrentRow(-1);
    dlg.OnOK();
    EXPECT_EQ(messages.lastText(), QStringLiteral("列タイトルを選択してください。"));
    dlg.OnDoubleClick(1);
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(dlg.m_nColumn, 1);
}

// A title does not count as data. The record is there but all its cells are without text, so
// OnInitDialog returns false and the dialog is not meant to open.
TEST(InsertFrameDlg, RefusesADocumentWithoutData)
{
    MessageRecorder messages;
    CVeskDoc doc;
    doc.ColumnTitles[0] = "title only";
    AddRecord(doc, {});
    CInsertFrameDlg dlg(&doc);
    EXPECT_FALSE(dlg.OnInitDialog());
    EXPECT_EQ(messages.lastText(), QStringLiteral("データがありません。読み込みまたは入力してから流し込みを行ってください。"));
}

// Role 4 may edit the six sizes and use the standard button, while role 1 finds them disabled.
// Refused values leave the page active, because OnKillActive returns false.
TEST(FrameZip, DefaultsRangesAndTheRoleThatMayChangeThem)
{
    MessageRecorder messages;
    CFrameZip page;
    page.m_nRole = 4;
    page.m_values = {50, 80, 20, 50, 60, 90};
    ASSERT_TRUE(page.OnInitDialog());
    EXPECT_TRUE(page.m_buttonStandard->isEnabled());
    // One below the lower limit of 5 for the width. The value 201 further down is one above the
    // upper limit of 200 for the height.
    page.m_edit[0]->setText("4");
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(messages.lastText(), QStringLiteral("番号枠の幅は、5～500の範囲で指定してください。"));
    // The first field goes back into its range so that the last one is the only value left to
    // refuse.
    page.m_edit[0]->setText("60");
    page.m_edit[5]->setText("201");
    EXPECT_FALSE(page.OnKillActive());
    EXPECT_EQ(messages.lastText(), QStringLiteral("番号枠の高さは、5～200の範囲で指定してください。"));
    // A colour other than the standard one, so that the check below shows OnStandard setting the
    // colour as well as the sizes. It also overwrites the refused 201 in the last field, which is
    // why the next OnKillActive passes.
    page.m_color = 0;
    page.OnStandard();
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.m_values, (std::array<int, 6>{60, 70, 15, 60, 68, 85}));
    EXPECT_EQ(page.m_color, 0x2040F0u);

    CFrameZip other;
    other.m_nRole = 1;
    ASSERT_TRUE(other.OnInitDialog());
    EXPECT_FALSE(other.m_edit[0]->isEnabled());
    EXPECT_FALSE(other.m_buttonStandard->isEnabled());
}

// Runs whole inputs through OnKillActive, then checks how the base size is rounded and stepped.
TEST(CustomerBarcodePage, PartsAndBaseSize)
{
    MessageRecorder messages;
    struct Case {
        const char *zip3, *zip4, *address, *size;
        // Null means the input is accepted. The sizes 8.0 and 11.5 are the limits themselves and
        // pass, while 11.6 is refused. An empty address passes too, but a lower-case letter in it
        // does not.
        const char *message;
    } cases[] = {
        {"100", "0001", "", "10.0", nullptr},
        {"100", "0001", "1-2-3", "8.0", nullptr},
        {"100", "0001", "A12", "11.5", nullptr},
        {"100", "0001", "a12", "10.0", "住所表示番号は数字、大文字のアルファベットと「-」（ハイフン）のみを入力してください"},
        {"10", "0001", "", "10.0", "前の郵便番号は3桁の数字を入力してください"},
        {"100", "00a1", "", "10.0", "後の郵便番号は4桁の数字を入力してください"},
        {"100", "0001", "", "11.6", "基準ｻｲｽﾞは、8.0～11.5の範囲で指定してください"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.size);
        CBarcodeCustomPg page;
        ASSERT_TRUE(page.OnInitDialog());
        page.m_editZip3->setText(c.zip3);
        page.m_editZip4->setText(c.zip4);
        page.m_editAddress->setText(c.address);
        page.m_editSize->setText(c.size);
        // Without this an accepted case would still find the message of the refused case before
        // it, and the comparison with an empty string would fail.
        messages.shown.clear();
        EXPECT_EQ(page.OnKillActive(), c.message == nullptr);
        EXPECT_EQ(messages.lastText(), c.message ? QString::fromUtf8(c.message) : QString());
        if (!c.message) {
            // The three parts are joined before comparing, so "100", "0001" and "1-2-3" must come
            // back as "10000011-2-3".
            EXPECT_EQ(page.GetZip3() + page.GetZip4() + page.GetAddressNo(), std::string(c.zip3) + c.zip4 + c.address);
        }
    }
    CBarcodeCustomPg page;
    // The field shows one decimal, so 11.44 appears as 11.4.
    page.m_dSize = 11.44;
    ASSERT_TRUE(page.OnInitDialog());
    EXPECT_EQ(page.m_editSize->text(), QStringLiteral("11.4"));
    // Steps stop at the limits that OnKillActive checks: 11.4 stepped up twice ends at 11.5, and
    // 8.1 stepped down twice ends at 8.0.
    page.StepSize(1);
    page.StepSize(1);
    EXPECT_EQ(page.m_editSize->text(), QStringLiteral("11.5"));
    page.m_editSize->setText("8.1");
    page.StepSize(-1);
    page.StepSize(-1);
    EXPECT_EQ(page.m_editSize->text(), QStringLiteral("8.0"));
}

// Row 0 of the Western list stands for "same as the Japanese font". While it is chosen, the
// Western style boxes are disabled and copy the Japanese ones. Any later row names a face of its
// own and frees them.
TEST(FramePage, TheWesternFontCanFollowTheJapaneseOne)
{
    CFramePage page({"name"}, true);
    // A face that is not in the list falls back to row 0.
    page.m_strWesternFace = "no such face";
    page.m_bBold = true;
    ASSERT_TRUE(page.OnInitDialog());
    // The face list depends on the fonts of the machine. Without a face to follow, the checks
    // below would have nothing to compare.
    if (page.m_comboFace->count() == 0)
        GTEST_SKIP() << "no Japanese face installed";
    ASSERT_EQ(page.m_comboWestern->itemText(0), QStringLiteral("（和文フォントと同じ）"));
    EXPECT_EQ(page.m_comboWestern->currentIndex(), 0);
    EXPECT_FALSE(page.m_checkWBold->isEnabled());
    page.OnWesternFace();
    EXPECT_TRUE(page.m_checkWBold->isChecked());
    page.m_checkItalic->setChecked(true);
    EXPECT_TRUE(page.m_checkWItalic->isChecked());
    ASSERT_TRUE(page.OnKillActive());
    // On leaving the page, row 0 is stored as the actual Japanese face name, not as the caption
    // shown in the list.
    EXPECT_EQ(page.m_strWesternFace, page.m_strFace);

    if (page.m_comboWestern->count() > 1) {
        page.m_comboWestern->setCurrentIndex(1);
        page.OnWesternFace();
        EXPECT_TRUE(page.m_checkWBold->isEnabled());
        ASSERT_TRUE(page.OnKillActive());
        EXPECT_EQ(page.m_strWesternFace, page.m_comboWestern->GetItemFaceName(1));
    }
}

// The postcode role overrides what the caller put in: m_bUnderline is true but the box comes up
// unchecked and disabled, and the current size "12" is not shown.
TEST(FramePage, AnAddressRoleFixesTheLimitsAndAPostcodeHasNoUnderline)
{
    CFramePage page({"zip"}, true);
    page.m_nRole = CFramePage::kPostcode;
    page.m_bUnderline = true;
    page.m_strCurrentSize = "12";
    ASSERT_TRUE(page.OnInitDialog());
    EXPECT_FALSE(page.m_comboSize->isEnabled());
    EXPECT_FALSE(page.m_editWidth->isEnabled());
    EXPECT_FALSE(page.m_checkUnderline->isEnabled());
    EXPECT_FALSE(page.m_checkUnderline->isChecked());
    EXPECT_EQ(page.m_staticCurrent->text(), QString());
}

// Role 0 alone gets the number format list, and roles 2 and 3 alone the kanji numerals.
TEST(FrameAttr, KanjiNumeralsOnlyForAddressLines)
{
    for (int role : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(role);
        CFrameAttr page;
        page.m_nRole = role;
        page.m_strJoiner = Sjis("ノ");
        ASSERT_TRUE(page.OnInitDialog());
        const bool address = role == 2 || role == 3;
        EXPECT_EQ(page.m_checkKanji->isEnabled(), address);
        EXPECT_EQ(page.m_comboFormat->isEnabled(), role == 0);
        EXPECT_FALSE(page.m_checkNotHorizontal->isEnabled());
        // Qt lets code check a disabled box. In roles 0, 1 and 4 this shows that the dependent box
        // stays disabled by role, even with kanji checked. In roles 2 and 3 the check mark enables
        // it.
        page.m_checkKanji->setChecked(true);
        EXPECT_EQ(page.m_checkNotHorizontal->isEnabled(), address);
        // The stored joiner is matched to its row in the list, whatever the role.
        EXPECT_EQ(page.m_comboJoiner->currentIndex(), 1);
    }
    CFrameAttr page;
    ASSERT_TRUE(page.OnInitDialog());
    // Changing the row is enough to refresh the example; no handler is called here.
    page.m_comboFormat->setCurrentIndex(4);
    EXPECT_EQ(page.m_staticExample->text(), QStringLiteral("例） 1,980"));
}
