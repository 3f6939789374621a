// OLE parts on arbitrary bytes: the bytes read as a stored item (the values
// before the object, the storage's length and the storage) and, when they
// start like a compound file, taken as the storage itself; the part then
// draws what the storage holds (its cached picture, or the frame with the
// object's name) on the screen, on paper and turned.
#include "parts/LbCntrItem.h"
#include "parts/LbOLEParts.h"
#include "platform/DcRaster.h"
#include "platform/DcRecording.h"
#include "platform/ole/CompoundFile.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <span>

namespace {

void Draw(CLbOLEParts &part)
{
    RasterDc screen(64, 64);
    part.DrawDirect(&screen, nullptr);
    RasterDc paper(64, 64);
    paper.SetPrinting(true);
    part.DrawDirect(&paper, nullptr);
    part.Rotate(30, nullptr);
    RecordingDc rec(400, 400);
    part.DrawDirect(&rec, nullptr);
    part.GetItem()->UpdateFromExtent();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        auto *item = new CLbCntrItem;
        CLbOLEParts part(CRectD(2, 2, 60, 40));
        part.SetItem(item);
        bool read = false;
        try {
            Archive ar(&buf, Archive::Load);
            item->Serialize(ar);
            read = true;
        } catch (const ArchiveException &) {
        }
        if (read)
            Draw(part);
    }
    const std::span<const uint8_t> bytes(data, size);
    if (CompoundFile::HasSignature(bytes)) {
        auto *item = new CLbCntrItem;
        item->SetStoredBytes({}, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        CLbOLEParts part(CRectD(0, 0, 50, 50));
        part.SetItem(item);
        Draw(part);
    }
    return 0;
}
