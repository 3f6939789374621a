#pragma once
// Where the figure sheet meets the design view: a graphic part's property
// sheet, the figure settings command (the selection's attributes, or the
// document's defaults for new figures when nothing graphic is selected),
// and the document defaults as the sheet's values.

#include "props_figure/FigPaintPage.h"
#include "props_figure/FigureAttributes.h"

class CVeskView;
struct DocDefaultAttributes;
struct PartSheetContext;
class PartSheetPages;

#include <memory>

// The document's defaults for new figures as the sheet's values.
FigureValues FigureValuesOfDefaults(const DocDefaultAttributes &defaults);
// The sheet's values back into the defaults: the records, and the closed
// flag, the kind of new fans and the shadow switch, offsets and blur where
// they are not -1 (withLink: the offsets' link too).
void StoreFigureDefaults(DocDefaultAttributes &defaults, const FigureValues &values, bool withLink);

// The pages a line, figure, polyline or curve adds to its property sheet.
std::unique_ptr<PartSheetPages> MakeFigurePartPages(PartSheetContext &context, const FigGradientSeam &seam);

// The figure settings command. True when something was changed.
bool RunFigureSettings(CVeskView &view, const FigGradientSeam &seam);
