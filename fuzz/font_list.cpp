// Fuzzes the archive form of the font list (a document's stored face names),
// then sorts and searches what was read.
#include "foundation/FontList.h"
#include "platform/Archive.h"

#include <QBuffer>
#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    CFontList list;
    try {
        Archive ar(&buf, Archive::Load);
        list.Serialize(ar);
    } catch (const ArchiveException &) {
    }
    list.SortByName();
    if (list.GetCount() > 0)
        list.FindIndex(list.GetAt(0)->elfLogFont.faceName());
    return 0;
}
