#pragma once
// The merge QR code: for every label it puts the values of up to seven merge
// columns of the label's record into the fields of a QR content record and
// draws the text built from it through an embedded QR part.

#include "codeparts/LbQRcodeParts.h"
#include "codeparts/MergeColumnMove.h"

#include <array>

class CLbFrameQRcodeParts : public CLbRectParts, public SymbolDrawStatus, public SymbolCacheContent
{
    VESK_DECLARE_SERIAL(CLbFrameQRcodeParts)
public:
    static constexpr int kSlots = 7;
    // Merge records hold 64 cells; other column numbers name no column.
    static constexpr int kMaxColumns = 64;

    CLbFrameQRcodeParts();
    CLbFrameQRcodeParts(const CLbFrameQRcodeParts &other);
    ~CLbFrameQRcodeParts() override;

    void Serialize(Archive &ar) override;
    void FitToContent(double *maxSize, Dc *dc) override;
    bool CanFlip() override { return false; }
    CLbParts *Clone(int extra = 0) override;
    // Asks the host (the options) for the record's values: GetFieldValue
    // with a request of three int32 {0, column, printing flag}.
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    std::string CacheContent() const override { return {}; }

    // The content record filled from the host's current record, and the
    // text it gives.
    CQRCodeData MergedData(Dc *dc, CLbEventDefine *host) const;
    // The symbol of the host's current record as the drawing fits it into
    // the frame.
    CLbQRcodeParts::FittedSymbol FitMergedSymbol(CLbEventDefine *host);

    CLbQRcodeParts m_qr;
    std::array<int32_t, kSlots> m_nColumns;
    // The columns a column command moved the slots off (kept with copies,
    // not stored).
    MergeColumnMoves m_columnMoves;
};
