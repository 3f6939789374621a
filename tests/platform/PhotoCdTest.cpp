// The Photo CD pack reader on packs made in the test.
#include "support/PhotoCdPack.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace photocd;
using testpcd::Ycc;

namespace {

// Four areas: upper left red, upper right blue, lower half dark and light
// greys, in every plane.
Ycc Quadrants(int resolution, int x, int y)
{
    // The areas scale with the plane, so one picture serves at every size: the edges fall at (96,
    // 64) in 192 x 128, at (192, 128) in 384 x 256 and at (384, 256) in 768 x 512.
    const QSize s = PlaneSize(resolution);
    if (y < s.height() / 2)
        return x < s.width() / 2 ? Ycc{120, 100, 200} : Ycc{90, 220, 110};
    return x < s.width() / 2 ? Ycc{40, 156, 137} : Ycc{170, 156, 137};
}

// Goes through the reader's own YccToRgb, so a match shows that samples land on the right pixels
// but says nothing of the conversion itself; YccColoursAsRgb pins that with fixed numbers.
QRgb Expected(int resolution, int x, int y)
{
    const Ycc c = Quadrants(resolution, x, y);
    return YccToRgb(c[0], c[1], c[2]);
}

// Stops at the first call that fails and returns its code, so `out` is only touched once the three
// earlier calls have succeeded. The returned code does not tell which step it came from.
int DecodePack(const QByteArray &pack, int resolution, int format, QImage &out)
{
    PhotoCdImage image;
    int rc = image.OpenData(pack);
    if (rc == PCD_OK)
        rc = image.SetResolution(resolution);
    if (rc == PCD_OK)
        rc = image.SetFormat(format);
    if (rc == PCD_OK)
        rc = image.Decode(out);
    return rc;
}

} // namespace

TEST(PhotoCd, YccColoursAsRgb)
{
    // Neutral chroma gives grey; the others worked out by hand from Kodak's
    // constants, with values beyond the range held at its ends.
    EXPECT_EQ(YccToRgb(100, 156, 137), qRgb(136, 136, 136));
    // Luma 120 scales by 1.3584 to 163. Red adds 1.8215 * (200 - 137), reaching about 278 and held
    // at 255; blue adds 2.2179 * (100 - 156), leaving 39.
    EXPECT_EQ(YccToRgb(120, 100, 200), qRgb(255, 129, 39));
    EXPECT_EQ(YccToRgb(0, 255, 0), qRgb(0, 84, 220));
    EXPECT_EQ(YccToRgb(255, 156, 137), qRgb(255, 255, 255));
    EXPECT_EQ(YccToGrey(100), 136);
    // 200 * 1.3584 is about 272, so lumas well below 255 already come out as full white.
    EXPECT_EQ(YccToGrey(200), 255);
}

TEST(PhotoCd, EachBaseSizeDecodesWithItsColours)
{
    const QByteArray pack = testpcd::MakePack(Quadrants);
    for (int r : {PCD_BASE16, PCD_BASE4, PCD_BASE}) {
        SCOPED_TRACE(r);
        const QSize size = PlaneSize(r);
        const int w = size.width(), h = size.height();
        // The probes sit right at the edges between areas, where a shift by one pixel or a blend
        // shows: at 384 x 256, (191, 127) must still be red and (192, 1) already blue. The corners
        // catch a short last row or column.
        const QPoint probes[] = {{0, 0}, {w / 2 - 1, h / 2 - 1}, {w / 2, 1}, {w - 1, h / 2 - 2}, {3, h - 1}, {w - 1, h - 1}};

        QImage rgb;
        ASSERT_EQ(DecodePack(pack, r, PCD_FORMAT_RGB, rgb), PCD_OK);
        EXPECT_EQ(rgb.size(), size);
        for (QPoint p : probes)
            EXPECT_EQ(rgb.pixel(p), Expected(r, p.x(), p.y())) << p.x() << "," << p.y();

        QImage grey;
        ASSERT_EQ(DecodePack(pack, r, PCD_FORMAT_GREY, grey), PCD_OK);
        EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(grey.size(), size);
        // Grey output depends on luma alone, hence element 0. qGray gives the value back unchanged
        // when red, green and blue are equal.
        for (QPoint p : probes)
            EXPECT_EQ(qGray(grey.pixel(p)), YccToGrey(Quadrants(r, p.x(), p.y())[0]));

        // Four colours fit a palette exactly.
        QImage palette;
        ASSERT_EQ(DecodePack(pack, r, PCD_FORMAT_PALETTE, palette), PCD_OK);
        EXPECT_EQ(palette.format(), QImage::Format_Indexed8);
        EXPECT_LE(palette.colorCount(), 256);
        // pixel() looks the index up in the colour table, so this compares colours and leaves the
        // order of the palette free.
        for (QPoint p : probes)
            EXPECT_EQ(palette.pixel(p), Expected(r, p.x(), p.y()));
    }
}

TEST(PhotoCd, RotationTurnsThePhotoUpright)
{
    // A quarter turn anticlockwise: the stored upper right (blue) comes to
    // the upper left.
    const QByteArray pack = testpcd::MakePack(Quadrants, 1);
    QImage out;
    ASSERT_EQ(DecodePack(pack, PCD_BASE4, PCD_FORMAT_RGB, out), PCD_OK);
    EXPECT_EQ(out.size(), QSize(256, 384));
    // For this turn, upright (x, y) comes from stored (383 - y, x): (0, 0) from (383, 0), and
    // (255, 383) from (0, 255).
    EXPECT_EQ(out.pixel(0, 0), Expected(PCD_BASE4, 383, 0));
    EXPECT_EQ(out.pixel(255, 383), Expected(PCD_BASE4, 0, 255));
    const QByteArray half = testpcd::MakePack(Quadrants, 2);
    ASSERT_EQ(DecodePack(half, PCD_BASE16, PCD_FORMAT_RGB, out), PCD_OK);
    EXPECT_EQ(out.size(), QSize(192, 128));
    // A half turn keeps width and height but reverses both axes, so the first pixel is the stored
    // last one, (191, 127).
    EXPECT_EQ(out.pixel(0, 0), Expected(PCD_BASE16, 191, 127));
}

TEST(PhotoCd, LargestSizeOnlyWhenThePackHasIt)
{
    unsigned mask = 0;
    PhotoCdImage plain;
    ASSERT_EQ(plain.OpenData(testpcd::MakePack(Quadrants)), PCD_OK);
    ASSERT_EQ(plain.Resolutions(mask), PCD_OK);
    // The mask has one bit for each size the pack offers: three here, and a fourth below once the
    // pack has the larger layer.
    EXPECT_EQ(mask, 0b1110u);
    // Choosing a valid size succeeds even when the pack lacks it; only Decode reports that, and it
    // leaves the image null.
    ASSERT_EQ(plain.SetResolution(PCD_4BASE), PCD_OK);
    QImage out;
    EXPECT_EQ(plain.Decode(out), PCD_NO_RESOLUTION);
    EXPECT_TRUE(out.isNull());

    PhotoCdImage large;
    ASSERT_EQ(large.OpenData(testpcd::AddFourBaseLayer(testpcd::MakePack(Quadrants, 0, 1), {})), PCD_OK);
    ASSERT_EQ(large.Resolutions(mask), PCD_OK);
    EXPECT_EQ(mask, 0b11110u);
}

namespace {

// Luma differences a 768 x 512 picture cannot hold: a checkerboard of single
// pixels over the red area, and differences that run past either end of the
// luma range over the two grey ones.
int FineDetail(int x, int y)
{
    // Coordinates are those of the 1536 x 1024 picture, where the areas meet at x = 768 and y =
    // 512. All three patches keep clear of those edges, so the probes there see the bare
    // enlargement.
    if (x >= 100 && x < 400 && y >= 100 && y < 300)
        return (x + y) % 2 ? 32 : -32;
    if (x >= 100 && x < 200 && y >= 700 && y < 800)
        return -64;
    if (x >= 1000 && x < 1100 && y >= 700 && y < 800)
        return 127;
    return 0;
}

// EXPECT_EQ, because gtest's ASSERT macros cannot be used in a function that returns a value. A
// failed decode therefore still returns its image, and callers should check the size before
// relying on pixels.
QImage DecodeFourBase(const QByteArray &pack, int format)
{
    QImage out;
    EXPECT_EQ(DecodePack(pack, PCD_4BASE, format, out), PCD_OK);
    return out;
}

} // namespace

TEST(PhotoCd, FourBaseIsTheEnlargedBasePlusTheLayersDifferences)
{
    testpcd::Layer layer;
    layer.delta = FineDetail;
    const QByteArray pack = testpcd::AddFourBaseLayer(testpcd::MakePack(Quadrants, 0, 1), layer);
    const QImage rgb = DecodeFourBase(pack, PCD_FORMAT_RGB);
    ASSERT_EQ(rgb.size(), QSize(1536, 1024));
    // Only luma takes the differences: 150 + 150 is even and loses 32, 151 + 150 is odd and gains
    // 32, while chroma stays at 100 and 200. Column 767 lies between Base columns 383 (red) and
    // 384 (blue), so its luma is (120 + 90 + 1) / 2 = 105; row 511 lies between Base rows 255 and
    // 256 in the same way.
    const struct {
        QPoint at;
        QRgb colour;
    } probes[] = {
        {{150, 150}, YccToRgb(120 - 32, 100, 200)},
        {{151, 150}, YccToRgb(120 + 32, 100, 200)},
        {{150, 750}, YccToRgb(0, 156, 137)},   // 40 - 64 held at 0
        {{1050, 750}, YccToRgb(255, 156, 137)}, // 170 + 127 held at 255
        {{1200, 100}, YccToRgb(90, 220, 110)},  // no difference
        // Between two areas the enlargement takes the mean (rounded up) of
        // the stored neighbours, chroma too (its planes enlarged likewise).
        {{767, 100}, YccToRgb((120 + 90 + 1) / 2, (100 + 220 + 1) / 2, (200 + 110 + 1) / 2)},
        {{100, 511}, YccToRgb((120 + 40 + 1) / 2, (100 + 156 + 1) / 2, (200 + 137 + 1) / 2)},
    };
    for (const auto &p : probes)
        EXPECT_EQ(rgb.pixel(p.at), p.colour) << p.at.x() << "," << p.at.y();

    // An enlargement of Base alone has none of that detail.
    QImage base;
    ASSERT_EQ(DecodePack(pack, PCD_BASE, PCD_FORMAT_RGB, base), PCD_OK);
    const QImage enlarged = base.scaled(1536, 1024, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Base is flat red here, so the two neighbours are equal however it is enlarged. The
    // difference between them in the decoded picture can only come from the layer.
    EXPECT_EQ(enlarged.pixel(150, 150), enlarged.pixel(151, 150));
    EXPECT_NE(rgb.pixel(150, 150), rgb.pixel(151, 150));

    const QImage grey = DecodeFourBase(pack, PCD_FORMAT_GREY);
    EXPECT_EQ(qGray(grey.pixel(151, 150)), YccToGrey(152));
    EXPECT_EQ(qGray(grey.pixel(150, 750)), YccToGrey(0));

    // Turned upright like the other sizes.
    const QImage turned =
        DecodeFourBase(testpcd::AddFourBaseLayer(testpcd::MakePack(Quadrants, 1, 1), layer), PCD_FORMAT_RGB);
    ASSERT_EQ(turned.size(), QSize(1024, 1536));
    // Upright (x, y) comes from stored (1535 - y, x), so this is stored pixel (151, 150), with
    // luma 120 + 32 = 152.
    EXPECT_EQ(turned.pixel(150, 1535 - 151), YccToRgb(152, 100, 200));
}

TEST(PhotoCd, AFourBaseLayerCutOrDamagedIsRefused)
{
    testpcd::Layer plain;
    plain.delta = FineDetail;
    // Made as for a pack with a 4 Base layer, but with none appended. Decoding it as it stands
    // gives PCD_READ_ERROR, not the PCD_NO_RESOLUTION of a pack that does not offer the size.
    const QByteArray base = testpcd::MakePack(Quadrants, 0, 1);
    const QByteArray good = testpcd::AddFourBaseLayer(base, plain);
    // The code table opens the layer. Its entries begin one byte in and take four bytes each,
    // starting with the code's length less one: `table + 1` is the first entry's length, `table +
    // 1 + 4 + 1` the first code byte of the second.
    const int table = int(kFourBaseLayerOffset);

    QByteArray tooLong = good;
    tooLong[table + 1] = char(16); // the first code 17 bits long
    QByteArray alike = good;
    alike[table + 1 + 4 + 1] = 0; // the second code begins with the first
    testpcd::Layer lacking = plain;
    // FineDetail needs -32 on half of its checkerboard, so this picture cannot be coded without
    // that entry. The index depends on the order of the default table.
    lacking.table.erase(lacking.table.begin() + 20); // the code of -32
    testpcd::Layer twice = plain;
    for (int y = 0; y < 1024; ++y)
        twice.lines.push_back(y == 5 ? 4 : y);
    testpcd::Layer missing = plain;
    for (int y = 0; y < 1023; ++y)
        missing.lines.push_back(y);
    // Ends the layer properly after 1023 lines, so the fault is the absent line and not data that
    // runs out.
    missing.endMark = true;
    testpcd::Layer shuffled = plain;
    for (int y = 1023; y >= 0; --y)
        shuffled.lines.push_back(y);
    shuffled.alignLines = false;
    // A layer that stops after 100 lines in a pack that goes on with
    // megabytes of nothing: read no further than a layer can take.
    testpcd::Layer partial = plain;
    for (int y = 0; y < 100; ++y)
        partial.lines.push_back(y);
    QByteArray padded = testpcd::AddFourBaseLayer(base, partial);
    padded.append(QByteArray(4 << 20, '\0'));

    // Data that runs out is PCD_READ_ERROR; data that is there but contradicts itself is
    // PCD_DAMAGED_DATA. The padded pack belongs to the second kind, since its bytes do not run
    // out.
    const struct Case {
        const char *name;
        QByteArray data;
        int decode;
    } cases[] = {
        {"no layer after Base", base, PCD_READ_ERROR},
        {"table cut", good.left(table + 50), PCD_READ_ERROR},
        {"lines cut", good.left(good.size() - 1000), PCD_READ_ERROR},
        {"code longer than 16 bits", tooLong, PCD_DAMAGED_DATA},
        {"codes that begin alike", alike, PCD_DAMAGED_DATA},
        {"a code the table lacks", testpcd::AddFourBaseLayer(base, lacking), PCD_DAMAGED_DATA},
        {"a line twice", testpcd::AddFourBaseLayer(base, twice), PCD_DAMAGED_DATA},
        {"a line missing", testpcd::AddFourBaseLayer(base, missing), PCD_DAMAGED_DATA},
        {"lines that never end", padded, PCD_DAMAGED_DATA},
        {"lines in any order, off the byte", testpcd::AddFourBaseLayer(base, shuffled), PCD_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage out;
        EXPECT_EQ(DecodePack(c.data, PCD_4BASE, PCD_FORMAT_RGB, out), c.decode);
        EXPECT_EQ(out.isNull(), c.decode != PCD_OK);
        if (c.decode == PCD_OK) {
            // With the lines stored from last to first, this holds only if each is placed by the
            // number it carries and not by its position in the data.
            EXPECT_EQ(out.pixel(151, 150), YccToRgb(152, 100, 200));
        }
    }
}

TEST(PhotoCd, DamagedAndForeignFilesAreRefused)
{
    // The pack ends with the Base/4 plane, so dropping its last byte cuts that plane, and Base is
    // absent altogether.
    const QByteArray good = testpcd::MakePack(Quadrants, 0, 0, PCD_BASE4);
    QByteArray unsigned_ = good;
    unsigned_[int(kSignatureOffset) + 4] = 'X';
    QByteArray badAttributes = good;
    badAttributes[int(kAttributesOffset)] = char(0x0C);
    const struct Case {
        const char *name;
        QByteArray data;
        int resolution, open, decode;
    } cases[] = {
        {"empty", QByteArray(), PCD_BASE16, PCD_NOT_IMAGE_PACK, 0},
        {"header cut", good.left(int(kAttributesOffset)), PCD_BASE16, PCD_NOT_IMAGE_PACK, 0},
        {"no signature", unsigned_, PCD_BASE16, PCD_NOT_IMAGE_PACK, 0},
        {"bad attributes", badAttributes, PCD_BASE16, PCD_DAMAGED, 0},
        {"cut before the plane", good.left(int(kBase16Offset) + 100), PCD_BASE16, PCD_OK, PCD_READ_ERROR},
        {"cut inside the plane", good.left(good.size() - 1), PCD_BASE4, PCD_OK, PCD_READ_ERROR},
        {"plane missing", good, PCD_BASE, PCD_OK, PCD_READ_ERROR},
        {"whole", good, PCD_BASE4, PCD_OK, PCD_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PhotoCdImage image;
        ASSERT_EQ(image.OpenData(c.data), c.open);
        // Opening looks at the header only, so a missing or cut plane shows up in Decode. For
        // packs refused here the `decode` column is a filler that is not read.
        if (c.open != PCD_OK)
            continue;
        ASSERT_EQ(image.SetResolution(c.resolution), PCD_OK);
        QImage out;
        EXPECT_EQ(image.Decode(out), c.decode);
        EXPECT_EQ(out.isNull(), c.decode != PCD_OK);
    }

    PhotoCdImage image;
    EXPECT_EQ(image.Open("/nonexistent/photo.pcd"), PCD_READ_ERROR);
    ASSERT_EQ(image.OpenData(good), PCD_OK);
    // Size and format are checked when set, without waiting for Decode. The refused calls leave
    // the object usable: it is opened again below and decodes without a SetFormat call.
    EXPECT_EQ(image.SetResolution(5), PCD_BAD_ARGUMENT);
    EXPECT_EQ(image.SetResolution(0), PCD_BAD_ARGUMENT);
    EXPECT_EQ(image.SetFormat(12), PCD_BAD_ARGUMENT);

    // The same from a file.
    QTemporaryDir dir;
    QFile file(dir.filePath("photo.pcd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(good);
    // Closing writes out what QFile still buffers; the reader opens the file by name and would
    // otherwise find it short.
    file.close();
    ASSERT_EQ(image.Open(file.fileName()), PCD_OK);
    QImage out;
    ASSERT_EQ(image.SetResolution(PCD_BASE4), PCD_OK);
    EXPECT_EQ(image.Decode(out), PCD_OK);
    EXPECT_EQ(out.size(), QSize(384, 256));
}
