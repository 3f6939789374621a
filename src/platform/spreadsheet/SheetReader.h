#pragma once
// The cells of a spreadsheet's first sheet as text: .xls workbooks through
// freexl, .xlsx workbooks through our own reader of the zip container, the
// shared strings and the first sheet. The files are outside data: sizes and
// offsets are checked, and the sheet is bounded in rows and columns.

#include <QString>

#include <string_view>
#include <vector>

namespace spreadsheet {

// Rows from the first down to the last used, each with its cells from column
// A up to its last used cell; empty cells are empty strings.
using Rows = std::vector<std::vector<QString>>;

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 256;
// Cell slots of a sheet, empty ones before a used cell of its row included.
constexpr size_t kMaxCells = size_t(4) << 20;
// The largest part of an .xlsx container inflated.
constexpr size_t kMaxPartBytes = size_t(256) << 20;

// Reads the first sheet of an .xls or .xlsx file, told apart by content.
// False with error set when the file cannot be read as either.
bool ReadFirstSheet(const QString &path, Rows &rows, QString &error);
// An .xlsx workbook from its bytes.
bool ReadXlsx(std::string_view bytes, Rows &rows, QString &error);
// An .xls workbook from its file.
bool ReadXls(const QString &path, Rows &rows, QString &error);

// The cell reference of a zero-based row and column ("A1", "AB12").
QString CellReference(int row, int column);

} // namespace spreadsheet
