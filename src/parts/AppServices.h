#pragma once
// What the layout object model needs of the application object, the main
// frame and its object list bar. The application implements it and installs
// it at start-up; until then (and in tests that install nothing) a default
// that does nothing stands in.

#include <ctime>

class CLbPage;
class CLbParts;
struct HolidayTable;
class TextMetricsProvider;

class AppServices
{
public:
    virtual ~AppServices() = default;

    // Main frame: point the open block-effect dialog at the active view's
    // current page and redraw it; nothing when it is not open.
    virtual void RefreshBlockEffectDlg() {}
    // Object list bar: list a part of the current label (at the front, when
    // not listed yet).
    virtual void AddPartToObjectList(CLbParts *) {}
    // Object list bar: drop a part from the list.
    virtual void RemovePart(CLbParts *, bool /*deleteEmptied*/) {}
    // Object list bar: drop the entries that no longer stand for a part.
    virtual void PurgeEmptyItems() {}
    // Object list bar: a part of the current label moved in the stacking
    // order (0 to the front, 1 one step forward, 2 one step backward, 3 to
    // the back); the list moves its item the same way.
    virtual void MovePartInObjectList(CLbParts *, int /*how*/) {}
    // Object list bar: mark the items of the page's selected parts.
    virtual void SyncObjectListSelection(CLbPage *) {}
    // Object list bar: list the active view's current label afresh.
    virtual void RefreshObjectList() {}

    // Application: a print job of the design view is running.
    virtual bool IsPrintJobActive() { return false; }
    // Application profile: an int of a section, the default when missing.
    virtual int GetProfileInt(const char * /*section*/, const char * /*entry*/, int def) { return def; }
    // Application: the measuring device of text layout (the platform fonts,
    // no window needed), for re-layouts that are handed no device, such as
    // a page's property change with no view at hand. Null: characters
    // measure one em, or half of it.
    virtual TextMetricsProvider *GetTextMetrics() { return nullptr; }
    // Application: the gamma that printed line-type parts pass their colours
    // through (1.0: unchanged).
    virtual double GetPrintGamma() { return 1.0; }
    // Application: the user's holiday table that calendars colour by (null:
    // national holidays only).
    virtual const HolidayTable *GetHolidayTable() { return nullptr; }
    // The same table for the holiday dialog to reload (null: none to keep).
    virtual HolidayTable *EditHolidayTable() { return nullptr; }
    // Main window: the wait cursor around long renderings.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Application: the current local date and time (tm_year, tm_mon,
    // tm_mday, tm_hour, tm_min set), which date parts show and record.
    virtual std::tm LocalNow();

    // The installed services (never null).
    static AppServices &Get();
    // Installs services (null restores the default); returns the previous.
    static AppServices *Install(AppServices *services);
};
