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
