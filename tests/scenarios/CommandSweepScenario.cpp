// Every command the main window offers on its menus and tool bars, given as
// the user gives it in each state of editing a layout: nothing selected, one
// part of each kind selected, a text being typed (empty, and with text), a
// table whose rules are edited, the whole sheet, the back side and the data
// window in front; then with every other editor of the program open and
// typed into, and with the mouse held in every gesture that takes it.
// Whatever a command opens is answered once with OK and once with キャンセル.
// No command may end the program (the check build's sanitizers report any
// use of a part that went), and what was typed before a command is in the
// document after it.
//
// Then every way out of the program or of the document from each of those
// states with something typed or held: the file is read back, and holds
// what was typed (every question is answered はい).
#include "CommandSweep.h"

#include "image/ImageEffect.h"
#include "parts/LbImageParts.h"
#include "props_image/ImageAdjustRules.h"

// The fixtures of the sweeps; the input-method tests run them too.
using sweep::CommandSweep;
using sweep::ExitSweep;

namespace {

// The commands in groups by their number, each group a test program's run of
// its own, so that the sweep is spread over the machine's cores (and each
// run stays well within its time limit under the check build's sanitizers).
constexpr unsigned kCommandGroups = 4;

struct CommandsInEditingStates : CommandSweep, ::testing::WithParamInterface<unsigned> {};
struct CommandsWithEditorsOrGestures : CommandSweep, ::testing::WithParamInterface<unsigned> {};

// The ids of the commands a sweep ran, to tell it reached its commands.
std::set<unsigned> SweptIds(CommandSweep &sweep, const std::vector<CommandSweep::State> &states, unsigned group, int &runs)
{
    std::set<unsigned> ids;
    sweep.Sweep(states, runs, [&](unsigned id) {
        if (id % kCommandGroups != group)
            return false;
        if (sweep.Frame().QueryCommand(id).m_enabled)
            ids.insert(id);
        return true;
    });
    return ids;
}

TEST_P(CommandsInEditingStates, EveryEnabledCommandRuns)
{
    ASSERT_NE(kit, nullptr);
    int runs = 0;
    const std::set<unsigned> ids = SweptIds(*this, EditingStates(), GetParam(), runs);
    EXPECT_GT(ids.size(), 20u);
    EXPECT_GT(runs, 100 / int(kCommandGroups));
}

TEST_P(CommandsWithEditorsOrGestures, EveryEnabledCommandRuns)
{
    ASSERT_NE(kit, nullptr);
    int runs = 0;
    const std::set<unsigned> ids = SweptIds(*this, EditorAndGestureStates(), GetParam(), runs);
    EXPECT_GT(ids.size(), 20u);
    EXPECT_GT(runs, 100 / int(kCommandGroups));
}

#define COMMAND_GROUP(group)                                                                                        \
    INSTANTIATE_TEST_SUITE_P(Group##group, CommandsInEditingStates, ::testing::Values(group##u));                    \
    INSTANTIATE_TEST_SUITE_P(Group##group, CommandsWithEditorsOrGestures, ::testing::Values(group##u))
COMMAND_GROUP(0);
COMMAND_GROUP(1);
COMMAND_GROUP(2);
COMMAND_GROUP(3);
#undef COMMAND_GROUP

// Every number field of every dialog, sheet and page the commands open,
// found from the widgets (a spin box, or a field that tells the input
// method it takes numbers), typed into as the input method gives digits,
// then OK: what is read back when the dialog opens again is the number
// shown, or the page refused with a message, the focus on the field, and
// nothing changed.
struct NumberFieldSweep : CommandSweep {
    struct Field {
        size_t state;
        unsigned command;
        QString dialog;
        int tab;     // page of the sheet; -1 in a dialog without pages
        int index;   // among the dialog's number fields
        QString where() const
        {
            return QStringLiteral("%1 (command %2), page %3, field %4").arg(dialog).arg(command).arg(tab).arg(index);
        }
    };

    static bool IsNumberField(QWidget *w)
    {
        // A spin box that serves only as the arrows beside a field (its
        // text hidden or drawn transparent) is no field of its own.
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            const QLineEdit *text = spin->findChild<QLineEdit *>();
            return spin->focusPolicy() != Qt::NoFocus && spin->styleSheet().isEmpty() && text && !text->isHidden();
        }
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (!edit || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) || edit->isReadOnly())
            return false;
        return edit->inputMethodHints() & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly);
    }
    static QList<QWidget *> NumberFields(QWidget *dialog)
    {
        QList<QWidget *> fields;
        for (QWidget *w : dialog->findChildren<QWidget *>())
            if (IsNumberField(w))
                fields << w;
        return fields;
    }
    static QTabWidget *Tabs(QWidget *dialog) { return dialog->findChild<QTabWidget *>(); }
    static int TabOf(QWidget *dialog, QWidget *field)
    {
        if (QTabWidget *tabs = Tabs(dialog))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(field))
                    return i;
        return -1;
    }
    // The page of the field in front, as a click on its tab brings it.
    static void ShowTab(QWidget *dialog, int tab)
    {
        QTabWidget *tabs = Tabs(dialog);
        if (!tabs || tab < 0 || tabs->currentIndex() == tab)
            return;
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QApplication::processEvents();
    }
    static QString Shown(QWidget *field)
    {
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
            return spin->text().remove(spin->property("suffix").toString()).remove(spin->property("prefix").toString());
        return static_cast<QLineEdit *>(field)->text();
    }
    static bool Usable(QWidget *field) { return field->isVisible() && field->isEnabled(); }
    // What a dialog refuses to go without is filled in first, as the user
    // fills it before trying the numbers: a new barcode needs its code.
    static void FillRequired(QWidget *dialog)
    {
        static const struct {
            const char *dialog, *field, *text;
        } required[] = {{"ﾊﾞｰｺｰﾄﾞ", "id1107", "490123456789"}};
        for (const auto &r : required) {
            auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(r.field));
            if (dialog->windowTitle() != QString::fromUtf8(r.dialog) || !edit || !edit->text().isEmpty())
                continue;
            ShowTab(dialog, TabOf(dialog, edit));
            if (!Usable(edit))
                continue;
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(6, edit->height() / 2));
            QApplication::processEvents();
            TypeAsKeys(QString::fromLatin1(r.text));
        }
    }
    static QAbstractButton *OkOf(QWidget *dialog)
    {
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>(); buttons && buttons->button(QDialogButtonBox::Ok))
            return buttons->button(QDialogButtonBox::Ok);
        return dialog->findChild<QAbstractButton *>(QStringLiteral("id1"));
    }

    // The states the dialogs are opened from: nothing selected, and each
    // kind of part selected alone.
    std::vector<State> SelectionStates()
    {
        std::vector<State> states = EditingStates();
        states.erase(std::remove_if(states.begin(), states.end(),
                                    [](const State &st) {
                                        return st.name != "nothing selected" && st.name.rfind("one ", 0) != 0;
                                    }),
                     states.end());
        // The picture's pages show or enable most of their numbers only
        // with their setting on (border, key colours, an effect with a size
        // and a transparency, drop shadow, fade), as the user turns it on
        // before typing them: the picture again, with all of them on.
        for (size_t i = 0; i < kit->GetParts().size(); ++i) {
            if (!dynamic_cast<CLbImageParts *>(*std::next(kit->GetParts().begin(), long(i))))
                continue;
            states.push_back({"one picture with its adjustments on", [this, i] {
                                  auto *picture = dynamic_cast<CLbImageParts *>(
                                      *std::next(view->CurPage->GetParts().begin(), long(i)));
                                  if (!picture)
                                      return false;
                                  IMAGEEFFECT effect;
                                  IMAGESHADOW shadow;
                                  picture->GetProperty(kPropImageEffect, &effect, nullptr);
                                  picture->GetProperty(kPropImageShadow, &shadow, nullptr);
                                  effect.SetBorderOn(1);
                                  effect.SetTransparencyOn(1);
                                  imageadjust::ChooseEffect(effect, EFFECT_LENS);
                                  FADEMASKPARAM fade = effect.FadeMask();
                                  imageadjust::ApplyFadePreset(fade, 0);
                                  effect.SetFadeMask(fade);
                                  shadow.nOn = 1;
                                  picture->SetProperty(kPropImageEffect, &effect, nullptr);
                                  picture->SetProperty(kPropImageShadow, &shadow, nullptr);
                                  view->CurPage->Select(picture, 0);
                                  doc->UpdateAllViews(nullptr, 3, nullptr);
                                  return true;
                              },
                              {}});
        }
        return states;
    }

    // Opens the command's dialog from the state and runs act on it once it
    // stands (other dialogs it opens are answered as usual); false when no
    // dialog came.
    // Without reset the layout stays as the last command left it (to read
    // back what it took).
    bool WithDialog(const State &state, unsigned command, const std::function<void(QWidget *)> &act, bool reset = true)
    {
        if (reset)
            Reset();
        if (!state.enter() || !Frame().QueryCommand(command).m_enabled)
            return false;
        bool came = false;
        answerOk = true;
        onModal = [&](QWidget *w) {
            if (came)
                return false;
            came = true;
            QApplication::processEvents();
            act(w);
            return true;
        };
        Run(command);
        onModal = nullptr;
        answerOk = false;
        while (QWidget *modal = QApplication::activeModalWidget()) {
            Dismiss(modal);
            Idle();
        }
        return came;
    }

    // What the field shows when its dialog opens again.
    std::optional<QString> ReadBack(const std::vector<State> &states, const Field &f)
    {
        std::optional<QString> shown;
        WithDialog(states[f.state], f.command, [&](QWidget *dialog) {
            ShowTab(dialog, f.tab);
            const QList<QWidget *> fields = NumberFields(dialog);
            if (f.index < fields.size() && dialog->windowTitle() == f.dialog)
                shown = Shown(fields[f.index]);
            Dismiss(dialog);
        }, false);
        return shown;
    }
};

TEST_F(NumberFieldSweep, EveryNumberFieldReadsTheNumberTypedOrRefusesIt)
{
    ASSERT_NE(kit, nullptr);
    const std::vector<State> states = SelectionStates();
    // The fields, each found once: from the first state whose command opens
    // its dialog. A state other than the first offers only the commands the
    // selection enables.
    std::vector<Field> fields;
    std::set<std::tuple<QString, int, int>> seen;
    std::set<unsigned> offeredAtFirst;
    for (size_t si = 0; si < states.size(); ++si) {
        Reset();
        ASSERT_TRUE(states[si].enter()) << states[si].name;
        std::vector<unsigned> commands;
        for (unsigned id : Offered())
            if (Frame().QueryCommand(id).m_enabled && (si == 0 || !offeredAtFirst.count(id)))
                commands.push_back(id);
        if (si == 0)
            offeredAtFirst.insert(commands.begin(), commands.end());
        for (unsigned id : commands)
            WithDialog(states[si], id, [&](QWidget *dialog) {
                if (!OkOf(dialog)) {
                    Dismiss(dialog);
                    return;
                }
                const QList<QWidget *> found = NumberFields(dialog);
                for (int i = 0; i < found.size(); ++i) {
                    const int tab = TabOf(dialog, found[i]);
                    ShowTab(dialog, tab);
                    if (!Usable(found[i]) || !seen.insert({dialog->windowTitle(), tab, i}).second)
                        continue;
                    fields.push_back({si, id, dialog->windowTitle(), tab, i});
                }
                Dismiss(dialog);
            });
    }
    ASSERT_GT(fields.size(), 20u);

    const QString inputs[] = {QStringLiteral("２０"),   QStringLiteral("８０。５"), QStringLiteral("－５"),
                              QStringLiteral("ー５"),   QStringLiteral("１２ａ"),   QStringLiteral("２．３．４"),
                              QString(),                QStringLiteral("９９９９９９９")};
    QStringList report;
    for (const Field &f : fields) {
        SCOPED_TRACE(f.where().toStdString());
        for (const QString &input : inputs) {
            SCOPED_TRACE(input.isEmpty() ? std::string("(emptied)") : input.toStdString());
            QString typed, before;
            bool refused = false, told = false, focused = false, reached = false;
            WithDialog(states[f.state], f.command, [&](QWidget *dialog) {
                FillRequired(dialog);
                ShowTab(dialog, f.tab);
                const QList<QWidget *> found = NumberFields(dialog);
                if (f.index >= found.size() || !Usable(found[f.index])) {
                    Dismiss(dialog);
                    return;
                }
                QWidget *field = found[f.index];
                QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
                QApplication::processEvents();
                QWidget *focus = QApplication::focusWidget();
                if (focus != field && !field->isAncestorOf(focus) && focus != field->focusProxy()) {
                    Dismiss(dialog);
                    return;
                }
                reached = true;
                // What the field held before: a setting the previous row
                // stored stays.
                before = Shown(field);
                QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
                if (input.isEmpty())
                    QTest::keyClick(focus, Qt::Key_Delete);
                else
                    TypeAsKeys(input);
                typed = Shown(field);
                const size_t shownBefore = messages.shown.size();
                const QPointer<QWidget> still = dialog;
                OkOf(dialog)->click();
                QApplication::processEvents();
                refused = still && still->isVisible();
                told = messages.shown.size() > shownBefore;
                QWidget *now = QApplication::focusWidget();
                focused = refused && (now == field || field->isAncestorOf(now));
                // An accepted dialog is hidden, its answer given: dismissing
                // it again would turn the answer into キャンセル.
                if (refused)
                    Dismiss(still);
            });
            if (!reached)
                continue;
            const std::optional<QString> back = ReadBack(states, f);
            if (!back)
                continue;
            const std::optional<double> number = ReadNumber(typed);
            QString fault;
            if (refused) {
                if (!told)
                    fault = QStringLiteral("refused without a message");
                else if (!focused)
                    fault = QStringLiteral("refused, the focus elsewhere");
                else if (*back != before)
                    fault = QStringLiteral("refused, but changed to \"%1\"").arg(*back);
            } else if (!number) {
                // An emptied field may mean "leave it as it is" on the pages
                // shared by several parts; anything else is no number.
                if (*back != before)
                    fault = QStringLiteral("\"%1\" taken as \"%2\"").arg(typed, *back);
                else if (!typed.trimmed().isEmpty())
                    fault = QStringLiteral("\"%1\" passed without a word").arg(typed);
            } else if (ReadNumber(*back) != number && *back != before) {
                fault = QStringLiteral("%1 taken as \"%2\"").arg(*number).arg(*back);
            } else if (ReadNumber(*back) != number) {
                fault = QStringLiteral("%1 taken without a word, nothing changed").arg(*number);
            }
            if (!fault.isEmpty())
                report << QStringLiteral("%1: typed \"%2\" (shown \"%3\"): %4")
                              .arg(f.where(), input.isEmpty() ? QStringLiteral("(emptied)") : input, typed, fault);
        }
    }
    EXPECT_TRUE(report.isEmpty()) << report.size() << " faults:\n" << report.join(QLatin1Char('\n')).toStdString();
}


TEST_F(ExitSweep, EveryWayOutFromEveryEditorKeepsWhatWasTyped)
{
    ASSERT_NE(kit, nullptr);
    std::vector<State> states = EditorAndGestureStates();
    states.insert(states.begin(), EditingStates()[kit->GetParts().size() + 2]);
    ASSERT_EQ(states.front().typed, "Typed");
    int rows = 0;
    TakeEveryWayOut(states, rows);
    EXPECT_GT(rows, 100);
}

} // namespace

namespace {

// A quit while a modal dialog holds what the user typed: every dialog and
// sheet the commands of the menus and bars open, in each state of editing
// a layout and in the data window, and every part's property sheet. Each is
// typed into where it takes typing; then SIGTERM, SIGHUP, the session's
// checkpoint (refused leave to ask, and given it) and the main window's close
// each ask whether to discard it (いいえ the default: "入力中の内容を破棄して
// 終了しますか?", at the checkpoint, after which the program goes on, what
// it is for) and, answered いいえ, leave the dialog up with its typing and the
// program running.
struct QuitPastDialogs : ExitSweep {
    static constexpr unsigned kUserSheetCommand = 32864, kBusinessCardWizard = 32967;
    const QString discard = QStringLiteral("入力中の内容を破棄して終了しますか?");
    const QString discardForSession =
        QStringLiteral("デスクトップのセッションを保存します。入力中の内容を破棄してダイアログを閉じますか?");

    // The first field of the dialog that takes text, typed into; null when
    // it has none (its values are chosen, not typed).
    QLineEdit *TypeIntoFirstField(QWidget *dialog, const QString &typed)
    {
        QApplication::processEvents();
        for (QLineEdit *field : dialog->findChildren<QLineEdit *>()) {
            if (!field->isVisible() || !field->isEnabled() || field->isReadOnly() ||
                qobject_cast<QAbstractSpinBox *>(field->parentWidget()))
                continue;
            QApplication::setActiveWindow(dialog);
            QTest::mouseClick(field, Qt::LeftButton);
            if (QApplication::focusWidget() != field)
                continue;
            field->end(false);
            QTest::keyClicks(field, typed);
            return field->text().endsWith(typed) ? field : nullptr;
        }
        return nullptr;
    }

    // Every way to quit from outside or by the main window, each answered
    // いいえ: false (with failures) when one closed the dialog, lost what
    // was typed into the field (when there is one), asked nothing or ended
    // the program.
    bool EveryQuitAsksAndKeeps(QWidget *dialog, QLineEdit *field)
    {
        const QPointer<QLineEdit> typedInto = field;
        const QString text = field ? field->text() : QString();
        const QPointer<QWidget> guard = dialog;
        struct Way {
            const char *name;
            std::function<void()> take;
            bool asks;
            // Taken when the program next runs its loop.
            bool signal = false;
            QString question = {};
        };
        const Way ways[] = {
            {"SIGTERM", [] { ::raise(SIGTERM); }, true, true},
            {"SIGHUP", [] { ::raise(SIGHUP); }, true, true},
            {"a checkpoint without leave to ask", [this] { EXPECT_FALSE(app->OnEndSession(false)); }, false},
            {"a checkpoint", [this] { EXPECT_FALSE(app->OnEndSession(true)); }, true, false, discardForSession},
            {"the main window's close", [this] { Frame().close(); }, true},
        };
        bool ok = true;
        for (const Way &way : ways) {
            SCOPED_TRACE(way.name);
            const size_t before = messages.shown.size();
            answerOk = false;
            way.take();
            if (way.signal)
                EventsUntil([&] { return messages.shown.size() > before || !guard || !guard->isVisible(); });
            QApplication::processEvents();
            const bool kept = guard && guard->isVisible() && (!field || (typedInto && typedInto->text() == text)) &&
                              Frame().isVisible();
            const bool asked = messages.shown.size() == before + 1 &&
                               messages.lastText() == (way.question.isEmpty() ? discard : way.question) &&
                               messages.shown.back().defaultResult() == IDNO;
            EXPECT_TRUE(kept) << "the dialog or its typing went";
            EXPECT_EQ(asked, way.asks) << messages.lastText().toStdString();
            ok = ok && kept && asked == way.asks;
            if (!kept)
                break;
        }
        return ok;
    }

    // Whatever is still open closes as the user would close it.
    void CloseWhatIsLeft()
    {
        answerOk = false;
        onModal = nullptr;
        while (QWidget *modal = QApplication::activeModalWidget()) {
            Dismiss(modal);
            Idle();
        }
    }

    // Each dialog class is asked about once, in the first place it shows.
    std::set<std::string> swept;
    QStringList sweptNames;
    // As the answer to the first modal window that holds input: typed into
    // and quit from, unless its kind was swept already (then it gets the
    // usual answer).
    bool SweepFirstHolding(QWidget *w, bool &holding)
    {
        if (holding || !ui::HoldsInput(w))
            return false;
        holding = true;
        const std::string kind = typeid(*w).name();
        if (swept.count(kind))
            return false;
        QLineEdit *field = TypeIntoFirstField(w, QStringLiteral("QTYP"));
        swept.insert(kind);
        sweptNames << w->windowTitle();
        EveryQuitAsksAndKeeps(w, field);
        Dismiss(w);
        return true;
    }
};

TEST_F(QuitPastDialogs, EveryDialogThatEditsTheDocumentKeepsTheProgramAtAQuit)
{
    ASSERT_NE(kit, nullptr);
    std::vector<State> states = EditingStates();
    // Commands that opened nothing that holds input are not given again.
    std::set<unsigned> openNothing;
    for (const State &state : states) {
        SCOPED_TRACE(state.name);
        Reset();
        if (!state.enter())
            continue;
        std::vector<unsigned> enabled;
        for (unsigned id : Offered())
            // The label switch is a modeless window that goes with the main
            // window.
            if (id != kLabelSwitchCommand && !openNothing.count(id) && Frame().QueryCommand(id).m_enabled)
                enabled.push_back(id);
        for (unsigned id : enabled) {
            SCOPED_TRACE(::testing::Message() << "command " << id);
            Reset();
            ASSERT_TRUE(state.enter());
            if (!Frame().QueryCommand(id).m_enabled)
                continue;
            bool holding = false;
            onModal = [&](QWidget *w) { return SweepFirstHolding(w, holding); };
            answerOk = true;
            Run(id);
            CloseWhatIsLeft();
            if (!holding)
                openNothing.insert(id);
            ASSERT_TRUE(Frame().isVisible()) << "the program ended";
        }
    }
    // The data window's modal editors as the other sweeps make them (the
    // address card needs address data).
    for (const State &state : EditorAndGestureStates()) {
        if (!state.modal)
            continue;
        SCOPED_TRACE(state.name);
        Reset();
        bool asked = false;
        EXPECT_TRUE(state.modal([&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            ASSERT_TRUE(dialog && field);
            sweptNames << dialog->windowTitle();
            swept.insert(typeid(*dialog).name());
            asked = EveryQuitAsksAndKeeps(dialog, field);
        })) << "the editor did not show or take the typing";
        EXPECT_TRUE(asked);
    }
    // The property sheet of every part, opened as the user opens it.
    for (size_t i = 0; i < kit->GetParts().size(); ++i) {
        Reset();
        CLbParts *part = *std::next(view->CurPage->GetParts().begin(), long(i));
        SCOPED_TRACE(KindOf(part).toStdString());
        bool holding = false;
        onModal = [&](QWidget *w) { return SweepFirstHolding(w, holding); };
        answerOk = true;
        view->CurPage->Deselect(nullptr);
        const CPointD c = PartBox(part).CenterPoint();
        Click(c);
        Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, c);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, c);
        Idle();
        CloseWhatIsLeft();
    }
    // The user-sheet editor, opened from the user-sheet manager's 新規作成.
    {
        Reset();
        bool clicked = false, inner = false;
        onModal = [&](QWidget *w) {
            if (auto *manager = dynamic_cast<CUserSheet *>(w); manager && !clicked) {
                clicked = true;
                QTimer::singleShot(0, manager, [manager] {
                    if (auto *add = manager->findChild<QAbstractButton *>(QStringLiteral("id1290")))
                        add->click();
                });
                return true;
            }
            if (!dynamic_cast<CUserSheetEdit *>(w))
                return false;
            bool holding = false;
            inner = SweepFirstHolding(w, holding);
            return inner;
        };
        answerOk = true;
        Run(kUserSheetCommand);
        CloseWhatIsLeft();
        EXPECT_TRUE(inner) << "the user-sheet editor did not show";
    }
    // The wizard, as its command line starts it.
    {
        Reset();
        bool holding = false;
        onModal = [&](QWidget *w) { return SweepFirstHolding(w, holding); };
        answerOk = true;
        app->RunWizard(kBusinessCardWizard);
        CloseWhatIsLeft();
        EXPECT_TRUE(holding) << "the wizard did not show";
    }
    std::cout << "dialogs asked about: " << sweptNames.join(", ").toStdString() << "\n";
    // The editors the user types most into are among them.
    for (const char *title : {"ｱｰﾄﾃｷｽﾄ", "印刷ｵﾌﾟｼｮﾝ", "列ﾀｲﾄﾙの入力"})
        EXPECT_TRUE(sweptNames.contains(QString::fromUtf8(title))) << title;
    EXPECT_GT(swept.size(), 30u);
}

// The art text of the reproduction, answered はい: the sheet goes as its
// キャンセル closes it, the layout is asked about (はい saves it) and the
// program ends; for the checkpoint the program goes on.
TEST_F(QuitPastDialogs, AnsweredYesTheDialogIsDiscardedAndTheQuitGoesOn)
{
    ASSERT_NE(kit, nullptr);
    struct Way {
        const char *name;
        std::function<void()> take;
        bool ends;
    };
    const Way ways[] = {
        {"SIGTERM", [] { ::raise(SIGTERM); }, true},
        {"SIGHUP", [] { ::raise(SIGHUP); }, true},
        {"a checkpoint", [this] { EXPECT_TRUE(app->OnEndSession(true)); }, false},
        {"the main window's close", [this] { Frame().close(); }, true},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        if (!Frame().isVisible())
            Frame().show();
        Reset();
        ASSERT_TRUE(doc->DoSave(file));
        // A change to ask about: a part deleted.
        view->CurPage->Select(view->CurPage->GetParts().front(), 0);
        doc->UpdateAllViews(nullptr, 3, nullptr);
        Run(kDeleteCommand);
        ASSERT_TRUE(doc->IsModified());
        bool discarded = false;
        onModal = [&](QWidget *w) {
            if (!dynamic_cast<CArtTextSheet *>(w))
                return false;
            QLineEdit *field = TypeIntoFirstField(w, QStringLiteral("ARTX"));
            EXPECT_NE(field, nullptr);
            const QPointer<QWidget> guard = w;
            const size_t before = messages.shown.size();
            answerOk = true;
            way.take();
            EventsUntil([&] { return !guard || !guard->isVisible(); });
            discarded = !guard || !guard->isVisible();
            EXPECT_GT(messages.shown.size(), before);
            EXPECT_EQ(messages.shown[before].text, way.ends ? discard : discardForSession);
            return true;
        };
        answerOk = false;
        Run(CVeskView::kArtTextCommand);
        // The sheet comes with the command, before the text is placed: a way
        // out that ends the program may already have taken the layout's
        // window with it, when the program's loop got to its deletion.
        if (view) {
            const CPointD c = view->CurrentLabelRect().CenterPoint();
            Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, c);
            Click(c);
        }
        Idle();
        if (way.ends)
            EventsUntil([this] { return !Frame().isVisible(); });
        onModal = nullptr;
        EXPECT_TRUE(discarded);
        EXPECT_EQ(Frame().isVisible(), !way.ends);
        CVeskDoc back;
        back.m_bAutoDelete = false;
        ASSERT_TRUE(back.LoadFile(file, DOCMODE_DOCUMENT));
        for (const auto &page : back.FrontPages)
            for (CLbParts *p : page->GetParts())
                if (auto *art = dynamic_cast<CLbArtTextParts *>(p)) {
                    EXPECT_NE(art->m_param.TextBytes(), "ARTX") << "the discarded art text was placed";
                }
        // Saved at the question, without the parts deleted.
        if (way.ends) {
            EXPECT_LT(back.FrontPages.front()->GetParts().size(), kit->GetParts().size());
        }
    }
}

} // namespace
