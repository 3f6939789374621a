// The number fields that no command's dialog holds, typed into as the user
// reaches them: the wizards' pages through 次へ, the format bar's size box
// with a text selected or being typed, the size of イメージで保存's file
// dialog and the scanner's settings. Each takes the inputs of the
// number-field sweep and is judged by its rule: the number shown is the
// number the program keeps, or the way out is refused with a message, the
// focus back on the field and nothing changed.
#include "NumberTyping.h"
#include "Scenario.h"

#include "../support/InputMethod.h"
#include "../support/SaneTestConfig.h"
#include "../support/Sjis.h"
#include "../support/WizardPaper.h"

#include "app/ToolBars.h"
#include "image/TwainAcquire.h"
#include "platform/scanner/Scanner.h"
#include "textparts/LbTextParts.h"
#include "view/InsertServices.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"
#include "wizard/WizPages.h"
#include "wizard/WizRules.h"
#include "wizard/WizSheet.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <cxxabi.h>
#include <cstdlib>
#include <map>
#include <memory>
#include <typeinfo>

namespace {

using numtyping::Outcome;

struct NumberFieldsBeyondDialogs : Scenario {
    QStringList report;

    void SetUp() override
    {
        // The wizards' papers and designs where the program looks for them.
        const QString from = QStringLiteral(VESK_SOURCE_DIR "/data/WIZDATA");
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = QDir(tmp.filePath("prog/WIZDATA")).filePath(QDir(from).relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(file, target);
        }
    }

    static QString Shown(QWidget *field)
    {
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
            return spin->text().remove(spin->property("suffix").toString()).remove(spin->property("prefix").toString());
        if (auto *combo = qobject_cast<QComboBox *>(field))
            return combo->currentText();
        return static_cast<QLineEdit *>(field)->text();
    }
    static bool HasFocus(QWidget *field)
    {
        QWidget *now = QApplication::focusWidget();
        return now && (now == field || field->isAncestorOf(now) || now == field->focusProxy());
    }
    // A click into the field, all it holds selected, the input typed as the
    // input method gives it (or the field emptied); what it shows then. The
    // input method, asked what the field takes, hears numbers.
    std::optional<QString> TypeInto(QWidget *field, const QString &input)
    {
        QWidget *at = field;
        if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->lineEdit())
            at = combo->lineEdit();
        QTest::mouseClick(at, Qt::LeftButton, {}, QPoint(6, at->height() / 2));
        QApplication::processEvents();
        if (!HasFocus(field))
            return std::nullopt;
        const int hints = QApplication::focusWidget()->inputMethodQuery(Qt::ImHints).toInt();
        if (!(hints & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly)))
            report << QStringLiteral("%1: the input method is not told it takes numbers").arg(field->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        if (input.isEmpty())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        else
            TypeAsKeys(input);
        return Shown(field);
    }
    // The input typed into the field, with what the program kept before it;
    // false when the field takes no focus.
    bool TypeNoting(Outcome &o, QWidget *field, const QString &input, const QString &before)
    {
        o.before = before;
        o.input = input;
        const std::optional<QString> typed = TypeInto(field, input);
        if (typed)
            o.typed = *typed;
        return typed.has_value();
    }
    void Judge(const QString &where, const QString &input, const Outcome &o)
    {
        const QString fault = numtyping::Fault(o);
        if (!fault.isEmpty())
            report << QStringLiteral("%1: typed \"%2\" (shown \"%3\"): %4")
                          .arg(where, numtyping::Shown(input), o.typed, fault);
    }
    void ExpectNoFaults(size_t typedAtLeast)
    {
        EXPECT_GE(judged, typedAtLeast);
        report.removeDuplicates();
        EXPECT_TRUE(report.isEmpty()) << report.size() << " faults:\n" << report.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(QLatin1Char(',')).toStdString();
    }
    size_t judged = 0;

    // ------------------------------------------------------------ wizards
    static void ClickButton(QWidget *where, unsigned id)
    {
        auto *button = ui::FindControl<QAbstractButton>(where, id);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
    }
    static constexpr unsigned kNext = 12324, kBack = 12323;
    // The wizard of a kind run as the program runs it, its sheet driven by
    // drive, then closed.
    void RunWizard(int kind, const std::function<void(CWizSheet &)> &drive)
    {
        WhenModal([&](QWidget *w) {
            auto *sheet = dynamic_cast<CWizSheet *>(w);
            ASSERT_NE(sheet, nullptr) << w->windowTitle().toStdString();
            drive(*sheet);
            sheet->reject();
        });
        app->RunWizard(kind);
        QApplication::processEvents();
    }
    // Each input typed into the field of the page, the page left by 次へ;
    // kept reads what the wizard keeps of the field; a page left is come
    // back to by 戻る.
    void TypeIntoPage(CWizSheet &sheet, int page, const QString &name, QWidget *field,
                      const std::function<QString()> &kept, const QStringList &more = {})
    {
        QStringList inputs(std::begin(numtyping::kInputs), std::end(numtyping::kInputs));
        for (const QString &input : inputs + more) {
            SCOPED_TRACE(numtyping::Shown(input).toStdString());
            ASSERT_EQ(sheet.CurrentPage()->Id(), page);
            QApplication::setActiveWindow(&sheet);
            Outcome o;
            ASSERT_TRUE(TypeNoting(o, field, input, kept())) << "the field takes no focus";
            const size_t shown = messages.shown.size();
            ClickButton(&sheet, kNext);
            o.refused = sheet.CurrentPage()->Id() == page;
            o.told = messages.shown.size() > shown;
            o.warned = numtyping::EachWithIcon(messages, shown);
            o.focused = o.refused && HasFocus(field);
            o.selected = numtyping::AllSelected(field);
            o.back = kept();
            Judge(name, input, o);
            ++judged;
            if (!o.refused)
                ClickButton(&sheet, kBack);
        }
    }

    // ----------------------------------------------------------- font bar
    static int SizeOf(CLbParts *part)
    {
        TextCommonAttrs a;
        part->GetProperty(CLbTextParts::KIND_SIZE, &a, nullptr);
        return a.size;
    }
    static QString Points(int tenths) { return QString::number(tenths / 10.0); }
    // Each input typed into the size box and taken by Return, then by Tab as
    // a user moving on; part is the text whose size the box sets, back the
    // widget the keys go back to.
    void TypeIntoSizeBox(const QString &name, const std::function<CLbParts *()> &part, QWidget *back)
    {
        QComboBox *box = Frame().m_wndFontBar.m_size;
        for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Tab})
            for (const QString &input : numtyping::kInputs) {
                SCOPED_TRACE(numtyping::Shown(input).toStdString());
                SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Return");
                app->OnIdle(0);
                ASSERT_TRUE(box->isEnabled());
                Outcome o;
                ASSERT_TRUE(TypeNoting(o, box, input, Points(SizeOf(part())))) << "the size box takes no focus";
                const size_t shown = messages.shown.size();
                QTest::keyClick(QApplication::focusWidget(), leave);
                QApplication::processEvents();
                // A size taken hands the keys back; one refused keeps them.
                o.refused = !HasFocus(back);
                o.told = messages.shown.size() > shown;
                o.warned = numtyping::EachWithIcon(messages, shown);
                o.focused = o.refused && HasFocus(box);
                o.selected = numtyping::AllSelected(box);
                o.back = Points(SizeOf(part()));
                Judge(name, input, o);
                ++judged;
                if (o.refused)
                    back->setFocus();
                QApplication::processEvents();
            }
    }
};

// The number fields of the wizards' pages, found from the widgets (a spin
// box, or a field that tells the input method it takes numbers), each by
// its page and id: every one is typed into here or by the wizard's own
// tests, and a field that none types into fails.
TEST_F(NumberFieldsBeyondDialogs, EveryNumberFieldOfTheWizardsIsTypedInto)
{
    static const std::map<QString, const char *> typedBy = {
        {QStringLiteral("CWizCalendar/id1645"), "TheCalendarWizardsYearAndMonth"},
        {QStringLiteral("CWizCalendar/id1647"), "TheCalendarWizardsYearAndMonth"},
        {QStringLiteral("CWizFontText/id1153"), "TheCutLetterWizardsSize"},
        {QStringLiteral("CWizCutSeal/id1863"), "WizardRun.ACutSealCountNeverCostsASeal"},
        {QStringLiteral("CWizCutSeal/id1865"), "WizardRun.ACutSealCountNeverCostsASeal"},
    };
    ASSERT_TRUE(Start());
    QStringList found;
    RunWizard(wiz::kCalendar, [&](CWizSheet &sheet) {
        for (QWidget *w : sheet.findChildren<QWidget *>()) {
            QWidget *field = nullptr;
            if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
                field = spin;
            else if (auto *edit = qobject_cast<QLineEdit *>(w);
                     edit && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) &&
                     (edit->inputMethodHints() & (Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly)))
                field = qobject_cast<QComboBox *>(edit->parentWidget()) ? edit->parentWidget() : edit;
            if (!field)
                continue;
            QWidget *page = field;
            while (page && !dynamic_cast<CWizPage *>(page))
                page = page->parentWidget();
            ASSERT_NE(page, nullptr) << field->objectName().toStdString();
            int status = 0;
            char *name = abi::__cxa_demangle(typeid(*page).name(), nullptr, nullptr, &status);
            found << QString::fromLatin1(name ? name : typeid(*page).name()) + QLatin1Char('/') + field->objectName();
            std::free(name);
        }
    });
    found.removeDuplicates();
    QStringList untyped;
    for (const QString &field : found)
        if (!typedBy.count(field))
            untyped << field;
    EXPECT_TRUE(untyped.isEmpty()) << "number fields of the wizards no test types into:\n"
                                   << untyped.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(size_t(found.size()), typedBy.size()) << found.join(QLatin1Char(' ')).toStdString();
}

// The calendar wizard's year and month, each input typed and the page
// left by 次へ: the design's texts are those of the month shown, or the
// page stays with its message.
TEST_F(NumberFieldsBeyondDialogs, TheCalendarWizardsYearAndMonth)
{
    ASSERT_TRUE(Start());
    RunWizard(wiz::kCalendar, [&](CWizSheet &sheet) {
        ChooseWizardPaper(sheet, "定形", "定形：A4");
        for (int step = 0; step < 4 && sheet.CurrentPage()->Id() != wiz::kPageCalendar; ++step) {
            if (sheet.CurrentPage()->Id() == wiz::kPageDesign)
                static_cast<CWizDesign *>(sheet.CurrentPage())->ClickThumbnail(0, false);
            ClickButton(&sheet, kNext);
        }
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCalendar) << messages.lastText().toStdString();
        auto *page = static_cast<CWizCalendar *>(sheet.CurrentPage());
        // What the wizard keeps: the answers its design's texts get. They
        // are those of the year and month shown, or none of any month.
        auto answers = [&] {
            QStringList out;
            for (const auto &[part, text] : sheet.Answers())
                out << QString::fromStdString(text);
            return out.join(QLatin1Char('|'));
        };
        auto kept = [&](QSpinBox *field) {
            return [&, field] {
                if (sheet.CurrentPage()->Id() == wiz::kPageCalendar)
                    return answers();
                for (const auto &[part, text] : sheet.Answers()) {
                    std::string expected;
                    if (!wiz::MonthCalendarText(static_cast<CLbTextParts *>(part)->GetText(), page->m_year->value(),
                                                page->m_month->value(), expected) ||
                        expected != text)
                        return QStringLiteral("(the texts of another month)");
                }
                return sheet.Answers().empty() ? QStringLiteral("(no texts)") : QString::number(field->value());
            };
        };
        // The inputs give no year the page takes: one more that it does.
        TypeIntoPage(sheet, wiz::kPageCalendar, QStringLiteral("ｶﾚﾝﾀﾞｰの設定, year"), page->m_year, kept(page->m_year),
                     {QStringLiteral("２０３０")});
        // A year the page takes, as the user puts it right before the month.
        ASSERT_TRUE(TypeInto(page->m_year, QString::number(QDate::currentDate().year())));
        TypeIntoPage(sheet, wiz::kPageCalendar, QStringLiteral("ｶﾚﾝﾀﾞｰの設定, month"), page->m_month,
                     kept(page->m_month));
    });
    ExpectNoFaults(2 * std::size(numtyping::kInputs) + 1);
}

// The cut letters' size, each input typed and the page left by 次へ: the
// design's texts take the size shown, or the page stays with its message.
TEST_F(NumberFieldsBeyondDialogs, TheCutLetterWizardsSize)
{
    ASSERT_TRUE(Start());
    RunWizard(wiz::kCutLetters, [&](CWizSheet &sheet) {
        ChooseWizardPaper(sheet, "定形", "定形：A4");
        ClickButton(&sheet, kNext);
        ASSERT_EQ(sheet.CurrentPage()->Id(), wiz::kPageCutLetters) << messages.lastText().toStdString();
        auto *page = static_cast<CWizFontText *>(sheet.CurrentPage());
        // The size of the design's texts, the same for each.
        auto kept = [&] {
            QStringList sizes;
            for (CLbParts *part : sheet.DesignPage()->GetParts())
                if (dynamic_cast<CLbTextParts *>(part))
                    sizes << Points(SizeOf(part));
            sizes.removeDuplicates();
            return sizes.join(QLatin1Char('|'));
        };
        ASSERT_FALSE(kept().isEmpty());
        TypeIntoPage(sheet, wiz::kPageCutLetters, QStringLiteral("文字の設定, size"), page->m_size, kept);
    });
    ExpectNoFaults(std::size(numtyping::kInputs));
}

// The format bar's size box with a text selected in the layout, and while
// a text is typed (its characters selected): Return or Tab takes the size
// shown, or refuses it with a message and the keys kept in the box; a click
// on the layout takes nothing, and the box shows the size in force again.
TEST_F(NumberFieldsBeyondDialogs, TheFormatBarsSizeBox)
{
    ASSERT_TRUE(Start());
    Frame().m_wndEditBar.Button(kHorizontalText)->click();
    QApplication::processEvents();
    Click(-300, -150);
    ASSERT_NE(View()->TextPane, nullptr);
    // A few letters typed: the text whose size the box sets.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    QApplication::processEvents();
    ASSERT_NE(View()->CurPage->m_pInPlaceEditPart, nullptr);
    {
        STEP("while the text is typed");
        CVeskTextView *pane = View()->TextPane;
        QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
        QApplication::processEvents();
        TypeIntoSizeBox(
            QStringLiteral("size box, typing"), [&] { return View()->CurPage->m_pInPlaceEditPart; }, pane);
    }
    {
        STEP("with the text selected");
        Click(-600, 500); // the typing ends
        ASSERT_EQ(View()->TextPane, nullptr);
        ASSERT_EQ(Parts().size(), 1u);
        CLbParts *text = Parts().front();
        const CRectD box = Box(text);
        Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        ASSERT_EQ(Selection().size(), 1u);
        TypeIntoSizeBox(
            QStringLiteral("size box, a text selected"), [&] { return text; }, View());

        STEP("typed, then a click on the layout");
        QComboBox *sizeBox = Frame().m_wndFontBar.m_size;
        const int before = SizeOf(text);
        ASSERT_TRUE(TypeInto(sizeBox, QStringLiteral("４２")));
        // A press of the mouse as the window system gives it, which moves
        // the focus.
        const CPointD on = View()->LPtoDPExact({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
        QTest::mouseClick(View(), Qt::LeftButton, {}, QPoint(int(std::lround(on.x)), int(std::lround(on.y))));
        QApplication::processEvents();
        EXPECT_FALSE(HasFocus(sizeBox));
        EXPECT_EQ(SizeOf(text), before);
        EXPECT_EQ(ReadNumber(sizeBox->currentText()), before / 10.0) << "the box shows a size nothing took";

        STEP("what is refused is told what is wrong with it");
        const struct {
            const char *typed, *said;
        } refused[] = {{"１２ａ", "数値を入力してください。"},
                       {"２、５", "数値を入力してください。"},
                       {"１０００", "文字サイズは 1 ～999 の間で指定してください。"}};
        for (const auto &r : refused) {
            SCOPED_TRACE(r.typed);
            ASSERT_TRUE(TypeInto(sizeBox, QString::fromUtf8(r.typed)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(r.said));
            View()->setFocus();
        }
    }
    ExpectNoFaults(2 * 2 * std::size(numtyping::kInputs));
}

// イメージで保存: a name given in its file dialog, the size typed, 保存
// clicked: the picture is written that size, or the dialog stays with its
// message and the focus on the size.
TEST_F(NumberFieldsBeyondDialogs, TheSavedPicturesSize)
{
    ASSERT_TRUE(Start());
    constexpr unsigned kSaveImage = 32814;
    int n = 0;
    // And a size it takes, written that size.
    QStringList inputs(std::begin(numtyping::kInputs), std::end(numtyping::kInputs));
    inputs << QStringLiteral("１０２４");
    for (const QString &input : inputs) {
        SCOPED_TRACE(numtyping::Shown(input).toStdString());
        const QString path = tmp.filePath(QStringLiteral("docs/picture%1.bmp").arg(++n));
        // The picture's longer side within its margin of 4 pixels, or
        // nothing when none was written.
        auto kept = [&] {
            const QSize size = QImageReader(path).size();
            return size.isValid() ? QString::number(std::max(size.width(), size.height()) - 8) : QString();
        };
        Outcome o;
        o.before = kept();
        bool reached = false;
        WhenModal([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(dialog, nullptr) << w->windowTitle().toStdString();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *size = ui::FindControl<QLineEdit>(dialog, 1829);
            ASSERT_TRUE(name && size);
            // The name given whole, as pasted: the field under test is the
            // size.
            name->setText(path);
            const std::optional<QString> typed = TypeInto(size, input);
            ASSERT_TRUE(typed) << "the size takes no focus";
            reached = true;
            o.typed = *typed;
            o.input = input;
            QAbstractButton *save = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save);
            ASSERT_NE(save, nullptr);
            const size_t shown = messages.shown.size();
            QTest::mouseClick(save, Qt::LeftButton);
            QApplication::processEvents();
            o.refused = dialog->isVisible();
            o.told = messages.shown.size() > shown;
            o.warned = numtyping::EachWithIcon(messages, shown);
            o.focused = o.refused && HasFocus(size);
            o.selected = numtyping::AllSelected(size);
            if (o.refused)
                dialog->reject();
        });
        Menu(kSaveImage);
        ASSERT_TRUE(reached);
        o.back = kept();
        Judge(QStringLiteral("イメージで保存, size"), input, o);
        ++judged;
    }
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("docs/picture%1.bmp").arg(n))));
    ExpectNoFaults(inputs.size());
}

// The scanner's settings (SANE's test scanner) from the TWAIN入力 command:
// each number field typed into and left by Tab; the device takes the
// number shown, or the field is refused with its message, the focus back
// on it and its text kept and selected.
TEST_F(NumberFieldsBeyondDialogs, TheScannersSettings)
{
    testsane::UseTestBackend();
    ASSERT_TRUE(Start());
    TwainLink &link = InsertServices::Get().Scanner();
    bool reached = false;
    WhenModal([&](QWidget *dialog) {
        // Closed however the check ends, or the command would wait on it.
        const std::unique_ptr<QWidget, void (*)(QWidget *)> close(
            dialog, [](QWidget *d) { static_cast<QDialog *>(d)->reject(); });
        ASSERT_NE(link.device, nullptr);
        scanner::ScanDevice &device = *link.device;
        reached = true;
        // The fields by their options; a change may make them anew.
        QStringList names;
        for (auto *spin : dialog->findChildren<QAbstractSpinBox *>())
            if (spin->isVisible() && spin->isEnabled())
                names << spin->objectName();
        EXPECT_GE(names.size(), 3) << "the test scanner offers a resolution and an area";
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray option = name.mid(4).toLatin1();
            const bool fixed = [&] {
                for (const scanner::Option &o : device.Options())
                    if (o.name == option)
                        return o.type == scanner::OptionType::Fixed;
                return false;
            }();
            auto kept = [&] {
                const double v = device.GetOption(option).toDouble();
                return fixed ? QString::number(v, 'f', 2) : QString::number(std::lround(v));
            };
            for (const QString &input : numtyping::kInputs) {
                SCOPED_TRACE(numtyping::Shown(input).toStdString());
                QApplication::processEvents();
                QPointer<QAbstractSpinBox> field = dialog->findChild<QAbstractSpinBox *>(name);
                ASSERT_NE(field, nullptr);
                Outcome o;
                ASSERT_TRUE(TypeNoting(o, field, input, kept())) << "the field takes no focus";
                const size_t shown = messages.shown.size();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QApplication::processEvents();
                // A value the device took may make the fields anew.
                o.refused = field && HasFocus(field);
                o.focused = o.refused;
                o.selected = !field || numtyping::AllSelected(field);
                if (o.refused)
                    o.after = Shown(field);
                o.told = messages.shown.size() > shown;
                o.warned = numtyping::EachWithIcon(messages, shown);
                o.back = kept();
                Judge(QStringLiteral("スキャナーの設定, ") + name, input, o);
                ++judged;
                // A field refused is refused again whenever it is left: the
                // user puts its number back before going on.
                if (auto *box = qobject_cast<QDoubleSpinBox *>(field.data()); box && o.refused) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                    TypeAsKeys(box->textFromValue(box->value()));
                }
            }
        }
    });
    Menu(CVeskView::kScannerCommand);
    EXPECT_TRUE(reached) << messages.lastText().toStdString();
    ExpectNoFaults(3 * std::size(numtyping::kInputs));
}

// The scanner's settings scroll: the wheel turned over a field the user is
// not in scrolls the form and changes no setting (80 mm became 78 as the
// form scrolled under the pointer); in the field, it steps it.
TEST_F(NumberFieldsBeyondDialogs, TheWheelOverTheScannersFormScrollsItAndStepsOnlyTheFieldTheUserIsIn)
{
    testsane::UseTestBackend();
    ASSERT_TRUE(Start());
    TwainLink &link = InsertServices::Get().Scanner();
    bool reached = false;
    WhenModal([&](QWidget *dialog) {
        ASSERT_NE(link.device, nullptr);
        reached = true;
        static_cast<QDialog *>(dialog)->resize(440, 200);
        QApplication::processEvents();
        auto *scroll = dialog->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        QPointer<QAbstractSpinBox> field = dialog->findChild<QAbstractSpinBox *>(QStringLiteral("opt-br-y"));
        ASSERT_NE(field, nullptr);
        scroll->ensureWidgetVisible(field);
        QApplication::processEvents();
        const QVariant before = link.device->GetOption("br-y");
        const int scrolled = scroll->verticalScrollBar()->value();
        auto wheel = [&](QWidget *over) {
            const QPoint at = over->rect().center();
            QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &event);
            QApplication::processEvents();
        };
        // Over the field, as the pointer passes it while scrolling (a wheel
        // event made by hand goes to its receiver alone: the box, where the
        // window system's would come to it from its text).
        dialog->setFocus();
        ASSERT_FALSE(HasFocus(field));
        wheel(field);
        EXPECT_EQ(link.device->GetOption("br-y"), before) << "the wheel changed a field the user is not in";
        if (scroll->verticalScrollBar()->maximum() > scrolled) {
            EXPECT_GT(scroll->verticalScrollBar()->value(), scrolled) << "the form did not scroll";
        }
        // In the field, the wheel steps it.
        if (field) {
            scroll->ensureWidgetVisible(field);
            QTest::mouseClick(field->findChild<QLineEdit *>(), Qt::LeftButton);
            ASSERT_TRUE(HasFocus(field));
            wheel(field);
            EXPECT_NE(link.device->GetOption("br-y"), before);
        }
        static_cast<QDialog *>(dialog)->reject();
    });
    Menu(CVeskView::kScannerCommand);
    EXPECT_TRUE(reached) << messages.lastText().toStdString();
}

} // namespace
