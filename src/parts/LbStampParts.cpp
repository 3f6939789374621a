/*
 * Shows a seal: text inside a round or square frame that can be turned and mirrored, its text and
 * look described by one fixed-size byte record. Scaling and handle drags change the frame first
 * and then pass a matching factor to ScaleStampFont, while a new face, size or style goes through
 * AutoSizeStamp. Drag keys noted by DragHandleContent are used by the next MoveHandle. DrawDirect
 * draws frame and characters, and may itself lower the font size in the record.
 */
#include "parts/LbStampParts.h"

#include "parts/FontReplace.h"
#include "foundation/LbFDC.h"
#include "parts/LbEventDefine.h"
#include "parts/StampLayout.h"
#include "platform/Codepage.h"
#include "platform/Dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

VESK_IMPLEMENT_SERIAL(CLbStampParts, CLbRectParts, CLbParts::kSchema)

static_assert(StampRecord::kSize == 320 + 256 * 32);

namespace {

// A cut to n bytes that keeps double-byte characters whole.
std::string CutOnCharacter(std::string_view s, size_t n)
{
    size_t end = 0;
    while (end < s.size()) {
        const size_t len = codepage::charLength(s, end);
        // A character that would cross n is dropped whole: two double-byte characters cut to 3
        // bytes leave 2 bytes.
        if (end + len > n)
            break;
        end += len;
    }
    return std::string(s.substr(0, end));
}

} // namespace

// --- the record ---

StampRecord StampRecord::Default()
{
    StampRecord r;
    r.SetText("\x88\xf3\x8a\xd3"); // 印鑑
    r.SetFaceName("\x82\x6c\x82\x72 \x96\xbe\x92\xa9");
    r.SetFontSize(140);
    r.SetColor(0x0000FF);
    r.SetVertical(true);
    return r;
}

std::string StampRecord::Text() const
{
    const char *p = reinterpret_cast<const char *>(bytes.data() + 2);
    // Loaded records are not checked: the terminator may be missing.
    const size_t n = std::min<size_t>(strnlen(p, kTextField), kMaxText);
    return CutOnCharacter(std::string_view(p, n), kMaxText);
}

void StampRecord::SetText(std::string_view cp932)
{
    const std::string cut = CutOnCharacter(cp932.substr(0, cp932.find('\0')), kMaxText);
    // Clearing the whole field first removes the rest of a longer old text. The length stored at
    // offset 0 is in bytes, so two double-byte characters give 4.
    std::fill(bytes.begin() + 2, bytes.begin() + 2 + kTextField, 0);
    std::memcpy(bytes.data() + 2, cut.data(), cut.size());
    SetU16(0, uint16_t(cut.size()));
}

std::string StampRecord::FaceName() const
{
    const char *p = reinterpret_cast<const char *>(bytes.data() + 259);
    // Reading stops one byte short of the field, so a name without a terminator still ends inside
    // it; SetFaceName cuts to the same length.
    return std::string(p, strnlen(p, kFaceField - 1));
}

void StampRecord::SetFaceName(std::string_view cp932)
{
    const std::string cut = CutOnCharacter(cp932.substr(0, cp932.find('\0')), kFaceField - 1);
    std::fill(bytes.begin() + 259, bytes.begin() + 259 + kFaceField, 0);
    std::memcpy(bytes.data() + 259, cut.data(), cut.size());
}

CRectD StampRecord::CharRect(int i) const
{
    if (i < 0 || i >= kMaxChars)
        return {};
    double v[4];
    // Each rectangle takes four doubles, 32 bytes, after the first 320 bytes: number 2 starts at
    // 384. Copying bytes puts no demand on the alignment of the buffer.
    std::memcpy(v, bytes.data() + 320 + size_t(i) * 32, 32);
    return CRectD(v[0], v[1], v[2], v[3]);
}

void StampRecord::SetCharRect(int i, const CRectD &r)
{
    if (i < 0 || i >= kMaxChars)
        return;
    const double v[4] = {r.left, r.top, r.right, r.bottom};
    std::memcpy(bytes.data() + 320 + size_t(i) * 32, v, 32);
}

// --- the part ---

CLbStampParts::CLbStampParts() = default;

CLbStampParts::CLbStampParts(const CLbStampParts &other)
    : CLbRectParts(other), m_natural(other.m_natural), m_record(other.m_record)
{
}

CLbStampParts::~CLbStampParts() = default;

void CLbStampParts::SetSizeFromFirstPoint(const CPointD &size)
{
    if (m_nPoints < 2)
        ResizePoints(2);
    m_pPoints[1] = {m_pPoints[0].x + size.x, m_pPoints[0].y + size.y};
    RecalcGeometry();
}

void CLbStampParts::Serialize(Archive &ar)
{
    CLbRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_natural.x << m_natural.y;
        ar.Write(m_record.bytes.data(), m_record.bytes.size());
        return;
    }
    // The schema handed down is not needed: the form never changed.
    FetchSchema(ar);
    ar >> m_natural.x >> m_natural.y;
    ar.ReadExact(m_record.bytes.data(), m_record.bytes.size());
}

void CLbStampParts::Scale(CLbEventDefine *host, double sx, double sy, CPointD centre)
{
    if (m_bLock)
        return;
    // The font normally follows the height, but with box handles both sides take the smaller
    // factor and so does the font: 1.2 and 1.5 give 1.2 there and 1.5 otherwise.
    const double factor = host && !IsFineSelect(host) ? std::min(sx, sy) : sy;
    CLbRectParts::Scale(host, sx, sy, centre);
    ScaleStampFont(*this, nullptr, factor);
    m_nDragKeys = 0;
}

void CLbStampParts::MoveHandle(CLbEventDefine *, int index, double dx, double dy)
{
    if (m_bLock)
        return;
    double sx = 1, sy = 1;
    ComputeHandleDragRect(sx, sy, dx, dy, index, this);
    // The frame is already resized and committed; the factors only tell how far the font has to
    // follow, and two factors of 1 leave it alone.
    if (sx == 1 && sy == 1)
        return;
    const double factor = (m_nDragKeys & 4) ? std::min(std::fabs(sx), std::fabs(sy)) : std::fabs(sy);
    ScaleStampFont(*this, nullptr, factor);
    m_nDragKeys = 0;
}

void CLbStampParts::Rotate(double degrees, const CPointD *pivot)
{
    RotateMirroredContent(degrees, pivot);
}

void CLbStampParts::MakeSquare()
{
    if (m_bLock || m_nPoints < 2)
        return;
    CPointD c[4];
    GetBoundPolygon(c, 0);
    CRectD reference;
    // The frame's place is noted before any change. Shrinking from the first unturned point shifts
    // the turned frame, and the Move at the end brings its bounding box back to the same left and
    // top.
    GetBoundingRectD(4, c, reference);
    const CRectD box = PointsBox();
    double side = std::min(box.Width(), box.Height());
    if (side == 0)
        side = 1;
    const double oldHeight = box.Height();
    m_pPoints[1] = {m_pPoints[0].x + side, m_pPoints[0].y + side};
    // The font follows the height only: 10 by 4 becomes 4 by 4 with factor 1, while 4 by 10 gives
    // 0.4.
    ScaleStampFont(*this, nullptr, side / (oldHeight == 0 ? 1 : oldHeight));
    RecalcGeometry();
    GetBoundPolygon(c, 0);
    CRectD now;
    GetBoundingRectD(4, c, now);
    Move(reference.left - now.left, reference.top - now.top);
}

void CLbStampParts::FitToContent(double *, Dc *)
{
    if (m_nPoints < 1)
        return;
    SetSizeFromFirstPoint(m_natural);
}

void CLbStampParts::Flip(CLbEventDefine *, int horizontal)
{
    if (m_bLock)
        return;
    // The toggles also reduce a half turn with both flips to no turn and no flips, which the base
    // class's Flip does not do.
    if (horizontal)
        ToggleFlipHorizontal();
    else
        ToggleFlipVertical();
}

void CLbStampParts::DragHandleContent(CLbEventDefine *host, int keyFlags, int &, CPointD &, int, int, int, int)
{
    if (IsFineSelect(host))
        m_nDragKeys = keyFlags;
}

CPointD *CLbStampParts::GetBoundPolygon(CPointD out[4], double m)
{
    CRectD box = PointsBox();
    box = CRectD(box.left - m, box.top - m, box.right + m, box.bottom + m);
    if (m_nTurned || m_dAngle != 0) {
        double angle = m_dAngle;
        // Unlike in the base class, the flips change the angle of the frame: 30 degrees becomes
        // 150 with the horizontal flip, 330 with the vertical and 210 with both.
        if (m_wFlip & FLIP_HORIZONTAL)
            angle = NormalizeDegrees(180 - angle);
        if (m_wFlip & FLIP_VERTICAL)
            angle = NormalizeDegrees(360 - angle);
        GetRotatedRectCorners(angle * std::numbers::pi / 180, box.left, box.top, box.right, box.bottom, out);
    } else {
        GetRectCorners(box.left, box.top, box.right, box.bottom, out);
    }
    return out;
}

CLbParts *CLbStampParts::Clone(int)
{
    return new CLbStampParts(*this);
}

bool CLbStampParts::GetProperty(unsigned id, void *out, int *)
{
    if (id != kPropStampFace || !out)
        return false;
    static_cast<std::vector<std::string> *>(out)->push_back(m_record.FaceName());
    return true;
}

bool CLbStampParts::SetProperty(unsigned id, const void *in, int *extra)
{
    if (id != kPropStampFace)
        return false;
    if (extra && *extra)
        return true;
    if (!in)
        return true;
    const auto &pairs = *static_cast<const FontReplacements *>(in);
    const std::string face = m_record.FaceName();
    // The first matching pair wins, and the name from before is what is matched: with A to B and B
    // to C, a stamp in face A ends in B.
    for (const auto &[from, to] : pairs)
        if (from == face) {
            m_record.SetFaceName(to);
            break;
        }
    return true;
}

bool CLbStampParts::SetStampProperty(Dc *dc, int id, const void *value, const int *mask)
{
    // The id fixes what value points to: a C string, a uint16_t, two ints or a COLORREF. Only the
    // face is tested for null. A new colour needs no new layout.
    switch (id) {
    case STAMP_FACE:
    {
        const char *face = static_cast<const char *>(value);
        if (face && m_record.FaceName() != face) {
            m_record.SetFaceName(face);
            AutoSizeStamp(dc, *this);
        }
        return true;
    }
    case STAMP_SIZE:
    {
        const uint16_t size = *static_cast<const uint16_t *>(value);
        if (size != m_record.FontSize()) {
            m_record.SetFontSize(size);
            AutoSizeStamp(dc, *this);
        }
        return true;
    }
    case STAMP_STYLE:
    {
        const int *v = static_cast<const int *>(value);
        uint16_t style = m_record.Style();
        const uint16_t bits[2] = {StampRecord::STYLE_BOLD, StampRecord::STYLE_ITALIC};
        // mask picks the bits to touch: mask {1, 0} with values {1, 0} sets bold and keeps italic
        // as it was. A null mask changes neither.
        for (int i = 0; i < 2; ++i)
            if (mask && mask[i])
                style = v[i] ? uint16_t(style | bits[i]) : uint16_t(style & ~bits[i]);
        m_record.SetStyle(style);
        AutoSizeStamp(dc, *this);
        return true;
    }
    case STAMP_COLOR:
    {
        const COLORREF c = *static_cast<const COLORREF *>(value);
        if (c != m_record.Color())
            m_record.SetColor(c);
        return true;
    }
    default: return false;
    }
}

void CLbStampParts::DrawDirect(Dc *dc, DRAWOPTIONS *options)
{
    DrawGhostOutline(dc, options);
    if (!options) {
        // A plain redraw never shows characters larger than the frame holds.
        const int fits = CalcStampFontSize(dc, m_record, m_natural.x, m_natural.y);
        // The lowered size is written to the record and stays after the redraw: 140 with room for
        // 90 becomes 90, but not less than kMinFontSize.
        if (m_record.FontSize() > fits && fits > 0) {
            m_record.SetFontSize(std::max(fits, StampRecord::kMinFontSize));
            PrepareStampLayout(dc, *this, std::nullopt, false);
        }
    } else if (options->m_bNoRenderCache && (dc->IsPrinting() || options->m_bNoFrames)) {
        return;
    }
    if (m_nPoints < 2)
        return;
    const int saved = dc->SaveDC();
    const CRectD box = PointsBox();
    const IntRect whole = box.ToCRect();
    const int g = std::max({whole.Width(), whole.Height(), 10});
    IntPoint corners[2] = {{whole.left, whole.top}, {whole.left + g, whole.top + g}};
    // The corners must be converted while the old mapping is in force. The calls below map a
    // square of g units to the pixels it covered before, so sizes hold and the box's top left
    // becomes (0, 0).
    dc->LPtoDP(corners, 2);
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowOrg(0, 0);
    dc->SetWindowExt(g, g);
    dc->SetViewportOrg(corners[0].x, corners[0].y);
    dc->SetViewportExt(std::max(corners[1].x - corners[0].x, 1), std::max(corners[1].y - corners[0].y, 1));
    const int oldBk = dc->SetBkMode(TRANSPARENT);

    const double w = box.Width(), h = box.Height();
    const double fw = GetStampFrameWidth(m_record, w, h);
    double b = m_dAngle;
    // The frame gets its mirrored angle in degrees: 30 becomes 330 with the horizontal flip, 150
    // with the vertical and 210 with both. The characters get the plain angle and the flip bits
    // instead.
    if (b != 0) {
        if (m_wFlip & FLIP_HORIZONTAL)
            b = 360 - b;
        if (m_wFlip & FLIP_VERTICAL)
            b = b <= 180 ? 180 - b : 540 - b;
    }
    const double angle = m_dAngle * std::numbers::pi / 180;
    const COLORREF color = m_record.Color() & 0xFFFFFF;
    const bool inverted = m_record.Inverted();
    // Inverted stamps clip first, so the coloured fill leaves the characters open and they are not
    // drawn afterwards. RestoreDC removes the clip.
    if (inverted)
        ClipStampGlyphs(m_record, dc, w / 2, h / 2, angle, m_wFlip);
    {
        CLbFDC fdc(dc);
        PENPARAM pen;
        pen.nLineType = 1;
        pen.dWidth = fw;
        pen.crColor = color;
        FILLPARAM fill;
        fill.nFillMode = inverted || !(m_record.Style() & StampRecord::STYLE_TRANSPARENT) ? 1 : 0;
        fill.crFace = inverted ? color : 0xFFFFFF;
        SetFdcDrawParams(&pen, &fill, nullptr, &fdc, nullptr, 0);
        // A seal's ring is its look: printed as a circle, not as a polygon
        // of whole logical units.
        fdc.m_bSmoothCurves = 1;
        if (m_record.Square())
            fdc.DrawRoundRect(0, 0, w, h, 0.2 * w, 0.2 * h, b, w / 2, h / 2);
        else
            fdc.DrawEllipse(0, 0, w, h, b, w / 2, h / 2);
    }
    if (!inverted)
        DrawStampGlyphs(m_record, dc, w / 2, h / 2, angle, m_wFlip);
    dc->SetBkMode(oldBk);
    dc->RestoreDC(saved);
}

CStockParamParts *CLbStampParts::CreateStockParam()
{
    return new CStockParamStampParts;
}

bool CStockParamStampParts::Store(CLbParts *part, const IntSize &deviceSize)
{
    CStockParamRectParts::Store(part, deviceSize);
    auto *seal = static_cast<CLbStampParts *>(part);
    natural = seal->NaturalSize();
    record = seal->Record().bytes;
    return true;
}

bool CStockParamStampParts::IsSame(CLbParts *part, const IntSize &deviceSize)
{
    auto *seal = static_cast<CLbStampParts *>(part);
    // The record is compared byte for byte, so even a font size lowered by a redraw makes the part
    // differ.
    return CStockParamRectParts::IsSame(part, deviceSize) && natural.x == seal->NaturalSize().x &&
           natural.y == seal->NaturalSize().y && record == seal->Record().bytes;
}
