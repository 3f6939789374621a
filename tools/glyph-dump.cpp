// Prints the metrics and outline records of a text in a font:
//   glyph-dump FACE SIZE TEXT [--vertical] [--bold] [--italic] [--cubic]
// FACE and TEXT in UTF-8; SIZE is the em height in the font's units. With
// --vertical the "@" form of the face is used with the escapement of vertical
// writing; --cubic prints the converted cubic contours as well.
#include "platform/Codepage.h"
#include "platform/Font.h"
#include "textengine/TTBezier.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Creates a font from the command line, prints its metrics once, and then prints the native
// outline of the text character by character. The arguments are checked before the font is made,
// since the face and size go into the LOGFONT. An outline is a set of contours, made of lines and
// curves whose points lie in one shared array, and printFixed writes those fixed-point values as
// decimals. With --cubic the same outline also goes through CTTBezier, and the converted contours
// follow the native ones.
void printFixed(const POINTFX &p)
{
    std::printf(" (%.5f, %.5f)", p.x.toDouble(), p.y.toDouble());
}

// Returns the exit code, so main can leave with "return usage()". The code is 2, apart from the 1
// used for a bad size, face name or missing font.
int usage()
{
    std::fprintf(stderr, "usage: glyph-dump FACE SIZE TEXT [--vertical] [--bold] [--italic] [--cubic]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The program name and three fixed arguments make four. argv[1] to argv[3] are read below
    // without another check, and options start at argv[4].
    if (argc < 4)
        return usage();
    bool vertical = false, bold = false, italic = false, cubic = false;
    for (int i = 4; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--vertical"))
            vertical = true;
        else if (!std::strcmp(argv[i], "--bold"))
            bold = true;
        else if (!std::strcmp(argv[i], "--italic"))
            italic = true;
        else if (!std::strcmp(argv[i], "--cubic"))
            cubic = true;
        else
            return usage();
    }
    // LOGFONT takes the face name in code page 932, so a name that cannot be converted ends the
    // run here. The text itself stays Unicode and needs no such conversion.
    std::optional<std::string> face = codepage::fromUtf8(argv[1]);
    if (!face) {
        std::fprintf(stderr, "glyph-dump: the face name has no code page 932 form\n");
        return 1;
    }
    char *end = nullptr;
    long size = std::strtol(argv[2], &end, 10);
    // strtol stops at the first character it cannot use, so "12pt" leaves end at the "p" and is
    // refused. An empty argument gives 0 and fails the range test.
    if (!end || *end || size <= 0 || size > 16000) {
        std::fprintf(stderr, "glyph-dump: SIZE must be a number from 1 to 16000\n");
        return 1;
    }
    LOGFONT lf;
    // In a LOGFONT a negative height asks for the em height, a positive one for the cell height
    // with the internal leading. SIZE 24 therefore becomes -24.
    lf.lfHeight = -int(size);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lf.setFaceName(vertical ? "@" + *face : *face);
    // Escapement counts tenths of a degree anticlockwise, so -900 is a quarter turn clockwise and
    // the line runs downwards.
    if (vertical)
        lf.lfEscapement = -900;
    Font font = Font::create(lf);
    if (font.isNull()) {
        std::fprintf(stderr, "glyph-dump: no font is installed\n");
        return 1;
    }
    TEXTMETRIC tm = font.GetTextMetrics();
    std::printf("face \"%s\" -> %s (%s)%s\n", argv[1], font.resolvedFamily().c_str(),
                font.faceFile().toUtf8().constData(), vertical ? " vertical" : "");
    std::printf("em %d height %d ascent %d descent %d internal-leading %d external-leading %d\n", font.emHeight(),
                tm.tmHeight, tm.tmAscent, tm.tmDescent, tm.tmInternalLeading, tm.tmExternalLeading);
    std::printf("average-width %d max-width %d weight %d italic %d charset %d pitch-and-family 0x%02X\n",
                tm.tmAveCharWidth, tm.tmMaxCharWidth, tm.tmWeight, tm.tmItalic, tm.tmCharSet, tm.tmPitchAndFamily);

    QString text = QString::fromUtf8(argv[3]);
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF is looked up as one glyph and not
    // as two halves.
    for (uint ch : text.toUcs4()) {
        GLYPHMETRICS gm;
        NativeOutline outline;
        font.GetGlyphOutlineW(char32_t(ch), gm, outline);
        std::printf("\nU+%04X \"%s\" black-box %ux%u origin (%d, %d) cell-inc (%d, %d) contours %zu\n", ch,
                    QString::fromUcs4(reinterpret_cast<const char32_t *>(&ch), 1).toUtf8().constData(), gm.gmBlackBoxX,
                    gm.gmBlackBoxY, gm.gmptGlyphOrigin.x, gm.gmptGlyphOrigin.y, gm.gmCellIncX, gm.gmCellIncY,
                    outline.contours.size());
        for (size_t c = 0; c < outline.contours.size(); ++c) {
            const NativeOutline::Contour &contour = outline.contours[c];
            std::printf("  contour %zu start", c);
            printFixed(contour.start);
            std::printf("\n");
            for (uint32_t k = 0; k < contour.curveCount; ++k) {
                // Indexes go through two levels. A contour names a run of curves, and a curve a
                // run of points, both in arrays shared by the whole glyph. With firstCurve 4 and
                // curveCount 3 the contour owns curves 4, 5 and 6. Its start point is stored
                // apart, which is why it is printed before them.
                const NativeOutline::Curve &curve = outline.curves[contour.firstCurve + k];
                const char *kind = curve.type == TT_PRIM_LINE      ? "line"
                                   : curve.type == TT_PRIM_QSPLINE ? "qspline"
                                                                   : "cspline";
                std::printf("    %s", kind);
                for (uint32_t i = 0; i < curve.pointCount; ++i)
                    printFixed(outline.points[curve.firstPoint + i]);
                std::printf("\n");
            }
        }
        if (cubic) {
            CTTBezier bezier;
            bezier.Convert(outline);
            // The converted contours form a chain: Points gives the first, NextContour the one
            // after it, and null ends the loop.
            for (const TTCONTOUR *c = bezier.Points(); c; c = bezier.NextContour(c)) {
                const double *p = CTTBezier::ContourPoints(c);
                // Coordinates lie as x, y pairs in one array of doubles, so point 3 is p[6] and
                // p[7].
                std::printf("  cubic %u points:", c->count);
                for (uint32_t i = 0; i < c->count; ++i)
                    std::printf(" (%.3f, %.3f)", p[2 * i], p[2 * i + 1]);
                std::printf("\n");
            }
            // Bounds are printed only if there was a contour to measure; a space normally has
            // none.
            if (bezier.ContourCount())
                std::printf("  bounds (%.3f, %.3f) - (%.3f, %.3f)\n", bezier.boundsMin.x, bezier.boundsMin.y,
                            bezier.boundsMax.x, bezier.boundsMax.y);
        }
    }
    return 0;
}
