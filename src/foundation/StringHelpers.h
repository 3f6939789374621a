#pragma once
// Helpers for code page 932 text: cutting to a byte length without splitting
// a double-byte character, half-width and full-width conversion (a half-width
// katakana followed by its voiced or semi-voiced mark is one full-width
// character), separated lines (comma or tab, with quotes), combo box and find
// history filling, and spreadsheet column names.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// The most bytes one field of a separated line keeps.
constexpr size_t kCsvFieldMax = 254;
// The most bytes of a string that a joined line writes: what the reader
// keeps, so that every field reads back as it was written.
constexpr size_t kCsvJoinMax = kCsvFieldMax;
// The find-history combo box of the find and replace dialogs.
constexpr int kFindHistoryCombo = 1799;

// Cuts s to n bytes, or n - 1 when byte n would split a double-byte
// character. False, and s unchanged, when s is empty or not longer than n.
bool TruncateMbcsString(std::string &s, size_t n);

// Converts s in place to half-width (full-width) forms. True when every
// character could be converted or needed nothing; characters without a
// counterpart are kept as they are.
bool ToHalfWidth(std::string &s);
bool ToFullWidth(std::string &s);
// A full-width copy of s made like ToFullWidth; the hyphen '-' stays
// half-width unless convertHyphen is set.
std::string ToFullWidthKeepBreaks(const std::string &s, bool convertHyphen);

// Reads the field that starts at pos into field and answers the position
// after it, or npos when pos is at the end of the text (npos, the end, a NUL,
// a CR or an LF). A field that starts with a quote runs to the closing quote
// (a doubled quote stands for one, line ends are part of it); then, or for a
// field without quotes, to the separator, a line end or the end of the text.
// Only the first limit bytes are kept (never half a double-byte character),
// but the field is always read whole; cut, when given, tells whether bytes
// were left out.
size_t ParseCsvField(std::string &field, std::string_view text, size_t pos, char sep, size_t limit = kCsvFieldMax,
                     bool *cut = nullptr);

// Empties list and appends every field of line separated by the first
// character of sep (none when sep is null or empty); answers the number of
// fields. A trailing separator ends an empty last field ("a,b," has three);
// an empty line gives none.
int SplitCsvLine(std::string_view line, std::vector<std::string> &list, const char *sep);

// Whether a line ends inside a quoted field (its closing quote, if any, is
// on a later line): the reader takes line ends inside quotes as part of the
// field, so such a line goes on with the next.
bool EndsInsideQuotes(std::string_view line, char sep);

// Joins list into one line separated by sep (nothing between the fields when
// sep is null), each string cut to limit bytes; a string that holds a quote,
// the separator, a TAB or a line end is quoted, with its quotes doubled (a
// reader takes a TAB outside quotes for the separator of a tab-separated
// file). cut, when given, is increased by the number of strings cut.
// Answers the length of out.
size_t JoinCsvLine(const std::vector<std::string> &list, const char *sep, std::string &out,
                   size_t limit = kCsvJoinMax, int *cut = nullptr);

// Replaces the items of the combo box with the id comboId in dialog by the
// strings of list.
void FillComboFromList(QWidget *dialog, int comboId, const std::vector<std::string> &list);

// Puts text at the top of the find history (the list and the combo box
// kFindHistoryCombo of dialog) unless it is empty or already there, then
// drops the oldest entries beyond limit.
void AddFindHistory(QWidget *dialog, const std::string &text, std::vector<std::string> &list, int limit);

// Spreadsheet column letters of the 1-based column n (A, Z, AA, ... IU),
// followed by a and b when given; columns from 256 on give a and b alone.
// n below 1 raises std::invalid_argument.
void GetColumnName(int n, std::string &out, const char *a = nullptr, const char *b = nullptr);
