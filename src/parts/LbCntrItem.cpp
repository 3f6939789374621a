/*
 * Keeps an embedded object's size and picture in step with the part that shows it.
 * UpdateFromExtent carries a change of the object's extent over to the part's rectangle;
 * DrawPresentation has BuildPicture decode the stored presentation once, into a metafile or a
 * bitmap, and draws from that. The decoded picture stays until CopyObjectFrom replaces the object.
 */
#include "parts/LbCntrItem.h"

#include "foundation/DibBits.h"
#include "image/DIB.h"
#include "image/WMF.h"
#include "parts/LbGroupParts.h"
#include "parts/LbOLEParts.h"
#include "parts/LbPage.h"
#include "platform/MulDiv.h"

#include <algorithm>

VESK_IMPLEMENT_SERIAL(CLbCntrItem, OleClientItem, 0)

CLbCntrItem::CLbCntrItem() = default;

CLbCntrItem::~CLbCntrItem()
{
    // The part may hold another item by now, so it forgets its item only while that is still this
    // one.
    if (m_pPart && m_pPart->GetItem() == this)
        m_pPart->ForgetItem();
}

bool CLbCntrItem::UpdateFromExtent(CLbEventDefine *host)
{
    int32_t cx = 0, cy = 0;
    if (!m_pPart || !GetExtent(cx, cy))
        return true;
    CLbOLEParts &part = *m_pPart;
    const IntRect r = part.GetItemRectInt();
    IntRect n = r;
    // No extent is recorded yet, so the size comes straight from the object at a tenth of its
    // units: 2540 gives a width of 254.
    if (part.m_cxExtent == 0 && part.m_cyExtent == 0) {
        n.right = r.left + MulDiv(cx, 10, 100);
        n.bottom = r.top + MulDiv(cy, 10, 100);
    } else {
        const int state = GetItemState();
        // For an active object the new extent is not recorded either, so a later call still sees
        // the difference.
        if (state == kActive || state == kActiveUI || (cx == part.m_cxExtent && cy == part.m_cyExtent))
            return true;
        part.Invalidate(host, 1);
        // Scaling by new over old extent keeps a stretch of the part: width 300 becomes 600 when
        // the extent goes from 1000 to 2000.
        n.right = r.left + MulDiv(r.Width(), cx, part.m_cxExtent);
        n.bottom = r.top + MulDiv(r.Height(), cy, part.m_cyExtent);
    }
    part.SetItemRect(n);
    part.m_cxExtent = cx;
    part.m_cyExtent = cy;
    part.Invalidate(host, 1);
    return true;
}

void CLbCntrItem::CopyObjectFrom(const CLbCntrItem &source)
{
    CopyItemFrom(source);
    m_bPictureBuilt = false;
    m_pWmf.reset();
    m_pDib.reset();
}

bool CLbCntrItem::IsBlank() const
{
    if (!m_pPart)
        return true;
    // The page's list is searched for the outermost group, not for a part nested inside it.
    CLbParts *top = m_pPart;
    while (top->GetParentGroup())
        top = top->GetParentGroup();
    CLbPage *page = m_pPart->GetOwnerPage();
    if (!page)
        return true;
    const auto &parts = page->GetParts();
    return std::find(parts.begin(), parts.end(), top) == parts.end();
}

void CLbCntrItem::BuildPicture() const
{
    if (m_bPictureBuilt)
        return;
    // Set before decoding, so a picture that cannot be read is not tried again at the next draw.
    m_bPictureBuilt = true;
    const OlePresentation *pres = GetPresentation();
    if (!pres)
        return;
    const std::span<const uint8_t> data(pres->data);
    if (pres->format == OlePresentation::kMetafilePict || pres->format == OlePresentation::kEnhMetafile) {
        // Taken by what the bytes are: an enhanced metafile carries its
        // signature at offset 40.
        const bool enhanced = data.size() >= 44 && data[40] == ' ' && data[41] == 'E' && data[42] == 'M' &&
                              data[43] == 'F';
        auto wmf = std::make_unique<CWMF>();
        const int result = enhanced ? wmf->LoadEnhancedBytes(data) : wmf->LoadWindowsBytes(data);
        if (result == CWMF::kOk)
            m_pWmf = std::move(wmf);
        return;
    }
    MemBlock bits = MemBlock::FromBytes(data.data(), data.size());
    DibLayout layout;
    if (!bits || !GetDibLayout(bits, layout))
        return;
    if (layout.bitCount == 32) {
        // The fourth byte of a presentation's pixels is seldom an opacity:
        // the picture is shown opaque.
        bits = SplitDib32ToColorAndMask(bits, nullptr);
        if (!bits)
            return;
    }
    auto dib = std::make_unique<CDIB>();
    if (dib->Attach(bits) == 0)
        m_pDib = std::move(dib);
}

bool CLbCntrItem::DrawPresentation(Dc &dc, const IntRect &rect) const
{
    BuildPicture();
    if (m_pWmf) {
        m_pWmf->Play(dc, rect);
        return true;
    }
    if (m_pDib) {
        m_pDib->Draw(dc, rect);
        return true;
    }
    return false;
}
