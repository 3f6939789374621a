// Painting one page of the print preview: a sheet of 12 labels with
// figures, a picture and a merge frame on each, 48 merge records and a cut
// frame per label, at each zoom state with the printer's picture and the
// plotter's over it, and each picture alone. The baseline in the same run
// is the same sheet drawn by the sheet drawing alone into a picture of the
// same size (the print options' label page does that).

#include "../tests/support/SampleLayout.h"
#include "BenchSupport.h"
#include "codeparts/LbFrameParts.h"
#include "image/PictureFiles.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"
#include "platform/DcDevice.h"
#include "platform/Profile.h"
#include "print/PreviewView.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Times two drawings of one sheet inside the same benchmark loop: the preview's page painting and
// the plain sheet drawing. Scene builds the document, its view and the preview window in that
// order, since each is handed the one before. PreviewPage then sets the zoom and picture flags,
// makes two equal images and reports the separate times as counters.
struct Scene {
    Profile profile;
    CVeskDoc *doc = nullptr;
    CVeskView *view = nullptr;
    CVeskPreviewView *preview = nullptr;

    Scene()
    {
        bench::EnsureApplication();
        Profile::setApp(&profile);
        doc = new CVeskDoc;
        // The destructor frees the document itself, after the view that is attached to it.
        doc->m_bAutoDelete = false;
        sample::MakeTwelveLabels(*doc, 12);
        QImage photo(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 255 / 320, y * 255 / 240, (x ^ y) & 255));
        for (auto &page : doc->FrontPages) {
            auto *image = new CLbImageParts(CRectD(100, 40, 400, 200));
            MemBlock bits = PackedDibFromImage(photo, nullptr);
            image->SetPackedDib(bits);
            page->AddPart(image);
            auto *frame = new CLbFrameParts;
            frame->SetRectPoints({-400, 60}, {80, 180});
            // Column 0 is the cell that the records below fill.
            frame->m_nColumn = 0;
            page->AddPart(frame);
            CLbFigParts *cut = sample::Figure(CLbFigParts::ROUND_RECT, -420, -200, 420, 200, RGB(255, 255, 255));
            cut->Look().pen = {6, 0, 0};
            cut->Look().fill.nFillMode = 0;
            page->AddPart(cut);
        }
        for (int i = 0; i < 48; ++i) {
            auto rec = doc->NewDataRecord(true);
            rec->SetCell(0, "record " + std::to_string(i));
            doc->Records.push_back(rec);
        }
        doc->ContinuousMerge = 1;
        view = new CVeskView;
        doc->AddView(view);
        view->resize(800, 600);
        view->show();
        // No event loop runs here, so posted events are delivered by hand.
        QApplication::sendPostedEvents();
        view->OnInitialUpdate();
        preview = new CVeskPreviewView(*view, true);
        preview->resize(900, 760);
        preview->show();
        preview->OnInitDialog();
        QApplication::sendPostedEvents();
    }
    ~Scene()
    {
        // Reverse order of building: the preview holds on to the view, and the view to the
        // document.
        delete preview;
        delete view;
        delete doc;
        // The profile member dies right after this body, so the global pointer to it is cleared
        // first.
        Profile::setApp(nullptr);
    }
};

void PreviewPage(benchmark::State &state, int zoom, bool printer, bool plotter)
{
    Scene scene;
    CVeskPreviewView &preview = *scene.preview;
    // Set before PageRect is asked, because both images take their size from its answer.
    preview.zoom = zoom;
    preview.printerImage = printer;
    preview.plotterImage = plotter;
    const QRect page = preview.PageRect();
    // QRect's right() is the last column inside: left 10 and width 400 give 409, so the image is
    // 425 wide.
    QImage ours(page.right() + 16, page.bottom() + 16, QImage::Format_RGB32);
    QImage bare(ours.size(), QImage::Format_RGB32);
    auto drawOurs = [&] {
        // The painter closes at the end of the lambda, so finishing the painting is timed too.
        QPainter p(&ours);
        preview.PaintPage(p);
    };
    auto drawBare = [&] {
        bare.fill(Qt::white);
        QPainter p(&bare);
        DeviceDc dc(&p);
        // The 1 added turns the inclusive edge into an exclusive one, 409 into 410.
        scene.doc->Sheet.SetPreviewMapping(dc, nullptr, true, IntRect{page.left(), page.top(), page.right() + 1, page.bottom() + 1});
        scene.view->DrawSheetPreview(dc, 1);
    };
    drawOurs(); // the render caches
    drawBare();
    double oursTotal = 0, bareTotal = 0;
    // The library's own time covers both drawings together; only the counters tell them apart.
    for (auto _ : state)
        bench::TimeBoth(1, drawOurs, drawBare, oursTotal, bareTotal);
    const double n = double(state.iterations());
    state.counters["preview_ms"] = 1000 * oursTotal / n;
    state.counters["sheet_ms"] = 1000 * bareTotal / n;
    // Both totals span the same iterations, so they divide directly; 2 means the preview takes
    // twice as long.
    state.counters["preview_vs_sheet"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
    state.counters["page_px"] = page.width();
}

void BM_WholePage(benchmark::State &s) { PreviewPage(s, 0, true, true); }
void BM_MiddleZoom(benchmark::State &s) { PreviewPage(s, 1, true, true); }
void BM_FullSize(benchmark::State &s) { PreviewPage(s, 2, true, true); }
// Runs at zoom 0, so compare it with BM_WholePage.
void BM_PrinterImageOnly(benchmark::State &s) { PreviewPage(s, 0, true, false); }
void BM_PlotterImageOnly(benchmark::State &s) { PreviewPage(s, 0, false, true); }
BENCHMARK(BM_WholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MiddleZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrinterImageOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotterImageOnly)->Unit(benchmark::kMillisecond);

} // namespace
