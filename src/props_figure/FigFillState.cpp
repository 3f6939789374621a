/*
 * Converts between a fill record with its transfer flags and the page values held in FigFillState.
 * Load takes over the flagged values and splits a gradient into end colours and intermediate
 * stops. Save goes the other way, starting from cleared flags and raising one for each value it
 * knows. It returns early once the fill mode has no use for the rest, and takes a known gradient's
 * stops from BuildGradient.
 */
#include "props_figure/FigFillState.h"

#include "props_figure/FigureAttributes.h"
#include "props_figure/FigurePageTools.h"

#include <algorithm>

namespace {

// The first stop exactly at the position wins; the count is clamped so a bad record cannot lead
// past the arrays.
COLORREF StopAt(const FILLPARAM &f, int position, COLORREF otherwise)
{
    for (int i = 0; i < std::clamp(f.grad.nColorCount, 0, kGradMaxStops); ++i)
        if (f.grad.nPositions[i] == position)
            return f.grad.crColors[i];
    return otherwise;
}

} // namespace

int FigFillState::IndexOfMode(int m)
{
    // The table is its own inverse, which is why ModeOfIndex can reuse it: record mode 3 gives
    // index 2, and 2 gives 3 back. An edit must keep that symmetry.
    static const int kIndex[] = {1, 0, 3, 2};
    return m >= 0 && m <= 3 ? kIndex[m] : -1;
}

void FigFillState::Load(const FILLPARAM &f, const FillFlags &m, int16_t modesPresent)
{
    fillModes = modesPresent;
    const bool gradient = f.nFillMode == 3;
    if (m.mode)
        mode = IndexOfMode(f.nFillMode);
    if (m.hatch)
        hatch = f.nHatch;
    if (m.face)
        face = gradient ? StopAt(f, 0, f.crFace) : f.crFace;
    if (m.back)
        back = gradient ? StopAt(f, 100, f.crBack) : f.crBack;
    if (m.gradType)
        gradType = f.grad.nShape;
    // The fraction is cut off: 45.7 is shown as "45".
    if (m.gradAngle)
        angle = QString::asprintf("%d", int(f.grad.dAngle));
    if (m.gradX)
        offsetX = QString::asprintf("%d", int(f.grad.ptOffset.x));
    if (m.gradY)
        offsetY = QString::asprintf("%d", int(f.grad.ptOffset.y));
    const uint16_t words[5] = {f.grad.wFlags, f.grad.wParam1, f.grad.wParam2, f.grad.wReserved1, f.grad.wReserved2};
    std::copy(words, words + 5, trailing);
    // Stops are known only where the fills held a gradient: a solid fill's
    // unused gradient says nothing.
    const bool gradients = (modesPresent & 4) || (modesPresent == 0 && gradient);
    // From here inter is 0 or more, meaning the stops are known, even if there are none between
    // the ends. Stops at 0 and 100 are skipped because face and back stand for them.
    if (m.gradStops && gradients) {
        inter = 0;
        for (int i = 0; i < std::clamp(f.grad.nColorCount, 0, kGradMaxStops) && inter < kMaxInter; ++i)
            if (f.grad.nPositions[i] != 0 && f.grad.nPositions[i] != 100) {
                interPos[inter] = f.grad.nPositions[i];
                interColor[inter++] = f.grad.crColors[i];
            }
    }
}

void FigFillState::Save(FILLPARAM &f, FillFlags &m, bool looseEnds) const
{
    using figpage::ToNumber;
    m.Set(0);
    if (mode != -1) {
        m.mode = 1;
        f.nFillMode = ModeOfIndex(mode);
    }
    // Without a fill, only the mode is transferred. An undetermined mode goes on, guided by
    // fillModes.
    if (mode == 1)
        return;
    if (face != COLORREF(-1)) {
        m.face = 1;
        f.crFace = face;
    }
    if (!IsPattern() && !IsGradient())
        return;
    if (back != COLORREF(-1)) {
        m.back = 1;
        f.crBack = back;
    }
    if (IsPattern() && hatch != -1) {
        m.hatch = 1;
        f.nHatch = hatch;
    }
    if (!IsGradient())
        return;
    GRADPARAM &g = f.grad;
    if (gradType != -1) {
        m.gradType = 1;
        g.nShape = gradType;
    }
    if (!angle.isEmpty()) {
        m.gradAngle = 1;
        g.dAngle = ToNumber(angle);
    }
    if (!offsetX.isEmpty()) {
        m.gradX = 1;
        g.ptOffset.x = int(ToNumber(offsetX));
    }
    if (!offsetY.isEmpty()) {
        m.gradY = 1;
        g.ptOffset.y = int(ToNumber(offsetY));
    }
    // These five words have no flags of their own and go over as loaded.
    g.wFlags = trailing[0];
    g.wParam1 = trailing[1];
    g.wParam2 = trailing[2];
    g.wReserved1 = trailing[3];
    g.wReserved2 = trailing[4];
    if (inter >= 0) {
        m.gradStops = 1;
        const GRADPARAM built = BuildGradient();
        g.nColorCount = built.nColorCount;
        std::copy(built.nPositions, built.nPositions + kGradMaxStops, g.nPositions);
        std::copy(built.crColors, built.crColors + kGradMaxStops, g.crColors);
    } else if (looseEnds) {
        // At least two stops are assumed, so the two ends never share a slot: a count of 0 gives
        // last = 1.
        const int last = std::clamp(g.nColorCount, 2, kGradMaxStops) - 1;
        if (face != COLORREF(-1)) {
            g.nPositions[0] = 0;
            g.crColors[0] = face;
        }
        if (back != COLORREF(-1)) {
            g.nPositions[last] = 100;
            g.crColors[last] = back;
        }
    }
}

GRADPARAM FigFillState::BuildGradient() const
{
    using figpage::ToNumber;
    GRADPARAM g;
    g.nShape = std::max(gradType, 0);
    g.dAngle = ToNumber(angle);
    g.ptOffset = {double(int(ToNumber(offsetX))), double(int(ToNumber(offsetY)))};
    g.wFlags = trailing[0];
    g.wParam1 = trailing[1];
    g.wParam2 = trailing[2];
    g.wReserved1 = trailing[3];
    g.wReserved2 = trailing[4];
    // An undetermined count of -1 becomes 0, leaving just the two ends. With inter = 2 the count
    // is 4 and the back colour lands at index 3.
    const int n = std::clamp(inter, 0, kMaxInter);
    g.nColorCount = n + 2;
    g.nPositions[0] = 0;
    g.crColors[0] = face;
    for (int i = 0; i < n; ++i) {
        g.nPositions[i + 1] = interPos[i];
        g.crColors[i + 1] = interColor[i];
    }
    g.nPositions[n + 1] = 100;
    g.crColors[n + 1] = back;
    return g;
}
