// Pages and part lists read from untrusted bytes. The first two bytes choose
// the document's file version; the rest is the page's archive form. What
// loads is then handled the way the view handles it: hit, moved, scaled,
// copied and stored again.
#include "parts/LbEventDefine.h"
#include "parts/LbGroupParts.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "parts/LbRectParts.h"
#include "platform/Archive.h"

#include "SmallScreen.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    ArchiveDocument doc;
    doc.fileVersion = 0x300u + uint32_t((data[0] | (data[1] << 8)) % 0xD01);
    QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);

    CLbPage page;
    try {
        Archive ar(&buf, Archive::Load);
        ar.m_pDocument = &doc;
        page.Serialize(ar);
    } catch (const ArchiveException &) {
        return 0;
    }

    CLbEventDefine host;
    SmallScreen screen;
    for (CLbParts *p : page.GetParts()) {
        p->Draw(&screen, &host);
        p->HitTest(0, 0, &host);
        p->Move(10, -10);
        p->Scale(&host, 1.5, 0.5, {0, 0});
        p->MoveHandle(&host, 4, 5, 5);
        p->Rotate(33, nullptr);
        p->Flip(&host, 1);
        p->MakeSquare();
        CPointD outline[4];
        p->GetOutlinePolygon(outline, 5.0);
        p->Draw(&screen, &host);
        CLbParts *copy = p->Clone();
        delete copy;
    }
    CRectD band(-8000, -8000, 8000, 8000);
    page.SelectInRect(band, &host, 1);

    QByteArray out;
    QBuffer outBuf(&out);
    outBuf.open(QIODevice::WriteOnly);
    Archive store(&outBuf, Archive::Store);
    store.m_pDocument = &doc;
    page.Serialize(store);
    store.Flush();
    return 0;
}
