#pragma once
// The OLE part: an embedded object of another program in a turnable
// rectangle. The object itself cannot be run here; the part keeps it as the
// document stored it, shows the picture it carries (or a frame with the
// object's name), and moves, sizes and turns like any rectangle part.

#include "parts/LbRectParts.h"
#include "parts/StockParamParts.h"

class CLbCntrItem;

class CLbOLEParts : public CLbRectParts
{
    VESK_DECLARE_SERIAL(CLbOLEParts)
public:
    CLbOLEParts();
    explicit CLbOLEParts(const CRectD &rect);
    ~CLbOLEParts() override;

    void Serialize(Archive &ar) override;
    // Opening the object needs its server: the user is told so and nothing
    // changes.
    int BeginInPlaceEdit(CLbPage *page, CLbEventDefine *host) override;
    void SetEditFocus(CLbEventDefine *host) override;
    CLbPage *EndInPlaceEdit(CLbPage *page) override;
    void CancelInPlaceEdit(CLbEventDefine *host) override;
    void RepositionInPlaceEdit(CLbEventDefine *host, Dc *dc) override;
    CLbParts *Clone(int extra = 0) override;
    void DrawDirect(Dc *dc, DRAWOPTIONS *options) override;
    CStockParamParts *CreateStockParam() override;
    bool CanFitToContent() override { return false; }
    bool IsEmpty() override { return false; }

    // The bounding rectangle of the turned rectangle: where the object is
    // shown.
    CRectD GetItemRect();
    IntRect GetItemRectInt();
    // The part's two points become rect's corners.
    void SetItemRect(const IntRect &rect);

    CLbCntrItem *GetItem() const { return m_pItem; }
    // Binds item to this part (count 1), releasing the one it had.
    void SetItem(CLbCntrItem *item);
    // Drops the pointer to an item that is going away by itself.
    void ForgetItem() { m_pItem = nullptr; }
    // The object's name for the placeholder frame.
    QString GetObjectName() const;

    int32_t m_cxExtent = 0; // the object's size when last taken, 0.01 mm
    int32_t m_cyExtent = 0;

private:
    CLbOLEParts(const CLbOLEParts &other);
    void ReleaseItem();
    void DrawPlaceholder(Dc &dc, const IntRect &rect);

    CLbCntrItem *m_pItem = nullptr;
};

// Tells the user that embedded objects cannot be made or opened here.
void ShowOleNotAvailable();

// Render-cache key of OLE parts: the rectangle, the item by identity and the
// stored extent.
class CStockParamOLEParts : public CStockParamRectParts
{
public:
    bool IsSame(CLbParts *part, const IntSize &deviceSize) override;
    bool Store(CLbParts *part, const IntSize &deviceSize) override;

    const CLbCntrItem *item = nullptr;
    int32_t cx = 0, cy = 0;
};
