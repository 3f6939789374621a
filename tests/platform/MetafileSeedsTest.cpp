// Writes the seed corpus of the metafile fuzz harness (run with
// VESK_WRITE_SEEDS=1): small pictures of every record kind the player knows.
#include "platform/DcTypes.h"
#include "support/MetafileBytes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The only checks here are that each file opens; how the pictures play is not tested.
TEST(MetafileSeeds, WriteSeedCorpus)
{
    // An ordinary test run must leave the source tree untouched. A variable set to an empty value
    // counts as unset.
    if (qEnvironmentVariableIsEmpty("VESK_WRITE_SEEDS"))
        GTEST_SKIP() << "set VESK_WRITE_SEEDS=1 to rewrite fuzz/corpus/metafile";
    using namespace mfbytes;
    const QString dir = QStringLiteral(VESK_SOURCE_DIR "/fuzz/corpus/metafile");
    // QFile does not create directories, so the path has to exist before the first write.
    QDir().mkpath(dir);
    auto write = [&](const char *name, const std::vector<uint8_t> &b) {
        QFile f(dir + "/" + name);
        // A failed assertion returns from this lambda only; the test goes on to the next picture.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(b.data()), qint64(b.size()));
    };
    Wmf w;
    w.objects = 4;
    // Creation records carry no index: each new object takes the lowest free slot, so the pen is
    // 0, the brush 1 and the font 2. The Select calls depend on that order.
    w.Window(0, 0, 1440, 1440)
        .Pen(0, 5, 0xFAFAF9)
        .Select(0)
        .MoveTo(0, 0)
        .LineTo(1440, 720)
        .Brush(2, 0xFF, 3)
        .Select(1)
        .Polygon({{0, 0}, {100, 0}, {50, 80}})
        .Rec(0x0538, {2, 3, 3, 0, 0, 10, 0, 5, 5, 20, 0, 30, 0, 25, 5})
        .Font(120, "\x82\x6c\x82\x72 \x96\xbe\x92\xa9")
        .Select(2)
        .Text(10, 10, "\x88\xf3\x8a\xd3")
        .Rec(0x0A32, {20, 20, 2, 6, 0, 0, 100, 100}, {'A', 'B'})
        .ClipRect(0, 0, 700, 700)
        .Rec(0x0415, {20, 20, 10, 10})
        .Rec(0x001E, {})
        .Rec(0x041B, {400, 400, 100, 100})
        .Rec(0x0418, {400, 400, 100, 100})
        .Rec(0x061C, {20, 20, 400, 400, 100, 100})
        .Rec(0x0817, {0, 100, 100, 0, 200, 200, 0, 0})
        .Rec(0x081A, {0, 100, 100, 0, 200, 200, 0, 0})
        .Rec(0x0127, {0xFFFF})
        .StretchDib(0, 0, 100, 100, 3, 2, 0x00FF00)
        .Rec(0x0B41, {0x20, 0xCC, 2, 3, 0, 0, 50, 50, 0, 0}, Dib24(3, 2, 0xFF))
        .Rec(0x0940, {0x20, 0xCC, 0, 0, 2, 3, 0, 0}, Dib24(3, 2, 0xFF))
        .Rec(0x061D, {0x21, 0xF0, 10, 10, 5, 5})
        .Rec(0x0103, {MM_ANISOTROPIC})
        .Rec(0x0410, {1, 2, 1, 2})
        .Delete(0)
        .Delete(1);
    // The same records go out twice, with a placeable header in front and without one, so that
    // both kinds of file are covered.
    write("placeable.wmf", w.Bytes(1440, 0, 0, 1440, 1440));
    write("plain.wmf", w.Bytes());

    Emf e;
    // Slot 0 is reserved in an enhanced metafile, so the handles used here, 1 to 4, need a count
    // of at least 5.
    e.handles = 6;
    // Here each creation record names its own handle. Transform factors travel as raw float bits:
    // 0x3F800000 is 1 and 0x3F000000 is 0.5, so record 36 adds half of x to y. The last Select has
    // the top bit set and so names a stock object, which works although handle 4 was just deleted.
    e.Pen(1, 0, 3, 0xFF)
        .Select(1)
        .Brush(2, 2, 0xFF00, 4)
        .Select(2)
        .Polygon({{0, 0}, {200, 0}, {100, 100}})
        .PolyBezier({{0, 100}, {50, 0}, {150, 0}, {200, 100}})
        .Points(6, {{10, 10}, {20, 30}})
        .Points(86, {})
        .Rec(8, {0, 0, 0, 0, 2, 6, 3, 3, 0, 0, 1, 0, 1, 1, 5, 5, 6, 5, 6, 6})
        .Font(3, 20, QStringLiteral("Arial"))
        .Select(3)
        .TextW(10, 10, QStringLiteral("Hi"))
        .StretchDib(100, 50, 100, 50, 2, 2, 0xFF0000)
        .Rec(33, {})
        .ClipRect(0, 0, 50, 50)
        .Rec(75, {48, RGN_AND, 32, 1, 1, 16, 0, 0, 10, 10, 0, 0, 10, 10})
        .Rec(59, {})
        .Rec(27, {0, 0})
        .Rec(54, {50, 50})
        .Rec(61, {})
        .Rec(60, {})
        .Rec(63, {0, 0, 0, 0})
        .Rec(34, {uint32_t(-1)})
        .Rec(17, {MM_ANISOTROPIC})
        .Rec(9, {1000, 1000})
        .Rec(11, {200, 100})
        .Rec(36, {0x3F800000u, 0x3F000000u, 0, 0x3F800000u, 0, 0, 2})
        .Rec(95, {4, 0, 0, 0, 0, PS_GEOMETRIC | PS_ENDCAP_FLAT, 5, 0, 0xFF, 0, 0})
        .Select(4)
        .Rec(42, {0, 0, 100, 100})
        .Rec(47, {0, 0, 100, 100, 0, 50, 50, 0})
        .Rec(40, {4})
        .Select(0x80000008u);
    write("picture.emf", e.Bytes(0, 0, 2000, 1000));

    // A picture counting y upward with text and arcs, single-byte Western
    // text, text before any font, blended and band-wise bitmaps and a clip
    // region of many rectangles.
    std::vector<std::array<int, 4>> runs;
    // Ten columns by four rows of 15 x 20 boxes with gaps of 5: the last, i = 39, is (180,
    // 75)-(195, 95), still inside the 200 x 100 pixel frame.
    for (int i = 0; i < 40; ++i)
        runs.push_back({(i % 10) * 20, (i / 10) * 25, (i % 10) * 20 + 15, (i / 10) * 25 + 20});
    Emf up;
    up.handles = 3;
    // The first text must stay ahead of Font to reach the default font. MM_LOMETRIC counts y
    // upward, so points below the origin are negative, and MM_TEXT turns y down again for the
    // bitmaps. Blend word 0x01800000 joins per-pixel alpha with a constant of 128; 0x00800000 has
    // the constant alone. SetDibits supplies two rows of a four-row picture, starting at row 1.
    up.TextW(5, 5, QStringLiteral("default"))
        .Rec(17, {MM_LOMETRIC})
        .Font(1, -40, QStringLiteral("Arial"), 0)
        .Select(1)
        .TextA(100, -100, "\x80 \x93quoted\x94\x85")
        .Rec(45, {500, uint32_t(-500), 700, uint32_t(-700), 800, uint32_t(-600), 600, uint32_t(-400)})
        .Rec(47, {500, uint32_t(-500), 700, uint32_t(-700), 800, uint32_t(-600), 600, uint32_t(-400)})
        .Rec(17, {MM_TEXT})
        .AlphaBlend(10, 10, 40, 20, 0x01800000u, Dib32(2, 1, {0x80000080, 0xFF00FF00}))
        .AlphaBlend(60, 10, 40, 20, 0x00800000u, Dib24(2, 2, 0xFF))
        .SetDibits(10, 40, 0, 0, 2, 4, 1, 2, DibRows24(2, 4, {0xFF0000, 0x00FF00}))
        .ClipRegion(runs)
        .Rec(43, {0, 0, 200, 100});
    write("y-up-blend.emf", up.Bytes(0, 0, 2000, 1000));

    Wmf moved;
    moved.objects = 1;
    // Only the window's origin is set, so the extent has to come from the frame: (120, 120) lies
    // 20 units in from its corner.
    moved.Rec(0x020B, {100, 100})
        .Text(120, 120, "default")
        .Font(40, "Arial", 0)
        .Select(0)
        .Text(120, 200, "\x80\x85")
        .Rec(0x0817, {300, 600, 500, 800, 600, 700, 400, 500});
    write("window-origin.wmf", moved.Bytes(1440, 0, 0, 1000, 1000));
    Wmf upWmf;
    // The window starts at y = 1000 and runs down to 0, so the text at 900 sits 100 units below
    // the top edge. For the same reason the last record's box has its bottom, 300, below its top,
    // 500, in value.
    upWmf.Window(0, 1000, 1000, -1000).Text(100, 900, "up").Rec(0x0830, {600, 600, 400, 800, 300, 700, 500, 500});
    write("y-up.wmf", upWmf.Bytes());
}
