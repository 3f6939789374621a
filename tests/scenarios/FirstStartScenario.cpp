// A new user's first layouts, on a settings folder of their own: the paper
// dialog reached by ファイル → 新規作成 lays out the sheet its list shows
// highlighted, whatever the mouse and the keys did to the list before OK.
#include "Scenario.h"

#include "platform/Codepage.h"
#include "platform/ui/CommandIds.h"
#include "sheets/dialogs/SelectForm.h"

#include <QListWidget>
#include <QTest>

namespace {

struct FirstStartScenario : Scenario {
};

// The line of the list whose text begins with the paper's name.
QListWidgetItem *Line(QListWidget *list, const char *paper)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(QString::fromUtf8(paper)))
            return list->item(i);
    return nullptr;
}

void ClickLine(QListWidget *list, QListWidgetItem *item, Qt::KeyboardModifiers mods = {})
{
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualItemRect(item).center());
}

// The product names of the highlighted lines.
QStringList Highlighted(QListWidget *list)
{
    QStringList names;
    for (QListWidgetItem *item : list->selectedItems())
        names << item->text().section(QLatin1Char(' '), 0, 0);
    return names;
}

} // namespace

TEST_F(FirstStartScenario, OkLaysOutTheSheetTheListShowsHighlighted)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char *what;
        const char *paper; // the line the gestures leave highlighted
        std::function<void(QListWidget *)> gestures;
    };
    const Case cases[] = {
        {"a click below the lines", "定形：A4",
         [](QListWidget *list) {
             const QRect last = list->visualItemRect(list->item(list->count() - 1));
             ASSERT_LT(last.bottom() + 20, list->viewport()->height());
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 20));
         }},
        {"a Ctrl+click on the highlighted line", "定形：B5",
         [](QListWidget *list) {
             ClickLine(list, Line(list, "定形：B5"));
             ClickLine(list, Line(list, "定形：B5"), Qt::ControlModifier);
         }},
        {"Ctrl+Space on the highlighted line", "定形：ハガキ",
         [](QListWidget *list) {
             ClickLine(list, Line(list, "定形：A5"));
             // The keys go where the dialog's focus is (the activation the
             // closed dialog of the case before hands back may come late).
             QWidget *focus = QApplication::focusWidget();
             if (!focus || focus->window() != list->window())
                 focus = list->window()->focusWidget();
             ASSERT_EQ(focus, list);
             for (int i = 0; i < 4; ++i) // A6, B4, B5, ハガキ
                 QTest::keyClick(focus, Qt::Key_Down);
             QTest::keyClick(focus, Qt::Key_Space, Qt::ControlModifier);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList shown;
        WhenModal([&](QWidget *w) {
            auto *dlg = dynamic_cast<CSelectForm *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            QTest::mouseClick(ui::FindControl<QAbstractButton>(dlg, 1668), Qt::LeftButton); // 定型用紙
            QTest::mouseClick(ui::FindControl<QAbstractButton>(dlg, 1673), Qt::LeftButton); // 全て
            c.gestures(dlg->m_list);
            shown = Highlighted(dlg->m_list);
            QTest::mouseClick(ui::FindControl<QAbstractButton>(dlg, IDOK), Qt::LeftButton);
        });
        QAction *item = MenuItem(*app->MainFrame(), ui::ID_FILE_NEW); // ファイル → 新規作成
        ASSERT_NE(item, nullptr);
        item->trigger();
        QApplication::processEvents();
        EXPECT_EQ(shown, QStringList{QString::fromUtf8(c.paper)});
        ASSERT_NE(Doc(), nullptr);
        EXPECT_EQ(codepage::toUtf8(Doc()->Sheet.productName), c.paper);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}
