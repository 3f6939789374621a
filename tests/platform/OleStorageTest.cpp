#include "platform/ole/CompoundFile.h"
#include "platform/ole/OleClientItem.h"
#include "support/ArchiveBytes.h"
#include "support/CompoundFileBytes.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Filled(size_t n, uint8_t seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7);
    return b;
}

// A storage with a small stream (in the mini stream) and a large one (in
// sectors of its own).
std::vector<uint8_t> TwoStreamFile()
{
    return cfbytes::Build({{QStringLiteral("small"), Filled(300, 1)}, {QStringLiteral("LARGE"), Filled(9000, 2)}});
}

// An object's storage: type names and cached pictures in the given order.
std::vector<uint8_t> ObjectStorage(std::vector<cfbytes::Stream> pictures, const std::string &user = "Chart",
                                   const std::string &prog = "Chart.8")
{
    pictures.insert(pictures.begin(), {cfbytes::CompObjName(), cfbytes::CompObjStream(user, prog)});
    return cfbytes::Build(pictures);
}

// Loads an item from its archive bytes.
void LoadItem(OleClientItem &item, const std::vector<uint8_t> &bytes)
{
    ArchiveOverBytes in(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    item.Serialize(*in.ar);
}

class TestItem : public OleClientItem
{
};

} // namespace

TEST(CompoundFile, ReadsSmallAndLargeStreamsByName)
{
    const auto file = TwoStreamFile();
    CompoundFile cf;
    ASSERT_TRUE(cf.Open(file));
    std::vector<uint8_t> out;
    const CompoundFile::Entry *small = cf.FindRootStream(QStringLiteral("SMALL"));
    ASSERT_NE(small, nullptr);
    ASSERT_TRUE(cf.ReadStream(*small, out));
    EXPECT_EQ(out, Filled(300, 1));
    const CompoundFile::Entry *large = cf.FindRootStream(QStringLiteral("large"));
    ASSERT_NE(large, nullptr);
    ASSERT_TRUE(cf.ReadStream(*large, out));
    EXPECT_EQ(out, Filled(9000, 2));
    EXPECT_EQ(cf.FindRootStream(QStringLiteral("missing")), nullptr);
    EXPECT_EQ(cf.RootChildren().size(), 2u);
}

TEST(CompoundFile, DamagedFilesAreRefusedOrReadShortWithoutCrashing)
{
    const auto good = TwoStreamFile();
    struct Case {
        const char *what;
        size_t at;
        uint32_t value;
        bool opens;
    } cases[] = {
        {"signature", 0, 0, false},
        {"sector shift", 30, 13, false},
        {"first directory sector far away", 48, 0x00FFFFFF, false},
        {"allocation table sector past the file", 76, 5000, false},
        {"huge count of allocation sectors", 44, 0xFFFFFFFF, true},
        {"mini stream allocation past the file", 60, 4000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto bad = good;
        cfbytes::Put32(bad, c.at, c.value);
        CompoundFile cf;
        EXPECT_EQ(cf.Open(bad), c.opens);
        std::vector<uint8_t> out;
        for (const CompoundFile::Entry *e : cf.RootChildren())
            cf.ReadStream(*e, out);
    }

    // A chain that points back at itself ends the read instead of looping:
    // the large stream's first sector follows itself in the table.
    CompoundFile cf;
    ASSERT_TRUE(cf.Open(good));
    const uint32_t first = cf.FindRootStream(QStringLiteral("LARGE"))->start;
    auto looped = good;
    cfbytes::Put32(looped, 512 + first * 4, first);
    ASSERT_TRUE(cf.Open(looped));
    std::vector<uint8_t> out;
    EXPECT_FALSE(cf.ReadStream(*cf.FindRootStream(QStringLiteral("LARGE")), out));

    // A stream that claims more than the file holds.
    auto tooLong = good;
    cfbytes::Put32(tooLong, 1024 + 2 * 128 + 120, 0x7FFFFFFF);
    ASSERT_TRUE(cf.Open(tooLong));
    EXPECT_FALSE(cf.ReadStream(*cf.FindRootStream(QStringLiteral("LARGE")), out));

    // Every cut of the file.
    for (size_t n = 0; n < good.size(); n += 64) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        if (cf.Open(cut))
            for (const CompoundFile::Entry *e : cf.RootChildren())
                cf.ReadStream(*e, out);
    }
}

TEST(OleClientItem, StoredBytesComeBackUnchanged)
{
    const auto storage =
        ObjectStorage({{cfbytes::PresName(0), cfbytes::PresentationStream(8, 1, 2000, 1000, cfbytes::SolidDib(2, 1, 0xFF0000))}});
    // The values before the storage are found whatever their length.
    for (size_t header : {16, 12, 40}) {
        SCOPED_TRACE(header);
        const auto bytes = cfbytes::ItemBytes(storage, header);
        TestItem item;
        LoadItem(item, bytes);
        EXPECT_EQ(item.HeaderBytes().size(), header);
        EXPECT_EQ(item.StorageBytes(), storage);
        const QByteArray again = storeToBytes([&](Archive &ar) { item.Serialize(ar); });
        EXPECT_EQ(again, QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    }
}

TEST(OleClientItem, ItemsWithoutAStorageOrCutShortAreRefused)
{
    const auto storage = ObjectStorage({});
    auto noStorage = cfbytes::ItemBytes(std::vector<uint8_t>(600, 0x41));
    auto cut = cfbytes::ItemBytes(storage);
    cut.resize(cut.size() - 1);
    auto lying = cfbytes::ItemBytes(storage);
    cfbytes::Put32(lying, 16, 0x7FFFFFF0);
    for (const auto *bytes : {&noStorage, &cut, &lying}) {
        TestItem item;
        EXPECT_THROW(LoadItem(item, *bytes), ArchiveException);
    }
    // An item written without an object reads back as one.
    TestItem empty;
    const QByteArray stored = storeToBytes([&](Archive &ar) { empty.Serialize(ar); });
    TestItem back;
    LoadItem(back, std::vector<uint8_t>(stored.begin(), stored.end()));
    EXPECT_TRUE(back.StorageBytes().empty());
    EXPECT_EQ(back.GetItemState(), OleClientItem::kEmpty);
}

TEST(OleClientItem, WhatFollowsAnItemIsReadInStep)
{
    const auto storage = ObjectStorage({});
    // A longer header whose bytes 16 to 19 are zero, where the usual
    // header's storage length would be.
    auto longHeader = cfbytes::ItemBytes(storage, 24);
    cfbytes::Put32(longHeader, 16, 0);
    auto usual = cfbytes::ItemBytes(storage);
    std::vector<uint8_t> none(20, 0);
    struct Case {
        const char *name;
        const std::vector<uint8_t> &bytes;
        size_t header, storage;
    };
    for (const Case &c : {Case{"long header", longHeader, 24, storage.size()}, Case{"usual", usual, 16, storage.size()},
                          Case{"no object", none, 16, 0}}) {
        SCOPED_TRACE(c.name);
        // What follows, which an item without an object must leave alone.
        std::vector<uint8_t> bytes = c.bytes;
        cfbytes::Append32(bytes, 0xC0FFEE);
        bytes.resize(bytes.size() + 80, 0);
        ArchiveOverBytes in(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
        TestItem item;
        item.Serialize(*in.ar);
        EXPECT_EQ(item.HeaderBytes().size(), c.header);
        EXPECT_EQ(item.StorageBytes().size(), c.storage);
        uint32_t marker = 0;
        *in.ar >> marker;
        EXPECT_EQ(marker, 0xC0FFEEu);
    }
}

TEST(OleClientItem, PicksTheContentPictureAndTheTypeName)
{
    const auto icon = cfbytes::PresentationStream(3, 4, 800, 800, std::vector<uint8_t>(40, 1));
    const auto content = cfbytes::PresentationStream(8, 1, 5000, 3000, cfbytes::SolidDib(2, 2, 0x00FF00));
    TestItem item;
    item.SetStoredBytes({}, ObjectStorage({{cfbytes::PresName(0), icon}, {cfbytes::PresName(1), content}},
                                          "\x83\x4f\x83\x89\x83\x74", "Graph.1")); // グラフ
    ASSERT_NE(item.GetPresentation(), nullptr);
    EXPECT_EQ(item.GetPresentation()->format, OlePresentation::kDib);
    int32_t cx = 0, cy = 0;
    ASSERT_TRUE(item.GetExtent(cx, cy));
    EXPECT_EQ(cx, 5000);
    EXPECT_EQ(cy, 3000);
    EXPECT_EQ(item.GetTypeName(), "\x83\x4f\x83\x89\x83\x74");

    // Without a user type the program name serves; a picture in a format
    // of its own, or a damaged one, is no picture.
    TestItem other;
    auto registered = cfbytes::PresentationStream(8, 1, 10, 10, {1, 2, 3});
    cfbytes::Put32(registered, 0, 3); // a 3-byte format name instead of a number
    auto shortData = cfbytes::PresentationStream(8, 1, 10, 10, std::vector<uint8_t>(10, 0));
    cfbytes::Put32(shortData, 36, 1000);
    other.SetStoredBytes({}, ObjectStorage({{cfbytes::PresName(0), registered}, {cfbytes::PresName(1), shortData}},
                                           "", "Paint.Picture"));
    EXPECT_EQ(other.GetPresentation(), nullptr);
    EXPECT_FALSE(other.GetExtent(cx, cy));
    EXPECT_EQ(other.GetTypeName(), "Paint.Picture");
}
