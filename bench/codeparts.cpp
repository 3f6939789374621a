// 10,000 JAN-13 barcode parts (with their text line) and 10,000 QR code
// parts (version 6, kanji text) encoded and drawn to a PDF at 600 dpi, 40
// symbols a page. Each run also does the same job bare, in the same
// iteration: the JAN-13 bars (encoded once) and the QR modules (encoded by
// libqrencode itself) filled as rectangles through QPainter on a QPdfWriter,
// and prints both times and their ratio.

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "platform/Codepage.h"
#include "platform/DcDevice.h"
#include "platform/barcode/BarcodeDraw.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

// Each benchmark passes two callbacks, one to DrawParts and one to DrawBare, which run one after
// the other within an iteration. Those two loops own paging, scaling and timing, while the
// callback only supplies symbol i at the place CellOf gives it. Both sides therefore cover the
// same indexes, page breaks and 0.1 mm coordinates, each in a fresh in-memory PDF. The summed
// seconds end in Report. App is called first because Qt's font handling needs an application
// object.
constexpr int kSymbols = 10000;
constexpr int kPerPage = 40;

QGuiApplication &App()
{
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "bench_codeparts";
    static char *argv[] = {name, nullptr};
    // Must precede the constructor, which reads the variable; the 0 keeps a platform the caller
    // has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

// Member order matters: the writer points at the buffer and the buffer at the bytes, so
// destruction in reverse order takes the writer down first.
struct Pdf {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<QPdfWriter> writer;
    Pdf()
    {
        buffer.open(QIODevice::WriteOnly);
        writer = std::make_unique<QPdfWriter>(&buffer);
        writer->setResolution(600);
        writer->setPageSize(QPageSize(QPageSize::A4));
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    }
};

void MapSheet(Dc &dc)
{
    // 254 units of 0.1 mm are one inch, or 600 pixels, so the 480-unit column step becomes about
    // 1134 pixels.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(600, 600);
}

// Cell of symbol i on its page: 4 columns of 10 rows, 0.1 mm.
QPointF CellOf(int i)
{
    // Symbol 47 gives k = 7, so column 3 of row 1, at (1540, 380).
    const int k = i % kPerPage;
    return {100.0 + (k % 4) * 480, 100.0 + (k / 4) * 280};
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

template <typename Part, typename Prepare> double DrawParts(Part &part, Prepare prepare)
{
    const auto t0 = std::chrono::steady_clock::now();
    Pdf pdf;
    DeviceDc dc(pdf.writer.get());
    for (int i = 0; i < kSymbols; ++i) {
        // Testing i first avoids an empty leading page; breaks fall at 40, 80 and so on, making
        // 250 pages.
        if (i && i % kPerPage == 0)
            dc.NewPage();
        MapSheet(dc);
        prepare(part, i, CellOf(i));
        part.DrawDirect(&dc, nullptr);
    }
    // Ended before the clock is read, so that finishing the document counts in the time, as
    // painter.end() does in DrawBare.
    dc.End();
    return Seconds(std::chrono::steady_clock::now() - t0);
}

template <typename Fill> double DrawBare(Fill fill)
{
    const auto t0 = std::chrono::steady_clock::now();
    Pdf pdf;
    QPainter painter(pdf.writer.get());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.scale(600 / 254.0, 600 / 254.0);
    for (int i = 0; i < kSymbols; ++i) {
        if (i && i % kPerPage == 0)
            pdf.writer->newPage();
        fill(painter, i, CellOf(i));
    }
    painter.end();
    return Seconds(std::chrono::steady_clock::now() - t0);
}

void Report(benchmark::State &state, double ours, double bare)
{
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["bare_s"] = bare / double(state.iterations());
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}

void BM_Jan13ToPdf(benchmark::State &state)
{
    App();
    CLbBarcodeParts part;
    part.m_nType = 1;
    part.m_strBarHeight = "1.50";
    part.m_strNarrow = "0.33";
    part.m_strRatio = "1.0";
    // The callback below reads PointArray()[0], so the part needs a point before the first symbol.
    part.AddPoint({0, 0});
    // The bare job draws the same bars, laid out once.
    barcode::Layout layout;
    BARCODEPARAM param = part.MakeParam();
    param.setData("490123456789");
    barcode::LayoutBarcode(param, false, 600, layout);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        ours += DrawParts(part, [](CLbBarcodeParts &p, int i, QPointF at) {
            // Stays at twelve digits up to the last symbol, 490000009999; the LL is there because
            // the value exceeds 32 bits.
            p.m_strData = std::to_string(490000000000LL + i);
            // The one part is reused and still stands at the previous cell, so the difference is
            // passed: (480, 0) from symbol 0 to symbol 1.
            p.Move(at.x() - p.PointArray()[0].x, at.y() - p.PointArray()[0].y);
        });
        bare += DrawBare([&](QPainter &painter, int, QPointF at) {
            for (const QRectF &r : layout.bars)
                painter.drawRect(r.translated(at));
            painter.drawPath(layout.text.translated(at));
        });
    }
    Report(state, ours, bare);
    state.SetItemsProcessed(state.iterations() * kSymbols);
}
BENCHMARK(BM_Jan13ToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QrVersion6KanjiToPdf(benchmark::State &state)
{
    App();
    CLbQRcodeParts part;
    part.m_data.m_nMode = CQRCodeData::kModeGeneral;
    part.m_data.m_nKind = CQRCodeData::kText;
    part.m_param.m_bAutoAdjust = 0;
    part.m_param.m_nVersion = 6;
    part.m_param.m_dCellSize = 0.5;
    part.AddPoint({0, 0});
    part.SetSize(nullptr, 240, 240, {0, 0});
    const std::string kanji = codepage::fromUtf8("東京都千代田区丸の内一丁目一番一号　山田太郎様").value_or("");
    double ours = 0, bare = 0;
    for (auto _ : state) {
        ours += DrawParts(part, [&](CLbQRcodeParts &p, int i, QPointF at) {
            p.m_data.m_str[CQRCodeData::kTextBody] = kanji + std::to_string(i);
            p.Move(at.x() - p.PointArray()[0].x, at.y() - p.PointArray()[0].y);
        });
        bare += DrawBare([&](QPainter &painter, int i, QPointF at) {
            const std::string text = kanji + std::to_string(i);
            // 6 is the smallest version allowed; at 41 modules of 5 units the symbol is 205 wide,
            // within the 280-unit row step.
            QRcode *code = QRcode_encodeString(text.c_str(), 6, QR_ECLEVEL_M, QR_MODE_KANJI, 1);
            // A failed encoding skips this symbol only; the loop in DrawBare goes on.
            if (!code)
                return;
            const double cell = 5; // 0.5 mm
            // The data holds one byte per module, row by row, and only its lowest bit says dark;
            // the other bits are flags.
            for (int y = 0; y < code->width; ++y)
                for (int x = 0; x < code->width; ++x)
                    if (code->data[y * code->width + x] & 1)
                        painter.drawRect(QRectF(at.x() + x * cell, at.y() + y * cell, cell, cell));
            QRcode_free(code);
        });
    }
    Report(state, ours, bare);
    state.SetItemsProcessed(state.iterations() * kSymbols);
}
BENCHMARK(BM_QrVersion6KanjiToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
