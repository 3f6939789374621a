/*
 * Turns a face name or a font file into an open FreeType face and hands out its metrics, glyph
 * indices and unscaled outlines. A name goes through the alias table and fontconfig to a file path
 * and index, which the engine opens once and keeps until it is destroyed, so the plain face
 * pointers it returns stay valid that long. Each face caches the outlines it loads and reports
 * every addition to the engine, which keeps one count over all faces and empties all the caches
 * together. One recursive mutex guards this shared state; the glyph functions of a face take no
 * lock and rely on their caller holding it.
 */
#include "platform/FontEngine.h"

#include "platform/FontAliases.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace fonts::detail {
namespace {

// Past this many cached glyphs in all faces, every cache starts again: a few
// thousand characters in use are the common case; a whole dictionary of them
// would otherwise stay in memory.
constexpr size_t kGlyphCacheLimit = 40000;

FT_Face ft(void *p)
{
    return static_cast<FT_Face>(p);
}

// Compares by Unicode characters rather than bytes, so case is also ignored outside ASCII. This is
// looser than findAlias, which wants an identical string.
bool sameName(const std::string &a, const std::string &b)
{
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// The width of a glyph's ink on the level y (font units): from the leftmost
// to the rightmost crossing of its outline, flattened into lines.
double inkWidthAt(const std::vector<std::vector<FT_Vector>> &contours, double y)
{
    // The result spans the outermost crossings, so gaps between strokes on that level count as
    // ink. With no crossing it is 0.
    double lo = 0, hi = 0;
    bool any = false;
    for (const auto &c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            const FT_Vector &a = c[i], &b = c[(i + 1) % c.size()];
            // An edge counts only when its ends lie on different sides of y, a point exactly on y
            // counting as below. Horizontal edges are thereby skipped, which keeps the division
            // below from being by zero, and a vertex on the level is not missed between its two
            // edges.
            if ((a.y <= y) == (b.y <= y))
                continue;
            // Linear interpolation along the edge: from (0,0) to (10,100), level 50 is crossed at
            // x = 5.
            const double x = a.x + (y - a.y) * double(b.x - a.x) / double(b.y - a.y);
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
    return any ? hi - lo : 0;
}

// Whether the face's capital I stands on serifs: its foot is much wider than
// its stem. Faces whose tables leave their design unclassified (the URW
// faces' PANOSE is empty) show it in their letters.
bool capitalHasSerifs(FT_Face face)
{
    const FT_UInt glyph = FT_Get_Char_Index(face, 'I');
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    // Curves flattened into a few lines each: enough to find the foot.
    struct Flat {
        std::vector<std::vector<FT_Vector>> contours;
        FT_Vector at{};
        void to(const FT_Vector &p)
        {
            contours.back().push_back(p);
            at = p;
        }
    } flat;
    // FreeType walks the outline through these callbacks, with the Flat object as the user
    // pointer. A move_to comes before the drawing calls of each contour, so contours.back() exists
    // whenever a point is added.
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector *p, void *user) {
        auto *f = static_cast<Flat *>(user);
        f->contours.emplace_back();
        f->to(*p);
        return 0;
    };
    funcs.line_to = [](const FT_Vector *p, void *user) {
        static_cast<Flat *>(user)->to(*p);
        return 0;
    };
    // Eight steps of the quadratic Bézier formula. The start point is copied first because each
    // call of to() moves f->at; the last step has t = 1 and lands exactly on p.
    funcs.conic_to = [](const FT_Vector *c, const FT_Vector *p, void *user) {
        auto *f = static_cast<Flat *>(user);
        const FT_Vector s = f->at;
        for (int k = 1; k <= 8; ++k) {
            const double t = k / 8.0, u = 1 - t;
            f->to(FT_Vector{FT_Pos(u * u * s.x + 2 * u * t * c->x + t * t * p->x),
                            FT_Pos(u * u * s.y + 2 * u * t * c->y + t * t * p->y)});
        }
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *p, void *user) {
        auto *f = static_cast<Flat *>(user);
        const FT_Vector s = f->at;
        for (int k = 1; k <= 8; ++k) {
            const double t = k / 8.0, u = 1 - t;
            f->to(FT_Vector{FT_Pos(u * u * u * s.x + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * p->x),
                            FT_Pos(u * u * u * s.y + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * p->y)});
        }
        return 0;
    };
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &flat) != 0)
        return false;
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const double height = double(box.yMax - box.yMin);
    if (height <= 0)
        return false;
    const double stem = inkWidthAt(flat.contours, box.yMin + height * 0.5);
    const double foot = inkWidthAt(flat.contours, box.yMin + height * 0.03);
    return stem > 0 && foot > stem * 1.6;
}

// The tests run from the strongest evidence to the weakest: fixed pitch decides before anything
// else, then PANOSE, then words in the family name, and last the shape of the letter I, which
// needs a glyph load. Only when all of them fail is the result FF_DONTCARE.
uint8_t familyFromPanose(FT_Face face, const TT_OS2 *os2, const std::string &family, bool fixedPitch)
{
    if (fixedPitch)
        return FF_MODERN;
    // Serif styles 0 and 1 carry no classification, so they match neither branch and fall through
    // to the name test.
    if (os2 && os2->panose[0] == 2) {
        uint8_t serif = os2->panose[1];
        if (serif >= 2 && serif <= 10)
            return FF_ROMAN;
        if (serif >= 11)
            return FF_SWISS;
    } else if (os2 && os2->panose[0] == 3) {
        return FF_SCRIPT;
    } else if (os2 && os2->panose[0] == 4) {
        return FF_DECORATIVE;
    }
    QString name = QString::fromUtf8(family);
    if (name.contains(QLatin1String("Mincho"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("Serif"), Qt::CaseInsensitive) || name.contains(QString::fromUtf8("明朝")))
        return FF_ROMAN;
    if (name.contains(QLatin1String("Gothic"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("Sans"), Qt::CaseInsensitive) || name.contains(QString::fromUtf8("ゴシック")))
        return FF_SWISS;
    if (capitalHasSerifs(face))
        return FF_ROMAN;
    return FF_DONTCARE;
}

} // namespace

// ---------------------------------------------------------------------------
// FontFace

namespace {

// A face of a font file as FreeType opens it, when it is a scalable face;
// null otherwise.
FT_Face openScalable(void *ftLibrary, const std::string &file, int index)
{
    // On success the caller owns the face and must release it with FT_Done_Face; a rejected face
    // is released here. A zero units_per_EM is refused because the metrics are fractions of it.
    FT_Face face = nullptr;
    if (FT_New_Face(static_cast<FT_Library>(ftLibrary), file.c_str(), index, &face) != 0 || !face)
        return nullptr;
    if (!FT_IS_SCALABLE(face) || !face->units_per_EM) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// The fixed facts of an open face, from its tables.
void readFaceInfo(FT_Face face, const std::string &file, int index, FaceInfo &i)
{
    // Expects a freshly constructed FaceInfo: fields whose table is absent keep their defaults,
    // and several tests below rely on those being zero or false.
    i.file = file;
    i.index = index;
    i.family = face->family_name ? face->family_name : "";
    i.style = face->style_name ? face->style_name : "";
    i.glyphCount = face->num_glyphs > 0 ? uint32_t(face->num_glyphs) : 0;
    if (auto *head = static_cast<TT_Header *>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD)))
        i.headChecksum = uint32_t(head->CheckSum_Adjust);
    i.unitsPerEm = face->units_per_EM;

    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto *hhea = static_cast<TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    if (hhea) {
        i.hheaAscender = hhea->Ascender;
        i.hheaDescender = hhea->Descender;
        i.hheaLineGap = hhea->Line_Gap;
        i.maxAdvance = hhea->advance_Width_Max;
    } else {
        i.hheaAscender = face->ascender;
        i.hheaDescender = face->descender;
        // The descender is negative, so the inner difference is the full ascent plus descent. A
        // height of 1200 with 880 and -120 leaves a gap of 200; a height smaller than the sum
        // gives 0.
        i.hheaLineGap = std::max<double>(0, face->height - (face->ascender - face->descender));
        i.maxAdvance = face->max_advance_width;
    }
    // FreeType marks a missing OS/2 table with version 0xFFFF. The Windows descent is positive
    // downwards while the hhea one is negative, hence the changed sign in the fallback.
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        i.winAscent = os2->usWinAscent;
        i.winDescent = os2->usWinDescent;
    } else {
        i.winAscent = i.hheaAscender;
        i.winDescent = -i.hheaDescender;
    }
    // Still no usable height: split the em, 880 above and 120 below the baseline for an em of
    // 1000, so that line heights are never zero or negative.
    if (i.winAscent + i.winDescent <= 0) {
        i.winAscent = i.unitsPerEm * 0.88;
        i.winDescent = i.unitsPerEm * 0.12;
    }
    if (os2 && os2->version != 0xFFFF) {
        i.xAvgCharWidth = os2->xAvgCharWidth;
        i.weightClass = os2->usWeightClass ? os2->usWeightClass : 400;
        i.strikeoutPosition = os2->yStrikeoutPosition;
        i.strikeoutSize = os2->yStrikeoutSize;
        i.italic = (os2->fsSelection & 1) != 0;
        // The JIS/Japan code page bit is what makes a face a Shift-JIS face.
        i.japanese = os2->version >= 1 && (os2->ulCodePageRange1 & (1u << 17)) != 0;
    }
    // Without the code page bit, the face must have both a hiragana letter (U+3042) and a kanji
    // (U+4E00); kana alone is not enough.
    if (!i.japanese)
        i.japanese = FT_Get_Char_Index(face, 0x3042) != 0 && FT_Get_Char_Index(face, 0x4E00) != 0;
    if (i.xAvgCharWidth <= 0) {
        // Faces without the value: the mean of the advances of the letters.
        double sum = 0;
        int n = 0;
        for (char32_t c = 'a'; c <= 'z'; ++c) {
            FT_UInt g = FT_Get_Char_Index(face, c);
            if (g && FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE) == 0) {
                sum += face->glyph->metrics.horiAdvance;
                ++n;
            }
        }
        // Letters that are missing or fail to load are left out of both sum and count; with none
        // at all, half an em is taken.
        i.xAvgCharWidth = n ? sum / n : i.unitsPerEm / 2.0;
    }
    // Thickness decides for both values: without a usable one, the position from the table is
    // replaced too. An em of 1000 gives a 50-unit line at 260; the underline below follows the
    // same rule with 50 units at -100.
    if (i.strikeoutSize <= 0) {
        i.strikeoutSize = i.unitsPerEm / 20.0;
        i.strikeoutPosition = i.unitsPerEm * 0.26;
    }
    if (post) {
        i.underlinePosition = post->underlinePosition;
        i.underlineThickness = post->underlineThickness;
    }
    if (i.underlineThickness <= 0) {
        i.underlineThickness = i.unitsPerEm / 20.0;
        i.underlinePosition = -i.unitsPerEm / 10.0;
    }
    // The style flags only add to what OS/2 said: they never clear italic, and a weight of 900
    // stays 900 while 400 becomes 700.
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        i.italic = true;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        i.weightClass = std::max(i.weightClass, 700);
    i.fixedPitch = FT_IS_FIXED_WIDTH(face) ||
                   (os2 && os2->version != 0xFFFF && os2->panose[0] == 2 && os2->panose[3] == 9) ||
                   (post && post->isFixedPitch);
    i.hasVerticalMetrics = FT_HAS_VERTICAL(face);
    // Must come after fixedPitch and family are set, since both feed the classification. Pitch and
    // family occupy separate bits of the one byte.
    i.pitchAndFamily =
        uint8_t((i.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | familyFromPanose(face, os2, i.family, i.fixedPitch));
}

} // namespace

// The caller must test *ok before using the object: when it is false, no FreeType face is held and
// the glyph functions have nothing to work on. A failure on the HarfBuzz side does not clear it;
// such a face merely has no vertical alternates.
FontFace::FontFace(void *ftLibrary, const std::string &file, int index, bool *ok)
{
    *ok = false;
    FT_Face face = openScalable(ftLibrary, file, index);
    if (!face)
        return;
    m_ftFace = face;
    readFaceInfo(face, file, index, m_info);

    hb_blob_t *blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (blob) {
        hb_face_t *hbFace = hb_face_create(blob, unsigned(index));
        // HarfBuzz objects are reference counted: the face keeps the blob and the font keeps the
        // face, so the local references are dropped at once and destroying the font later frees
        // the whole chain.
        hb_blob_destroy(blob);
        hb_font_t *font = hb_font_create(hbFace);
        hb_face_destroy(hbFace);
        m_hbFont = font;
    }
    *ok = true;
}

FontFace::~FontFace()
{
    if (m_hbFont)
        hb_font_destroy(static_cast<hb_font_t *>(m_hbFont));
    if (m_ftFace)
        FT_Done_Face(ft(m_ftFace));
}

uint32_t FontFace::glyphIndex(char32_t ch)
{
    return FT_Get_Char_Index(ft(m_ftFace), ch);
}

uint32_t FontFace::verticalGlyphIndex(char32_t ch)
{
    // Results stay for the life of the face, including 0 for a missing character; clearCache does
    // not touch this map.
    auto it = m_vertical.find(ch);
    if (it != m_vertical.end())
        return it->second;
    uint32_t glyph = glyphIndex(ch);
    if (m_hbFont && glyph) {
        hb_buffer_t *buf = hb_buffer_create();
        uint32_t text = ch;
        hb_buffer_add_utf32(buf, &text, 1, 0, 1);
        // The guess supplies the script; direction and language are then set explicitly, since
        // vertical forms are wanted whatever the character suggests.
        hb_buffer_guess_segment_properties(buf);
        hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
        hb_buffer_set_language(buf, hb_language_from_string("ja", -1));
        hb_feature_t features[2];
        hb_feature_from_string("vert", -1, &features[0]);
        hb_feature_from_string("vrt2", -1, &features[1]);
        hb_shape(static_cast<hb_font_t *>(m_hbFont), buf, features, 2);
        unsigned n = 0;
        hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buf, &n);
        // Accept the shaped result only if it is one real glyph. Should the character shape into
        // several glyphs or into glyph 0, the ordinary glyph is kept.
        if (n == 1 && info[0].codepoint)
            glyph = info[0].codepoint;
        hb_buffer_destroy(buf);
    }
    m_vertical.emplace(ch, glyph);
    return glyph;
}

std::shared_ptr<const UnscaledGlyph> FontFace::glyph(uint32_t glyphIndex, bool bold)
{
    // The low bit holds the bold flag, so both forms of a glyph are cached side by side: glyph 5
    // has key 10, its bold form key 11.
    uint64_t key = uint64_t(glyphIndex) << 1 | (bold ? 1 : 0);
    auto it = m_glyphs.find(key);
    if (it != m_glyphs.end())
        return it->second;
    std::shared_ptr<const UnscaledGlyph> g = load(glyphIndex, bold);
    if (g) {
        m_glyphs.emplace(key, g);
        // This call may empty every cache, including the entry just added. The local shared
        // pointer keeps the outline alive for the caller. A failed load is not cached and is tried
        // again next time.
        Engine::instance().noteCachedGlyph();
    }
    return g;
}

// Copies the glyph out of FreeType's slot, which the next load on this face overwrites. Null means
// the glyph could not be loaded; a glyph that is not an outline comes back with its advances and
// no points.
std::shared_ptr<const UnscaledGlyph> FontFace::load(uint32_t glyphIndex, bool bold)
{
    FT_Face face = ft(m_ftFace);
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    auto g = std::make_shared<UnscaledGlyph>();
    g->advance = double(slot->metrics.horiAdvance);
    if (m_info.hasVerticalMetrics)
        g->vertAdvance = double(slot->metrics.vertAdvance);
    else
        g->vertAdvance = m_info.winAscent + m_info.winDescent;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return g;
    FT_Outline &outline = slot->outline;
    if (bold && outline.n_points > 0) {
        // The conversion drops the fraction: an em of 1000 gives 31.25, used as 31, so an advance
        // of 600 becomes 631. The vertical advance is left unchanged.
        FT_Pos strength = FT_Pos(boldStrength(m_info.unitsPerEm));
        FT_Outline_EmboldenXY(&outline, strength, strength);
        // Keep the left side bearing: the glyph grows to the right, and so
        // does its advance.
        FT_Outline_Translate(&outline, strength / 2, 0);
        g->advance += double(strength);
    }
    size_t n = size_t(std::max<short>(outline.n_points, 0));
    g->xs.resize(n);
    g->ys.resize(n);
    g->tags.resize(n);
    // Points are copied as stored. Between two consecutive conic points the on-curve midpoint is
    // only implied, so whoever draws the outline has to supply it.
    for (size_t k = 0; k < n; ++k) {
        g->xs[k] = double(outline.points[k].x);
        g->ys[k] = double(outline.points[k].y);
        switch (FT_CURVE_TAG(outline.tags[k])) {
        case FT_CURVE_TAG_ON:
            g->tags[k] = OnCurve;
            break;
        case FT_CURVE_TAG_CONIC:
            g->tags[k] = Conic;
            break;
        default:
            g->tags[k] = Cubic;
            break;
        }
    }
    // Contour ends must rise strictly and stay below the point count; starting at -1 permits a
    // first contour that ends at point 0. With 8 points, ends 3 and 9 keep only the first contour.
    int previous = -1;
    for (int c = 0; c < outline.n_contours; ++c) {
        int end = outline.contours[c];
        if (end <= previous || end >= int(n))
            break; // a damaged face: keep the contours that are sound
        g->contourEnds.push_back(uint32_t(end));
        previous = end;
    }
    return g;
}

// ---------------------------------------------------------------------------
// Engine

struct Engine::Impl {
    FT_Library library = nullptr;
    // Owns the faces, keyed by file path and index. Entries are not removed before the engine is
    // destroyed, which is what lets byName and callers hold plain pointers.
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces;
    struct Resolved {
        FontFace *face;
        bool exact;
    };
    // Keyed by the requested name and the caller's Japanese hint. The face may be null, so a name
    // that led nowhere is remembered as well.
    std::map<std::pair<std::string, bool>, Resolved> byName;
    size_t cachedGlyphs = 0;
};

Engine &Engine::instance()
{
    static Engine engine;
    return engine;
}

Engine::Engine() : d(std::make_unique<Impl>())
{
    // If FreeType fails to start, library stays null; open and readInfo check for that and report
    // failure.
    FT_Init_FreeType(&d->library);
    FcInit();
}

Engine::~Engine()
{
    // The faces must go first: their destructors call FT_Done_Face, which needs the library still
    // alive.
    d->faces.clear();
    if (d->library)
        FT_Done_FreeType(d->library);
}

FontFace *Engine::open(const std::string &file, int index)
{
    // resolve calls this while already holding the lock, which works because the mutex is
    // recursive.
    std::lock_guard lock(m_mutex);
    auto key = std::make_pair(file, index);
    auto it = d->faces.find(key);
    if (it != d->faces.end())
        return it->second.get();
    if (!d->library)
        return nullptr;
    bool ok = false;
    auto face = std::make_unique<FontFace>(d->library, file, index, &ok);
    // Failures are not remembered here, so a later call with the same file tries again.
    if (!ok)
        return nullptr;
    FontFace *result = face.get();
    d->faces.emplace(key, std::move(face));
    return result;
}

std::optional<FaceInfo> Engine::readInfo(const std::string &file, int index)
{
    std::lock_guard lock(m_mutex);
    // A face that is already open answers from its stored facts; otherwise a temporary one is
    // opened and closed again, without entering the face map.
    auto it = d->faces.find(std::make_pair(file, index));
    if (it != d->faces.end())
        return it->second->info();
    FT_Face face = d->library ? openScalable(d->library, file, index) : nullptr;
    if (!face)
        return std::nullopt;
    FaceInfo info;
    readFaceInfo(face, file, index, info);
    FT_Done_Face(face);
    return info;
}

namespace {

// What fontconfig offers for a family name: the best outline face, and
// whether it really carries that name.
struct Match {
    std::string file;
    int index = 0;
    bool exact = false;
};

// An empty file in the result means fontconfig gave nothing usable. Because FcFontMatch returns
// the nearest face even for an unknown name, exact is what tells a real hit from a substitute.
Match fontconfigMatch(const std::string &family, bool japanese)
{
    Match m;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (japanese)
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8 *>("ja"));
    // Both substitution steps are required before FcFontMatch. The null configuration means the
    // current one, so rules loaded into it by installAliases take part here.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *found = FcFontMatch(nullptr, pattern, &result);
    if (found) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
            m.file = reinterpret_cast<const char *>(file);
            if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch)
                m.index = index;
            FcChar8 *name = nullptr;
            // A font can list its family in several languages, so each listed name is compared,
            // not just the first.
            for (int k = 0; FcPatternGetString(found, FC_FAMILY, k, &name) == FcResultMatch; ++k)
                if (sameName(reinterpret_cast<const char *>(name), family))
                    m.exact = true;
        }
        // The file and family strings belong to this pattern; the path has been copied into m.file
        // by now.
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    return m;
}

} // namespace

FontFace *Engine::resolve(const std::string &utf8Name, bool japaneseHint, bool *exact)
{
    std::lock_guard lock(m_mutex);
    // The key is built before the hint is changed below, so it matches what the caller passes next
    // time.
    auto key = std::make_pair(utf8Name, japaneseHint);
    auto it = d->byName.find(key);
    if (it != d->byName.end()) {
        if (exact)
            *exact = it->second.exact;
        return it->second.face;
    }
    FontFace *face = nullptr;
    bool isExact = false;
    std::vector<std::string> candidates;
    if (const FaceAlias *alias = findAlias(utf8Name)) {
        for (const char *t : alias->targets)
            candidates.emplace_back(t);
        japaneseHint = true;
    } else {
        candidates.push_back(utf8Name);
    }
    // The first target that is really installed wins. For "MS Gothic" on a system with only
    // IPAexGothic, the query for IPAGothic returns some other family and is passed over, then
    // IPAexGothic matches and counts as exact.
    for (const std::string &c : candidates) {
        Match m = fontconfigMatch(c, japaneseHint);
        if (m.exact) {
            face = open(m.file, m.index);
            if (face) {
                isExact = true;
                break;
            }
        }
    }
    if (!face) {
        // Not installed: the closest face, as the system's font mapper gives
        // one for any name.
        Match m = fontconfigMatch(candidates.front(), japaneseHint);
        if (!m.file.empty())
            face = open(m.file, m.index);
    }
    // Substitutes and null are stored too, so a font installed later is not noticed for a name
    // already looked up.
    d->byName.emplace(key, Impl::Resolved{face, isExact});
    if (exact)
        *exact = isExact;
    return face;
}

// Outlines already handed out survive through their shared pointers; open faces, resolved names
// and vertical alternates are kept. The counter is reset along with the maps, or the next
// automatic clearing would come too early.
void Engine::clearGlyphCache()
{
    std::lock_guard lock(m_mutex);
    for (auto &f : d->faces)
        f.second->clearCache();
    d->cachedGlyphs = 0;
}

size_t Engine::glyphCacheSize()
{
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (auto &f : d->faces)
        n += f.second->cacheSize();
    return n;
}

void Engine::noteCachedGlyph()
{
    // Glyph 40000 still fits; the next one empties the caches of all faces, itself included, and
    // counting restarts at 0.
    if (++d->cachedGlyphs > kGlyphCacheLimit) {
        for (auto &f : d->faces)
            f.second->clearCache();
        d->cachedGlyphs = 0;
    }
}

} // namespace fonts::detail
