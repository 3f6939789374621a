#pragma once
// "暦": the sheet of a calendar part. Its two pages edit the record of a
// preview calendar in place and draw it; the opener copies the part's record
// in before the sheet runs and takes it back after OK.

#include "platform/ui/PropertySheet.h"
#include "props_parts/CalendarFormat.h"
#include "props_parts/CalendarStyle.h"
#include "textparts/calendar/LbCalendarParts.h"

// The preview and the two pages, for the sheet of a new calendar and for
// the design view's sheet of an existing one.
struct CalendarPageSet {
    CalendarPageSet(const CALENDARPARAM &param, PaletteColors &palette);
    void AddPages(ui::PropertySheet &sheet);

    CLbCalendarParts preview;
    CCalendarFormat format;
    CCalendarStyle style;
};

class CCalendarSheet : public ui::PropertySheet
{
public:
    CCalendarSheet(const CALENDARPARAM &param, PaletteColors &palette, QWidget *parent = nullptr);
    // The member pages leave the sheet before they are destroyed, so that
    // the sheet brings no half-destroyed page to the front.
    ~CCalendarSheet() override { DetachPages(); }

    CalendarPageSet m_set;
};
