#include "parts/LbOLEParts.h"

#include "foundation/Geometry.h"
#include "parts/LbCntrItem.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cmath>
#include <numbers>

VESK_IMPLEMENT_SERIAL(CLbOLEParts, CLbRectParts, CLbParts::kSchema)

void ShowOleNotAvailable()
{
    messageBox(QStringLiteral("埋め込みオブジェクトを作成したり開いて編集したりすることは、この環境ではできません。"),
               MB_OK | MB_ICONINFORMATION);
}

CLbOLEParts::CLbOLEParts() = default;

CLbOLEParts::CLbOLEParts(const CRectD &rect) : CLbRectParts(rect) {}

CLbOLEParts::CLbOLEParts(const CLbOLEParts &other)
    : CLbRectParts(other), m_cxExtent(other.m_cxExtent), m_cyExtent(other.m_cyExtent)
{
}

CLbOLEParts::~CLbOLEParts()
{
    ReleaseItem();
}

void CLbOLEParts::ReleaseItem()
{
    CLbCntrItem *item = m_pItem;
    if (!item)
        return;
    m_pItem = nullptr;
    if (item->m_nUseCount < 2) {
        item->m_pPart = nullptr;
        delete item;
        return;
    }
    --item->m_nUseCount;
    // The item stays with the parts that share it; it must not point at
    // this one once it is gone.
    if (item->m_pPart == this)
        item->m_pPart = nullptr;
}

void CLbOLEParts::SetItem(CLbCntrItem *item)
{
    if (item == m_pItem)
        return;
    ReleaseItem();
    m_pItem = item;
    if (item) {
        item->m_pPart = this;
        item->m_nUseCount = 1;
    }
}

void CLbOLEParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_cxExtent << m_cyExtent;
        ar.WriteObject(m_pItem);
        return;
    }
    ar >> m_cxExtent >> m_cyExtent;
    // Parts that shared one item were written with one copy of it and
    // references to it; such a reference shares the item again. Documents
    // are read with shared objects refused, and so they are again after the
    // item.
    struct SharedScope {
        Archive &ar;
        explicit SharedScope(Archive &a) : ar(a) { ar.setSharedObjectsAllowed(true); }
        ~SharedScope() { ar.setSharedObjectsAllowed(false); }
    } scope(ar);
    auto *item = static_cast<CLbCntrItem *>(ar.ReadObject(RUNTIME_CLASS(CLbCntrItem)));
    if (item && item->m_nUseCount > 0) {
        ReleaseItem();
        m_pItem = item;
        ++item->m_nUseCount;
        if (!item->m_pPart)
            item->m_pPart = this;
        return;
    }
    SetItem(item);
}

int CLbOLEParts::BeginInPlaceEdit(CLbPage *, CLbEventDefine *)
{
    if (m_bLock)
        return 0;
    ShowOleNotAvailable();
    return 0;
}

void CLbOLEParts::SetEditFocus(CLbEventDefine *) {}

CLbPage *CLbOLEParts::EndInPlaceEdit(CLbPage *page)
{
    if (page && page->m_pInPlaceEditPart == this)
        page->m_pInPlaceEditPart = nullptr;
    return page;
}

void CLbOLEParts::CancelInPlaceEdit(CLbEventDefine *)
{
    if (CLbPage *page = GetOwnerPage(); page && page->m_pInPlaceEditPart == this)
        page->m_pInPlaceEditPart = nullptr;
}

void CLbOLEParts::RepositionInPlaceEdit(CLbEventDefine *host, Dc *)
{
    // Never active: a recorded edit is only cleared.
    CancelInPlaceEdit(host);
}

CLbParts *CLbOLEParts::Clone(int extra)
{
    auto *copy = new CLbOLEParts(*this);
    if (!m_pItem)
        return copy;
    CLbPage *page = GetOwnerPage();
    if (extra == 0 && page && page->GetDocument()) {
        auto *item = new CLbCntrItem;
        item->CopyObjectFrom(*m_pItem);
        copy->SetItem(item);
    } else {
        copy->m_pItem = m_pItem;
        ++m_pItem->m_nUseCount;
    }
    return copy;
}

CRectD CLbOLEParts::GetItemRect()
{
    if (m_nPoints < 2)
        return {};
    const CRectD r = PointsBox();
    if (m_dAngle == 0)
        return r;
    CPointD c[4];
    GetRotatedRectCorners(m_dAngle * std::numbers::pi / 180.0, r.left, r.top, r.right, r.bottom, c);
    CRectD b;
    GetBoundingRectD(4, c, b);
    return b;
}

IntRect CLbOLEParts::GetItemRectInt()
{
    // Truncated, except that a value a rounding error away from a whole
    // number is that number: turning leaves such errors, and truncating them
    // would move the object by a unit each time it is sized.
    auto whole = [](double v) {
        const double r = std::round(v);
        return int(std::abs(v - r) < 1e-6 ? r : std::trunc(v));
    };
    const CRectD b = GetItemRect();
    return {whole(b.left), whole(b.top), whole(b.right), whole(b.bottom)};
}

void CLbOLEParts::SetItemRect(const IntRect &rect)
{
    SetRectPoints({double(rect.left), double(rect.top)}, {double(rect.right), double(rect.bottom)});
}

QString CLbOLEParts::GetObjectName() const
{
    if (m_pItem && !m_pItem->GetTypeName().empty())
        return codepage::toUnicode(m_pItem->GetTypeName());
    return QStringLiteral("OLEオブジェクト");
}

void CLbOLEParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc || (options && options->m_bNoRenderCache && (dc->IsPrinting() || options->m_bNoFrames)))
        return;
    const IntRect r = GetItemRectInt();
    if (m_nPoints >= 2 && !r.IsRectEmpty()) {
        const int saved = dc->SaveDC();
        const bool drawn = m_pItem && m_pItem->DrawPresentation(*dc, r);
        dc->RestoreDC(saved);
        // Without a picture the object cannot be drawn at all; the screen
        // shows where it is, paper stays blank.
        if (!drawn && !dc->IsPrinting())
            DrawPlaceholder(*dc, r);
    }
    DrawGhostOutline(dc, options);
}

void CLbOLEParts::DrawPlaceholder(Dc &dc, const IntRect &r)
{
    const int saved = dc.SaveDC();
    dc.SelectPen(Pen::Create(PS_SOLID, 0, RGB(128, 128, 128)));
    dc.SelectBrush(Brush::Solid(RGB(236, 236, 236)));
    dc.Rectangle(r.left, r.top, r.right, r.bottom);
    dc.SelectPen(Pen::Create(PS_DOT, 0, RGB(170, 170, 170)));
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.MoveTo(r.right - 1, r.top);
    dc.LineTo(r.left, r.bottom - 1);

    // The name, on one line across the middle, as large as fits up to 4 mm.
    const QString name = GetObjectName();
    double em = 0;
    for (QChar c : name)
        em += c.unicode() < 0x100 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) ? 0.55 : 1.0;
    const double height = std::min({r.Height() * 0.3, r.Width() * 0.9 / std::max(em, 1.0), 40.0});
    if (height >= 2.0) {
        dc.IntersectClipRect(r.left, r.top, r.right, r.bottom);
        LOGFONT lf;
        lf.lfHeight = -int(height);
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.setFaceName("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"); // ＭＳ ゴシック
        dc.SelectFont(Font::create(lf));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(64, 64, 64));
        dc.SetTextAlign(TA_CENTER | TA_BASELINE);
        dc.TextOutW((r.left + r.right) / 2, (r.top + r.bottom) / 2 + int(height * 0.35), name);
    }
    dc.RestoreDC(saved);
}

CStockParamParts *CLbOLEParts::CreateStockParam()
{
    return new CStockParamOLEParts;
}

bool CStockParamOLEParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    auto *ole = static_cast<CLbOLEParts *>(part);
    item = ole->GetItem();
    cx = ole->m_cxExtent;
    cy = ole->m_cyExtent;
    return true;
}

bool CStockParamOLEParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    auto *ole = static_cast<CLbOLEParts *>(part);
    return CStockParamRectParts::IsSame(part, deviceSize) && item == ole->GetItem() && cx == ole->m_cxExtent &&
           cy == ole->m_cyExtent;
}
