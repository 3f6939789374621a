/*
 * Renders the preview off screen: a raster DC on a QImage lets the background draw itself in label
 * units of 0.1 mm, and the finished image is then copied to the caller's painter. The widget's
 * paint handler adds the border and goes through the same function.
 */
#include "props_figure/BackGroundPreview.h"

#include "parts/LbBackGround.h"
#include "platform/DcRaster.h"
#include "platform/DcRegion.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QRect PaintBackgroundPreview(QPainter &p, const QRect &frame, CLbBackGround &bg, const BackgroundLabel &label,
                             COLORREF around, bool hole)
{
    // One pixel on each side stays free for the border that paintEvent draws.
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    if (inner.width() <= 2 || inner.height() <= 2)
        return {};
    QImage image(inner.size(), QImage::Format_RGB32);
    RasterDc dc(&image);
    dc.FillRect({0, 0, inner.width(), inner.height()}, Brush::Solid(around));

    const int dx = inner.width() / 10, dy = inner.height() / 10;
    const QRect box(dx, dy, inner.width() - 2 * dx, inner.height() - 2 * dy);
    const double lw = std::max(1.0, std::fabs(label.size.x)), lh = std::max(1.0, std::fabs(label.size.y));
    // The smaller ratio keeps the proportions. In a 320 x 320 box a 1000 x 500 label gets scale
    // 0.32, so 320 x 160 pixels, with 80 pixels left above and below.
    const double scale = std::min(box.width() / lw, box.height() / lh);
    const int fw = std::max(1, int(std::lround(lw * scale))), fh = std::max(1, int(std::lround(lh * scale)));
    const QRect fitted(box.left() + (box.width() - fw) / 2, box.top() + (box.height() - fh) / 2, fw, fh);

    const int level = dc.SaveDC();
    const Region clip = LabelShapeRegion({fitted.left(), fitted.top(), fitted.left() + fw, fitted.top() + fh},
                                         label.shape);
    dc.SelectClipRgn(&clip);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(int(lw), int(lh));
    // The origin sits at the label's centre, so the target rectangle runs from minus half to plus
    // half of the size.
    dc.SetViewportOrg(fitted.left() + fw / 2, fitted.top() + fh / 2);
    dc.SetViewportExt(fw, fh);
    const IntRect target{-int(lw) / 2, -int(lh) / 2, int(lw) / 2, int(lh) / 2};
    bg.DrawBackground(&dc, nullptr, &target, label.shape);
    // Drops the clip and the mapping, since the hole below is computed in pixels.
    dc.RestoreDC(level);
    if (label.hole > 0 || hole) {
        // A disc label's centre hole: its own size, or about a quarter of
        // the disc's diameter.
        int m = std::min(fw, fh);
        // Made even so that halving is exact. For m = 320 the default inset is 160 - 40 = 120,
        // leaving a hole 80 pixels wide.
        m = m / 2 * 2;
        int in = m / 2 - m / 8;
        if (label.hole > 0)
            in = std::clamp(m / 2 - int(std::lround(label.hole * scale / 2)), 0, m / 2);
        const QRect square(fitted.left() + (fw - m) / 2, fitted.top() + (fh - m) / 2, m, m);
        const IntRect h{square.left() + in, square.top() + in, square.left() + m - in, square.top() + m - in};
        dc.SelectPen(Pen::BlackCosmetic());
        dc.SelectBrush(Brush::Solid(around));
        dc.Ellipse(h.left, h.top, h.right, h.bottom);
    }
    dc.End();
    p.drawImage(inner.topLeft(), image);
    return fitted.translated(inner.topLeft());
}

// Pointer and label are held by reference: a background set later shows at the next paint, and
// both must outlive the widget.
CBackGroundPreview::CBackGroundPreview(QWidget *parent, CLbBackGround *&bg, const BackgroundLabel &label,
                                       COLORREF around)
    : QWidget(parent), m_around(around), m_bg(bg), m_label(label)
{
}

void CBackGroundPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(Qt::darkGray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_bg)
        PaintBackgroundPreview(p, rect(), *m_bg, m_label, m_around, m_bHole);
}
