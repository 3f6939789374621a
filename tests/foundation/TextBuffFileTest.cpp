/*
 * Checks a file class that hands out lines by number through a window of buffered lines. Each
 * reading test writes exact bytes to a temporary file, opens it and asks for lines in and out of
 * order. The window's first line, its contents and the file position then show whether the file
 * was read again and how far. Quoted records are also passed to SplitCsvLine, and the writing test
 * compares raw bytes before reading the file back through the class.
 */
#include "foundation/StringHelpers.h"
#include "foundation/TextBuffFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so each has its own directory, which is removed
// with the fixture.
class TextBuffFileTest : public ::testing::Test
{
protected:
    // The file is opened without text translation, so CR LF and LF reach the disk as given. The
    // local QFile closes on return, before the caller opens the name. A second call in the same
    // test overwrites the first file.
    QString writeFile(const std::string &bytes)
    {
        QString name = m_dir.filePath(QStringLiteral("lines.txt"));
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
        return name;
    }

    std::string readBytes(const QString &name)
    {
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }

    QTemporaryDir m_dir;
};

std::string numberedLines(int count, std::vector<int64_t> *offsets = nullptr)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (offsets)
            offsets->push_back(int64_t(text.size()));
        text += "line " + std::to_string(i) + "\r\n";
    }
    if (offsets)
        offsets->push_back(int64_t(text.size()));
    return text;
}

} // namespace

TEST_F(TextBuffFileTest, QuotedFieldsKeepTheirLineEnds)
{
    // A record whose quoted field holds a line end is one line, and the lines
    // after it keep their numbers counted in records.
    const std::string text = "id,note\r\n1,\"two\r\nlines\",x\r\n2,plain\r\n3,\"a \"\"q\"\"\r\nb\"\r\n";
    // Six lines in the file make four records, numbered 0 to 3. With a window of two, the requests
    // below have to move it.
    CTextBuffFile f(2);
    f.SetQuotedFields(',');
    ASSERT_TRUE(f.Open(writeFile(text), File::modeRead));
    std::string line;
    ASSERT_TRUE(f.GetLine(1, line));
    // The line end inside the quotes comes back as a single LF, though the file holds CR LF.
    EXPECT_EQ(line, "1,\"two\nlines\",x");
    std::vector<std::string> fields;
    ASSERT_EQ(SplitCsvLine(line, fields, ","), 3);
    EXPECT_EQ(fields[1], "two\nlines");
    ASSERT_TRUE(f.GetLine(3, line));
    SplitCsvLine(line, fields, ",");
    EXPECT_EQ(fields[1], "a \"q\"\nb");
    ASSERT_TRUE(f.GetLine(2, line)); // back, through a rewind
    EXPECT_EQ(line, "2,plain");
    EXPECT_FALSE(f.GetLine(4, line));

    // Without it, lines are the file's lines.
    CTextBuffFile plain(2);
    ASSERT_TRUE(plain.Open(writeFile(text), File::modeRead));
    ASSERT_TRUE(plain.GetLine(2, line));
    EXPECT_EQ(line, "lines\",x");
}

TEST_F(TextBuffFileTest, LineEndsAndTheEndMark)
{
    // CR LF and LF both end a line, a lone CR is text, Ctrl-Z ends the file.
    CTextBuffFile f(4);
    // The hex escape ends before the h, which is no hex digit, so the byte is 0x1A and the text
    // after it is "hidden".
    ASSERT_TRUE(f.Open(writeFile("one\r\ntwo\nth\rree\r\nlast\x1Ahidden\r\nmore\r\n"), File::modeRead));
    const char *expected[] = {"one", "two", "th\rree", "last"};
    std::string line;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(f.GetLine(i, line)) << i;
        EXPECT_EQ(line, expected[i]);
    }
    EXPECT_FALSE(f.GetLine(4, line));
    EXPECT_EQ(line, "");
    // Going back over the end mark finds the same lines again.
    ASSERT_TRUE(f.GetLine(0, line));
    EXPECT_EQ(line, "one");
}

TEST_F(TextBuffFileTest, ForwardReadingNeverRewindsAndABackJumpCentresTheWindow)
{
    std::vector<int64_t> offsets;
    CTextBuffFile f(10);
    ASSERT_TRUE(f.Open(writeFile(numberedLines(101, &offsets)), File::modeRead));
    std::string line;
    int64_t last = 0;
    for (int i = 0; i <= 100; ++i) {
        ASSERT_TRUE(f.GetLine(i, line)) << i;
        EXPECT_EQ(line, "line " + std::to_string(i));
        // A rewind would make the position fall, so a position that never drops shows a single
        // pass through the file.
        EXPECT_GE(f.GetPosition(), last) << "the file was read again before line " << i;
        last = f.GetPosition();
    }
    EXPECT_EQ(f.GetPosition(), offsets[101]);

    ASSERT_TRUE(f.GetLine(50, line));
    // The window of 10 starts half its size before the requested line: 50 - 5 = 45, so it covers
    // 45 to 54 and the next request, 46, falls inside it.
    EXPECT_EQ(f.FirstLine(), 45);
    // Back inside the window: no file access.
    const int64_t before = f.GetPosition();
    ASSERT_TRUE(f.GetLine(46, line));
    EXPECT_EQ(line, "line 46");
    EXPECT_EQ(f.GetPosition(), before);

    // Before the window: rewind, and the window starts at 0 (3 - 5 < 0).
    ASSERT_TRUE(f.GetLine(3, line));
    EXPECT_EQ(line, "line 3");
    EXPECT_EQ(f.FirstLine(), 0);
    EXPECT_EQ(f.Lines().size(), 10u);
    EXPECT_EQ(f.Lines().back(), "line 9");
    EXPECT_EQ(f.GetPosition(), offsets[10]);

    // A jump far ahead skips the lines between and centres the window.
    ASSERT_TRUE(f.GetLine(80, line));
    EXPECT_EQ(line, "line 80");
    EXPECT_EQ(f.FirstLine(), 75);
    EXPECT_EQ(f.Lines().front(), "line 75");
    EXPECT_EQ(f.Lines().size(), 10u);
}

TEST_F(TextBuffFileTest, LinesPastTheEnd)
{
    CTextBuffFile f(10);
    ASSERT_TRUE(f.Open(writeFile(numberedLines(10)), File::modeRead));
    std::string line = "stale";
    EXPECT_FALSE(f.GetLine(10, line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(f.GetLine(1000, line));
    ASSERT_TRUE(f.GetLine(9, line));
    EXPECT_EQ(line, "line 9");
    EXPECT_THROW(f.GetLine(-1, line), std::invalid_argument);

    // An empty file has no lines at all, rather than one empty line.
    CTextBuffFile empty(3);
    ASSERT_TRUE(empty.Open(writeFile(""), File::modeRead));
    EXPECT_FALSE(empty.GetLine(0, line));
}

TEST_F(TextBuffFileTest, LongLinesComeBackWhole)
{
    // The lengths lie on both sides of 255 bytes and well past it, and each line must come back in
    // one piece. The last has no line end and still counts as a line.
    const std::string l600(600, 'a'), l255(255, 'b'), l254(254, 'c'), tail(700, 'd');
    CTextBuffFile f(2);
    ASSERT_TRUE(f.Open(writeFile(l600 + "\r\n" + l255 + "\n" + l254 + "\r\n" + tail), File::modeRead));
    std::string line;
    const std::string *expected[] = {&l600, &l255, &l254, &tail};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(f.GetLine(i, line)) << i;
        EXPECT_EQ(line, *expected[i]) << i;
    }
    EXPECT_FALSE(f.GetLine(4, line));
}

TEST_F(TextBuffFileTest, WriteAllLinesWritesCrLfAndKeepsTheList)
{
    const QString name = m_dir.filePath(QStringLiteral("out.txt"));
    {
        CTextBuffFile f(10);
        ASSERT_TRUE(f.Open(name, File::modeCreate | File::modeWrite));
        // An empty list still leaves a created file of zero bytes.
        f.WriteAllLines();
        f.Close();
    }
    EXPECT_EQ(readBytes(name), "");
    {
        CTextBuffFile f(10);
        ASSERT_TRUE(f.Open(name, File::modeCreate | File::modeWrite));
        // The first entry holds double-byte code page 932 text, which must reach the file byte for
        // byte. The empty entry becomes a bare CR LF.
        f.Lines() = {"\x93\xFA\x96\x7B", "", "x"};
        f.WriteAllLines();
        EXPECT_EQ(f.Lines().size(), 3u);
        // Closing comes before the bytes are read through a second handle, so that nothing written
        // is still waiting in a buffer.
        f.Close();
    }
    EXPECT_EQ(readBytes(name), "\x93\xFA\x96\x7B\r\n\r\nx\r\n");

    CTextBuffFile back(10);
    ASSERT_TRUE(back.Open(name, File::modeRead));
    std::string line;
    ASSERT_TRUE(back.GetLine(2, line));
    EXPECT_EQ(line, "x");
    ASSERT_TRUE(back.GetLine(1, line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(back.GetLine(3, line));
}
