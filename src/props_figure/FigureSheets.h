#pragma once
// The sheets of figures, lines, polygons, curves and backgrounds.

#include "props_figure/FigPaintPage.h"

class PartSheetRegistry;

// Puts these kinds' sheets in place of their position-only entries.
void RegisterFigureSheets(PartSheetRegistry &registry);

// The gradient controls the fill page of every figure sheet gets.
FigGradientSeam MakeFigureGradientSeam();
