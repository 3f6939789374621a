#pragma once
// What the line-type parts (straight lines, figures, Bezier curves, polylines
// and polygons) share: the line, arrow and fill records, the drop shadow and
// the outline rings, their archive forms and checks, the margins they add
// to a part's outline, and the drawing of the shadow and the rings.

#include "foundation/AttributeRecords.h"
#include "foundation/Geometry.h"
#include "parts/LbEventDefine.h"
#include "platform/Types.h"

#include <functional>

class Archive;
class CLbFDC;
class CLbParts;
class CDrawImage;
class CStockParamParts;
class Dc;

// The document's file version for the archive forms of parts; an archive of
// no document holds the current forms.
uint32_t DocumentVersion(const Archive &ar);

// Documents up to this file version carry no shadow and no outline rings.
constexpr uint32_t kLastNoShadowFileVersion = 0xB00;
// Documents up to this file version carry no library-shape flag.
constexpr uint32_t kLastNoLibraryFlagFileVersion = 0x900;

// What the archive forms of the line-type parts accept; the user's defaults
// for new parts are read within the same bounds.
namespace looklimits {
// Widths and lengths beyond the workspace are damage.
constexpr double kMaxLength = 16000.0;
constexpr int kMaxLineType = 7, kMaxArrowShape = 3, kMaxArrowEnds = 3, kMaxArrowLengthMode = 3;
constexpr int kMaxFillMode = 4, kMaxHatch = 5, kMaxGradShape = 13, kMaxGradBitmap = 4096;
constexpr double kMaxGradOffset = 1e6;
constexpr int kMaxShadowKind = 1, kMaxShadowOffset = 50, kMaxShadowVignette = 100, kMaxRingWidth = 2000;
} // namespace looklimits

struct VectorLook {
    PENPARAM pen;
    ARROWPARAM arrow;
    FILLPARAM fill; // not drawn by straight lines
    int shadowKind = 0;
    FILLPARAM shadowFill;
    int shadowX = 0; // percent of the width, -50 to 50
    int shadowY = 0; // percent of the height
    OUTLINEPARAM rings;
    int shadowVignette = 0;
    int shadowLink = 0; // kept for the shadow page; never read here

    // The defaults of a new part: the shared line, arrow and fill defaults,
    // a solid shadow fill in the pen colour, rings off with one ring.
    void InitDefaults();

    // Refuses offsets outside -50 to 50 without changing anything; else
    // stores kind, offsets, link flag and the vignette unless it is -1.
    bool SetShadow(int kind, int x, int y, int vignette, int link);

    // The shadow and ring block of the archive forms: kind, the two offsets,
    // shadow fill, rings, vignette and link flag. Documents up to
    // kLastNoShadowFileVersion hold none of it; loading them sets the old
    // defaults. Loading checks every value and raises ArchiveException.
    void StoreShadowBlock(Archive &ar) const;
    void LoadShadowBlock(Archive &ar);
    // The records that open every archive form: pen, arrow and, for all
    // but straight lines, the fill (old form up to kLastOldFillFileVersion).
    void StoreHead(Archive &ar, bool withFill) const;
    void LoadHead(Archive &ar, bool withFill);
    // Each loaded record checked; ArchiveException when out of range.
    static void CheckPen(const PENPARAM &pen);
    static void CheckArrow(const ARROWPARAM &arrow);
    static void CheckFill(const FILLPARAM &fill);
    static void CheckShadow(int kind, int x, int y, int vignette, const FILLPARAM &fill, const OUTLINEPARAM &rings);
    // The fill as the archive form holds it for the document's version.
    static void LoadFill(Archive &ar, FILLPARAM &fill);

    // Rings in use: the stored count within 0 to 10.
    int RingCount() const;
    // Sum of the ring widths over the ring count (whether or not on).
    double RingWidthSum() const;
    // The pen width of ring i: 1 + w0 + 2 (w1 + ... + wi).
    double RingStrokeWidth(int i) const;
    bool RingsOn() const { return rings.wOn != 0; }
    bool MitredRings() const { return rings.wJoin == 1; }

    // The pen of the shadow pass: the part's pen in the shadow colour. With
    // the rings on, straight lines and figures take a solid pen as wide as
    // the outermost ring (wider by 1.1 with mitred rings); curves and
    // polygons widen their own pen by the rings (polygons make it solid).
    enum class ShadowRings { Replace, GrowKeepType, GrowSolid };
    PENPARAM ShadowPen(ShadowRings rule) const;

    // The pen of the body: with the rings on, a solid line in ring 0's
    // corrected colour, as wide as ring 0 (1.1 times with mitred rings).
    PENPARAM BodyPen() const;
    // On a printer: the print colour correction of the fill and (unless the
    // rings gave it its colour) of the body pen.
    void CorrectForPrinter(Dc *dc, PENPARAM &bodyPen, FILLPARAM *fill) const;

    // Attribute codes every line-type kind answers alike: 1 (true), 10 the
    // fill, 12 (extra 0 or 1) its face or back colour, 20 the pen (get);
    // 1, 10 the fill, 20 the pen, 30 the arrow, 64 the rings, 65 the shadow
    // fill (set). Other codes false.
    bool GetProperty(unsigned id, void *out, const int *extra) const;
    bool SetProperty(unsigned id, const void *in);

    // 0.6 x the pen width, plus the length of the arrow heads when they are
    // drawn (withArrow) and the arrow record has any.
    double PenMargin(bool withArrow) const;
};

// The colour map of property 13: pairs of old and new colours; the first
// pair whose old colour matches gives the new one, else a colour stays.
struct ColorMap {
    struct Pair {
        COLORREF from;
        COLORREF to;
    };
    const Pair *pairs = nullptr;
    int count = 0;
    COLORREF Map(COLORREF c) const;
};

// The face of a line-type part that its render-cache keys read.
class VectorPart
{
public:
    virtual ~VectorPart() = default;
    virtual const VectorLook &Look() const = 0;
    // Non-zero for a closed curve or polygon.
    virtual int ClosedFlag() const { return 0; }
};

// The drawing passes of a line-type part. The kind hands in its geometry
// as a function that draws it with whatever the context holds, moved by an
// offset in logical units.
using VectorGeometry = std::function<void(CLbFDC &fdc, CPointD offset)>;

// How one kind casts its shadow and draws its rings.
struct VectorPassStyle {
    bool ringsFilled = false;  // rings carry the part's fill (closed kinds)
    bool ringsArrows = false;  // rings carry the arrow heads
    bool closed = false;       // for the print-invert clip
    int bodyJoin = 0;          // line join of the body
};

// The pen the body is drawn with: the part's pen adjusted for the drawing
// options (cut and fold lines in the options' colour; on a printer or
// without frames only what the options let through). The fill is dropped
// through `fill` when only cut lines are printed.
void AdjustPenForOptions(PENPARAM &pen, FILLPARAM *fill, Dc *dc, DRAWOPTIONS *options);

// The outline rings from the outermost to ring 0 (the caller has checked
// that they are on and the part is shown).
void DrawVectorRings(Dc *dc, DRAWOPTIONS *options, const VectorLook &look, const VectorPassStyle &style,
                     const VectorGeometry &geometry);

// Sets the miter limit for mitred rings and puts it back.
class MiterScope
{
public:
    MiterScope(Dc *dc, bool mitred);
    ~MiterScope();
    MiterScope(const MiterScope &) = delete;
    MiterScope &operator=(const MiterScope &) = delete;

private:
    Dc *m_dc;
    bool m_set = false;
    double m_old = 10.0;
};

// A shadow drawn through an off-screen rendering, kept in a cache of its own
// beside the part's render cache, keyed by the part's key and the shadow.
struct ShadowRender {
    CRectD extent;
    int transparency = 0;
    int blurPasses = 0;
    CDrawImage *cache = nullptr;
    const VectorLook *look = nullptr;
};
void RenderShadow(Dc *dc, CLbParts *part, const ShadowRender &render, const std::function<void(Dc *)> &draw);
// How soft (the deviation of its blur, layout units) the shadow of that
// extent is with that many blur passes; 0 without.
double SoftShadowDeviation(const CRectD &extent, int blurPasses);
// The area the rendering of a shadow of that extent covers when softened
// with that many blur passes: the blur reaches beyond the shape.
CRectD SoftShadowExtent(const CRectD &extent, int blurPasses);
