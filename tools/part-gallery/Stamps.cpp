// part-gallery kind "stamps": a repeated stamp of a small picture along a
// row and a curve, and the group of image parts its commit makes (the first
// stamp in front where they overlap).
#include "Gallery.h"

#include "image/PictureFiles.h"
#include "parts/BanraiStampParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<CBanraiStampParts> Stamp(const QColor &color)
{
    // A flower of 160 x 160 pixels: a stamp of 80 x 80 units.
    QImage img(160, 160, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 4));
    p.setBrush(color);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * M_PI / 5;
        p.drawEllipse(QPointF(80 + 38 * std::cos(a), 80 + 38 * std::sin(a)), 34, 34);
    }
    p.setBrush(QColor(255, 220, 60));
    p.drawEllipse(QPointF(80, 80), 26, 26);
    p.end();
    auto *source = new CLbImageParts(CRectD(0, 0, 80, 80));
    MemBlock bits = PackedDibFromImage(img, nullptr);
    source->SetPackedDib(bits);
    auto stamp = std::make_unique<CBanraiStampParts>();
    stamp->SetSource(source);
    return stamp;
}

void Draw(Dc &dc, int)
{
    gallery::Caption(dc, 100, 100, "一列のスタンプ (配置中)");
    auto row = Stamp(QColor(240, 120, 160));
    for (int i = 0; i < 8; ++i)
        row->AddPoint({200.0 + i * 200, 300});
    row->Draw(&dc, nullptr);

    gallery::Caption(dc, 100, 500, "曲線に沿ったスタンプ (重なり: 最初のスタンプが手前)");
    auto curve = Stamp(QColor(120, 160, 240));
    for (int i = 0; i < 14; ++i)
        curve->AddPoint({200.0 + i * 120, 800 - 180 * std::sin(i * 0.5)});
    std::unique_ptr<CLbParts> group(curve->Clone());
    group->Draw(&dc, nullptr);

    gallery::Caption(dc, 100, 1150, "確定後のグループ (画像部品)");
    auto committed = Stamp(QColor(140, 220, 120));
    for (int i = 0; i < 6; ++i)
        committed->AddPoint({300.0 + i * 60, 1350.0 + i * 30});
    std::unique_ptr<CLbParts> g2(committed->Clone());
    g2->Draw(&dc, nullptr);
}

const gallery::Registrar reg{{"stamps", "repeated stamps in a row and along a curve, and their committed group", 1,
                              &Draw}};

} // namespace
