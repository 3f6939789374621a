#pragma once
// Japanese address texts (code page 932): house numbers written in kanji
// numerals become full-width digits, the house number is found and split off,
// and digits and dashes are rewritten for printing.
//
// The scans step through the text two bytes at a time from its start, so
// they expect text of double-byte characters: callers turn single-byte
// characters into double-byte ones first (ToFullWidth). Positions are byte
// positions; a text shorter than two bytes is left alone, and searches in it
// answer -1. Nothing here fails.

#include <string>

// Kanji house numbers next to address words (丁目, 番地, 号, の, dashes...)
// become full-width digits: 三丁目二十番地 gives ３丁目２０番地.
void NormalizeAddressNumbers(std::string &s);

// The conversion for one address word; with wordNeedsNumeral set, the word
// counts only where a numeral follows it.
void ConvertKanjiNumeralsAround(std::string &s, const std::string &word, bool wordNeedsNumeral);

// Position of the first full-width digit, or -1.
int FindFirstDigit(const std::string &s);

// Position where the house number that begins at the first digit ends, or -1
// when there is no digit or the number runs to the end of the text.
int FindAddressNumberEnd(const std::string &s);

// Splits an address into the part before the house number, the number and
// what follows it (本町１２－３ビル５階: 本町, １２－３, ビル５階). A full-width
// hyphen right before the first digit belongs to the number. Without a digit
// the whole address is the part before.
void SplitAddress(std::string address, std::string &before, std::string &number, std::string &rest);

// As SplitAddress, except that a number running to the end that comes after
// a line break goes to rest rather than number.
void SplitAddressAtLineBreak(std::string address, std::string &before, std::string &number, std::string &rest);

// Length in characters of the longest run of full-width digits.
int LongestDigitRun(const std::string &s);

// Every full-width digit becomes its kanji numeral (０ becomes 〇).
void DigitsToKanji(std::string &s);

// Every full-width digit becomes its single-byte digit.
void DigitsToHalfWidth(std::string &s);

// Every dash (―, ‐, －) becomes separator; ‐ when separator is null. The
// long-vowel mark ー counts as a dash only between two numerals.
void ReplaceDashes(std::string &s, const char *separator = nullptr);

// Removes every CR LF pair from number; before and rest are copies and stay
// as the caller has them.
void RemoveLineBreaks(std::string before, std::string &number, std::string rest);

// Removes every CR LF pair from s.
void EraseLineBreaks(std::string &s);
