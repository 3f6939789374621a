#pragma once
// The raster backend of the device context: draws into a QImage (32 bits per
// pixel, RGB32). Every raster operation is exact and pixels can be read back,
// so it also serves as the memory device context that blits copy from.

#include "platform/Dc.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

class RasterDc : public Dc
{
public:
    // Draws into an image of its own, filled white.
    RasterDc(int width, int height, int dpiX = 96, int dpiY = 96);
    // Draws into the caller's image, which must outlive the context and keep
    // its size and format while the context draws (call End() before the
    // caller changes it). Other formats are converted to RGB32 on the spot.
    explicit RasterDc(QImage *target, int dpiX = 96, int dpiY = 96);
    ~RasterDc() override;

    IntSize DeviceSize() const override;
    const QImage *ReadBackImage() const override { return CapturingOps() ? nullptr : m_image; }
    QImage &Image() { return *m_image; }
    // Finishes pending painting; drawing may go on afterwards.
    void End();

protected:
    void Render(const DcOp &op) override;
    int DpiX() const override { return m_dpiX; }
    int DpiY() const override { return m_dpiY; }
    int BitsPerPixel() const override { return 24; }

private:
    QPainter &Painter(const DcOp &op);
    void RenderRop2(const DcOp &op);
    // Combines the layer's pixels (from its top left, with its stride) over
    // the area of the picture, clearing them.
    void CombineLayer(const DcOp &op, const IntRect &area, QRgb *layer, qsizetype layerStride);
    void RenderRop3(const DcOp &op);
    IntRect Area(const DcOp &op) const;

    QImage m_own;
    QImage *m_image;
    int m_dpiX, m_dpiY;
    std::unique_ptr<QPainter> m_painter;
    uint64_t m_painterClipId = ~uint64_t(0);
    // The pixels of the layer a raster operation of a pen or brush is painted
    // into, reused by every such op; all zero between ops.
    std::vector<QRgb> m_layer;
    // The same for ops that lie wholly inside the picture unclipped, with a
    // painter that stays on it.
    QImage m_block;
    std::unique_ptr<QPainter> m_blockPainter;
};
