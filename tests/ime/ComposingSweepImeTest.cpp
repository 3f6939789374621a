// The command sweep and the exit sweep from a reading still being composed:
// romaji typed through the real input method (IBus with Anthy) into a new
// text frame or into a data-window cell, the reading shown and not yet
// committed. Text being composed is typed text: every command given then
// leaves it in the document (or takes it back as it takes typed text back),
// and every way out of the program or the document keeps it in the file,
// the questions answered はい.
#include "../scenarios/CommandSweep.h"
#include "ImeTyping.h"
#include "support/ImeDesktop.h"

#include <QFileDialog>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <initializer_list>

namespace {

// The commands of one state are split into this many groups by their ids,
// each group a suite of its own, so that each stays well inside the time a
// suite is given under the sanitizers.
constexpr unsigned kCommandGroups = 4;

enum ComposingIn { InTheTextPane, InACell };

struct ComposingSweep : sweep::ExitSweep {
    void SetUp() override
    {
        if (!ImeDesktop::Ready())
            GTEST_SKIP() << ImeDesktop::Why().toStdString();
        ExitSweep::SetUp();
        if (HasFatalFailure())
            return;
        // A file dialog stands on the display as the program's does, over
        // the main window, and takes the keys before it is answered: the
        // focus comes back from it as from the program's own.
        auto answer = app->fileDialogHook;
        app->fileDialogHook = [this, answer](bool open, const QString &filter, QString &name) {
            QFileDialog shown(&Frame(), open ? QStringLiteral("開く") : QStringLiteral("名前を付けて保存"));
            shown.setOption(QFileDialog::DontUseNativeDialog);
            shown.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
            shown.exec();
            return answer(open, filter, name);
        };
        beforeAnswer = [this](QWidget *modal) {
            const QPointer<QWidget> w = modal;
            // Not every window gets the keys before it is gone (one closed
            // by the program itself): it is answered after a while anyway.
            if (!WaitFor([&] { return !w || (w->isActiveWindow() && KeyedWindow() == w->winId()); }, 10000) || !w)
                return;
            // A file dialog is left with Escape on the keyboard, as the user
            // leaves it; the name it stands for is answered all the same.
            if (qobject_cast<QFileDialog *>(w) && PressKeys(Env(), {"Escape"})) {
                dialogTitles << w->windowTitle();
                WaitFor([&] { return !w || !w->isVisible(); }, 10000);
            }
        };
    }
    static const QProcessEnvironment &Env() { return ImeDesktop::Environment(); }

    // Why the state last could not be made.
    std::string why;
    // The commands after which a reading was typed once more.
    std::set<unsigned> typedAgainAfter;

    static WId KeyedWindow()
    {
        QString focus;
        return RunXDoTool(Env(), {"getwindowfocus"}, &focus) ? WId(focus.trimmed().toULongLong()) : 0;
    }
    // Waits a while for the keys to be in the main window with one of
    // fields; false when they are elsewhere, why says where.
    bool KeysWith(std::initializer_list<const QWidget *> fields, int timeoutMs)
    {
        auto at = [&] {
            const QWidget *f = QApplication::focusWidget();
            return f && std::find(fields.begin(), fields.end(), f) != fields.end();
        };
        if (WaitFor([&] { return at() && KeyedWindow() == Frame().winId(); }, timeoutMs))
            return true;
        const QWidget *f = QApplication::focusWidget();
        why = std::string("the keys are with ") + (f ? f->metaObject()->className() : "no widget") + " " +
              (f ? f->objectName().toStdString() : std::string()) + ", window " + std::to_string(KeyedWindow());
        return false;
    }
    // The keys went to no widget, or to the window around the field, rather
    // than to another field or window the command chose.
    bool KeysLost(const QWidget *around)
    {
        if (KeyedWindow() != Frame().winId())
            return false;
        const QWidget *f = QApplication::focusWidget();
        return !f || f == around || f == &Frame();
    }

    // The main window has the display's keys (the window manager gave it
    // the focus) and, within it, w has them.
    bool Keyed(QWidget *w)
    {
        Frame().activateWindow();
        QString focus;
        if (WaitFor(
                [&] {
                    return QApplication::focusWidget() == w && RunXDoTool(Env(), {"getwindowfocus"}, &focus) &&
                           focus.trimmed().toULongLong() == Frame().winId();
                },
                30000))
            return true;
        why = std::string("the keys went elsewhere: ") +
              (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no widget") +
              " has them, window " + focus.trimmed().toStdString();
        return false;
    }
    // "kawa" typed as romaji keys; true once reading() shows かわ while
    // typed() is still empty. Anthy shows a reading only when its loop is
    // idle: the first key's is waited for before the others are typed.
    bool ComposeKawa(const std::function<QString()> &reading, const std::function<QString()> &typed)
    {
        auto shows = [&](const char *what) {
            why = std::string(what) + ": the reading is \"" + reading().toStdString() + "\", the text \"" +
                  typed().toStdString() + "\"";
            return false;
        };
        if (!imetyping::EnsureHiragana() || !TypeRomaji(Env(), "k"))
            return shows("no key could be pressed");
        auto answered = [&] { return !reading().isEmpty() || !typed().isEmpty(); };
        // About once in two thousand states under load, the first key comes
        // back from neither the input method nor the pane (the focus checked
        // as above): it is pressed once more, long after, when nothing at
        // all came of it.
        if (!WaitFor(answered, 15000) && !(TypeRomaji(Env(), "k") && WaitFor(answered, 30000)))
            return shows("after k, pressed twice");
        if (!typed().isEmpty())
            return shows("after k");
        if (!TypeRomaji(Env(), "awa") ||
            !WaitFor([&] { return reading() == QStringLiteral("かわ") || !typed().isEmpty(); }, 30000) ||
            !typed().isEmpty())
            return shows("after kawa");
        return true;
    }
    bool ComposeInTheTextPane()
    {
        if (!StartTyping({}) || !view->TextPane) {
            why = "no text frame";
            return false;
        }
        if (!Keyed(view->TextPane))
            return false;
        QPointer<CVeskTextView> pane = view->TextPane;
        return ComposeKawa([pane] { return pane ? pane->Preedit() : QString(); },
                           [pane] {
                               return pane ? QString::fromStdString(codepage::toUtf8(pane->Part()->GetText()))
                                           : QStringLiteral("(the pane went)");
                           });
    }
    bool ComposeInACell()
    {
        CDataView *data = DataWindow();
        if (!data) {
            why = "no data window";
            return false;
        }
        const QPoint at = Centre(data->GetCellRect(0, 0));
        MouseOn(data, QEvent::MouseButtonPress, Qt::LeftButton, at);
        MouseOn(data, QEvent::MouseButtonRelease, Qt::NoButton, at);
        if (!Keyed(data))
            return false;
        // The grid's first key opens the cell's box, which shows the reading.
        QPointer<CDataView> grid = data;
        if (!ComposeKawa(
                [grid] {
                    const QPlainTextEdit *box = grid ? grid->EditBox() : nullptr;
                    return box ? box->textCursor().block().layout()->preeditAreaText() : QString();
                },
                [grid] { return grid && grid->EditBox() ? grid->EditBox()->toPlainText() : QString(); }))
            return false;
        why = imetyping::BoxHidesTheTyping(grid ? grid->EditBox() : nullptr);
        return why.empty();
    }
    // A dialog just closed leaves no window of the program active until
    // the window manager gives the main window the keys back.
    static void MainWindowBack()
    {
        WaitFor([] { return QApplication::activeWindow() && QApplication::activeWindow()->isVisible(); }, 5000);
    }
    // After a command: where the text pane still has the text and the
    // layout's window is in front, the keys are the pane's, and a second
    // reading typed there reaches the input method and goes into the text
    // on Return (what was typed before is still there, committed or
    // composing). The text as it then stands is what must be kept.
    std::string TypeAgainInThePane(unsigned id, const std::string &kept)
    {
        MainWindowBack();
        if (!view || app->ActiveLayoutDocument() != doc || !view->TextPane || QApplication::activeWindow() != &Frame() ||
            Frame().MdiClient()->activeSubWindow() != view->GetParentFrame())
            return kept;
        QPointer<CVeskTextView> pane = view->TextPane;
        if (!KeysWith({pane}, 5000)) {
            // A command may give the keys to a field of its own (a tool
            // bar's box); they are lost only when no field has them.
            if (KeysLost(view))
                ADD_FAILURE() << "after command " << id << ": " << why;
            return kept;
        }
        auto text = [pane] {
            return pane && pane->Part() ? QString::fromStdString(codepage::toUtf8(pane->Part()->GetText()))
                                        : QStringLiteral("(the pane went)");
        };
        auto reading = [pane] { return pane ? pane->Preedit() : QString(); };
        const QString before = text();
        if (!kept.empty()) {
            const QString k = QString::fromStdString(codepage::toUtf8(kept));
            EXPECT_TRUE(before.contains(k) || reading() == k)
                << "after command " << id << " the text is \"" << before.toStdString() << "\", the reading \""
                << reading().toStdString() << "\"";
        }
        const QString yama = QStringLiteral("やま");
        if (!TypeRomaji(Env(), "yama") ||
            !WaitFor([&] { return reading().endsWith(yama) || text() != before; }, 30000) ||
            !reading().endsWith(yama)) {
            ADD_FAILURE() << "after command " << id << " the keys did not reach the input method: the reading is \""
                          << reading().toStdString() << "\", the text \"" << text().toStdString() << "\"";
            return codepage::fromUtf8(text().toStdString()).value_or("");
        }
        EXPECT_TRUE(PressKeys(Env(), {"Return"}));
        EXPECT_TRUE(WaitFor([&] { return reading().isEmpty() && text().contains(yama); }, 30000))
            << "after command " << id << " the reading did not go into the text: \"" << text().toStdString() << "\"";
        typedAgainAfter.insert(id);
        return codepage::fromUtf8(text().toStdString()).value_or("");
    }
    // The same for the data window's cells: with the cell's box still open
    // the reading goes on in it; with the box closed by the command the grid
    // has the keys, Down moves to the next cell and the reading opens it.
    std::string TypeAgainInACell(unsigned id, const std::string &kept)
    {
        MainWindowBack();
        CDataView *data = nullptr;
        if (view && app->ActiveLayoutDocument() == doc)
            for (ui::View *v : doc->GetViews())
                if (auto *d = dynamic_cast<CDataView *>(v))
                    data = d;
        if (!data || QApplication::activeWindow() != &Frame() ||
            Frame().MdiClient()->activeSubWindow() != data->GetParentFrame())
            return kept;
        QPointer<CDataView> grid = data;
        if (!KeysWith({grid, grid->EditBox()}, 5000)) {
            if (KeysLost(grid) || (grid && QApplication::focusWidget() == grid->parentWidget()))
                ADD_FAILURE() << "after command " << id << ": " << why;
            return kept;
        }
        auto reading = [grid] {
            const QPlainTextEdit *box = grid ? grid->EditBox() : nullptr;
            return box ? box->textCursor().block().layout()->preeditAreaText() : QString();
        };
        auto boxText = [grid] { return grid && grid->EditBox() ? grid->EditBox()->toPlainText() : QString(); };
        const QString k = QString::fromStdString(codepage::toUtf8(kept)), yama = QStringLiteral("やま");
        const bool inTheBox = grid->IsEditing();
        if (inTheBox) {
            EXPECT_TRUE(kept.empty() || boxText().contains(k) || reading() == k)
                << "after command " << id << " the box holds \"" << boxText().toStdString() << "\", the reading \""
                << reading().toStdString() << "\"";
        } else {
            EXPECT_TRUE(kept.empty() || Holds(*doc, kept)) << "after command " << id << " the cell lost what was typed";
            // A picture column takes a file, not typing.
            if (const int c = grid->CurrentColumn(); c >= 0 && c < merge::kColumns && doc->ColumnTypes[size_t(c)] == 1)
                return kept;
            // Down to the next cell, and once more when that one holds what
            // was typed (the current cell was a title).
            auto onTheTyping = [&] {
                const int r = grid->CurrentRow(), c = grid->CurrentColumn();
                return !kept.empty() && r >= 0 && c >= 0 && r < int(doc->Records.size()) &&
                       doc->Records[size_t(r)]->Cell(size_t(c)) == kept;
            };
            for (int i = 0; i < 2 && grid && (i == 0 || onTheTyping()); ++i) {
                const int row = grid->CurrentRow();
                EXPECT_TRUE(PressKeys(Env(), {"Down"}));
                EXPECT_TRUE(WaitFor([&] { return !grid || grid->CurrentRow() != row; }, 15000))
                    << "after command " << id << " Down did not move the current cell";
            }
        }
        if (!TypeRomaji(Env(), "yama") || !WaitFor([&] { return reading().endsWith(yama); }, 30000)) {
            ADD_FAILURE() << "after command " << id << " the keys did not open a reading: the reading is \""
                          << reading().toStdString() << "\", the box \"" << boxText().toStdString() << "\"";
            return kept;
        }
        EXPECT_EQ(imetyping::BoxHidesTheTyping(grid ? grid->EditBox() : nullptr), "")
            << "after command " << id << ", the reading being composed";
        EXPECT_TRUE(PressKeys(Env(), {"Return"}));
        EXPECT_TRUE(WaitFor([&] { return reading().isEmpty() && boxText().contains(yama); }, 30000));
        EXPECT_EQ(imetyping::BoxHidesTheTyping(grid ? grid->EditBox() : nullptr), "")
            << "after command " << id << ", the reading committed";
        const QString stored = boxText();
        EXPECT_TRUE(PressKeys(Env(), {"Return"}));
        EXPECT_TRUE(WaitFor([&] { return grid && !grid->IsEditing(); }, 30000));
        EXPECT_TRUE(Holds(*doc, codepage::fromUtf8(stored.toStdString()).value_or("")))
            << "after command " << id << " the cell did not take \"" << stored.toStdString() << "\"";
        typedAgainAfter.insert(id);
        // A box still open had the first reading too: what it stored
        // stands for it.
        return inTheBox ? codepage::fromUtf8(stored.toStdString()).value_or("") : kept;
    }

    // Made as the user makes it; why not, when not.
    std::function<bool()> Made(bool (ComposingSweep::*compose)())
    {
        return [this, compose] {
            why.clear();
            const bool made = (this->*compose)();
            if (!made)
                ADD_FAILURE() << why;
            return made;
        };
    }
    State Composing(ComposingIn where)
    {
        const std::string kawa = imetyping::Cp932("かわ");
        if (where == InTheTextPane)
            return {"a reading being composed in the text pane", Made(&ComposingSweep::ComposeInTheTextPane), kawa};
        // 元に戻す in a cell's box takes back what the box was given.
        return {"a reading being composed in a data-window cell", Made(&ComposingSweep::ComposeInACell), kawa,
                {ui::ID_EDIT_UNDO}};
    }
};

struct CommandGroup {
    ComposingIn where;
    unsigned group;
};

void PrintTo(const CommandGroup &g, std::ostream *out)
{
    *out << (g.where == InTheTextPane ? "the text pane" : "a cell") << ", group " << g.group;
}

struct ComposingCommands : ComposingSweep, ::testing::WithParamInterface<CommandGroup> {};

struct ComposingExits : ComposingSweep, ::testing::WithParamInterface<ComposingIn> {};

} // namespace

// No command ends the program, and the reading is in the document after
// it: in the text, or in the record. After each, the keys are where the
// reading was, and a second reading typed there goes in as well.
TEST_P(ComposingCommands, EveryEnabledCommandKeepsTheReading)
{
    ASSERT_NE(kit, nullptr);
    const CommandGroup param = GetParam();
    typeAgain = [this, where = param.where](unsigned id, const std::string &kept) {
        return where == InTheTextPane ? TypeAgainInThePane(id, kept) : TypeAgainInACell(id, kept);
    };
    auto inGroup = [&](unsigned id) { return id % kCommandGroups == param.group; };
    int runs = 0;
    const State state = Composing(param.where);
    Sweep({state}, runs, inGroup);
    if (HasFatalFailure())
        return;

    // The state was made, and every command it enabled was given in it, or
    // found disabled when the state was made again for it.
    ASSERT_EQ(enabledIn.count(state.name), 1u) << "the state was never made";
    std::set<unsigned> tried = givenIn[state.name];
    tried.insert(disabledAgainIn[state.name].begin(), disabledAgainIn[state.name].end());
    EXPECT_EQ(tried, enabledIn[state.name]) << "commands enabled but not given";
    // The commands whose dialogs take the keys from the typing and give
    // them back are among them, and a reading was typed after each.
    // (The data window prints its table through commands of its own.)
    std::vector<unsigned> mustWalk = {ui::ID_FILE_OPEN, ui::ID_FILE_SAVE, ui::ID_FILE_SAVE_AS, ui::ID_APP_ABOUT};
    if (param.where == InTheTextPane)
        mustWalk.insert(mustWalk.end(), {ui::ID_FILE_PRINT, ui::ID_FILE_PRINT_PREVIEW});
    for (unsigned id : mustWalk) {
        if (!inGroup(id))
            continue;
        EXPECT_EQ(enabledIn[state.name].count(id), 1u) << "command " << id << " is not offered";
        EXPECT_EQ(typedAgainAfter.count(id), 1u) << "nothing was typed after command " << id;
    }
    std::cout << "[ composed ] " << state.name << ": " << givenIn[state.name].size() << " commands, " << runs
              << " runs, typed again after " << typedAgainAfter.size() << ":";
    for (unsigned id : givenIn[state.name])
        std::cout << ' ' << id << (typedAgainAfter.count(id) ? "+" : "");
    if (!disabledAgainIn[state.name].empty()) {
        std::cout << "; disabled when made again:";
        for (unsigned id : disabledAgainIn[state.name])
            std::cout << ' ' << id;
    }
    dialogTitles.removeDuplicates();
    std::cout << "; dialogs: " << dialogTitles.join(QStringLiteral(" | ")).toStdString() << std::endl;
}

// The file read back holds the reading after each way out.
TEST_P(ComposingExits, EveryWayOutKeepsTheReadingInTheFile)
{
    ASSERT_NE(kit, nullptr);
    int rows = 0;
    const State state = Composing(GetParam());
    TakeEveryWayOut({state}, rows);
    if (HasFatalFailure())
        return;
    // Nothing holds the mouse down while a reading is composed: every way
    // out is taken, but the label switch, which the data window's menus do
    // not offer.
    std::set<std::string> all;
    for (const Exit &exit : Exits())
        if (GetParam() == InTheTextPane || exit.command != kLabelSwitchCommand)
            all.insert(exit.name);
    EXPECT_EQ(exitsTakenIn[state.name], all);
    EXPECT_EQ(rows, int(all.size()));
}

#define COMMAND_GROUP(name, where, group)                                                                            \
    INSTANTIATE_TEST_SUITE_P(name##group, ComposingCommands, ::testing::Values(CommandGroup{where, group}),          \
                             [](const auto &) { return std::string("Group" #group); })
COMMAND_GROUP(TextPane, InTheTextPane, 0);
COMMAND_GROUP(TextPane, InTheTextPane, 1);
COMMAND_GROUP(TextPane, InTheTextPane, 2);
COMMAND_GROUP(TextPane, InTheTextPane, 3);
COMMAND_GROUP(Cell, InACell, 0);
COMMAND_GROUP(Cell, InACell, 1);
COMMAND_GROUP(Cell, InACell, 2);
COMMAND_GROUP(Cell, InACell, 3);
#undef COMMAND_GROUP

INSTANTIATE_TEST_SUITE_P(TextPane, ComposingExits, ::testing::Values(InTheTextPane),
                         [](const auto &) { return std::string("Reading"); });
INSTANTIATE_TEST_SUITE_P(Cell, ComposingExits, ::testing::Values(InACell),
                         [](const auto &) { return std::string("Reading"); });
