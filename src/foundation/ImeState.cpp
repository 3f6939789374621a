/*
 * Switches a window's input method to the mode a field wants and puts the earlier state back
 * later. SaveImeState and SetImeMode fill the record only while its saved mark is clear, so the
 * first state survives later calls until RestoreImeState ends the round. The version test at the
 * end is independent of this.
 */
#include "foundation/ImeState.h"

#include "platform/InputMethod.h"

bool SaveImeState(ImeState &state)
{
    if (state.saved || !inputmethod::hasContext(state.window))
        return false;
    state.openStatus = inputmethod::openStatus(state.window) ? 1 : 0;
    state.conversionMode = inputmethod::conversionMode(state.window);
    state.sentenceMode = inputmethod::sentenceMode(state.window);
    state.saved = 1;
    return true;
}

bool RestoreImeState(ImeState &state)
{
    bool restored = false;
    if (state.saved && inputmethod::hasContext(state.window)) {
        inputmethod::setConversionMode(state.window, state.conversionMode);
        inputmethod::setSentenceMode(state.window, state.sentenceMode);
        inputmethod::setOpenStatus(state.window, state.openStatus != 0);
        restored = true;
    }
    // Cleared even when nothing could be put back, so that the next save takes a fresh state.
    state.saved = 0;
    return restored;
}

bool SetImeMode(QWidget *control, ImeState &state, int mode, bool fullShape)
{
    QWidget *w = control ? control : state.window;
    if (!inputmethod::hasContext(w))
        return false;
    bool wasOpen = inputmethod::openStatus(w);
    if (!wasOpen)
        inputmethod::setOpenStatus(w, true);
    uint32_t current = inputmethod::conversionMode(w);
    uint32_t sentence = inputmethod::sentenceMode(w);
    if (!state.saved) {
        state.openStatus = wasOpen ? 1 : 0;
        state.conversionMode = current;
        state.sentenceMode = sentence;
        state.saved = 1;
    }
    uint32_t wanted = current;
    // Katakana sets both bits and hiragana the native bit alone; other modes clear just the native
    // bit, so a katakana bit already set stays.
    if (mode == IMEMODE_KATAKANA)
        wanted |= IME_CMODE_NATIVE | IME_CMODE_KATAKANA;
    else if (mode == IMEMODE_HIRAGANA)
        wanted = (wanted | IME_CMODE_NATIVE) & ~IME_CMODE_KATAKANA;
    else
        wanted &= ~IME_CMODE_NATIVE;
    if (fullShape)
        wanted |= IME_CMODE_FULLSHAPE;
    else
        wanted &= ~IME_CMODE_FULLSHAPE;
    if (wanted != current)
        inputmethod::setConversionMode(w, wanted);
    return true;
}

bool IsWinXpOrVista()
{
    return IsWinXpOrVista(OsVersion{});
}

bool IsWinXpOrVista(const OsVersion &v)
{
    if (v.platformId != VER_PLATFORM_WIN32_NT)
        return false;
    // 5.1 passes and 5.2 does not; for 6 the minor number is ignored.
    return (v.major == 5 && v.minor == 1) || v.major == 6;
}
