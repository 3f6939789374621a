#pragma once
// A text typed in the design view's text pane against a plain model: the
// text as bytes and the caret as a byte index. A script of bytes chooses the
// keys (characters typed or committed by an input method, Enter,
// BackSpace, Delete, the arrows, Home, End, Page Up and Down, undo and redo,
// cut, copy and paste) and clicks into the text; each key goes to the
// focused widget as a keyboard sends it, each click to the pane where the
// caret of some earlier place in the unchanged text was drawn, and after
// each the pane's text and caret must be the model's. Shared by the view's test,
// which plays fixed seeds, and the fuzz harness, which plays its input.

#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace textkeys {

// The text part a script is typed into: its writing direction, the length
// of its lines in characters of its size, and the text it starts with.
struct Setup {
    bool vertical = false;
    double ems = 5.5;
    const char *start = ""; // UTF-8
};

inline Setup SetupOf(uint8_t config)
{
    static const double kEms[] = {1.0, 3.0, 5.5, 9.0};
    static const char *const kStarts[] = {"", "HELLO", "打ち合わせ 10時", "ab\ncd"};
    return {(config & 1) != 0, kEms[(config >> 1) % 4], kStarts[(config >> 3) % 4]};
}

inline std::string Describe(const Setup &s)
{
    std::ostringstream out;
    out << (s.vertical ? "vertical" : "horizontal") << ", lines of " << s.ems << " em, starting with \"" << s.start
        << "\"";
    return out.str();
}

// Puts a text part as set up in the middle of the view's label and opens it
// for typing with a click and a double click, as the user does; null and
// why when the pane did not open with the keys.
inline CLbTextParts *OpenText(CVeskView &view, const Setup &setup, std::string &why)
{
    auto *part = new CLbTextParts;
    part->m_layout.SetDirection(setup.vertical ? 0 : 1);
    const double along = std::ceil(part->StyleSizeInUnits(part->m_insertStyle) * setup.ems) + 2;
    part->SetTextFrame(setup.vertical ? CRectD(-40, -along / 2, 40, along / 2) : CRectD(-along / 2, -40, along / 2, 40));
    part->ReplaceText(codepage::fromUtf8(setup.start).value_or(""));
    view.CurPage->AddPart(part);
    view.UpdateWindow();

    const CRectD f = part->GetTextFrame();
    const CPointD d = view.LPtoDPExact({(f.left + f.right) / 2, (f.top + f.bottom) / 2});
    const QPointF at(std::round(d.x), std::round(d.y));
    auto mouse = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, at, view.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    QApplication::processEvents();
    if (!view.TextPane || view.CurPage->m_pInPlaceEditPart != part) {
        why = "a double click on the text did not open it for typing";
        return nullptr;
    }
    if (QApplication::focusWidget() != view.TextPane) {
        why = "the pane does not have the keys";
        return nullptr;
    }
    // The caret starts where a click leaves it: at the end of the text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    return part;
}

// What a script byte does.
struct Key {
    enum Kind {
        Type, Enter, BackSpace, Delete, Left, Right, Up, Down, Home, End, PageUp, PageDown, Undo, Redo,
        Cut, Copy, Paste, Click
    };
    Kind kind;
    const char *text = nullptr; // UTF-8, for Type
    bool inputMethod = false;   // committed by an input method, not a key
    bool shift = false;         // a movement that selects
    unsigned pick = 0;          // for Click, which of the places seen
};

inline Key KeyOf(uint8_t b)
{
    // Latin letters, digits and marks come from keys; kana, kanji,
    // full-width digits and the marks the line breaking keeps from a line's
    // start or end come from the input method.
    static const Key kTyped[] = {
        {Key::Type, "A"},         {Key::Type, "m"},         {Key::Type, "W"},         {Key::Type, " "},
        {Key::Type, "7"},         {Key::Type, "."},         {Key::Type, "("},         {Key::Type, "i"},
        {Key::Type, "あ", true},  {Key::Type, "ア", true},  {Key::Type, "ｱ", true},   {Key::Type, "漢", true},
        {Key::Type, "会議室A", true}, {Key::Type, "１", true}, {Key::Type, "２０", true}, {Key::Type, "。", true},
        {Key::Type, "、", true},  {Key::Type, "「", true},  {Key::Type, "」", true},  {Key::Type, "ー", true},
        {Key::Type, "ょ", true},  {Key::Type, "（株）", true},
    };
    static const Key kOthers[] = {
        {Key::Enter},  {Key::BackSpace}, {Key::BackSpace}, {Key::Delete},   {Key::Left},
        {Key::Right},  {Key::Up},        {Key::Down},      {Key::Home},     {Key::End},
        {Key::PageUp}, {Key::PageDown},  {Key::Undo},      {Key::Redo},     {Key::Left, nullptr, false, true},
        {Key::Right, nullptr, false, true}, {Key::Up, nullptr, false, true}, {Key::Down, nullptr, false, true},
        {Key::Home, nullptr, false, true},  {Key::End, nullptr, false, true},
    };
    // The last bytes: the clipboard and the mouse (the bytes before keep
    // the keys they always had, so that saved scripts still mean them).
    static const Key kLast[] = {{Key::Cut},   {Key::Copy},  {Key::Copy},  {Key::Paste},
                                {Key::Paste}, {Key::Click}, {Key::Click}, {Key::Click}};
    constexpr size_t nTyped = sizeof kTyped / sizeof kTyped[0];
    constexpr size_t nOthers = sizeof kOthers / sizeof kOthers[0];
    if (b < 128)
        return kTyped[b % nTyped];
    if (b >= 248)
        return kLast[b - 248];
    return kOthers[(b - 128) % nOthers];
}

inline const char *NameOf(const Key &k)
{
    static const char *const names[] = {"type",   "Enter",  "BackSpace", "Delete", "Left",     "Right",
                                        "Up",     "Down",   "Home",      "End",    "PageUp",   "PageDown",
                                        "Ctrl+Z", "Ctrl+Y", "Ctrl+X",    "Ctrl+C", "Ctrl+V",   "a click"};
    return names[k.kind];
}

// The model and the player.
class Model
{
public:
    // idle runs after every key, as the program's message loop does when
    // the events are through (the menus' states).
    Model(CVeskView &view, CLbTextParts &part, MessageRecorder &messages, std::function<void()> idle = {})
        : m_view(view), m_part(part), m_messages(messages), m_idle(std::move(idle))
    {
        m_text = part.GetText();
        m_caret = Caret();
        m_vertical = part.IsVertical();
        // Nothing is pasted before something was cut or copied.
        if (QClipboard *clip = QGuiApplication::clipboard())
            clip->clear();
    }

    // Plays the script; empty when every key left the pane as the model
    // says, else what differed first.
    std::string Play(const uint8_t *script, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            Key k = KeyOf(script[i]);
            k.pick = unsigned(i) * 7u + script[i];
            // The text stays far from the limits of a text, so no key is
            // refused.
            if ((k.kind == Key::Type || k.kind == Key::Enter || k.kind == Key::Paste) &&
                m_text.size() + m_clip.size() > kMostBytes)
                k = Key{Key::PageUp};
            // A click goes where the caret was seen in the text as it stands,
            // in the pane where it stands.
            ForgetMovedPlaces();
            if (k.kind == Key::Click && m_seen.empty())
                k = Key{Key::PageDown};
            const std::string before = m_text;
            const int caretBefore = m_caret;
            if (std::string why = Step(k); !why.empty()) {
                std::ostringstream out;
                out << "key " << i << " (" << (k.shift ? "Shift+" : "") << NameOf(k)
                    << (k.text ? std::string(" ") + k.text : std::string())
                    << ") on \"" << codepage::toUtf8(before) << "\" with the caret at byte " << caretBefore << ": "
                    << why;
                return out.str();
            }
            // Where the caret shows at each place, while the text stays.
            if (m_text != before)
                m_seen.clear();
            ForgetMovedPlaces();
            // Only a caret drawn whole inside the pane can be clicked on.
            if (m_view.TextPane && m_view.TextPane->CaretShown()) {
                const IntRect &r = m_view.TextPane->Caret();
                const QRect drawn(r.left, r.top, r.Width(), r.Height());
                if (!drawn.isEmpty() && m_view.TextPane->rect().contains(drawn))
                    m_seen[m_caret] = r;
            }
        }
        return {};
    }

private:
    static constexpr size_t kMostBytes = 400;

    int Caret() const { return m_part.ByteOfLineCol(m_part.m_nCaretLine, m_part.m_nCaretCol); }
    // The places seen are the pane's own points: a pane that moved or
    // changed size (the view scrolled to the caret) shows them elsewhere.
    void ForgetMovedPlaces()
    {
        const QRect pane = m_view.TextPane ? m_view.TextPane->geometry() : QRect();
        if (pane != m_seenPane)
            m_seen.clear();
        m_seenPane = pane;
    }
    const TEXTBUFF &Buff() const { return *m_part.Buff(); }

    // Byte length of the character at byte i of the model's text.
    int CharLen(int i) const
    {
        return i + 1 < int(m_text.size()) && codepage::isLeadByte(uint8_t(m_text[size_t(i)])) ? 2 : 1;
    }
    int CharBefore(int i) const
    {
        int start = 0;
        for (int p = 0; p < i; p += CharLen(p))
            start = p;
        return start;
    }
    // Whether byte i of the text starts a character.
    bool OnBoundary(int i) const
    {
        int p = 0;
        while (p < i)
            p += CharLen(p);
        return p == i;
    }
    // Whether a line ends without a line feed (the text wraps after it).
    bool Wraps(int line) const
    {
        const TEXTLINE &l = Buff().lines[size_t(line)];
        return line + 1 < Buff().nLines && (l.count == 0 || Buff().text[size_t(l.first + l.count - 1)] != '\n');
    }
    // The caret on a line at a column, as moving up or down puts it: within
    // the line, not inside a character, not after the line feed.
    int OnLine(int line, int col) const
    {
        const TEXTLINE &l = Buff().lines[size_t(line)];
        col = std::min<int>(col, l.count);
        int byte = l.first + col;
        if (col > 0 && (!OnBoundary(byte) || m_text[size_t(byte) - 1] == '\n'))
            --byte;
        return byte;
    }

    std::string Step(const Key &key)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus != m_view.TextPane)
            return "the pane no longer has the keys";
        const int line = m_part.m_nCaretLine, col = m_part.m_nCaretCol;
        const TEXTLINE &l = Buff().lines[size_t(line)];
        Key::Kind kind = key.kind;
        // The arrows turn with vertical writing.
        if (m_vertical) {
            // Left, Right, Up, Down become Down, Up, Left, Right.
            static const Key::Kind turned[] = {Key::Down, Key::Up, Key::Left, Key::Right};
            if (kind >= Key::Left && kind <= Key::Down)
                kind = turned[kind - Key::Left];
        }
        int expected = m_caret;
        const bool movement = kind >= Key::Left && kind <= Key::PageDown;
        const bool selected = m_anchor >= 0 && m_anchor != m_caret;
        const int selFrom = std::min(m_anchor, m_caret), selTo = std::max(m_anchor, m_caret);
        // Cut and copy put the selected characters on the clipboard (cut
        // takes them away); without a selection they do nothing. Paste
        // with nothing on the clipboard does nothing, the selection stays.
        if ((kind == Key::Cut || kind == Key::Copy) && selected)
            m_clip = m_text.substr(size_t(selFrom), size_t(selTo - selFrom));
        const bool nothing =
            kind == Key::Copy || (kind == Key::Cut && !selected) || (kind == Key::Paste && m_clip.empty());
        // A click puts the caret where it was seen and ends the selection.
        if (kind == Key::Click) {
            auto seen = m_seen.begin();
            std::advance(seen, long(key.pick % m_seen.size()));
            expected = seen->first;
            m_anchor = -1;
        }
        // What is typed, Enter, BackSpace, Delete, cut and paste replace
        // the selected characters; after a paste the caret stays at the
        // start of what was pasted.
        if (!movement && !nothing && kind != Key::Click && kind != Key::Undo && kind != Key::Redo && selected) {
            const int from = std::min(m_anchor, m_caret), to = std::max(m_anchor, m_caret);
            m_text.erase(size_t(from), size_t(to - from));
            m_caret = expected = from;
            m_anchor = -1;
            if (kind == Key::BackSpace || kind == Key::Delete || kind == Key::Cut)
                kind = Key::Undo; // nothing more
        }
        if (movement)
            m_anchor = key.shift ? (m_anchor >= 0 ? m_anchor : m_caret) : -1;
        else if (kind != Key::Undo && kind != Key::Redo && !nothing)
            m_anchor = -1;
        const int end = int(m_text.size());
        switch (kind) {
        case Key::Type: {
            const std::string bytes = codepage::fromUtf8(key.text).value_or("");
            m_text.insert(size_t(m_caret), bytes);
            expected += int(bytes.size());
            break;
        }
        case Key::Enter:
            m_text.insert(size_t(m_caret), 1, '\n');
            ++expected;
            break;
        case Key::BackSpace:
            if (m_caret > 0) {
                expected = CharBefore(m_caret);
                m_text.erase(size_t(expected), size_t(m_caret - expected));
            }
            break;
        case Key::Delete:
            if (m_caret < end)
                m_text.erase(size_t(m_caret), size_t(CharLen(m_caret)));
            break;
        case Key::Left:
            // At the start of a wrapped line the caret first goes to the
            // end of the line above: the same place in the text.
            if (!(col == 0 && line > 0 && Wraps(line - 1)) && m_caret > 0)
                expected = CharBefore(m_caret);
            break;
        case Key::Right:
            // At the end of a wrapped line it first goes to the next line's
            // start.
            if (!(col >= l.count && Wraps(line)) && m_caret < end)
                expected = m_caret + CharLen(m_caret);
            break;
        case Key::Up:
            if (line > 0)
                expected = OnLine(line - 1, col);
            break;
        case Key::Down:
            if (line + 1 < Buff().nLines)
                expected = OnLine(line + 1, col);
            break;
        case Key::Home: expected = l.first; break;
        case Key::End: expected = OnLine(line, l.count); break;
        case Key::PageUp: expected = 0; break;
        case Key::PageDown: expected = end; break;
        case Key::Paste:
            m_text.insert(size_t(m_caret), m_clip);
            break;
        case Key::Undo:
        case Key::Redo:
            // Typing is no undo step of its own: the text stays as typed.
        case Key::Cut:
        case Key::Copy:
        case Key::Click:
            break;
        }
        Send(key);
        if (!m_view.TextPane || m_view.CurPage->m_pInPlaceEditPart != &m_part)
            return "the typing ended";
        if (!m_messages.shown.empty())
            return "a message came up: " + m_messages.shown.front().text.toStdString();
        const std::string got = m_part.GetText();
        if (got != m_text)
            return "the text reads \"" + codepage::toUtf8(got) + "\", not \"" + codepage::toUtf8(m_text) + "\"";
        if (std::string why = CheckLines(); !why.empty())
            return why;
        const int caret = Caret();
        if (caret != expected) {
            std::ostringstream out;
            out << "the caret stands at byte " << caret << " (line " << m_part.m_nCaretLine << ", column "
                << m_part.m_nCaretCol << "), not at byte " << expected;
            return out.str();
        }
        m_caret = caret;
        // The selection runs from where the first Shift movement started.
        const int lo = m_anchor >= 0 ? std::min(m_anchor, m_caret) : m_caret;
        const int hi = m_anchor >= 0 ? std::max(m_anchor, m_caret) : m_caret;
        int from = m_caret, to = m_caret;
        if (m_part.m_bSelection) {
            from = m_part.ByteOfLineCol(m_part.m_nAnchorLine, m_part.m_nAnchorCol);
            to = m_part.ByteOfLineCol(m_part.m_nActiveLine, m_part.m_nActiveCol);
            if (to < from)
                std::swap(from, to);
        }
        if (from != to || lo != hi) {
            if (from != lo || to != hi) {
                std::ostringstream out;
                out << "the selection holds bytes " << from << " to " << to << ", not " << lo << " to " << hi;
                return out.str();
            }
        }
        return {};
    }

    // The line table covers the text in order, a line feed only ends a
    // line, and the caret stands on a line at a character's start.
    std::string CheckLines() const
    {
        const TEXTBUFF &b = Buff();
        if (b.nLines < 1)
            return "the text has no line";
        int next = 0;
        for (int i = 0; i < b.nLines; ++i) {
            const TEXTLINE &l = b.lines[size_t(i)];
            if (l.first != next)
                return "line " + std::to_string(i) + " does not start where the line before ends";
            for (int p = l.first; p + 1 < l.first + l.count; ++p)
                if (b.text[size_t(p)] == '\n')
                    return "line " + std::to_string(i) + " runs on past a line feed";
            if (l.count > 0 && !OnBoundary(l.first + l.count) && l.first + l.count < b.nBytes)
                return "line " + std::to_string(i) + " ends inside a character";
            next = l.first + l.count;
        }
        if (next != b.nBytes)
            return "the lines do not cover the text";
        const int line = m_part.m_nCaretLine, col = m_part.m_nCaretCol;
        if (line >= b.nLines || col > b.lines[size_t(line)].count)
            return "the caret stands outside its line";
        if (!OnBoundary(Caret()))
            return "the caret stands inside a character";
        return {};
    }

    void Send(const Key &key)
    {
        QWidget *focus = QApplication::focusWidget();
        if (key.kind == Key::Click) {
            // On the middle of the caret as it was drawn there.
            auto seen = m_seen.begin();
            std::advance(seen, long(key.pick % m_seen.size()));
            const IntRect &r = seen->second;
            const QPointF at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            QWidget *pane = m_view.TextPane;
            for (const auto &[type, held] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                             std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons()}}) {
                QMouseEvent e(type, at, pane->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
                QApplication::sendEvent(pane, &e);
            }
        } else if (key.kind == Key::Type && key.inputMethod) {
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromUtf8(key.text));
            QApplication::sendEvent(focus, &commit);
        } else if (key.kind == Key::Type) {
            QTest::keyClicks(focus, QString::fromUtf8(key.text));
        } else {
            static const Qt::Key keys[] = {Qt::Key_unknown, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete,
                                           Qt::Key_Left,    Qt::Key_Right,  Qt::Key_Up,        Qt::Key_Down,
                                           Qt::Key_Home,    Qt::Key_End,    Qt::Key_PageUp,    Qt::Key_PageDown,
                                           Qt::Key_Z,       Qt::Key_Y,      Qt::Key_X,         Qt::Key_C,
                                           Qt::Key_V};
            const bool ctrl = key.kind >= Key::Undo;
            QTest::keyClick(focus, keys[key.kind],
                            ctrl ? Qt::ControlModifier : key.shift ? Qt::ShiftModifier : Qt::NoModifier);
        }
        QApplication::processEvents();
        if (m_idle)
            m_idle();
    }

    CVeskView &m_view;
    CLbTextParts &m_part;
    MessageRecorder &m_messages;
    std::function<void()> m_idle;
    std::string m_text;
    int m_caret = 0;
    int m_anchor = -1; // where a selection started; -1 for none
    bool m_vertical = false;
    // What cut or copy put on the clipboard.
    std::string m_clip;
    // The caret as the pane drew it at each place the caret stood since the
    // text last changed.
    std::map<int, IntRect> m_seen;
    QRect m_seenPane;
};

// Opens a text as the config byte sets it up and plays the script in it:
// empty when the pane kept to the model throughout.
inline std::string PlayScript(CVeskView &view, MessageRecorder &messages, uint8_t config, const uint8_t *script,
                              size_t n, std::function<void()> idle = {})
{
    const Setup setup = SetupOf(config);
    std::string why;
    CLbTextParts *part = OpenText(view, setup, why);
    if (!part)
        return Describe(setup) + ": " + why;
    Model model(view, *part, messages, std::move(idle));
    if (std::string fault = model.Play(script, n); !fault.empty())
        return Describe(setup) + ": " + fault;
    return {};
}

} // namespace textkeys
