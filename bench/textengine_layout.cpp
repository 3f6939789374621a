// Laying out text parts: 1,000 stored text blocks of 200 characters each
// (Japanese with some Latin, punctuation and paragraph breaks) are unpacked,
// measured, broken into their frames and packed again, in horizontal and in
// vertical writing, through the real fonts and through the exact fake.

#include "../tests/textengine/TextFixtures.h"
#include "textengine/FontTextMetrics.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Builds a fixed set of texts and times how long a set of text engines takes to unpack, measure,
// reflow and pack them. The texts are made once per program and shared by both benchmarks and both
// writing directions, so the times compare the same input. LayOut prepares one engine per text
// outside the timed loop and leaves it packed, the state in which a pass starts and ends. The two
// benchmarks differ only in the metrics provider they hand over.
std::vector<std::string> MakeTexts()
{
    const std::vector<std::string> pieces = {Sjis("東京都"),
                                             Sjis("千代田区"),
                                             Sjis("丸の内"),
                                             Sjis("一丁目"),
                                             Sjis("「ご案内」"),
                                             Sjis("です。"),
                                             Sjis("ありがとうございます、"),
                                             Sjis("ラベル"),
                                             Sjis("ｶﾀｶﾅ"),
                                             "ABC ",
                                             "2026 ",
                                             Sjis("（株）"),
                                             Sjis("ー"),
                                             Sjis("っ"),
                                             "\n"};
    // The fixed seed and the plain remainder give the same texts on every run and with every
    // standard library; the result of a standard distribution could differ between libraries.
    std::mt19937 rng(12345);
    std::vector<std::string> texts;
    for (int t = 0; t < 1000; ++t) {
        std::string text;
        int chars = 0;
        while (chars < 200) {
            const std::string &p = pieces[rng() % pieces.size()];
            // i steps by the bytes of a character, chars by one, so the last piece may be cut at
            // 200 characters but not inside a multi-byte one.
            for (size_t i = 0; i < p.size() && chars < 200; ++chars)
                text.append(p, i, codepage::charLength(p, i)), i += codepage::charLength(p, i);
        }
        texts.push_back(text);
    }
    return texts;
}

void LayOut(benchmark::State &state, TextMetricsProvider &dc)
{
    const bool vertical = state.range(0) == 0;
    static const std::vector<std::string> texts = MakeTexts();
    std::vector<CTextEngine> parts(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        CTextEngine &e = parts[i];
        e.m_pMetrics = &dc;
        e.m_layout.SetDirection(vertical ? 0 : 1);
        // The frame turns with the writing direction: a line has 500 units to run in and the lines
        // stack over 300 either way.
        e.SetTextFrame(vertical ? CRectD(0, 0, 300, 500) : CRectD(0, 0, 500, 300));
        SetText(e, &dc, texts[i], DefaultTextStyle());
        e.PackEditBuffer();
    }
    for (auto _ : state) {
        for (CTextEngine &e : parts) {
            e.UnpackEditBuffer();
            e.MeasureChars(&dc);
            e.Reflow();
            e.PackEditBuffer();
        }
    }
    // Counts text blocks, not characters: ten iterations over 1,000 parts are 10,000 items.
    state.SetItemsProcessed(state.iterations() * int64_t(parts.size()));
}

void BM_LayOutRealFonts(benchmark::State &state)
{
    FontTextMetrics dc;
    LayOut(state, dc);
}

void BM_LayOutFakeMetrics(benchmark::State &state)
{
    FakeTextMetrics dc;
    LayOut(state, dc);
}

} // namespace

// Argument: 1 horizontal, 0 vertical writing.
BENCHMARK(BM_LayOutRealFonts)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutFakeMetrics)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
