// The bare Qt way of printing merged address labels, as a program of its
// own and as small as such a program can be: one QPdfWriter, one font a
// field made once, and one QPainter::drawText a field, 12 labels on an A4
// page. The records are UTF-8, one a line, the fields apart by tabs and a
// line break inside a field written as U+2028, which drawText breaks at as
// it stands.
//
//   bench_merge_print_bare RECORDS.txt OUT.pdf
#include "../AddressLabels.h"

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: bench_merge_print_bare RECORDS.txt OUT.pdf\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::array<QFont, bench::kMergeFields.size()> fonts;
    for (size_t f = 0; f < fonts.size(); ++f) {
        fonts[f] = QFont(QStringLiteral("IPAMincho"));
        fonts[f].setPixelSize(bench::PixelSize(bench::kMergeFields[f].size));
    }
    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(600);
    QPainter p(&pdf);
    p.scale(600.0 / 254.0, 600.0 / 254.0); // 0.1 mm
    for (int i = 0; !in.atEnd(); ++i) {
        QByteArray record = in.readLine();
        if (record.endsWith('\n'))
            record.chop(1);
        const QString line = QString::fromUtf8(record);
        if (i > 0 && i % bench::kPerSheet == 0)
            pdf.newPage();
        const int slot = i % bench::kPerSheet;
        const int lx = bench::kLeft + (slot % 2) * bench::kLabelW, ly = bench::kTop + (slot / 2) * bench::kLabelH;
        size_t f = 0;
        for (const QStringView text : QStringView(line).split(QLatin1Char('\t'))) {
            if (f == fonts.size())
                break;
            const bench::Field &at = bench::kMergeFields[f];
            p.setFont(fonts[f++]);
            p.drawText(QRectF(lx + at.x, ly + at.y, at.w, at.h), Qt::AlignLeft | Qt::AlignTop, text.toString());
        }
    }
    return p.end() ? 0 : 1;
}
