#pragma once
// Number fields and the input method: with the input method on, digits come
// full width ("２０２７"), and a field that reads only ASCII digits would drop
// them without a word and keep its old number. Every number field folds
// them to the ASCII digits first.

#include <QSpinBox>
#include <QString>

// text with the full-width digits, sign, point and comma and the
// ideographic space replaced by their ASCII forms; everything else is kept.
QString FoldNumberText(const QString &text);

// A spin box that takes full-width digits as typed, pasted or committed by
// the input method: the field shows and reads them as ASCII digits.
class NumberSpinBox : public QSpinBox
{
public:
    explicit NumberSpinBox(QWidget *parent = nullptr) : QSpinBox(parent) {}

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
};
