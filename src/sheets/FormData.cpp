/*
 * Resets, copies and compares sheet records, reads and edits the first front label, and checks a
 * record against the limits on counts and lengths. Copying runs through the reset, so a copy
 * starts from an emptied record. The caliber and label size accessors share one lookup that picks
 * the list the layout kind uses. The limit check turns the length bound into the record's unit
 * once, then walks the names, media lists and both sides with it.
 */
#include "sheets/FormData.h"

#include <cmath>
#include <cstdio>

// The result is an empty record, not a default-constructed one: no names, zero size and unit 0
// (mm) instead of an A4 sheet in 0.1 mm. The version is left as it was.
void FORMDATA::Clear()
{
    front.clear();
    back.clear();
    mediaTypesE.clear();
    mediaTypesC.clear();
    backMediaTypesE.clear();
    backMediaTypesC.clear();
    groupName.clear();
    companyName.clear();
    productName.clear();
    sheetUse.clear();
    sheetSurfaces.clear();
    wizardName.clear();
    width = 0;
    height = 0;
    unit = 0;
    layoutKind = 0;
    paperKind = 0;
    landscape = 0;
    sheetReserved = 0;
    backDefined = 0;
    sheetOption = 999;
    m_refused = false;
}

void DestroyFormData(FORMDATA &fd)
{
    fd.Clear();
}

void FORMDATA::CopyFrom(const FORMDATA &other)
{
    // Without this test, copying a record onto itself would clear the source before it is read.
    if (this == &other)
        return;
    // Every field reset here is overwritten below except m_refused, so a copy never inherits a
    // refused mark.
    Clear();
    groupName = other.groupName;
    companyName = other.companyName;
    productName = other.productName;
    sheetUse = other.sheetUse;
    sheetSurfaces = other.sheetSurfaces;
    wizardName = other.wizardName;
    unit = other.unit;
    layoutKind = other.layoutKind;
    paperKind = other.paperKind;
    landscape = other.landscape;
    sheetOption = other.sheetOption;
    sheetReserved = other.sheetReserved;
    width = other.width;
    height = other.height;
    mediaTypesE = other.mediaTypesE;
    mediaTypesC = other.mediaTypesC;
    backMediaTypesE = other.backMediaTypesE;
    backMediaTypesC = other.backMediaTypesC;
    backDefined = other.backDefined;
    // Value members: these are deep copies.
    front = other.front;
    back = other.back;
}

// An exact byte comparison; two records with both names empty count as the same.
bool FORMDATA::IsSameMakerAndModel(const FORMDATA &other) const
{
    return companyName == other.companyName && productName == other.productName;
}

namespace {
// The first block of the front side as a label, for kinds 1 and 2.
const FORMDATA_LABEL *firstFrontLabel(const FORMDATA &fd)
{
    // Fixed and free blocks share the FORMDATA_LABEL base, so callers need not know which list the
    // label came from. Other layout kinds, or an empty list, give null.
    if (fd.layoutKind == 1 && !fd.front.fixed.empty())
        return &fd.front.fixed.front();
    if (fd.layoutKind == 2 && !fd.front.free.empty())
        return &fd.front.free.front();
    return nullptr;
}
} // namespace

double FORMDATA::GetCdCaliber() const
{
    const FORMDATA_LABEL *label = firstFrontLabel(*this);
    return label && label->shape == SHAPE_DISC ? label->cdCaliber : 0.0;
}

void FORMDATA::SetCdCaliber(double d)
{
    auto *label = const_cast<FORMDATA_LABEL *>(firstFrontLabel(*this));
    // Negative values and NaN fail d >= 0 and change nothing. Only the first block is set; further
    // blocks keep their caliber.
    if (d >= 0 && label && label->shape == SHAPE_DISC)
        label->cdCaliber = d;
}

// Without a first label, size keeps what the caller put in it.
void FORMDATA::GetFirstLabelSize(CPointD &size) const
{
    if (const FORMDATA_LABEL *label = firstFrontLabel(*this))
        size = CPointD(label->labelWidth, label->labelHeight);
}

void FORMDATA::SetFirstLabelSize(double w, double h)
{
    if (auto *label = const_cast<FORMDATA_LABEL *>(firstFrontLabel(*this))) {
        label->labelWidth = w;
        label->labelHeight = h;
    }
}

namespace {
std::string formatFirstMedia(const std::vector<int32_t> &list)
{
    if (list.empty())
        return {};
    char buf[16];
    // Pads to three places: 5 gives two blanks and "5", while 1234 keeps all four digits.
    std::snprintf(buf, sizeof buf, "%3d", int(list.front()));
    return buf;
}
} // namespace

std::string FORMDATA::FormatMediaTypeE() const
{
    return formatFirstMedia(mediaTypesE);
}

std::string FORMDATA::FormatMediaTypeC() const
{
    return formatFirstMedia(mediaTypesC);
}

FormDataSide &FORMDATA::GetBlockList(bool wantFront)
{
    return wantFront ? front : back;
}

const FormDataSide &FORMDATA::GetBlockList(bool wantFront) const
{
    return wantFront ? front : back;
}

namespace {
using namespace sheetlimits;

struct LimitCheck {
    double maxLength; // in the record's unit

    // The sign is free here, so positions may lie left of or above the origin; size() also refuses
    // negatives.
    bool length(double v) const { return std::isfinite(v) && std::fabs(v) <= maxLength; }
    bool size(double v) const { return length(v) && v >= 0; }

    bool deco(const FORMDATA_DECO &d) const
    {
        return length(d.x1) && length(d.y1) && length(d.x2) && length(d.y2) && size(d.radius);
    }
    bool label(const FORMDATA_LABEL &l) const
    {
        if (!size(l.labelWidth) || !size(l.labelHeight) || !size(l.cdCaliber) || !size(l.cornerRadius))
            return false;
        if (l.decos.size() > kMaxDecos || l.outline.size() > kMaxOutline)
            return false;
        for (const auto &d : l.decos)
            if (!deco(d))
                return false;
        for (const auto &p : l.outline)
            if (!length(p.x) || !length(p.y))
                return false;
        return true;
    }
    bool side(const FormDataSide &s) const
    {
        if (s.fixed.size() > kMaxBlocks || s.free.size() > kMaxBlocks || s.decos.size() > kMaxDecos)
            return false;
        // Free labels and grid cells share one total, whatever the layout kind: a 100 x 100 grid
        // just fits the 10000, and one free label more is refused.
        size_t labels = s.free.size();
        for (const auto &b : s.fixed) {
            if (!label(b) || b.columns.size() > kMaxPositions || b.rows.size() > kMaxPositions)
                return false;
            for (double v : b.columns)
                if (!length(v))
                    return false;
            for (double v : b.rows)
                if (!length(v))
                    return false;
            labels += b.columns.size() * b.rows.size();
            // Testing after each grid, with both position counts already bounded, keeps the
            // running total from overflowing.
            if (labels > kMaxLabels)
                return false;
        }
        for (const auto &f : s.free)
            if (!label(f) || !length(f.x) || !length(f.y))
                return false;
        for (const auto &d : s.decos)
            if (!deco(d))
                return false;
        return labels <= kMaxLabels;
    }
};

bool nameOk(const std::string &s)
{
    return s.size() <= kMaxName;
}
} // namespace

// The divisor is how many 0.1 mm make one unit: the bound of 1000000 becomes 100000 in mm and
// about 3937 in inches. Any other unit value is taken as 0.1 mm.
bool FORMDATA::IsWithinLimits() const
{
    // Lengths in inches are checked against the same physical bound.
    const double perTenthMm = unit == 0 ? 10.0 : unit == 1 ? 254.0 : 1.0;
    const LimitCheck check{kMaxTenthMm / perTenthMm};
    if (!nameOk(groupName) || !nameOk(companyName) || !nameOk(productName) || !nameOk(sheetUse) ||
        !nameOk(sheetSurfaces) || !nameOk(wizardName))
        return false;
    if (!check.size(width) || !check.size(height))
        return false;
    for (const auto *list : {&mediaTypesE, &mediaTypesC, &backMediaTypesE, &backMediaTypesC})
        if (list->size() > kMaxMediaTypes)
            return false;
    // The back side must pass even when backDefined is 0.
    return check.side(front) && check.side(back);
}
