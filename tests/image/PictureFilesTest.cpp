/*
 * Writes small picture files into a temporary directory and loads them back, checking result code,
 * detected kind, size, colours and mask. Most tests go through LoadPictureFile by way of Load; the
 * PDF scaling and declared-size tests call the renderer and the raster reader directly. The
 * fixtures supply pictures whose pixels are known in advance, so the expected values can be worked
 * out by hand. The refusal tests feed in truncated, foreign, empty and missing files as well as a
 * pipe.
 */
#include "PictureFilesTest.h"

#include "image/PictureFiles.h"
#include "platform/imageio/PictureFile.h"
#include "platform/ui/Document.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace picture_fixtures;

namespace {

// The picture is held by pointer, so returning a Loaded by value hands over the pointer and leaves
// the CDIB itself in place.
struct Loaded {
    int rc = -1;
    int kind = 0;
    std::unique_ptr<CDIB> dib = std::make_unique<CDIB>();
};

Loaded Load(const QString &path)
{
    Loaded l;
    l.rc = LoadPictureFile(path, *l.dib, l.kind);
    return l;
}

// Gives -1 when the mask has no readable layout, a value that no expected sample (0 to 255) can
// match. Row 0 is the top of the picture.
int MaskAt(const CDIB &dib, int x, int y)
{
    const DIBMASK &m = dib.GetMask();
    DibLayout l;
    if (!GetDibLayout(m.hBits, l))
        return -1;
    return l.row(m.hBits.data(), y)[x];
}

class PictureFiles : public ::testing::Test
{
protected:
    // googletest builds a new fixture for each test, so names such as "a.png" can be reused
    // between tests; the directory goes away with the fixture.
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PictureFiles, EachFormatLoadsByContentWithItsKind)
{
    const QImage opaque = SamplePicture(false);
    ASSERT_TRUE(opaque.save(Path("a.png"), "PNG"));
    ASSERT_TRUE(opaque.save(Path("a.jpeg"), "JPEG", 100));
    ASSERT_TRUE(opaque.save(Path("a.tiff"), "TIFF"));
    ASSERT_TRUE(WriteBytes(Path("a.gif"), TestGif(false)));
    ASSERT_TRUE(WriteTestPdf(Path("a.pdf")));
    // A JPEG under the name of another format, and under ".jfif".
    ASSERT_TRUE(QFile::copy(Path("a.jpeg"), Path("photo.png")));
    ASSERT_TRUE(QFile::copy(Path("a.jpeg"), Path("photo.jfif")));

    // The PDF page of 100 x 50 points is expected at 200 x 100, since 144 dpi gives two pixels to
    // a point.
    const struct {
        const char *name;
        int kind;
        int width, height;
    } cases[] = {
        {"a.png", PICTURE_SOURCE_PNG, 8, 6},       {"a.jpeg", PICTURE_SOURCE_JPEG, 8, 6},
        {"a.tiff", PICTURE_SOURCE_TIFF, 8, 6},     {"a.gif", PICTURE_SOURCE_GIF, 4, 2},
        {"a.pdf", PICTURE_SOURCE_PDF, 200, 100},   {"photo.png", PICTURE_SOURCE_JPEG, 8, 6},
        {"photo.jfif", PICTURE_SOURCE_JPEG, 8, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l = Load(Path(c.name));
        ASSERT_EQ(l.rc, IMG_OK);
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_EQ(l.dib->GetWidth(), c.width);
        EXPECT_EQ(l.dib->GetHeight(), c.height);
        EXPECT_TRUE(l.dib->GetMask().IsEmpty());
    }

    // Colours survive (JPEG within its loss).
    Loaded png = Load(Path("a.png"));
    // Opposite corners: swapped red and blue or mirrored columns would show here.
    EXPECT_EQ(png.dib->GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(png.dib->GetPixelColor(7, 5), RGB(0, 0, 255));
    Loaded gif = Load(Path("a.gif"));
    EXPECT_EQ(gif.dib->GetPixelColor(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(gif.dib->GetPixelColor(1, 0), RGB(255, 255, 255));
    // Index rows 0 1 1 0 and 1 0 0 1 differ at column 0, so a picture loaded upside down would
    // fail.
    EXPECT_EQ(gif.dib->GetPixelColor(0, 1), RGB(255, 255, 255));
    // The PDF page at 144 dpi: black left half on white.
    Loaded pdf = Load(Path("a.pdf"));
    // The box ends at 50 points, which is pixel 100, so 20 lies well inside it and 180 well
    // outside.
    EXPECT_EQ(pdf.dib->GetPixelColor(20, 50), RGB(0, 0, 0));
    EXPECT_EQ(pdf.dib->GetPixelColor(180, 50), RGB(255, 255, 255));
}

TEST_F(PictureFiles, TransparencyBecomesTheMask)
{
    ASSERT_TRUE(SamplePicture(true).save(Path("alpha.png"), "PNG"));
    Loaded png = Load(Path("alpha.png"));
    ASSERT_EQ(png.rc, IMG_OK);
    ASSERT_FALSE(png.dib->GetMask().IsEmpty());
    // Column 3 runs through the three alpha values of the sample. The mask must carry them
    // unchanged, with 0 for transparent and 255 for opaque.
    EXPECT_EQ(MaskAt(*png.dib, 3, 0), 0);
    EXPECT_EQ(MaskAt(*png.dib, 3, 1), 128);
    EXPECT_EQ(MaskAt(*png.dib, 3, 5), 255);
    EXPECT_EQ(png.dib->GetPixelColor(6, 3), RGB(0, 0, 255));

    ASSERT_TRUE(WriteBytes(Path("key.gif"), TestGif(true)));
    Loaded gif = Load(Path("key.gif"));
    ASSERT_EQ(gif.rc, IMG_OK);
    ASSERT_FALSE(gif.dib->GetMask().IsEmpty());
    EXPECT_EQ(MaskAt(*gif.dib, 0, 0), 255); // green
    EXPECT_EQ(MaskAt(*gif.dib, 1, 0), 0);   // the transparent white
}

TEST_F(PictureFiles, LargePdfPageIsScaledDownToFit)
{
    QPdfWriter pdf(Path("big.pdf"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    {
        // Starting and ending a painter is enough to write one blank page. The braces end it here,
        // so the file is complete before it is rendered, although pdf is still alive.
        QPainter p(&pdf);
    }
    QImage page;
    ASSERT_EQ(RenderPdfFirstPage(Path("big.pdf"), 1123, 1123, page), PICTURE_OK);
    // A4 at 144 dpi is 1190 x 1684: scaled by 1123 / 1684.
    EXPECT_EQ(page.height(), 1123);
    // The integer arithmetic gives 793 where the exact value is about 793.6, hence the tolerance
    // of 1.
    EXPECT_NEAR(page.width(), 1190 * 1123 / 1684, 1);
}

// A pipe chosen as a picture is refused at once (reading it would wait for
// a writer), and neither a picture nor a document saved onto it replaces it.
TEST_F(PictureFiles, PipesAreNeitherReadNorReplaced)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("pipe.png")).constData(), 0600), 0);
    EXPECT_EQ(Load(Path("pipe.png")).rc, IMG_BAD_FORMAT);
    EXPECT_FALSE(WritePictureFile(Path("pipe.png"), SamplePicture(false), "PNG"));
    QString error;
    EXPECT_FALSE(ui::Document::WriteFileSafely(Path("pipe.png"), [](QIODevice &d) { d.write("x"); }, &error));
    EXPECT_FALSE(error.isEmpty());
    const QFileInfo pipe(Path("pipe.png"));
    // A save that wrote a new file and renamed it over the pipe would leave a regular file here.
    EXPECT_TRUE(pipe.exists() && !pipe.isFile());
}

TEST_F(PictureFiles, DamagedAndForeignFilesAreRefused)
{
    const QImage opaque = SamplePicture(false);
    ASSERT_TRUE(opaque.save(Path("a.png"), "PNG"));
    ASSERT_TRUE(opaque.save(Path("a.jpg"), "JPEG"));
    ASSERT_TRUE(opaque.save(Path("a.tif"), "TIFF"));
    ASSERT_TRUE(WriteBytes(Path("a.gif"), TestGif(false)));
    ASSERT_TRUE(WriteTestPdf(Path("a.pdf")));
    for (const char *name : {"a.png", "a.jpg", "a.gif", "a.tif", "a.pdf"}) {
        const QByteArray whole = ReadBytes(Path(name));
        // Two thirds keep the signature but lose needed data. The GIF has 38 bytes, so 25 remain
        // and the cut falls inside the image descriptor, before the pixel codes. The name has no
        // suffix, so only the content can tell the format.
        ASSERT_TRUE(WriteBytes(Path("cut"), whole.left(whole.size() * 2 / 3)));
        SCOPED_TRACE(name);
        Loaded l = Load(Path("cut"));
        EXPECT_NE(l.rc, IMG_OK);
        EXPECT_TRUE(l.dib->IsEmpty());
    }
    ASSERT_TRUE(WriteBytes(Path("text.png"), "this is not a picture\n"));
    EXPECT_EQ(Load(Path("text.png")).rc, IMG_BAD_FORMAT);
    ASSERT_TRUE(WriteBytes(Path("empty.jpg"), ""));
    // An empty file can be opened but has no known format; a missing one cannot be read at all.
    // The two codes must stay distinct.
    EXPECT_EQ(Load(Path("empty.jpg")).rc, IMG_BAD_FORMAT);
    EXPECT_EQ(Load(Path("missing.png")).rc, IMG_READ_ERROR);
}

TEST_F(PictureFiles, HugeDeclaredSizeIsRefusedBeforeDecoding)
{
    // A PNG header declaring 20000 x 20000 pixels, then nothing sensible.
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    ASSERT_TRUE(small.save(Path("s.png"), "PNG"));
    QByteArray png = ReadBytes(Path("s.png"));
    // Width and height are big-endian 32-bit numbers at offset 16 of a PNG, after the signature
    // and the length and type of the first chunk. 0x4E20 is 20000; at 4 bytes a pixel the picture
    // would take 1.6 GB.
    const char huge[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};
    png.replace(16, 8, QByteArray(huge, 8));
    ASSERT_TRUE(WriteBytes(Path("huge.png"), png));
    QImage out;
    EXPECT_NE(ReadRasterPicture(Path("huge.png"), out), PICTURE_OK);
    EXPECT_TRUE(out.isNull());
}
