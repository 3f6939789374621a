// The font layer on the Noto CJK faces that most desktops carry: their CFF
// outlines come through as cubic records, and the Windows face names fall
// back to them where the IPA faces are missing.
#include "platform/Codepage.h"
#include "platform/Font.h"
#include "platform/FontAliases.h"

#include <QTemporaryDir>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

Font makeFont(const char *utf8Face, int height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.setFaceName(*codepage::fromUtf8(utf8Face));
    return Font::create(lf);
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
            if (ch != U'驚') // the kanji may be all straight strokes
                EXPECT_TRUE(cubic) << face;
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
    EXPECT_EXIT(std::exit(WrongFallbacks(conf)), ::testing::ExitedWithCode(0), "");
}
