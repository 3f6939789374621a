// The bare Qt way of printing merged address labels, as a program of its
// own: reads the records (UTF-8, one a line, the fields apart by tabs, the
// address's line break written as "\n") and draws each label's four texts
// with QPainter::drawText on a QPdfWriter, 12 labels on an A4 page.
//
//   bench_merge_print_bare RECORDS.txt OUT.pdf
//
// Nothing more than a minimal program needs: one font a field, made once.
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
    const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % bench::kPerSheet == 0)
            pdf.newPage();
        const int slot = int(i % bench::kPerSheet);
        const int lx = bench::kLeft + (slot % 2) * bench::kLabelW, ly = bench::kTop + (slot / 2) * bench::kLabelH;
        const QStringList texts = lines[i].split(QLatin1Char('\t'));
        for (size_t f = 0; f < fonts.size() && qsizetype(f) < texts.size(); ++f) {
            const bench::Field &at = bench::kMergeFields[f];
            p.setFont(fonts[f]);
            p.drawText(QRectF(lx + at.x, ly + at.y, at.w, at.h), Qt::AlignLeft | Qt::AlignTop,
                       QString(texts[qsizetype(f)]).replace(QLatin1String("\\n"), QLatin1String("\n")));
        }
    }
    return p.end() ? 0 : 1;
}
