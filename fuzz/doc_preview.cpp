// The picture the open dialog shows of a layout document: the file head and
// the stored thumbnail, over untrusted bytes. A picture that comes out must
// be whole enough to draw.
#include "document/DocFileHeader.h"
#include "image/DIB.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    std::unique_ptr<CDIB> thumb = ReadDocFileThumbnail(buf);
    if (!thumb)
        return 0;
    if (thumb->GetWidth() <= 0 || thumb->GetHeight() == 0 || thumb->GetBits().size() < 40)
        std::abort();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    thumb->WriteBmp(out);
    return 0;
}
