// A part's property sheet from the design view: what the position page shows
// of a part, how OK, Apply and Cancel reach the part and the undo history,
// and the registry that chooses the sheet.
#include "ViewFixture.h"

#include "foundation/widgets/PaletteColors.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "platform/ui/PropertySheet.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/ViewServices.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// Answers the property sheet instead of a person.
struct SheetServices : ViewServices {
    // Handed out by reference through PartSheets, so a test can register or replace entries
    // between two sheets and the view meets the change at the next one.
    PartSheetRegistry registry;
    PaletteColors palette;
    // Plays the user: it types into the pages, presses the sheet's buttons and returns the dialog
    // result, 1 after OK and 2 after Cancel. A press alone does not set the result, so the two
    // must agree.
    std::function<int(ui::PropertySheet &, CPositionPage &)> answer;
    int runs = 0;
    QString caption;
    const PartSheetRegistry &PartSheets() override { return registry; }
    PaletteColors &Palette() override { return palette; }
    int RunPropertySheet(ui::PropertySheet &sheet) override
    {
        ++runs;
        caption = sheet.windowTitle();
        // The sheet is not run as a dialog here, so its initialisation is called by hand before an
        // answer touches the pages.
        sheet.OnInitDialog();
        auto *page = dynamic_cast<CPositionPage *>(sheet.GetPage(sheet.GetPageCount() - 1));
        EXPECT_NE(page, nullptr) << "the position page comes last";
        // Without an answer, or when the last page is of another kind, the sheet counts as
        // cancelled.
        return page && answer ? answer(sheet, *page) : 2;
    }
};

struct Properties : ViewFixture {
    SheetServices services;
    ViewServices *previous = nullptr;

    void SetUp() override
    {
        // The base fixture comes first; the registry is filled and the services installed before
        // the document is opened, so the view finds them in place from the start.
        ViewFixture::SetUp();
        RegisterPositionOnlySheets(services.registry);
        previous = ViewServices::Install(&services);
        Open(0);
    }
    void TearDown() override
    {
        // The earlier services go back before the base fixture is taken down, so no pointer to
        // this fixture's member stays installed after it.
        ViewServices::Install(previous);
        ViewFixture::TearDown();
    }
    // The label is 864 x 423: its top-left corner lies at (-432, -211).
    CLbFigParts *AddFigure(double l, double t, double r, double b, double angle = 0)
    {
        // Coordinates are tenths of a millimetre from the label's centre, with y growing
        // downwards. The new figure is also selected, as a user would have it before asking for
        // its properties.
        auto *fig = sample::Figure(CLbFigParts::RECTANGLE, l, t, r, b, RGB(200, 220, 255));
        if (angle != 0)
            fig->SetAngle(angle);
        view->CurPage->AddPart(fig);
        view->CurPage->Select(fig, 0);
        return fig;
    }
    // Measures the part from its points, independently of the texts the position page makes of
    // them.
    static CRectD Box(CLbParts *p)
    {
        CRectD box;
        GetBoundingRectD(int(p->GetPointCount()), p->PointArray(), box);
        return box;
    }
    // Writes into the control and not into the page's m_str members, so the text has to travel
    // through the sheet's own OK or Apply. The ids used below are 1129 for x, 1130 for y, 1128 for
    // the width, 1113 for the height, 1106 for the angle and 1275 for the no-print box.
    static void Type(CPositionPage &page, unsigned id, const char *text)
    {
        ui::FindControl<QLineEdit>(&page, id)->setText(QString::fromUtf8(text));
    }
};

} // namespace

TEST_F(Properties, ThePageShowsThePartFromTheLabelsTopLeft)
{
    CLbFigParts *fig = AddFigure(-400, -200, -200, -100);
    // Cleared after the figure is added, so that the check at the end speaks of the sheet alone.
    doc->SetModifiedFlag(false);
    services.answer = [&](ui::PropertySheet &, CPositionPage &page) {
        // The left edge lies -400 + 432 = 32 tenths from the label's edge, shown as 3.2; the top
        // lies -200 + 211 = 11 tenths down, shown as 1.1.
        EXPECT_EQ(page.m_strX, "3.2");
        EXPECT_EQ(page.m_strY, "1.1");
        EXPECT_EQ(page.m_strWidth, "20.0");
        EXPECT_EQ(page.m_strHeight, "10.0");
        EXPECT_EQ(page.m_strAngle, "0.0");
        EXPECT_FALSE(page.m_bKeepRatio);
        EXPECT_FALSE(page.m_bNoPrint);
        return 2;
    };
    view->ShowPartProperties(fig);
    EXPECT_EQ(services.runs, 1);
    EXPECT_EQ(services.caption, QStringLiteral("図形の設定"));
    EXPECT_EQ(view->Host.UndoCount(), 0u);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Properties, ATurnedPartShowsTheTurnTheOtherWayAndOKGivesItBack)
{
    CLbFigParts *fig = AddFigure(-100, -50, 100, 50, 30);
    const CRectD before = Box(fig);
    services.answer = [&](ui::PropertySheet &sheet, CPositionPage &page) {
        // The page counts the other way round: 360 - 30 = 330.
        EXPECT_EQ(page.m_strAngle, "330.0");
        EXPECT_TRUE(page.m_bKeepRatio);
        sheet.PressOK();
        return 1;
    };
    view->ShowPartProperties(fig);
    EXPECT_DOUBLE_EQ(fig->GetAngle(), 30);
    EXPECT_EQ(Box(fig), before);
    // OK without a change is still one step and a change of the document.
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_TRUE(doc->IsModified());

    // In point-editing mode the proportion is free; typed angles turn it
    // the page's way round, to a tenth of a degree.
    fig->SetAngle(12.345);
    view->PointEditMode = 1;
    services.answer = [&](ui::PropertySheet &sheet, CPositionPage &page) {
        EXPECT_FALSE(page.m_bKeepRatio);
        // 360 - 12.345 = 347.655, shown as 347.7. OK reads that text back, 360 - 347.7 = 12.3, so
        // the hundredths are lost even though nothing was typed.
        EXPECT_EQ(page.m_strAngle, "347.7");
        sheet.PressOK();
        return 1;
    };
    view->ShowPartProperties(fig);
    EXPECT_NEAR(fig->GetAngle(), 12.3, 1e-9);
}

TEST_F(Properties, TypedPositionAndSizeMoveAndResizeOnlyWhenTheyDiffer)
{
    // The fraction is there to tell the cases apart: the left edge is 31.6 tenths in and the width
    // 200.4, shown as 3.2 and 20.0. Storing the untouched texts would pull the part to -400 and
    // its width to 200.
    CLbFigParts *fig = AddFigure(-400.4, -200, -200, -100);
    const struct {
        const char *x, *w;
        CRectD expected;
    } cases[] = {
        // The page's own texts: left where it is, fractions and all.
        {"3.2", "20.0", {-400.4, -200, -200, -100}},
        {"5.0", "20.0", {-382.4, -200, -182, -100}},
        {"5.0", "25.0", {-382.4, -200, -132.4, -100}},
    };
    // The cases build on one another, as the same figure goes through all three. The move is the
    // difference of the texts, 5.0 - 3.2 = 18 tenths, giving -382.4 and not -382. The typed width
    // is taken as it stands: -382.4 + 250 = -132.4.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x + std::string(" ") + c.w);
        services.answer = [&](ui::PropertySheet &sheet, CPositionPage &page) {
            Type(page, 1129, c.x);
            Type(page, 1128, c.w);
            EXPECT_TRUE(sheet.PressOK());
            return 1;
        };
        view->ShowPartProperties(fig);
        const CRectD box = Box(fig);
        EXPECT_NEAR(box.left, c.expected.left, 1e-9);
        EXPECT_NEAR(box.right, c.expected.right, 1e-9);
        EXPECT_NEAR(box.top, c.expected.top, 1e-9);
        EXPECT_NEAR(box.bottom, c.expected.bottom, 1e-9);
    }
}

TEST_F(Properties, ApplyStaysOpenAndCancelTakesEverythingBack)
{
    CLbFigParts *fig = AddFigure(-400, -200, -200, -100);
    // Apply moves the part while the sheet is open; OK after it is the same
    // single step.
    services.answer = [&](ui::PropertySheet &sheet, CPositionPage &page) {
        Type(page, 1130, "5.0");
        // The sheet is not on the screen, so isVisible would be false for any of its buttons;
        // isVisibleTo asks whether the button would show along with the sheet.
        EXPECT_TRUE(sheet.ApplyButton()->isVisibleTo(&sheet));
        EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
        EXPECT_TRUE(sheet.PressApply());
        // 5.0 millimetres below the label's top: 50 - 211 = -161.
        EXPECT_EQ(Box(fig).top, -161);
        EXPECT_EQ(view->Host.UndoCount(), 1u);
        Type(page, 1129, "4.0");
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(fig);
    // The x typed after Apply arrives with OK: 40 - 432 = -392. The y applied earlier stays.
    EXPECT_EQ(Box(fig).left, -392);
    EXPECT_EQ(Box(fig).top, -161);
    EXPECT_EQ(view->Host.UndoCount(), 1u);

    // Cancel after Apply: the label as it was, no step, no change.
    doc->SetModifiedFlag(false);
    // A pointer of its own, because it is set anew after Cancel.
    CLbParts *part = fig;
    services.answer = [&](ui::PropertySheet &sheet, CPositionPage &page) {
        Type(page, 1129, "30.0");
        ui::FindControl<QCheckBox>(&page, 1275)->setChecked(true);
        EXPECT_TRUE(sheet.PressApply());
        EXPECT_TRUE(part->IsNotPrinted());
        sheet.PressCancel();
        return 2;
    };
    view->ShowPartProperties(part);
    ASSERT_EQ(view->CurPage->GetParts().size(), 1u);
    // Fetched from the page again: taking the label back may put another object in the part's
    // place, so the old pointer is not relied on. The size check above must stop the test first,
    // as front() needs a part to return.
    part = view->CurPage->GetParts().front();
    EXPECT_EQ(Box(part).left, -392);
    EXPECT_FALSE(part->IsNotPrinted());
    // The one step is the first sheet's; the cancelled Apply has left none of its own.
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->CurPage->GetSelection().size(), 1u);
}

TEST_F(Properties, AStraightLineShowsNoTurnAndATypedOneTurnsIt)
{
    CLbLineParts *line = sample::Line(-100, -100, 100, 100);
    view->CurPage->AddPart(line);
    view->CurPage->Select(line, 0);
    services.answer = [&](ui::PropertySheet &sheet, CPositionPage &page) {
        // The line runs at 45 degrees, yet the page shows that slope as no turn, so the typed 90
        // is added to the line as it lies.
        EXPECT_EQ(page.m_strAngle, "0.0");
        EXPECT_EQ(page.m_strWidth, "20.0");
        Type(page, 1106, "90");
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(line);
    EXPECT_EQ(services.caption, QStringLiteral("直線"));
    // A quarter turn about the centre: the diagonal becomes the other one.
    const CPointD *p = line->PointArray();
    EXPECT_NEAR(p[0].x * p[1].x, -10000, 1e-6);
    // This check tells the diagonals apart: before the turn x and y of the first point were equal,
    // now they are opposite. The product above is -10000 either way and shows that the ends kept
    // their distance. Either direction of turning passes.
    EXPECT_NEAR(p[0].x, -p[0].y, 1e-6);
}

TEST_F(Properties, ADoubleClickOnAFigureOpensItsSheet)
{
    CLbFigParts *fig = AddFigure(-100, -50, 100, 50);
    services.answer = [](ui::PropertySheet &sheet, CPositionPage &) {
        EXPECT_EQ(sheet.GetPageCount(), 1);
        return 2;
    };
    // The middle of the figure in layout units, converted because the mouse handler takes window
    // coordinates.
    const IntPoint at = view->LPtoDP({0, 0});
    view->OnLButtonDblClk(0, CPointD{double(at.x), double(at.y)});
    EXPECT_EQ(services.runs, 1);
    // The command is offered for one unlocked part only.
    auto enabled = [&] {
        ui::CmdUI state(32870);
        // With a CmdUI the call asks for the command's state instead of carrying it out, so no
        // further sheet opens.
        view->OnCmdMsg(32870, &state);
        return state.m_enabled;
    };
    EXPECT_TRUE(enabled());
    fig->SetLocked(1);
    EXPECT_FALSE(enabled());
}

TEST_F(Properties, AKindsOwnPagesComeFirstAndStoreBeforeTheSize)
{
    struct Pages : PartSheetPages {
        std::vector<std::string> *log;
        ui::PropertyPage page{QStringLiteral("線")};
        void AddPages(ui::PropertySheet &sheet) override { sheet.AddPage(&page); }
        // The entry tells whether the position page's no-print flag had already reached the part
        // when the kind stored its values.
        void Store(CLbParts &part) override { log->push_back(part.IsNotPrinted() ? "store after flag" : "store"); }
        bool AppliesSize() const override { return false; }
    };
    std::vector<std::string> log;
    const PartSheetKind rect{QStringLiteral("四角"), false, [&](PartSheetContext &ctx) {
                                 log.push_back("made for " + std::string(ctx.part.GetRuntimeClass()->name));
                                 // Set while the pages are being made, before the sheet is
                                 // initialised; the flag then goes through the page and reaches
                                 // the part on OK without a click.
                                 ctx.position.m_bNoPrint = true;
                                 auto pages = std::make_unique<Pages>();
                                 pages->log = &log;
                                 return pages;
                             }};
    // The figure's own entry wins over its base's; without it, the base's.
    services.registry.Register(&CLbRectParts::classCLbRectParts, rect);
    CLbFigParts *fig = AddFigure(-100, -50, 100, 50);
    view->ShowPartProperties(fig);
    EXPECT_EQ(services.caption, QStringLiteral("図形の設定"));
    EXPECT_TRUE(log.empty());
    // Emptying the registry drops the figure's own entry, which leaves the lookup only the base
    // class to find.
    services.registry = PartSheetRegistry();
    services.registry.Register(&CLbRectParts::classCLbRectParts, rect);
    services.answer = [&](ui::PropertySheet &sheet, CPositionPage &page) {
        EXPECT_EQ(sheet.GetPageCount(), 2);
        EXPECT_FALSE(sheet.ApplyButton()->isVisibleTo(&sheet));
        // Taken as a size, this would put the right edge at -100 + 500 = 400. AppliesSize returns
        // false, so it has to stay at 100.
        Type(page, 1128, "50.0");
        sheet.SetActivePage(0);
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(fig);
    EXPECT_EQ(services.caption, QStringLiteral("四角"));
    // The maker is given the part itself, so the name is the figure's although the entry was found
    // under its base class.
    EXPECT_EQ(log, (std::vector<std::string>{"made for CLbFigParts", "store after flag"}));
    EXPECT_EQ(Box(fig).right, 100) << "this kind lays itself out";
    EXPECT_TRUE(fig->IsNotPrinted());
}

TEST_F(Properties, ATurnedPartTakesTheTypedSizeAndKeepsItsPlace)
{
    // Scaled about its turned box's top-left corner, or, with point editing,
    // stretched by its bottom-right handle: either way it ends at the typed
    // size, turned as before, where the page places it.
    for (int pointEdit : {0, 1}) {
        SCOPED_TRACE(pointEdit);
        view->PointEditMode = pointEdit;
        CLbFigParts *fig = AddFigure(-100, -50, 100, 50, 90);
        services.answer = [&](ui::PropertySheet &sheet, CPositionPage &page) {
            // 40 by 20 keeps the 2:1 proportion of the 200 by 100 figure, so both texts can hold
            // whether or not the mode ties height to width.
            Type(page, 1128, "40.0");
            Type(page, 1113, "20.0");
            EXPECT_TRUE(sheet.PressOK());
            return 1;
        };
        // Filled straight from the part without a sheet, so the place and turn are compared as the
        // page words them, before and after.
        CPositionPage before;
        view->FillPositionPage(before, fig);
        view->ShowPartProperties(fig);
        CPositionPage after;
        view->FillPositionPage(after, fig);
        EXPECT_EQ(after.m_strWidth, "40.0");
        EXPECT_EQ(after.m_strHeight, "20.0");
        EXPECT_EQ(after.m_strAngle, before.m_strAngle);
        EXPECT_EQ(after.m_strX, before.m_strX);
        EXPECT_EQ(after.m_strY, before.m_strY);
        // Leaves the page without this figure, so the next mode starts from a fresh one.
        view->CurPage->RemovePart(fig, true);
    }
}
