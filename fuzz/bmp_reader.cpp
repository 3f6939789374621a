// The BMP reader on arbitrary bytes; what it accepts must write and read back.
#include "image/DIB.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Run-length files can declare pictures of up to a gigabyte from a few
    // bytes; the reader takes them, but zeroing that much memory per input
    // would stall the search, so such inputs are left to the unit tests.
    if (size >= 30) {
        // Widths and heights up to 2^31 and up to 65,535 bits a pixel: the
        // product can pass 2^63, so it is taken in unsigned 128-bit terms.
        const int64_t w = int32_t(GetLE32(data + 18)), h = int32_t(GetLE32(data + 22));
        const uint64_t bits = GetLE16(data + 28);
        const unsigned __int128 area = (unsigned __int128)uint64_t(w < 0 ? -w : w) * uint64_t(h < 0 ? -h : h);
        if (area * bits > (unsigned __int128)(uint64_t(64) << 23))
            return 0;
    }
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CDIB dib;
    if (dib.LoadBmp(in) != IMG_OK)
        return 0;
    // Keep the work per input small: the reader itself is what is tested.
    if (int64_t(dib.GetWidth()) * dib.GetHeight() > 1 << 20)
        return 0;
    QByteArray out;
    QBuffer w(&out);
    w.open(QIODevice::WriteOnly);
    if (dib.WriteBmp(w) != IMG_OK)
        std::abort();
    w.close();
    w.open(QIODevice::ReadOnly);
    CDIB back;
    if (back.LoadBmp(w) != IMG_OK || back.GetSize() != dib.GetSize())
        std::abort();
    // A turned picture can be far larger than the picture itself.
    if (dib.GetWidth() > 1024 || dib.GetHeight() > 1024)
        return 0;
    IntRect rect{0, 0, dib.GetWidth(), dib.GetHeight()};
    dib.CreateTransformedBits(int(size & 3), false, double(size % 360), rect);
    return 0;
}
