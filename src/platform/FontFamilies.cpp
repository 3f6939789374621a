// The installed outline families, as the font choosers list them.
#include "platform/Codepage.h"
#include "platform/Font.h"
#include "platform/FontAliases.h"
#include "platform/FontEngine.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace fonts {
namespace {

using detail::Engine;
using detail::FontFace;

std::string getString(FcPattern *p, const char *object, int k)
{
    FcChar8 *s = nullptr;
    if (FcPatternGetString(p, object, k, &s) == FcResultMatch && s)
        return reinterpret_cast<const char *>(s);
    return {};
}

// The name a family goes by in a Japanese session: its Japanese name when it
// has one, else its own (for families with a typographic and a legacy name,
// the legacy one, which fontconfig lists last).
std::string displayName(FcPattern *p)
{
    std::string chosen;
    for (int k = 0;; ++k) {
        std::string name = getString(p, FC_FAMILY, k);
        if (name.empty())
            break;
        std::string lang = getString(p, FC_FAMILYLANG, k);
        if (lang == "ja")
            return name;
        chosen = name;
    }
    return chosen;
}

// The record of a face under a name, as the enumeration hands it out.
std::optional<ENUMLOGFONT> record(FontFace *face, const std::string &utf8Name, const std::string &utf8FullName,
                                  const std::string &utf8Style)
{
    std::optional<std::string> name = codepage::fromUtf8(utf8Name);
    if (!name || name->empty() || name->size() > size_t(LF_FACESIZE - 1) || (*name)[0] == '@')
        return std::nullopt;
    const detail::FaceInfo &fi = face->info();
    ENUMLOGFONT e;
    LOGFONT &lf = e.elfLogFont;
    // A nominal size; callers take only the character set, pitch and family
    // and face name and choose their own size.
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = fi.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = fi.pitchAndFamily;
    lf.setFaceName(*name);
    copyTextField(e.elfFullName, sizeof e.elfFullName, codepage::fromUtf8(utf8FullName).value_or(*name));
    copyTextField(e.elfStyle, sizeof e.elfStyle, codepage::fromUtf8(utf8Style).value_or(std::string()));
    return e;
}

std::vector<ENUMLOGFONT> enumerate()
{
    std::vector<ENUMLOGFONT> list;
    FcInit();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_STYLE, FC_FULLNAME, FC_FILE, FC_INDEX,
                                            FC_FONTFORMAT, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return list;

    // One face per family: the regular upright one when there is one.
    struct Pick {
        FcPattern *pattern;
        int score;
    };
    std::vector<std::string> order;
    std::map<std::string, Pick> picks;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern *p = set->fonts[i];
        std::string format = getString(p, FC_FONTFORMAT, 0);
        if (format != "TrueType" && format != "CFF")
            continue;
        std::string name = displayName(p);
        if (name.empty())
            continue;
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &slant);
        int score = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
        auto it = picks.find(name);
        if (it == picks.end()) {
            picks.emplace(name, Pick{p, score});
            order.push_back(name);
        } else if (score < it->second.score) {
            it->second = Pick{p, score};
        }
    }
    Engine &engine = Engine::instance();
    std::set<std::string> names;
    for (const std::string &name : order) {
        FcPattern *p = picks[name].pattern;
        int index = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        FontFace *face = engine.open(getString(p, FC_FILE, 0), index);
        if (!face)
            continue;
        std::string full = getString(p, FC_FULLNAME, 0);
        if (auto e = record(face, name, full.empty() ? name : full, getString(p, FC_STYLE, 0))) {
            if (names.insert(e->elfLogFont.faceName()).second)
                list.push_back(*e);
        }
    }
    FcFontSetDestroy(set);

    // The Windows names of the alias table, where what they stand for is here.
    for (const FaceAlias &alias : faceAliases()) {
        if (!alias.listed)
            continue;
        bool exact = false;
        FontFace *face = engine.resolve(alias.windowsName, true, &exact);
        if (!face || !exact)
            continue;
        if (auto e = record(face, alias.windowsName, alias.windowsName, "Regular")) {
            if (names.insert(e->elfLogFont.faceName()).second)
                list.push_back(*e);
        }
    }
    return list;
}

std::mutex listMutex;
std::optional<std::vector<ENUMLOGFONT>> cached;

} // namespace

std::vector<ENUMLOGFONT> installedFamilies()
{
    std::lock_guard lock(listMutex);
    if (!cached)
        cached = enumerate();
    return *cached;
}

void refreshInstalledFamilies()
{
    std::lock_guard lock(listMutex);
    cached = enumerate();
}

} // namespace fonts
