#pragma once
// Text helpers shared by the data window's sort, extraction, find and
// replace: code page 932 texts compared, searched and upper-cased character
// by character, never inside a double-byte character.

#include <string>
#include <string_view>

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

} // namespace datatext
