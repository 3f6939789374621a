#include "props_text/TextSheets.h"

#include "view/PartSheetRegistry.h"

void RegisterTextSheets(PartSheetRegistry &registry, DatePageMaker makeDatePage)
{
    (void)registry;
    (void)makeDatePage;
}
