// No value typed into a property sheet may leave a document that cannot be
// opened again. Every numeric field of every page of each kind's sheet,
// reached by the properties command, of the text and figure settings over
// several parts and over the defaults, and of the label's background, gets
// values at and past its limits and values that are no numbers; after OK the
// sheet either stays open with a message, or the document saves and opens
// again with all its parts. Fields that a check box, a radio button or a
// choice of kind shows are reached by that click or choice first.
#include "foundation/widgets/NumberSpinBox.h"
#include "Scenario.h"

#include "../support/CompoundFileBytes.h"
#include "../support/MetafileBytes.h"
#include "../support/SampleLayout.h"
#include "../textengine/ArtTextFixtures.h"
#include "../textparts/TextPartTestSupport.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "document/VeskDoc.h"
#include "parts/LbCntrItem.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbOLEParts.h"
#include "image/WMF.h"
#include "parts/LbStampParts.h"
#include "parts/LbWmfParts.h"
#include "parts/StampLayout.h"
#include "platform/barcode/BarcodeEncode.h"
#include "platform/ui/PropertySheet.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbDateParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
#include <string>

namespace {

const char *const kHostile[] = {"-5", "0", "99999", "2147483648", "1e300", "nan", "inf", "x"};

constexpr unsigned kFigureSettings = 32867, kBackground = 32821;
constexpr unsigned kHorizontalTextTool = 33043, kRectangleTool = 32884, kDelete = 32785;

// A line a user can type into, its own or a combo box's (a spin box keeps
// its own range).
bool Typeable(QLineEdit *e)
{
    return e->isVisible() && e->isEnabled() && !e->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(e->parent());
}

// What a user sees as a number field: a typeable line that now shows a
// number, or nothing (a value the parts differ in, or one not given yet).
bool IsNumberField(QLineEdit *e)
{
    if (!Typeable(e))
        return false;
    const QString text = e->text().trimmed();
    bool number = false;
    text.toDouble(&number);
    return number || text.isEmpty();
}

// The page's number fields as indices among all its lines, which a sheet
// opened again makes in the same order.
std::vector<int> NumberFields(QWidget *page)
{
    std::vector<int> out;
    const QList<QLineEdit *> all = page->findChildren<QLineEdit *>();
    for (int i = 0; i < int(all.size()); ++i)
        if (IsNumberField(all[i]))
            out.push_back(i);
    return out;
}

// The controls with which a user shows more of a page: check boxes, radio
// buttons and lists of kinds.
std::vector<QWidget *> Choices(QWidget *page)
{
    std::vector<QWidget *> out;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        auto *combo = qobject_cast<QComboBox *>(w);
        if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) || (combo && !combo->isEditable()))
            out.push_back(w);
    }
    return out;
}

// A click on a choice of the page (item < 0), or an entry picked from a
// list with the keys; -1: none.
struct Reveal {
    int control = -1;
    int item = -1;
};

bool Perform(QWidget *page, const Reveal &r)
{
    if (r.control < 0)
        return true;
    const std::vector<QWidget *> choices = Choices(page);
    if (r.control >= int(choices.size()))
        return false;
    QWidget *w = choices[size_t(r.control)];
    if (!w->isVisible() || !w->isEnabled())
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        combo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < r.item; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    } else {
        // On the box or the dot, which the caption may not reach.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    }
    QApplication::processEvents();
    return true;
}

// A field to type into, and the change that shows it.
struct Field {
    Reveal reveal;
    int index;
};

// A numbering part, shown as a barcode or as text.
CLbParts *Numbering(bool barcode)
{
    auto *n = new CLbNumberingParts;
    if (barcode)
        n->m_barcode.m_nType = barcode::kCode39;
    n->AddPoint({-200, 0});
    n->AddPoint({-199, 1});
    const IntSize s = n->PrepareInsert(nullptr);
    n->m_nBoxWidth = s.cx;
    n->m_nBoxHeight = s.cy;
    n->FitToContent(nullptr, nullptr);
    return n;
}

// The parts the user selects (none: the command edits the defaults, or
// the label) and the command that opens the sheet. Defaults are tried on
// a new part made after OK with the edit bar's tool newTool.
struct Kind {
    const char *name;
    std::function<std::vector<CLbParts *>()> make;
    unsigned command = kProperties;
    unsigned newTool = 0;
};

template <class F> std::function<std::vector<CLbParts *>()> One(F make)
{
    return [make] { return std::vector<CLbParts *>{make()}; };
}

size_t PartCount(CVeskDoc &doc)
{
    size_t n = 0;
    for (auto *side : {&doc.FrontPages, &doc.BackPages})
        for (auto &page : *side)
            n += page->GetParts().size();
    return n;
}

struct Limits : Scenario {
    std::vector<std::string> failures;
    int cases = 0;

    // Opens the sheet of the command over the parts and runs act on it,
    // which closes it; false when no sheet came.
    bool OnSheet(const std::vector<CLbParts *> &parts, unsigned command,
                 const std::function<void(ui::PropertySheet &)> &act)
    {
        bool shown = false;
        WhenModal([&](QWidget *w) {
            auto *sheet = dynamic_cast<ui::PropertySheet *>(w);
            if (!sheet) {
                w->close();
                return;
            }
            shown = true;
            act(*sheet);
        });
        SelectOnly(parts);
        Command(command);
        return shown;
    }

    // The number fields of every page: those the page opens with, then
    // those that one click or one choice on it shows.
    std::vector<std::vector<Field>> FieldsOf(const Kind &kind, const std::vector<CLbParts *> &parts)
    {
        // Lists of kinds are short; longer ones (faces, colours, patterns)
        // show no field.
        constexpr int kMaxKinds = 12;
        std::vector<std::vector<Field>> pages;
        std::vector<std::vector<Reveal>> tries;
        OnSheet(parts, kind.command, [&](ui::PropertySheet &sheet) {
            for (int i = 0; i < sheet.GetPageCount(); ++i) {
                sheet.SetActivePage(i);
                QApplication::processEvents();
                QWidget *page = sheet.GetPage(i);
                std::vector<Field> &fields = pages.emplace_back();
                for (int f : NumberFields(page))
                    fields.push_back({{}, f});
                std::vector<Reveal> &ways = tries.emplace_back();
                const std::vector<QWidget *> choices = Choices(page);
                for (int c = 0; c < int(choices.size()); ++c) {
                    if (!choices[size_t(c)]->isVisible() || !choices[size_t(c)]->isEnabled())
                        continue;
                    auto *combo = qobject_cast<QComboBox *>(choices[size_t(c)]);
                    if (!combo)
                        ways.push_back({c, -1});
                    else if (combo->count() <= kMaxKinds)
                        for (int k = 0; k < combo->count(); ++k)
                            if (k != combo->currentIndex())
                                ways.push_back({c, k});
                }
            }
            sheet.PressCancel();
        });
        for (int p = 0; p < int(tries.size()); ++p)
            for (const Reveal &way : tries[size_t(p)])
                OnSheet(parts, kind.command, [&](ui::PropertySheet &sheet) {
                    sheet.SetActivePage(p);
                    QApplication::processEvents();
                    QWidget *page = sheet.GetPage(p);
                    const std::vector<int> before = NumberFields(page);
                    const qsizetype dialogs = unexpectedDialogs.size();
                    // A choice that asks for more (a picture, a file) is no
                    // way to a field.
                    if (Perform(page, way) && unexpectedDialogs.size() == dialogs) {
                        std::vector<Field> &known = pages[size_t(p)];
                        for (int f : NumberFields(page))
                            if (std::find(before.begin(), before.end(), f) == before.end() &&
                                std::none_of(known.begin(), known.end(), [f](const Field &k) { return k.index == f; }))
                                known.push_back({way, f});
                    }
                    unexpectedDialogs = unexpectedDialogs.mid(0, dialogs);
                    sheet.PressCancel();
                });
        return pages;
    }

    // A part made as the user makes one: the tool's button, a drag, and
    // for a text two letters typed into it.
    void DrawNewPart(unsigned tool)
    {
        CToolButton *button = app->MainFrame()->m_wndEditBar.Button(tool);
        if (!button)
            return;
        app->MainFrame()->activateWindow();
        button->click();
        QApplication::processEvents();
        Drag(-320, 160, -180, 250);
        if (tool == kHorizontalTextTool) {
            if (QWidget *focus = QApplication::focusWidget())
                QTest::keyClicks(focus, QStringLiteral("AB"));
            QApplication::processEvents();
            Key(Qt::Key_Escape);
        }
        QApplication::processEvents();
    }

    // Parts deleted as the user deletes them, so that the object list
    // lets them go too.
    void Delete(const std::vector<CLbParts *> &parts)
    {
        if (parts.empty())
            return;
        SelectOnly(parts);
        Command(kDelete);
    }

    void SelectOnly(const std::vector<CLbParts *> &parts)
    {
        for (CLbParts *p : Selection())
            Page().Deselect(p);
        for (CLbParts *p : parts)
            Page().Select(p, 0);
    }

    // The field on the open sheet, shown by its change when it is not.
    static QLineEdit *Reach(ui::PropertySheet &sheet, int pageIndex, const Field &field)
    {
        sheet.SetActivePage(pageIndex);
        QApplication::processEvents();
        QWidget *page = sheet.GetPage(pageIndex);
        const QList<QLineEdit *> all = page->findChildren<QLineEdit *>();
        if (field.index >= int(all.size()))
            return nullptr;
        // A value kept from an earlier OK may show the field already (a
        // check box clicked then stays checked).
        if (!Typeable(all[field.index]))
            Perform(page, field.reveal);
        return Typeable(all[field.index]) ? all[field.index] : nullptr;
    }

    // What the field shows when the sheet opens again.
    QString ReadBack(const Kind &kind, const std::vector<CLbParts *> &parts, int pageIndex, const Field &field)
    {
        QString shown;
        OnSheet(parts, kind.command, [&](ui::PropertySheet &sheet) {
            if (QLineEdit *edit = Reach(sheet, pageIndex, field))
                shown = edit->text().trimmed();
            sheet.PressCancel();
        });
        return shown;
    }

    // A value typed, cut to the field's length,
    // and what the field shows when the sheet opens again after it took it.
    struct Taken {
        const char *value;
        QString typed;
        std::optional<QString> shown;
    };

    // Types the value and presses OK.
    Taken TryValue(const Kind &kind, const std::vector<CLbParts *> &parts, int pageIndex, const Field &field,
                   const char *value, std::string &at)
    {
        Taken taken{value, {}, std::nullopt};
        QString where;
        bool typed = false, refused = false, told = false, focused = true, reached = true;
        OnSheet(parts, kind.command, [&](ui::PropertySheet &sheet) {
            where = sheet.GetPage(pageIndex)->Caption().trimmed() + QLatin1Char('/') + QString::number(field.index);
            QLineEdit *edit = Reach(sheet, pageIndex, field);
            if (!edit) {
                reached = false;
                sheet.PressCancel();
                return;
            }
            if (!edit->objectName().isEmpty())
                where += QLatin1Char(' ') + edit->objectName();
            QWidget *target = edit;
            if (auto *combo = qobject_cast<QComboBox *>(edit->parentWidget()))
                target = combo;
            sheet.activateWindow();
            target->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QWidget *focus = QApplication::focusWidget();
            focused = focus == target || target->isAncestorOf(focus) || (focus && focus->isAncestorOf(target));
            if (!focus)
                focus = target;
            const size_t before = messages.shown.size();
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focus, QString::fromLatin1(value));
            // What the keys could put in (a field may rewrite it at once).
            taken.typed = QString::fromLatin1(value).left(edit->maxLength());
            typed = true;
            if (!sheet.PressOK()) {
                refused = sheet.isVisible();
                told = messages.shown.size() > before;
                sheet.PressCancel();
            }
        });
        at = std::string(kind.name) + " " + where.toStdString();
        const std::string now = at + " = " + value + ": ";
        if (!reached)
            failures.push_back(now + "the field no longer shows");
        if (!typed)
            return taken;
        ++cases;
        if (!focused)
            failures.push_back(now + "the field took no focus");
        if (refused) {
            if (!told)
                failures.push_back(now + "refused without a word");
            return taken;
        }
        const std::vector<CLbParts *> before = Parts();
        if (kind.newTool)
            DrawNewPart(kind.newTool);
        const QString path = tmp.filePath(QStringLiteral("limits.VPF"));
        // The new part goes again after the check: the next value starts
        // from the same page.
        struct Tidy {
            Limits &t;
            const std::vector<CLbParts *> &before;
            ~Tidy()
            {
                std::vector<CLbParts *> added;
                for (CLbParts *p : t.Parts())
                    if (std::find(before.begin(), before.end(), p) == before.end())
                        added.push_back(p);
                t.Delete(added);
            }
        } tidy{*this, before};
        if (kind.newTool && Parts().size() != before.size() + 1)
            failures.push_back(now + "no new part came");
        if (!Doc()->DoSave(path)) {
            failures.push_back(now + "the document did not save");
            return taken;
        }
        CVeskDoc reopened;
        if (!reopened.OnOpenDocument(path)) {
            failures.push_back(now + "the saved document does not open");
            return taken;
        }
        if (PartCount(reopened) != PartCount(*Doc()))
            failures.push_back(now + "parts lost on the way");
        taken.shown = ReadBack(kind, parts, pageIndex, field);
        return taken;
    }

    // Whether a field took only the leading whole number of a text that is
    // more than one ("1e3" as 1, "inf" as 0), as a field of whole numbers
    // may.
    static bool ReadAsLeadingDigits(const QString &typed, double back)
    {
        static const QRegularExpression leading(QStringLiteral("^[-+]?\\d*"));
        const QString digits = leading.match(typed).captured();
        return digits != typed && digits.toDouble() == back;
    }

    // A number the sheet took must come back as a number, and a larger one
    // typed may not come back smaller (a value past an int that wrapped
    // round, a width stored as 0, an infinity taken for the least). A field
    // that takes letters is a text.
    void Judge(const std::string &at, std::vector<Taken> taken)
    {
        for (const Taken &t : taken)
            if (t.shown && *t.shown == QLatin1String("x") && t.typed == QLatin1String("x"))
                return;
        std::vector<std::pair<double, const Taken *>> numbers;
        for (const Taken &t : taken) {
            if (!t.shown)
                continue;
            bool number = false;
            const double back = t.shown->toDouble(&number);
            if (!number || !std::isfinite(back)) {
                failures.push_back(at + " = " + t.value + ": shows " + t.shown->toStdString());
                continue;
            }
            // Typed values the program reads as numbers (its one reading:
            // "1e300" and "nan" are none).
            const std::optional<double> typed = ReadNumber(t.typed);
            if (typed && !ReadAsLeadingDigits(t.typed, back))
                numbers.emplace_back(*typed, &t);
        }
        std::stable_sort(numbers.begin(), numbers.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t i = 1; i < numbers.size(); ++i) {
            const Taken &lower = *numbers[i - 1].second, &higher = *numbers[i].second;
            if (higher.shown->toDouble() < lower.shown->toDouble())
                failures.push_back(at + " = " + higher.value + ": shows " + higher.shown->toStdString() +
                                   ", less than " + lower.shown->toStdString() + " for " + lower.value);
        }
    }

    // Every number field of the sheets of the kinds gets each hostile value.
    void Check(const std::vector<Kind> &kinds)
    {
        ASSERT_TRUE(Start());
        messages.answers.clear();
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(kind.name);
            std::vector<CLbParts *> parts;
            // Each field starts from the parts as made: what a reveal for an
            // earlier field changed (a kind chosen, a box checked) is gone.
            auto renew = [&] {
                Delete(parts);
                parts = kind.make();
                for (CLbParts *part : parts)
                    Page().AddPart(part);
            };
            renew();
            {
                const QString path = tmp.filePath(QStringLiteral("limits.VPF"));
                CVeskDoc reopened;
                if (!Doc()->DoSave(path) || !reopened.OnOpenDocument(path)) {
                    ADD_FAILURE() << "the untouched " << kind.name << " does not save and open";
                    Delete(parts);
                    continue;
                }
            }
            const std::vector<std::vector<Field>> pages = FieldsOf(kind, parts);
            EXPECT_FALSE(pages.empty()) << kind.name << " has no sheet";
            for (int p = 0; p < int(pages.size()); ++p)
                for (const Field &field : pages[size_t(p)]) {
                    renew();
                    std::string at;
                    std::vector<Taken> taken;
                    for (const char *value : kHostile)
                        taken.push_back(TryValue(kind, parts, p, field, value, at));
                    Judge(at, taken);
                }
        }
        std::string all;
        for (const std::string &f : failures)
            all += f + "\n";
        EXPECT_TRUE(failures.empty()) << failures.size() << " of " << cases << " cases:\n" << all;
        EXPECT_GT(cases, 100);
        EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
    }

    // A picture file for the image part.
    QString Picture()
    {
        const QString picture = tmp.filePath(QStringLiteral("picture.png"));
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(QColor(90, 160, 220));
        EXPECT_TRUE(image.save(picture));
        return picture;
    }
};

// The kinds are tried in three suites, which run side by side.
struct LimitsOfFigures : Limits {};
struct LimitsOfTexts : Limits {};
struct LimitsOfCodes : Limits {};

} // namespace

TEST_F(LimitsOfFigures, EveryNumberFieldOfEverySheetKeepsTheDocumentOpenable)
{
    const QString picture = Picture();
    Check({
        {"figure", One([] { return sample::Figure(CLbFigParts::RECTANGLE, -200, -100, 0, 0, RGB(200, 220, 255)); })},
        {"line", One([] { return sample::Line(-200, 50, 0, 120); })},
        {"image", One([&picture] {
             auto *image = new CLbImageParts(CRectD(-200, -100, 100, 100));
             EXPECT_TRUE(image->LoadImageFile(picture));
             return static_cast<CLbParts *>(image);
         })},
        {"metafile", One([] {
             auto *m = new CLbWmfParts(CRectD(-200, -100, 0, 100));
             mfbytes::Wmf w;
             w.objects = 1;
             w.Window(0, 0, 1440, 1440).Pen(0, 20, RGB(20, 20, 120)).Select(0).MoveTo(0, 0).LineTo(1440, 720);
             EXPECT_EQ(m->EnsureMetafile().LoadWindowsBytes(w.Bytes(1440, 0, 0, 1440, 1440)), CWMF::kOk);
             return static_cast<CLbParts *>(m);
         })},
        {"object", One([] {
             auto *ole = new CLbOLEParts(CRectD(-200, -100, 0, 0));
             auto *item = new CLbCntrItem;
             item->SetStoredBytes(
                 std::vector<uint8_t>(16, 3),
                 cfbytes::Build({{cfbytes::CompObjName(), cfbytes::CompObjStream("Chart", "Chart.8")}}));
             ole->SetItem(item);
             return static_cast<CLbParts *>(ole);
         })},
        {"group", One([] {
             auto *g = new CLbGroupParts;
             std::list<CLbParts *> kids{sample::Figure(CLbFigParts::ELLIPSE, -200, -100, -100, 0, RGB(250, 200, 200)),
                                        sample::Line(-90, -100, 0, 0)};
             g->AddParts(kids);
             return static_cast<CLbParts *>(g);
         })},
        // Several parts at once, whose values differ: the fields open empty.
        {"figures",
         [] {
             return std::vector<CLbParts *>{
                 sample::Figure(CLbFigParts::ROUND_RECT, -200, 0, -100, 80, RGB(200, 250, 200)),
                 sample::Line(-80, 0, 0, 90)};
         },
         kFigureSettings},
        // Nothing selected: the defaults of new figures, and the label's
        // background.
        {"figure defaults", [] { return std::vector<CLbParts *>{}; }, kFigureSettings, kRectangleTool},
        {"background", [] { return std::vector<CLbParts *>{}; }, kBackground},
    });
}

TEST_F(LimitsOfTexts, EveryNumberFieldOfEverySheetKeepsTheDocumentOpenable)
{
    Check({
        {"text", One([] {
             auto t = TextPart(Sjis("あいう"));
             t->SetTextFrame(CRectD(-100, -100, 200, 0));
             return static_cast<CLbParts *>(t.release());
         })},
        {"date", One([] {
             auto *d = new CLbDateParts;
             d->m_layout.SetDirection(1);
             d->SetTextFrame(CRectD(-100, 50, 200, 150));
             d->m_strText = d->SetDateToNow(d->m_date);
             d->RebuildText();
             return static_cast<CLbParts *>(d);
         })},
        {"art text", One([] {
             auto *art = new CLbArtTextParts;
             art->CreateFromParam(MeasuredArtParam("ABC", 0, 0), 254.0, {-150, -100});
             return static_cast<CLbParts *>(art);
         })},
        // Several parts at once, whose values differ: the fields open empty.
        {"texts",
         [] {
             auto across = TextPart(Sjis("あいう"), 1), down = TextPart(Sjis("えお"), 0);
             across->SetTextFrame(CRectD(-200, -100, 0, -20));
             down->SetTextFrame(CRectD(50, -100, 100, 100));
             return std::vector<CLbParts *>{across.release(), down.release()};
         },
         kTextSettings},
        // Nothing selected: the defaults of new texts.
        {"text defaults", [] { return std::vector<CLbParts *>{}; }, kTextSettings, kHorizontalTextTool},
    });
}

TEST_F(LimitsOfCodes, EveryNumberFieldOfEverySheetKeepsTheDocumentOpenable)
{
    Check({
        {"table", One([] { return static_cast<CLbParts *>(sample::Table(2, 3, -200, -100, 300, 150)); })},
        {"calendar", One([] {
             auto *c = new CLbCalendarParts;
             c->AddPoint({-200, -100});
             c->MoveHandle(nullptr, 4, 300, 200);
             c->m_param.nYear = 2024;
             c->m_param.nMonth = 3;
             return static_cast<CLbParts *>(c);
         })},
        {"barcode", One([] {
             auto *b = new CLbBarcodeParts;
             b->m_strData = "490123456789";
             b->AddPoint({-200, 0});
             b->SetSize(nullptr, 300, 120, {-200, 0});
             return static_cast<CLbParts *>(b);
         })},
        {"QR code", One([] {
             auto *q = new CLbQRcodeParts;
             q->m_data.m_nMode = 2;
             q->m_data.m_nKind = 3;
             q->m_data.m_str[CQRCodeData::kTextBody] = "ABC";
             q->m_param.m_nModel = 1;
             q->m_param.m_nLevel = 1;
             q->m_param.m_nVersion = 1;
             q->m_param.m_bAutoAdjust = 1;
             q->m_param.m_dCellSize = 0.6;
             q->AddPoint({0, 0});
             q->SetSize(nullptr, 200, 200, {0, 0});
             return static_cast<CLbParts *>(q);
         })},
        {"numbering", One([] { return Numbering(false); })},
        {"numbering barcode", One([] { return Numbering(true); })},
        {"seal", One([] {
             auto *seal = new CLbStampParts;
             seal->Record() = StampRecord::Default();
             seal->AddPoint({0, 0});
             PrepareStampLayout(nullptr, *seal, CPointD(150, 150), true);
             return static_cast<CLbParts *>(seal);
         })},
        {"customer barcode", One([] {
             auto *c = new CLbCustomerBarParts;
             c->m_strData = "2630023-3-3-5";
             c->AddPoint({-200, 0});
             c->FitCustomerToBox(nullptr, {900, 90});
             const IntSize s = c->CalcSymbolSize(nullptr);
             c->m_nBoxWidth = s.cx;
             c->m_nBoxHeight = s.cy;
             c->FitToContent(nullptr, nullptr);
             return static_cast<CLbParts *>(c);
         })},
        {"merge frame", One([] {
             auto *f = new CLbFrameParts;
             f->AddPoint({-200, -100});
             f->MoveHandle(nullptr, 4, 300, 150);
             return static_cast<CLbParts *>(f);
         })},
    });
}
