// The text settings sheet as the design view opens it: over the selected
// text parts, as one text or date part's properties, and what OK, Apply and
// Cancel leave on the label and in the undo history.
#include "../view/ViewFixture.h"

#include "foundation/widgets/FontComboBox.h"
#include "foundation/widgets/PaletteColors.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/ui/CmdTarget.h"
#include "props_figure/GradientTools.h"
#include "props_text/FontSheet.h"
#include "props_text/TextSheets.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/ViewServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace {

// Takes the place of the application's services so that no modal loop runs. RunPropertySheet
// prepares the sheet, passes it to the test's answer while it is still alive, and returns what the
// answer returns as the sheet's result.
struct SheetServices : ViewServices {
    PartSheetRegistry registry;
    PaletteColors palette;
    // Each test sets this before it opens a sheet. The lambdas press the sheet's buttons
    // themselves and return 1 after OK or 2 after Cancel.
    std::function<int(CFontSheet &)> answer;
    int runs = 0;
    const PartSheetRegistry &PartSheets() override { return registry; }
    PaletteColors &Palette() override { return palette; }
    int RunPropertySheet(ui::PropertySheet &sheet) override
    {
        ++runs;
        // The controls must exist before the answer looks them up. The sheet is not shown here, so
        // a test that needs focus or real visibility calls show() itself.
        sheet.OnInitDialog();
        auto *font = dynamic_cast<CFontSheet *>(&sheet);
        EXPECT_NE(font, nullptr);
        // A sheet of another type, or a test without an answer, ends like a cancelled sheet.
        return font && answer ? answer(*font) : 2;
    }
};

// A date page that keeps its record as it was given.
struct FakeDatePage : FontSheetDatePage {
    // The blanks belong to the caption; the date part's test compares it with them.
    ui::PropertyPage page{QStringLiteral(" 日付 ")};
    DATEPARAM record;
    ui::PropertyPage *Page() override { return &page; }
    // It accepts without a check, so the date page is never the reason that a sheet refuses OK.
    bool CheckAndStore() override { return true; }
    const DATEPARAM &Record() const override { return record; }
};

// Opens a view whose property sheets go through SheetServices. The services are a member, so they
// outlive every sheet a test opens.
struct FontSheetFixture : ViewFixture {
    SheetServices services;
    ViewServices *previous = nullptr;

    // The registry is filled before the services are installed, and the document is opened last,
    // so the view finds the sheets registered from the start.
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterPositionOnlySheets(services.registry);
        RegisterTextSheets(services.registry, [](const DATEPARAM &d, DatePreviewSink &) {
            auto page = std::make_unique<FakeDatePage>();
            page->record = d;
            return page;
        });
        previous = ViewServices::Install(&services);
        Open(0);
    }
    // The previous services return first: the installed pointer refers to a member of this fixture
    // and must not outlast it.
    void TearDown() override
    {
        ViewServices::Install(previous);
        ViewFixture::TearDown();
    }
    // Adds a part reading "ABC" and selects it beside the parts already selected, so two calls
    // leave two parts selected. The size is in tenths of a point (100 is 10 pt). The frame is 100
    // high, so tops of -200 and 0 keep two parts apart.
    template <class T = CLbTextParts> T *AddText(uint16_t size, double top)
    {
        auto *p = new T;
        p->m_layout.SetDirection(1);
        p->SetTextFrame(CRectD(-300, top, 200, top + 100));
        TEXTSTYLE s = DefaultTextStyle();
        s.SetSize(size);
        // The insert style has to be in place before ReplaceText, because the inserted characters
        // take their size from it.
        p->m_insertStyle = s;
        p->ReplaceText("ABC");
        view->CurPage->AddPart(p);
        view->CurPage->Select(p, 0);
        return p;
    }
    // A Japanese face other than the one shown; empty when none is installed.
    static int OtherFace(CFontComboBox *faces)
    {
        for (int i = 0; i < faces->count(); ++i)
            if (i != faces->currentIndex())
                return i;
        // Reached when the list is empty or holds nothing but the face shown; callers must test
        // for a negative index.
        return -1;
    }
    // Types into the size box in points, as a user would, without choosing a list entry; "24" is
    // stored as 240.
    static void TypeSize(CFontSheet &sheet, const char *text)
    {
        ui::FindControl<QComboBox>(&sheet.m_stylePage, 1153)->setEditText(QString::fromUtf8(text));
    }
};

} // namespace

// Sizes 100 and 140 disagree, so the size box opens empty. OK then gives both parts the new face
// and 24 pt, and one Undo restores both sizes.
TEST_F(FontSheetFixture, TwoSelectedTextsTakeTheFaceAndSizeInOneUndoStep)
{
    CLbTextParts *a = AddText(100, -200);
    CLbTextParts *b = AddText(140, 0);
    std::string face;
    services.answer = [&](CFontSheet &sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("文字の設定"));
        EXPECT_EQ(sheet.m_bSeveralParts, 1);
        EXPECT_EQ(sheet.m_stylePage.m_strSize, "") << "the sizes differ";
        CFontComboBox *faces = sheet.m_stylePage.JapaneseFaces();
        const int other = OtherFace(faces);
        // The lambda returns an int, so an ASSERT macro cannot be used in it. It cancels instead
        // and leaves face empty, which the ASSERT after the sheet reports.
        if (other < 0)
            return 2;
        face = faces->GetItemFaceName(other);
        faces->setCurrentIndex(other);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand to let the page notice the new face.
        emit faces->activated(other);
        TypeSize(sheet, "24");
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    ASSERT_TRUE(services.registry.editTextSettings);
    services.registry.editTextSettings(*view);
    ASSERT_FALSE(face.empty()) << "no Japanese face installed";
    for (CLbTextParts *p : {a, b}) {
        EXPECT_EQ(p->FirstCharStyle().JpnFace(), face);
        EXPECT_EQ(p->FirstCharStyle().Size(), 240);
    }
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_TRUE(doc->IsModified());

    // After the undo the parts are read from the selection again, not through a and b, and the
    // selection itself must be back as well.
    view->Host.Undo();
    EXPECT_EQ(view->CurPage->GetSelection().size(), 2u);
    uint16_t sizes[2] = {};
    int i = 0;
    for (CLbParts *p : view->CurPage->GetSelection())
        sizes[i++] = static_cast<CLbTextParts *>(p)->FirstCharStyle().Size();
    // The order of the selection is not part of the contract, so either order of the two sizes
    // passes.
    EXPECT_TRUE((sizes[0] == 100 && sizes[1] == 140) || (sizes[0] == 140 && sizes[1] == 100));
}

// With nothing selected, 18 pt goes to the document's default attributes as 180. No part changes,
// so no undo step is recorded and no Apply button is offered.
TEST_F(FontSheetFixture, WithoutATextPartTheSheetEditsTheDefaults)
{
    services.answer = [&](CFontSheet &sheet) {
        // isVisibleTo tells whether the button would appear if the sheet were shown; isVisible
        // would be false for every control of a sheet that is not shown.
        EXPECT_FALSE(sheet.ApplyButton()->isVisibleTo(&sheet));
        TypeSize(sheet, "18");
        sheet.PressOK();
        return 1;
    };
    services.registry.editTextSettings(*view);
    EXPECT_EQ(doc->DefaultAttributes.textStyle.Size(), 180);
    EXPECT_EQ(view->Host.UndoCount(), 0u);
}

// Apply writes to the part at once, 200 and then 300, yet both share one undo step. Cancel has to
// take that step back too, leaving 100 and an empty history.
TEST_F(FontSheetFixture, ApplyTwiceThenCancelPutsThePartBack)
{
    CLbTextParts *p = AddText(100, -100);
    services.answer = [&](CFontSheet &sheet) {
        // Style, characters' fill, shadow, outline, box, position.
        EXPECT_EQ(sheet.GetPageCount(), 6);
        auto *position = dynamic_cast<CPositionPage *>(sheet.GetPage(5));
        EXPECT_TRUE(position && !position->m_bSizeEditable) << "a text sizes itself";
        EXPECT_TRUE(sheet.ApplyButton()->isVisibleTo(&sheet));
        TypeSize(sheet, "20");
        EXPECT_TRUE(sheet.PressApply());
        EXPECT_EQ(p->FirstCharStyle().Size(), 200);
        TypeSize(sheet, "30");
        EXPECT_TRUE(sheet.PressApply());
        EXPECT_EQ(p->FirstCharStyle().Size(), 300);
        EXPECT_EQ(view->Host.UndoCount(), 1u) << "one step for the sheet";
        sheet.PressCancel();
        return 2;
    };
    view->ShowPartProperties(p);
    ASSERT_EQ(services.runs, 1);
    // The part is fetched again from the selection rather than through p, because Cancel has put
    // the earlier state back in the meantime.
    auto *now = dynamic_cast<CLbTextParts *>(view->CurPage->GetSelection().front());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->FirstCharStyle().Size(), 100);
    EXPECT_EQ(view->Host.UndoCount(), 0u);
}

// While a text is being typed in the pane, the settings command must edit that text and not the
// selected parts.
TEST_F(FontSheetFixture, TheTextTypedInThePaneOpensASheetOfItsOwn)
{
    CLbTextParts *other = AddText(100, -200);
    CLbTextParts *typed = AddText(100, 0);
    // Only the typed part may be selected when the double click opens the pane, so the other one
    // is taken out first.
    view->CurPage->Deselect(other);
    view->Host.OnDoubleClick(view->CurPage, 0);
    ASSERT_NE(view->TextPane, nullptr);
    ASSERT_EQ(view->CurPage->m_pInPlaceEditPart, typed);
    // Selecting the other part again gives the command a wrong target to choose; its size must
    // still be 100 at the end.
    view->CurPage->Select(other, 0);
    view->OnCmdMsg(32795, nullptr); // every character of the typed text
    services.answer = [&](CFontSheet &sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("文字の設定"));
        EXPECT_EQ(sheet.m_stylePage.m_strSize, "10");
        EXPECT_FALSE(sheet.ApplyButton()->isVisibleTo(&sheet));
        TypeSize(sheet, "24");
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    // The first call passes a CmdUI and only asks whether the command is enabled; the second, with
    // nullptr, runs it.
    ui::CmdUI state(32874);
    view->OnCmdMsg(32874, &state);
    EXPECT_TRUE(state.m_enabled);
    view->OnCmdMsg(32874, nullptr);
    ASSERT_EQ(services.runs, 1);
    EXPECT_EQ(typed->FirstCharStyle().Size(), 240);
    EXPECT_EQ(other->FirstCharStyle().Size(), 100);
    EXPECT_TRUE(doc->IsModified());
}

// 0.5 pt is below the lower limit of 1, so PressOK returns false after its message and the sheet
// stays usable. The following Cancel must leave neither a new size nor an undo step.
TEST_F(FontSheetFixture, AWrongSizeKeepsTheSheetOpenAndChangesNothing)
{
    CLbTextParts *p = AddText(100, -100);
    services.answer = [&](CFontSheet &sheet) {
        TypeSize(sheet, "0.5");
        EXPECT_FALSE(sheet.PressOK());
        EXPECT_EQ(messages.lastText(), QStringLiteral("文字サイズは 1 ～999 の間で指定してください。"));
        sheet.PressCancel();
        return 2;
    };
    view->ShowPartProperties(p);
    EXPECT_EQ(p->FirstCharStyle().Size(), 100);
    EXPECT_EQ(view->Host.UndoCount(), 0u);
}

// A date part puts its own page in front and moves the style page to index 1. One square preview
// replaces the pair, and there is no check box for the actual size.
TEST_F(FontSheetFixture, ADatePartOpensOnItsDatePageWithOneSquarePreview)
{
    CLbDateParts *date = AddText<CLbDateParts>(100, -100);
    services.answer = [&](CFontSheet &sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("日付の設定"));
        EXPECT_EQ(sheet.GetPage(0)->Caption(), QStringLiteral(" 日付 "));
        EXPECT_EQ(sheet.GetPage(1), &sheet.m_stylePage);
        EXPECT_EQ(sheet.ActualSizeCheck(), nullptr);
        EXPECT_EQ(sheet.m_preview[0].size(), QSize(220, 220));
        EXPECT_FALSE(sheet.m_preview[1].isVisibleTo(&sheet));
        return 2;
    };
    view->ShowPartProperties(date);
    EXPECT_EQ(services.runs, 1);
}

// Edits three pages in one visit and checks that a single OK carries all of them to the part as
// one undo step.
TEST_F(FontSheetFixture, TheFillShadowAndBoxPagesReachThePart)
{
    AddText(100, -100);
    services.answer = [&](CFontSheet &sheet) {
        sheet.show();
        // 文字, 文字色, 影, フチ取り, 背景色.
        const std::vector<ui::PropertyPage *> order{&sheet.m_stylePage, &sheet.m_decoPage, &sheet.m_shadowPage,
                                                    &sheet.m_outlinePage, &sheet.m_paintPage};
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(sheet.GetPage(int(i)), order[i]) << i;
        sheet.SetActivePage(1);
        // ChooseKind takes the row of the list, not the stored kind: row 2 is the gradient and is
        // stored as DecoFill 3. Likewise row 0 on the box page, the solid fill, is stored as fill
        // mode 1.
        sheet.m_decoPage.ChooseKind(2);
        sheet.m_decoPage.Gradient().PickPreset(3);
        sheet.SetActivePage(2);
        sheet.m_shadowPage.ShadowClicked();
        sheet.SetActivePage(4);
        sheet.m_paintPage.ChooseKind(0);
        // The slider counts tenths, and the part keeps the margin in the same unit, so 30 arrives
        // as 30.0.
        sheet.m_paintPage.MarginSlider()->setValue(30);
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(view->CurPage->GetSelection().front());
    auto *p = dynamic_cast<CLbTextParts *>(view->CurPage->GetSelection().front());
    ASSERT_NE(p, nullptr);
    const TEXTSTYLE s = p->FirstCharStyle();
    EXPECT_EQ(s.get<int32_t>(ts::DecoFill), 3);
    EXPECT_EQ(p->m_fillGrad.On(), 1);
    EXPECT_EQ(p->m_fillGrad.Shape(), 3);
    EXPECT_EQ(s.get<uint16_t>(ts::Shadow), 1);
    EXPECT_EQ(p->m_frameFig.Look().fill.nFillMode, 1);
    EXPECT_EQ(p->m_dMarginX, 30.0);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
}

// The button stores the typed 24 pt as the document's defaults without closing the sheet, and the
// edit stays pending, so the later OK still gives the part 240.
TEST_F(FontSheetFixture, TheDefaultButtonStoresTheDefaultsAndKeepsTheSheetAndItsEdits)
{
    CLbTextParts *p = AddText(100, -100);
    bool openAfterDefault = false;
    services.answer = [&](CFontSheet &sheet) {
        sheet.show();
        TypeSize(sheet, "24");
        EXPECT_TRUE(sheet.DefaultButton()->isVisible());
        sheet.DefaultButton()->click();
        openAfterDefault = sheet.isVisible();
        // If the button did end the sheet, pressing OK would hide the failure, so the answer stops
        // here with the sheet's own result.
        if (!openAfterDefault)
            return sheet.result();
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(p);
    EXPECT_TRUE(openAfterDefault) << "the button ended the sheet";
    EXPECT_EQ(doc->DefaultAttributes.textStyle.Size(), 240);
    EXPECT_EQ(p->FirstCharStyle().Size(), 240);
}

// Real key events catch a page that rewrites the box at each change: if "1" became "1.0" while
// typing, the next keys would land in the wrong text.
TEST_F(FontSheetFixture, ADecimalMarginTypedKeyByKeyReachesThePart)
{
    CLbTextParts *p = AddText(100, -100);
    QString shownWhileTyping;
    services.answer = [&](CFontSheet &sheet) {
        sheet.show();
        sheet.activateWindow();
        sheet.SetActivePage(4);
        QLineEdit *margin = sheet.m_paintPage.MarginEdit();
        margin->setFocus();
        // Focus changes arrive as events, so they are processed before the focus widget is asked
        // for.
        QApplication::processEvents();
        QWidget *typed = QApplication::focusWidget();
        EXPECT_EQ(typed, margin);
        if (!typed)
            return 2;
        // Selects the old margin so that the first key typed replaces it.
        QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typed, QStringLiteral("1.5"));
        shownWhileTyping = margin->text();
        // Tab leaves the box, which is when the page checks the margin and rewrites it with one
        // decimal.
        QTest::keyClick(typed, Qt::Key_Tab);
        EXPECT_EQ(margin->text(), QStringLiteral("1.5"));
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(p);
    EXPECT_EQ(shownWhileTyping, QStringLiteral("1.5"));
    // The box shows 1.5 and the part stores tenths, hence 15.0.
    EXPECT_EQ(p->m_dMarginX, 15.0);
    EXPECT_TRUE(messages.shown.empty());
}

// The flags of a and b are 1 and 0, so together they show a partial check. Checking it sets both
// to 1. Then a alone opens checked, and clearing it must leave b at 1.
TEST_F(FontSheetFixture, TheCutCheckShowsTheTextsFlagsAndStoresThem)
{
    CLbTextParts *a = AddText(100, -200);
    CLbTextParts *b = AddText(100, 0);
    a->m_wOutlineOnly = 1;
    struct Case {
        bool bothSelected;
        Qt::CheckState shown;
    };
    // The cases build on each other: the second finds the flags as the first stored them, so their
    // order matters.
    for (const Case &c : {Case{true, Qt::PartiallyChecked}, Case{false, Qt::Checked}}) {
        SCOPED_TRACE(c.bothSelected);
        // Clears the whole selection, so that b from the first case is not edited in the second.
        view->CurPage->Deselect(nullptr);
        view->CurPage->Select(a, 0);
        if (c.bothSelected)
            view->CurPage->Select(b, 0);
        services.answer = [&](CFontSheet &sheet) {
            sheet.show();
            auto *cut = ui::FindControl<QCheckBox>(&sheet.m_stylePage, 2037);
            EXPECT_TRUE(cut->isEnabled());
            EXPECT_EQ(cut->checkState(), c.shown);
            cut->setCheckState(c.bothSelected ? Qt::Checked : Qt::Unchecked);
            EXPECT_TRUE(sheet.PressOK());
            return 1;
        };
        services.registry.editTextSettings(*view);
    }
    EXPECT_EQ(a->m_wOutlineOnly, 0);
    EXPECT_EQ(b->m_wOutlineOnly, 1);
}

TEST_F(FontSheetFixture, EveryCaptionWithAMnemonicNamesItsControl)
{
    // Without its control a caption shows its "&" as it is.
    AddText(100, -100);
    QStringList bare;
    services.answer = [&](CFontSheet &sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            sheet.SetActivePage(i);
            // findChildren searches all levels, so captions inside nested groups are checked as
            // well.
            for (QLabel *label : sheet.GetPage(i)->findChildren<QLabel *>())
                if (label->text().contains(QLatin1Char('&')) && !label->buddy())
                    bare << label->text();
        }
        return 2;
    };
    services.registry.editTextSettings(*view);
    // The captions are collected first and reported together, so one failing run names all of
    // them.
    EXPECT_TRUE(bare.isEmpty()) << bare.join(QStringLiteral(", ")).toStdString();
}
