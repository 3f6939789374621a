// Every command the running program handles can be reached by its user:
// from a menu of one of its windows, a tool-bar button, an accelerator or a
// context menu. A handler with no way in is a feature nobody can use; the
// few commands that are reached otherwise are listed with their reason.
// The other way round, every command a menu, bar or context menu offers has
// a handler wherever it is shown enabled, and an entry that nothing handles
// in any state is a dead one.
#include "../support/SampleLayout.h"
#include "../textparts/TextPartTestSupport.h"
#include "TestApp.h"
#include "app/MainFrame.h"
#include "app/ToolButtonBar.h"
#include "app/VeskPrintApp.h"
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/CmdHandlerQuery.h"
#include "program/ProgramWiring.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using Ids = std::set<unsigned>;

// Commands that no menu, bar, key or context menu offers, and why.
struct Exception {
    unsigned first, last;
    const char *reason;
};
const Exception kExceptions[] = {
    {1, 1, "Enter in the data window: the grid and its edit box take the key themselves"},
    {32768, 32768, "Esc in the data window: the grid and its edit box take the key themselves"},
    {32894, 32903, "the figure-tool range past ﾍﾞｼﾞｪ曲線 is held for tools the program has not; they do nothing"},
    {32911, 32911, "fit to height: the zoom bar and the 表示 menu offer fit to width and fit whole only"},
    {57617, 57631, "the recent-file entries after the first appear only while that many files are remembered"},
    {57649, 57649, "the frame's arrange-icons command: the window menus offer cascade and side by side only"},
    {57651, 57651, "the frame's tile-horizontally command: the window menus offer cascade and side by side only"},
    {57638, 57638, "paste link: objects of other programs cannot be linked here"},
    {57857, 57858, "an embedded object's links and conversion: objects cannot be linked or converted here"},
    {57872, 57887, "an embedded object's verbs: objects cannot be opened or edited here, so no verb menu is built"},
    {59136, 59142, "the status bar's indicator panes: their update handlers show a state, they are no commands"},
    {32852, 32852, "the status bar's page pane: its update handler shows the merge page, it is no command"},
};

void MenuIds(const QMenu *menu, Ids &out)
{
    for (QAction *a : menu->actions()) {
        if (a->menu())
            MenuIds(a->menu(), out);
        else if (a->data().isValid())
            out.insert(a->data().toUInt());
    }
}

struct Reachability : ProgramFixture {
    Ids handled;
    std::map<unsigned, std::string> reached; // id -> where
    // The other way: every command a menu, bar or context menu offers, the
    // states where something handles it, and where it was shown enabled
    // with nothing to run it.
    Ids offered, offeredHandled;
    std::map<unsigned, std::string> enabledWithoutHandler;

    // A command shown to the user in a state: enabled there, it must run.
    void Offered(unsigned id, bool enabled, const std::string &where)
    {
        offered.insert(id);
        if (ui::HasCommandHandler(Frame(), id))
            offeredHandled.insert(id);
        else if (enabled)
            enabledWithoutHandler.emplace(id, where);
    }
    void OfferedNow(const Ids &ids, const std::string &where)
    {
        for (unsigned id : ids)
            Offered(id, Frame().QueryCommand(id).m_enabled, where);
    }

    // Every command that some target of the routing answers as things
    // stand now: the active view (or the text pane in it), its document and
    // template, the child frame, the application and the main frame.
    void TakeHandlers()
    {
        for (unsigned id = 1; id <= 0xFFFF; ++id) {
            ui::CmdUI state(id);
            if (Frame().OnCmdMsg(id, &state))
                handled.insert(id);
        }
    }
    void Reached(const Ids &ids, const std::string &where)
    {
        for (unsigned id : ids)
            reached.emplace(id, where);
    }
    // What the main window offers now: its menu bar, its bars, its keys.
    void TakeWindow(const std::string &state)
    {
        QApplication::processEvents();
        Ids menu, bars, keys;
        for (QAction *a : Frame().menuBar()->actions()) {
            if (a->menu())
                MenuIds(a->menu(), menu);
            else if (a->data().isValid())
                menu.insert(a->data().toUInt());
        }
        static const QRegularExpression idName(QStringLiteral("^id(\\d+)$"));
        for (QToolBar *bar : Frame().findChildren<QToolBar *>()) {
            for (QAction *a : bar->actions())
                if (a->data().isValid())
                    bars.insert(a->data().toUInt());
            for (QWidget *w : bar->findChildren<QWidget *>())
                if (const auto m = idName.match(w->objectName()); m.hasMatch())
                    bars.insert(m.captured(1).toUInt());
        }
        for (QShortcut *s : Frame().findChildren<QShortcut *>())
            if (const auto m = idName.match(s->objectName()); m.hasMatch() && s->isEnabled())
                keys.insert(m.captured(1).toUInt());
        Reached(menu, "menu " + state);
        Reached(bars, "tool bar");
        Reached(keys, "key " + state);
        // Buttons and menu items are commands; the bars' boxes are not.
        Ids buttons;
        for (CToolButton *b : Frame().findChildren<CToolButton *>())
            if (const auto m = idName.match(b->objectName()); m.hasMatch())
                buttons.insert(m.captured(1).toUInt());
        OfferedNow(menu, "menu " + state);
        OfferedNow(buttons, "tool bar " + state);
    }
    // A right click on a widget at a point: the menu that opens.
    Ids RightClick(QWidget *widget, QPoint at)
    {
        QPointer<QWidget> target = widget->childAt(at) ? widget->childAt(at) : widget;
        const QPoint local = target->mapFrom(widget, at);
        Ids ids;
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                MenuIds(menu, ids);
                std::function<void(const QMenu *)> offer = [&](const QMenu *m) {
                    for (QAction *a : m->actions()) {
                        if (a->menu())
                            offer(a->menu());
                        else if (a->data().isValid())
                            Offered(a->data().toUInt(), a->isEnabled(), "context menu");
                    }
                };
                offer(menu);
                shown = true;
                menu->close();
            }
        });
        QTest::mousePress(target, Qt::RightButton, {}, local);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &event);
        if (target)
            QTest::mouseRelease(target, Qt::RightButton, {}, local);
        QApplication::processEvents();
        EXPECT_TRUE(shown) << "no menu on a right click";
        return ids;
    }
};

TEST_F(Reachability, EveryHandledCommandHasAWayIn)
{
    TakeHandlers();
    TakeWindow("without a document");

    // A layout of twelve labels: one text and one figure on the label.
    Frame().resize(1200, 900);
    Frame().show();
    app->OnFileNewA4();
    CVeskDoc *doc = app->ActiveLayoutDocument();
    ASSERT_NE(doc, nullptr);
    auto *view = dynamic_cast<CVeskView *>(doc->GetViews().front());
    ASSERT_NE(view, nullptr);
    sample::MakeTwelveLabels(*doc, 0);
    view->OnPaperChanged();
    CLbPage &page = *view->CurPage;
    auto *text = TextPart(Sjis("宛名")).release();
    page.AddPart(text);
    auto *figure = sample::Figure(CLbFigParts::RECTANGLE, -300, -150, -200, -50, RGB(200, 220, 255));
    page.AddPart(figure);
    QApplication::processEvents();
    TakeHandlers();
    TakeWindow("of the layout");

    const QPoint middle(view->width() / 2, view->height() / 2);
    page.Deselect(nullptr);
    Reached(RightClick(view, middle), "context menu, nothing selected");
    page.Select(text, 0);
    Reached(RightClick(view, middle), "context menu, one text");
    page.Select(figure, 1);
    Reached(RightClick(view, middle), "context menu, two parts");
    // A turned figure has points to edit one by one.
    figure->Rotate(30, nullptr);
    page.Deselect(nullptr);
    page.Select(figure, 0);
    Reached(RightClick(view, middle), "context menu, one turned figure");

    // The text being typed: the pane's own commands and menu.
    page.Deselect(nullptr);
    page.Select(text, 0);
    view->Host.OnDoubleClick(&page, 0);
    QApplication::processEvents();
    ASSERT_NE(view->TextPane, nullptr);
    Frame().activateWindow();
    QApplication::setActiveWindow(&Frame());
    view->TextPane->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), view->TextPane);
    TakeHandlers();
    const QPoint inPane = view->TextPane->geometry().center();
    Reached(RightClick(view, inPane), "context menu of the text pane");
    ASSERT_TRUE(Frame().ExecuteCommand(32802));
    QApplication::processEvents();

    ASSERT_TRUE(Frame().ExecuteCommand(32939)); // the whole sheet
    QApplication::processEvents();
    Reached(RightClick(view, middle), "context menu of the sheet view");
    ASSERT_TRUE(Frame().ExecuteCommand(32939));

    // The data window of the same layout.
    ASSERT_TRUE(Frame().ExecuteCommand(32946));
    QApplication::processEvents();
    CDataView *data = nullptr;
    for (ui::View *v : doc->GetViews())
        if (auto *d = dynamic_cast<CDataView *>(v))
            data = d;
    ASSERT_NE(data, nullptr);
    TakeHandlers();
    TakeWindow("of the data window");
    Reached(RightClick(data, QPoint(80, 60)), "context menu of the data window");

    for (const Exception &e : kExceptions)
        for (unsigned id = e.first; id <= e.last; ++id) {
            EXPECT_FALSE(reached.count(id)) << id << " is reached now: drop its exception (" << e.reason << ")";
            handled.erase(id);
        }
    std::string unreachable;
    for (unsigned id : handled)
        if (!reached.count(id))
            unreachable += " " + std::to_string(id);
    EXPECT_EQ(unreachable, "") << "handled, but on no menu, bar, key or context menu";

    // The other way: what the user is offered runs where it is enabled,
    // and an item that nothing ever handles is a dead entry.
    for (const auto &[id, where] : enabledWithoutHandler)
        ADD_FAILURE() << id << " is shown enabled (" << where << ") but nothing runs it";
    std::string dead;
    for (unsigned id : offered)
        if (!offeredHandled.count(id))
            dead += " " + std::to_string(id);
    EXPECT_EQ(dead, "") << "offered on a menu, bar or context menu, but handled in no state";
}

} // namespace
