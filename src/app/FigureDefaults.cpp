#include "app/FigureDefaults.h"

#include "foundation/ProfileBinder.h"
#include "parts/LbFigParts.h"
#include "parts/VectorLook.h"
#include "platform/Archive.h"
#include "platform/Profile.h"

namespace {

void Bind(Profile &profile, FigureDefaults &d, bool store);

// The built-in defaults are those an empty profile reads.
const FigureDefaults &BuiltIn()
{
    static const FigureDefaults built = [] {
        FigureDefaults d;
        Profile empty;
        Bind(empty, d, false);
        return d;
    }();
    return built;
}

// A record the layout reader would refuse in a part is the built-in one:
// every new part takes it, and a layout holding it could be saved but not
// opened again. (Each value was read within its range; this holds the
// records to the reader's own rules.)
template <class R, class Check> void KeepReadable(R &record, const R &builtIn, Check check)
{
    try {
        check(record);
    } catch (const ArchiveException &) {
        record = builtIn;
    }
}

} // namespace

FigureDefaults::FigureDefaults()
{
    Profile empty;
    Bind(empty, *this, false);
}

void LoadSaveFigureDefaults(Profile &profile, FigureDefaults &d, bool store)
{
    Bind(profile, d, store);
    if (store)
        return;
    const FigureDefaults &b = BuiltIn();
    KeepReadable(d.pen, b.pen, VectorLook::CheckPen);
    KeepReadable(d.arrow, b.arrow, VectorLook::CheckArrow);
    KeepReadable(d.fill, b.fill, VectorLook::CheckFill);
    KeepReadable(d.shape, b.shape, CLbFigParts::CheckShape);
    KeepReadable(d.shadowFill, b.shadowFill, VectorLook::CheckFill);
    KeepReadable(d.outline, b.outline, [&](const OUTLINEPARAM &rings) {
        VectorLook::CheckShadow(0, 0, 0, 0, b.shadowFill, rings);
    });
    KeepReadable(d.shadow, b.shadow, [&](const std::array<int32_t, 5> &s) {
        VectorLook::CheckShadow(s[0], s[1], s[2], s[3], b.shadowFill, b.outline);
    });
}

namespace {

void Bind(Profile &profile, FigureDefaults &d, bool store)
{
    ProfileBinder b(profile, "Settings", store);
    b.Int("FigPenStyle", d.pen.nLineType, 1);
    b.Real("FigPenWidth", d.pen.dWidth, "0.0");
    b.Colour("FigPenColor", d.pen.crColor, 0);

    b.Int("FigArrowShape", d.arrow.nShape, 0);
    b.Int("FigArrowPos", d.arrow.nEnds, 0);
    b.Int("FigArrowAnglePos", d.arrow.nAngleIndex, 1);
    b.Int("FigArrowAngle", d.arrow.nAngle, 30);
    b.Int("FigArrowLength", d.arrow.nLengthMode, 1);
    b.Real("FigArrowLengthVal", d.arrow.dLength, "20.0");

    BindFillParam(b, "Fig", d.fill);

    b.Real("FigRoundnessX", d.shape.ptRound.x, "0.0");
    b.Real("FigRoundnessY", d.shape.ptRound.y, "0.0");
    b.Int("FigIsStar", d.shape.nStar, 0);
    b.Int("FigPolyNum", d.shape.nVertexCount, 5);
    b.Real("FigPolyRatio", d.shape.dStarRatio, "38.0");
    b.Int("FigClose", d.closed, 0);
    b.Int("FigShape", d.shapeKind, 4);

    // A shadow shows on a white label from the first tick of its switch:
    // it starts grey, not in the white a fill starts with.
    BindFillParam(b, "FigShadow", d.shadowFill, kDefaultShadowColour);
    b.Int("FigbShadow", d.shadow[0], 0);
    b.Int("FigShadowOffsetX", d.shadow[1], 10);
    b.Int("FigShadowOffsetY", d.shadow[2], 10);
    b.Int("FigShadowVignette", d.shadow[3], 0);
    b.Int("FigbSnc", d.shadow[4], 0);

    // The outline rings have value names of their own; storing them leaves
    // the shadow's blur and synchronisation values alone.
    b.Word("FigOutlineFlg", d.outline.wOn, 0);
    b.Word("FigOutlineNum", d.outline.wRingCount, 1);
    b.Word("FigOutlineJoinType", d.outline.wJoin, 0);
    b.Word("FigOutlineSyncro", d.outline.wSetting2, 0);
    for (int i = 0; i < OUTLINEPARAM::kMaxRings; ++i)
        b.Word(ProfileBinder::Numbered("FigShadowFillModeWidth", i), d.outline.rings[i].wWidth, 0);
    for (int i = 0; i < OUTLINEPARAM::kMaxRings; ++i)
        b.Colour(ProfileBinder::Numbered("FigShadowFillModeColor", i), d.outline.rings[i].crColor, 0);
}

} // namespace
