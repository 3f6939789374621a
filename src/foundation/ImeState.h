#pragma once
// Japanese text fields switch the input method to the mode their content
// wants when they get the focus (hiragana for names, katakana for readings,
// alphanumeric for codes) and put the user's previous state back when they
// lose it. The previous state is kept in a record owned by the dialog or
// sheet, one per group of fields: the state saved at the first field is the
// one restored, however many fields the user passes through.

#include <cstdint>

class QWidget;

struct ImeState {
    QWidget *window = nullptr; // used when no control is passed
    int flag1 = 0;             // set to 1 by the owners; not read here
    int flag2 = 0;
    int saved = 0; // non-zero while a previous state is held
    int openStatus = 0;
    uint32_t conversionMode = 0;
    uint32_t sentenceMode = 0;
};

// Input modes of SetImeMode.
constexpr int IMEMODE_KATAKANA = 1;
constexpr int IMEMODE_HIRAGANA = 2;
constexpr int IMEMODE_ALPHANUMERIC = 0; // any other value

// Stores the window's state when nothing is saved yet; false when something
// already is or the window has no input context.
bool SaveImeState(ImeState &state);
// Puts the saved state back (conversion and sentence modes, then the open
// status) when the window has an input context; always clears the saved mark.
bool RestoreImeState(ImeState &state);
// Opens the input method of the control (or of the record's window) and sets
// the mode; the first call saves the state from before it. True when the mode
// is set; false without a window or input context.
bool SetImeMode(QWidget *control, ImeState &state, int mode, bool fullShape);

// The version of the system as the operating-system test sees it.
struct OsVersion {
    int platformId = 2; // 2: the NT family
    int major = 6;
    int minor = 1;
};
constexpr int VER_PLATFORM_WIN32_NT = 2;

// True on the NT family with version 5.1 or any 6.x version. Without an
// argument the program answers as on the newest system it supports, so that
// the themed drawing is used.
bool IsWinXpOrVista();
bool IsWinXpOrVista(const OsVersion &version);
