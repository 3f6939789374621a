#pragma once
// Fields whose alphabet is narrower than what the input method gives for
// them. With Japanese input on, digits, letters and signs come full width
// ("１２３", "ｔａｒｏ＠ｅｘａｍｐｌｅ．ｊｐ"), the hyphen as the long-vowel
// mark "ー", the point as "。", and a reading as hiragana or full-width
// katakana. A field that stores ASCII or half-width katakana takes those
// and converts them as they come, so that the user sees what is stored and
// the field refuses only what no conversion makes valid.

#include <QString>
#include <QValidator>

#include <functional>

class QLineEdit;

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

// Folds what the field holds as it is typed, pasted, committed by the input
// method or set. With allowed given, a change that leaves a character
// outside it is refused as it is typed (the field keeps what it had); the
// field's own checks on leaving stay with its dialog.
class FoldingValidator : public QValidator
{
public:
    FoldingValidator(FieldAlphabet alphabet, std::function<bool(QChar)> allowed, QObject *parent);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    FieldAlphabet m_alphabet;
    std::function<bool(QChar)> m_allowed;
};

// Gives edit a FoldingValidator of its own.
void FoldAsTyped(QLineEdit *edit, FieldAlphabet alphabet, std::function<bool(QChar)> allowed = {});
