#pragma once
// Packed device-independent bitmaps held as one block: a 40-byte header, the
// colour table (4-byte entries blue, green, red, 0) and the pixel rows, bottom
// line first, each padded to 4 bytes. Pictures, masks and off-screen bitmaps
// all use this form; these are the block-level operations on it. Every
// routine that reads a block checks its header against the block's size
// first and refuses (returns an empty block) what does not fit, so a damaged
// header can never lead a pixel loop outside the block.

#include "platform/MemBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

constexpr size_t kDibHeaderSize = 40;
// Header plus the 256-entry grey table: where the bytes of a mask start.
constexpr size_t kGrayMaskBitsOffset = kDibHeaderSize + 256 * 4;
// The longest side of a picture held in memory.
constexpr int kMaxDibSide = 1 << 20;

struct BITMAPINFOHEADER {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;

    static BITMAPINFOHEADER Read(const uint8_t *p);
    void Write(uint8_t *p) const;
};

// Colour-table entries: biClrUsed when set, else 2, 16 or 256 for 1, 4 and
// 8 bits, none above.
uint32_t DibColorEntries(const BITMAPINFOHEADER &h);
// Bytes of one row, padded to 4 bytes (64-bit so that no width overflows).
uint64_t DibRowBytes(int bitCount, int64_t width);
// Header + colour table + rows of the header's width, height and depth.
uint64_t GetPackedDibSize(const BITMAPINFOHEADER &h);
// elements: width for 1, 4 and 8 bits, 3 x width for 24 (left alone for
// other depths); rowBytes as DibRowBytes.
void GetDibRowSizes(int bitCount, int width, int *elements, int *rowBytes);

// The shape of a block held in memory, checked against the block.
struct DibLayout {
    BITMAPINFOHEADER header;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    uint32_t colors = 0; // colour-table entries
    size_t rowBytes = 0;
    size_t bitsOffset = 0; // where the rows start
    size_t packedSize = 0; // header + table + rows

    // Row y counted from the top line.
    uint8_t *row(uint8_t *block, int y) const { return block + bitsOffset + size_t(height - 1 - y) * rowBytes; }
    const uint8_t *row(const uint8_t *block, int y) const
    {
        return block + bitsOffset + size_t(height - 1 - y) * rowBytes;
    }
};
// False unless the block holds a 40-byte header of positive width and height
// (up to kMaxDibSide), 1, 4, 8, 24 or 32 bits, no compression, at most 256
// colour entries, and at least the packed size in bytes.
bool GetDibLayout(const uint8_t *block, size_t blockSize, DibLayout &out);
inline bool GetDibLayout(const MemBlock &b, DibLayout &out)
{
    return GetDibLayout(b.data(), b.size(), out);
}

// The colour table as 256 entries (0x00RRGGBB order as stored: b, g, r
// bytes), entries past the table zero, so that any pixel index is safe.
std::array<uint32_t, 256> DibPalette(const uint8_t *block, const DibLayout &l);
// The colour index of pixel x in a row of 1, 4 or 8 bits.
inline int DibIndexAt(const uint8_t *row, int bitCount, int x)
{
    switch (bitCount) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default:
        return row[x];
    }
}
inline void DibSetIndexAt(uint8_t *row, int bitCount, int x, int v)
{
    switch (bitCount) {
    case 1: {
        uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = v ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = uint8_t((row[x >> 1] & 0xF0) | (v & 0x0F));
        else
            row[x >> 1] = uint8_t((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
        break;
    default:
        row[x] = uint8_t(v);
    }
}

// A black 24-bit picture.
MemBlock CreateBlank24BitBits(int width, int height);
// An 8-bit grey mask with the grey table; pixels 0, or 255 when opaque (the
// row padding stays 0).
MemBlock CreateGrayMaskBits(int width, int height, bool opaque);
// A byte copy of the packed DIB (its packed size, not the block's).
MemBlock DuplicateDibBits(const MemBlock &bits);
// A 24-bit copy of a 1-, 4- or 8-bit picture (24-bit pictures are copied).
MemBlock ConvertDibBitsTo24Bit(const MemBlock &bits);
// Picture and mask of the same size as one 32-bit block (alpha = mask).
MemBlock MergeDibAndMaskTo32Bit(const MemBlock &bits, const MemBlock &maskBits);
// A 32-bit block split into a 24-bit picture and a grey mask.
MemBlock SplitDib32ToColorAndMask(const MemBlock &bits32, MemBlock *maskOut);
