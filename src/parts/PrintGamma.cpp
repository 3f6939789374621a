/*
 * Corrects colours for printing by passing each channel through a power curve, with the
 * application's gamma as the default.
 */
#include "parts/PrintGamma.h"

#include "parts/AppServices.h"

#include <algorithm>
#include <cmath>

COLORREF ApplyPrintGamma(COLORREF colour, double gamma)
{
    if (gamma == 1.0 || !std::isfinite(gamma) || gamma <= 0)
        return colour;
    auto corrected = [gamma](int c) {
        // Adding 0.5 before cutting rounds to nearest: at gamma 2, channel 64 gives 127.75 and
        // becomes 128.
        double v = std::trunc(255.0 * std::pow(c / 255.0, 1.0 / gamma) + 0.5);
        return std::clamp(int(v), 0, 255);
    };
    return RGB(corrected(GetRValue(colour)), corrected(GetGValue(colour)), corrected(GetBValue(colour)));
}

COLORREF ApplyPrintGamma(COLORREF colour)
{
    return ApplyPrintGamma(colour, AppServices::Get().GetPrintGamma());
}

void ApplyPrintGamma(FILLPARAM &fill)
{
    fill.crFace = ApplyPrintGamma(fill.crFace);
    fill.crBack = ApplyPrintGamma(fill.crBack);
    for (COLORREF &c : fill.grad.crColors)
        c = ApplyPrintGamma(c);
}
