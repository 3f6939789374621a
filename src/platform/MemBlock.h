#pragma once
// An owned block of bytes, zero-filled when made (unless asked otherwise).
// Pictures, masks and off-screen bitmaps are held and handed between
// routines in this form; a routine that makes a block returns it and the
// caller owns it. An empty block stands for "none": allocation failures give
// an empty block rather than an exception, so callers can fall back (draw
// without a cache, refuse the picture) instead of unwinding. Large freed
// blocks are kept for reuse by later ones, which saves mapping fresh pages.

#include <cstddef>
#include <cstdint>
#include <cstring>

class MemBlock
{
public:
    MemBlock() noexcept = default;
    ~MemBlock() { reset(); }
    MemBlock(MemBlock &&o) noexcept : m_data(o.m_data), m_size(o.m_size)
    {
        o.m_data = nullptr;
        o.m_size = 0;
    }
    MemBlock &operator=(MemBlock &&o) noexcept
    {
        if (this != &o) {
            reset();
            m_data = o.m_data;
            m_size = o.m_size;
            o.m_data = nullptr;
            o.m_size = 0;
        }
        return *this;
    }
    MemBlock(const MemBlock &) = delete;
    MemBlock &operator=(const MemBlock &) = delete;

    // A zero-filled block of n bytes; empty when n is 0, above kMaxBytes or
    // the memory cannot be had.
    static MemBlock Alloc(size_t n);
    // A block of n bytes whose contents are not set, for a caller that
    // writes every byte before anything reads them.
    static MemBlock AllocForOverwrite(size_t n);
    // A byte copy of the first n bytes of data (empty on failure).
    static MemBlock FromBytes(const void *data, size_t n);

    // The largest block made: far above any picture the program handles, and
    // low enough that a size read from a damaged file cannot exhaust memory.
    static constexpr size_t kMaxBytes = size_t(1) << 30;

    bool isNull() const { return m_data == nullptr; }
    explicit operator bool() const { return m_data != nullptr; }
    uint8_t *data() { return m_data; }
    const uint8_t *data() const { return m_data; }
    size_t size() const { return m_size; }

    // Grows or shrinks the block, keeping its bytes; new bytes are zero.
    // False (block unchanged) when the memory cannot be had.
    bool resize(size_t n);
    // A copy of the whole block (empty on failure).
    MemBlock duplicate() const { return FromBytes(m_data, m_size); }
    void reset();

private:
    uint8_t *m_data = nullptr;
    size_t m_size = 0;
};

// The most pixels a picture read from a file may have, whatever its reader
// (100 megapixels: a 24-bit picture of that size is 300 MB). Larger pictures
// are refused before they are decoded, so a small damaged or hostile file
// cannot make a reader claim gigabytes.
constexpr int64_t kMaxPicturePixels = 100'000'000;

// Little-endian fields of records held as bytes.
inline uint16_t GetLE16(const uint8_t *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t GetLE32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void PutLE16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutLE32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
