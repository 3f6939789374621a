#pragma once
// Our own reader and player of Windows metafiles (16-bit WMF, without the
// placeable header) and enhanced metafiles (EMF) over the device context.
//
// The bytes are outside data: every record size, count, offset and object
// index is checked against the record and the table it refers to before it
// is used. A record that does not fit is skipped by its size; a record whose
// size cannot be right (too small, past the end) ends the walk, so playing
// always ends, after at most one step per record the bytes can hold.
//
// Playing maps the picture's frame onto a destination rectangle in the
// caller's logical units, on top of whatever mapping and world transform the
// caller has set (the part that plays it may be turned), and leaves the
// device context as it found it.

#include "platform/DcTypes.h"

#include <cstdint>
#include <functional>
#include <span>

class Dc;

namespace metafile {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr uint32_t kEmfSignature = 0x464D4520u; // " EMF"
constexpr size_t kWmfHeaderBytes = 18;
constexpr size_t kPlaceableHeaderBytes = 22;
constexpr size_t kEmfHeaderMinBytes = 88;

// WMF function numbers the program looks at outside the player.
constexpr uint16_t META_EOF = 0x0000;
constexpr uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr uint16_t META_DELETEOBJECT = 0x01F0;
constexpr uint16_t META_SELECTOBJECT = 0x012D;
constexpr uint16_t META_LINETO = 0x0213;
constexpr uint16_t META_MOVETO = 0x0214;
constexpr uint16_t META_POLYGON = 0x0324;
constexpr uint16_t META_POLYLINE = 0x0325;
constexpr uint16_t META_POLYPOLYGON = 0x0538;

// One record of a 16-bit metafile as the walk hands it out.
struct WmfRecord {
    size_t offset = 0;    // of the record in the metafile
    uint32_t words = 0;   // the record's size in 16-bit words (at least 3)
    uint16_t function = 0;
    std::span<const uint8_t> params; // the bytes after the 6-byte record head

    // Parameter word i as signed (0 when the record is too short).
    int16_t S(size_t i) const;
    uint16_t U(size_t i) const;
    uint32_t U32(size_t i) const; // words i and i + 1, low word first
    size_t ParamWords() const { return params.size() / 2; }
};

// The header facts of a 16-bit metafile.
struct WmfHeader {
    uint16_t headerWords = 0;
    uint16_t version = 0;
    uint32_t sizeWords = 0;
    uint16_t objects = 0;
};
// False when the bytes do not start with a 16-bit metafile header (type 1
// or 2, version 0x100 or 0x300, a header of at least 9 words).
bool ParseWmfHeader(std::span<const uint8_t> bits, WmfHeader &out);

// Calls visit for every record from the end of the header to the EOF
// record, the header's size or the end of the bytes, whichever comes first;
// visit answers false to stop. True when the walk reached an EOF record or
// the end cleanly, false when a damaged record size cut it short.
bool WalkWmfRecords(std::span<const uint8_t> bits, const std::function<bool(const WmfRecord &)> &visit);

// The header facts of an enhanced metafile.
struct EmfHeader {
    IntRect bounds;      // device units of the reference device, inclusive
    IntRect frame;       // 0.01 mm, inclusive
    uint32_t bytes = 0;  // the whole metafile
    uint32_t records = 0;
    uint16_t handles = 0;
    IntSize device;      // reference device in pixels
    IntSize millimeters; // reference device in millimetres
};
// False when the bytes do not start with an enhanced-metafile header.
bool ParseEmfHeader(std::span<const uint8_t> bits, EmfHeader &out);

// What a playing did, for tests and tools.
struct PlayStats {
    int records = 0; // records walked
    int played = 0;  // records that drew or changed the state
    int refused = 0; // records skipped because a size, count or index was wrong
    bool cutShort = false;
};

// Plays a 16-bit metafile: its window (the origin and extent its records
// set, else frame's, in metafile units) fills dest. unitsPerInch tells the
// frame's units (0: unknown, taken as pixels of a 96-dpi screen).
PlayStats PlayWmf(Dc &dc, std::span<const uint8_t> bits, const IntRect &frame, const IntRect &dest,
                  int unitsPerInch = 0);
// Plays an enhanced metafile: its picture frame fills dest.
PlayStats PlayEmf(Dc &dc, std::span<const uint8_t> bits, const IntRect &dest);

} // namespace metafile
