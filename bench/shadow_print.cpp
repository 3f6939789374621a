// Printing a page of soft shadows: an A4 page of 20 filled and outlined
// figures (rectangles, rounded rectangles, ellipses, pies, chords and
// stars, pens of 0.5 and 2 mm), each with a grey shadow, printed to a PDF
// file through the print command's code at two steps of the ぼかし slider.
// A soft shadow should cost about the same at every step: the program prints
// the page at step 1 and at step 10 in one run and prints the processor
// time and the size of the PDF of each, and their ratios.
//
//   bench_shadow_print [--keep DIR] [--direct] [--rounds N] [STEP ...]
//   (default steps: 1 10; --direct sets Config\PrintDirect, as the setting
//   "print directly" does; the first step given is the baseline)
#include "document/VeskDoc.h"
#include "parts/LbFigParts.h"
#include "parts/LbPage.h"
#include "parts/VectorLook.h"
#include "platform/Allocator.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/VeskView.h"
#include "view/ViewPrintJob.h"

#include "AddressLabels.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using bench::Stopwatch;
using bench::Times;

// One A4 label: the page is the label.
FORMDATA WholePage()
{
    FORMDATA fd;
    fd.productName = "A4";
    fd.layoutKind = 1;
    fd.width = 2100;
    fd.height = 2970;
    FORMDATA_FIXED block;
    block.labelWidth = 2100;
    block.labelHeight = 2970;
    block.shape = SHAPE_RECT;
    block.columns = {0};
    block.rows = {0};
    fd.front.fixed.push_back(block);
    fd.back = fd.front;
    return fd;
}

// Four columns of five figures, 40 x 40 mm in cells of 50 x 55 mm.
void BuildDocument(CVeskDoc &doc, int step)
{
    doc.ChangePaper(WholePage(), 1, 0, false);
    CLbPage &page = *doc.FrontPages.front();
    const int kinds[] = {CLbFigParts::RECTANGLE, CLbFigParts::ROUND_RECT, CLbFigParts::ELLIPSE,
                         CLbFigParts::PIE,       CLbFigParts::CHORD,      CLbFigParts::POLYGON};
    for (int n = 0; n < 20; ++n) {
        const double l = -1000 + (n % 4) * 500 + 50, t = -1375 + (n / 4) * 550 + 50;
        auto *fig = new CLbFigParts;
        fig->AddPoint({l, t});
        fig->MoveHandle(nullptr, 4, 400, 400);
        const int kind = kinds[n % 6];
        fig->SetKind(kind);
        SHAPEPARAM shape = fig->GetShape();
        shape.ptRound = {60, 60};
        shape.ptArc1 = {l - 100, t + 300};
        shape.ptArc2 = {l + 500, t + 300};
        if (kind == CLbFigParts::POLYGON) {
            shape.nVertexCount = 5;
            shape.nStar = 1;
            shape.dStarRatio = 45;
        }
        fig->SetShape(shape);
        VectorLook &look = fig->Look();
        look.pen = {1, n / 2 % 2 ? 20.0 : 5.0, RGB(30, 30, 90)};
        look.fill.nFillMode = n % 2 ? 0 : 1;
        look.fill.crFace = RGB(250, 210, 120);
        look.shadowFill.nFillMode = 1;
        look.shadowFill.crFace = RGB(128, 128, 128);
        fig->SetShadow(1, 10, 10, 4 * step, 0);
        page.AddPart(fig);
    }
}

struct Result {
    Times times;
    qint64 bytes = 0;
};

Result PrintStep(int step, const QString &file)
{
    auto *doc = new CVeskDoc;
    doc->m_bAutoDelete = false;
    BuildDocument(*doc, step);
    auto *view = new CVeskView;
    doc->AddView(view);
    view->resize(800, 600);
    view->OnInitialUpdate();
    const Stopwatch watch;
    PrintJobResult result;
    if (!PrintViewToPrinter(*view, file, printing::JobOptions{}, &result)) {
        std::fprintf(stderr, "print failed: %s\n", result.error.toLocal8Bit().constData());
        std::exit(1);
    }
    Result r{watch.elapsed(), QFileInfo(file).size()};
    delete view;
    delete doc;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    allocator::keepWorkingMemory();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QString keep;
    bool direct = false;
    int rounds = 3;
    std::vector<int> steps;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--direct") == 0)
            direct = true;
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            steps.push_back(std::clamp(std::atoi(argv[i]), 0, 10));
    }
    if (steps.empty())
        steps = {1, 10};
    QTemporaryDir temp;
    const QDir dir(keep.isEmpty() ? temp.path() : keep);
    Profile profile(dir.filePath("profile.ini"));
    Profile::setApp(&profile);
    profile.WriteProfileInt("Config", "PrintDirect", direct ? 1 : 0);
    MessageRecorder messages;
    // One untimed page first: fonts, caches and the PDF writer warm up once.
    PrintStep(steps.front(), dir.filePath("warm.pdf"));
    // The steps in turn, round after round; the best round of each counts,
    // as the least disturbed by the rest of the machine.
    std::vector<Result> best(steps.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t s = 0; s < steps.size(); ++s) {
            const Result r = PrintStep(steps[s], dir.filePath(QStringLiteral("step%1.pdf").arg(steps[s])));
            if (round == 0 || r.times.cpu < best[s].times.cpu)
                best[s] = r;
        }
    std::printf("Config\\PrintDirect %d, best of %d rounds\n", direct ? 1 : 0, rounds);
    for (size_t s = 0; s < steps.size(); ++s)
        std::printf("step %2d: cpu %.3f s, wall %.3f s, PDF %.2f MB; against step %d: cpu %.2f, PDF %.2f\n", steps[s],
                    best[s].times.cpu, best[s].times.wall, best[s].bytes / 1e6, steps.front(),
                    best[s].times.cpu / best.front().times.cpu, double(best[s].bytes) / double(best.front().bytes));
    Profile::setApp(nullptr);
    return 0;
}
