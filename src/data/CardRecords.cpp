/*
 * Turns a card's field text into cell bytes, refusing what cannot be encoded, and puts finished
 * records into the document before its views are told.
 */
#include "data/CardRecords.h"

#include "data/DataEdit.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QLineEdit>

#include <cstdint>

bool cardinput::FieldText(QLineEdit *edit, std::string &out)
{
    const std::optional<std::string> bytes = codepage::fromUnicode(edit->text());
    if (!bytes) {
        RefuseField(edit);
        return false;
    }
    // Reached only on success, so a refused field leaves out alone.
    out = dataedit::CleanCellText(*bytes);
    return true;
}

void cardinput::RefuseField(QLineEdit *edit)
{
    messageBox(dataedit::UnencodableText(), MB_OK | MB_ICONEXCLAMATION,
               edit->window());
    edit->setFocus();
}

void cardinput::AppendRecord(CVeskDoc &doc, const std::shared_ptr<MERGERECORD> &record)
{
    doc.Records.push_back(record);
    // Both lists share the same record object, so an edit through either shows in the other.
    if (doc.IsExtracting())
        doc.AllRecords.push_back(record);
}

void cardinput::RecordsChanged(CVeskDoc &doc)
{
    doc.SetModifiedFlag(true);
    doc.UpdateAllViews(nullptr, 0, reinterpret_cast<void *>(intptr_t(-1)));
}
