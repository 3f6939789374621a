/*
 * Registers how the property sheets of calendar, table, embedded object and group parts are made,
 * and how new calendars and tables are first edited. For an existing part, a factory makes a
 * PartSheetPages object, AddPages puts its pages on the sheet, and Store carries the result to the
 * part. The calendar and table pages work on copies of the settings, so the part is untouched
 * until Store. A table in cell-editing mode gets its own dialogs through editInstead. The editors
 * for new parts run a sheet themselves and copy the result back on confirmation.
 */
#include "props_parts/CalendarTableSheets.h"

#include "parts/LbGroupParts.h"
#include "parts/LbParts.h"
#include "parts/PartGeometry.h"
#include "platform/Archive.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/CalendarSheet.h"
#include "props_parts/HyouCellDialog.h"
#include "props_parts/HyouInfoPage.h"
#include "props_parts/HyouKeisenDialog.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

namespace {

constexpr unsigned kCalendarCommand = 32976;
constexpr unsigned kTableCommand = 32994;

// Walks from the part's own class up through its bases, so a derived class matches as well. A name
// that is not registered gives a null target, and the answer is false.
bool IsKindOf(const CLbParts &part, const char *className)
{
    const RuntimeClass *target = RuntimeClass::find(className);
    for (const RuntimeClass *c = const_cast<CLbParts &>(part).GetRuntimeClass(); c && target; c = c->base)
        if (c == target)
            return true;
    return false;
}

// With no runner set, the dialog runs itself; both ways the callers take a result of 1 as
// confirmed.
int Run(const PartDialogRunner &run, ui::Dialog &dlg)
{
    return run ? run(dlg) : dlg.DoModal();
}

class CalendarPages : public PartSheetPages
{
public:
    CalendarPages(const CALENDARPARAM &param, PaletteColors &palette) : m_set(param, palette) {}
    void AddPages(ui::PropertySheet &sheet) override { m_set.AddPages(sheet); }
    void Store(CLbParts &part) override
    {
        // The whole record is copied back at once. A part of another class is left unchanged.
        if (auto *cal = dynamic_cast<CLbCalendarParts *>(&part))
            cal->m_param = m_set.preview.m_param;
    }
    // The calendar fills whatever frame it has; a typed size is not taken.
    bool AppliesSize() const override { return false; }

private:
    // Owns the preview as well as the pages that refer to it, so this object must live as long as
    // the sheet uses those pages.
    CalendarPageSet m_set;
};

class TablePages : public PartSheetPages
{
public:
    TablePages(CLbHyouParts &table, PaletteColors &palette) : m_page(palette)
    {
        // Starts the page from the table's present settings, so that Store can tell by the counts
        // whether the grid was changed.
        m_page.m_record = table.GetCellSettings();
    }
    void AddPages(ui::PropertySheet &sheet) override { sheet.AddPage(&m_page); }
    void Store(CLbParts &part) override
    {
        auto *table = dynamic_cast<CLbHyouParts *>(&part);
        if (!table)
            return;
        // If a 3 by 4 table comes back as 3 by 5, only SetRowsCols(3, 5) runs and other edits made
        // on the page are not applied. With 3 by 4 unchanged, the settings are applied and the
        // grid stays.
        const HYOUHEADER &r = m_page.m_record;
        // New counts rebuild the grid alone: the other settings of this run
        // would land on cells that are about to be remade.
        if (r.Rows() == table->Rows() && r.Cols() == table->Cols())
            table->SetCellSettings(r);
        else
            table->SetRowsCols(r.Rows(), r.Cols());
    }
    bool AppliesSize() const override { return false; }

private:
    CHyouInfoPage m_page;
};

// Embedded objects and groups: the position page alone, and a typed size
// drags the bottom-right handle, whatever the part's turn.
class PlacementPages : public PartSheetPages
{
public:
    // Both references are used again in Store, so the view and the position page must outlive this
    // object.
    PlacementPages(CVeskView &view, CPositionPage &position) : m_view(view), m_position(position) {}
    void AddPages(ui::PropertySheet &) override {}
    void Store(CLbParts &part) override
    {
        // A size shown read only is ignored, and a part without points has no box to measure.
        if (!m_position.m_bSizeEditable || part.GetPointCount() == 0)
            return;
        CRectD box;
        GetBoundingRectD(int(part.GetPointCount()), part.PointArray(), box);
        const double oldW = box.right - box.left, oldH = box.bottom - box.top;
        // The texts are compared, not the numbers, so rounding in the display does not count as an
        // edit. If 12.34 were shown as 12.3, reading it back would otherwise shrink an untouched
        // part by 0.4 units.
        if (m_position.m_strWidth == CPositionPage::Format(oldW / 10) &&
            m_position.m_strHeight == CPositionPage::Format(oldH / 10))
            return;
        // The fields show a tenth of the part's units, and MoveHandle is given the difference, not
        // the new size. A width of 500 is shown as 50; typing 60 gives 600 and moves the handle by
        // 100.
        const double newW = CPositionPage::ToNumber(m_position.m_strWidth) * 10;
        const double newH = CPositionPage::ToNumber(m_position.m_strHeight) * 10;
        part.MoveHandle(&m_view.Host, 4, newW - oldW, newH - oldH);
    }
    // Store has already dealt with the size by moving the handle.
    bool AppliesSize() const override { return false; }

private:
    CVeskView &m_view;
    CPositionPage &m_position;
};

// Children whose size follows their text or symbol keep a group's size
// fixed; nested groups are not searched.
bool GroupSizeIsFixed(const CLbGroupParts &group)
{
    static const char *const fixed[] = {"CLbFrameParts", "CLbArtTextParts", "CLbTextParts", "CLbBarcodeParts",
                                        "CLbNumberingParts"};
    // One matching child is enough to fix the size of the whole group. Null entries are skipped.
    for (const CLbParts *child : group.GetChildren())
        for (const char *name : fixed)
            if (child && IsKindOf(*child, name))
                return true;
    return false;
}

// The table's own dialogs in cell-editing mode: the selected rule, or the
// selected cells (all of them when none is selected).
bool EditTableCells(CVeskView &view, CLbParts &part, const PartDialogRunner &run)
{
    auto *table = dynamic_cast<CLbHyouParts *>(&part);
    // False means that this is not a table being edited inside, and nothing has been done. True is
    // also returned for a cancelled dialog, since the request has then been dealt with.
    if (!table || !table->IsInInnerEdit(&view.Host))
        return false;
    PaletteColors &palette = ViewServices::Get().Palette();
    if (table->SelectedRule()) {
        CHyouKeisenDialog dlg(palette, &view);
        dlg.m_pen = table->GetSelectedRuleStyle();
        if (Run(run, dlg) != 1)
            return true;
        // Comes after the confirmation, so that a cancelled dialog adds no undo step, and before
        // the change, so that the step can hold the old state.
        view.Host.PushUndo();
        table->SetSelectedRuleStyle(dlg.m_pen.nLineType, dlg.m_pen.dWidth, dlg.m_pen.crColor);
    } else {
        CHyouCellDialog dlg(palette, &view);
        dlg.m_record = table->GetCellSettings();
        if (Run(run, dlg) != 1)
            return true;
        view.Host.PushUndo();
        table->SetCellSettings(dlg.m_record);
    }
    // Reached only after one of the two branches has changed the table; a cancelled dialog has
    // already returned.
    table->Invalidate(&view.Host, 1);
    view.Host.SetModified();
    return true;
}

} // namespace

void RegisterCalendarTableSheets(PartSheetRegistry &registry, PartDialogRunner runDialog)
{
    PartSheetKind calendar{QStringLiteral("暦"), true, [](PartSheetContext &c) -> std::unique_ptr<PartSheetPages> {
                               auto *cal = dynamic_cast<CLbCalendarParts *>(&c.part);
                               if (!cal)
                                   return nullptr;
                               // A typed size is not taken (see CalendarPages):
                               // the page shows it read only.
                               c.position.m_bSizeEditable = false;
                               // CalendarPages copies the record into its own preview, so edits on
                               // the sheet do not touch this part.
                               return std::make_unique<CalendarPages>(cal->m_param, c.palette);
                           }};
    registry.Register(RuntimeClass::find("CLbCalendarParts"), std::move(calendar));

    PartSheetKind table{QStringLiteral("表罫線"), false, [](PartSheetContext &c) -> std::unique_ptr<PartSheetPages> {
                            auto *t = dynamic_cast<CLbHyouParts *>(&c.part);
                            if (!t)
                                return nullptr;
                            // A typed size is not taken: the page shows it read only.
                            c.position.m_bSizeEditable = false;
                            return std::make_unique<TablePages>(*t, c.palette);
                        }};
    // The lambda holds its own copy of the runner because it can be called after this function has
    // returned. It must be set before the kind is moved into the registry below.
    table.editInstead = [runDialog](CVeskView &view, CLbParts &part) { return EditTableCells(view, part, runDialog); };
    registry.Register(RuntimeClass::find("CLbHyouParts"), std::move(table));

    registry.Register(RuntimeClass::find("CLbOLEParts"),
                      PartSheetKind{QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ"), false, [](PartSheetContext &c) {
                                        return std::make_unique<PlacementPages>(c.view, c.position);
                                    }});
    registry.Register(RuntimeClass::find("CLbGroupParts"),
                      PartSheetKind{QStringLiteral("ｸﾞﾙｰﾌﾟ"), false, [](PartSheetContext &c) {
                                        c.position.m_bAngleEditable = false;
                                        // A group that holds a CLbTextParts gets a read-only size,
                                        // and PlacementPages::Store then leaves it alone.
                                        if (auto *g = dynamic_cast<CLbGroupParts *>(&c.part))
                                            c.position.m_bSizeEditable = !GroupSizeIsFixed(*g);
                                        return std::make_unique<PlacementPages>(c.view, c.position);
                                    }});

    registry.RegisterNewPartEditor(kCalendarCommand, [](CVeskView &view, unsigned, CLbParts &part) {
        auto *cal = dynamic_cast<CLbCalendarParts *>(&part);
        if (!cal)
            return true;
        ViewServices &services = ViewServices::Get();
        // The sheet edits its own copy of the record. It is copied back below while the sheet
        // still exists, and only on a result of 1; otherwise the part keeps its record and the
        // editor returns false.
        CCalendarSheet sheet(cal->m_param, services.Palette(), &view);
        if (services.RunPropertySheet(sheet) != 1)
            return false;
        cal->m_param = sheet.m_set.preview.m_param;
        return true;
    });
    registry.RegisterNewPartEditor(kTableCommand, [](CVeskView &view, unsigned, CLbParts &part) {
        auto *t = dynamic_cast<CLbHyouParts *>(&part);
        if (!t)
            return true;
        ViewServices &services = ViewServices::Get();
        ui::PropertySheet sheet(QStringLiteral("表罫線"), &view);
        // Unlike TablePages, this page is not loaded from the part: it opens with the record it
        // was constructed with.
        CHyouInfoPage page(services.Palette());
        sheet.AddPage(&page);
        sheet.SetApplyButtonVisible(false);
        if (services.RunPropertySheet(sheet) != 1)
            return false;
        // The new table takes the whole record in one call, without the choice between counts and
        // settings that TablePages::Store makes.
        t->ApplyHeader(page.m_record);
        return true;
    });
}
