// The context menu asked for from the keyboard, as a user asks for it in
// the running program.
#include "../support/SampleLayout.h"
#include "TestApp.h"
#include "app/MainFrame.h"
#include "data/DataView.h"
#include "parts/LbPage.h"
#include "platform/ui/MenuResource.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

constexpr unsigned kProperties = 32870, kEndTextEditing = 32802;

bool Has(const ui::MenuItem &m, unsigned id)
{
    for (const ui::MenuItem &c : m.children)
        if ((c.kind == ui::MenuItem::Item && c.id == id) || Has(c, id))
            return true;
    return false;
}

struct MenuKeys : DesignWindowFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(ShowLayout());
        sample::MakeTwelveLabels(*Doc(), 0);
        view->OnPaperChanged();
        Focus();
    }
};

// Shift+F10 and the menu key open the context menu of what is selected,
// over it; with nothing selected near the view's corner; in the text pane
// the pane's menu.
TEST_F(MenuKeys, TheKeyboardOpensTheContextMenu)
{
    CLbParts *figure = sample::Figure(CLbFigParts::RECTANGLE, -200, -100, 0, 50, RGB(200, 220, 255));
    Page().AddPart(figure);
    std::vector<std::pair<ui::MenuItem, QPoint>> shown;
    view->showContextMenu = [&shown](const ui::MenuItem &m, QPoint at) { shown.emplace_back(m, at); };

    Key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(Has(shown.back().first, kProperties));
    EXPECT_EQ(shown.back().second, view->mapToGlobal(QPoint(5, 5)));

    QTest::mouseClick(view, Qt::LeftButton, {}, OnSheet(-100, -25));
    Idle();
    ASSERT_TRUE(Page().IsSelected(figure));
    for (int key : {int(Qt::Key_F10), int(Qt::Key_Menu)}) {
        SCOPED_TRACE(key);
        const size_t before = shown.size();
        Key(key, key == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_TRUE(Has(shown.back().first, kProperties));
        const QPoint at = view->mapFromGlobal(shown.back().second);
        const QPoint tl = OnSheet(-200, -100), br = OnSheet(0, 50);
        EXPECT_TRUE(QRect(tl, br).contains(at)) << at.x() << "," << at.y();
    }
    // F10 alone is no menu.
    const size_t before = shown.size();
    Key(Qt::Key_F10);
    EXPECT_EQ(shown.size(), before);

    // In the text pane: the pane's own menu.
    CLbTextParts *text = sample::Text("abc", CRectD(-200, 100, 100, 200), 140);
    Page().AddPart(text);
    ASSERT_TRUE(view->Host.BeginPartEditing(&Page(), text));
    Idle();
    ASSERT_NE(view->TextPane, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), view->TextPane);
    Key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_TRUE(Has(shown.back().first, kEndTextEditing));
    view->showContextMenu = nullptr;
}

// The data window's context menu, built by the window itself, gives each
// access key to one item as the menu resources do: a right click on a cell,
// every menu of it walked while it is up, then the key of its print checks
// opens them (it gave P to 貼り付け too, and P did nothing).
TEST_F(MenuKeys, TheDataWindowsContextMenuGivesEachAccessKeyToOneItem)
{
    for (int i = 0; i < 3; ++i) {
        auto r = Doc()->NewDataRecord(true);
        r->SetCell(0, std::to_string(i));
        Doc()->Records.push_back(r);
    }
    Menu(32946);
    CDataView *data = nullptr;
    for (ui::View *v : Doc()->GetViews())
        if (auto *d = dynamic_cast<CDataView *>(v))
            data = d;
    ASSERT_NE(data, nullptr);

    int menus = 0;
    QStringList shared;
    std::function<void(QMenu *, const QString &)> walk = [&](QMenu *menu, const QString &where) {
        ++menus;
        std::map<int, QString> taken;
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            const QString text = item->text().section(QLatin1Char('\t'), 0, 0);
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty()) {
                const auto [at, fresh] = taken.emplace(key[0].toCombined(), text);
                if (!fresh)
                    shared << where + QStringLiteral(": ") + at->second + QStringLiteral(" / ") + text;
            }
            if (item->menu())
                walk(item->menu(), where + QStringLiteral(" > ") + text);
        }
    };
    QString openedByKey;
    bool walked = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (!walked) {
            walked = true;
            walk(menu, QStringLiteral("context menu"));
            QTest::keyClick(menu, Qt::Key_K);
            return;
        }
        // The menu the key opened, then every menu closed.
        if (openedByKey.isEmpty() && menu->menuAction())
            openedByKey = menu->menuAction()->text();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    watch.start();
    // The right click on a cell, and the context menu event the window
    // system sends with it (the offscreen platform sends none).
    const IntRect cell = data->GetCellRect(1, 0);
    const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QTest::mouseClick(data, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, data->mapToGlobal(at));
    QApplication::sendEvent(data, &event);
    Idle();
    watch.stop();
    EXPECT_TRUE(walked) << "no context menu came";
    EXPECT_EQ(menus, 2);
    EXPECT_TRUE(shared.isEmpty()) << shared.join('\n').toStdString();
    EXPECT_TRUE(openedByKey.startsWith(QStringLiteral("印刷ﾁｪｯｸ"))) << openedByKey.toStdString();
}

// Alt+E B Enter, the keys 編集 → 部品呼び出し shows, calls up parts; it
// never reaches すべて削除 on the way.
TEST_F(MenuKeys, TheEditMenusKeyForCallingUpPartsDeletesNothing)
{
    Page().AddPart(sample::Figure(CLbFigParts::RECTANGLE, -200, -100, 0, 50, RGB(200, 220, 255)));
    QString asked;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            asked = dialog->windowTitle();
            dialog->reject();
        }
    });
    watch.start();
    Key(Qt::Key_E, Qt::AltModifier);
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_B);
    if (QWidget *still = QApplication::activePopupWidget())
        QTest::keyClick(still, Qt::Key_Return);
    Idle();
    EXPECT_EQ(asked, QStringLiteral("部品呼び出し"));
    EXPECT_EQ(Page().GetParts().size(), 1u);
}

// Typing in the pane, a menu opened with the mouse and closed with one Esc
// leaves the menu bar waiting for keys. A click on a bar button then hands
// the keys back to the text, and so does a click in the pane, after which
// one Esc ends the editing.
TEST_F(MenuKeys, AfterAMenuClosedWithEscTheKeysGoBackToTheText)
{
    CLbTextParts *text = sample::Text("abc", CRectD(-200, 100, 100, 200), 140);
    Page().AddPart(text);
    QMenuBar *bar = Frame().menuBar();
    ASSERT_NE(bar, nullptr);
    QAction *textMenu = nullptr;
    for (QAction *a : bar->actions())
        if (a->text().startsWith(QStringLiteral("文字")))
            textMenu = a;
    ASSERT_NE(textMenu, nullptr);
    auto menuThenEsc = [&] {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(textMenu).center());
        Idle();
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Escape);
        Idle();
        ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    };
    for (const bool viaButton : {true, false}) {
        SCOPED_TRACE(viaButton ? "a bar button" : "the pane");
        ASSERT_TRUE(view->Host.BeginPartEditing(&Page(), text));
        Idle();
        ASSERT_NE(view->TextPane, nullptr);
        QWidget *pane = view->TextPane;
        ASSERT_EQ(QApplication::focusWidget(), pane);
        ASSERT_NO_FATAL_FAILURE(menuThenEsc());
        if (viaButton) {
            QWidget *underline = Frame().m_wndFontBar.Button(32879);
            ASSERT_NE(underline, nullptr);
            QTest::mouseClick(underline, Qt::LeftButton);
            Idle();
            EXPECT_EQ(QApplication::focusWidget(), pane);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
            Idle();
            EXPECT_EQ(text->GetText().size(), 4u) << "the letter typed is in the text: " << text->GetText();
        } else {
            QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(4, pane->height() / 2));
            Idle();
            EXPECT_EQ(QApplication::focusWidget(), pane);
        }
        Key(Qt::Key_Escape);
        Idle();
        EXPECT_EQ(view->TextPane, nullptr) << "one Esc ends the editing";
        if (view->TextPane)
            view->EndTextEditing();
    }
}

} // namespace
