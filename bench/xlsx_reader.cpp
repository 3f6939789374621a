// Reading a small .xlsx workbook whose parts inflate about a thousandfold
// (a quarter of a megabyte of file, a quarter of a gigabyte of XML): once a
// sheet of a million one-cell rows, once a shared-strings part of millions
// of strings. Each run also inflates the same parts with zlib alone, the
// least any reader must do; the ratio compares the two. peak_mb is the
// growth of the process's peak resident memory during the read.
#include "../tests/support/ZipBytes.h"
#include "platform/spreadsheet/SheetReader.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A figure of /proc/self/status in megabytes: "VmHWM:" the peak resident
// memory since the last reset, "VmRSS:" the resident memory now.
double StatusMb(const char *key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Inflates every deflated entry of a container built by testzip::Build and
// answers the bytes it gave.
size_t InflateAll(const std::string &zip)
{
    size_t total = 0;
    std::string out(1 << 16, '\0');
    for (size_t at = 0; at + 30 <= zip.size() && zip.compare(at, 4, "PK\x03\x04") == 0;) {
        auto le = [&](size_t p, int n) {
            uint32_t v = 0;
            for (int i = n - 1; i >= 0; --i)
                v = (v << 8) | uint8_t(zip[p + size_t(i)]);
            return v;
        };
        const uint32_t method = le(at + 8, 2), packed = le(at + 18, 4);
        const size_t data = at + 30 + le(at + 26, 2) + le(at + 28, 2);
        if (method == 8) {
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.data() + data));
            z.avail_in = packed;
            int rc = Z_OK;
            while (rc == Z_OK) {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = uInt(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
            }
            total += z.total_out;
            inflateEnd(&z);
        }
        at = data + packed;
    }
    return total;
}

std::string Repeated(const std::string &unit, size_t bytes)
{
    std::string s;
    s.reserve(bytes + unit.size());
    while (s.size() < bytes)
        s += unit;
    return s;
}

// A workbook whose given part is replaced by text of about 256 MB.
std::string Bomb(const char *part, const std::string &head, const std::string &unit, const std::string &tail)
{
    auto parts = testzip::WorkbookParts({"<t>x</t>"}, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    for (auto &e : parts) {
        if (e.name == part) {
            e.data = head + Repeated(unit, (size_t(255) << 20) - head.size() - tail.size()) + tail;
            e.deflate = true;
        }
    }
    return testzip::Build(parts);
}

void Run(benchmark::State &state, const std::string &file)
{
    double ours = 0, baseline = 0, peak = 0;
    size_t inflated = 0;
    bool ok = true;
    for (auto _ : state) {
        ResetPeak();
        const double before = StatusMb("VmRSS:");
        auto t0 = Clock::now();
        {
            spreadsheet::Rows rows;
            QString error;
            ok = spreadsheet::ReadXlsx(file, rows, error);
            benchmark::DoNotOptimize(rows.data());
        }
        ours += std::chrono::duration<double>(Clock::now() - t0).count();
        peak = std::max(peak, StatusMb("VmHWM:") - before);
        t0 = Clock::now();
        inflated = InflateAll(file);
        baseline += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double n = double(state.iterations());
    state.counters["file_kb"] = double(file.size()) / 1024;
    state.counters["inflated_mb"] = double(inflated) / (1 << 20);
    state.counters["read_ok"] = ok ? 1 : 0;
    state.counters["vesk_ms"] = 1000 * ours / n;
    state.counters["zlib_ms"] = 1000 * baseline / n;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["peak_mb"] = peak;
}

void BM_XlsxMillionRows(benchmark::State &state)
{
    static const std::string file = Bomb("xl/worksheets/sheet2.xml", "<worksheet><sheetData>",
                                         "<row><c t=\"inlineStr\"><is><t>x</t></is></c></row>",
                                         "</sheetData></worksheet>");
    Run(state, file);
}
BENCHMARK(BM_XlsxMillionRows)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_XlsxManySharedStrings(benchmark::State &state)
{
    static const std::string file = Bomb("xl/sharedStrings.xml", "<sst>", "<si><t>x</t></si>", "</sst>");
    Run(state, file);
}
BENCHMARK(BM_XlsxManySharedStrings)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
