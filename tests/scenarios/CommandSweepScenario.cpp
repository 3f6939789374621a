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
#include "NumberTyping.h"

#include "image/ImageEffect.h"
#include "codeparts/LbFrameParts.h"
#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "props_image/ImageAdjustRules.h"
#include "props_parts/HyouControls.h"
#include "support/PrivateCupsd.h"
#include "support/StoppedClock.h"
#include "sheets/UserSheetFile.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QColorDialog>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cxxabi.h>
#include <cstdlib>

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
// nothing changed. A field greyed until a setting is on is reached as the
// user reaches it: its check box or radio button clicked, its choice made;
// a dialog opened by a button of another is opened by that button. A field
// found that no way reaches fails the sweep.
struct NumberFieldSweep : CommandSweep {
    // What the user does in a dialog before typing: a page's tab clicked, a
    // check box turned on, a radio button chosen among those of its group, a
    // choice made in a box, the first row of a list picked, a button pressed
    // (a maker's sheets listed), a button clicked that opens a dialog of its
    // own (the steps after it are taken there), or a number typed into
    // another field first (two columns before the gap between them).
    struct Step {
        enum Kind { Tab, Check, Radio, Choose, Pick, Press, Open, Type } kind;
        int index;     // the tab; the button, box or field among the dialog's own
        int value = 0; // the choice; a radio button's group (its first button); the number typed
    };
    struct Field {
        size_t state;
        unsigned command;
        QString dialog; // the titles from the command's dialog inward
        std::vector<Step> steps;
        int index; // among the innermost dialog's number fields
        QString name; // its page and place
        QString where() const
        {
            return QStringLiteral("%1 (command %2), field %3 %4").arg(dialog).arg(command).arg(index).arg(name);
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
    // Where a widget sits in its dialog: the kinds and names of the boxes
    // it lies in, and its place. Qt's list of children changes its order as
    // pages are shown; this does not.
    static QString PlaceOf(QWidget *w)
    {
        QStringList chain;
        for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget())
            chain.prepend(QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#') + p->objectName());
        const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
        return chain.join(QLatin1Char('/')) + QStringLiteral("@%1,%2").arg(at.y(), 6, 10, QLatin1Char('0')).arg(at.x(), 6, 10, QLatin1Char('0'));
    }
    // The widgets of the dialog itself, not of a dialog it holds open, in
    // the order of their places.
    template <class W> static QList<W *> Own(QWidget *dialog)
    {
        std::vector<std::pair<QString, W *>> own;
        for (W *w : dialog->findChildren<W *>())
            if (w->window() == dialog)
                own.emplace_back(PlaceOf(w), w);
        std::stable_sort(own.begin(), own.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<W *> out;
        for (const auto &[place, w] : own)
            out << w;
        return out;
    }
    static QList<QWidget *> NumberFields(QWidget *dialog)
    {
        QList<QWidget *> fields;
        for (QWidget *w : Own<QWidget>(dialog))
            if (IsNumberField(w))
                fields << w;
        return fields;
    }
    static QTabWidget *Tabs(QWidget *dialog)
    {
        const QList<QTabWidget *> tabs = Own<QTabWidget>(dialog);
        return tabs.isEmpty() ? nullptr : tabs.front();
    }
    static int TabOf(QWidget *dialog, QWidget *w)
    {
        if (QTabWidget *tabs = Tabs(dialog))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(w))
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
    // fills it before trying the numbers: a new barcode needs its code, a
    // new customer barcode its postal code, a new art text its text.
    static void FillRequired(QWidget *dialog)
    {
        static const struct {
            const char *dialog, *field, *text;
        } required[] = {{"ﾊﾞｰｺｰﾄﾞ", "id1107", "490123456789"},
                        {"ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ", "id1118", "100"},
                        {"ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ", "id1119", "0001"},
                        {"ｱｰﾄﾃｷｽﾄ", "id1125", "Art"}};
        for (const auto &r : required) {
            auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(r.field));
            if (dialog->windowTitle() != QString::fromUtf8(r.dialog) || !edit || !edit->text().isEmpty())
                continue;
            const int shown = Tabs(dialog) ? Tabs(dialog)->currentIndex() : -1;
            ShowTab(dialog, TabOf(dialog, edit));
            if (Usable(edit)) {
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(6, edit->height() / 2));
                QApplication::processEvents();
                TypeAsKeys(QString::fromLatin1(r.text));
            }
            ShowTab(dialog, shown);
        }
    }
    static QAbstractButton *OkOf(QWidget *dialog)
    {
        for (auto *buttons : Own<QDialogButtonBox>(dialog))
            if (buttons->button(QDialogButtonBox::Ok))
                return buttons->button(QDialogButtonBox::Ok);
        for (auto *b : Own<QAbstractButton>(dialog))
            if (b->objectName() == QLatin1String("id1"))
                return b;
        return nullptr;
    }
    // A push button that may open a dialog of its own: not one that ends
    // the dialog, asks for help or starts the printer.
    static bool MayOpen(QAbstractButton *b)
    {
        if (b->isCheckable() || !b->isVisible() || !b->isEnabled() || b->text().isEmpty())
            return false;
        if (qobject_cast<QDialogButtonBox *>(b->parentWidget()))
            return false;
        static const QStringList ends = {QStringLiteral("id1"), QStringLiteral("id2"), QStringLiteral("id9"),
                                         QStringLiteral("id57670"), QStringLiteral("id12321")};
        if (ends.contains(b->objectName()))
            return false;
        static const QRegularExpression endsByText(
            QStringLiteral("OK|ｷｬﾝｾﾙ|キャンセル|閉じる|適用|ﾍﾙﾌﾟ|ヘルプ|印刷|ﾌﾟﾚﾋﾞｭｰ|プレビュー|削除|完了|次へ|戻る|終了"));
        return !endsByText.match(b->text()).hasMatch();
    }

    // The first of the buttons that only one of is on at a time with the
    // button b (its radio group), or -1 for a button on its own.
    static int GroupOf(const QList<QAbstractButton *> &buttons, int b)
    {
        const QAbstractButton *button = buttons[b];
        const QButtonGroup *group = button->group();
        for (int i = 0; i < buttons.size(); ++i) {
            const QAbstractButton *other = buttons[i];
            if (group ? group->exclusive() && other->group() == group
                      : button->autoExclusive() && other->autoExclusive() && !other->group() &&
                            other->parentWidget() == button->parentWidget())
                return i;
        }
        return -1;
    }

    // A step taken as the user takes it.
    void Take(QWidget *dialog, const Step &step)
    {
        switch (step.kind) {
        case Step::Tab:
            ShowTab(dialog, step.index);
            break;
        case Step::Check:
        case Step::Radio: {
            const QList<QAbstractButton *> buttons = Own<QAbstractButton>(dialog);
            if (step.index >= buttons.size())
                return;
            QAbstractButton *b = buttons[step.index];
            // A three-state box goes round to checked.
            for (int i = 0; i < 3 && b->isVisible() && b->isEnabled() && !b->isChecked(); ++i)
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            break;
        }
        case Step::Choose: {
            const QList<QComboBox *> boxes = Own<QComboBox>(dialog);
            if (step.index >= boxes.size())
                return;
            QComboBox *box = boxes[step.index];
            if (!box->isVisible() || !box->isEnabled() || box->currentIndex() == step.value)
                return;
            // By the keys, as the closed box takes them.
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Home);
            for (int i = 0; i < step.value && box->currentIndex() < step.value; ++i)
                QTest::keyClick(box, Qt::Key_Down);
            break;
        }
        case Step::Pick: {
            const QList<QAbstractItemView *> lists = Own<QAbstractItemView>(dialog);
            if (step.index >= lists.size() || !Usable(lists[step.index]))
                return;
            QAbstractItemView *list = lists[step.index];
            const QModelIndex line =
                list->model() ? list->model()->index(step.value, 0, list->rootIndex()) : QModelIndex();
            if (line.isValid()) {
                list->scrollTo(line);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(line).center());
            }
            // A line may clear what the dialog needs (another barcode kind,
            // its code): filled in again, as the user does.
            QApplication::processEvents();
            FillRequired(dialog);
            break;
        }
        case Step::Type: {
            const QList<QWidget *> fields = NumberFields(dialog);
            if (step.index >= fields.size() || !Usable(fields[step.index]))
                return;
            QWidget *field = fields[step.index];
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
            QApplication::processEvents();
            if (QWidget *focus = QApplication::focusWidget(); focus && (focus == field || field->isAncestorOf(focus))) {
                QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(focus, QString::number(step.value));
            }
            break;
        }
        case Step::Press: {
            const QList<QAbstractButton *> buttons = Own<QAbstractButton>(dialog);
            if (step.index < buttons.size() && Usable(buttons[step.index]))
                QTest::mouseClick(buttons[step.index], Qt::LeftButton, {}, buttons[step.index]->rect().center());
            break;
        }
        case Step::Open:
            break;
        }
        QApplication::processEvents();
    }

    // The dialog a button opens, handed to its taker while it stands.
    std::function<void(QWidget *)> pendingSub;
    // Whether the dialogs on the way to a field are left by their OK (the
    // innermost took the typing) or by キャンセル.
    bool acceptOnTheWay = false;
    // Takes the steps in the dialog and runs then on the dialog the last
    // one leaves in front (false when a button opened nothing).
    bool Reach(QWidget *dialog, const std::vector<Step> &steps, size_t from, const std::function<void(QWidget *)> &then)
    {
        for (size_t i = from; i < steps.size(); ++i) {
            if (steps[i].kind != Step::Open) {
                Take(dialog, steps[i]);
                continue;
            }
            const QList<QAbstractButton *> buttons = Own<QAbstractButton>(dialog);
            if (steps[i].index >= buttons.size() || !buttons[steps[i].index]->isEnabled())
                return false;
            bool opened = false;
            pendingSub = [&, i](QWidget *sub) {
                opened = true;
                QApplication::processEvents();
                // A dialog on the way gives what was typed in the one it
                // opened to its caller by its own OK.
                if (Reach(sub, steps, i + 1, then) && acceptOnTheWay && sub->isVisible())
                    if (QAbstractButton *ok = OkOf(sub)) {
                        // What that OK opens in turn (the sheet chosen to
                        // start a user sheet from, in its editor) is left
                        // by キャンセル.
                        pendingSub = [](QWidget *next) { Dismiss(next); };
                        ok->click();
                    }
                QApplication::processEvents();
                if (sub->isVisible())
                    Dismiss(sub);
            };
            QAbstractButton *button = buttons[steps[i].index];
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            pendingSub = nullptr;
            QApplication::processEvents();
            return opened;
        }
        then(dialog);
        return true;
    }

    QString UserList() const { return QDir(app->m_folders.appData).filePath(QStringLiteral("USER.VLI")); }
    // The user's list of one sheet of free paper size (its width and height
    // typed) holding the grid.
    bool WriteUserGrid(const char *name, double width, double height, const FORMDATA_FIXED &grid)
    {
        auto sheet = std::make_unique<FORMDATA>();
        sheet->groupName = sheet->companyName = sheetnames::kUserSheetGroup;
        sheet->productName = name;
        sheet->unit = 0;
        sheet->paperKind = 0;
        sheet->width = width;
        sheet->height = height;
        sheet->layoutKind = 1;
        sheet->front.fixed.push_back(grid);
        sheet->BuildBackSide();
        SheetPtrList sheets;
        sheets.push_back(std::move(sheet));
        return WriteUserSheetFile(UserList().toStdString(), sheets);
    }

    // The states the dialogs are opened from: nothing selected, each kind
    // of part selected alone, and the data window in front.
    std::vector<State> SelectionStates()
    {
        std::vector<State> states = EditingStates();
        states.erase(std::remove_if(states.begin(), states.end(),
                                    [](const State &st) {
                                        return st.name != "nothing selected" && st.name.rfind("one ", 0) != 0;
                                    }),
                     states.end());
        // The states are entered again to read back what a dialog took,
        // without the layout reset: each leaves what is there as it is.
        // A table in rule editing opens its cells' dialog; with one of its
        // inner rules clicked, that rule's dialog (the table made two rows
        // and columns, as its sheet makes it).
        auto ruleEditing = [this](bool twoByTwo) -> CLbHyouParts * {
            auto *table = dynamic_cast<CLbHyouParts *>(Table());
            if (!table)
                return nullptr;
            if (twoByTwo && table->VRules().size() < 3)
                table->ApplyHeader(hyou::DefaultRecord());
            view->CurPage->Select(table, 0);
            doc->UpdateAllViews(nullptr, 3, nullptr);
            if (!table->IsInInnerEdit(&view->Host) && !Run(kTableRulesCommand))
                return nullptr;
            return table->IsInInnerEdit(&view->Host) ? table : nullptr;
        };
        states.push_back({"a table in rule editing", [=] { return ruleEditing(false) != nullptr; }, {}});
        states.push_back({"a table in rule editing, an inner rule clicked", [=, this] {
                              CLbHyouParts *table = ruleEditing(true);
                              if (!table || table->VRules().size() < 3)
                                  return false;
                              const HYOURULE &rule = table->VRules()[1];
                              Click({(rule.w1.x + rule.w2.x) / 2, (rule.w1.y + rule.w2.y) / 2});
                              Idle();
                              return table->SelectedRule() != nullptr;
                          },
                          {}});
        // The data window with a record, its row's height and its cells
        // there to be set.
        states.push_back({"the data window in front, with a record", [this] {
                              auto record = std::make_shared<MERGERECORD>();
                              record->SetCell(0, "Rec");
                              doc->Records.push_back(record);
                              doc->UpdateAllViews(nullptr);
                              return DataWindow() != nullptr;
                          },
                          {}});
        // Tiled printing is offered on one standard sheet only.
        states.push_back({"a layout on one standard sheet", [this] {
                              doc->Sheet.groupName = sheetnames::kTeikeiGroup;
                              doc->Sheet.layoutKind = 0;
                              return true;
                          },
                          {}});
        // A merge frame bound to an address's postal code shows the boxes
        // the code is printed in, and a page to lay them out.
        states.push_back({"one merge frame of a postal code selected", [this] {
                              CLbFrameParts *frame = nullptr;
                              for (CLbParts *p : view->CurPage->GetParts())
                                  if (auto *f = dynamic_cast<CLbFrameParts *>(p); f && !frame)
                                      frame = f;
                              if (!frame || frame->m_nColumn < 0 || frame->m_nColumn >= merge::kColumns)
                                  return false;
                              doc->AddressData = 1;
                              doc->ColumnTitles[size_t(frame->m_nColumn)] = sweep::Cp932("郵便番号");
                              if (doc->Records.empty()) {
                                  auto record = std::make_shared<MERGERECORD>();
                                  record->SetCell(size_t(frame->m_nColumn), "1000001");
                                  doc->Records.push_back(record);
                              }
                              view->CurPage->Select(frame, 0);
                              doc->UpdateAllViews(nullptr);
                              // The label as the user sees it, the frame
                              // showing the record's code.
                              view->repaint();
                              Idle();
                              return frame->m_nDataMode == 1;
                          },
                          {}});
        // A sheet of the user's own in the user's list: the user-sheet
        // editor opened on it by 修正 takes the numbers typed (a sheet made
        // anew is refused without its name) and shows them when it opens
        // again. The list is written once; what the editor saved stays.
        states.push_back({"a user sheet in the user's list", [this] {
                              if (QFileInfo::exists(UserList()))
                                  return true;
                              FORMDATA_FIXED grid;
                              grid.labelWidth = 90;
                              grid.labelHeight = 130;
                              grid.columns = {10, 105};
                              grid.rows = {10, 145};
                              return WriteUserGrid("Mine", 210, 297, grid);
                          },
                          {}});
        // A picture as the label's background: its adjustments crop and
        // turn it.
        states.push_back({"a picture as the label's background", [this] {
                              if (view->CurPage->GetBackground())
                                  return true;
                              auto *background = new CLbBackGround;
                              if (!background->LoadImageFile(tmp.filePath("picture.png"))) {
                                  delete background;
                                  return false;
                              }
                              view->CurPage->SetBackground(background);
                              doc->UpdateAllViews(nullptr);
                              Idle();
                              return true;
                          },
                          {}});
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
        // A cutting plotter among the printers: the crop marks' settings
        // are offered. Its queue is one of the test's own scheduler, named
        // in the program's list of plotters; every other state has no
        // plotter, as the program found none when it started.
        static const std::string kPlotter = "a cutting plotter among the printers";
        for (State &state : states)
            if (state.enter)
                state.enter = [this, enter = state.enter] {
                    if (plotterQueue) {
                        printing::UseServer(QString());
                        app->m_bPlotterInstalled = 0;
                    }
                    return enter();
                };
        states.push_back({kPlotter, [this] {
                              if (!plotterQueue) {
                                  plotterQueue = std::make_unique<PrivateCupsd>();
                                  if (!plotterQueue->Start(QStringLiteral("vesk_plotter"),
                                                           QStringLiteral(VESK_FIXTURES "/print/pdffile.ppd")))
                                      return false;
                              }
                              QFile list(QDir(app->m_strExecFolder).filePath(QStringLiteral("plotter.dat")));
                              if (!list.open(QIODevice::WriteOnly) || list.write("Vesk Test File\n") <= 0)
                                  return false;
                              list.close();
                              printing::UseServer(plotterQueue->Socket());
                              app->m_bPlotterInstalled = app->findPlotters && app->findPlotters(app->m_strExecFolder);
                              return app->m_bPlotterInstalled != 0;
                          },
                          {}});
        return states;
    }
    std::unique_ptr<PrivateCupsd> plotterQueue;
    void TearDown() override
    {
        CommandSweep::TearDown();
        if (plotterQueue)
            printing::UseServer(QString());
        plotterQueue.reset();
    }

    // Opens the command's dialog from the state and runs act on it once it
    // stands (other dialogs it opens are answered as usual, a dialog a
    // step's button opens goes to pendingSub); false when no dialog came.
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
        // The dialogs worked in are worked in from their own loop, not
        // from the timer that found them: a timer does not fire again
        // while it runs, and the dialogs their buttons open would stand
        // unanswered.
        auto handled = std::make_shared<std::set<QWidget *>>();
        onModal = [&](QWidget *w) {
            if (handled->count(w))
                return true;
            std::function<void(QWidget *)> job;
            if (!came) {
                came = true;
                job = act;
            } else if (pendingSub) {
                job = std::move(pendingSub);
                pendingSub = nullptr;
            } else {
                return false;
            }
            handled->insert(w);
            ++held;
            QTimer::singleShot(0, &Frame(), [this, job, handled, w, guard = QPointer<QWidget>(w)] {
                QApplication::processEvents();
                if (guard)
                    job(guard);
                // A dialog opened later may take the same place.
                handled->erase(w);
                --held;
            });
            return true;
        };
        Run(command);
        onModal = nullptr;
        pendingSub = nullptr;
        answerOk = false;
        while (QWidget *modal = QApplication::activeModalWidget()) {
            Dismiss(modal);
            Idle();
        }
        return came;
    }

    // ---- Finding the fields ----

    std::vector<Field> fields;
    std::set<std::pair<QString, int>> seen;
    // Every number field found, by its page or dialog, reached or not.
    std::map<QString, QString> found;
    std::set<QString> reachedFields;
    // A field by the class of its page (or of its dialog) and its place
    // in it.
    static QString FieldOf(QWidget *dialog, QWidget *field)
    {
        QWidget *page = dialog;
        if (QTabWidget *tabs = Tabs(dialog))
            if (const int t = TabOf(dialog, field); t >= 0)
                page = tabs->widget(t);
        QStringList chain;
        for (QWidget *p = field; p && p != page; p = p->parentWidget())
            chain.prepend(QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#') + p->objectName());
        return QString::fromStdString(ClassOf(page)) + QLatin1Char('/') + chain.join(QLatin1Char('/'));
    }

    // The classes of the widgets that hold a field reached: its page, its
    // dialog and the boxes between.
    std::set<std::string> reachedClasses;
    static std::string ClassOf(const QObject *o)
    {
        int status = 0;
        char *name = abi::__cxa_demangle(typeid(*o).name(), nullptr, nullptr, &status);
        const std::string out = name ? name : typeid(*o).name();
        std::free(name);
        return out;
    }

    // Records the dialog's fields usable now under the steps taken.
    void Note(QWidget *dialog, const QString &path, size_t si, unsigned id, const std::vector<Step> &steps)
    {
        const QList<QWidget *> all = NumberFields(dialog);
        for (int i = 0; i < all.size(); ++i) {
            // A page shared by several sheets greys what the parts of one
            // do not have (a rectangle's sheet, a polygon's corners): the
            // field is the page's, reached in any sheet.
            const QString field = FieldOf(dialog, all[i]);
            found.emplace(field, path);
            if (!Usable(all[i]))
                continue;
            reachedFields.insert(field);
            if (!seen.insert({path, i}).second)
                continue;
            fields.push_back({si, id, path, steps, i, field});
            for (QObject *o = all[i]; o; o = o->parent())
                reachedClasses.insert(ClassOf(o));
        }
    }

    // The source files that make number fields, each with the classes it
    // builds; a file none of whose classes holds a field reached is a
    // dialog or page the sweep never typed into.
    static std::map<QString, std::set<std::string>> FilesWithNumberFields()
    {
        static const QRegularExpression makes(QStringLiteral(
            R"(SetNumberHints\(|NumberEdit\(|new (Number)?(Double)?SpinBox\(|new Q(Double)?SpinBox\()"));
        static const QRegularExpression builds(QStringLiteral(R"(^(\w+)::\1\()"),
                                               QRegularExpression::MultilineOption);
        // The makers themselves.
        static const QStringList makers = {QStringLiteral("foundation/widgets/NumberSpinBox.cpp"),
                                           QStringLiteral("foundation/widgets/SpinEdit.cpp"),
                                           QStringLiteral("props_figure/FigurePageTools.cpp")};
        const QString root = QStringLiteral(VESK_SOURCE_DIR "/src/");
        std::map<QString, std::set<std::string>> files;
        QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = path.mid(root.size());
            QFile file(path);
            if (makers.contains(name) || !file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            if (!makes.match(text).hasMatch())
                continue;
            std::set<std::string> &classes = files[name];
            for (auto m = builds.globalMatch(text); m.hasNext();)
                classes.insert(m.next().captured(1).toStdString());
        }
        // A file that builds no class of its own makes its fields for the
        // classes of the files that include its header (the table's line
        // groups, in its sheet and in its rule and cell dialogs): each of
        // those must hold one reached.
        for (auto &[name, classes] : files) {
            if (!classes.empty())
                continue;
            helpers.insert(name);
            const QString include =
                QStringLiteral("#include \"%1\"").arg(QString(name).replace(QStringLiteral(".cpp"), QStringLiteral(".h")));
            QDirIterator users(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
            while (users.hasNext()) {
                const QString header = users.next();
                QFile file(header), source(QString(header).replace(QStringLiteral(".h"), QStringLiteral(".cpp")));
                if (header.endsWith(QString(name).replace(QStringLiteral(".cpp"), QStringLiteral(".h"))) ||
                    !file.open(QIODevice::ReadOnly) || !QString::fromUtf8(file.readAll()).contains(include) ||
                    !source.open(QIODevice::ReadOnly))
                    continue;
                const QString text = QString::fromUtf8(source.readAll());
                for (auto m = builds.globalMatch(text); m.hasNext();)
                    classes.insert(m.next().captured(1).toStdString());
            }
        }
        return files;
    }
    static inline std::set<QString> helpers;
    // The fields of a dialog and of those its buttons open, each page in
    // turn: first as the dialog opens, then with each setting of the page
    // turned on and each choice of its boxes made, and then through each
    // of its buttons that opens a dialog (two deep).
    void Explore(QWidget *dialog, const QString &path, size_t si, unsigned id, std::vector<Step> steps, int depth)
    {
        // Qt's own colour dialog reads its numbers itself.
        if (!OkOf(dialog) || qobject_cast<QColorDialog *>(dialog))
            return;
        FillRequired(dialog);
        QTabWidget *tabs = Tabs(dialog);
        const int pages = tabs ? tabs->count() : 1;
        for (int t = 0; t < pages; ++t) {
            std::vector<Step> here = steps;
            if (tabs) {
                here.push_back({Step::Tab, t});
                Take(dialog, here.back());
                if (tabs->currentIndex() != t)
                    continue;
            }
            auto onPage = [&](QWidget *w) { return !tabs || TabOf(dialog, w) == t; };
            Note(dialog, path, si, id, here);
            // The buttons that open a dialog as the page opens, and for
            // each that only a setting shows or enables, that setting.
            std::set<int> openable;
            std::map<int, Step> shownBy;
            // The radio buttons and choices the page opened with: a button
            // there as it opened that a later one hid (a background's picture
            // adjustments, hidden by a gradient) comes back with them.
            std::vector<Step> opening;
            {
                const QList<QAbstractButton *> buttons = Own<QAbstractButton>(dialog);
                for (int b = 0; b < buttons.size(); ++b) {
                    if (MayOpen(buttons[b]))
                        openable.insert(b);
                    if (const int group = GroupOf(buttons, b);
                        group >= 0 && buttons[b]->isChecked() && Usable(buttons[b]) && onPage(buttons[b]))
                        opening.push_back({Step::Radio, b, group});
                }
                const QList<QComboBox *> boxes = Own<QComboBox>(dialog);
                for (int c = 0; c < boxes.size(); ++c)
                    if (!boxes[c]->isEditable() && Usable(boxes[c]) && onPage(boxes[c]))
                        opening.push_back({Step::Choose, c, boxes[c]->currentIndex()});
            }
            auto note = [&] {
                Note(dialog, path, si, id, here);
                if (here.empty() || (here.back().kind != Step::Check && here.back().kind != Step::Radio &&
                                     here.back().kind != Step::Choose))
                    return;
                const QList<QAbstractButton *> buttons = Own<QAbstractButton>(dialog);
                for (int b = 0; b < buttons.size(); ++b)
                    if (!openable.count(b) && MayOpen(buttons[b]) && onPage(buttons[b]))
                        shownBy.emplace(b, here.back());
            };
            // A field of the page that nothing tried so far made usable.
            auto greyed = [&] {
                for (QWidget *f : NumberFields(dialog))
                    if (onPage(f) && !reachedFields.count(FieldOf(dialog, f)))
                        return true;
                return false;
            };
            // Settings in turn, as long as one turns on another; a list
            // without a row picked gets its first.
            std::set<std::pair<int, int>> tried;
            auto turnOn = [&] {
                for (int pass = 0; pass < 3; ++pass) {
                    bool more = false;
                    const QList<QAbstractButton *> buttons = Own<QAbstractButton>(dialog);
                    for (int b = 0; b < buttons.size(); ++b) {
                        QAbstractButton *button = buttons[b];
                        if (!button->isCheckable() || button->isChecked() || !Usable(button) || !onPage(button) ||
                            !tried.insert({0, b}).second)
                            continue;
                        const int group = GroupOf(buttons, b);
                        here.push_back({group < 0 ? Step::Check : Step::Radio, b, group});
                        Take(dialog, here.back());
                        note();
                        more = true;
                    }
                    const QList<QComboBox *> boxes = Own<QComboBox>(dialog);
                    for (int c = 0; c < boxes.size(); ++c) {
                        QComboBox *box = boxes[c];
                        // A box of names (the fonts) enables nothing.
                        if (box->isEditable() || box->count() > 12 || !Usable(box) || !onPage(box) ||
                            !tried.insert({1, c}).second)
                            continue;
                        for (int v = 0; v < box->count(); ++v) {
                            here.push_back({Step::Choose, c, v});
                            Take(dialog, here.back());
                            note();
                        }
                        more = true;
                    }
                    const QList<QAbstractItemView *> lists = Own<QAbstractItemView>(dialog);
                    for (int l = 0; l < lists.size(); ++l) {
                        QAbstractItemView *list = lists[l];
                        if (!Usable(list) || !onPage(list) || !list->selectionModel() ||
                            list->selectionModel()->hasSelection() || !list->model() || list->model()->rowCount() == 0)
                            continue;
                        here.push_back({Step::Pick, l});
                        Take(dialog, here.back());
                        note();
                        more = true;
                    }
                    if (!more)
                        break;
                }
            };
            turnOn();
            // A field still greyed after each setting alone: each setting
            // again with each other setting after it (a size mode and a
            // width, the size mode taken again where a setting between undid
            // it; a paper size from a list too long for the settings above);
            // then, still greyed, with a number typed into each other field
            // between (a fixed grid and two columns). A number typed where
            // no field needs it would stand in the way of the page's OK.
            auto together = [&] {
                std::vector<Step> settings;
                const QList<QAbstractButton *> checks = Own<QAbstractButton>(dialog);
                for (int b = 0; b < checks.size(); ++b)
                    if (checks[b]->isCheckable() && onPage(checks[b])) {
                        const int group = GroupOf(checks, b);
                        settings.push_back({group < 0 ? Step::Check : Step::Radio, b, group});
                    }
                const QList<QComboBox *> boxes = Own<QComboBox>(dialog);
                for (int c = 0; c < boxes.size(); ++c)
                    if (!boxes[c]->isEditable() && boxes[c]->count() <= 16 && onPage(boxes[c]))
                        for (int v = 0; v < boxes[c]->count(); ++v)
                            settings.push_back({Step::Choose, c, v});
                // Whether taking the setting would change anything now.
                auto changes = [&](const Step &s) {
                    if (s.kind != Step::Choose) {
                        QAbstractButton *b = Own<QAbstractButton>(dialog).value(s.index);
                        return b && Usable(b) && !b->isChecked();
                    }
                    QComboBox *box = Own<QComboBox>(dialog).value(s.index);
                    return box && Usable(box) && box->currentIndex() != s.value;
                };
                auto take = [&](const Step &s) {
                    here.push_back(s);
                    Take(dialog, s);
                    note();
                };
                for (const bool typing : {false, true}) {
                    for (const Step &first : settings) {
                        if (!greyed())
                            return;
                        if (!changes(first))
                            continue;
                        take(first);
                        const QList<QWidget *> fields = NumberFields(dialog);
                        for (int f = 0; typing && f < fields.size() && greyed(); ++f)
                            if (Usable(fields[f]) && onPage(fields[f]))
                                take({Step::Type, f, 2});
                        for (const Step &second : settings) {
                            if (!greyed())
                                return;
                            if (second.kind == first.kind && second.index == first.index)
                                continue;
                            // The first again where another setting undid it.
                            if (!changes(second) && changes(first))
                                take(first);
                            if (changes(second))
                                take(second);
                        }
                    }
                }
            };
            if (greyed())
                together();
            // Still greyed or hidden: each line of a short list in turn (a
            // barcode's kind shows its ratio).
            if (greyed()) {
                const QList<QAbstractItemView *> lists = Own<QAbstractItemView>(dialog);
                for (int l = 0; l < lists.size() && greyed(); ++l) {
                    QAbstractItemView *list = lists[l];
                    if (!Usable(list) || !onPage(list) || !list->model())
                        continue;
                    const int lines = list->model()->rowCount(list->rootIndex());
                    for (int r = 0; lines <= 16 && r < lines && greyed(); ++r) {
                        here.push_back({Step::Pick, l, r});
                        Take(dialog, here.back());
                        note();
                    }
                }
            }
            // Two deep, and a further step where a field is greyed still
            // (a guide line added before its numbers).
            if (depth >= 2 && !greyed())
                continue;
            // A press may rebuild the dialog's widgets.
            QList<QPointer<QAbstractButton>> buttons;
            for (QAbstractButton *b : Own<QAbstractButton>(dialog))
                buttons << b;
            for (int b = 0; b < buttons.size(); ++b) {
                // A button a setting showed and a later one hid again (a
                // disc sheet's diameters): that setting once more.
                if (buttons[b] && !MayOpen(buttons[b]) && onPage(buttons[b]) && shownBy.count(b)) {
                    here.push_back(shownBy.at(b));
                    Take(dialog, here.back());
                }
                if (buttons[b] && !MayOpen(buttons[b]) && onPage(buttons[b]) && openable.count(b))
                    for (const Step &setting : opening) {
                        here.push_back(setting);
                        Take(dialog, setting);
                    }
                if (!buttons[b] || !MayOpen(buttons[b]) || !onPage(buttons[b]))
                    continue;
                std::vector<Step> through = here;
                through.push_back({Step::Open, b});
                bool opened = false;
                pendingSub = [&](QWidget *sub) {
                    opened = true;
                    if (depth < 2)
                        Explore(sub, path + QStringLiteral(" › ") + sub->windowTitle(), si, id, through, depth + 1);
                    Dismiss(sub);
                };
                QTest::mouseClick(buttons[b], Qt::LeftButton, {}, buttons[b]->rect().center());
                pendingSub = nullptr;
                QApplication::processEvents();
                if (!dialog->isVisible())
                    return;
                // A button that opened nothing changed the dialog, maybe
                // to show or enable more (a maker's sheets, a disc's
                // diameters button): a step of the way.
                if (!opened) {
                    here.push_back({Step::Press, b});
                    note();
                    turnOn();
                }
            }
        }
    }

    void FindFields()
    {
        const std::vector<State> states = SelectionStates();
        // The fields, each found once: from the first state whose command
        // opens its dialog. A state other than the first offers only the
        // commands the selection enables.
        // A state that opens more of a dialog the first opens too.
        static constexpr unsigned kPrintOptionsCommand = 32809, kUserSheetsCommand = 32864;
        const std::map<std::string, std::set<unsigned>> again = {
            {"a layout on one standard sheet", {kPrintOptionsCommand}},
            {"a user sheet in the user's list", {kUserSheetsCommand}},
            {"a picture as the label's background", {CVeskView::kBackgroundCommand}}};
        std::set<unsigned> offeredAtFirst;
        for (size_t si = 0; si < states.size(); ++si) {
            Reset();
            ASSERT_TRUE(states[si].enter()) << states[si].name;
            const auto more = again.find(states[si].name);
            std::vector<unsigned> commands;
            for (unsigned id : Offered())
                if (Frame().QueryCommand(id).m_enabled &&
                    (si == 0 || !offeredAtFirst.count(id) || (more != again.end() && more->second.count(id))))
                    commands.push_back(id);
            if (si == 0)
                offeredAtFirst.insert(commands.begin(), commands.end());
            for (unsigned id : commands)
                WithDialog(states[si], id, [&](QWidget *dialog) {
                    Explore(dialog, dialog->windowTitle(), si, id, {}, 0);
                    Dismiss(dialog);
                });
        }
    }

    // Finding the fields takes over a quarter of each part of the sweep,
    // and every part finds the same ones: under CTest one test finds them
    // and writes them to the file VESK_NUMBER_FIELDS names, for the parts
    // after it to read. A part run by itself finds them itself, and so does
    // a part that finds the file older than the test program (written by an
    // earlier build, its writer left out of this run).
    static QString FieldsFile() { return qEnvironmentVariable("VESK_NUMBER_FIELDS"); }
    bool SaveFields(const QString &path) const
    {
        QJsonArray list;
        for (const Field &f : fields) {
            QJsonArray steps;
            for (const Step &step : f.steps)
                steps.append(QJsonArray{int(step.kind), step.index, step.value});
            list.append(QJsonObject{{QStringLiteral("state"), qint64(f.state)},
                                    {QStringLiteral("command"), qint64(f.command)},
                                    {QStringLiteral("dialog"), f.dialog},
                                    {QStringLiteral("steps"), steps},
                                    {QStringLiteral("index"), f.index},
                                    {QStringLiteral("name"), f.name}});
        }
        QJsonObject where;
        for (const auto &[field, path] : found)
            where.insert(field, path);
        QJsonArray reached, classes;
        for (const QString &field : reachedFields)
            reached.append(field);
        for (const std::string &name : reachedClasses)
            classes.append(QString::fromStdString(name));
        const QJsonObject all{{QStringLiteral("fields"), list},
                              {QStringLiteral("found"), where},
                              {QStringLiteral("reached"), reached},
                              {QStringLiteral("classes"), classes}};
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write(QJsonDocument(all).toJson(QJsonDocument::Compact)) > 0 && file.flush() && file.commit();
    }
    bool LoadFields(const QString &path)
    {
        QFile file(path);
        if (QFileInfo(path).lastModified() < QFileInfo(QCoreApplication::applicationFilePath()).lastModified() ||
            !file.open(QIODevice::ReadOnly))
            return false;
        const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        if (all.isEmpty())
            return false;
        for (const QJsonValue &value : all.value(QStringLiteral("fields")).toArray()) {
            const QJsonObject f = value.toObject();
            std::vector<Step> steps;
            for (const QJsonValue &step : f.value(QStringLiteral("steps")).toArray()) {
                const QJsonArray s = step.toArray();
                steps.push_back({Step::Kind(s.at(0).toInt()), s.at(1).toInt(), s.at(2).toInt()});
            }
            fields.push_back({size_t(f.value(QStringLiteral("state")).toInteger()),
                              unsigned(f.value(QStringLiteral("command")).toInteger()),
                              f.value(QStringLiteral("dialog")).toString(), std::move(steps),
                              f.value(QStringLiteral("index")).toInt(), f.value(QStringLiteral("name")).toString()});
        }
        const QJsonObject where = all.value(QStringLiteral("found")).toObject();
        for (auto it = where.begin(); it != where.end(); ++it)
            found.emplace(it.key(), it.value().toString());
        for (const QJsonValue &field : all.value(QStringLiteral("reached")).toArray())
            reachedFields.insert(field.toString());
        for (const QJsonValue &name : all.value(QStringLiteral("classes")).toArray())
            reachedClasses.insert(name.toString().toStdString());
        return !fields.empty();
    }
    void FindOrReadFields()
    {
        const QString file = FieldsFile();
        if (file.isEmpty() || !LoadFields(file))
            FindFields();
    }

    // The steps with only the last choice made in each box, list and group
    // of radio buttons of a dialog: the way back to a field a user takes to
    // look at it. Going through the other choices again would set what they
    // set (a list of widths writes its own into the field, a picture's fit
    // drops its crop and turn) over what was stored.
    static std::vector<Step> LastChoices(const std::vector<Step> &steps)
    {
        std::vector<Step> out;
        for (size_t i = 0; i < steps.size(); ++i) {
            bool chosenAgain = false;
            const bool choice =
                steps[i].kind == Step::Choose || steps[i].kind == Step::Radio || steps[i].kind == Step::Pick;
            for (size_t j = i + 1; choice && j < steps.size() && steps[j].kind != Step::Open; ++j)
                chosenAgain = chosenAgain || (steps[j].kind == steps[i].kind &&
                                              (steps[i].kind != Step::Radio ? steps[j].index == steps[i].index
                                                                            : steps[j].value == steps[i].value));
            if (!chosenAgain)
                out.push_back(steps[i]);
        }
        return out;
    }
    // What the field shows when its dialog opens again.
    std::optional<QString> ReadBack(const std::vector<State> &states, const Field &f)
    {
        std::optional<QString> shown;
        WithDialog(states[f.state], f.command, [&](QWidget *dialog) {
            Reach(dialog, LastChoices(f.steps), 0, [&](QWidget *inner) {
                const QList<QWidget *> fields = NumberFields(inner);
                if (f.index < fields.size())
                    shown = Shown(fields[f.index]);
            });
            Dismiss(dialog);
        }, false);
        return shown;
    }

    // Fields whose number is no setting to be read back: a search's
    // criteria stay only when something is found; a line, polyline or curve
    // keeps no angle of its own (a turn typed turns its points, and the
    // field shows 0 again); the guide lines of a user sheet being made
    // belong to a sheet made anew each time; so do a disc's diameters set
    // in the sheet chosen to start a user sheet from. (The diameters set in
    // the paper dialog stay with the layout and are read back.)
    static bool KeepsNothing(const Field &f)
    {
        if (f.dialog.contains(QStringLiteral("ﾕｰｻﾞｰｼｰﾄの作成 › ")) ||
            (f.name.startsWith(QStringLiteral("CLabelSetDlg/")) && f.dialog.contains(QStringLiteral("用紙の選択 › "))))
            return true;
        static const QStringList turnsPoints = {QStringLiteral("直線"), QStringLiteral("連続直線"),
                                                QStringLiteral("自由線"), QStringLiteral("ﾍﾞｼﾞｪ曲線"),
                                                QStringLiteral("図形部品")};
        return f.dialog.endsWith(QStringLiteral("用紙情報の検索")) ||
               (turnsPoints.contains(f.dialog) && f.name == QStringLiteral("CPositionPage/QLineEdit#id1106"));
    }
    // Faults the sweep finds that are not mended yet, each with what is
    // known; any other fails it.
    static inline const std::map<QString, const char *> kKnownFaults = {
        {QStringLiteral("CBarcodeQRpage/QGroupBox#/QLineEdit#id2042"),
         "a new QR code is refused for its empty content before its cell size, the focus on the content; the cell "
         "size's refusal is typed by QrPageTest"},
    };
    // Number fields the sweep does not reach yet, each with the reason; the
    // sweep fails on any other.
    static inline const std::map<QString, const char *> kNotReached = {
        {QStringLiteral("props_image/BackRotate.cpp"),
         "the background's position correction: X and Y open only to a point clicked on the picture, and the place "
         "typed moves the crop by whole percents; typed with these inputs by BackgroundPicture.PositionCorrection*"},
        {QStringLiteral("view/BlockEffectDlg.cpp"),
         "the block effect window: modeless, without OK, its number applied as it is typed; typed by its own test"},
    };
    // Dialogs whose refusals are not yet judged on the selection they leave,
    // each with the reason.
    static inline const std::map<QString, const char *> kSelectionNotJudged = {
        {QStringLiteral("CUserSheetEdit"), "the user sheet editor's refusals are reworked with its typing"},
        {QStringLiteral("CFormFind"), "the paper search's refusals are reworked with the paper dialogs' typing"},
    };
    // Fields of dialogs the sweep reaches that no setting, pair of settings,
    // number typed first or button reaches, each with the reason.
    static inline const std::map<QString, const char *> kFieldsNotReached = {
        {QStringLiteral("CBackRotate/QGroupBox#id2260/QLineEdit#id2257"),
         "needs a point clicked on the picture: typed by BackgroundPicture.PositionCorrection*"},
        {QStringLiteral("CBackRotate/QGroupBox#id2260/QLineEdit#id2258"),
         "needs a point clicked on the picture: typed by BackgroundPicture.PositionCorrection*"},
    };

    // Types each input into each field of the shard (every shards-th from
    // shard on) and says what was not taken as typed or refused as it
    // should be.
    void TypeIntoFields(int shard, int shards)
    {
        ASSERT_NE(kit, nullptr);
        // A new date's fields show the clock's time: stopped, a refusal
        // reads back the minute it showed, however long the run.
        const StoppedClock clock(2026, 12, 17, 10, 30);
        FindOrReadFields();
        ASSERT_GT(fields.size(), 60u);
        std::cout << fields.size() << " number fields typed into (" << reachedFields.size() << " of "
                  << found.size() << " fields of pages and dialogs reached)\n";
        if (shard == 0) {
            // A field found that no state, setting or button reaches.
            QStringList unreached;
            for (const auto &[field, where] : found)
                if (!reachedFields.count(field) && !kFieldsNotReached.count(field))
                    unreached << QStringLiteral("%1 (in %2)").arg(field, where);
            EXPECT_TRUE(unreached.isEmpty()) << unreached.size() << " fields no way reaches:\n"
                                             << unreached.join(QLatin1Char('\n')).toStdString();
            QStringList untyped;
            const auto files = FilesWithNumberFields();
            for (const auto &[file, classes] : files)
                if (!kNotReached.count(file) && !numtyping::kTypedElsewhere.contains(file) &&
                    (helpers.count(file) ? !std::all_of(classes.begin(), classes.end(), [this](const std::string &c) {
                        return reachedClasses.count(c) > 0;
                    }) : std::none_of(classes.begin(), classes.end(), [this](const std::string &c) {
                        return reachedClasses.count(c) > 0;
                    })))
                    untyped << file;
            std::cout << files.size() << " source files make number fields\n";
            EXPECT_TRUE(untyped.isEmpty()) << "number fields of these files are never typed into:\n"
                                           << untyped.join(QLatin1Char('\n')).toStdString();
        }
        const std::vector<State> states = SelectionStates();
        QStringList report;
        for (size_t fi = size_t(shard); fi < fields.size(); fi += size_t(shards)) {
            const Field &f = fields[fi];
            SCOPED_TRACE(f.where().toStdString());
            for (const QString &input : numtyping::kInputs) {
                SCOPED_TRACE(numtyping::Shown(input).toStdString());
                QString typed, before, said, after;
                numtyping::Outcome arrows;
                bool refused = false, told = false, focused = false, selected = true, warned = true, reached = false;
                acceptOnTheWay = false;
                WithDialog(states[f.state], f.command, [&](QWidget *dialog) {
                    FillRequired(dialog);
                    std::function<void(QWidget *)> typeInto = [&](QWidget *inner) {
                        const QList<QWidget *> found = NumberFields(inner);
                        if (f.index >= found.size() || !Usable(found[f.index]))
                            return;
                        QWidget *field = found[f.index];
                        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
                        QApplication::processEvents();
                        QWidget *focus = QApplication::focusWidget();
                        if (focus != field && !field->isAncestorOf(focus) && focus != field->focusProxy())
                            return;
                        reached = true;
                        // What the field held before: a setting the
                        // previous row stored stays.
                        before = Shown(field);
                        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
                        if (input.isEmpty())
                            QTest::keyClick(focus, Qt::Key_Delete);
                        else
                            TypeAsKeys(input);
                        typed = Shown(field);
                        // The arrows beside it step what it shows. Where
                        // they moved it elsewhere it is typed again, and
                        // they are judged only where OK takes the number:
                        // from a number out of range they may rightly step
                        // from the range's end.
                        if (input == numtyping::kArrowsInput) {
                            arrows.typed = typed;
                            numtyping::TryArrows(field, [field] { return Shown(field); }, arrows);
                            if (Shown(field) != typed && QApplication::focusWidget() == focus) {
                                QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
                                TypeAsKeys(input);
                            }
                        }
                        const size_t shownBefore = messages.shown.size();
                        const QPointer<QWidget> still = inner;
                        OkOf(inner)->click();
                        QApplication::processEvents();
                        refused = still && still->isVisible();
                        acceptOnTheWay = !refused;
                        told = messages.shown.size() > shownBefore;
                        warned = numtyping::EachWithIcon(messages, shownBefore);
                        if (told)
                            said = messages.lastText();
                        QWidget *now = QApplication::focusWidget();
                        // An editable box with the focus gives its keys
                        // to its line.
                        auto *box = qobject_cast<QComboBox *>(now);
                        focused = refused && (now == field || field->isAncestorOf(now) || (box && box->lineEdit() == field));
                        selected = numtyping::AllSelected(field) ||
                                   kSelectionNotJudged.count(f.name.section(QLatin1Char('/'), 0, 0));
                        if (refused)
                            after = Shown(field);
                        // An accepted dialog is hidden, its answer given:
                        // dismissing it again would turn the answer into
                        // キャンセル.
                        if (refused)
                            Dismiss(still);
                    };
                    Reach(dialog, f.steps, 0, typeInto);
                    // The dialogs the typing went through take it with their
                    // OK (a sub-dialog's values are the outer one's).
                    if (acceptOnTheWay && dialog->isVisible()) {
                        if (QAbstractButton *ok = OkOf(dialog))
                            ok->click();
                        QApplication::processEvents();
                    }
                    acceptOnTheWay = false;
                    if (dialog->isVisible())
                        Dismiss(dialog);
                });
                if (!reached)
                    continue;
                const std::optional<QString> back = ReadBack(states, f);
                if (!back)
                    continue;
                if (!refused && KeepsNothing(f))
                    continue;
                numtyping::Outcome o{typed, before, *back, refused, told, focused, input, selected, warned};
                o.up = arrows.up;
                o.down = arrows.down;
                o.after = after;
                const QString fault = numtyping::Fault(o);
                if (!fault.isEmpty() && kKnownFaults.count(f.name)) {
                    std::cout << "known: " << f.where().toStdString() << ": " << kKnownFaults.at(f.name) << "\n";
                    continue;
                }
                if (!fault.isEmpty())
                    report << QStringLiteral("%1: typed \"%2\" (shown \"%3\"): %4%5")
                                  .arg(f.where(), numtyping::Shown(input), typed, fault,
                                       said.isEmpty() ? QString() : QStringLiteral(" (said \"%1\")").arg(said));
            }
        }
        EXPECT_TRUE(report.isEmpty()) << report.size() << " faults:\n" << report.join(QLatin1Char('\n')).toStdString();
    }
};

// The fields the parts below type into, found once for all of them.
struct NumberFieldsFound : NumberFieldSweep {};

TEST_F(NumberFieldsFound, ForThePartsOfTheSweep)
{
    const QString file = FieldsFile();
    if (file.isEmpty())
        GTEST_SKIP() << "each part of the sweep finds the fields itself when VESK_NUMBER_FIELDS names no file";
    QFile::remove(file);
    ASSERT_NE(kit, nullptr);
    const StoppedClock clock(2026, 12, 17, 10, 30);
    FindFields();
    ASSERT_GT(fields.size(), 60u);
    ASSERT_TRUE(SaveFields(file)) << file.toStdString();
    std::cout << fields.size() << " number fields found\n";
}

// The sweep in four parts, each its own suite, so that none runs long: each
// types into every fourth of the fields.
struct NumberFieldSweep1 : NumberFieldSweep {};
struct NumberFieldSweep2 : NumberFieldSweep {};
struct NumberFieldSweep3 : NumberFieldSweep {};
struct NumberFieldSweep4 : NumberFieldSweep {};

TEST_F(NumberFieldSweep1, EveryNumberFieldReadsTheNumberTypedOrRefusesIt) { TypeIntoFields(0, 4); }
TEST_F(NumberFieldSweep2, EveryNumberFieldReadsTheNumberTypedOrRefusesIt) { TypeIntoFields(1, 4); }
TEST_F(NumberFieldSweep3, EveryNumberFieldReadsTheNumberTypedOrRefusesIt) { TypeIntoFields(2, 4); }
TEST_F(NumberFieldSweep4, EveryNumberFieldReadsTheNumberTypedOrRefusesIt) { TypeIntoFields(3, 4); }

// Every dialog and page the field sweep types into, opened on a layout
// whose parts lie and measure finer than the fields show them and on a user
// sheet of such sizes, and left by its OK (and the OKs of the dialogs on
// the way) with nothing typed: the layout as saved and USER.VLI are byte
// for byte as they were. A rounded text read back would
// move or size what nobody touched.
struct UntouchedOkSweep : NumberFieldSweep {
    // The layout as its file holds it, and USER.VLI.
    QByteArray Kept()
    {
        QByteArray kept;
        const QString saved = tmp.filePath(QStringLiteral("untouched.vpf"));
        QFile::remove(saved);
        if (doc && doc->SaveFile(saved, DOCMODE_DOCUMENT)) {
            QFile file(saved);
            if (file.open(QIODevice::ReadOnly))
                kept += file.readAll();
        }
        QFile list(UserList());
        if (list.open(QIODevice::ReadOnly))
            kept += "\n--- USER.VLI\n" + list.readAll();
        // The settings, every value as stored.
        kept += "\n--- settings\n";
        for (const std::string &section : profile.GetProfileSections())
            for (const std::string &entry : profile.GetProfileEntries(section)) {
                std::vector<uint8_t> binary;
                kept += QByteArray::fromStdString("[" + section + "] " + entry + " = ");
                if (profile.GetProfileBinary(section, entry, binary))
                    kept += QByteArray(reinterpret_cast<const char *>(binary.data()), qsizetype(binary.size())).toHex();
                else
                    kept += QByteArray::fromStdString(profile.GetProfileString(section, entry, {}));
                kept += '\n';
            }
        return kept;
    }
    // The settings lines one state has and the other lacks, for the report.
    static QString SettingsChanged(const QByteArray &before, const QByteArray &after)
    {
        const auto lines = [](const QByteArray &kept) {
            QList<QByteArray> lines = kept.mid(kept.indexOf("\n--- settings\n")).split('\n');
            lines.removeAll(QByteArray());
            return lines;
        };
        const QList<QByteArray> was = lines(before), is = lines(after);
        QString changed;
        for (const QByteArray &line : was)
            if (!is.contains(line))
                changed += QStringLiteral("\n  was ") + QString::fromLocal8Bit(line);
        for (const QByteArray &line : is)
            if (!was.contains(line))
                changed += QStringLiteral("\n  now ") + QString::fromLocal8Bit(line);
        return changed;
    }
    // Every part of the label moved and sized by fractions of the tenth of
    // a millimetre the fields show, and the user's sheet in quarters and
    // eighths of a millimetre.
    bool MakeFine()
    {
        for (CLbParts *part : view->CurPage->GetParts()) {
            part->Move(0.37, 0.29);
            part->Scale(&view->Host, 1.0013, 1.0017, CPointD{0, 0});
        }
        FORMDATA_FIXED grid;
        grid.labelWidth = 90.25;
        grid.labelHeight = 130.125;
        grid.columns = {10.125, 105.5};
        grid.rows = {145.375, 10.75}; // bottom-up, as some makers list them
        doc->UpdateAllViews(nullptr, 3, nullptr);
        return WriteUserGrid("Fine", 210.25, 296.875, grid);
    }
    // A dialog that makes something new refuses its OK until the text it
    // needs is typed: no number of it was read back.
    static inline const QStringList kNeedsText = {
        QStringLiteral("用紙名（型番）を入力してください。"), QStringLiteral("用紙情報を検索できる条件が見つかりません。"),
        QStringLiteral("名前、フリガナ、TEL1は必ず入力して下さい。"), QStringLiteral("コードを入力して下さい"),
        QStringLiteral("前の郵便番号は3桁の数字を入力してください"), QStringLiteral("文字数が足りません。")};
};

TEST_F(UntouchedOkSweep, AnOkWithNothingTypedKeepsEverythingAsItWas)
{
    ASSERT_NE(kit, nullptr);
    const StoppedClock clock(2026, 12, 17, 10, 30);
    FindOrReadFields();
    std::vector<State> states = SelectionStates();
    for (State &state : states)
        state.enter = [this, enter = state.enter] { return enter() && MakeFine(); };
    // Each dialog reached through its tabs and the buttons that open it, no
    // setting changed on the way; twice over: a settings dialog stores what
    // it shows at its first OK (values nobody had stored come in with the
    // value they stood for), and from then on an untouched OK changes
    // nothing, not even a setting.
    std::set<QString> walked;
    QStringList report;
    for (int pass = 0; pass < 2; ++pass) {
        walked.clear();
        for (const Field &f : fields) {
            std::vector<Step> way;
            QString key = QStringLiteral("%1/%2/%3").arg(f.state).arg(f.command).arg(f.dialog);
            for (const Step &step : f.steps)
                if (step.kind == Step::Open || step.kind == Step::Tab) {
                    way.push_back(step);
                    key += QStringLiteral("/%1:%2").arg(int(step.kind)).arg(step.index);
                }
            if (!walked.insert(key).second)
                continue;
            SCOPED_TRACE(f.where().toStdString());
            QByteArray before;
            bool reached = false, refused = false;
            QString said;
            acceptOnTheWay = true;
            WithDialog(states[f.state], f.command, [&](QWidget *dialog) {
                before = Kept();
                const size_t shownBefore = messages.shown.size();
                Reach(dialog, way, 0, [&](QWidget *inner) {
                    reached = true;
                    const QPointer<QWidget> still = inner;
                    if (QAbstractButton *ok = OkOf(inner))
                        ok->click();
                    QApplication::processEvents();
                    refused = still && still->isVisible();
                });
                if (!refused && dialog->isVisible())
                    if (QAbstractButton *ok = OkOf(dialog))
                        ok->click();
                QApplication::processEvents();
                if (messages.shown.size() > shownBefore)
                    said = messages.lastText();
                if (dialog->isVisible())
                    Dismiss(dialog);
            });
            acceptOnTheWay = false;
            if (!reached || pass == 0)
                continue;
            const QByteArray after = Kept();
            std::cout << "untouched OK: " << f.dialog.toStdString() << " (command " << f.command << ", "
                      << states[f.state].name << ")" << (before == after ? "" : " CHANGED") << "\n";
            if (refused && kNeedsText.contains(said))
                continue;
            if (refused)
                report << QStringLiteral("%1: refused an untouched OK (said \"%2\")").arg(f.where(), said);
            else if (before != after)
                report << QStringLiteral("%1: an untouched OK changed what is kept%2")
                              .arg(f.where(), SettingsChanged(before, after));
        }
    }
    std::cout << walked.size() << " dialogs left by an untouched OK\n";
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
