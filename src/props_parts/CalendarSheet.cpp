/*
 * Joins a preview calendar to its two editing pages; the record may be copied in after they are
 * built, since they first read it in OnInitDialog.
 */
#include "props_parts/CalendarSheet.h"

CalendarPageSet::CalendarPageSet(const CALENDARPARAM &param, PaletteColors &palette)
    : format(preview), style(preview, palette)
{
    preview.m_param = param;
}

void CalendarPageSet::AddPages(ui::PropertySheet &sheet)
{
    sheet.AddPage(&format);
    sheet.AddPage(&style);
}

CCalendarSheet::CCalendarSheet(const CALENDARPARAM &param, PaletteColors &palette, QWidget *parent)
    : ui::PropertySheet(QStringLiteral("暦"), parent), m_set(param, palette)
{
    m_set.AddPages(*this);
}
