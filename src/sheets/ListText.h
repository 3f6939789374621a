#pragma once
// What the paper subsystem's text definition files (sheet lists, media table)
// share: code page 932 lines, leading blanks ignored, ";" comments, a version
// line beginning with "ID", keys matched case-insensitively at the start of a
// line, values after the first "=", comma-separated lists, "END" at the end.
//
// The files come from outside: every number is checked, and a field that
// holds no number, or a number out of range, is reported as such instead of
// being taken as 0 or wrapping.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Archive;

namespace listtext {

// The text with its ASCII letters in upper case (file names and keys are
// matched that way).
std::string upperAscii(std::string s);

// The line without its leading single-byte white space.
std::string_view stripLeading(std::string_view line);

// True when the line, converted to upper case, begins with key (given in
// upper case).
bool startsWithKey(std::string_view line, std::string_view key);

// The text after the first "=", without leading white space; the whole line
// when it holds no "=".
std::string lineValue(std::string_view line);

// Splits a list value at commas (the separated-text splitter: quotes,
// doubled quotes, fields cut at 254 bytes without losing their place, an
// empty field at the end ends the list).
void splitFields(std::string_view text, std::vector<std::string> &out);

// Numbers read like the C library's atoi and atof (leading blanks, then the
// longest number; the rest of the field is ignored), but independent of the
// locale. An empty or blank field is 0. A field that begins with no number,
// a value outside the int range, and infinities and NaN give nothing.
std::optional<int32_t> toInt(std::string_view field);
std::optional<double> toDouble(std::string_view field);

// The version number of a version line: skip to the first decimal digit,
// read the major number up to the first non-digit, skip that character, and
// take every later character up to the trailing blanks as a digit of the
// minor number. Nothing when the line holds no digit or its
// digits run to its end. Version = major * 256 + minor, 16 bits.
std::optional<uint16_t> parseVersion(std::string_view line);

// Finds the version line from pos on: the first line beginning with "ID" that
// holds a version. pos ends after it. Nothing when there is none.
std::optional<uint16_t> findVersionLine(const std::vector<std::string> &lines, size_t &pos);

// Cuts text into lines without their line ends (LF or CRLF).
void splitLines(std::string_view text, std::vector<std::string> &lines);

// Reads a whole text file as lines without their line ends, window lines at
// a time. A file that cannot be read or is larger than maxBytes gives false.
bool readLines(const std::string &path, std::vector<std::string> &lines, int window, int64_t maxBytes = 64 << 20);

// Writes lines, each followed by CR LF, replacing the file as a whole.
bool writeLines(const std::string &path, const std::vector<std::string> &lines);

// Size and BLAKE2b-256 digest of a file's bytes; false when it cannot be read.
bool fileDigest(const std::string &path, uint64_t &size, std::string &digest, int64_t maxBytes = 64 << 20);

// Caches beside a text file begin with four banner strings, and end with a
// stamp of the text they were made from (its size and digest), so that a
// cache left over from another text is noticed. Readers that stop after
// the records never see the stamp.
void writeBanner(Archive &ar, const char *const banner[4]);
bool readBanner(Archive &ar, const char *const banner[4]);
// Writes the stamp of textPath when that file can be read.
void writeSourceStamp(Archive &ar, const std::string &textPath);
// True when the stamp that follows matches textPath, or when there is no
// text to compare with (the cache is then all there is).
bool sourceStampMatches(Archive &ar, const std::string &textPath);

// A cache's path (cacheBeside: its name beside its text) moved into
// cacheFolder, which is made when missing; cacheBeside itself when
// cacheFolder is empty, and empty when the folder cannot be made.
std::string cachePathIn(const std::string &cacheBeside, const std::string &cacheFolder);

// Formats a length as "%.3f" would in the C locale.
std::string fixed3(double v);

} // namespace listtext
