// The binary form of a sheet definition, as sheet-list caches and documents
// hold it. Older records lack the items a later version added; a loaded
// record is always stored again in the current form.
#include "sheets/FormData.h"

#include "platform/Archive.h"

using namespace sheetlimits;

namespace {

// Compared with >, because a record of exactly 0x0300 still lacks the wizard name, sheet option,
// label option and hole size. The two later marks are compared with >=, since records of those
// versions already carry the added items.
constexpr uint16_t kV0300 = 0x0300;
constexpr uint16_t kV0700 = 0x0700;
constexpr uint16_t kV0800 = 0x0800;

// Ends loading by exception, so callers need no return after it. The sheet being loaded is left
// partly filled.
[[noreturn]] void refuse(const char *what)
{
    throw ArchiveException(ArchiveException::BadCount, std::string("sheet definition: ") + what);
}

void storeInts(Archive &ar, const std::vector<int32_t> &list)
{
    ar.WriteCount(uint32_t(list.size()));
    for (int32_t v : list)
        ar << v;
}

void loadInts(Archive &ar, std::vector<int32_t> &list)
{
    // The limit goes in with the count, before the list is resized, so that a damaged count is not
    // turned into a huge allocation.
    const uint32_t n = ar.ReadCount(kMaxMediaTypes);
    list.resize(n);
    for (auto &v : list)
        ar >> v;
}

void storeDoubles(Archive &ar, const std::vector<double> &list)
{
    ar.WriteCount(uint32_t(list.size()));
    for (double v : list)
        ar << v;
}

void loadDoubles(Archive &ar, std::vector<double> &list, uint32_t limit)
{
    const uint32_t n = ar.ReadCount(limit);
    list.resize(n);
    for (auto &v : list)
        ar >> v;
}

// A sheet decoration: 44 bytes, no padding.
void storeSheetDeco(Archive &ar, const FORMDATA_DECO &d)
{
    ar << d.kind << d.x1 << d.y1 << d.x2 << d.y2 << d.radius;
}

void loadSheetDeco(Archive &ar, FORMDATA_DECO &d, uint16_t v)
{
    ar >> d.kind >> d.x1 >> d.y1 >> d.x2 >> d.y2;
    // Set first, so a record older than 0x0700 ends up with square corners rather than whatever
    // the structure held.
    d.radius = 0;
    if (v >= kV0700)
        ar >> d.radius;
}

// A label's decorations: 48-byte records (40 bytes before 0x0700) with four
// bytes of padding after the kind.
void storeLabelDecos(Archive &ar, const std::vector<FORMDATA_DECO> &list)
{
    ar.WriteCount(uint32_t(list.size()));
    for (const auto &d : list)
        ar << d.kind << uint32_t(0) << d.x1 << d.y1 << d.x2 << d.y2 << d.radius;
}

void loadLabelDecos(Archive &ar, std::vector<FORMDATA_DECO> &list, uint16_t v)
{
    const uint32_t n = ar.ReadCount(kMaxDecos);
    list.resize(n);
    for (auto &d : list) {
        // Read only to move past the four filler bytes; the value is dropped. Without it each
        // coordinate would be taken from four bytes too early.
        uint32_t padding;
        ar >> d.kind >> padding >> d.x1 >> d.y1 >> d.x2 >> d.y2;
        d.radius = 0;
        if (v >= kV0700)
            ar >> d.radius;
    }
}

void storeLabel(Archive &ar, const FORMDATA_LABEL &l)
{
    ar << l.shape << l.labelWidth << l.labelHeight << l.labelOption << l.cdCaliber << l.cornerRadius;
}

void loadLabel(Archive &ar, FORMDATA_LABEL &l, uint16_t v)
{
    ar >> l.shape >> l.labelWidth >> l.labelHeight;
    // Stand for the items an old record lacks. 999 means that no label option is given, the same
    // mark the text reader sets and the text writer leaves out.
    l.labelOption = 999;
    l.cdCaliber = 0;
    l.cornerRadius = 0;
    if (v > kV0300)
        ar >> l.labelOption >> l.cdCaliber;
    if (v >= kV0700)
        ar >> l.cornerRadius;
}

// The outline travels only with Bezier-shaped labels.
void storeOutline(Archive &ar, const FORMDATA_LABEL &l)
{
    // For other shapes not even a zero count is written. The loader must therefore know the shape,
    // which is why the label head comes before the outline in both directions.
    if (l.shape != SHAPE_BEZIER)
        return;
    ar.WriteCount(uint32_t(l.outline.size()));
    for (const auto &p : l.outline)
        ar << p.x << p.y;
}

void loadOutline(Archive &ar, FORMDATA_LABEL &l)
{
    l.outline.clear();
    if (l.shape != SHAPE_BEZIER)
        return;
    const uint32_t n = ar.ReadCount(kMaxOutline);
    l.outline.resize(n);
    for (auto &p : l.outline)
        ar >> p.x >> p.y;
}

// Writes no tag for the kind of block. Serialize stores layoutKind ahead of the sides, and
// loadSide must be given that same value to take the matching branch.
void storeSide(Archive &ar, const FormDataSide &side, int32_t kind)
{
    if (kind == 1) {
        // The number of blocks is a plain 32-bit value, unlike the WriteCount lists inside a
        // block. loadSide reads it the same way, and changing one end alone would shift everything
        // after it.
        ar << uint32_t(side.fixed.size());
        for (const auto &b : side.fixed) {
            storeLabel(ar, b);
            storeDoubles(ar, b.columns);
            storeDoubles(ar, b.rows);
            storeLabelDecos(ar, b.decos);
            storeOutline(ar, b);
        }
    } else if (kind == 2) {
        ar << uint32_t(side.free.size());
        for (const auto &f : side.free) {
            storeLabel(ar, f);
            ar << f.x << f.y;
            storeLabelDecos(ar, f.decos);
            storeOutline(ar, f);
        }
    } else {
        ar << uint32_t(side.decos.size());
        for (const auto &d : side.decos)
            storeSheetDeco(ar, d);
    }
}

// Refuses a count of items that the data left cannot hold, before anything
// is allocated for them.
void needBytes(Archive &ar, uint32_t n, qint64 minBytes)
{
    // Multiplied in 64 bits, because a 32-bit product could wrap and pass. A count of 4294967295
    // at 20 bytes each asks for 85899345900 bytes and is refused.
    if (qint64(n) * minBytes > ar.remaining())
        throw ArchiveException(ArchiveException::EndOfFile, "sheet definition: the data ends early");
}

// Fills one side in the order storeSide wrote it. Each count is checked against the bytes left and
// then against its limit, both before the resize. The side is expected to be empty on entry, as
// Serialize ensures through Clear().
void loadSide(Archive &ar, FormDataSide &side, int32_t kind, uint16_t v)
{
    uint32_t n;
    ar >> n;
    // The smallest block: a decoration of 40 bytes, a label of 20.
    needBytes(ar, n, kind == 1 || kind == 2 ? 20 : 40);
    if (kind == 1) {
        if (n > kMaxBlocks)
            refuse("too many label blocks");
        side.fixed.resize(n);
        size_t labels = 0;
        for (auto &b : side.fixed) {
            loadLabel(ar, b, v);
            loadDoubles(ar, b.columns, kMaxPositions);
            loadDoubles(ar, b.rows, kMaxPositions);
            // A block stands for columns times rows labels, so 2 columns and 7 rows add 14. The
            // sum runs over the blocks of this side and is tested after each, so that many modest
            // blocks cannot add up past the limit.
            labels += b.columns.size() * b.rows.size();
            if (labels > kMaxLabels)
                refuse("too many labels");
            loadLabelDecos(ar, b.decos, v);
            loadOutline(ar, b);
        }
    } else if (kind == 2) {
        // Each free block is one label, so the block limit bounds the labels here and no running
        // sum is needed.
        if (n > kMaxBlocks)
            refuse("too many labels");
        side.free.resize(n);
        for (auto &f : side.free) {
            loadLabel(ar, f, v);
            ar >> f.x >> f.y;
            loadLabelDecos(ar, f.decos, v);
            loadOutline(ar, f);
        }
    } else {
        if (n > kMaxDecos)
            refuse("too many decorations");
        side.decos.resize(n);
        for (auto &d : side.decos)
            loadSheetDeco(ar, d, v);
    }
}

} // namespace

// Stores or loads, depending on the archive's direction. The two halves must list the items in the
// same order; a new item needs a new version number and a condition in the loading half. Loading
// may throw part way, and by then the former content is already gone.
void FORMDATA::Serialize(Archive &ar)
{
    if (ar.IsStoring()) {
        // The current layout is written whatever this number says, and the reader picks its items
        // by it. It must therefore be the current version, which loading ensures at its end.
        ar << version;
        ar << groupName << companyName << productName << sheetUse << sheetSurfaces << wizardName;
        ar << unit << layoutKind << paperKind << landscape << sheetOption << sheetReserved;
        ar << width << height;
        storeInts(ar, mediaTypesE);
        storeInts(ar, mediaTypesC);
        storeInts(ar, backMediaTypesE);
        storeInts(ar, backMediaTypesC);
        ar << backDefined;
        storeSide(ar, front, layoutKind);
        // A back side derived from the front is not stored; loading builds it again.
        if (backDefined)
            storeSide(ar, back, layoutKind);
        return;
    }

    // Items that the record's version lacks keep the values set here, among them backDefined,
    // which decides below whether a back side is read.
    Clear();
    uint16_t v;
    ar >> v;
    // These five are in records of every version and must stay in the order in which they are
    // stored.
    for (std::string *name : {&groupName, &companyName, &productName, &sheetUse, &sheetSurfaces})
        ar.ReadString(*name, kMaxName);
    if (v > kV0300)
        ar.ReadString(wizardName, kMaxName);
    ar >> unit >> layoutKind >> paperKind >> landscape;
    if (v > kV0300)
        ar >> sheetOption;
    if (v >= kV0800)
        ar >> sheetReserved;
    ar >> width >> height;
    if (v >= kV0700) {
        loadInts(ar, mediaTypesE);
        loadInts(ar, mediaTypesC);
    }
    if (v >= kV0800) {
        loadInts(ar, backMediaTypesE);
        loadInts(ar, backMediaTypesC);
        ar >> backDefined;
    }
    // Comes after layoutKind, which selects the block type, and passes on the version, because
    // labels and decorations have items of their own that depend on it.
    loadSide(ar, front, layoutKind, v);
    if (backDefined)
        loadSide(ar, back, layoutKind, v);
    else
        BuildBackSide();
    // Checked last, once both sides exist, so that a derived back side is covered as well.
    if (!IsWithinLimits())
        refuse("sizes out of range");
    // From here on the structure has every current item, filled with defaults where needed, so the
    // next store must not carry the old number.
    version = kCurrentVersion;
}
