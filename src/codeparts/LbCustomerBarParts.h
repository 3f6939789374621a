#pragma once
// The postal customer barcode: the postcode and the address display number
// in 67 bars whose size follows one base point size (8.0 to 11.5). Resizing
// the part changes the base size in steps of 0.1 point.

#include "codeparts/SymbolPartCommon.h"
#include "parts/LbRectParts.h"
#include "platform/barcode/BarcodeParam.h"

#include <string>

class CLbCustomerBarParts : public CLbRectParts, public SymbolDrawStatus, public SymbolCacheContent
{
    VESK_DECLARE_SERIAL(CLbCustomerBarParts)
public:
    static constexpr double kMinSize = 8.0;
    static constexpr double kMaxSize = 11.5;

    CLbCustomerBarParts();
    CLbCustomerBarParts(const CLbCustomerBarParts &other);
    ~CLbCustomerBarParts() override;

    void Serialize(Archive &ar) override;
    void Scale(CLbEventDefine *host, double sx, double sy, CPointD centre) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void MakeSquare() override;
    void FitToContent(double *maxSize, Dc *dc) override;
    void Flip(CLbEventDefine *host, int horizontal) override;
    bool CanFlip() override { return false; }
    void TrackHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    int TrackRotate(CLbEventDefine *host, double degrees) override;
    CLbParts *Clone(int extra = 0) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;

    // Width and height of the symbol with its margins, layout units.
    IntSize CalcSymbolSize(Dc *dc);
    // Fits the base size to the box; stores the box and whether the symbol
    // is still too large at the smallest size.
    void FitCustomerToBox(Dc *dc, IntSize box);
    // Rebuilds the bar height and pitch texts from the base size.
    void UpdateBarDimensions();
    BARCODEPARAM MakeParam() const;
    std::string CacheContent() const override;

    int32_t m_nBoxWidth = 0;
    int32_t m_nBoxHeight = 0;
    // The 3-digit and 4-digit postcode fields and the address display
    // number, run together.
    std::string m_strData;
    std::string m_strBarHeight; // "%.3f" cm, from the base size
    std::string m_strBarPitch;  // "%.2f" mm, from the base size
    int32_t m_bNotFit = 0;
    double m_dSize = 10.0; // base size, points
};
