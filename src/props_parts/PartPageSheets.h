#pragma once
// The sheets of code parts, merge frames, seals, numbering, calendars,
// tables and the date page of date parts.

#include "props_text/DatePageLink.h"

class PartSheetRegistry;

// Puts these kinds' sheets in place of their position-only entries.
void RegisterPartPageSheets(PartSheetRegistry &registry);
// The date page of a date part's text sheet; null until it is built.
DatePageMaker DatePageMakerOfParts();

// Every property-page library's sheets, as the program registers them at
// start-up (tests of the whole program call this too).
void RegisterAllPropertySheets(PartSheetRegistry &registry);
