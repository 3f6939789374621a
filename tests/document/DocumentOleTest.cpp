// Documents that hold embedded objects: they open and save with the object
// kept byte for byte, and the container commands that would need an object
// server tell the user they are not available.
#include "document/VeskDoc.h"
#include "parts/LbCntrItem.h"
#include "parts/LbOLEParts.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/ui/CommandIds.h"
#include "support/ArchiveBytes.h"
#include "support/CompoundFileBytes.h"

#include <QBuffer>
#include <gtest/gtest.h>

// The object's storage is built in memory as a compound file, put on a rotated part, saved, loaded
// into a second document and saved again. The two saved byte arrays must match, so a field that is
// lost or altered by the load shows up even if no line checks it by name.
TEST(VeskDocOle, DocumentWithAnObjectOpensAndSavesItUnchanged)
{
    const auto storage = cfbytes::Build(
        {{cfbytes::CompObjName(), cfbytes::CompObjStream("Chart", "Chart.8")},
         {cfbytes::PresName(0), cfbytes::PresentationStream(8, 1, 3000, 2000, cfbytes::SolidDib(3, 2, 0x336699))}});
    CVeskDoc doc;
    auto *part = new CLbOLEParts(CRectD(-50, -30, 50, 30));
    auto *item = new CLbCntrItem;
    item->SetStoredBytes(std::vector<uint8_t>(16, 3), storage);
    part->SetItem(item);
    part->SetAngle(15);
    doc.FrontPages[0]->AddPart(part);
    const QByteArray saved = storeToBytes([&](Archive &ar) { doc.SerializeFile(ar, DOCMODE_DOCUMENT); });

    CVeskDoc back;
    // QBuffer works on a QByteArray it can modify, so it gets its own copy and the first save
    // stays untouched as the reference for the last check.
    QByteArray copy = saved;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    ASSERT_TRUE(back.LoadFile(buf, DOCMODE_DOCUMENT));
    ASSERT_EQ(back.FrontPages[0]->GetParts().size(), 1u);
    auto *read = dynamic_cast<CLbOLEParts *>(back.FrontPages[0]->GetParts().front());
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->GetAngle(), 15);
    ASSERT_NE(read->GetItem(), nullptr);
    EXPECT_EQ(read->GetItem()->StorageBytes(), storage);
    EXPECT_EQ(storeToBytes([&](Archive &ar) { back.SerializeFile(ar, DOCMODE_DOCUMENT); }), saved);
}

TEST(VeskDocOle, ContainerCommandsSayTheyAreNotAvailable)
{
    CVeskDoc doc;
    MessageRecorder messages;
    // Both ends of the verb range are sent, with no object selected or present. A true result
    // means the document took the command itself, and counting from the previous total shows that
    // each command gives one message, not none or two.
    for (unsigned id : {ui::ID_OLE_INSERT_NEW, ui::ID_EDIT_PASTE_LINK, ui::ID_OLE_EDIT_LINKS, ui::ID_OLE_EDIT_CONVERT,
                        ui::ID_OLE_VERB_FIRST, ui::ID_OLE_VERB_LAST}) {
        SCOPED_TRACE(id);
        const size_t before = messages.shown.size();
        EXPECT_TRUE(doc.OnCmdMsg(id, nullptr));
        EXPECT_EQ(messages.shown.size(), before + 1);
    }
}
