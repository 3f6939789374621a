#pragma once
// zint as the oracle of the customer barcode: its bars read from the three
// rows of its dump (ascender, tracker, descender), one bar at every other
// column, as 1 long, 2 ascender, 3 descender, 4 tracker.

#include "platform/barcode/BarcodeEncode.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <string>

inline barcode::CustomerBars ZintCustomer(const std::string &data)
{
    QProcess p;
    p.start("zint", {"--barcode=JAPANPOST", "--dump", "-d", QString::fromStdString(data)});
    p.waitForFinished(30000);
    const QList<QByteArray> rows = p.readAllStandardOutput().trimmed().split('\n');
    barcode::CustomerBars bars{};
    if (rows.size() != 3)
        return bars;
    auto bit = [&](int row, int col) {
        const QByteArray hex = rows[row].simplified().replace(" ", "");
        const int nibble = QByteArray(1, hex[col / 4]).toInt(nullptr, 16);
        return (nibble >> (3 - col % 4)) & 1;
    };
    for (int i = 0; i < 67; ++i) {
        const int up = bit(0, 2 * i), down = bit(2, 2 * i);
        bars[size_t(i)] = up && down ? 1 : up ? 2 : down ? 3 : 4;
    }
    return bars;
}
