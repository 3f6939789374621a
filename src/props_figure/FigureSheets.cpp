#include "props_figure/FigureSheets.h"

#include "view/PartSheetRegistry.h"

void RegisterFigureSheets(PartSheetRegistry &registry)
{
    (void)registry;
}
