// Numbers typed into the text and art-text settings either stay as typed or
// are refused where they were typed: the box margin of the defaults for new
// text, the shadow's offsets emptied, and an art text's outline width, whose
// box takes typing only while the list says "任意指定".
#include "Scenario.h"

#include "../support/InputMethod.h"
#include "../support/SampleLayout.h"
#include "../textengine/ArtTextFixtures.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "codeparts/LbFrameParts.h"
#include "document/VeskDoc.h"
#include "parts/LbBackGround.h"
#include "platform/Codepage.h"
#include "platform/ui/PropertySheet.h"
#include "sheets/dialogs/AskPaperChangeDlg.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/SelectForm.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <map>

namespace {

struct SettingsKept : Scenario {
    // Opens the sheet of the menu item and runs act on it; a sheet that act
    // leaves open is cancelled. False when no sheet came.
    bool OnSheet(unsigned command, const std::function<void(ui::PropertySheet &)> &act)
    {
        bool shown = false;
        Then([&](QWidget *w) {
            auto *sheet = dynamic_cast<ui::PropertySheet *>(w);
            if (!sheet)
                return;
            shown = true;
            act(*sheet);
        });
        Menu(command);
        return shown;
    }
    // The control id of the page that holds the control mark (the pages
    // share ids), the page shown by a click on its tab.
    template <class T> static T *OnPageOf(ui::PropertySheet &sheet, unsigned mark, unsigned id = 0)
    {
        auto *tabs = sheet.findChild<QTabWidget *>();
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (!ui::FindControl(tabs->widget(i), mark))
                continue;
            if (tabs->currentIndex() != i) {
                QTabBar *bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QApplication::processEvents();
            }
            T *control = ui::FindControl<T>(tabs->widget(i), id ? id : mark);
            EXPECT_TRUE(control && control->isVisible()) << id;
            return control;
        }
        ADD_FAILURE() << "no page holds " << mark;
        return nullptr;
    }
    // Typed as the user types: a click into the field, all of it selected
    // and replaced (emptied by Delete); full-width digits come as the input
    // method's keys give them.
    static void TypeInto(QLineEdit *field, const QString &text)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            TypeAsKeys(text);
    }
    static void Choose(QComboBox *box, int index)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QApplication::processEvents();
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        QApplication::processEvents();
        EXPECT_EQ(box->currentIndex(), index);
    }
    static void Tick(QCheckBox *box, bool on)
    {
        if (box->isChecked() != on)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QApplication::processEvents();
        EXPECT_EQ(box->isChecked(), on);
    }
    // A sheet opened after another one closed comes up in front, as it does
    // on a desktop, to be clicked and typed into.
    static void InFront(QWidget &sheet)
    {
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    }
    // OK pressed; true when the sheet took it and closed.
    static bool PressOk(ui::PropertySheet &sheet)
    {
        QPushButton *ok = sheet.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QApplication::processEvents();
        return !sheet.isVisible();
    }
    // The layout as its file holds it.
    QByteArray Saved()
    {
        const QString path = tmp.filePath(QStringLiteral("kept.vpf"));
        QFile::remove(path);
        if (!Doc()->SaveFile(path, DOCMODE_DOCUMENT))
            return {};
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A shown button of a dialog clicked with the mouse.
    static void ClickButton(QWidget *dialog, unsigned id)
    {
        auto *button = ui::FindControl<QAbstractButton>(dialog, id);
        ASSERT_NE(button, nullptr) << "no button " << id;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << "button " << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // ファイル → 用紙の設定 onto the label sheet of the product number,
    // found through the paper dialog's search, the design scaled to it.
    void ChangePaperScaledTo(const QString &product)
    {
        bool found = false;
        WhenModal([&found, product](QWidget *w) {
            auto *dlg = dynamic_cast<CSelectForm *>(w);
            ASSERT_NE(dlg, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            // Pressed once this answer has returned, so that the search
            // dialog it opens is answered in turn.
            QTimer::singleShot(0, dlg, [&found, dlg, product] {
                ClickButton(dlg, 1144); // 検索
                for (int i = 0; i < dlg->m_list->count(); ++i)
                    if (dlg->m_list->item(i)->text().startsWith(product + ' ')) {
                        dlg->m_list->setCurrentRow(i);
                        found = true;
                    }
                ClickButton(dlg, IDOK);
            });
        });
        WhenModal([product](QWidget *w) {
            auto *find = dynamic_cast<CFormFind *>(w);
            ASSERT_NE(find, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            find->m_modelCombo->setEditText(product);
            ClickButton(find, IDOK); // 検索
        });
        Then([&](QWidget *w) {
            auto *ask = dynamic_cast<CAskPaperChangeDlg *>(w);
            ASSERT_NE(ask, nullptr) << "another dialog came: " << w->windowTitle().toStdString();
            EXPECT_TRUE(ui::FindControl<QAbstractButton>(ask, 1875)->isChecked()); // 拡大縮小する
            ClickButton(ask, IDOK);                                                 // はい
        });
        Menu(CVeskPrintApp::ID_PAPER_SETUP);
        ASSERT_TRUE(found);
        ASSERT_EQ(Doc()->Sheet.productName, product.toStdString());
    }
    // What the field shows when the sheet opens again.
    QString Reopened(unsigned command, unsigned id)
    {
        QString shown;
        EXPECT_TRUE(OnSheet(command, [&](ui::PropertySheet &sheet) {
            if (auto *field = OnPageOf<QLineEdit>(sheet, id))
                shown = field->text();
        }));
        return shown;
    }
};

} // namespace

// 文字の設定 with nothing selected: the box behind the text, its fill and
// margin, are kept with the other defaults, shown again next time, and the
// next text frame has them.
TEST_F(SettingsKept, TheDefaultBoxMarginAndFillStayAndReachTheNextText)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Selection().empty());
    ASSERT_TRUE(OnSheet(kTextSettings, [&](ui::PropertySheet &sheet) {
        auto *kind = OnPageOf<QComboBox>(sheet, 1163, 1045);
        ASSERT_NE(kind, nullptr);
        ASSERT_EQ(kind->itemText(0), QStringLiteral("単色"));
        Choose(kind, 0);
        auto *margin = ui::FindControl<QLineEdit>(&sheet, 1163);
        TypeInto(margin, QStringLiteral("3.5"));
        EXPECT_TRUE(PressOk(sheet));
    }));
    EXPECT_EQ(Reopened(kTextSettings, 1163), QStringLiteral("3.5"));
    ASSERT_TRUE(OnSheet(kTextSettings, [&](ui::PropertySheet &sheet) {
        auto *kind = OnPageOf<QComboBox>(sheet, 1163, 1045);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->currentText(), QStringLiteral("単色"));
    }));

    STEP("a frame dragged out and typed into");
    Frame().activateWindow();
    Button(Frame().m_wndEditBar, kHorizontalText);
    Drag(-300, -200, 100, -50);
    Type(QStringLiteral("AB"));
    Key(Qt::Key_Escape);
    ASSERT_EQ(Parts().size(), 1u);
    auto *text = dynamic_cast<CLbTextParts *>(Parts().front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_dMarginX, 35.0);
    EXPECT_EQ(text->m_dMarginY, 35.0);
    EXPECT_EQ(text->m_frameFig.Look().fill.nFillMode, 1);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// The shadow on and an offset emptied: OK is refused with the offset's
// message and the focus in the emptied field, and the offset stays.
TEST_F(SettingsKept, AnEmptiedShadowOffsetIsRefusedAndTheOffsetStays)
{
    ASSERT_TRUE(Start());
    const struct {
        unsigned id;
        const char *message;
    } cases[] = {{1431, "水平は－５０～５０の間で指定してください"}, {1432, "垂直は－５０～５０の間で指定してください"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(OnSheet(kTextSettings, [&](ui::PropertySheet &sheet) {
            auto *on = OnPageOf<QCheckBox>(sheet, 1430);
            ASSERT_NE(on, nullptr);
            Tick(on, true);
            TypeInto(ui::FindControl<QLineEdit>(&sheet, c.id), QStringLiteral("-7"));
            EXPECT_TRUE(PressOk(sheet));
        }));
        ASSERT_TRUE(OnSheet(kTextSettings, [&](ui::PropertySheet &sheet) {
            auto *field = OnPageOf<QLineEdit>(sheet, c.id);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->text(), QStringLiteral("-7"));
            TypeInto(field, QString());
            const size_t before = messages.shown.size();
            EXPECT_FALSE(PressOk(sheet));
            ASSERT_EQ(messages.shown.size(), before + 1);
            EXPECT_EQ(messages.shown.back().text, QString::fromUtf8(c.message));
            EXPECT_EQ(QApplication::focusWidget(), field);
        }));
        EXPECT_EQ(Reopened(kTextSettings, c.id), QStringLiteral("-7"));
    }
    const TEXTSTYLE &style = Doc()->DefaultAttributes.textStyle;
    EXPECT_EQ(style.get<int16_t>(ts::ShadHorzOffset), -7);
    EXPECT_EQ(style.get<int16_t>(ts::ShadVertOffset), -7);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// The outline width of an art text: its box takes typing only while the
// list says "任意指定", and what is typed there is the width after OK.
TEST_F(SettingsKept, AnArtTextsOutlineWidthIsTypedOnlyUnderTheCustomChoice)
{
    ASSERT_TRUE(Start());
    ARTTEXTPARAM p = MeasuredArtParam("ART", 1, 0, 400);
    p.set<uint16_t>(art::OutlineOn, 0);
    p.set<uint16_t>(art::OutlineWidth, 12);
    auto *art = new CLbArtTextParts;
    art->CreateFromParam(p, 254.0, CPointD(-200, -100));
    Page().AddPart(art);
    Page().Select(art, 0);
    ASSERT_TRUE(OnSheet(kProperties, [&](ui::PropertySheet &sheet) {
        auto *outline = OnPageOf<QCheckBox>(sheet, 1317);
        ASSERT_NE(outline, nullptr);
        auto *list = ui::FindControl<QComboBox>(&sheet, 1312);
        auto *width = ui::FindControl<QLineEdit>(&sheet, 1313);
        {
            STEP("an art text without outline, its width 12, given one");
            Tick(outline, true);
            EXPECT_EQ(list->currentText(), QStringLiteral("極細"));
            EXPECT_FALSE(width->isEnabled()) << "the box is open to typing under 極細";
        }
        {
            STEP("任意指定, 3 typed, then 3ﾎﾟｲﾝﾄ chosen");
            Choose(list, 6);
            ASSERT_TRUE(width->isEnabled());
            TypeInto(width, QStringLiteral("3"));
            Choose(list, 3);
            EXPECT_FALSE(width->isEnabled()) << "the box is open to typing under 3ﾎﾟｲﾝﾄ";
        }
        {
            STEP("任意指定 again and ２０ typed, as the input method gives it");
            Choose(list, 6);
            ASSERT_TRUE(width->isEnabled());
            TypeInto(width, QStringLiteral("２０"));
            EXPECT_TRUE(PressOk(sheet));
        }
    }));
    auto *now = dynamic_cast<CLbArtTextParts *>(Parts().front());
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->m_param.OutlineOn());
    EXPECT_EQ(now->m_param.get<uint16_t>(art::OutlineWidth), 20);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A numbering part in a face this machine lacks, its size 0.1 point (the
// smallest it keeps, below what may be typed: a part scaled down) or 10.5,
// moved by fractions of the tenth of a millimetre: its sheet left by OK
// with nothing typed refuses nothing and changes nothing; a size typed is
// taken.
TEST_F(SettingsKept, AnUntouchedNumberingSheetKeepsItsSizeAndFace)
{
    ASSERT_TRUE(Start());
    const struct {
        uint16_t size;
        const char *shown;
    } cases[] = {{1, "0.1"}, {105, "10.5"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        Page().Deselect(nullptr);
        CLbNumberingParts *part = sample::Numbering(c.size);
        part->m_font.SetFaceName("Vesk No Such Face");
        part->Move(0.37, 0.29);
        Page().AddPart(part);
        Page().Select(part, 0);
        const QByteArray before = Saved();
        ASSERT_FALSE(before.isEmpty());
        messages.shown.clear();
        ASSERT_TRUE(OnSheet(kProperties, [&](ui::PropertySheet &sheet) {
            EXPECT_EQ(OnPageOf<QComboBox>(sheet, 1077)->currentText(), QString::fromLatin1(c.shown));
            EXPECT_TRUE(PressOk(sheet)) << messages.lastText().toStdString();
        }));
        EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
        EXPECT_EQ(Saved(), before) << "an untouched OK changed the layout";
    }

    STEP("14 typed as the size");
    ASSERT_TRUE(OnSheet(kProperties, [&](ui::PropertySheet &sheet) {
        InFront(sheet);
        QLineEdit *size = OnPageOf<QComboBox>(sheet, 1077)->lineEdit();
        QTest::mouseClick(size, Qt::LeftButton, {}, QPoint(6, size->height() / 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        TypeAsKeys(QStringLiteral("14"));
        EXPECT_TRUE(PressOk(sheet)) << messages.lastText().toStdString();
    }));
    auto *now = dynamic_cast<CLbNumberingParts *>(Page().GetSelection().front());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->m_font.FontSize(), 140);
    EXPECT_EQ(now->m_font.FaceName(), "Vesk No Such Face");
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A merge frame on the postal code of an address list, left by a first OK,
// then moved a little past the label's left edge and scaled by fractions
// (its boxes follow, and it takes their size), its largest size 10.5 points as the font
// bar gives it: its sheet left by OK with nothing typed leaves the frame
// where and as it is; boxes typed anew lay it out anew.
TEST_F(SettingsKept, AnUntouchedPostcodeFrameSheetLeavesTheFrameAsItIs)
{
    ASSERT_TRUE(Start());
    CVeskDoc &doc = *Doc();
    doc.AddressData = 1;
    doc.ColumnTitles[0] = codepage::fromUtf8("郵便番号").value();
    auto record = doc.NewDataRecord(true);
    record->SetCell(0, "1000001");
    doc.Records.push_back(record);
    auto *frame = new CLbFrameParts;
    frame->AddPoint({-300, -100});
    frame->MoveHandle(nullptr, 4, 300, 100);
    frame->m_nColumn = 0;
    Page().AddPart(frame);
    Page().Select(frame, 0);
    doc.UpdateAllViews(nullptr);
    View()->repaint();
    app->OnIdle(0);
    ASSERT_TRUE(OnSheet(kProperties, [&](ui::PropertySheet &sheet) { EXPECT_TRUE(PressOk(sheet)); }));
    frame = dynamic_cast<CLbFrameParts *>(Page().GetSelection().front());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->m_nDataMode, 1);
    const double labelLeft = -doc.GetLabelSize(View()->CurPage).x / 2;
    frame->Move(labelLeft - Box(frame).left - 0.19, 0.29);
    frame->Scale(&View()->Host, 1.0013, 1.0017, CPointD{0, 0});
    frame->m_dMaxFontSize = 105;
    const CRectD placed = Box(frame);
    ASSERT_LT(placed.left, labelLeft);

    const QByteArray before = Saved();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(OnSheet(kProperties, [&](ui::PropertySheet &sheet) {
        EXPECT_EQ(OnPageOf<QComboBox>(sheet, 1585)->currentText(), QStringLiteral("10"));
        EXPECT_TRUE(PressOk(sheet)) << messages.lastText().toStdString();
    }));
    EXPECT_EQ(Saved(), before) << "an untouched OK changed the layout";
    frame = dynamic_cast<CLbFrameParts *>(Page().GetSelection().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Box(frame).left, placed.left);
    EXPECT_EQ(frame->m_dMaxFontSize, 105);

    STEP("the boxes' height typed: the frame takes their new size");
    ASSERT_TRUE(OnSheet(kProperties, [&](ui::PropertySheet &sheet) {
        InFront(sheet);
        TypeInto(OnPageOf<QLineEdit>(sheet, 1735), QStringLiteral("100"));
        EXPECT_TRUE(PressOk(sheet)) << messages.lastText().toStdString();
    }));
    frame = dynamic_cast<CLbFrameParts *>(Page().GetSelection().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nPostcodeBoxes[5], 100);
    EXPECT_NEAR(Box(frame).Height(), 110, 1e-9);
    EXPECT_GE(Box(frame).left, labelLeft) << "the boxes laid out anew lie on the label";
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// A postcode frame of an address list, made into its boxes by choosing the
// postcode column, then given another size by a scaled paper change or by a
// handle dragged past where the boxes follow: its sheet left by OK with
// nothing changed leaves it at that size, where it is.
TEST_F(SettingsKept, APostcodeFrameSizedSinceKeepsItsSizeThroughAnUntouchedSheet)
{
    ASSERT_TRUE(Start());
    CVeskDoc &doc = *Doc();
    doc.AddressData = 1;
    doc.ColumnTitles[0] = codepage::fromUtf8("郵便番号").value();
    doc.ColumnTitles[1] = codepage::fromUtf8("名前").value();
    auto record = doc.NewDataRecord(true);
    record->SetCell(0, "1000001");
    record->SetCell(1, "Sato");
    doc.Records.push_back(record);
    auto *frame = new CLbFrameParts;
    frame->AddPoint({-300, -100});
    frame->MoveHandle(nullptr, 4, 600, 100);
    frame->m_nColumn = 1;
    Page().AddPart(frame);
    Page().Select(frame, 0);
    doc.UpdateAllViews(nullptr);
    View()->repaint();
    app->OnIdle(0);
    {
        STEP("the postcode column chosen on 枠");
        ASSERT_TRUE(OnSheet(kProperties, [&](ui::PropertySheet &sheet) {
            auto *columns = OnPageOf<QListWidget>(sheet, 1162);
            ASSERT_NE(columns, nullptr);
            QTest::mouseClick(columns->viewport(), Qt::LeftButton, {}, columns->visualItemRect(columns->item(0)).center());
            EXPECT_TRUE(PressOk(sheet)) << messages.lastText().toStdString();
        }));
        frame = dynamic_cast<CLbFrameParts *>(Page().GetSelection().front());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->m_nColumn, 0);
        EXPECT_NEAR(Box(frame).Width(), frame->PostcodeBoxExtent().cx, 1e-6);
        EXPECT_NEAR(Box(frame).Height(), frame->PostcodeBoxExtent().cy, 1e-6);
    }
    auto untouchedOkKeeps = [&] {
        frame = dynamic_cast<CLbFrameParts *>(Page().GetSelection().front());
        ASSERT_NE(frame, nullptr);
        const CRectD sized = Box(frame);
        const QByteArray before = Saved();
        ASSERT_FALSE(before.isEmpty());
        ASSERT_TRUE(OnSheet(kProperties, [&](ui::PropertySheet &sheet) {
            InFront(sheet);
            EXPECT_TRUE(PressOk(sheet)) << messages.lastText().toStdString();
        }));
        frame = dynamic_cast<CLbFrameParts *>(Page().GetSelection().front());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(Box(frame), sized) << "an untouched OK gave the frame another size";
        EXPECT_EQ(Saved(), before) << "an untouched OK changed the layout";
    };
    {
        STEP("its bottom-right handle dragged out past the boxes' tallest");
        const CRectD box = Box(frame);
        Drag(box.right, box.bottom, box.right + 700, box.bottom + 150);
        frame = dynamic_cast<CLbFrameParts *>(Page().GetSelection().front());
        ASSERT_NE(frame, nullptr);
        ASSERT_GT(Box(frame).Height(), frame->PostcodeBoxExtent().cy + 100);
        untouchedOkKeeps();
    }
    {
        STEP("用紙の設定: エーワン 28191, scaled");
        Frame().activateWindow();
        ChangePaperScaledTo(QStringLiteral("28191"));
        ASSERT_FALSE(Page().GetParts().empty());
        auto *moved = dynamic_cast<CLbFrameParts *>(Page().GetParts().front());
        ASSERT_NE(moved, nullptr);
        Page().Select(moved, 0);
        ASSERT_LT(Box(moved).Width(), moved->PostcodeBoxExtent().cx);
        untouchedOkKeeps();
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// 背景 on a label left by OK with nothing changed: no background that
// nobody set up is added, and one lying other than the label (kept from a
// label of another size) stays as it lies; a kind chosen is taken.
TEST_F(SettingsKept, AnUntouchedBackgroundSheetLeavesTheLabelAsItWas)
{
    constexpr unsigned kBackground = 32821;
    ASSERT_TRUE(Start());
    auto pressOk = [](ui::PropertySheet &sheet) { EXPECT_TRUE(PressOk(sheet)); };
    const QByteArray bare = Saved();
    ASSERT_TRUE(OnSheet(kBackground, pressOk));
    EXPECT_EQ(Page().GetBackground(), nullptr);
    EXPECT_EQ(Saved(), bare) << "an untouched OK changed the layout";

    STEP("パターン chosen");
    ASSERT_TRUE(OnSheet(kBackground, [&](ui::PropertySheet &sheet) {
        InFront(sheet);
        auto *pattern = OnPageOf<QRadioButton>(sheet, 1887);
        ASSERT_NE(pattern, nullptr);
        QTest::mouseClick(pattern, Qt::LeftButton, {}, QPoint(8, pattern->height() / 2));
        EXPECT_TRUE(PressOk(sheet));
    }));
    auto *background = dynamic_cast<CLbBackGround *>(Page().GetBackground());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->m_fill.Kind(), 1);
    const CPointD label = Doc()->GetLabelSize(View()->CurPage);
    EXPECT_EQ(Box(background), CRectD(-label.x / 2, -label.y / 2, label.x / 2, label.y / 2));

    STEP("a background lying other than the label, untouched");
    background->SetRect(CRectD(-300.25, -200.5, 300.25, 200.5));
    const QByteArray before = Saved();
    ASSERT_TRUE(OnSheet(kBackground, pressOk));
    EXPECT_EQ(Saved(), before) << "an untouched OK changed the layout";
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// 環境設定 left by OK stores only what was changed in it: values nobody set
// stay unstored (their defaults are the program's to change), one tick
// stores that one value, and a value the sheet shows otherwise than it was
// stored (a paper choice at start without the start menu off) is stored as
// shown.
TEST_F(SettingsKept, TheEnvironmentSheetStoresOnlyWhatChanged)
{
    constexpr unsigned kEnvironmentSettings = 32861;
    profile.WriteProfileInt("Config", "ToSheetInfo", 1);
    ASSERT_TRUE(Start());
    auto stored = [this] {
        std::map<std::string, std::string> values;
        for (const std::string &section : profile.GetProfileSections())
            for (const std::string &entry : profile.GetProfileEntries(section))
                values["[" + section + "] " + entry] = profile.GetProfileString(section, entry, {});
        return values;
    };
    auto pressOk = [](ui::PropertySheet &sheet) {
        for (unsigned mark : {1063u, 1384u, 1108u}) // every page seen
            OnPageOf<QWidget>(sheet, mark);
        EXPECT_TRUE(PressOk(sheet));
    };
    auto before = stored();
    ASSERT_TRUE(OnSheet(kEnvironmentSettings, pressOk));
    auto expected = before;
    expected["[Config] ToSheetInfo"] = "0";
    EXPECT_EQ(stored(), expected);

    STEP("最前面に表示する ticked");
    before = stored();
    ASSERT_TRUE(OnSheet(kEnvironmentSettings, [&](ui::PropertySheet &sheet) {
        InFront(sheet);
        Tick(OnPageOf<QCheckBox>(sheet, 1063), true);
        EXPECT_TRUE(PressOk(sheet));
    }));
    expected = before;
    expected["[Config] GridFront"] = "1";
    EXPECT_EQ(stored(), expected);

    STEP("untouched again");
    before = stored();
    ASSERT_TRUE(OnSheet(kEnvironmentSettings, [&](ui::PropertySheet &sheet) {
        InFront(sheet);
        pressOk(sheet);
    }));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}

// The up-down arrows beside a field only step it: Tab from the field goes
// past them, so what is typed next never lands in their hidden reading.
TEST_F(SettingsKept, TabFromAFieldGoesPastTheArrowsBesideIt)
{
    constexpr unsigned kEnvironmentSettings = 32861;
    ASSERT_TRUE(Start());
    const struct {
        unsigned command, field, arrows;
    } cases[] = {{kTextSettings, 1431, 1517},
                 {kTextSettings, 1432, 1518},
                 {kTextSettings, 1163, 1158},
                 {kEnvironmentSettings, 1108, 1504}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_TRUE(OnSheet(c.command, [&](ui::PropertySheet &sheet) {
            if (c.field == 1431 || c.field == 1432)
                Tick(OnPageOf<QCheckBox>(sheet, 1430), true);
            auto *field = OnPageOf<QLineEdit>(sheet, c.field);
            auto *arrows = ui::FindControl<QAbstractSpinBox>(&sheet, c.arrows);
            ASSERT_TRUE(field && arrows);
            TypeInto(field, QStringLiteral("2"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            EXPECT_TRUE(now != arrows && !arrows->isAncestorOf(now)) << "Tab went into the arrows";
            // The field as it was left (a margin is shown with its tenths)
            // and its arrows keep what they had.
            const QString left = field->text(), stepped = arrows->text();
            TypeAsKeys(QStringLiteral("6.7"));
            EXPECT_EQ(arrows->text(), stepped);
            EXPECT_EQ(field->text(), left);
        }));
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}
