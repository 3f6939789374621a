#pragma once
// The drawing context as the layout parts use it: a CFDC that loads a part's
// line, arrow and fill records.

#include "foundation/AttributeRecords.h"
#include "foundation/FDC.h"

#include <span>

class CLbFDC : public CFDC
{
public:
    using CFDC::CFDC;
    static const FdcClass classCLbFDC;
    const FdcClass *GetRuntimeClass() const override { return &classCLbFDC; }
};

// Writes the defaults of new parts into whichever records are given; answers
// the fill record.
FILLPARAM *InitDrawParamDefaults(FILLPARAM *fill, ARROWPARAM *arrow, PENPARAM *pen);

// Loads the records into the context and validates them. A missing pen means
// no line and no heads, a missing fill no fill. `patternImage` stands for the
// part's picture: null when the part has none (the context keeps its
// pattern), an empty span when it holds no picture.
void SetFdcDrawParams(const PENPARAM *pen, const FILLPARAM *fill, const ARROWPARAM *arrow, CLbFDC *fdc,
                      const std::span<const uint8_t> *patternImage, int lineJoin);
