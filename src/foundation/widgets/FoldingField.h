#pragma once
// Fields whose alphabet is narrower than what the input method gives for
// them (foundation/FieldFold.h): a field that stores ASCII or half-width
// katakana takes what the input method gives and converts it as it comes,
// so that the user sees what is stored and the field refuses only what no
// conversion makes valid.

#include "foundation/FieldFold.h"

#include <QValidator>

#include <functional>

class QLineEdit;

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
    QString Fold(const QString &text) const { return FoldFieldText(text, m_alphabet); }

private:
    FieldAlphabet m_alphabet;
    std::function<bool(QChar)> m_allowed;
};

// Gives edit a FoldingValidator of its own.
void FoldAsTyped(QLineEdit *edit, FieldAlphabet alphabet, std::function<bool(QChar)> allowed = {});

// QLineEdit cuts what goes into it to its maximum length without a word:
// what the input method commits (before the field's validator folds it), a
// paste (Ctrl+V, Shift+Insert, the context menu, the middle button), a drop
// and the key typed into a full field. A whole reading ("１０００００１")
// typed into a three-digit box lost its tail unseen. A field given this
// takes such a text whole, folded first: what is beyond its room goes on
// into next, as typing moves on there (a separator where the field ends is
// that move, not a character, and what next held gives way to it); where no
// field of the row has room for it, the text is refused whole, the field
// keeping what it had, and refusal() is said.
//
// The room is the field's maximum length, counted in characters or, for a
// field whose text is stored as code page 932 bytes with a limit in bytes,
// in those bytes (the field's maximum length is then that number of bytes:
// 40 bytes hold 20 hiragana).
enum class LengthUnit { Characters, Cp932Bytes };
struct WholeCommit {
    QLineEdit *next = nullptr;
    QChar separator;
    std::function<QString()> refusal;
    LengthUnit unit = LengthUnit::Characters;
};
void TakeCommitsWhole(QLineEdit *edit, WholeCommit overflow);

// The length of text as unit counts it.
int FieldLength(const QString &text, LengthUnit unit);
