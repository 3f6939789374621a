#pragma once
// Searching the postal-code dictionary by an address text, as the address
// search dialog and the address card do.

#include <string>

struct ZIPQUERY;

// Searches q by the part of address before its house number (line breaks
// removed, full width, kanji house numbers made digits, at most 99 bytes).
// When that finds no prefecture, the key loses its last character and the
// search is made again, at most twice. Answers the result of the last search
// (0: the lists of q are valid, possibly empty).
int SearchZipByAddress(const std::string &address, ZIPQUERY &q);

// A postal-code key from the characters typed: "*" appended when shorter
// than 7 characters, cut to the key field.
std::string MakeZipKey(const std::string &code);
