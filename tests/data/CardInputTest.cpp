// Card input: the address card, the address item assignment, the form card
// and the data window's commands that choose between them.
#include "DataOpsTestSupport.h"
#include "ZipTestSupport.h"
#include "data/AtenaInputDlg.h"
#include "data/AtenaItemDlg.h"
#include "data/FormInputDlg.h"
#include "data/ZipFind.h"
#include "foundation/widgets/StateBitmapButton.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Address item numbers (the card's field order).
enum { kName = 0, kReading, kZip, kAddress1, kAddress2, kMail, kTel, kFree3 = 15 };

struct CardTest : DataOpsTest {
    // Address data titled 名前, 郵便番号, 住所1 in columns 0 to 2.
    void OpenAddresses(int records)
    {
        doc.AddressData = 1;
        const char *titles[] = {"名前", "郵便番号", "住所1"};
        for (int c = 0; c < 3; ++c)
            doc.ColumnTitles[size_t(c)] = Sjis(titles[c]);
        std::vector<std::vector<const char *>> rows;
        const char *names[] = {"山田 太郎", "佐藤 花子", "鈴木 一郎", "高橋 次郎", "田中 三郎"};
        for (int r = 0; r < records; ++r)
            rows.push_back({names[r % 5], "100-0005", "東京都千代田区丸の内"});
        Open(rows);
    }
    // An address card bound to those three columns, shown at record start.
    std::unique_ptr<CAtenaInputDlg> Card(int start = 0)
    {
        auto card = std::make_unique<CAtenaInputDlg>(*view);
        card->m_nIndex = start;
        for (int c = 0; c < 3; ++c) {
            card->m_titles.push_back(doc.ColumnTitles[size_t(c)]);
            card->m_columns.push_back(c);
        }
        card->m_pZipQuery = &ShippedZipQuery();
        card->m_pProfile = &profile;
        EXPECT_TRUE(card->OnInitDialog());
        return card;
    }
    static void Show(QWidget *dlg)
    {
        dlg->show();
        dlg->activateWindow();
        QApplication::setActiveWindow(dlg);
        QApplication::processEvents();
    }
    static QString Counter(const CCardBaseDlg &card) { return card.m_counter->text(); }
    // With "号€" typed into field on the first of two cards: ▶ and 閉じる are
    // refused with a message, and the card stays with the typing and the
    // focus in the field. Mended, ▶ moves on and 閉じる closes; the result.
    int RefusedUntilMended(CCardBaseDlg &card, QPushButton *close, QLineEdit *field)
    {
        for (QPushButton *button : {static_cast<QPushButton *>(card.m_btnNext), close}) {
            messages.shown.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(messages.lastText(), kUnholdable);
            EXPECT_EQ(Counter(card), QStringLiteral("1 / 2"));
            EXPECT_EQ(field->text(), QStringLiteral("号€"));
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_EQ(card.result(), 0); // still open
        }
        PressKey(Qt::Key_Backspace);
        QTest::mouseClick(card.m_btnNext, Qt::LeftButton);
        EXPECT_EQ(Counter(card), QStringLiteral("2 / 2"));
        QTest::mouseClick(close, Qt::LeftButton);
        return card.result();
    }
};

TEST_F(CardTest, TheCardCommandPrefillsTheAssignmentByTitle)
{
    // Column 3 is titled 名前 too but holds images: never an address item.
    doc.ColumnTypes[3] = 1;
    doc.ColumnTitles[3] = Sjis("名前");
    OpenAddresses(2);
    view->SelectCellAndShow(0, 1);
    std::vector<std::string> seen;
    std::vector<int> bound;
    int start = -1;
    answer = [&](ui::Dialog &dlg) {
        seen.push_back(dlg.objectName().toStdString());
        if (auto *card = dynamic_cast<CAtenaInputDlg *>(&dlg)) {
            bound.assign(card->m_bound.begin(), card->m_bound.end());
            start = card->m_nIndex;
        }
        return int(IDOK);
    };
    view->OnCardInput();
    EXPECT_EQ(seen, (std::vector<std::string>{"id514"})); // no assignment dialog first
    EXPECT_EQ(start, 1);
    ASSERT_EQ(bound.size(), 16u);
    EXPECT_EQ(bound[kName], 0);
    EXPECT_EQ(bound[kZip], 1);
    EXPECT_EQ(bound[kAddress1], 2);
    EXPECT_EQ(bound[kAddress2], -1);

    // Without a title of an address item the assignment dialog comes
    // first; cancelling it ends the command.
    for (int c = 0; c < 4; ++c)
        doc.ColumnTitles[size_t(c)] = Sjis("項目");
    seen.clear();
    answer = [&](ui::Dialog &dlg) {
        seen.push_back(dlg.objectName().toStdString());
        return int(IDCANCEL);
    };
    view->OnCardInput();
    EXPECT_EQ(seen, (std::vector<std::string>{"id515"}));

    // Generic data open the form card with the columns shown.
    doc.AddressData = 0;
    seen.clear();
    size_t columns = 0;
    answer = [&](ui::Dialog &dlg) {
        seen.push_back(dlg.objectName().toStdString());
        if (auto *form = dynamic_cast<CFormInputDlg *>(&dlg))
            columns = form->m_columnOrder.size();
        return int(IDOK);
    };
    view->OnCardInput();
    EXPECT_EQ(seen, (std::vector<std::string>{"id512"}));
    EXPECT_EQ(columns, size_t(view->ColumnsShown()));
}

TEST_F(CardTest, TheNewRecordPageAppendsOnlyATypedCard)
{
    OpenAddresses(0);
    auto card = Card();
    EXPECT_EQ(Counter(*card), QStringLiteral("新規データ"));
    EXPECT_TRUE(card->m_scroll->isHidden());
    EXPECT_FALSE(card->m_btnTop->isEnabled());
    EXPECT_FALSE(card->m_btnNew->isEnabled());
    // Fields of items no column is assigned to take no input.
    EXPECT_TRUE(card->m_edits[kName]->isEnabled());
    EXPECT_FALSE(card->m_edits[kReading]->isEnabled());

    card->m_edits[kName]->setText(QStringLiteral("山田 太郎"));
    EXPECT_TRUE(card->m_btnNew->isEnabled());
    card->m_edits[kName]->clear();
    EXPECT_FALSE(card->m_btnNew->isEnabled());
    // An empty card is not stored.
    card->OnBottom();
    EXPECT_TRUE(doc.Records.empty());
    EXPECT_FALSE(doc.IsModified());

    card->m_edits[kName]->setText(QStringLiteral("山田 太郎"));
    card->m_edits[kZip]->setText(QStringLiteral("100-0005"));
    card->OnNew();
    ASSERT_EQ(doc.Records.size(), 1u);
    EXPECT_EQ(Cell(0, 0), "山田 太郎");
    EXPECT_EQ(Cell(0, 1), "100-0005");
    EXPECT_TRUE(doc.IsModified());
    // The next new card starts empty.
    EXPECT_EQ(Counter(*card), QStringLiteral("新規データ"));
    EXPECT_TRUE(card->m_edits[kName]->text().isEmpty());
    EXPECT_TRUE(card->m_btnTop->isEnabled());
    EXPECT_FALSE(card->m_scroll->isHidden());
    card->m_edits[kName]->setText(QStringLiteral("佐藤 花子"));
    card->OnClose();
    EXPECT_EQ(card->result(), int(IDOK));
    ASSERT_EQ(doc.Records.size(), 2u);
    EXPECT_EQ(Cell(1, 0), "佐藤 花子");
    EXPECT_EQ(doc.Records[1]->CellCount(), size_t(merge::kColumns));
}

TEST_F(CardTest, AtTheRecordLimitTheNewPageTakesNoTyping)
{
    OpenAddresses(1);
    while (doc.Records.size() < size_t(merge::kMaxRecords) - 1)
        doc.Records.push_back(doc.NewDataRecord(true));
    auto card = Card(merge::kMaxRecords - 1);
    EXPECT_TRUE(card->m_edits[kName]->isEnabled());
    card->m_edits[kName]->setText(QStringLiteral("最後"));
    card->OnNew();
    ASSERT_EQ(doc.Records.size(), size_t(merge::kMaxRecords));
    EXPECT_EQ(Cell(merge::kMaxRecords - 1, 0), "最後");
    EXPECT_FALSE(card->m_edits[kName]->isEnabled());

    CFormInputDlg form(*view);
    form.m_nIndex = merge::kMaxRecords;
    form.m_columnOrder = {0, 1};
    ASSERT_TRUE(form.OnInitDialog());
    EXPECT_FALSE(form.m_rows[0].edit->isEnabled());
    EXPECT_FALSE(form.m_btnNew->isEnabled());
    form.OnPrev();
    EXPECT_TRUE(form.m_rows[0].edit->isEnabled());
}

TEST_F(CardTest, NavigationStoresTheShownCard)
{
    OpenAddresses(5);
    auto card = Card(2);
    EXPECT_EQ(Counter(*card), QStringLiteral("3 / 5"));
    EXPECT_EQ(card->m_edits[kName]->text(), QStringLiteral("鈴木 一郎"));
    card->m_edits[kName]->setText(QStringLiteral("鈴木 一朗"));
    card->OnBottom();
    EXPECT_EQ(Cell(2, 0), "鈴木 一朗");
    EXPECT_EQ(Counter(*card), QStringLiteral("新規データ"));
    EXPECT_FALSE(card->m_btnNext->isEnabled());
    EXPECT_FALSE(card->m_btnBottom->isEnabled());
    EXPECT_TRUE(card->m_btnPrev->isEnabled());

    // The scroll bar moves like the buttons, the edit kept.
    card->m_scroll->setValue(1);
    EXPECT_EQ(Counter(*card), QStringLiteral("2 / 5"));
    card->m_edits[kAddress1]->setText(QStringLiteral("大阪府大阪市北区梅田"));
    card->m_scroll->setValue(4);
    EXPECT_EQ(Cell(1, 2), "大阪府大阪市北区梅田");
    EXPECT_EQ(card->m_edits[kName]->text(), QStringLiteral("田中 三郎"));
    card->OnTop();
    EXPECT_EQ(Counter(*card), QStringLiteral("1 / 5"));
    EXPECT_FALSE(card->m_btnTop->isEnabled());
    EXPECT_FALSE(card->m_btnPrev->isEnabled());

    // Closing with Escape keeps what was typed out of the record.
    card->m_edits[kName]->setText(QStringLiteral("捨てる"));
    card->reject();
    EXPECT_EQ(Cell(0, 0), "山田 太郎");
}

// The address card's close box stores the shown card as 閉じる does; Escape
// still cancels, but asks first when the card holds typing not stored yet
// (いいえ, the default, keeps the card with its typing).
TEST_F(CardTest, TheCloseBoxStoresTheCardAndEscapeAsksBeforeItDropsTyping)
{
    OpenAddresses(2);
    const QString discard = QStringLiteral("入力中の内容を破棄して閉じますか?");
    {
        auto card = Card(1);
        Show(card.get());
        QTest::mouseClick(card->m_edits[kName], Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
        ASSERT_TRUE(card->close());
        EXPECT_FALSE(card->isVisible());
        EXPECT_EQ(card->result(), IDOK);
        EXPECT_EQ(Cell(1, 0), "佐藤 花子X");
        EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    }
    {
        // Nothing typed: Escape closes at once.
        auto card = Card(0);
        Show(card.get());
        card->m_edits[kName]->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(card->isVisible());
        EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    }
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        auto card = Card(0);
        Show(card.get());
        QTest::mouseClick(card->m_edits[kAddress1], Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Y"));
        messages.shown.clear();
        messages.answers = {answer};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.lastText(), discard);
        EXPECT_EQ(messages.shown.back().defaultResult(), IDNO);
        EXPECT_EQ(card->isVisible(), answer == IDNO);
        EXPECT_EQ(card->m_edits[kAddress1]->text(), QStringLiteral("東京都千代田区丸の内Y"));
        EXPECT_EQ(Cell(0, 2), "東京都千代田区丸の内");
    }
}

// A character code page 932 cannot hold, typed into a card field: ▶ and
// 閉じる are refused with a message, and the card stays with the text as
// typed and the focus in the field; once mended, the card moves on.
TEST_F(CardTest, ACharacterTheCodePageCannotHoldKeepsTheCardAndItsTyping)
{
    OpenAddresses(2);
    doc.ColumnTitles[3] = Sjis("住所2");
    bool checked = false;
    answer = [&](ui::Dialog &dlg) {
        auto *card = dynamic_cast<CAtenaInputDlg *>(&dlg);
        if (!card)
            return int(IDCANCEL);
        ShowActive(card);
        QLineEdit *field = card->m_edits[kAddress2];
        QTest::mouseClick(field, Qt::LeftButton);
        TypeKeys(QStringLiteral("号€"));
        EXPECT_EQ(Cell(0, 3), "");
        checked = true;
        return RefusedUntilMended(*card, card->m_btnClose, field);
    };
    view->OnCmdMsg(32974, nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(Cell(0, 3), "号");
}

TEST_F(CardTest, BrowsingUnchangedCardsKeepsTheUndoHistory)
{
    OpenAddresses(5);
    // One real change in the data window's history.
    view->PushUndo();
    doc.Records[0]->SetCell(0, Sjis("変更"));
    const auto before = view->Snapshots().All();
    auto card = Card();
    for (int i = 0; i < 6; ++i)
        card->OnNext();
    card->OnTop();
    card->m_scroll->setValue(3);
    card->OnClose();
    EXPECT_TRUE(view->Snapshots().All() == before);

    // A changed card takes one snapshot, whatever the number of fields.
    auto again = Card(1);
    again->m_edits[kName]->setText(QStringLiteral("一"));
    again->m_edits[kZip]->setText(QStringLiteral("二"));
    again->OnNext();
    EXPECT_EQ(view->UndoCount(), before.size() + 1);
    view->OnEditUndo();
    EXPECT_EQ(Cell(1, 0), "佐藤 花子");
}

TEST_F(CardTest, ReturnMovesThroughTheEnabledFields)
{
    OpenAddresses(1);
    auto card = Card();
    Show(card.get());
    card->m_edits[kName]->setFocus();
    QTest::keyClick(card->m_edits[kName], Qt::Key_Return);
    EXPECT_EQ(card->focusWidget(), card->m_edits[kZip]); // ﾌﾘｶﾞﾅ is not assigned
    EXPECT_TRUE(card->isVisible());

    // From the last field back to the first enabled one.
    card->m_titles.push_back(Sjis("自由項目3"));
    card->m_columns.push_back(5);
    card->OnInitDialog();
    card->m_edits[kFree3]->setFocus();
    QTest::keyClick(card->m_edits[kFree3], Qt::Key_Return);
    EXPECT_EQ(card->focusWidget(), card->m_edits[kName]);

    // On "閉じる" Return stores and closes.
    card->m_edits[kName]->setText(QStringLiteral("山田 花子"));
    card->m_btnClose->setFocus();
    QTest::keyClick(card->m_btnClose, Qt::Key_Return);
    EXPECT_EQ(card->result(), int(IDOK));
    EXPECT_EQ(Cell(0, 0), "山田 花子");
}

TEST_F(CardTest, OneEnabledFieldKeepsTheFocusOnReturn)
{
    OpenAddresses(1);
    CAtenaInputDlg card(*view);
    card.m_titles = {Sjis("TEL")};
    card.m_columns = {4};
    ASSERT_TRUE(card.OnInitDialog());
    Show(&card);
    card.m_edits[kTel]->setFocus();
    QTest::keyClick(card.m_edits[kTel], Qt::Key_Return);
    EXPECT_EQ(card.focusWidget(), card.m_edits[kTel]);
}

TEST_F(CardTest, AddressSearchIgnoresTheKeysOfEarlierSearches)
{
    OpenAddresses(0);
    auto card = Card();
    // A corporate-name search and a telephone search left their keys in the
    // program's one dictionary block.
    ZIPQUERY &q = ShippedZipQuery();
    q.ClearKeys();
    q.corpKey = sj("*創成学園*");
    q.telKey = "0312345678";
    q.codeSet = kZipOldCodes;
    card->m_zipRunner = [](CZipFind &) { return int(IDCANCEL); };
    card->m_edits[kZip]->setText(QStringLiteral("100-0005"));
    card->OnAddressSearch();
    EXPECT_EQ(card->m_edits[kAddress1]->text(), QStringLiteral("東京都千代田区丸の内"));

    // An address typed without a code gets its code.
    card->m_edits[kZip]->clear();
    card->m_edits[kAddress1]->setText(QStringLiteral("東京都千代田区丸の内１丁目"));
    q.corpKey = sj("*創成学園*");
    card->OnAddressSearch();
    EXPECT_EQ(card->m_edits[kZip]->text(), QStringLiteral("100-0005"));
    EXPECT_EQ(card->m_edits[kAddress1]->text(), QStringLiteral("東京都千代田区丸の内１丁目"));
}

TEST_F(CardTest, CutAndDeleteLeaveTheTextOnTheClipboard)
{
    OpenAddresses(1);
    auto card = Card();
    Show(card.get());
    for (unsigned id : {57635u, 32785u}) {
        SCOPED_TRACE(id);
        QApplication::clipboard()->clear();
        card->m_edits[kName]->setFocus();
        card->m_edits[kName]->setText(QStringLiteral("山田 太郎"));
        card->m_edits[kName]->setSelection(0, 2);
        card->OnEditCommand(id);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("山田"));
        EXPECT_EQ(card->m_edits[kName]->text(), QStringLiteral(" 太郎"));
    }
}

// ---- The address item assignment ----------------------------------------

TEST_F(CardTest, AssignmentPairsColumnsByTitleAndSkipsNonTextColumns)
{
    doc.ColumnTitles[3] = Sjis("写真");
    doc.ColumnTypes[3] = 1;
    doc.ColumnTypes[4] = 2;
    OpenAddresses(1);
    CAtenaItemDlg dlg(doc);
    ASSERT_TRUE(dlg.OnInitDialog());
    // 名前, 郵便番号 and 住所1 are paired at once, in the items' order.
    ASSERT_EQ(dlg.m_listPairs->topLevelItemCount(), 3);
    EXPECT_EQ(dlg.m_listPairs->topLevelItem(0)->text(0), QStringLiteral(" 名前"));
    EXPECT_EQ(dlg.m_listPairs->topLevelItem(0)->text(1), QStringLiteral(" A:名前 山田 太郎"));
    EXPECT_EQ(dlg.m_listPairs->topLevelItem(2)->text(1), QStringLiteral(" C:住所1 東京都千代田区丸の内"));
    EXPECT_EQ(dlg.m_listItems->count(), 13);
    // Image (D) and barcode (E) columns are never offered.
    ASSERT_GT(dlg.m_listColumns->count(), 0);
    EXPECT_EQ(dlg.m_listColumns->item(0)->text(), QStringLiteral(" F: "));
    EXPECT_EQ(dlg.m_listColumns->count(), merge::kColumns - 5);

    // Unpairing puts both back in their order; OK empties the title of the
    // column that had been paired by it.
    dlg.m_listPairs->setCurrentItem(dlg.m_listPairs->topLevelItem(1)); // 郵便番号
    EXPECT_TRUE(dlg.m_btnUnpair->isEnabled());
    dlg.OnUnpair();
    EXPECT_EQ(dlg.m_listItems->item(1)->text(), QStringLiteral(" 郵便番号"));
    EXPECT_EQ(dlg.m_listColumns->item(0)->text(), QStringLiteral(" B:郵便番号 100-0005"));
    // Pair 郵便番号 with F instead.
    EXPECT_FALSE(dlg.m_btnPair->isEnabled());
    dlg.m_listItems->setCurrentRow(1);
    dlg.m_listColumns->setCurrentRow(1);
    EXPECT_TRUE(dlg.m_btnPair->isEnabled());
    EXPECT_FALSE(dlg.m_btnUnpair->isEnabled());
    dlg.OnPair();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), int(IDOK));
    EXPECT_EQ(doc.ColumnTitles[1], "");
    EXPECT_EQ(u8(doc.ColumnTitles[5]), "郵便番号");
    EXPECT_EQ(dlg.m_titles, (std::vector<std::string>{Sjis("名前"), Sjis("住所1"), Sjis("郵便番号")}));
    EXPECT_EQ(dlg.m_columns, (std::vector<int>{0, 2, 5}));
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(CardTest, AssignmentWithoutPairsOrRecords)
{
    Open({});
    CAtenaItemDlg dlg(doc);
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_listPairs->topLevelItemCount(), 0);
    EXPECT_EQ(dlg.m_listColumns->item(0)->text(), QStringLiteral(" A:")); // no sample value
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 0); // stays open
    EXPECT_EQ(messages.lastText(), QStringLiteral("宛名項目が設定されていません。"));
    EXPECT_FALSE(doc.IsModified());
}

// ---- The data kind ----------------------------------------------------------

TEST_F(CardTest, SwitchingTheDataKindAsksAndKeepsTheRecords)
{
    OpenAddresses(2);
    auto state = [&](unsigned id) {
        ui::CmdUI ui(id);
        view->OnCmdMsg(id, &ui);
        return ui;
    };
    EXPECT_EQ(state(32951).m_text, QStringLiteral("汎用ﾃﾞｰﾀに切り替え(&1)..."));
    EXPECT_TRUE(state(32955).m_enabled);
    EXPECT_TRUE(state(32974).m_enabled);

    messages.answers = {IDNO};
    view->OnCmdMsg(32951, nullptr);
    EXPECT_EQ(doc.AddressData, 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("宛名ﾃﾞｰﾀから汎用ﾃﾞｰﾀに変更します。\nよろしいですか？"));
    messages.answers = {IDYES};
    view->OnCmdMsg(32951, nullptr);
    EXPECT_EQ(doc.AddressData, 0);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"山田 太郎", "佐藤 花子"}));
    EXPECT_EQ(state(32951).m_text, QStringLiteral("宛名ﾃﾞｰﾀに切り替え(&1)..."));
    EXPECT_FALSE(state(32955).m_enabled);

    // Back to address data: with titled columns no assignment dialog; with
    // none it shows, and its Cancel leaves the data as they were.
    int dialogs = 0;
    answer = [&](ui::Dialog &) {
        ++dialogs;
        return int(IDCANCEL);
    };
    messages.answers = {IDYES};
    view->OnCmdMsg(32951, nullptr);
    EXPECT_EQ(doc.AddressData, 1);
    EXPECT_EQ(dialogs, 0);
    doc.AddressData = 0;
    for (int c = 0; c < 3; ++c)
        doc.ColumnTitles[size_t(c)].clear();
    messages.answers = {IDYES};
    view->OnCmdMsg(32951, nullptr);
    EXPECT_EQ(doc.AddressData, 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(doc.Records.size(), 2u);
}

// ---- The form card ----------------------------------------------------------

struct FormTest : CardTest {
    std::unique_ptr<CFormInputDlg> Form(int columns, int start = 0)
    {
        auto form = std::make_unique<CFormInputDlg>(*view);
        form->m_nIndex = start;
        for (int c = 0; c < columns; ++c)
            form->m_columnOrder.push_back(c);
        EXPECT_TRUE(form->OnInitDialog());
        return form;
    }
};

TEST_F(FormTest, RowsFollowTheColumns)
{
    doc.ColumnTypes[1] = 1;
    doc.ColumnTypes[2] = 10;
    doc.ColumnTitles[0] = Sjis("品名");
    Open({{"りんご", "apple.png", "1234567"}});
    auto form = Form(3);
    EXPECT_FALSE(form->m_rows[2].edit->isHidden());
    EXPECT_TRUE(form->m_rows[3].edit->isHidden());
    EXPECT_TRUE(form->m_rows[9].label->isHidden());
    EXPECT_TRUE(form->m_columnScroll->isHidden());
    EXPECT_EQ(form->m_rows[0].label->text(), QStringLiteral("A:品名"));
    EXPECT_EQ(form->m_rows[0].edit->text(), QStringLiteral("りんご"));
    EXPECT_TRUE(form->m_rows[0].imageMark->isHidden());
    EXPECT_FALSE(form->m_rows[1].imageMark->isHidden());
    EXPECT_FALSE(form->m_rows[2].customerMark->isHidden());
    EXPECT_TRUE(form->m_rows[2].barcodeMark->isHidden());
    // The image button follows the focused row's column.
    form->OnFieldFocus(1);
    EXPECT_TRUE(form->m_btnImage->isEnabled());
    form->chooseImageFile = [] { return QStringLiteral("/home/user/pear.png"); };
    form->OnImageFile();
    EXPECT_EQ(Cell(0, 1), "/home/user/pear.png");
    form->OnFieldFocus(0);
    EXPECT_FALSE(form->m_btnImage->isEnabled());

    auto wide = Form(25);
    EXPECT_FALSE(wide->m_columnScroll->isHidden());
    EXPECT_EQ(wide->m_columnScroll->maximum(), 15);
    wide->m_columnScroll->setValue(15);
    EXPECT_EQ(wide->m_rows[0].label->text(), QStringLiteral("P:"));
    EXPECT_EQ(wide->m_rows[9].label->text(), QStringLiteral("Y:"));
}

TEST_F(FormTest, TypingOnTheNewPageAppendsAtTheFirstKeystroke)
{
    Open({{"一"}, {"二"}, {"三"}});
    auto form = Form(3, 3);
    EXPECT_EQ(Counter(*form), QStringLiteral("新規データ"));
    const size_t undo = view->UndoCount();
    Show(form.get());
    form->m_rows[0].edit->setFocus();
    form->m_rows[0].edit->insert(QStringLiteral("四")); // as typed, one keystroke
    ASSERT_EQ(doc.Records.size(), 4u);
    EXPECT_EQ(Cell(3, 0), "四");
    EXPECT_EQ(Counter(*form), QStringLiteral("4 / 4"));
    EXPECT_TRUE(doc.IsModified());
    // Each keystroke that changes the cell is one undo step.
    form->m_rows[0].edit->insert(QStringLiteral("五"));
    EXPECT_EQ(Cell(3, 0), "四五");
    EXPECT_EQ(doc.Records.size(), 4u);
    EXPECT_EQ(view->UndoCount(), std::min<size_t>(undo + 2, 4));

    // "新規(&N)" on the new page appends the empty card; elsewhere it goes
    // there.
    form->OnPrev();
    EXPECT_EQ(Counter(*form), QStringLiteral("3 / 4"));
    form->OnNew();
    EXPECT_EQ(Counter(*form), QStringLiteral("新規データ"));
    EXPECT_EQ(doc.Records.size(), 4u);
    form->OnNew();
    EXPECT_EQ(doc.Records.size(), 5u);
    EXPECT_EQ(Counter(*form), QStringLiteral("新規データ"));
    EXPECT_EQ(form->focusWidget(), form->m_rows[0].edit);
}

TEST_F(FormTest, ACharacterTheCodePageCannotHoldKeepsTheFormAndItsTyping)
{
    Open({{"一"}, {"二"}});
    bool checked = false;
    answer = [&](ui::Dialog &dlg) {
        auto *form = dynamic_cast<CFormInputDlg *>(&dlg);
        if (!form)
            return int(IDCANCEL);
        ShowActive(form);
        QLineEdit *field = form->m_rows[1].edit;
        QTest::mouseClick(field, Qt::LeftButton);
        TypeKeys(QStringLiteral("号€")); // stored at each keystroke while it can be
        EXPECT_EQ(messages.lastText(), kUnholdable);
        EXPECT_EQ(Cell(0, 1), "号");
        TypeKeys(QStringLiteral("x")); // told once, not at every key
        EXPECT_EQ(messages.shown.size(), 1u);
        PressKey(Qt::Key_Backspace);
        checked = true;
        return RefusedUntilMended(*form, form->m_btnClose, field);
    };
    view->OnCmdMsg(32974, nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(Cell(0, 1), "号");
}

TEST_F(FormTest, ReturnGoesDownTheRowsAndScrollsAtTheLast)
{
    Open({{"一"}});
    auto form = Form(12);
    Show(form.get());
    form->m_rows[8].edit->setFocus();
    QTest::keyClick(form->m_rows[8].edit, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->m_rows[9].edit);
    QTest::keyClick(form->m_rows[9].edit, Qt::Key_Return);
    EXPECT_EQ(form->m_nFirstColumn, 1);
    EXPECT_EQ(form->focusWidget(), form->m_rows[9].edit);
    EXPECT_EQ(form->m_rows[9].label->text(), QStringLiteral("K:"));
    QTest::keyClick(form->m_rows[9].edit, Qt::Key_Return);
    EXPECT_EQ(form->m_nFirstColumn, 2);
    // The last column: on to "新規(&N)", and Return never closes.
    QTest::keyClick(form->m_rows[9].edit, Qt::Key_Return);
    EXPECT_EQ(form->focusWidget(), form->m_btnNew);
    EXPECT_TRUE(form->isVisible());
}

} // namespace
