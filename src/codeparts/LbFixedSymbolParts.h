#pragma once
// The base of the linear barcode and the customer barcode parts: a frame
// whose content is a symbol of its own natural size. Resizing the frame
// refits the symbol (the kind decides how) instead of stretching it, the
// frame can be set back to the symbol's size, and drawing hands the symbol
// to the barcode drawing, or shows a crossed box on screen while the symbol
// does not fit.

#include "codeparts/SymbolPartCommon.h"
#include "parts/LbRectParts.h"
#include "platform/barcode/BarcodeParam.h"

class CLbFixedSymbolParts : public CLbRectParts, public SymbolDrawStatus, public SymbolCacheContent
{
    VESK_DECLARE_DYNAMIC(CLbFixedSymbolParts)
public:
    CLbFixedSymbolParts() = default;
    CLbFixedSymbolParts(const CLbFixedSymbolParts &other);

    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void MakeSquare() override;
    void FitToContent(double *maxSize, Dc *dc) override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    void TrackHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    int TrackRotate(CLbEventDefine *host, double degrees) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    std::string CacheContent() const override;

    // The symbol's width and height in the context's logical units (layout
    // units); dc may be null (a screen measure).
    virtual IntSize CalcSymbolSize(Dc *dc) = 0;
    // The block the symbol is drawn from.
    virtual BARCODEPARAM MakeParam() const = 0;

    // The frame size the symbol was last fitted to.
    int32_t m_nBoxWidth = 0;
    int32_t m_nBoxHeight = 0;
    // The symbol is larger than the box even at its smallest.
    int32_t m_bNotFit = 0;

protected:
    // Fits the symbol into the box and stores the box and the fit mark.
    virtual void RefitToBox(Dc *dc, IntSize box) = 0;
    // After the frame went back to the natural size.
    virtual void OnNaturalSize() {}
    // The top-left corner the symbol is drawn from (before it is turned
    // about its own centre).
    virtual CPointD DrawOrigin(Dc *dc);
    // The frame's unturned size, for refitting after an edit.
    IntSize FrameSize() const;
};
