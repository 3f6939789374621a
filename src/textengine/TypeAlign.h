#pragma once
// Path text: a line of art text set along an arc, a whole circle, a straight
// line or a cubic Bezier curve. One of ten path shapes is sized from the
// measured text; the characters are spread evenly over the whole length of
// the path and each is turned to the path's direction at its place. The
// part owns one; the property sheet makes a temporary one for its preview.

#include "foundation/Geometry.h"
#include "platform/Archive.h"
#include "textengine/ArtTextParam.h"
#include "textengine/Text3D.h"

#include <vector>

class Dc;
class QPainterPath;

constexpr int kPathShapes = 10;

class CTypeAlign : public CObject
{
    VESK_DECLARE_SERIAL(CTypeAlign)
public:
    enum PathKind : uint16_t { Arc = 0, Circle = 1, Line = 2, Bezier = 3 };

    CTypeAlign();
    CTypeAlign(const CTypeAlign &) = default;
    CTypeAlign &operator=(const CTypeAlign &) = default;

    void Serialize(Archive &ar) override;

    // Builds the path of the block's shape kind from the measured text.
    void SetPathForShape();
    // Places the characters on the path and recomputes the sizes.
    void Layout();
    // The frame a new piece of art text of the block gets; remeasure: at
    // character size 10 first. withDc: a device is at hand (3D extends it).
    void CalcDefaultSize(bool withDc, ARTTEXTPARAM &p, double &w, double &h, bool remeasure) const;
    // Resizes the path by sx, sy (twice, the second pass correcting towards
    // the target, unless singlePass); scaleFont scales the character size.
    void ScaleShape(bool scaleFont, bool singlePass, double sx, double sy, double targetW, double targetH);
    void CopyShapeFrom(const CTypeAlign &other);
    // Resets the path state (kind, direction and path data).
    void ResetPath();
    bool Draw(const CPointD *centre, Dc &dc, uint16_t flip, int drawOption, double x, double y, double angle);

    // Where the characters lie: centre distance along the path, point,
    // direction and angle (radians, counter-clockwise, y up).
    struct Placement {
        double d;
        CPointD p;
        CPointD dir;
        double angle;
    };
    std::vector<Placement> PlaceChars() const;
    double PathLength() const;
    void PointAt(double d, CPointD &p, CPointD &dir) const;
    double CharAngle(const CPointD &dir) const;

    ARTTEXTPARAM m_param;
    double m_dScale = 0;
    CPointD m_origin;
    CPointD m_size;
    CPointD m_offset;
    CPointD m_frameSize;
    uint16_t m_wPathKind = 0;
    uint8_t m_bReversed = 0;
    CRectD m_arcBox;
    CPointD m_arcStart, m_arcEnd;
    CPointD m_lineStart, m_lineEnd;
    CPointD m_bez[4];
    int m_bPreview = 0;
    CPointD m_size3D;
    CPointD m_offset3D;
    uint16_t m_wFlip = 0;
    double m_dAngle = 0;
    ArtOutlineCounts m_outline;
    int m_nDrawOption = 0;

private:
    // Each character's cell corners (turned by its angle) and the glyph's
    // origin, before the part's own turn. base: where the path starts.
    struct Cell {
        CPointD corners[4];
        CPointD origin;
    };
    Cell CellFor(const Placement &pl, double cellHeight, double ascent, double advance, const CPointD &base) const;
    bool FlattenPass(Dc &dc, const std::vector<Placement> &places, const CPointD &base, ArtOutlineBuffer &out);
    void DirectPass(Dc &dc, const std::vector<Placement> &places, const CPointD &base, const CPointD *centre,
                    QPainterPath *collect, CRectD *ref);
    void DrawGuide(Dc &dc, const CPointD &base);
};
