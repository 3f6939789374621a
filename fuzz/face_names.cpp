// Fuzzes the file form of the face names the face list keeps between
// starts: the first byte picks the height asked for, the rest is the file.
#include "foundation/widgets/FaceNameImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QImage image = FaceNameImageFromBytes(bytes, data[0]);
    if (!image.isNull())
        (void)FaceNameImageBytes(image);
    return 0;
}
