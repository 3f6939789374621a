/*
 * Exercises parts that hold an embedded object, from the bytes of its storage through page
 * archives to drawn pixels. The helpers build a compound file in memory, wrap it in an item and
 * give that item to a part, so no file on disk is needed. The page tests store, load and store
 * again, because misjudging the length of one object would put everything after it out of step.
 * Parts can share an item through a use count, which a sharing clone raises and deleting a part
 * lowers. Drawing goes to an off-screen raster, where single pixels tell picture, placeholder and
 * blank paper apart.
 */
#include "parts/LbCntrItem.h"
#include "parts/LbOLEParts.h"
#include "parts/LbPage.h"
#include "PartsTestSupport.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "support/CompoundFileBytes.h"
#include "support/MetafileBytes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An object's storage with its type names and, when given, one picture.
std::vector<uint8_t> Storage(std::vector<uint8_t> picture = {}, const std::string &user = "Chart")
{
    // The user type name stored here is what the part later reports as the object's name. An empty
    // picture adds no presentation stream, which gives an object with nothing to draw.
    std::vector<cfbytes::Stream> streams{{cfbytes::CompObjName(), cfbytes::CompObjStream(user, "Chart.8")}};
    if (!picture.empty())
        streams.push_back({cfbytes::PresName(0), std::move(picture)});
    return cfbytes::Build(streams);
}

// The extent is given apart from the bitmap, which is always 2 x 2 pixels, so a part that sized
// itself from the pixels would come out wrong.
std::vector<uint8_t> DibPicture(int32_t cx, int32_t cy, uint32_t rgb)
{
    return cfbytes::PresentationStream(OlePresentation::kDib, 1, cx, cy, cfbytes::SolidDib(2, 2, rgb));
}

// A 16-bit metafile filling its 100 x 100 window with one colour.
std::vector<uint8_t> WmfPicture(uint32_t bgr)
{
    // The colour has blue in its high byte, unlike the one for DibPicture: 0xFF0000 paints blue
    // here and reads back as 0x0000FF.
    mfbytes::Wmf w;
    w.objects = 1;
    w.Window(0, 0, 100, 100).Brush(0, bgr).Select(0).Rec(0x041B, {100, 100, 0, 0});
    return cfbytes::PresentationStream(OlePresentation::kMetafilePict, 1, 2540, 2540, w.Bytes());
}

// The tests pass the returned pointer on to a page or a unique_ptr. The header of sixteen sevens
// is filler that is not zero, so a header lost or cleared on the way would show.
CLbOLEParts *NewPart(const CRectD &rect, std::vector<uint8_t> storage)
{
    auto *part = new CLbOLEParts(rect);
    auto *item = new CLbCntrItem;
    item->SetStoredBytes(std::vector<uint8_t>(16, 7), std::move(storage));
    part->SetItem(item);
    return part;
}

// Every call draws on a new raster, so nothing is left over from an earlier one. The mask drops
// the alpha byte, so results compare with plain 0xRRGGBB values.
QRgb Pixel(CLbOLEParts &part, int x, int y, bool printing = false)
{
    RasterDc dc(120, 120);
    dc.SetPrinting(printing);
    part.DrawDirect(&dc, nullptr);
    return dc.Image().pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST(OleParts, PageWithAnObjectReadsAndWritesItByteForByte)
{
    ArchiveDocument doc;
    CLbPage page(&doc);
    page.AddPart(new CLbRectParts(CRectD(0, 0, 10, 10)));
    // The object sits between two rectangles, so reading too much or too little of it would spoil
    // the one that follows.
    CLbOLEParts *ole = NewPart(CRectD(5, 5, 55, 35), Storage(DibPicture(5000, 3000, 0xFF0000)));
    ole->m_cxExtent = 5000;
    ole->m_cyExtent = 3000;
    page.AddPart(ole);
    page.AddPart(new CLbRectParts(CRectD(20, 20, 30, 30)));
    const QByteArray stored = StoreBytes([&](Archive &ar) { page.Serialize(ar); }, &doc);

    CLbPage back(&doc);
    LoadBytes(stored, [&](Archive &ar) { back.Serialize(ar); }, &doc);
    ASSERT_EQ(back.GetParts().size(), 3u);
    // The object is the middle one of three, so it is second whichever end the list starts from.
    auto *read = dynamic_cast<CLbOLEParts *>(*std::next(back.GetParts().begin()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_cxExtent, 5000);
    EXPECT_EQ(read->m_cyExtent, 3000);
    ASSERT_NE(read->GetItem(), nullptr);
    EXPECT_EQ(read->GetItem()->StorageBytes(), ole->GetItem()->StorageBytes());
    // The link back to the part and the use count must be set up again on loading, or later
    // sharing and deleting would go wrong.
    EXPECT_EQ(read->GetItem()->m_pPart, read);
    EXPECT_EQ(read->GetItem()->m_nUseCount, 1);
    EXPECT_FALSE(read->GetItem()->IsBlank());
    EXPECT_EQ(StoreBytes([&](Archive &ar) { back.Serialize(ar); }, &doc), stored);

    // After the rectangle: the extent, then the item with its class record.
    const QByteArray one = StoreBytes([&](Archive &ar) { ar.WriteObject(ole); });
    Bytes tail;
    tail.u32(5000).u32(3000).newClass("CLbCntrItem", 0);
    const auto item = cfbytes::ItemBytes(ole->GetItem()->StorageBytes());
    tail.data.append(QByteArray(16, 7));
    // ItemBytes begins with 16 header bytes of its own. The sevens from NewPart take their place,
    // and the rest is appended from offset 16.
    tail.data.append(reinterpret_cast<const char *>(item.data()) + 16, qsizetype(item.size() - 16));
    EXPECT_TRUE(one.endsWith(tail.data));
}

TEST(OleParts, ItemsWithoutAnObjectOrWithALongerHeaderKeepThePageInStep)
{
    ArchiveDocument doc;
    CLbPage page(&doc);
    page.AddPart(new CLbRectParts(CRectD(0, 0, 10, 10)));
    // Values before the storage longer than usual, zero where the usual
    // ones end; then an item without an object, then one with its object.
    std::vector<uint8_t> header(24, 7);
    // Bytes 16 to 19 become zero while 20 to 23 stay 7. A reader that stopped after the usual 16
    // would meet zeros where the storage normally starts.
    std::fill(header.begin() + 16, header.begin() + 20, 0);
    auto *longer = new CLbOLEParts(CRectD(5, 5, 55, 35));
    auto *item = new CLbCntrItem;
    item->SetStoredBytes(header, Storage(DibPicture(5000, 3000, 0xFF0000)));
    longer->SetItem(item);
    page.AddPart(longer);
    auto *empty = new CLbOLEParts(CRectD(0, 40, 50, 70));
    empty->SetItem(new CLbCntrItem);
    page.AddPart(empty);
    page.AddPart(NewPart(CRectD(60, 5, 90, 35), Storage()));
    page.AddPart(new CLbRectParts(CRectD(20, 20, 30, 30)));
    const QByteArray stored = StoreBytes([&](Archive &ar) { page.Serialize(ar); }, &doc);

    CLbPage back(&doc);
    LoadBytes(stored, [&](Archive &ar) { back.Serialize(ar); }, &doc);
    ASSERT_EQ(back.GetParts().size(), 5u);
    std::vector<CLbOLEParts *> read;
    // The cast leaves out the two plain rectangles, so three of the five parts remain.
    for (CLbParts *p : back.GetParts())
        if (auto *o = dynamic_cast<CLbOLEParts *>(p))
            read.push_back(o);
    ASSERT_EQ(read.size(), 3u);
    // Front to back: the last one added first.
    EXPECT_EQ(read[0]->GetItem()->StorageBytes(), Storage());
    EXPECT_TRUE(read[1]->GetItem()->StorageBytes().empty());
    // The header must come back with all 24 bytes, not cut to the usual 16.
    EXPECT_EQ(read[2]->GetItem()->HeaderBytes(), header);
    EXPECT_EQ(read[2]->GetItem()->StorageBytes(), item->StorageBytes());
    EXPECT_EQ(StoreBytes([&](Archive &ar) { back.Serialize(ar); }, &doc), stored);
}

TEST(OleParts, SharedItemIsStoredOnceAndLivesUntilItsLastPart)
{
    std::unique_ptr<CLbOLEParts> a(NewPart(CRectD(0, 0, 50, 50), Storage()));
    // Clone(1) shares the item and raises its use count; Clone(0), used in the next test, makes a
    // copy of it.
    std::unique_ptr<CLbParts> b(a->Clone(1));
    auto *bOle = static_cast<CLbOLEParts *>(b.get());
    ASSERT_EQ(bOle->GetItem(), a->GetItem());
    EXPECT_EQ(a->GetItem()->m_nUseCount, 2);

    std::list<CLbParts *> list{a.get(), b.get()};
    const QByteArray stored = StoreBytes([&](Archive &ar) { WritePartList(ar, list); });
    std::list<CLbParts *> read;
    LoadBytes(stored, [&](Archive &ar) { ReadPartList(ar, read); });
    ASSERT_EQ(read.size(), 2u);
    auto *r1 = static_cast<CLbOLEParts *>(read.front());
    auto *r2 = static_cast<CLbOLEParts *>(read.back());
    // Both parts must get the same item back. Two equal copies would pass a comparison of bytes
    // but lose the sharing.
    ASSERT_EQ(r1->GetItem(), r2->GetItem());
    EXPECT_EQ(r1->GetItem()->m_nUseCount, 2);
    // Deleting the first part may only lower the count, since the second still reads its storage
    // through the same item.
    delete r1;
    EXPECT_EQ(r2->GetItem()->m_nUseCount, 1);
    EXPECT_EQ(r2->GetItem()->StorageBytes(), a->GetItem()->StorageBytes());
    delete r2;

    // The part that first held the item goes away here, and the clone alone has to keep it alive.
    a.reset();
    EXPECT_EQ(bOle->GetItem()->m_nUseCount, 1);
    EXPECT_FALSE(bOle->GetItem()->StorageBytes().empty());
}

TEST(OleParts, DeepCloneOnADocumentPageCopiesTheObject)
{
    ArchiveDocument doc;
    CLbPage page(&doc);
    CLbOLEParts *ole = NewPart(CRectD(0, 0, 50, 50), Storage());
    page.AddPart(ole);
    std::unique_ptr<CLbParts> copy(ole->Clone(0));
    auto *c = static_cast<CLbOLEParts *>(copy.get());
    // The copy needs its own item with a count of 1 and a link to the new part, while storage and
    // header stay equal.
    ASSERT_NE(c->GetItem(), ole->GetItem());
    EXPECT_EQ(c->GetItem()->StorageBytes(), ole->GetItem()->StorageBytes());
    EXPECT_EQ(c->GetItem()->HeaderBytes(), ole->GetItem()->HeaderBytes());
    EXPECT_EQ(c->GetItem()->m_nUseCount, 1);
    EXPECT_EQ(c->GetItem()->m_pPart, c);
    EXPECT_TRUE(c->GetItem()->IsBlank()); // the copy is on no page yet
}

TEST(OleParts, SizesItselfFromTheObjectsExtent)
{
    std::unique_ptr<CLbOLEParts> part(NewPart(CRectD(100, 50, 120, 60), Storage(DibPicture(5000, 3000, 0))));
    CLbCntrItem *item = part->GetItem();
    ASSERT_TRUE(item->UpdateFromExtent());
    // Ten units of extent make one unit of the part: 5000 x 3000 becomes 500 x 300. The top left
    // corner stays at (100, 50), so the right edge is 600 and the bottom 350.
    EXPECT_EQ(part->GetItemRectInt(), (IntRect{100, 50, 600, 350}));

    // A wider object widens the part in proportion and keeps its height.
    item->SetStoredBytes({}, Storage(DibPicture(10000, 3000, 0)));
    // The extent doubles from 5000 to 10000, so the width goes from 500 to 1000 and the right edge
    // to 1100.
    ASSERT_TRUE(item->UpdateFromExtent());
    EXPECT_EQ(part->GetItemRectInt(), (IntRect{100, 50, 1100, 350}));
    EXPECT_EQ(part->m_cxExtent, 10000);

    // An object without a picture has no extent: the part stays.
    item->SetStoredBytes({}, Storage());
    // Having no extent still counts as success; the rectangle just keeps its last size.
    ASSERT_TRUE(item->UpdateFromExtent());
    EXPECT_EQ(part->GetItemRectInt(), (IntRect{100, 50, 1100, 350}));
}

TEST(OleParts, DrawsTheStoredPictureIntoItsItemRectangle)
{
    std::unique_ptr<CLbOLEParts> dib(NewPart(CRectD(10, 10, 60, 40), Storage(DibPicture(100, 100, 0xFF0000))));
    // (35, 25) is the centre of the rectangle. (5, 5) lies outside it and must keep the white of
    // the paper.
    EXPECT_EQ(Pixel(*dib, 35, 25), 0xFF0000u);
    EXPECT_EQ(Pixel(*dib, 35, 25, true), 0xFF0000u);
    EXPECT_EQ(Pixel(*dib, 5, 5), 0xFFFFFFu);

    std::unique_ptr<CLbOLEParts> wmf(NewPart(CRectD(10, 10, 60, 40), Storage(WmfPicture(0xFF0000))));
    EXPECT_EQ(Pixel(*wmf, 35, 25), 0x0000FFu);
    // Turned, the object fills the box around the turned frame, upright.
    wmf->Rotate(90, nullptr);
    // The 50 x 30 frame turns about its centre (35, 25) and becomes 30 x 50: 35 - 15 = 20 to 50
    // across, 25 - 25 = 0 to 50 down.
    const CRectD box = wmf->GetItemRect();
    EXPECT_NEAR(box.left, 20, 1e-9);
    EXPECT_NEAR(box.top, 0, 1e-9);
    EXPECT_NEAR(box.right, 50, 1e-9);
    EXPECT_NEAR(box.bottom, 50, 1e-9);
    // (35, 3) was above the frame before the turn and is now covered. (15, 25) was inside it and
    // is now bare.
    EXPECT_EQ(Pixel(*wmf, 35, 3), 0x0000FFu);
    EXPECT_EQ(Pixel(*wmf, 15, 25), 0xFFFFFFu);
}

TEST(OleParts, WithoutAPictureTheScreenShowsANamedFrameAndPaperStaysBlank)
{
    std::unique_ptr<CLbOLEParts> part(NewPart(CRectD(10, 10, 110, 60), Storage({}, "Sheet")));
    EXPECT_EQ(part->GetObjectName(), QStringLiteral("Sheet"));
    // (60, 14) lies between the top edge and the name, so it shows the face colour; (10, 30) is on
    // the left border. When printing, the same face pixel stays white.
    EXPECT_EQ(Pixel(*part, 60, 14), qRgb(236, 236, 236) & 0xFFFFFF);
    EXPECT_EQ(Pixel(*part, 10, 30), qRgb(128, 128, 128) & 0xFFFFFF);
    EXPECT_EQ(Pixel(*part, 60, 14, true), 0xFFFFFFu);

    // Some ink of the name lands across the middle.
    RasterDc dc(120, 120);
    part->DrawDirect(&dc, nullptr);
    int dark = 0;
    // Scans the middle band inside the border. The border's grey of 128 would not count as dark
    // either, and the low limit of 10 leaves room for different fonts.
    for (int x = 20; x < 100; ++x)
        for (int y = 28; y < 42; ++y)
            dark += qGray(dc.Image().pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);

    // A part without any item has no stored type name, so it falls back to a general one.
    CLbOLEParts bare(CRectD(0, 0, 10, 10));
    EXPECT_EQ(bare.GetObjectName(), QStringLiteral("OLEオブジェクト"));
}

TEST(OleParts, OpeningTheObjectTellsTheUserItCannotBeDone)
{
    std::unique_ptr<CLbOLEParts> part(NewPart(CRectD(0, 0, 50, 50), Storage()));
    CLbPage page;
    MessageRecorder messages;
    // A return of 0 means that no editing began, and the page must not be left pointing at the
    // part.
    EXPECT_EQ(part->BeginInPlaceEdit(&page, nullptr), 0);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(page.m_pInPlaceEditPart, nullptr);
    // A locked part gives up without a word, so the number of messages stays at 1.
    part->SetLocked(1);
    EXPECT_EQ(part->BeginInPlaceEdit(&page, nullptr), 0);
    EXPECT_EQ(messages.shown.size(), 1u);
}
