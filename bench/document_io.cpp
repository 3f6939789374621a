// Opening and saving a large document: 100 labels of 30 parts each and
// 32,767 merge records (ten address-like cells each), to a file on disk.
// Each run also writes and reads the same content with QDataStream into the
// same kind of file, the bare Qt way of doing the job, and reports the ratio.
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "parts/LbRectParts.h"
#include "platform/Messages.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Builds the fixture both benchmarks share. The grid goes in first, then the pages, then the parts
// on those pages, and the records last; the part loop needs the pages to exist.
std::unique_ptr<CVeskDoc> BigDocument()
{
    auto doc = std::make_unique<CVeskDoc>();
    doc->Sheet.layoutKind = 1;
    FORMDATA_FIXED grid;
    grid.labelWidth = 200;
    grid.labelHeight = 290;
    // The pitch equals the label size, so neighbours touch: columns start at 50, 250 and so on up
    // to 1850, rows at 40 up to 2650.
    for (int c = 0; c < 10; ++c)
        grid.columns.push_back(50 + c * 200);
    for (int r = 0; r < 10; ++r)
        grid.rows.push_back(40 + r * 290);
    doc->Sheet.front.fixed = {grid};
    // Copied once the grid is in place, so the back gets the same 100 cells as the front.
    doc->Sheet.back = doc->Sheet.front;
    doc->SameLayout = 0;
    doc->BuildPages(false);
    // Only front pages get parts. Part i is 50 + i wide and 40 + 2i high, so the last one (i = 29)
    // runs from (-61, -111) to (18, -13).
    for (const auto &page : doc->FrontPages)
        for (int i = 0; i < 30; ++i)
            page->AddPart(new CLbRectParts(CRectD{-90.0 + i, -140.0 + i, -40.0 + 2 * i, -100.0 + 3 * i}));
    // Full-width text of typical address lengths, in code page 932.
    const std::string kana = "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49"; // アイウエオ
    for (int r = 0; r < merge::kMaxRecords; ++r) {
        auto rec = doc->NewDataRecord(true);
        for (int c = 0; c < 10; ++c) {
            // The kana run is 10 bytes and repeats one to four times, so lengths vary between
            // neighbouring cells. Record 5, column 2 gives 7 % 4 = 3, hence four runs plus "5", 41
            // bytes.
            std::string cell;
            for (int k = 0; k < 1 + (r + c) % 4; ++k)
                cell += kana;
            rec->SetCell(size_t(c), cell + std::to_string(r));
        }
        doc->Records.push_back(rec);
    }
    return doc;
}

// The same content through QDataStream.
void WriteBaseline(const QString &path, const CVeskDoc &doc)
{
    QSaveFile f(path);
    f.open(QIODevice::WriteOnly);
    QDataStream out(&f);
    for (const auto *list : {&doc.FrontPages, &doc.BackPages})
        for (const auto &page : *list) {
            // Only the part count is stored, not the points per part or the number of pages.
            // ReadBaseline hard-codes both, so a change here must be matched there.
            out << quint32(page->GetParts().size());
            for (CLbParts *p : page->GetParts())
                for (uint32_t i = 0; i < p->GetPointCount(); ++i)
                    out << p->PointArray()[i].x << p->PointArray()[i].y;
        }
    out << quint32(doc.Records.size());
    for (const auto &r : doc.Records) {
        out << qint32(r->check) << qint32(r->rowHeight) << quint32(r->CellCount());
        // Wraps the string's bytes without copying them; the wrapper is gone before the record
        // could change.
        for (const std::string &c : r->Cells())
            out << QByteArray::fromRawData(c.data(), qsizetype(c.size()));
    }
    // QSaveFile writes to a temporary file, and the target path gets the content only on commit.
    f.commit();
}

size_t ReadBaseline(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QDataStream in(&f);
    size_t n = 0;
    // Two sides of 100 pages, and two points per part below, mirror what BigDocument builds. Any
    // other shape would shift every later read.
    for (int side = 0; side < 2; ++side)
        for (int page = 0; page < 100; ++page) {
            quint32 parts = 0;
            in >> parts;
            for (quint32 i = 0; i < parts * 2; ++i) {
                double x, y;
                in >> x >> y;
                // Folding the coordinates into the result keeps the reads from being dropped as
                // unused.
                n += x > y;
            }
        }
    quint32 records = 0;
    in >> records;
    std::vector<std::vector<QByteArray>> table(records);
    for (auto &row : table) {
        qint32 check, height;
        quint32 cells;
        in >> check >> height >> cells;
        row.resize(cells);
        for (QByteArray &c : row)
            in >> c;
    }
    return n + table.size();
}

// Takes total seconds over all iterations and reports means in milliseconds. Totals of 0.5 and
// 0.25 over 5 iterations give 100, 50 and a ratio of 2; above 1 means the document code is slower.
void Report(benchmark::State &state, double ours, double baseline)
{
    const double n = double(state.iterations());
    state.counters["vesk_ms"] = 1000 * ours / n;
    state.counters["qdatastream_ms"] = 1000 * baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

void BM_SaveDocument(benchmark::State &state)
{
    QTemporaryDir dir;
    auto doc = BigDocument();
    const QString path = dir.filePath(QStringLiteral("big.VPF")), base = dir.filePath(QStringLiteral("big.qds"));
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!doc->SaveFile(path, DOCMODE_DOCUMENT))
            state.SkipWithError("save failed");
        const auto t1 = Clock::now();
        WriteBaseline(base, *doc);
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        baseline += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    Report(state, ours, baseline);
}
// The library's own time covers both writers, so compare them through the counters. Wall time is
// used because waiting on the disk is not CPU time.
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenDocument(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.VPF")), base = dir.filePath(QStringLiteral("big.qds"));
    {
        // The scope frees the source document before any timing starts.
        auto doc = BigDocument();
        doc->SaveFile(path, DOCMODE_DOCUMENT);
        WriteBaseline(base, *doc);
    }
    double ours = 0, baseline = 0;
    MessageRecorder quiet;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            CVeskDoc doc;
            // The record count is checked too, so a load that stops short is not timed as a
            // success.
            if (!doc.OnOpenDocument(path) || doc.Records.size() != size_t(merge::kMaxRecords))
                state.SkipWithError("open failed");
        }
        // Taken after the scope closes, so destroying the document counts, just as ReadBaseline
        // frees its table before returning.
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(ReadBaseline(base));
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        baseline += std::chrono::duration<double>(t2 - t1).count();
    }
    Report(state, ours, baseline);
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
