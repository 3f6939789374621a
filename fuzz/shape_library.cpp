// The figure-shape library reader on arbitrary bytes, with every entry it
// reads drawn as a preview.
#include "parts/SelectPartsDialog.h"
#include "platform/DcRecording.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    std::vector<ShapeLibraryEntry> entries;
    ReadShapeLibrary(in, entries);
    RecordingDc dc(400, 400);
    for (const ShapeLibraryEntry &e : entries)
        DrawShapePreview(e, dc, {20, 20, 80, 80});
    return 0;
}
