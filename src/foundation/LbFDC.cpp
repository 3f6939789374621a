/*
 * Carries a part's pen, arrow and fill records over into the fields of a drawing context.
 * SetFdcDrawParams switches line, heads and fill off, copies the records it is given and validates
 * the result last, when all values are in place. Arrow values are read only together with a pen.
 */
#include "foundation/LbFDC.h"

#include <algorithm>

const FdcClass CLbFDC::classCLbFDC{"CLbFDC", &CFDC::classCFDC};

FILLPARAM *InitDrawParamDefaults(FILLPARAM *fill, ARROWPARAM *arrow, PENPARAM *pen)
{
    if (fill)
        *fill = FILLPARAM{};
    if (arrow)
        *arrow = ARROWPARAM{};
    if (pen)
        *pen = PENPARAM{};
    return fill;
}

void SetFdcDrawParams(const PENPARAM *pen, const FILLPARAM *fill, const ARROWPARAM *arrow, CLbFDC *fdc,
                      const std::span<const uint8_t> *patternImage, int lineJoin)
{
    if (!fdc)
        return;
    // The context may still hold the previous part's values. Only these three are reset, which is
    // enough to switch a missing record off; its colours and sizes stay as they were.
    fdc->m_nLineStyle = 0;
    fdc->m_nArrowEnds = 0;
    fdc->m_nFillMode = 0;
    if (pen) {
        fdc->m_nLineStyle = pen->nLineType;
        fdc->m_dLineWidth = pen->dWidth;
        fdc->m_crLine = pen->crColor;
        // Cut and fold lines get width 0 in the context, while the arrow length below still uses
        // the record's own width.
        if (pen->IsCutOrFold())
            fdc->m_dLineWidth = 0;
        if (arrow) {
            fdc->m_nArrowEnds = arrow->nEnds;
            fdc->m_nArrowShape = arrow->nShape;
            switch (arrow->nAngleIndex) {
            case 0:
                fdc->m_dArrowAngle = 15;
                break;
            case 1:
                fdc->m_dArrowAngle = 30;
                break;
            case 2:
                fdc->m_dArrowAngle = 45;
                break;
            case 3:
                fdc->m_dArrowAngle = 60;
                break;
            default:
                fdc->m_dArrowAngle = arrow->nAngle;
                break;
            }
            // Heads grow with the line from a base of at least 5: a width of 2 gives lengths 5, 10
            // or 15 for mode 0, the default and mode 2, a width of 8 gives 8, 16 or 24.
            const double d = std::max(pen->dWidth, 5.0);
            switch (arrow->nLengthMode) {
            case 0:
                fdc->m_dArrowLength = d;
                break;
            case 2:
                fdc->m_dArrowLength = 3 * d;
                break;
            case 3:
                fdc->m_dArrowLength = arrow->dLength;
                break;
            default:
                fdc->m_dArrowLength = 2 * d;
                break;
            }
        }
    }
    if (fill) {
        fdc->m_nFillMode = fill->nFillMode;
        fdc->m_nHatch = fill->nHatch;
        // The face colour is taken in modes 1 and 2, the back colour in mode 2 alone; otherwise
        // the context keeps its former colours.
        if (fill->nFillMode == 1 || fill->nFillMode == 2)
            fdc->m_crFace = fill->crFace;
        if (fill->nFillMode == 2)
            fdc->m_crBack = fill->crBack;
        const GRADPARAM &g = fill->grad;
        fdc->m_nGradType = g.nShape;
        fdc->m_nGradSize = g.nBitmapSize;
        fdc->m_dGradAngle = g.dAngle;
        fdc->m_ptGradOffset = g.ptOffset;
        fdc->m_nGradStops = g.nColorCount;
        fdc->m_wGradFlags = g.wFlags;
        fdc->m_wGradParam1 = g.wParam1;
        fdc->m_wGradParam2 = g.wParam2;
        fdc->m_wGradReserved1 = g.wReserved1;
        fdc->m_nGradReserved2 = g.wReserved2;
        // A stored count beyond the eight stops copies the eight.
        const int n = std::clamp(g.nColorCount, 0, kGradMaxStops);
        for (int i = 0; i < n; ++i) {
            fdc->m_nGradPos[i] = g.nPositions[i];
            fdc->m_crGradColor[i] = g.crColors[i];
        }
        if (patternImage)
            fdc->m_hPattern = *patternImage;
    }
    fdc->m_nLineJoin = lineJoin;
    fdc->ValidateParams();
}
