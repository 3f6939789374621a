#pragma once
// Texts whose alphabet is narrower than what the input method gives for
// them. With Japanese input on, digits, letters and signs come full width
// ("１２３", "ｔａｒｏ＠ｅｘａｍｐｌｅ．ｊｐ"), the hyphen as the long-vowel
// mark "ー", the point as "。", and a reading as hiragana or full-width
// katakana. A field or a code that stores ASCII or half-width katakana takes
// those as the characters they stand for.

#include <QString>

#include <string>

enum class FieldAlphabet {
    // Codes, postcodes, phone numbers, mail addresses and URLs: ASCII.
    // Full-width letters, digits and signs, the ideographic space, "。" and
    // "、", and the long-vowel mark and the dashes (the hyphen key) become
    // their ASCII forms.
    Ascii,
    // A reading kept in half-width katakana: hiragana and full-width
    // katakana become half-width katakana (a voiced sound its letter and
    // its mark), and full-width letters, digits and signs their ASCII forms.
    // Kanji have no reading form and stay as typed.
    HalfWidthKana,
};

// text with every character that has a form of the alphabet replaced by
// that form; everything else is kept.
QString FoldFieldText(const QString &text, FieldAlphabet alphabet);

// The same for code page 932 bytes; bytes the code page does not read come
// back unchanged.
std::string FoldFieldText(const std::string &cp932, FieldAlphabet alphabet);
