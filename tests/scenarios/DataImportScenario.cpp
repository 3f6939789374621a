// Importing a CSV file whose first row holds titles, through the menu's
// import and its dialog: with every column imported, and appended to the
// records there, the title row can be left out of the records.
#include "Scenario.h"

#include "data/ImportItemDlg.h"
#include "platform/ui/Dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QTest>

namespace {

// Clicks a check box or radio button on its box, as a hand does.
void ClickBox(QWidget *dialog, unsigned id)
{
    auto *button = ui::FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

} // namespace

TEST_F(Scenario, ACsvFilesTitleRowIsLeftOutWhenEveryColumnIsImported)
{
    ASSERT_TRUE(Start());
    const QString csv = tmp.filePath("docs/members.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("name,city\r\nSato,Tokyo\r\nIto,Osaka\r\n");
    }
    struct Step {
        const char *what;
        unsigned mode;                   // the read mode's radio, 0: as offered
        std::vector<std::string> names;  // column A of the records after it
    } steps[] = {
        {"replacing, every column", 0, {"Sato", "Ito"}},
        {"appended", 1377, {"Sato", "Ito", "Sato", "Ito"}},
    };
    for (const Step &step : steps) {
        STEP(step.what);
        bool shown = false;
        WhenModal([&](QWidget *w) {
            auto *dlg = dynamic_cast<CImportItemDlg *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            shown = true;
            EXPECT_TRUE(ui::FindControl<QAbstractButton>(dlg, 2276)->isChecked()); // 全項目をインポート
            if (step.mode)
                ClickBox(dlg, step.mode);
            ClickBox(dlg, 2253); // 先頭行を列タイトルとする
            EXPECT_TRUE(ui::FindControl<QAbstractButton>(dlg, 2253)->isChecked());
            ui::FindControl<QAbstractButton>(dlg, IDOK)->click();
        });
        fileAnswers = {csv};
        ASSERT_TRUE(Command(kImportData));
        ASSERT_TRUE(shown);
        std::vector<std::string> names;
        for (const auto &r : Doc()->Records)
            names.push_back(std::string(r->Cell(0)));
        EXPECT_EQ(names, step.names);
        EXPECT_EQ(Doc()->ColumnTitles[0], "name");
        EXPECT_EQ(Doc()->ColumnTitles[1], "city");
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A file the import cannot decode (Unicode text code page 932 cannot hold)
// is told as soon as it is read: no column dialog shows an empty 0 / 0
// first, and the records and the titles stay as they were.
TEST_F(Scenario, AFileThatCannotBeDecodedIsToldBeforeTheColumnDialog)
{
    ASSERT_TRUE(Start());
    auto kept = Doc()->NewDataRecord(true);
    kept->SetCell(0, "Kept");
    Doc()->Records.push_back(kept);
    const QString csv = tmp.filePath("docs/emoji.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("name,mark\r\nSato,\xF0\x9F\x98\x80\r\n");
    }
    bool dialogShown = false;
    WhenModal([&](QWidget *w) {
        dialogShown = dynamic_cast<CImportItemDlg *>(w) != nullptr;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
    fileAnswers = {csv};
    Command(kImportData);
    EXPECT_FALSE(dialogShown) << "the column dialog came before the file was found unreadable";
    ASSERT_EQ(messages.shown.size(), 1u);
    ASSERT_EQ(Doc()->Records.size(), 1u);
    EXPECT_EQ(Doc()->Records[0]->Cell(0), "Kept");
    EXPECT_FALSE(Doc()->IsModified());
}
