// The program's dialogs take Japanese through Qt's own fields: each editor
// opened by its menu item, its text field clicked and romaji typed through
// the real input method (IBus with Anthy). The field shows the reading as it
// is composed, and the dialog's OK, clicked with the reading still being
// composed, puts the whole reading where the dialog stores its text.
#include "../app/TestApp.h"
#include "ImeTyping.h"
#include "support/ImeDesktop.h"

#include "data/AtenaInputDlg.h"
#include "data/DataView.h"
#include "data/RowColumnDialogs.h"
#include "parts/LbStampParts.h"
#include "platform/Codepage.h"
#include "props_text/ArtTextSheet.h"
#include "textparts/LbArtTextParts.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

using imetyping::Cp932;
using imetyping::EnsureHiragana;
using imetyping::kOpenDataWindow;

constexpr unsigned kColumnTitle = 32773, kCardInput = 32974;

// Every reading the input method showed in a widget, as Qt delivers it.
struct ReadingsSeen : QObject {
    QPointer<QObject> field;
    QStringList readings;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod && watched == field) {
            const QString reading = static_cast<QInputMethodEvent *>(event)->preeditString();
            if (!reading.isEmpty())
                readings << reading;
        }
        return false;
    }
};

struct EditorsIme : DesignWindowFixture {
    ReadingsSeen seen;

    void SetUp() override
    {
        if (!ImeDesktop::Ready())
            GTEST_SKIP() << ImeDesktop::Why().toStdString();
        DesignWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ShowLayout());
        ASSERT_TRUE(WaitFor([this] { return Frame().isActiveWindow(); }));
        qApp->installEventFilter(&seen);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&seen);
        DesignWindowFixture::TearDown();
    }
    static const QProcessEnvironment &Env() { return ImeDesktop::Environment(); }
    // The real mouse clicked on a point of a widget.
    static bool ClickAt(QWidget *w, QPoint at)
    {
        const QPoint g = w->mapToGlobal(at);
        return RunXDoTool(Env(), {"mousemove", "--sync", QString::number(g.x()), QString::number(g.y()), "click", "1"});
    }
    static QAbstractButton *OkOf(QWidget *dialog)
    {
        if (auto *box = dialog->findChild<QDialogButtonBox *>())
            if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
                return ok;
        return dialog->findChild<QAbstractButton *>(QStringLiteral("id1"));
    }
    // Once the modal dialog of the kind shows (the menu item given after
    // this call opens it): its field is clicked, the romaji typed in
    // hiragana, and, with the reading still composed, its OK clicked.
    // shown tells whether the dialog came and the field showed the reading.
    template <class Dialog>
    void TypeWhenShown(const char *fieldName, const char *romaji, QString expected, bool &shown)
    {
        QTimer::singleShot(0, [=, this, &shown] {
            Dialog *dialog = nullptr;
            if (!WaitFor([&] {
                    dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
                    return dialog && dialog->isActiveWindow();
                })) {
                ADD_FAILURE() << "the dialog did not come";
                return;
            }
            QWidget *field = dialog->template findChild<QWidget *>(QString::fromLatin1(fieldName));
            QAbstractButton *ok = OkOf(dialog);
            if (!field || !ok) {
                ADD_FAILURE() << "no field " << fieldName << " or no OK";
                dialog->reject();
                return;
            }
            seen.field = field;
            seen.readings.clear();
            EXPECT_TRUE(ClickAt(field, QPoint(field->width() / 2, field->height() / 2)));
            EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == field; }));
            EXPECT_TRUE(EnsureHiragana());
            EXPECT_TRUE(TypeRomaji(Env(), QString::fromLatin1(romaji)));
            shown = WaitFor([&] { return !seen.readings.isEmpty() && seen.readings.last() == expected; });
            EXPECT_TRUE(shown) << seen.readings.join(',').toStdString();
            QPointer<QWidget> alive(dialog);
            EXPECT_TRUE(ClickAt(ok, QPoint(ok->width() / 2, ok->height() / 2)));
            EXPECT_TRUE(WaitFor([&] { return !alive || !alive->isVisible(); })) << "OK left the dialog up";
        });
    }
    CDataView *DataWindow()
    {
        Menu(kOpenDataWindow);
        for (ui::View *v : Doc()->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                return d;
        return nullptr;
    }
    // A click of the real mouse on the middle of the label, where a new
    // part that follows the mouse is put down.
    void PlaceOnLabel()
    {
        const CPointD c = view->CurrentLabelRect().CenterPoint();
        const CPointD d = view->LPtoDPExact(c);
        ASSERT_TRUE(ClickAt(view, QPoint(int(d.x), int(d.y))));
        Idle();
    }
    template <class Part> Part *Only()
    {
        Part *found = nullptr;
        for (CLbParts *p : Page().GetParts())
            if (auto *part = dynamic_cast<Part *>(p))
                found = part;
        return found;
    }
};

} // namespace

TEST_F(EditorsIme, EachEditorShowsTheReadingAndItsOkKeepsIt)
{
    struct Row {
        const char *editor;
        // Makes what the editor needs and opens it through its menu item
        // once TypeWhenShown is set to answer it.
        std::function<void(bool &shown)> open;
        // What the editor stored, code page 932, and what it should hold
        // (the seal starts with a name of its own, which the click leaves
        // the caret after).
        std::function<std::string()> stored;
        const char *expected = "かわ";
    };
    const QString reading = QStringLiteral("かわ");
    const Row rows[] = {
        {"the art-text sheet's characters",
         [&](bool &shown) {
             TypeWhenShown<CArtTextSheet>("id1125", "kawa", reading, shown);
             Menu(CVeskView::kArtTextCommand);
             PlaceOnLabel();
         },
         [&] {
             auto *art = Only<CLbArtTextParts>();
             return art ? std::string(art->GetText()) : std::string("(no art text)");
         }},
        {"the seal sheet's name",
         [&](bool &shown) {
             TypeWhenShown<QDialog>("id1581", "kawa", reading, shown);
             Menu(CVeskView::kSealCommand);
             PlaceOnLabel();
         },
         [&] {
             auto *seal = Only<CLbStampParts>();
             return seal ? seal->Record().Text() : std::string("(no seal)");
         },
         "印鑑かわ"},
        {"the column title dialog",
         [&](bool &shown) {
             ASSERT_NE(DataWindow(), nullptr);
             TypeWhenShown<CColumnTitle>("id1596", "kawa", reading, shown);
             Menu(kColumnTitle);
         },
         [&] { return Doc()->ColumnTitles[0]; }},
        {"the address card's name",
         [&](bool &shown) {
             CDataView *data = DataWindow();
             ASSERT_NE(data, nullptr);
             Doc()->AddressData = 1;
             Doc()->ColumnTitles[0] = Cp932("名前");
             Doc()->UpdateAllViews(nullptr);
             TypeWhenShown<CAtenaInputDlg>("id1284", "kawa", reading, shown);
             Menu(kCardInput);
         },
         [&] { return Doc()->Records.empty() ? std::string("(no record)") : std::string(Doc()->Records[0]->Cell(0)); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.editor);
        app->CloseAllDocuments(true);
        ASSERT_TRUE(ShowLayout());
        ASSERT_TRUE(WaitFor([this] { return Frame().isActiveWindow(); }));
        bool shown = false;
        row.open(shown);
        EXPECT_TRUE(shown) << "the field showed no reading";
        EXPECT_EQ(row.stored(), Cp932(row.expected));
    }
}
