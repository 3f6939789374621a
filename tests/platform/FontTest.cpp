// The font layer on the installed IPA faces: resolution of Windows face
// names, integer metrics, native outlines, vertical faces and the synthetic
// styles; and on the Noto CJK faces that most desktops carry instead, whose
// CFF outlines are cubic.
#include "platform/Codepage.h"
#include "platform/Font.h"
#include "platform/FontAliases.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QFontInfo>
#include <QTemporaryDir>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <map>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string cp932(const char *utf8)
{
    return *codepage::fromUtf8(utf8);
}

Font makeFont(const char *utf8Face, int height, int escapement = 0, int weight = FW_NORMAL, int width = 0)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = lf.lfOrientation = escapement;
    lf.lfWeight = weight;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.setFaceName(cp932(utf8Face));
    return Font::create(lf);
}

uint32_t code(const char *utf8)
{
    std::string b = cp932(utf8);
    return b.size() == 2 ? uint32_t(uint8_t(b[0])) << 8 | uint8_t(b[1]) : uint8_t(b[0]);
}

struct Glyph {
    GLYPHMETRICS gm;
    NativeOutline outline;
};

Glyph glyph(const Font &f, const char *utf8)
{
    Glyph g;
    EXPECT_TRUE(f.GetGlyphOutline(code(utf8), g.gm, g.outline));
    return g;
}

// Every point of an outline, start points included, in order.
std::vector<std::pair<double, double>> allPoints(const NativeOutline &o)
{
    std::vector<std::pair<double, double>> pts;
    for (const auto &c : o.contours) {
        pts.emplace_back(c.start.x.toDouble(), c.start.y.toDouble());
        for (uint32_t k = 0; k < c.curveCount; ++k) {
            const auto &curve = o.curves[c.firstCurve + k];
            for (uint32_t i = 0; i < curve.pointCount; ++i) {
                const POINTFX &p = o.points[curve.firstPoint + i];
                pts.emplace_back(p.x.toDouble(), p.y.toDouble());
            }
        }
    }
    return pts;
}

// Run in a child process: fontconfig limited to the configuration file,
// then every Windows name resolved. The number of wrong faces.
int WrongFallbacks(const std::string &conf)
{
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    FcInitReinitialize();
    const std::pair<const char *, const char *> cases[] = {
        {"ＭＳ 明朝", "Noto Serif CJK JP"},        {"ＭＳ Ｐ明朝", "Noto Serif CJK JP"},
        {"ＭＳ ゴシック", "Noto Sans Mono CJK JP"}, {"ＭＳ Ｐゴシック", "Noto Sans CJK JP"},
        {"MS UI Gothic", "Noto Sans CJK JP"},
    };
    int wrong = 0;
    for (auto [face, family] : cases) {
        const std::string got = makeFont(face, -100).resolvedFamily();
        if (got != family || !fonts::isFaceInstalled(*codepage::fromUtf8(face))) {
            std::fprintf(stderr, "%s -> %s\n", face, got.c_str());
            ++wrong;
        }
    }
    return wrong;
}

} // namespace

TEST(Font, WindowsNamesResolveToTheIpaFaces)
{
    struct Case {
        const char *face;
        const char *family;
    } cases[] = {
        {"ＭＳ 明朝", "IPAMincho"},        {"ＭＳ Ｐ明朝", "IPAPMincho"},  {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS UI Gothic", "IPAPGothic"}, {"@ＭＳ 明朝", "IPAMincho"},
    };
    for (const Case &c : cases) {
        Font f = makeFont(c.face, -100);
        ASSERT_FALSE(f.isNull()) << c.face;
        EXPECT_EQ(f.resolvedFamily(), c.family) << c.face;
        EXPECT_EQ(f.logFont().faceName(), cp932(c.face)) << "the name stays as given";
        EXPECT_TRUE(fonts::isFaceInstalled(cp932(c.face))) << c.face;
    }
    EXPECT_TRUE(makeFont("@ＭＳ 明朝", -100).isVertical());
    EXPECT_FALSE(fonts::isFaceInstalled("No Such Face 1234"));
    // A face that is not installed still gives a font, as the system's
    // font mapper does.
    EXPECT_FALSE(makeFont("No Such Face 1234", -100).isNull());
}

// A face says whether it is a serif or a sans-serif one, by its tables or,
// where they leave it open (the URW faces the setup installs), by its
// letters; Japanese text that a Latin face lacks borrows Mincho or Gothic
// by it.
TEST(Font, SerifFacesAreRomanWhateverTheirTablesSay)
{
    const struct Case {
        const char *face;
        bool serif;
    } cases[] = {{"Nimbus Roman", true}, {"URW Bookman", true},  {"C059", true},        {"P052", true},
                 {"DejaVu Serif", true}, {"Nimbus Sans", false}, {"URW Gothic", false}, {"DejaVu Sans", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.face);
        const Font font = makeFont(c.face, -1000);
        ASSERT_FALSE(font.isNull());
        EXPECT_EQ((font.GetTextMetrics().tmPitchAndFamily & 0xF0) == FF_ROMAN, c.serif);
    }
}

TEST(Font, MetricsAreIntegersInTheUnitsTheFontWasMadeAt)
{
    Font em = makeFont("ＭＳ 明朝", -1000);
    TEXTMETRIC tm = em.GetTextMetrics();
    EXPECT_EQ(em.emHeight(), 1000);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 1000);
    EXPECT_GT(tm.tmAscent, 800);
    EXPECT_GT(tm.tmDescent, 100);
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_TRUETYPE);
    EXPECT_GT(tm.tmAveCharWidth, 0);

    // A positive height is the cell height.
    Font cell = makeFont("ＭＳ 明朝", tm.tmHeight);
    EXPECT_EQ(cell.emHeight(), 1000);
    EXPECT_EQ(cell.GetTextMetrics().tmHeight, tm.tmHeight);

    // Full-width characters advance one em, half-width ones half of it in
    // the fixed-pitch face; the extent sums the integer advances.
    GLYPHMETRICS gm;
    ASSERT_TRUE(em.GetGlyphMetrics(code("漢"), gm));
    EXPECT_EQ(gm.gmCellIncX, 1000);
    EXPECT_EQ(gm.gmCellIncY, 0);
    ASSERT_TRUE(em.GetGlyphMetrics('A', gm));
    EXPECT_EQ(gm.gmCellIncX, 500);
    EXPECT_EQ(em.GetTextExtent(cp932("漢字AB")), (IntSize{3000, tm.tmHeight}));
    EXPECT_EQ(em.GetTextExtentW(QString::fromUtf8("漢字AB")).cx, 3000);

    // The proportional face gives proportional advances.
    Font p = makeFont("ＭＳ Ｐゴシック", -1000);
    GLYPHMETRICS gi, gw;
    p.GetGlyphMetrics('i', gi);
    p.GetGlyphMetrics('W', gw);
    EXPECT_LT(gi.gmCellIncX, gw.gmCellIncX);
}

TEST(Font, BlackBoxHoldsTheOutline)
{
    Font f = makeFont("ＭＳ ゴシック", -1000);
    Glyph g = glyph(f, "国");
    ASSERT_FALSE(g.outline.empty());
    for (auto [x, y] : allPoints(g.outline)) {
        EXPECT_GE(x, g.gm.gmptGlyphOrigin.x);
        EXPECT_LE(x, g.gm.gmptGlyphOrigin.x + int(g.gm.gmBlackBoxX));
        EXPECT_LE(y, g.gm.gmptGlyphOrigin.y);
        EXPECT_GE(y, g.gm.gmptGlyphOrigin.y - int(g.gm.gmBlackBoxY));
    }
}

TEST(Font, SpaceHasNoOutlineButAnAdvance)
{
    Font f = makeFont("ＭＳ 明朝", -1000);
    Glyph space = glyph(f, " ");
    EXPECT_TRUE(space.outline.empty());
    EXPECT_EQ(space.gm.gmCellIncX, 500);
    Glyph wide = glyph(f, "　");
    EXPECT_TRUE(wide.outline.empty());
    EXPECT_EQ(wide.gm.gmCellIncX, 1000);
}

TEST(Font, NativeOutlineRecordsAreSound)
{
    Font f = makeFont("ＭＳ 明朝", -1000);
    Glyph l = glyph(f, "l");
    ASSERT_EQ(l.outline.contours.size(), 1u);
    bool sawSpline = false;
    for (const auto &c : l.outline.contours) {
        ASSERT_GT(c.curveCount, 0u);
        for (uint32_t k = 0; k < c.curveCount; ++k) {
            const auto &curve = l.outline.curves[c.firstCurve + k];
            EXPECT_GT(curve.pointCount, 0u);
            if (curve.type == TT_PRIM_QSPLINE) {
                sawSpline = true;
                EXPECT_GE(curve.pointCount, 2u);
            }
        }
        // A spline that ends the contour ends on its start; a line back to
        // the start is left implicit.
        const auto &lastCurve = l.outline.curves[c.firstCurve + c.curveCount - 1];
        const POINTFX &end = l.outline.points[lastCurve.firstPoint + lastCurve.pointCount - 1];
        if (lastCurve.type != TT_PRIM_LINE)
            EXPECT_EQ(end, c.start);
        else
            EXPECT_NE(end, c.start);
    }
    EXPECT_TRUE(sawSpline);

    // A glyph of straight lines only.
    Glyph bar = glyph(makeFont("ＭＳ ゴシック", -1000), "ー");
    ASSERT_EQ(bar.outline.contours.size(), 1u);
    for (const auto &curve : bar.outline.curves)
        EXPECT_EQ(curve.type, TT_PRIM_LINE);
}

TEST(Font, VerticalFaceStandsFullWidthGlyphsUpright)
{
    Font h = makeFont("ＭＳ 明朝", -1000);
    Font v = makeFont("@ＭＳ 明朝", -1000, -900);
    TEXTMETRIC tm = v.GetTextMetrics();

    // 「, ー and 。 have vertical forms: not merely the horizontal glyph
    // stood in the vertical cell, as a character without one is.
    auto standsAsHorizontal = [&](const char *c) {
        Glyph hg = glyph(h, c), vg = glyph(v, c);
        auto ph = allPoints(hg.outline), pv = allPoints(vg.outline);
        if (ph.size() != pv.size() || ph.empty())
            return false;
        double dx = (tm.tmAscent - tm.tmDescent) / 2.0 - hg.gm.gmCellIncX / 2.0, dy = -tm.tmAscent;
        for (size_t i = 0; i < ph.size(); ++i)
            if (std::abs(pv[i].first - ph[i].first - dx) > 2 || std::abs(pv[i].second - ph[i].second - dy) > 2)
                return false;
        return true;
    };
    EXPECT_TRUE(standsAsHorizontal("漢"));
    for (const char *c : {"「", "ー", "。"})
        EXPECT_FALSE(standsAsHorizontal(c)) << c;
    // ー is a vertical bar in vertical writing.
    Glyph bar = glyph(v, "ー");
    EXPECT_GT(bar.gm.gmBlackBoxY, 4 * bar.gm.gmBlackBoxX);

    // An upright glyph lies below the origin, inside the column from
    // -descent to ascent, and the line advances down by one em.
    Glyph kan = glyph(v, "漢"), kanH = glyph(h, "漢");
    EXPECT_EQ(kan.gm.gmCellIncX, 0);
    EXPECT_EQ(kan.gm.gmCellIncY, -1000);
    EXPECT_EQ(kan.gm.gmBlackBoxX, kanH.gm.gmBlackBoxX) << "upright, not turned";
    EXPECT_EQ(kan.gm.gmBlackBoxY, kanH.gm.gmBlackBoxY);
    EXPECT_LE(kan.gm.gmptGlyphOrigin.y, 0);
    EXPECT_GE(kan.gm.gmptGlyphOrigin.y - int(kan.gm.gmBlackBoxY), -1000);
    EXPECT_GE(kan.gm.gmptGlyphOrigin.x, -tm.tmDescent);
    EXPECT_LE(kan.gm.gmptGlyphOrigin.x + int(kan.gm.gmBlackBoxX), tm.tmAscent);

    // A half-width glyph lies on its side: the horizontal outline turned a
    // quarter clockwise, (x, y) -> (y, -x).
    Glyph a = glyph(v, "A"), aH = glyph(h, "A");
    auto pv = allPoints(a.outline), ph = allPoints(aH.outline);
    ASSERT_EQ(pv.size(), ph.size());
    for (size_t i = 0; i < pv.size(); ++i) {
        EXPECT_NEAR(pv[i].first, ph[i].second, 1e-4);
        EXPECT_NEAR(pv[i].second, -ph[i].first, 1e-4);
    }
    EXPECT_EQ(a.gm.gmCellIncY, -500);
}

// A face without vertical forms (a Latin face chosen for Japanese text)
// still turns the characters that vertical writing turns: they lie on their
// side as a half-width character does. Characters that stand upright stay
// so, and a face with vertical forms keeps its own.
TEST(Font, CharactersThatTurnInVerticalWritingLieOnTheirSideWithoutAVerticalForm)
{
    struct Case {
        const char *face, *ch;
        bool tall; // the black box runs down the column
    } cases[] = {
        {"DejaVu Sans", "…", true},  {"DejaVu Sans", "‥", true}, {"DejaVu Sans", "×", false},
        {"ＭＳ 明朝", "…", true},    {"ＭＳ 明朝", "～", true},   {"ＭＳ 明朝", "＝", true},
        {"ＭＳ ゴシック", "ー", true}, {"ＭＳ 明朝", "漢", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + c.ch);
        const Font v = makeFont((std::string("@") + c.face).c_str(), -1000, -900);
        const Glyph g = glyph(v, c.ch);
        ASSERT_GT(allPoints(g.outline).size(), 0u);
        if (c.tall)
            EXPECT_GT(g.gm.gmBlackBoxY, 2 * g.gm.gmBlackBoxX);
        else
            EXPECT_LT(g.gm.gmBlackBoxY, 2 * g.gm.gmBlackBoxX);
    }
    // Lying on its side: the horizontal outline turned a quarter clockwise,
    // advancing down the column by its width.
    const Font h = makeFont("DejaVu Sans", -1000), v = makeFont("@DejaVu Sans", -1000, -900);
    const Glyph dots = glyph(v, "…"), dotsH = glyph(h, "…");
    auto pv = allPoints(dots.outline), ph = allPoints(dotsH.outline);
    ASSERT_EQ(pv.size(), ph.size());
    for (size_t i = 0; i < pv.size(); ++i) {
        EXPECT_NEAR(pv[i].first, ph[i].second, 1e-4);
        EXPECT_NEAR(pv[i].second, -ph[i].first, 1e-4);
    }
    EXPECT_EQ(dots.gm.gmCellIncY, -dotsH.gm.gmCellIncX);
}

TEST(Font, EscapementTurnsOutlinesAndAdvances)
{
    Font h = makeFont("ＭＳ ゴシック", -1000);
    Font t = makeFont("ＭＳ ゴシック", -1000, 900);
    Glyph g = glyph(h, "永"), r = glyph(t, "永");
    auto ph = allPoints(g.outline), pr = allPoints(r.outline);
    ASSERT_EQ(ph.size(), pr.size());
    for (size_t i = 0; i < ph.size(); ++i) {
        EXPECT_NEAR(pr[i].first, -ph[i].second, 1e-4);
        EXPECT_NEAR(pr[i].second, ph[i].first, 1e-4);
    }
    EXPECT_EQ(r.gm.gmCellIncX, 0);
    EXPECT_EQ(r.gm.gmCellIncY, 1000);
    // The extent runs along the baseline, whatever the escapement.
    EXPECT_EQ(t.GetTextExtent(cp932("永永")).cx, 2000);
}

TEST(Font, WidthScalesAlongTheLine)
{
    Font natural = makeFont("ＭＳ ゴシック", -1000);
    int avg = natural.GetTextMetrics().tmAveCharWidth;
    Font wide = makeFont("ＭＳ ゴシック", -1000, 0, FW_NORMAL, 2 * avg);
    EXPECT_EQ(wide.GetTextMetrics().tmAveCharWidth, 2 * avg);
    Glyph n = glyph(natural, "永"), w = glyph(wide, "永");
    EXPECT_EQ(w.gm.gmCellIncX, 2 * n.gm.gmCellIncX);
    auto pn = allPoints(n.outline), pw = allPoints(w.outline);
    ASSERT_EQ(pn.size(), pw.size());
    for (size_t i = 0; i < pn.size(); ++i) {
        EXPECT_NEAR(pw[i].first, 2 * pn[i].first, 1e-4);
        EXPECT_NEAR(pw[i].second, pn[i].second, 1e-4);
    }
}

TEST(Font, SyntheticBoldIsWiderAndItalicLeans)
{
    Font regular = makeFont("ＭＳ 明朝", -1000);
    Font bold = makeFont("ＭＳ 明朝", -1000, 0, FW_BOLD);
    Glyph r = glyph(regular, "一"), b = glyph(bold, "一");
    EXPECT_GT(b.gm.gmBlackBoxX, r.gm.gmBlackBoxX);
    EXPECT_GT(b.gm.gmBlackBoxY, r.gm.gmBlackBoxY);
    EXPECT_GT(b.gm.gmCellIncX, r.gm.gmCellIncX);
    EXPECT_EQ(bold.GetTextMetrics().tmWeight, FW_BOLD);

    LOGFONT lf = regular.logFont();
    lf.lfItalic = 1;
    Font italic = Font::create(lf);
    Glyph i = glyph(italic, "l"), u = glyph(regular, "l");
    EXPECT_GT(i.gm.gmptGlyphOrigin.x + int(i.gm.gmBlackBoxX), u.gm.gmptGlyphOrigin.x + int(u.gm.gmBlackBoxX))
        << "the top leans right";
    EXPECT_EQ(i.gm.gmCellIncX, u.gm.gmCellIncX);
}

TEST(Font, GlyphCacheGivesTheSameOutlines)
{
    Font f = makeFont("ＭＳ 明朝", -777, 300);
    fonts::clearGlyphCache();
    Glyph cold = glyph(f, "鬱");
    EXPECT_GT(fonts::glyphCacheSize(), 0u);
    Glyph warm = glyph(f, "鬱");
    EXPECT_EQ(allPoints(cold.outline), allPoints(warm.outline));
}

// Fonts of one description are one font; any field that differs makes
// another, and a font stays sound when the shared ones are forgotten.
TEST(Font, SameDescriptionSameFont)
{
    const Font a = makeFont("ＭＳ 明朝", -120), b = makeFont("ＭＳ 明朝", -120);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == makeFont("ＭＳ 明朝", -121));
    EXPECT_FALSE(a == makeFont("ＭＳ ゴシック", -120));
    EXPECT_FALSE(a == makeFont("ＭＳ 明朝", -120, 0, FW_BOLD));
    EXPECT_FALSE(a == makeFont("ＭＳ 明朝", -120, 0, FW_NORMAL, 40));
    const IntSize before = a.GetTextExtent(codepage::fromUtf8("山田様").value());
    fonts::clearGlyphCache();
    EXPECT_FALSE(a == makeFont("ＭＳ 明朝", -120));
    EXPECT_EQ(a.GetTextExtent(codepage::fromUtf8("山田様").value()), before);
}

TEST(Font, NullFontAnswersNothing)
{
    Font none;
    GLYPHMETRICS gm;
    NativeOutline o;
    EXPECT_TRUE(none.isNull());
    EXPECT_FALSE(none.GetGlyphOutline('A', gm, o));
    EXPECT_EQ(none.GetTextExtent("abc"), IntSize{});
    EXPECT_TRUE(none.textPath(QStringLiteral("abc")).isEmpty());
}

TEST(Font, TextPathFollowsTheAdvances)
{
    Font f = makeFont("ＭＳ ゴシック", -100);
    QPainterPath path = f.textPath(QString::fromUtf8("一一"), 10, 200);
    QRectF box = path.boundingRect();
    // Two strokes one em apart, above the baseline at y = 200 (y down).
    EXPECT_GT(box.width(), 150);
    EXPECT_LT(box.bottom(), 200);
    EXPECT_GT(box.left(), 10);
    std::vector<PlacedGlyph> run = f.layoutText(QString::fromUtf8("一A"));
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(run[1].x, 100);
}

TEST(Font, LongFaceNamesAreCutOnCharacterBoundaries)
{
    LOGFONT lf;
    lf.setFaceName(cp932("あいうえおかきくけこさしすせそた")); // 32 bytes
    EXPECT_EQ(lf.faceName().size(), 30u);
    lf.setFaceName("abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_EQ(lf.faceName(), "abcdefghijklmnopqrstuvwxyz01234");
}

TEST(FontFamilies, HoldTheJapaneseFacesAndTheAliases)
{
    std::vector<ENUMLOGFONT> list = fonts::installedFamilies();
    auto find = [&](const char *utf8) -> const ENUMLOGFONT * {
        for (const ENUMLOGFONT &e : list)
            if (e.elfLogFont.faceName() == cp932(utf8))
                return &e;
        return nullptr;
    };
    for (const char *name : {"IPA明朝", "IPAゴシック", "IPA Pゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ ゴシック",
                             "ＭＳ Ｐゴシック", "MS UI Gothic"}) {
        const ENUMLOGFONT *e = find(name);
        ASSERT_TRUE(e) << name;
        EXPECT_EQ(e->elfLogFont.lfCharSet, SHIFTJIS_CHARSET) << name;
    }
    EXPECT_FALSE(find("MS Mincho")) << "English alias names resolve but are not listed";
    EXPECT_NE(find("ＭＳ 明朝")->elfLogFont.lfPitchAndFamily & 3, find("ＭＳ Ｐ明朝")->elfLogFont.lfPitchAndFamily & 3);
    for (const ENUMLOGFONT &e : list)
        EXPECT_NE(e.elfLogFont.lfFaceName[0], '@');
}

TEST(FontFamilies, FaceFactsAreKeptWhileTheFontFileIsUnchanged)
{
    QTemporaryDir dir;
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", dir.path().toLocal8Bit());
    const QString path = fonts::familyCacheFile();
    ASSERT_TRUE(path.startsWith(dir.path()));
    auto facts = [] {
        fonts::refreshInstalledFamilies();
        std::map<std::string, std::pair<int, int>> m;
        for (const ENUMLOGFONT &e : fonts::installedFamilies())
            m[e.elfLogFont.faceName()] = {e.elfLogFont.lfCharSet, e.elfLogFont.lfPitchAndFamily};
        return m;
    };
    auto readCache = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto writeCache = [&](const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto fresh = facts();
    const QByteArray written = readCache();
    ASSERT_TRUE(written.startsWith("vesk font facts 2\n"));
    EXPECT_EQ(facts(), fresh);

    // A kept line whose stamp matches is believed: the face is not opened.
    const std::string mincho = cp932("IPA明朝");
    ASSERT_EQ(fresh.at(mincho).first, SHIFTJIS_CHARSET);
    QList<QByteArray> lines = written.split('\n');
    bool found = false;
    for (QByteArray &line : lines)
        if (line.endsWith("/ipam.ttf")) {
            QList<QByteArray> f = line.split(' ');
            ASSERT_GE(f.size(), 7);
            f[4] = "0"; // not Japanese
            line = f.join(' ');
            found = true;
        }
    ASSERT_TRUE(found);
    writeCache(lines.join('\n'));
    EXPECT_EQ(facts().at(mincho).first, ANSI_CHARSET);
    // Another time or size of the file: the face is read again.
    for (QByteArray &line : lines)
        if (line.endsWith("/ipam.ttf"))
            line.prepend("1");
    writeCache(lines.join('\n'));
    EXPECT_EQ(facts(), fresh);

    // Damaged files change nothing and are written anew.
    for (const QByteArray &bad : {QByteArray("vesk font facts 9\n1 2 0 1 1 18 /x.ttf\n"),
                                  QByteArray("vesk font facts 2\n-5 x 0 1 1 18 /usr/share/fonts\n1 2 3\n"),
                                  written.left(written.size() - 7), QByteArray(4096, '\xff')}) {
        writeCache(bad);
        EXPECT_EQ(facts(), fresh);
        EXPECT_EQ(readCache(), written);
    }
    qputenv("XDG_CACHE_HOME", oldCache);
    if (oldCache.isEmpty())
        qunsetenv("XDG_CACHE_HOME");
    fonts::refreshInstalledFamilies();
}

// Whatever the environment, a test program keeps its caches (the font facts
// among them) in a folder of its own, never in the user's.
TEST(FontFamilies, TheTestsKeepTheFaceCacheOutOfTheUsersHome)
{
    const QString userCache = QDir::cleanPath(QDir::homePath() + "/.cache");
    const QString path = QDir::cleanPath(fonts::familyCacheFile());
    ASSERT_FALSE(path.isEmpty());
    EXPECT_FALSE(path.startsWith(userCache + "/")) << path.toStdString();
    EXPECT_TRUE(path.startsWith(QDir::cleanPath(QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"))) + "/"));
}

TEST(FontAliases, QtAndFontconfigDrawTheSameFaces)
{
    EXPECT_TRUE(fonts::installAliases());
    EXPECT_NE(fonts::aliasFontconfigXml().find("<string>ＭＳ Ｐゴシック</string>"), std::string::npos);
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
    QFont mincho(QString::fromUtf8("ＭＳ 明朝"));
    EXPECT_EQ(QFontInfo(mincho).family(), QStringLiteral("IPAMincho"));
}

namespace {

// The family of the face fontconfig picks for a name under config (nullptr:
// the current one, with the aliases once they are installed).
std::string MatchedFamily(FcConfig *config, const QString &name)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.toUtf8().constData()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    std::string family;
    FcChar8 *value = nullptr;
    if (found && FcPatternGetString(found, FC_FAMILY, 0, &value) == FcResultMatch)
        family = reinterpret_cast<const char *>(value);
    if (found)
        FcPatternDestroy(found);
    return family;
}

} // namespace

// The system's lists for the generic families name "MS Gothic", "MS Mincho"
// and "MS UI Gothic" among their fallbacks: the aliases may not reach in
// there, or the widgets' Latin text ("mm" beside a number field) draws with
// a fixed-pitch Japanese face's half-width glyphs.
TEST(FontAliases, GenericFamiliesKeepTheSystemsFaces)
{
    ASSERT_TRUE(fonts::installAliases());
    FcConfig *system = FcInitLoadConfigAndFonts();
    ASSERT_NE(system, nullptr);
    const QString widgets = QGuiApplication::font().family();
    for (const QString &generic : {widgets, QStringLiteral("sans-serif"), QStringLiteral("serif"),
                                   QStringLiteral("monospace"), QStringLiteral("system-ui")}) {
        SCOPED_TRACE(generic.toStdString());
        EXPECT_EQ(MatchedFamily(nullptr, generic), MatchedFamily(system, generic));
    }
    EXPECT_EQ(QFontInfo(QGuiApplication::font()).family().toStdString(), MatchedFamily(system, widgets));
    // Asked for by name, the Windows faces still draw with the Japanese ones.
    for (const char *name : {"MS Gothic", "MS UI Gothic", "ＭＳ Ｐゴシック"})
        EXPECT_EQ(MatchedFamily(nullptr, QString::fromUtf8(name)),
                  fonts::findAlias(name)->targets.front()) << name;
    FcConfigDestroy(system);
}

TEST(FontNoto, CffOutlinesComeAsClosedCubicRecords)
{
    for (const char *face : {"Noto Sans CJK JP", "Noto Serif CJK JP"}) {
        Font f = makeFont(face, -1000);
        ASSERT_EQ(f.resolvedFamily(), face);
        for (char32_t ch : {U'あ', U'驚', U'g'}) {
            GLYPHMETRICS gm;
            NativeOutline o;
            ASSERT_TRUE(f.GetGlyphOutlineW(ch, gm, o)) << face;
            ASSERT_FALSE(o.contours.empty()) << face;
            bool cubic = false;
            for (const auto &c : o.contours) {
                ASSERT_GT(c.curveCount, 0u);
                for (uint32_t k = 0; k < c.curveCount; ++k) {
                    const auto &curve = o.curves[c.firstCurve + k];
                    EXPECT_NE(curve.type, TT_PRIM_QSPLINE) << "CFF faces have no quadratic pieces";
                    if (curve.type == TT_PRIM_CSPLINE) {
                        cubic = true;
                        EXPECT_EQ(curve.pointCount % 3, 0u);
                    }
                }
            }
            if (ch != U'驚') { // the kanji may be all straight strokes
                EXPECT_TRUE(cubic) << face;
            }
            EXPECT_GT(gm.gmCellIncX, 0);
            EXPECT_LE(gm.gmBlackBoxX, 1000u + 200u);
        }
    }
}

TEST(FontNoto, WindowsNamesFallBackToNotoWithoutTheIpaFaces)
{
    // A process whose fontconfig knows only the Noto CJK faces, as on a
    // desktop without the IPA packages.
    QTemporaryDir dir;
    const std::string conf = dir.filePath("fonts.conf").toStdString();
    FILE *f = std::fopen(conf.c_str(), "w");
    ASSERT_TRUE(f);
    std::fprintf(f,
                 "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                 "<fontconfig><dir>/usr/share/fonts/opentype/noto</dir><cachedir>%s</cachedir></fontconfig>\n",
                 dir.filePath("cache").toUtf8().constData());
    std::fclose(f);
    // A fresh process: this one has already resolved the names.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(WrongFallbacks(conf)), ::testing::ExitedWithCode(0), "");
}

// The glyph handed to the painter for PDF files and printers must cover
// exactly what the font's own outline covers, in every orientation; a
// vertical form, which no character of the face names, is handed over as
// the face's plain glyph of the character, unseen, for the text alone.
TEST(FontQtGlyph, CoversTheSameAreaAsTheOutline)
{
    struct Case {
        const char *face;
        const char *ch;
        int escapement;
        int width;
        bool italic;
    } cases[] = {
        {"ＭＳ ゴシック", "山", 0, 0, false},   {"ＭＳ 明朝", "様", 0, 0, false},
        {"ＭＳ 明朝", "A", 450, 0, false},      {"ＭＳ ゴシック", "東", 0, 60, false},
        {"ＭＳ ゴシック", "g", 0, 0, true},     {"@ＭＳ 明朝", "あ", 2700, 0, false},
        {"@ＭＳ ゴシック", "ー", 2700, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + c.ch);
        LOGFONT lf = makeFont(c.face, -200, c.escapement, FW_NORMAL, c.width).logFont();
        lf.lfItalic = c.italic;
        const Font font = Font::create(lf);
        QtGlyph glyph;
        ASSERT_TRUE(font.qtGlyph(code(c.ch), glyph));
        const QList<quint32> plain = glyph.font.glyphIndexesForString(QString::fromUtf8(c.ch));
        if (glyph.hidden) {
            EXPECT_EQ(c.escapement, 2700) << "only a vertical form is not the face's own glyph";
            EXPECT_EQ(plain, QList<quint32>{glyph.index});
            continue;
        }
        // Both in device orientation (y down), origin on the baseline.
        const QPainterPath own = font.textPath(QString::fromUtf8(c.ch));
        const QPainterPath qt = (glyph.place * QTransform(1, 0, 0, -1, 0, 0))
                                    .map(glyph.font.pathForGlyph(glyph.index));
        const QRectF a = own.boundingRect(), b = qt.boundingRect();
        EXPECT_NEAR(a.left(), b.left(), 0.05);
        EXPECT_NEAR(a.top(), b.top(), 0.05);
        EXPECT_NEAR(a.right(), b.right(), 0.05);
        EXPECT_NEAR(a.bottom(), b.bottom(), 0.05);
        // And pixel for pixel, apart from edge pixels.
        auto fill = [&](const QPainterPath &p) {
            QImage img(400, 400, QImage::Format_Grayscale8);
            img.fill(0);
            QPainter painter(&img);
            painter.translate(200 - a.center().x(), 200 - a.center().y());
            painter.fillPath(p, Qt::white);
            return img;
        };
        const QImage x = fill(own), y = fill(qt);
        int inked = 0, differ = 0;
        for (int r = 0; r < 400; ++r)
            for (int k = 0; k < 400; ++k) {
                inked += x.pixelColor(k, r).value() > 128;
                differ += std::abs(x.pixelColor(k, r).value() - y.pixelColor(k, r).value()) > 128;
            }
        EXPECT_GT(inked, 100);
        EXPECT_LE(differ, inked / 100 + 2);
    }
}

TEST(FontQtGlyph, SyntheticBoldIsAnUnseenGlyphAndNullFontsHaveNone)
{
    QtGlyph glyph;
    EXPECT_FALSE(Font().qtGlyph(code("山"), glyph));
    // The IPA faces have no bold of their own: the bold is synthetic, its
    // outline the ink and the face's glyph the text.
    ASSERT_TRUE(makeFont("ＭＳ ゴシック", -200, 0, FW_BOLD).qtGlyph(code("山"), glyph));
    EXPECT_TRUE(glyph.hidden);
    EXPECT_EQ(glyph.font.glyphIndexesForString(QString::fromUtf8("山")), QList<quint32>{glyph.index});
    ASSERT_TRUE(makeFont("ＭＳ ゴシック", -200).qtGlyph(code("山"), glyph));
    EXPECT_FALSE(glyph.hidden);
    // The space has no outline.
    EXPECT_FALSE(makeFont("ＭＳ ゴシック", -200).qtGlyph(code(" "), glyph));
}

TEST(FontQtGlyph, TextsPlaceEveryGlyphAsTheTextPathDoes)
{
    for (const char *face : {"ＭＳ ゴシック", "@ＭＳ 明朝"}) {
        SCOPED_TRACE(face);
        const Font font = makeFont(face, -120, face[0] == '@' ? 2700 : 0);
        const QString text = QString::fromUtf8("東京 ABC ー１");
        std::vector<QtGlyph> glyphs;
        ASSERT_TRUE(font.qtGlyphs(text, 30, 200, glyphs));
        EXPECT_EQ(glyphs.size(), 7u); // the spaces have no outline
        QPainterPath all;
        for (const QtGlyph &g : glyphs)
            all.addPath(g.place.map(g.font.pathForGlyph(g.index)));
        const QRectF a = font.textPath(text, 30, 200).boundingRect(), b = all.boundingRect();
        EXPECT_NEAR(a.left(), b.left(), 0.05);
        EXPECT_NEAR(a.top(), b.top(), 0.05);
        EXPECT_NEAR(a.right(), b.right(), 0.05);
        EXPECT_NEAR(a.bottom(), b.bottom(), 0.05);
    }
}
