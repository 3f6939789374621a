// The figure sheet driven as a user drives it: through a part's properties
// and the figure settings command of a design view, its pages' checks, and
// the regular polygon dialog.
#include "view/ViewFixture.h"
#include "support/InputMethod.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteDialog.h"
#include "parts/LbPolyParts.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "props_figure/FigureSheet.h"
#include "props_figure/FigureSheets.h"
#include "props_figure/PolyDlg.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/ViewServices.h"

#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// The command FigureSettings sends with a null state, which runs it. The sheet it opens arrives at
// SheetServices::RunPropertySheet, where the test's answer works the controls.
constexpr unsigned kFigureSettings = 32867;

// Answers the property sheets instead of a person.
struct SheetServices : ViewServices {
    // Filled by the fixture's SetUp; the view looks here for the sheet that belongs to a part.
    PartSheetRegistry registry;
    PaletteColors palette;
    std::function<int(ui::PropertySheet &)> answer;
    int runs = 0;
    QString caption;
    QStringList pages;
    const PartSheetRegistry &PartSheets() override { return registry; }
    PaletteColors &Palette() override { return palette; }
    int RunPropertySheet(ui::PropertySheet &sheet) override
    {
        // Counts and records before anything is answered, so a test can check the caption and the
        // pages even when it sets no answer.
        ++runs;
        caption = sheet.windowTitle();
        // The list describes the latest run only; without this the captions of successive runs
        // would pile up.
        pages.clear();
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            pages << sheet.GetPage(i)->Caption();
        // The sheet is initialised and really shown before the answer runs, since the tests ask
        // for visibility and focus, which a hidden window cannot give.
        sheet.OnInitDialog();
        sheet.show();
        // The result tells the caller how the sheet ended: the answers return 1 after an accepted
        // OK and 2 for a cancelled sheet. With no answer set the sheet counts as cancelled.
        const int result = answer ? answer(sheet) : 2;
        sheet.hide();
        return result;
    }
};

// Finds the first page of type P and also makes it the active one, so a call for the page alone,
// with the result dropped, is a way to switch pages. Gives null when the sheet has no such page.
template <typename P> P *Page(ui::PropertySheet &sheet)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i)
        if (auto *p = dynamic_cast<P *>(sheet.GetPage(i))) {
            sheet.SetActivePage(i);
            return p;
        }
    return nullptr;
}

// Looks a control up by its id and type. A missing one is reported here with the id, which the
// later failure would not name.
template <typename T> T *Control(QWidget *page, unsigned id)
{
    auto *c = ui::FindControl<T>(page, id);
    EXPECT_NE(c, nullptr) << "control " << id;
    return c;
}

// The palette pop-up answered with a colour.
std::function<int(CPaletteDialog &)> Choose(COLORREF colour)
{
    // The colour is captured by value, because the function is kept in m_runPalette and called
    // after Choose has returned. Returning 1 accepts the colour; the shadow test returns 2 to
    // cancel the pop-up.
    return [colour](CPaletteDialog &popup) {
        popup.m_color = colour;
        return 1;
    };
}

// Joins a design view with SheetServices. The sheets are registered and the services installed
// before the layout is opened, and TearDown puts the earlier services back before the base fixture
// is taken down, so nothing is left pointing at a member of a finished test.
struct FigureSheet : ViewFixture {
    SheetServices services;
    ViewServices *previous = nullptr;

    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterPositionOnlySheets(services.registry);
        RegisterFigureSheets(services.registry);
        // Install hands back the services it replaces; they are kept for TearDown.
        previous = ViewServices::Install(&services);
        Open(0);
    }
    void TearDown() override
    {
        ViewServices::Install(previous);
        ViewFixture::TearDown();
    }
    CLbFigParts *AddFigure(int kind, double width, double angle = 0)
    {
        // 400 units wide and 100 high, which the position page shows as 40.0 and 10.0: ten units
        // to one shown.
        auto *fig = sample::Figure(kind, -100, -50, 300, 50, RGB(200, 220, 255));
        fig->Look().pen.dWidth = width;
        if (angle != 0)
            fig->SetAngle(angle);
        view->CurPage->AddPart(fig);
        // With 1 the figure joins those already selected, so repeated calls build up a mixed
        // selection for one sheet.
        view->CurPage->Select(fig, 1);
        return fig;
    }
    void FigureSettings() { view->OnCmdMsg(kFigureSettings, nullptr); }
};

} // namespace

TEST_F(FigureSheet, ThreeFiguresKeepTheirWidthsWhenOnlyTheFillChanges)
{
    CLbFigParts *figs[] = {AddFigure(CLbFigParts::RECTANGLE, 1), AddFigure(CLbFigParts::RECTANGLE, 2.5),
                           AddFigure(CLbFigParts::ELLIPSE, 4)};
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *line = Page<CFigLinePage>(sheet);
        // A blank field stands for values that differ. Left blank, it must not be written to the
        // figures, which is what keeps 1, 2.5 and 4 apart after OK.
        EXPECT_EQ(Control<QLineEdit>(line, 1343)->text(), QString()) << "the widths differ";
        auto *fill = Page<CFigPaintPage>(sheet);
        // Set before the click, because the click runs the palette at once and a real pop-up would
        // wait for a person.
        fill->m_runPalette = Choose(RGB(0, 160, 0));
        Control<QPushButton>(fill, 1598)->click();
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    // The answer runs inside this call, so its references to the locals of the test are still
    // good.
    FigureSettings();
    ASSERT_EQ(services.runs, 1);
    EXPECT_EQ(services.caption, QStringLiteral("図形の設定"));
    const double widths[] = {1, 2.5, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(figs[i]->Look().pen.dWidth, widths[i]);
        EXPECT_EQ(figs[i]->Look().fill.crFace, RGB(0, 160, 0));
    }
    // All three figures are changed in one undo step.
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(FigureSheet, ShadowsStayEachPartsOwnUnlessChangedOnThePage)
{
    // Two figures whose shadows differ in every value the test looks at, so copying one figure's
    // shadow to the other would show.
    CLbFigParts *shadowed = AddFigure(CLbFigParts::RECTANGLE, 1);
    CLbFigParts *plain = AddFigure(CLbFigParts::RECTANGLE, 1);
    shadowed->Look().shadowKind = 1;
    shadowed->Look().shadowX = 20;
    shadowed->Look().shadowY = -15;
    shadowed->Look().shadowVignette = 8;
    // The offset is set although the shadow is off; a page that wrote its shadow back for
    // unshadowed parts would lose the 5.
    plain->Look().shadowX = 5;
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *line = Page<CFigLinePage>(sheet);
        line->m_runPalette = Choose(RGB(200, 0, 0));
        // Only the line colour is touched. Both figures were saved through the same sheet, yet the
        // shadow values read below have to stay as set above.
        Control<QPushButton>(line, 1341)->click();
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    FigureSettings();
    EXPECT_EQ(plain->Look().pen.crColor, RGB(200, 0, 0));
    EXPECT_EQ(shadowed->Look().shadowKind, 1);
    EXPECT_EQ(shadowed->Look().shadowX, 20);
    EXPECT_EQ(shadowed->Look().shadowY, -15);
    EXPECT_EQ(shadowed->Look().shadowVignette, 8);
    EXPECT_EQ(plain->Look().shadowKind, 0);
    EXPECT_EQ(plain->Look().shadowX, 5);

    // A typed offset goes to both; the switches stay as they are.
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *shadow = Page<CFigShadowPage>(sheet);
        // One shadow is on and the other off, so the box shows the third state; leaving it there
        // means each part keeps its own switch.
        EXPECT_EQ(Control<QCheckBox>(shadow, 1430)->checkState(), Qt::PartiallyChecked);
        // Replaces 20 in one figure and 5 in the other, while the vertical offset, not typed,
        // stays at -15.
        Control<QLineEdit>(shadow, 1431)->setText("30");
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    FigureSettings();
    EXPECT_EQ(shadowed->Look().shadowX, 30);
    EXPECT_EQ(plain->Look().shadowX, 30);
    EXPECT_EQ(shadowed->Look().shadowY, -15);
    EXPECT_EQ(shadowed->Look().shadowKind, 1);
    EXPECT_EQ(plain->Look().shadowKind, 0);
}

TEST_F(FigureSheet, EditingTheDefaultsKeepsTheShadowChosen)
{
    // With nothing selected the same command edits the document's defaults instead of any part.
    ASSERT_TRUE(view->CurPage->GetSelection().empty());
    services.answer = [&](ui::PropertySheet &sheet) {
        EXPECT_EQ(sheet.GetPageCount(), 5) << "every page for the defaults";
        // The shadow page is edited first and then left for the line page, so its values have to
        // last through the change of page until OK.
        auto *shadow = Page<CFigShadowPage>(sheet);
        Control<QCheckBox>(shadow, 1430)->click();
        Control<QLineEdit>(shadow, 1431)->setText("25");
        Control<QLineEdit>(shadow, 1432)->setText("-5");
        auto *line = Page<CFigLinePage>(sheet);
        Control<QLineEdit>(line, 1343)->setText("3.5");
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    FigureSettings();
    const DocDefaultAttributes &d = doc->DefaultAttributes;
    EXPECT_EQ(d.pen.dWidth, 3.5);
    // The three slots hold the switch, the horizontal and the vertical offset: 1, 25 and -5 from
    // the controls 1430, 1431 and 1432.
    EXPECT_EQ(d.shadow[0], 1);
    EXPECT_EQ(d.shadow[1], 25);
    EXPECT_EQ(d.shadow[2], -5);
    // A change of defaults is not an undo step, unlike the same sheet applied to parts.
    EXPECT_EQ(view->Host.UndoCount(), 0u);
}

TEST_F(FigureSheet, APartsSheetIsMadeForItsKind)
{
    // The expected page lists are in sheet order. The freehand and library cases use the same
    // three points, so the difference between their sheets comes from SetFreehand and
    // SetLibraryShape alone: the library figure has no shape or arrow page.
    const struct {
        const char *name;
        std::function<CLbParts *()> make;
        const char *caption;
        QStringList pages;
    } cases[] = {
        {"freehand",
         [] {
             auto *p = new CLbPolyParts();
             const IntPoint pts[] = {{0, 0}, {100, 30}, {50, 90}};
             p->SetPoints(pts, 3, nullptr);
             p->SetFreehand(true);
             return p;
         },
         "自由線", {"線", "塗りつぶし", "形状", "影", "矢印", "位置"}},
        {"circle", [] { return sample::Figure(CLbFigParts::ELLIPSE, 0, 0, 100, 100, 0); }, "円",
         {"線", "塗りつぶし", "影", "位置"}},
        {"line", [] { return sample::Line(0, 0, 100, 0); }, "直線", {"線", "影", "矢印", "位置"}},
        {"library figure",
         [] {
             auto *p = new CLbPolyParts();
             const IntPoint pts[] = {{0, 0}, {100, 30}, {50, 90}};
             p->SetPoints(pts, 3, nullptr);
             p->SetLibraryShape(1);
             return p;
         },
         "図形部品", {"線", "塗りつぶし", "影", "位置"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because Deselect changes the selection while the loop walks it.
        const std::list<CLbParts *> selected = view->CurPage->GetSelection();
        for (CLbParts *p : selected)
            view->CurPage->Deselect(p);
        CLbParts *part = c.make();
        view->CurPage->AddPart(part);
        view->CurPage->Select(part, 0);
        // No answer is needed: RunPropertySheet records the caption and pages, then reports a
        // cancelled sheet.
        services.answer = nullptr;
        view->ShowPartProperties(part);
        EXPECT_EQ(services.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(services.pages, c.pages);
    }
}

TEST_F(FigureSheet, APartsPropertiesApplyTheSheetAndThePosition)
{
    CLbFigParts *fig = AddFigure(CLbFigParts::RECTANGLE, 1);
    services.answer = [&](ui::PropertySheet &sheet) {
        Control<QLineEdit>(Page<CFigLinePage>(sheet), 1343)->setText("6.0");
        // Item 1 is stored as nFillMode 0. The face colour must come through unchanged, so that a
        // later return to a solid fill still has it.
        Control<QComboBox>(Page<CFigPaintPage>(sheet), 1045)->setCurrentIndex(1); // "透明"
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(fig);
    EXPECT_EQ(fig->Look().pen.dWidth, 6);
    EXPECT_EQ(fig->Look().fill.nFillMode, 0);
    EXPECT_EQ(fig->Look().fill.crFace, RGB(200, 220, 255)) << "no fill transfers only the mode";
    // The line width and the fill mode come from two pages but make one undo step.
    EXPECT_EQ(view->Host.UndoCount(), 1u);

    // Choosing the cut line switches point editing on.
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *type = Control<QComboBox>(Page<CFigLinePage>(sheet), 1342);
        type->setCurrentIndex(6);
        // Page 0 is the line page. The ring button has to switch off as soon as the line type
        // changes, before OK.
        EXPECT_FALSE(Control<QRadioButton>(sheet.GetPage(0), 1035)->isEnabled()) << "cut lines take no rings";
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(fig);
    EXPECT_EQ(fig->Look().pen.nLineType, 6);
    // Applying the sheet reaches past the figure: line type 6 also changes the mode of the view.
    EXPECT_EQ(view->PointEditMode, 1);
}

TEST_F(FigureSheet, ATurnedFigureKeepsItsProportionWhileTheWidthIsTyped)
{
    // Turned by 30 degrees, yet the position page must show the figure's own 40.0 by 10.0 and not
    // the size of the box around the turned shape.
    CLbFigParts *fig = AddFigure(CLbFigParts::RECTANGLE, 1, 30);
    const struct {
        const char *width, *height;
    } cases[] = {{"30", "7.5"}, {"33", "8.2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        services.answer = [&](ui::PropertySheet &sheet) {
            auto *position = Page<CPositionPage>(sheet);
            EXPECT_EQ(Control<QLineEdit>(position, 1128)->text(), "40.0");
            EXPECT_EQ(Control<QLineEdit>(position, 1113)->text(), "10.0");
            Control<QLineEdit>(position, 1128)->setText(c.width);
            // The height follows at once, at the figure's 4 to 1: 30 / 4 = 7.5, and 33 / 4 = 8.25,
            // shown as 8.2.
            EXPECT_EQ(Control<QLineEdit>(position, 1113)->text(), c.height);
            // Cancelled, so the figure keeps its size and the next case opens with 40.0 and 10.0
            // again.
            return 2;
        };
        view->ShowPartProperties(fig);
    }
}

TEST_F(FigureSheet, PagesRefuseValuesOutOfRange)
{
    // A rounded rectangle, a polygon and a line selected together give one sheet with all the
    // fields tried below: roundness, corner count and arrow heads.
    AddFigure(CLbFigParts::ROUND_RECT, 1);
    AddFigure(CLbFigParts::POLYGON, 1);
    CLbParts *line = sample::Line(0, 0, 50, 50);
    view->CurPage->AddPart(line);
    view->CurPage->Select(line, 1);
    const struct {
        const char *name;
        std::function<void(ui::PropertySheet &)> type;
        const char *message;
    } cases[] = {
        {"roundness", [](ui::PropertySheet &s) { Control<QLineEdit>(Page<CFigShapePage>(s), 1397)->setText("101"); },
         "角丸長方形の比率は 0～100% の範囲で指定してください。"},
        {"two corners", [](ui::PropertySheet &s) { Control<QLineEdit>(Page<CFigShapePage>(s), 1358)->setText("2"); },
         "正多角形の角数は 3～60 の範囲で指定してください。"},
        {"61 corners", [](ui::PropertySheet &s) { Control<QLineEdit>(Page<CFigShapePage>(s), 1358)->setText("61"); },
         "正多角形の角数は 3～60 の範囲で指定してください。"},
        {"arrow angle",
         [](ui::PropertySheet &s) {
             // The order matters: first a head position, then the item for a typed angle, and only
             // then the number. 81 is one past the upper limit of 80.
             auto *arrow = Page<CFigArrowPage>(s);
             Control<QComboBox>(arrow, 1027)->setCurrentIndex(3);
             Control<QComboBox>(arrow, 1021)->setCurrentIndex(4);
             Control<QLineEdit>(arrow, 1022)->setText("81");
         },
         "角度は 1 ～ 80°の範囲で指定してください。"},
        {"arrow length",
         [](ui::PropertySheet &s) {
             // The same steps for the length: a head position, the item for a typed length, then
             // 90 against a limit of 80.
             auto *arrow = Page<CFigArrowPage>(s);
             Control<QComboBox>(arrow, 1027)->setCurrentIndex(1);
             Control<QComboBox>(arrow, 1024)->setCurrentIndex(3);
             Control<QLineEdit>(arrow, 1025)->setText("90");
         },
         "長さは 0～80ﾎﾟｲﾝﾄ の範囲で指定してください。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, because several cases expect the same text and an old message
        // would pass for a new one.
        messages.shown.clear();
        services.answer = [&](ui::PropertySheet &sheet) {
            c.type(sheet);
            // Called only to leave the page with the bad value. OK must then refuse a field that
            // is no longer on the active page.
            Page<CFigLinePage>(sheet);
            EXPECT_FALSE(sheet.PressOK());
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
            return 2;
        };
        FigureSettings();
    }
}

// The whole-number fields of the shape and arrow pages, typed as the input
// method gives a fraction: refused with the page's message, the focus back
// on the field, and the part as it was (a count of 8.9 is no octagon).
TEST_F(FigureSheet, WholeNumberFieldsRefuseAFraction)
{
    CLbFigParts *round = AddFigure(CLbFigParts::ROUND_RECT, 1);
    CLbFigParts *polygon = AddFigure(CLbFigParts::POLYGON, 1);
    CLbParts *line = sample::Line(0, 0, 50, 50);
    view->CurPage->AddPart(line);
    view->CurPage->Select(line, 1);
    // Copies taken before any sheet runs, to compare with the shapes after all the refused sheets.
    const SHAPEPARAM roundBefore = round->GetShape(), polygonBefore = polygon->GetShape();
    const struct {
        const char *name;
        std::function<QWidget *(ui::PropertySheet &)> page;
        // Worked through in the order given, so the arrow cases choose the head position before
        // the angle or length item that depends on it.
        std::vector<std::pair<unsigned, int>> choices; // combo box, item
        unsigned click;                                // a radio turned on first, or 0
        unsigned field;
        const char *typed, *message;
    } cases[] = {
        {"vertex count", [](ui::PropertySheet &s) -> QWidget * { return Page<CFigShapePage>(s); }, {}, 0, 1358,
         "８。９", "正多角形の角数は 3～60 の範囲で指定してください。"},
        {"roundness", [](ui::PropertySheet &s) -> QWidget * { return Page<CFigShapePage>(s); }, {}, 0, 1395,
         "１０。５", "角丸長方形の比率は 0～100% の範囲で指定してください。"},
        {"star ratio", [](ui::PropertySheet &s) -> QWidget * { return Page<CFigShapePage>(s); }, {}, 1530, 1531,
         "３８。５", "正多角形の比率は 0～100% の範囲で指定してください。"},
        {"arrow angle", [](ui::PropertySheet &s) -> QWidget * { return Page<CFigArrowPage>(s); }, {{1027, 3}, {1021, 4}},
         0, 1022, "３０。５", "角度は 1 ～ 80°の範囲で指定してください。"},
        {"arrow length", [](ui::PropertySheet &s) -> QWidget * { return Page<CFigArrowPage>(s); },
         {{1027, 1}, {1024, 3}}, 0, 1025, "１０。５", "長さは 0～80ﾎﾟｲﾝﾄ の範囲で指定してください。"},
        // A field that opened with the part's number and was emptied: no
        // number is no leave to keep the old one.
        {"vertex count emptied", [](ui::PropertySheet &s) -> QWidget * { return Page<CFigShapePage>(s); }, {}, 0, 1358,
         "", "正多角形の角数は 3～60 の範囲で指定してください。"},
        {"star ratio emptied", [](ui::PropertySheet &s) -> QWidget * { return Page<CFigShapePage>(s); }, {}, 1530, 1531,
         "", "正多角形の比率は 0～100% の範囲で指定してください。"},
        {"roundness emptied", [](ui::PropertySheet &s) -> QWidget * { return Page<CFigShapePage>(s); }, {}, 0, 1395,
         "", "角丸長方形の比率は 0～100% の範囲で指定してください。"},
        {"arrow angle emptied", [](ui::PropertySheet &s) -> QWidget * { return Page<CFigArrowPage>(s); },
         {{1027, 3}, {1021, 4}}, 0, 1022, "", "角度は 1 ～ 80°の範囲で指定してください。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        services.answer = [&](ui::PropertySheet &sheet) {
            // Qt gives keyboard focus only within the active window; without this the focusWidget
            // checks below could not hold.
            QApplication::setActiveWindow(&sheet);
            QWidget *page = c.page(sheet);
            for (auto [box, item] : c.choices) {
                auto *combo = Control<QComboBox>(page, box);
                combo->setFocus();
                // Home goes to the first item and each Down moves one further, so item 3 is
                // reached with three presses, passing through the items between as a user would.
                QTest::keyClick(combo, Qt::Key_Home);
                for (int i = 0; i < item; ++i)
                    QTest::keyClick(combo, Qt::Key_Down);
            }
            // The star button is turned on before its ratio is typed. The click is aimed near the
            // corner, because mouseClick takes the centre by default, and in a button wider than
            // its label the centre need not respond.
            if (c.click)
                QTest::mouseClick(Control<QRadioButton>(page, c.click), Qt::LeftButton, {}, QPoint(4, 4));
            auto *edit = Control<QLineEdit>(page, c.field);
            EXPECT_TRUE(edit->isEnabled());
            QTest::mouseClick(edit, Qt::LeftButton);
            EXPECT_EQ(QApplication::focusWidget(), edit);
            // Selects the number the field opened with, so that the typing replaces it and Delete
            // empties the field.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            if (*c.typed)
                TypeAsKeys(QString::fromUtf8(c.typed));
            else
                QTest::keyClick(edit, Qt::Key_Delete);
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed));
            // The real button is clicked, not PressOK, so the refusal is tested with the mouse
            // going to OK and the focus must be on the field afterwards.
            QTest::mouseClick(sheet.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
            EXPECT_TRUE(sheet.isVisible()) << "the sheet stays open";
            EXPECT_EQ(QApplication::focusWidget(), edit);
            return 2;
        };
        const int runs = services.runs;
        FigureSettings();
        // The expectations are inside the answer; if no sheet opened, they would be skipped in
        // silence. The count shows that each case ran.
        EXPECT_EQ(services.runs, runs + 1);
    }
    // Read after all the cases: none of the refused values, nor a cut-down whole part such as 8
    // from 8.9, may have reached the figures.
    EXPECT_EQ(round->GetShape().ptRound.x, roundBefore.ptRound.x);
    EXPECT_EQ(polygon->GetShape().nVertexCount, polygonBefore.nVertexCount);
    EXPECT_EQ(polygon->GetShape().dStarRatio, polygonBefore.dStarRatio);
}

TEST_F(FigureSheet, ArrowPageSavesWhatTheUserSet)
{
    CLbParts *line = sample::Line(0, 0, 50, 50);
    view->CurPage->AddPart(line);
    view->CurPage->Select(line, 1);
    // The columns are the two list items, the typed angle, the mode expected in the values and the
    // expected angle flag. A savedMode of -1 means that no mode is expected and the flags are
    // checked to be clear instead.
    const struct {
        int position, angleMode;
        const char *angle;
        int savedMode, angleFlag;
    } cases[] = {
        {3, 4, "30", 1, 1},  // a typed preset angle is the preset
        {3, 4, "22", 4, 1},
        {3, 4, "", 4, 0},    // empty: each part keeps its angle
        {0, 4, "99", -1, 0}, // no heads: only the position travels
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        // New for each case, so a flag set by one case cannot satisfy the next.
        FigureValues values;
        FigAttrMask mask;
        services.answer = [&](ui::PropertySheet &sheet) {
            auto *arrow = Page<CFigArrowPage>(sheet);
            Control<QComboBox>(arrow, 1027)->setCurrentIndex(c.position);
            Control<QComboBox>(arrow, 1021)->setCurrentIndex(c.angleMode);
            Control<QLineEdit>(arrow, 1022)->setText(c.angle);
            // Passes for the 99 of the last case too, although it is beyond 80: without heads the
            // angle is not used, so it is not checked.
            EXPECT_TRUE(arrow->Check());
            // Save is called on the page directly and the sheet is then cancelled. What is
            // examined is the values and the mask, and the line stays the same for the next case.
            arrow->Save(values, mask);
            return 2;
        };
        FigureSettings();
        EXPECT_EQ(mask.arrowPos, 1);
        EXPECT_EQ(mask.arrowAngle, c.angleFlag);
        if (c.savedMode >= 0)
            EXPECT_EQ(values.arrow.nAngleIndex, c.savedMode);
        else
            EXPECT_EQ(mask.arrowAngleMode + mask.arrowShape + mask.arrowLengthMode, 0);
    }
}

TEST_F(FigureSheet, FillPageModesAndGradients)
{
    CLbFigParts *fig = AddFigure(CLbFigParts::RECTANGLE, 1);
    fig->Look().fill.crFace = RGB(255, 0, 0);
    fig->Look().fill.crBack = RGB(0, 0, 255);
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *fill = Page<CFigPaintPage>(sheet);
        // Pressed while the fill is still solid, before a gradient exists; the page must refuse
        // with a message.
        Control<QPushButton>(fill, 1658)->click();
        EXPECT_EQ(messages.lastText(), QStringLiteral("確定していないデータがあるため、登録できませんでした。"));
        // A solid fill with a known back colour becomes a gradient with two
        // stops between the two.
        Control<QComboBox>(fill, 1045)->setCurrentIndex(2);
        EXPECT_EQ(fill->m_fill.inter, 2);
        const GRADPARAM g = fill->BuildGradient();
        // Two stops between plus the two ends make four colours.
        EXPECT_EQ(g.nColorCount, 4);
        EXPECT_EQ(g.crColors[0], RGB(255, 0, 0));
        EXPECT_EQ(g.crColors[3], RGB(0, 0, 255));
        // One third of the way from red to blue: red 255 * 2 / 3 = 170, blue 255 / 3 = 85.
        EXPECT_EQ(g.crColors[1], RGB(170, 0, 85));
        EXPECT_TRUE(Control<QWidget>(fill, 1843)->isVisible());
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    FigureSettings();
    // Item 2 of the list is stored as mode 3, so list positions and modes must not be mixed up.
    EXPECT_EQ(fig->Look().fill.nFillMode, 3);
    EXPECT_EQ(fig->Look().fill.grad.nColorCount, 4);

    // A solid and a gradient fill together: the mode is open, the face
    // colour names both of its uses.
    CLbFigParts *solid = AddFigure(CLbFigParts::RECTANGLE, 1);
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *fill = Page<CFigPaintPage>(sheet);
        // No item is chosen when the selected figures disagree. The gradient controls still show,
        // because one of the two figures uses them.
        EXPECT_EQ(Control<QComboBox>(fill, 1045)->currentIndex(), -1);
        EXPECT_EQ(Control<QLabel>(fill, 1578)->text(), QStringLiteral("面,開始色(&C)"));
        EXPECT_TRUE(Control<QWidget>(fill, 1843)->isVisible());
        return 2;
    };
    FigureSettings();
    // The sheet was cancelled, so the open mode must not have changed the solid figure.
    EXPECT_EQ(solid->Look().fill.nFillMode, 1);
}

TEST_F(FigureSheet, ShadowPageControls)
{
    CLbFigParts *fig = AddFigure(CLbFigParts::RECTANGLE, 1);
    fig->Look().shadowKind = 1;
    // A value of -1 turns the blur slider off; it then stands at 0, and not at a position made
    // from the -1.
    fig->Look().shadowVignette = -1;
    fig->Look().shadowFill.nFillMode = 2;
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *shadow = Page<CFigShadowPage>(sheet);
        EXPECT_FALSE(Control<QSlider>(shadow, 1967)->isEnabled()) << "no blur for this part";
        EXPECT_EQ(Control<QSlider>(shadow, 1967)->value(), 0);
        auto *x = Control<QLineEdit>(shadow, 1431);
        // Past the end: the slider stands at the end, the field keeps what
        // was typed for OK to refuse.
        x->setText("70");
        EXPECT_EQ(x->text(), "70");
        // 70 is past the slider's end at 50, so the slider stops there while the text is left
        // alone.
        EXPECT_EQ(Control<QSlider>(shadow, 2247)->value(), 50);
        // Links the two offsets. Moving one slider to -20 then sets both, which also replaces the
        // 70 that OK would have refused.
        Control<QCheckBox>(shadow, 1433)->click();
        Control<QSlider>(shadow, 2249)->setValue(-20);
        EXPECT_EQ(x->text(), "-20");
        // A colour choice makes a patterned shadow solid, cancelled or not.
        shadow->m_runPalette = [](CPaletteDialog &) { return 2; };
        Control<QPushButton>(shadow, 1135)->click();
        // The page counts its fill modes differently from the figure: 0 here is saved as nFillMode
        // 1, the solid fill.
        EXPECT_EQ(shadow->m_fill.mode, 0);
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    FigureSettings();
    EXPECT_EQ(fig->Look().shadowX, -20);
    EXPECT_EQ(fig->Look().shadowY, -20);
    EXPECT_EQ(fig->Look().shadowLink, 1);
    EXPECT_EQ(fig->Look().shadowFill.nFillMode, 1);
}

TEST_F(FigureSheet, RingsOnTheLinePage)
{
    CLbFigParts *fig = AddFigure(CLbFigParts::RECTANGLE, 1);
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *line = Page<CFigLinePage>(sheet);
        // Turning the rings on starts the list with one ring, so nine more can be added below.
        Control<QRadioButton>(line, 1035)->click();
        EXPECT_FALSE(Control<QWidget>(line, 1342)->isVisible()) << "rings replace the line controls";
        // Off while the list has a single ring, and on again once more have been added.
        EXPECT_FALSE(Control<QPushButton>(line, 1325)->isEnabled());
        auto *width = Control<QLineEdit>(line, 1128);
        // Full-width digits and an ideographic full stop are read as 12.5. The slider counts
        // tenths, hence 125.
        width->setText(QStringLiteral("１２。５"));
        EXPECT_EQ(Control<QSlider>(line, 2255)->value(), 125);
        // A width past the end, or what is no number, stays as typed (never
        // rewritten under the typing), moves nothing, and OK refuses it.
        for (const char *typed : {"25", "nan", "inf", "-inf", "1e300", "１２ａ", ""}) {
            width->setText(QString::fromUtf8(typed));
            EXPECT_EQ(width->text(), QString::fromUtf8(typed));
            EXPECT_EQ(Control<QSlider>(line, 2255)->value(), 125) << typed;
            messages.shown.clear();
            EXPECT_FALSE(sheet.PressOK()) << typed;
            EXPECT_EQ(messages.lastText(), QStringLiteral("フチ取りの太さは 0～20mm の範囲で指定してください。"));
        }
        // 20 is the upper limit itself and is accepted; it is saved as 200 tenths.
        width->setText("20");
        {
            // A row of the list: the number, then a swatch of the ring's
            // colour reaching past the middle, then the width.
            auto *list = Control<QListWidget>(line, 1318);
            // The expected colour is read from the colour button, so the test does not depend on
            // which colour a new ring gets.
            const COLORREF c = dynamic_cast<CColorButton *>(Control<QPushButton>(line, 1311))->m_color;
            const QColor ring(GetRValue(c), GetGValue(c), GetBValue(c));
            // The first row is compared as drawn pixels at half its height: near the left edge, at
            // two thirds of the width, and near the right edge.
            const QImage row = list->viewport()->grab(list->visualItemRect(list->item(0))).toImage();
            const int y = row.height() / 2;
            EXPECT_NE(row.pixelColor(2, y), ring) << "the number first";
            EXPECT_EQ(row.pixelColor(row.width() * 2 / 3, y), ring) << "the swatch";
            EXPECT_NE(row.pixelColor(row.width() - 4, y), ring) << "the width last";
        }
        // One ring is there already, so nine clicks reach the limit of ten and the add button goes
        // off.
        for (int i = 0; i < 9; ++i)
            Control<QPushButton>(line, 1002)->click();
        EXPECT_FALSE(Control<QPushButton>(line, 1002)->isEnabled()) << "ten rings at most";
        EXPECT_TRUE(Control<QPushButton>(line, 1325)->isEnabled());
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    FigureSettings();
    // Only the lowest bit is tested; other bits of wOn may be set without failing here.
    EXPECT_EQ(fig->Look().rings.wOn & 1, 1);
    EXPECT_EQ(fig->Look().rings.wRingCount, 10);
    EXPECT_EQ(fig->Look().rings.rings[0].wWidth, 200);
}

TEST(FigureShapes, AStarPreviewAlternatesBetweenTheTwoRadii)
{
    // Five corners as a star give ten points, outer and inner in turn. The outer radius is about
    // 50 and the inner 38% of it, 19, which the loop expects at the odd indices.
    const auto pts = PolygonPreviewPoints(QRect(0, 0, 101, 101), 5, true, 38);
    // Stops the test on a wrong count, because pts[0] is read next.
    ASSERT_EQ(pts.size(), 10u);
    EXPECT_EQ(pts[0], QPoint(50, 0)) << "the first point at the top";
    for (size_t i = 0; i < pts.size(); ++i) {
        const double r = std::hypot(pts[i].x() - 50.5, pts[i].y() - 50.5);
        // The tolerance covers the rounding to whole pixels and the half pixel by which the
        // measured centre is shifted.
        EXPECT_NEAR(r, i % 2 ? 19 : 50, 1.5) << i;
    }
    // A count above 60 gives no points at all, where a caller might expect a clamped polygon.
    EXPECT_EQ(PolygonPreviewPoints(QRect(0, 0, 100, 100), 61, false, 0).size(), 0u);
}

TEST(PolygonDialog, RefusesCountsAndRatiosOutOfRange)
{
    Profile profile;
    // The program-wide profile now points to a local of this test, which is why the last line
    // clears it before the local goes away.
    Profile::setApp(&profile);
    MessageRecorder messages;
    // The texts are typed into the count and then the ratio. A null message marks the one case
    // that is accepted.
    const struct {
        const char *count, *ratio;
        const char *message;
    } cases[] = {
        {"2", "38", "角数は３～６０の間で指定してください。"},
        {"61", "38", "角数は３～６０の間で指定してください。"},
        {"6", "101", "比率は０～１００の間で指定してください。"},
        // What reads as no number is told so, not given the range.
        {"nan", "38", "数値を入力してください。"},
        {"1e300", "38", "数値を入力してください。"},
        {"6", "nan", "数値を入力してください。"},
        {"6", "-inf", "数値を入力してください。"},
        {"6", "３８、５", "数値を入力してください。"},
        // A fraction is no count and no ratio: never cut to a hexagon.
        {"６。７", "38", "角数は３～６０の間で指定してください。"},
        {"6", "３８。５", "比率は０～１００の間で指定してください。"},
        {"6", "40", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        messages.shown.clear();
        // A new dialog for each case, so that result, texts and focus do not carry over from the
        // one before.
        CPolyDlg dlg;
        // Set before OnInitDialog so that the dialog opens as a star, for which the ratio matters.
        dlg.m_nStar = 1;
        dlg.OnInitDialog();
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        for (auto [id, typed] : {std::pair{1358, c.count}, std::pair{1531, c.ratio}}) {
            auto *edit = ui::FindControl<QLineEdit>(&dlg, unsigned(id));
            QTest::mouseClick(edit, Qt::LeftButton);
            // The key goes to whatever holds the focus, so the click before it must have reached
            // the field; the selected text is then replaced by the typing.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            TypeAsKeys(QString::fromUtf8(typed));
        }
        QTest::mouseClick(ui::FindControl<QPushButton>(&dlg, 1), Qt::LeftButton);
        if (c.message) {
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
            // A cancelled dialog has result 0 as well, so the visibility check after it is what
            // tells refused from closed.
            EXPECT_EQ(dlg.result(), 0) << "stays open";
            EXPECT_TRUE(dlg.isVisible());
            // The field at fault: the count is checked first.
            auto *at = ui::FindControl<QLineEdit>(&dlg, WholeNumberIn(QString::fromUtf8(c.count), 3, 60) ? 1531 : 1358);
            EXPECT_EQ(QApplication::focusWidget(), at);
            EXPECT_EQ(at->selectedText(), at->text()) << "the next key would add to the refused text";
        } else {
            // The accepted case: no message, and the whole numbers 6 and 40 arrive in the members
            // with the star still on.
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_EQ(dlg.m_nVertexCount, 6);
            EXPECT_EQ(dlg.m_nStarRatio, 40);
            EXPECT_EQ(dlg.m_nStar, 1);
        }
    }
    Profile::setApp(nullptr);
}

TEST_F(FigureSheet, TheDefaultButtonStoresThePagesForNewFiguresAndLeavesThePartsAlone)
{
    CLbFigParts *fig = AddFigure(CLbFigParts::RECTANGLE, 1);
    services.answer = [&](ui::PropertySheet &sheet) {
        Control<QLineEdit>(Page<CFigLinePage>(sheet), 1343)->setText("7.5");
        // Named shape, but it is the shadow page.
        auto *shape = Page<CFigShadowPage>(sheet);
        Control<QCheckBox>(shape, 1430)->click();
        // Looked up on the sheet itself, since the button belongs to no single page; its click has
        // to gather the line page and the shadow page together.
        auto *button = Control<QPushButton>(&sheet, 32866);
        EXPECT_EQ(button->text(), QStringLiteral("ﾃﾞﾌｫﾙﾄ"));
        button->click();
        EXPECT_TRUE(sheet.isVisible()) << "the sheet stays open";
        // Cancelled after the click: the defaults are already stored and must outlast it, while
        // the figure receives nothing.
        sheet.PressCancel();
        return 2;
    };
    view->ShowPartProperties(fig);
    // The document holds 7.5 and the shadow switch, the figure still has width 1 and no shadow,
    // and no undo step was made.
    EXPECT_EQ(doc->DefaultAttributes.pen.dWidth, 7.5);
    EXPECT_EQ(doc->DefaultAttributes.shadow[0], 1);
    EXPECT_EQ(fig->Look().pen.dWidth, 1);
    EXPECT_EQ(fig->Look().shadowKind, 0);
    EXPECT_EQ(view->Host.UndoCount(), 0u);
}
