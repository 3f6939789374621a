// Parts files, which come from anywhere: the header, version, box, thumbnail
// and part list; what reads is then grouped, moved and drawn as a load does.
#include "image/DIB.h"
#include "parts/LbEventDefine.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "platform/DcRaster.h"
#include "document/PartsArchive.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ArchiveDocument doc;
    doc.fileVersion = 0x700;
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // QBuffer keeps a pointer to bytes rather than a copy, so bytes must outlive buf.
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    PartsArchive::FileContents contents;
    try {
        contents = PartsArchive::ReadFile(buf, &doc);
    } catch (const ArchiveException &) {
        // A read that throws partway must also leave the document's version at 0x700, so it is
        // checked here too.
        if (doc.fileVersion != 0x700)
            __builtin_trap();
        return 0;
    }
    if (doc.fileVersion != 0x700)
        __builtin_trap();
    // With no parts the run ends here, so a thumbnail in such a file is read but not drawn.
    if (contents.parts.parts.empty())
        return 0;
    // Declared after doc, so the page is destroyed while the document it points to still exists.
    CLbPage page(&doc);
    std::list<CLbParts *> parts = contents.parts.Take();
    parts.reverse();
    page.AddNewParts(parts, true);
    auto *group = new CLbGroupParts;
    // Grouping comes first because its result tells InsertPart where the group goes.
    CLbParts *inFront = group->GroupSelection(&page);
    page.InsertPart(group, inFront);
    group->Move(100, 100);
    CLbEventDefine host;
    RasterDc screen(64, 64);
    group->Draw(&screen, &host);
    if (contents.thumbnail && !contents.thumbnail->IsEmpty())
        contents.thumbnail->Draw(screen, {0, 0, 32, 32});
    return 0;
}
