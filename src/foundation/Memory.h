#pragma once
// One zero-filled block of memory owned by an off-screen bitmap. A CMemory
// whose block could not be had exists without one; every user tests GetData.

#include "platform/MemBlock.h"

#include <memory>

class CMemory
{
public:
    CMemory() = default;
    explicit CMemory(MemBlock &&block) : m_block(std::move(block)) {}

    uint8_t *GetData() { return m_block.data(); }
    const uint8_t *GetData() const { return m_block.data(); }
    size_t GetSize() const { return m_block.size(); }
    bool IsNull() const { return m_block.isNull(); }
    MemBlock &Block() { return m_block; }
    const MemBlock &Block() const { return m_block; }

private:
    MemBlock m_block;
};

// A new CMemory with a zero-filled block of size bytes (no block when the
// memory cannot be had).
std::unique_ptr<CMemory> CreateMemoryBlock(size_t size);
// Gives target a copy of source's block; its start, or nullptr on failure.
uint8_t *CopyMemoryBlock(const CMemory &source, CMemory &target);
