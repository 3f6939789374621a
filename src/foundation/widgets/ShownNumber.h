#pragma once
// A stored number that a dialog shows in a text field and reads back at OK.
// Shown rounded and read back, the rounded text would replace the value
// though nobody typed a thing (40.25 shown as "40.2" came back as 40.2).
// So a field shows the decimals its value has, and a field whose text is
// still what its value was shown as gives that value back untouched; only a
// text the user changed is read as a number.

#include <QString>

#include <optional>

// v with at least least and at most most decimals, trailing zeros past
// least dropped ("40.25", "50.0", "7.938" for 7.9375 with most 3); the
// point is always ".".
QString DecimalsText(double v, int least, int most);

// What a field holding text stands for, where it was filled with
// shown (the text the dialog shows for value): value itself while the text
// is unchanged, else what read makes of the text (nothing for no number).
template <class Read>
std::optional<double> KeptOrTyped(const QString &text, const QString &shown, double value, Read &&read)
{
    if (text == shown)
        return value;
    return read(text);
}
