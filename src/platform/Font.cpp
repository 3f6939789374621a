#include "platform/Font.h"

#include "platform/Codepage.h"
#include "platform/FontEngine.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <type_traits>

using fonts::detail::Engine;
using fonts::detail::FontFace;
using fonts::detail::UnscaledGlyph;

// ---------------------------------------------------------------------------
// LOGFONT

std::string LOGFONT::faceName() const
{
    return std::string(lfFaceName, strnlen(lfFaceName, LF_FACESIZE));
}

void LOGFONT::setFaceName(std::string_view cp932)
{
    fonts::copyTextField(lfFaceName, sizeof lfFaceName, cp932);
}

// ---------------------------------------------------------------------------
// Font data

namespace {

// Synthetic italic: the slant of the design, as a shear of x by y.
constexpr double kItalicShear = 0.2126; // about 12 degrees
constexpr int kMaxEm = 16000;           // keeps every metric inside 16 bits
constexpr int kDefaultEm = 12;          // a height of 0 asks for "some" size

// An affine map of design units to font units: (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    void map(double x, double y, double &ox, double &oy) const
    {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
    // this after m
    Affine after(const Affine &m) const
    {
        Affine r;
        r.a = a * m.a + c * m.b;
        r.b = b * m.a + d * m.b;
        r.c = a * m.c + c * m.d;
        r.d = b * m.c + d * m.d;
        r.e = a * m.e + c * m.f + e;
        r.f = b * m.e + d * m.f + f;
        return r;
    }
};

int16_t clamp16(double v)
{
    return int16_t(std::clamp<long>(std::lround(std::clamp(v, -40000.0, 40000.0)), -32768, 32767));
}

int32_t toFixedRaw(double v)
{
    double r = std::round(v * 65536.0);
    return int32_t(std::clamp(r, double(INT_MIN), double(INT_MAX)));
}

// cos and sin of an angle in tenths of a degree, exact at the right angles.
void turn(int tenths, double &c, double &s)
{
    int t = ((tenths % 3600) + 3600) % 3600;
    switch (t) {
    case 0:
        c = 1;
        s = 0;
        return;
    case 900:
        c = 0;
        s = 1;
        return;
    case 1800:
        c = -1;
        s = 0;
        return;
    case 2700:
        c = 0;
        s = -1;
        return;
    default:
        double r = t * M_PI / 1800.0;
        c = std::cos(r);
        s = std::sin(r);
    }
}

} // namespace

struct Font::Data {
    LOGFONT lf;
    fonts::detail::FontFace *face = nullptr;
    bool vertical = false;
    int em = 0;
    double scale = 0;       // font units per design unit
    double widthFactor = 1; // along the line
    bool bold = false;      // synthetic
    bool italic = false;    // synthetic
    double cosE = 1, sinE = 0;
    TEXTMETRIC tm;
    FontLineMetrics lm;

    // Everything about one character that drawing and measuring need.
    struct Glyph {
        uint32_t index = 0;
        bool upright = false;
        std::shared_ptr<const UnscaledGlyph> shape;
        Affine transform;   // design units to font units, y up
        double advance = 0; // along the line, font units
        // For drawing through Qt's face: the glyph frame (y down) to the
        // baseline origin, the same for every place the glyph is drawn, so
        // that drawing adds only the origin; and the face's plain glyph of
        // the character (0 when it is this one or none).
        QTransform qtFrame;
        uint32_t plainIndex = 0;
    };
    // The glyph of a character, made once and kept (a font draws and
    // measures the same few characters over and over).
    Glyph glyph(char32_t ch, bool upright) const;
    Glyph makeGlyph(char32_t ch, bool upright) const;
    // Runs f on the glyph of a character under the memo's lock, copying
    // nothing of it: what measuring and drawing every character of a merge
    // print take is a few numbers. f asks for no other glyph.
    template <class F> decltype(auto) withGlyph(char32_t ch, bool upright, F &&f) const
    {
        const uint64_t key = uint64_t(ch) << 1 | (upright ? 1 : 0);
        std::lock_guard lock(memoMutex);
        auto it = memo.find(key);
        if (it == memo.end()) {
            if (memo.size() >= kMemoSize)
                memo.clear();
            it = memo.emplace(key, makeGlyph(ch, upright)).first;
        }
        return f(it->second);
    }
    mutable std::mutex memoMutex;
    mutable std::unordered_map<uint64_t, Glyph> memo;
    static constexpr size_t kMemoSize = 4096;
    // Qt's face for this one at the em height, once looked up (engine lock
    // held). Glyphs drawn at the em height are placed in the units the text
    // was laid out in, which keeps a PDF file's numbers short.
    mutable bool qtFaceKnown = false;
    mutable std::optional<QRawFont> qtFace;
    double qtScale() const { return double(face->info().unitsPerEm) / em; }
    // A glyph drawn as text in a PDF file names its character only when
    // the face maps the character to it: the synthetic bold is not the
    // face's glyph, and the vertical form of a character is a glyph that no
    // character names. Those carry the text in the face's plain glyph of
    // the character, unseen, and their ink comes from their outline.
    void hideIfNotOwn(const Glyph &g, QtGlyph &out) const
    {
        if (g.plainIndex != 0) {
            out.index = g.plainIndex;
            out.hidden = true;
        }
        if (bold)
            out.hidden = true;
    }
    void metricsOf(const Glyph &g, GLYPHMETRICS &gm) const;
    void outlineOf(const Glyph &g, NativeOutline &out) const;
    // The character a PDF file's text says a drawn glyph stands for. Faces
    // made for code page 932 draw its byte 0x5C, the backslash, as the yen
    // sign: printed so, it must copy from the file as the yen sign it shows.
    char32_t shownChar(char32_t ch) const
    {
        if (ch != U'\\')
            return ch;
        if (!yenForBackslash)
            yenForBackslash = DrawsYen(face->glyph(face->glyphIndex(U'\\'), false).get());
        return *yenForBackslash ? U'\u00A5' : ch;
    }
    // A backslash's ink leans, its upper half left of its lower half; the
    // yen sign stands upright on its stem.
    static bool DrawsYen(const UnscaledGlyph *g)
    {
        if (!g || g->xs.size() < 3 || g->xs.size() != g->ys.size())
            return false;
        const auto [loY, hiY] = std::minmax_element(g->ys.begin(), g->ys.end());
        const auto [loX, hiX] = std::minmax_element(g->xs.begin(), g->xs.end());
        const double mid = (*loY + *hiY) / 2, width = *hiX - *loX;
        double upper = 0, lower = 0;
        int nu = 0, nl = 0;
        for (size_t i = 0; i < g->xs.size(); ++i)
            (g->ys[i] > mid ? (upper += g->xs[i], ++nu) : (lower += g->xs[i], ++nl));
        if (nu == 0 || nl == 0 || width <= 0)
            return false;
        return std::fabs(upper / nu - lower / nl) < 0.25 * width;
    }
    mutable std::optional<bool> yenForBackslash; // engine lock held
};

Font::Data::Glyph Font::Data::glyph(char32_t ch, bool upright) const
{
    return withGlyph(ch, upright, [](const Glyph &g) { return g; });
}

Font::Data::Glyph Font::Data::makeGlyph(char32_t ch, bool upright) const
{
    Glyph g;
    g.upright = vertical && upright;
    g.index = g.upright ? face->verticalGlyphIndex(ch) : face->glyphIndex(ch);
    if (g.upright && fonts::turnsInVertical(ch) && g.index != 0 && g.index == face->glyphIndex(ch)) {
        // The face has no vertical form of a character that vertical writing
        // turns: it lies on its side with the column, as it would have been
        // drawn, rather than standing across it.
        g.upright = false;
    }
    g.shape = face->glyph(g.index, bold);
    const fonts::detail::FaceInfo &fi = face->info();

    // In the glyph's own frame: scale, and slant for the synthetic italic.
    Affine m;
    m.a = scale;
    m.c = italic ? scale * kItalicShear : 0;
    m.d = scale;
    double hAdvance = g.shape ? g.shape->advance * scale : 0;
    if (g.upright) {
        // A full-width glyph of a vertical face stands upright: its cell is
        // turned a quarter counter-clockwise into the line, so that it is
        // upright again once the line runs down. The cell's top comes to the
        // origin and its centre onto the middle of the column (-descent to
        // ascent across the line).
        double a = fi.winAscent * scale, d = fi.winDescent * scale;
        Affine shift;
        shift.e = (a - d) / 2 - hAdvance / 2;
        shift.f = -a;
        Affine quarter;
        quarter.a = 0;
        quarter.b = 1;
        quarter.c = -1;
        quarter.d = 0;
        m = quarter.after(shift.after(m));
        g.advance = (g.shape ? g.shape->vertAdvance * scale : 0) * widthFactor;
    } else {
        g.advance = hAdvance * widthFactor;
    }
    Affine width;
    width.a = widthFactor;
    Affine rotate;
    rotate.a = cosE;
    rotate.b = sinE;
    rotate.c = -sinE;
    rotate.d = cosE;
    g.transform = rotate.after(width.after(m));
    const Affine &t = g.transform;
    const double k = qtScale();
    g.qtFrame = QTransform(k, 0, 0, -k, 0, 0) * QTransform(t.a, t.b, t.c, t.d, t.e, t.f) * QTransform(1, 0, 0, -1, 0, 0);
    if (g.upright) {
        const uint32_t plain = face->glyphIndex(ch);
        if (plain != 0 && plain != g.index)
            g.plainIndex = plain;
    }
    return g;
}

void Font::Data::metricsOf(const Glyph &g, GLYPHMETRICS &gm) const
{
    gm = GLYPHMETRICS{};
    double step = std::round(g.advance);
    gm.gmCellIncX = clamp16(step * cosE);
    gm.gmCellIncY = clamp16(step * sinE);
    if (!g.shape || g.shape->xs.empty() || g.shape->contourEnds.empty()) {
        // Nothing to draw: a one-unit box at the origin.
        gm.gmBlackBoxX = 1;
        gm.gmBlackBoxY = 1;
        return;
    }
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    const UnscaledGlyph &s = *g.shape;
    for (size_t k = 0; k < s.xs.size(); ++k) {
        double x, y;
        g.transform.map(s.xs[k], s.ys[k], x, y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    int left = clamp16(std::floor(minX));
    int right = clamp16(std::ceil(maxX));
    int bottom = clamp16(std::floor(minY));
    int top = clamp16(std::ceil(maxY));
    gm.gmBlackBoxX = uint32_t(std::max(1, right - left));
    gm.gmBlackBoxY = uint32_t(std::max(1, top - bottom));
    gm.gmptGlyphOrigin = IntPoint{left, top};
}

void Font::Data::outlineOf(const Glyph &g, NativeOutline &out) const
{
    using fonts::detail::Conic;
    using fonts::detail::Cubic;
    using fonts::detail::OnCurve;
    out.clear();
    if (!g.shape)
        return;
    const UnscaledGlyph &s = *g.shape;
    auto fx = [&](double x, double y) {
        double ox, oy;
        g.transform.map(x, y, ox, oy);
        return POINTFX{FIXED::fromRaw(toFixedRaw(ox)), FIXED::fromRaw(toFixedRaw(oy))};
    };
    // One step of a contour's walk: a point and its kind.
    struct Step {
        POINTFX p;
        uint8_t tag;
    };
    thread_local std::vector<Step> walk; // reused: outlines are asked for by the thousand
    out.points.reserve(s.xs.size() + 2 * s.contourEnds.size());
    uint32_t first = 0;
    for (uint32_t end : s.contourEnds) {
        uint32_t n = end - first + 1;
        uint32_t base = first;
        first = end + 1;
        if (n < 2)
            continue;
        // Start on a point of the curve: the first on-curve point, or the
        // midpoint of the last and first controls when every point is a
        // quadratic control.
        uint32_t startK = n;
        for (uint32_t k = 0; k < n; ++k)
            if (s.tags[base + k] == OnCurve) {
                startK = k;
                break;
            }
        POINTFX start;
        walk.clear();
        if (startK == n) {
            if (s.tags[base] != Conic)
                continue; // cubic controls without end points: not a curve
            start = fx((s.xs[base + n - 1] + s.xs[base]) / 2, (s.ys[base + n - 1] + s.ys[base]) / 2);
            for (uint32_t k = 0; k < n; ++k)
                walk.push_back(Step{fx(s.xs[base + k], s.ys[base + k]), s.tags[base + k]});
        } else {
            start = fx(s.xs[base + startK], s.ys[base + startK]);
            for (uint32_t k = 1; k < n; ++k) {
                uint32_t idx = base + (startK + k) % n;
                walk.push_back(Step{fx(s.xs[idx], s.ys[idx]), s.tags[idx]});
            }
        }
        // The walk ends where it began.
        walk.push_back(Step{start, OnCurve});

        NativeOutline::Contour contour;
        contour.start = start;
        contour.firstCurve = uint32_t(out.curves.size());
        auto record = [&](uint16_t type, bool merge) {
            if (!merge || out.curves.size() == contour.firstCurve || out.curves.back().type != type)
                out.curves.push_back(NativeOutline::Curve{type, uint32_t(out.points.size()), 0});
        };
        auto add = [&](const POINTFX &p) {
            out.points.push_back(p);
            ++out.curves.back().pointCount;
        };
        size_t last = walk.size() - 1;
        for (size_t i = 0; i < walk.size();) {
            if (walk[i].tag == Conic) {
                // A run of controls and the on-curve point that ends it.
                record(TT_PRIM_QSPLINE, false);
                while (walk[i].tag == Conic)
                    add(walk[i++].p);
                add(walk[i++].p);
            } else if (walk[i].tag == Cubic) {
                record(TT_PRIM_CSPLINE, true);
                add(walk[i].p);
                add(walk[std::min(i + 1, last)].p);
                add(walk[std::min(i + 2, last)].p);
                i += 3;
            } else {
                // A line; the one back to the start stays implicit.
                if (i != last) {
                    record(TT_PRIM_LINE, true);
                    add(walk[i].p);
                }
                ++i;
            }
        }
        contour.curveCount = uint32_t(out.curves.size()) - contour.firstCurve;
        if (contour.curveCount)
            out.contours.push_back(contour);
    }
}

// ---------------------------------------------------------------------------
// Font

namespace {

// The Unicode character of a code page 932 code, or U+FFFD.
char32_t decodeCode(uint32_t code)
{
    std::string bytes;
    if (code > 0xFF)
        bytes = {char(code >> 8), char(code & 0xFF)};
    else
        bytes = {char(code)};
    QString s = codepage::toUnicode(bytes);
    QList<uint> ucs = s.toUcs4();
    if (ucs.size() != 1)
        return 0xFFFD;
    return char32_t(ucs.front());
}

// The same, remembered per code: every measured and drawn character asks.
// 0 marks a code not decoded yet (only code 0 decodes to U+0000, and it is
// asked again each time, harmlessly).
char32_t unicodeOf(uint32_t code)
{
    static std::array<std::atomic<char32_t>, 0x10000> known{};
    std::atomic<char32_t> &slot = known[code & 0xFFFF];
    char32_t ch = slot.load(std::memory_order_relaxed);
    if (ch == 0) {
        ch = decodeCode(code & 0xFFFF);
        slot.store(ch, std::memory_order_relaxed);
    }
    return ch;
}

// Fonts made from the same description share their data, so that the glyphs
// one of them has made serve all: texts make their fonts anew at every
// drawing. Bounded; a full cache starts again.
class FontCache
{
public:
    std::shared_ptr<const Font::Data> find(const LOGFONT &lf)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_fonts.find(key(lf));
        return it == m_fonts.end() ? nullptr : it->second;
    }
    void keep(const LOGFONT &lf, std::shared_ptr<const Font::Data> d)
    {
        std::lock_guard lock(m_mutex);
        if (m_fonts.size() >= kLimit)
            m_fonts.clear();
        m_fonts.emplace(key(lf), std::move(d));
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_fonts.clear();
    }

private:
    static constexpr size_t kLimit = 256;
    static std::string key(const LOGFONT &lf)
    {
        static_assert(std::has_unique_object_representations_v<LOGFONT>);
        return std::string(reinterpret_cast<const char *>(&lf), sizeof lf);
    }
    std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<const Font::Data>> m_fonts;
};

FontCache &fontCache()
{
    static FontCache cache;
    return cache;
}

} // namespace

Font Font::create(const LOGFONT &lfIn)
{
    LOGFONT wanted = lfIn;
    wanted.lfFaceName[LF_FACESIZE - 1] = '\0';
    if (auto known = fontCache().find(wanted))
        return Font(std::move(known));
    Font made = make(wanted);
    if (made.m_d)
        fontCache().keep(wanted, made.m_d);
    return made;
}

Font Font::make(const LOGFONT &lfIn)
{
    auto d = std::make_shared<Data>();
    d->lf = lfIn;
    d->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    std::string name = d->lf.faceName();
    if (!name.empty() && name[0] == '@') {
        d->vertical = true;
        name.erase(0, 1);
    }
    std::string utf8 = codepage::toUtf8(name);
    Engine &engine = Engine::instance();
    std::lock_guard lock(engine.mutex());
    d->face = engine.resolve(utf8, d->lf.lfCharSet == SHIFTJIS_CHARSET);
    if (!d->face)
        return Font();
    const fonts::detail::FaceInfo &fi = d->face->info();

    double cell = fi.winAscent + fi.winDescent;
    if (d->lf.lfHeight < 0)
        d->em = std::min(kMaxEm, d->lf.lfHeight == INT_MIN ? kMaxEm : -d->lf.lfHeight);
    else if (d->lf.lfHeight > 0)
        d->em = int(std::lround(std::min<double>(kMaxEm, double(d->lf.lfHeight) * fi.unitsPerEm / cell)));
    else
        d->em = kDefaultEm;
    d->em = std::clamp(d->em, 1, kMaxEm);
    d->scale = double(d->em) / fi.unitsPerEm;

    int natural = std::max(1, int(std::lround(fi.xAvgCharWidth * d->scale)));
    int width = d->lf.lfWidth == INT_MIN ? kMaxEm : std::abs(d->lf.lfWidth);
    width = std::min(width, kMaxEm);
    d->widthFactor = width > 0 ? double(width) / natural : 1.0;
    d->bold = d->lf.lfWeight >= 600 && fi.weightClass < 600;
    d->italic = d->lf.lfItalic && !fi.italic;
    turn(d->lf.lfEscapement, d->cosE, d->sinE);

    TEXTMETRIC &tm = d->tm;
    tm.tmAscent = int32_t(std::lround(fi.winAscent * d->scale));
    tm.tmDescent = int32_t(std::lround(fi.winDescent * d->scale));
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - d->em;
    double gap = fi.hheaLineGap - (cell - (fi.hheaAscender - fi.hheaDescender));
    tm.tmExternalLeading = std::max(0, int32_t(std::lround(gap * d->scale)));
    tm.tmAveCharWidth = width > 0 ? width : natural;
    double bolder = d->bold ? fonts::detail::boldStrength(fi.unitsPerEm) : 0;
    tm.tmMaxCharWidth = int32_t(std::lround((fi.maxAdvance + bolder) * d->scale * d->widthFactor));
    tm.tmWeight = d->lf.lfWeight > 0 ? std::min(d->lf.lfWeight, 1000) : FW_NORMAL;
    tm.tmItalic = d->lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = d->lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = d->lf.lfStrikeOut ? 1 : 0;
    tm.tmPitchAndFamily =
        uint8_t((fi.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | (fi.pitchAndFamily & 0xF0));
    tm.tmCharSet = fi.japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;

    FontLineMetrics &lm = d->lm;
    lm.emSquare = fi.unitsPerEm;
    lm.underlinePosition = int32_t(std::lround(fi.underlinePosition * d->scale));
    lm.underlineThickness = std::max(1, int32_t(std::lround(fi.underlineThickness * d->scale)));
    lm.strikeoutPosition = int32_t(std::lround(fi.strikeoutPosition * d->scale));
    lm.strikeoutThickness = std::max(1, int32_t(std::lround(fi.strikeoutSize * d->scale)));
    return Font(std::move(d));
}

const LOGFONT &Font::logFont() const
{
    static const LOGFONT none;
    return m_d ? m_d->lf : none;
}

bool Font::isVertical() const
{
    return m_d && m_d->vertical;
}

std::string Font::resolvedFamily() const
{
    return m_d ? m_d->face->info().family : std::string();
}

bool Font::HasCharW(char32_t ch) const
{
    if (!m_d)
        return false;
    std::lock_guard lock(Engine::instance().mutex());
    return m_d->face->glyphIndex(ch) != 0;
}

int Font::emHeight() const
{
    return m_d ? m_d->em : 0;
}

TEXTMETRIC Font::GetTextMetrics() const
{
    return m_d ? m_d->tm : TEXTMETRIC{};
}

FontLineMetrics Font::GetLineMetrics() const
{
    return m_d ? m_d->lm : FontLineMetrics{};
}

bool Font::GetGlyphMetrics(uint32_t code, GLYPHMETRICS &gm) const
{
    if (!m_d)
        return false;
    std::lock_guard lock(Engine::instance().mutex());
    m_d->metricsOf(m_d->glyph(unicodeOf(code), code > 0xFF), gm);
    return true;
}

double Font::GlyphAdvance(uint32_t code) const
{
    if (!m_d)
        return 0;
    std::lock_guard lock(Engine::instance().mutex());
    return std::abs(m_d->glyph(unicodeOf(code), code > 0xFF).advance);
}

bool Font::GetGlyphMetricsW(char32_t ch, GLYPHMETRICS &gm) const
{
    if (!m_d)
        return false;
    std::lock_guard lock(Engine::instance().mutex());
    m_d->metricsOf(m_d->glyph(ch, fonts::isUprightInVertical(ch)), gm);
    return true;
}

bool Font::GetGlyphOutline(uint32_t code, GLYPHMETRICS &gm, NativeOutline &outline) const
{
    if (!m_d)
        return false;
    std::lock_guard lock(Engine::instance().mutex());
    Data::Glyph g = m_d->glyph(unicodeOf(code), code > 0xFF);
    m_d->metricsOf(g, gm);
    m_d->outlineOf(g, outline);
    return true;
}

bool Font::GetGlyphOutlineW(char32_t ch, GLYPHMETRICS &gm, NativeOutline &outline) const
{
    if (!m_d)
        return false;
    std::lock_guard lock(Engine::instance().mutex());
    Data::Glyph g = m_d->glyph(ch, fonts::isUprightInVertical(ch));
    m_d->metricsOf(g, gm);
    m_d->outlineOf(g, outline);
    return true;
}

IntSize Font::GetTextExtent(std::string_view cp932) const
{
    if (!m_d)
        return IntSize{};
    std::lock_guard lock(Engine::instance().mutex());
    long long sum = 0;
    for (size_t i = 0; i < cp932.size();) {
        size_t len = codepage::charLength(cp932, i);
        uint32_t code = len == 2 ? uint32_t(uint8_t(cp932[i])) << 8 | uint8_t(cp932[i + 1]) : uint8_t(cp932[i]);
        sum += m_d->withGlyph(unicodeOf(code), len == 2, [](const Data::Glyph &g) { return std::lround(g.advance); });
        i += len;
    }
    return IntSize{int(std::clamp<long long>(sum, 0, INT_MAX)), m_d->tm.tmHeight};
}

IntSize Font::GetTextExtentW(const QString &text) const
{
    if (!m_d)
        return IntSize{};
    std::lock_guard lock(Engine::instance().mutex());
    long long sum = 0;
    for (uint ch : text.toUcs4())
        sum += std::lround(m_d->glyph(char32_t(ch), fonts::isUprightInVertical(char32_t(ch))).advance);
    return IntSize{int(std::clamp<long long>(sum, 0, INT_MAX)), m_d->tm.tmHeight};
}

std::vector<PlacedGlyph> Font::layoutText(const QString &text) const
{
    std::vector<PlacedGlyph> run;
    if (!m_d)
        return run;
    std::lock_guard lock(Engine::instance().mutex());
    double along = 0;
    for (uint ch : text.toUcs4()) {
        Data::Glyph g = m_d->glyph(char32_t(ch), fonts::isUprightInVertical(char32_t(ch)));
        run.push_back(PlacedGlyph{g.index, g.upright, along * m_d->cosE, along * m_d->sinE});
        along += std::round(g.advance);
    }
    return run;
}

QPainterPath Font::textPath(const QString &text, double x, double y) const
{
    QPainterPath path;
    if (!m_d)
        return path;
    std::lock_guard lock(Engine::instance().mutex());
    double along = 0;
    NativeOutline outline;
    for (uint ch : text.toUcs4()) {
        Data::Glyph g = m_d->glyph(char32_t(ch), fonts::isUprightInVertical(char32_t(ch)));
        m_d->outlineOf(g, outline);
        double ox = x + along * m_d->cosE;
        double oy = y - along * m_d->sinE;
        auto pt = [&](const POINTFX &p) { return QPointF(ox + p.x.toDouble(), oy - p.y.toDouble()); };
        for (const NativeOutline::Contour &c : outline.contours) {
            QPointF current = pt(c.start);
            path.moveTo(current);
            for (uint32_t k = 0; k < c.curveCount; ++k) {
                const NativeOutline::Curve &curve = outline.curves[c.firstCurve + k];
                const POINTFX *p = &outline.points[curve.firstPoint];
                if (curve.type == TT_PRIM_LINE) {
                    for (uint32_t i = 0; i < curve.pointCount; ++i)
                        path.lineTo(pt(p[i]));
                } else if (curve.type == TT_PRIM_CSPLINE) {
                    for (uint32_t i = 0; i + 2 < curve.pointCount; i += 3)
                        path.cubicTo(pt(p[i]), pt(p[i + 1]), pt(p[i + 2]));
                } else {
                    for (uint32_t i = 0; i + 1 < curve.pointCount; ++i) {
                        QPointF control = pt(p[i]);
                        QPointF end = i + 2 == curve.pointCount ? pt(p[i + 1]) : (control + pt(p[i + 1])) / 2;
                        path.quadTo(control, end);
                    }
                }
            }
            path.closeSubpath();
        }
        along += std::round(g.advance);
    }
    return path;
}

namespace {

uint32_t BigEndian32(const QByteArray &table, int at)
{
    const auto *p = reinterpret_cast<const uint8_t *>(table.constData()) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Qt's own face for one of ours, found by family and style and accepted only
// when its tables say it is the same face. Asked once per face; engine lock
// held, GUI thread.
const QRawFont *QtFaceOf(const fonts::detail::FaceInfo &fi)
{
    static std::map<std::pair<std::string, int>, std::optional<QRawFont>> faces;
    auto [it, fresh] = faces.try_emplace({fi.file, fi.index});
    if (fresh) {
        auto sameFace = [&fi](const QString &family) -> std::optional<QRawFont> {
            QFont qf;
            qf.setFamilies({family});
            if (!fi.style.empty())
                qf.setStyleName(QString::fromStdString(fi.style));
            qf.setPixelSize(std::clamp(fi.unitsPerEm, 16, 16384));
            qf.setHintingPreference(QFont::PreferNoHinting);
            qf.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));
            QRawFont raw = QRawFont::fromFont(qf);
            const QByteArray head = raw.isValid() ? raw.fontTable("head") : QByteArray();
            const QByteArray maxp = raw.isValid() ? raw.fontTable("maxp") : QByteArray();
            const bool same = head.size() >= 54 && maxp.size() >= 6 && BigEndian32(head, 8) == fi.headChecksum &&
                              (BigEndian32(maxp, 4) >> 16) == fi.glyphCount &&
                              std::lround(raw.unitsPerEm()) == fi.unitsPerEm && raw.pixelSize() == fi.unitsPerEm;
            if (same)
                return raw;
            return std::nullopt;
        };
        const QString family = QString::fromStdString(fi.family);
        it->second = sameFace(family);
        if (!it->second) {
            // A family installed twice, say as Type 1 and as OpenType (the
            // URW faces), is one name to fontconfig but two to Qt, told
            // apart by their foundries; Qt may pick the Type 1 copy, which
            // has none of the tables that make a face text in a PDF file.
            const QString prefix = family + QStringLiteral(" [");
            for (const QString &f : QFontDatabase::families())
                if (f.startsWith(prefix) && f.endsWith(QLatin1Char(']')))
                    if ((it->second = sameFace(f)))
                        break;
        }
    }
    return it->second ? &*it->second : nullptr;
}

} // namespace

bool Font::qtGlyph(uint32_t code, QtGlyph &out) const
{
    const QRawFont *face = QtFace();
    if (!face)
        return false;
    std::lock_guard lock(Engine::instance().mutex());
    const char32_t ch = unicodeOf(code);
    const Data::Glyph g = m_d->glyph(ch, code > 0xFF);
    if (!g.shape || g.shape->contourEnds.empty())
        return false;
    const Affine &t = g.transform;
    const double k = m_d->qtScale();
    out = QtGlyph{*face, g.index, QTransform(k, 0, 0, -k, 0, 0) * QTransform(t.a, t.b, t.c, t.d, t.e, t.f),
                  m_d->shownChar(ch)};
    m_d->hideIfNotOwn(g, out);
    return true;
}

bool Font::qtGlyphs(QStringView text, double x, double y, std::vector<QtGlyph> &out, int *extent) const
{
    out.clear();
    const QRawFont *face = QtFace();
    if (!face)
        return false;
    std::lock_guard lock(Engine::instance().mutex());
    double along = 0;
    long long sum = 0;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The characters as toUcs4 gives them: a lone surrogate is U+FFFD.
        char32_t ch = text[i].unicode();
        if (QChar::isSurrogate(ch)) {
            if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ch = QChar::surrogateToUcs4(char16_t(ch), text[++i].unicode());
            else
                ch = QChar::ReplacementCharacter;
        }
        const double advance = m_d->withGlyph(ch, fonts::isUprightInVertical(ch), [&](const Data::Glyph &g) {
            if (g.shape && !g.shape->contourEnds.empty()) {
                // As textPath: font units (y up) turned over onto the baseline
                // origin of this character; the turn is the glyph's own.
                const QTransform &f = g.qtFrame;
                out.push_back(QtGlyph{*face, g.index,
                                      QTransform(f.m11(), f.m12(), f.m21(), f.m22(), f.dx() + (x + along * m_d->cosE),
                                                 f.dy() + (y - along * m_d->sinE)),
                                      m_d->shownChar(ch)});
                m_d->hideIfNotOwn(g, out.back());
            }
            return g.advance;
        });
        along += std::round(advance);
        sum += std::lround(advance);
    }
    if (extent)
        *extent = int(std::clamp<long long>(sum, 0, INT_MAX));
    return true;
}

const QRawFont *Font::QtFace() const
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!m_d || !qobject_cast<const QGuiApplication *>(app) || QThread::currentThread() != app->thread())
        return nullptr;
    std::lock_guard lock(Engine::instance().mutex());
    if (!m_d->qtFaceKnown) {
        if (const QRawFont *face = QtFaceOf(m_d->face->info())) {
            m_d->qtFace = *face;
            m_d->qtFace->setPixelSize(m_d->em);
            if (!m_d->qtFace->isValid())
                m_d->qtFace.reset();
        }
        m_d->qtFaceKnown = true;
    }
    return m_d->qtFace ? &*m_d->qtFace : nullptr;
}

QString Font::faceFile() const
{
    return m_d ? QString::fromStdString(m_d->face->info().file) : QString();
}

int Font::faceIndex() const
{
    return m_d ? m_d->face->info().index : 0;
}

// ---------------------------------------------------------------------------

namespace fonts {

void clearGlyphCache()
{
    fontCache().clear();
    Engine::instance().clearGlyphCache();
}

void copyTextField(char *field, size_t size, std::string_view cp932)
{
    if (size == 0)
        return;
    size_t n = 0;
    while (n < cp932.size() && cp932[n] != '\0') {
        size_t len = codepage::charLength(cp932, n);
        if (n + len > size - 1)
            break;
        n += len;
    }
    std::memset(field, 0, size);
    std::memcpy(field, cp932.data(), n);
}

size_t glyphCacheSize()
{
    return Engine::instance().glyphCacheSize();
}

bool isUprightInVertical(char32_t ch)
{
    if (ch < 0x80)
        return false;
    if (ch <= 0xFFFF) {
        if (const int n = codepage::encodedLength(char16_t(ch)))
            return n == 2;
    }
    // Outside the code page: the wide characters of East Asian scripts.
    return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) || (ch >= 0xAC00 && ch <= 0xD7A3) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
           (ch >= 0xFFE0 && ch <= 0xFFE6) || (ch >= 0x20000 && ch <= 0x3FFFD);
}

bool turnsInVertical(char32_t ch)
{
    switch (ch) {
    case 0x2010: // ‐
    case 0x2014: // —
    case 0x2015: // ―
    case 0x2025: // ‥
    case 0x2026: // …
    case 0x2212: // −
    case 0x301C: // 〜
    case 0x3030: // 〰
    case 0x30A0: // ゠
    case 0x30FC: // ー
    case 0xFF08: // （
    case 0xFF09: // ）
    case 0xFF0D: // －
    case 0xFF1C: // ＜
    case 0xFF1D: // ＝
    case 0xFF1E: // ＞
    case 0xFF3B: // ［
    case 0xFF3D: // ］
    case 0xFF3F: // ＿
    case 0xFF5B: // ｛
    case 0xFF5C: // ｜
    case 0xFF5D: // ｝
    case 0xFF5E: // ～
    case 0xFF5F: // ｟
    case 0xFF60: // ｠
    case 0xFFE3: // ￣
        return true;
    default:
        // 〈〉《》「」『』【】 and 〔〕〖〗〘〙〚〛.
        return (ch >= 0x3008 && ch <= 0x3011) || (ch >= 0x3014 && ch <= 0x301B);
    }
}

bool isFaceInstalled(std::string_view cp932FaceName)
{
    std::string name(cp932FaceName);
    if (!name.empty() && name[0] == '@')
        name.erase(0, 1);
    if (name.empty())
        return false;
    bool exact = false;
    Engine::instance().resolve(codepage::toUtf8(name), false, &exact);
    return exact;
}

} // namespace fonts
