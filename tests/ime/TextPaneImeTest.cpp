// Japanese typed into a text part as a Japanese user types it: the frame
// drawn with the text tool, then romaji keys pressed on the display through
// the real input method (IBus with Anthy), space to convert, Return to
// commit; and each way out of the program taken while a reading is still
// being composed.
#include "../scenarios/Scenario.h"
#include "support/ImeDesktop.h"

#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QScreen>
#include <QMimeData>
#include <QUrl>

#include <csignal>
#include <functional>

namespace {

std::string Sjis(const char *utf8)
{
    return codepage::fromUtf8(utf8).value_or("");
}

// Pixels of the area that are not white.
// Dark pixels of the area, leaving out those of the caret's rectangle: the
// caret blinks, and a grab may catch it either way.
int Ink(const QImage &image, const QRect &area, const QRect &caret)
{
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (!caret.contains(x, y) && qGray(image.pixel(x, y)) < 160)
                ++n;
    return n;
}

struct TextPaneIme : Scenario {
    const QProcessEnvironment &env = ImeDesktop::Environment();

    void SetUp() override
    {
        if (!ImeDesktop::Ready())
            GTEST_SKIP() << ImeDesktop::Why().toStdString();
        ASSERT_TRUE(Start());
        Frame().activateWindow();
        ASSERT_TRUE(WaitFor([&] { return Frame().isActiveWindow(); })) << "the main window never had the keys";
    }
    CVeskTextView *Pane() { return View() ? View()->TextPane : nullptr; }
    CLbTextParts *EditedPart() { return Pane() ? Pane()->Part() : nullptr; }
    // A new text frame drawn with the tool of the writing direction; the
    // pane over it has the keys and Anthy is in hiragana.
    void DrawFrame(unsigned tool)
    {
        CToolButton *b = Frame().m_wndEditBar.Button(tool);
        ASSERT_NE(b, nullptr);
        b->click();
        QApplication::processEvents();
        if (tool == kVerticalText)
            Drag(100, 0, 300, 500);
        else
            Drag(-400, -300, 300, -100);
        ASSERT_NE(Pane(), nullptr);
        ASSERT_TRUE(WaitFor([&] { return Pane() && QApplication::focusWidget() == Pane(); }))
            << "the pane never had the keys";
        ASSERT_TRUE(TurnOnHiragana(env));
    }
    // Types the romaji and waits until the input method shows the reading
    // in the pane (or the keys went into the text as letters, which fails).
    void Compose(const QString &romaji, const QString &reading)
    {
        ASSERT_TRUE(TypeRomaji(env, romaji));
        ASSERT_TRUE(WaitFor([&] { return !Pane() || Pane()->Preedit() == reading || !EditedPart()->GetText().empty(); }));
        ASSERT_NE(Pane(), nullptr);
        ASSERT_EQ(Pane()->Preedit(), reading)
            << "the keys reached the text as: " << codepage::toUtf8(EditedPart()->GetText());
        EXPECT_EQ(EditedPart()->GetText(), "") << "the text changed before the commit";
    }
    // The same into a text that holds something already.
    void ComposeInto(const QString &romaji, const QString &reading)
    {
        const std::string text = EditedPart()->GetText();
        ASSERT_TRUE(TypeRomaji(env, romaji));
        ASSERT_TRUE(WaitFor([&] { return !Pane() || Pane()->Preedit() == reading || EditedPart()->GetText() != text; }));
        ASSERT_NE(Pane(), nullptr);
        ASSERT_EQ(Pane()->Preedit(), reading)
            << "the keys reached the text as: " << codepage::toUtf8(EditedPart()->GetText());
        EXPECT_EQ(EditedPart()->GetText(), text) << "the text changed before the commit";
    }
};

} // namespace

// In either writing direction: the reading shows at the caret in a grab of
// the pane while the text is unchanged; the input method's cursor lies
// beside the caret (candidates below it in horizontal writing, beside the
// column in vertical); space converts, and Return puts the conversion into
// the text at the caret.
TEST_F(TextPaneIme, AReadingIsShownAtTheCaretConvertedAndCommitted)
{
    for (const unsigned tool : {kHorizontalText, kVerticalText}) {
        const bool vertical = tool == kVerticalText;
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        DrawFrame(tool);
        if (HasFatalFailure())
            return;
        CVeskTextView *pane = Pane();
        const IntRect caret = pane->Caret();
        const QImage before = pane->grab().toImage();

        Compose("nihongo", QStringLiteral("にほんご"));
        if (HasFatalFailure())
            return;
        const QRect shown = pane->PreeditRect();
        // From the caret on, along the line or down the column.
        if (vertical) {
            EXPECT_EQ(shown.top(), caret.top);
            EXPECT_EQ(shown.right() + 1, caret.right);
            EXPECT_GT(shown.height(), 2 * shown.width()) << "the reading runs down the column";
        } else {
            EXPECT_EQ(shown.left(), caret.left);
            EXPECT_GE(shown.top(), caret.top);
            EXPECT_LE(shown.bottom() + 1, std::max(caret.bottom, caret.top + shown.height()));
            EXPECT_GT(shown.width(), 2 * shown.height()) << "the reading runs along the line";
        }
        // The caret gives way to the reading (drawn with the pane's next
        // update, which a slow build may not have reached yet).
        const QRect caretBar(caret.left - 1, caret.top - 1, caret.Width() + 2, caret.Height() + 2);
        const int inkBefore = Ink(before, shown, caretBar);
        int inkComposing = 0;
        EXPECT_TRUE(WaitFor([&] {
            inkComposing = Ink(pane->grab().toImage(), shown, caretBar);
            return inkComposing > inkBefore + 50;
        })) << "nothing of the reading in the grab: ink " << inkComposing << " against " << inkBefore;
        // On the screen itself, where the caret stood beside the reading,
        // the pane shows what it paints afresh (no bar left over).
        const QRect around = caretBar.intersected(pane->rect());
        const QRect aroundOnScreen(pane->mapToGlobal(around.topLeft()), around.size());
        int stale = 0;
        EXPECT_TRUE(WaitFor(
            [&] {
                const QImage fresh = pane->grab(around).toImage();
                const QImage screen = QGuiApplication::primaryScreen()
                                          ->grabWindow(0, aroundOnScreen.x(), aroundOnScreen.y(),
                                                       aroundOnScreen.width(), aroundOnScreen.height())
                                          .toImage();
                stale = 0;
                for (int y = 0; y < std::min(fresh.height(), screen.height()); ++y)
                    for (int x = 0; x < std::min(fresh.width(), screen.width()); ++x)
                        if (std::abs(qGray(fresh.pixel(x, y)) - qGray(screen.pixel(x, y))) > 60)
                            ++stale;
                return stale == 0;
            },
            15000))
            << stale << " pixels of the caret left on the screen beside the reading";

        // Where the input method was told the cursor is, in the window's
        // coordinates as Qt hands them on.
        const QRectF told = QGuiApplication::inputMethod()->cursorRectangle();
        const QRect caretInWindow(pane->mapTo(pane->window(), QPoint(caret.left, caret.top)),
                                  QSize(caret.Width(), caret.Height()));
        const QRect readingInWindow(pane->mapTo(pane->window(), shown.topLeft()), shown.size());
        if (vertical) {
            EXPECT_NEAR(told.left(), readingInWindow.right() + 1, 2) << "beside the column";
            EXPECT_GE(told.top(), caretInWindow.top());
            EXPECT_LE(told.top(), readingInWindow.bottom() + 1);
        } else {
            EXPECT_NEAR(told.bottom(), readingInWindow.bottom() + 1, 2) << "the candidates open below the line";
            EXPECT_GE(told.left(), caretInWindow.left());
            EXPECT_LE(told.left(), readingInWindow.right() + 1);
        }

        ASSERT_TRUE(PressKeys(env, {"space"}));
        ASSERT_TRUE(WaitFor([&] { return Pane() && Pane()->Preedit() != QStringLiteral("にほんご"); }));
        const QString converted = Pane()->Preedit();
        EXPECT_FALSE(converted.isEmpty());
        EXPECT_EQ(EditedPart()->GetText(), "");
        ASSERT_TRUE(PressKeys(env, {"Return"}));
        ASSERT_TRUE(WaitFor([&] { return Pane() && !EditedPart()->GetText().empty(); }));
        EXPECT_EQ(QString::fromUtf8(codepage::toUtf8(EditedPart()->GetText())), converted);
        EXPECT_TRUE(converted == QStringLiteral("日本語") || converted.size() == 3) << converted.toStdString();
        EXPECT_TRUE(Pane()->Preedit().isEmpty());
        // The caret follows the committed text.
        EXPECT_EQ(EditedPart()->m_nCaretCol, EditedPart()->GetText().size());

        // The next frame in the other direction: this one ends with a click
        // on empty label space.
        Click(-600, 500);
        ASSERT_EQ(Pane(), nullptr);
    }
}

// A reading typed in the middle of a line, then a long one at the line's
// end, in either writing direction: on the screen the characters after the
// caret still show beside the reading, and the long reading wraps as the
// text will, its end inside the pane.
TEST_F(TextPaneIme, AReadingShowsWholeOnTheScreen)
{
    for (const unsigned tool : {kHorizontalText, kVerticalText}) {
        const bool vertical = tool == kVerticalText;
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        DrawFrame(tool);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(TypeRomaji(env, "aiueo"));
        ASSERT_TRUE(PressKeys(env, {"Return"}));
        ASSERT_TRUE(WaitFor([&] { return Pane() && EditedPart()->GetText() == Sjis("あいうえお"); }));
        CVeskTextView *pane = Pane();
        auto screen = [&] {
            const QRect r(pane->mapToGlobal(QPoint(0, 0)), pane->size());
            return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        };
        const QRect none;
        // Between う and え; the text's ink without the caret's.
        ASSERT_TRUE(PressKeys(env, {vertical ? "Up" : "Left", vertical ? "Up" : "Left"}));
        ASSERT_TRUE(WaitFor([&] {
            CLbTextParts *p = EditedPart();
            return p->ByteOfLineCol(p->m_nCaretLine, p->m_nCaretCol) == 6;
        }));
        QApplication::processEvents();
        const IntRect c = pane->Caret();
        const int all =
            Ink(pane->grab().toImage(), pane->rect(), QRect(c.left - 1, c.top - 1, c.Width() + 2, c.Height() + 2));
        ASSERT_GT(all, 100) << "the typed text does not show";
        ComposeInto("kakiku", QStringLiteral("かきく"));
        if (HasFatalFailure())
            return;
        int beside = 0;
        EXPECT_TRUE(WaitFor([&] {
            const QImage shot = screen();
            const QRect reading = pane->PreeditRect();
            beside = Ink(shot, pane->rect(), reading);
            return beside >= all * 9 / 10 && Ink(shot, reading, none) > all / 5;
        }, 15000)) << "beside the reading the screen shows " << beside << " of " << all << " dark pixels of the text, "
                   << Ink(screen(), pane->PreeditRect(), none) << " in the reading";
        // Dropped again (Escape ends the reading), then a long one at the end.
        ASSERT_TRUE(PressKeys(env, {"Escape"}));
        ASSERT_TRUE(WaitFor([&] { return Pane() && Pane()->Preedit().isEmpty(); }));
        EXPECT_EQ(EditedPart()->GetText(), Sjis("あいうえお"));
        ASSERT_TRUE(PressKeys(env, {"End"}));
        ComposeInto("kyouhatotemoiitenkidesuneashitamoharerudeshou",
                    QStringLiteral("きょうはとてもいいてんきですねあしたもはれるでしょう"));
        if (HasFatalFailure())
            return;
        const QRect last = pane->PreviewCell(int(pane->Preedit().size()) - 1);
        EXPECT_TRUE(pane->rect().contains(last)) << "the reading's end lies off the pane";
        const QRect first = pane->PreviewCell(0);
        EXPECT_TRUE(vertical ? last.right() < first.left() : last.top() > first.bottom()) << "the reading does not wrap";
        int end = 0;
        EXPECT_TRUE(WaitFor([&] { return (end = Ink(screen(), last, none)) > 10; }, 15000))
            << "the reading's last character does not show on the screen: " << end;
        ASSERT_TRUE(PressKeys(env, {"Return"}));
        ASSERT_TRUE(WaitFor([&] { return Pane() && Pane()->Preedit().isEmpty(); }));
        EXPECT_EQ(EditedPart()->GetText(), Sjis("あいうえおきょうはとてもいいてんきですねあしたもはれるでしょう"));
        Click(-600, 500);
        ASSERT_EQ(Pane(), nullptr);
    }
}

namespace {

// A reading being composed in a text part of a layout saved to a file, then
// a way out of the program or the document: every question answered はい,
// the file read back holds the reading.
struct WayOut;
struct Exit {
    const char *name;
    std::function<void(WayOut &)> go;
};

void PrintTo(const Exit &exit, std::ostream *out)
{
    *out << exit.name;
}

struct WayOut : TextPaneIme, ::testing::WithParamInterface<Exit> {};

std::string SavedText(const QString &path)
{
    CVeskDoc saved;
    saved.m_bAutoDelete = false;
    if (!saved.LoadFile(path, DOCMODE_DOCUMENT) || saved.FrontPages.empty())
        return "(not read)";
    for (CLbParts *p : saved.FrontPages.front()->GetParts())
        if (auto *t = dynamic_cast<CLbTextParts *>(p))
            return codepage::toUtf8(t->GetText());
    return "(no text part)";
}

void Raise(int number)
{
    ASSERT_EQ(::raise(number), 0);
}

const Exit kExits[] = {
    {"CtrlS", [](WayOut &t) { ASSERT_TRUE(PressKeys(t.env, {"ctrl+s"})); }},
    {"SaveFromTheMenu", [](WayOut &t) { t.Menu(ui::ID_FILE_SAVE); }},
    // openbox's close action, as its close box on the title bar gives it.
    {"TheMainWindowsCloseBox", [](WayOut &t) { ASSERT_TRUE(PressKeys(t.env, {"alt+F4"})); }},
    {"TheLayoutWindowsCloseBox", [](WayOut &t) { t.View()->GetParentFrame()->close(); }},
    {"ApplicationExit", [](WayOut &t) { t.Menu(ui::ID_APP_EXIT); }},
    {"Sigterm", [](WayOut &) { Raise(SIGTERM); }},
    {"Sighup", [](WayOut &) { Raise(SIGHUP); }},
    {"ACheckpoint", [](WayOut &t) { t.app->OnEndSession(true); }},
};

} // namespace

TEST_P(WayOut, KeepsAReadingBeingComposed)
{
    const QString file = tmp.filePath("docs/typed.VPF");
    ASSERT_TRUE(Doc()->DoSave(file));
    messages.responder = [](const MessageBoxRequest &) { return IDYES; };
    DrawFrame(kHorizontalText);
    Compose("nihongo", QStringLiteral("にほんご"));
    if (HasFatalFailure())
        return;
    ASSERT_EQ(SavedText(file), "(no text part)");
    GetParam().go(*this);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(WaitFor([&] { return SavedText(file) == "にほんご"; }, 30000))
        << "the file holds: " << SavedText(file) << (messages.shown.empty() ? "" : ", last asked: ")
        << messages.lastText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(TextPaneIme, WayOut, ::testing::ValuesIn(kExits),
                         [](const ::testing::TestParamInfo<Exit> &info) { return std::string(info.param.name); });

namespace {

// A file dropped on the middle of the layout window, as a file manager's
// drag ends there (an X drag and drop cannot be pressed reliably through
// XTest): the drag enters the main window and the file is dropped.
void DropOnTheLayout(CMainFrame &main, QWidget &view, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = view.mapTo(&main, view.rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&main, &drop);
}

} // namespace

// A file dropped while a reading is being composed in a text part: the
// reading goes into the part before the drop is handled. A picture is put
// on the label beside the text, and the layout counts as changed; a layout
// file is opened after the question about the changed layout, and はい
// saves the reading with it.
struct DropOverAReading : TextPaneIme {
    QString saved, other, picture;

    void SetUp() override
    {
        TextPaneIme::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        saved = tmp.filePath("docs/typed.VPF");
        other = tmp.filePath("docs/other.VPF");
        picture = tmp.filePath("docs/dropped.png");
        QImage pixels(64, 48, QImage::Format_RGB32);
        pixels.fill(Qt::darkGreen);
        ASSERT_TRUE(pixels.save(picture));
        ASSERT_TRUE(Doc()->DoSave(other));
        ASSERT_TRUE(Doc()->DoSave(saved));
        messages.responder = [](const MessageBoxRequest &) { return IDYES; };
        DrawFrame(kHorizontalText);
        Compose("nihongo", QStringLiteral("にほんご"));
    }
};

TEST_F(DropOverAReading, APictureGoesBesideTheTypedText)
{
    CVeskDoc *doc = Doc();
    DropOnTheLayout(Frame(), *View(), picture);
    EXPECT_TRUE(WaitFor([&] { return Parts().size() == 2; })) << "the picture was not put on the label";
    std::string typed = "(no text part)";
    for (CLbParts *p : Parts())
        if (auto *t = dynamic_cast<CLbTextParts *>(p))
            typed = codepage::toUtf8(t->GetText());
    EXPECT_EQ(typed, "にほんご");
    EXPECT_EQ(Pane(), nullptr) << "the text is still edited";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

TEST_F(DropOverAReading, ALayoutOpensAfterTheTypedTextIsSaved)
{
    DropOnTheLayout(Frame(), *View(), other);
    ASSERT_TRUE(WaitFor([&] { return Doc() && Doc()->GetPathName() == other; }, 30000))
        << "the dropped layout did not open; last asked: " << messages.lastText().toStdString();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("変更を保存しますか"))) << messages.lastText().toStdString();
    EXPECT_EQ(SavedText(saved), "にほんご");
}
