#pragma once
// The sheets of calendars and tables (with the table's cell and rule dialogs
// in cell-editing mode), of embedded objects and of groups, and the sheets
// the insert commands of calendars and tables open.

#include <functional>

class PartSheetRegistry;
namespace ui {
class Dialog;
}

// Runs a dialog modally (IDOK or IDCANCEL); tests answer instead of a person.
using PartDialogRunner = std::function<int(ui::Dialog &)>;

void RegisterCalendarTableSheets(PartSheetRegistry &registry, PartDialogRunner runDialog = {});
