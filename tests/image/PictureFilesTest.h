#pragma once
// Picture files made in the test: Qt writes PNG, JPEG and TIFF, QPdfWriter a
// one-page PDF, and a GIF is put together byte by byte (Qt has no GIF
// writer).

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace picture_fixtures {

// 8 x 6 picture: left half red, right half blue; with alpha the top row is
// fully transparent and the second row half transparent.
inline QImage SamplePicture(bool alpha)
{
    QImage img(8, 6, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            QColor c = x < 4 ? QColor(255, 0, 0) : QColor(0, 0, 255);
            if (alpha)
                c.setAlpha(y == 0 ? 0 : y == 1 ? 128 : 255);
            img.setPixelColor(x, y, c);
        }
    return img;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 4 x 2 GIF with a two-colour table (0 green, 1 white), pixel rows
// 0 1 1 0 / 1 0 0 1; with a transparent index 1 when asked. The LZW codes
// are written as literals, with a clear code before every two pixels so
// that the code width stays at 3 bits.
inline QByteArray TestGif(bool transparentWhite)
{
    QByteArray g("GIF89a");
    auto le16 = [&](int v) {
        g.append(char(v & 0xFF));
        g.append(char(v >> 8));
    };
    le16(4);
    le16(2);
    g.append(char(0x80)); // global table of 2 entries
    g.append(char(0));
    g.append(char(0));
    g.append(QByteArray("\x00\xFF\x00\xFF\xFF\xFF", 6));
    if (transparentWhite)
        g.append(QByteArray("\x21\xF9\x04\x01\x00\x00\x01\x00", 8));
    g.append(char(0x2C));
    le16(0);
    le16(0);
    le16(4);
    le16(2);
    g.append(char(0));
    g.append(char(2)); // LZW minimum code size
    const int pixels[8] = {0, 1, 1, 0, 1, 0, 0, 1};
    QByteArray data;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= uint32_t(code) << bits;
        bits += 3;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (int i = 0; i < 8; i += 2) {
        put(4); // clear
        put(pixels[i]);
        put(pixels[i + 1]);
    }
    put(5); // end of information
    if (bits > 0)
        data.append(char(acc & 0xFF));
    g.append(char(data.size()));
    g.append(data);
    g.append(char(0));
    g.append(char(0x3B));
    return g;
}

// A one-page PDF of 100 x 50 points, a black box on its left half.
inline bool WriteTestPdf(const QString &path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QSizeF(100, 50), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(72);
    QPainter p(&pdf);
    if (!p.isActive())
        return false;
    p.fillRect(QRectF(0, 0, 50, 50), Qt::black);
    return p.end();
}

} // namespace picture_fixtures
