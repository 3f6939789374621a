// The postcard and address-label wizards with an address file: its columns
// paired with the address items, its line of titles read as titles.
#include "WizardRun.h"

namespace {

// The line of a list that holds the text; -1 when none does.
int LineWith(QListWidget *list, const QString &text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().contains(text))
            return i;
    return -1;
}

} // namespace

// An address list as people keep it: a line of titles, the name first, the
// building on a line of its own and a telephone number the card does not
// show. The user pairs the columns in 宛名項目設定 and every card prints the
// address it should.
TEST_F(WizardRun, APostcardFromAnAddressFileBindsItsFramesToTheColumnsTheUserPaired)
{
    const QString csv = tmp.filePath("住所録.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(*codepage::fromUtf8("氏名,郵便番号,住所,建物,電話\r\n"
                                    "山田 太郎,100-0005,東京都千代田区丸の内一丁目9番2号,グラントウキョウサウスタワー17階,03-1234-5678\r\n"
                                    "佐藤 花子,530-0001,大阪府大阪市北区梅田三丁目1番3号,ノースゲートビルディング12階,06-9876-5432\r\n")));
    }
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = csv;
        return true;
    };
    // What the design's frames are bound to before the build.
    std::vector<int> designColumns;
    QStringList pairedLines;
    answers.push_back([&](QWidget *w) {
        auto *items = dynamic_cast<CAtenaItemDlg *>(w);
        if (!items) {
            ADD_FAILURE() << "not 宛名項目設定: " << w->windowTitle().toStdString();
            return static_cast<QDialog *>(w)->reject();
        }
        EXPECT_EQ(items->windowTitle(), QStringLiteral("宛名項目設定"));
        // The file's titles are offered, with the first address beside them;
        // 郵便番号 is paired by its title already.
        EXPECT_GE(LineWith(items->m_listColumns, QStringLiteral("A:氏名 山田 太郎")), 0);
        EXPECT_EQ(LineWith(items->m_listColumns, QStringLiteral("郵便番号")), -1);
        const std::pair<const char *, const char *> pairs[] = {{"名前", "A:氏名"}, {"住所1", "C:住所"}, {"住所2", "D:建物"}};
        for (const auto &[item, column] : pairs) {
            const int itemLine = LineWith(items->m_listItems, QString::fromUtf8(item));
            const int columnLine = LineWith(items->m_listColumns, QString::fromUtf8(column));
            ASSERT_GE(itemLine, 0) << item;
            ASSERT_GE(columnLine, 0) << column;
            QTest::mouseClick(items->m_listItems->viewport(), Qt::LeftButton, {},
                              items->m_listItems->visualItemRect(items->m_listItems->item(itemLine)).center());
            QTest::mouseClick(items->m_listColumns->viewport(), Qt::LeftButton, {},
                              items->m_listColumns->visualItemRect(items->m_listColumns->item(columnLine)).center());
            Click(items, 1660);
        }
        for (int i = 0; i < items->m_listPairs->topLevelItemCount(); ++i)
            pairedLines << items->m_listPairs->topLevelItem(i)->text(0).trimmed();
        Click(items, IDOK);
    });
    CVeskDoc *doc = Run(wiz::kPostcard, [&](CWizSheet &sheet) {
        ChoosePaper(sheet, "定形", "年賀はがき");
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDesign);
        QTest::mouseClick(PageOf<CWizDesign>(sheet, wiz::kPageDesign)->m_buttons[0], Qt::LeftButton);
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageSender);
        auto *sender = PageOf<CWizAddress>(sheet, wiz::kPageSender);
        Type(sender->m_edits[0], QStringLiteral("鈴木 一郎"));
        Type(sender->m_edits[1], QStringLiteral("150-0001"));
        Type(sender->m_edits[2], QStringLiteral("東京都渋谷区神宮前一丁目2番3号 サンプルビル5階"));
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageDataFile);
        auto *data = PageOf<CWizDataFile>(sheet, wiz::kPageDataFile);
        EXPECT_TRUE(data->m_choice->button(0)->isChecked());
        EXPECT_TRUE(data->m_titleRow->isChecked()); // the file's first line names its columns
        Next(sheet);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageFinish);
        for (CLbParts *part : sheet.DesignPage()->GetParts())
            if (auto *frame = dynamic_cast<CLbFrameParts *>(part))
                designColumns.push_back(frame->m_nColumn);
        Finish(sheet);
    });
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(", ").toStdString();
    EXPECT_EQ(pairedLines, (QStringList{QStringLiteral("郵便番号"), QStringLiteral("名前"), QStringLiteral("住所1"),
                                        QStringLiteral("住所2")}));
    // The title line is no card.
    ASSERT_EQ(doc->Records.size(), 2u);
    EXPECT_EQ(doc->Records[0]->Cell(0), Sjis("山田 太郎"));
    const std::vector<std::string> titles(doc->ColumnTitles.begin(), doc->ColumnTitles.begin() + 6);
    EXPECT_EQ(titles, (std::vector<std::string>{Sjis("名前"), Sjis("郵便番号"), Sjis("住所1"), Sjis("住所2"),
                                                Sjis("電話"), ""}));
    // Each frame on the column the user paired with its role; a role left
    // unpaired (company, telephone) on a column that holds nothing, never on
    // the telephone column the user left out.
    const std::map<int, int> expected = {{0, 1}, {1, 2}, {2, 3}, {8, 0}};
    std::vector<CLbFrameParts *> frames;
    for (CLbParts *part : doc->GetLabelPage(0)->GetParts())
        if (auto *frame = dynamic_cast<CLbFrameParts *>(part))
            frames.push_back(frame);
    ASSERT_EQ(frames.size(), designColumns.size());
    ASSERT_FALSE(frames.empty());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(designColumns[i]);
        const auto it = expected.find(designColumns[i]);
        if (it != expected.end()) {
            EXPECT_EQ(frames[i]->m_nColumn, it->second);
        } else {
            EXPECT_EQ(frames[i]->m_nColumn, 5);
        }
    }
    // On paper: both addressees, their postcodes in the boxes, no title and
    // no telephone number.
    const QString text =
        pdftools::Run("pdftotext", {Print(*doc, "postcards.pdf"), "-"}).remove(QRegularExpression(QStringLiteral("\\s")));
    // (Vertical lines side by side come out interleaved: only words that
    // stand in one line or alone are looked for.)
    for (const char *shown : {"山田", "佐藤", "大阪府大阪市北区梅田三丁目", "1000005", "5300001"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    for (const char *hidden : {"氏名", "建物", "5678", "5432"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(hidden))) << hidden << "\n" << text.toStdString();
}

