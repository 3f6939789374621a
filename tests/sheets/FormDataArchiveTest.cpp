/*
 * Checks the binary form of FORMDATA by passing records through in-memory archives. Current
 * records are stored, loaded into a fresh record and compared, by field, by whole side or by the
 * size of the bytes. Older records are written by hand, item by item, since storing a FORMDATA
 * gives the current form. Loading one must use up its bytes exactly, fill in defaults for what its
 * version lacks and leave the record at the current version. The last test feeds cut or absurd
 * bytes and expects an ArchiveException.
 */
#include "sheets/FormData.h"

#include "platform/Archive.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The archive sits in an inner block, so it is flushed and destroyed while the buffer it writes to
// is still open; the bytes are returned after that.
QByteArray store(const std::function<void(Archive &)> &write)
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

// QBuffer needs a non-const array, hence the copy. When given, left receives the bytes Serialize
// did not read, so 0 shows that reader and writer agree on the length. An exception from Serialize
// passes straight through, and left then keeps its old value.
FORMDATA load(const QByteArray &bytes, qint64 *left = nullptr)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    FORMDATA fd;
    Archive ar(&buf, Archive::Load);
    fd.Serialize(ar);
    if (left)
        *left = ar.remaining();
    return fd;
}

FORMDATA fullRecord()
{
    FORMDATA fd;
    fd.groupName = "G";
    fd.companyName = "C";
    fd.productName = "P";
    fd.sheetUse = "U";
    fd.sheetSurfaces = "S";
    fd.wizardName = "W";
    fd.unit = 0;
    fd.layoutKind = 1;
    fd.paperKind = 6;
    fd.landscape = 1;
    fd.sheetOption = 12;
    fd.sheetReserved = 34;
    fd.width = 100;
    fd.height = 148;
    fd.mediaTypesE = {1, 2};
    fd.mediaTypesC = {3};
    fd.backMediaTypesE = {4};
    fd.backMediaTypesC = {5};
    FORMDATA_FIXED b;
    // The outline set below is stored only with this shape, so with another one the round trip
    // would lose it.
    b.shape = SHAPE_BEZIER;
    b.labelWidth = 40;
    b.labelHeight = 20;
    b.labelOption = 8;
    b.cdCaliber = 1.5;
    b.cornerRadius = 2.5;
    b.columns = {5, 55};
    b.rows = {10};
    b.decos = {{7, 1, 2, 3, 4, 0.5}};
    b.outline = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    fd.front.fixed = {b};
    fd.back.fixed = {b};
    // Keeps the back from passing as a mirrored front: mirroring columns 5 and 55 on a sheet 100
    // wide with labels 40 wide gives 55 and 5, not 1. A loader that ignored the stored back would
    // therefore fail.
    fd.back.fixed[0].columns = {1};
    fd.backDefined = 1;
    return fd;
}

} // namespace

TEST(SheetBinary, RoundTripKeepsEveryField)
{
    FORMDATA src = fullRecord();
    const QByteArray bytes = store([&](Archive &ar) { src.Serialize(ar); });
    qint64 left = -1;
    FORMDATA back = load(bytes, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(back.groupName, "G");
    EXPECT_EQ(back.wizardName, "W");
    EXPECT_EQ(back.sheetOption, 12);
    EXPECT_EQ(back.sheetReserved, 34);
    EXPECT_EQ(back.mediaTypesE, src.mediaTypesE);
    EXPECT_EQ(back.backMediaTypesC, src.backMediaTypesC);
    EXPECT_EQ(back.backDefined, 1);
    EXPECT_EQ(back.front, src.front);
    EXPECT_EQ(back.back, src.back);
    // Storing again gives the same bytes.
    EXPECT_EQ(store([&](Archive &ar) { back.Serialize(ar); }), bytes);
}

// The size of one decoration is measured by storing the same record with two and then with one and
// subtracting, so the rest of the record cancels out. 44 bytes fit a 4-byte kind and five 8-byte
// doubles; 48 leave room for four filler bytes after the kind.
TEST(SheetBinary, DecorationSizesAndOutlines)
{
    // A single-layout sheet stores its decorations in 44 bytes, a label's
    // travel as 48-byte records; an outline only with shape 8.
    FORMDATA single;
    single.groupName.clear();
    single.productName.clear();
    single.front.decos = {{2, 0, 0, 1, 1, 0}, {7, 0, 0, 1, 1, 0}};
    const QByteArray a = store([&](Archive &ar) { single.Serialize(ar); });
    single.front.decos.pop_back();
    const QByteArray b = store([&](Archive &ar) { single.Serialize(ar); });
    EXPECT_EQ(a.size() - b.size(), 44);

    FORMDATA fixed;
    fixed.layoutKind = 1;
    fixed.front.fixed.resize(1);
    fixed.front.fixed[0].decos.resize(2);
    fixed.front.fixed[0].outline = {{1, 1}}; // not shape 8: not stored
    const QByteArray c = store([&](Archive &ar) { fixed.Serialize(ar); });
    fixed.front.fixed[0].decos.pop_back();
    const QByteArray d = store([&](Archive &ar) { fixed.Serialize(ar); });
    EXPECT_EQ(c.size() - d.size(), 48);
    EXPECT_TRUE(load(c).front.fixed[0].outline.empty());
    // Without a stored back side the back is the mirror of the front.
    EXPECT_EQ(load(c).back.fixed.size(), 1u);
}

namespace {
// The items every version has, up to the sheet type.
void oldHead(Archive &ar, uint16_t v)
{
    // The version comes first because it decides which of the later items are present. A new item
    // in the format needs its own version test here, at its exact place in the order.
    ar << v;
    for (const char *s : {"G", "C", "P", "U", "S"})
        ar << std::string(s);
    if (v > 0x0300)
        ar << std::string("W");
    ar << int32_t(0) << int32_t(1) << int32_t(2) << int32_t(0);
    if (v > 0x0300)
        ar << int32_t(77);
    // Version 0x0700 thus gets the option 77 but not this item, while 0x0D00 gets both.
    if (v >= 0x0800)
        ar << int32_t(5);
    ar << 210.0 << 297.0;
}
} // namespace

TEST(SheetBinary, Version0300LoadsWithDefaultsAndStoresCurrent)
{
    const QByteArray bytes = store([](Archive &ar) {
        oldHead(ar, 0x0300);
        ar << uint32_t(1);                // one front block
        ar << int32_t(0) << 50.0 << 30.0; // shape, size; no option, caliber, radius
        ar.WriteCount(2);
        ar << 10.0 << 70.0; // columns
        ar.WriteCount(1);
        ar << 20.0;       // rows
        ar.WriteCount(1); // one 40-byte decoration
        // 4 bytes of kind, 4 of filler and four doubles make the 40. The filler is a conspicuous
        // non-zero value, so a reader that took it for data would show up in the comparison below.
        // There is no radius, which must load as 0.
        ar << int32_t(2) << uint32_t(0xDEADBEEF) << 1.0 << 2.0 << 3.0 << 4.0;
    });
    qint64 left = -1;
    FORMDATA fd = load(bytes, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(fd.version, FORMDATA::kCurrentVersion);
    EXPECT_EQ(fd.wizardName, "");
    EXPECT_EQ(fd.sheetOption, 999);
    EXPECT_TRUE(fd.mediaTypesE.empty());
    EXPECT_EQ(fd.backDefined, 0);
    ASSERT_EQ(fd.front.fixed.size(), 1u);
    const auto &b = fd.front.fixed[0];
    EXPECT_EQ(b.labelOption, 999);
    EXPECT_EQ(b.cdCaliber, 0);
    EXPECT_EQ(b.cornerRadius, 0);
    ASSERT_EQ(b.decos.size(), 1u);
    EXPECT_EQ(b.decos[0], (FORMDATA_DECO{2, 1, 2, 3, 4, 0}));
    // The back side is the mirror of the front.
    ASSERT_EQ(fd.back.fixed.size(), 1u);
    // A mirrored column is the sheet width less the column less the label width: 10 becomes 150
    // and 70 becomes 90. The order of the columns is kept, so they now run from right to left.
    EXPECT_EQ(fd.back.fixed[0].columns, (std::vector<double>{210 - 10 - 50, 210 - 70 - 50}));

    // Stored again, it takes the current form, which reads back the same.
    const QByteArray again = store([&](Archive &ar) { fd.Serialize(ar); });
    // The current form is longer because it also holds items this version lacks, such as the
    // wizard name, the options and the media lists.
    EXPECT_GT(again.size(), bytes.size());
    EXPECT_EQ(load(again).front, fd.front);
}

TEST(SheetBinary, Version0700HasMediaButNoBackItems)
{
    const QByteArray bytes = store([](Archive &ar) {
        oldHead(ar, 0x0700);
        // Two media lists stand here, the first with one entry and the second empty. The back
        // lists of later versions are missing, so the block count follows at once.
        ar.WriteCount(1);
        ar << int32_t(101);
        ar.WriteCount(0);
        ar << uint32_t(1); // layout kind 1, one block
        ar << int32_t(7) << 50.0 << 30.0 << int32_t(3) << 0.0 << 4.0;
        ar.WriteCount(1);
        ar << 10.0;
        ar.WriteCount(1);
        ar << 20.0;
        ar.WriteCount(0);
    });
    qint64 left = -1;
    FORMDATA fd = load(bytes, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(fd.sheetOption, 77);
    EXPECT_EQ(fd.sheetReserved, 0);
    EXPECT_EQ(fd.mediaTypesE, (std::vector<int32_t>{101}));
    EXPECT_EQ(fd.front.fixed[0].cornerRadius, 4);
    EXPECT_EQ(fd.front.fixed[0].labelOption, 3);
    EXPECT_EQ(fd.back.fixed.size(), 1u);
}

// Both hand-written records use version 0x0D00, whose sheet data continues after the size with
// four lists, a 16-bit value and then the block count.
TEST(SheetBinary, DamagedDataRaises)
{
    FORMDATA src = fullRecord();
    const QByteArray bytes = store([&](Archive &ar) { src.Serialize(ar); });
    // Cut anywhere: an archive error, never a crash or a half record kept.
    for (int cut = 0; cut < bytes.size(); cut += 7)
        EXPECT_THROW(load(bytes.left(cut)), ArchiveException) << cut;

    // A block count past the limit is refused before anything is allocated.
    const QByteArray huge = store([](Archive &ar) {
        oldHead(ar, 0x0D00);
        for (int i = 0; i < 4; ++i)
            ar.WriteCount(0);
        ar << uint16_t(0) << uint32_t(0x7FFFFFFF);
    });
    EXPECT_THROW(load(huge), ArchiveException);

    // A negative label size is refused.
    const QByteArray negative = store([](Archive &ar) {
        oldHead(ar, 0x0D00);
        for (int i = 0; i < 4; ++i)
            ar.WriteCount(0);
        ar << uint16_t(0) << uint32_t(1);
        // The width is the bad value. The rest of the block follows in full, so the data does not
        // simply run out inside it.
        ar << int32_t(0) << -50.0 << 30.0 << int32_t(3) << 0.0 << 4.0;
        ar.WriteCount(0);
        ar.WriteCount(0);
        ar.WriteCount(0);
    });
    EXPECT_THROW(load(negative), ArchiveException);
}
