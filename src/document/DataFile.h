#pragma once
// Merge data files: comma- or tab-separated text, one record a line, read by
// the data import and its column dialog and written by the data export.
//
// Reading takes code page 932 (the program's own), UTF-8 with or without
// a byte-order mark, and UTF-16 (either byte order) with one; Unicode text
// that code page 932 cannot hold is refused with the record and field where
// it stands, never mangled. A quoted field may hold separators, TABs and
// line ends, as long as its closing quote ends it; a quote that does not
// close so ends its field at its own line end. The separator is a TAB when
// a TAB stands outside quotes in one of the first ten records, else the
// comma.
//
// Writing quotes every cell that holds a quote, a comma, a TAB or a line end,
// so that reading gives back exactly what was written.

#include "document/MergeRecord.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace datafile {

// The most bytes of a cell that a data file carries (longer cells are cut,
// never inside a double-byte character).
constexpr size_t kCellMax = 255;
// The largest data file read: far beyond a full table of short cells.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;
// Records whose TABs choose the separator.
constexpr int kSeparatorProbeRecords = 10;

struct DataText {
    char separator = ',';
    bool utf8 = false; // the file was Unicode (UTF-8 or UTF-16)
    // The fields of each record, code page 932, each at most kCellMax bytes.
    std::vector<std::vector<std::string>> records;
    // Fields cut to kCellMax bytes.
    int cutFields = 0;
};

// Splits code page 932 text into records and fields (a trailing Ctrl-Z, the
// end mark of old text files, is dropped).
void ParseDataText(std::string_view text, DataText &out);

// Reads a data file whole. False with error set when the file cannot be
// read, is too large, or holds text code page 932 cannot hold.
bool ReadDataFile(const QString &path, DataText &out, QString &error);
// The same over the bytes of a file.
bool DecodeDataText(std::string_view bytes, DataText &out, QString &error);

// Writes text as the whole file at path, through a temporary beside it, so
// that a failure keeps the old file; false with error set.
bool WriteDataFile(const QString &path, const std::string &text, QString &error);

// The text of the export: one line per record, cells 0 to the last one
// used in any record joined with commas and cut to kCellMax bytes (cut is
// increased by the cells cut), lines ended by CR LF. False when no record
// has a cell with text.
bool ExportText(const std::vector<std::shared_ptr<MERGERECORD>> &records, std::string &text, int &cut);

} // namespace datafile

namespace datafile {

// Import modes.
enum ImportMode : int {
    kAppend = 0,           // add to the current records
    kReplaceKeepTypes = 1, // replace the records, keep the column types
    kReplace = 2,          // replace the records, every column type text
};

// What the import dialog is given and hands back.
struct ImportChoice {
    QString path;      // the file to read (the converted copy of a spreadsheet)
    QString extension; // upper case, the last four characters of the chosen file
    bool titleRow = false;
    bool spreadsheet = false;
    int mode = kReplace;
    bool noCurrentData = false;
    // Row j pairs field sourceColumns[j] of the file with column
    // targetColumns[j]; empty: every field to the column of its number.
    std::vector<uint16_t> sourceColumns;
    std::vector<uint16_t> targetColumns;
    // The file as read before the column dialog opened, which shows it
    // (null: the dialog reads the file itself).
    const DataText *text = nullptr;
};

struct ImportResult {
    int imported = 0;    // records added
    int notImported = 0; // records beyond the record limit
    int cutFields = 0;   // fields cut to kCellMax bytes
    QString error;       // why the file could not be read
};

// The import's own messages, for whoever imports a file: why it could not be
// read, and the records it left out and the fields it cut of one it read.
QString ReadFailedMessage(const QString &reason);
void TellImportNotes(const ImportResult &result);

struct ExportResult {
    bool noData = false; // nothing to write: no file was made
    int cutCells = 0;    // cells cut to kCellMax bytes
    QString error;       // why the file could not be written
};

} // namespace datafile

// Writes the first sheet of a spreadsheet (.xls or .xlsx, told by content)
// as a data file at dest: one record per row down to the last row used,
// cells in code page 932. False with error set when the spreadsheet cannot
// be read, a cell holds text code page 932 cannot hold (named by its cell
// reference), or dest cannot be written.
bool ConvertSpreadsheetToCsv(const QString &source, const QString &dest, QString &error);
