// Image parts: pictures loaded from files of every format (and refused when
// damaged, leaving the part as it was), the archive form at every schema,
// properties, geometry, copies, the effect image and the reduced copy, and
// drawing (picture rectangle, mask through the render cache, mosaic, shadow
// placement, empty windows).
#include "../image/PictureFilesTest.h"
#include "../support/ArchiveBytes.h"
#include "PartsTestSupport.h"
#include "foundation/Screen.h"
#include "image/PictureFiles.h"
#include "parts/LbImageParts.h"
#include "parts/PartGeometry.h"
#include "platform/DcRaster.h"

#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace picture_fixtures;

class ImageServices : public RecordingServices
{
public:
    int smallImage = 0;
    int GetProfileInt(const char *section, const char *entry, int def) override
    {
        if (std::string(entry) == "UseSmallImage")
            return smallImage;
        return RecordingServices::GetProfileInt(section, entry, def);
    }
};

struct ImageServicesScope {
    ImageServices services;
    AppServices *previous;
    ImageServicesScope() : previous(AppServices::Install(&services)) {}
    ~ImageServicesScope() { AppServices::Install(previous); }
};

// A 24-bit picture of w x h in one colour (0xRRGGBB), optionally with a mask
// whose top half is transparent.
MemBlock SolidBits(int w, int h, uint32_t rgb)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromRgb(rgb));
    return PackedDibFromImage(img, nullptr);
}

std::unique_ptr<CLbImageParts> PartWith(const CRectD &r, MemBlock bits)
{
    auto part = std::make_unique<CLbImageParts>(r);
    EXPECT_TRUE(part->SetPackedDib(bits));
    return part;
}

struct ImageCanvas {
    RasterDc dc{200, 200};
    ImageCanvas() { dc.FillRect({0, 0, 200, 200}, Brush::Solid(RGB(0, 0, 200))); }
    uint32_t at(int x, int y)
    {
        dc.End();
        return dc.Image().pixel(x, y) & 0xFFFFFF;
    }
};

ArchiveDocument g_document; // file version 0xF00, the current one

QByteArray StoreIn(CLbImageParts &part, const QString &fileName = {})
{
    return storeToBytes([&](Archive &ar) {
        ar.m_pDocument = &g_document;
        ar.setFileName(fileName);
        part.Serialize(ar);
    });
}

std::unique_ptr<CLbImageParts> LoadFrom(const QByteArray &bytes, uint32_t schema)
{
    ArchiveOverBytes in(bytes);
    auto part = std::make_unique<CLbImageParts>();
    in.ar->m_pDocument = &g_document;
    in.ar->SetObjectSchema(schema);
    part->Serialize(*in.ar);
    return part;
}

} // namespace

TEST(ImagePartFiles, EveryFormatLoadsByItsContent)
{
    ImageServicesScope services;
    QTemporaryDir dir;
    const QString base = dir.path() + "/";
    ASSERT_TRUE(SamplePicture(true).save(base + "alpha.png", "PNG"));
    ASSERT_TRUE(SamplePicture(false).save(base + "photo.jpeg", "JPEG"));
    ASSERT_TRUE(SamplePicture(false).save(base + "photo.jfif", "JPEG"));
    ASSERT_TRUE(SamplePicture(false).save(base + "scan.tiff", "TIFF"));
    ASSERT_TRUE(SamplePicture(false).save(base + "plain.bmp", "BMP"));
    ASSERT_TRUE(SamplePicture(false).save(base + "named-wrong.gif", "PNG"));
    ASSERT_TRUE(WriteBytes(base + "key.gif", TestGif(true)));
    ASSERT_TRUE(WriteTestPdf(base + "page.pdf"));
    struct Case {
        const char *name;
        int kind;
        bool mask;
        int width;
    } cases[] = {
        {"alpha.png", PICTURE_SOURCE_PNG, true, 8},   {"photo.jpeg", PICTURE_SOURCE_JPEG, false, 8},
        {"photo.jfif", PICTURE_SOURCE_JPEG, false, 8}, {"scan.tiff", PICTURE_SOURCE_TIFF, false, 8},
        {"plain.bmp", PICTURE_SOURCE_BMP, false, 8},  {"named-wrong.gif", PICTURE_SOURCE_PNG, false, 8},
        {"key.gif", PICTURE_SOURCE_GIF, true, 4},     {"page.pdf", PICTURE_SOURCE_PDF, false, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CLbImageParts part(CRectD(0, 0, 100, 50));
        ASSERT_TRUE(part.LoadImageFile(base + c.name));
        ASSERT_NE(part.GetImageDib(), nullptr);
        EXPECT_EQ(part.GetImageItem()->m_nKind, c.kind);
        EXPECT_EQ(!part.GetImageDib()->GetMask().IsEmpty(), c.mask);
        EXPECT_EQ(part.GetImageDib()->GetWidth(), c.width);
        EXPECT_FALSE(part.IsEmpty());
    }
}

TEST(ImagePartFiles, DamagedFilesAreRefusedAndThePartKeepsItsPicture)
{
    ImageServicesScope services;
    QTemporaryDir dir;
    const QString base = dir.path() + "/";
    ASSERT_TRUE(SamplePicture(false).save(base + "good.png", "PNG"));
    const QByteArray png = ReadBytes(base + "good.png");
    ASSERT_TRUE(WriteBytes(base + "cut.png", png.left(png.size() / 2)));
    ASSERT_TRUE(WriteBytes(base + "text.jpg", "not a picture at all"));
    ASSERT_TRUE(WriteBytes(base + "empty.gif", QByteArray()));

    CLbImageParts part(CRectD(0, 0, 100, 50));
    ASSERT_TRUE(part.LoadImageFile(base + "good.png"));
    CLbImageItem *item = part.GetImageItem();
    for (const char *bad : {"cut.png", "text.jpg", "empty.gif", "missing.png"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(part.LoadImageFile(base + bad));
        EXPECT_EQ(part.GetImageItem(), item);
        EXPECT_EQ(part.GetImageDib()->GetWidth(), 8);
    }
    // A new part that never had a picture stays empty, which pages drop.
    CLbImageParts fresh;
    EXPECT_FALSE(fresh.LoadImageFile(base + "cut.png"));
    EXPECT_TRUE(fresh.IsEmpty());
    MemBlock none;
    EXPECT_FALSE(part.SetPackedDib(none));
    EXPECT_EQ(part.GetImageItem(), item);
}

TEST(ImagePartArchive, CurrentFormRoundTrips)
{
    ImageServicesScope services;
    for (const QString &file : {QString(), QString("/tmp/doc.vpf")}) {
        SCOPED_TRACE(file.toStdString());
        auto part = PartWith(CRectD(-30, -20, 70, 40), SolidBits(6, 4, 0x336699));
        IMAGEEFFECT e;
        e.SetBorderOn(1);
        e.SetDieCutShape(8);
        e.SetTrailingReserved(77);
        part->SetEffect(e);
        IMAGESHADOW s;
        s.nOn = 1;
        s.nOffsetX = -12;
        s.nBlur = 3;
        part->SetShadow(s);
        part->SetAngle(30);
        const QByteArray bytes = StoreIn(*part, file);
        auto back = LoadFrom(bytes, 10);
        EXPECT_TRUE(back->GetEffect() == e);
        EXPECT_EQ(back->GetShadow().nOffsetX, -12);
        EXPECT_EQ(back->GetShadow().nBlur, 3);
        EXPECT_EQ(back->GetAngle(), 30);
        ASSERT_NE(back->GetImageDib(), nullptr);
        EXPECT_EQ(back->GetImageDib()->GetPixelColor(5, 3), RGB(0x33, 0x66, 0x99));
        EXPECT_EQ(StoreIn(*back, file), bytes);
    }
}

TEST(ImagePartArchive, StorageFormFollowsTheArchive)
{
    ImageServicesScope services;
    auto part = PartWith(CRectD(0, 0, 10, 10), SolidBits(64, 64, 0xFFFFFF));
    const QByteArray memory = StoreIn(*part), file = StoreIn(*part, "/tmp/doc.vpf");
    // The item follows the rectangle part and the record: kind, then form.
    const int itemAt = int(storeToBytes([&](Archive &ar) {
                               part->CLbRectParts::Serialize(ar);
                               StoreImageEffect(ar, part->GetEffect());
                           }).size());
    auto le32 = [](const QByteArray &b, int o) {
        return int(uint8_t(b[o]) | uint8_t(b[o + 1]) << 8 | uint8_t(b[o + 2]) << 16 | uint8_t(b[o + 3]) << 24);
    };
    EXPECT_EQ(le32(memory, itemAt), PICTURE_SOURCE_MEMORY);
    EXPECT_EQ(le32(memory, itemAt + 4), 0);
    EXPECT_EQ(le32(file, itemAt + 4), 2);
    EXPECT_LT(file.size(), memory.size()); // a blank picture compresses
}

TEST(ImagePartArchive, OlderSchemasAreBroughtUpToDate)
{
    ImageServicesScope services;
    auto source = PartWith(CRectD(0, 0, 300, 200), SolidBits(3, 2, 0x00FF00));
    // Rectangle part, the record in the schema's length, the item, then the
    // shadow of that schema.
    auto bytesFor = [&](uint32_t schema, const IMAGEEFFECT &e, const std::vector<int32_t> &shadow) {
        return storeToBytes([&](Archive &ar) {
            ar.m_pDocument = &g_document;
            ar << uint32_t(2) << 0.0 << 0.0 << 300.0 << 200.0 << int32_t(0) << int32_t(0);
            if (schema >= 6) {
                ar << uint16_t(0);
                StoreBlockEffect(ar, BLOCKEFFECT());
            }
            ar << 0.0 << uint16_t(0);
            ar.Write(e.data(), ImageEffectStoredSize(schema));
            source->GetImageItem()->Serialize(ar);
            for (int32_t v : shadow)
                ar << v;
        });
    };
    // Schema 8: the legacy shadow of direction 2, distance 0 on 300 x 200
    // gives q = 10, offsets -5 and 5.
    IMAGEEFFECT e8;
    e8.SetSpecialEffect(EFFECT_EMBOSS);
    auto p8 = LoadFrom(bytesFor(8, e8, {1, 0x123456, 0, 0, 2, 0}), 8);
    EXPECT_EQ(p8->GetShadow().nOn, 1);
    EXPECT_EQ(p8->GetShadow().crColor, 0x123456u);
    EXPECT_EQ(p8->GetShadow().nOffsetX, -5);
    EXPECT_EQ(p8->GetShadow().nOffsetY, 5);
    EXPECT_EQ(p8->GetShadow().nDirection, 2);
    EXPECT_EQ(p8->GetShadow().nBlur, 5);
    EXPECT_EQ(p8->GetEffect().SpecialEffect(), EFFECT_EMBOSS);

    // Schema 5: blur 60 and mosaic 16 become the mosaic effect; no shadow
    // follows, and the shadow takes its old defaults.
    IMAGEEFFECT e5;
    e5.SetBlur(60);
    e5.SetMosaic(16);
    auto p5 = LoadFrom(bytesFor(5, e5, {}), 5);
    EXPECT_EQ(p5->GetEffect().SpecialEffect(), EFFECT_MOSAIC);
    EXPECT_EQ(p5->GetEffect().MosaicEffectBlock(), 16);
    EXPECT_EQ(p5->GetEffect().EffectSize(), 2);
    EXPECT_EQ(p5->GetEffect().Blur(), 0);
    EXPECT_EQ(p5->GetEffect().Mosaic(), 0);
    EXPECT_EQ(p5->GetShadow().nOn, 0);
    EXPECT_EQ(p5->GetShadow().nOffsetX, 10);
    ASSERT_NE(p5->GetEffectImage(), nullptr);

    // A record cut short fails inside the archive.
    QByteArray cut = bytesFor(10, IMAGEEFFECT(), {0, 0, 10, 10, 3, 1, 5, 0});
    cut.truncate(cut.size() - 40);
    EXPECT_THROW(LoadFrom(cut, 10), ArchiveException);
}

TEST(ImageParts, PropertiesGeometryAndCopies)
{
    ImageServicesScope services;
    auto part = PartWith(CRectD(0, 0, 300, 100), SolidBits(60, 30, 0xFF0000));
    IMAGEEFFECT e;
    EXPECT_TRUE(part->GetProperty(kPropImageEffect, &e, nullptr));
    e.SetGamma(1.5);
    EXPECT_TRUE(part->SetProperty(kPropImageEffect, &e, nullptr));
    EXPECT_NE(part->GetEffectImage(), nullptr); // gamma asks for an effect image
    IMAGESHADOW s;
    EXPECT_TRUE(part->GetProperty(kPropImageShadow, &s, nullptr));
    EXPECT_FALSE(part->GetProperty(61, &s, nullptr));
    EXPECT_FALSE(part->SetProperty(61, &s, nullptr));
    e.SetGamma(1.0);
    e.SetMosaic(8); // drawn, never part of the effect image
    part->SetProperty(kPropImageEffect, &e, nullptr);
    EXPECT_EQ(part->GetEffectImage(), nullptr);

    // A single flip turns the other way; a half turn with both flips is none.
    part->SetFlipFlags(CLbRectParts::FLIP_HORIZONTAL);
    part->Rotate(30, nullptr);
    EXPECT_DOUBLE_EQ(part->GetAngle(), 330);
    EXPECT_DOUBLE_EQ(part->GetDrawingAngle(), 30);
    part->SetFlipFlags(CLbRectParts::FLIP_HORIZONTAL | CLbRectParts::FLIP_VERTICAL);
    part->SetAngle(90);
    part->Rotate(90, nullptr);
    EXPECT_DOUBLE_EQ(part->GetAngle(), 0);
    EXPECT_EQ(part->GetFlipFlags(), 0);

    // Fitting to the picture keeps the top-left corner.
    part->MakeSquare();
    CRectD box = BoxOf(2, part->PointArray());
    EXPECT_NEAR(box.Width(), 2 * box.Height(), 1e-6);
    EXPECT_NEAR(box.left, 0, 1e-6);
    part->FitToImageProportion(0, true);
    box = BoxOf(2, part->PointArray());
    EXPECT_NEAR(box.Width(), 2 * box.Height(), 1e-6);
    double limit[2] = {20, 20};
    part->FitToContent(limit, nullptr);
    box = BoxOf(2, part->PointArray());
    EXPECT_NEAR(box.Width(), 20, 1e-6);
    EXPECT_NEAR(box.Height(), 10, 1e-6);

    // Deep copies outlive their source; shallow ones share its picture.
    std::unique_ptr<CLbImageParts> shallow(static_cast<CLbImageParts *>(part->Clone(1)));
    EXPECT_EQ(shallow->GetImageItem(), part->GetImageItem());
    EXPECT_EQ(part->GetImageItem()->m_useCount, 2);
    std::unique_ptr<CLbImageParts> deep(static_cast<CLbImageParts *>(part->Clone(0)));
    EXPECT_NE(deep->GetImageDib(), part->GetImageDib());
    part.reset();
    EXPECT_EQ(shallow->GetImageItem()->m_useCount, 1);
    EXPECT_EQ(shallow->GetImageDib()->GetPixelColor(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(deep->GetImageDib()->GetPixelColor(1, 1), RGB(255, 0, 0));
}

TEST(ImageParts, ReducedCopyFollowsTheSetting)
{
    ImageServicesScope services;
    services.services.smallImage = 1;
    struct Case {
        int w, h, sw, sh;
    } cases[] = {{600, 300, 256, 128}, {300, 900, 85, 256}, {200, 100, 0, 0}, {2000, 4, 256, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        auto part = PartWith(CRectD(0, 0, 10, 10), SolidBits(c.w, c.h, 0x808080));
        const CDIB *small = part->GetSmallImage();
        if (c.sw == 0) {
            EXPECT_EQ(small, nullptr);
            continue;
        }
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->GetWidth(), c.sw);
        EXPECT_EQ(small->GetHeight(), c.sh);
    }
    services.services.smallImage = 0;
    auto part = PartWith(CRectD(0, 0, 10, 10), SolidBits(600, 300, 0x808080));
    EXPECT_EQ(part->GetSmallImage(), nullptr);
}

TEST(ImagePartDrawing, PictureFillsItsRectangleAndWindow)
{
    ImageServicesScope services;
    auto part = PartWith(CRectD(20, 20, 120, 80), SolidBits(10, 6, 0xFF0000));
    ImageCanvas c;
    part->Draw(&c.dc, nullptr);
    EXPECT_EQ(c.at(70, 50), 0xFF0000u);
    EXPECT_EQ(c.at(10, 10), 0x0000C8u);

    // A die-cut window of 50 % shows half the picture: the picture rectangle
    // is twice the part.
    IMAGEEFFECT e;
    e.SetDieCutShape(5);
    e.SetWindowWidth(50);
    e.SetWindowHeight(50);
    part->SetEffect(e);
    const CRectD r = part->GetImageRect();
    EXPECT_DOUBLE_EQ(r.Width(), 200);
    EXPECT_DOUBLE_EQ(r.Height(), 120);
    EXPECT_DOUBLE_EQ(r.CenterPoint().x, 70);

    // A damaged window of 0 % draws nothing.
    IMAGEEFFECT broken = e;
    broken.SetWindowWidth(0);
    part->SetEffect(broken);
    ImageCanvas empty;
    part->Draw(&empty.dc, nullptr);
    EXPECT_EQ(empty.at(70, 50), 0x0000C8u);
}

TEST(ImagePartDrawing, EveryAdjustmentShowsAtTheNextDrawing)
{
    // Each adjustment builds the adjusted picture anew, often where the one
    // it replaces was, block and all: what is drawn is still the new one.
    ImageServicesScope services;
    auto part = PartWith(CRectD(20, 20, 120, 80), SolidBits(40, 24, 0x808080));
    struct Step {
        int brightness, contrast, monotone;
    };
    uint32_t previous = 0x808080;
    for (const Step s : {Step{40, 0, 0}, Step{-40, 0, 0}, Step{0, 60, 0}, Step{30, 0, 1}, Step{0, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << s.brightness << " " << s.contrast << " " << s.monotone);
        IMAGEEFFECT e;
        e.SetBrightness(s.brightness);
        e.SetContrast(s.contrast);
        e.SetMonotone(s.monotone);
        part->SetEffect(e);
        const CDIB *adjusted = part->GetEffectImage() ? part->GetEffectImage() : part->GetImageDib();
        const COLORREF want = adjusted->GetPixelColor(20, 12);
        ImageCanvas c;
        part->Draw(&c.dc, nullptr);
        const uint32_t shown = c.at(70, 50);
        EXPECT_EQ(shown, uint32_t(GetRValue(want)) << 16 | GetGValue(want) << 8 | GetBValue(want));
        EXPECT_NE(shown, previous);
        previous = shown;
    }
}

TEST(ImagePartDrawing, MaskGoesThroughTheRenderCache)
{
    ImageServicesScope services;
    QTemporaryDir dir;
    ASSERT_TRUE(SamplePicture(true).save(dir.path() + "/a.png", "PNG"));
    CLbImageParts part(CRectD(0, 0, 80, 60));
    ASSERT_TRUE(part.LoadImageFile(dir.path() + "/a.png"));
    ImageCanvas c;
    EXPECT_TRUE(part.UseRenderCache(&c.dc, nullptr));
    part.Draw(&c.dc, nullptr);
    EXPECT_EQ(c.at(20, 3), 0x0000C8u);  // transparent top row: the ground
    EXPECT_GE(qRed(c.at(20, 40)), 254); // opaque: the picture
    EXPECT_EQ(c.at(20, 40) & 0xFFFF, 0u);
    const uint32_t half = c.at(20, 15);
    EXPECT_GT(qRed(half), 100);
    EXPECT_GT(qBlue(half), 60);

    // Printing directly leaves the mask out.
    services.services.printDirect = 1;
    c.dc.SetPrinting(true);
    EXPECT_FALSE(part.UseRenderCache(&c.dc, nullptr));
    services.services.printDirect = 0;
    c.dc.SetPrinting(false);
    // The no-cache flag with a printing device draws nothing.
    CLbEventDefine options;
    options.m_bNoRenderCache = 1;
    ImageCanvas p;
    p.dc.SetPrinting(true);
    part.Draw(&p.dc, &options);
    EXPECT_EQ(p.at(20, 40), 0x0000C8u);

    // A fade mask makes even an opaque picture use the cache.
    auto plain = PartWith(CRectD(0, 0, 10, 10), SolidBits(4, 4, 0));
    EXPECT_FALSE(plain->UseRenderCache(&c.dc, nullptr));
    IMAGEEFFECT e;
    FADEMASKPARAM fade;
    fade.kind = 2;
    e.SetFadeMask(fade);
    plain->SetEffect(e);
    EXPECT_TRUE(plain->UseRenderCache(&c.dc, nullptr));
}

TEST(ImagePartDrawing, MosaicLeavesTheHeldPicturesAlone)
{
    ImageServicesScope services;
    QImage stripes(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            stripes.setPixel(x, y, x % 2 ? 0xFFFFFF : 0x000000);
    MemBlock bits = PackedDibFromImage(stripes, nullptr);
    auto part = PartWith(CRectD(0, 0, 32, 32), std::move(bits));
    IMAGEEFFECT e;
    e.SetMosaic(16);
    part->SetEffect(e);
    ImageCanvas c;
    part->Draw(&c.dc, nullptr);
    EXPECT_EQ(c.at(3, 3), c.at(4, 3)); // one block
    EXPECT_EQ(part->GetImageDib()->GetPixelColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(part->GetImageDib()->GetPixelColor(1, 0), RGB(255, 255, 255));
}

TEST(ImagePartDrawing, ShadowFollowsThePictureFlippedAndTurned)
{
    ImageServicesScope services;
    for (uint16_t flips : {uint16_t(0), uint16_t(CLbRectParts::FLIP_HORIZONTAL)}) {
        SCOPED_TRACE(flips);
        auto part = PartWith(CRectD(40, 40, 140, 110), SolidBits(10, 7, 0xFF0000));
        IMAGEEFFECT e;
        e.SetDieCutShape(5);
        e.SetWindowWidth(80);
        e.SetWindowOffsetX(10);
        part->SetEffect(e);
        part->SetFlipFlags(flips);
        part->SetAngle(30);
        ImageCanvas bare;
        part->Draw(&bare.dc, nullptr);
        IMAGESHADOW s;
        s.nOn = 1;
        s.crColor = RGB(0, 0, 0);
        s.nOffsetX = 10;
        s.nOffsetY = 10;
        s.nBlur = 0;
        part->SetShadow(s);
        ImageCanvas shaded;
        part->Draw(&shaded.dc, nullptr);
        // Every shadow pixel lies where the picture lies, moved by 10 and 7.
        int shadow = 0, misplaced = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                if (shaded.at(x, y) != 0)
                    continue;
                ++shadow;
                const int sx = x - 10, sy = y - 7;
                if (sx < 0 || sy < 0 || bare.at(sx, sy) != 0xFF0000u)
                    ++misplaced;
            }
        EXPECT_GT(shadow, 500);
        EXPECT_LT(misplaced, shadow / 50);
    }
}

TEST(ImagePartDrawing, KeptShadowFollowsColourAndPlace)
{
    // The shadow's picture and rendering are kept between screen paints: a
    // new colour or place shows at the next paint all the same.
    ImageServicesScope services;
    auto part = PartWith(CRectD(20, 20, 160, 120), SolidBits(14, 10, 0xFF0000));
    IMAGESHADOW s;
    s.nOn = 1;
    s.crColor = RGB(0, 0, 0);
    s.nOffsetX = 10;
    s.nOffsetY = 10;
    s.nBlur = 2;
    part->SetShadow(s);
    // The shadow reaches 14 past the picture on the right: probe its middle.
    auto shadowAt = [&](int x) {
        ImageCanvas c;
        part->Draw(&c.dc, nullptr);
        return QColor(c.at(x, 80));
    };
    for (int pass = 0; pass < 2; ++pass) {
        const QColor dark = shadowAt(167);
        EXPECT_LT(dark.red() + dark.green() + dark.blue(), 120);
    }
    s.crColor = RGB(0, 200, 0);
    part->SetShadow(s);
    const QColor green = shadowAt(167);
    EXPECT_GT(green.green(), green.red() + 100);
    part->Move(20, 0);
    EXPECT_EQ(shadowAt(187), green);
    EXPECT_GT(shadowAt(167).red(), 200); // the picture itself now
}

TEST(ImagePartDrawing, ALineDrawingKeepsItsSoftShadow)
{
    // A picture that is a thin ring on clear pixels, like a line
    // illustration, with its shadow at the default softness: the ring's
    // shadow shows where the ring falls, moved by the offsets.
    ImageServicesScope services;
    QImage ring(100, 100, QImage::Format_ARGB32);
    ring.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const double r = std::hypot(x - 49.5, y - 49.5);
            if (r > 44 && r < 47)
                ring.setPixel(x, y, qRgba(200, 0, 0, 255));
        }
    auto part = std::make_unique<CLbImageParts>(CRectD(20, 20, 120, 120));
    ASSERT_TRUE(part->SetPicture(ring));
    IMAGESHADOW s;
    s.nOn = 1;
    s.crColor = RGB(0, 0, 0);
    s.nOffsetX = 20;
    s.nOffsetY = 20;
    ASSERT_EQ(s.nBlur, 5);
    part->SetShadow(s);
    ImageCanvas c;
    part->Draw(&c.dc, nullptr);
    // The shadow's ring: centred at (90, 90), radius 45.5; its part beyond
    // the picture's own ring, on the canvas's blue.
    int dark = 0, probed = 0;
    for (int k = 0; k < 36; ++k) {
        const double a = k * M_PI / 18;
        const int x = int(std::lround(89.5 + 45.5 * std::cos(a))), y = int(std::lround(89.5 + 45.5 * std::sin(a)));
        if (std::hypot(x - 69.5, y - 69.5) < 50 || x >= 200 || y >= 200)
            continue;
        ++probed;
        int best = 255 * 3;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const uint32_t p = c.at(x + dx, y + dy);
                best = std::min<int>(best, int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF));
            }
        dark += best < 150; // the blue canvas sums to 200
    }
    ASSERT_GT(probed, 8);
    EXPECT_GT(dark, probed * 3 / 4) << dark << " of " << probed;
}
