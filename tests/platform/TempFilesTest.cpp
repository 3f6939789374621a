/*
 * Checks that temporary files and folders are created at once, under fresh names directly inside
 * the temporary folder, and that a prefix holding a path separator gives no result. What is
 * created stays on disk, so the first test removes it at its end.
 */
#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(TempFiles, NamesAreNewPrivateAndInTheTemporaryFolder)
{
    auto folder = tempfiles::tempFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(QFileInfo(*folder).isDir());

    auto a = tempfiles::createTempFile(QStringLiteral("pws"));
    auto b = tempfiles::createTempFile(QStringLiteral("pws"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    QFileInfo info(*a);
    EXPECT_EQ(info.absolutePath(), QFileInfo(*folder).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("pws")));
    EXPECT_EQ(info.size(), 0);
    // The mask leaves out the owner's bits, which may be set as they like.
    EXPECT_EQ(QFile::permissions(*a) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);

    auto dir = tempfiles::createTempFolder(QStringLiteral("vesk"));
    ASSERT_TRUE(dir.has_value());
    EXPECT_TRUE(QFileInfo(*dir).isDir());
    EXPECT_EQ(QFileInfo(*dir).absolutePath(), QFileInfo(*folder).absoluteFilePath());

    QFile::remove(*a);
    QFile::remove(*b);
    QDir().rmdir(*dir);
}

TEST(TempFiles, APrefixCannotLeaveTheFolder)
{
    EXPECT_FALSE(tempfiles::createTempFile(QStringLiteral("../x")).has_value());
    EXPECT_FALSE(tempfiles::createTempFolder(QStringLiteral("a/b")).has_value());
}
