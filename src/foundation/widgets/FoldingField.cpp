#include "foundation/widgets/FoldingField.h"

#include <QLineEdit>

#include <algorithm>

FoldingValidator::FoldingValidator(FieldAlphabet alphabet, std::function<bool(QChar)> allowed, QObject *parent)
    : QValidator(parent), m_alphabet(alphabet), m_allowed(std::move(allowed))
{
}

QValidator::State FoldingValidator::validate(QString &input, int &pos) const
{
    // Each character folds on its own, so the caret stays after the fold of
    // what stood before it.
    pos = int(FoldFieldText(input.left(pos), m_alphabet).size());
    input = FoldFieldText(input, m_alphabet);
    if (m_allowed && !std::all_of(input.begin(), input.end(), m_allowed))
        return Invalid;
    return Acceptable;
}

void FoldingValidator::fixup(QString &input) const
{
    input = FoldFieldText(input, m_alphabet);
}

void FoldAsTyped(QLineEdit *edit, FieldAlphabet alphabet, std::function<bool(QChar)> allowed)
{
    edit->setValidator(new FoldingValidator(alphabet, std::move(allowed), edit));
}
