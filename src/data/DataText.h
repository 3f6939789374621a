#pragma once
// Text helpers shared by the data window's sort, extraction, find and
// replace: code page 932 texts compared, searched and upper-cased character
// by character, never inside a double-byte character.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MERGERECORD;
class QComboBox;
class QString;
class CVeskDoc;

namespace datatext {

// ASCII and double-byte Latin letters upper-cased, everything else as it
// was; the length in bytes stays the same.
std::string FoldUpper(std::string_view text);
// The byte position of the first occurrence of needle in text at a
// character start at or after from, or npos. An empty needle occurs at from.
size_t Find(std::string_view text, std::string_view needle, size_t from = 0);
// The combo's entries: "A:title" for each of the 64 columns, after first
// when given ("＜全項目＞", "(なし)").
void FillColumnCombo(QComboBox *combo, const CVeskDoc &doc, const QString *first);

// The highest 1-based column holding a non-empty cell in any record of the
// list; 0 when every cell is empty.
int FilledColumns(const std::vector<std::shared_ptr<MERGERECORD>> &list);
// The non-empty values "<name> 1" to "<name> 10" of the profile's section
// "Config", newest first: the histories of the find and replace dialogs.
std::vector<std::string> ReadHistory(const char *name);

} // namespace datatext
