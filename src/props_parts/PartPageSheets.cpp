/*
 * Gathers the registration of property sheets into one registry. The part sheets come from three
 * registrars, and the text sheets are handed the date page as a maker.
 */
#include "props_parts/PartPageSheets.h"

#include "props_figure/FigureSheets.h"
#include "props_image/ImageSheets.h"
#include "props_parts/CalendarTableSheets.h"
#include "props_parts/CodePartSheets.h"
#include "props_parts/DatePage.h"
#include "props_parts/MergeFrameSheets.h"
#include "props_text/TextSheets.h"
#include "view/PartSheetRegistry.h"

void RegisterPartPageSheets(PartSheetRegistry &registry)
{
    RegisterCalendarTableSheets(registry);
    RegisterCodePartSheets(registry);
    RegisterMergeFrameSheets(registry);
}

DatePageMaker DatePageMakerOfParts()
{
    return MakeDatePageMaker();
}

void RegisterAllPropertySheets(PartSheetRegistry &registry)
{
    RegisterFigureSheets(registry);
    // The maker is passed in as an argument, so the text sheets need not call the parts code
    // themselves.
    RegisterTextSheets(registry, DatePageMakerOfParts());
    RegisterPartPageSheets(registry);
    RegisterImageSheets(registry);
}
