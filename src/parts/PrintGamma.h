#pragma once
// The colour correction that line-type parts (lines, figures, curves,
// polylines) apply to the colours they print, steered by the application's
// print gamma.

#include "foundation/AttributeRecords.h"
#include "platform/Types.h"

// The colour with each of red, green and blue raised to 1 / gamma; unchanged
// (top byte included) while the gamma is 1.0.
COLORREF ApplyPrintGamma(COLORREF colour);
// The same at a given gamma; gammas that are not finite and above 0 leave
// the colour as it is.
COLORREF ApplyPrintGamma(COLORREF colour, double gamma);
// Face, back and the eight gradient colours of a fill.
void ApplyPrintGamma(FILLPARAM &fill);
