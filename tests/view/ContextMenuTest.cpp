// The design view's context menu for what is selected, and the zoom bar's
// pop-up of percentages.
#include "ViewFixture.h"
#include "codeparts/LbFrameParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "platform/ui/MenuResource.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"
#include "foundation/widgets/PaletteDialog.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/PropertySheet.h"
#include "view/PartSheetRegistry.h"
#include "view/ViewRatioDlg.h"
#include "view/ViewServices.h"

#include <QListWidget>
#include <QTest>

namespace {

// Checks which command ids the view puts in its context menu for a given selection, and how it
// runs the percentage pop-up and the property sheets. The fixture tests open a document, set the
// view's state directly, then build a menu or send the view a command id. Menu trees are flattened
// by Ids and searched by Has, so a check holds at whatever submenu depth an item sits. Hooks and a
// substitute service object take the place of what would wait for a user; the service object is
// local to its test and has to be uninstalled before that test ends. The last test drives the
// pop-up with no view at all.
struct ContextMenu : ViewFixture {
    CLbPage &Page() { return *view->CurPage; }
    void SelectOnly(CLbParts *part)
    {
        // Walks a copy of the selection, since Deselect changes the container that GetSelection
        // hands out. A null part just leaves nothing selected.
        for (CLbParts *p : std::vector<CLbParts *>(Page().GetSelection().begin(), Page().GetSelection().end()))
            Page().Deselect(p);
        if (part)
            Page().Select(part, 0);
    }
};

// The commands of a menu tree, pop-ups included, in order.
std::vector<unsigned> Ids(const ui::MenuItem &m)
{
    std::vector<unsigned> out;
    for (const ui::MenuItem &c : m.children) {
        if (c.kind == ui::MenuItem::Item)
            out.push_back(c.id);
        // Recurses into every child whatever its kind: a leaf has no children and adds nothing,
        // while a pop-up adds its items but not an id of its own.
        for (unsigned id : Ids(c))
            out.push_back(id);
    }
    return out;
}

bool Has(const ui::MenuItem &m, unsigned id)
{
    const std::vector<unsigned> ids = Ids(m);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(ContextMenu, OffersWhatTheSelectionAllows)
{
    Open(2);
    auto parts = std::vector<CLbParts *>(Page().GetParts().begin(), Page().GetParts().end());
    // An ASSERT, because parts[0] and parts[1] are indexed below.
    ASSERT_EQ(parts.size(), 2u);

    // Nothing selected: the four clipboard items alone.
    SelectOnly(nullptr);
    // Compares the whole list, so an extra item or a changed order fails too.
    EXPECT_EQ(Ids(view->BuildContextMenu(false)), (std::vector<unsigned>{32785, 57635, 57634, 57637}));

    // Two parts: grouping, no properties.
    SelectOnly(parts[0]);
    Page().Select(parts[1], 0);
    ui::MenuItem two = view->BuildContextMenu(false);
    EXPECT_TRUE(Has(two, 32833));
    EXPECT_FALSE(Has(two, 32870));
    EXPECT_TRUE(Has(two, 32980)); // cut frames
    EXPECT_TRUE(Has(two, 32997)); // block alignment

    // One figure: its properties, no grouping.
    SelectOnly(parts[0]);
    ui::MenuItem one = view->BuildContextMenu(false);
    EXPECT_TRUE(Has(one, 32870));
    EXPECT_FALSE(Has(one, 32833));
    EXPECT_FALSE(Has(one, 33025));

    // One row per check: with only this part selected, the offered id must be in the menu and the
    // withheld id must not.
    struct Case {
        const char *what;
        CLbParts *part;
        unsigned offered, withheld;
    };
    auto *group = new CLbGroupParts;
    auto *text = new CLbTextParts;
    text->SetTextFrame(CRectD(0, 0, 200, 50));
    auto *frame = new CLbFrameParts;
    auto *table = new CLbHyouParts;
    table->SetAngle(30);
    const Case cases[] = {
        {"group", group, 32846, 32833},   {"text", text, 32801, 32846},
        {"text fit", text, 32988, 33000}, {"merge frame", frame, 32774, 32801},
        {"turned table", table, 32870, 33000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The text part has two rows in the table, so the second time round it is already on the
        // page and must not be added again.
        if (std::find(Page().GetParts().begin(), Page().GetParts().end(), c.part) == Page().GetParts().end())
            Page().AddPart(c.part);
        SelectOnly(c.part);
        const ui::MenuItem m = view->BuildContextMenu(false);
        EXPECT_TRUE(Has(m, c.offered));
        EXPECT_FALSE(Has(m, c.withheld));
    }
    table->SetAngle(0);
    SelectOnly(table);
    // The same table was refused 33000 while turned by 30; back at angle 0 it gets it, so the
    // angle alone decides.
    EXPECT_TRUE(Has(view->BuildContextMenu(false), 33000));
}

TEST_F(ContextMenu, SheetViewShowsItsOwnMenuAndAToolCanKeepTheMenuAway)
{
    Open(1);
    std::vector<ui::MenuItem> shown;
    // Records each menu instead of popping it up, so the size of shown counts how often the view
    // asked for one.
    view->showContextMenu = [&shown](const ui::MenuItem &m, QPoint) { shown.push_back(m); };
    view->OnContextMenu(QPoint(10, 10));
    ASSERT_EQ(shown.size(), 1u);
    // A right click a tool used: no menu, and the next one shows again.
    view->Host.ContextMenuFlag() = 0;
    view->OnContextMenu(QPoint(10, 10));
    EXPECT_EQ(shown.size(), 1u);
    // The flag is not set back here: the suppressed call before must have restored it, taking the
    // count from 1 to 2.
    view->OnContextMenu(QPoint(-1, -1));
    EXPECT_EQ(shown.size(), 2u);

    view->SheetView = 1;
    doc->SameLayout = 0;
    const ui::MenuItem sheet = view->BuildContextMenu(false);
    // One block of labels: the horizontal and vertical copies.
    EXPECT_EQ(Ids(sheet), (std::vector<unsigned>{32785, 32772, 32787, 32803}));
    doc->SameLayout = 1;
    // With SameLayout on, 32787 and 32803 drop out and the other two keep their order.
    EXPECT_EQ(Ids(view->BuildContextMenu(false)), (std::vector<unsigned>{32785, 32772}));
}

TEST_F(ContextMenu, ZoomPopupListsThePercentagesAndZoomsToTheChoice)
{
    Open(0);
    view->SetFixedZoom(3); // 100 %
    QStringList texts;
    // Starts at -2 because currentRow gives -1 for no current row; a hook that never ran can thus
    // be told from a list with nothing marked.
    int marked = -2;
    view->runRatioPopup = [&](CViewRatioDlg &popup) {
        for (int i = 0; i < popup.List()->count(); ++i)
            texts << popup.List()->item(i)->text();
        marked = popup.List()->currentRow();
        // Row 5 is the sixth percentage, 200. OnSelChange is called directly to make the choice,
        // and the hook hands the dialog's result back to the view.
        popup.List()->setCurrentRow(5);
        popup.OnSelChange();
        return popup.result();
    };
    ASSERT_TRUE(view->OnCmdMsg(33034, nullptr));
    EXPECT_EQ(texts.size(), 8);
    EXPECT_EQ(texts.front(), QStringLiteral("25 %"));
    EXPECT_EQ(texts.back(), QStringLiteral("400 %"));
    EXPECT_EQ(marked, 3);
    EXPECT_EQ(view->CurrentZoomPercent(), 200);

    // Closed with a click outside it: the zoom stays.
    view->runRatioPopup = [](CViewRatioDlg &popup) {
        // A point 50 pixels right of and below the frame's corner lies outside the pop-up; the
        // zoom must stay at the 200 chosen before.
        popup.ButtonUp(Qt::LeftButton, popup.frameGeometry().bottomRight() + QPoint(50, 50));
        return popup.result();
    };
    view->OnCmdMsg(33034, nullptr);
    EXPECT_EQ(view->CurrentZoomPercent(), 200);
}

// Counts the property sheets run, and which part each was for.
struct CountingSheets : ViewServices {
    PartSheetRegistry registry;
    PaletteColors palette;
    std::vector<QString> captions;
    const PartSheetRegistry &PartSheets() override { return registry; }
    PaletteColors &Palette() override { return palette; }
    int RunPropertySheet(ui::PropertySheet &sheet) override
    {
        // Shows nothing, so no test blocks on a modal sheet; the number of captions is the number
        // of sheets run.
        captions.push_back(sheet.windowTitle());
        return 2;
    }
};

TEST_F(ContextMenu, SettingsCommandsOpenTheSheetOfTheirKindAndBlockEditingTakesTheSelectTool)
{
    CountingSheets sheets;
    RegisterPositionOnlySheets(sheets.registry);
    ViewServices *previous = ViewServices::Install(&sheets);
    Open(1);
    CLbParts *figure = Page().GetParts().front();
    auto *text = new CLbTextParts;
    text->SetTextFrame(CRectD(0, 0, 200, 50));
    Page().AddPart(text);
    Page().Select(figure, 0);
    // The figure only: without an editor of the defaults the text settings
    // have nothing to edit, and say so by being off.
    ui::CmdUI textState(32874);
    // Passing a CmdUI only asks for the command's state; passing nullptr, as below, runs it.
    view->OnCmdMsg(32874, &textState);
    EXPECT_FALSE(textState.m_enabled);
    // Run although it is off: the command itself must also open no sheet.
    view->OnCmdMsg(32874, nullptr);
    EXPECT_TRUE(sheets.captions.empty());
    view->OnCmdMsg(32867, nullptr);
    EXPECT_EQ(sheets.captions.size(), 1u);
    // Select adds to the selection, so the figure stays selected beside the text. The text command
    // still opens just one sheet, taking the count from 1 to 2.
    Page().Select(text, 0);
    ui::CmdUI withText(32874);
    view->OnCmdMsg(32874, &withText);
    EXPECT_TRUE(withText.m_enabled);
    view->OnCmdMsg(32874, nullptr);
    EXPECT_EQ(sheets.captions.size(), 2u);
    // A locked part among the selected: both are off.
    figure->SetLocked(1);
    for (unsigned id : {32874u, 32867u}) {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        EXPECT_FALSE(state.m_enabled) << id;
    }
    // sheets is a local, so the earlier services must be back before it goes out of scope. The
    // checks above are EXPECTs, which carry on after a failure and so still reach this line; a
    // failed ASSERT would return past it.
    ViewServices::Install(previous);

    // Puts all three away from the values expected afterwards, so the command has to reset each
    // one to pass.
    view->HandTool = 1;
    view->ClickMode = 3;
    view->ToolSet.SetTool(nullptr, CLbToolSet::Scroll);
    view->OnCmdMsg(32880, nullptr);
    EXPECT_EQ(view->CurrentToolKind(), int(CLbToolSet::Select));
    EXPECT_EQ(view->HandTool, 0);
    EXPECT_EQ(view->ClickMode, 0);
    ui::CmdUI state(32880);
    view->OnCmdMsg(32880, &state);
    EXPECT_EQ(state.m_check, 1);
}

TEST(ViewRatioDlg, OpensAboveItsButtonNearTheBottomOfTheScreen)
{
    static const double ratios[] = {25, 50, 75, 100, 150, 200, 300, 400};
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The second anchor starts 30 pixels above the screen's bottom and is 24 high, which leaves 6
    // pixels below it, too few for eight rows.
    for (int y : {100, screenHeight - 30}) {
        SCOPED_TRACE(y);
        CViewRatioDlg popup;
        popup.m_rcAnchor = QRect(300, y, 14, 24);
        popup.m_pRatios = ratios;
        popup.m_nCount = 8;
        popup.OnInitDialog();
        // With room below, the pop-up's top touches the anchor's lower edge, 100 + 24 = 124;
        // otherwise its bottom meets the anchor's top. The left edges line up in both cases.
        if (y == 100)
            EXPECT_EQ(popup.pos().y(), y + 24);
        else
            EXPECT_EQ(popup.pos().y() + popup.height(), y);
        EXPECT_EQ(popup.pos().x(), 300);
        // At least 10 pixels for each of the 8 rows, so flipping above the button must not squash
        // the list.
        EXPECT_GE(popup.List()->height(), 8 * 10);
    }
}

} // namespace
