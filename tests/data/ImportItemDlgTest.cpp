// The import data selection dialog: the lists, pairing and releasing,
// remembered pairs, paging through the file, and what OK hands back.
#include "data/ImportItemDlg.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Drives the import item dialog over a small CSV file and a document with two titled columns and
// one record. A test first sets up choice, then calls Open, which builds the dialog and fills its
// lists from the file, the document and the remembered pairs in choice. OnOK writes the mode and
// the pairs back into the same choice, so a second Open in one test starts from what the first
// dialog left. Messages go to the recorder, where the tests read them.
class ImportItemDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        choice.path = dir.filePath(QStringLiteral("in.csv"));
        QFile f(choice.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The lines differ in length on purpose, with 4, 2 and 5 fields, so that paging meets both
        // missing and surplus fields.
        f.write("f0,f1,f2,f3\r\ng0,g1\r\nh0,h1,h2,h3,h4\r\n");
        // Closing flushes the bytes to disk before the dialog reads the file by its path.
        f.close();
        doc.ColumnTitles[0] = *codepage::fromUtf8("名前");
        doc.ColumnTitles[1] = "zip";
        doc.Records.push_back(doc.NewDataRecord(true));
        choice.extension = QStringLiteral(".CSV");
    }

    // Takes a slice that stops at the end of the list, so a short list gives fewer texts instead
    // of failing. Callers that want the whole list pass 64, the number of columns.
    static QStringList Texts(const QListWidget *list, int first = 0, int count = 4)
    {
        QStringList out;
        for (int i = first; i < list->count() && i < first + count; ++i)
            out << list->item(i)->text();
        return out;
    }
    // Gives the pairs from top to bottom, the field's text first and the target column's second.
    // Newly made pairs come last, which is why tests look at back().
    Pairs PairRows() const
    {
        Pairs out;
        for (int i = 0; i < dlg->m_listPairs->topLevelItemCount(); ++i)
            out.emplace_back(dlg->m_listPairs->topLevelItem(i)->text(0), dlg->m_listPairs->topLevelItem(i)->text(1));
        return out;
    }
    // Searches the current dialog by control number, so Open must have run before.
    template <typename W> W *Control(unsigned id) const { return ui::FindControl<W>(dlg.get(), id); }
    void Open()
    {
        dlg = std::make_unique<CImportItemDlg>(doc, choice);
        dlg->OnInitDialog();
    }

    QTemporaryDir dir;
    CVeskDoc doc;
    datafile::ImportChoice choice;
    MessageRecorder messages;
    // Declared last and therefore destroyed first, while the document and the choice it works on
    // still exist.
    std::unique_ptr<CImportItemDlg> dlg;
};

TEST_F(ImportItemDlgTest, ListsAndImportAllWithoutRememberedPairs)
{
    Open();
    EXPECT_EQ(Texts(dlg->m_listFields), (QStringList{" f0", " f1", " f2", " f3"}));
    EXPECT_EQ(Texts(dlg->m_listColumns, 0, 3), (QStringList{QStringLiteral(" A:名前"), " B:zip", " C:"}));
    // Columns without a title are listed too, by their letter alone.
    EXPECT_EQ(dlg->m_listColumns->count(), 64);
    EXPECT_EQ(Control<QLabel>(1810)->text(), QStringLiteral("1 / 3"));
    EXPECT_TRUE(Control<QRadioButton>(2276)->isChecked());
    EXPECT_FALSE(dlg->m_listFields->isEnabled());
    // A text file's first row may hold titles too; the three modes are open.
    EXPECT_TRUE(Control<QCheckBox>(2253)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(2253)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(1377)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(1378)->isChecked());
}

TEST_F(ImportItemDlgTest, RememberedPairsAreMadeAgainInOrder)
{
    // The two lists run in parallel: entry i of one belongs to entry i of the other, both counted
    // from 0.
    choice.sourceColumns = {0, 1, 9};
    choice.targetColumns = {2, 0, 1};
    Open();
    // (0, 2) takes field 0 and column C; (1, 0) then takes field 1 (now at
    // position 0) and column A; field 9 does not exist.
    EXPECT_EQ(PairRows(), (Pairs{{" f0", " C:"}, {" f1", QStringLiteral(" A:名前")}}));
    EXPECT_EQ(Texts(dlg->m_listFields), (QStringList{" f2", " f3"}));
    EXPECT_EQ(Texts(dlg->m_listColumns, 0, 2), (QStringList{" B:zip", " D:"}));
    // Remembered pairs switch the dialog to chosen import, which also enables the lists.
    EXPECT_TRUE(Control<QRadioButton>(2277)->isChecked());
    EXPECT_TRUE(dlg->m_listFields->isEnabled());
}

TEST_F(ImportItemDlgTest, ReleasingPutsBothEntriesBackInPlace)
{
    choice.sourceColumns = {0};
    choice.targetColumns = {5};
    Open();
    const QStringList fields = Texts(dlg->m_listFields, 0, 64), columns = Texts(dlg->m_listColumns, 0, 64);
    // The arguments are positions in the lists as they stand, not field or column numbers. With f0
    // already paired the fields left are f1, f2 and f3, so position 2 is f3.
    dlg->PairItems(2, 1); // field 3, column B
    EXPECT_EQ(Texts(dlg->m_listFields), (QStringList{" f1", " f2"}));
    EXPECT_EQ(PairRows().back(), (std::pair<QString, QString>{" f3", " B:zip"}));
    // Position 1 is the pair just made. f3 must return behind f2, and B between A and C, for the
    // lists to equal the copies taken above.
    dlg->ReleaseItem(1);
    EXPECT_EQ(Texts(dlg->m_listFields, 0, 64), fields);
    EXPECT_EQ(Texts(dlg->m_listColumns, 0, 64), columns);
    EXPECT_EQ(PairRows(), (Pairs{{" f0", " F:"}}));

    // The buttons follow the selections.
    EXPECT_FALSE(Control<QWidget>(1660)->isEnabled());
    dlg->m_listFields->setCurrentRow(0);
    dlg->m_listColumns->setCurrentRow(0);
    // The pairing button needs an entry selected in both lists.
    EXPECT_TRUE(Control<QWidget>(1660)->isEnabled());
    dlg->OnSetItem();
    EXPECT_EQ(PairRows().back(), (std::pair<QString, QString>{" f1", QStringLiteral(" A:名前")}));
    EXPECT_FALSE(Control<QWidget>(1664)->isEnabled());
    dlg->m_listPairs->setCurrentItem(dlg->m_listPairs->topLevelItem(0));
    EXPECT_TRUE(Control<QWidget>(1664)->isEnabled());
    dlg->OnReleaseItem();
    EXPECT_EQ(PairRows(), (Pairs{{" f1", QStringLiteral(" A:名前")}}));
}

TEST_F(ImportItemDlgTest, PagingShowsEachLinesFields)
{
    choice.sourceColumns = {1};
    choice.targetColumns = {0};
    Open();
    // The first line sets the number of fields: the second line shows blanks for the two it lacks,
    // and h4 of the third is not listed. f1 is paired, so the list holds the other three.
    struct Step {
        int step;
        QString counter;
        QStringList fields;
        QString paired;
    } steps[] = {
        {1, "2 / 3", {" g0", " ", " "}, " g1"},
        {1, "3 / 3", {" h0", " h2", " h3"}, " h1"},
        {1, "3 / 3", {" h0", " h2", " h3"}, " h1"},
        {-1, "2 / 3", {" g0", " ", " "}, " g1"},
        {-1, "1 / 3", {" f0", " f2", " f3"}, " f1"},
        {-1, "1 / 3", {" f0", " f2", " f3"}, " f1"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.counter.toStdString());
        // A step past either end leaves the line as it is, which the third and the last entries
        // check.
        s.step > 0 ? dlg->OnNextLine() : dlg->OnPrevLine();
        EXPECT_EQ(Control<QLabel>(1810)->text(), s.counter);
        EXPECT_EQ(Texts(dlg->m_listFields), s.fields);
        // The pair stays on field 1 and shows that field's text from the current line.
        EXPECT_EQ(PairRows()[0].first, s.paired);
    }
}

TEST_F(ImportItemDlgTest, OkHandsBackTheChoice)
{
    // Chosen import without pairs: refused with a word, the dialog stays.
    Open();
    dlg->SetImportAll(false);
    dlg->OnOK();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("インポート項目が設定されていません。"));
    // A result of 0 means the dialog has not been ended.
    EXPECT_EQ(dlg->result(), 0);

    // Replacing after pairing and releasing column B empties its title; the
    // pair left standing is handed back.
    dlg->PairItems(0, 1);
    dlg->ReleaseItem(0);
    dlg->PairItems(1, 2);
    Control<QRadioButton>(1379)->setChecked(true);
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), IDOK);
    EXPECT_EQ(doc.ColumnTitles[1], "");
    EXPECT_EQ(choice.mode, datafile::kReplaceKeepTypes);
    EXPECT_EQ(choice.sourceColumns, std::vector<uint16_t>{1});
    EXPECT_EQ(choice.targetColumns, std::vector<uint16_t>{2});

    // Appending keeps titles; import-all hands back no pairing.
    doc.ColumnTitles[1] = "zip";
    // choice still holds source 1 and target 2 from the OK above, so this dialog opens with f1
    // paired to C.
    Open();
    dlg->PairItems(0, 1);
    dlg->ReleaseItem(0);
    Control<QRadioButton>(1377)->setChecked(true);
    // The remembered pair opened the dialog in chosen import, so import-all has to be set here.
    // The pair lists come back empty although a pair still stands.
    dlg->SetImportAll(true);
    dlg->OnOK();
    EXPECT_EQ(doc.ColumnTitles[1], "zip");
    EXPECT_EQ(choice.mode, datafile::kAppend);
    EXPECT_TRUE(choice.sourceColumns.empty() && choice.targetColumns.empty());
}

TEST_F(ImportItemDlgTest, ModesFollowTheDocumentAndTheFile)
{
    // Without records only replacing without the column types is offered.
    doc.Records.clear();
    choice.noCurrentData = true;
    choice.spreadsheet = true;
    choice.titleRow = true;
    Open();
    // The one mode offered is already checked, so there is nothing to choose and all three buttons
    // are off.
    for (unsigned id : {1377u, 1378u, 1379u})
        EXPECT_FALSE(Control<QRadioButton>(id)->isEnabled()) << id;
    EXPECT_TRUE(Control<QRadioButton>(1378)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(2253)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(2253)->isChecked());

    // A title row can be left out when appending too.
    doc.Records.push_back(doc.NewDataRecord(true));
    choice.noCurrentData = false;
    Open();
    for (unsigned id : {1377u, 1378u, 1379u}) {
        // A click acts as the user's would and does nothing on a disabled button.
        Control<QRadioButton>(id)->click();
        EXPECT_TRUE(Control<QCheckBox>(2253)->isEnabled()) << id;
    }
}

} // namespace
