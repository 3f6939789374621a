#pragma once
// The copy of a picture that the screen draws: with the mosaic applied and
// no larger than the device pixels it covers, kept between paints while the
// picture (by its version), the mosaic and the size stay the same. Printers
// are given the whole picture, so their drawings make no copy to keep.

#include "image/DIB.h"
#include "platform/Types.h"

#include <memory>

class ReducedPicture
{
public:
    // The copy of source for drawing over size device pixels (0 x 0: at
    // full size), or nullptr when memory runs out. With keep false the copy
    // made is not offered again.
    CDIB *Get(const CDIB &source, int mosaic, IntSize size, bool keep);
    // True when a picture shown over size device pixels is drawn from fewer
    // pixels than it has.
    static bool Reduces(const CDIB &source, IntSize size);
    void Clear();

private:
    struct Key {
        uint64_t source = 0;
        int32_t mosaic = 0;
        IntSize size;
        bool operator==(const Key &) const = default;
    };
    std::unique_ptr<CDIB> m_copy;
    Key m_key;
};
