// The pane a text part is typed in, opened by a double click in the design
// view: input-method commits change the label's text, the view hands the
// pane the commands that act on the text, Ctrl+End ends editing, the caret
// is kept in sight, and text files come in filtered, with a question for a
// file that does not look like text.
#include "../textparts/TextPartTestSupport.h"
#include "../support/Fifo.h"
#include "ClipboardFixture.h"
#include "view/VeskTextView.h"
#include "view/ViewCommandIds.h"

#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QTest>

namespace {

struct TextPaneFixture : ClipboardFixture {
    static constexpr unsigned ID_IMPORT_TEXT = 32827;
    CLbTextParts *text = nullptr;

    // A text part in the middle of the label, open in the pane.
    void OpenText(const std::string &cp932, CPointD at = {-200, -50}, int direction = 1)
    {
        OpenUnitZoom();
        auto part = TextPart(cp932, direction);
        part->Move(at.x, at.y);
        text = part.release();
        Page().AddPart(text);
        Page().Select(text, 0);
        view->Host.OnDoubleClick(&Page(), 0);
        ASSERT_NE(view->TextPane, nullptr);
        ASSERT_EQ(Page().m_pInPlaceEditPart, text);
    }
    void Commit(const char *utf8)
    {
        QInputMethodEvent e;
        e.setCommitString(QString::fromUtf8(utf8));
        QApplication::sendEvent(view->TextPane, &e);
    }
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(view->TextPane, &e);
    }
    // What the input method sends: a reading with its attributes, or a
    // commit replacing characters around the caret.
    void Reading(const char *utf8, const QList<QInputMethodEvent::Attribute> &attrs = {})
    {
        QInputMethodEvent e(QString::fromUtf8(utf8), attrs);
        QApplication::sendEvent(view->TextPane, &e);
    }
    void CommitReplacing(const char *utf8, int start, int length)
    {
        QInputMethodEvent e;
        e.setCommitString(QString::fromUtf8(utf8), start, length);
        QApplication::sendEvent(view->TextPane, &e);
    }
    QVariant Ask(Qt::InputMethodQuery query)
    {
        QInputMethodQueryEvent e(query);
        QApplication::sendEvent(view->TextPane, &e);
        return e.value(query);
    }
    // Dark pixels of a grab of the pane, inside or outside an area.
    static int Ink(const QImage &shot, const QRect &area, bool inside)
    {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (area.contains(x, y) == inside && qGray(shot.pixel(x, y)) < 128)
                    ++n;
        return n;
    }
    QString WriteFile(const char *name, const std::string &bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), qsizetype(bytes.size()));
        return path;
    }
};

} // namespace

TEST_F(TextPaneFixture, AnInputMethodCommitChangesTheLabelsText)
{
    OpenText(Sjis("宛名"));
    Key(Qt::Key_End);
    Commit("ラベル");
    EXPECT_TRUE(doc->IsModified());
    // Ctrl+End ends editing once the key's own handling is over.
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_NE(view->TextPane, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(view->TextPane, nullptr);
    EXPECT_EQ(Page().m_pInPlaceEditPart, nullptr);
    EXPECT_EQ(Utf8(text->GetText()), "宛名ラベル");
    EXPECT_EQ(view->Host.UndoCount(), 1u);
}

TEST_F(TextPaneFixture, TheViewHandsTheTextCommandsToThePane)
{
    OpenText(Sjis("住所"));
    // Copy and cut follow the text's selection, not the label's parts.
    EXPECT_FALSE(Enabled(ID_COPY));
    view->OnCmdMsg(ID_SELECT_ALL, nullptr);
    EXPECT_TRUE(Enabled(ID_COPY));
    view->OnCmdMsg(ID_CUT, nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("住所"));
    EXPECT_EQ(text->GetText(), "");
    EXPECT_EQ(Page().GetParts().size(), 1u);
    view->OnCmdMsg(ID_PASTE, nullptr);
    view->OnCmdMsg(ID_PASTE, nullptr);
    EXPECT_EQ(Utf8(text->GetText()), "住所住所");

    // Centring checks centring alone.
    view->OnCmdMsg(32865, nullptr);
    for (unsigned id : {32869u, 32865u, 32871u, 32868u}) {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        EXPECT_EQ(state.m_check, id == 32865u ? 1 : 0) << id;
    }
}

TEST_F(TextPaneFixture, ImportingATextFileFiltersItsBytes)
{
    struct Case {
        const char *what;
        std::string in, out;
    };
    const std::vector<Case> cases{
        {"CR LF lines", Sjis("一行目\r\n二行目\r\n"), Sjis("一行目\n二行目\n")},
        {"a TAB", "a\tb", "a b"},
        {"a lead byte before an invalid trail byte", std::string("x\x88\x10y", 4), "xy"},
        {"a lead byte at the end", std::string("ab\x88", 3), "ab"},
        {"control bytes and half-width katakana", std::string("\x01\xB1\x7F\x00z", 5), "\xB1z"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CVeskTextView::FilterTextFileBytes(c.in), c.out) << c.what;

    OpenText("");
    // 4 of 5 bytes kept is text; 3 of 4 asks first, and No keeps the text.
    EXPECT_TRUE(view->TextPane->ImportTextFile(WriteFile("mostly.txt", std::string("ab\x01" "cd", 5))));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(text->GetText(), "abcd");
    messages.answers.push_back(IDNO);
    EXPECT_FALSE(view->TextPane->ImportTextFile(WriteFile("binary.txt", std::string("\x01\x02\x03z", 4))));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("指定されたﾌｧｲﾙはﾊﾞｲﾅﾘの可能性がありますが、読み込みますか？"));
    EXPECT_EQ(text->GetText(), "abcd");
    messages.answers.push_back(IDYES);
    EXPECT_TRUE(view->TextPane->ImportTextFile(dir.filePath("binary.txt")));
    // In at the caret, which stays where it was.
    EXPECT_EQ(text->GetText(), "zabcd");
    // An empty file or none at all cannot be read.
    EXPECT_FALSE(view->TextPane->ImportTextFile(WriteFile("empty.txt", "")));
    EXPECT_EQ(messages.shown.back().text, QStringLiteral("テキストファイルの読み込みに失敗しました。"));
}

// A named pipe chosen for ﾃｷｽﾄﾌｧｲﾙ is refused before it is opened (it would
// wait for a writer); the text stays.
TEST_F(TextPaneFixture, APipeIsNoTextFile)
{
    OpenText("abc");
    const Fifo pipe(dir.filePath("pipe.txt"));
    ASSERT_TRUE(pipe.Made());
    services.fileName = dir.filePath("pipe.txt");
    view->TextPane->OnCmdMsg(ID_IMPORT_TEXT, nullptr);
    EXPECT_EQ(pipe.Opened(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("テキストファイルの読み込みに失敗しました。"));
    EXPECT_EQ(text->GetText(), "abc");
}

TEST_F(TextPaneFixture, ImportIsOfferedUpTo4915BytesOfText)
{
    OpenText(std::string(4915, 'a'));
    EXPECT_TRUE(Enabled(ID_IMPORT_TEXT));
    Key(Qt::Key_End);
    Commit("b");
    EXPECT_FALSE(Enabled(ID_IMPORT_TEXT));
}

TEST_F(TextPaneFixture, TypingPastTheWindowsEdgeScrollsTheView)
{
    OpenText("", {300, 0});
    view->ZoomPercent = 400;
    view->UpdateScrollForZoom(nullptr);
    view->RepositionInPlaceWindow();
    const IntPoint before = view->GetScrollPosition();
    for (int i = 0; i < 30; ++i)
        Commit("W");
    const IntPoint after = view->GetScrollPosition();
    EXPECT_GT(after.x, before.x);
    const IntRect client = view->GetClientRect();
    const QPoint at = view->TextPane->pos();
    EXPECT_LE(view->TextPane->Caret().right + at.x(), client.right);
}

// Esc in the pane first drops the text's selection; the next Esc ends the
// editing, as the view's Esc does.
TEST_F(TextPaneFixture, EscDropsTheSelectionThenEndsEditing)
{
    OpenText(Sjis("住所"));
    view->OnCmdMsg(ID_SELECT_ALL, nullptr);
    ASSERT_TRUE(text->m_bSelection);
    QApplication::setActiveWindow(view->window());
    auto esc = [&] {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(focus, view->TextPane);
        QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();
    };
    esc();
    EXPECT_FALSE(text->m_bSelection);
    ASSERT_NE(view->TextPane, nullptr);
    esc();
    EXPECT_EQ(view->TextPane, nullptr);
    EXPECT_EQ(Page().m_pInPlaceEditPart, nullptr);
    EXPECT_EQ(Utf8(text->GetText()), "住所");
}

// A zoom while the text is typed puts the caret where the next key would.
TEST_F(TextPaneFixture, TheCaretFollowsItsTextThroughAZoom)
{
    OpenText(Sjis("東京都"));
    Key(Qt::Key_End);
    const IntRect before = view->TextPane->Caret();
    view->OnCmdMsg(ID_ZOOM_FIRST + 3, nullptr); // 100 %
    const IntRect zoomed = view->TextPane->Caret();
    EXPECT_LT(zoomed.left, before.left);
    Key(Qt::Key_End);
    const IntRect placed = view->TextPane->Caret();
    EXPECT_EQ(zoomed.left, placed.left);
    EXPECT_EQ(zoomed.top, placed.top);
    EXPECT_EQ(zoomed.bottom, placed.bottom);
}

// The pane shows its text in grey levels as the view does, so that thin
// strokes of small characters do not drop out while typing.
TEST_F(TextPaneFixture, ThePaneDrawsItsTextSmoothly)
{
    OpenText(Sjis("二丁目"));
    const QImage shot = view->TextPane->grab().toImage();
    int grey = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            grey += qGray(shot.pixel(x, y)) > 40 && qGray(shot.pixel(x, y)) < 215 ? 1 : 0;
    EXPECT_GT(grey, 20);
}

// A commit that replaces characters around the caret, as input methods
// send a reconversion or a deletion of the surrounding text: the text and
// the caret a Qt line edit gives.
TEST_F(TextPaneFixture, ACommitReplacesCharactersAroundTheCaret)
{
    struct Case {
        int left; // Left presses from the end of "HELLO"
        const char *commit;
        int start, length;
        const char *text;
        int caret;
    };
    const Case cases[] = {
        {0, "A", -1, 1, "HELLA", 5},  {0, "X", -2, 1, "HELXO", 4}, {0, "", -2, 1, "HELO", 4},
        {0, "き", -9, 1, "きELLO", 1}, {0, "Z", -1, 0, "HELLZO", 5}, {3, "", 0, 2, "HEO", 2},
        {3, "", -1, 3, "HO", 1},      {3, "日本", 1, 9, "HEL日本", 5},
    };
    OpenText("HELLO");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " left, \"" << c.commit << "\" at " << c.start << "," << c.length);
        Key(Qt::Key_A, Qt::ControlModifier);
        Commit("HELLO");
        for (int i = 0; i < c.left; ++i)
            Key(Qt::Key_Left);
        CommitReplacing(c.commit, c.start, c.length);
        EXPECT_EQ(Utf8(text->GetText()), c.text);
        EXPECT_EQ(Ask(Qt::ImCursorPosition).toInt(), c.caret);
    }
    EXPECT_TRUE(messages.shown.empty());
}

// The input method's cursor, and with it the candidate list, stands where
// its cursor attribute says (hidden or not), at the reading's end when it
// gives none.
TEST_F(TextPaneFixture, TheCandidatesFollowTheReadingsCursor)
{
    OpenText(Sjis("宛名"));
    Key(Qt::Key_End);
    using A = QInputMethodEvent::Attribute;
    const struct {
        QList<A> attrs;
        int at; // characters of the reading before the cursor
    } cases[] = {
        {{}, 4},
        {{A(QInputMethodEvent::Cursor, 0, 0)}, 0},
        {{A(QInputMethodEvent::Cursor, 2, 1)}, 2},
        {{A(QInputMethodEvent::Cursor, 1, 0)}, 1},
        {{A(QInputMethodEvent::Cursor, 9, 1)}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.at);
        Reading("にほんご", c.attrs);
        const QRect reading = view->TextPane->PreeditRect();
        const QRect told = Ask(Qt::ImCursorRectangle).toRect();
        EXPECT_NEAR(told.left(), reading.left() + reading.width() * c.at / 4, 2);
        EXPECT_NEAR(told.bottom(), reading.bottom(), 2) << "the candidates open below the line";
    }
    EXPECT_EQ(Utf8(text->GetText()), "宛名");
}

// A reading stands in the text as it will once committed: typed mid-line
// the characters after the caret move along and still show, in either
// writing direction; typed at a line's end it wraps as the text will,
// inside the pane, and ends there.
TEST_F(TextPaneFixture, AReadingStandsInTheTextAsItWill)
{
    for (const int direction : {1, 0}) {
        SCOPED_TRACE(direction == 0 ? "vertical" : "horizontal");
        if (view) {
            delete view;
            delete doc;
        }
        OpenText(Sjis("東京都港区"), {-200, -50}, direction);
        Key(Qt::Key_PageUp);
        Key(direction == 0 ? Qt::Key_Down : Qt::Key_Right);
        Key(direction == 0 ? Qt::Key_Down : Qt::Key_Right);
        const int all = Ink(view->TextPane->grab().toImage(), QRect(), false);
        Reading("にほんご");
        const QRect reading = view->TextPane->PreeditRect();
        const QImage composing = view->TextPane->grab().toImage();
        // All five characters still show beside the reading.
        EXPECT_GT(Ink(composing, reading, false), all * 9 / 10);
        EXPECT_GT(Ink(composing, reading, true), all / 4) << "the reading shows";
        EXPECT_EQ(Utf8(text->GetText()), "東京都港区");
    }

    delete view;
    delete doc;
    OpenText(Sjis("東京"));
    Key(Qt::Key_End);
    const QSize frame = view->TextPane->size();
    const int line = view->TextPane->Caret().Height();
    const char *const longReading = "きょうはとてもいいてんきですねあしたもはれるでしょう";
    Reading(longReading);
    const QRect reading = view->TextPane->PreeditRect();
    EXPECT_TRUE(view->TextPane->rect().contains(reading)) << "the reading reaches past the pane";
    EXPECT_GE(reading.height(), 2 * line) << "the reading wraps";
    EXPECT_GT(view->TextPane->height(), frame.height()) << "the pane takes the lines the text will have";
    EXPECT_EQ(Utf8(text->GetText()), "東京");
    // Committed, the text takes the room the reading was shown in.
    const QSize shown = view->TextPane->size();
    Commit(longReading);
    EXPECT_EQ(view->TextPane->size(), shown);
}

TEST(TextPaneMessages, EveryResultCodeHasItsMessage)
{
    const std::pair<int, uint32_t> table[] = {{1, 0},       {100, 42096}, {101, 42091}, {102, 42094},
                                              {103, 42095}, {104, 42093}, {200, 42092}, {2, 42097},
                                              {105, 42097}, {0, 42097},   {-1, 42097},  {201, 42097}};
    for (const auto &[code, id] : table)
        EXPECT_EQ(CVeskTextView::MessageForCode(code), id) << code;
}
