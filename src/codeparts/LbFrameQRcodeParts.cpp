#include "codeparts/LbFrameQRcodeParts.h"

#include "parts/PartGeometry.h"
#include "platform/Archive.h"
#include "platform/Dc.h"

VESK_IMPLEMENT_SERIAL(CLbFrameQRcodeParts, CLbRectParts, CLbParts::kSchema)

namespace {

using F = CQRCodeData::Field;

// The record string each column slot feeds, by content kind; -1 for none.
constexpr int kSlotField[4][CLbFrameQRcodeParts::kSlots] = {
    {F::kName, F::kReading, F::kTel1, F::kTel2, F::kMail1, F::kMail2, F::kMemo},
    {F::kMailTo, F::kSubject, F::kBody, -1, -1, -1, -1},
    {F::kUrl, F::kTitle, -1, -1, -1, -1, -1},
    {F::kTextBody, -1, -1, -1, -1, -1, -1},
};

} // namespace

CLbFrameQRcodeParts::CLbFrameQRcodeParts()
{
    m_nColumns.fill(-1);
}

CLbFrameQRcodeParts::CLbFrameQRcodeParts(const CLbFrameQRcodeParts &o)
    : CLbRectParts(o), SymbolDrawStatus(), SymbolCacheContent(), m_nColumns(o.m_nColumns),
      m_columnMoves(o.m_columnMoves)
{
    m_qr.m_param = o.m_qr.m_param;
    m_qr.m_data = o.m_qr.m_data;
}

CLbFrameQRcodeParts::~CLbFrameQRcodeParts() = default;

void CLbFrameQRcodeParts::FitToContent(double *, Dc *)
{
    if (m_nPoints < 2)
        return;
    m_pPoints[1] = {m_pPoints[0].x + 340, m_pPoints[0].y + 340};
    RecalcGeometry();
}

CLbParts *CLbFrameQRcodeParts::Clone(int)
{
    return new CLbFrameQRcodeParts(*this);
}

CStockParamParts *CLbFrameQRcodeParts::CreateStockParam()
{
    return new CStockParamFrameQRcodeParts;
}

CQRCodeData CLbFrameQRcodeParts::MergedData(Dc *dc, CLbEventDefine *host) const
{
    CQRCodeData data = m_qr.m_data;
    const int kind = data.m_nKind;
    if (kind < 0 || kind > 3)
        return data;
    for (int slot = 0; slot < kSlots; ++slot) {
        const int field = kSlotField[kind][slot];
        if (field < 0)
            continue;
        const int column = m_nColumns[size_t(slot)];
        std::string &target = data.m_str[size_t(field)];
        if (kind == CQRCodeData::kBookmark && field == F::kTitle) {
            // Only the first phone format has a title; it keeps the title
            // typed into the part when no column feeds it.
            if (data.m_nMode != 0) {
                target.clear();
                continue;
            }
            if (column < 0)
                continue;
        }
        target.clear();
        if (column < 0 || column >= kMaxColumns || !host)
            continue;
        const int32_t request[3] = {0, column, dc && dc->IsPrinting() ? 1 : 0};
        int type = 0, mode = 0;
        if (const std::string *value = host->GetFieldValue(request, type, mode)) {
            // A cell typed with the input method on holds a phone number or
            // an address in full width and a reading in hiragana: the code
            // holds them as the page keeps them typed by hand.
            const std::optional<FieldAlphabet> alphabet = QRFieldAlphabet(field);
            target = alphabet ? FoldFieldText(*value, *alphabet) : *value;
        }
    }
    return data;
}

CLbQRcodeParts::FittedSymbol CLbFrameQRcodeParts::FitMergedSymbol(CLbEventDefine *host)
{
    if (m_nPoints >= 2)
        m_qr.SetFrame(m_pPoints[0], m_pPoints[1], m_dAngle);
    return m_qr.FitSymbol(BuildQRCodeText(MergedData(nullptr, host)));
}

void CLbFrameQRcodeParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    if (!dc)
        return;
    m_bLastDrawOk = 1;
    m_qr.m_bNoPlaceholder = 1;
    const std::string text = BuildQRCodeText(MergedData(dc, options));
    if (text.empty()) {
        // Nothing to encode for this record: a mark on screen, where the
        // user can see which labels have no data, and nothing on paper.
        if (!dc->IsPrinting()) {
            CPointD c[4];
            GetBoundPolygon(c, 0);
            const CRectD box = BoxOf(4, c);
            DrawCrossedBox(dc, TruncCoord(box.left), TruncCoord(box.top), TruncCoord(box.right),
                           TruncCoord(box.bottom));
        }
        return;
    }
    if (m_nPoints >= 2)
        m_qr.SetFrame(m_pPoints[0], m_pPoints[1], m_dAngle);
    m_qr.DrawQRSymbol(text, dc, options);
    m_bLastDrawOk = m_qr.LastDrawFailed() ? 0 : 1;
}

void CLbFrameQRcodeParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    m_qr.Serialize(ar);
    if (ar.IsStoring()) {
        for (int32_t c : m_nColumns)
            ar << c;
        return;
    }
    for (int32_t &c : m_nColumns)
        ar >> c;
}
