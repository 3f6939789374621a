/*
 * Plays a metafile picture into a rectangle that can be turned, stores and copies it with the
 * part, and turns the marker-pen lines of a 16-bit metafile into line parts of a page. The picture
 * sits behind an owned pointer that may be null, so the code that uses it tests for that or makes
 * a holder first. Drawing turns the device's coordinates and plays into the unturned box. The
 * break-up goes through the records in order and mirrors the metafile's object table, so that a
 * line is judged by the pen selected when it is drawn.
 */
#include "parts/LbWmfParts.h"

#include "foundation/Geometry.h"
#include "image/WMF.h"
#include "parts/LbEventDefine.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"
#include "platform/Dc.h"
#include "platform/File.h"
#include "platform/metafile/Metafile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

VESK_IMPLEMENT_SERIAL(CLbWmfParts, CLbRectParts, CLbParts::kSchema)

CLbWmfParts::CLbWmfParts() = default;

CLbWmfParts::CLbWmfParts(const CRectD &rect) : CLbRectParts(rect) {}

CLbWmfParts::CLbWmfParts(const CLbWmfParts &other) : CLbRectParts(other)
{
    // The copy gets a holder of its own, so the two parts never share one; a part without a
    // picture gives a copy without one.
    if (other.m_pWmf) {
        m_pWmf = std::make_unique<CWMF>();
        m_pWmf->Copy(*other.m_pWmf);
    }
}

CLbWmfParts::~CLbWmfParts() = default;

CWMF &CLbWmfParts::EnsureMetafile()
{
    if (!m_pWmf)
        m_pWmf = std::make_unique<CWMF>();
    return *m_pWmf;
}

void CLbWmfParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        // A part without a picture stores an empty holder, so that it reads
        // back in the same form.
        if (m_pWmf) {
            m_pWmf->Serialize(ar);
        } else {
            CWMF empty;
            empty.Serialize(ar);
        }
        return;
    }
    // Reading goes into a new holder that replaces the old one only once it is complete. A part
    // that has been read therefore has a holder even when it was stored without a picture, and
    // IsEmpty is then false.
    auto wmf = std::make_unique<CWMF>();
    wmf->Serialize(ar);
    m_pWmf = std::move(wmf);
}

void CLbWmfParts::Rotate(double degrees, const CPointD *)
{
    // The picture turns about its own centre, also inside a turned group.
    if (m_bLock || !std::isfinite(degrees))
        return;
    SetAngle(NormalizeDegrees(m_dAngle + degrees));
}

// Keeps the picture's height-to-width ratio by cutting the side that is too long. For a 200 x 100
// picture r is 0.5: a 100 x 80 box becomes 100 x 50, and a 100 x 20 box becomes 40 x 20. A box of
// no width takes its width from its height, which also avoids dividing by zero.
void CLbWmfParts::MakeSquare()
{
    if (m_bLock || m_nPoints < 2 || !m_pWmf || m_pWmf->Width() == 0)
        return;
    const double r = double(m_pWmf->Height()) / m_pWmf->Width();
    const CRectD box = PointsBox();
    double w = box.Width(), h = box.Height();
    if (w != 0 && h / w > r)
        h = w * r;
    else if (r != 0)
        w = h / r;
    // The first point stays put and the second is placed right of and below it, at least 1 unit
    // away on both axes, so the frame cannot collapse.
    m_pPoints[1] = {m_pPoints[0].x + std::max(w, 1.0), m_pPoints[0].y + std::max(h, 1.0)};
    RecalcGeometry();
}

void CLbWmfParts::FitToContent(double *maxSize, Dc *)
{
    if (m_bLock || m_nPoints < 2 || !m_pWmf)
        return;
    FitToContentSize(m_pWmf->Width(), m_pWmf->Height(), maxSize);
}

CLbParts *CLbWmfParts::Clone(int)
{
    return new CLbWmfParts(*this);
}

bool CLbWmfParts::GetProperty(unsigned id, void *, int *)
{
    return id == 1;
}

bool CLbWmfParts::SetProperty(unsigned id, const void *, int *)
{
    return id == 1;
}

bool CLbWmfParts::LoadMetafileFile(const QString &path)
{
    // The old picture is dropped before the path is tested, so a failed load does not bring it
    // back.
    m_pWmf = std::make_unique<CWMF>();
    return !IsSpecialFile(path) && m_pWmf->LoadFile(path) == CWMF::kOk;
}

bool CLbWmfParts::SetEnhMetafile(std::span<const uint8_t> emf)
{
    m_pWmf = std::make_unique<CWMF>();
    return m_pWmf->LoadEnhancedBytes(emf) == CWMF::kOk;
}

bool CLbWmfParts::SetMetafileBits(const uint8_t *bits, uint32_t byteSize, int left, int top, int right, int bottom,
                                  int width, int height, uint16_t unitsPerInch)
{
    // Unlike the two loaders above, this makes no holder; a part without one needs EnsureMetafile
    // first.
    if (!bits || !m_pWmf)
        return false;
    MemBlock block = MemBlock::FromBytes(bits, byteSize);
    if (!block)
        return false;
    m_pWmf->Set(0, {left, top, right, bottom}, width, height, unitsPerInch, std::move(block));
    return true;
}

void CLbWmfParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    DrawGhostOutline(dc, options);
    if (options && options->m_bNoRenderCache && (dc->IsPrinting() || options->m_bNoFrames))
        return;
    if (!m_pWmf || m_nPoints < 2)
        return;
    const int saved = dc->SaveDC();
    const CRectD r = PointsBox();
    // World transforms need the advanced graphics mode. A device that refuses it gets the picture
    // unturned, stretched over the bounding box of the turned rectangle.
    if (dc->SetGraphicsMode(GM_ADVANCED) != 0) {
        const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const double t = m_dAngle * (-std::numbers::pi / 180.0);
        const double c = std::cos(t), s = std::sin(t);
        XFORM x;
        x.eM11 = c;
        x.eM12 = s;
        x.eM21 = -s;
        x.eM22 = c;
        // These offsets keep the centre in place: putting (cx, cy) through the matrix gives (cx,
        // cy) again.
        x.eDx = cx - cx * c + cy * s;
        x.eDy = cy - cx * s - cy * c;
        // Multiplying from the left applies the turn before whatever world transform the device
        // already has, so that one still holds for the result.
        dc->ModifyWorldTransform(x, MWT_LEFTMULTIPLY);
        m_pWmf->Play(*dc, {int(r.left), int(r.top), int(r.right), int(r.bottom)});
    } else {
        CPointD c[4];
        GetRotatedRectCorners(m_dAngle * std::numbers::pi / 180.0, r.left, r.top, r.right, r.bottom, c);
        CRectD b;
        GetBoundingRectD(4, c, b);
        m_pWmf->Play(*dc, {int(b.left), int(b.top), int(b.right), int(b.bottom)});
    }
    dc->RestoreDC(saved);
}

namespace {
// 0 stands for no picture, the same value a new cache key starts with.
uint64_t MetafileVersion(const CWMF *metafile)
{
    return metafile ? metafile->GetVersion() : 0;
}
} // namespace

CStockParamParts *CLbWmfParts::CreateStockParam()
{
    return new CStockParamWmfParts;
}

bool CStockParamWmfParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    // The cast relies on the key being used with a metafile part, as it is when the part makes the
    // key through its own CreateStockParam. Comparing versions spares the key a copy of the
    // picture's bytes.
    metafile = MetafileVersion(static_cast<CLbWmfParts *>(part)->GetMetafile());
    return true;
}

bool CStockParamWmfParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    return CStockParamRectParts::IsSame(part, deviceSize) &&
           metafile == MetafileVersion(static_cast<CLbWmfParts *>(part)->GetMetafile());
}

// --- break-up ---

namespace {

// One slot of the break-up's object table: the pen's values, or -1 (free)
// and -2 (taken by another kind of object).
struct PenSlot {
    int style = -1, widthX = -1, widthY = -1;
    // Wider than a COLORREF, so that -1 cannot equal a real colour.
    int64_t color = -1;
};

constexpr size_t kBreakUpSlots = 255;

bool CreatesObject(uint16_t function)
{
    switch (function) {
    case 0x02FB: // font
    case 0x00F7: // palette
    case 0x01F9: // pattern brush
    case 0x0142: // DIB pattern brush
    case 0x06FF: // region
        return true;
    default: return false;
    }
}

} // namespace

// Pens are switched off in the part's own bytes, so a second call finds no marker pens left and
// adds nothing.
void CLbWmfParts::ConvertToParts(CLbPage *page)
{
    if (!m_pWmf || m_pWmf->IsEnhanced() || !m_pWmf->Bits())
        return;
    MemBlock &bits = m_pWmf->Bits();
    const int upi = m_pWmf->UnitsPerInch();
    // Pen widths in metafile units, 1/288 and 1/144 inch: at 1440 units per inch, 1476 / 288 gives
    // 5 and 1476 / 144 gives 10.
    const int cutWidth = (upi + 36) / 288, foldWidth = (upi + 36) / 144;
    auto markerType = [&](const PenSlot &p) {
        // Only solid pens (style 0) count, which also rules out free slots and those held by other
        // objects.
        if (p.style != 0)
            return 0;
        if (p.color == kCutMarkerColor && p.widthX == cutWidth)
            return 6;
        if (p.color == kFoldMarkerColor && p.widthX == foldWidth)
            return 7;
        return 0;
    };

    // Metafile units onto the bounding box of the turned rectangle.
    CRectD box;
    if (m_nPoints >= 2) {
        const CRectD r = PointsBox();
        CPointD c[4];
        GetRotatedRectCorners(m_dAngle * std::numbers::pi / 180.0, r.left, r.top, r.right, r.bottom, c);
        GetBoundingRectD(4, c, box);
    }
    const IntRect bounds = m_pWmf->Bounds();
    const double mw = m_pWmf->Width(), mh = m_pWmf->Height();
    // Without a page, a box or a picture size there is nothing to map onto, and map would divide
    // by zero; the walk then only switches pens off.
    const bool canMap = page && m_nPoints >= 2 && mw != 0 && mh != 0;
    auto map = [&](int x, int y) {
        return CPointD((x - bounds.left) * box.Width() / mw + box.left, (y - bounds.top) * box.Height() / mh + box.top);
    };

    std::array<PenSlot, kBreakUpSlots> table;
    int current = -1; // no pen of the table selected yet
    CPointD position = canMap ? map(0, 0) : CPointD();

    // The page owns a part it accepts; a refused one is deleted here.
    auto add = [&](CLbParts *part) {
        if (!page->AddPart(part))
            delete part;
    };
    auto polyPart = [&](const metafile::WmfRecord &r, size_t firstWord, size_t count, bool closed, int type) {
        auto *poly = new CLbPolyParts;
        for (size_t i = 0; i < count; ++i)
            poly->AddPoint(map(r.S(firstWord + 2 * i), r.S(firstWord + 2 * i + 1)));
        poly->SetClosed(closed);
        poly->Look().pen.nLineType = type;
        add(poly);
    };

    // The walk is held to the smaller of the block's size and the picture's recorded size, so it
    // never leaves the memory.
    const std::span<const uint8_t> view(bits.data(), std::min<size_t>(bits.size(), m_pWmf->Size()));
    metafile::WalkWmfRecords(view, [&](const metafile::WmfRecord &r) {
        switch (r.function) {
        case metafile::META_CREATEPENINDIRECT:
        {
            // A metafile names its objects by index, and a new object takes the lowest free one,
            // hence the search from the start.
            auto slot = std::find_if(table.begin(), table.end(), [](const PenSlot &p) { return p.style == -1; });
            if (slot == table.end())
                return true; // a full table records nothing more
            // A record too short to describe a pen still takes its slot, or later indices would
            // shift.
            if (r.ParamWords() < 5) {
                slot->style = -2;
                return true;
            }
            *slot = {r.U(0), r.S(1), r.S(2), int64_t(r.U32(3))};
            if (markerType(*slot)) {
                // Switch the pen off in the picture itself.
                uint8_t *style = bits.data() + r.offset + 6;
                style[0] = PS_NULL;
                style[1] = 0;
            }
            return true;
        }
        case metafile::META_CREATEBRUSHINDIRECT:
        {
            auto slot = std::find_if(table.begin(), table.end(), [](const PenSlot &p) { return p.style == -1; });
            if (slot != table.end())
                slot->style = -2;
            return true;
        }
        case metafile::META_DELETEOBJECT:
            // If the freed slot is the current one, its style becomes -1 and the lines that follow
            // match no marker.
            if (r.ParamWords() >= 1 && r.U(0) < kBreakUpSlots)
                table[r.U(0)] = PenSlot{};
            return true;
        case metafile::META_SELECTOBJECT:
            // As unsigned numbers -1 and -2 are huge and fail this test, so selecting a brush or
            // font leaves the current pen as it is.
            if (r.ParamWords() >= 1 && r.U(0) < kBreakUpSlots && unsigned(table[r.U(0)].style) < 128)
                current = r.U(0);
            return true;
        default: break;
        }
        if (CreatesObject(r.function)) {
            // Other objects take their slot too, so the indices stay in step.
            auto slot = std::find_if(table.begin(), table.end(), [](const PenSlot &p) { return p.style == -1; });
            if (slot != table.end())
                slot->style = -2;
            return true;
        }
        // Everything above must run without a page too, as it switches the pens off; from here on
        // parts are made.
        if (!canMap || current < 0)
            return true;
        const int type = markerType(table[size_t(current)]);
        if (!type)
            return true;
        const size_t words = r.ParamWords();
        switch (r.function) {
        case metafile::META_MOVETO:
            // Move and line records hold y before x, while the point lists of polylines and
            // polygons hold x first.
            if (words >= 2)
                position = map(r.S(1), r.S(0));
            break;
        case metafile::META_LINETO:
            if (words >= 2) {
                const CPointD to = map(r.S(1), r.S(0));
                auto *line = new CLbLineParts;
                line->AddPoint(position);
                line->MoveHandle(nullptr, 1, to.x - position.x, to.y - position.y);
                line->Look().pen.nLineType = type;
                add(line);
                // The next line record starts where this one ended.
                position = to;
            }
            break;
        case metafile::META_POLYLINE:
        case metafile::META_POLYGON:
            // The point count must fit the record: 7 words hold the count and 3 points, so a count
            // of 4 is skipped. Testing words first keeps words - 1 from wrapping round.
            if (words >= 1 && r.U(0) <= (words - 1) / 2)
                polyPart(r, 1, r.U(0), r.function == metafile::META_POLYGON, type);
            break;
        case metafile::META_POLYPOLYGON:
        {
            if (words < 1)
                break;
            const size_t polys = r.U(0);
            // The list of counts must lie inside the record before it is summed.
            if (polys > words - 1)
                break;
            size_t total = 0;
            for (size_t i = 0; i < polys; ++i)
                total += r.U(1 + i);
            // One bad count drops the whole record. Polygons of 3 and 4 points need 1 + 2 + 14 =
            // 17 words, and (17 - 1 - 2) / 2 = 7 just admits them; their points start at words 3
            // and 9.
            if (total > (words - 1 - polys) / 2)
                break;
            size_t at = 1 + polys;
            for (size_t i = 0; i < polys; ++i) {
                polyPart(r, at, r.U(1 + i), true, type);
                at += 2 * size_t(r.U(1 + i));
            }
            break;
        }
        default: break;
        }
        return true;
    });
}
