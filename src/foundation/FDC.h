#pragma once
// The drawing context through which all vector drawing of the layout goes.
//
// CFDC works on a device context it is given (and never deletes) and draws in
// double logical coordinates with one set of attributes that callers write
// directly: the line (style 0 to 7, width, colour), the arrow heads, the fill
// (solid, hatch, gradient, pattern picture) and the line join. Strokes have
// their own dash stepping for wide lines; curved shapes are flattened into
// polygons so that dashes, arrow heads and every fill work alike on all
// shapes; cut and fold lines (styles 6 and 7) look different on the screen
// and on a printer.
//
// Every operation selects its own pen, brush and background mode and puts
// the previous ones back. Some leave attributes changed (printing a cut or
// fold line sets the line colour, drawing one on the screen the line style
// and colour, a cut or fold Bezier on a printer the line style); callers
// reload the attributes for the next part.

#include "foundation/Geometry.h"
#include "platform/Dc.h"

#include <climits>
#include <cstdint>
#include <span>

constexpr COLORREF kNoColor = 0xFFFFFFFF;

// Names the class of a drawing context, so that code can tell a layout
// drawing context from a plain one.
struct FdcClass {
    const char *name;
    const FdcClass *base;
};

class CFDC
{
public:
    // Attaches to the device context; a null one raises DcResourceError.
    explicit CFDC(Dc *dc);
    virtual ~CFDC();
    CFDC(const CFDC &) = delete;
    CFDC &operator=(const CFDC &) = delete;

    static const FdcClass classCFDC;
    virtual const FdcClass *GetRuntimeClass() const { return &classCFDC; }
    bool IsKindOf(const FdcClass *cls) const;

    Dc *GetDc() const { return m_pDC; }
    Dc *operator->() const { return m_pDC; }

    // The device context's printing flag, as the drawing options want it.
    bool m_bPrinting = false;
    // Set by the caller: round outlines go to a device that keeps them (a
    // printer, a PDF) flattened finer than a device pixel, unrounded.
    int m_bSmoothCurves = 0;
    // Set while a curve flattened finer than the logical grid is drawn: its
    // points go to the device unrounded.
    int m_bFineCurve = 0;

    // --- Attributes (callers write them directly) ---------------------------
    int m_nLineStyle = 1;         // 0 none .. 5 dash-dot-dot, 6 cut, 7 fold
    double m_dLineWidth = 0.0;    // logical units
    COLORREF m_crLine = 0;        // kNoColor: no line
    int m_nArrowShape = 0;        // 0 open V, 1 triangle, 2 notched, 3 dot
    int m_nArrowEnds = 0;         // bit 0 start, bit 1 end
    double m_dArrowAngle = 30.0;  // full opening, degrees
    double m_dArrowLength = 10.0; // logical units
    int m_nFillMode = 0;          // 0 none, 1 solid, 2 hatch, 3 gradient, 4 pattern
    int m_nHatch = 0;             // 0 to 5
    COLORREF m_crFace = 0;        // kNoColor: no fill at all
    COLORREF m_crBack = 0xFFFFFF; // hatch lines
    int m_nGradType = 0;          // 0 to 13
    int m_nGradSize = 512;        // side of the gradient picture, pixels
    double m_dGradAngle = 0.0;    // degrees
    CPointD m_ptGradOffset;       // centre or shift, percent
    uint16_t m_wGradFlags = 0;    // bit 0 sawtooth, bit 8 flipped vertically, bit 9 horizontally
    uint16_t m_wGradParam1 = 0;   // zoom or bias, percent
    uint16_t m_wGradParam2 = 0;   // frequency
    uint16_t m_wGradReserved1 = 0;
    int m_nGradReserved2 = 0;
    int m_nGradStops = 2;         // 2 to 8
    int m_nGradPos[8] = {0, 100}; // percent
    COLORREF m_crGradColor[8] = {0, 0xFFFFFF};
    // The packed device-independent bitmap of pattern fills; the caller owns
    // the bytes. Empty: none.
    std::span<const uint8_t> m_hPattern;
    int m_bXorClip = 0; // clip pictures by invert, paint, invert
    // Dash state of the stroke being drawn.
    int m_bDashOn = 1;
    const int *m_pDashRow;
    int m_nDashIndex = 0;
    double m_dDashRest = 0.0;
    int m_nLineJoin = 0;        // 1 mitre, 2 bevel, otherwise round
    int m_nStopIndex[101] = {}; // gradient stop for each percent

    // --- Lines (stroke, dashes, arrow heads) --------------------------------
    void ValidateParams();
    // True when a line style and colour were set (also when there are too
    // few points to show anything), false for style 0 or no colour.
    bool StrokePoints(const CPointD *points, int count, bool closed);
    void DrawDashedSegment(double x1, double y1, double x2, double y2);
    // (dx, dy) points from the tip back along the line.
    void DrawArrowHead(double x, double y, double dx, double dy);
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawPolyline(int count, const CPointD *points);

    // --- Shapes and curves (angles in degrees, turning counter-clockwise) ----
    void DrawRect(double l, double t, double r, double b, double angle, double cx, double cy);
    void DrawRoundRect(double l, double t, double r, double b, double cw, double ch, double angle, double cx,
                       double cy);
    void DrawEllipse(double l, double t, double r, double b, double angle, double cx, double cy);
    // The arc runs counter-clockwise from the direction of the start point to
    // that of the end point and turns about the rectangle's middle (the
    // centre arguments are not used).
    void DrawArc(double l, double t, double r, double b, double sx, double sy, double ex, double ey, double angle,
                 double cx, double cy);
    void DrawPie(double l, double t, double r, double b, double sx, double sy, double ex, double ey, double angle,
                 double cx, double cy);
    void DrawChord(double l, double t, double r, double b, double sx, double sy, double ex, double ey, double angle,
                   double cx, double cy);
    void DrawPolygon(int count, const CPointD *points, double angle);
    void DrawPolyPolygon(const CPointD *points, const int *counts, int polygons, double angle);
    void DrawPolyBezier(int count, const CPointD *points);
    void DrawClosedPolyBezier(int count, const CPointD *points, double angle);
    // Appends the points of an elliptic arc (degrees, stepped about one device
    // pixel apart) turned about a centre; answers the new count (at most cap).
    int AddArcPoints(double cx, double cy, double rx, double ry, double start, double end, double turn, double tcx,
                     double tcy, int count, CPointD *buffer, int cap);
    // On a printer, cut and fold curves go out as true Bezier hairlines.
    bool DrawCutFoldBezier(const CPointD *points, int count);

    // --- Fills ----------------------------------------------------------------
    // (l, t, r, b) is the shape's unturned box; angle and centre its turn.
    void FillPoints(const CPointD *points, int count, double l, double t, double r, double b, double angle, double cx,
                    double cy);
    void FillPolyPolygonPoints(const CPointD *points, const int *counts, int polygons, const CRectD &box, double angle,
                               const CPointD &centre);
    void FillGradient(double bl, double bt, double br, double bb, double l, double t, double r, double b, double angle,
                      double cx, double cy);
    void FillPattern(double l, double t, double r, double b);
    COLORREF GetGradientColorAt(double total, double position) const;
    // The gradient picture as FillGradient computes it (before stretching),
    // for the given bounds, box and turn; a null image for zero bounds. Its
    // side is the gradient's own picture size, or maxSide where that is less.
    QImage RenderGradient(double bl, double bt, double br, double bb, double l, double t, double r, double b,
                          double angle, double cx, double cy, int maxSide = INT_MAX);

protected:
    Dc *m_pDC;

private:
    void BuildStopTable();
    void StrokePolyPolygon(const CPointD *points, const int *counts, int polygons);
    void DrawClipped(const QImage &img, int x, int y, int w, int h);
    void FillArea(const CPointD *points, const int *counts, int polygons, const CRectD &box, double angle, double cx,
                  double cy);
};

// Intersection of the lines (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4), rounded
// half away from zero; false for parallel lines.
bool IntersectLines(IntPoint &out, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

// --- Curve helpers ---------------------------------------------------------------
bool GetEllipseBezierPoints(double l, double t, double r, double b, CPointD *buffer, int count);
// count must be 25; answers the number of points produced (0 when refused).
int GetArcBezierPoints(int count, double l, double t, double r, double b, double sx, double sy, double ex, double ey,
                       CPointD *buffer);
int GetArcSegmentIndex(double radians);
double GetRadialAngle(double dx, double dy);
CPointD BezierPointAt(double t, const CPointD *seg);
CPointD BezierTangentAt(double t, const CPointD *seg);
void SubdivideBezier(CPointD *seg, double from, double to);
void TrimArcSegment(int index, int keepEnd, CPointD *buffer, const CRectD &rect, const CPointD &point, double angle);
// Polyline of a poly-Bezier of n points, the tolerance doubled until it fits
// into cap points; 0 when it never fits.
int FlattenBezier(double tol, CPointD *out, int n, const CPointD *in, int cap);
// Polyline at one tolerance; minus the segments done when it does not fit.
int FlattenBezierTol(const CPointD *in, CPointD *out, int segments, double tol, int cap);

// --- Fill helpers ------------------------------------------------------------------
// Start and end of a linear gradient in a box (angle in [0, 360)).
void GetGradientAxis(double l, double t, double r, double b, double angle, CPointD &start, CPointD &end);
double TriangleWave(double x);
double SawtoothWave(double x);
// Colour-table entries of a device-independent bitmap's 40-byte header.
int GetDibColorCount(const uint8_t *header);
