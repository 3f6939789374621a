#include "foundation/widgets/NumberSpinBox.h"

QString FoldNumberText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= u'\uFF10' && u <= u'\uFF19')
            c = QChar(u'0' + (u - u'\uFF10'));
        else if (u == u'\uFF0B')
            c = QLatin1Char('+');
        else if (u == u'\uFF0D' || u == u'\u2212')
            c = QLatin1Char('-');
        else if (u == u'\uFF0E')
            c = QLatin1Char('.');
        else if (u == u'\uFF0C')
            c = QLatin1Char(',');
        else if (u == u'\u3000')
            c = QLatin1Char(' ');
    }
    return out;
}

QValidator::State NumberSpinBox::validate(QString &input, int &pos) const
{
    // The line edit takes the folded text in place of what was entered, so
    // the field shows the number it will give. Every fold keeps the length,
    // so the caret stays where it was.
    input = FoldNumberText(input);
    return QSpinBox::validate(input, pos);
}

int NumberSpinBox::valueFromText(const QString &text) const
{
    return QSpinBox::valueFromText(FoldNumberText(text));
}
