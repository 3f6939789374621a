#pragma once
// What the barcode, customer barcode and QR code parts share: whether their
// last drawing made its symbol (so a print job can tell a label printed
// without its symbol from a good one), the crossed box shown on screen in
// place of a symbol that cannot be made, the drag feedback of parts whose
// content keeps its proportions, and their render-cache keys.

#include "parts/LbRectParts.h"
#include "parts/StockParamParts.h"

#include <string>

class Dc;

class SymbolDrawStatus
{
public:
    virtual ~SymbolDrawStatus() = default;
    // True when the last drawing could not make the symbol (nothing of it
    // was drawn); the next drawing clears it when it succeeds.
    bool LastDrawFailed() const { return m_bLastDrawOk == 0; }

protected:
    int m_bLastDrawOk = 1;
};

// True when the part is a symbol part whose last drawing failed: what the
// printing code checks after drawing a label to report the failure.
bool SymbolDrawFailed(CLbParts *part);

// The polygon (four corners) and both its diagonals, black stock pen, no brush.
void DrawCrossedPolygon(Dc *dc, const CPointD c[4]);
// The same over an axis-parallel rectangle.
void DrawCrossedBox(Dc *dc, int left, int top, int right, int bottom);

// Drag feedback of the rectangle kinds that show mirrored content: the
// outline the part would get from the handle drag (flips honoured as the
// drag itself honours them), and the outline turned to where a rotation by
// delta would leave it (flipped parts turn the other way round).
void TrackMirroredHandle(CLbRectParts *part, CLbEventDefine *host, int handle, double dx, double dy);
int TrackMirroredRotate(CLbRectParts *part, CLbEventDefine *host, double delta);

// Moves a rectangle part so that the top-left corner of its bounding polygon
// comes back to where it was.
void KeepBoundTopLeft(CLbRectParts *part, const CPointD &topLeftBefore);
CPointD BoundTopLeft(CLbRectParts *part);

// The render-cache key of a symbol part: the rectangle's key and a snapshot
// of everything that shapes the symbol, as bytes the part gives.
class SymbolCacheContent
{
public:
    virtual ~SymbolCacheContent() = default;
    virtual std::string CacheContent() const = 0;
};

class CStockParamSymbolParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    std::string content;
};
class CStockParamBarcodeParts : public CStockParamSymbolParts
{
};
class CStockParamCustomBarcodeParts : public CStockParamSymbolParts
{
};
class CStockParamQRcodeParts : public CStockParamSymbolParts
{
};
// The text of a merge QR code changes with the label drawn, which the key
// cannot see: it never matches, so every drawing renders afresh.
class CStockParamFrameQRcodeParts : public CStockParamSymbolParts
{
public:
    bool IsSame(CLbParts *, const IntSize &) override { return false; }
};

// Decimal texts of the settings ("2.54", "0.33"), read and written without
// regard to the locale: the leading number of the text, 0 when there is none
// (atof's reading).
double ParseDecimal(const std::string &text);
// hundredths as "%.2f" would print them.
std::string FormatHundredths(int hundredths);
// Directly printed symbols snap to device pixels: a printing context with
// Config\PrintDirect set.
bool PrintsDirect(Dc *dc);
