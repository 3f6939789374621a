/*
 * Tests CWMF, which holds a metafile's bytes together with its bounds, size and units per inch.
 * The Wmf and Emf builders make the bytes, most tests write them to a temporary folder and load
 * them by name, and the results are compared with the bytes and the frame put in. Refused files
 * must leave the holder with its default frame and no bits. The last test sends a loaded metafile
 * through an archive and back, then tries an archive that is cut short.
 */
#include "image/WMF.h"
#include "platform/DcRecording.h"
#include "support/MetafileBytes.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using mfbytes::Emf;
using mfbytes::Wmf;

// Returns the path so that the call can stand inside LoadFile. The file is closed when f goes out
// of scope, so all bytes are written before the loader opens it.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const std::vector<uint8_t> &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    return path;
}

// The frame of a holder without a picture: 2540 units at 254 an inch, ten inches square.
void ExpectDefaultFrame(const CWMF &m)
{
    EXPECT_EQ(m.Bounds(), (IntRect{0, 0, 2540, 2540}));
    EXPECT_EQ(m.Width(), 2540);
    EXPECT_EQ(m.UnitsPerInch(), 254);
    EXPECT_FALSE(m.Bits());
}

} // namespace

TEST(MetafileHolder, LoadsWindowsMetafiles)
{
    QTemporaryDir dir;
    Wmf w;
    w.Window(0, 0, 100, 100).Polyline({{0, 0}, {100, 100}});

    CWMF plain;
    const auto plainBytes = w.Bytes();
    ASSERT_EQ(plain.LoadFile(WriteFile(dir, "plain.wmf", plainBytes)), CWMF::kOk);
    EXPECT_EQ(plain.Bounds(), (IntRect{0, 0, 254, 254})); // one inch square
    EXPECT_EQ(plain.UnitsPerInch(), 254);
    EXPECT_EQ(plain.Size(), plainBytes.size()); // a plain file is read whole
    EXPECT_FALSE(plain.IsEnhanced());

    CWMF placeable;
    // Arguments are the units per inch, then left, top, right and bottom. The width is 1430 -
    // (-10) = 1440, the height 700 - (-20) = 720.
    const auto placeableBytes = w.Bytes(1440, -10, -20, 1430, 700);
    ASSERT_EQ(placeable.LoadFile(WriteFile(dir, "placeable.WMF", placeableBytes)), CWMF::kOk);
    EXPECT_EQ(placeable.Bounds(), (IntRect{-10, -20, 1430, 700}));
    EXPECT_EQ(placeable.Width(), 1440);
    EXPECT_EQ(placeable.Height(), 720);
    EXPECT_EQ(placeable.UnitsPerInch(), 1440);
    // The placeable header takes 22 bytes; its values go into the frame and it is not kept with
    // the bits.
    EXPECT_EQ(placeable.Size(), placeableBytes.size() - 22);
    EXPECT_EQ(std::memcmp(placeable.Bits().data(), placeableBytes.data() + 22, placeable.Size()), 0);

    // A writer that counted the placeable header into the size: 22 bytes
    // less are read, the block keeps the stated size.
    auto counted = placeableBytes;
    // The size field lies 6 bytes into the metafile header, behind the 22 placeable bytes, and
    // counts 16-bit words, hence the division by two.
    const uint32_t words = uint32_t(counted.size() / 2);
    std::memcpy(counted.data() + 22 + 6, &words, 4);
    CWMF c;
    ASSERT_EQ(c.LoadFile(WriteFile(dir, "counted.wmf", counted)), CWMF::kOk);
    EXPECT_EQ(c.Size(), counted.size());
}

TEST(MetafileHolder, LoadsEnhancedMetafilesAtTheirTrueSize)
{
    QTemporaryDir dir;
    Emf e;
    e.Polygon({{0, 0}, {10, 0}, {5, 5}});
    // The frame of an enhanced metafile is in hundredths of a millimetre, so 2540 units make one
    // inch.
    const auto bytes = e.Bytes(0, 0, 2540, 1270); // 1 x 0.5 inch
    CWMF m;
    ASSERT_EQ(m.LoadFile(WriteFile(dir, "pic.emf", bytes)), CWMF::kOk);
    EXPECT_TRUE(m.IsEnhanced());
    EXPECT_EQ(m.Width(), 2540);
    EXPECT_EQ(m.Height(), 1270);
    EXPECT_EQ(m.UnitsPerInch(), 2540);
    MemBlock dib;
    ASSERT_EQ(m.RenderToDib(96, 96, dib), CWMF::kOk);
    int32_t w, h;
    std::memcpy(&w, dib.data() + 4, 4);
    std::memcpy(&h, dib.data() + 8, 4);
    EXPECT_EQ(w, 96); // 2541 * 96 / 2540
    // The far edge counts as well: 1271 * 96 / 2540 = 48.04, cut to 48.
    EXPECT_EQ(h, 48);
}

TEST(MetafileHolder, RefusesWhatIsNotAMetafile)
{
    QTemporaryDir dir;
    Emf e;
    auto badSignature = e.Bytes(0, 0, 100, 100);
    // Offset 40 holds the signature of an enhanced metafile header.
    badSignature[40] = 'X';
    auto tooLong = e.Bytes(0, 0, 100, 100);
    tooLong[48] = 0xFF; // nBytes past the file
    Wmf w;
    auto badVersion = w.Bytes();
    // Without arguments the builder writes no placeable header, so offset 4 is the version field
    // of the metafile header itself.
    badVersion[4] = 0x42;
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        int expected;
    } cases[] = {
        {"bad.emf", badSignature, CWMF::kNotMetafile},
        {"long.EMF", tooLong, CWMF::kCannotRead},
        {"short.emf", std::vector<uint8_t>(100, 0), CWMF::kCannotRead},
        {"version.wmf", badVersion, CWMF::kNotMetafile},
        {"short.wmf", std::vector<uint8_t>(10, 1), CWMF::kCannotRead},
        // The name, not the contents, chooses the reader.
        {"pic.emf2", e.Bytes(0, 0, 100, 100), CWMF::kNotMetafile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CWMF m;
        EXPECT_EQ(m.LoadFile(WriteFile(dir, c.name, c.bytes)), c.expected);
        ExpectDefaultFrame(m);
    }
    CWMF missing;
    EXPECT_EQ(missing.LoadFile(dir.filePath("none.wmf")), CWMF::kCannotRead);
    ExpectDefaultFrame(missing);
}

TEST(MetafileHolder, ArchiveRoundTripKeepsEveryField)
{
    Wmf w;
    w.Polyline({{0, 0}, {5, 5}});
    CWMF m;
    // Bounds 1, 2, 301, 152 at 600 units an inch give the width of 300 that is checked after
    // loading.
    ASSERT_EQ(m.LoadWindowsBytes(w.Bytes(600, 1, 2, 301, 152)), CWMF::kOk);
    QByteArray bytes;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        Archive ar(&buf, Archive::Store);
        m.Serialize(ar);
        // The archive must hand its buffered bytes to buf before the length is checked.
        ar.Flush();
    }
    // upi, width, height, bounds, size, bits, enhanced flag
    ASSERT_EQ(size_t(bytes.size()), 2 + 4 * 7 + m.Size() + 4);
    CWMF back;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        Archive ar(&buf, Archive::Load);
        back.Serialize(ar);
    }
    EXPECT_EQ(back.Bounds(), m.Bounds());
    EXPECT_EQ(back.Width(), 300);
    EXPECT_EQ(back.UnitsPerInch(), 600);
    ASSERT_EQ(back.Size(), m.Size());
    EXPECT_EQ(std::memcmp(back.Bits().data(), m.Bits().data(), m.Size()), 0);

    // A stated size beyond the archive fails before anything is allocated.
    QByteArray cut = bytes.left(40);
    // The fields before the bits take 2 + 4 * 7 = 30 bytes, so 40 bytes hold a complete size field
    // but only ten bytes of the picture it promises.
    QBuffer buf(&cut);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    CWMF bad;
    EXPECT_THROW(bad.Serialize(ar), ArchiveException);
}
