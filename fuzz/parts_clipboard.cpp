// Parts blocks from the clipboard, which any program can fill: what reads is
// then handled as a paste handles it (moved, drawn, copied) and written back.
#include "parts/LbEventDefine.h"
#include "parts/LbParts.h"
#include "document/PartsArchive.h"

#include "SmallScreen.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ArchiveDocument doc;
    doc.fileVersion = 0x700;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    PartsArchive::PartList list;
    try {
        list = PartsArchive::ReadClipboardBlock(bytes, &doc);
    } catch (const ArchiveException &) {
        return 0;
    }
    // The document's own version is back, whatever the block said.
    if (doc.fileVersion != 0x700)
        __builtin_trap();
    CLbEventDefine host;
    SmallScreen screen;
    std::vector<CLbParts *> parts(list.parts.begin(), list.parts.end());
    for (CLbParts *p : parts) {
        p->Move(30, -30);
        p->Draw(&screen, &host);
        delete p->Clone(1);
    }
    PartsArchive::BoundsOf(parts);
    PartsArchive::WriteClipboardBlock(parts);
    return 0;
}
