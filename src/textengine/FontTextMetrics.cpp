#include "textengine/FontTextMetrics.h"

#include "foundation/FontList.h"
#include "platform/Font.h"

#include <cstdlib>
#include <list>
#include <memory>
#include <unordered_map>

namespace {

// Advances already measured with one font, by character code and direction.
using AdvanceMap = std::unordered_map<uint32_t, double>;

struct MeasureFont : TextMeasureFont {
    Font font;
    std::shared_ptr<AdvanceMap> advances;
};

struct CachedFont {
    Font font;
    std::shared_ptr<AdvanceMap> advances = std::make_shared<AdvanceMap>();
};

std::string specKey(const TextFontSpec &s)
{
    std::string key = s.faceName;
    key.push_back('\0');
    for (int v : {s.height, s.width, s.escapement, s.orientation, s.weight, int(s.italic), int(s.charSet),
                  int(s.pitchAndFamily)}) {
        key.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    return key;
}

} // namespace

// The layout makes a font for every character it measures; the fonts of
// recent descriptions are kept so that doing so costs a lookup.
struct FontTextMetrics::Cache {
    static constexpr size_t kMaxFonts = 64;
    std::map<std::string, TextFaceInfo> faces;
    // Names the list does not hold, with the face they stand for (if any).
    std::map<std::string, std::optional<TextFaceInfo>> otherNames;
    bool facesLoaded = false;
    std::list<std::pair<std::string, CachedFont>> lru;
    std::unordered_map<std::string, std::list<std::pair<std::string, CachedFont>>::iterator> index;

    CachedFont get(const TextFontSpec &spec)
    {
        std::string key = specKey(spec);
        auto it = index.find(key);
        if (it != index.end()) {
            lru.splice(lru.begin(), lru, it->second);
            return it->second->second;
        }
        LOGFONT lf;
        lf.lfHeight = spec.height;
        lf.lfWidth = spec.width;
        lf.lfEscapement = spec.escapement;
        lf.lfOrientation = spec.orientation;
        lf.lfWeight = spec.weight;
        lf.lfItalic = spec.italic ? 1 : 0;
        lf.lfCharSet = spec.charSet;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = PROOF_QUALITY;
        lf.lfPitchAndFamily = spec.pitchAndFamily;
        lf.setFaceName(spec.faceName);
        CachedFont font{Font::create(lf)};
        lru.emplace_front(key, font);
        index[key] = lru.begin();
        if (lru.size() > kMaxFonts) {
            index.erase(lru.back().first);
            lru.pop_back();
        }
        return font;
    }
};

FontTextMetrics::FontTextMetrics() : m_cache(std::make_unique<Cache>()) {}

FontTextMetrics::~FontTextMetrics() = default;

std::optional<TextFaceInfo> FontTextMetrics::FindFace(const std::string &faceName) const
{
    if (!m_cache->facesLoaded) {
        // The application's list of TrueType families, looked up by name;
        // the first record of a name wins, as in the list itself.
        CFontList list;
        list.EnumTrueTypeFonts();
        for (int i = 0; i < list.GetCount(); ++i) {
            const LOGFONT &lf = list.GetAt(i)->elfLogFont;
            m_cache->faces.emplace(lf.faceName(), TextFaceInfo{lf.faceName(), lf.lfCharSet, lf.lfPitchAndFamily});
        }
        m_cache->facesLoaded = true;
    }
    if (auto known = m_cache->otherNames.find(faceName); known != m_cache->otherNames.end())
        return known->second;
    auto it = m_cache->faces.find(faceName);
    if (it == m_cache->faces.end()) {
        // The list names a family once, by its Japanese name where it has
        // one ("IPA Pゴシック"); a document may name it otherwise
        // ("IPAPGothic"), and the drawing finds it by that name. The text is
        // measured in the face it is drawn in, not as half-width cells.
        std::optional<TextFaceInfo> other;
        if (fonts::isFaceInstalled(faceName)) {
            LOGFONT lf;
            lf.lfHeight = -100;
            lf.setFaceName(faceName);
            const Font probe = Font::create(lf);
            if (!probe.isNull()) {
                const TEXTMETRIC tm = probe.GetTextMetrics();
                other = TextFaceInfo{faceName, tm.tmCharSet, tm.tmPitchAndFamily};
            }
        }
        m_cache->otherNames.emplace(faceName, other);
        return other;
    }
    return it->second;
}

std::unique_ptr<TextMeasureFont> FontTextMetrics::CreateFont(const TextFontSpec &spec)
{
    CachedFont font = m_cache->get(spec);
    if (font.font.isNull())
        return nullptr;
    auto f = std::make_unique<MeasureFont>();
    f->font = std::move(font.font);
    f->advances = std::move(font.advances);
    return f;
}

double FontTextMetrics::GlyphAdvance(TextMeasureFont *font, uint16_t code, bool vertical)
{
    // Without a font of its own the character is left to the engine's
    // fallback widths.
    if (!font)
        return 0;
    MeasureFont &f = *static_cast<MeasureFont *>(font);
    const uint32_t key = uint32_t(code) << 1 | (vertical ? 1 : 0);
    if (f.advances) {
        auto it = f.advances->find(key);
        if (it != f.advances->end())
            return it->second;
    }
    // Along the line as the outline gives it: rounded to whole layout units
    // (0.1 mm) letter by letter, proportional Latin letters would stand a
    // tenth of a millimetre off here and there, which print shows.
    const double advance = f.font.GlyphAdvance(code);
    if (f.advances)
        f.advances->emplace(key, advance);
    return advance;
}

TextFontMetrics FontTextMetrics::GetTextMetrics(TextMeasureFont *font)
{
    if (!font)
        return {};
    TEXTMETRIC tm = static_cast<MeasureFont *>(font)->font.GetTextMetrics();
    TextFontMetrics m;
    m.height = tm.tmHeight;
    m.ascent = tm.tmAscent;
    m.descent = tm.tmDescent;
    m.aveCharWidth = tm.tmAveCharWidth;
    return m;
}
