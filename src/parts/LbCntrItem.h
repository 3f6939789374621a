#pragma once
// The embedded object of an OLE part: the stored item with the part that
// shows it and the count of parts that share it. Without an object server
// it draws the picture its storage keeps, and sizes its part from that
// picture's size.

#include "platform/ole/OleClientItem.h"
#include "platform/Types.h"

#include <memory>

class CDIB;
class CLbEventDefine;
class CLbOLEParts;
class CWMF;
class Dc;

class CLbCntrItem : public OleClientItem
{
    VESK_DECLARE_SERIAL(CLbCntrItem)
public:
    CLbCntrItem();
    ~CLbCntrItem() override;

    // Sizes the part from the object's extent: always true. An object
    // without an extent leaves the part alone.
    bool UpdateFromExtent(CLbEventDefine *host = nullptr);
    // Gives this item a copy of the other item's object.
    void CopyObjectFrom(const CLbCntrItem &source);
    // True when no page holds the part any more: such an item is not kept.
    bool IsBlank() const;

    // Draws the stored picture into rect (logical units); false when there
    // is none that can be drawn.
    bool DrawPresentation(Dc &dc, const IntRect &rect) const;

    CLbOLEParts *m_pPart = nullptr;
    int m_nUseCount = 0;

private:
    void BuildPicture() const;

    mutable bool m_bPictureBuilt = false;
    mutable std::unique_ptr<CWMF> m_pWmf;
    mutable std::unique_ptr<CDIB> m_pDib;
};
