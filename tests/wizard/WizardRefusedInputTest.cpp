// What the wizard's document cannot hold: a data file the import refuses,
// a typed answer with a character outside code page 932, and the pairing of
// a file's columns left without an answer. None of them may end in cards
// that lack what the user gave.
#include "WizardRun.h"

#include "document/MergeRecord.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <string>

namespace {

const QString kRefusedCharacter = QStringLiteral("入力された文字の中に使用できない文字が含まれています。");

void WriteUtf8(const QString &path, const char *text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The postcard wizard up to its data file page, with a sender typed in.
void PostcardToDataFile(CWizSheet &sheet)
{
    WizardRun::ChoosePaper(sheet, "定形", "官製はがき");
    WizardRun::Next(sheet);
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
    QTest::mouseClick(WizardRun::PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
    WizardRun::Next(sheet);
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageSender);
    WizardRun::Type(WizardRun::PageOf<CWizAddress>(sheet, wiz::kPageSender)->m_edits[0], QStringLiteral("鈴木 一郎"));
    WizardRun::Next(sheet);
    ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDataFile);
}

} // namespace

// An address list saved as UTF-8 whose name holds 𠮷: the data file page
// says what the import says of it and stays; another file then goes on and
// its addresses reach the cards.
TEST_F(WizardRun, TheDataFilePageRefusesAFileTheImportRefusesAndStays)
{
    const QString bad = tmp.filePath("住所録.csv"), good = tmp.filePath("住所録2.csv");
    WriteUtf8(bad, "名前,郵便番号\r\n𠮷田 花子,100-0005\r\n");
    WriteUtf8(good, "名前,郵便番号\r\n吉田 花子,100-0005\r\n");
    QString chosen = bad;
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = chosen;
        return true;
    };
    answers.push_back([&](QWidget *w) {
        auto *items = dynamic_cast<CAtenaItemDlg *>(w);
        ASSERT_NE(items, nullptr) << w->windowTitle().toStdString();
        Click(items, IDOK); // 名前 and 郵便番号 pair by their titles
    });
    CVeskDoc *doc = Run(wiz::kPostcard, [&](CWizSheet &sheet) {
        PostcardToDataFile(sheet);
        Next(sheet);
        EXPECT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDataFile);
        EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("読み込みができませんでした\n")))
            << messages.lastText().toStdString();
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("𠮷"))) << messages.lastText().toStdString();
        chosen = good;
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        Finish(sheet);
    });
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    ASSERT_EQ(doc->Records.size(), 1u);
    EXPECT_EQ(doc->Records[0]->Cell(0), Sjis("吉田 花子"));
}

// A typed answer with 𠮷 is refused on the sender, addressee and text pages
// as every field of the program refuses it: the page stays, the field keeps
// what was typed. Nothing comes onto a card as "?".
TEST_F(WizardRun, ATypedAnswerTheDocumentCannotHoldIsRefusedWhereItWasTyped)
{
    const QString refused = QStringLiteral("𠮷田 太郎");
    // Typed into a field, Next (or a record page's 追加) refuses it; the
    // field then takes a name it can hold and the page goes on.
    auto refuseThenGoOn = [&](CWizSheet &sheet, QLineEdit *field, unsigned press, int nextPage) {
        const int page = sheet.CurrentPage()->Id();
        Type(field, refused);
        const size_t before = messages.shown.size();
        Click(press == 12324 ? static_cast<QWidget *>(&sheet) : sheet.CurrentPage(), press);
        EXPECT_EQ(sheet.CurrentPage()->Id(), page);
        ASSERT_EQ(messages.shown.size(), before + 1);
        EXPECT_EQ(messages.lastText(), kRefusedCharacter);
        EXPECT_EQ(field->text(), refused);
        EXPECT_EQ(QApplication::focusWidget(), field);
        field->clear();
        Type(field, QStringLiteral("吉田 太郎"));
        Next(sheet);
        EXPECT_EQ(sheet.CurrentPage()->Id(), nextPage);
    };
    CVeskDoc *postcards = Run(wiz::kPostcard, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "定形", "官製はがき");
        Next(sheet);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageSender);
        refuseThenGoOn(sheet, PageOf<CWizAddress>(sheet, wiz::kPageSender)->m_edits[0], 12324, wiz::kPageDataFile);
        Click(sheet.CurrentPage(), 1665); // the addresses typed in
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageAddressee);
        auto *atena = PageOf<CWizAtena>(sheet, wiz::kPageAddressee);
        // 追加 stores the record it leaves: it refuses as Next does.
        refuseThenGoOn(sheet, atena->m_edits[0], 1002, wiz::kPageFinish);
        EXPECT_EQ(atena->m_records.size(), 1u);
        Finish(sheet);
    });
    ASSERT_NE(postcards, nullptr);
    ASSERT_EQ(postcards->Records.size(), 1u);
    EXPECT_EQ(postcards->Records[0]->Cell(8), Sjis("吉田 太郎"));
    app->CloseAllDocuments(true);

    CVeskDoc *names = Run(wiz::kNameLabel, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "エーワン", "28171");
        Next(sheet);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageText);
        auto *text = PageOf<CWizText>(sheet, wiz::kPageText);
        text->m_edit->clear();
        refuseThenGoOn(sheet, text->m_edit, 12324, wiz::kPageIllust);
        Next(sheet);
        Finish(sheet);
    });
    ASSERT_NE(names, nullptr);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    bool shown = false;
    for (CLbParts *part : names->GetLabelPage(0)->GetParts())
        if (auto *t = dynamic_cast<CLbTextParts *>(part)) {
            EXPECT_EQ(t->GetText().find('?'), std::string::npos) << t->GetText();
            shown |= t->GetText().find(Sjis("吉田 太郎")) != std::string::npos;
        }
    EXPECT_TRUE(shown);
}

// キャンセル in 宛名項目設定 builds nothing: the wizard stays on its finish
// page, and Finish asks again; paired then, the frames show the columns the
// user paired.
TEST_F(WizardRun, CancellingThePairingOfAFilesColumnsStaysOnTheFinishPage)
{
    const QString csv = tmp.filePath("住所録.csv");
    WriteUtf8(csv, "氏名,〒\r\n山田 太郎,100-0005\r\n");
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = csv;
        return true;
    };
    answers.push_back([&](QWidget *w) {
        ASSERT_NE(dynamic_cast<CAtenaItemDlg *>(w), nullptr) << w->windowTitle().toStdString();
        Click(w, IDCANCEL);
    });
    answers.push_back([&](QWidget *w) {
        auto *items = dynamic_cast<CAtenaItemDlg *>(w);
        ASSERT_NE(items, nullptr) << w->windowTitle().toStdString();
        // 名前 with A:氏名: both first in their lists.
        QTest::mouseClick(items->m_listItems->viewport(), Qt::LeftButton, {},
                          items->m_listItems->visualItemRect(items->m_listItems->item(0)).center());
        QTest::mouseClick(items->m_listColumns->viewport(), Qt::LeftButton, {},
                          items->m_listColumns->visualItemRect(items->m_listColumns->item(0)).center());
        Click(items, 1660);
        Click(items, IDOK);
    });
    bool stayed = false;
    CVeskDoc *doc = Run(wiz::kPostcard, [&](CWizSheet &sheet) {
        PostcardToDataFile(sheet);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        Finish(sheet);
        stayed = sheet.result() == 0 && sheet.isVisible() && sheet.CurrentPage()->Id() == wiz::kPageFinish;
        EXPECT_EQ(sheet.BuiltDocument(), nullptr);
        if (stayed)
            Finish(sheet);
    });
    EXPECT_TRUE(stayed);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    EXPECT_EQ(doc->ColumnTitles[0], Sjis("名前"));
    // The name frame on the name column; no frame on the postcode column,
    // which the user left unpaired.
    bool named = false;
    for (CLbParts *part : doc->GetLabelPage(0)->GetParts())
        if (auto *frame = dynamic_cast<CLbFrameParts *>(part)) {
            EXPECT_NE(frame->m_nColumn, 1);
            named |= frame->m_nColumn == 0;
        }
    EXPECT_TRUE(named);
}

// A file with more records than a layout holds and a name longer than a cell:
// the data file page tells both once, as the file is chosen; neither the
// build nor a second build after キャンセル in 宛名項目設定 tells them again.
TEST_F(WizardRun, AFilesImportNotesAreToldOnceOnTheDataFilePage)
{
    const QString csv = tmp.filePath("住所録.csv");
    std::string text = "名前,郵便番号\r\n" + std::string(300, 'a') + ",100-0005\r\n";
    for (int i = 0; i < 32768; ++i)
        text += "b,1\r\n";
    WriteUtf8(csv, text.c_str());
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = csv;
        return true;
    };
    answers.push_back([&](QWidget *w) { Click(w, IDCANCEL); });
    answers.push_back([&](QWidget *w) {
        ASSERT_NE(dynamic_cast<CAtenaItemDlg *>(w), nullptr) << w->windowTitle().toStdString();
        Click(w, IDOK);
    });
    auto told = [&](const QString &what) {
        return std::count_if(messages.shown.begin(), messages.shown.end(),
                             [&](const auto &m) { return m.text.contains(what); });
    };
    const QString records = QStringLiteral("件のデータは読み込まれませんでした"),
                  cut = QStringLiteral("255バイトを超える1個の項目");
    CVeskDoc *doc = Run(wiz::kPostcard, [&](CWizSheet &sheet) {
        PostcardToDataFile(sheet);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        EXPECT_EQ(told(records), 1);
        EXPECT_EQ(told(cut), 1);
        Finish(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        Finish(sheet);
    });
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(doc->Records.size(), size_t(merge::kMaxRecords));
    EXPECT_EQ(told(records), 1);
    EXPECT_EQ(told(cut), 1);
}

// Every answer the wizard's pages refuse is told in a box with the warning
// icon the program's other refusals carry.
TEST_F(WizardRun, TheWizardsRefusalsCarryTheWarningIcon)
{
    struct Case {
        int kind;
        const char *maker, *model;
        bool perLabel;
        std::function<void(CWizSheet &)> refuse;
        QString told;
    } cases[] = {
        {wiz::kAddressLabel, "エーワン", "28171", true, [](CWizSheet &sheet) { Next(sheet); },
         QStringLiteral("ﾗﾍﾞﾙの位置を指定してください。")},
        {wiz::kNameLabel, "エーワン", "28171", false, [](CWizSheet &sheet) { Click(sheet.CurrentPage(), 1372); },
         QStringLiteral("ﾃﾞｻﾞｲﾝを選択してください。")},
        {wiz::kCutLetters, "定形", "定形：A4", false,
         [](CWizSheet &sheet) {
             QTest::mouseClick(PageOf<CWizFontText>(sheet, wiz::kPageCutLetters)->m_text, Qt::LeftButton);
             Keys(Qt::CTRL | Qt::Key_A);
             Keys(Qt::Key_Delete);
             Next(sheet);
         },
         QStringLiteral("文字を入力して下さい。")},
        {wiz::kCutLetters, "定形", "定形：A4", false,
         [](CWizSheet &sheet) {
             QComboBox *size = PageOf<CWizFontText>(sheet, wiz::kPageCutLetters)->m_size;
             QTest::mouseClick(size->lineEdit(), Qt::LeftButton);
             Keys(Qt::CTRL | Qt::Key_A);
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1000"));
             Next(sheet);
         },
         QStringLiteral("文字サイズは 1 ～999 の間で指定してください。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        Run(c.kind, [&](CWizSheet &sheet) {
            ChoosePaper(sheet, c.maker, c.model);
            if (c.perLabel)
                Click(sheet.CurrentPage(), 1019);
            Next(sheet);
            const size_t before = messages.shown.size();
            c.refuse(sheet);
            ASSERT_EQ(messages.shown.size(), before + 1);
            EXPECT_EQ(messages.lastText(), c.told);
            EXPECT_EQ(messages.shown.back().type & MB_ICONMASK, MB_ICONEXCLAMATION);
            Click(&sheet, 2);
        });
    }
}

// The sender's name and the text page hold 64 characters: a key typed past
// them or a paste that does not fit is refused whole with the field's
// message, the field keeping what it had; nothing is cut without a word.
TEST_F(WizardRun, ANameOrTextPastItsRoomIsRefusedWhole)
{
    auto overfill = [&](QLineEdit *field, const QString &message) {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), field);
        field->clear();
        const QString full(64, QLatin1Char('a'));
        QTest::keyClicks(field, full);
        ASSERT_EQ(field->text(), full);
        ASSERT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
        QTest::keyClick(field, Qt::Key_B);
        EXPECT_EQ(field->text(), full);
        ASSERT_EQ(messages.shown.size(), 1u) << "a key past the room refused without a word";
        EXPECT_EQ(messages.lastText(), message);
        // Pasted into its room less one: the whole paste or nothing.
        field->setText(full.left(60));
        QGuiApplication::clipboard()->setText(QStringLiteral("ｶｷｸｹｺ"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), full.left(60));
        ASSERT_EQ(messages.shown.size(), 2u) << "a paste cut without a word";
        EXPECT_EQ(messages.lastText(), message);
        QGuiApplication::clipboard()->setText(QStringLiteral("ｶｷｸｹ"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), full.left(60) + QStringLiteral("ｶｷｸｹ"));
        messages.shown.clear();
    };
    Run(wiz::kPostcard, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "定形", "官製はがき");
        Next(sheet);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageSender);
        overfill(PageOf<CWizAddress>(sheet, wiz::kPageSender)->m_edits[0], QStringLiteral("名前は64文字まで入力可能です"));
        sheet.reject();
    });
    app->CloseAllDocuments(true);
    Run(wiz::kNameLabel, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "エーワン", "28171");
        Next(sheet);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageText);
        overfill(PageOf<CWizText>(sheet, wiz::kPageText)->m_edit, QStringLiteral("文字は64文字まで入力可能です"));
        sheet.reject();
    });
}
