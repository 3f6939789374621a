/*
 * Builds BMP files in memory, loads them into a CDIB and checks the result code, the size of the
 * held block and single pixels. A test fills a BmpSpec, MakeBmp turns it into file bytes, Load
 * passes them through a buffer, and Rgb reads a pixel back with y counted from the top. The tests
 * cover uncompressed depths, 16 and 32 bits, run-length data, refused files, a round trip through
 * disk and the pixel limit. Layouts are written out by hand, so the expected values rest on the
 * BMP format and not on the writer, which only the round trip uses.
 */
#include "DibFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// QBuffer works on the array it is pointed at without owning it, so the copy is declared before
// the buffer and outlives it.
int Load(CDIB &dib, const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    return dib.LoadBmp(buf);
}

// Rows of a w x h picture with rowBytes bytes each, bottom row first,
// made from a function of (x, y from the top) giving the row's bytes.
QByteArray Rows(int h, const std::function<QByteArray(int y)> &row)
{
    QByteArray out;
    // Counting y down emits the bottom row first, while the callback still sees y from the top.
    // The callback must pad its own rows, as nothing is added between them.
    for (int y = h - 1; y >= 0; --y)
        out += row(y);
    return out;
}

// BMP rows fill whole 4-byte units: 6 bytes grow to 8, while 4 bytes or an empty row stay as they
// are.
QByteArray Pad(QByteArray r)
{
    while (r.size() % 4)
        r.append('\0');
    return r;
}

} // namespace

TEST(Bmp, UncompressedDepths)
{
    const std::vector<uint32_t> colours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // 1 bit, 10 x 2: pixel x is set when x is odd.
    {
        BmpSpec s;
        s.width = 10, s.height = 2, s.bitCount = 1;
        s.table = Table({0x102030, 0xA0B0C0});
        // The highest bit is the leftmost pixel. 0x55 is 01010101, which sets pixels 1, 3, 5 and
        // 7; the top two bits of 0x40 are 01, so pixel 8 is clear and pixel 9 set.
        s.pixels = Rows(2, [](int) { return Pad(Bytes({0x55, 0x40})); });
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        EXPECT_EQ(dib.GetBitCount(), 1);
        EXPECT_EQ(Rgb(dib, 0, 0), 0x102030u);
        EXPECT_EQ(Rgb(dib, 9, 1), 0xA0B0C0u);
    }
    // 4 bits, 3 x 2, index x + y.
    {
        BmpSpec s;
        s.width = 3, s.height = 2, s.bitCount = 4, s.clrUsed = 4;
        s.table = Table(colours);
        // The high nibble is the left pixel. Row 0 is 0x01 0x20, indices 0, 1, 2; row 1 is 0x12
        // 0x30, indices 1, 2, 3, so pixel (2, 1) takes the last of the four colours.
        s.pixels = Rows(2, [](int y) { return Pad(Bytes({(y << 4) | (y + 1), (y + 2) << 4})); });
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        EXPECT_EQ(Rgb(dib, 0, 0), 0x000000u);
        EXPECT_EQ(Rgb(dib, 2, 1), 0x0000FFu);
        EXPECT_EQ(Rgb(dib, 1, 1), 0x00FF00u);
        // The table is always full: 16 entries, those past the file's zero.
        EXPECT_EQ(dib.GetSize(), 40u + 64u + 8u);
    }
    // 8 bits declaring 16 colours: a full 256-entry table, 240 entries zero.
    {
        BmpSpec s;
        s.width = 2, s.height = 1, s.bitCount = 8, s.clrUsed = 16;
        std::vector<uint32_t> sixteen(16, 0x808080);
        sixteen[15] = 0x123456;
        s.table = Table(sixteen);
        // Index 15 is the last colour the file supplies. Index 200 lies past them and must find a
        // zero entry, not whatever follows a short table.
        s.pixels = Pad(Bytes({15, 200}));
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        EXPECT_EQ(dib.GetSize(), 40u + 1024u + 4u);
        EXPECT_EQ(Rgb(dib, 0, 0), 0x123456u);
        EXPECT_EQ(Rgb(dib, 1, 0), 0u);
    }
    // OS/2 core header with a 256-entry table of 3-byte entries.
    {
        BmpSpec s;
        s.headerSize = 12;
        s.width = 2, s.height = 2, s.bitCount = 8;
        std::vector<uint32_t> grey(256);
        for (int i = 0; i < 256; ++i)
            grey[i] = uint32_t(i * 0x010101);
        grey[7] = 0xABCDEF;
        s.table = Table(grey, 3);
        // Pixel 0 uses the one entry that is not grey, and pixel 1 uses its row number, so swapped
        // rows or a wrong entry size would show.
        s.pixels = Rows(2, [](int y) { return Pad(Bytes({7, y})); });
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        // The held block starts with its header size: the 12-byte core header has become a 40-byte
        // one, and the size below counts table entries of 4 bytes, not 3.
        EXPECT_EQ(GetLE32(dib.GetBits().data()), 40u);
        EXPECT_EQ(dib.GetSize(), 40u + 1024u + 8u);
        EXPECT_EQ(Rgb(dib, 0, 1), 0xABCDEFu);
        EXPECT_EQ(Rgb(dib, 1, 1), 0x010101u);
    }
    // 24 bits, bottom-up and top-down give the same picture.
    for (bool topDown : {false, true}) {
        BmpSpec s;
        // A negative height marks a top-down file. The loaded picture must still report a height
        // of 3.
        s.width = 2, s.height = topDown ? -3 : 3, s.bitCount = 24;
        // Pixels are stored blue, green, red. The first has blue = y and the second red = 0x10 *
        // y, so row 2 reads as 0x000002 and 0x200000; mixed-up channels or rows both show.
        auto row = [](int y) { return Pad(Bytes({y, 0, 0, 0, 0, 0x10 * y})); };
        if (topDown) {
            for (int y = 0; y < 3; ++y)
                s.pixels += row(y);
        } else {
            s.pixels = Rows(3, row);
        }
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK) << topDown;
        EXPECT_EQ(dib.GetHeight(), 3);
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(Rgb(dib, 0, y), uint32_t(y)) << topDown;
            EXPECT_EQ(Rgb(dib, 1, y), uint32_t(0x10 * y) << 16) << topDown;
        }
    }
}

TEST(Bmp, SixteenAndThirtyTwoBits)
{
    // Pixel words are little-endian, low byte first.
    auto px16 = [](int v) { return Bytes({v & 0xFF, v >> 8}); };
    // 5-5-5 without bit fields: red 31, green 1, blue 2.
    {
        BmpSpec s;
        s.width = 1, s.height = 1, s.bitCount = 16;
        s.pixels = Pad(px16((31 << 10) | (1 << 5) | 2));
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        EXPECT_EQ(dib.GetBitCount(), 24);
        // Five-bit values are shifted up by 3 without filling the low bits: 31 gives 248 and not
        // 255, 1 gives 8, 2 gives 16.
        EXPECT_EQ(Rgb(dib, 0, 0), uint32_t(248 << 16 | 8 << 8 | 16));
    }
    // Bit fields 5-5-5 and 5-6-5.
    auto masks = [](uint32_t r, uint32_t g, uint32_t b) {
        QByteArray m;
        Le32(m, r);
        Le32(m, g);
        Le32(m, b);
        return m;
    };
    {
        BmpSpec s;
        s.width = 2, s.height = 1, s.bitCount = 16, s.compression = 3;
        // The three masks take the place of the colour table, straight after the header.
        s.table = masks(0x7C00, 0x03E0, 0x001F);
        s.pixels = px16((1 << 10) | (31 << 5) | 3) + px16(0);
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        EXPECT_EQ(Rgb(dib, 0, 0), uint32_t(8 << 16 | 248 << 8 | 24));
    }
    {
        BmpSpec s;
        s.width = 2, s.height = 1, s.bitCount = 16, s.compression = 3;
        s.table = masks(0xF800, 0x07E0, 0x001F);
        // Two 16-bit pixels fill a 4-byte row, so no padding is needed. Green has six bits and is
        // shifted by 2 only: 63 gives 252, where the five-bit blue 31 gives 248.
        s.pixels = px16((2 << 11) | (63 << 5) | 31) + px16(5 << 5);
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        EXPECT_EQ(Rgb(dib, 0, 0), uint32_t(16 << 16 | 252 << 8 | 248));
        EXPECT_EQ(Rgb(dib, 1, 0), uint32_t(20 << 8)); // green in multiples of 4
    }
    {
        BmpSpec s;
        s.width = 1, s.height = 1, s.bitCount = 16, s.compression = 3;
        // Red and blue masks are swapped here. Masks other than the two layouts above are not
        // converted but refused, and the picture stays empty.
        s.table = masks(0x001F, 0x07E0, 0xF800);
        s.pixels = Pad(px16(1));
        CDIB dib;
        EXPECT_EQ(Load(dib, MakeBmp(s)), IMG_READ_ERROR);
        EXPECT_TRUE(dib.IsEmpty());
    }
    // 32 bits keep the low three bytes.
    {
        BmpSpec s;
        s.width = 1, s.height = 2, s.bitCount = 32;
        s.pixels = Bytes({1, 2, 3, 99, 4, 5, 6, 99}); // bottom row first
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        EXPECT_EQ(Rgb(dib, 0, 1), 0x030201u);
        EXPECT_EQ(Rgb(dib, 0, 0), 0x060504u);
    }
}

TEST(Bmp, RunLengthEncoding)
{
    std::vector<uint32_t> colours(16);
    for (int i = 0; i < 16; ++i)
        colours[i] = uint32_t(i); // blue = index
    // RLE8, 6 x 3: bottom line "run of 2 x 5, absolute 3 pixels (odd: pad
    // byte)", then a delta of (1, 1) to line 2 and one pixel there.
    {
        BmpSpec s;
        s.width = 6, s.height = 3, s.bitCount = 8, s.compression = 1, s.clrUsed = 16;
        s.table = Table(colours);
        // Read in pairs: (2, 5) is the run, (0, 3) opens the absolute pixels 7, 8, 9 and a pad
        // byte, (0, 0) ends the line, (0, 2) with 1, 1 is the delta, (1, 12) is one pixel and (0,
        // 1) ends the bitmap. The delta starts at x 0 of the middle line and lands on (1, 0), the
        // top row.
        s.pixels = Bytes({2, 5, 0, 3, 7, 8, 9, 0, 0, 0, 0, 2, 1, 1, 1, 12, 0, 1});
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        EXPECT_EQ(dib.GetBitCount(), 8);
        EXPECT_EQ(GetLE32(dib.GetBits().data() + 16), 0u); // held uncompressed
        const uint32_t bottom[6] = {5, 5, 7, 8, 9, 0};
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Rgb(dib, x, 2), bottom[x]) << x;
        EXPECT_EQ(Rgb(dib, 0, 1), 0u); // skipped line stays 0
        EXPECT_EQ(Rgb(dib, 1, 0), 12u);
        // Ending without the end-of-bitmap escape is a short file.
        s.pixels.chop(2);
        // The dib still holds the picture loaded above, so this also checks that a failed load
        // drops the old one.
        EXPECT_EQ(Load(dib, MakeBmp(s)), IMG_READ_ERROR);
        EXPECT_TRUE(dib.IsEmpty());
    }
    // RLE4, 8 x 1: an encoded run of 3 pixels of 0x12 writes 1, 2, 1; an
    // absolute run of 3 (a whole 16-bit word), then a run past the width.
    {
        BmpSpec s;
        s.width = 8, s.height = 1, s.bitCount = 4, s.compression = 2, s.clrUsed = 16;
        s.table = Table(colours);
        // Six columns are filled when the run (4, 0xEF) starts, so only its first two pixels, 14
        // and 15, fit; the rest must be dropped, not wrapped.
        s.pixels = Bytes({3, 0x12, 0, 3, 0x34, 0x50, 4, 0xEF, 0, 1});
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        const uint32_t want[8] = {1, 2, 1, 3, 4, 5, 14, 15};
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Rgb(dib, x, 0), want[x]) << x;
    }
    // A delta far below the picture writes nothing and does no harm.
    {
        BmpSpec s;
        s.width = 2, s.height = 1, s.bitCount = 8, s.compression = 1, s.clrUsed = 16;
        s.table = Table(colours);
        for (int i = 0; i < 100; ++i)
            s.pixels += Bytes({0, 2, 255, 255});
        // By now the position is 25,500 columns and lines away from a picture of 2 x 1. The run of
        // index 9 must be dropped, which leaves pixel 0 at index 0.
        s.pixels += Bytes({2, 9, 0, 1});
        CDIB dib;
        ASSERT_EQ(Load(dib, MakeBmp(s)), IMG_OK);
        EXPECT_EQ(Rgb(dib, 0, 0), 0u);
    }
}

TEST(Bmp, RefusedFiles)
{
    BmpSpec good;
    good.width = 2, good.height = 2, good.bitCount = 24;
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows make 16.
    good.pixels = QByteArray(16, '\x11');
    const QByteArray ok = MakeBmp(good);
    CDIB dib;
    // Loading a good picture first proves the base file valid, and means the first refused case
    // has something to drop.
    ASSERT_EQ(Load(dib, ok), IMG_OK);

    struct Case {
        const char *what;
        QByteArray bytes;
        int code;
    };
    // Changes a fresh copy of the good file, so a case differs from it only in the fields it
    // names.
    auto with = [&](const std::function<void(BmpSpec &)> &change) {
        BmpSpec s = good;
        change(s);
        return MakeBmp(s);
    };
    // The code tells the kinds of refusal apart: a format not handled, data that ends early,
    // header values that contradict each other or make no sense, and a picture too large to hold.
    // A file with several faults would depend on the order of the loader's checks, so keep new
    // cases to one fault.
    const Case cases[] = {
        {"type MB", with([](BmpSpec &s) { s.type = "MB"; }), IMG_BAD_FORMAT},
        {"13 bytes", ok.left(13), IMG_READ_ERROR},
        {"header cut", ok.left(30), IMG_READ_ERROR},
        {"108-byte header", with([](BmpSpec &s) { s.headerSize = 108; }), IMG_BAD_FORMAT},
        {"124-byte header", with([](BmpSpec &s) { s.headerSize = 124; }), IMG_BAD_FORMAT},
        {"compression 4", with([](BmpSpec &s) { s.compression = 4; }), IMG_BAD_FORMAT},
        {"depth 7", with([](BmpSpec &s) { s.bitCount = 7; }), IMG_BAD_FORMAT},
        {"pixels cut", ok.left(ok.size() - 1), IMG_READ_ERROR},
        {"width 0", with([](BmpSpec &s) { s.width = 0; }), IMG_DAMAGED},
        {"negative width", with([](BmpSpec &s) { s.width = -2; }), IMG_DAMAGED},
        {"height 0", with([](BmpSpec &s) { s.height = 0; }), IMG_DAMAGED},
        {"huge", with([](BmpSpec &s) {
             s.width = 0x7FFFFFFF;
             s.height = 0x7FFFFFFF;
         }),
         IMG_DAMAGED},
        {"huge but under the side limit", with([](BmpSpec &s) {
             // That is 2^40 pixels: either side alone is accepted, and only their product is too
             // large, hence a different code from the case above.
             s.width = 1 << 20;
             s.height = 1 << 20;
         }),
         IMG_NO_MEMORY},
        // A few bytes of run-length data may declare a gigapixel picture:
        // beyond the pixel limit, refused before anything is allocated.
        {"RLE8 past the pixel limit", with([](BmpSpec &s) {
             s.width = 32000;
             s.height = 32000;
             s.bitCount = 8;
             s.compression = 1;
             s.clrUsed = 2;
             s.table = Table({0, 0xFFFFFF});
             // The stream is just the end-of-bitmap escape and is valid in itself, so the refusal
             // comes from the declared size alone.
             s.pixels = Bytes({0x00, 0x01});
         }),
         IMG_NO_MEMORY},
        {"more pixels than the file", with([](BmpSpec &s) { s.height = 4000; }), IMG_READ_ERROR},
        {"RLE8 on 24 bits", with([](BmpSpec &s) { s.compression = 1; }), IMG_DAMAGED},
        {"top-down RLE", with([](BmpSpec &s) {
             s.bitCount = 8;
             s.compression = 1;
             s.height = -2;
         }),
         IMG_DAMAGED},
        {"bits past the end", with([](BmpSpec &s) { s.bitsOffset = 5000; }), IMG_READ_ERROR},
        {"colour table cut", with([](BmpSpec &s) {
             // With no table set and the pixels cleared, the file ends where the colour table
             // should begin.
             s.bitCount = 8;
             s.pixels.clear();
         }),
         IMG_READ_ERROR},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Load(dib, c.bytes), c.code) << c.what;
        EXPECT_TRUE(dib.IsEmpty()) << c.what;
    }
}

TEST(Bmp, WriteThenRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<uint32_t> table = {0x000000, 0xFFFFFF, 0x336699, 0x996633};
    for (int bitCount : {1, 4, 8, 24}) {
        CDIB dib;
        // At 7 pixels wide, rows of 1, 8 and 24 bits need padding (1, 7 and 21 bytes of pixels),
        // so a writer or reader that leaves it out shifts the later rows.
        MemBlock bits = MakeDib(7, 5, bitCount, bitCount == 24 ? std::vector<uint32_t>{} : table, [&](int x, int y) {
            return bitCount == 24 ? uint32_t(x * 0x102030 + y) : uint32_t((x + y) % (bitCount == 1 ? 2 : 4));
        });
        ASSERT_EQ(dib.Attach(bits), IMG_OK);
        const QString path = dir.filePath(QString("p%1.bmp").arg(bitCount));
        ASSERT_EQ(dib.SaveBmpFile(path), IMG_OK);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.left(2), QByteArray("BM"));
        // The file is the 14-byte file header followed by as many bytes as the held block has.
        EXPECT_EQ(uint32_t(bytes.size()), 14 + dib.GetSize());
        EXPECT_EQ(GetLE32(reinterpret_cast<const uint8_t *>(bytes.data()) + 2), 14 + dib.GetSize());
        uint32_t colours = bitCount == 24 ? 0 : (1u << bitCount);
        // Offset 10 holds where the pixels start: 14 + 40 bytes of headers plus a full table, so
        // 62 for 1 bit, 118 for 4, 1,078 for 8 and 54 for 24.
        EXPECT_EQ(GetLE32(reinterpret_cast<const uint8_t *>(bytes.data()) + 10), 54 + 4 * colours);
        CDIB back;
        ASSERT_EQ(back.LoadBmpFile(path), IMG_OK) << bitCount;
        ASSERT_EQ(back.GetWidth(), 7);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(Rgb(back, x, y), Rgb(dib, x, y)) << bitCount;
    }
    CDIB dib;
    EXPECT_EQ(dib.LoadBmpFile(dir.filePath("missing.bmp")), IMG_READ_ERROR);
    // The failed load left this dib empty, and an empty picture cannot be saved even to a folder
    // that exists.
    EXPECT_EQ(dib.SaveBmpFile(dir.filePath("empty.bmp")), IMG_WRITE_ERROR);
    // A real picture is attached so that the missing folder is the only reason left for the next
    // save to fail.
    MemBlock bits = MakeDib(1, 1, 24, {}, [](int, int) { return 0u; });
    ASSERT_EQ(dib.Attach(bits), IMG_OK);
    EXPECT_EQ(dib.SaveBmpFile(dir.filePath("no/such/folder/x.bmp")), IMG_WRITE_ERROR);
}

TEST(Bmp, PixelLimitIsInclusive)
{
    // The division rounds down, so w * h never exceeds the limit and one more column does. It
    // meets the limit exactly only while kMaxPicturePixels is a multiple of 8192; keep that in
    // mind when changing either number.
    const int h = 8192, w = int(kMaxPicturePixels / h);
    for (auto [width, code] : {std::pair{w, int(IMG_OK)}, {w + 1, int(IMG_NO_MEMORY)}}) {
        BmpSpec s;
        // Run-length data lets a few bytes declare a picture of this size, so the test needs no
        // file with that many pixels.
        s.width = width, s.height = h, s.bitCount = 8, s.compression = 1, s.clrUsed = 2;
        s.table = Table({0, 0xFFFFFF});
        s.pixels = Bytes({0x00, 0x01}); // end of picture at once
        CDIB dib;
        EXPECT_EQ(Load(dib, MakeBmp(s)), code) << width;
    }
}
