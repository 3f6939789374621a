// Drawing art text at 600 dpi: one extruded text at the outline limits (32
// characters of many contours, the 3D passes give up on what does not fit)
// and one envelope text. The baseline in the same run fills the same glyph
// outlines, set on a straight line, as one bare QPainterPath on a QImage of
// the same size; each benchmark reports both times and their ratio.
#include "../tests/textengine/ArtTextFixtures.h"
#include "platform/DcRaster.h"
#include "textengine/Henkei.h"
#include "textengine/TextGlyphCache.h"
#include "textengine/TypeAlign.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// A raster page at 600 dpi mapped in 0.1 mm.
std::unique_ptr<RasterDc> Page600(double w, double h)
{
    const int pw = int(w * 600 / 254) + 2, ph = int(h * 600 / 254) + 2;
    auto dc = std::make_unique<RasterDc>(pw, ph, 600, 600);
    dc->PatBlt(0, 0, pw, ph, WHITENESS);
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(254, 254);
    dc->SetViewportExt(600, 600);
    return dc;
}

// The bare fill: every glyph of the block on one baseline, one path.
double BareFill(const ARTTEXTPARAM &p, QImage &img)
{
    const auto t0 = Clock::now();
    Font full, half;
    CArtShared::CreateArtFont(254.0, full, true, 0, p);
    CArtShared::CreateArtFont(254.0, half, false, 0, p);
    QPainterPath path;
    const std::string_view text = p.TextBytes();
    const double k = 600.0 / 254;
    double x = 0;
    size_t at = 0;
    for (int i = 0; i < p.CharCount(); ++i) {
        int len = 0;
        const uint32_t code = ArtCharCode(text, at, len);
        at += size_t(len);
        const auto g = CachedGlyph(IsFullWidthArtChar(code) ? full : half, code);
        for (const auto &c : g ? g->contours : std::vector<std::vector<CPointD>>{}) {
            auto m = [&](const CPointD &q) { return QPointF((x + q.x) * k, (p.MeasuredHeight() - q.y) * k); };
            path.moveTo(m(c[0]));
            for (size_t j = 1; j + 2 < c.size(); j += 3)
                path.cubicTo(m(c[j]), m(c[j + 1]), m(c[j + 2]));
            path.closeSubpath();
        }
        x += p.Advance(i);
    }
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.fillPath(path, Qt::black);
    painter.end();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Draws the envelope text on a printing page at 600 dpi and fills the bare
// path once per iteration; reports both times and their ratio.
void Run(benchmark::State &state, const ARTTEXTPARAM &p, CHenkei &h)
{
    auto dc = Page600(h.m_frameSize.x, h.m_frameSize.y);
    dc->SetPrinting(true);
    QImage bare(int(p.MeasuredWidth() * 600 / 254) + 2, int(p.MeasuredHeight() * 1.5 * 600 / 254) + 2,
                QImage::Format_RGB32);
    double art = 0, base = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        h.Draw(0, *dc, 0, {}, 0, 0, 0);
        art += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        base += BareFill(p, bare);
        ++n;
    }
    state.counters["art_ms"] = art / double(n);
    state.counters["bare_ms"] = base / double(n);
    state.counters["ratio"] = base > 0 ? art / base : 0;
}

void BM_Extruded3DAtContourLimit(benchmark::State &state)
{
    std::string text;
    for (int i = 0; i < 32; ++i)
        text += "驚";
    ARTTEXTPARAM p = MeasuredArtParam(text.c_str(), 1, 9, 200);
    p.set<uint32_t>(art::On3D, 1);
    p.set<double>(art::AngleX, 15);
    p.set<double>(art::AngleY, 25);
    CHenkei h;
    h.SetParams(p, 254.0);
    Run(state, p, h);
    state.counters["contours"] = h.m_outline.contours;
    state.counters["points"] = h.m_outline.total;
}
BENCHMARK(BM_Extruded3DAtContourLimit)->Unit(benchmark::kMillisecond);

void BM_EnvelopeText600dpi(benchmark::State &state)
{
    ARTTEXTPARAM p = MeasuredArtParam("変形文字のベンチマーク", 1, 22, 400);
    p.set<uint16_t>(art::OutlineOn, 1);
    CHenkei h;
    h.SetParams(p, 254.0);
    Run(state, p, h);
}
BENCHMARK(BM_EnvelopeText600dpi)->Unit(benchmark::kMillisecond);

} // namespace
