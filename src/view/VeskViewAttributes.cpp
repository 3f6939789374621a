// The design view's members behind the format bars: face, size and colour
// of text, line type, colour and width and the fill colour of figures, each
// applied to the selection as one undo step, and the common face, size and
// colour of the selected art text and merge frames that the font bar shows.
#include "view/VeskView.h"
#include "foundation/ClampedInt.h"

#include "codeparts/LbFrameParts.h"
#include "document/VeskDoc.h"
#include "foundation/NumberText.h"
#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/VectorLook.h"
#include "platform/Codepage.h"
#include "platform/Strings.h"
#include "textparts/LbArtTextParts.h"
#include "textengine/TextEngine.h"
#include "textparts/LbTextParts.h"
#include "view/ViewServices.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using AttrValue = std::variant<std::monostate, std::string, int, uint32_t, double>;

constexpr int kCodeFill = 10;
constexpr int kCodeLine = 20;

bool SamePen(const PENPARAM &a, const PENPARAM &b)
{
    return a.nLineType == b.nLineType && a.dWidth == b.dWidth && a.crColor == b.crColor;
}

bool SameFill(const FILLPARAM &a, const FILLPARAM &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The art text and merge frames whose face, size and colour the font bar
// shows beside those of the text parts.
bool ShowsFontOnBar(CLbParts *part)
{
    if (part->IsLocked(1))
        return false;
    return dynamic_cast<CLbFrameParts *>(part) || dynamic_cast<CLbArtTextParts *>(part);
}

// Size text of the font bar: whole points as "%d", else "%.1f".
std::string SizeText(double points)
{
    const double tenths = std::round(points * 10.0);
    if (std::fmod(tenths, 10.0) != 0.0)
        return FixedText(points, 1);
    return std::to_string(ClampedTrunc(points));
}

} // namespace

bool CVeskView::SelectionHasTextParts(bool text, bool frames, bool art) const
{
    if (!CurPage)
        return false;
    for (CLbParts *p : CurPage->GetSelection()) {
        if (p->IsLocked(1))
            continue;
        if ((text && dynamic_cast<CLbTextParts *>(p)) || (frames && dynamic_cast<CLbFrameParts *>(p)) ||
            (art && dynamic_cast<CLbArtTextParts *>(p)))
            return true;
    }
    return false;
}

bool CVeskView::SelectionHasFigureParts() const
{
    if (!CurPage)
        return false;
    for (CLbParts *p : CurPage->GetSelection())
        if (!p->IsLocked(1) && dynamic_cast<VectorPart *>(p))
            return true;
    return false;
}

bool CVeskView::SelectionHasAutoFitText() const
{
    if (!CurPage)
        return false;
    for (CLbParts *p : CurPage->GetSelection())
        if (auto *t = dynamic_cast<CLbTextParts *>(p); t && t->m_layout.AutoFit() != 0)
            return true;
    return false;
}

bool CVeskView::ApplyTextAttribute(CLbParts *part, int code, const AttrValue &value)
{
    auto *text = dynamic_cast<CLbTextParts *>(part);
    auto *art = dynamic_cast<CLbArtTextParts *>(part);
    auto *frame = dynamic_cast<CLbFrameParts *>(part);
    if (!text && !art && !frame) {
        // Kinds without text attributes of their own take the code as a
        // plain property; they are neither redrawn nor marked. A face goes
        // to none of them: their property 1 is the replacement list of a
        // document's missing faces, which a face name is not.
        if (std::holds_alternative<std::string>(value))
            return false;
        part->SetProperty(unsigned(code), nullptr, nullptr);
        return false;
    }
    part->Invalidate(&Host, 1);
    bool changed = false;
    const std::string *face = std::get_if<std::string>(&value);
    const int number = std::holds_alternative<int>(value)        ? std::get<int>(value)
                       : std::holds_alternative<uint32_t>(value) ? int(std::get<uint32_t>(value))
                                                                 : 0;
    if (text) {
        int result = 1;
        changed = text->SetTextAttribute(AppServices::Get().GetTextMetrics(), code, value, nullptr, result);
    } else if (art) {
        CLbArtTextParts::AttrValue v;
        if (face)
            v.face = *face;
        v.size = uint16_t(std::clamp(number, 0, 0xFFFF));
        v.color = COLORREF(number);
        changed = art->SetAttribute(code, v) != 0;
    } else {
        const int32_t n = number;
        const void *in = code == 1 || code == 15 ? static_cast<const void *>(face) : code == 16 ? nullptr : &n;
        if (code == 16 || in)
            changed = frame->SetToolProperty(unsigned(code), in, nullptr);
    }
    if (changed)
        if (CVeskDoc *doc = GetDocument())
            doc->SetModifiedFlag(true);
    part->Invalidate(&Host, 1);
    return changed;
}

void CVeskView::SetFontNameOfSelection(const std::string &face, int kind)
{
    if (SheetView || !CurPage)
        return;
    const int code = kind == 0 ? 1 : kind == 1 ? 15 : 16;
    Host.PushUndo();
    for (CLbParts *p : CurPage->GetSelection())
        ApplyTextAttribute(p, code, face);
}

void CVeskView::SetFontSizeOfSelection(double points)
{
    if (SheetView || !CurPage)
        return;
    const int tenths = ClampedTrunc(points * 10.0);
    Host.PushUndo();
    for (CLbParts *p : CurPage->GetSelection())
        ApplyTextAttribute(p, 2, tenths);
}

void CVeskView::SetTextColorOfSelection(COLORREF color)
{
    if (SheetView || !CurPage)
        return;
    Host.PushUndo();
    for (CLbParts *p : CurPage->GetSelection())
        ApplyTextAttribute(p, 4, uint32_t(color));
}

namespace {

// Changes one record (line or fill) of every selected part that answers it,
// each part redrawn; true when some part changed.
template <class Record, class Same, class Change>
bool ChangeSelectionRecord(CLbPage &page, CLbEventDefine &host, int code, Same same, Change change)
{
    bool any = false;
    for (CLbParts *p : page.GetSelection()) {
        Record record;
        if (!p->GetProperty(unsigned(code), &record, nullptr))
            continue;
        p->Invalidate(&host, 1);
        const Record before = record;
        change(record);
        if (!same(before, record) && p->SetProperty(unsigned(code), &record, nullptr))
            any = true;
        p->Invalidate(&host, 1);
    }
    return any;
}

} // namespace

namespace {

// One bar choice on a record of the selected parts: one undo step, the
// document marked when some part changed.
template <class Record, class Same, class Change>
void ChangeSelection(CVeskView &view, int code, Same same, Change change)
{
    if (view.SheetView || !view.CurPage)
        return;
    view.Host.PushUndo();
    if (ChangeSelectionRecord<Record>(*view.CurPage, view.Host, code, same, change))
        view.GetDocument()->SetModifiedFlag(true);
}

} // namespace

void CVeskView::SetLineTypeOfSelection(int type)
{
    // A cut or fold line is placed by its points: point editing comes on
    // for a single part.
    if (!SheetView && CurPage && (type == 6 || type == 7) && CurPage->GetSelection().size() == 1) {
        PointEditMode = 1;
        ui::View::InvalidateRect(nullptr, true);
    }
    ChangeSelection<PENPARAM>(*this, kCodeLine, SamePen, [type](PENPARAM &pen) { pen.nLineType = type; });
}

void CVeskView::SetLineColorOfSelection(COLORREF color)
{
    ChangeSelection<PENPARAM>(*this, kCodeLine, SamePen, [color](PENPARAM &pen) { pen.crColor = color; });
}

void CVeskView::SetLineWidthOfSelection(int width)
{
    ChangeSelection<PENPARAM>(*this, kCodeLine, SamePen, [width](PENPARAM &pen) { pen.dWidth = double(width); });
}

void CVeskView::SetFillColorOfSelection(COLORREF color)
{
    ChangeSelection<FILLPARAM>(*this, kCodeFill, SameFill, [color](FILLPARAM &fill) { SetFillFaceColor(fill, color); });
}

void CVeskView::SetFillFaceColor(FILLPARAM &fill, COLORREF color)
{
    // A solid fill shows its face colour; a gradient starts from the first
    // stop at position 0, and keeps its other stops.
    fill.crFace = color;
    GRADPARAM &g = fill.grad;
    const int count = std::clamp(g.nColorCount, 0, kGradMaxStops);
    for (int i = 0; i < count; ++i)
        if (g.nPositions[i] == 0) {
            g.crColors[i] = color;
            break;
        }
}

bool CVeskView::GetCommonTextAttributes(CommonTextAttributes &out) const
{
    if (!CurPage)
        return false;
    std::vector<CLbTextParts *> parts;
    if (auto *edited = dynamic_cast<CLbTextParts *>(CurPage->m_pInPlaceEditPart)) {
        parts.push_back(edited);
    } else {
        for (CLbParts *p : CurPage->GetSelection())
            if (auto *t = dynamic_cast<CLbTextParts *>(p); t && !p->IsLocked(1))
                parts.push_back(t);
    }
    if (parts.empty())
        return false;
    // A value is kept while every part reads it alike; the first part that
    // differs (or has none common over its text) drops it for good.
    bool jpnAlive = true, engAlive = true, sizeAlive = true, colorAlive = true;
    for (CLbTextParts *t : parts) {
        const int unpacked = t->UnpackEditBuffer();
        auto query = [t](int code, TextAttrValue &v) { return t->Buff() && t->QueryAttributeOverRange(0, INT_MAX, code, v); };
        TextAttrValue jpn, eng, size, color, fill;
        const bool hasJpn = query(1, jpn), hasEng = query(15, eng), hasSize = query(2, size);
        const bool hasColor = query(23, color);
        // A gradient face has no single colour to show.
        const bool gradient = query(21, fill) && std::holds_alternative<int>(fill) && std::get<int>(fill) == 4;
        if (unpacked == 1)
            t->PackEditBuffer();
        auto merge = [](bool &alive, bool has, auto value, auto &slot) {
            if (!alive)
                return;
            if (!has || (slot && *slot != value)) {
                alive = false;
                slot.reset();
            } else {
                slot = value;
            }
        };
        const std::string *j = std::get_if<std::string>(&jpn), *e = std::get_if<std::string>(&eng);
        merge(jpnAlive, hasJpn && j, j ? *j : std::string(), out.japanese);
        merge(engAlive, hasEng && e, e ? *e : std::string(), out.latin);
        if (!hasJpn || !hasEng || !j || !e || *j != *e)
            out.facesEqual = false;
        const int *sz = std::get_if<int>(&size);
        merge(sizeAlive, hasSize && sz, sz ? *sz : 0, out.size);
        const int *c = std::get_if<int>(&color);
        merge(colorAlive, hasColor && c && !gradient, c ? COLORREF(uint32_t(*c)) : COLORREF(0), out.color);
    }
    return true;
}

void CVeskView::GetCommonFontName(std::string &out, int kind)
{
    if (!CurPage)
        return;
    bool set = !out.empty();
    for (CLbParts *p : CurPage->GetSelection()) {
        if (!ShowsFontOnBar(p))
            continue;
        std::string japanese, latin;
        auto faceOf = [p](int code) {
            std::vector<std::string> faces;
            if (auto *art = dynamic_cast<CLbArtTextParts *>(p)) {
                CLbArtTextParts::AttrQuery q;
                art->GetFontNames(code, q);
                faces = q.faces;
            } else {
                p->GetProperty(unsigned(code), &faces, nullptr);
            }
            return faces.empty() ? std::string() : faces.back();
        };
        if (kind == 2) {
            if (faceOf(1) != faceOf(15)) {
                out.clear();
                return;
            }
            if (!set) {
                out = codepage::fromUnicodeLossy(strings::text(42149));
                set = true;
            }
            continue;
        }
        const std::string face = faceOf(kind == 0 ? 1 : 15);
        if (!set) {
            out = face;
            set = true;
        } else if (face != out) {
            out.clear();
            return;
        }
    }
}

void CVeskView::GetCommonFontSize(std::string &out)
{
    if (!CurPage)
        return;
    bool set = !out.empty();
    double common = set ? LeadingNumber(out) : 0.0;
    for (CLbParts *p : CurPage->GetSelection()) {
        if (!ShowsFontOnBar(p))
            continue;
        double size = 0;
        if (auto *art = dynamic_cast<CLbArtTextParts *>(p)) {
            CLbArtTextParts::AttrQuery q;
            art->GetFontNames(2, q);
            size = q.size / 10.0;
        } else {
            p->GetProperty(2, &size, nullptr);
        }
        if (!set) {
            common = size;
            out = SizeText(size);
            set = true;
        } else if (size != common) {
            out.clear();
            return;
        }
    }
}

void CVeskView::GetCommonTextColor(COLORREF &color)
{
    if (!CurPage)
        return;
    bool set = color != COLORREF(-1);
    for (CLbParts *p : CurPage->GetSelection()) {
        if (!ShowsFontOnBar(p))
            continue;
        COLORREF c = 0;
        if (auto *art = dynamic_cast<CLbArtTextParts *>(p)) {
            CLbArtTextParts::AttrQuery q;
            art->GetFontNames(4, q);
            c = q.color;
        } else {
            int32_t v = 0;
            p->GetProperty(4, &v, nullptr);
            c = COLORREF(v);
        }
        if (!set) {
            color = c;
            set = true;
        } else if (c != color) {
            color = COLORREF(-1);
            return;
        }
    }
}
