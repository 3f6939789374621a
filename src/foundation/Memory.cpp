/*
 * Allocates and duplicates CMemory blocks; a copy takes the place of the target's former block.
 */
#include "foundation/Memory.h"

std::unique_ptr<CMemory> CreateMemoryBlock(size_t size)
{
    return std::make_unique<CMemory>(MemBlock::Alloc(size));
}

uint8_t *CopyMemoryBlock(const CMemory &source, CMemory &target)
{
    target.Block() = source.Block().duplicate();
    return target.GetData();
}
