#pragma once
// The layout drawing context as the ruled-table part uses it.

#include "foundation/LbFDC.h"

class CHyouFDC : public CLbFDC
{
public:
    using CLbFDC::CLbFDC;
    static const FdcClass classCHyouFDC;
    const FdcClass *GetRuntimeClass() const override { return &classCHyouFDC; }
};
