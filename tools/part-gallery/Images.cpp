// Image parts and page backgrounds for part-gallery: every die-cut shape,
// key-colour transparency, borders, shadows, fades, flips and turns; and
// backgrounds in every fit mode, tiled gradients and frame rings on a disc.
#include "Gallery.h"

#include "image/PictureFiles.h"
#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// A small landscape: sky gradient, sun, hills, and a white border that the
// key-colour cases make transparent.
QImage Landscape(bool whiteFrame)
{
    // RGB32 has no alpha channel, so this picture brings no transparency of its own. What turns
    // transparent in the key-colour cases comes from the effect and not from the image.
    QImage img(240, 160, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(70, 130, 220));
    sky.setColorAt(1, QColor(200, 230, 255));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 200, 40));
    p.drawEllipse(QPointF(180, 45), 25, 25);
    p.setBrush(QColor(60, 150, 70));
    // Both hills are ellipses that reach below the 160 rows of the image, so just their upper
    // parts show. They are painted after the sky and the sun, the darker one over the lighter.
    p.drawEllipse(QRectF(-60, 100, 220, 140));
    p.setBrush(QColor(40, 110, 50));
    p.drawEllipse(QRectF(90, 110, 220, 120));
    if (whiteFrame) {
        // The brush is switched off first, or the rectangle would be filled with the green of the
        // last hill and cover the picture. The pen is centred on the edge of the image, so about
        // 12 of its 24 pixels fall inside and form the border.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 24));
        p.drawRect(img.rect());
    }
    return img;
}

// A round picture with a transparent outside (its mask).
QImage Badge()
{
    QImage img(160, 160, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the ground must be cleared before the disc is painted.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(80, 80, 80);
    g.setColorAt(0, QColor(255, 240, 120));
    g.setColorAt(1, QColor(220, 80, 40));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // The disc stays 4 pixels away from each edge, which leaves room for its antialiased rim. The
    // gradient radius of 80 is a little larger than the disc's 76, so the outermost colour is not
    // quite reached.
    p.drawEllipse(QRectF(4, 4, 152, 152));
    return img;
}

// Makes an image part from a QImage, in one of two ways. A picture with transparency needs an
// image item with a mask, built by hand; a picture without it goes in as plain packed bits. The
// caller owns the part and sets effects before drawing it.
std::unique_ptr<CLbImageParts> Part(const QImage &picture, double x, double y, double w, double h)
{
    auto part = std::make_unique<CLbImageParts>(CRectD(x, y, x + w, y + h));
    MemBlock transparency;
    // Fills transparency as a second result, and whether that block is empty decides the branch
    // below.
    MemBlock bits = PackedDibFromImage(picture, &transparency);
    if (transparency) {
        auto *item = new CLbImageItem;
        // This count stands for the reference held by this function. It is given back by
        // ReleaseItem once SetImageItem has handed the item to the part, so those two calls must
        // keep their order.
        item->m_useCount = 1;
        item->m_nKind = PICTURE_SOURCE_PNG;
        item->m_pDib = new CDIB;
        item->m_pDib->m_useCount = 1;
        DIBMASK mask;
        CreateTransparencyMask(mask, bits, transparency, -1);
        // An empty mask is passed as null, so the picture is then attached without one.
        item->m_pDib->Attach(bits, mask.IsEmpty() ? nullptr : &mask);
        part->SetImageItem(item);
        ReleaseItem(item);
    } else {
        part->SetPackedDib(bits);
    }
    return part;
}

void DrawDieCutShapes(Dc &dc)
{
    gallery::Caption(dc, 80, 60, "型抜き: 1〜58 と手書きの輪郭 (255)");
    const QImage picture = Landscape(false);
    // Cells 0 to 57 show shapes 1 to 58, and cell 58 shows 255, the outline made from points.
    // Eight columns give eight rows of 300, ending at 2520.
    for (int i = 0; i < 59; ++i) {
        const int number = i < 58 ? i + 1 : 255;
        const gallery::Cell c = gallery::GridCell(i, 8, 80, 120, 245, 300);
        auto part = Part(picture, c.x + 10, c.y + 40, 220, 160);
        IMAGEEFFECT e;
        e.SetDieCutShape(uint16_t(number));
        e.SetBorderOn(1);
        e.SetBorderWidth(4);
        e.SetBorderColor(RGB(90, 60, 30));
        if (number == 255) {
            // A wavy closed outline drawn by the user.
            const int n = 24;
            // The loop runs to n inclusive, and k % n brings the angle back to its start, so point
            // 24 falls exactly on point 0 and closes the outline. The count set afterwards is n.
            for (int k = 0; k <= n; ++k) {
                const double a = 2 * 3.14159265358979 * (k % n) / n;
                // The radius changes every three points between 80 and 110, which makes the waves.
                // Point 0 lies at (110, 30); point 3, at 45 degrees and radius 110, is cut to
                // (187, 32). With the centre at 110 the largest radius just stays within 0 to 220.
                const double r = 90 + ((k / 3) % 2 ? 20 : -10);
                // Sine for x and minus cosine for y start the outline at the top and run it
                // clockwise, as y points down.
                e.SetOutlinePointAt(k, {int16_t(110 + r * std::sin(a)), int16_t(110 - r * std::cos(a))});
            }
            e.SetOutlinePointCount(n);
            // The points are given in a square of 220 x 220, while the part is 220 x 160, so this
            // reference size is needed to relate one to the other.
            e.SetOutlineRefWidth(220);
            e.SetOutlineRefHeight(220);
        }
        part->SetEffect(e);
        part->Draw(&dc, nullptr);
        gallery::Caption(dc, c.x + 10, c.y + 10, std::to_string(number).c_str(), 24);
    }
}

void DrawEffects(Dc &dc)
{
    // The cases below keep pointers to these three images, so they must outlive the table.
    const QImage framed = Landscape(true), plain = Landscape(false), badge = Badge();
    // The set function runs between making the part and drawing it. It gets a part of its own, so
    // a case does not inherit settings from the one before.
    struct Case {
        const char *caption;
        const QImage *picture;
        std::function<void(CLbImageParts &)> set;
    };
    const Case cases[] = {
        {"そのまま", &plain, [](CLbImageParts &) {}},
        {"透過色 (白)", &framed,
         [](CLbImageParts &p) {
             // The effect is fetched, changed and written back, so the fields not named here keep
             // their values. Changes to the local e reach the part through SetEffect, and the
             // other cases follow the same pattern.
             IMAGEEFFECT e = p.GetEffect();
             e.SetTransparencyOn(1);
             e.SetTolerance(20);
             p.SetEffect(e);
         }},
        {"透過色 + 星型", &framed,
         [](CLbImageParts &p) {
             // The key colour and a die-cut shape work on the same picture here, so both kinds of
             // cutting can be seen together.
             IMAGEEFFECT e = p.GetEffect();
             e.SetTransparencyOn(1);
             e.SetTolerance(20);
             e.SetDieCutShape(3);
             p.SetEffect(e);
         }},
        {"枠線 8", &plain,
         [](CLbImageParts &p) {
             IMAGEEFFECT e = p.GetEffect();
             e.SetBorderOn(1);
             e.SetBorderWidth(8);
             e.SetBorderColor(RGB(200, 30, 30));
             p.SetEffect(e);
         }},
        {"影", &plain,
         [](CLbImageParts &p) {
             // The shadow is a record of its own, set beside the effect, so a case can have one
             // without touching the other.
             IMAGESHADOW s;
             s.nOn = 1;
             s.crColor = RGB(80, 80, 80);
             s.nOffsetX = 8;
             s.nOffsetY = 10;
             s.nBlur = 4;
             p.SetShadow(s);
         }},
        {"影 (マスク付き)", &badge,
         [](CLbImageParts &p) {
             // The badge comes with a mask, so this case shows how the shadow deals with a picture
             // whose outside is transparent, while the case before has a full rectangle.
             IMAGESHADOW s;
             s.nOn = 1;
             s.crColor = RGB(40, 40, 120);
             s.nOffsetX = 12;
             s.nOffsetY = 12;
             s.nBlur = 6;
             p.SetShadow(s);
         }},
        {"ぼかしマスク 楕円", &plain,
         [](CLbImageParts &p) {
             // Kind 2 is the elliptical fade and kind 1 in the next case the straight one, as the
             // captions say. The ellipse case sets centred, the straight one a direction.
             IMAGEEFFECT e = p.GetEffect();
             FADEMASKPARAM f;
             f.kind = 2;
             f.centred = 9;
             f.start = 40;
             e.SetFadeMask(f);
             p.SetEffect(e);
         }},
        {"ぼかしマスク 直線", &plain,
         [](CLbImageParts &p) {
             IMAGEEFFECT e = p.GetEffect();
             FADEMASKPARAM f;
             f.kind = 1;
             f.direction = 3;
             f.start = 30;
             e.SetFadeMask(f);
             p.SetEffect(e);
         }},
        {"左右反転", &plain, [](CLbImageParts &p) { p.SetFlipFlags(CLbRectParts::FLIP_HORIZONTAL); }},
        {"上下反転", &plain, [](CLbImageParts &p) { p.SetFlipFlags(CLbRectParts::FLIP_VERTICAL); }},
        {"30° 回転", &plain, [](CLbImageParts &p) { p.SetAngle(30); }},
        {"左右反転 + 30° + 影", &plain,
         [](CLbImageParts &p) {
             // Mirror, angle, effect and shadow are set through four separate calls and have to
             // work together here. The window narrowed to 80 and moved by 10 makes the picture
             // lopsided, so a mistake in their order would be easy to see.
             p.SetFlipFlags(CLbRectParts::FLIP_HORIZONTAL);
             p.SetAngle(30);
             IMAGEEFFECT e = p.GetEffect();
             e.SetDieCutShape(8);
             e.SetWindowWidth(80);
             e.SetWindowOffsetX(10);
             p.SetEffect(e);
             IMAGESHADOW s;
             s.nOn = 1;
             s.nOffsetX = 10;
             s.nOffsetY = 10;
             s.nBlur = 3;
             p.SetShadow(s);
         }},
        {"透明度 50%", &plain, [](CLbImageParts &p) { p.SetBlockEffect({50, 0}); }},
        {"モザイク 16", &plain,
         [](CLbImageParts &p) {
             IMAGEEFFECT e = p.GetEffect();
             e.SetMosaic(16);
             p.SetEffect(e);
         }},
        {"セピア + 明るさ", &plain,
         [](CLbImageParts &p) {
             IMAGEEFFECT e = p.GetEffect();
             // Sepia takes two settings, the monotone mode and the tint that goes with it;
             // brightness is then changed on top.
             e.SetMonotone(MONOTONE_SEPIA);
             e.SetTint(kSepiaTint);
             e.SetBrightness(20);
             p.SetEffect(e);
         }},
        {"型抜き 外側を薄く", &plain,
         [](CLbImageParts &p) {
             IMAGEEFFECT e = p.GetEffect();
             // Uses the same shape number as the first cell of the die-cut sheet but with an
             // option added, so the two can be compared.
             e.SetDieCutShape(1);
             e.SetDieCutOption(1);
             p.SetEffect(e);
         }},
    };
    gallery::Caption(dc, 80, 60, "透過色・枠線・影・ぼかしマスク・反転と回転");
    int i = 0;
    for (const Case &k : cases) {
        // Sixteen cases in four columns take four rows of 420. The part starts 70 below the top of
        // its cell, which leaves space for the caption and for pictures that grow when turned.
        const gallery::Cell c = gallery::GridCell(i++, 4, 80, 130, 490, 420);
        auto part = Part(*k.picture, c.x + 40, c.y + 70, 360, 240);
        k.set(*part);
        part->Draw(&dc, nullptr);
        gallery::Caption(dc, c.x + 20, c.y + 20, k.caption);
    }
}

// The ground has to be painted before the parts, because they are drawn over it. Squares whose
// column and row numbers add up to an odd number are grey: the one at (100, 0) is, the one at
// (100, 100) stays white.
void DrawImages(Dc &dc, int page)
{
    // A chequered ground shows what is transparent.
    for (int y = 0; y < gallery::kPageH; y += 100)
        for (int x = 0; x < gallery::kPageW; x += 100)
            if ((x / 100 + y / 100) % 2)
                dc.FillRect({x, y, x + 100, y + 100}, Brush::Solid(RGB(236, 236, 236)));
    if (page == 0)
        DrawDieCutShapes(dc);
    else
        DrawEffects(dc);
}

void DrawBackgrounds(Dc &dc, int)
{
    const QImage picture = Landscape(false);
    // Makes a new item on each call, so no two backgrounds share one. Unlike in Part, the use
    // count of the item is left as the constructor sets it and no ReleaseItem follows here; the
    // two patterns should not be mixed.
    auto item = [&] {
        auto *it = new CLbImageItem;
        MemBlock bits = PackedDibFromImage(picture, nullptr);
        it->m_pDib = new CDIB;
        it->m_pDib->m_useCount = 1;
        it->m_pDib->Attach(bits);
        return it;
    };
    gallery::Caption(dc, 80, 60, "背景: 配置 0〜4, グラデーションの並べ方, CD の枠");
    const char *fits[] = {"高さに合わせる", "幅に合わせる", "全体を覆う", "引き伸ばす", "窓 60%"};
    for (int fit = 0; fit < 5; ++fit) {
        const gallery::Cell c = gallery::GridCell(fit, 5, 80, 120, 390, 380);
        CLbBackGround bg;
        bg.SetRect(CRectD(c.x + 20, c.y + 60, c.x + 360, c.y + 340));
        bg.SetImageItem(item());
        // The fit mode is the loop index, so the order of the captions above must follow the
        // numbers of the modes.
        bg.m_nFitMode = fit;
        // The window is set for the last mode alone, and its 60 in both directions is the 60% of
        // the caption.
        if (fit == 4) {
            bg.m_effect.SetWindowWidth(60);
            bg.m_effect.SetWindowHeight(60);
        }
        bg.m_bFrameOn = 1;
        bg.m_frame.SetWidth(6);
        bg.DrawBackground(&dc, nullptr);
        gallery::Caption(dc, c.x + 20, c.y + 20, fits[fit]);
    }
    const char *tiles[] = {"並べて 普通", "小さく + 交互", "もっと小さく", "斜線", "単色 + 透明度"};
    for (int t = 0; t < 5; ++t) {
        const gallery::Cell c = gallery::GridCell(t, 5, 80, 520, 390, 380);
        CLbBackGround bg;
        bg.SetRect(CRectD(c.x + 20, c.y + 60, c.x + 360, c.y + 340));
        // The first three cells vary the tiled gradient: t = 1 has shape 2, an angle of 30, tile
        // size 1 and alternate rows, while t = 2 goes back to shape 0 with an angle of 60 and tile
        // size 2.
        if (t < 3) {
            bg.m_fill.SetKind(BG_GRADIENT);
            bg.m_fill.SetGradShape(t == 1 ? 2 : 0);
            bg.m_fill.SetGradAngle(30 * t);
            // Three colours need the middle stop at 50 and the last at 100; the position of the
            // first is left as it is.
            bg.m_fill.SetColorCount(3);
            bg.m_fill.SetStopPosition(1, 50);
            bg.m_fill.SetStopPosition(2, 100);
            bg.m_fill.SetStopColor(0, RGB(255, 240, 200));
            bg.m_fill.SetStopColor(1, RGB(240, 120, 60));
            bg.m_fill.SetStopColor(2, RGB(120, 40, 120));
            bg.m_fill.SetTiling(1);
            bg.m_fill.SetTileSize(t);
            bg.m_fill.SetAlternateRows(t == 1);
        } else if (t == 3) {
            bg.m_fill.SetKind(BG_HATCH);
            bg.m_fill.SetHatch(3);
            bg.m_fill.SetColor(RGB(255, 255, 220));
            bg.m_fill.SetColor2(RGB(40, 90, 160));
        } else {
            // No kind is set in this branch, so the cell shows the fill kind a new background
            // starts with, made half transparent by the block effect.
            bg.m_fill.SetColor(RGB(40, 160, 120));
            bg.SetBlockEffect({50, 0});
        }
        bg.DrawBackground(&dc, nullptr);
        gallery::Caption(dc, c.x + 20, c.y + 20, tiles[t]);
    }
    // Disc labels: the picture inside the ring with the centre hole, frame
    // rings of every fill kind.
    const char *discs[] = {"CD 写真 + 枠", "CD グラデーション枠", "CD 斜線の枠", "CD ぼかし (端)"};
    for (int d = 0; d < 4; ++d) {
        const gallery::Cell c = gallery::GridCell(d, 4, 80, 930, 490, 560);
        CLbBackGround bg;
        // Width and height are both 440, so the disc is round. The rectangle of the background is
        // made from the same whole numbers, which keeps the two in line.
        const IntRect disc{int(c.x + 30), int(c.y + 70), int(c.x + 470), int(c.y + 510)};
        bg.SetRect(CRectD(disc.left, disc.top, disc.right, disc.bottom));
        bg.SetImageItem(item());
        bg.m_bFrameOn = 1;
        bg.m_frame.SetWidth(20);
        // The plain colour is set for all four discs; the second and third then switch the frame
        // to a gradient and a hatch.
        bg.m_frame.SetColor(RGB(30, 60, 140));
        if (d == 1) {
            bg.m_frame.SetKind(BG_GRADIENT);
            bg.m_frame.SetStopColor(0, RGB(255, 220, 0));
            bg.m_frame.SetStopColor(1, RGB(200, 0, 80));
        } else if (d == 2) {
            bg.m_frame.SetKind(BG_HATCH);
            bg.m_frame.SetHatch(4);
        } else if (d == 3) {
            // Here the second value of the block effect is used, for the soft edge, where the
            // cells for transparency use the first.
            bg.SetBlockEffect({0, 8});
            bg.m_nCdEdgeMode = 2;
        }
        // The disc goes in as a pointer with a count of 1, so it must stay alive until the call
        // returns. The page cells above leave these arguments out.
        bg.DrawBackground(&dc, nullptr, &disc, 1, 150, true);
        gallery::Caption(dc, c.x + 20, c.y + 20, discs[d]);
    }
}

// Two kinds live in this file, so the two registrars need different names. DrawImages tells its 2
// sheets apart by page, while DrawBackgrounds has one sheet and ignores the number.
const gallery::Registrar images{{"images", "image parts: die-cut shapes, key colours, borders, shadows, fades", 2,
                                 &DrawImages}};
const gallery::Registrar backgrounds{
    {"backgrounds", "page backgrounds: fit modes, tiled gradients, frame rings on a disc", 1, &DrawBackgrounds}};

} // namespace
