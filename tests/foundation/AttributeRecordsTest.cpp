/*
 * Checks how the drawing attribute records (pens, arrows, fills, shapes, outlines and effects) are
 * turned into bytes and back. The expected bytes are written out by hand with a small builder and
 * compared with what the store functions produce; for loading, the same builder or a store
 * function supplies the input, and a helper checks that nothing is left unread. Older, shorter
 * forms have loaders of their own that must leave the fields they lack alone. The raw memory
 * images are a separate layout, with padding and with fields that the stored form drops.
 */
#include "foundation/AttributeRecords.h"
#include "platform/Archive.h"
#include "support/ArchiveBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Little-endian bytes built field by field, as the stored forms list them.
struct Bytes {
    QByteArray b;
    // Appends the lowest byte first by shifting, so the result does not depend on the machine's
    // byte order. Negative numbers are passed as their unsigned pattern: -20 becomes EC FF FF FF.
    // Returning the object lets a record be written as one chain.
    Bytes &u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b += char(v >> (8 * i));
        return *this;
    }
    Bytes &u16(uint16_t v)
    {
        b += char(v);
        b += char(v >> 8);
        return *this;
    }
    // Copies the bit pattern into an integer so that it can be shifted out like the others: 2.5 is
    // 0x4004000000000000 and ends in the bytes 04 40.
    Bytes &f64(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        for (int i = 0; i < 8; ++i)
            b += char(bits >> (8 * i));
        return *this;
    }
};

// Takes the bytes by value because QBuffer needs an array it may point to and that outlives the
// reading. The final check catches a loader that reads fewer bytes than the record holds; an
// exception from the loader passes through to the caller.
void load(QByteArray bytes, const std::function<void(Archive &)> &fn)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    fn(ar);
    EXPECT_EQ(ar.remaining(), 0);
}

// Gives the fields values that differ from the defaults and mostly from each other, so that a
// skipped or swapped field shows.
GRADPARAM sampleGrad()
{
    GRADPARAM g;
    g.nShape = 7;
    g.nBitmapSize = 256;
    g.dAngle = 33.5;
    g.ptOffset = {25.0, 75.0};
    g.nColorCount = 3;
    // Fills all the stops although the count says 3, because the tables are stored in full
    // whatever the count is.
    for (int i = 0; i < kGradMaxStops; ++i) {
        g.nPositions[i] = i * 10;
        g.crColors[i] = 0x010203u * uint32_t(i + 1);
    }
    g.wFlags = 0x0301;
    g.wParam1 = 150;
    g.wParam2 = 4;
    g.wReserved1 = 0xAAAA;
    g.wReserved2 = 0x5555;
    return g;
}

// Writes the expected stored gradient: 36 bytes up to the colour count, all positions, then all
// colours, and last five 16-bit words. The old form ends before those words, so it is 10 bytes
// shorter. The buffer is the caller's, which lets a fill put its own fields in front.
Bytes &gradBytes(Bytes &b, const GRADPARAM &g, bool old)
{
    b.u32(g.nShape).u32(g.nBitmapSize).f64(g.dAngle).f64(g.ptOffset.x).f64(g.ptOffset.y).u32(g.nColorCount);
    for (int p : g.nPositions)
        b.u32(p);
    for (COLORREF c : g.crColors)
        b.u32(c);
    if (!old)
        b.u16(g.wFlags).u16(g.wParam1).u16(g.wParam2).u16(g.wReserved1).u16(g.wReserved2);
    return b;
}

bool sameGrad(const GRADPARAM &a, const GRADPARAM &b)
{
    // The buffers must start zeroed: WriteRaw leaves padding bytes as they are, and stray values
    // there would make equal gradients compare as different.
    uint8_t ra[kGradParamRawSize] = {}, rb[kGradParamRawSize] = {};
    WriteRaw(ra, a);
    WriteRaw(rb, b);
    return std::memcmp(ra, rb, sizeof ra) == 0;
}

} // namespace

TEST(AttributeRecords, DefaultsAreTheDrawingDefaults)
{
    PENPARAM pen;
    EXPECT_EQ(pen.nLineType, 1);
    EXPECT_EQ(pen.dWidth, 0.0);
    EXPECT_EQ(pen.crColor, 0u);
    ARROWPARAM arrow;
    // The index belongs to the angle: 30 degrees has index 1, the same pair that loading derives.
    EXPECT_EQ(arrow.nAngleIndex, 1);
    EXPECT_EQ(arrow.nAngle, 30);
    EXPECT_EQ(arrow.nLengthMode, 1);
    EXPECT_EQ(arrow.dLength, 15.0);
    FILLPARAM fill;
    EXPECT_EQ(fill.crFace, 0xFFFFFFu);
    EXPECT_EQ(fill.crBack, 0x0080FFu);
    EXPECT_EQ(fill.grad.nBitmapSize, 512);
    EXPECT_EQ(fill.grad.nColorCount, 2);
    EXPECT_EQ(fill.grad.nPositions[1], 100);
    // The default gradient runs from the fill's face colour to its back colour, so these two
    // values must match crFace and crBack above.
    EXPECT_EQ(fill.grad.crColors[0], 0xFFFFFFu);
    EXPECT_EQ(fill.grad.crColors[1], 0x0080FFu);
    IMAGESHADOW shadow;
    EXPECT_EQ(shadow.nOffsetX, 10);
    EXPECT_EQ(shadow.nDirection, 3);
    EXPECT_EQ(shadow.nBlur, 5);
}

TEST(AttributeRecords, StoredFormsByteForByte)
{
    PENPARAM pen{4, 2.5, 0x123456};
    // The third value, the angle index 4, is not stored. It is chosen to fit the angle 20, so that
    // the index derived on loading equals it again.
    ARROWPARAM arrow{2, 3, 4, 20, 3, 12.25};
    FILLPARAM fill;
    fill.nFillMode = 3;
    fill.nHatch = 5;
    fill.crFace = 0x111111;
    fill.crBack = 0x222222;
    fill.grad = sampleGrad();
    SHAPEPARAM shape{{10, 20}, {1000, 0}, {0, -1000}, 6, 1, 0.5};
    OUTLINEPARAM outline;
    outline.wOn = 1;
    outline.wRingCount = 2;
    outline.wJoin = 1;
    outline.wSetting2 = 9;
    // The 0xBEEF in the reserved word must appear nowhere in the stored bytes. The last ring, i =
    // 9, has width 10 and colour 0x90007, which the reading part checks.
    for (int i = 0; i < OUTLINEPARAM::kMaxRings; ++i)
        outline.rings[i] = {uint16_t(i + 1), uint16_t(0xBEEF), COLORREF(0x10000 * i + 7)};
    BLOCKEFFECT effect{40, 12};
    IMAGESHADOW shadow{1, 0x00FF00, -20, 30, 2, 0, 7, 1};

    struct Case {
        const char *name;
        size_t size;
        std::function<void(Archive &)> storeFn;
        QByteArray expected;
    };
    // The gradient builder takes its buffer by reference and cannot be given a temporary, hence
    // this named one and the lambda in the fill's case.
    Bytes gb;
    Bytes outlineBytes;
    outlineBytes.u16(1).u16(2).u16(1).u16(9);
    // A stored ring is 6 bytes, width and colour; the raw image needs 8 because of the reserved
    // word between them.
    for (const auto &r : outline.rings)
        outlineBytes.u16(r.wWidth).u32(r.crColor);
    // Each size constant is checked against bytes counted by hand as well as against the store
    // function. The pen, for example, is 4 + 8 + 4 = 16 bytes, the arrow 4 * 4 + 8 = 24.
    Case cases[] = {
        {"pen", kPenParamStoredSize, [&](Archive &ar) { StorePenParam(ar, pen); },
         Bytes().u32(4).f64(2.5).u32(0x123456).b},
        {"arrow", kArrowParamStoredSize, [&](Archive &ar) { StoreArrowParam(ar, arrow); },
         Bytes().u32(2).u32(3).u32(20).u32(3).f64(12.25).b},
        {"gradient", kGradParamStoredSize, [&](Archive &ar) { StoreGradParam(ar, fill.grad); },
         gradBytes(gb, fill.grad, false).b},
        {"fill", kFillParamStoredSize, [&](Archive &ar) { StoreFillParam(ar, fill); },
         [&] {
             Bytes b;
             b.u32(3).u32(5).u32(0x111111).u32(0x222222);
             return gradBytes(b, fill.grad, false).b;
         }()},
        {"shape", kShapeParamStoredSize, [&](Archive &ar) { StoreShapeParam(ar, shape); },
         Bytes().f64(10).f64(20).f64(1000).f64(0).f64(0).f64(-1000).u32(6).u32(1).f64(0.5).b},
        {"outline", kOutlineParamStoredSize, [&](Archive &ar) { StoreOutlineParam(ar, outline); }, outlineBytes.b},
        {"block effect", kBlockEffectStoredSize, [&](Archive &ar) { StoreBlockEffect(ar, effect); },
         Bytes().u32(40).u32(12).b},
        {"image shadow", kImageShadowStoredSize, [&](Archive &ar) { StoreImageShadow(ar, shadow); },
         Bytes().u32(1).u32(0x00FF00).u32(uint32_t(-20)).u32(30).u32(2).u32(0).u32(7).u32(1).b},
    };
    for (const Case &c : cases) {
        QByteArray got = storeToBytes(c.storeFn);
        EXPECT_EQ(size_t(got.size()), c.size) << c.name;
        // Compared as hex text so that a failure prints readable bytes.
        EXPECT_EQ(got.toHex(), c.expected.toHex()) << c.name;
    }

    // And each reads back into a record that stores the same bytes again.
    load(storeToBytes([&](Archive &ar) {
             StorePenParam(ar, pen);
             StoreArrowParam(ar, arrow);
             StoreFillParam(ar, fill);
             StoreShapeParam(ar, shape);
             StoreOutlineParam(ar, outline);
             StoreBlockEffect(ar, effect);
             StoreImageShadow(ar, shadow);
         }),
         [&](Archive &ar) {
             PENPARAM p2;
             ARROWPARAM a2;
             FILLPARAM f2;
             SHAPEPARAM s2;
             OUTLINEPARAM o2;
             BLOCKEFFECT e2;
             IMAGESHADOW h2;
             // The records follow each other in one archive and must be loaded in the order they
             // were stored. A loader that takes a wrong number of bytes shifts everything after it
             // and so fails here too.
             LoadPenParam(ar, p2);
             LoadArrowParam(ar, a2);
             LoadFillParam(ar, f2);
             LoadShapeParam(ar, s2);
             LoadOutlineParam(ar, o2);
             LoadBlockEffect(ar, e2);
             LoadImageShadow(ar, h2);
             EXPECT_EQ(p2.nLineType, 4);
             EXPECT_EQ(p2.dWidth, 2.5);
             EXPECT_EQ(p2.crColor, 0x123456u);
             EXPECT_EQ(a2.nShape, 2);
             EXPECT_EQ(a2.nEnds, 3);
             EXPECT_EQ(a2.nAngle, 20);
             EXPECT_EQ(a2.nAngleIndex, 4);
             EXPECT_EQ(a2.dLength, 12.25);
             EXPECT_EQ(f2.nFillMode, 3);
             EXPECT_EQ(f2.crBack, 0x222222u);
             EXPECT_TRUE(sameGrad(f2.grad, fill.grad));
             EXPECT_EQ(s2.ptArc2, CPointD(0, -1000));
             EXPECT_EQ(s2.dStarRatio, 0.5);
             EXPECT_EQ(o2.wSetting2, 9);
             EXPECT_EQ(o2.rings[9].wWidth, 10);
             EXPECT_EQ(o2.rings[9].crColor, 0x90007u);
             EXPECT_EQ(o2.rings[9].wReserved, 0); // not stored
             EXPECT_EQ(e2.nTransparency, 40);
             EXPECT_EQ(e2.nBlur, 12);
             EXPECT_EQ(h2.nOffsetX, -20);
             EXPECT_EQ(h2.nLinked, 1);
         });
}

// In these cases 0, -5 and 85 fall back to 30 degrees, while 80 is still accepted. The index is 0
// for 15, 1 for 30, 2 for 45 and 3 for 60; the other accepted angles, 20 and 80, get 4.
TEST(AttributeRecords, ArrowAngleIsMendedAndIndexDerived)
{
    struct Case {
        int32_t stored;
        int32_t angle;
        int32_t index;
    } cases[] = {{85, 30, 1}, {45, 45, 2}, {20, 20, 4}, {0, 30, 1}, {-5, 30, 1}, {15, 15, 0}, {60, 60, 3}, {80, 80, 4}};
    for (const Case &c : cases) {
        ARROWPARAM a;
        // The default index is already 1, which would hide a missing derivation for the angles
        // that end up as 30.
        a.nAngleIndex = 0;
        load(Bytes().u32(0).u32(1).u32(uint32_t(c.stored)).u32(1).f64(15).b,
             [&](Archive &ar) { LoadArrowParam(ar, a); });
        EXPECT_EQ(a.nAngle, c.angle) << c.stored;
        EXPECT_EQ(a.nAngleIndex, c.index) << c.stored;
    }
}

TEST(AttributeRecords, OldFormsKeepWhatTheyDoNotHold)
{
    GRADPARAM stored = sampleGrad();
    FILLPARAM fill;
    // The values set beforehand differ from those in the sample gradient, so a loader that touched
    // these words, or reset them to defaults, would be noticed.
    fill.grad.wFlags = 0x0200;
    fill.grad.wParam1 = 77;
    fill.grad.wParam2 = 5;
    fill.grad.wReserved1 = 1;
    fill.grad.wReserved2 = 2;
    Bytes b;
    b.u32(2).u32(4).u32(0xABCDEF).u32(0x123);
    gradBytes(b, stored, true);
    // Makes sure the hand-made bytes have the old form's length before they are loaded: 16 bytes
    // of fill fields and 100 of gradient, against 110 for the gradient in the present form.
    ASSERT_EQ(size_t(b.b.size()), kFillParamOldStoredSize);
    load(b.b, [&](Archive &ar) { LoadOldFillParam(ar, fill); });
    EXPECT_EQ(fill.nFillMode, 2);
    EXPECT_EQ(fill.nHatch, 4);
    EXPECT_EQ(fill.grad.nShape, stored.nShape);
    EXPECT_EQ(fill.grad.crColors[7], stored.crColors[7]);
    EXPECT_EQ(fill.grad.wFlags, 0x0200);
    EXPECT_EQ(fill.grad.wParam1, 77);
    EXPECT_EQ(fill.grad.wParam2, 5);
    EXPECT_EQ(fill.grad.wReserved1, 1);
    EXPECT_EQ(fill.grad.wReserved2, 2);

    GRADPARAM g;
    // Neither the default nor the sample's value 4 may replace this 9, as the old gradient form
    // has no such word.
    g.wParam2 = 9;
    Bytes gb;
    gradBytes(gb, stored, true);
    ASSERT_EQ(size_t(gb.b.size()), kGradParamOldStoredSize);
    load(gb.b, [&](Archive &ar) { LoadOldGradParam(ar, g); });
    EXPECT_EQ(g.dAngle, stored.dAngle);
    EXPECT_EQ(g.wParam2, 9);

    IMAGESHADOW shadow;
    shadow.nBlur = 8;
    shadow.nLinked = 1;
    Bytes sb;
    // Six 32-bit fields, 24 bytes in all; the blur and the linked flag are the two that the old
    // form lacks.
    sb.u32(1).u32(0xFF).u32(1).u32(2).u32(2).u32(0);
    ASSERT_EQ(size_t(sb.b.size()), kImageShadowOldStoredSize);
    load(sb.b, [&](Archive &ar) { LoadOldImageShadow(ar, shadow); });
    EXPECT_EQ(shadow.nOn, 1);
    EXPECT_EQ(shadow.crColor, 0xFFu);
    EXPECT_EQ(shadow.nDirection, 2);
    EXPECT_EQ(shadow.nDistance, 0);
    EXPECT_EQ(shadow.nBlur, 8);
    EXPECT_EQ(shadow.nLinked, 1);
}

TEST(AttributeRecords, ShortOrNonFiniteDataRaisesAndLeavesTheRecord)
{
    struct Case {
        const char *name;
        size_t size;
        std::function<void(Archive &)> loadFn;
    };
    // These records start with their defaults and are shared by the cases, the fill and the shadow
    // by two loaders each, so the checks after the loop cover all the failed loads together.
    PENPARAM pen;
    ARROWPARAM arrow;
    FILLPARAM fill;
    SHAPEPARAM shape;
    OUTLINEPARAM outline;
    BLOCKEFFECT effect;
    IMAGESHADOW shadow;
    Case cases[] = {
        {"pen", kPenParamStoredSize, [&](Archive &ar) { LoadPenParam(ar, pen); }},
        {"arrow", kArrowParamStoredSize, [&](Archive &ar) { LoadArrowParam(ar, arrow); }},
        {"fill", kFillParamStoredSize, [&](Archive &ar) { LoadFillParam(ar, fill); }},
        {"old fill", kFillParamOldStoredSize, [&](Archive &ar) { LoadOldFillParam(ar, fill); }},
        {"shape", kShapeParamStoredSize, [&](Archive &ar) { LoadShapeParam(ar, shape); }},
        {"outline", kOutlineParamStoredSize, [&](Archive &ar) { LoadOutlineParam(ar, outline); }},
        {"block effect", kBlockEffectStoredSize, [&](Archive &ar) { LoadBlockEffect(ar, effect); }},
        {"image shadow", kImageShadowStoredSize, [&](Archive &ar) { LoadImageShadow(ar, shadow); }},
        {"old image shadow", kImageShadowOldStoredSize, [&](Archive &ar) { LoadOldImageShadow(ar, shadow); }},
    };
    for (const Case &c : cases) {
        // One byte too few, so a loader fails only at its very end. The filler matters: eight
        // bytes of 0x7F make a huge but finite double, whereas 0xFF would make a NaN and could
        // raise BadValue before the end is reached.
        QByteArray bytes(int(c.size) - 1, '\x7f');
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        Archive ar(&buf, Archive::Load);
        try {
            c.loadFn(ar);
            // Getting here means that the load accepted short data. The failure is recorded
            // without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name;
        } catch (const ArchiveException &e) {
            EXPECT_EQ(e.cause(), ArchiveException::EndOfFile) << c.name;
        }
    }
    // Most fields could be read before the data ran out, yet none of them may show up in the
    // record: a loader must fill the caller's record only once everything has been read and
    // accepted.
    EXPECT_EQ(pen.nLineType, 1);
    EXPECT_EQ(fill.crFace, kDefaultFaceColor);
    EXPECT_EQ(outline.wOn, 0);
    EXPECT_EQ(shadow.nOffsetX, 10);

    // A width that is not a number.
    QByteArray nan = Bytes().u32(1).u32(0).u32(0x7FF80000).u32(0).b;
    QBuffer buf(&nan);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    try {
        LoadPenParam(ar, pen);
        FAIL();
    } catch (const ArchiveException &e) {
        // The data has the full 16 bytes, with the width's low word 0 and high word 0x7FF80000, a
        // quiet NaN. The cause must therefore be the value and not the end of the data.
        EXPECT_EQ(e.cause(), ArchiveException::BadValue);
    }
    EXPECT_EQ(pen.dWidth, 0.0);
}

TEST(AttributeRecords, RawImagesHaveTheirPaddingAndKeepIt)
{
    // A pen inside a table cell: type at 0, width at 8, colour at 16; the
    // padding bytes the holder carries stay as they are.
    uint8_t raw[kFillParamRawSize + kPenParamRawSize];
    // A filler that the records do not use makes every byte that was not written recognisable.
    std::memset(raw, 0xEE, sizeof raw);
    PENPARAM pen{3, 1.5, 0xABCDEF};
    WriteRaw(raw, pen);
    // The raw pen takes 24 bytes against 16 stored: 4 bytes of padding bring the double to offset
    // 8, and 4 more follow the colour. The width 1.5 is 0x3FF8000000000000, low byte first.
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(raw), kPenParamRawSize).toHex(),
              QByteArray("03000000eeeeeeee000000000000f83fefcdab00eeeeeeee"));
    PENPARAM back;
    ReadRaw(raw, back);
    EXPECT_EQ(back.nLineType, 3);
    EXPECT_EQ(back.dWidth, 1.5);
    EXPECT_EQ(back.crColor, 0xABCDEFu);

    // A fill: its gradient starts at 16 and ends with two bytes of padding.
    std::memset(raw, 0xEE, sizeof raw);
    // Filled afresh above, because the pen has overwritten the start of the buffer.
    FILLPARAM fill;
    fill.grad = sampleGrad();
    WriteRaw(raw, fill);
    EXPECT_EQ(raw[16], 7);                   // gradient shape
    // The flags stand at 100 in the gradient, after 36 bytes of leading fields and 64 of positions
    // and colours. The five words end at 110, and two bytes of padding follow.
    EXPECT_EQ(raw[16 + 100], 0x01);          // flags
    EXPECT_EQ(raw[16 + 108], 0x55);          // reserved 2
    EXPECT_EQ(raw[16 + 110], 0xEE);          // padding kept
    // The buffer is larger than the fill by one pen, which leaves room to see a write beyond the
    // record.
    EXPECT_EQ(raw[kFillParamRawSize], 0xEE); // nothing past the record
    FILLPARAM fillBack;
    ReadRaw(raw, fillBack);
    EXPECT_TRUE(sameGrad(fillBack.grad, fill.grad));

    // The arrow's raw image holds the angle index the stored form leaves out.
    ARROWPARAM arrow{1, 2, 3, 60, 2, 9.0};
    WriteRaw(raw, arrow);
    // Here the index comes before the angle, at 8 and 12, so a table cell keeps both, whereas the
    // stored form has the angle only.
    EXPECT_EQ(raw[8], 3);
    EXPECT_EQ(raw[12], 60);
    ARROWPARAM arrowBack;
    ReadRaw(raw, arrowBack);
    EXPECT_EQ(arrowBack.dLength, 9.0);

    // Outline rings are 8 bytes each with a reserved word after the width.
    OUTLINEPARAM outline;
    outline.rings[1] = {5, 0x1234, 0xFF};
    WriteRaw(raw, outline);
    // Four 16-bit settings take 8 bytes and ring 0 another 8, so ring 1 starts at 16. Its reserved
    // word 0x1234 is kept here, low byte 0x34 first, and the colour follows at 20.
    EXPECT_EQ(raw[16], 5);
    EXPECT_EQ(raw[18], 0x34);
    EXPECT_EQ(raw[20], 0xFF);
}
