#include "foundation/widgets/NumberSpinBox.h"

#include "platform/Messages.h"
#include "platform/Strings.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

QString FoldNumberText(const QString &text)
{
    QString out = text;
    bool leading = true; // only blanks so far
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'\uFF10' && u <= u'\uFF19')
            c = QChar(u'0' + (u - u'\uFF10'));
        else if (u == u'\uFF0B')
            c = QLatin1Char('+');
        else if (u == u'\uFF0D' || u == u'\u2212')
            c = QLatin1Char('-');
        else if (u == u'\u30FC' && leading)
            // The hiragana mode gives the long-vowel mark for the minus key;
            // anywhere but in front it is no sign.
            c = QLatin1Char('-');
        else if (u == u'\uFF0E' || u == u'\u3002' || u == u'\uFF61')
            c = QLatin1Char('.');
        else if (u == u'\uFF0C' || u == u'\u3001' || u == u'\uFF64')
            c = QLatin1Char(',');
        else if (u == u'\u3000')
            c = QLatin1Char(' ');
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            leading = false;
    }
    return out;
}

std::optional<double> ReadNumber(const QString &text, NumberReading reading)
{
    const QString s = FoldNumberText(text).trimmed();
    std::string plain;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        plain += char(s[i++].unicode());
    int digits = 0, group = -1; // digits since the last comma; -1 before any comma
    for (; i < s.size() && (s[i].isDigit() || s[i] == QLatin1Char(',')); ++i) {
        if (s[i].unicode() > 0x7F)
            return std::nullopt; // digits of other scripts
        if (s[i] == QLatin1Char(',')) {
            // Groups of three after a first group of one to three digits.
            if (!reading.thousands || digits == 0 || (group < 0 ? digits > 3 : digits != 3))
                return std::nullopt;
            group = 0;
            digits = 0;
            continue;
        }
        plain += char(s[i].unicode());
        ++digits;
    }
    if (group >= 0 && digits != 3)
        return std::nullopt;
    bool any = plain.size() > 0 && (plain.back() >= '0' && plain.back() <= '9');
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        if (!reading.decimals)
            return std::nullopt;
        plain += '.';
        for (++i; i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9'; ++i) {
            plain += char(s[i].unicode());
            any = true;
        }
    }
    if (!any || i != s.size())
        return std::nullopt;
    // Read without the locale: under a decimal-comma locale strtod would
    // stop at the point and give 80 for "80.5".
    const char *first = plain.data() + (plain[0] == '+' ? 1 : 0);
    double v = 0;
    const auto [end, ec] = std::from_chars(first, plain.data() + plain.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<int> ReadInteger(const QString &text)
{
    const std::optional<double> v = ReadNumber(text, {.decimals = false});
    if (!v || *v < double(std::numeric_limits<int>::min()) || *v > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(*v);
}

std::optional<int> WholeNumberIn(const QString &text, int lo, int hi)
{
    const std::optional<int> v = ReadInteger(text);
    if (!v || *v < lo || *v > hi)
        return std::nullopt;
    return v;
}

namespace {
// The class library's message for a text that reads as no number.
constexpr uint32_t kNotNumberMessage = 61713;
} // namespace

QString NotNumberMessage()
{
    return strings::text(kNotNumberMessage);
}

QString WholeRangeMessage(int lo, int hi)
{
    return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(lo).arg(hi);
}

QString NumberRefusalMessage(const QString &text, const QString &rangeMessage)
{
    // A decimal reading takes every number a field takes (a fraction read
    // here is one the range message speaks of: it asks for a whole number).
    if (!text.trimmed().isEmpty() && !ReadNumber(text))
        return NotNumberMessage();
    return rangeMessage;
}

QString WholeNumberRefusalMessage(const QString &text, const QString &rangeMessage, const QString &fractionMessage)
{
    if (const std::optional<double> v = ReadNumber(text); v && std::trunc(*v) != *v)
        return fractionMessage;
    return NumberRefusalMessage(text, rangeMessage);
}

void FocusFieldAtFault(QWidget *field)
{
    if (!field)
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->selectAll();
    else if (auto *box = qobject_cast<QComboBox *>(field); box && box->lineEdit())
        box->lineEdit()->selectAll();
    else if (auto *text = qobject_cast<QTextEdit *>(field))
        text->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        plain->selectAll();
}

bool RefuseField(QWidget *field, const QString &message, QWidget *parent)
{
    messageBox(message, MB_OK | MB_ICONEXCLAMATION, parent);
    FocusFieldAtFault(field);
    return false;
}

bool RefuseNumberField(QWidget *field, const QString &rangeMessage, QWidget *parent)
{
    QString text;
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        text = edit->text();
    else if (auto *spin = qobject_cast<QSpinBox *>(field))
        text = spin->cleanText();
    else if (auto *decimals = qobject_cast<QDoubleSpinBox *>(field))
        text = decimals->cleanText();
    else if (auto *box = qobject_cast<QComboBox *>(field))
        text = box->currentText();
    return RefuseField(field, NumberRefusalMessage(text, rangeMessage), parent);
}

bool LeftEmptyAsGiven(const QLineEdit *field)
{
    // setText clears the modified flag and every key, paste or input-method
    // commit sets it: an empty field not modified since is as it was put.
    return field && field->text().trimmed().isEmpty() && !field->isModified();
}

void ArrowsOnly(QAbstractSpinBox *spin)
{
    spin->setFocusPolicy(Qt::NoFocus);
    if (QLineEdit *edit = spin->findChild<QLineEdit *>())
        edit->setFocusPolicy(Qt::NoFocus);
}

namespace {

class FieldStepper : public QObject
{
public:
    FieldStepper(QSpinBox *arrows, QLineEdit *field) : QObject(arrows), m_arrows(arrows), m_field(field) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (watched == m_arrows && m_field &&
            (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick || t == QEvent::Wheel)) {
            const double v = ReadNumber(m_field->text()).value_or(0.0);
            const int at = int(std::clamp(std::trunc(v), double(m_arrows->minimum()), double(m_arrows->maximum())));
            {
                const QSignalBlocker block(m_arrows);
                m_arrows->setValue(at);
            }
            // A number the arrows cannot hold (a fraction, one out of their
            // range) is shown as the one they step from.
            if (at != v)
                emit m_arrows->valueChanged(at);
        }
        return false;
    }

private:
    QSpinBox *m_arrows;
    QPointer<QLineEdit> m_field;
};

} // namespace

void StepFromField(QSpinBox *arrows, QLineEdit *field)
{
    arrows->installEventFilter(new FieldStepper(arrows, field));
}

void SetNumberHints(QWidget *field, bool decimalsOrNegatives)
{
    const Qt::InputMethodHints hints = Qt::ImhPreferLatin | Qt::ImhNoPredictiveText |
                                       (decimalsOrNegatives ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    field->setInputMethodHints(hints);
    // The line edit of an editable combo box answers the input method with
    // the box's hints, whatever was set on the line edit itself: the box
    // must carry them, or the size boxes take typing as text.
    // Nor may the box complete a number from its list: "2" typed must not
    // stand as "20".
    if (auto *box = qobject_cast<QComboBox *>(field->parentWidget()); box && box->lineEdit() == field) {
        box->setInputMethodHints(hints);
        box->setCompleter(nullptr);
    }
}

void UseCNumbers(QAbstractSpinBox *box)
{
    // The user's locale would read "300.5" as 3005 where the point groups
    // thousands; the program's numbers have the point as in its own texts.
    box->setLocale(QLocale::c());
}

namespace {

// What a spin box's text holds between its prefix and suffix.
struct NumberChars {
    bool any = false;       // something besides blanks
    bool separator = false; // a point or a comma
    bool other = false;     // a character no number holds (a sign only leads)
};

NumberChars ClassifyNumber(const QString &input, const QString &prefix, const QString &suffix)
{
    QStringView number(input);
    if (!prefix.isEmpty() && number.startsWith(prefix))
        number = number.mid(prefix.size());
    if (!suffix.isEmpty() && number.endsWith(suffix))
        number.chop(suffix.size());
    number = number.trimmed();
    NumberChars out;
    out.any = !number.isEmpty();
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            out.separator = true;
        else if (!(c.unicode() >= '0' && c.unicode() <= '9') && !(i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))))
            out.other = true;
    }
    return out;
}

} // namespace

NumberSpinBox::NumberSpinBox(QWidget *parent) : QSpinBox(parent)
{
    UseCNumbers(this);
    // Qt's own hints say digits (and the sign for a range below zero).
    setInputMethodHints(inputMethodHints() | Qt::ImhPreferLatin);
}

std::optional<int> NumberSpinBox::TypedValue() const
{
    if (!specialValueText().isEmpty() && text() == specialValueText())
        return minimum();
    return WholeNumberIn(cleanText(), minimum(), maximum());
}

QValidator::State NumberSpinBox::validate(QString &input, int &pos) const
{
    // The line edit takes the folded text in place of what was entered, so
    // the field shows the number it will give. Every fold keeps the length,
    // so the caret stays where it was.
    input = FoldNumberText(input);
    // Qt's box drops a typed point (1.5 became 15) and reads a comma as a
    // thousands separator (2,5 became 25). A number with either stays as
    // typed, to be refused whole by the page.
    const NumberChars chars = ClassifyNumber(input, prefix(), suffix());
    if (chars.separator && !chars.other)
        return QValidator::Intermediate;
    const QValidator::State state = QSpinBox::validate(input, pos);
    // Qt drops a digit that takes the number past the maximum ("120" became
    // 12 in a box up to 99), a digit past int and a minus the range has no
    // room for ("-5" became 5): the text stays as typed, to be refused whole.
    if (state == QValidator::Invalid && chars.any && !chars.other)
        return QValidator::Intermediate;
    return state;
}

void NumberSpinBox::fixup(QString &input) const
{
    // Qt's fixup drops the commas as thousands separators, and the box then
    // takes 2,5 as 25 when it is left.
    if (!input.contains(QLatin1Char(',')))
        QSpinBox::fixup(input);
}

void NumberSpinBox::focusOutEvent(QFocusEvent *event)
{
    // Qt puts the previous value back into a field it cannot read; the
    // user would see a number the page then takes without a word. What was
    // typed stays, and the page refuses it.
    const QString shown = lineEdit()->text();
    const bool refused = !TypedValue();
    QSpinBox::focusOutEvent(event);
    if (refused && lineEdit()->text() != shown) {
        const QSignalBlocker block(lineEdit());
        lineEdit()->setText(shown);
    }
}

void NumberSpinBox::keyPressEvent(QKeyEvent *event)
{
    // Enter goes to the dialog's default button, whose check refuses the
    // text; Qt's own handling would first put the previous value back.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !TypedValue()) {
        event->ignore();
        // The editing is over all the same: a window without OK refuses
        // the text here.
        emit editingFinished();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

int NumberSpinBox::valueFromText(const QString &text) const
{
    return QSpinBox::valueFromText(FoldNumberText(text));
}

NumberDoubleSpinBox::NumberDoubleSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    UseCNumbers(this);
    SetNumberHints(this, true);
}

std::optional<double> NumberDoubleSpinBox::TypedValue() const
{
    const QString text = FoldNumberText(cleanText()).trimmed();
    const std::optional<double> v = ReadNumber(text, {.decimals = decimals() > 0});
    if (!v || *v < minimum() || *v > maximum())
        return std::nullopt;
    // No more decimals than the field keeps: 80.25 in a field of tenths
    // would be taken as 80.3.
    if (const qsizetype point = text.indexOf(QLatin1Char('.')); point >= 0 && text.size() - point - 1 > decimals())
        return std::nullopt;
    return v;
}

QValidator::State NumberDoubleSpinBox::validate(QString &input, int &pos) const
{
    input = FoldNumberText(input);
    // Qt's box reads a comma as the C locale's thousands separator ("2,5"
    // became 25), drops a point in a box of whole numbers ("80.5" became
    // 80) and digits past the maximum or the decimals it keeps, and puts
    // the old number back for a minus the range cannot take. Such a text
    // stays as typed, and the dialog refuses it.
    const NumberChars chars = ClassifyNumber(input, prefix(), suffix());
    if (chars.separator && !chars.other && input.contains(QLatin1Char(',')))
        return QValidator::Intermediate;
    const QValidator::State state = QDoubleSpinBox::validate(input, pos);
    if (state == QValidator::Invalid && chars.any && !chars.other)
        return QValidator::Intermediate;
    return state;
}

void NumberDoubleSpinBox::fixup(QString &input) const
{
    // Qt's fixup drops the commas as thousands separators.
    if (!input.contains(QLatin1Char(',')))
        QDoubleSpinBox::fixup(input);
}

void NumberDoubleSpinBox::focusOutEvent(QFocusEvent *event)
{
    // What was typed stays for the dialog to refuse, not the old number
    // put back without a word.
    const QString shown = lineEdit()->text();
    const bool refused = !TypedValue();
    QDoubleSpinBox::focusOutEvent(event);
    if (refused && lineEdit()->text() != shown) {
        const QSignalBlocker block(lineEdit());
        lineEdit()->setText(shown);
    }
}

void NumberDoubleSpinBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !TypedValue()) {
        event->ignore();
        emit editingFinished();
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
}

double NumberDoubleSpinBox::valueFromText(const QString &text) const
{
    return QDoubleSpinBox::valueFromText(FoldNumberText(text));
}
