#pragma once
// The text and art-text sheets of the layout's parts.

#include "props_text/DatePageLink.h"

class CFontSheet;
class CLbDateParts;
class CVeskView;
class PartSheetRegistry;

// Puts the text kinds' sheets in place of their position-only entries. Date
// parts open with the page the maker gives.
void RegisterTextSheets(PartSheetRegistry &registry, DatePageMaker makeDatePage);

// OK and Apply of the text settings sheet: its marked attributes go to the
// selected unlocked text parts of the view's label (a date part first takes
// the sheet's date). The caller takes the undo step.
void ApplyFontSheetToSelection(CVeskView &view, CFontSheet &sheet);
void ApplyFontSheetToText(CVeskView &view, CFontSheet &sheet);
void ApplyFontSheetToDate(CVeskView &view, CFontSheet &sheet, CLbDateParts &part);
