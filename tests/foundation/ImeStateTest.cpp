// Input-method modes of text fields and the operating-system test.
#include "foundation/ImeState.h"
#include "platform/InputMethod.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

// The state is saved by the first SetImeMode and not by later ones, so one restore undoes a whole
// series of changes. Here that means back to closed, although two modes were set in between.
TEST(ImeState, FirstModeChangeIsWhatRestoreBringsBack)
{
    QLineEdit edit;
    inputmethod::setOpenStatus(&edit, false); // the user had the input method closed
    ImeState state;
    state.window = &edit;

    // With a null window the function falls back to state.window. Setting a mode also opens the
    // input method the user had closed.
    ASSERT_TRUE(SetImeMode(nullptr, state, IMEMODE_KATAKANA, true));
    EXPECT_TRUE(inputmethod::openStatus(&edit));
    EXPECT_EQ(inputmethod::conversionMode(&edit), IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE);
    EXPECT_FALSE(edit.inputMethodHints() & Qt::ImhPreferLatin);

    ASSERT_TRUE(SetImeMode(&edit, state, IMEMODE_ALPHANUMERIC, false));
    // Alphanumeric mode does not reset the Katakana bit, so the expected value is that bit alone
    // and not zero.
    EXPECT_EQ(inputmethod::conversionMode(&edit), IME_CMODE_KATAKANA) << "native and full shape cleared";
    EXPECT_TRUE(edit.inputMethodHints() & Qt::ImhPreferLatin) << "Qt learns that Latin input is wanted";
    EXPECT_FALSE(SaveImeState(state)) << "already saved";

    EXPECT_TRUE(RestoreImeState(state));
    // Clearing the flag lets the next mode change save a fresh state.
    EXPECT_EQ(state.saved, 0);
    EXPECT_FALSE(inputmethod::openStatus(&edit));
    EXPECT_EQ(inputmethod::conversionMode(&edit), IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE);

    // Nothing saved: nothing changes.
    inputmethod::setConversionMode(&edit, IME_CMODE_NATIVE);
    EXPECT_FALSE(RestoreImeState(state));
    EXPECT_EQ(inputmethod::conversionMode(&edit), IME_CMODE_NATIVE);
}

TEST(ImeState, HiraganaClearsKatakanaAndSaveStoresOnce)
{
    QLineEdit edit;
    edit.setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    ImeState state;
    state.window = &edit;
    // An explicit save takes the place of the one SetImeMode would make, so the Katakana mode set
    // below is not what comes back.
    EXPECT_TRUE(SaveImeState(state));
    EXPECT_EQ(state.conversionMode, IME_CMODE_ALPHANUMERIC) << "a Latin field starts alphanumeric";
    EXPECT_FALSE(SaveImeState(state));

    inputmethod::setConversionMode(&edit, IME_CMODE_NATIVE | IME_CMODE_KATAKANA);
    ASSERT_TRUE(SetImeMode(&edit, state, IMEMODE_HIRAGANA, true));
    EXPECT_EQ(inputmethod::conversionMode(&edit), IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE);
    EXPECT_EQ(edit.inputMethodHints(), Qt::ImhNoPredictiveText) << "other hints stay";

    // The saved mode was alphanumeric, so restoring it must also bring back the Latin hint that
    // Hiragana removed.
    RestoreImeState(state);
    EXPECT_EQ(edit.inputMethodHints(), Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
}

TEST(ImeState, AnAlphanumericFieldOrAClosedInputMethodTakesDirectInput)
{
    QLineEdit edit;
    ImeState state;
    state.window = &edit;
    ASSERT_TRUE(SetImeMode(&edit, state, IMEMODE_ALPHANUMERIC, false));
    // Qt's attribute follows both the mode and the open status: either alphanumeric mode or a
    // closed input method turns it off.
    EXPECT_FALSE(edit.testAttribute(Qt::WA_InputMethodEnabled)) << "direct input";
    // Still a field with an input context: its modes go on.
    ASSERT_TRUE(SetImeMode(&edit, state, IMEMODE_HIRAGANA, true));
    EXPECT_TRUE(edit.testAttribute(Qt::WA_InputMethodEnabled));
    inputmethod::setOpenStatus(&edit, false);
    EXPECT_FALSE(edit.testAttribute(Qt::WA_InputMethodEnabled)) << "closed";
    EXPECT_TRUE(RestoreImeState(state)) << "the state from before the first change";
    EXPECT_TRUE(inputmethod::openStatus(&edit));
    EXPECT_TRUE(edit.testAttribute(Qt::WA_InputMethodEnabled));
    // Katakana and full shape are kept as recorded modes only.
    ASSERT_TRUE(SetImeMode(&edit, state, IMEMODE_KATAKANA, false));
    EXPECT_TRUE(edit.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(inputmethod::conversionMode(&edit), IME_CMODE_NATIVE | IME_CMODE_KATAKANA);
}

// A push button takes no text, so the calls must fail without marking the state as saved;
// otherwise a later restore would act on values never read.
TEST(ImeState, ControlsWithoutInputContextAreLeftAlone)
{
    QPushButton button;
    ImeState state;
    state.window = &button;
    EXPECT_FALSE(SetImeMode(nullptr, state, IMEMODE_HIRAGANA, true));
    EXPECT_FALSE(SetImeMode(&button, state, IMEMODE_HIRAGANA, true));
    EXPECT_EQ(state.saved, 0);
    EXPECT_FALSE(SaveImeState(state));

    // Neither the argument nor the state names a window here, so the fallback has nothing to use.
    ImeState none;
    EXPECT_FALSE(SetImeMode(nullptr, none, IMEMODE_HIRAGANA, true));
}

TEST(ImeState, OperatingSystemTest)
{
    // Versions are platform, major, minor. NT 5.1 is XP and 6.0 is Vista, but 6.1, Windows 7, is
    // accepted too despite the function's name. The last row has XP's numbers on another platform
    // and must fail.
    struct Case {
        OsVersion v;
        bool expected;
    } cases[] = {
        {{VER_PLATFORM_WIN32_NT, 5, 0}, false},
        {{VER_PLATFORM_WIN32_NT, 5, 1}, true},
        {{VER_PLATFORM_WIN32_NT, 5, 2}, false},
        {{VER_PLATFORM_WIN32_NT, 6, 0}, true},
        {{VER_PLATFORM_WIN32_NT, 6, 1}, true},
        {{VER_PLATFORM_WIN32_NT, 10, 0}, false},
        {{1, 5, 1}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsWinXpOrVista(c.v), c.expected) << c.v.major << "." << c.v.minor;
    EXPECT_TRUE(IsWinXpOrVista());
}
