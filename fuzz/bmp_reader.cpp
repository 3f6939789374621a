// The BMP reader on arbitrary bytes; what it accepts must write and read back.
#include "image/DIB.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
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
    IntRect rect{0, 0, dib.GetWidth(), dib.GetHeight()};
    dib.CreateTransformedBits(int(size & 3), false, double(size % 360), rect);
    return 0;
}
