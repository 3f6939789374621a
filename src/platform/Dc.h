#pragma once
// The device context: every drawing of the program goes through it, on the
// screen, into off-screen images, on printers and into PDF files.
//
// It keeps the drawing state of the classic device-context model and draws
// with it:
//  - coordinates are logical integers, turned into device pixels by the world
//    transform (advanced graphics mode only) and the mapping mode (window and
//    viewport origins and extents); device coordinates are rounded to the
//    nearest integer (halves up), as LPtoDP rounds;
//  - pens (cosmetic: one device pixel with a dash style in device pixels;
//    geometric: a width in logical units with caps, joins and a miter limit),
//    brushes (solid, hatched in 8-pixel cells, pattern), background mode and
//    colour, text colour, polygon fill mode, binary raster operation of pens
//    and brushes, stretch mode, brush origin, arc direction;
//  - a clip region in device units, paths (BeginPath .. EndPath, then stroke,
//    fill, widen, make a region of it or clip to it), regions;
//  - SaveDC/RestoreDC of all of that (the open path is not part of it);
//  - blits with ternary raster operations.
// Shapes exclude their right and bottom edges as device rectangles do: a
// Rectangle(0, 0, 10, 10) in MM_TEXT covers the pixels 0 to 9 both ways,
// and a LineTo does not paint its end pixel.
//
// Backends (each its own header):
//  - RasterDc (DcRaster.h): draws into a QImage; every raster operation is
//    exact, pixels can be read back (GetPixel, blits from it).
//  - DeviceDc (DcDevice.h): any QPaintDevice (widget, printer, PDF writer);
//    nothing can be read back, so a raster operation is drawn as the visible
//    result it stands for: the sequences "image XOR, mask AND (or black
//    through a clip), image XOR" become the image drawn through the mask or
//    the clip, and other operations draw as plain copies.
//  - RecordingDc (DcRecording.h): keeps every primitive in device units with
//    the state it was drawn with, for exact tests.
//  - ClientDc (DcClient.h): draws into a view's screen mirror outside paint
//    events and asks the view to show the rectangle it touched, so that an
//    exclusive-or outline drawn twice erases itself.
//
// Pens and brushes are values: SelectPen and SelectBrush answer the previous
// one, which the caller selects again when done.

#include "platform/DcRegion.h"
#include "platform/DcTypes.h"
#include "platform/Font.h"

#include <QImage>
#include <QPainterPath>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <stdexcept>
#include <vector>

// Raised where a drawing object or a device context cannot be had.
class DcResourceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One primitive as it reaches a backend: device geometry and the state it is
// drawn with.
struct DcOp {
    enum Kind {
        Polyline,     // points: the polyline; stroke only
        PolyPolyline, // points/counts; stroke only
        Polygon,      // points (one figure, closed): fill and stroke
        PolyPolygon,  // points/counts: fill and stroke
        Rectangle,    // rect: fill and stroke
        RoundRect,    // rect, corner (cx, cy): fill and stroke
        Ellipse,      // rect
        Arc,          // rect, points = {start, end} radial points
        Pie,
        Chord,
        PolyBezier, // points: 1 + 3k control points
        StrokePath, // path (the dc's path)
        FillPath,
        StrokeAndFillPath,
        FillRect,  // rect with brush (no pen)
        FillRgn,   // path: the region's area, brush
        InvertRgn, // path: the region's area
        Blit,      // rect (destination, may be mirrored), image/srcRect, rop3
        SetPixel,  // points[0], colour in pen.color
        Text,      // points[0] reference point, text, path the glyph outlines
    };
    Kind kind = Polyline;
    std::vector<IntPoint> points; // device units
    std::vector<int> counts;
    IntRect rect;            // device units
    IntSize corner;          // round rectangles, device units
    bool stroke = false;     // the pen draws
    bool fill = false;       // the brush draws
    QPainterPath fillArea;   // device units, what the brush covers
    QPainterPath strokeLine; // device units, the centre line the pen follows

    Pen pen;
    double penWidth = 0; // device units; 0 for cosmetic pens
    Brush brush;
    int rop2 = R2_COPYPEN;
    uint32_t rop3 = SRCCOPY;
    int bkMode = OPAQUE;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF textColor = 0;
    int fillMode = ALTERNATE;
    double miterLimit = 10.0;
    int stretchMode = BLACKONWHITE;
    IntPoint brushOrg;

    bool clipped = false; // clip holds the clip region's area
    QPainterPath clip;
    uint64_t clipId = 0; // changes whenever the clip region changes
    double dashUnit = 1; // device pixels per step of a cosmetic dash

    // Blits: the source picture and the part of it that is drawn, and how the
    // source rectangle maps to the device (mirroring, turning).
    QImage image;
    IntRect srcRect;
    QTransform imageToDevice;

    QString text;
    // Edges smoothed (anti-aliased) instead of the aliased device look.
    bool smooth = false;

    // Text ops: the glyphs the painter can draw in place of the filled
    // outline, each glyph's map going to the device.
    std::shared_ptr<const std::vector<QtGlyph>> glyphs;
};

class Dc
{
public:
    Dc();
    virtual ~Dc();
    Dc(const Dc &) = delete;
    Dc &operator=(const Dc &) = delete;

    // --- Device ---------------------------------------------------------
    bool IsPrinting() const { return m_printing; }
    void SetPrinting(bool printing) { m_printing = printing; }
    // Text in grey levels (anti-aliased) in the plain copy mode, so that a
    // stroke thinner than a pixel still shows: for screens, whose text is
    // small in pixels. Printers and files keep the device's own look.
    void SetSmoothText(bool on) { m_smoothText = on; }
    bool SmoothText() const { return m_smoothText && !m_printing; }
    int GetDeviceCaps(int index) const;
    // Device pixels of the drawing surface.
    virtual IntSize DeviceSize() const = 0;
    // True when the device keeps the glyphs of DrawDeviceGlyph as text (PDF
    // files and printers); others fill the outline.
    virtual bool DrawsGlyphs() const { return false; }
    // The picture of a backend that can be read back, else nullptr.
    virtual const QImage *ReadBackImage() const { return nullptr; }
    // While a sink is set, every op goes into it instead of to the device,
    // and the device answers as one that cannot be read back: the ops then
    // tell what a drawing would put on the device, without drawing it.
    void CaptureOps(std::vector<DcOp> *sink) { m_capture = sink; }
    bool CapturingOps() const { return m_capture != nullptr; }

    // --- State stack ----------------------------------------------------
    // Answers the new level (1, 2, ...); RestoreDC(n) goes back to level n,
    // RestoreDC(-k) k levels back. False when there is no such level.
    int SaveDC();
    bool RestoreDC(int level);

    // --- Mapping --------------------------------------------------------
    int SetMapMode(int mode);
    int GetMapMode() const { return m_s.mapMode; }
    IntPoint SetWindowOrg(int x, int y);
    IntPoint OffsetWindowOrg(int dx, int dy);
    IntPoint GetWindowOrg() const { return m_s.windowOrg; }
    IntPoint SetViewportOrg(int x, int y);
    IntPoint OffsetViewportOrg(int dx, int dy);
    IntPoint GetViewportOrg() const { return m_s.viewportOrg; }
    // Extents count only in MM_ISOTROPIC and MM_ANISOTROPIC; a zero extent is
    // refused (the old one stays). MM_ISOTROPIC shrinks one viewport extent so
    // that a logical unit is as wide as it is high on the device.
    IntSize SetWindowExt(int cx, int cy);
    IntSize GetWindowExt() const { return m_s.windowExt; }
    IntSize SetViewportExt(int cx, int cy);
    IntSize GetViewportExt() const { return m_s.viewportExt; }
    IntSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
    IntSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);

    int SetGraphicsMode(int mode);
    int GetGraphicsMode() const { return m_s.graphicsMode; }
    // Only in GM_ADVANCED; false otherwise or for a transform that cannot be
    // inverted.
    bool SetWorldTransform(const XFORM &x);
    bool ModifyWorldTransform(const XFORM &x, int mode);
    XFORM GetWorldTransform() const { return m_s.world; }

    void LPtoDP(IntPoint *pts, int n) const;
    bool DPtoLP(IntPoint *pts, int n) const;
    void LPtoDP(IntRect &r) const;
    bool DPtoLP(IntRect &r) const;
    // Sizes scale by the ratio of the extents' magnitudes, rounded to the
    // nearest (halves away from zero), without origins or world transform.
    void LPtoDP(IntSize &s) const;
    void DPtoLP(IntSize &s) const;
    // The whole logical-to-device transform, and the same on doubles.
    QTransform LogicalToDevice() const;
    QPointF LPtoDPF(double x, double y) const;

    // --- Attributes -----------------------------------------------------
    Pen SelectPen(const Pen &pen);
    const Pen &GetPen() const { return m_s.pen; }
    Brush SelectBrush(const Brush &brush);
    const Brush &GetBrush() const { return m_s.brush; }
    // Fonts are made with their heights in logical units.
    Font SelectFont(const Font &font);
    const Font &GetFont() const { return m_s.font; }
    int SetROP2(int rop);
    int GetROP2() const { return m_s.rop2; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_s.bkMode; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_s.bkColor; }
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_s.textColor; }
    int SetTextAlign(int align);
    int GetTextAlign() const { return m_s.textAlign; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_s.polyFillMode; }
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_s.stretchMode; }
    // False for a limit below 1; *old receives the previous limit.
    bool SetMiterLimit(double limit, double *old = nullptr);
    double GetMiterLimit() const { return m_s.miterLimit; }
    IntPoint SetBrushOrg(int x, int y);
    int SetArcDirection(int dir);
    int GetArcDirection() const { return m_s.arcDirection; }

    // --- Lines and shapes -------------------------------------------------
    IntPoint MoveTo(int x, int y);
    bool LineTo(int x, int y);
    IntPoint GetCurrentPosition() const { return m_s.curPos; }
    bool Polyline(const IntPoint *pts, int n);
    bool PolylineTo(const IntPoint *pts, int n);
    bool PolyPolyline(const IntPoint *pts, const int *counts, int polys);
    bool Polygon(const IntPoint *pts, int n);
    bool PolyPolygon(const IntPoint *pts, const int *counts, int polys);
    bool Rectangle(int l, int t, int r, int b);
    bool RoundRect(int l, int t, int r, int b, int w, int h);
    bool Ellipse(int l, int t, int r, int b);
    // The ellipse in the rectangle from the radial through (xs, ys) to the
    // radial through (xe, ye), in the arc direction; equal radials give the
    // whole ellipse.
    bool Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
    bool Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
    bool Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
    // 1 + 3k points: start, then two control points and an end per segment.
    bool PolyBezier(const IntPoint *pts, int n);
    bool PolyBezierTo(const IntPoint *pts, int n);
    bool FillRect(const IntRect &r, const Brush &brush);
    bool FrameRect(const IntRect &r, const Brush &brush);
    bool InvertRect(const IntRect &r);
    // A dotted frame drawn by exclusive-or: drawing it twice erases it.
    bool DrawFocusRect(const IntRect &r);
    COLORREF SetPixel(int x, int y, COLORREF c);
    // CLR_INVALID outside the surface or where nothing can be read back.
    COLORREF GetPixel(int x, int y) const;
    // Text in the selected font and the text colour, aligned by the text
    // alignment; the background of the text box is painted in opaque mode.
    // The text is code page 932 (TextOut) or Unicode (TextOutW); nothing is
    // written without a font.
    bool TextOut(int x, int y, std::string_view cp932);
    bool TextOutW(int x, int y, const QString &text);
    // Several texts (code page 932), each drawn as TextOut draws it at its
    // own point, in order. Devices that keep text as text take the glyphs of
    // consecutive pieces as one drawing, which spares the work per piece;
    // there a piece without ink (blanks, in transparent mode) is passed over.
    // A piece stands at its logical place to a fraction of a unit: the
    // device puts it to its own resolution.
    struct TextPiece {
        double x = 0, y = 0;
        std::string_view cp932;
    };
    bool PolyTextOut(const std::vector<TextPiece> &pieces);

    // --- Regions and clipping (regions are in device units) -------------
    bool FillRgn(const Region &rgn, const Brush &brush);
    bool PaintRgn(const Region &rgn);
    bool FrameRgn(const Region &rgn, const Brush &brush, int w, int h);
    bool InvertRgn(const Region &rgn);
    // The area a paint may touch at all (the part of a window being drawn
    // again), in device units: every clip is taken inside it, and removing
    // the clip goes back to it, so that no drawing leaves it. Set it before
    // anything is drawn or saved; nullopt removes the limit.
    void SetSystemClip(std::optional<Region> area);
    // nullptr removes the clip (with RGN_COPY). Answers the region kind.
    int SelectClipRgn(const Region *rgn);
    int ExtSelectClipRgn(const Region *rgn, int mode);
    int IntersectClipRect(int l, int t, int r, int b);
    int ExcludeClipRect(int l, int t, int r, int b);
    int OffsetClipRgn(int dx, int dy);
    // The clip box in logical units (the whole surface without a clip).
    int GetClipBox(IntRect &r) const;
    // 1 and the clip region when there is one, 0 when there is none.
    int GetClipRgn(Region &out) const;
    bool PtVisible(int x, int y) const;
    bool RectVisible(const IntRect &r) const;

    // --- Paths ------------------------------------------------------------
    // Between BeginPath and EndPath the line and shape calls add figures to
    // the path instead of drawing.
    bool BeginPath();
    bool EndPath();
    bool AbortPath();
    bool CloseFigure();
    bool StrokePath();
    bool FillPath();
    bool StrokeAndFillPath();
    // The path becomes the area the current pen would cover.
    bool WidenPath();
    bool FlattenPath();
    // The path as a region (the path is used up); empty on failure.
    Region PathToRegion();
    // The path combined into the clip region (the path is used up).
    bool SelectClipPath(int mode);
    // The closed path in device units (empty while open or absent).
    QPainterPath GetPath() const;

    // --- Paths at full precision (device units) ----------------------------
    // Glyph outlines and other curves that must not be rounded to logical
    // units. Inside a path bracket the path is added to the open path.
    // Filled with the brush (in the fill mode) and stroked with the pen.
    bool DrawDevicePath(const QPainterPath &devicePath, bool stroke, bool fill);
    // Glyph outlines: as DrawDevicePath, in grey levels where the device
    // smooths text.
    bool DrawDeviceTextPath(const QPainterPath &devicePath, bool stroke, bool fill);
    // One glyph of a font: the outline (device units) drawn as
    // DrawDevicePath draws it in the winding fill mode, carrying the glyph
    // itself for devices that keep text as text (DrawsGlyphs()).
    bool DrawDeviceGlyph(const QPainterPath &devicePath, QtGlyph glyph);
    // Glyphs that are not seen, each placed by its own map (to device
    // units): on devices that keep text as text they carry the text of ink
    // drawn otherwise (art text's bent outlines) for searching and copying;
    // other devices get nothing.
    bool DrawUnseenGlyphs(std::vector<QtGlyph> glyphs);
    // Anti-aliased stroke with a pen of the given device width (round ends)
    // and join (PS_JOIN_*), in a solid colour.
    bool StrokeDevicePathSmooth(const QPainterPath &devicePath, double width, COLORREF color, int join,
                                double miterLimit);
    // Anti-aliased fill in a solid colour.
    bool FillDevicePathSmooth(const QPainterPath &devicePath, COLORREF color, int fillMode);

    // --- Blits --------------------------------------------------------------
    bool PatBlt(int x, int y, int w, int h, uint32_t rop);
    bool BitBlt(int x, int y, int w, int h, const Dc *src, int xs, int ys, uint32_t rop);
    // A negative width or height on either side mirrors the picture.
    bool StretchBlt(int x, int y, int w, int h, const Dc *src, int xs, int ys, int ws, int hs, uint32_t rop);
    // The rectangle (xs, ys, ws, hs) of the picture, counted from its top
    // left pixel, stretched over the logical rectangle (x, y, w, h).
    bool StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const QImage &img, uint32_t rop);
    // The same from a packed device-independent bitmap (40-byte header,
    // colour table, rows padded to 4 bytes; uncompressed 1, 4, 8, 16, 24 and
    // 32 bits; ys counted from the top of the picture). False when the block
    // is not such a bitmap.
    bool StretchPackedDib(int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                          std::span<const uint8_t> packedDib, uint32_t rop);
    // The rectangle of the picture stretched as StretchDIBits does, blended
    // over what is there by its alpha channel (premultiplied colours) on
    // every device.
    bool AlphaBlend(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const QImage &img);

protected:
    virtual void Render(const DcOp &op) = 0;
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    virtual int BitsPerPixel() const { return 32; }
    virtual IntPoint PhysicalOffset() const { return {}; }

private:
    // TextOutW at a logical place given to a fraction of a unit.
    bool TextOutAt(double x, double y, const QString &text);

    struct State {
        int mapMode = MM_TEXT;
        IntPoint windowOrg, viewportOrg;
        IntSize windowExt{1, 1}, viewportExt{1, 1};
        int graphicsMode = GM_COMPATIBLE;
        XFORM world;
        Pen pen = Pen::BlackCosmetic();
        Brush brush = Brush::Solid(0xFFFFFF);
        Font font;
        int rop2 = R2_COPYPEN;
        int bkMode = OPAQUE;
        COLORREF bkColor = 0xFFFFFF;
        COLORREF textColor = 0;
        int textAlign = TA_LEFT | TA_TOP;
        int polyFillMode = ALTERNATE;
        int stretchMode = BLACKONWHITE;
        double miterLimit = 10.0;
        IntPoint brushOrg;
        int arcDirection = AD_COUNTERCLOCKWISE;
        IntPoint curPos;
        std::optional<Region> clip;
        uint64_t clipId = 0;
    };

    void UpdateTransform();
    void FixIsotropic();
    IntPoint ToDevice(int x, int y) const;
    DcOp MakeOp(DcOp::Kind kind, bool stroke, bool fill) const;
    double DevicePenWidth() const;
    // To the device, or to the capture sink.
    void Out(const DcOp &op);
    // Draw or, inside a path bracket, add to the path.
    bool Emit(DcOp &op, const QPainterPath &pathFigure);
    bool ShapeOp(DcOp::Kind kind, int l, int t, int r, int b, const QPainterPath &logicalArea,
                 const QPainterPath &logicalOutline, bool closedOutline);
    QPainterPath ArcPath(int l, int t, int r, int b, int xs, int ys, int xe, int ye, int closeKind) const;
    bool StretchImage(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const QImage &img, uint32_t rop,
                      bool blend);
    bool BlitOp(const QTransform &srcToDevice, const IntRect &destDevice, const QImage &img, const IntRect &src,
                uint32_t rop);
    int SetClip(std::optional<Region> clip);
    bool DevicePathOp(const QPainterPath &devicePath, bool stroke, bool fill, bool smooth);
    int ClipKind() const;

    State m_s;
    std::vector<State> m_stack;
    QTransform m_xform; // logical to device
    uint64_t m_clipCounter = 0;
    std::optional<Region> m_systemClip;
    bool m_printing = false;
    bool m_smoothText = false;
    std::vector<DcOp> *m_capture = nullptr;
    // The open or closed path, in device units.
    enum class PathState { None, Open, Closed } m_pathState = PathState::None;
    QPainterPath m_path;
};

// The packed device-independent bitmap as a picture; a null image when the
// block is not one we can read (checked against its length). withAlpha reads
// the fourth byte of plain 32-bit rows as a premultiplied alpha channel.
QImage DecodePackedDib(std::span<const uint8_t> packedDib, bool withAlpha = false);
// A fingerprint of everything the ops would draw: equal fingerprints of two
// op lists drawn over the same pixels give the same pixels.
uint64_t DcOpsFingerprint(const std::vector<DcOp> &ops);
// Rounds the way device coordinates are rounded: halves go up.
int DcRound(double v);
