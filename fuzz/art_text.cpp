// Art-text parts read from untrusted bytes. The first two bytes choose the
// document's file version; the rest is the part as an archived object. A part
// that loads is drawn on a small raster device (on the screen, printed and as
// an outline), scaled, copied and stored again.
#include "parts/LbEventDefine.h"
#include "platform/Archive.h"
#include "platform/DcRaster.h"
#include "textparts/LbArtTextParts.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    ArchiveDocument doc;
    doc.fileVersion = 0x300u + uint32_t((data[0] | (data[1] << 8)) % 0xD01);
    QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);

    std::unique_ptr<CLbArtTextParts> part;
    try {
        Archive ar(&buf, Archive::Load);
        ar.m_pDocument = &doc;
        part.reset(static_cast<CLbArtTextParts *>(ar.ReadObject(RUNTIME_CLASS(CLbArtTextParts))));
    } catch (const ArchiveException &) {
        return 0;
    }
    if (!part)
        return 0;

    // A small device that shows the whole part.
    const CRectD box = part->GetPointCount() >= 2
                           ? CRectD(part->PointArray()[0].x, part->PointArray()[0].y, part->PointArray()[1].x,
                                    part->PointArray()[1].y)
                           : CRectD();
    RasterDc dc(48, 48);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(RoundToInt(box.left), RoundToInt(box.top));
    dc.SetWindowExt(std::max(1, RoundToInt(box.Width())), std::max(1, RoundToInt(box.Height())));
    dc.SetViewportExt(48, 48);
    CLbEventDefine host;
    part->DrawDirect(&dc, &host);
    dc.SetPrinting(true);
    host.m_bNoRenderCache = 1;
    part->DrawDirect(&dc, &host);
    dc.SetPrinting(false);
    part->Scale(nullptr, 0.5, 2, {0, 0});
    part->MakeSquare();
    std::unique_ptr<CLbParts> copy(part->Clone());
    copy->DrawDirect(&dc, nullptr);

    QByteArray out;
    QBuffer outBuf(&out);
    outBuf.open(QIODevice::WriteOnly);
    Archive store(&outBuf, Archive::Store);
    store.m_pDocument = &doc;
    store.WriteObject(part.get());
    store.Flush();
    return 0;
}
