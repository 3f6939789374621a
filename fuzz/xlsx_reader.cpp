// Spreadsheet workbooks in the zipped XML form: the container, the shared
// strings and the first sheet. The rows must stay within the reader's bounds.
#include "platform/spreadsheet/SheetReader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    spreadsheet::Rows rows;
    QString error;
    const bool ok = spreadsheet::ReadXlsx(std::string_view(reinterpret_cast<const char *>(data), size), rows, error);
    if (!ok && error.isEmpty())
        std::abort();
    if (rows.size() > size_t(spreadsheet::kMaxRows))
        std::abort();
    for (const auto &row : rows)
        if (row.size() > size_t(spreadsheet::kMaxColumns))
            std::abort();
    return 0;
}
