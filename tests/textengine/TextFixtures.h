#pragma once
// A measuring device with exact, predictable metrics, and helpers that fill
// an engine's buffer with text, for the text engine's tests and benchmark.

#include "platform/Codepage.h"
#include "textengine/TextEngine.h"
#include "../support/Sjis.h"

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Full-width characters advance twice the average width, all others once;
// the average width is half the em unless a width is asked for. Faces not in
// the list make no font, and the null font measures nothing (0), so the
// engine's em fallbacks show.
class FakeTextMetrics : public TextMetricsProvider
{
public:
    struct Font : TextMeasureFont {
        TextFontSpec spec;
    };

    std::map<std::string, TextFaceInfo> faces;
    int fontsMade = 0;
    TextFontSpec lastSpec;

    FakeTextMetrics()
    {
        addFace(codepage::fromUtf8("ＭＳ 明朝").value(), 128, 0x11);
        addFace(codepage::fromUtf8("ＭＳ ゴシック").value(), 128, 0x31);
        addFace("Arial", 0, 0x22);
    }
    void addFace(const std::string &name, uint8_t charSet, uint8_t pitch)
    {
        faces[name] = TextFaceInfo{name, charSet, pitch};
    }

    std::optional<TextFaceInfo> FindFace(const std::string &name) const override
    {
        auto it = faces.find(name);
        if (it == faces.end())
            return std::nullopt;
        return it->second;
    }
    std::unique_ptr<TextMeasureFont> CreateFont(const TextFontSpec &spec) override
    {
        ++fontsMade;
        lastSpec = spec;
        auto f = std::make_unique<Font>();
        f->spec = spec;
        return f;
    }
    static int average(const TextFontSpec &s) { return s.width ? s.width : std::abs(s.height) / 2; }
    double GlyphAdvance(TextMeasureFont *font, uint16_t code, bool) override
    {
        if (!font)
            return 0;
        const TextFontSpec &s = static_cast<Font *>(font)->spec;
        return code > 0xFF ? 2 * average(s) : average(s);
    }
    TextFontMetrics GetTextMetrics(TextMeasureFont *font) override
    {
        if (!font)
            return {};
        const TextFontSpec &s = static_cast<Font *>(font)->spec;
        TextFontMetrics m;
        m.height = std::abs(s.height);
        m.ascent = m.height * 7 / 8;
        m.descent = m.height - m.ascent;
        m.aveCharWidth = average(s);
        return m;
    }
};

// A style in layout units (size = em in layout units).
inline TEXTSTYLE UnitStyle(int size)
{
    TEXTSTYLE s = DefaultTextStyle();
    s.set<int32_t>(ts::FontSizeUnit, 2);
    s.SetSize(uint16_t(size));
    return s;
}

// A run of text (code page 932) in one style.
struct TextRun {
    std::string text;
    TEXTSTYLE style;
};

// Puts the runs into the unpacked buffer, each in its own style, one line
// record per paragraph, measures the text and breaks it into the frame.
inline int SetRuns(CTextEngine &e, TextMetricsProvider *dc, const std::vector<TextRun> &runs)
{
    e.UnpackEditBuffer();
    TEXTBUFF &b = *e.Buff();
    std::string text;
    b.nStyles = 0;
    for (const TextRun &r : runs) {
        int index = -1;
        for (int k = 0; k < b.nStyles; ++k)
            if (b.styles[size_t(k)] == r.style)
                index = k;
        if (index < 0) {
            index = b.nStyles++;
            b.styles[size_t(index)] = r.style;
        }
        for (size_t i = 0; i < r.text.size(); ++i)
            b.styleIndex[text.size() + i] = uint8_t(index);
        text += r.text;
    }
    b.nBytes = uint16_t(text.size());
    std::memcpy(b.text.data(), text.data(), text.size());
    b.nLines = 0;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            const size_t end = i == text.size() ? i : i + 1;
            TEXTLINE l;
            l.first = uint16_t(start);
            l.count = uint16_t(end - start);
            b.lines[b.nLines++] = l;
            start = end;
            if (i == text.size())
                break;
        }
    }
    e.m_insertStyle = runs.empty() ? DefaultTextStyle() : runs.front().style;
    e.MeasureChars(dc);
    return e.BreakLines(0);
}

// The same for one style.
inline int SetText(CTextEngine &e, TextMetricsProvider *dc, const std::string &text, const TEXTSTYLE &style)
{
    return SetRuns(e, dc, {{text, style}});
}

// Outline rings of the given widths (per mille of the size) and colours,
// innermost first.
inline void SetTextRings(TEXTSTYLE &s, const std::vector<std::pair<int, COLORREF>> &rings)
{
    s.set<uint16_t>(ts::Outline, 2);
    s.set<uint16_t>(ts::OtlLineNum, uint16_t(rings.size()));
    for (size_t k = 0; k < rings.size(); ++k) {
        s.set<uint16_t>(ts::ringWidth(int(k)), uint16_t(rings[k].first));
        s.set<uint32_t>(ts::ringColor(int(k)), rings[k].second);
    }
}

// A linear gradient of two colours at an angle (degrees; 0 runs left to
// right), switched on.
inline TEXTGRAD TwoColourTextGrad(COLORREF from, COLORREF to, double angle = 0)
{
    TEXTGRAD g;
    g.set<uint16_t>(0, 1);
    g.set<double>(8, angle);
    g.set<int32_t>(44, 2);
    g.set<int32_t>(48, 0);
    g.set<int32_t>(52, 100);
    g.set<uint32_t>(80, from);
    g.set<uint32_t>(84, to);
    return g;
}

