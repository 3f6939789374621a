// Gathering the attributes of text parts into the sheet's records and
// applying the marked ones back.
#include "textparts/TextAttrSet.h"

#include "parts/LbEventDefine.h"
#include "parts/LbPage.h"
#include "textparts/LbTextParts.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <span>

namespace {

// The ids in the order of the set, group by group.
constexpr int kFontIds[] = {12, 13, 1, 2, 3, 4, 5, 7, 8, 9, 15, 19, 16, 17};
// 30 and 31 must stay in front: the gathering reads them as flags that decide whether 22, 23 and
// 24 of the same part are looked at. 21 is read regardless.
constexpr int kFillIds[] = {30, 31, 21, 22, 23, 24};
constexpr int kOutlineIds[] = {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73,
                               74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87};
// 41, 49 and 50 lead for the same reason: they decide which of the later ids are read for a part.
constexpr int kShadowIds[] = {41, 49, 50, 42, 43, 44, 45, 46, 47, 51, 52, 53};
constexpr int kLayoutIds[] = {102, 106, 103, 104, 105, 107};
constexpr int kFillGradIds[] = {201, 202, 203, 204, 205, 206, 500, 501};
constexpr int kShadowGradIds[] = {301, 302, 303, 304, 305, 306, 600, 601};

// 14 + 6 + 28 + 12 + 6 + 8 + 8 = 82. An id's position is its place in the tables laid end to end:
// fonts take 0 to 13, fills 14 to 19, layout 60 to 65 and the gradients 66 to 81. Adding an id to
// one table moves the ids behind it.
constexpr int kIdCount = int(std::size(kFontIds) + std::size(kFillIds) + std::size(kOutlineIds) +
                             std::size(kShadowIds) + std::size(kLayoutIds) + std::size(kFillGradIds) +
                             std::size(kShadowGradIds));
static_assert(kIdCount == 82);

// Writes without a bounds check; the 82 ids fit because the array has 100 slots.
template <size_t N> void append(std::array<int, TEXTATTRSET::kCapacity> &ids, int &pos, const int (&table)[N])
{
    for (int id : table)
        ids[size_t(pos++)] = id;
}

// The order of the calls must match the order in which Gathering::Part walks the tables, since
// both sides meet only through the position. Slots 82 to 99 keep -1.
std::array<int, TEXTATTRSET::kCapacity> AllIds()
{
    std::array<int, TEXTATTRSET::kCapacity> ids;
    ids.fill(-1);
    int pos = 0;
    append(ids, pos, kFontIds);
    append(ids, pos, kFillIds);
    append(ids, pos, kOutlineIds);
    append(ids, pos, kShadowIds);
    append(ids, pos, kLayoutIds);
    append(ids, pos, kFillGradIds);
    append(ids, pos, kShadowGradIds);
    return ids;
}

double Number(const TextAttrValue &v)
{
    if (auto p = std::get_if<int>(&v))
        return *p;
    // Unsigned values are read as signed, so 0xFFFFFFFF counts as -1 and equals an int of -1. A
    // string ends up as 0 below.
    if (auto p = std::get_if<uint32_t>(&v))
        return double(int32_t(*p));
    if (auto p = std::get_if<double>(&v))
        return *p;
    return 0;
}

// Names byte by byte; numbers as whole numbers (offsets and percentages are
// kept as doubles by the engine, but the sheet shows them whole).
bool SameValue(const TextAttrValue &a, const TextAttrValue &b)
{
    auto sa = std::get_if<std::string>(&a);
    auto sb = std::get_if<std::string>(&b);
    if (sa || sb)
        return sa && sb && *sa == *sb;
    // Cuts toward zero: 10.2 and 10.9 are the same value, 10.9 and 11.0 are not.
    return std::trunc(Number(a)) == std::trunc(Number(b));
}

bool Flag(CLbTextParts &part, int id)
{
    TextAttrValue v;
    // A text that mixes both counts as having it: its later ids are read
    // over the characters that do.
    if (!part.QueryStyleAttribute(id, v))
        return true;
    return Number(v) != 0;
}

int LayoutValue(const TEXTLAYOUT &l, int id)
{
    switch (id) {
    case 102:
        return l.Align();
    case 106:
        return l.AutoFit();
    case 103:
        return l.AlignBase();
    case 104:
        return l.ColumnSpacing();
    case 105:
        return l.LineSpacing();
    // Stands for 107, the one id of kLayoutIds without a case; an id from outside that table would
    // land here too.
    default:
        return l.StackOrder();
    }
}

void SetLayoutValue(TEXTLAYOUT &l, int id, int v)
{
    switch (id) {
    case 102:
        l.SetAlign(v);
        break;
    case 106:
        l.SetAutoFit(v);
        break;
    case 103:
        l.SetAlignBase(v);
        break;
    case 104:
        // The spacings are stored in 16 bits, so the value has to lie between -32768 and 32767 to
        // survive the cast.
        l.SetColumnSpacing(int16_t(v));
        break;
    case 105:
        l.SetLineSpacing(int16_t(v));
        break;
    default:
        l.SetStackOrder(v);
        break;
    }
}

// The colour of the stop at a position; -1 when no stop sits there.
int64_t GradientColourAt(const TEXTGRAD &g, int position)
{
    // A record has room for eight stops, so a count outside 0 to 8 must not drive the loop.
    const int n = std::clamp(g.ColorCount(), 0, 8);
    for (int i = 0; i < n; ++i)
        if (g.ColorPos(i) == position)
            return g.Color(i);
    // Two gradients that both lack a stop at the position therefore compare as equal there.
    return -1;
}

// The order of the stops does not matter: a record with stops at 0 and 100 matches a part that
// lists the same two as 100 and 0. The counts are compared before they are clamped, and two empty
// lists are the same.
bool SameGradientStops(const TEXTGRAD &record, const TEXTGRAD &part)
{
    if (record.ColorCount() != part.ColorCount())
        return false;
    const int n = std::clamp(record.ColorCount(), 0, 8);
    for (int i = 0; i < n; ++i) {
        bool found = false;
        for (int j = 0; j < n && !found; ++j)
            found = part.ColorPos(j) == record.ColorPos(i) && part.Color(j) == record.Color(i);
        if (!found)
            return false;
    }
    return true;
}

// One gathering: what the earlier parts stored, by id.
struct Gathering {
    TextAttrContext &context;
    TextAttrRecords &records;
    // The values as the parts gave them, for comparing. An entry is read only where the same flag
    // is set, so this map and the flags have to start out empty together.
    std::map<int, TextAttrValue> stored;
    // Parts finished so far. It is still 0 while the first part is read, which makes Layout and
    // Gradient store instead of compare.
    int parts = 0;

    TEXTATTRSET &set() { return *context.set; }

    // An unmarked slot holds -1 and matches no id, so an id that was dropped once stays dropped
    // for the rest of the gathering.
    bool Marked(int pos, int id) { return set().ids[size_t(pos)] == id; }
    void Unmark(int pos) { set().ids[size_t(pos)] = -1; }

    // The first part that offers a value stores it, and later ones are compared with it. That need
    // not be the first part gathered: an id skipped for part one is stored by part two and
    // compared from part three on.
    void StyleId(CLbTextParts &part, int pos, int id)
    {
        TextAttrValue v;
        // The query fails when the part's own text mixes values, so there is no single value to
        // show.
        if (!part.QueryStyleAttribute(id, v)) {
            Unmark(pos);
            return;
        }
        // For 19 only the mixing within one part counts. Its value is neither stored nor compared,
        // so it stays marked even when two parts differ in it.
        if (id == 19)
            return;
        if (set().same[size_t(pos)]) {
            if (!SameValue(stored[id], v))
                Unmark(pos);
            return;
        }
        bool sizeChanged = false;
        ApplyAttributesToStyle({TEXTATTR{id, v}}, records.style, sizeChanged);
        stored[id] = v;
        set().same[size_t(pos)] = 1;
    }

    // Walks the four style tables in the order of the set. The flags below belong to this one part
    // and are filled by the leading ids of a table before the ids that depend on them come up.
    void StyleGroups(CLbTextParts &part, int &pos)
    {
        bool condensed = false, flattened = false, fill = false, pattern = false;
        bool outlined = false, shadowFill = false, shadowPattern = false;
        bool shadowIdsTaken = true;
        auto walk = [&](std::span<const int> table, auto &&condition) {
            for (int id : table) {
                // The position moves on even for an id that is skipped; otherwise every later id
                // would be checked against the wrong slot.
                const int at = pos++;
                if (!Marked(at, id) || !condition(id))
                    continue;
                // The six ids with a case of their own only set flags and hints, and are never
                // unmarked here. The hints add up over the parts: one part with 30 and another
                // with 31 leave FillHint at 1 | 2 = 3.
                switch (id) {
                case 12:
                    condensed = Flag(part, 12);
                    set().extra[TEXTATTRSET::CondensedSeen] |= int(condensed);
                    break;
                case 13:
                    flattened = Flag(part, 13);
                    set().extra[TEXTATTRSET::FlattenedSeen] |= int(flattened);
                    break;
                case 30:
                    fill = Flag(part, 30);
                    set().extra[TEXTATTRSET::FillHint] |= fill ? 1 : 0;
                    break;
                case 31:
                    pattern = Flag(part, 31);
                    set().extra[TEXTATTRSET::FillHint] |= pattern ? 2 : 0;
                    break;
                case 49:
                    shadowFill = Flag(part, 49);
                    set().extra[TEXTATTRSET::ShadowHint] |= shadowFill ? 1 : 0;
                    break;
                case 50:
                    shadowPattern = Flag(part, 50);
                    set().extra[TEXTATTRSET::ShadowHint] |= shadowPattern ? 2 : 0;
                    break;
                default:
                    if (id == 60)
                        outlined = Flag(part, 60);
                    if (id == 41 && parts == 0) {
                        // A first part without a shadow has no shadow
                        // values to offer; later parts are compared in full.
                        TextAttrValue v;
                        // A mixed 41 counts as having a shadow. The ids skipped otherwise stay
                        // marked with their same flag at 0, so the next part that offers them
                        // stores its values.
                        shadowIdsTaken = !part.QueryStyleAttribute(41, v) || Number(v) != 0;
                    }
                    StyleId(part, at, id);
                    break;
                }
            }
        };
        walk(kFontIds, [&](int id) {
            if (id == 4)
                return condensed;
            if (id == 5)
                return flattened;
            return true;
        });
        walk(kFillIds, [&](int id) {
            if (id == 22 || id == 24)
                return pattern;
            if (id == 23)
                return fill;
            return true;
        });
        walk(kOutlineIds, [&](int id) { return id == 60 || outlined; });
        walk(kShadowIds, [&](int id) {
            if (id == 41 || id == 49 || id == 50)
                return true;
            if (!shadowIdsTaken)
                return false;
            if (id == 45 || id == 47)
                return shadowPattern;
            if (id == 46)
                return shadowFill;
            return true;
        });
    }

    // The first part fills the whole record; later parts are compared with the record itself, not
    // with the stored map.
    void Layout(CLbTextParts &part, int &pos)
    {
        for (int id : kLayoutIds) {
            const int at = pos++;
            if (parts == 0) {
                SetLayoutValue(records.layout, id, LayoutValue(part.m_layout, id));
                set().same[size_t(at)] = 1;
            } else if (Marked(at, id) && LayoutValue(part.m_layout, id) != LayoutValue(records.layout, id)) {
                Unmark(at);
            }
        }
    }

    void Gradient(const TEXTGRAD &partGrad, TEXTGRAD &record, const int (&ids)[8], int &pos)
    {
        const int base = pos;
        // Moved on before the early returns below, so that the second gradient starts at its own
        // position, 74, whichever way the first one ends.
        pos += 8;
        if (parts == 0) {
            record = partGrad;
            for (int i = 0; i < 8; ++i)
                set().same[size_t(base + i)] = 1;
            return;
        }
        auto check = [&](int i, bool same) {
            if (Marked(base + i, ids[i]) && !same)
                Unmark(base + i);
        };
        check(0, partGrad.On() == record.On());
        // A gradient that is off has no say in shape, angle or stops; only the on id can be lost
        // through it.
        if (!partGrad.On())
            return;
        // The first gradient that is on replaces a record that was off. With parts off, on, on,
        // the second unmarks the on id and gives its values, and the third is compared with those.
        if (!record.On()) {
            record = partGrad;
            return;
        }
        check(1, partGrad.Shape() == record.Shape());
        check(2, partGrad.Angle() == record.Angle());
        check(3, partGrad.StartX() == record.StartX());
        check(4, partGrad.StartY() == record.StartY());
        check(5, SameGradientStops(record, partGrad));
        check(6, GradientColourAt(record, 0) == GradientColourAt(partGrad, 0));
        check(7, GradientColourAt(record, 100) == GradientColourAt(partGrad, 100));
    }

    // One position runs through all four calls, so their order is that of AllIds. The count goes
    // up last because the calls test it for 0.
    void Part(CLbTextParts &part)
    {
        int pos = 0;
        StyleGroups(part, pos);
        Layout(part, pos);
        Gradient(part.m_fillGrad, records.fillGrad, kFillGradIds, pos);
        Gradient(part.m_shadowGrad, records.shadowGrad, kShadowGradIds, pos);
        ++parts;
    }
};

void ResetForGathering(TEXTATTRSET &set, TEXTSTYLE &style)
{
    // Besides the marks, only the four style fields below are cleared; the other fields keep their
    // old content until a part's value is written over them.
    InitTextAttributeSetAll(set);
    style.set<uint16_t>(ts::DecoJpn, 0);
    style.set<uint16_t>(ts::DecoEng, 0);
    style.set<uint16_t>(ts::Deco, 0);
    style.set<int32_t>(ts::ItalicStyle, 0);
}

CLbTextParts *EditableText(CLbParts *p)
{
    // The cast gives null for a part of another kind, and the lock is asked only after it
    // succeeded. Gathering and applying both pass through here, so they take the same parts.
    auto *text = dynamic_cast<CLbTextParts *>(p);
    return text && !p->IsLocked(0) ? text : nullptr;
}

bool IsFontId(int id)
{
    return std::find(std::begin(kFontIds), std::end(kFontIds), id) != std::end(kFontIds);
}

template <size_t N> bool InTable(int id, const int (&table)[N])
{
    return std::find(std::begin(table), std::end(table), id) != std::end(table);
}

// The part's gradient with the marked ids of the record; false when none was.
bool MergeGradient(TEXTGRAD &g, const TEXTGRAD &record, const TEXTATTRSET &set, int firstId, int firstColourId)
{
    // The ids are offsets from the first: with 201, the on value is 201, the shape 202, the three
    // doubles 203 to 205 and the stops 206.
    bool any = false;
    if (set.Has(firstId)) {
        g.set<uint16_t>(0, record.On());
        any = true;
    }
    if (set.Has(firstId + 1)) {
        g.set<int32_t>(4, record.Shape());
        any = true;
    }
    for (int k = 0; k < 3; ++k)
        if (set.Has(firstId + 2 + k)) {
            // k = 0, 1, 2 reach the doubles at bytes 8, 16 and 24.
            g.set<double>(8 + 8 * size_t(k), record.get<double>(8 + 8 * size_t(k)));
            any = true;
        }
    if (set.Has(firstId + 5)) {
        // Takes everything from byte 44 on, including the positions from 48 and the colours from
        // 80. This has to come before the two end colours, which overwrite single stops of the
        // result.
        std::copy(record.bytes.begin() + 44, record.bytes.end(), g.bytes.begin() + 44);
        any = true;
    }
    // At least 1, so that the index of the last stop below cannot become -1 for an empty record.
    const int recordCount = std::clamp(record.ColorCount(), 1, 8);
    if (set.Has(firstColourId)) {
        g.set<int32_t>(48, 0);
        g.set<uint32_t>(80, record.Color(0));
        any = true;
    }
    if (set.Has(firstColourId + 1)) {
        // Counted in the merged gradient, which may have kept its own stops. With three stops last
        // is 2, so the position goes to byte 56 and the colour to byte 88, while the colour comes
        // from the record's own last stop.
        const size_t last = size_t(std::clamp(g.ColorCount(), 1, 8) - 1);
        g.set<int32_t>(48 + 4 * last, 100);
        g.set<uint32_t>(80 + 4 * last, record.Color(recordCount - 1));
        any = true;
    }
    // Bytes 32 to 41 have no id of their own and travel with whatever else was merged.
    if (any)
        std::copy(record.bytes.begin() + 32, record.bytes.begin() + 42, g.bytes.begin() + 32);
    return any;
}

} // namespace

bool TEXTATTRSET::Has(int id) const
{
    // -1 marks a free slot and would otherwise be found as if it were an id.
    return id >= 0 && std::find(ids.begin(), ids.end(), id) != ids.end();
}

void TEXTATTRSET::Add(int id)
{
    if (Has(id))
        return;
    // The first free slot is the end of the list only in apply form; in gather form it would be a
    // hole that belongs to another id. With no free slot the id is not added.
    for (int &slot : ids)
        if (slot == -1) {
            slot = id;
            return;
        }
}

void TEXTATTRSET::Unmark(int id)
{
    // Leaves a hole instead of closing up, so the other ids keep their positions.
    for (int &slot : ids)
        if (slot == id)
            slot = -1;
}

int CountTextAttributeIds()
{
    return kIdCount;
}

void InitTextAttributeSetAll(TEXTATTRSET &set)
{
    set.count = kIdCount;
    set.ids = AllIds();
    set.same.fill(0);
    set.extra.fill(0);
    set.last = -1;
}

void InitTextAttributeSetNone(TEXTATTRSET &set)
{
    // Only the marks are taken back: count still says 82, the number of known ids and not of
    // marked ones.
    InitTextAttributeSetAll(set);
    set.ids.fill(-1);
}

int GatherTextAttributesOfSelection(TextAttrContext &context, TextAttrRecords &records)
{
    // Runs before the page is tested, so the set is valid even without a page. The set pointer
    // itself must not be null.
    ResetForGathering(*context.set, records.style);
    context.severalParts = 0;
    if (!context.page)
        return 0;
    Gathering g{context, records};
    for (CLbParts *p : context.page->GetSelection())
        if (CLbTextParts *text = EditableText(p))
            g.Part(*text);
    context.severalParts = g.parts > 1 ? 1 : 0;
    return g.parts;
}

// Takes the part as given: no page is needed, the lock is not asked and severalParts keeps its
// value.
void GatherTextAttributesOfPart(TextAttrContext &context, TextAttrRecords &records, CLbTextParts &part)
{
    ResetForGathering(*context.set, records.style);
    Gathering g{context, records};
    g.Part(part);
}

int ApplyTextAttributesToSelection(TextAttrContext &context, const TextAttrRecords &records)
{
    if (!context.page)
        return 0;
    int changed = 0;
    for (CLbParts *p : context.page->GetSelection()) {
        CLbTextParts *text = EditableText(p);
        if (!text)
            continue;
        // Asked for before and after the change, since the part may cover a different area
        // afterwards.
        if (context.host)
            static_cast<CLbParts *>(text)->Invalidate(context.host, 1);
        if (ApplyTextAttributesToPart(*text, context, records))
            ++changed;
        if (context.host)
            static_cast<CLbParts *>(text)->Invalidate(context.host, 1);
    }
    return changed;
}

// Works in a fixed order: the fitted size first, then the style ids, then the layout and last the
// gradients. The record's values go through local copies, so the fit can alter them freely.
bool ApplyTextAttributesToPart(CLbTextParts &part, TextAttrContext &context, const TextAttrRecords &records)
{
    // Each part fits on its own: what one part's fit adds to the list or
    // the size must not reach the next part.
    TEXTATTRSET set = *context.set;
    TEXTSTYLE style = records.style;
    TextMetricsProvider *dc = context.metrics;
    const TEXTLAYOUT before = part.m_layout;
    const TEXTGRAD fillBefore = part.m_fillGrad, shadowBefore = part.m_shadowGrad;

    // The layout the part is to end up with: its own, with the marked ids taken from the record.
    TEXTLAYOUT layout = part.m_layout;
    for (int id : kLayoutIds)
        if (set.Has(id))
            SetLayoutValue(layout, id, LayoutValue(records.layout, id));

    bool fitted = false;
    if (set.Has(106) && records.layout.AutoFit() != 0) {
        // Lent to the part only for the measuring, which has to happen under the new layout; both
        // branches below replace it again.
        part.m_layout = layout;
        int ratio = 100, size = style.Size();
        // The fit reads the text: unpack it for the call when it is packed.
        const int unpacked = part.UnpackEditBuffer();
        const bool fits = part.Buff() && part.CalcAutoFitSize(dc, ratio, size) && size > 0;
        // Packs again only what this call unpacked; a text that was already unpacked stays so.
        if (unpacked == 1)
            part.PackEditBuffer();
        if (fits) {
            fitted = true;
            // Capped because the field has 16 bits: 70000 would wrap round to 4464, now it becomes
            // 65535.
            style.SetSize(uint16_t(std::min(size, 0xFFFF)));
            set.Add(2);
            // The fit overrides the record's shape. A ratio of 80 gives shape 1 with id 4 in a
            // horizontal text and shape 2 with id 5 in a vertical one; 100 needs neither. The ids
            // are added so that the fitted values reach the part even where the sheet left them
            // unmarked.
            if (ratio == 100) {
                style.SetShape(0);
            } else if (!layout.IsVertical()) {
                style.SetTyoutai(uint16_t(ratio));
                style.SetShape(1);
                set.Add(4);
            } else {
                style.SetHeitai(uint16_t(ratio));
                style.SetShape(2);
                set.Add(5);
            }
            set.Add(3);
            // The style goes in under the new size type, the layout after.
            TEXTLAYOUT during = before;
            // Only the size type is new here; alignment and spacing wait for SetLayout below.
            during.SetAutoFit(layout.AutoFit());
            part.m_layout = during;
        } else {
            // Without a usable fit the style goes in as the record has it, and the layout is still
            // applied further down.
            part.m_layout = before;
        }
    }

    bool changed = false;
    int result = TEXT_OK;
    TextAttrList fontList, otherList;
    for (int id : set.ids) {
        // Free slots are skipped rather than ending the loop, so holes between the ids do no harm.
        // Layout and gradient ids match neither branch below and are handled separately.
        if (id < 0 || id == 12 || id == 13)
            continue;
        if (IsFontId(id))
            fontList.push_back({id, StyleAttributeValue(style, id)});
        else if (InTable(id, kFillIds) || InTable(id, kOutlineIds) || InTable(id, kShadowIds))
            otherList.push_back({id, StyleAttributeValue(style, id)});
    }
    // The derived ids name no field of their own.
    std::erase_if(otherList, [](const TEXTATTR &a) { return a.code == 30 || a.code == 31 || a.code == 49 || a.code == 50; });
    // The calls are joined with |= and not ||, so each one runs even when an earlier one already
    // reported a change.
    if (!fontList.empty())
        changed |= part.ApplyStyleAttribute(dc, fontList, result, !fitted, false, true);
    if (!otherList.empty())
        changed |= part.ApplyStyleAttribute(dc, otherList, result, !fitted, false, true);

    // Puts the old layout back first, so that SetLayout starts from the part's real former state
    // and not from the one lent for the fit.
    part.m_layout = before;
    if (layout != before)
        changed |= part.SetLayout(dc, layout);

    // Read only now, after the style and layout calls, and compared with the copies from the
    // start, so a gradient changed by those calls counts as a change as well.
    TEXTGRAD fill = part.m_fillGrad, shadow = part.m_shadowGrad;
    if (MergeGradient(fill, records.fillGrad, set, 201, 500))
        part.m_fillGrad = fill;
    if (MergeGradient(shadow, records.shadowGrad, set, 301, 600))
        part.m_shadowGrad = shadow;
    changed |= part.m_fillGrad != fillBefore || part.m_shadowGrad != shadowBefore;
    return changed;
}
