#include "DibFixtures.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace fixtures;

namespace {

// A 2 x 1 24-bit picture with a mask of 10 and 250.
void MakePicture(CDIB &dib, bool withMask)
{
    MemBlock bits = MakeDib(2, 1, 24, {}, [](int x, int) { return x ? 0x112233u : 0x445566u; });
    DIBMASK mask;
    if (withMask) {
        mask.hBits = CreateGrayMaskBits(2, 1, false);
        mask.hBits.data()[kGrayMaskBitsOffset] = 10;
        mask.hBits.data()[kGrayMaskBitsOffset + 1] = 250;
    }
    ASSERT_EQ(dib.Attach(bits, withMask ? &mask : nullptr), IMG_OK);
}

QByteArray Store(const std::function<void(Archive &)> &write)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    {
        Archive ar(&buf, Archive::Store);
        write(ar);
        ar.Flush();
    }
    return bytes;
}

// Loads with a document of the given version, then checks that the
// archive is exactly at the sentinel that follows.
void Load(const QByteArray &bytes, uint32_t version, const std::function<void(Archive &)> &read)
{
    QByteArray data = bytes;
    Le32(data, 0xC0FFEE);
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    ArchiveDocument doc;
    doc.fileVersion = version;
    Archive ar(&buf, Archive::Load);
    ar.m_pDocument = &doc;
    read(ar);
    uint32_t sentinel = 0;
    ar >> sentinel;
    EXPECT_EQ(sentinel, 0xC0FFEEu);
}

QByteArray Raw(const MemBlock &b, size_t n)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(n));
}

QByteArray Deflated(const QByteArray &raw)
{
    uLongf n = compressBound(uLong(raw.size()));
    QByteArray out(qsizetype(n), '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef *>(out.data()), &n, reinterpret_cast<const Bytef *>(raw.data()),
                        uLong(raw.size()), Z_DEFAULT_COMPRESSION),
              Z_OK);
    out.resize(qsizetype(n));
    QByteArray block;
    Le32(block, uint32_t(n));
    return block + out;
}

} // namespace

TEST(DibArchive, PlainFormByteExact)
{
    CDIB dib;
    MakePicture(dib, true);
    const QByteArray bits = Raw(dib.GetBits(), 48);
    const QByteArray maskBits = Raw(dib.GetMask().hBits, 1068);
    QByteArray want;
    Le32(want, 2);
    Le32(want, 1);
    Le32(want, 48);
    want += bits;
    Le32(want, 1068);
    Le32(want, 2);
    Le32(want, 1);
    want += maskBits;
    EXPECT_EQ(Store([&](Archive &ar) { dib.Serialize(ar); }), want);

    // Without a mask the three mask fields are zero and no bytes follow.
    CDIB plain;
    MakePicture(plain, false);
    QByteArray wantPlain = want.left(12 + 48);
    Le32(wantPlain, 0);
    Le32(wantPlain, 0);
    Le32(wantPlain, 0);
    EXPECT_EQ(Store([&](Archive &ar) { plain.Serialize(ar); }), wantPlain);

    // From 0x0A01 the mask is read back.
    Load(want, 0x0A01, [&](Archive &ar) {
        CDIB back;
        back.Serialize(ar);
        EXPECT_EQ(Rgb(back, 1, 0), 0x112233u);
        ASSERT_FALSE(back.GetMask().IsEmpty());
        EXPECT_EQ(back.GetMask().hBits.data()[kGrayMaskBitsOffset + 1], 250);
    });
    // Up to 0x0A00, and for archives of no document, the image ends after
    // its bits.
    for (uint32_t version : {0x0A00u, 0u}) {
        Load(want.left(12 + 48), version, [&](Archive &ar) {
            CDIB back;
            back.Serialize(ar);
            EXPECT_EQ(Rgb(back, 0, 0), 0x445566u);
            EXPECT_TRUE(back.GetMask().IsEmpty());
        });
    }
}

TEST(DibArchive, PlainFormDamage)
{
    CDIB dib;
    MakePicture(dib, true);
    QByteArray good = Store([&](Archive &ar) { dib.Serialize(ar); });

    // A header that does not fit its block: the picture is dropped but its
    // bytes are read, so the archive stays in step.
    QByteArray badHeader = good;
    badHeader[12 + 4] = char(0x7F); // width far larger than the block
    Load(badHeader, 0x0F00, [&](Archive &ar) {
        CDIB back;
        back.Serialize(ar);
        EXPECT_TRUE(back.IsEmpty());
        EXPECT_TRUE(back.GetMask().IsEmpty());
    });
    // A mask that is not an 8-bit picture is dropped the same way.
    QByteArray badMask = good;
    badMask[12 + 48 + 12 + 14] = 24; // mask bit count
    Load(badMask, 0x0F00, [&](Archive &ar) {
        CDIB back;
        back.Serialize(ar);
        EXPECT_FALSE(back.IsEmpty());
        EXPECT_TRUE(back.GetMask().IsEmpty());
    });
    // A size past the end of the data is an early end, before any
    // allocation.
    QByteArray huge = good.left(8);
    Le32(huge, 0x7FFFFFFF);
    QBuffer buf(&huge);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    CDIB back;
    try {
        back.Serialize(ar);
        FAIL() << "no exception";
    } catch (const ArchiveException &e) {
        EXPECT_EQ(e.cause(), ArchiveException::EndOfFile);
    }
    // The width and height must be there.
    QByteArray cut = good.left(6);
    QBuffer cutBuf(&cut);
    cutBuf.open(QIODevice::ReadOnly);
    Archive cutAr(&cutBuf, Archive::Load);
    EXPECT_THROW(back.Serialize(cutAr), ArchiveException);
}

TEST(DibArchive, CompressedFormsByteExact)
{
    CDIB dib;
    MakePicture(dib, true);
    QByteArray head;
    Le32(head, 2);
    Le32(head, 1);
    Le32(head, 48);
    const QByteArray image = head + Deflated(Raw(dib.GetBits(), 48));
    EXPECT_EQ(Store([&](Archive &ar) { EXPECT_TRUE(SerializeDibCompressed(ar, dib)); }), image);

    QByteArray withMask = image;
    Le32(withMask, 1068);
    Le32(withMask, 2);
    Le32(withMask, 1);
    withMask += Deflated(Raw(dib.GetMask().hBits, 1068));
    EXPECT_EQ(Store([&](Archive &ar) { EXPECT_TRUE(SerializeDibCompressedWithMask(ar, dib)); }), withMask);

    CDIB noMask;
    MakePicture(noMask, false);
    QByteArray wantNoMask = image;
    Le32(wantNoMask, 0);
    Le32(wantNoMask, 0);
    Le32(wantNoMask, 0);
    EXPECT_EQ(Store([&](Archive &ar) { SerializeDibCompressedWithMask(ar, noMask); }), wantNoMask);

    for (uint32_t version : {0x0A00u, 0x0A01u}) {
        Load(withMask, version, [&](Archive &ar) {
            CDIB back;
            EXPECT_TRUE(SerializeDibCompressedWithMask(ar, back));
            EXPECT_EQ(Rgb(back, 1, 0), 0x112233u);
            ASSERT_FALSE(back.GetMask().IsEmpty());
            EXPECT_EQ(back.GetMask().hBits.data()[kGrayMaskBitsOffset], 10);
        });
        Load(image, version, [&](Archive &ar) {
            CDIB back;
            EXPECT_TRUE(SerializeDibCompressed(ar, back));
            EXPECT_EQ(Rgb(back, 0, 0), 0x445566u);
        });
    }

    // An empty picture stores an empty stream and reads back empty.
    CDIB empty;
    QByteArray emptyBytes = Store([&](Archive &ar) { SerializeDibCompressedWithMask(ar, empty); });
    Load(emptyBytes, 0x0F00, [&](Archive &ar) {
        CDIB back;
        EXPECT_TRUE(SerializeDibCompressedWithMask(ar, back));
        EXPECT_TRUE(back.IsEmpty());
    });
}

TEST(DibArchive, DamagedCompressedBlocksAreSkipped)
{
    CDIB dib;
    MakePicture(dib, true);
    const QByteArray good = Store([&](Archive &ar) { SerializeDibCompressedWithMask(ar, dib); });
    const int streamAt = 16; // after width, height, raw size and length

    // A corrupt stream: the picture is empty, the mask block after it is
    // still read from its own place.
    QByteArray corrupt = good;
    corrupt[streamAt] = char(0xFF);
    Load(corrupt, 0x0F00, [&](Archive &ar) {
        CDIB back;
        EXPECT_FALSE(SerializeDibCompressedWithMask(ar, back));
        EXPECT_TRUE(back.IsEmpty());
    });
    // A raw size larger than the stream gives: damaged, skipped.
    QByteArray longer = good;
    longer[8] = char(49);
    Load(longer, 0x0F00, [&](Archive &ar) {
        CDIB back;
        EXPECT_FALSE(SerializeDibCompressedWithMask(ar, back));
        EXPECT_TRUE(back.IsEmpty());
    });
    // A raw size smaller than the stream: the header no longer fits.
    QByteArray shorter = good;
    shorter[8] = char(47);
    Load(shorter, 0x0F00, [&](Archive &ar) {
        CDIB back;
        EXPECT_FALSE(SerializeDibCompressedWithMask(ar, back));
        EXPECT_TRUE(back.IsEmpty());
    });
    // A raw size no stream of that length can give is refused unread.
    QByteArray impossible = good;
    impossible[11] = char(0x30);
    Load(impossible, 0x0F00, [&](Archive &ar) {
        CDIB back;
        EXPECT_FALSE(SerializeDibCompressedWithMask(ar, back));
        EXPECT_TRUE(back.IsEmpty());
    });
    // A damaged mask stream leaves the picture and drops the mask.
    QByteArray badMask = good;
    // The mask fields (size 1,068) come after the picture's block.
    const int maskStream = int(good.indexOf(QByteArray("\x2C\x04\0\0", 4), streamAt)) + 16;
    badMask[maskStream] = char(0xFF);
    Load(badMask, 0x0F00, [&](Archive &ar) {
        CDIB back;
        EXPECT_FALSE(SerializeDibCompressedWithMask(ar, back));
        EXPECT_FALSE(back.IsEmpty());
        EXPECT_TRUE(back.GetMask().IsEmpty());
    });
    // A block length past the end: damaged, and nothing after it remains.
    QByteArray cut = good.left(streamAt + 4);
    QBuffer buf(&cut);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    CDIB back;
    EXPECT_FALSE(SerializeDibCompressed(ar, back));
    EXPECT_TRUE(back.IsEmpty());
}
