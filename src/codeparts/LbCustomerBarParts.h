#pragma once
// The postal customer barcode: the postcode and the address display number
// in 67 bars whose size follows one base point size (8.0 to 11.5). Resizing
// the part changes the base size in steps of 0.1 point.

#include "codeparts/LbFixedSymbolParts.h"

#include <string>

class CLbCustomerBarParts : public CLbFixedSymbolParts
{
    VESK_DECLARE_SERIAL(CLbCustomerBarParts)
public:
    static constexpr double kMinSize = 8.0;
    static constexpr double kMaxSize = 11.5;

    CLbCustomerBarParts();
    CLbCustomerBarParts(const CLbCustomerBarParts &other);
    ~CLbCustomerBarParts() override;

    void Serialize(Archive &ar) override;
    bool CanFlip() override { return false; }
    CLbParts *Clone(int extra = 0) override;
    CStockParamParts *CreateStockParam() override;

    // Width and height of the symbol with its margins, layout units.
    IntSize CalcSymbolSize(Dc *dc) override;
    // Fits the base size to the box; stores the box and whether the symbol
    // is still too large at the smallest size. The blank margins may reach
    // past the box where the bars fit without them.
    void FitCustomerToBox(Dc *dc, IntSize box);
    // Rebuilds the bar height and pitch texts from the base size.
    void UpdateBarDimensions();
    BARCODEPARAM MakeParam() const override;

    // The 3-digit and 4-digit postcode fields and the address display
    // number, run together.
    std::string m_strData;
    std::string m_strBarHeight; // "%.3f" cm, from the base size
    std::string m_strBarPitch;  // "%.2f" mm, from the base size
    double m_dSize = 10.0; // base size, points

protected:
    // The fit with the margins inside the box.
    void FitWithMarginsToBox(Dc *dc, IntSize box);
    void RefitToBox(Dc *dc, IntSize box) override { FitCustomerToBox(dc, box); }
    void OnNaturalSize() override;
    CPointD DrawOrigin(Dc *dc) override;
};

// Where a symbol is drawn from in a box: at its top-left corner, or centred
// across a side the symbol (its blank margins) is longer than.
CPointD CustomerSymbolOrigin(const CRectD &box, IntSize symbol);
