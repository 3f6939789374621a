// Sorting and replacing in the data window at the table's limit.
//
// - BM_SortTwoKeys/n: the records of an address list (a surname key with
//   many equal values, then a town) put in the exchange sort's order from
//   keys built once per record, against std::stable_sort of the same
//   precomputed keys; counters ours_ms, stable_sort_ms and their ratio. At
//   1,000 records also the exchange sort itself, comparing every pair and
//   building both keys for each comparison (exchange_ms).
// - BM_ReplaceAll: "全置換" over 32,767 records with one hit each, against
//   the same replacements written straight into the table (bare_ms, ratio);
//   and the cost of selecting and repainting the window for a hit, measured
//   over 200 hits and given for every hit (per_hit_repaint_ms_all_hits).
#include "data/DataReplaceDlg.h"
#include "data/DataSort.h"
#include "data/DataView.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include "BenchSupport.h"

#include <QComboBox>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

std::vector<std::shared_ptr<MERGERECORD>> AddressList(int n)
{
    static const char *surnames[] = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤",
                                     "吉田", "山田", "佐々木", "山口", "松本", "井上", "木村", "林", "斎藤", "清水"};
    static const char *towns[] = {"東京都", "大阪府", "愛知県", "福岡県", "北海道", "京都府", "ｶﾅｶﾞﾜ", "Saitama"};
    std::mt19937 random(32767);
    std::vector<std::shared_ptr<MERGERECORD>> out;
    for (int i = 0; i < n; ++i) {
        auto rec = std::make_shared<MERGERECORD>();
        rec->ResizeCells(merge::kColumns);
        rec->SetCell(0, *codepage::fromUtf8(surnames[random() % 20]));
        rec->SetCell(1, *codepage::fromUtf8(towns[random() % 8]));
        rec->SetCell(2, std::to_string(random() % 1000000));
        out.push_back(rec);
    }
    return out;
}

void BM_SortTwoKeys(benchmark::State &state)
{
    const int n = int(state.range(0));
    const auto records = AddressList(n);
    const std::array<int, 3> keys{0, 1, -1};
    double ours = 0, baseline = 0;
    std::vector<size_t> order;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::vector<std::string> sortKeys;
        sortKeys.reserve(records.size());
        for (const auto &r : records)
            sortKeys.push_back(datasort::SortKey(*r, keys));
        order = datasort::ExchangeOrder(sortKeys, false);
        const auto t1 = Clock::now();
        std::vector<size_t> stable(records.size());
        std::iota(stable.begin(), stable.end(), size_t(0));
        std::stable_sort(stable.begin(), stable.end(), [&](size_t a, size_t b) { return sortKeys[a] < sortKeys[b]; });
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(order.data());
        benchmark::DoNotOptimize(stable.data());
        ours += Ms(t0, t1);
        baseline += Ms(t1, t2);
    }
    const double it = double(state.iterations());
    state.counters["ours_ms"] = ours / it;
    state.counters["stable_sort_ms"] = baseline / it;
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    if (n <= 1000) {
        // Every pair compared, both keys built anew for each comparison.
        std::vector<size_t> at(records.size());
        std::iota(at.begin(), at.end(), size_t(0));
        const auto t0 = Clock::now();
        for (size_t p = 0; p + 1 < at.size(); ++p)
            for (size_t q = p + 1; q < at.size(); ++q)
                if (datasort::SortKey(*records[at[q]], keys) < datasort::SortKey(*records[at[p]], keys))
                    std::swap(at[p], at[q]);
        state.counters["exchange_ms"] = Ms(t0, Clock::now());
        if (at != order)
            state.SkipWithError("the orders differ");
    }
}
BENCHMARK(BM_SortTwoKeys)->Arg(1000)->Arg(5000)->Arg(32767)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State &state)
{
    bench::EnsureApplication();
    Profile profile;
    Profile::setApp(&profile);
    MessageRecorder messages;
    const int n = merge::kMaxRecords;
    double ours = 0, bare = 0, perHit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        doc.Records = AddressList(n);
        for (auto &r : doc.Records)
            r->SetCell(3, "Tel 03-0000");
        auto *view = new CDataView;
        doc.AddView(view);
        view->resize(900, 600);
        view->show();
        view->OnInitialUpdate();
        CDataReplaceDlg dlg(*view);
        dlg.OnInitDialog();
        dlg.m_comboFind->setEditText(QStringLiteral("Tel"));
        dlg.m_comboReplace->setEditText(QStringLiteral("電話"));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const int count = dlg.OnReplaceAll();
        QApplication::processEvents();
        const auto t1 = Clock::now();
        state.PauseTiming();
        if (count != n)
            state.SkipWithError("wrong count");
        // The same writes without the dialog or the window.
        const std::string text = *codepage::fromUtf8("電話");
        const auto t2 = Clock::now();
        for (auto &r : doc.Records)
            if (r->Cell(3).starts_with("Tel"))
                r->SetCell(3, text);
        const auto t3 = Clock::now();
        // Selecting and repainting for single hits.
        const int sample = 200;
        const auto t4 = Clock::now();
        for (int i = 0; i < sample; ++i) {
            view->SelectCellAndShow(3, i * 100);
            view->UpdateWindow();
        }
        const auto t5 = Clock::now();
        ours += Ms(t0, t1);
        bare += Ms(t2, t3);
        perHit += Ms(t4, t5) / sample * n;
        delete view;
        state.ResumeTiming();
    }
    const double it = double(state.iterations());
    state.counters["ours_ms"] = ours / it;
    state.counters["bare_ms"] = bare / it;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    state.counters["per_hit_repaint_ms_all_hits"] = perHit / it;
    Profile::setApp(nullptr);
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
