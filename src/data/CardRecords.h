#pragma once
// What the card dialogs share in writing their fields into the merge table.

#include <memory>
#include <string>

class CVeskDoc;
class MERGERECORD;
class QLineEdit;

namespace cardinput {

// The field's text as a cell (code page 932, no tabs or line breaks); false
// when the text holds characters the code page cannot, after refusing it.
bool FieldText(QLineEdit *edit, std::string &out);
// Tells the user that the field holds a character the code page cannot and
// puts the focus back in it; the text stays as typed, to be mended.
void RefuseField(QLineEdit *edit);
// Appends a record to the shown records (and to the whole table while
// extracting).
void AppendRecord(CVeskDoc &doc, const std::shared_ptr<MERGERECORD> &record);
// After a card changed the table: the document is modified and every view
// (the data window, the labels) shows the records again.
void RecordsChanged(CVeskDoc &doc);

} // namespace cardinput
