#pragma once
// The string table: texts by number, from resources/strings/*.txt (compiled
// in as resources). A number the table does not hold gives an empty text.

#include <QString>
#include <cstdint>
#include <string>

namespace strings {

// The number of the application title.
constexpr uint32_t kAppTitle = 57344;

QString text(uint32_t id);
// The text as code page 932 bytes, as the model holds text.
std::string bytes(uint32_t id);
bool has(uint32_t id);

// Adds the strings of a table file (same format) over those already loaded;
// false when the file cannot be read or holds a malformed line.
bool loadFile(const QString &path);

} // namespace strings
