#include "platform/DcRaster.h"

#include "platform/DcPaint.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace dcpaint;

RasterDc::RasterDc(int width, int height, int dpiX, int dpiY)
    : m_own(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32), m_image(&m_own), m_dpiX(dpiX), m_dpiY(dpiY)
{
    if (m_own.isNull())
        throw DcResourceError("no memory for the picture");
    m_own.fill(Qt::white);
}

RasterDc::RasterDc(QImage *target, int dpiX, int dpiY) : m_image(target), m_dpiX(dpiX), m_dpiY(dpiY)
{
    if (!target || target->isNull())
        throw DcResourceError("no picture to draw into");
    if (target->format() != QImage::Format_RGB32)
        *target = target->convertToFormat(QImage::Format_RGB32);
}

RasterDc::~RasterDc()
{
    End();
}

void RasterDc::End()
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    m_painterClipId = ~uint64_t(0);
}

IntSize RasterDc::DeviceSize() const
{
    return {m_image->width(), m_image->height()};
}

QPainter &RasterDc::Painter(const DcOp &op)
{
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>(m_image);
        m_painterClipId = ~uint64_t(0);
    }
    if (m_painterClipId != op.clipId) {
        ApplyClip(*m_painter, op);
        m_painterClipId = op.clipId;
    }
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return *m_painter;
}

IntRect RasterDc::Area(const DcOp &op) const
{
    IntRect area = Intersect(Bounds(op), {0, 0, m_image->width(), m_image->height()});
    if (op.clipped && !area.IsRectEmpty()) {
        QRectF cb = op.clip.controlPointRect();
        area = Intersect(area, {int(std::floor(cb.left())), int(std::floor(cb.top())), int(std::ceil(cb.right())) + 1,
                                int(std::ceil(cb.bottom())) + 1});
    }
    return area;
}

void RasterDc::Render(const DcOp &op)
{
    if (op.kind == DcOp::Blit) {
        uint32_t t = (op.rop3 >> 16) & 0xFF;
        // Copies, pattern fills, black and white need no read-back.
        if ((t == 0xCC && !op.image.isNull()) || t == 0xF0 || t == 0x00 || t == 0xFF) {
            if (t == 0xF0 && !op.fill)
                return;
            Paint(Painter(op), op);
            return;
        }
        if (t == 0xAA)
            return;
        RenderRop3(op);
        return;
    }
    if (op.rop2 == R2_COPYPEN) {
        Paint(Painter(op), op);
        return;
    }
    if (op.rop2 == R2_NOP)
        return;
    RenderRop2(op);
}

namespace {

// A binary raster operation as four masks, one for each pair of pen and
// destination bits: the same values as dcpaint::Rop2 without a loop.
struct Rop2Masks {
    uint32_t notPenNotDst, notPenDst, penNotDst, penDst;

    explicit Rop2Masks(int rop2)
    {
        const uint32_t table = uint32_t(rop2 - 1) & 15;
        auto mask = [&](int bit) { return (table >> bit) & 1 ? 0xFFFFFFu : 0u; };
        notPenNotDst = mask(0);
        notPenDst = mask(1);
        penNotDst = mask(2);
        penDst = mask(3);
    }
    uint32_t operator()(uint32_t pen, uint32_t dst) const
    {
        return (notPenNotDst & ~pen & ~dst) | (notPenDst & ~pen & dst) | (penNotDst & pen & ~dst) |
               (penDst & pen & dst);
    }
};

#if defined(__SSE2__)
// Whether sixteen pixels are all zero.
inline bool NoneSet16(const QRgb *p)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 12));
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}
#endif

} // namespace

// The op is painted into a transparent layer of its area; each pixel it
// covers is then combined with what is there by the raster operation. The
// layers' pixels are kept from op to op and left all zero: the combine clears
// what the op painted.
void RasterDc::RenderRop2(const DcOp &op)
{
    IntRect a = Area(op);
    if (a.IsRectEmpty())
        return;
    const int w = a.Width(), h = a.Height();
    if (!op.clipped && a == Bounds(op)) {
        // Nothing of the op reaches the edge of its layer, so a larger layer
        // takes the same pixels: one block with its painter serves them all,
        // held to the op's area.
        if (m_block.width() < w || m_block.height() < h) {
            m_blockPainter.reset();
            m_block = QImage(std::max(w, m_block.width()), std::max(h, m_block.height()),
                             QImage::Format_ARGB32_Premultiplied);
            if (m_block.isNull())
                throw DcResourceError("no memory for a raster operation");
            m_block.fill(0);
            m_blockPainter = std::make_unique<QPainter>(&m_block);
        }
        QPainter &bp = *m_blockPainter;
        bp.setTransform(QTransform::fromTranslate(-a.left, -a.top));
        bp.setClipRect(QRect(a.left, a.top, w, h));
        Paint(bp, op);
        CombineLayer(op, a, reinterpret_cast<QRgb *>(m_block.bits()), m_block.bytesPerLine() / qsizetype(sizeof(QRgb)));
        return;
    }
    const size_t need = size_t(w) * size_t(h);
    if (m_layer.size() < need) {
        m_layer.clear();
        m_layer.resize(need, 0);
    }
    {
        // The layer is exactly the op's area, so that lines are clipped to
        // the same device rectangle whatever size the block has grown to.
        QImage layer(reinterpret_cast<uchar *>(m_layer.data()), w, h, w * int(sizeof(QRgb)),
                     QImage::Format_ARGB32_Premultiplied);
        QPainter lp(&layer);
        lp.translate(-a.left, -a.top);
        ApplyClip(lp, op);
        Paint(lp, op);
    }
    CombineLayer(op, a, m_layer.data(), w);
}

void RasterDc::CombineLayer(const DcOp &op, const IntRect &a, QRgb *layer, qsizetype layerStride)
{
    if (m_painter)
        End();
    const Rop2Masks rop(op.rop2);
    uchar *bits = m_image->bits();
    const qsizetype stride = m_image->bytesPerLine();
    const int w = a.Width();
    auto combine = [&](QRgb *src, QRgb *dst) {
        const QRgb s = *src;
        *src = 0;
        if (qAlpha(s) >= 128)
            *dst = 0xFF000000u | rop(s & 0xFFFFFF, *dst & 0xFFFFFF);
    };
    for (int y = 0; y < a.Height(); ++y) {
        QRgb *src = layer + y * layerStride;
        QRgb *dst = reinterpret_cast<QRgb *>(bits + (a.top + y) * stride) + a.left;
        int x = 0;
#if defined(__SSE2__)
        // An outline touches few pixels of its box: untouched runs are
        // passed over sixteen pixels at a time, and of four pixels only the
        // touched ones are looked at.
        const __m128i zero = _mm_setzero_si128();
        while (x + 4 <= w) {
            if (x + 16 <= w && NoneSet16(src + x)) {
                x += 16;
                continue;
            }
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + x));
            int touched = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, zero))) ^ 0xF;
            while (touched) {
                const int i = std::countr_zero(unsigned(touched));
                touched &= touched - 1;
                combine(src + x + i, dst + x + i);
            }
            x += 4;
        }
#endif
        for (; x < w; ++x)
            if (src[x])
                combine(src + x, dst + x);
    }
}

void RasterDc::RenderRop3(const DcOp &op)
{
    IntRect a = Area(op);
    if (a.IsRectEmpty())
        return;
    const bool useS = UsesSource(op.rop3), useP = UsesPattern(op.rop3);
    // Coverage: where the destination is touched (the blit's area inside the clip).
    QImage cover(a.Width(), a.Height(), QImage::Format_ARGB32_Premultiplied);
    cover.fill(0);
    QImage srcLayer, patLayer;
    {
        QPainter cp(&cover);
        cp.translate(-a.left, -a.top);
        ApplyClip(cp, op);
        if (useS && !op.image.isNull()) {
            QRectF sr(op.srcRect.left, op.srcRect.top, op.srcRect.Width(), op.srcRect.Height());
            cp.fillPath(
                [&] {
                    QPainterPath p;
                    p.addPolygon(op.imageToDevice.map(QPolygonF(sr)));
                    return p;
                }(),
                Qt::white);
        } else {
            cp.fillRect(QRect(op.rect.left, op.rect.top, op.rect.Width(), op.rect.Height()), Qt::white);
        }
    }
    if (useS) {
        srcLayer = QImage(a.Width(), a.Height(), QImage::Format_RGB32);
        srcLayer.fill(Qt::black);
        QPainter sp(&srcLayer);
        sp.translate(-a.left, -a.top);
        DcOp copy = op;
        copy.clipped = false;
        Paint(sp, copy);
    }
    if (useP) {
        patLayer = QImage(a.Width(), a.Height(), QImage::Format_RGB32);
        patLayer.fill(Qt::black);
        QPainter pp(&patLayer);
        pp.translate(-a.left, -a.top);
        pp.fillRect(QRect(a.left, a.top, a.Width(), a.Height()), op.fill ? MakeBrush(op) : QBrush(Qt::black));
    }
    if (m_painter)
        End();
    for (int y = 0; y < a.Height(); ++y) {
        const QRgb *cv = reinterpret_cast<const QRgb *>(cover.constScanLine(y));
        const QRgb *s = useS ? reinterpret_cast<const QRgb *>(srcLayer.constScanLine(y)) : nullptr;
        const QRgb *p = useP ? reinterpret_cast<const QRgb *>(patLayer.constScanLine(y)) : nullptr;
        QRgb *dst = reinterpret_cast<QRgb *>(m_image->scanLine(a.top + y)) + a.left;
        for (int x = 0; x < a.Width(); ++x) {
            if (qAlpha(cv[x]) < 128)
                continue;
            dst[x] = 0xFF000000u | Rop3(op.rop3, p ? p[x] & 0xFFFFFF : 0, s ? s[x] & 0xFFFFFF : 0, dst[x] & 0xFFFFFF);
        }
    }
}
