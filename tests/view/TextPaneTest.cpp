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
#include <QKeyEvent>
#include <QTest>

namespace {

struct TextPaneFixture : ClipboardFixture {
    static constexpr unsigned ID_IMPORT_TEXT = 32827;
    CLbTextParts *text = nullptr;

    // A text part in the middle of the label, open in the pane.
    void OpenText(const std::string &cp932, CPointD at = {-200, -50})
    {
        OpenUnitZoom();
        auto part = TextPart(cp932);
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

TEST(TextPaneMessages, EveryResultCodeHasItsMessage)
{
    const std::pair<int, uint32_t> table[] = {{1, 0},       {100, 42096}, {101, 42091}, {102, 42094},
                                              {103, 42095}, {104, 42093}, {200, 42092}, {2, 42097},
                                              {105, 42097}, {0, 42097},   {-1, 42097},  {201, 42097}};
    for (const auto &[code, id] : table)
        EXPECT_EQ(CVeskTextView::MessageForCode(code), id) << code;
}
