// Material records in their archive form: round trips with and without a
// thumbnail, streams and headers that do not match the stored size, the
// fitting of thumbnails, and the images drawn from them.
#include "browser/AlbumObj.h"
#include "foundation/DibBits.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <vector>
#include <gtest/gtest.h>

#include <zlib.h>

namespace {

QByteArray Store(const CObject &obj)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        Archive ar(&buf, Archive::Store);
        const_cast<CObject &>(obj).Serialize(ar);
        ar.Flush();
    }
    return bytes;
}

// Reads a record and then a 32-bit marker after it, to show the record
// left the archive where the next one starts.
template <typename T> uint32_t Load(QByteArray bytes, T &obj)
{
    bytes.append("\x78\x56\x34\x12", 4);
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    obj.Serialize(ar);
    uint32_t marker = 0;
    ar >> marker;
    return marker;
}

MemBlock Thumb(int w, int h, bool noise = false)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, noise ? QRandomGenerator::global()->generate() | 0xFF000000u : qRgb(x % 256, y % 256, 90));
    return ThumbnailBlockFromImage(image);
}

QByteArray Deflated(const QByteArray &raw)
{
    uLongf n = compressBound(uLong(raw.size()));
    QByteArray z(qsizetype(n), '\0');
    compress2(reinterpret_cast<Bytef *>(z.data()), &n, reinterpret_cast<const Bytef *>(raw.constData()),
              uLong(raw.size()), Z_DEFAULT_COMPRESSION);
    z.resize(qsizetype(n));
    return z;
}

// A CAlbumObj record by hand: empty strings, the numbers, then size and a
// stream of the given bytes.
QByteArray AlbumRecordBytes(uint32_t size, const QByteArray &stream)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    Archive ar(&buf, Archive::Store);
    ar << std::string("/m/a.png") << std::string("a.png") << std::string();
    ar << int32_t(0) << int32_t(0) << uint32_t(0) << size << int32_t(0) << int32_t(0);
    ar << uint32_t(stream.size());
    ar.Write(stream.constData(), size_t(stream.size()));
    ar.Flush();
    return b;
}

TEST(MaterialRecords, RoundTripsWithAndWithoutThumbnail)
{
    CNewAlbumObj rec;
    rec.SetPath("/home/u/写真/花.jpg");
    rec.m_time = 1700000000;
    rec.m_nFileSize = 12345;
    MemBlock block = Thumb(30, 20);
    ASSERT_TRUE(rec.SetThumbnail(block));
    CNewAlbumObj back;
    EXPECT_EQ(Load(Store(rec), back), 0x12345678u);
    EXPECT_EQ(back.m_strPath, rec.m_strPath);
    EXPECT_EQ(back.m_strFileName, rec.m_strFileName);
    EXPECT_EQ(back.m_time, 1700000000);
    EXPECT_EQ(back.m_nFileSize, 12345);
    ASSERT_TRUE(back.HasThumbnail());
    EXPECT_EQ(back.ThumbWidth(), 30);
    EXPECT_EQ(back.ThumbnailImage(), rec.ThumbnailImage());

    // No thumbnail: size 0 and no length field after it.
    CAlbumObj plain;
    plain.SetPath("/a.bmp");
    const QByteArray bytes = Store(plain);
    EXPECT_EQ(bytes.size(), 1 + 6 + 1 + 5 + 1 + 6 * 4);
    CAlbumObj plainBack;
    EXPECT_EQ(Load(bytes, plainBack), 0x12345678u);
    EXPECT_FALSE(plainBack.HasThumbnail());
}

TEST(MaterialRecords, AStreamLongerThanOneReadPieceSurvives)
{
    // A stored thumbnail is small, but its stream may be long: flushed
    // after every byte, the 120 x 120 thumbnail takes several pieces.
    const MemBlock thumb = Thumb(120, 120, true);
    z_stream zs{};
    ASSERT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
    QByteArray stream;
    std::vector<uint8_t> out(64);
    for (size_t i = 0; i <= thumb.size(); ++i) {
        zs.next_in = const_cast<uint8_t *>(thumb.data()) + i;
        zs.avail_in = i < thumb.size() ? 1 : 0;
        const int flush = i < thumb.size() ? Z_SYNC_FLUSH : Z_FINISH;
        do {
            zs.next_out = out.data();
            zs.avail_out = uInt(out.size());
            deflate(&zs, flush);
            stream.append(reinterpret_cast<const char *>(out.data()), qsizetype(out.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    ASSERT_GT(stream.size(), 0x20000);
    CAlbumObj back;
    EXPECT_EQ(Load(AlbumRecordBytes(uint32_t(thumb.size()), stream), back), 0x12345678u);
    ASSERT_TRUE(back.HasThumbnail());
    EXPECT_EQ(back.ThumbnailImage(), ImageFromThumbnailBlock(thumb.data(), thumb.size()));
}

TEST(MaterialRecords, ThumbnailThatDoesNotMatchItsSizeIsDropped)
{
    const MemBlock good = Thumb(16, 16);
    const QByteArray raw(reinterpret_cast<const char *>(good.data()), qsizetype(good.size()));
    QByteArray bigHeader = raw;
    PutLE32(reinterpret_cast<uint8_t *>(bigHeader.data()) + 4, 400); // claims 400 x 16
    struct Case {
        const char *what;
        uint32_t size;
        QByteArray stream;
    } cases[] = {
        // The stream ends before the stated size: reading stops there.
        {"stream ends early", uint32_t(raw.size() + 5000), Deflated(raw)},
        // A header promising more pixels than the block holds.
        {"header past the block", uint32_t(raw.size()), Deflated(bigHeader)},
        {"not a zlib stream", uint32_t(raw.size()), QByteArray(40, 'x')},
        {"stream cut short", uint32_t(raw.size()), Deflated(raw).left(20)},
    };
    for (const Case &c : cases) {
        CAlbumObj rec;
        EXPECT_EQ(Load(AlbumRecordBytes(c.size, c.stream), rec), 0x12345678u) << c.what;
        EXPECT_FALSE(rec.HasThumbnail()) << c.what;
        EXPECT_TRUE(rec.ThumbnailImage().isNull()) << c.what;
    }
    // A length past the end of the data is a damaged file.
    QByteArray cut = AlbumRecordBytes(uint32_t(raw.size()), Deflated(raw));
    cut.chop(8);
    CAlbumObj rec;
    QBuffer buf(&cut);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    EXPECT_THROW(rec.Serialize(ar), ArchiveException);
}

TEST(MaterialRecords, FitThumbnailKeepsProportions)
{
    struct Case {
        int w, h, fw, fh;
    } cases[] = {{200, 100, 120, 60}, {100, 300, 40, 120}, {120, 120, 120, 120}, {50, 30, 50, 30}};
    for (const Case &c : cases) {
        CNewAlbumObj rec;
        MemBlock block = Thumb(c.w, c.h);
        ASSERT_TRUE(rec.SetThumbnail(block));
        EXPECT_EQ(rec.FitThumbnail(), 0);
        EXPECT_EQ(rec.ThumbWidth(), c.fw) << c.w << "x" << c.h;
        EXPECT_EQ(rec.ThumbHeight(), c.fh) << c.w << "x" << c.h;
    }
    CNewAlbumObj empty;
    EXPECT_EQ(empty.FitThumbnail(), 2);
}

TEST(MaterialRecords, ImagesOfPaletteAndAlphaThumbnails)
{
    // A 4-bit thumbnail draws through its colour table.
    BITMAPINFOHEADER h;
    h.biWidth = 2;
    h.biHeight = 1;
    h.biBitCount = 4;
    MemBlock dib = MemBlock::Alloc(40 + 16 * 4 + 4);
    h.Write(dib.data());
    dib.data()[40 + 4 * 3 + 2] = 0xFF; // entry 3 red
    dib.data()[40 + 64] = 0x30;        // pixels 3, 0
    CAlbumObj rec;
    ASSERT_TRUE(rec.SetThumbnail(dib));
    const QImage img = rec.ThumbnailImage();
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 0));

    // Transparent pixels stay transparent (white on a white cell).
    QImage alpha(2, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(0, 0, 0, 0));
    alpha.setPixel(1, 0, qRgba(0, 0, 255, 255));
    MemBlock block = ThumbnailBlockFromImage(alpha);
    CAlbumObj rec32;
    ASSERT_TRUE(rec32.SetThumbnail(block));
    EXPECT_EQ(rec32.BitCount(), 32);
    EXPECT_EQ(qAlpha(rec32.ThumbnailImage().pixel(0, 0)), 0);
    EXPECT_EQ(rec32.ThumbnailImage().pixel(1, 0), qRgb(0, 0, 255));
}

TEST(MaterialRecords, FileNameAfterTheLastSeparatorWholeCharactersOnly)
{
    EXPECT_EQ(FileNameOfPath("/a/b/c.png"), "c.png");
    EXPECT_EQ(FileNameOfPath("c.png"), "c.png");
    // 0x835C is one character whose second byte is a backslash.
    EXPECT_EQ(FileNameOfPath("dir\\\x83\x5C.png"), "\x83\x5C.png");
    EXPECT_TRUE(IsMetafileName("x.Emf"));
    EXPECT_FALSE(IsMetafileName("x.emfx"));
}

} // namespace
