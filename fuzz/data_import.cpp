// Merge data import: a data file in any character set, with a column
// pairing, a mode and a title row taken from the first bytes. The table must
// stay within its limits, and exporting it and importing the export again
// must give the same table.
#include "document/DataFile.h"
#include "document/VeskDoc.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    static CVeskDoc doc;
    const int mode = data[0] % 3;
    const bool titleRow = data[0] & 4;
    const size_t rows = data[1] % 5;
    if (size < 2 + rows * 2)
        return 0;
    doc.ImportSourceColumns.clear();
    doc.ImportTargetColumns.clear();
    for (size_t j = 0; j < rows; ++j) {
        doc.ImportSourceColumns.push_back(data[2 + j * 2] % 70);
        doc.ImportTargetColumns.push_back(data[3 + j * 2] % 70);
    }
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 2 + rows * 2, size - 2 - rows * 2);

    datafile::DataText text;
    QString error;
    if (!datafile::DecodeDataText(bytes, text, error))
        return 0;
    datafile::ImportResult result;
    doc.ImportDataText(text, mode, rows > 0, titleRow, result);
    if (doc.Records.size() > size_t(merge::kMaxRecords))
        std::abort();
    for (const auto &record : doc.Records) {
        if (record->CellCount() != size_t(merge::kColumns))
            std::abort();
        for (const auto &cell : record->Cells())
            if (cell.size() > datafile::kCellMax)
                std::abort();
    }

    std::string exported;
    int cut = 0;
    if (datafile::ExportText(doc.Records, exported, cut)) {
        if (cut != 0)
            std::abort();
        // The export is code page 932 whatever the import read.
        datafile::DataText back;
        datafile::ParseDataText(exported, back);
        if (back.records.size() != doc.Records.size())
            std::abort();
        for (size_t i = 0; i < back.records.size(); ++i) {
            const auto cells = doc.Records[i]->Cells();
            const auto &fields = back.records[i];
            for (size_t c = 0; c < cells.size(); ++c)
                if (cells[c] != (c < fields.size() ? fields[c] : std::string()))
                    std::abort();
        }
    }
    if (doc.Records.size() > 1000)
        doc.Records.clear();
    return 0;
}
