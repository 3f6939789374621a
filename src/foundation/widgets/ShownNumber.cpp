/*
 * Writes a double at its greatest allowed precision, then cuts trailing zeros from the right.
 */
#include "foundation/widgets/ShownNumber.h"

#include "foundation/NumberText.h"

#include <QRegularExpression>

QString DecimalsText(double v, int least, int most)
{
    QString text = QString::fromStdString(FixedText(v, most));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    qsizetype end = text.size();
    // With least 1, "50.000" is cut to "50.0"; the bound protects the point and the first least
    // decimals.
    while (end > point + 1 + least && text[end - 1] == QLatin1Char('0'))
        --end;
    if (least == 0 && end == point + 1)
        --end;
    text.truncate(end);
    // A value a hair below zero shows as zero, not as "-0.0".
    if (text.startsWith(QLatin1Char('-')) && !text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.remove(0, 1);
    return text;
}
