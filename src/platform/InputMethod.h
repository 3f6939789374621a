#pragma once
// The input-method state of a text control, in the terms Japanese text fields
// are written against: an open status, a conversion mode (native, katakana,
// full shape bits) and a sentence mode.
//
// On Linux the input method (IBus, Fcitx) keeps its own state and lets no
// application open, close or switch it. So the state lives with the widget,
// and what Qt can pass on reaches the input method: a closed input method or
// an alphanumeric mode asks for Latin input (Qt::ImhPreferLatin) and turns
// the widget's input-method handling off (Qt::WA_InputMethodEnabled), which
// the input methods take as direct input.
// Opening and closing, katakana and full shape have no counterpart and only
// change the recorded state.

#include <cstdint>

class QWidget;

constexpr uint32_t IME_CMODE_ALPHANUMERIC = 0x0000;
constexpr uint32_t IME_CMODE_NATIVE = 0x0001;
constexpr uint32_t IME_CMODE_KATAKANA = 0x0002;
constexpr uint32_t IME_CMODE_FULLSHAPE = 0x0008;
constexpr uint32_t IME_SMODE_PHRASEPREDICT = 0x0008;

namespace inputmethod {

// True when the widget takes text through input methods (its input context).
bool hasContext(const QWidget *w);

bool openStatus(const QWidget *w);
void setOpenStatus(QWidget *w, bool open);
// Until set, the mode the widget's hints imply: alphanumeric for fields that
// prefer Latin input, else full-width hiragana.
uint32_t conversionMode(const QWidget *w);
void setConversionMode(QWidget *w, uint32_t mode);
uint32_t sentenceMode(const QWidget *w);
void setSentenceMode(QWidget *w, uint32_t mode);

// When a window comes back (a dialog closed, the window activated again),
// Qt may settle the application's focus object more than once, the last
// time with none, after a field had the keys: the input method then counts
// the field as taking no composed text, and the keys reach it as Latin
// letters or not at all. From this call on, w (or the field inside it that
// has the keys) tells the input method of itself again once the focus has
// settled.
void retellWhenFocusSettles(QWidget *w);

} // namespace inputmethod
