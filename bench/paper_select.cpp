// Opening the paper choice: the paper lists loaded (from their text, which
// also writes the cache, or from the cache) and the dialog shown with its
// list filled; then changing the maker filter and searching. On the shipped
// list (465 sheets) and on a list of 5,000 sheets made from it. The list
// loading alone runs beside each as the baseline: the difference is what the
// dialog adds to opening.
//
// The shipped list is found in ./data, $VESK_SOURCE_DIR/data or beside the
// build.
#include "BenchSupport.h"
#include "sheets/SheetList.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/SelectForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

// A program folder holding a main list of the shipped sheets, or of 5,000
// sheets made from them under new product names.
struct Folder {
    QTemporaryDir dir;
    std::string path;
    std::string list;

    explicit Folder(int sheets)
    {
        path = dir.path().toStdString();
        list = SheetListPath(path, sheetlists::kMainList);
        if (sheets == 0) {
            QFile::copy(QString::fromStdString(bench::ShippedList()), QString::fromStdString(list));
            return;
        }
        SheetPtrList shipped, made;
        uint16_t version = 0;
        if (!ReadSheetListText(bench::ShippedList(), shipped, version) || shipped.empty())
            std::abort();
        for (int i = 0; i < sheets; ++i) {
            auto fd = std::make_unique<FORMDATA>(*shipped[size_t(i) % shipped.size()]);
            fd->productName += "-" + std::to_string(i);
            made.push_back(std::move(fd));
        }
        if (!WriteSheetListText(list, made))
            std::abort();
    }
    void DropCache() const { QFile::remove(QString::fromStdString(SheetListCacheName(list))); }
};

Folder &FolderOf(int sheets)
{
    static Folder shipped(0), big(5000);
    return sheets == 0 ? shipped : big;
}

void Open(benchmark::State &state, bool fromCache, bool withDialog)
{
    bench::EnsureApplication();
    const Folder &folder = FolderOf(int(state.range(0)));
    {
        SheetStore warm; // the cache, when it is wanted, is there
        LoadAllSheetLists(warm, folder.path, folder.path);
    }
    size_t lines = 0;
    for (auto _ : state) {
        if (!fromCache) {
            state.PauseTiming();
            folder.DropCache();
            state.ResumeTiming();
        }
        CSelectForm dlg;
        if (!LoadAllSheetLists(dlg.m_store, folder.path, folder.path))
            state.SkipWithError("list not loaded");
        if (withDialog) {
            dlg.m_nSize = 3;
            dlg.show();
            lines = dlg.Lines().size();
            dlg.hide();
        }
        benchmark::DoNotOptimize(dlg.m_store.sheets.data());
    }
    state.counters["lines"] = double(lines);
}

void BM_OpenFromText(benchmark::State &state)
{
    Open(state, false, true);
}
void BM_LoadFromText_Baseline(benchmark::State &state)
{
    Open(state, false, false);
}
void BM_OpenFromCache(benchmark::State &state)
{
    Open(state, true, true);
}
void BM_LoadFromCache_Baseline(benchmark::State &state)
{
    Open(state, true, false);
}

// Every maker and kind button in turn.
void BM_FilterByMaker(benchmark::State &state)
{
    bench::EnsureApplication();
    CSelectForm dlg;
    LoadAllSheetLists(dlg.m_store, FolderOf(int(state.range(0))).path, FolderOf(int(state.range(0))).path);
    dlg.m_nSize = 3;
    dlg.show();
    for (auto _ : state)
        for (int i = 0; i < CSelectForm::kMakerButtons; ++i)
            dlg.OnMakerButton(i);
    state.SetItemsProcessed(state.iterations() * CSelectForm::kMakerButtons);
}

// Filtering the whole list by a model text and by a label size.
void BM_Search(benchmark::State &state)
{
    bench::EnsureApplication();
    SheetStore store;
    LoadAllSheetLists(store, FolderOf(int(state.range(0))).path, FolderOf(int(state.range(0))).path);
    FormFindValues byModel;
    byModel.model = "28";
    FormFindValues bySize;
    bySize.sizeMode = 2;
    bySize.labelWidth = 86;
    bySize.labelHeight = 50;
    std::vector<FORMDATA *> results;
    for (auto _ : state) {
        CFormFind::FilterSheets(byModel, results, store.sheets);
        CFormFind::FilterSheets(bySize, results, store.sheets);
        benchmark::DoNotOptimize(results.data());
    }
}

// The search dialog filling its three lists from the whole list.
void BM_SearchDialogOpen(benchmark::State &state)
{
    bench::EnsureApplication();
    SheetStore store;
    LoadAllSheetLists(store, FolderOf(int(state.range(0))).path, FolderOf(int(state.range(0))).path);
    std::vector<FORMDATA *> all;
    for (auto &rec : store.sheets)
        all.push_back(rec.get());
    for (auto _ : state) {
        CFormFind find;
        find.m_pSourceList = &all;
        find.show();
        find.hide();
    }
}

// 0: the shipped list; 5000: the made list.
void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_LoadFromText_Baseline)->Apply(Sizes);
BENCHMARK(BM_OpenFromText)->Apply(Sizes);
BENCHMARK(BM_LoadFromCache_Baseline)->Apply(Sizes);
BENCHMARK(BM_OpenFromCache)->Apply(Sizes);
BENCHMARK(BM_FilterByMaker)->Apply(Sizes);
BENCHMARK(BM_Search)->Apply(Sizes);
BENCHMARK(BM_SearchDialogOpen)->Apply(Sizes);
