// A reading still being composed when the keys or the window leave its
// editor from the keyboard or the window frame: romaji typed through the real
// input method (IBus with Anthy) into the layout's text pane, a data-window
// cell, the address card's name and the generic card's first field, then the
// menu dropped down by Alt and its letter (and on to a dialog or back), a
// card's close box, Alt+F4, the window menu's Close or a button's Alt
// mnemonic. Every way puts the reading into the text, the cell or the card's
// record, as the mouse, the shortcuts and the other windows already do.
#include "ImeFixture.h"

#include "data/AtenaInputDlg.h"
#include "data/FormInputDlg.h"
#include "textparts/LbTextParts.h"
#include "view/VeskTextView.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <vector>

namespace {

using imetyping::Cp932;
using imetyping::EnsureHiragana;

constexpr unsigned kHorizontalTextTool = 33043, kCardInputCommand = 32974;

enum class Editor { TextPane, Cell, AddressCard, FormCard };

const char *NameOf(Editor e)
{
    switch (e) {
    case Editor::TextPane:
        return "TextPane";
    case Editor::Cell:
        return "Cell";
    case Editor::AddressCard:
        return "AddressCard";
    case Editor::FormCard:
        return "FormCard";
    }
    return "?";
}

struct LeavingAReading;

// A way out of the editor from the keyboard or the window frame, taken
// while the reading shows; it ends with its editor's window in front again,
// or with the card closed.
struct Way {
    const char *name;
    std::function<void(LeavingAReading &, QWidget &window)> go;
};

struct Case {
    Editor editor;
    const Way *way;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << NameOf(c.editor) << " by " << c.way->name;
}

std::string CaseName(const ::testing::TestParamInfo<Case> &info)
{
    return std::string(NameOf(info.param.editor)) + "_" + info.param.way->name;
}

struct LeavingAReading : ImeFixture, ::testing::WithParamInterface<Case> {
    CDataView *data = nullptr;

    void SetUp() override
    {
        ImeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program's file dialog stands on the display over the main
        // window and takes the keys until it is left; the name it asks for
        // is not given.
        app->fileDialogHook = [this](bool open, const QString &, QString &) {
            QFileDialog shown(&Frame(), open ? QStringLiteral("開く") : QStringLiteral("名前を付けて保存"));
            shown.setOption(QFileDialog::DontUseNativeDialog);
            shown.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
            shown.exec();
            return false;
        };
    }

    static WId KeyedWindow()
    {
        QString focus;
        return RunXDoTool(Env(), {"getwindowfocus"}, &focus) ? WId(focus.trimmed().toULongLong()) : 0;
    }
    // The window has the display's keys and, within it, the focus is where
    // it should be.
    static bool Keyed(const QWidget &window, const std::function<bool()> &focusIsRight)
    {
        return WaitFor([&] { return window.isActiveWindow() && focusIsRight() && KeyedWindow() == window.winId(); });
    }

    // Romaji typed in hiragana into the editor that has the keys; true
    // once reading() shows what they make while typed() is still empty.
    // Anthy shows a reading only when its loop is idle: the first key's is
    // waited for before the others are typed.
    static bool Compose(const QString &romaji, const QString &expected, const std::function<QString()> &reading,
                        const std::function<QString()> &typed)
    {
        return EnsureHiragana() && TypeRomaji(Env(), romaji.left(1)) && WaitFor([&] { return !reading().isEmpty(); }) &&
               TypeRomaji(Env(), romaji.mid(1)) &&
               WaitFor([&] { return reading() == expected || !typed().isEmpty(); }) && reading() == expected &&
               typed().isEmpty();
    }

    // ---- the text pane
    CVeskTextView *Pane() const { return view ? view->TextPane : nullptr; }
    QString PaneReading() const { return Pane() ? Pane()->Preedit() : QString(); }
    // Every text of the layout's parts, one after another.
    QString Texts() const
    {
        QString all;
        for (CLbParts *p : view->CurPage->GetParts())
            if (auto *t = dynamic_cast<CLbTextParts *>(p))
                all += QString::fromStdString(codepage::toUtf8(t->GetText()));
        return all;
    }
    // A text frame drawn with the real mouse on the label; its pane has
    // the keys.
    void DrawTextFrame()
    {
        Frame().ExecuteCommand(kHorizontalTextTool);
        Idle();
        const CRectD label = view->CurrentLabelRect();
        const CPointD a = view->LPtoDPExact({label.left + 100, label.bottom - 75});
        const CPointD b = view->LPtoDPExact({label.right - 100, label.bottom - 15});
        const QPoint from = view->mapToGlobal(QPoint(int(a.x), int(a.y)));
        const QPoint to = view->mapToGlobal(QPoint(int(b.x), int(b.y)));
        ASSERT_TRUE(RunXDoTool(Env(), {"mousemove", "--sync", QString::number(from.x()), QString::number(from.y()),
                                       "mousedown", "1", "mousemove", "--sync", QString::number(to.x() + 5),
                                       QString::number(to.y()), "mousemove", "--sync", QString::number(to.x()),
                                       QString::number(to.y()), "mouseup", "1"}));
        ASSERT_TRUE(Keyed(Frame(), [this] { return Pane() && QApplication::focusWidget() == Pane(); }))
            << "the text frame's pane never had the keys";
    }

    // ---- the data window
    QString CellReading() const
    {
        const QPlainTextEdit *box = data ? data->EditBox() : nullptr;
        return box ? box->textCursor().block().layout()->preeditAreaText() : QString();
    }
    QString BoxText() const { return data && data->EditBox() ? data->EditBox()->toPlainText() : QString(); }
    void ClickCell(int row)
    {
        const IntRect r = data->GetCellRect(row, 0);
        ASSERT_TRUE(ClickAt(data, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
        ASSERT_TRUE(Keyed(Frame(), [&] {
            return QApplication::focusWidget() == data && data->CurrentRow() == row && data->CurrentColumn() == 0;
        })) << "the click did not give the cell the keys";
    }
    // What row holds, its box's text while it is being edited.
    QString Cell(int row)
    {
        if (data->IsEditing() && data->CurrentRow() == row)
            return BoxText();
        const auto &records = Doc()->Records;
        return size_t(row) < records.size()
                   ? QString::fromStdString(codepage::toUtf8(std::string(records[size_t(row)]->Cell(0))))
                   : QString();
    }

    // Each round a reading in the pane or a cell, the way out, and what
    // the reading became. Three rounds, since a way may lose it only now
    // and then.
    void RoundsInTheMainWindow()
    {
        const Case param = GetParam();
        const QString kawa = QStringLiteral("かわ");
        if (param.editor == Editor::Cell) {
            data = DataWindow();
            ASSERT_NE(data, nullptr);
        }
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round + 1));
            QString before;
            if (param.editor == Editor::TextPane) {
                if (!Pane())
                    DrawTextFrame();
                if (HasFatalFailure())
                    return;
                ASSERT_TRUE(Keyed(Frame(), [this] { return Pane() && QApplication::focusWidget() == Pane(); }));
                before = Texts();
                ASSERT_TRUE(Compose(QStringLiteral("kawa"), kawa, [this] { return PaneReading(); },
                                    [&] { return Texts() == before ? QString() : Texts(); }))
                    << "the pane shows \"" << PaneReading().toStdString() << "\", the text is \""
                    << Texts().toStdString() << "\"";
            } else {
                ClickCell(round);
                if (HasFatalFailure())
                    return;
                ASSERT_TRUE(Compose(QStringLiteral("kawa"), kawa, [this] { return CellReading(); },
                                    [this] { return BoxText(); }))
                    << "the cell shows \"" << CellReading().toStdString() << "\", its box holds \""
                    << BoxText().toStdString() << "\"";
            }
            param.way->go(*this, Frame());
            if (HasFatalFailure())
                return;
            ASSERT_TRUE(WaitFor([this] { return Frame().isActiveWindow() && !QApplication::activeModalWidget(); }))
                << "the main window did not come back";
            if (param.editor == Editor::TextPane) {
                EXPECT_TRUE(WaitFor([&] { return Texts() == before + kawa; }, 15000))
                    << "the text is \"" << Texts().toStdString() << "\", the pane shows \""
                    << PaneReading().toStdString() << "\"";
                EXPECT_EQ(PaneReading().toStdString(), "");
            } else {
                EXPECT_TRUE(WaitFor([&] { return Cell(round) == kawa; }, 15000))
                    << "the cell holds \"" << Cell(round).toStdString() << "\", shows \""
                    << CellReading().toStdString() << "\"";
                EXPECT_EQ(CellReading().toStdString(), "");
            }
            // What the way left composing would go on into the next round.
            if (!PaneReading().isEmpty() || !CellReading().isEmpty()) {
                PressKeys(Env(), {"Escape"});
                WaitFor([this] { return PaneReading().isEmpty() && CellReading().isEmpty(); }, 15000);
            }
        }
    }

    // ---- the cards
    // The card opened by its menu item on address data (名前 in column A)
    // or generic data; its first field clicked, a name typed and converted
    // and, with the conversion still being composed, the way out taken.
    // What column A of the first record then holds, and what the
    // conversion was.
    void OnACard(QString &converted)
    {
        const Case param = GetParam();
        data = DataWindow();
        ASSERT_NE(data, nullptr);
        const bool address = param.editor == Editor::AddressCard;
        Doc()->AddressData = address ? 1 : 0;
        if (address)
            Doc()->ColumnTitles[0] = Cp932("名前");
        Doc()->UpdateAllViews(nullptr);
        Idle();
        bool done = false;
        auto *poll = new QTimer(qApp);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(poll, &QTimer::timeout, poll, [&, poll, waited, address] {
            QWidget *card = QApplication::activeModalWidget();
            const bool shown = card && card->isActiveWindow() &&
                               (address ? dynamic_cast<CAtenaInputDlg *>(card) != nullptr
                                        : dynamic_cast<CFormInputDlg *>(card) != nullptr);
            if (!shown && waited->elapsed() < 60000)
                return;
            poll->stop();
            poll->deleteLater();
            done = true;
            if (!shown) {
                ADD_FAILURE() << "the card did not come";
                return;
            }
            QPointer<QWidget> alive(card);
            auto *field = card->findChild<QLineEdit *>(address ? QStringLiteral("id1284") : QStringLiteral("id1638"));
            if (!field) {
                ADD_FAILURE() << "no first field";
                return;
            }
            EXPECT_TRUE(ClickAt(field));
            if (!Keyed(*card, [&] { return QApplication::focusWidget() == field; })) {
                ADD_FAILURE() << "the click gave the field no keys";
                return;
            }
            ReadingsSeen seen;
            seen.field = field;
            qApp->installEventFilter(&seen);
            const QString youko = QStringLiteral("ようこ");
            const bool composed = Compose(
                QStringLiteral("youko"), youko,
                [&] { return seen.readings.isEmpty() ? QString() : seen.readings.last(); },
                [&] { return field->text(); });
            if (composed && PressKeys(Env(), {"space"}))
                WaitFor([&] { return !seen.readings.isEmpty() && seen.readings.last() != youko; });
            qApp->removeEventFilter(&seen);
            converted = seen.readings.isEmpty() ? QString() : seen.readings.last();
            if (!composed || converted == youko) {
                ADD_FAILURE() << "no conversion shown: " << seen.readings.join(',').toStdString();
                return;
            }
            if (!field->text().isEmpty()) {
                ADD_FAILURE() << "the field took \"" << field->text().toStdString() << "\" before the way out";
                return;
            }
            param.way->go(*this, *card);
            EXPECT_TRUE(WaitFor([&] { return !alive || !alive->isVisible(); })) << "the card stayed";
        });
        poll->start(20);
        Menu(kCardInputCommand);
        ASSERT_TRUE(WaitFor([&] { return done && !QApplication::activeModalWidget(); })) << "the card stayed";
    }
    QString FirstCell()
    {
        const auto &records = Doc()->Records;
        return records.empty() ? QStringLiteral("(no record)")
                               : QString::fromStdString(codepage::toUtf8(std::string(records[0]->Cell(0))));
    }
};

// ---- the ways out

// Escape pressed in the first modal window that comes and has the keys:
// the dialog a menu item opened is left as the user leaves it. True in the
// result once pressed.
std::shared_ptr<bool> EscapeTheDialogToCome()
{
    auto left = std::make_shared<bool>(false);
    auto *poll = new QTimer(qApp);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, left, waited] {
        QWidget *dialog = QApplication::activeModalWidget();
        const bool keyed = dialog && dialog->isActiveWindow() && LeavingAReading::KeyedWindow() == dialog->winId();
        if (!keyed && waited->elapsed() < 60000)
            return;
        poll->stop();
        poll->deleteLater();
        if (keyed)
            *left = PressKeys(LeavingAReading::Env(), {"Escape"});
    });
    poll->start(50);
    return left;
}

// The main window's menu dropped down by Alt and its letter, shown on the
// display.
void DropMenu(const char *keys)
{
    ASSERT_TRUE(PressKeys(LeavingAReading::Env(), {keys}));
    ASSERT_TRUE(WaitFor([] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu && menu->windowHandle() && menu->windowHandle()->isExposed();
    })) << keys << " dropped no menu down";
}

// An item of a menu dropped down by Alt and its letter, chosen by its
// letter; the dialog it opens is left with Escape.
Way MenuItemByKeys(const char *name, const char *menu, const char *item)
{
    return {name, [menu, item](LeavingAReading &, QWidget &) {
                DropMenu(menu);
                if (::testing::Test::HasFatalFailure())
                    return;
                const auto left = EscapeTheDialogToCome();
                ASSERT_TRUE(PressKeys(LeavingAReading::Env(), {item}));
                ASSERT_TRUE(WaitFor([&] { return *left && !QApplication::activeModalWidget(); }))
                    << "the item's dialog never came, or stayed";
            }};
}

const Way kFileMenuAndBack{"FileMenuThenEscape", [](LeavingAReading &, QWidget &) {
                               DropMenu("alt+f");
                               if (::testing::Test::HasFatalFailure())
                                   return;
                               // One Escape closes the menu and leaves the
                               // menu bar waiting for keys, a second gives
                               // them back.
                               ASSERT_TRUE(PressKeys(LeavingAReading::Env(), {"Escape"}));
                               ASSERT_TRUE(WaitFor([] { return !QApplication::activePopupWidget(); }));
                               if (qobject_cast<QMenuBar *>(QApplication::focusWidget())) {
                                   ASSERT_TRUE(PressKeys(LeavingAReading::Env(), {"Escape"}));
                                   ASSERT_TRUE(WaitFor(
                                       [] { return !qobject_cast<QMenuBar *>(QApplication::focusWidget()); }));
                               }
                           }};
const Way kSaveAs = MenuItemByKeys("SaveAs", "alt+f", "a");
const Way kPreview = MenuItemByKeys("PrintPreview", "alt+f", "v");
const Way kPaper = MenuItemByKeys("PaperSetup", "alt+f", "u");
const Way kAbout = MenuItemByKeys("About", "alt+h", "a");

// The close box at the right end of the title bar the window manager draws,
// clicked with the real mouse.
const Way kCloseBox{"TheCloseBox", [](LeavingAReading &, QWidget &window) {
                        const QRect outer = window.frameGeometry();
                        const int bar = window.geometry().top() - outer.top();
                        ASSERT_GT(bar, 4) << "no title bar";
                        ASSERT_TRUE(RunXDoTool(LeavingAReading::Env(),
                                               {"mousemove", "--sync", QString::number(outer.right() - bar / 2),
                                                QString::number(outer.top() + bar / 2), "click", "1"}));
                    }};
// The window manager's close key.
const Way kAltF4{"AltF4", [](LeavingAReading &, QWidget &) {
                     ASSERT_TRUE(PressKeys(LeavingAReading::Env(), {"alt+F4"}));
                 }};
// The window manager's window menu by Alt+Space, and its Close by its
// letter once the menu has the keyboard.
const Way kWindowMenu{"TheWindowMenusClose", [](LeavingAReading &, QWidget &) {
                          auto shown = [] {
                              QString out;
                              RunXDoTool(LeavingAReading::Env(),
                                         {"search", "--onlyvisible", "--maxdepth", "1", "--name", ""}, &out);
                              return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                          };
                          const QStringList before = shown();
                          ASSERT_TRUE(PressKeys(LeavingAReading::Env(), {"alt+space"}));
                          // The menu is a window of the window manager's own.
                          ASSERT_TRUE(WaitFor([&] {
                              for (const QString &w : shown())
                                  if (!before.contains(w))
                                      return true;
                              return false;
                          })) << "no window menu";
                          ASSERT_TRUE(PressKeys(LeavingAReading::Env(), {"c"}));
                      }};
// A button of the card by its Alt mnemonic: 閉じる(&C) of the generic card.
// (The address card's one mnemonic is a digit, 新規(&0), which Anthy takes
// for itself while a conversion shows.)
const Way kMnemonic{"AButtonsMnemonic", [](LeavingAReading &, QWidget &) {
                        ASSERT_TRUE(PressKeys(LeavingAReading::Env(), {"alt+c"}));
                    }};

std::vector<Case> MainWindowCases()
{
    std::vector<Case> cases;
    for (Editor e : {Editor::TextPane, Editor::Cell})
        for (const Way *w : {&kFileMenuAndBack, &kSaveAs, &kAbout, &kPreview, &kPaper})
            // The data window's file menu has no preview or paper setup.
            if (e == Editor::TextPane || (w != &kPreview && w != &kPaper))
                cases.push_back({e, w});
    return cases;
}

std::vector<Case> CardCases()
{
    std::vector<Case> cases;
    for (Editor e : {Editor::AddressCard, Editor::FormCard})
        for (const Way *w : {&kCloseBox, &kAltF4, &kWindowMenu, &kMnemonic})
            if (e == Editor::FormCard || w != &kMnemonic)
                cases.push_back({e, w});
    return cases;
}

struct ByTheMenuBar : LeavingAReading {};
struct ByTheCardsFrame : LeavingAReading {};

} // namespace

// The keys go to the menu bar and on to a dialog or back: the reading is
// in the text or the cell before they go, every time.
TEST_P(ByTheMenuBar, TheReadingIsTypedFirst)
{
    RoundsInTheMainWindow();
}

// The card closes by its window's frame or goes on by a button's key: the
// conversion being composed is in the record.
TEST_P(ByTheCardsFrame, TheConversionIsStored)
{
    QString converted;
    OnACard(converted);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(FirstCell().toStdString(), converted.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Reading, ByTheMenuBar, ::testing::ValuesIn(MainWindowCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Reading, ByTheCardsFrame, ::testing::ValuesIn(CardCases()), CaseName);
