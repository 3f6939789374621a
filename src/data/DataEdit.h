#pragma once
// The data window's edits of the merge table that do not need the window:
// the selection it acts on, the clipboard text of a copy, a paste, the
// deletion of the selection and the cleaning of a typed cell.

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CVeskDoc;
struct CVeskDocData;

// The selection of the grid: the current cell, the selected rows and
// columns (ordered as they were selected), and whether whole rows and whole
// columns are selected together (union) rather than their block.
struct DataSelection {
    int row = 0;
    int column = 0;
    int kind = 0; // 0 cell, 1 rows, 2 columns
    std::vector<int> rows;
    std::vector<int> columns;
    bool unionFlag = false;

    bool Empty() const { return rows.empty() && columns.empty(); }
    void Clear()
    {
        rows.clear();
        columns.clear();
        unionFlag = false;
    }
};

namespace dataedit {

// Called once before the first change an edit makes (the undo snapshot).
using BeforeChange = std::function<void()>;

// The text a copy puts on the clipboard (code page 932, cells separated by
// TAB, lines by CR LF); empty when there is nothing to copy.
std::string CopyText(const CVeskDocData &doc, const DataSelection &sel);

// The lines of pasted text, each split into its fields: a line ends at a
// line feed, a field at a TAB (a TAB at the end leaves an empty last field),
// and the last field of a line loses every CR. An empty line has no field;
// text after the last line feed is a line only when it is not empty.
std::vector<std::vector<std::string>> SplitPasteText(std::string_view text);

// Pastes text. With rows or columns selected it fills the selected cells
// only, the text repeating over them (a line's fields repeat across the
// selected columns, the lines down the selected rows); rows without a record
// are skipped. Without a selection the text goes in once from the current
// cell, new records made for lines below the last record while the document
// takes them. True when a cell was set.
bool Paste(CVeskDoc &doc, const DataSelection &sel, int columnsShown, std::string_view text,
           const BeforeChange &before);

// Empties the selected cells or deletes the selected rows' records (from the
// all-records list too while extracting). True when anything changed.
bool DeleteSelection(CVeskDocData &doc, const DataSelection &sel, const BeforeChange &before);

// A typed cell as it is stored: TABs removed, CR LF pairs removed (the lines
// joined). Double-byte characters are stepped over whole.
std::string CleanCellText(std::string_view text);


// The refusal of typing that code page 932 cannot hold, in the data
// window's cells, its cards and its column titles. While a command (a save,
// a quit, any other) has the typing stored first, the refusal stops that
// command, and says so.
QString UnencodableText();
// Marks the time a command has the typing stored.
class SettlingForCommand
{
public:
    SettlingForCommand();
    ~SettlingForCommand();
    SettlingForCommand(const SettlingForCommand &) = delete;
    SettlingForCommand &operator=(const SettlingForCommand &) = delete;

private:
    bool m_previous;
};

} // namespace dataedit
