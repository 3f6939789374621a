// Pasting many parts: the block of N figures read and put on a label in one
// step, against reading the same block alone (the baseline, timed in the same
// iteration) and against putting the parts on the label one at a time with a
// search of the label and the selection per part. The paste should stay a
// fixed multiple of the read as N grows.

#include "../tests/support/SampleLayout.h"
#include "BenchSupport.h"
#include "parts/LbPage.h"
#include "platform/Profile.h"
#include "document/PartsArchive.h"
#include "view/VeskView.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

struct Scene {
    Profile profile;
    CVeskDoc *doc = nullptr;
    CVeskView *view = nullptr;
    QByteArray block;

    explicit Scene(int n)
    {
        bench::EnsureApplication();
        Profile::setApp(&profile);
        doc = new CVeskDoc;
        doc->m_bAutoDelete = false;
        sample::MakeTwelveLabels(*doc, 0);
        view = new CVeskView;
        doc->AddView(view);
        view->resize(1024, 800);
        view->show();
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        CLbPage source(doc);
        sample::FillPage(source, n, 1);
        std::vector<CLbParts *> parts(source.GetParts().begin(), source.GetParts().end());
        block = PartsArchive::WriteClipboardBlock(parts);
    }
    ~Scene()
    {
        delete view;
        delete doc;
        Profile::setApp(nullptr);
    }
    void Clear()
    {
        view->CurPage->RemoveAll();
        view->Host.ClearUndoHistory();
    }
};

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_PasteParts(benchmark::State &state)
{
    const int n = int(state.range(0));
    Scene scene(n);
    double paste = 0, read = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            PartsArchive::PartList list = PartsArchive::ReadClipboardBlock(scene.block, scene.doc);
            benchmark::DoNotOptimize(list.parts.size());
        }
        const auto t1 = Clock::now();
        scene.view->PasteParts(scene.block);
        const auto t2 = Clock::now();
        state.SetIterationTime(Seconds(t2 - t1));
        read += Seconds(t1 - t0);
        paste += Seconds(t2 - t1);
        scene.Clear();
    }
    state.counters["us_per_part"] = paste / double(state.iterations()) / n * 1e6;
    state.counters["paste_vs_read"] = paste / read;
}

// The parts added and selected one by one, each add and select searching
// the label and the selection first.
void BM_OneAtATime(benchmark::State &state)
{
    const int n = int(state.range(0));
    Scene scene(n);
    double total = 0, read = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PartsArchive::PartList list = PartsArchive::ReadClipboardBlock(scene.block, scene.doc);
        const auto t1 = Clock::now();
        std::list<CLbParts *> parts = list.Take();
        CLbPage &page = *scene.view->CurPage;
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            page.AddPart(*it);
            page.Select(*it, 0);
        }
        const auto t2 = Clock::now();
        state.SetIterationTime(Seconds(t2 - t0));
        read += Seconds(t1 - t0);
        total += Seconds(t2 - t0);
        scene.Clear();
    }
    state.counters["us_per_part"] = total / double(state.iterations()) / n * 1e6;
    state.counters["paste_vs_read"] = total / read;
}

} // namespace

BENCHMARK(BM_PasteParts)->Arg(250)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneAtATime)->Arg(250)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond);
