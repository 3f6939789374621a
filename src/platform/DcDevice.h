#pragma once
// The device backend of the device context: draws on any QPaintDevice (a
// widget in its paint event, a printer, a PDF writer) through a QPainter.
//
// Nothing can be read back from such a device, so raster operations are drawn
// as the visible result they stand for:
//  - the sequence "picture XOR, mask AND, picture XOR" over one destination
//    (a picture through its mask) becomes the picture drawn where the mask is
//    black;
//  - the sequence "picture XOR, black through a clip, picture XOR" (a picture
//    through a clip path) becomes the picture drawn inside that clip;
//  - a mask ANDed in and then a cut-out picture ORed in at the same place
//    become the picture drawn where the mask is black;
//  - a picture ANDed in alone leaves out its white pixels and a picture ORed
//    in alone its black ones (there they change nothing);
//  - R2_NOP draws nothing, R2_BLACK and R2_WHITE draw black and white,
//    R2_NOTCOPYPEN the inverted colour, and every other operation draws as a
//    plain copy.
// A started sequence that is not completed is drawn as plain copies.

#include "platform/Dc.h"

#include <QPainter>
#include <QRawFont>

#include <memory>
#include <optional>

class QPaintDevice;
class QPagedPaintDevice;
class PdfTextMap;

// The glyph run a device context is gathering: glyphs sharing font, colour,
// turn and scale (the first glyph's map) and clip, placed in the first one's
// frame.
struct DeviceGlyphRun {
    DcOp clipOf; // the clip of the run's first op (only the clip is used)
    COLORREF color = 0;
    bool hidden = false; // text only, unseen
    QRawFont font;
    QTransform first, back;
    QList<quint32> indexes;
    QList<QPointF> positions;
};

class DeviceDc : public Dc
{
public:
    // Starts painting on the device (the device must outlive the context).
    // A printer or PDF writer sets the printing flag.
    explicit DeviceDc(QPaintDevice *device);
    // Draws with a painter the caller has begun (a widget's paint event).
    explicit DeviceDc(QPainter *painter);
    ~DeviceDc() override;

    IntSize DeviceSize() const override;
    bool DrawsGlyphs() const override;
    // Finishes the page and starts the next one (paged devices only).
    bool NewPage();
    // Draws what is pending and ends painting (also done by the destructor).
    void End();
    // Draws what is held back: glyphs of one run are gathered until another
    // kind of op, another font, colour, turn or clip comes. Call it before
    // drawing on the painter directly while the context lives.
    void FlushPending();
    // Tells the map which character each glyph drawn from now on stands for
    // (the map must outlive the context's drawing).
    void NoteGlyphTextIn(PdfTextMap *map) { m_textMap = map; }

protected:
    void Render(const DcOp &op) override;
    int DpiX() const override;
    int DpiY() const override;

private:
    QPainter &Painter(const DcOp &op);
    // The painter with no clip, for what lies well within its clip.
    QPainter &Unclipped();
    bool GlyphsWithinClip(const DeviceGlyphRun &run) const;
    void Draw(const DcOp &op);
    // Text ops on devices that keep text as text: gathered into m_run.
    bool KeepsAsGlyphs(const DcOp &op) const;
    void QueueGlyphs(const DcOp &op);
    void FlushGlyphs();
    void Flush();

    QPaintDevice *m_device = nullptr;
    QPagedPaintDevice *m_paged = nullptr;
    std::unique_ptr<QPainter> m_own;
    QPainter *m_painter = nullptr;
    uint64_t m_painterClipId = ~uint64_t(0);
    static constexpr uint64_t kUnclipped = ~uint64_t(0) - 2;
    std::optional<DcOp> m_xorFirst;
    std::optional<DcOp> m_xorMask;
    std::optional<DcOp> m_andMask; // a picture's mask, waiting for its cut-out

    std::optional<DeviceGlyphRun> m_run;
    PdfTextMap *m_textMap = nullptr;
};
