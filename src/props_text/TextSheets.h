#pragma once
// The text and art-text sheets of the layout's parts.

#include "props_text/DatePageLink.h"

class PartSheetRegistry;

// Puts the text kinds' sheets in place of their position-only entries. Date
// parts open with the page the maker gives.
void RegisterTextSheets(PartSheetRegistry &registry, DatePageMaker makeDatePage);
