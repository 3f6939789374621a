#pragma once
// The sheets of figures, lines, polygons, curves and backgrounds.

class PartSheetRegistry;

// Puts these kinds' sheets in place of their position-only entries.
void RegisterFigureSheets(PartSheetRegistry &registry);
