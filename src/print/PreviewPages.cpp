/*
 * Keeps the current page valid while the sides shown or the number of sheets change, and works out
 * the preview's scale as whole-number ratios n : d.
 */
#include "print/PreviewPages.h"

#include <algorithm>
#include <cstdint>

void PreviewPages::SetCurrent(int n)
{
    current = std::clamp(n, 1, std::max(1, count));
}

void PreviewPages::SetSides(bool newFront, bool newBack, int sheets)
{
    if (!newFront && !newBack)
        newFront = true;
    const bool wasBoth = Both();
    const bool wasFront = front;
    front = newFront;
    back = newBack;
    sheets = std::max(1, sheets);
    count = Both() ? 2 * sheets : sheets;
    int n = current;
    if (Both() && !wasBoth)
        n = wasFront ? 2 * n - 1 : 2 * n;
    else if (!Both() && wasBoth)
        n = (n + 1) / 2;
    // The count is already the new one, so the clamp works against it: front page 3 of 4 sheets
    // becomes page 5 of 8.
    SetCurrent(n);
}

void PreviewPages::FitRatio(int pageW, int pageH, int areaW, int areaH, int &n, int &d)
{
    pageW = std::max(1, pageW);
    pageH = std::max(1, pageH);
    areaW = std::max(1, areaW);
    areaH = std::max(1, areaH);
    // The page scaled to the area's width would be taller than the area:
    // the height decides.
    if (int64_t(pageH) * areaW > int64_t(areaH) * pageW) {
        n = areaH;
        d = pageH;
    } else {
        n = areaW;
        d = pageW;
    }
}

void PreviewPages::ZoomRatio(int state, int fitN, int fitD, int &n, int &d)
{
    d = fitD;
    switch (state) {
    case 0:
        n = fitN;
        break;
    case 1:
        // Halfway between states 0 and 2: a fit of 600 : 1000 gives 800 : 1000, and 1500 : 1000
        // gives 1750 : 1000 on the way to 2000 : 1000.
        n = (fitN < fitD ? fitD + fitN : 3 * fitN - fitD) / 2;
        break;
    default:
        if (fitN < fitD) {
            n = 1;
            d = 1;
        } else {
            n = 2 * fitN - fitD;
        }
        break;
    }
}
