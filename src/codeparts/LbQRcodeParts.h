#pragma once
// A QR code on a label: the content record (address book, mail, bookmark or
// text) and the QR settings. Drawing builds the text from the record, can
// pick the smallest version and the cell size that fills the frame, and
// draws the symbol centred in the frame. A symbol that cannot be made shows
// a crossed box on screen, and nothing on paper.

#include "codeparts/QRCodeData.h"
#include "codeparts/QRmakerPro.h"
#include "codeparts/SymbolPartCommon.h"
#include "foundation/Geometry.h"
#include "parts/LbRectParts.h"

#include <string>

class CLbQRcodeParts : public CLbRectParts, public SymbolDrawStatus, public SymbolCacheContent
{
    VESK_DECLARE_SERIAL(CLbQRcodeParts)
public:
    CLbQRcodeParts();
    CLbQRcodeParts(const CLbQRcodeParts &other);
    ~CLbQRcodeParts() override;

    void Serialize(Archive &ar) override;
    void MoveHandle(CLbEventDefine *host, int index, double dx, double dy) override;
    void MakeSquare() override;
    void FitToContent(double *maxSize, Dc *dc) override;
    bool CanFlip() override { return false; }
    int TrackRotate(CLbEventDefine *host, double degrees) override;
    CLbParts *Clone(int extra = 0) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    std::string CacheContent() const override;
    // Every QR part answers true (merge QR frames embed one).
    virtual bool IsQRcodePart() { return true; }

    struct SizeD {
        double cx = 0, cy = 0;
    };
    // Side of the symbol in layout units: cells of the version (with the
    // quiet zone when quietZone is set) times the cell size.
    static SizeD CalcQRSymbolSize(const QRCODEPARAM &settings, bool quietZone);
    IntSize GetSymbolSize() const;
    // The symbol of text as the drawing makes it in the frame: the settings
    // with the version and cell size it picks, the rectangle it is centred
    // in, its side (tenths of layout units rounded as drawn) and whether it
    // fits.
    struct FittedSymbol {
        QRCODEPARAM settings;
        CRectD rect;
        SizeD side;
        bool fits = false;
    };
    FittedSymbol FitSymbol(const std::string &text);
    // Draws the symbol of text centred in the frame; 1 when it was drawn.
    int DrawQRSymbol(const std::string &text, Dc *dc, DRAWOPTIONS *options);

    // Takes the frame (two corners, angle) of the part that embeds it.
    void SetFrame(const CPointD &a, const CPointD &b, double angle);

    CQRCodeData m_data;
    QRCODEPARAM m_param;
    // Merge QR frames draw no crossed box of their own embedded part.
    int32_t m_bNoPlaceholder = 0;

private:
    // The cell size (whole hundredths of a millimetre) at which the symbol
    // of param's version fills the rectangle.
    static void FitCellSize(QRCODEPARAM &param, double rectW, double rectH);
};
