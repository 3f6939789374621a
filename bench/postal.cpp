// The postal-code dictionary: opening the shipped index, a lookup by 7-digit
// code, a search by the start of an address, and listing a city's towns.
// The index is found in ./data, $VESK_SOURCE_DIR/data or beside the build.
#include "BenchSupport.h"
#include "data/ZipSearch.h"
#include "platform/Codepage.h"
#include "platform/postal/ZipQuery.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

ZIPQUERY &Opened()
{
    static ZIPQUERY *q = [] {
        auto *block = new ZIPQUERY;
        if (!OpenZipDictionary(*block, bench::DataFolderWith("ZIPDIC.IDX")))
            std::abort();
        return block;
    }();
    return *q;
}

void BM_Open(benchmark::State &state)
{
    const std::string folder = bench::DataFolderWith("ZIPDIC.IDX");
    for (auto _ : state) {
        ZIPQUERY q;
        if (!OpenZipDictionary(q, folder))
            state.SkipWithError("no dictionary");
        benchmark::DoNotOptimize(q.index);
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_LookupSevenDigits(benchmark::State &state)
{
    ZIPQUERY &q = Opened();
    for (auto _ : state) {
        q.ClearKeys();
        q.zipKey = "1000005";
        MultiDB_Search(q);
        benchmark::DoNotOptimize(q.towns.data());
    }
}
BENCHMARK(BM_LookupSevenDigits)->Unit(benchmark::kMicrosecond);

void BM_AddressPrefix(benchmark::State &state)
{
    ZIPQUERY &q = Opened();
    const std::string address = *codepage::fromUtf8("東京都千代田区丸");
    for (auto _ : state) {
        SearchZipByAddress(address, q);
        benchmark::DoNotOptimize(q.towns.data());
    }
}
BENCHMARK(BM_AddressPrefix)->Unit(benchmark::kMicrosecond);

// A town name alone: every city of the country is looked through.
void BM_AddressTownOnly(benchmark::State &state)
{
    ZIPQUERY &q = Opened();
    const std::string address = *codepage::fromUtf8("丸の内");
    for (auto _ : state) {
        SearchZipByAddress(address, q);
        benchmark::DoNotOptimize(q.towns.data());
    }
}
BENCHMARK(BM_AddressTownOnly)->Unit(benchmark::kMicrosecond);

// The towns of Tokyo's Chiyoda ward after listing everything.
void BM_ListTownsOfCity(benchmark::State &state)
{
    ZIPQUERY &q = Opened();
    q.ClearKeys();
    q.zipKey = "*";
    MultiDB_Search(q);
    q.searchKind = kZipSearchBelow;
    q.level = ZipLevel::cities;
    q.prefIndex = 12;
    MultiDB_Search(q);
    const std::string chiyoda = *codepage::fromUtf8("千代田区");
    int city = 0;
    for (size_t i = 0; i < q.cities.size(); ++i)
        if (q.cities[i].name == chiyoda)
            city = static_cast<int>(i);
    for (auto _ : state) {
        q.searchKind = kZipSearchBelow;
        q.level = ZipLevel::towns;
        q.cityIndex = city;
        MultiDB_Search(q);
        benchmark::DoNotOptimize(q.towns.data());
    }
    state.counters["towns"] = static_cast<double>(q.towns.size());
}
BENCHMARK(BM_ListTownsOfCity)->Unit(benchmark::kMicrosecond);

} // namespace
