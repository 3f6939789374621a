// The document reader in its three modes, over untrusted bytes. The first
// byte chooses the mode (document, layout file, generic data file); the rest
// is the file. A file that loads must save and load again, and a refused file
// must leave the document as it was.
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);

    MessageRecorder quiet;
    CVeskDoc doc;
    doc.HeaderText = "before";
    auto marker = doc.NewDataRecord(true);
    doc.Records.push_back(marker);
    CLbPage *firstPage = doc.FrontPages[0].get();
    if (!doc.LoadFile(buf, mode)) {
        // Refused: nothing of the document may have changed.
        if (doc.HeaderText != "before" || doc.Records.size() != 1 || doc.Records[0] != marker ||
            doc.FrontPages.size() != 1 || doc.FrontPages[0].get() != firstPage || doc.fileVersion != 0xF00)
            std::abort();
        return 0;
    }
    if (doc.FrontPages.size() != doc.BackPages.size() || doc.fileVersion != 0xF00)
        std::abort();

    // What loaded is used the way the views use it.
    for (int n = 0; n <= doc.LabelCount(); ++n) {
        CLbPage *page = doc.GetLabelPage(n);
        doc.GetLabelSize(page);
        doc.GetFixedBlockOfLabel(page);
        doc.GetFreeBlockOfLabel(page);
    }
    const CPointD centre{0, 0};
    int label = 0;
    doc.FindLabelAtPoint(&centre, &label);
    doc.CountLabelsToPrint();
    // The sheet drawing of both sides gives every label its page.
    doc.SheetLabels(1, doc.FrontPages);
    doc.SheetLabels(0, doc.BackPages);

    // Saved and read again, it must load.
    QByteArray out;
    {
        QBuffer outBuf(&out);
        outBuf.open(QIODevice::WriteOnly);
        Archive store(&outBuf, Archive::Store);
        doc.SerializeFile(store, mode);
        store.Flush();
    }
    QBuffer again(&out);
    again.open(QIODevice::ReadOnly);
    CVeskDoc second;
    if (!second.LoadFile(again, mode))
        std::abort();
    return 0;
}
