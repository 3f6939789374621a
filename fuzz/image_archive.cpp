// The image archive forms on arbitrary bytes. The first byte chooses the
// form (plain, compressed, compressed with mask) and the document version;
// whatever loads must store again.
#include "image/DIB.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int form = data[0] % 3;
    ArchiveDocument doc;
    doc.fileVersion = (data[0] & 0x80) ? 0x0A00 : 0x0F00;
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CDIB dib;
    try {
        Archive ar(&in, Archive::Load);
        ar.m_pDocument = &doc;
        if (form == 0)
            dib.Serialize(ar);
        else if (form == 1)
            SerializeDibCompressed(ar, dib);
        else
            SerializeDibCompressedWithMask(ar, dib);
    } catch (const ArchiveException &) {
        return 0;
    }
    QByteArray out;
    QBuffer o(&out);
    o.open(QIODevice::WriteOnly);
    Archive ar(&o, Archive::Store);
    if (form == 0)
        dib.Serialize(ar);
    else
        SerializeDibCompressedWithMask(ar, dib);
    ar.Flush();
    return 0;
}
