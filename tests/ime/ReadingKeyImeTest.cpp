// What one key of a reading costs the program: typed through the real input
// method (IBus with Anthy) into a text part, a key that only changes the
// reading paints the reading's place in the pane and nothing of the view
// beneath it, and leaves the command states alone (no idle pass of the
// bars); the commit that changes the text updates them.
#include "../scenarios/Scenario.h"
#include "support/ImeDesktop.h"

#include "platform/Codepage.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QPaintEvent>
#include <QTimer>

#include <vector>

namespace {

// The paints of the pane and of the view, and the key releases the pane
// got, while it runs.
struct PaintsSeen : QObject {
    QWidget *pane = nullptr, *view = nullptr;
    std::vector<QRect> paneAreas;
    int viewPaints = 0, releases = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == pane)
            paneAreas.push_back(static_cast<QPaintEvent *>(event)->rect());
        else if (event->type() == QEvent::Paint && watched == view)
            ++viewPaints;
        else if (event->type() == QEvent::KeyRelease && watched == pane)
            ++releases;
        return false;
    }
};

// Runs the events queued by now, the idle pass an input event armed
// included (its timer was started before this one).
void RunQueued()
{
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ASSERT_TRUE(WaitFor([&] { return ran; }));
}

struct ReadingKey : Scenario {
    const QProcessEnvironment &env = ImeDesktop::Environment();

    void SetUp() override
    {
        if (!ImeDesktop::Ready())
            GTEST_SKIP() << ImeDesktop::Why().toStdString();
        ASSERT_TRUE(Start());
        // Input arms the idle pass of the bars, as in the running program.
        app->StartIdleUpdates();
        Frame().activateWindow();
        ASSERT_TRUE(WaitFor([&] { return Frame().isActiveWindow(); })) << "the main window never had the keys";
    }
    CVeskTextView *Pane() { return View() ? View()->TextPane : nullptr; }
};

} // namespace

TEST_F(ReadingKey, PaintsOnlyThePaneAndLeavesTheCommandStatesUntilTheCommit)
{
    CToolButton *tool = Frame().m_wndEditBar.Button(kHorizontalText);
    ASSERT_NE(tool, nullptr);
    tool->click();
    QApplication::processEvents();
    Drag(-400, -300, 300, -100);
    ASSERT_NE(Pane(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return Pane() && QApplication::focusWidget() == Pane(); }))
        << "the pane never had the keys";
    ASSERT_TRUE(TurnOnHiragana(env));
    CVeskTextView *pane = Pane();
    ASSERT_TRUE(TypeRomaji(env, "ka"));
    ASSERT_TRUE(WaitFor([&] { return pane->Preedit() == QStringLiteral("か"); }))
        << "the reading is " << pane->Preedit().toStdString();
    RunQueued();

    PaintsSeen seen;
    seen.pane = pane;
    seen.view = View();
    qApp->installEventFilter(&seen);
    const int passes = app->IdlePasses();
    ASSERT_TRUE(TypeRomaji(env, "k"));
    ASSERT_TRUE(WaitFor([&] { return pane->Preedit().size() > 1; }));
    ASSERT_TRUE(WaitFor([&] { return !seen.paneAreas.empty(); })) << "the reading was not painted";
    // The key's release comes to the pane when the input method passes it
    // on (it did so far); the idle pass it would arm runs before this.
    WaitFor([&] { return seen.releases > 0; }, 5000);
    RunQueued();
    const int passesAfterKey = app->IdlePasses();
    // The reading stands in the text as it will be committed, so what
    // follows the caret moves with it: the pane repaints itself, and
    // nothing outside it.
    const QRect reading = pane->rect();
    const std::vector<QRect> paneAreas = seen.paneAreas;
    const int viewPaints = seen.viewPaints;

    ASSERT_TRUE(PressKeys(env, {"Return"}));
    ASSERT_TRUE(WaitFor([&] { return Pane() && !Pane()->Part()->GetText().empty(); }));
    RunQueued();
    qApp->removeEventFilter(&seen);

    EXPECT_EQ(passesAfterKey, passes) << "the reading key ran the idle pass of the command states";
    EXPECT_EQ(viewPaints, 0) << "the view beneath the pane was painted for the reading";
    for (const QRect &area : paneAreas)
        EXPECT_TRUE(reading.contains(area)) << "painted " << area.x() << "," << area.y() << " " << area.width() << "x"
                                            << area.height() << " beyond the pane";
    EXPECT_GT(app->IdlePasses(), passes) << "the commit left the command states as they were";
    EXPECT_TRUE(Doc()->IsModified());
}
