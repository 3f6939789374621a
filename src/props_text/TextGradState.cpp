/*
 * Holds a gradient whose parts may each be unknown and carries it between the text record, the
 * gradient tools and the attribute set. Unknown is an empty text for the angle and start point, a
 * negative shape or inner count, and kNone for a colour; in a GRADPARAM it becomes -1. Load fills
 * the state from a record, ForTools gives the tools a complete copy and Take accepts their result.
 * ToRecord writes a gradient only when it is complete, while Collect writes whatever is known and
 * lists the ids.
 */
#include "props_text/TextGradState.h"
#include "foundation/ClampedInt.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "platform/Messages.h"
#include "platform/Strings.h"
#include "textparts/TextAttrSet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t IDS_ANGLE_RANGE = 42053, IDS_START_RANGE = 42054;

bool Number(const QString &text, int &v)
{
    const std::optional<int> typed = ReadInteger(text);
    v = typed.value_or(0);
    return typed.has_value();
}

// A present text out of its range (an unreadable text counts as out).
bool OutOfRange(const QString &text, int lo, int hi)
{
    int v = 0;
    return !text.isEmpty() && (!Number(text, v) || v < lo || v > hi);
}

// Not the opposite of OutOfRange: an empty text is neither in nor out of range. Collect can thus
// pass over an undecided field that makes ToRecord fail.
bool InRange(const QString &text, int lo, int hi)
{
    int v = 0;
    return !text.isEmpty() && Number(text, v) && v >= lo && v <= hi;
}

int NumberOr(const QString &text, int none)
{
    int v = 0;
    return !text.isEmpty() && Number(text, v) ? v : none;
}

} // namespace

GRADPARAM GradOfText(const TEXTGRAD &t)
{
    GRADPARAM g;
    g.nShape = t.Shape();
    g.dAngle = t.Angle();
    g.ptOffset = CPointD(t.StartX(), t.StartY());
    // A count above kGradMaxStops would lead loops over the stops past the arrays. The lower limit
    // keeps -1 as the mark for an unknown count.
    g.nColorCount = std::clamp(t.ColorCount(), -1, kGradMaxStops);
    for (int i = 0; i < kGradMaxStops; ++i) {
        g.nPositions[i] = t.ColorPos(i);
        g.crColors[i] = t.Color(i);
    }
    g.wFlags = t.ExParam(0);
    g.wParam1 = t.ExParam(1);
    g.wParam2 = t.ExParam(2);
    g.wReserved1 = t.ExParam(3);
    g.wReserved2 = t.ExParam(4);
    return g;
}

// Leaves the on word at offset 0 alone; ToRecord and CollectGradient set it themselves.
void StoreGradInText(TEXTGRAD &t, const GRADPARAM &g)
{
    t.set<int32_t>(4, g.nShape);
    t.set<double>(8, g.dAngle);
    t.set<double>(16, g.ptOffset.x);
    t.set<double>(24, g.ptOffset.y);
    const uint16_t ex[5] = {g.wFlags, g.wParam1, g.wParam2, g.wReserved1, g.wReserved2};
    for (int i = 0; i < 5; ++i)
        t.set<uint16_t>(32 + 2 * size_t(i), ex[i]);
    t.set<int32_t>(44, g.nColorCount);
    // Positions start at 48 and colours at 80, which leaves room for eight four-byte positions. A
    // larger kGradMaxStops would write positions over the colours.
    for (int i = 0; i < kGradMaxStops; ++i) {
        t.set<int32_t>(48 + 4 * size_t(i), g.nPositions[i]);
        t.set<uint32_t>(80 + 4 * size_t(i), g.crColors[i]);
    }
}

GRADPARAM TextGradState::Current() const
{
    GRADPARAM g;
    // An unknown shape turns into 0 here and can no longer be told from a real 0, so ToRecord and
    // Collect test the member shape instead.
    g.nShape = shape >= 0 ? shape : 0;
    g.dAngle = NumberOr(angle, -1);
    g.ptOffset = CPointD(NumberOr(startX, -1), NumberOr(startY, -1));
    g.wFlags = ex[0];
    g.wParam1 = ex[1];
    g.wParam2 = ex[2];
    g.wReserved1 = ex[3];
    g.wReserved2 = ex[4];
    // inner counts the stops between the two ends. With inner 1 the count is 3: first in slot 0 at
    // 0, the inner stop in slot 1, last in slot 2 at 100. With inner -1 the count is -1, but slots
    // 0 and 1 still get first and last.
    g.nColorCount = inner >= 0 ? inner + 2 : -1;
    const int n = std::clamp(inner, 0, kMaxInner);
    g.nPositions[0] = 0;
    g.crColors[0] = first;
    for (int i = 0; i < n; ++i) {
        g.nPositions[1 + i] = positions[size_t(i)];
        g.crColors[1 + i] = colours[size_t(i)];
    }
    g.nPositions[n + 1] = 100;
    g.crColors[n + 1] = last;
    return g;
}

GRADPARAM TextGradState::ForTools() const
{
    // Only this copy is filled up: unknown numbers become 0, a missing stop list becomes two ends
    // and unknown colours become white. The state itself stays undecided until Take is called.
    GRADPARAM g = Current();
    g.dAngle = std::max(g.dAngle, 0.0);
    g.ptOffset = CPointD(std::max(g.ptOffset.x, 0.0), std::max(g.ptOffset.y, 0.0));
    if (g.nColorCount < 2) {
        g.nColorCount = 2;
        g.nPositions[0] = 0;
        g.nPositions[1] = 100;
        g.crColors[0] = first;
        g.crColors[1] = last;
    }
    for (int i = 0; i < g.nColorCount; ++i)
        if (g.crColors[i] == kNone)
            g.crColors[i] = 0xFFFFFF;
    return g;
}

void TextGradState::Take(const GRADPARAM &g)
{
    // A negative shape, angle or coordinate or a count below 2 means unknown and keeps what the
    // state has. Load relies on this to pass in the stops alone.
    if (g.nShape >= 0)
        shape = g.nShape;
    if (g.dAngle >= 0)
        angle = QString::number(ClampedTrunc(g.dAngle));
    if (g.ptOffset.x >= 0)
        startX = QString::number(ClampedTrunc(g.ptOffset.x));
    if (g.ptOffset.y >= 0)
        startY = QString::number(ClampedTrunc(g.ptOffset.y));
    ex = {g.wFlags, g.wParam1, g.wParam2, g.wReserved1, g.wReserved2};
    if (g.nColorCount >= 2) {
        const int count = std::min(g.nColorCount, kGradMaxStops);
        // A count of 4 gives inner 2, taken from slots 1 and 2, with last from slot 3. The end
        // positions are not kept, since Current always writes them as 0 and 100.
        inner = std::min(count - 2, kMaxInner);
        first = g.crColors[0];
        last = g.crColors[count - 1];
        for (int i = 0; i < inner; ++i) {
            positions[size_t(i)] = g.nPositions[1 + i];
            colours[size_t(i)] = g.crColors[1 + i];
        }
    }
}

void TextGradState::Load(const TEXTGRAD &t, const TEXTATTRSET *set, const Ids &id)
{
    // Without a set every value counts as known.
    auto known = [&](int i) { return !set || set->Has(i); };
    if (known(id.shape))
        shape = t.Shape();
    // An infinite or NaN value gives an empty text, which the rest of the class treats as
    // undecided.
    auto whole = [](double v) { return std::isfinite(v) ? QString::number(ClampedTrunc(v)) : QString(); };
    if (known(id.angle))
        angle = whole(t.Angle());
    if (known(id.startX))
        startX = whole(t.StartX());
    if (known(id.startY))
        startY = whole(t.StartY());
    for (int i = 0; i < 5; ++i)
        ex[size_t(i)] = t.ExParam(i);
    const int count = t.ColorCount();
    if (known(id.stops) && count >= 2 && count <= kGradMaxStops) {
        GRADPARAM g = GradOfText(t);
        // The negative values make Take skip shape, angle and start point, which were loaded above
        // only if their ids were in the set.
        g.nShape = -1;
        g.dAngle = -1;
        g.ptOffset = CPointD(-1, -1);
        Take(g);
    } else {
        if (known(id.firstAlone))
            first = t.Color(0);
        // Collect stores a lone last colour in slot 1 with a count of -1. For that count, count -
        // 1 is -2 and the clamp gives slot 1 again; a count of 4 gives slot 3.
        if (known(id.lastAlone))
            last = t.Color(std::clamp(count - 1, 1, kGradMaxStops - 1));
    }
}

bool TextGradState::ToRecord(TEXTGRAD &out) const
{
    // The on word is written before the checks, so out has already changed when false is returned.
    // A gradient that is off needs nothing more.
    out.set<uint16_t>(0, shown ? 1 : 0);
    if (!shown)
        return true;
    if (shape < 0 || !InRange(angle, 0, 360) || !InRange(startX, 0, 100) || !InRange(startY, 0, 100) || inner < 0 ||
        first == kNone || last == kNone)
        return false;
    StoreGradInText(out, Current());
    return true;
}

bool TextGradState::Collect(std::vector<int> &ids, GRADPARAM &out, bool withOn, uint16_t &on, const Ids &id,
                            QWidget *parent) const
{
    // ids and on are changed before the range checks, so a caller has to drop both when false
    // comes back.
    ids.push_back(id.on);
    if (withOn)
        on = shown ? 1 : 0;
    // The ranges are checked only while the gradient is shown, so a text left in the hidden tools
    // cannot hold up the sheet with a message.
    if (shown) {
        if (OutOfRange(angle, 0, 360)) {
            messageBox(IDS_ANGLE_RANGE, MB_OK | MB_ICONEXCLAMATION, parent);
            return false;
        }
        if (OutOfRange(startX, 0, 100) || OutOfRange(startY, 0, 100)) {
            messageBox(IDS_START_RANGE, MB_OK | MB_ICONEXCLAMATION, parent);
            return false;
        }
    }
    if (shape >= 0) {
        out.nShape = shape;
        ids.push_back(id.shape);
    }
    int v = 0;
    if (Number(angle, v)) {
        out.dAngle = v;
        ids.push_back(id.angle);
    }
    if (Number(startX, v)) {
        out.ptOffset.x = v;
        ids.push_back(id.startX);
    }
    if (Number(startY, v)) {
        out.ptOffset.y = v;
        ids.push_back(id.startY);
    }
    // These five words go out without an id of their own, even when nothing else is known.
    out.wFlags = ex[0];
    out.wParam1 = ex[1];
    out.wParam2 = ex[2];
    out.wReserved1 = ex[3];
    out.wReserved2 = ex[4];
    if (inner >= 0) {
        // The stop list goes out whole under one id, with its count, positions and both end
        // colours.
        const GRADPARAM g = Current();
        out.nColorCount = g.nColorCount;
        std::copy(std::begin(g.nPositions), std::end(g.nPositions), std::begin(out.nPositions));
        std::copy(std::begin(g.crColors), std::end(g.crColors), std::begin(out.crColors));
        ids.push_back(id.stops);
    } else {
        // Without a stop list each end colour stands alone under its own id, and the count of -1
        // sends Load down its matching branch.
        out.nColorCount = -1;
        if (first != kNone) {
            out.nPositions[0] = 0;
            out.crColors[0] = first;
            ids.push_back(id.firstAlone);
        }
        if (last != kNone) {
            out.nPositions[1] = 100;
            out.crColors[1] = last;
            ids.push_back(id.lastAlone);
        }
    }
    return true;
}
