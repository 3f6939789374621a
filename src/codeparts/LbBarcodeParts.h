#pragma once
// A linear barcode on a label (JAN-8, JAN-13, CODE39, CODE128, UPC-A, UPC-E,
// NW-7, ITF) with optional quiet-zone margins, a human-readable line and, for
// ITF, a bearer frame. The settings stay as the user typed them (texts of
// centimetres and millimetres); the part works out the symbol's extent
// itself, and resizing changes the module width, bar height and text size
// until the symbol fits the new frame instead of stretching it.

#include "parts/FontReplace.h"
#include "codeparts/LbFixedSymbolParts.h"
#include "platform/Font.h"
#include "platform/barcode/BarcodeParam.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class CLbBarcodeParts : public CLbFixedSymbolParts
{
    VESK_DECLARE_SERIAL(CLbBarcodeParts)
public:
    static constexpr int kMaxSpecialCodes = 32;
    static constexpr int kFaceBytes = 32;
    // Font request kind whose names are font faces (GetProperty/SetProperty).
    static constexpr unsigned kFontNamesRequest = 1;
    // For SetProperty(kFontNamesRequest): pairs of (old face, new face); with
    // *extra non-zero the call only answers whether this kind has faces.
    using FaceReplacements = FontReplacements;

    CLbBarcodeParts();
    CLbBarcodeParts(const CLbBarcodeParts &other);
    ~CLbBarcodeParts() override;

    void Serialize(Archive &ar) override;
    CLbParts *Clone(int extra = 0) override;
    // out: std::vector<std::string>* that receives the face.
    bool GetProperty(unsigned id, void *out, int *extra) override;
    // in: const FaceReplacements*.
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    CStockParamParts *CreateStockParam() override;

    IntSize CalcSymbolSize(Dc *dc) override;
    // Fits the symbol into the box (w, h) by its module width, bar height and
    // text size; stores the box and whether even the smallest symbol is too
    // large.
    void FitToBox(Dc *dc, IntSize box);
    BARCODEPARAM MakeParam() const override;

    // --- settings, as the property page and the numbering and merge frame
    // parts set them ---
    int32_t m_nType = 1;
    std::string m_strData;
    std::string m_strBarHeight; // centimetres
    std::string m_strNarrow;    // millimetres
    int32_t m_bCheckDigit = 1;
    int32_t m_bMargins = 1;
    int32_t m_bTextLine = 1;
    std::string m_strRatio;
    int32_t m_nFontSize = 100; // tenths of a point
    std::array<char, kFaceBytes> m_szFace{};
    int32_t m_bBearer = 0;
    int32_t m_nSpecialCount = 0;
    std::array<int32_t, kMaxSpecialCodes> m_nSpecial{};

    std::string FaceName() const;
    void SetFaceName(const std::string &face);

protected:
    void RefitToBox(Dc *dc, IntSize box) override { FitToBox(dc, box); }

private:
    // The size with the text line's metrics already at hand (fitting measures
    // again and again at one text size).
    IntSize SymbolSizeWith(Dc *dc, const TEXTMETRIC *tm) const;
    void FitWidth(Dc *dc, const TEXTMETRIC *tm, int boxW, double sx);
    void FitHeight(Dc *dc, int boxH, double sy);
};
