#include "platform/MemBlock.h"

#include <cstdlib>
#include <mutex>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define VESK_MEMBLOCK_OWN_POISON
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace {

// Large freed blocks are kept for the next block of about their size. A
// picture-sized block fresh from the allocator comes from new pages, and
// faulting them in costs several times a copy into memory already mapped;
// every adjustment step makes and frees such blocks. A kept block is out of
// bounds for the address sanitizer until it is handed out again.
class KeptBlocks
{
public:
    static constexpr size_t kSmallest = size_t(1) << 20;
    static constexpr size_t kMostBytes = size_t(256) << 20;
    static constexpr int kMostBlocks = 4;

    // A kept block of at least n bytes and at most twice n (its bytes as
    // they were), or nullptr.
    uint8_t *take(size_t n)
    {
        if (n < kSmallest)
            return nullptr;
        std::lock_guard<std::mutex> guard(m_lock);
        int best = -1;
        for (int i = 0; i < m_count; ++i)
            if (m_blocks[i].size >= n && m_blocks[i].size / 2 <= n &&
                (best < 0 || m_blocks[i].size < m_blocks[best].size))
                best = i;
        if (best < 0)
            return nullptr;
        uint8_t *p = m_blocks[best].data;
        // The bytes past n stay out of bounds while the block is out.
        ASAN_UNPOISON_MEMORY_REGION(p, n);
        m_total -= m_blocks[best].size;
        remove(best);
        return p;
    }

    // Keeps p (n bytes of it usable) or frees it.
    void give(uint8_t *p, size_t n)
    {
        if (n < kSmallest || n > kMostBytes) {
            std::free(p);
            return;
        }
        std::lock_guard<std::mutex> guard(m_lock);
        while (m_count > 0 && (m_count == kMostBlocks || m_total + n > kMostBytes)) {
            ASAN_UNPOISON_MEMORY_REGION(m_blocks[0].data, m_blocks[0].size);
            std::free(m_blocks[0].data);
            m_total -= m_blocks[0].size;
            remove(0);
        }
        ASAN_POISON_MEMORY_REGION(p, n);
        m_blocks[m_count++] = {p, n};
        m_total += n;
    }

private:
    void remove(int i)
    {
        for (int k = i + 1; k < m_count; ++k)
            m_blocks[k - 1] = m_blocks[k];
        --m_count;
    }

    struct Block {
        uint8_t *data;
        size_t size;
    };
    std::mutex m_lock;
    Block m_blocks[kMostBlocks] = {};
    int m_count = 0;
    size_t m_total = 0;
};

KeptBlocks &Kept()
{
    // Never destroyed: blocks may be freed while other statics go away.
    static KeptBlocks *kept = new KeptBlocks;
    return *kept;
}

// n uninitialised bytes (n within range), or nullptr.
uint8_t *Raw(size_t n)
{
    if (uint8_t *p = Kept().take(n))
        return p;
    return static_cast<uint8_t *>(std::malloc(n));
}

} // namespace

MemBlock MemBlock::Alloc(size_t n)
{
    MemBlock b;
    if (n == 0 || n > kMaxBytes)
        return b;
    if (uint8_t *p = Kept().take(n)) {
        std::memset(p, 0, n);
        b.m_data = p;
    } else {
        b.m_data = static_cast<uint8_t *>(std::calloc(n, 1));
    }
    if (b.m_data)
        b.m_size = n;
    return b;
}

MemBlock MemBlock::AllocForOverwrite(size_t n)
{
    MemBlock b;
    if (n == 0 || n > kMaxBytes)
        return b;
    b.m_data = Raw(n);
    if (b.m_data)
        b.m_size = n;
    return b;
}

MemBlock MemBlock::FromBytes(const void *data, size_t n)
{
    if (!data)
        return Alloc(n);
    MemBlock b = AllocForOverwrite(n);
    if (b)
        std::memcpy(b.m_data, data, n);
    return b;
}

bool MemBlock::resize(size_t n)
{
    if (n == 0 || n > kMaxBytes)
        return false;
    if (!m_data) {
        *this = Alloc(n);
        return m_data != nullptr;
    }
    auto *p = static_cast<uint8_t *>(std::realloc(m_data, n));
    if (!p)
        return false;
    if (n > m_size)
        std::memset(p + m_size, 0, n - m_size);
    m_data = p;
    m_size = n;
    return true;
}

void MemBlock::reset()
{
    if (m_data)
        Kept().give(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
}

// Not for the sources compiled after this one in a batch.
#ifdef VESK_MEMBLOCK_OWN_POISON
#undef ASAN_POISON_MEMORY_REGION
#undef ASAN_UNPOISON_MEMORY_REGION
#undef VESK_MEMBLOCK_OWN_POISON
#endif
