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

#include <QTextBlock>
#include <QTextLayout>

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
    }
    static const QProcessEnvironment &Env() { return ImeDesktop::Environment(); }

    // Why the state last could not be made.
    std::string why;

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
        return ComposeKawa(
            [grid] {
                const QPlainTextEdit *box = grid ? grid->EditBox() : nullptr;
                return box ? box->textCursor().block().layout()->preeditAreaText() : QString();
            },
            [grid] { return grid && grid->EditBox() ? grid->EditBox()->toPlainText() : QString(); });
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
// it: in the text, or in the record.
TEST_P(ComposingCommands, EveryEnabledCommandKeepsTheReading)
{
    ASSERT_NE(kit, nullptr);
    const CommandGroup param = GetParam();
    int runs = 0;
    Sweep({Composing(param.where)}, runs, [&](unsigned id) { return id % kCommandGroups == param.group; });
    EXPECT_GT(runs, 5);
}

// The file read back holds the reading after each way out.
TEST_P(ComposingExits, EveryWayOutKeepsTheReadingInTheFile)
{
    ASSERT_NE(kit, nullptr);
    int rows = 0;
    TakeEveryWayOut({Composing(GetParam())}, rows);
    EXPECT_GE(rows, 8);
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
