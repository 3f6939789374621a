/*
 * Checks how an image effect record is read from, written to and upgraded from its stored forms.
 * Hand-built little-endian buffers go through an Archive into a record, whose accessors or raw
 * bytes are then compared with what was put in. Newer forms are the record's own bytes, while
 * older ones are shorter or place fields elsewhere, so the rest must come from defaults. Loading
 * and upgrading are separate steps: old blur and mosaic values turn into a special effect only
 * when UpgradeImageEffect follows the load. The closing cases cover input that ends early and
 * values outside their range.
 */
#include "image/ImageEffect.h"
#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Little-endian bytes built field by field, at explicit offsets.
struct LeBytes {
    QByteArray b;
    // Bytes a test leaves alone are zero. The size has to be the schema's full stored size,
    // because loadForm expects nothing left over.
    explicit LeBytes(int size) : b(size, '\0') {}
    LeBytes &i32(int at, int32_t v)
    {
        // The cast to unsigned makes the shifts plain bit moves for negative values too: -5 is
        // stored as FB FF FF FF.
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(uint32_t(v) >> (8 * i));
        return *this;
    }
    LeBytes &u16(int at, uint16_t v)
    {
        b[at] = char(v);
        b[at + 1] = char(v >> 8);
        return *this;
    }
    LeBytes &f64(int at, double d)
    {
        uint64_t bits;
        // Going through an integer gives the same byte order on any host: 1.0 puts F0 at at + 6
        // and 3F at at + 7.
        std::memcpy(&bits, &d, 8);
        for (int i = 0; i < 8; ++i)
            b[at + i] = char(bits >> (8 * i));
        return *this;
    }
};

IMAGEEFFECT loadForm(const QByteArray &bytes, uint32_t schema)
{
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    IMAGEEFFECT e;
    LoadImageEffect(ar, e, schema);
    // A leftover byte would mean the reader took less than the form holds, and whatever follows
    // the record in an archive would then be read from the wrong place.
    EXPECT_EQ(ar.remaining(), 0) << "schema " << schema;
    return e;
}

int32_t at32(const IMAGEEFFECT &e, size_t o)
{
    int32_t v;
    // Looks at the stored bytes behind the accessors, which may clamp. memcpy also works where o
    // is not aligned for an int32_t.
    std::memcpy(&v, e.data() + o, 4);
    return v;
}

} // namespace

TEST(ImageEffect, DefaultsAreThoseOfANewImagePart)
{
    IMAGEEFFECT e;
    struct {
        size_t offset;
        int32_t value;
    } fields[] = {{0, 0},    {20, 0xFFFFFF},  {24, -1}, {28, -1}, {32, -1}, {36, 0},  {44, 100}, {48, 100}, {52, 0},
                  {76, 0},   {80, 0},         {96, 0},  {104, 0}, {108, 0}, {112, 0}, {124, 50}, {136, 0},  {140, 3},
                  {144, 50}, {148, 0x00FF00}, {152, 8}, {156, 0}, {168, 2}, {184, 0}, {12188, 0}};
    for (auto f : fields)
        EXPECT_EQ(at32(e, f.offset), f.value) << "offset " << f.offset;
    EXPECT_EQ(e.Gamma(), 1.0);
    // The raw double is checked as well, since the accessor alone proves little: a stored NaN also
    // reads back as 1.0.
    double g;
    std::memcpy(&g, e.data() + 88, 8);
    EXPECT_EQ(g, 1.0);
}

TEST(ImageEffect, CurrentFormRoundTripsEveryByte)
{
    IMAGEEFFECT e;
    // 7 is odd, so any 256 neighbouring bytes all differ, and a block that was shifted, swapped or
    // skipped shows up in the comparison.
    for (size_t i = 0; i < IMAGEEFFECT::kSize; ++i)
        e.data()[i] = uint8_t(i * 7 + 3);
    // A finite gamma and rotation, so the record is a real one.
    e.SetGamma(2.5);
    e.SetCropRotation(45);
    QByteArray bytes;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        Archive ar(&buf, Archive::Store);
        StoreImageEffect(ar, e);
    }
    ASSERT_EQ(bytes.size(), int(IMAGEEFFECT::kSize));
    EXPECT_EQ(std::memcmp(bytes.constData(), e.data(), IMAGEEFFECT::kSize), 0);
    // From schema 10 on the whole record is read, and a number as high as 0x7FFF is accepted the
    // same way.
    for (uint32_t schema : {10u, 11u, 0x7FFFu})
        EXPECT_TRUE(loadForm(bytes, schema) == e);
}

TEST(ImageEffect, SchemaZeroHasOneKeyAndNoTolerance)
{
    // Gamma at 48 is the last field and takes eight bytes, hence 56.
    LeBytes b(56);
    b.i32(0, 1).i32(4, 0x112233).i32(8, 5).i32(12, 1).i32(16, 0x00FF00).u16(20, 3);
    b.i32(24, 80).i32(28, 70).i32(32, -5).i32(36, 6).i32(40, 20).i32(44, -30).f64(48, 1.8);
    IMAGEEFFECT e = loadForm(b.b, 0);
    EXPECT_EQ(e.BorderOn(), 1);
    EXPECT_EQ(e.BorderColor(), 0x112233u);
    EXPECT_EQ(e.BorderWidth(), 5);
    EXPECT_EQ(e.TransparencyOn(), 1);
    EXPECT_EQ(e.AutoTopLeftKey(), 0);
    EXPECT_EQ(e.KeyColor(0), 0x00FF00u);
    // The form has a single key at 16. The other slots must be marked unused, because a slot left
    // at zero would read as the colour black.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(e.KeyColor(i), IMAGEEFFECT::kUnusedKey);
    EXPECT_EQ(e.Tolerance(), 0);
    EXPECT_EQ(e.DieCutShape(), 3);
    EXPECT_EQ(e.WindowWidth(), 80);
    EXPECT_EQ(e.WindowHeight(), 70);
    EXPECT_EQ(e.WindowOffsetX(), -5);
    EXPECT_EQ(e.WindowOffsetY(), 6);
    EXPECT_EQ(e.Brightness(), 20);
    EXPECT_EQ(e.Contrast(), -30);
    EXPECT_EQ(e.Gamma(), 1.8);
    EXPECT_EQ(e.DieCutOption(), 0);
    EXPECT_EQ(e.Monotone(), 0);
    EXPECT_EQ(e.Blur(), 0);
    EXPECT_EQ(e.SpecialEffect(), 0);
    EXPECT_EQ(e.EffectSize(), 3);
}

// Schemas 1, 2 and 4 place the same fields at different offsets; each case
// lists where its form holds die-cut shape, window, option, brightness,
// contrast, gamma, monotone and tint.
TEST(ImageEffect, OlderLayoutsMapTheirFields)
{
    struct Case {
        uint32_t schema;
        int size, shape, window, option, brightness, contrast, gamma, monotone, tint;
    } cases[] = {
        {1, 80, 32, 36, 52, 56, 60, 64, 72, 76},
        {2, 88, 36, 40, 56, 60, 64, 72, 80, 84},
        {4, 112, 36, 40, 56, 76, 80, 88, 96, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.schema);
        LeBytes b(c.size);
        b.i32(0, 1).i32(12, 1).i32(16, 0x0000FF).i32(20, 0x00FF00).i32(24, 0xFF0000).i32(28, 0x123456);
        b.i32(36, 77); // the tolerance's place in the current form: never taken from old forms
        if (c.schema == 2)
            b.i32(32, 0x7EADBEEF); // unused in schema 2
        // The four window values lie side by side as width, height, x offset and y offset. In
        // schema 2 they are at 40, 44, 48 and 52, with the option next at 56.
        b.u16(c.shape, 7).i32(c.window, 90).i32(c.window + 4, 60).i32(c.window + 8, 10).i32(c.window + 12, -10);
        b.i32(c.option, 1).i32(c.brightness, -40).i32(c.contrast, 25).f64(c.gamma, 0.5);
        b.i32(c.monotone, 2).i32(c.tint, int32_t(kSepiaTint));
        IMAGEEFFECT e = loadForm(b.b, c.schema);
        EXPECT_EQ(e.KeyColor(0), 0x0000FFu);
        EXPECT_EQ(e.KeyColor(1), 0x00FF00u);
        EXPECT_EQ(e.KeyColor(2), 0xFF0000u);
        EXPECT_EQ(e.KeyColor(3), 0x123456u);
        EXPECT_EQ(e.Tolerance(), 0);
        EXPECT_EQ(e.AutoTopLeftKey(), 0);
        EXPECT_EQ(e.DieCutShape(), 7);
        EXPECT_EQ(e.WindowWidth(), 90);
        EXPECT_EQ(e.WindowHeight(), 60);
        EXPECT_EQ(e.WindowOffsetX(), 10);
        EXPECT_EQ(e.WindowOffsetY(), -10);
        EXPECT_EQ(e.DieCutOption(), 1);
        EXPECT_EQ(e.Brightness(), -40);
        EXPECT_EQ(e.Contrast(), 25);
        EXPECT_EQ(e.Gamma(), 0.5);
        EXPECT_EQ(e.Monotone(), 2);
        EXPECT_EQ(e.Tint(), kSepiaTint);
        EXPECT_EQ(e.Blur(), 0);
        EXPECT_EQ(e.Mosaic(), 0);
    }
}

TEST(ImageEffect, LaterShortFormsAreTheRecordsOwnBytes)
{
    // Schemas 3, 5 to 7: bytes 0..111; 8 and 9: bytes 0..171 (172..175 read, unused).
    for (uint32_t schema : {3u, 5u, 6u, 7u, 8u, 9u}) {
        SCOPED_TRACE(schema);
        const int n = int(ImageEffectStoredSize(schema));
        LeBytes b(n);
        for (int i = 0; i < n; ++i)
            b.b[i] = char(i + 1);
        IMAGEEFFECT fresh;
        IMAGEEFFECT e = loadForm(b.b, schema);
        // The last four bytes of a 176-byte form are consumed but must not reach the record, which
        // keeps its own defaults at 172 to 175.
        const int used = n == 176 ? 172 : n;
        EXPECT_EQ(std::memcmp(e.data(), b.b.constData(), used), 0);
        EXPECT_EQ(std::memcmp(e.data() + used, fresh.data() + used, IMAGEEFFECT::kSize - used), 0);
    }
    EXPECT_EQ(ImageEffectStoredSize(5), 112u);
    EXPECT_EQ(ImageEffectStoredSize(9), 176u);
}

TEST(ImageEffect, OldBlurAndMosaicBecomeSpecialEffects)
{
    // Blur picks the size: 49 gives 1, 60 and 74 give 2, 75 gives 3, and without blur the default
    // 3 stays. A mosaic wins over a blur and brings its own block, as in 60/16; otherwise the
    // block stays at 8.
    struct Case {
        uint32_t schema;
        int32_t blur, mosaic;
        int32_t effect, size, block;
    } cases[] = {
        {5, 60, 16, EFFECT_MOSAIC, 2, 16}, {5, 49, 0, EFFECT_BLUR, 1, 8},    {7, 74, 0, EFFECT_BLUR, 2, 8},
        {3, 75, 0, EFFECT_BLUR, 3, 8},     {6, 0, 24, EFFECT_MOSAIC, 3, 24}, {5, 0, 0, EFFECT_NONE, 3, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.blur << "/" << c.mosaic);
        LeBytes b(112);
        b.i32(44, 100).i32(48, 100).f64(88, 1.0).i32(104, c.blur).i32(108, c.mosaic);
        IMAGEEFFECT e = loadForm(b.b, c.schema);
        // The old fields must end at zero, or the record would ask for the same blur or mosaic
        // twice.
        UpgradeImageEffect(e, c.schema);
        EXPECT_EQ(e.SpecialEffect(), c.effect);
        EXPECT_EQ(e.EffectSize(), c.size);
        EXPECT_EQ(e.MosaicEffectBlock(), c.block);
        EXPECT_EQ(e.Blur(), 0);
        EXPECT_EQ(e.Mosaic(), 0);
    }
    // From schema 8 on the record is taken as it stands.
    LeBytes b(176);
    b.i32(104, 60).i32(108, 16).i32(136, EFFECT_LENS).i32(140, 40).i32(144, 70).i32(148, 0x0000FF).i32(152, 12);
    IMAGEEFFECT e = loadForm(b.b, 9);
    UpgradeImageEffect(e, 9);
    EXPECT_EQ(e.SpecialEffect(), EFFECT_LENS);
    EXPECT_EQ(e.EffectSize(), 40);
    EXPECT_EQ(e.EffectPercent(), 70);
    EXPECT_EQ(e.EffectColor(), 0x0000FFu);
    EXPECT_EQ(e.MosaicEffectBlock(), 12);
    EXPECT_EQ(e.Blur(), 60);
    EXPECT_EQ(e.Mosaic(), 16);
}

TEST(ImageEffect, OldFormsStartFromTheEffectDefaults)
{
    // A record that held other effect values gets the defaults before an old
    // form is read into it.
    IMAGEEFFECT e;
    e.SetSpecialEffect(EFFECT_ZOOM);
    e.SetEffectSize(90);
    // This default is 2 and not 0, so clearing the part an old form lacks would not be enough.
    e.SetReserved(3, 77);
    LeBytes b(56);
    QByteArray copy = b.b;
    // loadForm starts from a new record, so the load is spelled out here to run on one already in
    // use. The form is all zeros, so nonzero results can only come from the defaults.
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Load);
    LoadImageEffect(ar, e, 0);
    EXPECT_EQ(e.SpecialEffect(), 0);
    EXPECT_EQ(e.EffectSize(), 3);
    EXPECT_EQ(e.Reserved(3), 2);
}

TEST(ImageEffect, ShortArchiveThrows)
{
    for (uint32_t schema : {0u, 4u, 9u, 10u}) {
        // One byte too few is the tightest case. It is tried on two forms with moved fields, a
        // shorter prefix and the full record.
        QByteArray bytes(int(ImageEffectStoredSize(schema)) - 1, '\0');
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        Archive ar(&buf, Archive::Load);
        IMAGEEFFECT e;
        EXPECT_THROW(LoadImageEffect(ar, e, schema), ArchiveException) << schema;
    }
}

TEST(ImageEffect, StoredValuesOutOfRangeReadClamped)
{
    // Setters keep the number they are given and getters bound it, so a damaged stored value is
    // harmless to read yet not rewritten.
    IMAGEEFFECT e;
    e.SetOutlinePointCount(5000);
    EXPECT_EQ(e.OutlinePointCount(), 3000);
    e.SetOutlinePointCount(-4);
    EXPECT_EQ(e.OutlinePointCount(), 0);
    e.SetWindowWidth(0);
    e.SetWindowHeight(std::numeric_limits<int32_t>::min());
    EXPECT_EQ(e.WindowWidth(), 1);
    EXPECT_EQ(e.WindowHeight(), 1);
    e.SetOutlineRefWidth(0);
    e.SetOutlineRefHeight(-3);
    EXPECT_EQ(e.OutlineRefWidth(), 1);
    EXPECT_EQ(e.OutlineRefHeight(), 1);
    e.SetTolerance(150);
    EXPECT_EQ(e.Tolerance(), 100);
    e.SetEffectPercent(-20);
    EXPECT_EQ(e.EffectPercent(), 0);
    e.SetBrightness(400);
    e.SetContrast(-400);
    EXPECT_EQ(e.Brightness(), 100);
    EXPECT_EQ(e.Contrast(), -100);
    // NaN fails every comparison, so an ordinary clamp would let it through; it needs a case of
    // its own and reads as 1.0.
    e.SetGamma(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(e.Gamma(), 1.0);
    e.SetGamma(0);
    EXPECT_EQ(e.Gamma(), 0.01);
    e.SetCropRotation(std::numeric_limits<double>::infinity());
    EXPECT_EQ(e.CropRotation(), 0.0);
    // Angles wrap instead of being clamped: -90 + 360 = 270.
    e.SetCropRotation(-90);
    EXPECT_EQ(e.CropRotation(), 270.0);
    e.SetFadeMask({2, 9, 0, 300, -5, 1});
    EXPECT_EQ(e.FadeMask().start, 100);
    EXPECT_EQ(e.FadeMask().transparent, 0);
    // The bytes keep what was stored.
    EXPECT_EQ(at32(e, 36), 150);
    EXPECT_EQ(at32(e, 124), 300);
    // Indexes past the arrays stay inside the record.
    e.SetOutlinePointAt(2999, {-7, 12});
    // Index 5000 falls back to the last point, 2999, just as key 9 falls back to key 3.
    EXPECT_EQ(e.OutlinePointAt(5000).x, -7);
    EXPECT_EQ(e.OutlinePointAt(2999).y, 12);
    EXPECT_EQ(e.KeyColor(9), e.KeyColor(3));
}
