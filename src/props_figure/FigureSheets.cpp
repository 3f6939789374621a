#include "props_figure/FigureSheets.h"

#include "props_figure/BackGroundEditor.h"
#include "view/PartSheetRegistry.h"

void RegisterFigureSheets(PartSheetRegistry &registry)
{
    (void)registry;
    registry.editBackground = &EditBackgroundWithSheet;
}
