// Text, date and numbering parts read from untrusted bytes. The first two
// bytes choose the document's file version; the rest is one part's archive
// form. What loads is laid out, edited, drawn on a small raster and stored
// again.
#include "codeparts/LbNumberingParts.h"
#include "parts/LbEventDefine.h"
#include "platform/Archive.h"
#include "textparts/LbDateParts.h"
#include "textparts/LbTextParts.h"

#include "SmallScreen.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Whether the part, stored in the newest form, reads back.
bool ReadsBack(CLbTextParts &text)
{
    ArchiveDocument current;
    QByteArray stored;
    QBuffer buf(&stored);
    buf.open(QIODevice::WriteOnly);
    {
        Archive store(&buf, Archive::Store);
        store.m_pDocument = &current;
        store.WriteObject(&text);
        store.Flush();
    }
    buf.close();
    buf.open(QIODevice::ReadOnly);
    try {
        Archive back(&buf, Archive::Load);
        back.m_pDocument = &current;
        std::unique_ptr<CObject> reread(back.ReadObject(&CLbParts::classCLbParts));
        return dynamic_cast<CLbTextParts *>(reread.get()) != nullptr;
    } catch (const ArchiveException &) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    ArchiveDocument doc;
    doc.fileVersion = 0x300u + uint32_t((data[0] | (data[1] << 8)) % 0xD01);
    QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);

    std::unique_ptr<CObject> obj;
    try {
        Archive ar(&buf, Archive::Load);
        ar.m_pDocument = &doc;
        obj.reset(ar.ReadObject(&CLbParts::classCLbParts));
    } catch (const ArchiveException &) {
        return 0;
    }
    auto *part = dynamic_cast<CLbParts *>(obj.get());
    if (!part)
        return 0;

    CLbEventDefine host;
    SmallScreen screen;
    part->Draw(&screen, &host);
    if (auto *text = dynamic_cast<CLbTextParts *>(part)) {
        // A loaded text is packed, and every operation leaves it packed.
        if (text->IsUnpacked())
            std::abort();
        text->Scale(&host, 1.5, 0.75, {0, 0});
        text->MakeSquare();
        CPointD outline[4];
        text->GetOutlinePolygon(outline, 2);
        const bool readBefore = ReadsBack(*text);
        text->BeginEdit(nullptr);
        int result = 0;
        text->OnKeyDown(CLbTextParts::VK_NEXT, false, nullptr);
        text->OnChar(nullptr, 'x', result);
        text->OnChar(nullptr, '\r', result);
        text->OnKeyDown(CLbTextParts::VK_PRIOR, true, nullptr);
        text->OnKeyDown(CLbTextParts::VK_DOWN, true, nullptr);
        text->PasteBytes(nullptr, std::string("a\tb\r\nc\x82\xa0", 8));
        text->OnChar(nullptr, 8, result);
        text->OnKeyDown(CLbTextParts::VK_DELETE, false, nullptr);
        text->OnLButtonDown(nullptr, 5, 5);
        text->OnMouseMove(nullptr, 50, 30);
        text->SelectionRects();
        text->Draw(&screen, &host);
        text->EndEdit();
        if (text->IsUnpacked() || (text->HasTextBlock() &&
                                   CheckTextBlock(text->TextBlock().data(), text->TextBlock().size()) !=
                                       TextBlockError::None))
            std::abort();
        // An edit never makes a part the reader refuses: a document saved
        // with it would not open again.
        if (readBefore && !ReadsBack(*text))
            std::abort();
    }
    if (auto *numbering = dynamic_cast<CLbNumberingParts *>(part)) {
        numbering->FormatNumber("12345678901234567");
        numbering->ResizeToBox({300, 80}, &screen);
    }
    screen.SetPrinting(true);
    part->Draw(&screen, &host);

    QByteArray out;
    QBuffer outBuf(&out);
    outBuf.open(QIODevice::WriteOnly);
    Archive store(&outBuf, Archive::Store);
    store.m_pDocument = &doc;
    store.WriteObject(part);
    return 0;
}
