// The data window's undo snapshots: damaged snapshot bytes are refused
// whole, and a snapshot that is read, applied and written again reads back
// to the same table.
#include "data/DataSnapshot.h"
#include "document/VeskDoc.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static CVeskDoc doc;
    DataTableState table;
    if (!datasnapshot::Read(std::string(reinterpret_cast<const char *>(data), size), table))
        return 0;
    if (table.types.size() > size_t(merge::kColumns) || table.titles.size() > size_t(merge::kColumns) ||
        table.records.size() > size_t(merge::kMaxRecords) || table.all.size() > size_t(merge::kMaxRecords))
        std::abort();
    datasnapshot::Apply(doc, std::move(table));
    const std::string again = datasnapshot::Write(doc);
    DataTableState back;
    if (!datasnapshot::Read(again, back) || datasnapshot::Write(doc) != again)
        std::abort();
    datasnapshot::Apply(doc, std::move(back));
    if (datasnapshot::Write(doc) != again)
        std::abort();
    return 0;
}
