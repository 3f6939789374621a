#pragma once
// Extruded art text: every point of a flattened outline becomes a front and
// a back vertex (the back shrunk to 80 % about the text's centre), both are
// turned by the block's two 3D angles and the part's rotation and projected
// with a weak perspective, and the side walls between them are drawn as
// shaded strips, farthest first. The envelope and path engines hand in their
// outline and fill the projected front face themselves; the 3D page's
// preview draws everything here. Made for one use; keeps nothing between.

#include "foundation/Geometry.h"
#include "textengine/ArtTextParam.h"

#include <vector>

class Dc;

// Limits of the outline one piece of art text is extruded from.
constexpr int kArt3DMaxContours = 300;
constexpr int kArt3DMaxPoints = 100000;
constexpr int kArt3DMaxContourPoints = 5000;

class CText3D
{
public:
    struct Vertex {
        double x, y, z;
    };
    struct Face {
        CPointD corners[4];
        double depth; // mean z of the four corners
        uint8_t shade; // 1 next to the front .. 6 at the back
    };

    double m_dAngle = 0; // the part's rotation, degrees
    uint16_t m_wFlip = 0;
    ARTTEXTPARAM m_param;
    CRectD m_rcText;
    double m_w = 0, m_h = 0;
    CPointD m_offset3D;
    CRectD m_rc3D;
    double m_focal = 65536.0;
    int m_nPoints = 0, m_nEdges = 0, m_nFaces = 0, m_nContours = 0;
    int m_counts[kArt3DMaxContours] = {};

    // Extends the text box (x, y, w, h) holding the outline by the
    // extrusion: w and h become the size of the box of all front and back
    // vertices; answers where the text box lies inside that box.
    CPointD CalcBounds(const CPointD *points, const ARTTEXTPARAM &p, double &w, double &h, const int *counts,
                       int contours, double x, double y);
    void Setup(const ARTTEXTPARAM &p, double x, double y, double w, double h, const CPointD *offset3D,
               const CPointD *size3D);
    // Draws the side walls of the outline and writes the projected front
    // face back over it (points and counts), for the caller to fill.
    bool DrawSides(Dc &dc, CPointD *points, int *counts, int &contours, int &total);
    // The 3D page's picture of the block's text on one line: a wire frame
    // while dragging, else shaded walls and the filled front face.
    bool DrawPreview(Dc &dc, bool dragging, double scale);

    // The rotation matrix (rows x', y', z').
    void Matrix(double m[3][3]) const;
    CPointD Project(const Vertex &v) const;
    CPointD Place(const CPointD &projected) const;

private:
    // Builds front and back vertices of the kept points (consecutive equal
    // points of a contour dropped); preview: glyphs standing on y = 0.
    void BuildVertices(const CPointD *points, const int *counts, int contours, bool preview);
    void BuildFaces();
    void DrawFaces(Dc &dc);

    std::vector<Vertex> m_front, m_back;
    std::vector<int> m_keptCounts;
    std::vector<Face> m_faces;
};

// The flattened outline of a piece of art text, bounded by the limits above,
// character by character. A character whose contours do not all fit is left
// out with every character after it, so a text at the limits draws what fits.
class ArtOutlineBuffer
{
public:
    std::vector<CPointD> points;
    int counts[kArt3DMaxContours] = {};
    int perChar[kArtTextMaxChars] = {};
    int contours = 0;
    int total = 0;
    int chars = 0;
    bool full = false; // a character did not fit

    void BeginChar();
    // Flattens one closed cubic contour (3s + 1 points) at the tolerance,
    // doubled while the contour overflows its 5,000 points (none once the
    // tolerance passes 2,048). False when the character does not fit; the
    // caller then stops (EndChar drops the character).
    bool AddContour(const CPointD *bezier, int count, double tolerance);
    void EndChar();
    // Bounding box of every point.
    CRectD Bounds() const;

private:
    int m_charContours = 0, m_charTotal = 0;
};

// What the last 3D drawing pass of an engine flattened: totals, points per
// contour and contours per character.
struct ArtOutlineCounts {
    int total = 0;
    int contours = 0;
    int counts[kArt3DMaxContours] = {};
    int perChar[kArtTextMaxChars] = {};
    void TakeFrom(const ArtOutlineBuffer &b);
};

// A dotted or solid black hairline, no fill, in a drawing context.
class CFDC;
void LoadArtHairline(CFDC &fdc, int lineStyle);

// The flattening tolerance of the 3D passes in logical units: 64 device
// units on a printer, 2,048 on the screen.
double ArtFlattenTolerance(const Dc &dc);
