// Merge frames read from untrusted bytes and drawn over untrusted record
// text. Input: two bytes of file version, a byte of column type, a byte of
// data mode, a byte n and n bytes of record text (the cell every column
// answers), then one frame's archive form. What loads is drawn on the screen,
// printed, drawn through the render cache, resized and stored again.
#include "codeparts/LbFrameParts.h"
#include "parts/LbEventDefine.h"
#include "platform/Archive.h"
#include "platform/DcRaster.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <string>

namespace {

class FuzzHost : public CLbEventDefine
{
public:
    std::string cell;
    int type = 0, mode = 0;
    const std::string *GetFieldValue(const void *field, int &t, int &extra) override
    {
        const int column = static_cast<const int32_t *>(field)[1];
        if (column < 0 || column >= 64)
            return nullptr;
        t = type;
        extra = mode;
        return column % 7 == 6 ? nullptr : &cell;
    }
    int GetFieldRole(int column) override { return column >= 0 ? column % 5 : 0; }
    int GetFieldMaxLength(int) override { return int(cell.size()); }
    uint16_t GetDocumentWord(int flag) override { return flag == 0 ? uint16_t(type & 1) : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    ArchiveDocument doc;
    doc.fileVersion = 0x300u + uint32_t((data[0] | (data[1] << 8)) % 0xD01);
    FuzzHost host;
    host.type = data[2] % 12;
    host.mode = data[3] & 1;
    const size_t n = std::min<size_t>(data[4], size - 5);
    host.cell.assign(reinterpret_cast<const char *>(data + 5), n);
    const size_t at = 5 + n;
    QByteArray bytes(reinterpret_cast<const char *>(data + at), qsizetype(size - at));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);

    std::unique_ptr<CObject> obj;
    try {
        Archive ar(&buf, Archive::Load);
        ar.m_pDocument = &doc;
        obj.reset(ar.ReadObject(RUNTIME_CLASS(CLbFrameParts)));
    } catch (const ArchiveException &) {
        return 0;
    }
    auto *frame = dynamic_cast<CLbFrameParts *>(obj.get());
    if (!frame)
        return 0;

    // Small rasters that show 100 mm each way.
    RasterDc screen(64, 64);
    RasterDc paper(64, 64, 96, 96);
    for (RasterDc *dc : {&screen, &paper}) {
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(1000, 1000);
        dc->SetViewportExt(64, 64);
    }
    paper.SetPrinting(true);
    frame->Draw(&screen, &host);
    frame->DrawDirect(&screen, nullptr);
    frame->Draw(&paper, &host);
    BLOCKEFFECT effect;
    effect.nTransparency = 40;
    frame->SetBlockEffect(effect);
    frame->Draw(&screen, &host);
    frame->Scale(&host, 1.5, 0.5, {0, 0});
    frame->UpdateFromRecord(&screen, &host);
    frame->FitToContent(nullptr, &screen);
    std::unique_ptr<CLbParts> copy(frame->Clone());
    copy->Draw(&paper, &host);

    QByteArray out;
    QBuffer outBuf(&out);
    outBuf.open(QIODevice::WriteOnly);
    try {
        Archive ar(&outBuf, Archive::Store);
        ar.m_pDocument = &doc;
        ar.WriteObject(frame);
        ar.Flush();
    } catch (const ArchiveException &) {
    }
    return 0;
}
