#include "platform/DcDevice.h"

#include "platform/DcPaint.h"
#include "platform/PdfTextMap.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPaintEngine>

#include <algorithm>
#include <climits>
#include <vector>

using namespace dcpaint;

DeviceDc::DeviceDc(QPaintDevice *device) : m_device(device)
{
    if (!device)
        throw DcResourceError("no device to draw on");
    m_paged = dynamic_cast<QPagedPaintDevice *>(device);
    m_own = std::make_unique<QPainter>();
    if (!m_own->begin(device))
        throw DcResourceError("the device cannot be drawn on");
    m_painter = m_own.get();
    SetPrinting(m_paged != nullptr);
}

DeviceDc::DeviceDc(QPainter *painter) : m_painter(painter)
{
    if (!painter || !painter->isActive() || !painter->device())
        throw DcResourceError("no active painter");
    m_device = painter->device();
    m_paged = dynamic_cast<QPagedPaintDevice *>(m_device);
    SetPrinting(m_paged != nullptr);
    m_painter->save();
}

DeviceDc::~DeviceDc()
{
    End();
}

void DeviceDc::End()
{
    FlushPending();
    if (m_own) {
        m_own->end();
        m_own.reset();
    } else if (m_painter) {
        m_painter->restore();
    }
    m_painter = nullptr;
}

IntSize DeviceDc::DeviceSize() const
{
    return {m_device->width(), m_device->height()};
}

bool DeviceDc::DrawsGlyphs() const
{
    // Paged devices are PDF writers and printers: their painters keep text
    // as text with the face embedded. Screens fill the outline, exactly as
    // every other context does.
    return m_paged != nullptr;
}

int DeviceDc::DpiX() const
{
    return m_device->logicalDpiX();
}

int DeviceDc::DpiY() const
{
    return m_device->logicalDpiY();
}

bool DeviceDc::NewPage()
{
    FlushPending();
    if (!m_paged || !m_painter)
        return false;
    return m_paged->newPage();
}

QPainter &DeviceDc::Painter(const DcOp &op)
{
    if (m_painterClipId != op.clipId) {
        ApplyClip(*m_painter, op);
        m_painterClipId = op.clipId;
    }
    return *m_painter;
}

bool DeviceDc::KeepsAsGlyphs(const DcOp &op) const
{
    return op.glyphs && op.fill && op.rop2 == R2_COPYPEN && op.brush.style == BS_SOLID && DrawsGlyphs();
}

namespace {

bool SameLinear(const QTransform &a, const QTransform &b)
{
    return a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22() &&
           a.m13() == 0 && a.m23() == 0 && b.m13() == 0 && b.m23() == 0;
}

} // namespace

void DeviceDc::QueueGlyphs(const DcOp &op)
{
    for (const QtGlyph &g : *op.glyphs) {
        const bool joins = m_run && m_run->clipOf.clipId == op.clipId && m_run->color == op.brush.color &&
                           m_run->hidden == g.hidden && m_run->font == g.font && SameLinear(m_run->first, g.place);
        if (!joins) {
            FlushGlyphs();
            bool invertible = false;
            const QTransform back = g.place.inverted(&invertible);
            if (!invertible)
                continue;
            m_run.emplace();
            m_run->clipOf.clipped = op.clipped;
            m_run->clipOf.clip = op.clip;
            m_run->clipOf.clipId = op.clipId;
            m_run->color = op.brush.color;
            m_run->hidden = g.hidden;
            m_run->font = g.font;
            m_run->first = g.place;
            m_run->back = back;
        }
        if (m_textMap)
            m_textMap->Note(g.font, g.index, g.ch);
        m_run->indexes.push_back(g.index);
        m_run->positions.push_back(m_run->back.map(QPointF(g.place.dx(), g.place.dy())));
    }
}

bool DeviceDc::GlyphsWithinClip(const DeviceGlyphRun &run) const
{
    if (!run.clipOf.clipped || run.positions.isEmpty())
        return false;
    // Every glyph's ink box, with a tenth of an em to spare for the edges
    // a printer smooths: a label's texts lie within its shape, and a clip
    // the ink never reaches draws the same page without it (and spares the
    // file the shape's outline on every label).
    QRectF ink;
    for (qsizetype i = 0; i < run.indexes.size(); ++i)
        ink |= run.font.boundingRect(run.indexes[i]).translated(run.positions[i]);
    if (ink.isNull())
        return false;
    const double margin = 0.1 * run.font.pixelSize() + 1;
    return run.clipOf.clip.contains(run.first.mapRect(ink.adjusted(-margin, -margin, margin, margin)));
}

QPainter &DeviceDc::Unclipped()
{
    if (m_painterClipId != kUnclipped) {
        m_painter->setClipping(false);
        m_painterClipId = kUnclipped;
    }
    return *m_painter;
}

void DeviceDc::FlushGlyphs()
{
    if (!m_run)
        return;
    DeviceGlyphRun run = std::move(*m_run);
    m_run.reset();
    if (!m_painter || run.indexes.isEmpty())
        return;
    QPainter &p = GlyphsWithinClip(run) ? Unclipped() : Painter(run.clipOf);
    p.save();
    // An unseen run is text for searching and copying; its outline is the
    // ink.
    QColor color = ToQColor(run.color);
    if (run.hidden)
        color.setAlpha(0);
    p.setPen(color);
    QGlyphRun glyphs;
    glyphs.setRawFont(run.font);
    glyphs.setGlyphIndexes(run.indexes);
    glyphs.setPositions(run.positions);
    p.setTransform(run.first * p.transform());
    p.drawGlyphRun(QPointF(0, 0), glyphs);
    p.restore();
}

void DeviceDc::FlushPending()
{
    Flush();
    FlushGlyphs();
}

namespace {

// A copy of the picture in which every pixel of the colour is transparent.
QImage WithoutNeutralPixels(const QImage &image, QRgb neutral)
{
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if ((row[x] & 0xFFFFFF) == neutral)
                row[x] = 0;
    }
    return argb;
}

} // namespace

void DeviceDc::Draw(const DcOp &op)
{
    if (!m_painter)
        return;
    if (!KeepsAsGlyphs(op))
        FlushGlyphs();
    if (op.kind == DcOp::Blit) {
        uint32_t t = (op.rop3 >> 16) & 0xFF;
        if (t == 0xAA)
            return;
        if (op.image.isNull() && t != 0x00 && t != 0xFF && !op.fill)
            return;
        if (t == 0x55 || t == 0x5A) {
            // Inverting the destination cannot be shown: nothing drawn.
            return;
        }
        if ((t == 0x88 || t == 0xEE) && !op.image.isNull()) {
            // AND with white and OR with black leave the destination as it
            // is: those pixels are left out. So a picture's key colours,
            // drawn as "mask AND, cut-out picture OR", stay transparent.
            DcOp shown = op;
            shown.image = WithoutNeutralPixels(op.image, t == 0x88 ? 0xFFFFFFu : 0u);
            Paint(Painter(shown), shown);
            return;
        }
        Paint(Painter(op), op);
        return;
    }
    if (op.rop2 == R2_NOP)
        return;
    if (KeepsAsGlyphs(op)) {
        QueueGlyphs(op);
        // Unseen glyphs leave the ink to the outline, which the op's fill
        // area is then.
        const bool ink = std::any_of(op.glyphs->begin(), op.glyphs->end(), [](const QtGlyph &g) { return g.hidden; });
        if (op.stroke || ink) {
            FlushGlyphs();
            DcOp outline = op;
            outline.fill = ink;
            outline.glyphs.reset();
            Paint(Painter(outline), outline);
        }
        return;
    }
    if (op.rop2 == R2_COPYPEN || op.kind == DcOp::InvertRgn) {
        if (op.kind != DcOp::InvertRgn)
            Paint(Painter(op), op);
        return;
    }
    DcOp shown = op;
    auto recolor = [&](auto fn) {
        shown.pen.color = fn(op.pen.color);
        shown.brush.color = fn(op.brush.color);
        shown.bkColor = fn(op.bkColor);
    };
    switch (op.rop2) {
    case R2_BLACK:
        recolor([](COLORREF) { return COLORREF(0); });
        break;
    case R2_WHITE:
        recolor([](COLORREF) { return COLORREF(0xFFFFFF); });
        break;
    case R2_NOTCOPYPEN:
        recolor([](COLORREF c) { return COLORREF(~c & 0xFFFFFF); });
        break;
    default:
        break;
    }
    shown.rop2 = R2_COPYPEN;
    Paint(Painter(shown), shown);
}

namespace {

bool IsBlit(const DcOp &op, uint32_t rop)
{
    return op.kind == DcOp::Blit && op.rop3 == rop;
}

// The same picture at the same place; a picture decoded afresh for each
// blit is the same when its pixels are.
bool SameImage(const DcOp &a, const DcOp &b)
{
    return a.rect == b.rect && a.srcRect == b.srcRect && a.imageToDevice == b.imageToDevice &&
           (a.image.cacheKey() == b.image.cacheKey() || a.image == b.image);
}

// Pictures whose holes come as a separate mask: the same pixels at the same
// place.
bool SamePictureGrid(const DcOp &a, const DcOp &b)
{
    return a.rect == b.rect && a.srcRect == b.srcRect && a.imageToDevice == b.imageToDevice &&
           a.image.size() == b.image.size();
}

// Transparent pixels take the colour of the nearest opaque one. Whatever
// shows the file resamples a picture's colours and its alpha each on their
// own, so the colour under a transparent pixel (black, in a picture with its
// key colours cut out) would run into the edge as a dark seam.
void BleedIntoTransparent(QImage &argb)
{
    const int w = argb.width(), h = argb.height();
    if (w <= 0 || h <= 0)
        return;
    constexpr int kFar = INT_MAX / 4;
    std::vector<int> dist(size_t(w) * size_t(h), kFar);
    bool any = false;
    for (int y = 0; y < h; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) != 0) {
                dist[size_t(y) * w + x] = 0;
                any = true;
            }
    }
    if (!any)
        return;
    // Two sweeps of a chamfer distance (3 straight, 4 diagonal), each pixel
    // taking its colour from the neighbour that brought it nearest.
    auto relax = [&](int x, int y, int nx, int ny, int step) {
        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
            return;
        int &d = dist[size_t(y) * w + x];
        const int nd = dist[size_t(ny) * w + nx] + step;
        if (nd >= d)
            return;
        d = nd;
        QRgb &px = reinterpret_cast<QRgb *>(argb.scanLine(y))[x];
        const QRgb from = reinterpret_cast<const QRgb *>(argb.constScanLine(ny))[nx];
        px = (px & 0xFF000000u) | (from & 0x00FFFFFFu);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dist[size_t(y) * w + x] != 0) {
                relax(x, y, x - 1, y, 3);
                relax(x, y, x - 1, y - 1, 4);
                relax(x, y, x, y - 1, 3);
                relax(x, y, x + 1, y - 1, 4);
            }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x)
            if (dist[size_t(y) * w + x] != 0) {
                relax(x, y, x + 1, y, 3);
                relax(x, y, x + 1, y + 1, 4);
                relax(x, y, x, y + 1, 3);
                relax(x, y, x - 1, y + 1, 4);
            }
}

// A mask step of the sequence: AND with a picture, or black painted over the
// destination (through whatever clip is selected).
bool IsMaskStep(const DcOp &op, const DcOp &first)
{
    if (op.kind != DcOp::Blit)
        return false;
    IntRect r = Intersect(op.rect, first.rect);
    if (r.IsRectEmpty())
        return false;
    if (op.rop3 == SRCAND && !op.image.isNull())
        return true;
    if (op.rop3 == BLACKNESS)
        return true;
    if (op.rop3 == SRCCOPY && !op.image.isNull()) {
        QImage part = op.image.copy(op.srcRect.left, op.srcRect.top, op.srcRect.Width(), op.srcRect.Height());
        for (int y = 0; y < part.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(part.constScanLine(y));
            for (int x = 0; x < part.width(); ++x)
                if ((row[x] & 0xFFFFFF) != 0)
                    return false;
        }
        return true;
    }
    return false;
}

} // namespace

void DeviceDc::Flush()
{
    if (m_xorFirst)
        Draw(*m_xorFirst);
    if (m_xorMask)
        Draw(*m_xorMask);
    if (m_andMask)
        Draw(*m_andMask);
    m_xorFirst.reset();
    m_xorMask.reset();
    m_andMask.reset();
}

void DeviceDc::Render(const DcOp &op)
{
    if (!KeepsAsGlyphs(op))
        FlushGlyphs();
    if (m_andMask) {
        if (IsBlit(op, SRCPAINT) && SamePictureGrid(op, *m_andMask)) {
            // "Mask AND, cut-out picture OR": the picture shows where the
            // mask is black. As one picture with the mask for its alpha, the
            // two are sampled alike wherever the file is shown; drawn one
            // after the other, the mask's black would edge the picture.
            DcOp pic = op;
            const QImage &mask = m_andMask->image;
            QImage argb = pic.image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < argb.height(); ++y) {
                QRgb *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
                for (int x = 0; x < argb.width(); ++x)
                    if (qGray(mask.pixel(x, y)) >= 128)
                        row[x] &= 0x00FFFFFF;
            }
            BleedIntoTransparent(argb);
            pic.image = argb;
            m_andMask.reset();
            Paint(Painter(pic), pic);
            return;
        }
        const DcOp held = *m_andMask;
        m_andMask.reset();
        Draw(held);
    }
    if (m_xorFirst) {
        if (!m_xorMask && IsMaskStep(op, *m_xorFirst)) {
            m_xorMask = op;
            return;
        }
        if (m_xorMask && IsBlit(op, SRCINVERT) && SameImage(op, *m_xorFirst)) {
            // The picture shows where the mask step painted black.
            DcOp pic = *m_xorFirst;
            const DcOp &mask = *m_xorMask;
            QPainterPath area;
            area.addRect(QRectF(mask.rect.left, mask.rect.top, mask.rect.Width(), mask.rect.Height()));
            if (mask.clipped)
                area = area.intersected(mask.clip);
            if (pic.clipped)
                area = area.intersected(pic.clip);
            if (mask.rop3 != BLACKNESS && !mask.image.isNull() && !(mask.rop3 == SRCCOPY)) {
                // Alpha from the mask picture, sampled where each pixel of the
                // picture lands.
                QImage argb = pic.image.convertToFormat(QImage::Format_ARGB32);
                bool ok = false;
                QTransform toMask = mask.imageToDevice.inverted(&ok);
                for (int y = pic.srcRect.top; ok && y < pic.srcRect.bottom; ++y) {
                    QRgb *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
                    for (int x = pic.srcRect.left; x < pic.srcRect.right; ++x) {
                        QPointF m = toMask.map(pic.imageToDevice.map(QPointF(x + 0.5, y + 0.5)));
                        int mx = int(std::floor(m.x())), my = int(std::floor(m.y()));
                        bool ink = false;
                        if (mx >= 0 && my >= 0 && mx < mask.image.width() && my < mask.image.height())
                            ink = qGray(mask.image.pixel(mx, my)) < 128;
                        if (!ink)
                            row[x] &= 0x00FFFFFF;
                    }
                }
                BleedIntoTransparent(argb);
                pic.image = argb;
            }
            pic.clipped = true;
            pic.clip = area;
            pic.clipId = ~uint64_t(0) - 1;
            m_xorFirst.reset();
            m_xorMask.reset();
            QPainter &p = Painter(pic);
            Paint(p, pic);
            m_painterClipId = ~uint64_t(0);
            return;
        }
        Flush();
    }
    if (IsBlit(op, SRCINVERT) && !op.image.isNull()) {
        m_xorFirst = op;
        return;
    }
    if (IsBlit(op, SRCAND) && !op.image.isNull()) {
        m_andMask = op;
        return;
    }
    Draw(op);
}
