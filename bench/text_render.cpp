// Drawing merged address labels to a PDF file: N labels (A4, 12 a sheet),
// each with four text parts of Japanese text (a name in 14 pt, an address of
// two lines in 10 pt, a postcode in 9 pt, a company in 9 pt), laid out by
// the text engine and drawn as glyph outlines by the text renderer. The same
// run draws the same strings with a bare QPainter::drawText on a QPdfWriter
// and prints both times, their ratio and the peak memory.
//
//   bench_text_render [--keep DIR] [--only ours|bare] [N ...]   (default: 1000 10000)
//
// --keep writes the two PDF files into DIR for a look; --only runs one side
// (for a profiler). Both sides draw one sheet untimed first, so that reading
// the installed fonts, once per program, is not counted.
#include "../tests/textengine/TextFixtures.h"
#include "platform/Allocator.h"
#include "platform/DcDevice.h"
#include "textengine/FontTextMetrics.h"
#include "textengine/TextRender.h"

#include "AddressLabels.h"

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::kLabelH;
using bench::kLabelW;
using bench::kLeft;
using bench::kPerSheet;
using bench::kTop;
using bench::PeakKiB;
using bench::Stopwatch;
using bench::Times;

using bench::Field;
constexpr std::array<Field, 4> kFields = {{
    {40, 20, 780, 60, 140},  // name
    {40, 100, 780, 90, 100}, // address, two lines
    {40, 210, 400, 40, 90},  // postcode
    {40, 270, 780, 40, 90},  // company
}};

std::array<std::string, 4> Record(int i)
{
    const bench::AddressTexts t = bench::AddressLabel(i);
    return {t.name, t.address, t.postcode, t.company};
}

void Setup(QPdfWriter &pdf)
{
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(600);
}

// The text renderer: every label's fields laid out and drawn.
Times Ours(const QString &file, int labels, FontTextMetrics &fonts)
{
    const Stopwatch watch;
    QPdfWriter pdf(file);
    Setup(pdf);
    DeviceDc dc(&pdf);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    std::array<CTextEngine, 4> engines;
    for (CTextEngine &e : engines) {
        e.m_pMetrics = &fonts;
        e.m_layout = DefaultTextLayout();
    }
    for (int i = 0; i < labels; ++i) {
        if (i > 0 && i % kPerSheet == 0)
            dc.NewPage();
        const int slot = i % kPerSheet;
        const int lx = kLeft + (slot % 2) * kLabelW, ly = kTop + (slot / 2) * kLabelH;
        const auto texts = Record(i);
        for (size_t f = 0; f < kFields.size(); ++f) {
            CTextEngine &e = engines[f];
            e.SetTextFrame({0, 0, double(kFields[f].w), double(kFields[f].h)});
            TEXTSTYLE s = DefaultTextStyle();
            s.SetSize(uint16_t(kFields[f].size));
            SetText(e, &fonts, Sjis(texts[f].c_str()), s);
            const CRectD frame = e.GetTextFrame();
            CTextRenderer r(e, &fonts);
            const int saved = dc.SaveDC();
            dc.OffsetWindowOrg(-(lx + kFields[f].x), -(ly + kFields[f].y));
            r.RenderText(dc, {frame.Width() / 2, frame.Height() / 2, 0, 0});
            dc.RestoreDC(saved);
            e.DiscardEditBuffer();
        }
    }
    dc.End();
    return watch.elapsed();
}

// The bare Qt way: the same strings with QPainter::drawText.
Times Bare(const QString &file, int labels)
{
    const Stopwatch watch;
    QPdfWriter pdf(file);
    Setup(pdf);
    QPainter p(&pdf);
    const double scale = 600.0 / 254.0;
    p.scale(scale, scale);
    for (int i = 0; i < labels; ++i) {
        if (i > 0 && i % kPerSheet == 0)
            pdf.newPage();
        bench::DrawBareLabel(p, i, Record(i), kFields);
    }
    p.end();
    return watch.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    // The allocator as the program sets it, for both sides alike.
    allocator::keepWorkingMemory();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<int> counts;
    QString keep, only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--keep" || a == "--only") && i + 1 < argc)
            (a == "--keep" ? keep : only) = QString::fromLocal8Bit(argv[++i]);
        else
            counts.push_back(std::max(1, std::atoi(argv[i])));
    }
    if (counts.empty())
        counts = {1000, 10000};
    QTemporaryDir temp;
    const QDir dir(keep.isEmpty() ? temp.path() : keep);
    FontTextMetrics fonts;
    // One sheet each way first: the font databases of both sides (ours and
    // Qt's) are read once per program, not per print job.
    Bare(dir.filePath("bare.pdf"), kPerSheet);
    Ours(dir.filePath("ours.pdf"), kPerSheet, fonts);
    for (int n : counts) {
        const Times bare = only == "ours" ? Times{} : Bare(dir.filePath("bare.pdf"), n);
        const long afterBare = PeakKiB();
        const Times ours = only == "bare" ? Times{} : Ours(dir.filePath("ours.pdf"), n, fonts);
        const long afterOurs = PeakKiB();
        std::printf("%6d labels: renderer %.3f s (cpu %.3f s), bare drawText %.3f s (cpu %.3f s), ratio %.2f "
                    "(cpu %.2f); peak memory %ld KiB (after bare %ld KiB)\n",
                    n, ours.wall, ours.cpu, bare.wall, bare.cpu, ours.wall / bare.wall, ours.cpu / bare.cpu,
                    afterOurs, afterBare);
        std::fflush(stdout);
    }
    return 0;
}
