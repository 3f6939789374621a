#include "foundation/widgets/FoldingField.h"

#include "foundation/StringHelpers.h"
#include "platform/Codepage.h"

#include <QLineEdit>

#include <algorithm>
#include <optional>
#include <string>

namespace {

QChar AsciiForm(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'\uFF01' && u <= u'\uFF5E')
        return QChar(char16_t(u - 0xFEE0));
    switch (u) {
    case u'\u3000':
        return QLatin1Char(' ');
    case u'\u3002':
        return QLatin1Char('.');
    case u'\u3001':
        return QLatin1Char(',');
    case u'\u301C': // the wave dash the tilde key gives
        return QLatin1Char('~');
    case u'\u30FC': // the hyphen key in hiragana mode
    case u'\u2010':
    case u'\u2011':
    case u'\u2012':
    case u'\u2013':
    case u'\u2015':
    case u'\u2212':
        return QLatin1Char('-');
    default:
        return c;
    }
}

// The half-width form of one character through the code page's own table
// (which keeps a voiced sound as its letter and its mark); the character
// itself when it has none.
QString HalfWidthForm(QChar c)
{
    const std::optional<std::string> bytes = codepage::fromUnicode(QString(c));
    if (!bytes || bytes->size() != 2)
        return QString(c);
    std::string half = *bytes;
    if (!ToHalfWidth(half))
        return QString(c);
    return codepage::toUnicode(half);
}

} // namespace

QString FoldFieldText(const QString &text, FieldAlphabet alphabet)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (alphabet == FieldAlphabet::Ascii)
            out += AsciiForm(c);
        else
            out += HalfWidthForm(c);
    }
    return out;
}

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
