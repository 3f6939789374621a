// The sheet list and media table text readers over arbitrary bytes.
#include "sheets/ListText.h"
#include "sheets/MediaTable.h"
#include "sheets/SheetList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> lines;
    listtext::splitLines(std::string_view(reinterpret_cast<const char *>(data), size), lines);

    SheetPtrList records;
    uint16_t version = 0;
    if (ParseSheetListLines(lines, records, version)) {
        for (const auto &rec : records) {
            // What callers do with a loaded sheet must hold for every record kept.
            if (!rec->IsWithinLimits())
                __builtin_trap();
            std::vector<std::string> out;
            rec->WriteTextRecord(out);
            FORMDATA copy(*rec);
            copy.BuildBackSide();
            copy.Rotate90(true);
            CRectD r;
            for (int n = 0; copy.GetLabelRect(r, true, n); ++n) {
            }
            copy.ConvertToTenthMm();
        }
    }

    MediaTable table;
    ParseMediaTableLines(lines, table, version);
    return 0;
}
