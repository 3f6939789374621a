#pragma once
// Number fields and the input method: with the input method on, digits come
// full width ("２０２７"), the point as "。", the minus as "ー" or "－" and
// the comma as "、". A field that read only ASCII digits, or only the
// leading number of what was typed, would turn "４５" into 0 or "１２ａ"
// into 12 without a word. Every number field of the program reads its text
// here: folded, then the whole field as one number or none.

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>

#include <optional>

class QAbstractSpinBox;
class QWidget;

// text with the full-width digits, signs, points and comma, the
// ideographic point and comma, a leading long-vowel mark (the minus of
// the hiragana mode) and the ideographic space replaced by their ASCII
// forms; everything else is kept. Each fold keeps the length.
QString FoldNumberText(const QString &text);

// What a field takes.
struct NumberReading {
    bool decimals = true;  // a point and a fraction
    bool thousands = false; // commas between groups of three digits
};

// The whole field as one number: blanks around it, a sign, digits (grouped
// by commas where the field takes thousands), a point and a fraction where
// it takes decimals. Nothing for an empty field and for anything else
// ("12a", "2.3.4", "1e3", "inf").
std::optional<double> ReadNumber(const QString &text, NumberReading reading = {});
// The same for a field of whole numbers, within int.
std::optional<int> ReadInteger(const QString &text);
// The whole number of a field when it lies within lo to hi; nothing for a
// fraction ("80.5" is not 80), for what is no number or only its start
// (empty, a lone sign) and for a number out of range.
std::optional<int> WholeNumberIn(const QString &text, int lo, int hi);

// Tells the input method that the field takes numbers (Latin, digits, and
// where decimals or negatives are taken the point and sign).
void SetNumberHints(QWidget *field, bool decimalsOrNegatives);

// Gives a spin box the C locale's numbers: the point for the decimals and
// no grouping by points, whatever the user's locale.
void UseCNumbers(QAbstractSpinBox *box);

// A spin box that takes full-width digits as typed, pasted or committed by
// the input method: the field shows and reads them as ASCII digits.
class NumberSpinBox : public QSpinBox
{
public:
    explicit NumberSpinBox(QWidget *parent = nullptr);

    // The value, or nothing when the user emptied the field and typed no
    // number since: Qt shows the previous value again when the field loses
    // the focus, and the page must refuse rather than take it silently.
    std::optional<int> TypedValue() const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;

private:
    bool m_emptied = false;
};

// The same for a field of decimals.
class NumberDoubleSpinBox : public QDoubleSpinBox
{
public:
    explicit NumberDoubleSpinBox(QWidget *parent = nullptr);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
};
