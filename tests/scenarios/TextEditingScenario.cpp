// Typing text on the label as a user does: what ending an edit leaves on
// the screen, a vertical text started with a click, "ﾃｷｽﾄ編集" from the
// context menu; and two settings dialogs whose OK must leave the screen and
// the defaults right: 文字の設定 with nothing selected, the print options.
#include "Scenario.h"

#include "../support/SampleLayout.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "foundation/widgets/FontComboBox.h"
#include "platform/Codepage.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstring>

namespace {

constexpr unsigned kEditInPlace = 32801, kPrintOptions = 32809, kUndo = 57643;

struct TextEditing : Scenario {
    CMainFrame &Frame() { return *app->MainFrame(); }

    // Text as an input method hands it over (Japanese).
    void Commit(const QString &text)
    {
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(focus, &event);
        QApplication::processEvents();
    }
    void EditBarButton(unsigned id)
    {
        CToolButton *b = Frame().m_wndEditBar.Button(id);
        ASSERT_NE(b, nullptr);
        b->click();
        QApplication::processEvents();
    }
    CLbTextParts *FrontText()
    {
        return Parts().empty() ? nullptr : dynamic_cast<CLbTextParts *>(Parts().front());
    }
    // The picture the view shows now.
    QImage Screen()
    {
        View()->UpdateWindow();
        return View()->Mirror().Image();
    }
    QRect DeviceBox(CLbParts *part)
    {
        const CRectD b = Box(part);
        const IntPoint tl = View()->LPtoDP({int(std::floor(b.left)), int(std::floor(b.top))});
        const IntPoint br = View()->LPtoDP({int(std::ceil(b.right)), int(std::ceil(b.bottom))});
        return QRect(QPoint(tl.x, tl.y), QPoint(br.x, br.y)).normalized();
    }
    // A right click on the view at a label point; act gets the context menu
    // that opens.
    void ContextMenuAt(double x, double y, const std::function<void(QMenu *)> &act)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                shown = true;
                act(menu);
                menu->close();
            }
        });
        Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, x, y);
        const CPointD d = View()->LPtoDPExact({x, y});
        const QPoint at(int(std::round(d.x)), int(std::round(d.y)));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, View()->mapToGlobal(at));
        QApplication::sendEvent(View(), &event);
        Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, x, y);
        QApplication::processEvents();
        EXPECT_TRUE(shown) << "no context menu";
    }
    static QAction *ItemOf(QMenu *menu, unsigned id)
    {
        for (QAction *a : menu->actions())
            if (!a->menu() && a->data().toUInt() == id)
                return a;
        return nullptr;
    }
};

// Pixels inside area but outside keep that are not white: what an edit left.
int Leftovers(const QImage &image, const QRect &area, const QRect &keep)
{
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (!keep.contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255))
                ++n;
    return n;
}

} // namespace

// A frame dragged larger than its text fits the text when the edit ends:
// the dotted frame and the pane over the rest of the old frame go too.
TEST_F(TextEditing, EndingAnEditLeavesNothingOfTheOldFrame)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char *name;
        unsigned button;
        double x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"横書き文字, a frame three lines tall", kHorizontalText, -300, -300, 100, -150},
        {"縦書き文字, a frame three columns wide", kVerticalText, 200, -300, 360, 100},
    };
    for (const Case &c : cases) {
        STEP(c.name);
        EditBarButton(c.button);
        Drag(c.x0, c.y0, c.x1, c.y1);
        ASSERT_NE(View()->TextPane, nullptr);
        const QRect pane = View()->TextPane->geometry();
        Type(QStringLiteral("abc"));
        Screen();
        Click(-600, 500); // empty label space
        ASSERT_EQ(View()->TextPane, nullptr);
        CLbTextParts *text = FrontText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), "abc");
        // The text's own area with its handles and frame line.
        const QRect kept = DeviceBox(text).adjusted(-8, -8, 8, 8);
        ASSERT_FALSE(kept.contains(pane)) << "the frame did not shrink to its text";
        EXPECT_EQ(Leftovers(Screen(), pane.adjusted(-1, -1, 1, 1), kept), 0);
        Command(32796); // 選択解除
    }
}

// 縦書き文字 and one click: the text runs down the label from the click,
// one character under the other, and goes on in a new column at the
// label's edge; the frame fits the text when the edit ends.
TEST_F(TextEditing, AVerticalTextStartedWithAClickRunsDownwards)
{
    ASSERT_TRUE(Start());
    const CPointD label = Doc()->GetLabelSize(&Page());
    const CPointD corner(-label.x / 2 + 20, label.y / 2 - 20); // empty label space
    {
        STEP("a click in the upper half and six characters: one column");
        EditBarButton(kVerticalText);
        const CPointD at(0, -label.y / 4);
        Click(at.x, at.y);
        ASSERT_NE(View()->TextPane, nullptr);
        Commit(QStringLiteral("東京都新宿区"));
        CLbTextParts *text = FrontText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), codepage::fromUnicode(QStringLiteral("東京都新宿区")).value_or(""));
        const double b = text->StyleSizeInUnits(text->m_insertStyle);
        Click(corner.x, corner.y);
        ASSERT_EQ(View()->TextPane, nullptr);
        const CRectD f = text->GetTextFrame();
        EXPECT_NEAR(f.top, at.y, 5);
        EXPECT_NEAR(f.right, at.x, 5);
        EXPECT_GT(f.Height(), 5 * b) << "frame " << f.Width() << " x " << f.Height();
        EXPECT_LT(f.Width(), 2 * b) << "frame " << f.Width() << " x " << f.Height();
    }
    {
        STEP("a click 40 mm above the bottom edge and twelve characters: two columns");
        EditBarButton(kVerticalText);
        const CPointD at(-label.x / 4, label.y / 2 - 400);
        Click(at.x, at.y);
        ASSERT_NE(View()->TextPane, nullptr);
        Commit(QStringLiteral("東京都新宿区西新宿二丁目"));
        CLbTextParts *text = FrontText();
        ASSERT_NE(text, nullptr);
        const double b = text->StyleSizeInUnits(text->m_insertStyle);
        ASSERT_GT(12 * b, 400);
        Click(corner.x, corner.y);
        ASSERT_EQ(View()->TextPane, nullptr);
        const CRectD f = text->GetTextFrame();
        EXPECT_NEAR(f.top, at.y, 5);
        EXPECT_LE(f.bottom, label.y / 2 + 1);
        EXPECT_GT(f.Width(), 1.5 * b) << "frame " << f.Width() << " x " << f.Height();
        EXPECT_LT(f.Width(), 3 * b) << "frame " << f.Width() << " x " << f.Height();
    }
}

// "ﾃｷｽﾄ編集" of the context menu starts typing into the one selected text,
// as a double click does; typing is one undo step.
TEST_F(TextEditing, TextEditingFromTheContextMenu)
{
    ASSERT_TRUE(Start());
    EditBarButton(kHorizontalText);
    Drag(-300, -200, 100, -120);
    Type(QStringLiteral("abc"));
    Click(-600, 500);
    CLbTextParts *text = FrontText();
    ASSERT_NE(text, nullptr);
    const CRectD box = Box(text);
    const double x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    Click(x, y);
    ASSERT_EQ(Selection().size(), 1u);
    {
        STEP("a locked text offers it disabled");
        text->SetLocked(1);
        ContextMenuAt(x, y, [](QMenu *menu) {
            QAction *item = ItemOf(menu, kEditInPlace);
            ASSERT_NE(item, nullptr);
            EXPECT_FALSE(item->isEnabled());
        });
        text->SetLocked(0);
        EXPECT_EQ(View()->TextPane, nullptr);
    }
    {
        STEP("an unlocked one: chosen, the text is typed into");
        ContextMenuAt(x, y, [](QMenu *menu) {
            QAction *item = ItemOf(menu, kEditInPlace);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->text(), QStringLiteral("ﾃｷｽﾄ編集"));
            EXPECT_TRUE(item->isEnabled());
            item->trigger();
        });
        ASSERT_NE(View()->TextPane, nullptr);
        // The menu gone, the main window is active again.
        QApplication::setActiveWindow(&Frame());
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), View()->TextPane);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        Type(QStringLiteral("X"));
        Click(-600, 500);
        EXPECT_EQ(text->GetText(), "abcX");
    }
    {
        STEP("undo takes the typing back");
        ASSERT_TRUE(Command(kUndo));
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_EQ(FrontText()->GetText(), "abc");
    }
}

// A larger size chosen on the font bar while typing: the characters typed
// next show whole, also where a face's ascent takes them past the top of
// their line and of the pane, as the label shows them once typed.
TEST_F(TextEditing, CharactersOfALargerSizeShowWholeWhileTyped)
{
    ASSERT_TRUE(Start());
    EditBarButton(kHorizontalText);
    Click(-300, -150);
    ASSERT_NE(View()->TextPane, nullptr);
    Commit(QStringLiteral("あ"));
    {
        STEP("150 typed into the font bar's size box");
        QComboBox *box = Frame().m_wndFontBar.m_size;
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == box || box->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, QStringLiteral("150"));
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
    }
    Commit(QStringLiteral("国東"));
    ASSERT_NE(View()->TextPane, nullptr);
    const QRect pane = View()->TextPane->geometry();
    // Dark pixels in the band above the pane, as the window shows them.
    auto above = [&] {
        View()->UpdateWindow();
        const QImage shot = View()->grab().toImage();
        int n = 0;
        for (int y = std::max(0, pane.top() - 40); y < pane.top() - 1; ++y)
            for (int x = pane.left(); x <= pane.right() && x < shot.width(); ++x)
                n += qGray(shot.pixel(x, y)) < 128;
        return n;
    };
    const int typing = above();
    Click(-600, 500); // empty label space: the typing ends
    ASSERT_EQ(View()->TextPane, nullptr);
    Command(32796); // 選択解除: no handles in the band
    const int typed = above();
    ASSERT_GT(typed, 20) << "the face reaches past the line here: nothing to compare";
    EXPECT_GT(typing, typed / 2);
    EXPECT_LT(typing, typed * 2);
}

// 文字の設定 with nothing selected edits the defaults for new text: OK
// without a change changes none of them.
TEST_F(TextEditing, AnUnchangedTextSettingsOKKeepsTheDefaults)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Selection().empty());
    const DocDefaultAttributes before = Doc()->DefaultAttributes;
    ASSERT_FALSE(before.textStyle.EngFace().empty());
    bool answered = false;
    WhenModal([&](QWidget *w) {
        auto *sheet = dynamic_cast<ui::PropertySheet *>(w);
        ASSERT_NE(sheet, nullptr);
        answered = true;
        sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QAction *item = MenuItem(Frame(), kTextSettings);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    const DocDefaultAttributes &after = Doc()->DefaultAttributes;
    EXPECT_EQ(after.textStyle.EngFace(), before.textStyle.EngFace());
    EXPECT_EQ(after.textStyle.JpnFace(), before.textStyle.JpnFace());
    EXPECT_EQ(std::memcmp(&after.textStyle, &before.textStyle, sizeof before.textStyle), 0);
    // The format bar still shows the Latin face following the Japanese one.
    Frame().RefreshFormatBars();
    EXPECT_EQ(Frame().m_wndFontBar.m_faceLatin->currentIndex(), 0);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// The size box of 文字の設定 is wide enough for a size with a decimal:
// 10.5 shows whole, not as its last digits.
TEST_F(TextEditing, TheTextSettingsSizeBoxShowsTenAndAHalfWhole)
{
    ASSERT_TRUE(Start());
    Doc()->DefaultAttributes.textStyle.SetSize(105);
    QString shown;
    int room = 0, needed = 0;
    WhenModal([&](QWidget *w) {
        auto *size = ui::FindControl<QComboBox>(w, 1153);
        ASSERT_TRUE(size && size->lineEdit());
        QLineEdit *edit = size->lineEdit();
        shown = edit->text();
        room = edit->contentsRect().width();
        needed = edit->fontMetrics().horizontalAdvance(shown);
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
    QAction *item = MenuItem(Frame(), kTextSettings);
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    EXPECT_EQ(shown, QStringLiteral("10.5"));
    EXPECT_GE(room, needed + 2) << "too narrow for " << shown.toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// 連続ﾅﾝﾊﾞﾘﾝｸﾞを行う in the print options: the sheet view shows the new
// numbers as soon as OK is pressed.
TEST_F(TextEditing, PrintOptionsOKRepaintsTheNumbers)
{
    ASSERT_TRUE(Start());
    sample::MakeTwelveLabels(*Doc(), 0);
    View()->OnPaperChanged();
    for (auto &page : Doc()->FrontPages)
        page->AddPart(sample::Numbering(200));
    Doc()->ContinuousNumbering = 0;
    ASSERT_TRUE(Command(kSheetView));
    // A label of the left column as the screen shows it.
    auto labelPicture = [this](int row) {
        const QImage screen = Screen();
        const double top = -1485 + 215 + row * 423, left = -1050 + 186;
        const IntPoint a = View()->LPtoDP({int(left), int(top)});
        const IntPoint b = View()->LPtoDP({int(left + 864), int(top + 423)});
        return screen.copy(QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)));
    };
    const QImage before = labelPicture(1);
    bool answered = false;
    WhenModal([&](QWidget *w) {
        auto *sheet = dynamic_cast<ui::PropertySheet *>(w);
        ASSERT_NE(sheet, nullptr);
        auto *tabs = sheet->findChild<QTabWidget *>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->findChild<QCheckBox *>(QStringLiteral("id1085")))
                tabs->setCurrentIndex(i);
        auto *numbering = ui::FindControl<QCheckBox>(sheet, 1085);
        ASSERT_NE(numbering, nullptr);
        EXPECT_EQ(numbering->text(), QStringLiteral("連続ﾅﾝﾊﾞﾘﾝｸﾞを行う(&N)"));
        numbering->click();
        answered = true;
        sheet->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QAction *item = MenuItem(Frame(), kPrintOptions);
    ASSERT_NE(item, nullptr);
    item->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(answered);
    ASSERT_EQ(Doc()->ContinuousNumbering, 1);
    const QImage shown = labelPicture(1);
    ASSERT_TRUE(Command(32932)); // 再表示
    const QImage redrawn = labelPicture(1);
    EXPECT_NE(redrawn, before) << "the second label's number did not change";
    EXPECT_EQ(shown, redrawn) << "the second label still shows its old number";
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// Enter over a selection in a full text replaces the selection, as a typed
// character does: what the selection frees is counted first.
TEST_F(TextEditing, EnterOverASelectionInAFullText)
{
    ASSERT_TRUE(Start());
    struct Case {
        const char *name;
        std::string text;
        int key;          // extends the selection
        std::string after;
    };
    const Case cases[] = {
        {"511 lines, three line feeds selected", std::string(510, '\n'), Qt::Key_Down, std::string(508, '\n')},
        {"8191 bytes, two characters selected", std::string(8191, 'a'), Qt::Key_Right, "\n" + std::string(8189, 'a')},
    };
    for (const Case &c : cases) {
        STEP(c.name);
        auto *text = new CLbTextParts;
        Doc()->DefaultAttributes.StartNewText(*text);
        text->SetTextFrame({-600, -600, 600, 600});
        text->ReplaceText(c.text);
        Page().AddPart(text);
        DoubleClick(-590, -590);
        ASSERT_NE(View()->TextPane, nullptr);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(focus, View()->TextPane);
        for (int i = 0; i < (c.key == Qt::Key_Down ? 3 : 2); ++i)
            QTest::keyClick(focus, Qt::Key(c.key), Qt::ShiftModifier);
        messages.shown.clear();
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(messages.lastText(), QString());
        Click(700, 700);
        EXPECT_EQ(text->GetText(), c.after);
        Page().RemovePart(text, true);
    }
}

// Characters code page 932 cannot hold, typed, handed over by the input
// method or pasted: the user is told, and what can be held is kept.
TEST_F(TextEditing, CharactersThatCannotBeHeldAreToldAndLeftOut)
{
    ASSERT_TRUE(Start());
    EditBarButton(kHorizontalText);
    Drag(-300, -200, 300, -100);
    ASSERT_NE(View()->TextPane, nullptr);
    const QString refused = QStringLiteral("入力された文字の中に使用できない文字が含まれています。");
    struct Step {
        const char *name;
        std::function<void()> input;
        QString expected; // the whole text after the step
        bool told;
    };
    const Step steps[] = {
        {"typed letters", [this] { Type(QStringLiteral("ab")); }, QStringLiteral("ab"), false},
        {"a typed é",
         [] {
             // The key of a keyboard that has é on it.
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
             QApplication::sendEvent(QApplication::focusWidget(), &key);
         },
         QStringLiteral("ab"), true},
        {"an input method's 𠮷野", [this] { Commit(QStringLiteral("𠮷野")); }, QStringLiteral("ab野"), true},
        {"a paste of c😀d",
         [this] {
             QGuiApplication::clipboard()->setText(QStringLiteral("c😀d"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
         },
         QStringLiteral("ab野cd"), true},
    };
    for (const Step &s : steps) {
        STEP(s.name);
        messages.shown.clear();
        s.input();
        QApplication::processEvents();
        EXPECT_EQ(messages.lastText(), s.told ? refused : QString());
        EXPECT_EQ(codepage::toUnicode(FrontText()->GetText()), s.expected);
    }
}
