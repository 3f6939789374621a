// The text style toggles (bold and italic of either face, underline,
// shadow), the writing direction and the alignment commands of the design
// view: they change the selected texts as one undo step, or, with no text
// selected, the document's defaults for new text. Their update handlers
// show the selection's common state, which the font and alignment bars'
// buttons mirror.
#include "view/VeskView.h"
#include "view/ViewCommandIds.h"

#include "codeparts/LbFrameParts.h"
#include "document/VeskDoc.h"
#include "parts/AppServices.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/ui/CmdTarget.h"
#include "textengine/TextEngine.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"

namespace {

// Registers the style, direction and alignment commands together with their update handlers. A
// command first asks HasTextTarget whether the selection holds an unlocked part of a kind it acts
// on, and this decides between changing parts and changing defaults. Texts, art texts and text
// frames are reached through different property calls, which the helpers bring down to one style
// index or one layout kind. The style toggles take their new value from CommonTextStyle, which
// also sets the check mark, so the button and the next press agree.
constexpr unsigned ID_JPN_BOLD = 32876, ID_JPN_ITALIC = 32877, ID_UNDERLINE = 32879, ID_SHADOW = 32878;
constexpr unsigned ID_LATIN_BOLD = 33007, ID_LATIN_ITALIC = 33008;

// The kinds a command acts on.
enum Targets { kText = 1, kFrame = 2, kArt = 4 };

// A merge frame that shows text (the others draw codes or pictures).
CLbFrameParts *TextFrame(CLbParts *p)
{
    // Null for a part of another class as well as for a frame of another kind, so one test of the
    // result covers both.
    auto *f = dynamic_cast<CLbFrameParts *>(p);
    return f && f->m_nKind == CLbFrameParts::kText ? f : nullptr;
}

bool IsTarget(CLbParts *p, int kinds)
{
    // A locked part is no target of any kind; HasTextTarget is therefore false for a selection of
    // locked parts only.
    if (p->IsLocked(1))
        return false;
    return ((kinds & kText) && dynamic_cast<CLbTextParts *>(p)) || ((kinds & kFrame) && TextFrame(p)) ||
           ((kinds & kArt) && dynamic_cast<CLbArtTextParts *>(p));
}

// The index is shared by every representation of a style: the position in the parts' flag, style
// and mask arrays, the bit number for frames, and the case in the default style helpers. Changing
// one entry's index means changing all of these.
struct StyleCommand {
    unsigned id;
    int index; // in the six style entries
    int kinds;
};
// The kinds have to match what PartStyle can read: it returns nothing for underline and shadow on
// art text, and nothing for shadow on frames.
constexpr StyleCommand kStyles[] = {
    {ID_JPN_BOLD, 0, kText | kFrame | kArt},    {ID_JPN_ITALIC, 1, kText | kFrame | kArt},
    {ID_UNDERLINE, 2, kText | kFrame},          {ID_SHADOW, 3, kText},
    {ID_LATIN_BOLD, 4, kText | kFrame | kArt},  {ID_LATIN_ITALIC, 5, kText | kFrame | kArt},
};

// The style entry of one part: nothing when the part does not have it.
std::optional<int> PartStyle(CLbParts *p, int index, bool &mixed)
{
    mixed = false;
    if (auto *t = dynamic_cast<CLbTextParts *>(p)) {
        TextCommonAttrs a;
        if (!t->GetProperty(CLbTextParts::KIND_STYLE_FLAGS, &a, nullptr))
            return std::nullopt;
        // When mixed is set, the returned value alone does not describe the text, so callers must
        // look at both.
        mixed = !a.flagSame[index];
        return a.flags[index] != 0 ? 1 : 0;
    }
    if (auto *art = dynamic_cast<CLbArtTextParts *>(p)) {
        if (index == 2 || index == 3)
            return std::nullopt;
        CLbArtTextParts::AttrQuery q;
        art->GetFontNames(3, q);
        return q.styles[index] != 0 ? 1 : 0;
    }
    if (auto *f = TextFrame(p)) {
        if (index == 3)
            return std::nullopt;
        // Zeroed first, so that an entry GetProperty does not fill reads as off.
        int32_t v[6] = {};
        f->GetProperty(3, v, nullptr);
        return v[index] != 0 ? 1 : 0;
    }
    return std::nullopt;
}

// The bit of the default text style a toggle flips.
void FlipDefaultStyle(TEXTSTYLE &s, int index)
{
    // XOR changes the one bit and keeps its neighbours: a value of 3 (bold and italic) flipped
    // with bit 1 becomes 2, italic alone.
    auto flip = [&s](size_t off, uint16_t bit) { s.set<uint16_t>(off, uint16_t(s.get<uint16_t>(off) ^ bit)); };
    switch (index) {
    case 0: flip(ts::DecoJpn, 1); break;
    case 1: flip(ts::DecoJpn, 2); break;
    case 2: flip(ts::Deco, 4); break;
    // Shadow takes the whole word instead of a bit: anything other than 0 becomes 0, and 0 becomes
    // 1.
    case 3: s.set<uint16_t>(ts::Shadow, s.get<uint16_t>(ts::Shadow) ? 0 : 1); break;
    case 4: flip(ts::DecoEng, 1); break;
    case 5: flip(ts::DecoEng, 2); break;
    default: break;
    }
}

int DefaultStyle(const TEXTSTYLE &s, int index)
{
    // Reads the same fields and bits that FlipDefaultStyle changes, so the two switches must be
    // kept in step. Underline is bit value 4, hence the shift by 2: a field of 5 gives 1.
    switch (index) {
    case 0: return s.DecoJpn() & 1;
    case 1: return (s.DecoJpn() >> 1) & 1;
    case 2: return (s.get<uint16_t>(ts::Deco) >> 2) & 1;
    case 3: return s.get<uint16_t>(ts::Shadow) ? 1 : 0;
    case 4: return s.DecoEng() & 1;
    case 5: return (s.DecoEng() >> 1) & 1;
    default: return 0;
    }
}

} // namespace

bool CVeskView::HasTextTarget(int kinds) const
{
    if (!CurPage)
        return false;
    for (CLbParts *p : CurPage->GetSelection())
        if (IsTarget(p, kinds))
            return true;
    return false;
}

// Returns nothing when no unlocked part has the entry, the shared value when all that have it
// agree, and 1 as soon as one text is mixed or two parts differ.
std::optional<int> CVeskView::CommonTextStyle(int index) const
{
    if (!CurPage)
        return std::nullopt;
    std::optional<int> common;
    for (CLbParts *p : CurPage->GetSelection()) {
        if (p->IsLocked(1))
            continue;
        bool mixed = false;
        const std::optional<int> v = PartStyle(p, index, mixed);
        // Parts without the entry have no say: for underline, a text and an art text selected
        // together read as the text does.
        if (!v)
            continue;
        // A selection that is partly on reads as on.
        if (mixed || (common && *common != *v))
            return 1;
        common = v;
    }
    return common;
}

bool CVeskView::ApplyTextStyleToSelection(int index)
{
    if (!CurPage)
        return false;
    // Decided once for the whole selection, before any part changes; flipping each part by itself
    // would only swap a mixed selection. With one bold and one plain text the common state is 1,
    // so the first press makes both plain and the second makes both bold.
    const int on = CommonTextStyle(index).value_or(0) ? 0 : 1;
    bool any = false;
    for (CLbParts *p : CurPage->GetSelection()) {
        if (p->IsLocked(1))
            continue;
        bool changed = false;
        p->Invalidate(&Host, 1);
        if (auto *t = dynamic_cast<CLbTextParts *>(p)) {
            TextStyleFlags flags;
            // Only the entry marked in apply is meant to change; the art text mask and the frame
            // bits below do the same job for their kinds.
            flags.apply[index] = true;
            flags.value[index] = on;
            int result = 1;
            changed = t->SetTextAttribute(AppServices::Get().GetTextMetrics(), CLbTextParts::KIND_STYLE_FLAGS, {},
                                          &flags, result);
        } else if (auto *art = dynamic_cast<CLbArtTextParts *>(p)) {
            CLbArtTextParts::AttrValue v;
            v.styles[index] = on;
            int mask[6] = {};
            mask[index] = 1;
            // The index is tested first, so for underline and shadow SetAttribute is not called on
            // art text at all.
            changed = index != 2 && index != 3 && art->SetAttribute(3, v, mask) != 0;
        } else if (auto *f = TextFrame(p)) {
            int32_t v[6] = {};
            v[index] = on;
            // Frames take the selected entry as a bit: index 4 gives 16.
            int bits = 1 << index;
            changed = index != 3 && f->SetToolProperty(3, v, &bits);
        }
        p->Invalidate(&Host, 1);
        any |= changed;
    }
    return any;
}

// Unlike CommonTextStyle, a disagreement gives nothing instead of a value, so no direction or
// alignment button is checked for a mixed selection.
std::optional<int> CVeskView::CommonTextLayout(int kind) const
{
    if (!CurPage)
        return std::nullopt;
    std::optional<int> common;
    for (CLbParts *p : CurPage->GetSelection()) {
        if (!IsTarget(p, kText | kFrame))
            continue;
        int v = 0;
        if (auto *t = dynamic_cast<CLbTextParts *>(p))
            t->GetProperty(unsigned(kind), &v, nullptr);
        else if (auto *f = TextFrame(p)) {
            // Frames hand the value back through a 32-bit integer, which is then widened or copied
            // into the common type.
            int32_t n = 0;
            f->GetProperty(unsigned(kind), &n, nullptr);
            v = n;
        }
        if (common && *common != v)
            return std::nullopt;
        common = v;
    }
    return common;
}

// Sets the value on each unlocked text and text frame, and returns whether at least one reported a
// change; the command handlers mark the document modified on that result.
bool CVeskView::ApplyTextLayoutToSelection(int kind, int value)
{
    if (!CurPage)
        return false;
    bool any = false;
    for (CLbParts *p : CurPage->GetSelection()) {
        if (!IsTarget(p, kText | kFrame))
            continue;
        p->Invalidate(&Host, 1);
        if (auto *t = dynamic_cast<CLbTextParts *>(p)) {
            int result = 1;
            // The |= evaluates the call even when any is already true; a short-circuiting || would
            // leave the parts after the first change untouched.
            any |= t->SetTextAttribute(AppServices::Get().GetTextMetrics(), kind, value, nullptr, result);
        } else if (auto *f = TextFrame(p)) {
            int32_t before = 0;
            f->GetProperty(unsigned(kind), &before, nullptr);
            const int32_t v = value;
            // The old value is compared first, so giving a frame the alignment it already has
            // neither calls SetToolProperty nor counts as a change.
            any |= before != v && f->SetToolProperty(unsigned(kind), &v, nullptr);
        }
        p->Invalidate(&Host, 1);
    }
    return any;
}

void CVeskView::RegisterTextToggleCommands()
{
    using ui::CmdUI;
    // The handlers below capture this by value, because they run long after this function and its
    // locals are gone.
    auto markModified = [this](bool changed) {
        if (changed)
            if (CVeskDoc *doc = GetDocument())
                doc->SetModifiedFlag(true);
    };
    for (const StyleCommand &c : kStyles) {
        OnCommand(c.id, [this, c, markModified](unsigned) {
            CVeskDoc *doc = GetDocument();
            if (SheetView || !doc)
                return;
            if (HasTextTarget(c.kinds)) {
                // Pushed before the parts change, so that the whole selection is undone in one
                // step.
                Host.PushUndo();
                markModified(ApplyTextStyleToSelection(c.index));
            } else {
                FlipDefaultStyle(doc->DefaultAttributes.textStyle, c.index);
            }
        });
        CmdTarget::OnUpdate(c.id, [this, c](CmdUI &ui) {
            CVeskDoc *doc = GetDocument();
            if (SheetView || !doc) {
                ui.Enable(false);
                return;
            }
            const TEXTSTYLE &d = doc->DefaultAttributes.textStyle;
            bool enable = !SelectionLocked();
            if (HasTextTarget(c.kinds)) {
                ui.SetCheck(CommonTextStyle(c.index).value_or(0));
            } else {
                ui.SetCheck(DefaultStyle(d, c.index));
                // The Latin face's own style matters only when it differs.
                if (c.index >= 4)
                    enable &= d.JpnFace() != d.EngFace();
            }
            // Art text has no underline or shadow.
            if ((c.index == 2 || c.index == 3) && CurPage && !CurPage->GetSelection().empty()) {
                // Starts as true, so the test for an empty selection above is needed: without it
                // underline and shadow would be greyed when nothing is selected and the defaults
                // are meant.
                bool onlyArt = true;
                for (CLbParts *p : CurPage->GetSelection())
                    onlyArt &= dynamic_cast<CLbArtTextParts *>(p) != nullptr;
                enable &= !onlyArt;
            }
            ui.Enable(enable);
        });
    }

    // Writing direction: the parts' attribute counts 1 for vertical; the
    // defaults keep 0 for vertical, 1 for horizontal.
    for (const auto &[id, vertical] : {std::pair{ID_VERTICAL, 1}, std::pair{ID_HORIZONTAL, 0}}) {
        // A plain copy for the lambdas, since before C++20 a structured binding cannot be
        // captured.
        const int v = vertical;
        OnCommand(id, [this, v, markModified](unsigned) {
            CVeskDoc *doc = GetDocument();
            if (SheetView || !doc)
                return;
            if (HasTextTarget(kText | kFrame)) {
                Host.PushUndo();
                markModified(ApplyTextLayoutToSelection(CLbTextParts::KIND_VERTICAL, v));
            } else {
                // The sense is inverted here: the vertical command has v = 1 and stores 0, the
                // horizontal one has v = 0 and stores 1.
                doc->DefaultAttributes.textDirection = v ? 0 : 1;
            }
        });
        CmdTarget::OnUpdate(id, [this, v](CmdUI &ui) {
            CVeskDoc *doc = GetDocument();
            ui.Enable(doc && !SheetView && !SelectionLocked());
            if (!doc)
                return;
            if (HasTextTarget(kText | kFrame)) {
                const std::optional<int> common = CommonTextLayout(CLbTextParts::KIND_VERTICAL);
                // With both directions in the selection common is empty, and neither button is
                // checked.
                ui.SetCheck(common && (*common != 0) == (v != 0));
            } else {
                // A default of 0 makes the left side true, which matches v = 1 and checks the
                // vertical button; a default of 1 checks the horizontal one.
                ui.SetCheck((doc->DefaultAttributes.textDirection == 0) == (v != 0));
            }
        });
    }

    for (const auto &[id, align] : {std::pair{ID_ALIGN_LEFT, 0}, std::pair{ID_ALIGN_CENTRE, 1},
                                    std::pair{ID_ALIGN_RIGHT, 2}, std::pair{ID_ALIGN_JUSTIFY, 3}}) {
        // Alignment uses the same numbers, 0 to 3, for parts and defaults, so no conversion is
        // needed as it is for the direction.
        const int a = align;
        OnCommand(id, [this, a, markModified](unsigned) {
            CVeskDoc *doc = GetDocument();
            if (SheetView || !doc)
                return;
            if (HasTextTarget(kText | kFrame)) {
                Host.PushUndo();
                markModified(ApplyTextLayoutToSelection(CLbTextParts::KIND_ALIGN, a));
            } else {
                doc->DefaultAttributes.textAlign = a;
            }
        });
        CmdTarget::OnUpdate(id, [this, a](CmdUI &ui) {
            CVeskDoc *doc = GetDocument();
            ui.Enable(doc && !SheetView && !SelectionLocked());
            if (!doc)
                return;
            // The default is consulted only when there is no target. A selection with differing
            // alignments stays empty and leaves all four buttons unchecked.
            const std::optional<int> common = HasTextTarget(kText | kFrame)
                                                  ? CommonTextLayout(CLbTextParts::KIND_ALIGN)
                                                  : std::optional<int>(doc->DefaultAttributes.textAlign);
            ui.SetCheck(common && *common == a);
        });
    }
}
