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
class QFocusEvent;
class QKeyEvent;
class QLineEdit;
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

// The message for a field whose text is no number at all ("150,5", "12a"),
// where a range message would send the user looking for the wrong fault.
QString NotNumberMessage();
// The message of a whole-number field without one of its own.
QString WholeRangeMessage(int lo, int hi);
// What to tell the user of a refused number: NotNumberMessage() when the
// text is there but reads as no number, else rangeMessage (an empty field,
// a fraction in a whole-number field, a number out of range).
QString NumberRefusalMessage(const QString &text, const QString &rangeMessage);

// The same for a field of whole numbers: fractionMessage for a number with
// a fraction ("2027.5"), which is no fault of the range.
QString WholeNumberRefusalMessage(const QString &text, const QString &rangeMessage, const QString &fractionMessage);

// Puts the focus on the field a refusal is about with its text selected, so
// the next key typed replaces what was refused instead of adding to it.
// Line edits, spin boxes, editable combo boxes and text edits.
void FocusFieldAtFault(QWidget *field);
// Tells the user message (an exclamation box over parent) and puts the
// focus on the field at fault as above. Always false, for `return
// RefuseField(...)` in a check.
bool RefuseField(QWidget *field, const QString &message, QWidget *parent);
// RefuseField with NumberRefusalMessage of the field's text.
bool RefuseNumberField(QWidget *field, const QString &rangeMessage, QWidget *parent);

// True when the field is empty as the page put it there (the parts it edits
// differ, so there is no one number to show): such a field is passed over.
// A field the user emptied is not: it is refused like any other text that
// is no number, or a number the user took away would silently stay.
bool LeftEmptyAsGiven(const QLineEdit *field);

// Up-down arrows beside a field whose own text is the value: the spin box
// takes no focus, so Tab passes it and no typing reaches its hidden reading
// (a point dropped, 6.7 made 6 or 67). Its arrows still step the field.
void ArrowsOnly(QAbstractSpinBox *spin);

// The arrows step the number the field beside them shows: before each press
// (or turn of the wheel) the box takes the field's number, truncated and
// held within its range (0 when the field holds none), so a number typed
// since the field was filled is the one stepped, not the one it opened with.
// The field hears of a number so changed through the box's valueChanged.
void StepFromField(QSpinBox *arrows, QLineEdit *field);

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

    // The whole number the field shows, within its range; nothing for an
    // emptied field, a fraction ("1.5" is not 15 nor 1), a comma ("2,5" is
    // not 25) or a number out of range. Such a text stays in the field as
    // typed, where Qt would show the previous value again and the page
    // would take that without a word: the page refuses it instead.
    std::optional<int> TypedValue() const;
    // The edit the user types into, for a dialog that follows the typing.
    QLineEdit *TextEdit() const { return lineEdit(); }

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    int valueFromText(const QString &text) const override;
    void fixup(QString &input) const override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The same for a field of decimals.
class NumberDoubleSpinBox : public QDoubleSpinBox
{
public:
    explicit NumberDoubleSpinBox(QWidget *parent = nullptr);

    // The number the field shows, within its range and with no more
    // decimals than it keeps; nothing for an emptied field, a comma, a
    // point in a field of whole numbers or a number out of range. Such a
    // text stays in the field as typed for the dialog to refuse.
    std::optional<double> TypedValue() const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    void fixup(QString &input) const override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
