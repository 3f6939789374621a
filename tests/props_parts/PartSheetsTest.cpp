// The sheets of calendars, tables, embedded objects and groups as the design
// view opens them: a calendar set to a month and a table made 3 x 4 with
// ruled lines through their pages, the table's cell dialogs in cell-editing
// mode, and what the position page offers objects and groups.
#include "view/ViewFixture.h"

#include "foundation/HolidayTable.h"
#include "foundation/widgets/PaletteColors.h"
#include "parts/AppServices.h"
#include "parts/LbRectParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbOLEParts.h"
#include "parts/LbPage.h"
#include "platform/DcRecording.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/CalendarSheet.h"
#include "props_parts/CalendarTableSheets.h"
#include "props_parts/HyouCellDialog.h"
#include "props_parts/HyouInfoPage.h"
#include "props_parts/HyouKeisenDialog.h"
#include "props_parts/DatePage.h"
#include "props_parts/PartPageSheets.h"
#include "props_text/TextSheets.h"
#include "textparts/LbDateParts.h"
#include "textparts/LbTextParts.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/ViewServices.h"

#include "foundation/widgets/AttributeComboBox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Takes the place of the program's view services. Each sheet the view opens comes to
// RunPropertySheet, where the test's function plays the user.
struct SheetServices : ViewServices {
    PartSheetRegistry registry;
    PaletteColors palette;
    // Returns 1 for OK and 2 for Cancel, the values the view acts on. With no function set, a
    // sheet counts as cancelled.
    std::function<int(ui::PropertySheet &)> answer;
    std::vector<QString> captions;
    const PartSheetRegistry &PartSheets() override { return registry; }
    PaletteColors &Palette() override { return palette; }
    int RunPropertySheet(ui::PropertySheet &sheet) override
    {
        captions.push_back(sheet.windowTitle());
        sheet.show();
        // Has to run before the answer, which reads and changes the controls of the pages.
        sheet.OnInitDialog();
        return answer ? answer(sheet) : 2;
    }
};

// Gives the calendar parts a holiday table that the test can fill.
struct Holidays : AppServices {
    HolidayTable table;
    const HolidayTable *GetHolidayTable() override { return &table; }
};

// Joins the registry, the installed services and the open view for the tests below. The sheets are
// answered through services.answer and the table's cell dialogs through dialog.
struct PartSheets : ViewFixture {
    SheetServices services;
    Holidays holidays;
    ViewServices *previous = nullptr;
    AppServices *previousApp = nullptr;
    std::function<int(ui::Dialog &)> dialog;
    // Counts the runs of the cell dialogs, so a test can tell them from property sheets, which
    // leave a caption instead.
    int dialogs = 0;

    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterPositionOnlySheets(services.registry);
        // The runner keeps a pointer to this fixture. It is stored in the fixture's own registry,
        // so it does not outlive what it points to.
        RegisterCalendarTableSheets(services.registry, [this](ui::Dialog &d) {
            ++dialogs;
            d.OnInitDialog();
            return dialog ? dialog(d) : 2;
        });
        // The services go in before the view is opened, and the previous ones are kept for
        // TearDown to put back.
        previous = ViewServices::Install(&services);
        previousApp = AppServices::Install(&holidays);
        Open(0);
    }
    void TearDown() override
    {
        ViewServices::Install(previous);
        AppServices::Install(previousApp);
        ViewFixture::TearDown();
    }
    // Gives the part two opposite corners, puts it on the current page and selects it there. The
    // same pointer comes back in its own type, so the caller can set it up further.
    template <class T> T *Add(T *part, double l, double t, double r, double b)
    {
        part->AddPoint(CPointD(l, t));
        part->AddPoint(CPointD(r, b));
        view->CurPage->AddPart(part);
        view->CurPage->Select(part, 0);
        return part;
    }
    // Relies on the position page being the last one of the sheet. On a sheet without it the cast
    // gives null and the dereference fails, so it is used only where that page is expected.
    static CPositionPage &Position(ui::PropertySheet &sheet)
    {
        return *dynamic_cast<CPositionPage *>(sheet.GetPage(sheet.GetPageCount() - 1));
    }
};

} // namespace

// Takes a calendar through OK, Cancel and the insert command, which end in the part on the label,
// no change, and a new part.
TEST_F(PartSheets, ACalendarIsSetToAMonthAndShowsTheUsersHolidays)
{
    // 12 June 2025 is a Thursday, a holiday of the user's own.
    holidays.table.rows[5][0] = 1;
    // Rows are indexed by month less one, so row 5 is June. Cell 0 is 1 for the single day given
    // in cell 1.
    holidays.table.rows[5][1] = 12;
    auto *cal = Add(new CLbCalendarParts, -300, -150, 0, 100);
    // The part starts at another year and month, so the values read afterwards can only come from
    // the sheet.
    cal->m_param.nYear = 2024;
    cal->m_param.nMonth = 1;
    services.answer = [](ui::PropertySheet &sheet) {
        // For a part on the label the position page joins the two calendar pages, which makes
        // three.
        EXPECT_EQ(sheet.GetPageCount(), 3);
        // Checked before the first edit, while there is nothing to apply.
        EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
        auto &format = dynamic_cast<CCalendarFormat &>(*sheet.GetPage(0));
        format.m_editYear->setText("2025");
        format.m_editMonth->setText("6");
        format.m_comboLayout->setCurrentIndex(4);
        sheet.PressOK();
        return 1;
    };
    view->ShowPartProperties(cal);
    EXPECT_EQ(services.captions.back(), QStringLiteral("暦"));
    EXPECT_EQ(cal->m_param.nYear, 2025);
    EXPECT_EQ(cal->m_param.nMonth, 6);
    EXPECT_EQ(cal->m_param.nLayout, 4);
    // Bit n stands for day n of the month now set, so the 12th is bit 12.
    EXPECT_TRUE(cal->HolidayMask() & (1u << 12));
    EXPECT_EQ(cal->m_param.crHoliday, RGB(255, 0, 0));
    // Year, month and layout changed together, yet one OK is one undo step.
    EXPECT_EQ(view->Host.UndoCount(), 1u);

    // Cancel leaves the part as it was.
    services.answer = [](ui::PropertySheet &sheet) {
        // The field is changed but OK is not pressed, so the new text must not reach the part.
        dynamic_cast<CCalendarFormat &>(*sheet.GetPage(0)).m_editMonth->setText("7");
        return 2;
    };
    view->ShowPartProperties(cal);
    EXPECT_EQ(cal->m_param.nMonth, 6);

    // The insert command's sheet: the two pages alone, the record into the
    // new part on OK.
    CLbCalendarParts fresh;
    services.answer = [](ui::PropertySheet &sheet) {
        EXPECT_EQ(sheet.GetPageCount(), 2);
        dynamic_cast<CCalendarFormat &>(*sheet.GetPage(0)).m_editMonth->setText("12");
        sheet.PressOK();
        return 1;
    };
    // The editor is looked up by the number of the insert command. It fills the part it is handed,
    // which is not on a page here, and returns true on OK.
    const auto *editor = services.registry.FindNewPartEditor(32976);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE((*editor)(*view, 32976, fresh));
    EXPECT_EQ(fresh.m_param.nMonth, 12);
}

// Runs each offered row through the insert sheet and then reads the title from the drawn calendar,
// so the list order and the drawing are checked against each other.
TEST_F(PartSheets, EveryMonthDisplayTheFormatPageOffersPrintsItsTitle)
{
    const struct {
        int index;
        const char *title;
    } cases[] = {
        {1, "6月"},  {2, "2025年6月"}, {3, "2025/06"},   {4, "25/06"},
        {5, "06/2025"}, {6, "June"},   {7, "June 2025"}, {8, "June '25"},
    };
    const auto *editor = services.registry.FindNewPartEditor(32976);
    ASSERT_NE(editor, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        CLbCalendarParts fresh;
        services.answer = [&](ui::PropertySheet &sheet) {
            auto &format = dynamic_cast<CCalendarFormat &>(*sheet.GetPage(0));
            format.m_editYear->setText("2025");
            format.m_editMonth->setText("6");
            format.m_comboMonth->setCurrentIndex(c.index);
            sheet.PressOK();
            return 1;
        };
        ASSERT_TRUE((*editor)(*view, 32976, fresh));
        // The part was never placed, so it gets a starting point before FitToContent sizes it to
        // its contents.
        fresh.AddPoint(CPointD(0, 0));
        fresh.FitToContent(nullptr, nullptr);
        // Records the drawing calls, so the text can be compared as strings without reading an
        // image.
        RecordingDc dc(2000, 2000, 600, true);
        fresh.Draw(&dc, nullptr);
        QStringList texts;
        for (const DcOp &op : dc.ops)
            if (op.kind == DcOp::Text)
                texts << op.text;
        // The list is searched for a whole string, not a part of one: a title drawn as 2025年6月
        // would not pass for 6月. The drawn texts are joined only for the failure message.
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.title))) << texts.join('|').toStdString();
    }
}

// Uses the same page four times on an existing 2 x 2 table and on a new one. What OK does depends
// on whether the row and column counts differ from those of the table.
TEST_F(PartSheets, ATableIsMadeThreeByFourAndRuledThroughItsPage)
{
    auto *table = new CLbHyouParts;
    table->AddPoint(CPointD(-300, -150));
    table->SetTableSize(254, 254);
    table->ApplyHeader(hyou::DefaultRecord());
    view->CurPage->AddPart(table);
    view->CurPage->Select(table, 0);
    ASSERT_EQ(table->Rows(), 2);

    // Opens the sheet for the table, fills in the counts, the rule and the fill, and presses OK.
    auto setPage = [&](const char *rows, const char *cols, int ruleKind, const char *ruleWidth) {
        // Captured by value, because the stored function stays in services after this call and its
        // parameters are gone.
        services.answer = [=](ui::PropertySheet &sheet) {
            EXPECT_EQ(sheet.GetPageCount(), 2);
            EXPECT_FALSE(sheet.ApplyButton()->isVisible());
            auto &page = dynamic_cast<CHyouInfoPage &>(*sheet.GetPage(0));
            page.m_editRows->setText(rows);
            page.m_editCols->setText(cols);
            page.m_groups.rule.kind->setCurrentIndex(ruleKind);
            page.m_groups.rule.width->setText(ruleWidth);
            page.m_groups.fill.check->click();
            // PressOK returns false when a page refuses its input. The answer then becomes Cancel,
            // which is how the refused width below ends.
            return sheet.PressOK() ? 1 : 2;
        };
        view->ShowPartProperties(table);
    };
    // New counts rebuild the grid; that run's rules and fill wait.
    setPage("3", "4", 3, "2");
    EXPECT_EQ(services.captions.back(), QStringLiteral("表罫線"));
    EXPECT_EQ(table->Rows(), 3);
    EXPECT_EQ(table->Cols(), 4);
    // Still the default line and no fill, although the page asked for line kind 3 and a fill.
    EXPECT_EQ(table->Cell(1, 1).EdgePen(HYOUCELL::TOP).nLineType, 1);
    EXPECT_EQ(table->Cell(1, 1).Fill().nFillMode, 0);
    // The same counts: rules and fill are applied to every cell.
    setPage("3", "4", 3, "2");
    EXPECT_EQ(table->Cell(1, 1).EdgePen(HYOUCELL::TOP).nLineType, 3);
    EXPECT_EQ(table->Cell(1, 1).EdgePen(HYOUCELL::TOP).dWidth, 2.0);
    // Row 2, column 3 is the last cell of a 3 x 4 table counted from zero, so the fill has reached
    // the far corner.
    EXPECT_EQ(table->Cell(2, 3).Fill().nFillMode, 1);
    EXPECT_EQ(view->Host.UndoCount(), 2u);
    // A refused width keeps the sheet open: nothing changes.
    setPage("3", "4", 1, "-2");
    EXPECT_EQ(table->Cell(1, 1).EdgePen(HYOUCELL::TOP).nLineType, 3);
    // The count stays at the two steps of the accepted runs; a refused one adds none.
    EXPECT_EQ(view->Host.UndoCount(), 2u);

    // The insert command's page starts 2 x 2 and makes the new table.
    CLbHyouParts fresh;
    fresh.AddPoint(CPointD(0, 0));
    fresh.SetTableSize(254, 254);
    services.answer = [](ui::PropertySheet &sheet) {
        // The new table is not on the label yet, so there is no position page beside the table
        // page.
        EXPECT_EQ(sheet.GetPageCount(), 1);
        auto &page = dynamic_cast<CHyouInfoPage &>(*sheet.GetPage(0));
        EXPECT_EQ(page.m_editRows->text(), "2");
        page.m_editRows->setText("3");
        page.m_editCols->setText("4");
        return sheet.PressOK() ? 1 : 2;
    };
    ASSERT_TRUE((*services.registry.FindNewPartEditor(32994))(*view, 32994, fresh));
    // Checks both counts in one number: 3 rows and 4 columns give 3 * 10 + 4 = 34.
    EXPECT_EQ(fresh.Rows() * 10 + fresh.Cols(), 34);
}

// Which dialog opens depends on the selected rule: none gives the cell dialog, an inner rule gives
// the rule dialog.
TEST_F(PartSheets, InCellEditingModeTheTablesOwnDialogsStandInForTheSheet)
{
    auto *table = new CLbHyouParts;
    table->AddPoint(CPointD(-300, -150));
    table->SetTableSize(300, 200);
    table->ApplyHeader(hyou::DefaultRecord());
    view->CurPage->AddPart(table);
    view->CurPage->Select(table, 0);
    // This mode makes ShowPartProperties use the runner passed in SetUp instead of a property
    // sheet.
    view->PointEditMode = 1;

    // No rule selected: the cells' dialog, for every cell.
    dialog = [](ui::Dialog &d) {
        auto &cells = dynamic_cast<CHyouCellDialog &>(d);
        EXPECT_EQ(cells.windowTitle(), QStringLiteral("罫線とセルの設定"));
        cells.m_groups.frame.kind->setCurrentIndex(2);
        cells.OnOK();
        return cells.result();
    };
    view->ShowPartProperties(table);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(services.captions.empty()); // no sheet, no position page
    // Cell (0, 0) takes the frame line because its left edge is on the outside of the table.
    EXPECT_EQ(table->Cell(0, 0).EdgePen(HYOUCELL::LEFT).nLineType, 2);
    EXPECT_EQ(view->Host.UndoCount(), 1u);

    // A selected inner rule: the rule dialog.
    const HYOURULE &rule = table->VRules()[1];
    // The point halfway between the two ends of the rule lies on it, so the hit selects it. The
    // next ShowPartProperties depends on that selection.
    ASSERT_TRUE(table->HitInnerRule(CPointD((rule.w1.x + rule.w2.x) / 2, (rule.w1.y + rule.w2.y) / 2), &view->Host));
    ASSERT_NE(table->SelectedRule(), nullptr);
    dialog = [](ui::Dialog &d) {
        auto &rules = dynamic_cast<CHyouKeisenDialog &>(d);
        EXPECT_EQ(rules.windowTitle(), QStringLiteral("罫線の設定"));
        rules.m_rule.width->setText("5");
        rules.OnOK();
        return rules.result();
    };
    view->ShowPartProperties(table);
    EXPECT_EQ(dialogs, 2);
    // The rule is still selected after OK, so its new width can be read back through the
    // selection.
    EXPECT_EQ(table->GetSelectedRuleStyle().dWidth, 5.0);
    EXPECT_EQ(view->Host.UndoCount(), 2u);
    // Cancel: no step, no change.
    dialog = nullptr;
    view->ShowPartProperties(table);
    EXPECT_EQ(view->Host.UndoCount(), 2u);
}

// Covers a group of figures, a group with text and a turned object, each of which allows different
// changes on the position page.
TEST_F(PartSheets, GroupsAndObjectsOfferTheirSizeAndAngleAsTheirKindAllows)
{
    // Builds and selects a group around a 100 x 100 rectangle, with one more child if it is given.
    auto group = [&](CLbParts *child) {
        auto *g = new CLbGroupParts;
        std::list<CLbParts *> kids{new CLbRectParts(CRectD{-300, -150, -200, -50})};
        if (child)
            kids.push_back(child);
        g->AddParts(kids);
        view->CurPage->AddPart(g);
        view->CurPage->Select(g, 0);
        return g;
    };
    CLbGroupParts *figures = group(nullptr);
    services.answer = [](ui::PropertySheet &sheet) {
        CPositionPage &pos = Position(sheet);
        EXPECT_EQ(sheet.GetPageCount(), 1);
        EXPECT_TRUE(pos.m_bSizeEditable);
        EXPECT_FALSE(pos.m_bAngleEditable);
        // The page shows a tenth of the layout units, so 20.0 means 200. The group grows from 100
        // to 200 wide while its left edge stays at -300.
        ui::FindControl<QLineEdit>(&pos, 1128)->setText("20.0");
        return sheet.PressOK() ? 1 : 2;
    };
    view->ShowPartProperties(figures);
    EXPECT_EQ(services.captions.back(), QStringLiteral("ｸﾞﾙｰﾌﾟ"));
    CRectD box;
    GetBoundingRectD(int(figures->GetPointCount()), figures->PointArray(), box);
    EXPECT_NEAR(box.right - box.left, 200, 1e-6);
    EXPECT_NEAR(box.left, -300, 1e-6);

    auto *text = new CLbTextParts;
    text->AddPoint(CPointD(0, 0));
    text->AddPoint(CPointD(50, 20));
    CLbGroupParts *withText = group(text);
    services.answer = [](ui::PropertySheet &sheet) {
        // One text part in the group is enough to turn off editing of its size.
        EXPECT_FALSE(Position(sheet).m_bSizeEditable);
        return 2;
    };
    view->ShowPartProperties(withText);

    // A turned object is resized by its bottom-right handle, by the typed
    // size less the old one, as an unturned one is.
    auto *ole = new CLbOLEParts(CRectD(-100, -100, 100, 0));
    ole->SetAngle(90);
    view->CurPage->AddPart(ole);
    view->CurPage->Select(ole, 0);
    // Copied before the sheet opens, so the drag further down starts from the same shape and angle
    // as the object itself.
    std::unique_ptr<CLbParts> dragged(ole->Clone());
    double typedW = 0, typedH = 0;
    services.answer = [&](ui::PropertySheet &sheet) {
        CPositionPage &pos = Position(sheet);
        EXPECT_TRUE(pos.m_bAngleEditable);
        ui::FindControl<QLineEdit>(&pos, 1128)->setText("25.0");
        const bool ok = sheet.PressOK();
        // A turned part keeps its proportions: the height follows.
        typedW = CPositionPage::ToNumber(pos.m_strWidth) * 10;
        typedH = CPositionPage::ToNumber(pos.m_strHeight) * 10;
        return ok ? 1 : 2;
    };
    view->ShowPartProperties(ole);
    EXPECT_EQ(services.captions.back(), QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ"));
    EXPECT_NE(typedH, 100);
    // Moves the copy's corner by the growth alone: 250 - 200 = 50 in width, and the new height
    // less 100. The object resized through the sheet must end with the same bounding box.
    dragged->MoveHandle(&view->Host, 4, typedW - 200, typedH - 100);
    CRectD expected;
    GetBoundingRectD(int(dragged->GetPointCount()), dragged->PointArray(), expected);
    GetBoundingRectD(int(ole->GetPointCount()), ole->PointArray(), box);
    EXPECT_NEAR(box.Width(), expected.Width(), 1e-6);
    EXPECT_NEAR(box.Height(), expected.Height(), 1e-6);
    EXPECT_DOUBLE_EQ(ole->GetAngle(), 90);
}

TEST_F(PartSheets, ADatePartsTextSheetOpensOnTheDatePageAndTakesItsChoice)
{
    // The text sheet and the date page as the program joins them: a date
    // part's properties open on the date page, and the format chosen there
    // reaches the part with OK.
    RegisterTextSheets(services.registry, DatePageMakerOfParts());
    auto *date = new CLbDateParts;
    date->SetTextFrame(CRectD(-300, -100, 200, 0));
    view->CurPage->AddPart(date);
    view->CurPage->Select(date, 0);
    const int before = date->m_date[DATEPARAM::Format];
    // Stays -1 if the answer never reaches the list, and the ASSERT_GE below stops the test in
    // that case.
    int chosen = -1;
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *page = dynamic_cast<CDatePage *>(sheet.GetPage(0));
        // An ASSERT cannot be used in a function that returns a value, so a wrong page is reported
        // here and then left through Cancel.
        EXPECT_NE(page, nullptr);
        if (!page)
            return 2;
        EXPECT_GT(page->m_listFormat->count(), 1);
        // A row other than the present format, so the final comparison cannot pass on an unchanged
        // part. Two rows are needed for this, hence the check on the count.
        chosen = before == 0 ? 1 : 0;
        page->m_listFormat->setCurrentRow(chosen);
        return sheet.PressOK() ? 1 : 2;
    };
    view->ShowPartProperties(date);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(date->m_date[DATEPARAM::Format], chosen);
}
