#pragma once
// The drawing attribute records of graphic parts: line, arrow heads, fill
// with its gradient, figure shape, outline rings, block effect and the image
// drop shadow. Plain values copied whole; colours are COLORREF, widths and
// lengths in 0.1 mm.
//
// Each record has two byte forms:
//  - its archive form (Store.../Load...), written field by field with no
//    padding; some records also have an older, shorter form that old
//    documents hold and that is read, never written;
//  - its raw image (ReadRaw/WriteRaw), the layout with padding that records
//    stored raw inside other records (table cells, text blocks) carry.
//    WriteRaw writes the fields only, so padding bytes kept by the holder
//    stay as they were.

#include "foundation/Geometry.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>

class Archive;

constexpr COLORREF kDefaultFaceColor = RGB(255, 255, 255);
constexpr COLORREF kDefaultBackColor = RGB(255, 128, 0);
// The colour a new part's shadow starts in.
constexpr COLORREF kDefaultShadowColour = RGB(128, 128, 128);
constexpr int kGradMaxStops = 8;

// The line.
struct PENPARAM {
    int32_t nLineType = 1; // 0 none, 1 solid, 2 dot, 3 dash, 4 dash-dot, 5 dash-dot-dot, 6 cut, 7 fold
    double dWidth = 0.0;
    COLORREF crColor = 0;

    // Cut and fold lines: drawn for the cutting plotter, not as ink.
    bool IsCutOrFold() const { return nLineType == 6 || nLineType == 7; }
};

// Arrow heads of line-type parts.
struct ARROWPARAM {
    int32_t nShape = 0;      // 0 open, 1 triangle, 2 notched triangle, 3 round dot
    int32_t nEnds = 0;       // bit 0 head at the start, bit 1 head at the end
    int32_t nAngleIndex = 1; // 0..3: 15, 30, 45, 60 degrees; 4: nAngle (derived when loading)
    int32_t nAngle = 30;     // degrees, 1 to 80
    int32_t nLengthMode = 1; // 0..2: 1, 2, 3 times the line width (at least 5); 3: dLength
    double dLength = 15.0;
};

// A gradient.
struct GRADPARAM {
    int32_t nShape = 0;        // 0 linear, 1 to 13 the pattern types
    int32_t nBitmapSize = 512; // pixels of the rendered gradient (matters when printing)
    double dAngle = 0.0;       // degrees, counted against the drawing context's direction
    CPointD ptOffset;          // centre in percent of the shape's box
    int32_t nColorCount = 2;   // stops in use
    int32_t nPositions[kGradMaxStops] = {0, 100};
    COLORREF crColors[kGradMaxStops] = {kDefaultFaceColor, kDefaultBackColor};
    uint16_t wFlags = 0;  // bit 0 sawtooth, bit 8 flipped vertically, bit 9 flipped horizontally
    uint16_t wParam1 = 0; // zoom or strength of the pattern types, percent
    uint16_t wParam2 = 0; // frequency of the pattern types
    uint16_t wReserved1 = 0;
    uint16_t wReserved2 = 0;
};

// The fill (also the shadow fill of figures and curves).
struct FILLPARAM {
    int32_t nFillMode = 0;               // 0 none, 1 solid, 2 hatch, 3 gradient, 4 pattern
    int32_t nHatch = 0;                  // hatch style 0 to 5
    COLORREF crFace = kDefaultFaceColor; // solid colour, or between the hatch lines
    COLORREF crBack = kDefaultBackColor; // the hatch lines
    GRADPARAM grad;
};

// The figure shape.
struct SHAPEPARAM {
    CPointD ptRound; // corner roundness in percent of width (x) and height (y)
    CPointD ptArc1;  // first arc end, a direction of length 1000 from the centre
    CPointD ptArc2;  // second arc end
    int32_t nVertexCount = 0;
    int32_t nStar = 0;
    double dStarRatio = 0.0; // inner to outer radius
};

// Outline rings around figures, curves and lines.
struct OUTLINEPARAM {
    static constexpr int kMaxRings = 10;
    struct Ring {
        uint16_t wWidth = 0;
        uint16_t wReserved = 0; // in the raw image only
        COLORREF crColor = 0;
    };
    uint16_t wOn = 0;
    uint16_t wRingCount = 0; // 1 to 10
    uint16_t wJoin = 0;      // 1: mitred rings
    uint16_t wSetting2 = 0;
    Ring rings[kMaxRings];
};

// Transparency and blur of a part.
struct BLOCKEFFECT {
    int32_t nTransparency = 0; // percent, 0 to 99
    int32_t nBlur = 0;         // slider value 0 to 10 times 4
};

// The drop shadow of image parts.
struct IMAGESHADOW {
    int32_t nOn = 0;
    COLORREF crColor = 0;
    int32_t nOffsetX = 10;  // percent of the part's width, -50 to 50
    int32_t nOffsetY = 10;  // percent of its height
    int32_t nDirection = 3; // kept from older files
    int32_t nDistance = 1;  // kept from older files
    int32_t nBlur = 5;      // 0 to 10
    int32_t nLinked = 0;    // offsets edited together
};

// Sizes of the archive forms.
constexpr size_t kPenParamStoredSize = 16;
constexpr size_t kArrowParamStoredSize = 24;
constexpr size_t kGradParamStoredSize = 110;
constexpr size_t kGradParamOldStoredSize = 100;
constexpr size_t kFillParamStoredSize = 126;
constexpr size_t kFillParamOldStoredSize = 116;
constexpr size_t kShapeParamStoredSize = 64;
constexpr size_t kOutlineParamStoredSize = 68;
constexpr size_t kBlockEffectStoredSize = 8;
constexpr size_t kImageShadowStoredSize = 32;
constexpr size_t kImageShadowOldStoredSize = 24;

// Sizes of the raw images.
constexpr size_t kPenParamRawSize = 24;
constexpr size_t kArrowParamRawSize = 32;
constexpr size_t kGradParamRawSize = 112;
constexpr size_t kFillParamRawSize = 128;
constexpr size_t kShapeParamRawSize = 64;
constexpr size_t kOutlineParamRawSize = 88;
constexpr size_t kBlockEffectRawSize = 8;
constexpr size_t kImageShadowRawSize = 32;

// Archive forms. Loading raises ArchiveException on a short archive (and on
// a double that is not finite); fields are otherwise taken as stored, except
// the arrow angle (below).
void StorePenParam(Archive &ar, const PENPARAM &p);
void LoadPenParam(Archive &ar, PENPARAM &p);
// The angle index is not stored: loading derives it from the angle, after an
// angle outside 1 to 80 has become 30.
void StoreArrowParam(Archive &ar, const ARROWPARAM &p);
void LoadArrowParam(Archive &ar, ARROWPARAM &p);
void StoreGradParam(Archive &ar, const GRADPARAM &p);
void LoadGradParam(Archive &ar, GRADPARAM &p);
// The old form lacks the five 16-bit words; they keep their values.
void LoadOldGradParam(Archive &ar, GRADPARAM &p);
void StoreFillParam(Archive &ar, const FILLPARAM &p);
void LoadFillParam(Archive &ar, FILLPARAM &p);
void LoadOldFillParam(Archive &ar, FILLPARAM &p);
// Documents up to this file version hold the old fill and gradient forms.
constexpr uint32_t kLastOldFillFileVersion = 0x400;
void StoreShapeParam(Archive &ar, const SHAPEPARAM &p);
void LoadShapeParam(Archive &ar, SHAPEPARAM &p);
void StoreOutlineParam(Archive &ar, const OUTLINEPARAM &p);
void LoadOutlineParam(Archive &ar, OUTLINEPARAM &p);
void StoreBlockEffect(Archive &ar, const BLOCKEFFECT &p);
void LoadBlockEffect(Archive &ar, BLOCKEFFECT &p);
void StoreImageShadow(Archive &ar, const IMAGESHADOW &p);
void LoadImageShadow(Archive &ar, IMAGESHADOW &p);
// The older 24-byte form: the first six words (on, colour, offsets x and y,
// direction, distance); blur and linked keep their values.
void LoadOldImageShadow(Archive &ar, IMAGESHADOW &p);

// The angle index that belongs to an arrow angle: 15, 30, 45, 60 give 0 to 3,
// any other angle 4.
int32_t ArrowAngleIndex(int32_t angle);

// Raw images: raw points at the record's first byte, with at least the raw
// size of the record behind it.
void ReadRaw(const uint8_t *raw, PENPARAM &p);
void WriteRaw(uint8_t *raw, const PENPARAM &p);
void ReadRaw(const uint8_t *raw, ARROWPARAM &p);
void WriteRaw(uint8_t *raw, const ARROWPARAM &p);
void ReadRaw(const uint8_t *raw, GRADPARAM &p);
void WriteRaw(uint8_t *raw, const GRADPARAM &p);
void ReadRaw(const uint8_t *raw, FILLPARAM &p);
void WriteRaw(uint8_t *raw, const FILLPARAM &p);
void ReadRaw(const uint8_t *raw, SHAPEPARAM &p);
void WriteRaw(uint8_t *raw, const SHAPEPARAM &p);
void ReadRaw(const uint8_t *raw, OUTLINEPARAM &p);
void WriteRaw(uint8_t *raw, const OUTLINEPARAM &p);
void ReadRaw(const uint8_t *raw, BLOCKEFFECT &p);
void WriteRaw(uint8_t *raw, const BLOCKEFFECT &p);
void ReadRaw(const uint8_t *raw, IMAGESHADOW &p);
void WriteRaw(uint8_t *raw, const IMAGESHADOW &p);
