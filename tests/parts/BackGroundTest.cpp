// Page backgrounds: the archive form at every document version, the effect
// image's upkeep, and drawing (fills, tiles, fit modes, crop window, frame
// ring, hole clip, the off-screen path) and the page that holds one.
#include "../support/ArchiveBytes.h"
#include "PartsTestSupport.h"
#include "image/PictureFiles.h"
#include "parts/LbBackGround.h"
#include "parts/LbPage.h"
#include "platform/DcRaster.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr COLORREF kGroundRef = RGB(0, 0, 200);
constexpr uint32_t kBackGroundColour = 0x0000C8;

struct BackCanvas {
    RasterDc dc{200, 200};
    BackCanvas() { dc.FillRect({0, 0, 200, 200}, Brush::Solid(kGroundRef)); }
    uint32_t at(int x, int y)
    {
        dc.End();
        return dc.Image().pixel(x, y) & 0xFFFFFF;
    }
};

// w x h, left half red and right half green; with a transparent top half
// when asked.
CLbImageItem *Picture(int w, int h, bool transparentTop = false)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x < w / 2 ? 255 : 0, x < w / 2 ? 0 : 255, 0, transparentTop && y < h / 2 ? 0 : 255));
    MemBlock transparency;
    MemBlock bits = PackedDibFromImage(img, &transparency);
    auto *item = new CLbImageItem;
    item->m_pDib = new CDIB;
    item->m_pDib->m_useCount = 1;
    DIBMASK mask;
    if (transparency)
        CreateTransparencyMask(mask, bits, transparency, -1);
    item->m_pDib->Attach(bits, mask.IsEmpty() ? nullptr : &mask);
    return item;
}

std::unique_ptr<CLbBackGround> Background(const CRectD &r)
{
    auto bg = std::make_unique<CLbBackGround>();
    bg->SetRect(r);
    return bg;
}

QByteArray Store(CLbBackGround &bg)
{
    ArchiveDocument doc;
    return storeToBytes([&](Archive &ar) {
        ar.m_pDocument = &doc;
        bg.Serialize(ar);
    });
}

std::unique_ptr<CLbBackGround> Load(const QByteArray &bytes, uint32_t version, qint64 *left = nullptr)
{
    ArchiveDocument doc;
    doc.fileVersion = version;
    ArchiveOverBytes in(bytes);
    in.ar->m_pDocument = &doc;
    in.ar->SetObjectSchema(CLbPage::BackgroundSchemaFor(version));
    auto bg = std::make_unique<CLbBackGround>();
    bg->Serialize(*in.ar);
    if (left)
        *left = in.ar->remaining();
    return bg;
}

void Le32(QByteArray &b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char(uint32_t(v) >> (8 * i)));
}

// The rectangle part of the background as the given version stores it.
QByteArray RectPart(uint32_t version)
{
    CLbRectParts rect(CRectD(-50, -30, 50, 30));
    ArchiveDocument doc;
    doc.fileVersion = version;
    QByteArray b = storeToBytes([&](Archive &ar) {
        ar.m_pDocument = &doc;
        ar << uint32_t(2) << -50.0 << -30.0 << 50.0 << 30.0 << int32_t(0);
        const uint32_t schema = CLbPage::BackgroundSchemaFor(version);
        if (schema >= 2)
            ar << int32_t(0);
        if (schema >= 6) {
            ar << uint16_t(0);
            StoreBlockEffect(ar, BLOCKEFFECT());
        }
        ar << 0.0 << uint16_t(0);
    });
    return b;
}

// The item as a file of that version holds it: files before 0x0A01 have no
// mask fields after the picture.
QByteArray ItemBytes(CLbImageItem *item, uint32_t version)
{
    ArchiveDocument doc;
    QByteArray b = storeToBytes([&](Archive &ar) {
        ar.m_pDocument = &doc;
        item->Serialize(ar);
    });
    if (version < 0xA01)
        b.chop(12);
    return b;
}

} // namespace

TEST(BackGroundArchive, CurrentFormRoundTrips)
{
    ServicesScope services;
    auto bg = Background(CRectD(-50, -30, 50, 30));
    ASSERT_TRUE(bg->SetImageItem(Picture(8, 4)));
    bg->m_effect.SetBrightness(20);
    bg->m_frame.SetKind(BG_IMAGE);
    bg->SetFrameImageItem(Picture(2, 2));
    bg->m_bFrameOn = 1;
    bg->m_nCdEdgeMode = 1;
    bg->m_nFitMode = FIT_STRETCH;
    bg->m_fill.SetTiling(1);
    const QByteArray bytes = Store(*bg);
    qint64 left = -1;
    auto back = Load(bytes, 0xF00, &left);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(back->m_fill == bg->m_fill);
    EXPECT_TRUE(back->m_frame == bg->m_frame);
    EXPECT_TRUE(back->m_effect == bg->m_effect);
    EXPECT_EQ(back->m_bFrameOn, 1);
    EXPECT_EQ(back->m_nCdEdgeMode, 1);
    EXPECT_EQ(back->m_nFitMode, FIT_STRETCH);
    ASSERT_NE(back->GetImage(), nullptr);
    EXPECT_EQ(back->GetImage()->GetWidth(), 8);
    ASSERT_NE(back->GetFrameImageItem(), nullptr);
    EXPECT_NE(back->GetEffectImage(), nullptr);
    EXPECT_EQ(Store(*back), bytes);
}

TEST(BackGroundArchive, OlderVersions)
{
    ServicesScope services;
    CLbImageItem *item = Picture(4, 2);

    // Files up to 0x601: the old fill record only (120 bytes up to 0x400,
    // 128 after), kinds counted from 1, and 0x601 keeps the fit mode in the
    // hatch field.
    auto oldFill = [](int32_t kind, int32_t hatch, bool words) {
        QByteArray f;
        Le32(f, kind);
        Le32(f, hatch);
        Le32(f, 0x123456); // colour
        Le32(f, 0x654321); // second colour
        f.append(QByteArray(words ? 128 - 16 : 120 - 16, '\0'));
        return f;
    };
    struct Case {
        uint32_t version;
        int32_t oldKind, hatch;
        uint16_t kind;
        int32_t fit, hatchRead;
    } cases[] = {
        {0x400, 2, 3, BG_HATCH, FIT_COVER, 3}, {0x600, 4, 1, BG_IMAGE, FIT_COVER, 1},
        {0x601, 4, 3, BG_IMAGE, FIT_STRETCH, 0}, {0x601, 1, 0, BG_COLOR, FIT_HEIGHT, 0},
        {0x500, 0, 0, BG_COLOR, FIT_COVER, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version * 10 + c.oldKind);
        QByteArray bytes = RectPart(c.version) + oldFill(c.oldKind, c.hatch, c.version > 0x400);
        if (c.oldKind == 4)
            bytes += ItemBytes(item, c.version);
        qint64 left = -1;
        auto bg = Load(bytes, c.version, &left);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(bg->m_fill.Kind(), c.kind);
        EXPECT_EQ(bg->m_nFitMode, c.fit);
        EXPECT_EQ(bg->m_fill.Hatch(), c.hatchRead);
        EXPECT_EQ(bg->m_fill.Color(), 0x123456u);
        EXPECT_EQ(bg->GetImage() != nullptr, c.kind == BG_IMAGE);
    }

    // From 0x602 the adjustment record follows in the form of the version:
    // 0x700 the form without the automatic key (keys at 16), with edge and
    // fit mode after the frame switch; 0x800 the record's own offsets;
    // 0xB00 176 bytes.
    struct Form {
        uint32_t version;
        int size;
        int keyAt;
        bool edgeAndFit;
    } forms[] = {{0x602, 112, 16, false}, {0x700, 112, 16, true}, {0x800, 112, 20, true}, {0xB00, 176, 20, true}};
    for (const Form &f : forms) {
        SCOPED_TRACE(f.version);
        BGFILLPARAM fill;
        fill.SetKind(BG_IMAGE);
        QByteArray effect(f.size, '\0');
        auto put = [&](int at, int32_t v) {
            for (int i = 0; i < 4; ++i)
                effect[at + i] = char(uint32_t(v) >> (8 * i));
        };
        put(f.keyAt, 0x00FF00);
        put(f.keyAt + 4, -1);
        put(f.keyAt + 8, -1);
        put(f.keyAt + 12, -1);
        put(76, 30);                      // brightness
        effect.replace(88, 8, QByteArray::fromHex("000000000000f03f")); // gamma 1.0
        if (f.size == 176)
            put(140, 7); // effect size
        QByteArray bytes = RectPart(f.version) + QByteArray(reinterpret_cast<const char *>(fill.data()), 128) +
                           effect + ItemBytes(item, f.version) + QByteArray(reinterpret_cast<const char *>(BGFRAMEPARAM().data()), 112);
        Le32(bytes, 1);
        if (f.edgeAndFit) {
            Le32(bytes, 0);
            Le32(bytes, FIT_WIDTH);
        }
        qint64 left = -1;
        auto bg = Load(bytes, f.version, &left);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(bg->m_effect.KeyColor(0), 0x00FF00u);
        EXPECT_EQ(bg->m_effect.Brightness(), 30);
        EXPECT_EQ(bg->m_effect.EffectSize(), f.size == 176 ? 7 : 3);
        EXPECT_EQ(bg->m_bFrameOn, 1);
        EXPECT_EQ(bg->m_nFitMode, f.edgeAndFit ? FIT_WIDTH : FIT_COVER);
        EXPECT_EQ(bg->m_nCdEdgeMode, f.edgeAndFit ? 0 : 2);
        EXPECT_NE(bg->GetImage(), nullptr);
    }
    ReleaseItem(item);
}

TEST(BackGround, EffectImageFollowsEveryAdjustment)
{
    ServicesScope services;
    auto bg = Background(CRectD(0, 0, 10, 10));
    bg->SetImageItem(Picture(4, 4));
    EXPECT_EQ(bg->GetEffectImage(), nullptr);
    bg->m_effect.SetGamma(1.5);
    bg->RefreshEffectImage();
    CDIB *first = bg->GetEffectImage();
    ASSERT_NE(first, nullptr);
    bg->RefreshEffectImage();
    EXPECT_EQ(bg->GetEffectImage(), first); // nothing changed: kept

    // Each of these alone gives a new effect image.
    const std::function<void(IMAGEEFFECT &)> edits[] = {
        [](IMAGEEFFECT &e) { e.SetGamma(2.0); },
        [](IMAGEEFFECT &e) { e.SetEffectSize(5); },
        [](IMAGEEFFECT &e) { e.SetEffectPercent(20); },
        [](IMAGEEFFECT &e) { e.SetEffectColor(0x0000FF); },
        [](IMAGEEFFECT &e) { e.SetMosaicEffectBlock(4); },
        [](IMAGEEFFECT &e) { e.SetMosaic(8); },
    };
    for (const auto &edit : edits) {
        // Held here, so that a new image cannot come to the freed one's address.
        CDIB *before = bg->GetEffectImage();
        ASSERT_NE(before, nullptr);
        ++before->m_useCount;
        edit(bg->m_effect);
        bg->RefreshEffectImage();
        EXPECT_NE(bg->GetEffectImage(), before);
        EXPECT_NE(bg->GetEffectImage(), nullptr);
        ReleaseDib(before);
    }
    bg->m_effect = IMAGEEFFECT();
    bg->RefreshEffectImage();
    EXPECT_EQ(bg->GetEffectImage(), nullptr);
}

TEST(BackGroundDrawing, ColourHatchAndTiledGradients)
{
    ServicesScope services;
    auto bg = Background(CRectD(20, 20, 180, 180));
    bg->m_fill.SetColor(RGB(255, 255, 0));
    BackCanvas c;
    bg->DrawBackground(&c.dc, nullptr);
    EXPECT_EQ(c.at(100, 100), 0xFFFF00u);
    EXPECT_EQ(c.at(10, 10), kBackGroundColour);

    // A white-to-black gradient across each tile: the tile edges show as a
    // jump from dark to light; alternate rows are shifted by half a tile.
    bg->m_fill.SetKind(BG_GRADIENT);
    bg->m_fill.SetTiling(1);
    bg->m_fill.SetTileSize(0); // 2 x 2 tiles of 80
    bg->m_fill.SetAlternateRows(1);
    BackCanvas g;
    bg->DrawBackground(&g.dc, nullptr);
    auto light = [&](int x, int y) { return qRed(g.at(x, y)) > 128; };
    EXPECT_FALSE(light(98, 50));
    EXPECT_TRUE(light(102, 50));
    EXPECT_FALSE(light(58, 140)); // odd row: tiles start at 20 - 40
    EXPECT_TRUE(light(62, 140));
    EXPECT_LT(std::abs(qRed(g.at(98, 140)) - qRed(g.at(102, 140))), 40); // no tile edge there
}

TEST(BackGroundDrawing, PictureByFitModeAndWindow)
{
    ServicesScope services;
    // A 2:1 picture (red | green) in a 100 x 100 rectangle at (50, 50).
    struct Case {
        int fit;
        uint32_t leftEdge, rightEdge, topMiddle;
    } cases[] = {
        {FIT_HEIGHT, 0xFF0000, 0x00FF00, 0xFF0000},  // 200 wide, cut at the sides
        {FIT_WIDTH, 0xFF0000, 0x00FF00, kBackGroundColour},    // 50 high, centred
        {FIT_COVER, 0xFF0000, 0x00FF00, 0xFF0000},
        {FIT_STRETCH, 0xFF0000, 0x00FF00, 0xFF0000},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.fit);
        auto bg = Background(CRectD(50, 50, 150, 150));
        bg->SetImageItem(Picture(40, 20));
        bg->m_nFitMode = k.fit;
        BackCanvas c;
        bg->DrawBackground(&c.dc, nullptr);
        EXPECT_EQ(c.at(51, 100), k.leftEdge);
        EXPECT_EQ(c.at(148, 100), k.rightEdge);
        EXPECT_EQ(c.at(90, 55), k.topMiddle);
        EXPECT_EQ(c.at(45, 100), kBackGroundColour); // clipped to the rectangle
    }
    // Fit height shows the middle: red up to the centre only.
    auto bg = Background(CRectD(50, 50, 150, 150));
    bg->SetImageItem(Picture(40, 20));
    bg->m_nFitMode = FIT_HEIGHT;
    BackCanvas c;
    bg->DrawBackground(&c.dc, nullptr);
    EXPECT_EQ(c.at(98, 100), 0xFF0000u);
    EXPECT_EQ(c.at(102, 100), 0x00FF00u);

    // A window of 50 % x 100 % takes the window path: the picture is drawn
    // at least twice the cell's width, centred, so the cell shows its
    // middle half.
    bg->m_effect.SetWindowWidth(50);
    BackCanvas w;
    bg->DrawBackground(&w.dc, nullptr);
    EXPECT_EQ(w.at(55, 100), 0xFF0000u);
    EXPECT_EQ(w.at(145, 100), 0x00FF00u);
    // A damaged window of 0 % draws no picture.
    bg->m_effect.SetWindowWidth(0);
    BackCanvas z;
    bg->DrawBackground(&z.dc, nullptr);
    EXPECT_EQ(z.at(100, 100), kBackGroundColour);
}

TEST(BackGroundDrawing, ScreenCopyOfALargePictureFollowsAdjustmentsAndTiles)
{
    // A picture larger than its place on the screen is drawn from a copy of
    // that size, kept between paints; an adjustment shows at the next one.
    ServicesScope services;
    auto bg = Background(CRectD(50, 50, 150, 150));
    bg->SetImageItem(Picture(800, 400));
    bg->m_nFitMode = FIT_HEIGHT;
    for (int pass = 0; pass < 2; ++pass) {
        BackCanvas c;
        bg->DrawBackground(&c.dc, nullptr);
        EXPECT_EQ(c.at(95, 100), 0xFF0000u);
        EXPECT_EQ(c.at(105, 100), 0x00FF00u);
    }
    for (int brightness : {-60, 40, -20}) {
        SCOPED_TRACE(brightness);
        bg->m_effect.SetBrightness(brightness);
        bg->RefreshEffectImage();
        ASSERT_NE(bg->GetEffectImage(), nullptr);
        const COLORREF red = bg->GetEffectImage()->GetPixelColor(10, 10);
        BackCanvas c;
        bg->DrawBackground(&c.dc, nullptr);
        EXPECT_EQ(c.at(95, 100), uint32_t(GetRValue(red)) << 16 | GetGValue(red) << 8 | GetBValue(red));
    }
    // Tiled 2 x 2: every cell shows the picture's middle.
    bg->m_effect = IMAGEEFFECT();
    bg->RefreshEffectImage();
    bg->m_fill.SetTiling(1);
    BackCanvas t;
    bg->DrawBackground(&t.dc, nullptr);
    for (int cy : {75, 125})
        for (int cx : {75, 125}) {
            EXPECT_EQ(t.at(cx - 5, cy), 0xFF0000u);
            EXPECT_EQ(t.at(cx + 5, cy), 0x00FF00u);
        }
}

TEST(BackGroundDrawing, SmallTurnedWindowRepaintsFromItsScreenCopyAsDrawnWhole)
{
    // A window of 10 % turned 30 degrees, tiled 2 x 2 and alone: the screen
    // draws each tile from one copy made at the zoom, kept for the next
    // paints, and shows what the whole picture drawn into every tile shows
    // (as a printer gets it).
    ServicesScope services;
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled);
        auto bg = Background(CRectD(50, 50, 150, 150));
        bg->SetImageItem(Picture(400, 200));
        bg->m_fill.SetTiling(tiled ? 1 : 0);
        bg->m_effect.SetWindowWidth(10);
        bg->m_effect.SetWindowHeight(10);
        bg->m_effect.SetWindowOffsetX(2);
        bg->m_effect.SetCropRotation(30);
        BackCanvas whole;
        whole.dc.SetPrinting(true);
        bg->DrawBackground(&whole.dc, nullptr);
        whole.dc.SetPrinting(false);
        whole.dc.End();
        for (int pass = 0; pass < 2; ++pass) {
            BackCanvas screen;
            bg->DrawBackground(&screen.dc, nullptr);
            screen.dc.End();
            int differing = 0, red = 0, green = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x) {
                    const uint32_t got = screen.at(x, y), want = whole.at(x, y);
                    differing += got != want;
                    red += got == 0xFF0000u;
                    green += got == 0x00FF00u;
                }
            // Tiles and turned edges may land a pixel apart.
            EXPECT_LT(differing, tiled ? 1200 : 400) << pass;
            EXPECT_GT(red, 1000);
            EXPECT_GT(green, 1000);
        }
    }
}

TEST(BackGroundDrawing, FrameRingAndHoleClip)
{
    ServicesScope services;
    auto bg = Background(CRectD(50, 50, 150, 150));
    bg->m_fill.SetColor(RGB(255, 255, 255));
    bg->m_bFrameOn = 1;
    bg->m_frame.SetWidth(10);
    bg->m_frame.SetColor(RGB(255, 0, 0));
    for (bool printing : {false, true}) {
        SCOPED_TRACE(printing);
        BackCanvas c;
        c.dc.SetPrinting(printing);
        bg->DrawBackground(&c.dc, nullptr);
        const int grow = printing ? 2 : 0;
        EXPECT_EQ(c.at(50 - grow, 100), 0xFF0000u);
        EXPECT_EQ(c.at(50 - grow + 8, 100), 0xFF0000u);
        EXPECT_EQ(c.at(50 - grow + 12, 100), 0xFFFFFFu);
        EXPECT_EQ(c.at(100, 100), 0xFFFFFFu);
    }
    // On the screen the ring keeps one pixel at any zoom.
    BackCanvas zoomed;
    zoomed.dc.SetMapMode(MM_ANISOTROPIC);
    zoomed.dc.SetWindowExt(100, 100);
    zoomed.dc.SetViewportExt(1, 1);
    bg->m_frame.SetWidth(1);
    IntRect target{0, 0, 10000, 10000};
    bg->DrawBackground(&zoomed.dc, nullptr, &target, 0, 0, false);
    EXPECT_EQ(zoomed.at(1, 50), 0xFF0000u);
    EXPECT_EQ(zoomed.at(50, 50), 0xFFFFFFu);

    // A hole clip with margin 0 is the label shape alone: a disc.
    bg->m_bFrameOn = 0;
    BackCanvas disc;
    IntRect square{0, 0, 200, 200};
    bg->DrawBackground(&disc.dc, nullptr, &square, 1, 0, true);
    EXPECT_EQ(disc.at(100, 100), 0xFFFFFFu);
    EXPECT_EQ(disc.at(5, 5), kBackGroundColour);
    BackCanvas holed;
    bg->DrawBackground(&holed.dc, nullptr, &square, 1, 60, true);
    EXPECT_EQ(holed.at(100, 100), kBackGroundColour); // the centre hole
    EXPECT_EQ(holed.at(100, 15), 0xFFFFFFu);
}

TEST(BackGroundDrawing, OffScreenPathAndItsChoice)
{
    ServicesScope services;
    auto bg = Background(CRectD(50, 50, 150, 150));
    BackCanvas c;
    bg->SetBlockEffect({50, 0});
    EXPECT_FALSE(bg->UseRenderCache(&c.dc, nullptr)); // transparency alone: drawn directly
    bg->SetBlockEffect({0, 5});
    EXPECT_TRUE(bg->UseRenderCache(&c.dc, nullptr));
    bg->SetBlockEffect({0, 0});

    // A picture with a transparent top half lets the ground through there.
    bg->SetImageItem(Picture(40, 40, true));
    bg->m_nFitMode = FIT_STRETCH;
    EXPECT_TRUE(bg->UseRenderCache(&c.dc, nullptr));
    bg->DrawBackground(&c.dc, nullptr);
    EXPECT_EQ(c.at(70, 60), kBackGroundColour);
    EXPECT_GE(qRed(c.at(70, 140)), 250);
    EXPECT_NE(bg->GetCachedImage(), nullptr);
}

TEST(BackGroundOnPage, PagesLoadTheirBackground)
{
    ServicesScope services;
    CLbPage page;
    auto *bg = new CLbBackGround;
    bg->SetRect(CRectD(-40, -20, 40, 20));
    bg->m_fill.SetKind(BG_GRADIENT);
    page.SetBackground(bg);
    ArchiveDocument doc;
    const QByteArray bytes = storeToBytes([&](Archive &ar) {
        ar.m_pDocument = &doc;
        page.Serialize(ar);
    });
    ArchiveOverBytes in(bytes);
    in.ar->m_pDocument = &doc;
    CLbPage back;
    back.Serialize(*in.ar);
    auto *loaded = dynamic_cast<CLbBackGround *>(back.GetBackground());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_fill.Kind(), BG_GRADIENT);
    EXPECT_EQ(in.ar->remaining(), 0);
}
