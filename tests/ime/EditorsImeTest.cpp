// The program's dialogs take Japanese through Qt's own fields: each editor
// opened by its menu item, its text field clicked and romaji typed through
// the real input method (IBus with Anthy). The field shows the reading as it
// is composed, and the dialog's OK, clicked with the reading still being
// composed, puts the whole reading where the dialog stores its text.
#include "ImeFixture.h"

#include "data/AtenaInputDlg.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "data/DataReplaceDlg.h"
#include "data/DataView.h"
#include "data/RowColumnDialogs.h"
#include "data/TextFind.h"
#include "document/HeaderFooter.h"
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "parts/LbStampParts.h"
#include "platform/Codepage.h"
#include "props_parts/HolidayDialog.h"
#include "props_text/ArtTextSheet.h"
#include "app/VeskPrintApp.h"
#include "sheets/SheetList.h"
#include "sheets/dialogs/LabelSetDlg.h"
#include "sheets/dialogs/SelectForm.h"
#include "sheets/UserSheetFile.h"
#include "sheets/dialogs/UserSheet.h"
#include "sheets/dialogs/UserSheetEdit.h"
#include "textparts/LbArtTextParts.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTabBar>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <memory>

namespace {

using imetyping::Cp932;
using imetyping::EnsureHiragana;

constexpr unsigned kColumnTitle = 32773, kCardInput = 32974, kFind = 57636, kReplace = 32958, kUserSheets = 32864;

struct EditorsIme : ImeFixture {
    ReadingsSeen seen;

    void SetUp() override
    {
        ImeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qApp->installEventFilter(&seen);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&seen);
        ImeFixture::TearDown();
    }
    static QAbstractButton *OkOf(QWidget *dialog)
    {
        if (auto *box = dialog->findChild<QDialogButtonBox *>())
            if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
                return ok;
        return Button(dialog, 1);
    }
    static QAbstractButton *Button(QWidget *dialog, int id)
    {
        return dialog->findChild<QAbstractButton *>(QStringLiteral("id%1").arg(id));
    }
    // Runs act on the modal dialog of the kind once it shows and has the
    // keys; the call that opens it comes after this one.
    // Runs act on the modal dialog of the kind once it shows and has the
    // keys; the call that opens it comes after this one. The dialog is
    // looked for by a timer, not a loop, so that a dialog it opens in turn
    // runs its own loop on top of nothing of this one.
    template <class Dialog> void WhenShown(std::function<void(Dialog &)> act)
    {
        auto *poll = new QTimer(qApp);
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, act] {
            auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
            const bool shown = dialog && dialog->isActiveWindow();
            if (!shown && waited->elapsed() < 60000)
                return;
            poll->stop();
            poll->deleteLater();
            if (shown)
                act(*dialog);
            else
                ADD_FAILURE() << "the dialog did not come";
        });
        poll->start(20);
    }
    // The field of the dialog clicked with the real mouse and the romaji
    // typed in hiragana; true when the field (or the line edit of its
    // combo box) showed the reading.
    bool TypeReading(QWidget &dialog, const char *fieldName, const char *romaji, const QString &reading)
    {
        QWidget *field = dialog.findChild<QWidget *>(QString::fromLatin1(fieldName));
        if (!field) {
            ADD_FAILURE() << "no field " << fieldName;
            return false;
        }
        EXPECT_TRUE(ClickAt(field));
        if (!WaitFor([&] { return QApplication::focusWidget() == field || field->isAncestorOf(QApplication::focusWidget()); })) {
            ADD_FAILURE() << "the click gave " << fieldName << " no keys";
            return false;
        }
        seen.field = QApplication::focusWidget();
        seen.readings.clear();
        EXPECT_TRUE(EnsureHiragana());
        EXPECT_TRUE(TypeRomaji(Env(), QString::fromLatin1(romaji)));
        const bool shown = WaitFor([&] { return !seen.readings.isEmpty() && seen.readings.last() == reading; });
        EXPECT_TRUE(shown) << fieldName << " showed: " << seen.readings.join(',').toStdString();
        return shown;
    }
    // Space pressed on a reading: the conversion Anthy shows in its place,
    // still being composed (empty when none came).
    QString Convert()
    {
        const QString reading = seen.readings.isEmpty() ? QString() : seen.readings.last();
        EXPECT_TRUE(PressKeys(Env(), {"space"}));
        if (!WaitFor([&] { return !seen.readings.isEmpty() && seen.readings.last() != reading; })) {
            ADD_FAILURE() << "no conversion of " << reading.toStdString();
            return {};
        }
        return seen.readings.last();
    }
    // The button clicked with the real mouse; with closes, true once the
    // dialog went.
    static bool Press(QWidget &dialog, QAbstractButton *button, bool closes)
    {
        if (!button) {
            ADD_FAILURE() << "no such button";
            return false;
        }
        QPointer<QWidget> alive(&dialog);
        EXPECT_TRUE(ClickAt(button));
        if (!closes)
            return true;
        const bool gone = WaitFor([&] { return !alive || !alive->isVisible(); });
        EXPECT_TRUE(gone) << button->text().toStdString() << " left the dialog up";
        return gone;
    }
    // Once the modal dialog of the kind shows: its field is clicked, the
    // romaji typed in hiragana, and, with the reading still composed, its
    // OK clicked. shown tells whether the field showed the reading.
    template <class Dialog>
    void TypeWhenShown(const char *fieldName, const char *romaji, QString expected, bool &shown)
    {
        WhenShown<Dialog>([=, this, &shown](Dialog &dialog) {
            shown = TypeReading(dialog, fieldName, romaji, expected);
            Press(dialog, OkOf(&dialog), true);
        });
    }
    // The data window with one record for each text, in column A.
    CDataView *DataWindowWith(std::initializer_list<const char *> cells)
    {
        CDataView *data = DataWindow();
        if (!data)
            return nullptr;
        for (const char *text : cells) {
            auto record = Doc()->NewDataRecord(true);
            record->SetCell(0, Cp932(text));
            Doc()->Records.push_back(record);
        }
        Doc()->UpdateAllViews(nullptr);
        Idle();
        return data;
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
        {"the user sheet editor's name, in the list the manager saves",
         [&](bool &shown) {
             WhenShown<CUserSheet>([&](CUserSheet &manager) {
                 TypeWhenShown<CUserSheetEdit>("id1477", "kawa", reading, shown);
                 Press(manager, Button(&manager, 1290), false); // 新規作成
                 EXPECT_TRUE(WaitFor([&] { return manager.m_list->count() == 1 && manager.isActiveWindow(); }))
                     << "the editor left no sheet";
                 Press(manager, Button(&manager, 1), true); // 保存して終了
             });
             Menu(kUserSheets);
         },
         [&] {
             SheetPtrList back;
             ReadUserSheetFile(SheetListPath(app->m_folders.appData.toStdString(), sheetlists::kUserList), back);
             return back.empty() ? std::string("(no sheet)") : back.back()->productName;
         }},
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

// The find and replace dialogs of the data window run with what is still
// being composed in their fields: a conversion not yet committed when their
// buttons are clicked is what they search for, and a reading left in the
// replacement field when the search field is clicked is what they put in.
TEST_F(EditorsIme, FindAndReplaceRunWithAConversionStillComposed)
{
    CDataView *data = DataWindowWith({"海", "山", "日本語の本"});
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(WaitFor([&] { return data->isVisible() && data->CurrentRow() == 0; }));
    const QString japanese = QStringLiteral("日本語");

    QString converted;
    bool found = false;
    WhenShown<CTextFind>([&](CTextFind &find) {
        if (TypeReading(find, "id1799", "nihongo", QStringLiteral("にほんご"))) {
            converted = Convert();
            Press(find, Button(&find, 1820), false); // 検索↓
            found = WaitFor([&] { return data->CurrentRow() == 2; });
        }
        Press(find, Button(&find, 2), true);
    });
    Menu(kFind);
    EXPECT_EQ(converted, japanese);
    EXPECT_TRUE(found) << "found row " << data->CurrentRow() << ", said: " << messages.lastText().toStdString();

    const size_t said = messages.shown.size();
    WhenShown<CDataReplaceDlg>([&](CDataReplaceDlg &replace) {
        if (TypeReading(replace, "id1768", "kawa", QStringLiteral("かわ")) &&
            TypeReading(replace, "id1765", "nihongo", QStringLiteral("にほんご"))) {
            converted = Convert();
            Press(replace, Button(&replace, 1747), false); // 全置換
            EXPECT_TRUE(WaitFor([&] { return messages.shown.size() > said; })) << "全置換 said nothing";
        }
        Press(replace, Button(&replace, 2), true);
    });
    Menu(kReplace);
    EXPECT_EQ(converted, japanese);
    EXPECT_EQ(messages.lastText(), QStringLiteral("1個所 置換えました。"));
    ASSERT_EQ(Doc()->Records.size(), 3u);
    EXPECT_EQ(Doc()->Records[2]->Cell(0), Cp932("かわ"));
    EXPECT_EQ(Doc()->Records[0]->Cell(0), Cp932("海"));
}

// Fields that keep ASCII or half-width katakana take what the input method
// gives for them in hiragana mode: a reading as hiragana, digits full width,
// the hyphen as the long-vowel mark. Each is typed and committed with
// Return, as a user does, the dialog confirmed and the part placed; the
// part holds the code or the reading in its stored form. A customer
// barcode's first postcode part moves the caret on once it holds three
// digits, full-width ones included.
TEST_F(EditorsIme, CodeAndReadingFieldsTakeWhatTheInputMethodGives)
{
    // Types romaji into the field and commits what the input method shows.
    auto typeAndCommit = [this](QWidget &dialog, const char *field, const char *romaji, const char *reading) {
        if (!TypeReading(dialog, field, romaji, QString::fromUtf8(reading)))
            return false;
        auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(field));
        EXPECT_TRUE(PressKeys(Env(), {"Return"}));
        const bool committed = WaitFor([&] { return edit && !edit->text().isEmpty(); });
        EXPECT_TRUE(committed) << field << " took nothing";
        return committed;
    };
    // OK, and when the dialog refuses it, its message told and Cancel.
    auto confirm = [this](QWidget &dialog, bool typed) {
        QPointer<QWidget> alive(&dialog);
        const size_t said = messages.shown.size();
        if (typed) {
            EXPECT_TRUE(ClickAt(OkOf(&dialog)));
            WaitFor([&] { return !alive || !alive->isVisible() || messages.shown.size() > said; });
        }
        if (alive && alive->isVisible()) {
            ADD_FAILURE() << "the dialog stayed: " << (messages.shown.size() > said ? messages.lastText().toStdString() : "");
            auto *box = alive->findChild<QDialogButtonBox *>();
            QAbstractButton *cancel = box ? box->button(QDialogButtonBox::Cancel) : Button(alive, 2);
            if (!cancel || !Press(*alive, cancel, true))
                if (auto *d = qobject_cast<QDialog *>(alive.data())) // no way out for a user: the test must not hang
                    d->reject();
        }
    };
    struct Row {
        const char *editor;
        unsigned command;
        std::function<bool(QWidget &)> type;
        std::function<std::string()> stored;
        const char *expected;
    };
    const Row rows[] = {
        {"the QR code's reading and telephone", CVeskView::kQrCodeCommand,
         [&](QWidget &d) {
             return typeAndCommit(d, "id1814", "kawa", "かわ") && typeAndCommit(d, "id1815", "yamada", "やまだ") &&
                    typeAndCommit(d, "id2069", "03-1234-5678", "０３ー１２３４ー５６７８");
         },
         [&] {
             auto *qr = Only<CLbQRcodeParts>();
             return qr ? qr->m_data.m_str[CQRCodeData::kReading] + "|" + qr->m_data.m_str[CQRCodeData::kTel1]
                       : std::string("(no QR code)");
         },
         "ﾔﾏﾀﾞ|03-1234-5678"},
        {"the customer barcode's postcode and address number", CVeskView::kCustomerBarcodeCommand,
         [&](QWidget &d) {
             auto *second = d.findChild<QWidget *>(QStringLiteral("id1119"));
             auto *address = d.findChild<QWidget *>(QStringLiteral("id1105"));
             if (!typeAndCommit(d, "id1118", "123", "１２３"))
                 return false;
             EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == second; }, 5000))
                 << "three digits did not move on";
             return typeAndCommit(d, "id1119", "4567", "４５６７") &&
                    WaitFor([&] { return QApplication::focusWidget() == address; }, 5000) &&
                    typeAndCommit(d, "id1105", "1-2-3", "１ー２ー３");
         },
         [&] {
             auto *bar = Only<CLbCustomerBarParts>();
             return bar ? bar->m_strData : std::string("(no customer barcode)");
         },
         "12345671-2-3"},
        {"the barcode's code", CVeskView::kBarcodeCommand,
         [&](QWidget &d) { return typeAndCommit(d, "id1107", "490123456789", "４９０１２３４５６７８９"); },
         [&] {
             auto *bar = Only<CLbBarcodeParts>();
             return bar ? bar->m_strData : std::string("(no barcode)");
         },
         "490123456789"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.editor);
        app->CloseAllDocuments(true);
        ASSERT_TRUE(ShowLayout());
        ASSERT_TRUE(WaitFor([this] { return Frame().isActiveWindow(); }));
        bool ran = false;
        WhenShown<QDialog>([&](QDialog &dialog) {
            ran = true;
            confirm(dialog, row.type(dialog));
        });
        Menu(row.command);
        ASSERT_TRUE(ran);
        PlaceOnLabel();
        EXPECT_EQ(row.stored(), Cp932(row.expected));
    }
}

// A number field that reads its number as it is typed, its old value
// selected and typed over in hiragana: the reading the input method
// composes is never taken from under it, every digit reaches the field and
// OK takes the number. The diameters of a disc, through 用紙の設定 ›
// CD直接印刷 › 内径・外径の設定.
TEST_F(EditorsIme, ANumberTypedOverTheSelectedValueKeepsEveryDigit)
{
    const QString disc = QStringLiteral("12cm 内径17mm");
    QString composed, committed;
    WhenShown<CSelectForm>([&](CSelectForm &paper) {
        Press(paper, Button(&paper, 1674), false); // CD直接印刷
        WaitFor([&] { return !paper.m_list->findItems(disc, Qt::MatchStartsWith).isEmpty(); });
        for (int row = 0; row < paper.m_list->count(); ++row)
            if (paper.m_list->item(row)->text().startsWith(disc)) {
                paper.m_list->scrollToItem(paper.m_list->item(row));
                ClickAt(paper.m_list->viewport(), paper.m_list->visualItemRect(paper.m_list->item(row)).center());
                break;
            }
        WaitFor([&] { return Button(&paper, 1374) && Button(&paper, 1374)->isEnabled(); });
        WhenShown<CLabelSetDlg>([&](CLabelSetDlg &diameters) {
            auto *outer = diameters.findChild<QLineEdit *>(QStringLiteral("id1245"));
            ASSERT_NE(outer, nullptr);
            EXPECT_TRUE(ClickAt(outer));
            EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == outer; }));
            EXPECT_TRUE(PressKeys(Env(), {"ctrl+a"}));
            EXPECT_TRUE(WaitFor([&] { return outer->hasSelectedText(); }));
            seen.field = outer;
            seen.readings.clear();
            EXPECT_TRUE(EnsureHiragana());
            EXPECT_TRUE(TypeRomaji(Env(), QStringLiteral("120")));
            WaitFor([&] { return !seen.readings.isEmpty() && seen.readings.last() == QStringLiteral("１２０"); });
            composed = seen.readings.join(',');
            EXPECT_TRUE(PressKeys(Env(), {"Return"}));
            WaitFor([&] { return !outer->text().isEmpty(); });
            committed = outer->text();
            Press(diameters, Button(&diameters, 1), true);
            WhenShown<CSelectForm>([&](CSelectForm &again) { Press(again, Button(&again, 1), true); });
        });
        Press(paper, Button(&paper, 1374), false); // 内径・外径の設定
    });
    messages.answers.push_back(IDYES); // the paper is changed
    Menu(CVeskPrintApp::ID_PAPER_SETUP);
    EXPECT_TRUE(composed.endsWith(QStringLiteral("１２０"))) << composed.toStdString();
    EXPECT_EQ(committed, QStringLiteral("１２０"));
    ASSERT_EQ(Doc()->Sheet.front.fixed.size(), 1u);
    EXPECT_NEAR(Doc()->Sheet.front.fixed[0].labelWidth, 1200, 0.01); // tenths, as the list gives the disc
    EXPECT_TRUE(messages.shown.size() <= 1u) << messages.lastText().toStdString();
}

// A field with a maximum length takes what the input method commits whole,
// as typing key by key would have it: a postcode typed as one reading in
// its first box goes on into the next box (the hyphen is the move), and
// what no box has room for is refused whole with the field's message, the
// field keeping what it had. A number field has no room to run out of: it
// keeps every digit for its range to refuse.
TEST_F(EditorsIme, ACommitPastItsBoxGoesOnOrIsRefusedWhole)
{
    auto text = [](QWidget &dialog, const char *field) {
        auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(field));
        return edit ? edit->text() : QStringLiteral("(no field)");
    };
    // The romaji typed into the field and what the input method shows
    // committed with Return; true once the field took it or a message came.
    auto commit = [&](QWidget &dialog, const char *field, const char *romaji, const char *reading) {
        if (!TypeReading(dialog, field, romaji, QString::fromUtf8(reading)))
            return false;
        const size_t said = messages.shown.size();
        const QString before = text(dialog, field);
        EXPECT_TRUE(PressKeys(Env(), {"Return"}));
        return WaitFor([&] { return text(dialog, field) != before || messages.shown.size() > said; }, 10000);
    };
    struct Row {
        const char *dialog;
        std::function<void()> open;
        std::function<void(QWidget &)> type;
    };
    const QWidget *address = nullptr;
    const Row rows[] = {
        {"the customer barcode's boxes", [&] { Menu(CVeskView::kCustomerBarcodeCommand); },
         [&](QWidget &d) {
             address = d.findChild<QWidget *>(QStringLiteral("id1105"));
             ASSERT_TRUE(commit(d, "id1118", "1000001", "１０００００１"));
             EXPECT_TRUE(WaitFor([&] { return text(d, "id1119") == QStringLiteral("0001"); }, 10000));
             EXPECT_EQ(text(d, "id1118"), QStringLiteral("100"));
             EXPECT_EQ(text(d, "id1119"), QStringLiteral("0001"));
             EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == address; }, 5000))
                 << "the caret did not move on past the full boxes";
             EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
             ASSERT_TRUE(commit(d, "id1105", "12345678901234", "１２３４５６７８９０１２３４"));
             EXPECT_TRUE(WaitFor([&] { return !messages.shown.empty(); }, 10000));
             EXPECT_EQ(messages.lastText(), QStringLiteral("住所表示番号は13桁まで入力可能です"));
             EXPECT_EQ(text(d, "id1105"), QString());
         }},
        {"the barcode's code", [&] { Menu(CVeskView::kBarcodeCommand); },
         [&](QWidget &d) {
             ASSERT_TRUE(commit(d, "id1107", "123456789012345678901234567890123",
                                "１２３４５６７８９０１２３４５６７８９０１２３４５６７８９０１２３"));
             EXPECT_TRUE(WaitFor([&] { return !messages.shown.empty(); }, 10000));
             EXPECT_EQ(messages.lastText(), QStringLiteral("JAN-13は12桁入力して下さい"));
             EXPECT_EQ(text(d, "id1107"), QString());
         }},
        {"the date's hour", [&] { Menu(CVeskView::kDateCommand); },
         [&](QWidget &d) {
             // Every digit kept where the caret was, never cut to the box's
             // length: OK refuses it by its range.
             const QString before = FoldNumberText(text(d, "id1283"));
             ASSERT_TRUE(commit(d, "id1283", "123", "１２３"));
             EXPECT_EQ(FoldNumberText(text(d, "id1283")), before + QStringLiteral("123"));
             EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.dialog);
        app->CloseAllDocuments(true);
        ASSERT_TRUE(ShowLayout());
        ASSERT_TRUE(WaitFor([this] { return Frame().isActiveWindow(); }));
        messages.shown.clear();
        bool ran = false;
        WhenShown<QDialog>([&](QDialog &dialog) {
            ran = true;
            row.type(dialog);
            dialog.reject();
        });
        row.open();
        EXPECT_TRUE(ran);
    }
}

// Placeholders typed with the input method on come full width: the
// numbering format "0###" as "０＃＃＃" and the header's page number "%n"
// as "％ｎ". Each is typed as keys into its field, committed with Return and
// its dialog confirmed; the field keeps what was typed, and it works as the
// placeholder.
TEST_F(EditorsIme, PlaceholdersTypedInFullWidthAreThePlaceholders)
{
    // The field clicked, emptied with BackSpace and the keys typed in
    // hiragana; true once the reading shown was committed with Return.
    auto typeKeys = [this](QWidget &dialog, const char *field, const QStringList &keys, QString reading,
                           const QStringList &convert = {}, const QString &converted = {}) {
        auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(field));
        if (!edit) {
            ADD_FAILURE() << "no field " << field;
            return false;
        }
        EXPECT_TRUE(ClickAt(edit));
        if (!WaitFor([&] { return QApplication::focusWidget() == edit; })) {
            ADD_FAILURE() << "the click gave " << field << " no keys";
            return false;
        }
        EXPECT_TRUE(EnsureHiragana());
        QStringList erase;
        for (qsizetype i = 0; i < edit->text().size(); ++i)
            erase << "BackSpace";
        if (!erase.isEmpty()) {
            EXPECT_TRUE(PressKeys(Env(), erase));
        }
        EXPECT_TRUE(WaitFor([&] { return edit->text().isEmpty(); }, 10000));
        seen.field = edit;
        seen.readings.clear();
        EXPECT_TRUE(PressKeys(Env(), keys));
        if (!WaitFor([&] { return !seen.readings.isEmpty() && seen.readings.last() == reading; })) {
            ADD_FAILURE() << field << " showed: " << seen.readings.join(',').toStdString();
            return false;
        }
        if (!convert.isEmpty()) {
            EXPECT_TRUE(PressKeys(Env(), convert));
            reading = converted;
            if (!WaitFor([&] { return seen.readings.last() == reading; })) {
                ADD_FAILURE() << field << " showed: " << seen.readings.join(',').toStdString();
                return false;
            }
        }
        EXPECT_TRUE(PressKeys(Env(), {"Return"}));
        const bool committed = WaitFor([&] { return !edit->text().isEmpty(); }, 10000);
        EXPECT_TRUE(committed) << field << " took nothing";
        return committed;
    };

    // The numbering sheet's format: OK places a numbering part that shows
    // its start value 1 as 001.
    bool typed = false;
    WhenShown<QDialog>([&](QDialog &sheet) {
        typed = typeKeys(sheet, "id1124", {"0", "numbersign", "numbersign", "numbersign"}, QStringLiteral("０＃＃＃"));
        Press(sheet, OkOf(&sheet), true);
    });
    Menu(CVeskView::kNumberingCommand);
    ASSERT_TRUE(typed);
    PlaceOnLabel();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    auto *numbering = Only<CLbNumberingParts>();
    ASSERT_NE(numbering, nullptr);
    EXPECT_EQ(numbering->m_strFormat, Cp932("０＃＃＃"));
    numbering->FormatNumber(numbering->m_strStart);
    EXPECT_EQ(numbering->m_strDisplay, "001");

    // The header of the print options: its text stands for the page number
    // on each printed sheet.
    typed = false;
    constexpr unsigned kPrintOptions = 32809;
    WhenShown<QDialog>([&](QDialog &sheet) {
        auto *tabs = sheet.findChild<QTabWidget *>();
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("ﾍｯﾀﾞ/ﾌｯﾀ"))
                tabs->setCurrentIndex(i);
        auto *position = sheet.findChild<QComboBox *>(QStringLiteral("id1190"));
        ASSERT_NE(position, nullptr);
        position->setCurrentIndex(2); // centred
        // Anthy shows the n still waiting for its vowel; F9 makes the
        // reading full-width letters.
        typed = typeKeys(sheet, "id1191", {"percent", "n"}, QStringLiteral("％n"), {"F9"}, QStringLiteral("％ｎ"));
        Press(sheet, OkOf(&sheet), true);
    });
    Menu(kPrintOptions);
    ASSERT_TRUE(typed);
    EXPECT_EQ(Doc()->HeaderText, Cp932("％ｎ"));
    EXPECT_EQ(CHeaderFooter::ExpandText(Doc()->HeaderText, 2, 5), "3");
}

namespace {

// Every field with a length limit, given one character (or one byte, where
// the field keeps code page 932 bytes) past its room: typed through the
// input method and committed with Return, and pasted with Ctrl+V. The field
// keeps what was typed, going on into the next box where the row of boxes
// has one, or refuses it whole with its message and keeps what it had;
// never does it take a part of it without a word.
struct TextFieldSweep : EditorsIme {
    struct Limited {
        const char *id;
        int room;          // as the field keeps it
        bool bytes;        // counted in code page 932 bytes
        const char *message;
        const char *next = nullptr;  // the box what does not fit goes on into
        const char *radio = nullptr; // the choice that opens the field
    };
    // The fields of the dialogs opened that have a limit and are not in
    // the table: none may be left out.
    QStringList unlisted;

    static QLineEdit *Field(QWidget &dialog, const char *id)
    {
        return dialog.findChild<QLineEdit *>(QString::fromLatin1(id));
    }
    void Sweep(QWidget &dialog, std::initializer_list<Limited> fields)
    {
        for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
            if (edit->window() == &dialog && edit->maxLength() < 32767 && edit->isEnabled() && edit->isVisibleTo(&dialog) &&
                std::none_of(fields.begin(), fields.end(),
                             [&](const Limited &f) { return edit->objectName() == QLatin1String(f.id); }))
                unlisted << dialog.windowTitle() + QLatin1Char('/') + edit->objectName();
        for (const Limited &f : fields) {
            for (const bool pasted : {false, true}) {
                SCOPED_TRACE(::testing::Message() << f.id << (pasted ? " pasted" : " typed"));
                QLineEdit *edit = Field(dialog, f.id);
                ASSERT_NE(edit, nullptr);
                QLineEdit *next = f.next ? Field(dialog, f.next) : nullptr;
                if (f.radio) {
                    auto *choice = dialog.findChild<QAbstractButton *>(QString::fromLatin1(f.radio));
                    ASSERT_NE(choice, nullptr);
                    if (!choice->isChecked())
                        QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(8, choice->height() / 2));
                    ASSERT_TRUE(WaitFor([&] { return edit->isEnabled(); })) << "the choice left the field greyed";
                }
                // (The real mouse, once: a pointer moved to where it stands
                // would wait for a move that never comes.)
                if (QApplication::focusWidget() != edit) {
                    EXPECT_TRUE(ClickAt(edit));
                }
                ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == edit; })) << "the click gave no keys";
                // The field one short of its room, then two more: a byte
                // field takes one hiragana (two bytes), the others two
                // digits (digits are what most of them hold).
                const QString fill(f.room - 1, f.bytes ? QLatin1Char('x') : QLatin1Char('1'));
                edit->setText(fill);
                if (next)
                    next->clear();
                const size_t said = messages.shown.size();
                const QString more = f.bytes ? QStringLiteral("あ") : QStringLiteral("１２");
                if (pasted) {
                    QGuiApplication::clipboard()->setText(more);
                    EXPECT_TRUE(PressKeys(Env(), {"ctrl+v"}));
                } else {
                    seen.field = edit;
                    seen.readings.clear();
                    EXPECT_TRUE(EnsureHiragana());
                    EXPECT_TRUE(TypeRomaji(Env(), f.bytes ? QStringLiteral("a") : QStringLiteral("12")));
                    ASSERT_TRUE(WaitFor([&] { return !seen.readings.isEmpty() && seen.readings.last() == more; }))
                        << "showed: " << seen.readings.join(',').toStdString();
                    EXPECT_TRUE(PressKeys(Env(), {"Return"}));
                }
                const auto whole = [&] { return edit->text() + (next ? next->text() : QString()); };
                const QString typed = fill + (f.bytes ? more : QStringLiteral("12"));
                WaitFor([&] { return messages.shown.size() > said || whole() != fill; }, 10000);
                if (next) {
                    EXPECT_TRUE(WaitFor([&] { return whole() == typed; }, 10000)) << whole().toStdString();
                    EXPECT_EQ(messages.shown.size(), said) << messages.lastText().toStdString();
                    continue;
                }
                EXPECT_EQ(edit->text(), fill) << "took " << edit->text().size() << " characters of " << typed.size();
                ASSERT_GT(messages.shown.size(), said) << "no word of the refusal";
                EXPECT_EQ(messages.lastText(), QString::fromUtf8(f.message));
            }
        }
    }
    // The dialog that the call opens, swept once it shows and cancelled.
    void SweepWhenShown(const std::function<void()> &open, std::initializer_list<Limited> fields)
    {
        bool ran = false;
        WhenShown<QDialog>([&](QDialog &dialog) {
            ran = true;
            Sweep(dialog, fields);
            dialog.reject();
        });
        open();
        EXPECT_TRUE(ran) << "the dialog did not come";
    }
};

} // namespace

TEST_F(TextFieldSweep, EveryLimitedFieldTakesWhatIsTypedOrPastedOrRefusesItWhole)
{
    {
        SCOPED_TRACE("the art text's characters");
        SweepWhenShown([&] { Menu(CVeskView::kArtTextCommand); },
                       {{"id1125", 63, true, "文字は半角63文字（全角31文字）以内で入力して下さい。"}});
    }
    {
        SCOPED_TRACE("the barcode's code");
        SweepWhenShown([&] { Menu(CVeskView::kBarcodeCommand); }, {{"id1107", 32, false, "JAN-13は12桁入力して下さい"}});
    }
    {
        SCOPED_TRACE("the customer barcode's boxes and size");
        SweepWhenShown([&] { Menu(CVeskView::kCustomerBarcodeCommand); },
                       {{"id1118", 3, false, "", "id1119"},
                        {"id1119", 4, false, "", "id1105"},
                        {"id1105", 13, false, "住所表示番号は13桁まで入力可能です"}});
    }
    {
        SCOPED_TRACE("the numbering's format");
        SweepWhenShown([&] { Menu(CVeskView::kNumberingCommand); },
                       {{"id1124", 255, true, "書式は半角255文字（全角127文字）以内で入力して下さい。"}});
    }
    {
        SCOPED_TRACE("the holiday's comment, from the calendar's format page");
        bool ran = false;
        WhenShown<QDialog>([&](QDialog &sheet) {
            auto *holidays = sheet.findChild<QAbstractButton *>(QStringLiteral("id1014"));
            ASSERT_NE(holidays, nullptr);
            if (auto *tabs = sheet.findChild<QTabWidget *>())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(holidays))
                        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
            ASSERT_TRUE(WaitFor([&] { return holidays->isVisible(); }));
            WhenShown<CHolidayDialog>([&](CHolidayDialog &dialog) {
                ran = true;
                Sweep(dialog, {{"id1846", 40, true, "コメントは半角40文字（全角20文字）以内で入力して下さい。"}});
                dialog.reject();
            });
            Press(sheet, holidays, false);
            WaitFor([&] { return ran && QApplication::activeModalWidget() == &sheet; }, 120000);
            sheet.reject();
        });
        Menu(CVeskView::kCalendarCommand);
        EXPECT_TRUE(ran) << "the holiday dialog did not come";
    }
    {
        SCOPED_TRACE("the data window's numbering");
        CDataView *data = DataWindowWith({"1", "2"});
        ASSERT_NE(data, nullptr);
        data->SelectCells(0, 0, 0);
        data->SelectCells(1, 0, 1);
        constexpr unsigned kNumbering = 33024;
        SweepWhenShown([&] { Menu(kNumbering); }, {{"id2103", 16, false, "開始は１６桁まで入力可能です"},
                                                  {"id1124", 16, false, "ステップは１６桁まで入力可能です"}});
    }
    EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(", ").toStdString();
}

// The comma key gives "、" in hiragana mode: the numbering format "#,###"
// typed so reads "＃、＃＃＃", and its comma groups the digits as the ASCII
// one does. The printed label (the PDF's text) shows 1,000.
TEST_F(EditorsIme, TheCommaTheInputMethodGivesGroupsTheNumberingsDigits)
{
    auto typeAndCommit = [this](QWidget &dialog, const char *field, const QStringList &keys, const QString &reading) {
        auto *edit = dialog.findChild<QLineEdit *>(QString::fromLatin1(field));
        EXPECT_TRUE(edit && ClickAt(edit));
        if (!edit || !WaitFor([&] { return QApplication::focusWidget() == edit; }))
            return false;
        edit->selectAll();
        EXPECT_TRUE(EnsureHiragana());
        seen.field = edit;
        seen.readings.clear();
        EXPECT_TRUE(PressKeys(Env(), keys));
        if (!WaitFor([&] { return !seen.readings.isEmpty() && seen.readings.last() == reading; })) {
            ADD_FAILURE() << field << " showed: " << seen.readings.join(',').toStdString();
            return false;
        }
        EXPECT_TRUE(PressKeys(Env(), {"Return"}));
        return WaitFor([&] { return edit->text() == reading || edit->text() == QStringLiteral("1000"); }, 10000);
    };
    bool typed = false;
    WhenShown<QDialog>([&](QDialog &sheet) {
        typed = typeAndCommit(sheet, "id1124", {"numbersign", "comma", "numbersign", "numbersign", "numbersign"},
                              QStringLiteral("＃、＃＃＃")) &&
                typeAndCommit(sheet, "id1117", {"1", "0", "0", "0"}, QStringLiteral("１０００"));
        Press(sheet, OkOf(&sheet), true);
    });
    Menu(CVeskView::kNumberingCommand);
    ASSERT_TRUE(typed);
    PlaceOnLabel();
    EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    auto *numbering = Only<CLbNumberingParts>();
    ASSERT_NE(numbering, nullptr);
    // The field keeps what was typed.
    EXPECT_EQ(numbering->m_strFormat, Cp932("＃、＃＃＃"));
    const QString printed = PrintedText();
    EXPECT_TRUE(printed.contains(QStringLiteral("1,000"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("、"))) << printed.toStdString();
}
