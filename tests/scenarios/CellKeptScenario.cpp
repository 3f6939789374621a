// What is typed into a cell of the data window, or into the address card,
// and not yet entered is part of the document for whatever comes next: a
// save writes it, the ways out ask about it, an import keeps it one undo
// away, and a move to another record stores it where it was typed.
#include "Scenario.h"

#include "../support/SampleLayout.h"

#include "data/AtenaInputDlg.h"
#include "data/DataView.h"
#include "data/ImportItemDlg.h"
#include "platform/Codepage.h"
#include "platform/ui/CommandIds.h"
#include "view/SelectLblDlg.h"
#include "view/VeskView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QPushButton>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>

#include <csignal>

namespace {

constexpr unsigned kCardInput = 32974, kLabelSwitch = 32957;

struct CellKept : Scenario {
    CDataView *data = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Start());
        Frame().activateWindow();
        QApplication::setActiveWindow(&Frame());
        Menu(kOpenDataWindow);
        for (ui::View *v : Doc()->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                data = d;
        ASSERT_NE(data, nullptr);
    }
    // A click on the cell and the text typed into the box that opens, with
    // no Enter after it.
    void TypeInCell(int row, int column, const QString &text)
    {
        const IntRect cell = data->GetCellRect(row, column);
        QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(cell.left + 5, cell.top + 5));
        Type(text);
        ASSERT_TRUE(data->IsEditing());
    }
    void ActivateLayout()
    {
        ui::ChildFrame *frame = View()->GetParentFrame();
        frame->mdiArea()->setActiveSubWindow(frame);
        QApplication::processEvents();
    }
    void KeyToFocus(int key, Qt::KeyboardModifiers mods = {})
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "the keys go nowhere";
        QTest::keyClick(focus, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    static std::vector<std::string> Column(const CVeskDoc &doc, size_t column)
    {
        std::vector<std::string> out;
        for (const auto &r : doc.Records)
            out.push_back(std::string(r->Cell(column)));
        return out;
    }
    // Column A of the records of a saved file.
    static std::vector<std::string> SavedColumnA(const QString &path)
    {
        CVeskDoc saved;
        saved.m_bAutoDelete = false;
        EXPECT_TRUE(saved.OnOpenDocument(path)) << path.toStdString();
        return Column(saved, 0);
    }
    static void EventsUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    bool Asked(size_t before) const
    {
        return messages.shown.size() == before + 1 &&
               messages.lastText().contains(QStringLiteral("変更を保存しますか"));
    }
    // The address card shown as a modal: in front, its name field clicked.
    // Null when it is not the card or the click gave the field no keys (the
    // card is then closed, so that its loop does not outlive the test).
    static CAtenaInputDlg *CardWithTheNameKeyed(QWidget *w)
    {
        auto *card = dynamic_cast<CAtenaInputDlg *>(w);
        if (!card) {
            ADD_FAILURE() << "not the card: " << w->windowTitle().toStdString();
            return nullptr;
        }
        // The card shows before it is the window in front; the click is the
        // user's once it is.
        QApplication::setActiveWindow(card);
        QTest::mouseClick(card->m_edits[0], Qt::LeftButton);
        if (QApplication::focusWidget() != card->m_edits[0]) {
            ADD_FAILURE() << "the click did not give the card's field the keys";
            card->reject();
            return nullptr;
        }
        return card;
    }
};

// One cell after another is typed and left open; each way of saving or
// leaving finds it in the document: Ctrl+S writes it, the close box, the
// exit command, closing the layout, a file dropped to open in its place and
// SIGTERM ask about the change it made (キャンセル keeps everything), and
// はい on SIGHUP's question saves every cell and ends the program.
TEST_F(CellKept, EveryWayToSaveOrLeaveFindsTheCellBeingTyped)
{
    const QString file = tmp.filePath("docs/kept.VPF"), other = tmp.filePath("docs/other.VPF");
    {
        STEP("Ctrl+S, the first save, asks for a name and writes the cell");
        TypeInCell(0, 0, QStringLiteral("SAVEQ"));
        fileAnswers = {file};
        KeyToFocus(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(data->IsEditing());
        EXPECT_FALSE(Doc()->IsModified());
        EXPECT_EQ(SavedColumnA(file), std::vector<std::string>{"SAVEQ"});
        EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
        ASSERT_TRUE(QFile::copy(file, other));
    }
    struct Exit {
        const char *what;
        std::function<void()> take;
    } exits[] = {
        {"the main window's close box", [&] { Frame().close(); }},
        {"アプリケーションの終了", [&] { Menu(ui::ID_APP_EXIT); }},
        {"閉じる", [&] { Menu(ui::ID_FILE_CLOSE); }},
        {"a file dropped on the window",
         [&] {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(other)});
             QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
             QApplication::sendEvent(&Frame(), &enter);
             QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
             QApplication::sendEvent(&Frame(), &drop);
         }},
        {"SIGTERM", [&] { ASSERT_EQ(::raise(SIGTERM), 0); }},
    };
    std::vector<std::string> typed = {"SAVEQ"};
    for (const Exit &exit : exits) {
        STEP(exit.what);
        const QString text = QStringLiteral("CELL%1").arg(typed.size());
        TypeInCell(int(typed.size()), 0, text);
        typed.push_back(text.toStdString());
        const size_t before = messages.shown.size();
        messages.answers = {IDCANCEL};
        exit.take();
        EventsUntil([&] { return messages.shown.size() > before; });
        EXPECT_TRUE(Asked(before)) << messages.lastText().toStdString();
        EXPECT_TRUE(Frame().isVisible());
        ASSERT_NE(Doc(), nullptr);
        EXPECT_EQ(Column(*Doc(), 0), typed);
        EXPECT_FALSE(data->IsEditing());
    }
    {
        STEP("SIGHUP, answered はい: every cell saved, the program ends");
        TypeInCell(int(typed.size()), 0, QStringLiteral("LAST"));
        typed.push_back("LAST");
        const size_t before = messages.shown.size();
        messages.answers = {IDYES};
        ASSERT_EQ(::raise(SIGHUP), 0);
        EventsUntil([&] { return !Frame().isVisible(); });
        EXPECT_TRUE(Asked(before)) << messages.lastText().toStdString();
        EXPECT_FALSE(Frame().isVisible());
        EXPECT_EQ(SavedColumnA(file), typed);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// An import appended to the records, chosen from the menu while a cell is
// being typed: the cell is a record before the file's, and one undo takes
// the import back to the records as they were, the cell among them.
TEST_F(CellKept, AnImportStoresTheCellFirstAndIsOneUndoStep)
{
    TypeInCell(0, 0, QStringLiteral("first"));
    KeyToFocus(Qt::Key_Return);
    TypeInCell(1, 0, QStringLiteral("open"));
    const QString csv = tmp.filePath("docs/members.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Sato,Tokyo\r\nIto,Osaka\r\n");
    }
    WhenModal([&](QWidget *w) {
        ASSERT_NE(dynamic_cast<CImportItemDlg *>(w), nullptr) << w->windowTitle().toStdString();
        Press(w, 1377); // 現在のﾃﾞｰﾀに追加する
        Press(w, IDOK);
    });
    fileAnswers = {csv};
    Menu(kImportData);
    const std::vector<std::string> before = {"first", "open"}, after = {"first", "open", "Sato", "Ito"};
    EXPECT_EQ(Column(*Doc(), 0), after);

    QApplication::setActiveWindow(&Frame());
    data->setFocus();
    KeyToFocus(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Column(*Doc(), 0), before);
    KeyToFocus(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Column(*Doc(), 0), after);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A label chosen in the label switch dialog moves the data window to its
// record: the cell being typed goes into the record it was typed on, not
// into the one the window moves to.
TEST_F(CellKept, TheLabelSwitchStoresTheCellOnItsOwnRecord)
{
    ActivateLayout();
    sample::MakeTwelveLabels(*Doc(), 0);
    for (int i = 0; i < 3; ++i) {
        auto rec = Doc()->NewDataRecord(true);
        rec->SetCell(0, "r" + std::to_string(i));
        Doc()->Records.push_back(rec);
    }
    View()->OnPaperChanged();
    Doc()->UpdateAllViews(nullptr);
    Menu(kLabelSwitch);
    CLabelChangeDlg *labels = Frame().LabelChangeDlg();
    ASSERT_NE(labels, nullptr);

    // Back in the data window, the main window the active one again.
    QApplication::setActiveWindow(&Frame());
    data->GetParentFrame()->mdiArea()->setActiveSubWindow(data->GetParentFrame());
    QApplication::processEvents();
    TypeInCell(0, 1, QStringLiteral("X"));
    const QRect third = sheetpicture::LabelRect(*Doc(), labels->SheetRect(), 2);
    ASSERT_FALSE(third.isEmpty());
    QTest::mouseClick(labels->m_picture, Qt::LeftButton, {}, third.center());
    QApplication::processEvents();
    ASSERT_EQ(View()->CurLabel, 2);
    EXPECT_EQ(data->CurrentRow(), 2);
    EXPECT_EQ(Column(*Doc(), 1), (std::vector<std::string>{"X", "", ""}));
    EXPECT_FALSE(data->IsEditing());
}

// Ctrl+S in the address card stores the card being typed and saves, as
// Ctrl+S in the grid does, and the card stays on its record: typed further
// and saved again, the same record changes.
TEST_F(CellKept, CtrlSInTheAddressCardSavesTheCardBeingTyped)
{
    const QString file = tmp.filePath("docs/card.VPF");
    Doc()->AddressData = 1;
    Doc()->ColumnTitles[0] = codepage::fromUtf8("名前").value();
    std::vector<std::vector<std::string>> savedEachTime;
    bool stayed = true;
    WhenModal([&](QWidget *w) {
        CAtenaInputDlg *card = CardWithTheNameKeyed(w);
        if (!card)
            return;
        fileAnswers = {file};
        for (const QString &typed : {QStringLiteral("Yamada"), QStringLiteral("ko")}) {
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            savedEachTime.push_back(QFile::exists(file) && !Doc()->IsModified() ? SavedColumnA(file)
                                                                                  : std::vector<std::string>{});
            stayed = stayed && card->isVisible() && QApplication::focusWidget() == card->m_edits[0];
        }
        QTest::mouseClick(card->m_btnClose, Qt::LeftButton);
        if (card->isVisible())
            card->reject();
    });
    Menu(kCardInput);
    EXPECT_EQ(savedEachTime, (std::vector<std::vector<std::string>>{{"Yamada"}, {"Yamadako"}}));
    EXPECT_TRUE(stayed) << "the card went, or its field lost the keys";
    EXPECT_EQ(Column(*Doc(), 0), std::vector<std::string>{"Yamadako"});
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
}

// The address card, typed into, when a kill comes: the program stays and
// asks whether to discard it (いいえ, the default, keeps the card up with
// its typing, the documents not asked about); the card's 閉じる then stores
// it. はい at the next kill discards the card, and the layout is asked about.
TEST_F(CellKept, AQuitAsksAboutTheAddressCardBeingTypedAndKeepsIt)
{
    Doc()->AddressData = 1;
    Doc()->ColumnTitles[0] = codepage::fromUtf8("名前").value();
    const QString discard = QStringLiteral("入力中の内容を破棄して終了しますか?");
    bool typed = false, kept = false;
    WhenModal([&](QWidget *w) {
        CAtenaInputDlg *card = CardWithTheNameKeyed(w);
        if (!card)
            return;
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Yamada"));
        typed = true;
        messages.answers = {IDNO};
        ASSERT_EQ(::raise(SIGTERM), 0);
        EventsUntil([&] { return !messages.shown.empty(); });
        // Another request while nothing changed asks again, and again いいえ.
        messages.answers = {IDNO};
        ASSERT_EQ(::raise(SIGHUP), 0);
        EventsUntil([&] { return messages.shown.size() > 1; });
        kept = card->isVisible() && card->m_edits[0]->text() == QStringLiteral("Yamada") && Frame().isVisible() &&
               Column(*Doc(), 0).empty();
        QTest::mouseClick(card->m_btnClose, Qt::LeftButton);
        if (card->isVisible())
            card->reject();
    });
    Menu(kCardInput);
    ASSERT_TRUE(typed);
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const MessageBoxRequest &asked : messages.shown) {
        EXPECT_EQ(asked.text, discard);
        EXPECT_EQ(asked.defaultResult(), IDNO);
    }
    EXPECT_TRUE(kept);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Column(*Doc(), 0), std::vector<std::string>{"Yamada"});

    // はい: the card goes as its キャンセル closes it, and the layout is asked
    // about (キャンセル there keeps the program).
    messages.shown.clear();
    bool closed = false;
    WhenModal([&](QWidget *w) {
        auto *card = dynamic_cast<CAtenaInputDlg *>(w);
        ASSERT_NE(card, nullptr);
        QApplication::setActiveWindow(card);
        QTest::mouseClick(card->m_edits[0], Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Gone"));
        messages.answers = {IDYES, IDCANCEL};
        ASSERT_EQ(::raise(SIGTERM), 0);
        EventsUntil([&] { return !card->isVisible(); });
        closed = !card->isVisible();
    });
    Menu(kCardInput);
    EventsUntil([&] { return messages.shown.size() >= 2; });
    EXPECT_TRUE(closed);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, discard);
    EXPECT_TRUE(Asked(1)) << messages.lastText().toStdString();
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Column(*Doc(), 0), std::vector<std::string>{"Yamada"});
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A right-click on the data window stores the cell being typed, as a click
// elsewhere does, and its menu's commands go the way of the menu bar's: ｺﾋﾟｰ
// copies the stored cell.
TEST_F(CellKept, ARightClickStoresTheCellAndItsMenuGoesTheMenuBarsWay)
{
    TypeInCell(0, 0, QStringLiteral("CTX1"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    bool menuShown = false, editingWhenShown = true;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        menuShown = true;
        editingWhenShown = data->IsEditing();
        for (QAction *a : menu->actions())
            if (a->data().toUInt() == ui::ID_EDIT_COPY) {
                // The user's click on the item.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        menu->close();
    });
    poll.start();
    // On another cell: the box takes a right-click on itself.
    const IntRect cell = data->GetCellRect(2, 1);
    const QPoint at(cell.left + 5, cell.top + 5);
    // The right button's press, and the menu request the window system
    // makes of it, as the press reaches the window.
    QTest::mousePress(data, Qt::RightButton, {}, at);
    QContextMenuEvent right(QContextMenuEvent::Mouse, at, data->mapToGlobal(at));
    QApplication::sendEvent(data, &right);
    QTest::mouseRelease(data, Qt::RightButton, {}, at);
    QApplication::processEvents();
    poll.stop();
    ASSERT_TRUE(menuShown);
    EXPECT_FALSE(editingWhenShown);
    EXPECT_EQ(Column(*Doc(), 0), std::vector<std::string>{"CTX1"});
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("CTX1"));
}

// A cell holding a character code page 932 cannot hold stops a save and a
// quit with one message that says so; the cell stays open with its typing.
// Enter in the cell refuses it with the plain message.
TEST_F(CellKept, ACharacterTheCodePageCannotHoldStopsTheSaveAndTheQuitAndSaysSo)
{
    const QString stopped =
        QStringLiteral("入力された文字の中に使用できない文字が含まれています。\n"
                       "保存や終了などの操作は中止しました。使用できない文字を直してから、もう一度行ってください。");
    const QString file = tmp.filePath("docs/refused.VPF");
    TypeInCell(0, 0, QStringLiteral("AB"));
    {
        // A keyboard whose key gives the euro sign.
        QKeyEvent euro(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u20AC"));
        QApplication::sendEvent(QApplication::focusWidget(), &euro);
        ASSERT_EQ(data->EditBox()->toPlainText(), QStringLiteral("AB\u20AC"));
    }
    struct Way {
        const char *what;
        std::function<void()> take;
    } ways[] = {
        {"Ctrl+S", [&] {
             fileAnswers = {file};
             KeyToFocus(Qt::Key_S, Qt::ControlModifier);
         }},
        {"SIGTERM", [&] {
             ASSERT_EQ(::raise(SIGTERM), 0);
             EventsUntil([&] { return !messages.shown.empty(); });
         }},
        {"the main window's close box", [&] { Frame().close(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        messages.shown.clear();
        way.take();
        ASSERT_EQ(messages.shown.size(), 1u) << messages.lastText().toStdString();
        EXPECT_EQ(messages.lastText(), stopped);
        EXPECT_TRUE(Frame().isVisible());
        EXPECT_TRUE(data->IsEditing());
        EXPECT_FALSE(QFile::exists(file));
    }
    messages.shown.clear();
    data->EditBox()->setFocus();
    KeyToFocus(Qt::Key_Return);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.lastText(), QStringLiteral("入力された文字の中に使用できない文字が含まれています。"));
    EXPECT_TRUE(data->IsEditing());
}

} // namespace
