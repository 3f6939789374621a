// The calendar sheet's two pages, the date page with its month calendar and
// the year dialog, the table page with the cell and rule dialogs, and a
// label with a calendar (the user's holiday in red) and a ruled 3 x 4 table.
#include "Screenshots.h"
#include "StartedApp.h"

#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "foundation/HolidayTable.h"
#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/PaletteColors.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/CalendarSheet.h"
#include "props_parts/DatePage.h"
#include "props_parts/HyouCellDialog.h"
#include "props_parts/HyouInfoPage.h"
#include "props_parts/HyouKeisenDialog.h"
#include "props_parts/InputYearDlg.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Fills calendar, date and table dialogs with fixed values and saves their pictures, then puts a
// calendar and a table on a real label in the running application. The dialog functions give each
// dialog a block of its own, so it is gone before the next one is built, while the palette
// outlives them. The calendar values are shared between the sheet and the label. The date page
// needs a preview receiver, and one that ignores its calls is enough here.
struct NoPreview : DatePreviewSink {
    void SetPreviewText(const std::string &) override {}
    void UpdatePreview() override {}
};

CALENDARPARAM June2025()
{
    // Starts from the defaults of a temporary calendar part, so fields not set below keep the
    // values a new calendar has.
    CALENDARPARAM p = CLbCalendarParts().m_param;
    p.nYear = 2025;
    p.nMonth = 6;
    p.nLayout = 4;
    p.nMonthStyle = 2;
    p.crHoliday = RGB(255, 0, 0);
    p.crSaturday = RGB(0, 0, 255);
    return p;
}

void ShootCalendarPages(screenshots::Shooter &shoot)
{
    PaletteColors palette;
    {
        CCalendarSheet sheet(June2025(), palette);
        sheet.show();
        sheet.OnInitDialog();
        shoot.Save("calendar-format", &sheet);
        // Page 0 was pictured as the sheet opened; index 1 is the second page.
        sheet.SetActivePage(1);
        shoot.Save("calendar-style", &sheet);
    }
    {
        NoPreview sink;
        DATEPARAM d;
        d.Set(DATEPARAM::Format, 2);
        d.Set(DATEPARAM::Year, 125);
        d.Set(DATEPARAM::Month, 5);
        d.Set(DATEPARAM::Day, 5);
        d.Set(DATEPARAM::Hour, 9);
        d.Set(DATEPARAM::OffsetKind, 3);
        d.Set(DATEPARAM::AddDays, 30);
        d.Set(DATEPARAM::Update, 3);
        ui::PropertySheet sheet(QStringLiteral("日付の設定"));
        // Declared after the sheet and so destroyed before it. Were the sheet to go first while
        // holding the page as a Qt child, it would delete an object on the stack. The receiver and
        // the date values come earlier still and outlive the page.
        CDatePage page(d, sink);
        sheet.AddPage(&page);
        sheet.show();
        sheet.OnInitDialog();
        shoot.Save("date-page", &sheet);
    }
    {
        CInputYearDlg dlg;
        dlg.m_strYear = "2025";
        dlg.m_strMonth = "6";
        dlg.OnInitDialog();
        shoot.Save("date-year-input", &dlg);
    }
}

void ShootTableEditors(screenshots::Shooter &shoot)
{
    PaletteColors palette;
    {
        ui::PropertySheet sheet(QStringLiteral("表罫線"));
        CHyouInfoPage page(palette);
        // The counts and the pen go into the record before OnInitDialog, which sets up the
        // controls from it.
        page.m_record.SetCounts(3, 4);
        PENPARAM inner{3, 1.0, RGB(0, 0, 128)};
        page.m_record.SetInnerPen(inner);
        sheet.AddPage(&page);
        sheet.SetApplyButtonVisible(false);
        sheet.show();
        sheet.OnInitDialog();
        shoot.Save("table-page", &sheet);
    }
    {
        CHyouCellDialog dlg(palette);
        // The kMixed values stand for cells that differ, so the dialog is shown without one common
        // line type, width, colour or fill mode.
        dlg.m_record.SetOuterPen(PENPARAM{kMixedLineType, kMixedWidth, kMixedColor});
        // The fill is copied, changed and written back, so its other fields keep the record's
        // values.
        FILLPARAM fill = dlg.m_record.Fill();
        fill.nFillMode = kMixedFillMode;
        dlg.m_record.SetFill(fill);
        dlg.OnInitDialog();
        shoot.Save("table-cell-dialog", &dlg);
    }
    {
        CHyouKeisenDialog dlg(palette);
        dlg.m_pen = PENPARAM{2, 3.0, RGB(200, 0, 0)};
        dlg.OnInitDialog();
        shoot.Save("table-rule-dialog", &dlg);
    }
}

void ShootCalendarAndTableOnALabel(screenshots::Shooter &shoot)
{
    screenshots::StartedApp started;
    if (!started.Start())
        return;
    CVeskPrintApp &app = *started.app;
    CVeskView *view = started.DesignView();
    // The parts are added to the current page, so a view without one ends the function before
    // anything is changed.
    if (!view || !view->CurPage)
        return;
    // 12 June 2025, a Thursday, is a holiday of the user's own.
    app.Holidays().rows[5][0] = 1;
    // Rows count months from zero, so June is row 6 - 1 = 5, while the day is stored as it is, 12.
    app.Holidays().rows[5][1] = 12;
    // The calendar on the left half of the label, the table on the right.
    const CPointD size = view->GetDocument()->GetLabelSize(view->CurPage);
    // Half sizes, because label coordinates have their origin in the centre: negative x is the
    // left half, negative y the upper one.
    const double w = size.x / 2, h = size.y / 2;
    auto *cal = new CLbCalendarParts;
    cal->m_param = June2025();
    cal->AddPoint(CPointD(-w * 0.9, -h * 0.8));
    // The offset is added to the corner set above: -0.9w + 0.8w = -0.1w and -0.8h + 1.2h = 0.4h,
    // so the calendar stops short of the middle.
    cal->MoveHandle(&view->Host, 4, w * 0.8, h * 1.2);
    view->CurPage->AddPart(cal);

    auto *table = new CLbHyouParts;
    table->AddPoint(CPointD(w * 0.1, -h * 0.8));
    // From 0.1w the table reaches 0.1w + 0.8w = 0.9w across and -0.8h + 0.8h = 0 down, which
    // mirrors the calendar's margins.
    table->SetTableSize(w * 0.8, h * 0.8);
    // The record is completed first and applied in one go; pen and count changes made after
    // ApplyHeader would stay in this local copy.
    HYOUHEADER rec = hyou::DefaultRecord();
    rec.SetCounts(3, 4);
    rec.SetOuterPen(PENPARAM{1, 3.0, 0});
    rec.SetInnerPen(PENPARAM{1, 1.0, RGB(0, 0, 128)});
    table->ApplyHeader(rec);
    view->CurPage->AddPart(table);
    view->GetDocument()->UpdateAllViews(nullptr);
    view->SetFitMode(3);
    // Idle work and pending events are handled before the picture, so the new parts and the
    // changed zoom are on screen.
    app.OnIdle(0);
    QApplication::processEvents();
    shoot.Save("calendar-and-table-on-label", app.MainFrame());
    app.CloseAllDocuments(true);
}

const screenshots::Registrar calendar{"calendar", &ShootCalendarPages};
const screenshots::Registrar tables{"tables", &ShootTableEditors};
const screenshots::Registrar label{"calendar-table-label", &ShootCalendarAndTableOnALabel};

} // namespace
