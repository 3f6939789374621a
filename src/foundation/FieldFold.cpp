#include "foundation/FieldFold.h"

#include "foundation/StringHelpers.h"
#include "platform/Codepage.h"

#include <algorithm>
#include <optional>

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

std::string FoldFieldText(const std::string &cp932, FieldAlphabet alphabet)
{
    // Plain ASCII has nothing to fold (and most codes are).
    if (std::all_of(cp932.begin(), cp932.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return cp932;
    const QString text = codepage::toUnicode(cp932);
    const std::optional<std::string> back = codepage::fromUnicode(text);
    if (!back || *back != cp932)
        return cp932;
    return codepage::fromUnicode(FoldFieldText(text, alphabet)).value_or(cp932);
}
