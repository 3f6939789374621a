#pragma once
// The edit buffer of a text part (TEXTBUFF) and its packed, stored form (the
// text block). The buffer has fixed capacity so that editing never
// reallocates; the block stores only the used part of each array:
//
//   0       WORD  byte count n
//   2       WORD  style count s
//   4       WORD  line count l
//   6       n     text bytes (code page 932, paragraphs end with 0x0A)
//   6+n     n     style index per byte
//   6+2n    296s  styles
//   ...     48l   lines
//   ...     8n    advance per byte (double)
//   ...     8n    position per byte (double)
//
// Blocks read from files are untrusted: CheckTextBlock refuses every count,
// index or value that could lead past an array or into nonsense geometry.

#include "textengine/TextRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

constexpr int TEXTBUFF_CAPACITY = 8192; // bytes of each per-byte array
constexpr int TEXT_MAX_BYTES = 8191;    // the text never holds more
constexpr int TEXT_MAX_STYLES = 256;
constexpr int TEXTLINE_CAPACITY = 512;
constexpr int TEXT_MAX_LINES = 511; // the line breaker never keeps more
// Largest distance a stored text block may place anything from its frame's
// corner, in layout units (100 m): a frame never comes near it.
constexpr double kMaxTextCoord = 1e6;

struct TEXTBUFF {
    uint16_t nBytes = 0;
    uint16_t nStyles = 0;
    uint16_t nLines = 0;
    std::array<uint8_t, TEXTBUFF_CAPACITY> text{};
    std::array<uint8_t, TEXTBUFF_CAPACITY> styleIndex{};
    std::array<TEXTSTYLE, TEXT_MAX_STYLES> styles{};
    std::array<TEXTLINE, TEXTLINE_CAPACITY> lines{};
    std::array<double, TEXTBUFF_CAPACITY> advance{};
    // Start of each byte's character in its line; a trail byte holds its
    // character's end, the entry after the last byte the end of the text.
    std::array<double, TEXTBUFF_CAPACITY> position{};

    // Length of the character at byte i, not reaching past 'end'.
    int CharLen(int i, int end) const;
    // The style of byte i.
    const TEXTSTYLE &StyleOf(int i) const { return styles[styleIndex[size_t(i)]]; }
};

// Edit buffers are large (about 200 KB) and unpacked for every drawing and
// measuring of a text: a few freed ones are kept per thread and handed out
// again, cleared, instead of coming from fresh pages each time.
struct TextBuffRelease {
    void operator()(TEXTBUFF *b) const noexcept;
};
using TextBuffPtr = std::unique_ptr<TEXTBUFF, TextBuffRelease>;
// A cleared buffer (as TEXTBUFF() makes it), or null when memory is out.
TextBuffPtr NewTextBuff();

// Start of a character of advance a after one of advance prevA that ends at
// e, with the spacing s in percent of the mean of the two advances; with the
// floor, no character starts before the middle of its predecessor.
inline double NextCharStart(double e, double prevA, double a, double s, bool floor)
{
    const double p = s == 0 ? e : e + (prevA + a) * s / 200.0;
    return floor && p < e - prevA / 2.0 ? e - prevA / 2.0 : p;
}

// Size of a packed block with these counts.
constexpr size_t TextBlockSize(size_t n, size_t s, size_t l)
{
    return 6 + 18 * n + TEXTSTYLE::size() * s + TEXTLINE::kStoredSize * l;
}

// The packed form of the buffer (the used part of each array).
std::vector<uint8_t> PackTextBuff(const TEXTBUFF &buff);
// Whether every coordinate of the laid-out buffer lies within what a stored
// block may hold (PackTextBuff brings those that do not within it).
bool TextBuffInRange(const TEXTBUFF &buff);

// Why a stored block was refused.
enum class TextBlockError {
    None,
    TooShort,      // not even the three counts, or fewer bytes than they need
    TooManyBytes,  // byte count past 8191
    TooManyStyles, // style count past 256
    TooManyLines,  // line count past 511
    BadStyleIndex, // a byte selects a style the block does not hold
    BadLines,      // lines that are not contiguous or do not cover the text
    BadNumber,     // a NaN, infinite or far out of range double
};

// Checks a stored block before anything uses it.
TextBlockError CheckTextBlock(const uint8_t *data, size_t size);

// Unpacks a block into a buffer; the block must have passed CheckTextBlock
// (it is checked again, and a bad block leaves the buffer empty: false).
bool UnpackTextBlock(const uint8_t *data, size_t size, TEXTBUFF &buff);
