/*
 * Checks CLbFile, a file with an optional byte buffer, against real files in a temporary folder. A
 * caller opens the file, starts a buffer with BeginBuffer, true for writing and false for reading,
 * moves single bytes with GetByte or PutByte, and finishes with EndBuffer, which writes out what
 * is still held. Failures come back as return values, with the cause kept for GetError. The last
 * test covers MakeTempFileName, which stands apart from the class.
 */
#include "foundation/LbFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

// GoogleTest makes a new fixture object for each test, so every test starts with an empty folder
// of its own.
class LbFileTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // The local QFile closes when the function returns, so the bytes are on file before the caller
    // opens the name.
    QString writeFile(const char *name, const std::string &bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return f.fileName();
    }

    // Adding i / 251 keeps the data from repeating every 256 bytes: byte 0 is 0 and byte 256 is 1,
    // so a block read twice or out of place shows. Byte 73 is 511 & 0xFF = 255, the value most
    // easily confused with -1.
    static std::string pattern(size_t n)
    {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i)
            s[i] = char((i * 7 + i / 251) & 0xFF);
        return s;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LbFileTest, GetByteReturnsEveryByteThenEndWithoutError)
{
    // More than one buffer, so a refill happens on the way.
    const std::string data = pattern(CLbFile::kBufferSize + 5);
    CLbFile f;
    ASSERT_TRUE(f.Open(writeFile("in.bin", data), File::modeRead));
    ASSERT_TRUE(f.BeginBuffer(false));
    std::string got;
    // The loop ends on a negative result, so a 0xFF byte has to arrive as 255.
    for (int c; (c = f.GetByte()) >= 0;)
        got.push_back(char(c));
    EXPECT_EQ(got, data);
    EXPECT_EQ(f.GetByte(), -1);
    // End of file and failure both return -1; the error code tells them apart.
    EXPECT_EQ(f.GetError(), 0);
    EXPECT_TRUE(f.EndBuffer());
}

TEST_F(LbFileTest, FullBufferWaitsUntilEndBuffer)
{
    const std::string data = pattern(CLbFile::kBufferSize);
    CLbFile f;
    ASSERT_TRUE(f.Open(path("out.bin"), File::modeCreate | File::modeWrite));
    ASSERT_TRUE(f.BeginBuffer(true));
    for (char c : data)
        ASSERT_TRUE(f.PutByte(static_cast<unsigned char>(c)));
    // Length 0 shows that filling the last place of the buffer does not write it yet.
    EXPECT_EQ(f.GetLength(), 0);
    // One more byte writes the full buffer out first.
    ASSERT_TRUE(f.PutByte('x'));
    EXPECT_EQ(f.GetLength(), CLbFile::kBufferSize);
    EXPECT_TRUE(f.EndBuffer());
    f.Close();

    QFile back(path("out.bin"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll().toStdString(), data + "x");
}

TEST_F(LbFileTest, FlushHandsTheReadPositionBack)
{
    const std::string data = pattern(1000);
    CLbFile f;
    ASSERT_TRUE(f.Open(writeFile("in.bin", data), File::modeRead));
    ASSERT_TRUE(f.BeginBuffer(false));
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(f.GetByte(), static_cast<unsigned char>(data[size_t(i)]));
    // The buffer may have read ahead of the caller. Flush sets the file position to the 10 bytes
    // handed out, so that the direct read below gets byte 10.
    EXPECT_TRUE(f.Flush());
    EXPECT_EQ(f.GetPosition(), 10);
    char next = 0;
    EXPECT_EQ(f.ReadNoThrow(&next, 1), 1u);
    EXPECT_EQ(next, data[10]);
    // Byte reading goes on from the new position.
    EXPECT_EQ(f.GetByte(), static_cast<unsigned char>(data[11]));
}

TEST_F(LbFileTest, MisuseOfTheByteInterfaceRecordsOne)
{
    CLbFile f;
    ASSERT_TRUE(f.Open(writeFile("in.bin", "abc"), File::modeRead));

    EXPECT_EQ(f.GetByte(), -1); // no buffer
    EXPECT_EQ(f.GetError(), CLbFile::kMisuse);
    EXPECT_FALSE(f.Flush());

    ASSERT_TRUE(f.BeginBuffer(false));
    EXPECT_EQ(f.GetByte(), 'a');
    // A second buffer is refused and the first one stays in use.
    EXPECT_FALSE(f.BeginBuffer(true));
    EXPECT_EQ(f.GetByte(), 'b');
    EXPECT_FALSE(f.PutByte('x'));
    EXPECT_EQ(f.GetError(), 1);
    EXPECT_TRUE(f.EndBuffer());

    // A buffer for writing starts even on a file opened for reading; the direction matters to
    // GetByte, which refuses it.
    ASSERT_TRUE(f.BeginBuffer(true));
    EXPECT_EQ(f.GetByte(), -1);
    EXPECT_EQ(f.GetError(), 1);
}

TEST_F(LbFileTest, FailuresComeBackAsCauseCodes)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    // A pipe would block the reader until someone wrote to it.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    struct Case {
        QString name;
        int cause;
    };
    const Case cases[] = {
        {path("missing.bin"), FileException::fileNotFound},
        {path("no-such-folder/x.bin"), FileException::badPath},
        {path("sub"), FileException::accessDenied},
        {path("pipe"), FileException::accessDenied},
        {QString(), FileException::badPath},
    };
    for (const auto &c : cases) {
        // A new object for each case keeps one cause from being taken for the next.
        CLbFile f;
        EXPECT_FALSE(f.Open(c.name, File::modeRead)) << c.name.toStdString();
        EXPECT_EQ(f.GetError(), c.cause) << c.name.toStdString();
    }

    // Writing to a file open for reading, and reading one open for writing.
    CLbFile ro;
    ASSERT_TRUE(ro.Open(writeFile("ro.bin", "abc"), File::modeRead));
    EXPECT_FALSE(ro.WriteNoThrow("x", 1));
    EXPECT_EQ(ro.GetError(), FileException::accessDenied);

    CLbFile wo;
    ASSERT_TRUE(wo.Open(path("wo.bin"), File::modeCreate | File::modeWrite));
    char c;
    EXPECT_EQ(wo.ReadNoThrow(&c, 1), 0u);
    EXPECT_EQ(wo.GetError(), FileException::accessDenied);
    // Starting the buffer reads nothing, so the wrong open mode first shows at GetByte.
    ASSERT_TRUE(wo.BeginBuffer(false));
    EXPECT_EQ(wo.GetByte(), -1); // the failed refill is recorded
    EXPECT_EQ(wo.GetError(), FileException::accessDenied);
}

// On Linux, writes to /dev/full fail for lack of space. PutByte still succeeds because the byte
// stays in the buffer, so callers must check EndBuffer to learn that data was lost.
TEST_F(LbFileTest, AFullDiskIsReportedByTheBufferedWriter)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    CLbFile f;
    ASSERT_TRUE(f.Open(QStringLiteral("/dev/full"), File::modeWrite));
    ASSERT_TRUE(f.BeginBuffer(true));
    EXPECT_TRUE(f.PutByte(1));
    EXPECT_FALSE(f.EndBuffer());
    EXPECT_EQ(f.GetError(), FileException::diskFull);
}

TEST(TempNames, MakeTempFileNameCreatesAnEmptyFileInTheTemporaryFolder)
{
    QString a = QStringLiteral("unchanged"), b;
    ASSERT_TRUE(MakeTempFileName(a));
    ASSERT_TRUE(MakeTempFileName(b));
    // The first file still exists when the second name is made, so the names must differ.
    EXPECT_NE(a, b);
    for (const QString &name : {a, b}) {
        QFileInfo info(name);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("~Lb"))) << name.toStdString();
        EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        // The function leaves a real file behind, and removing it is up to the caller.
        QFile::remove(name);
    }
}
