#pragma once
// Envelope text: a line of art text deformed into the region between two
// cubic Bezier rails (the upper rail P0..P3 and the lower rail P4..P7, both
// running left to right). One of 31 envelope templates is fitted to the
// measured text; each character then takes its share of the rails and its
// glyph outline is mapped into that share. The part owns one; the property
// sheet makes a temporary one for its preview.

#include "foundation/Geometry.h"
#include "platform/Archive.h"
#include "textengine/ArtTextParam.h"
#include "textengine/Text3D.h"
#include "textengine/BezierAxis.h"

#include <functional>
#include <vector>

class Dc;

constexpr int kEnvelopeKinds = 31;
// A template: the frame width and height, then P0..P7 as (x, y), in units
// where the rails of the unit text box lie in 0..100 x 0..100.
extern const int kEnvelopeTemplates[kEnvelopeKinds][18];

class CHenkei : public CObject
{
    VESK_DECLARE_SERIAL(CHenkei)
public:
    CHenkei();
    CHenkei(const CHenkei &) = default;
    CHenkei &operator=(const CHenkei &) = default;

    void Serialize(Archive &ar) override;

    // Takes the block and scale and fits the template of its kind to the
    // measured text.
    void SetParams(const ARTTEXTPARAM &p, double scale);
    void SetParamsForPreview(const ARTTEXTPARAM &p, double scale);
    // Takes the block; refits only when the shape kind changed, so a
    // reshaped envelope survives a change of colour or face.
    void ChangeParams(const ARTTEXTPARAM &p);
    void FitTemplate(double divX, double divY, double w, double h);
    // Fits the template of the block's kind to its measured text, bent as
    // in a square of one character and stretched along the line.
    void FitToText();
    void RecalcBounds();
    void ScaleEnvelope(double sx, double sy);
    void CopyShapeFrom(const CHenkei &other);
    // Draws the text with its top-left at (x, y), turned by angle (degrees)
    // and mirrored about centre. False when a working buffer cannot be had.
    bool Draw(int drawOption, Dc &dc, uint16_t flip, const CPointD &centre, double x, double y, double angle);

    // The mapped contours of each character (cubic, 3s + 1 logical points,
    // translated by the origin, before turning and mirroring).
    using CharContours = std::function<bool(int index, const std::vector<std::vector<CPointD>> &contours)>;
    void ForEachMappedChar(const CharContours &fn) const;
    // The rails of one character and its normalising box, and the mapping of
    // one point: exposed for tests.
    struct CharRails {
        BezierCurveXY upper, lower;
    };
    CharRails RailsFor(double u0, double u1, double c0, double c1) const;
    CPointD MapPoint(const CharRails &r, const CRectD &box, double x, double y) const;

    ARTTEXTPARAM m_param;
    double m_dScale = 0;
    CPointD m_origin;
    CPointD m_size;
    CPointD m_offset;
    CPointD m_frameSize;
    uint16_t m_wFlip = 0;
    double m_dAngle = 0;
    CPointD m_pts[8];
    int m_bPreview = 0;
    CPointD m_size3D;
    CPointD m_offset3D;
    ArtOutlineCounts m_outline;
    int m_nDrawOption = 0;

private:
    void FitStretched(double w, double h);
    // The share of the rails, from first to last, that the line takes.
    void LineSpan(double &first, double &last) const;
    void DirectPass(Dc &dc, const CPointD &centre);
    void DirectGradientPass(Dc &dc, const CPointD &centre);
    bool FlattenPass(Dc &dc, ArtOutlineBuffer &out);
    // Turns and mirrors logical points as the part shows them.
    void TurnAndMirror(CPointD *pts, int n, const CPointD &centre) const;
};

// Stored geometry must be finite and lie within this distance of the label.
constexpr double kArtMaxStoredCoord = 1.0e6;
// Reading a double of stored geometry (refused beyond the limit).
void ReadArtCoord(Archive &ar, double &v, double limit = kArtMaxStoredCoord);
void ReadArtPoint(Archive &ar, CPointD &p);
// The scale a stored engine may carry (0 for a new one).
constexpr double kArtMaxScale = 10000.0;
