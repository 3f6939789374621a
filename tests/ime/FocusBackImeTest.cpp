// The keys of a text being typed reach the input method again once the
// focus comes back to it: after a file dialog (cancelled or saved), the
// question a dialog asks in a message box of its own, and another
// program's window.
// Japanese is typed before and after as romaji keys on the display through
// the real input method (IBus with Anthy), and the saved file is read back.
#include "../scenarios/Scenario.h"
#include "support/ImeDesktop.h"

#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include <functional>
#include <string>

namespace {

struct FocusBack;

struct WayAndBack {
    const char *name;
    // Whether the layout has its file before the text is typed.
    bool named;
    std::function<void(FocusBack &)> go;
};

void PrintTo(const WayAndBack &way, std::ostream *out)
{
    *out << way.name;
}

struct FocusBack : Scenario, ::testing::WithParamInterface<WayAndBack> {
    const QProcessEnvironment &env = ImeDesktop::Environment();
    QString file;
    // Dialogs expected and not yet come.
    int unanswered = 0;

    void SetUp() override
    {
        if (!ImeDesktop::Ready())
            GTEST_SKIP() << ImeDesktop::Why().toStdString();
        ASSERT_TRUE(Start());
        // The program's own file dialogs, as the user meets them.
        app->fileDialogHook = nullptr;
        file = tmp.filePath("docs/typed.VPF");
        Frame().activateWindow();
        ASSERT_TRUE(WaitFor([&] { return Frame().isActiveWindow(); })) << "the main window never had the keys";
    }
    CVeskTextView *Pane() { return View() ? View()->TextPane : nullptr; }
    QString Text()
    {
        CVeskTextView *pane = Pane();
        return pane && pane->Part() ? QString::fromStdString(codepage::toUtf8(pane->Part()->GetText()))
                                    : QStringLiteral("(no text being typed)");
    }
    // The window the display gives its keys to.
    QString KeyedWindow()
    {
        QString out;
        RunXDoTool(env, {"getwindowfocus"}, &out);
        return out.trimmed();
    }
    // w is shown, active and has the display's keys.
    bool HasTheKeys(QWidget *w)
    {
        return WaitFor([&] {
            return w->isVisible() && w->isActiveWindow() && KeyedWindow() == QString::number(w->winId());
        });
    }
    // The keys pressed on the next modal window once it has them.
    void WhenModalPress(const QStringList &keys, const std::function<void(QWidget *)> &before = {})
    {
        ++unanswered;
        WhenModal([this, keys, before](QWidget *modal) {
            --unanswered;
            ASSERT_TRUE(HasTheKeys(modal)) << modal->windowTitle().toStdString() << " never had the keys";
            if (before)
                before(modal);
            ASSERT_TRUE(PressKeys(env, keys));
        });
    }
    // The program's save dialog answered with the name it offers.
    void WhenSaveDialogSaves()
    {
        WhenModalPress({"Return"}, [](QWidget *modal) {
            ASSERT_NE(qobject_cast<QFileDialog *>(modal), nullptr) << modal->windowTitle().toStdString();
        });
    }
    // Every dialog asked for is answered and gone, and the main window is
    // in front again.
    void WaitUntilAnswered()
    {
        ASSERT_TRUE(WaitFor([&] { return unanswered == 0; })) << "a dialog never came";
        ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget() && Frame().isActiveWindow(); }))
            << "a dialog stayed: "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none")
            << (messages.shown.empty() ? "" : ", last asked: ") << messages.lastText().toStdString();
    }
    // Romaji typed into the pane; true once the pane shows the reading.
    bool Composes(const QString &romaji, const QString &reading)
    {
        const QString before = Text();
        return TypeRomaji(env, romaji) &&
               WaitFor([&] { return !Pane() || Pane()->Preedit() == reading || Text() != before; }) && Pane() &&
               Pane()->Preedit() == reading && Text() == before;
    }
    // The text of the layout's file.
    std::string SavedText()
    {
        CVeskDoc saved;
        saved.m_bAutoDelete = false;
        if (!Doc() || !saved.LoadFile(Doc()->GetPathName(), DOCMODE_DOCUMENT) || saved.FrontPages.empty())
            return "(not read)";
        for (CLbParts *p : saved.FrontPages.front()->GetParts())
            if (auto *t = dynamic_cast<CLbTextParts *>(p))
                return codepage::toUtf8(t->GetText());
        return "(no text part)";
    }
};

const WayAndBack kWays[] = {
    {"OpenCancelled", true,
     [](FocusBack &t) {
         t.WhenModalPress({"Escape"});
         ASSERT_TRUE(PressKeys(t.env, {"ctrl+o"}));
     }},
    {"FirstSaveOfANewLayout", false,
     [](FocusBack &t) {
         t.WhenSaveDialogSaves();
         ASSERT_TRUE(PressKeys(t.env, {"ctrl+s"}));
     }},
    {"SaveAsCancelled", true,
     [](FocusBack &t) {
         t.WhenModalPress({"Escape"});
         t.Menu(ui::ID_FILE_SAVE_AS);
     }},
    // The question whether to replace the file comes from the dialog.
    {"SaveAsOverTheFile", true,
     [](FocusBack &t) {
         t.WhenSaveDialogSaves();
         t.WhenModalPress({"space"}, [](QWidget *modal) {
             auto *question = qobject_cast<QMessageBox *>(modal);
             ASSERT_NE(question, nullptr) << modal->windowTitle().toStdString();
             ASSERT_NE(question->button(QMessageBox::Yes), nullptr);
             question->button(QMessageBox::Yes)->setFocus();
         });
         t.Menu(ui::ID_FILE_SAVE_AS);
         // Both windows gone at once, the window manager leaves the keys
         // with none: the user clicks the main window.
         if (!WaitFor([&t] { return t.Frame().isActiveWindow(); }, 5000)) {
             ASSERT_TRUE(RunXDoTool(t.env, {"windowactivate", "--sync", QString::number(t.Frame().winId())}));
         }
     }},
    // Another program's window takes the keys; then the main window is
    // activated again, as a click on its title bar does.
    {"AnotherProgram", true,
     [](FocusBack &t) {
         const QString xmessage = QStandardPaths::findExecutable(QStringLiteral("xmessage"));
         if (xmessage.isEmpty())
             GTEST_SKIP() << "no xmessage on this machine";
         QProcess other;
         other.setProcessEnvironment(t.env);
         other.start(xmessage, {QStringLiteral("-name"), QStringLiteral("vesk-focus-test"), QStringLiteral("another program")});
         ASSERT_TRUE(other.waitForStarted());
         QString found;
         ASSERT_TRUE(WaitFor([&] {
             return RunXDoTool(t.env, {"search", "--onlyvisible", "--classname", "vesk-focus-test"}, &found) &&
                    !found.trimmed().isEmpty();
         }));
         const QString window = found.trimmed().section(QLatin1Char('\n'), 0, 0);
         ASSERT_TRUE(RunXDoTool(t.env, {"windowactivate", "--sync", window}));
         EXPECT_TRUE(WaitFor([&] { return t.KeyedWindow() == window && !t.Frame().isActiveWindow(); }))
             << "the other program never had the keys";
         ASSERT_TRUE(RunXDoTool(t.env, {"windowactivate", "--sync", QString::number(t.Frame().winId())}));
         other.kill();
         other.waitForFinished();
     }},
};

} // namespace

// にほんご typed and committed, the way out and back taken, then かわ
// typed: it reaches the input method as a reading and goes into the text
// on Return; the file saved by Ctrl+S holds both.
TEST_P(FocusBack, TheTextStillTakesJapanese)
{
    const WayAndBack &way = GetParam();
    if (way.named) {
        ASSERT_TRUE(Doc()->DoSave(file));
    }
    CToolButton *tool = Frame().m_wndEditBar.Button(kHorizontalText);
    ASSERT_NE(tool, nullptr);
    tool->click();
    QApplication::processEvents();
    Drag(-400, -300, 300, -100);
    ASSERT_NE(Pane(), nullptr);
    ASSERT_TRUE(HasTheKeys(&Frame()));
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Pane(); })) << "the pane never had the keys";
    ASSERT_TRUE(TurnOnHiragana(env));
    ASSERT_TRUE(Composes("nihongo", QStringLiteral("にほんご"))) << "before: " << Text().toStdString();
    ASSERT_TRUE(PressKeys(env, {"Return"}));
    ASSERT_TRUE(WaitFor([&] { return Text() == QStringLiteral("にほんご"); })) << Text().toStdString();

    way.go(*this);
    if (HasFatalFailure() || IsSkipped())
        return;
    WaitUntilAnswered();
    ASSERT_TRUE(HasTheKeys(&Frame()));
    ASSERT_TRUE(WaitFor([&] { return Pane() && QApplication::focusWidget() == Pane(); }))
        << "the keys went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");

    EXPECT_TRUE(Composes("kawa", QStringLiteral("かわ")))
        << "no reading: the pane shows \"" << (Pane() ? Pane()->Preedit() : QString()).toStdString()
        << "\", the text is \"" << Text().toStdString() << "\"";
    ASSERT_TRUE(PressKeys(env, {"Return"}));
    ASSERT_TRUE(WaitFor([&] { return Text() != QStringLiteral("にほんご"); }));
    EXPECT_EQ(Text(), QStringLiteral("にほんごかわ"));
    Shot((std::string("FocusBack-") + way.name).c_str());
    ASSERT_TRUE(PressKeys(env, {"ctrl+s"}));
    EXPECT_TRUE(WaitFor([&] { return SavedText() == "にほんごかわ"; }, 30000)) << "the file holds: " << SavedText() << "; the layout's file is "
        << (Doc() ? Doc()->GetPathName().toStdString() : std::string("none")) << "; in its folder: "
        << QDir(tmp.filePath("docs")).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(FocusBackIme, FocusBack, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<WayAndBack> &info) { return std::string(info.param.name); });
