// The test desktop's input method itself, on a plain Qt line edit: romaji
// keys pressed on the display become a reading once Ctrl+J turned Anthy's
// hiragana on, space converts it and Return commits. The tests of the
// program's own editors rest on this.
#include "support/ImeDesktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool WaitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// What the input method shows the widget as being composed.
struct Composing : QObject {
    QString preedit;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod)
            preedit = static_cast<QInputMethodEvent *>(event)->preeditString();
        return false;
    }
};

} // namespace

// Anthy shows its reading and its conversion a moment after the keys (when
// its own loop is idle), and converts and commits what it showed: each key
// waits for what the one before it shows, as a person's eyes do.
TEST(InputMethodHarness, RomajiBecomeAReadingAndAConversion)
{
    if (!ImeDesktop::Ready())
        GTEST_SKIP() << ImeDesktop::Why().toStdString();
    const QProcessEnvironment &env = ImeDesktop::Environment();
    QLineEdit edit;
    Composing composing;
    edit.installEventFilter(&composing);
    edit.resize(300, 40);
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return edit.isActiveWindow() && QApplication::focusWidget() == &edit; }));
    ASSERT_TRUE(TurnOnHiragana(env));
    ASSERT_TRUE(TypeRomaji(env, "nihongo"));
    ASSERT_TRUE(WaitFor([&] { return composing.preedit == QStringLiteral("にほんご"); }))
        << composing.preedit.toStdString() << " / " << edit.text().toStdString();
    EXPECT_EQ(edit.text(), "");
    ASSERT_TRUE(PressKeys(env, {"space"}));
    ASSERT_TRUE(WaitFor([&] { return composing.preedit != QStringLiteral("にほんご"); }));
    const QString converted = composing.preedit;
    EXPECT_EQ(converted, QStringLiteral("日本語"));
    ASSERT_TRUE(PressKeys(env, {"Return"}));
    EXPECT_TRUE(WaitFor([&] { return edit.text() == converted; })) << edit.text().toStdString();
    EXPECT_EQ(composing.preedit, "");
}
