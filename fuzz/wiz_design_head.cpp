// The head of a wizard design file, as the design page lists it: the
// signature, the thumbnail kind and the picture, over untrusted bytes. A
// picture that comes out must be whole enough to draw.
#include "image/DIB.h"
#include "wizard/WizDesignList.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    std::unique_ptr<CDIB> thumb;
    if (!ReadDesignHead(buf, thumb) || !thumb)
        return 0;
    if (thumb->GetWidth() <= 0 || thumb->GetHeight() == 0 || thumb->GetBits().size() < 40)
        std::abort();
    return 0;
}
