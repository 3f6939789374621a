// A Photo CD file placed as an image part: read at the size and colours the
// chooser settles on.
#include "image/PictureFiles.h"
#include "parts/LbImageItem.h"
#include "support/PhotoCdPack.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ImageItemPhotoCd, ReadAtTheChosenSizeOrRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.pcd");
    {
        // The inner scope closes the file before the first load, so the whole pack is on disk when
        // the loader opens the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testpcd::MakePack([](int, int, int) { return testpcd::Ycc{100, 156, 137}; }));
    }
    CLbImageItem item;
    // No chooser: 768 x 512 in full colour.
    ASSERT_TRUE(LoadImageFileIntoItem(path, &item));
    ASSERT_NE(item.m_pDib, nullptr);
    EXPECT_EQ(item.m_nKind, PICTURE_SOURCE_PHOTO_CD);
    EXPECT_EQ(item.m_pDib->GetWidth(), 768);
    EXPECT_EQ(item.m_pDib->GetBitCount(), 24);

    // Both chooser arguments work in and out: they arrive holding the defaults and leave holding
    // the choice. The defaults 3 and 11 match the load without a chooser, and going from 3 to 1
    // takes the width from 768 to 192.
    int asked[2] = {};
    ASSERT_TRUE(LoadImageFileIntoItem(path, &item, [&](int *resolution, int *format) {
        asked[0] = *resolution;
        asked[1] = *format;
        *resolution = 1;
        *format = 10;
        return true;
    }));
    EXPECT_EQ(asked[0], 3);
    EXPECT_EQ(asked[1], 11);
    EXPECT_EQ(item.m_pDib->GetWidth(), 192);
    EXPECT_EQ(item.m_pDib->GetBitCount(), 8);

    // A declined chooser also clears the item, so the 192 wide picture from the load before is
    // gone.
    EXPECT_FALSE(LoadImageFileIntoItem(path, &item, [](int *, int *) { return false; }));
    EXPECT_EQ(item.m_pDib, nullptr);
    // The chooser accepts here, but with resolution 4, and the load itself refuses that.
    EXPECT_FALSE(LoadImageFileIntoItem(path, &item, [](int *r, int *) { return *r = 4, true; }));
}
