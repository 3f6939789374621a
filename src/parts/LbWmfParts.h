#pragma once
// The metafile part: a vector picture played scaled into a turnable
// rectangle. A 16-bit metafile can also be broken up: lines drawn with the
// two marker pens become cut-line and fold-line parts of the page, and the
// marker pens of the picture are switched off so that those lines no longer
// show in it.

#include "parts/LbRectParts.h"
#include "parts/StockParamParts.h"

#include <memory>
#include <span>

class CWMF;

// Marker pens of metafiles drawn for the cutting plotter.
constexpr COLORREF kCutMarkerColor = 0xFAFAF9;
constexpr COLORREF kFoldMarkerColor = 0xFAF9FA;

class CLbWmfParts : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CLbWmfParts)
public:
    CLbWmfParts();
    explicit CLbWmfParts(const CRectD &rect);
    CLbWmfParts(const CLbWmfParts &other);
    ~CLbWmfParts() override;

    void Serialize(Archive &ar) override;
    void Rotate(double degrees, const CPointD *pivot) override;
    // Fits the frame to the picture's proportions.
    void MakeSquare() override;
    void FitToContent(double *maxSize, Dc *dc) override;
    bool CanFitToContent() override { return false; }
    bool IsEmpty() override { return !m_pWmf; }
    CLbParts *Clone(int extra = 0) override;
    bool GetProperty(unsigned id, void *out, int *extra) override;
    bool SetProperty(unsigned id, const void *in, int *extra) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;

    // A new holder reading the file; false (the part keeps an empty holder)
    // when it cannot be read.
    bool LoadMetafileFile(const QString &path);
    // A new holder with the enhanced metafile's bytes (the clipboard's).
    bool SetEnhMetafile(std::span<const uint8_t> emf);
    // The existing holder becomes a 16-bit metafile with these header values
    // and a copy of the bytes; false without bytes or holder.
    bool SetMetafileBits(const uint8_t *bits, uint32_t byteSize, int left, int top, int right, int bottom, int width,
                         int height, uint16_t unitsPerInch);
    // Breaks up a 16-bit metafile: marker-pen lines become line and polyline
    // parts added to page (none: only the marker pens are switched off).
    void ConvertToParts(CLbPage *page);

    CWMF *GetMetafile() const { return m_pWmf.get(); }
    // Makes an empty holder when there is none.
    CWMF &EnsureMetafile();

private:
    std::unique_ptr<CWMF> m_pWmf;
};

// Render-cache key of metafile parts: the picture by its version.
class CStockParamWmfParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    uint64_t metafile = 0;
};
