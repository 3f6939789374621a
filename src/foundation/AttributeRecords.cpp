/*
 * Saves drawing attribute records such as pens, fills and outlines to an archive and reads them
 * back. On storing, WriteRaw lays the fields out at fixed little-endian offsets and chosen byte
 * ranges of that image are written; on loading, the ranges are read over an image of the caller's
 * record and ReadRaw takes the fields out. What a form does not carry keeps the value the record
 * had, so a record should hold its defaults before it is loaded. The caller's record is changed
 * last, so an exception leaves it as it was. No sizes are written along, so a Store and its Load
 * must name the same ranges.
 */
#include "foundation/AttributeRecords.h"

#include "platform/Archive.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Every archive form is its record's raw image with some byte ranges left out
// (padding, the derived arrow angle index, the reserved word of each outline
// ring) or cut short (the old forms). So one field layout, the raw one, serves
// both: storing writes the stored ranges of the raw image, loading reads them
// into the raw image of the record as it stands and takes the fields back.

namespace {

// A run of bytes counted from the start of a raw image; offset plus length must stay within the
// record's raw size.
struct Range {
    size_t offset;
    size_t length;
};

// The bytes are widened to unsigned before the shift, because a top byte of 0x80 or more shifted
// by 24 would overflow a signed int. Bytes 78 56 34 12 give 0x12345678 whatever the machine's byte
// order.
int32_t getI32(const uint8_t *p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

uint16_t getU16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// Gathers the bits from the highest byte down and copies them over, so raw needs no alignment and
// is not read through a pointer of another type.
double getDouble(const uint8_t *p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Shifting the unsigned value writes a negative number as its two's complement: -2 becomes FE FF
// FF FF.
void putI32(uint8_t *p, int32_t v)
{
    auto u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(u >> (8 * i));
}

void putU16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Stores the bit pattern itself, not a rounded form, so getDouble gives back exactly the same
// number.
void putDouble(uint8_t *p, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof d);
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(bits >> (8 * i));
}

template <size_t RawSize, typename Record>
void storeRanges(Archive &ar, const Record &rec, std::initializer_list<Range> ranges)
{
    // Zeroed first, so a stored byte that belongs to no field is written as zero and not as
    // leftover stack content.
    uint8_t raw[RawSize] = {};
    WriteRaw(raw, rec);
    for (const Range &r : ranges)
        ar.Write(raw + r.offset, r.length);
}

template <size_t RawSize, typename Record>
void loadRanges(Archive &ar, Record &rec, std::initializer_list<Range> ranges)
{
    uint8_t raw[RawSize] = {};
    // Starting from the record as it stands is what lets bytes outside the ranges give back their
    // old values below.
    WriteRaw(raw, rec);
    for (const Range &r : ranges)
        ar.ReadExact(raw + r.offset, r.length);
    // Reads that throw do so before this point, leaving rec untouched. The copy also keeps members
    // that have no place in the image.
    Record loaded = rec;
    ReadRaw(raw, loaded);
    rec = loaded;
}

// Refuses NaN and both infinities. Callers check their local copy before assigning it, so a
// refused number does not reach the caller's record.
void requireFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            throw ArchiveException(ArchiveException::BadValue, "an attribute record holds a number that is not finite");
}

void requireFinite(const GRADPARAM &g)
{
    requireFinite({g.dAngle, g.ptOffset.x, g.ptOffset.y});
}

// Ranges of the outline record's archive form: the four words, then each
// ring's width and colour without its reserved word.
constexpr Range kOutlineRanges[] = {
    {0, 8},  {8, 2},  {12, 4}, {16, 2}, {20, 4}, {24, 2}, {28, 4}, {32, 2}, {36, 4}, {40, 2}, {44, 4},
    {48, 2}, {52, 4}, {56, 2}, {60, 4}, {64, 2}, {68, 4}, {72, 2}, {76, 4}, {80, 2}, {84, 4},
};

} // namespace

// ---------------------------------------------------------------------------
// Raw images

void ReadRaw(const uint8_t *raw, PENPARAM &p)
{
    // Bytes 4 to 7 are padding that puts the width on a multiple of eight. No length is passed, so
    // raw must hold the whole raw image; this goes for the other overloads too.
    p.nLineType = getI32(raw);
    p.dWidth = getDouble(raw + 8);
    p.crColor = COLORREF(getI32(raw + 16));
}

void WriteRaw(uint8_t *raw, const PENPARAM &p)
{
    putI32(raw, p.nLineType);
    putDouble(raw + 8, p.dWidth);
    // The cast to signed here and back in ReadRaw keeps all 32 bits of the colour.
    putI32(raw + 16, int32_t(p.crColor));
}

void ReadRaw(const uint8_t *raw, ARROWPARAM &p)
{
    p.nShape = getI32(raw);
    p.nEnds = getI32(raw + 4);
    p.nAngleIndex = getI32(raw + 8);
    p.nAngle = getI32(raw + 12);
    p.nLengthMode = getI32(raw + 16);
    // Bytes 20 to 23 are padding, so that the length stands on a multiple of eight.
    p.dLength = getDouble(raw + 24);
}

void WriteRaw(uint8_t *raw, const ARROWPARAM &p)
{
    putI32(raw, p.nShape);
    putI32(raw + 4, p.nEnds);
    putI32(raw + 8, p.nAngleIndex);
    putI32(raw + 12, p.nAngle);
    putI32(raw + 16, p.nLengthMode);
    putDouble(raw + 24, p.dLength);
}

void ReadRaw(const uint8_t *raw, GRADPARAM &p)
{
    p.nShape = getI32(raw);
    p.nBitmapSize = getI32(raw + 4);
    p.dAngle = getDouble(raw + 8);
    p.ptOffset.x = getDouble(raw + 16);
    p.ptOffset.y = getDouble(raw + 24);
    p.nColorCount = getI32(raw + 32);
    // Two arrays in a row, not pairs: positions from byte 36, colours from byte 68, so stop 2 has
    // its position at 44 and its colour at 76. The 32 bytes between hold eight positions; a larger
    // kGradMaxStops would make the arrays overlap.
    for (int i = 0; i < kGradMaxStops; ++i) {
        p.nPositions[i] = getI32(raw + 36 + 4 * i);
        p.crColors[i] = COLORREF(getI32(raw + 68 + 4 * i));
    }
    p.wFlags = getU16(raw + 100);
    p.wParam1 = getU16(raw + 102);
    p.wParam2 = getU16(raw + 104);
    p.wReserved1 = getU16(raw + 106);
    p.wReserved2 = getU16(raw + 108);
}

void WriteRaw(uint8_t *raw, const GRADPARAM &p)
{
    putI32(raw, p.nShape);
    putI32(raw + 4, p.nBitmapSize);
    putDouble(raw + 8, p.dAngle);
    putDouble(raw + 16, p.ptOffset.x);
    putDouble(raw + 24, p.ptOffset.y);
    putI32(raw + 32, p.nColorCount);
    for (int i = 0; i < kGradMaxStops; ++i) {
        putI32(raw + 36 + 4 * i, p.nPositions[i]);
        putI32(raw + 68 + 4 * i, int32_t(p.crColors[i]));
    }
    putU16(raw + 100, p.wFlags);
    putU16(raw + 102, p.wParam1);
    putU16(raw + 104, p.wParam2);
    putU16(raw + 106, p.wReserved1);
    putU16(raw + 108, p.wReserved2);
}

void ReadRaw(const uint8_t *raw, FILLPARAM &p)
{
    p.nFillMode = getI32(raw);
    p.nHatch = getI32(raw + 4);
    p.crFace = COLORREF(getI32(raw + 8));
    p.crBack = COLORREF(getI32(raw + 12));
    // The gradient's offsets count from byte 16, so its angle, at 8 in its own image, is at 24
    // here. Being last, it is the first to lose fields when a form is cut short.
    ReadRaw(raw + 16, p.grad);
}

void WriteRaw(uint8_t *raw, const FILLPARAM &p)
{
    putI32(raw, p.nFillMode);
    putI32(raw + 4, p.nHatch);
    putI32(raw + 8, int32_t(p.crFace));
    putI32(raw + 12, int32_t(p.crBack));
    WriteRaw(raw + 16, p.grad);
}

void ReadRaw(const uint8_t *raw, SHAPEPARAM &p)
{
    // Three points fill bytes 0 to 47, the two integers 48 to 55 and the ratio 56 to 63. There are
    // no gaps, so a single range serves the archive form.
    p.ptRound = {getDouble(raw), getDouble(raw + 8)};
    p.ptArc1 = {getDouble(raw + 16), getDouble(raw + 24)};
    p.ptArc2 = {getDouble(raw + 32), getDouble(raw + 40)};
    p.nVertexCount = getI32(raw + 48);
    p.nStar = getI32(raw + 52);
    p.dStarRatio = getDouble(raw + 56);
}

void WriteRaw(uint8_t *raw, const SHAPEPARAM &p)
{
    putDouble(raw, p.ptRound.x);
    putDouble(raw + 8, p.ptRound.y);
    putDouble(raw + 16, p.ptArc1.x);
    putDouble(raw + 24, p.ptArc1.y);
    putDouble(raw + 32, p.ptArc2.x);
    putDouble(raw + 40, p.ptArc2.y);
    putI32(raw + 48, p.nVertexCount);
    putI32(raw + 52, p.nStar);
    putDouble(raw + 56, p.dStarRatio);
}

void ReadRaw(const uint8_t *raw, OUTLINEPARAM &p)
{
    p.wOn = getU16(raw);
    p.wRingCount = getU16(raw + 2);
    p.wJoin = getU16(raw + 4);
    p.wSetting2 = getU16(raw + 6);
    // Rings are read up to kMaxRings whatever wRingCount says, so the image has a fixed size and
    // settings of rings beyond the count survive.
    for (int i = 0; i < OUTLINEPARAM::kMaxRings; ++i) {
        const uint8_t *ring = raw + 8 + 8 * i;
        p.rings[i].wWidth = getU16(ring);
        p.rings[i].wReserved = getU16(ring + 2);
        p.rings[i].crColor = COLORREF(getI32(ring + 4));
    }
}

void WriteRaw(uint8_t *raw, const OUTLINEPARAM &p)
{
    putU16(raw, p.wOn);
    putU16(raw + 2, p.wRingCount);
    putU16(raw + 4, p.wJoin);
    putU16(raw + 6, p.wSetting2);
    for (int i = 0; i < OUTLINEPARAM::kMaxRings; ++i) {
        uint8_t *ring = raw + 8 + 8 * i;
        putU16(ring, p.rings[i].wWidth);
        putU16(ring + 2, p.rings[i].wReserved);
        putI32(ring + 4, int32_t(p.rings[i].crColor));
    }
}

void ReadRaw(const uint8_t *raw, BLOCKEFFECT &p)
{
    p.nTransparency = getI32(raw);
    p.nBlur = getI32(raw + 4);
}

void WriteRaw(uint8_t *raw, const BLOCKEFFECT &p)
{
    putI32(raw, p.nTransparency);
    putI32(raw + 4, p.nBlur);
}

void ReadRaw(const uint8_t *raw, IMAGESHADOW &p)
{
    p.nOn = getI32(raw);
    p.crColor = COLORREF(getI32(raw + 4));
    p.nOffsetX = getI32(raw + 8);
    p.nOffsetY = getI32(raw + 12);
    p.nDirection = getI32(raw + 16);
    p.nDistance = getI32(raw + 20);
    p.nBlur = getI32(raw + 24);
    p.nLinked = getI32(raw + 28);
}

void WriteRaw(uint8_t *raw, const IMAGESHADOW &p)
{
    // The order of this list is the layout: entry i lands at byte 4 * i, so nBlur, entry 6, is at
    // 24. ReadRaw uses the same offsets and must change with it.
    const int32_t fields[] = {p.nOn,        int32_t(p.crColor), p.nOffsetX, p.nOffsetY,
                              p.nDirection, p.nDistance,        p.nBlur,    p.nLinked};
    for (int i = 0; i < 8; ++i)
        putI32(raw + 4 * i, fields[i]);
}

// ---------------------------------------------------------------------------
// Archive forms

void StorePenParam(Archive &ar, const PENPARAM &p)
{
    // Four bytes of line type, then bytes 8 to 19 with width and colour together: 16 bytes in the
    // archive.
    storeRanges<kPenParamRawSize>(ar, p, {{0, 4}, {8, 12}});
}

void LoadPenParam(Archive &ar, PENPARAM &p)
{
    // loadRanges assigns its target before the width is checked, so it is given a copy; p is
    // assigned once the check has passed.
    PENPARAM loaded = p;
    loadRanges<kPenParamRawSize>(ar, loaded, {{0, 4}, {8, 12}});
    requireFinite({loaded.dWidth});
    p = loaded;
}

// The four listed angles give 0 to 3 and any other gives 4: 45 gives 2, 50 gives 4.
int32_t ArrowAngleIndex(int32_t angle)
{
    switch (angle) {
    case 15:
        return 0;
    case 30:
        return 1;
    case 45:
        return 2;
    case 60:
        return 3;
    default:
        return 4;
    }
}

void StoreArrowParam(Archive &ar, const ARROWPARAM &p)
{
    // Skips the angle index at bytes 8 to 11, which loading works out again, and the padding at 20
    // to 23: 24 bytes are written.
    storeRanges<kArrowParamRawSize>(ar, p, {{0, 8}, {12, 8}, {24, 8}});
}

void LoadArrowParam(Archive &ar, ARROWPARAM &p)
{
    ARROWPARAM loaded = p;
    loadRanges<kArrowParamRawSize>(ar, loaded, {{0, 8}, {12, 8}, {24, 8}});
    requireFinite({loaded.dLength});
    // Angles from 1 to 80 are kept; others fall back to 30 instead of failing the load. This must
    // come before the index is derived: a stored 90 becomes 30 with index 1, where 90 itself would
    // give 4.
    if (loaded.nAngle <= 0 || loaded.nAngle > 80)
        loaded.nAngle = 30;
    loaded.nAngleIndex = ArrowAngleIndex(loaded.nAngle);
    p = loaded;
}

void StoreGradParam(Archive &ar, const GRADPARAM &p)
{
    storeRanges<kGradParamRawSize>(ar, p, {{0, kGradParamStoredSize}});
}

void LoadGradParam(Archive &ar, GRADPARAM &p)
{
    GRADPARAM loaded = p;
    loadRanges<kGradParamRawSize>(ar, loaded, {{0, kGradParamStoredSize}});
    requireFinite(loaded);
    p = loaded;
}

// This form ends earlier than the current one. Fields past its end keep what p held on entry, so
// the caller's defaults decide them.
void LoadOldGradParam(Archive &ar, GRADPARAM &p)
{
    GRADPARAM loaded = p;
    loadRanges<kGradParamRawSize>(ar, loaded, {{0, kGradParamOldStoredSize}});
    requireFinite(loaded);
    p = loaded;
}

void StoreFillParam(Archive &ar, const FILLPARAM &p)
{
    storeRanges<kFillParamRawSize>(ar, p, {{0, kFillParamStoredSize}});
}

void LoadFillParam(Archive &ar, FILLPARAM &p)
{
    FILLPARAM loaded = p;
    loadRanges<kFillParamRawSize>(ar, loaded, {{0, kFillParamStoredSize}});
    // The fill's own fields are integers, so the gradient's numbers are the ones to check.
    requireFinite(loaded.grad);
    p = loaded;
}

// The cut is made at the end of the image, so any gradient fields beyond it stay as p had them.
void LoadOldFillParam(Archive &ar, FILLPARAM &p)
{
    FILLPARAM loaded = p;
    loadRanges<kFillParamRawSize>(ar, loaded, {{0, kFillParamOldStoredSize}});
    requireFinite(loaded.grad);
    p = loaded;
}

void StoreShapeParam(Archive &ar, const SHAPEPARAM &p)
{
    storeRanges<kShapeParamRawSize>(ar, p, {{0, kShapeParamStoredSize}});
}

void LoadShapeParam(Archive &ar, SHAPEPARAM &p)
{
    SHAPEPARAM loaded = p;
    loadRanges<kShapeParamRawSize>(ar, loaded, {{0, kShapeParamStoredSize}});
    // The list names all seven doubles of the record; a new one has to be added here as well as to
    // the raw layout.
    requireFinite({loaded.ptRound.x, loaded.ptRound.y, loaded.ptArc1.x, loaded.ptArc1.y, loaded.ptArc2.x,
                   loaded.ptArc2.y, loaded.dStarRatio});
    p = loaded;
}

void StoreOutlineParam(Archive &ar, const OUTLINEPARAM &p)
{
    // Written out because kOutlineRanges is an array, which cannot be passed as the
    // initializer_list storeRanges takes. Ring i has its width at 8 + 8 * i and its colour at 12 +
    // 8 * i. The table covers ten rings, 8 + 10 * 6 = 68 bytes, and has to change together with
    // kMaxRings.
    uint8_t raw[kOutlineParamRawSize] = {};
    WriteRaw(raw, p);
    for (const Range &r : kOutlineRanges)
        ar.Write(raw + r.offset, r.length);
}

void LoadOutlineParam(Archive &ar, OUTLINEPARAM &p)
{
    uint8_t raw[kOutlineParamRawSize] = {};
    WriteRaw(raw, p);
    for (const Range &r : kOutlineRanges)
        ar.ReadExact(raw + r.offset, r.length);
    // Reached after the last read, so a read that throws leaves p alone. The reserved words come
    // back from p's own image.
    ReadRaw(raw, p);
}

void StoreBlockEffect(Archive &ar, const BLOCKEFFECT &p)
{
    storeRanges<kBlockEffectRawSize>(ar, p, {{0, kBlockEffectStoredSize}});
}

void LoadBlockEffect(Archive &ar, BLOCKEFFECT &p)
{
    // Both fields are integers, so there is no finite check to fail and p can be handed over
    // directly; loadRanges assigns it after the reads.
    loadRanges<kBlockEffectRawSize>(ar, p, {{0, kBlockEffectStoredSize}});
}

void StoreImageShadow(Archive &ar, const IMAGESHADOW &p)
{
    storeRanges<kImageShadowRawSize>(ar, p, {{0, kImageShadowStoredSize}});
}

void LoadImageShadow(Archive &ar, IMAGESHADOW &p)
{
    loadRanges<kImageShadowRawSize>(ar, p, {{0, kImageShadowStoredSize}});
}

void LoadOldImageShadow(Archive &ar, IMAGESHADOW &p)
{
    // Reads fewer bytes than LoadImageShadow; the fields beyond them keep p's values, so set those
    // before the call.
    loadRanges<kImageShadowRawSize>(ar, p, {{0, kImageShadowOldStoredSize}});
}
