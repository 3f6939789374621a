#pragma once
// What the tests of the program's editors share when they type through the
// real input method.
#include "support/ImeDesktop.h"

#include "platform/Codepage.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <string>

namespace imetyping {

constexpr unsigned kOpenDataWindow = 32946;

// Hiragana on, once for the test program (the mode is the daemon's).
inline bool EnsureHiragana()
{
    return TurnOnHiragana(ImeDesktop::Environment());
}

inline std::string Cp932(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

// Empty when a cell's box shows what is being typed: the caret (which
// stands at the end of a reading being composed) inside what the box shows,
// the box inside its window, and the text's first line in sight unless the
// box reaches the window's bottom; else what the box shows instead.
inline std::string BoxHidesTheTyping(const QPlainTextEdit *box)
{
    if (!box)
        return "no box";
    auto rect = [](const QRect &r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    const QRect caret = box->cursorRect(), shown = box->viewport()->rect();
    if (!shown.contains(caret))
        return "the caret at " + rect(caret) + " is outside the box's " + rect(shown) + ", scrolled " +
               std::to_string(box->verticalScrollBar()->value()) + " of " +
               std::to_string(box->verticalScrollBar()->maximum());
    const QWidget *window = box->parentWidget();
    if (window && !window->rect().contains(box->geometry()))
        return "the box " + rect(box->geometry()) + " reaches out of its window " + rect(window->rect());
    if (window && box->geometry().bottom() < window->rect().bottom() && box->verticalScrollBar()->value() != 0)
        return "the box is scrolled past its first line with room below it";
    return {};
}

} // namespace imetyping
