#pragma once
// The measuring device of the text engine over the platform font service:
// the installed-font list and fonts made from logical descriptions, with
// integer metrics in the units the font was made in.

#include "textengine/TextMetrics.h"

#include <map>
#include <string>

class FontTextMetrics : public TextMetricsProvider
{
public:
    FontTextMetrics();
    ~FontTextMetrics() override;

    std::optional<TextFaceInfo> FindFace(const std::string &faceName) const override;
    std::unique_ptr<TextMeasureFont> CreateFont(const TextFontSpec &spec) override;
    double GlyphAdvance(TextMeasureFont *font, uint16_t code, bool vertical) override;
    TextFontMetrics GetTextMetrics(TextMeasureFont *font) override;

private:
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};
