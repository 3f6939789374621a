#pragma once
// zint as the oracle of the customer barcode (zbarimg does not read it):
// zint's bars of a data text, and the bars read back from a drawing, each as
// 1 full, 2 ascender, 3 descender, 4 tracker.

#include "platform/barcode/BarcodeEncode.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

// zint's bars, from the three rows of its dump (ascender, tracker,
// descender), one bar at every other column; all zero when zint refuses.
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

// The bars drawn upright in the area of an image: dark columns make a bar,
// its dark rows tell its kind against the tallest bar's top and bottom.
// Empty when the area holds no 67 bars.
inline std::vector<int> CustomerBarsInImage(const QImage &image, const QRect &area)
{
    struct Bar {
        int top = 1 << 30, bottom = -1;
    };
    std::vector<Bar> bars;
    bool inBar = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        Bar column;
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                column.top = std::min(column.top, y);
                column.bottom = std::max(column.bottom, y);
            }
        if (column.bottom < 0) {
            inBar = false;
            continue;
        }
        if (!inBar)
            bars.push_back(column);
        inBar = true;
        bars.back().top = std::min(bars.back().top, column.top);
        bars.back().bottom = std::max(bars.back().bottom, column.bottom);
    }
    if (bars.size() != 67)
        return {};
    int top = 1 << 30, bottom = -1;
    for (const Bar &b : bars) {
        top = std::min(top, b.top);
        bottom = std::max(bottom, b.bottom);
    }
    const int third = std::max(1, (bottom - top + 1) / 3);
    std::vector<int> kinds;
    for (const Bar &b : bars) {
        const bool up = b.top - top < third / 2, down = bottom - b.bottom < third / 2;
        kinds.push_back(up && down ? 1 : up ? 2 : down ? 3 : 4);
    }
    return kinds;
}
