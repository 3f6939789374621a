// Outlines of 10,000 kanji as cubic contours: cold (the glyph cache emptied
// before every pass, so each outline is read from the face) and warm.
#include "platform/Codepage.h"
#include "platform/Font.h"
#include "textengine/TTBezier.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr size_t kKanji = 10000;

Font benchFont()
{
    LOGFONT lf;
    lf.lfHeight = -1000; // a 10 cm character in 0.1 mm units, as big as labels get
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.setFaceName(*codepage::fromUtf8("ＭＳ 明朝"));
    return Font::create(lf);
}

// The first 10,000 ideographs the face has (repeated when it has fewer).
const std::vector<char32_t> &kanji(const Font &font)
{
    static std::vector<char32_t> list = [&] {
        std::vector<char32_t> v;
        GLYPHMETRICS gm;
        NativeOutline o;
        for (char32_t c = 0x4E00; c <= 0x9FFF && v.size() < kKanji; ++c)
            if (font.GetGlyphOutlineW(c, gm, o) && !o.empty())
                v.push_back(c);
        for (size_t i = 0; v.size() < kKanji && i < v.size(); ++i)
            v.push_back(v[i]);
        return v;
    }();
    return list;
}

void run(benchmark::State &state, bool cold)
{
    Font font = benchFont();
    const std::vector<char32_t> &chars = kanji(font);
    CTTBezier bezier;
    size_t contours = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            fonts::clearGlyphCache();
            state.ResumeTiming();
        }
        for (char32_t c : chars)
            contours += bezier.LoadGlyphW(font, c);
        benchmark::DoNotOptimize(contours);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(chars.size()));
}

void BM_KanjiOutlinesCold(benchmark::State &state)
{
    run(state, true);
}
void BM_KanjiOutlinesCached(benchmark::State &state)
{
    run(state, false);
}

} // namespace

BENCHMARK(BM_KanjiOutlinesCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KanjiOutlinesCached)->Unit(benchmark::kMillisecond);
