// Repainting the design view from the render caches: the whole A4 sheet of
// 12 labels with 30 parts each at 100 %, one label at 400 % with the grid
// shown, and the sheet view of a document with merge records. Each case runs
// the bare QPainter baseline in the same loop: the same figures and lines,
// filled and outlined, on a picture of the same size. A scroll by one line
// step is timed too: it draws only the strip that came into view.

#include "../tests/support/SampleLayout.h"
#include "BenchSupport.h"
#include "platform/Profile.h"
#include "view/VeskView.h"

#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

struct Scene {
    Profile profile;
    CVeskDoc *doc = nullptr;
    CVeskView *view = nullptr;

    Scene(bool sheet, double zoom, bool grid, int records)
    {
        bench::EnsureApplication();
        Profile::setApp(&profile);
        doc = new CVeskDoc;
        doc->m_bAutoDelete = false;
        sample::MakeTwelveLabels(*doc, 30);
        for (int i = 0; i < records; ++i) {
            auto rec = doc->NewDataRecord(true);
            rec->SetCell(0, "record");
            doc->Records.push_back(rec);
        }
        view = new CVeskView;
        doc->AddView(view);
        view->resize(1024, 1200);
        view->show();
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        if (sheet)
            view->ToggleSheetView();
        view->ZoomMode = 0;
        view->ZoomPercent = zoom;
        view->GridShow = grid ? 1 : 0;
        view->UpdateScrollForZoom(nullptr);
        Repaint(); // fills the render caches
    }
    ~Scene()
    {
        delete view;
        delete doc;
        Profile::setApp(nullptr);
    }
    void Repaint()
    {
        view->InvalidateRect(nullptr, true);
        view->UpdateWindow();
    }
};

// The same shapes with QPainter alone: per label 30 figures and lines
// (a third see-through), on the white labels of a grey desk.
void QtBaseline(QImage &img, double zoom, bool wholeSheet, bool grid)
{
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(192, 192, 192));
    const double s = 96.0 * zoom / 100 / 254;
    const int labels = wholeSheet ? 12 : 1;
    for (int l = 0; l < labels; ++l) {
        const double ox = wholeSheet ? (186 + (l % 2) * 864) * s : img.width() / 2.0 - 432 * s;
        const double oy = wholeSheet ? (215 + (l / 2) * 423) * s : img.height() / 2.0 - 211 * s;
        p.setOpacity(1);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(ox, oy, 864 * s, 423 * s), 30 * s, 30 * s);
        if (grid) {
            p.setPen(QColor(192, 192, 192));
            for (int x = 100; x < 864; x += 100)
                p.drawLine(QPointF(ox + x * s, oy), QPointF(ox + x * s, oy + 423 * s));
            for (int y = 100; y < 423; y += 100)
                p.drawLine(QPointF(ox, oy + y * s), QPointF(ox + 864 * s, oy + y * s));
        }
        for (int i = 0; i < 30; ++i) {
            const double x = ox + (32 + (i % 6) * 135) * s, y = oy + (21 + (i / 6) * 78) * s;
            p.setOpacity(i % 3 == 2 ? 0.6 : 1.0);
            p.setPen(QPen(QColor(30, 30, 90), 5 * s));
            p.setBrush(QColor(150, 200, 250));
            const QRectF r(x, y, 115 * s, 62 * s);
            switch ((i + l) % 4) {
            case 0:
                p.drawRect(r);
                break;
            case 1:
                p.drawRoundedRect(r, 10 * s, 10 * s);
                break;
            case 2:
                p.drawEllipse(r);
                break;
            default:
                p.drawLine(r.topLeft(), QPointF(x + 110 * s, y + 60 * s));
                break;
            }
        }
    }
}

void RunCase(benchmark::State &state, bool sheet, double zoom, bool grid, int records)
{
    Scene scene(sheet, zoom, grid, records);
    QImage qt(scene.view->size(), QImage::Format_RGB32);
    double view = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.Repaint();
        const auto t1 = std::chrono::steady_clock::now();
        QtBaseline(qt, zoom, sheet, grid);
        const auto t2 = std::chrono::steady_clock::now();
        view += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["view_ms"] = 1000 * view / n;
    state.counters["qt_ms"] = 1000 * bare / n;
    state.counters["view_vs_qt"] = bare > 0 ? view / bare : 0;
}

void BM_SheetAt100(benchmark::State &state)
{
    RunCase(state, true, 100, false, 0);
}
BENCHMARK(BM_SheetAt100)->Unit(benchmark::kMillisecond);

void BM_LabelAt400WithGrid(benchmark::State &state)
{
    RunCase(state, false, 400, true, 0);
}
BENCHMARK(BM_LabelAt400WithGrid)->Unit(benchmark::kMillisecond);

void BM_SheetWithMergeRecords(benchmark::State &state)
{
    RunCase(state, true, 100, false, 1000);
}
BENCHMARK(BM_SheetWithMergeRecords)->Unit(benchmark::kMillisecond);

// Scrolling by one line step (16 pixels) moves the picture and draws the
// strip that came into view; the baseline is a full repaint of the view.
void BM_ScrollOneLine(benchmark::State &state)
{
    Scene scene(true, 100, false, 0);
    double scroll = 0, full = 0;
    int dir = 16;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const IntPoint pos = scene.view->GetScrollPosition();
        scene.view->ScrollToPosition({pos.x, pos.y + dir});
        scene.view->UpdateWindow();
        dir = -dir;
        const auto t1 = std::chrono::steady_clock::now();
        scene.Repaint();
        const auto t2 = std::chrono::steady_clock::now();
        scroll += std::chrono::duration<double>(t1 - t0).count();
        full += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["scroll_ms"] = 1000 * scroll / n;
    state.counters["repaint_ms"] = 1000 * full / n;
    state.counters["scroll_vs_repaint"] = full > 0 ? scroll / full : 0;
}
BENCHMARK(BM_ScrollOneLine)->Unit(benchmark::kMillisecond);

} // namespace
