#pragma once
// Half-width and full-width counterparts of code page 932 characters: the
// printable single-byte characters (ASCII 0x20 to 0x7E and the half-width
// katakana 0xA1 to 0xDF) and their double-byte forms. A double-byte character
// is given as lead byte << 8 | trail byte.

#include <cstdint>

namespace codepage {

// The double-byte form of a printable single-byte character; 0 for any other
// byte.
uint16_t toFullWidthChar(unsigned char c);

// The single-byte form of a double-byte character; 0 when it has none.
// Hiragana answer the half-width katakana of their sound, and voiced and
// semi-voiced katakana the half-width katakana without the mark (ガ gives ｶ,
// ヴ gives ｳ), as the mark is a character of its own in half-width text.
unsigned char toHalfWidthChar(uint16_t c);

// Hiragana (0x829F to 0x82F1) to the katakana of the same sound; any other
// character is answered unchanged.
uint16_t hiraganaToKatakana(uint16_t c);

} // namespace codepage
