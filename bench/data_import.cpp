// Importing and exporting a data file of 32,767 records (ten address-like
// cells each, some quoted, in code page 932). Each run also does the bare Qt
// job on the same file: reading it whole and splitting lines and fields with
// QByteArray::split (no quotes, no character sets), or writing the same bytes
// through QSaveFile; the ratio compares the two.
#include "document/VeskDoc.h"
#include "platform/Messages.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Replaces the document's records with a full table of predictable text, so both benchmarks work
// on the same data. A cell is 1 to 4 copies of the kana, a comma in column 3 only, then the row
// number.
void Fill(CVeskDoc &doc)
{
    const std::string kana = "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49"; // アイウエオ
    doc.Records.clear();
    for (int r = 0; r < merge::kMaxRecords; ++r) {
        auto rec = doc.NewDataRecord(true);
        for (int c = 0; c < 10; ++c) {
            std::string cell;
            // For r = 2 and c = 3, (2 + 3) % 4 is 1, so the kana goes in twice: 20 bytes before
            // the comma and the "2".
            for (int k = 0; k < 1 + (r + c) % 4; ++k)
                cell += kana;
            rec->SetCell(size_t(c), cell + (c == 3 ? "," : "") + std::to_string(r));
        }
        doc.Records.push_back(rec);
    }
}

// Returns the field count so that the caller has a result to pass to DoNotOptimize. The comma
// inside column 3 is counted as a separator too, so this is not the number of cells.
size_t SplitBaseline(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    size_t fields = 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        fields += size_t(line.split(',').size());
    return fields;
}

// Takes both totals in seconds and stores the mean milliseconds of one iteration: 2 s over 10
// iterations gives 200.
void Report(benchmark::State &state, double ours, double baseline)
{
    const double n = double(state.iterations());
    state.counters["vesk_ms"] = 1000 * ours / n;
    state.counters["qt_ms"] = 1000 * baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

void BM_ImportDataFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    MessageRecorder quiet;
    {
        // This document is gone before timing starts; the import below goes into a separate one.
        CVeskDoc doc;
        Fill(doc);
        doc.ExportDataFile(path);
    }
    CVeskDoc doc;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        datafile::ImportResult result;
        if (!doc.ImportDataFile(path, datafile::kReplace, false, false, &result) ||
            result.imported != merge::kMaxRecords)
            state.SkipWithError("import failed");
        // Ends the import's span and starts the baseline's, so the check of the result counts
        // towards the import.
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(SplitBaseline(path));
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        baseline += std::chrono::duration<double>(t2 - t1).count();
    }
    Report(state, ours, baseline);
}
// The benchmark's own time covers both jobs; only the counters tell them apart.
BENCHMARK(BM_ImportDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportDataFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv")), base = dir.filePath(QStringLiteral("base.csv"));
    MessageRecorder quiet;
    CVeskDoc doc;
    Fill(doc);
    doc.ExportDataFile(path);
    QFile written(path);
    written.open(QIODevice::ReadOnly);
    // Read once before the loop, so the baseline times writing alone.
    const QByteArray bytes = written.readAll();
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!doc.ExportDataFile(path))
            state.SkipWithError("export failed");
        const auto t1 = Clock::now();
        // QSaveFile writes to a temporary file, which commit() renames to the target.
        QSaveFile f(base);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.commit();
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        baseline += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["file_MB"] = double(bytes.size()) / 1e6;
    Report(state, ours, baseline);
}
BENCHMARK(BM_ExportDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
