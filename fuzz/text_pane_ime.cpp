// What an input method sends to the design view's text pane, as IBus and
// Fcitx send it: readings with cursor, format and selection attributes,
// commits that replace characters around the caret, and between them keys,
// clicks, paints and the input method's questions. The first byte sets up
// the text (as the keys harness does), every further step takes a few bytes.
//
// Checked after every step: a reading alone never changes the text; a
// commit gives the text and caret a Qt line edit gives; the pane's answers
// to the input method agree with the text and keep the candidates' place
// on the pane.
#include "../tests/support/SampleLayout.h"
#include "../tests/support/TextPaneKeys.h"

#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

QApplication &Application()
{
    static int argc = 1;
    static char name[] = "text_pane_ime";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Readings as input methods show them: kana being typed, a conversion,
// Latin letters of a half-typed romaji, nothing, characters code page 932
// cannot hold, control characters and one long enough to wrap.
const char *const kReadings[] = {
    "",   "k",        "に",        "にほんご",          "日本語",       "にっぽんｇ",       "きょうはとてもいいてんきですね",
    "😀", "a\nb",     "\t",        "ｶﾀｶﾅ",              "（かっこ）",   "あいうえおかきくけこさしすせそたちつてと",
};
// What commits bring: text the part takes as it is.
const char *const kCommits[] = {"", "A", "あ", "日本語", "今日は", "ＡＢ", "。", "会議室A"};

// Bytes read from the script, 0 once it is used up.
struct Reader {
    const uint8_t *p;
    size_t n;
    uint8_t next()
    {
        if (n == 0)
            return 0;
        --n;
        return *p++;
    }
    int small() { return int(next() % 16) - 4; } // -4 .. 11
};

QVariant Ask(QWidget *w, Qt::InputMethodQuery q)
{
    QInputMethodQueryEvent e(q);
    QApplication::sendEvent(w, &e);
    return e.value(q);
}

QString TextOf(CLbTextParts &part)
{
    return codepage::toUnicode(part.GetText());
}

int CaretChars(QWidget *pane)
{
    return Ask(pane, Qt::ImCursorPosition).toInt();
}

class Player
{
public:
    Player(CVeskView &view, CLbTextParts &part, MessageRecorder &messages)
        : m_view(view), m_part(part), m_messages(messages)
    {
    }

    std::string Play(Reader script)
    {
        for (int step = 0; script.n > 0 && step < 200; ++step) {
            const uint8_t op = script.next();
            std::string why;
            switch (op % 8) {
            case 0:
            case 1:
            case 2: why = Reading(script); break;
            case 3:
            case 4: why = Commit(script); break;
            case 5: why = AKey(script.next()); break;
            case 6: why = Paint(); break;
            case 7: why = ClickIn(script); break;
            }
            if (why.empty())
                why = Answers();
            if (!why.empty()) {
                std::ostringstream out;
                out << "step " << step << " (op " << int(op % 8) << "): " << why;
                return out.str();
            }
        }
        return {};
    }

private:
    QWidget *Pane() const { return m_view.TextPane; }

    QInputMethodEvent::Attribute Format(Reader &s, int length)
    {
        QTextCharFormat f;
        const uint8_t kind = s.next();
        if (kind & 1)
            f.setUnderlineStyle(kind & 2 ? QTextCharFormat::SingleUnderline : QTextCharFormat::DotLine);
        if (kind & 4) {
            f.setBackground(Qt::darkBlue);
            f.setForeground(Qt::white);
        }
        return {QInputMethodEvent::TextFormat, s.small(), std::max(-2, s.small() % (length + 2)), f};
    }

    // A reading with its attributes; the text must stay as it was.
    std::string Reading(Reader &s)
    {
        const QString reading = QString::fromUtf8(kReadings[s.next() % std::size(kReadings)]);
        QList<QInputMethodEvent::Attribute> attrs;
        const uint8_t which = s.next();
        if (which & 1)
            attrs.append({QInputMethodEvent::Cursor, s.small(), which & 2 ? 1 : 0});
        if (which & 4)
            attrs.append(Format(s, int(reading.size())));
        if (which & 8)
            attrs.append(Format(s, int(reading.size())));
        if (which & 16)
            attrs.append({QInputMethodEvent::Selection, s.small(), s.small()});
        if (which & 32) // a second cursor: the last one counts
            attrs.append({QInputMethodEvent::Cursor, s.small(), 1});
        const QString before = TextOf(m_part);
        QInputMethodEvent e(reading, attrs);
        QApplication::sendEvent(Pane(), &e);
        if (!Pane())
            return "the typing ended on a reading";
        if (TextOf(m_part) != before)
            return "a reading changed the text from \"" + before.toStdString() + "\" to \"" +
                   TextOf(m_part).toStdString() + "\"";
        return {};
    }

    // A commit, maybe replacing characters around the caret and bringing
    // the next reading: the text and caret a Qt line edit gives.
    std::string Commit(Reader &s)
    {
        const QString commit = QString::fromUtf8(kCommits[s.next() % std::size(kCommits)]);
        const int start = s.small(), length = std::max(0, s.small());
        const bool withReading = s.next() & 1;
        const QString text = TextOf(m_part);
        if (text.size() + commit.size() > 300)
            return {};
        const int caret = CaretChars(Pane());
        int anchor = Ask(Pane(), Qt::ImAnchorPosition).toInt();
        QString expected = text;
        int expectedCaret = caret;
        if (length == 0 && start == 0) {
            // Typed over the selection.
            const int from = std::min(caret, anchor), to = std::max(caret, anchor);
            if (!commit.isEmpty()) {
                expected = text.left(from) + commit + text.mid(to);
                expectedCaret = from + int(commit.size());
            }
        } else {
            const int from = std::clamp(caret + start, 0, int(text.size()));
            const int to = std::clamp(from + length, from, int(text.size()));
            expected = text.left(from) + commit + text.mid(to);
            if (!commit.isEmpty())
                expectedCaret = from + int(commit.size());
            else if (from != to)
                expectedCaret = caret <= from ? caret : caret >= to ? caret - (to - from) : from;
        }
        QInputMethodEvent e(withReading ? QStringLiteral("か") : QString(), {});
        e.setCommitString(commit, start, length);
        QApplication::sendEvent(Pane(), &e);
        if (!Pane())
            return "the typing ended on a commit";
        if (!m_messages.shown.empty())
            return "a message came up: " + m_messages.shown.front().text.toStdString();
        std::ostringstream out;
        const QString got = TextOf(m_part);
        if (got != expected) {
            out << "commit \"" << commit.toStdString() << "\" replacing " << start << "," << length << " at "
                << caret << " on \"" << text.toStdString() << "\" gave \"" << got.toStdString() << "\", not \""
                << expected.toStdString() << "\"";
            return out.str();
        }
        // Where a commit lands at a wrap, the caret may stand at either
        // side of it: the same place in the text.
        if (CaretChars(Pane()) != expectedCaret) {
            out << "commit \"" << commit.toStdString() << "\" replacing " << start << "," << length << " at "
                << caret << " on \"" << text.toStdString() << "\" left the caret at " << CaretChars(Pane())
                << ", not " << expectedCaret;
            return out.str();
        }
        return {};
    }

    std::string AKey(uint8_t b)
    {
        static const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Left, Qt::NoModifier},  {Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Left, Qt::ShiftModifier},
            {Qt::Key_Home, Qt::NoModifier},  {Qt::Key_End, Qt::NoModifier},   {Qt::Key_Backspace, Qt::NoModifier},
            {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_A, Qt::NoModifier},    {Qt::Key_Up, Qt::NoModifier},
            {Qt::Key_Down, Qt::NoModifier},
        };
        const auto &[key, mods] = keys[b % std::size(keys)];
        QWidget *focus = QApplication::focusWidget();
        if (focus != Pane())
            return "the pane no longer has the keys";
        if (TextOf(m_part).size() > 300 && (key == Qt::Key_Return || key == Qt::Key_A))
            return {};
        QTest::keyClick(focus, Qt::Key(key), mods);
        return Pane() ? std::string() : "the typing ended on a key";
    }

    std::string Paint()
    {
        Pane()->grab();
        return {};
    }

    // A click somewhere on the pane (a composition goes in first where an
    // input method is there to commit it).
    std::string ClickIn(Reader &s)
    {
        QWidget *pane = Pane();
        const QPoint at(int(s.next()) * std::max(1, pane->width()) / 256,
                        int(s.next()) * std::max(1, pane->height()) / 256);
        QTest::mouseClick(pane, Qt::LeftButton, Qt::NoModifier, at);
        return Pane() ? std::string() : "the typing ended on a click";
    }

    // The answers the input method reads.
    std::string Answers()
    {
        QWidget *pane = Pane();
        const QString surrounding = Ask(pane, Qt::ImSurroundingText).toString();
        if (surrounding != TextOf(m_part))
            return "the surrounding text is not the part's text";
        const int caret = CaretChars(pane), anchor = Ask(pane, Qt::ImAnchorPosition).toInt();
        if (caret < 0 || caret > surrounding.size() || anchor < 0 || anchor > surrounding.size())
            return "the caret or anchor lies outside the text";
        if (!Ask(pane, Qt::ImEnabled).toBool())
            return "the pane no longer takes the input method";
        const QRect cursor = Ask(pane, Qt::ImCursorRectangle).toRect();
        if (cursor.width() < 0 || cursor.height() < 0 || !pane->rect().adjusted(-3, -3, 3, 3).contains(cursor.topLeft()))
            return "the input method's cursor stands off the pane";
        return {};
    }

    CVeskView &m_view;
    CLbTextParts &m_part;
    MessageRecorder &m_messages;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Application();
    Profile profile;
    Profile::setApp(&profile);
    {
        MessageRecorder messages;
        // Characters the part cannot hold are reported and left out; the
        // report is answered as the user does.
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 0);
        auto *view = new CVeskView;
        doc.AddView(view);
        view->resize(800, 600);
        view->show();
        view->activateWindow();
        QApplication::setActiveWindow(view);
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        view->UpdateWindow();
        std::string fault;
        CLbTextParts *part = textkeys::OpenText(*view, textkeys::SetupOf(data[0]), fault);
        if (part)
            fault = Player(*view, *part, messages).Play({data + 1, std::min<size_t>(size - 1, 800)});
        else
            fault = "the text did not open: " + fault;
        if (!fault.empty()) {
            std::fprintf(stderr, "text pane input method: %s\n", fault.c_str());
            std::abort();
        }
        delete view;
    }
    Profile::setApp(nullptr);
    return 0;
}
