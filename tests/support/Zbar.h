#pragma once
// zbarimg as the oracle of every symbol we draw: the image is written to a
// temporary PNG and each symbol zbarimg finds comes back as "TYPE:data"
// (data as zbarimg prints it: QR text in UTF-8).

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

// The symbols of an image file.
inline std::vector<std::string> ZbarDecodeFile(const QString &path, const std::vector<std::string> &extraArgs = {})
{
    QProcess p;
    QStringList args{"-q"};
    for (const std::string &a : extraArgs)
        args << QString::fromStdString(a);
    args << path;
    p.start("zbarimg", args);
    p.waitForFinished(60000);
    QByteArray out = p.readAllStandardOutput();
    while (out.endsWith('\n'))
        out.chop(1);
    std::vector<std::string> symbols;
    // Each symbol starts a line with its type; data may hold line breaks of
    // its own, which stay with the symbol before them.
    for (const QByteArray &line : out.split('\n')) {
        const int colon = line.indexOf(':');
        const QByteArray type = colon > 0 ? line.left(colon) : QByteArray();
        const bool starts = colon > 0 && !type.isEmpty() &&
                            std::all_of(type.begin(), type.end(), [](char c) {
                                // "EAN-13", "QR-Code", "Codabar", "I2/5"
                                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                       c == '-' || c == '/';
                            });
        if (starts || symbols.empty())
            symbols.push_back(line.toStdString());
        else
            symbols.back() += "\n" + line.toStdString();
    }
    while (!symbols.empty() && symbols.back().empty())
        symbols.pop_back();
    return symbols;
}

inline std::vector<std::string> ZbarDecode(const QImage &image, const std::vector<std::string> &extraArgs = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath("symbol.png");
    if (!image.save(path))
        return {"(cannot write the image)"};
    return ZbarDecodeFile(path, extraArgs);
}
