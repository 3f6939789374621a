// Editing by hand: the undo snapshot of a label holding a 20-megapixel
// photo (time, and memory grown per snapshot, against copying the picture
// with QImage), sixteen undo steps of that label (memory held afterwards,
// in pictures' worth), one mouse-move step of dragging 500 selected parts
// (erasing and drawing their outlines, against QPainter drawing the same
// 500 outlines twice on a picture of the view's size), and a polyline built
// point by point (against appending the points to a std::vector), and the
// same with the point tool in the view (against drawing its outline once).

#include "../tests/support/SampleLayout.h"
#include "BenchSupport.h"
#include "image/PictureFiles.h"
#include "parts/LbImageParts.h"
#include "parts/LbPolyParts.h"
#include "platform/Profile.h"
#include "view/VeskView.h"

#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Resident memory in bytes.
double Resident()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

struct Scene {
    Profile profile;
    CVeskDoc *doc = nullptr;
    CVeskView *view = nullptr;

    explicit Scene(int parts, int undoDepth = -1)
    {
        bench::EnsureApplication();
        Profile::setApp(&profile);
        if (undoDepth >= 0)
            profile.WriteProfileInt("Config", "Undo", undoDepth);
        doc = new CVeskDoc;
        doc->m_bAutoDelete = false;
        sample::MakeTwelveLabels(*doc, 0);
        view = new CVeskView;
        doc->AddView(view);
        view->resize(1024, 768);
        view->show();
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        if (parts > 0)
            sample::FillPage(*view->CurPage, parts, 0);
        view->UpdateWindow();
    }
    ~Scene()
    {
        delete view;
        delete doc;
        Profile::setApp(nullptr);
    }
};

// 5472 x 3648, about 20 megapixels.
const QImage &Photo()
{
    static const QImage photo = [] {
        QImage img(5472, 3648, QImage::Format_RGB888);
        for (int y = 0; y < img.height(); ++y) {
            uchar *row = img.scanLine(y);
            for (int x = 0; x < img.width(); ++x) {
                row[3 * x] = uchar(x);
                row[3 * x + 1] = uchar(y);
                row[3 * x + 2] = uchar(x ^ y);
            }
        }
        return img;
    }();
    return photo;
}

// The photo as a part of the scene's label; false when it is not taken.
bool AddPhotoPart(Scene &scene, benchmark::State &state)
{
    auto *part = new CLbImageParts(CRectD(-400, -200, 400, 200));
    MemBlock bits = PackedDibFromImage(Photo(), nullptr);
    if (!part->SetPackedDib(bits)) {
        delete part;
        state.SkipWithError("picture not taken");
        return false;
    }
    scene.view->CurPage->AddPart(part);
    return true;
}

void BM_UndoSnapshotWithPhoto(benchmark::State &state)
{
    Scene scene(0);
    if (!AddPhotoPart(scene, state))
        return;
    double snapshot = 0, copy = 0, grown = 0;
    for (auto _ : state) {
        const double before = Resident();
        const auto t0 = Clock::now();
        scene.view->Host.PushUndo();
        const auto t1 = Clock::now();
        grown += Resident() - before;
        QImage copied = Photo().copy();
        benchmark::DoNotOptimize(copied.bits());
        const auto t2 = Clock::now();
        snapshot += Seconds(t0, t1);
        copy += Seconds(t1, t2);
    }
    const double n = double(state.iterations());
    state.counters["snapshot_ms"] = 1000 * snapshot / n;
    state.counters["qimage_copy_ms"] = 1000 * copy / n;
    state.counters["snapshot_vs_copy"] = copy > 0 ? snapshot / copy : 0;
    state.counters["grown_kb_per_snapshot"] = grown / n / 1024;
    state.counters["picture_kb"] = double(Photo().sizeInBytes()) / 1024;
}
BENCHMARK(BM_UndoSnapshotWithPhoto)->Unit(benchmark::kMillisecond)->Iterations(20);

// Sixteen edits of the label with the photo (a snapshot, then the part
// moved), then sixteen undo steps: the memory the process holds afterwards
// beyond what it held before the undo steps, and in pictures' worth.
void BM_UndoStepsWithPhoto(benchmark::State &state)
{
    constexpr int kSteps = 16;
    double grown = 0, undo = 0;
    for (auto _ : state) {
        Scene scene(0, kSteps);
        if (!AddPhotoPart(scene, state))
            return;
        for (int i = 0; i < kSteps; ++i) {
            scene.view->Host.PushUndo();
            scene.view->CurPage->GetParts().front()->Move(5, 0);
        }
        const double before = Resident();
        const auto t0 = Clock::now();
        for (int i = 0; i < kSteps; ++i)
            scene.view->Host.Undo();
        const auto t1 = Clock::now();
        grown += Resident() - before;
        undo += Seconds(t0, t1);
    }
    const double n = double(state.iterations());
    const double picture = double(Photo().sizeInBytes());
    state.counters["grown_mb_after_16_undos"] = grown / n / (1024 * 1024);
    state.counters["pictures_held"] = grown / n / picture;
    state.counters["undo_ms"] = 1000 * undo / n / kSteps;
}
BENCHMARK(BM_UndoStepsWithPhoto)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same outlines with QPainter: 500 rectangle outlines drawn twice.
void OutlinesBaseline(QImage &img, const std::vector<QRectF> &boxes)
{
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 0, Qt::DotLine));
    for (int pass = 0; pass < 2; ++pass)
        for (const QRectF &r : boxes)
            p.drawRect(r);
}

void BM_DragStepWith500Selected(benchmark::State &state)
{
    Scene scene(500);
    CVeskView *view = scene.view;
    CLbPage *page = view->CurPage;
    std::vector<QRectF> boxes;
    for (CLbParts *p : page->GetParts()) {
        page->Select(p, 0);
        CPointD c[4];
        p->GetBoundPolygon(c, 0);
        CRectD r;
        GetBoundingRectD(4, c, r);
        const CPointD a = view->LPtoDPExact({r.left, r.top}), b = view->LPtoDPExact({r.right, r.bottom});
        boxes.emplace_back(QPointF(a.x, a.y), QPointF(b.x, b.y));
    }
    view->UpdateWindow();
    // Press on a selected part; the steps move back and forth from there.
    CLbParts *grabbed = page->GetParts().front();
    CPointD c[4];
    grabbed->GetBoundPolygon(c, 0);
    const CPointD at = view->LPtoDPExact({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
    view->OnLButtonDown(mk::LButton, at);
    QImage bare(view->size(), QImage::Format_RGB32);
    bare.fill(Qt::white);
    double step = 0, qt = 0;
    int dx = 3;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        view->OnMouseMove(mk::LButton, CPointD(at.x + dx, at.y + dx));
        const auto t1 = Clock::now();
        OutlinesBaseline(bare, boxes);
        const auto t2 = Clock::now();
        dx = dx == 3 ? 9 : 3;
        step += Seconds(t0, t1);
        qt += Seconds(t1, t2);
    }
    view->OnLButtonUp(mk::LButton, CPointD(at.x + dx, at.y + dx));
    const double n = double(state.iterations());
    state.counters["step_ms"] = 1000 * step / n;
    state.counters["qt_ms"] = 1000 * qt / n;
    state.counters["step_vs_qt"] = qt > 0 ? step / qt : 0;
}
BENCHMARK(BM_DragStepWith500Selected)->Unit(benchmark::kMillisecond);

// A polyline of N points added one by one, against appending the same
// points to a std::vector: the time per point stays flat as N grows.
void BM_PolylinePointByPoint(benchmark::State &state)
{
    const int n = int(state.range(0));
    double ours = 0, vector = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CLbPolyParts poly;
        for (int i = 0; i < n; ++i)
            poly.AddPoint({double(i % 1000), double(i / 1000)});
        benchmark::DoNotOptimize(poly.PointArray());
        const auto t1 = Clock::now();
        std::vector<CPointD> points;
        for (int i = 0; i < n; ++i)
            points.push_back({double(i % 1000), double(i / 1000)});
        benchmark::DoNotOptimize(points.data());
        const auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        vector += Seconds(t1, t2);
    }
    const double runs = double(state.iterations());
    state.counters["ns_per_point"] = 1e9 * ours / runs / n;
    state.counters["vector_ns_per_point"] = 1e9 * vector / runs / n;
    state.counters["ratio"] = vector > 0 ? ours / vector : 0;
}
BENCHMARK(BM_PolylinePointByPoint)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A polyline of N points built with the point tool in the design view, a
// move and a click per point as a hand builds it, with the window brought up
// to date after each click; against drawing and erasing the finished line's
// whole outline once in the same view. Redrawing the whole outline at every
// click or move makes the ratio grow with N; drawing only what changed keeps
// it flat.
void BM_PolylineBuiltWithThePointTool(benchmark::State &state)
{
    const int n = int(state.range(0));
    double build = 0, outline = 0;
    for (auto _ : state) {
        Scene scene(0);
        CVeskView *view = scene.view;
        auto *poly = new CLbPolyParts();
        view->ToolSet.SetTool(view->CurPage, CLbToolSet::Point, poly);
        // Short steps back and forth across the label, row after row.
        auto pointAt = [&](int i) {
            const int row = i / 100, col = row % 2 ? 99 - i % 100 : i % 100;
            return view->LPtoDPExact({-400 + 8.0 * col, -200 + 8.0 * (row % 50)});
        };
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            const CPointD at = pointAt(i);
            view->OnMouseMove(0, at);
            view->OnLButtonDown(mk::LButton, at);
            view->OnLButtonUp(mk::LButton, at);
            view->UpdateWindow();
        }
        const auto t1 = Clock::now();
        if (poly->GetPointCount() != uint32_t(n)) {
            state.SkipWithError("points not taken");
            return;
        }
        view->Host.TrackPolylineTo(poly, nullptr);
        view->Host.TrackPolylineTo(poly, nullptr);
        view->UpdateWindow();
        const auto t2 = Clock::now();
        build += Seconds(t0, t1);
        outline += Seconds(t1, t2);
    }
    const double runs = double(state.iterations());
    state.counters["build_ms"] = 1000 * build / runs;
    state.counters["us_per_point"] = 1e6 * build / runs / n;
    state.counters["whole_outline_ms"] = 1000 * outline / runs;
    state.counters["build_vs_outline"] = outline > 0 ? build / outline : 0;
}
BENCHMARK(BM_PolylineBuiltWithThePointTool)->Arg(2500)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
