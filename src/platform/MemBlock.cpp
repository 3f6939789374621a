#include "platform/MemBlock.h"

#include <cstdlib>

MemBlock MemBlock::Alloc(size_t n)
{
    MemBlock b;
    if (n == 0 || n > kMaxBytes)
        return b;
    b.m_data = static_cast<uint8_t *>(std::calloc(n, 1));
    if (b.m_data)
        b.m_size = n;
    return b;
}

MemBlock MemBlock::FromBytes(const void *data, size_t n)
{
    MemBlock b = Alloc(n);
    if (b && data)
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
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}
