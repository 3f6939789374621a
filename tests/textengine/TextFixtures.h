#pragma once
// A measuring device with exact, predictable metrics, and helpers that fill
// an engine's buffer with text, for the text engine's tests and benchmark.

#include "platform/Codepage.h"
#include "textengine/TextEngine.h"

#include <cstdlib>
#include <map>
#include <string>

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

inline std::string Sjis(const char *utf8)
{
    return codepage::fromUtf8(utf8).value();
}

// Puts the text (code page 932) into the unpacked buffer with one style, one
// line record per paragraph, measures it and breaks it into the frame.
inline int SetText(CTextEngine &e, TextMetricsProvider *dc, const std::string &text, const TEXTSTYLE &style)
{
    e.UnpackEditBuffer();
    TEXTBUFF &b = *e.Buff();
    b.nBytes = uint16_t(text.size());
    std::memcpy(b.text.data(), text.data(), text.size());
    std::fill(b.styleIndex.begin(), b.styleIndex.end(), 0);
    b.nStyles = 1;
    b.styles[0] = style;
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
    e.m_insertStyle = style;
    e.MeasureChars(dc);
    return e.BreakLines(0);
}
