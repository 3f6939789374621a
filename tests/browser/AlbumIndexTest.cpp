// The album index and the albums' thumbnail caches: the three levels of an
// index, the lines it ignores, and caches whole, damaged and out of place.
#include "browser/AlbumInfo.h"
#include "foundation/DibBits.h"
#include "platform/Codepage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an index the parser accepts for the kind given: the three header lines with CRLF ends and
// a free line put between the second and third, then the body as passed. Since the header depends
// on the kind, a test gets a mismatch by parsing with another kind.
QByteArray Index(const QByteArray &body, AlbumIndexKind kind = AlbumIndexKind::Album)
{
    const QList<QByteArray> head = AlbumIndexHeader(kind).split('\n');
    return head[0] + "\r\n" + head[1] + "\r\n;free line\r\n" + head[2] + "\r\n" + body;
}

MemBlock Dib(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    return ThumbnailBlockFromImage(image);
}

// A thumbnail cache of the entries written into folder.
void WriteCache(const QString &folder, const std::vector<ThumbCacheEntry> &entries)
{
    QFile f(QDir(folder).filePath(kThumbCacheName));
    // A fatal failure returns from this helper only, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes are flushed when f is destroyed on return, so a caller can read the cache at once.
    f.write(BuildThumbnailCache(entries));
}

TEST(AlbumIndex, ThreeLevelsFromTheLines)
{
    // A line holds up to three names, then the folder, then the disc number. "B,B2,B2x,B\B2\B2x,3"
    // puts B2x under B2 under B, with disc 3.
    const QByteArray body = "A,,,A,0\r\nB,B1,,B\\B1,2\nB,B2,B2x,B\\B2\\B2x,3\r\n"
                            "C,C\\x,1\r\n"   // one comma before the number: ignored
                            "A,,,A2,0\r\n"   // A already holds pictures: ignored
                            "\r\nno commas\r\n";
    const auto albums = ParseAlbumIndex(Index(body), AlbumIndexKind::Album, "/m");
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0]->name, "A");
    EXPECT_EQ(albums[0]->ChildCount(), 0);
    EXPECT_EQ(albums[0]->folder, "A");
    EXPECT_EQ(albums[0]->AlbumFolder(), "/m/A");
    // B has no line of its own: it comes from the names on its sub-albums' lines, and both lines
    // share the one B.
    const CAlbumInfo &b = *albums[1];
    ASSERT_EQ(b.ChildCount(), 2);
    EXPECT_EQ(b.children[0]->name, "B1");
    EXPECT_EQ(b.children[0]->discNumber, 2);
    EXPECT_EQ(b.children[0]->AlbumFolder(), "/m/B/B1");
    ASSERT_EQ(b.children[1]->ChildCount(), 1);
    EXPECT_EQ(b.children[1]->children[0]->name, "B2x");
    EXPECT_EQ(b.children[1]->children[0]->discNumber, 3);
    EXPECT_EQ(FindAlbumByPath(albums, "B,B2,B2x"), b.children[1]->children[0].get());
    EXPECT_EQ(FindAlbumByPath(albums, "B,b2"), nullptr); // names compare exactly
    EXPECT_EQ(b.FindChild("b1"), nullptr);
}

TEST(AlbumIndex, WrongHeaderOrKindIsNoIndex)
{
    EXPECT_TRUE(ParseAlbumIndex(Index("A,,,A,0\r\n", AlbumIndexKind::Stamp), AlbumIndexKind::Album, "/m").empty());
    EXPECT_TRUE(ParseAlbumIndex("A,,,A,0\r\n", AlbumIndexKind::Album, "/m").empty());
    // The body line here ends in a bare LF, which is read as well as CRLF.
    EXPECT_EQ(ParseAlbumIndex(Index("S,,,S,0\n", AlbumIndexKind::Stamp), AlbumIndexKind::Stamp, "/m").size(), 1u);
}

TEST(AlbumCache, EntriesWithTheirDiscAndDamageKeepsWhatCameBefore)
{
    std::vector<ThumbCacheEntry> entries;
    entries.push_back({"C:\\src\\one.png", Dib(10, 8)});
    entries.push_back({"none.png", {}}); // no thumbnail: skipped
    entries.push_back({"two.emf", Dib(4, 4)});
    const QByteArray cache = BuildThumbnailCache(entries);

    auto records = ParseThumbnailCache(cache, "/alb/flowers", "illust\\flowers", 0);
    ASSERT_EQ(records.size(), 2u);
    // Only the file name of the source path is kept; the folder passed to the parser replaces
    // "C:\src".
    EXPECT_EQ(records[0]->m_strFileName, "one.png");
    EXPECT_EQ(records[0]->m_strPath, "/alb/flowers/one.png");
    EXPECT_EQ(records[0]->m_strFolder, "illust\\flowers");
    // Bits 8 to 15 of the flags hold the disc: 0 is stored as 128, while disc 2 below stays 2.
    EXPECT_EQ(records[0]->m_dwFlags >> 8 & 0xFF, 128u);
    EXPECT_EQ(records[0]->ThumbWidth(), 10);
    EXPECT_EQ(records[1]->m_nMetafile, 1);
    EXPECT_EQ(ParseThumbnailCache(cache, "/a", "", 2)[0]->m_dwFlags >> 8 & 0xFF, 2u);

    // No more thumbnail bytes than the bound: what fits is kept.
    const uint64_t first = records[0]->ThumbnailSize();
    EXPECT_EQ(ParseThumbnailCache(cache, "/a", "", 0, first).size(), 1u);
    EXPECT_EQ(ParseThumbnailCache(cache, "/a", "", 0, first + records[1]->ThumbnailSize()).size(), 2u);
    // One byte short of the first thumbnail gives nothing, although the smaller second would fit:
    // reading stops at the first that does not.
    EXPECT_TRUE(ParseThumbnailCache(cache, "/a", "", 0, first - 1).empty());

    // Cut in the middle of the last thumbnail: the first entry stays.
    EXPECT_EQ(ParseThumbnailCache(cache.left(cache.size() - 20), "/a", "", 0).size(), 1u);
    // A count above the entries held, or a header count of 0.
    QByteArray more = cache;
    // The count now claims far more than the two entries present, so reading has to end with the
    // data.
    more[280] = char(200);
    EXPECT_EQ(ParseThumbnailCache(more, "/a", "", 0).size(), 2u);
    QByteArray none = cache;
    none[280] = 0;
    EXPECT_TRUE(ParseThumbnailCache(none, "/a", "", 0).empty());
    QByteArray badSig = cache;
    // A wrong signature refuses the whole cache, unlike a cut one, whose earlier entries are kept.
    badSig[4] = 'X';
    EXPECT_TRUE(ParseThumbnailCache(badSig, "/a", "", 0).empty());
}

TEST(AlbumCache, AnAlbumOfSubAlbumsReadsNoCacheWhereverTheProgramRuns)
{
    QTemporaryDir tmp;
    // A cache named like the album in the current folder must not be taken.
    QDir().mkpath(tmp.filePath("B"));
    std::vector<ThumbCacheEntry> entries;
    entries.push_back({"stray.png", Dib(4, 4)});
    ASSERT_NO_FATAL_FAILURE(WriteCache(tmp.filePath("B"), entries));
    // An empty album folder used as a path would mean the current folder, so a second stray cache
    // waits there.
    ASSERT_NO_FATAL_FAILURE(WriteCache(tmp.path(), entries));
    const QString before = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    const auto albums = ParseAlbumIndex(Index("B,B1,,B\\B1,0\r\n"), AlbumIndexKind::Album, tmp.filePath("root"));
    ASSERT_EQ(albums.size(), 1u);
    EXPECT_TRUE(albums[0]->AlbumFolder().isEmpty());
    EXPECT_TRUE(ReadAlbumThumbnails(*albums[0]).empty());
    // The current folder belongs to the whole process, so it is put back before tmp removes the
    // directory.
    QDir::setCurrent(before);
}

TEST(AlbumCache, ReadFromTheAlbumsOwnFolder)
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.filePath("root/B/B1"));
    std::vector<ThumbCacheEntry> entries;
    entries.push_back({"p.png", Dib(4, 4)});
    ASSERT_NO_FATAL_FAILURE(WriteCache(tmp.filePath("root/B/B1"), entries));
    // The index's backslashes become the path root/B/B1, where the cache was written.
    const auto albums = ParseAlbumIndex(Index("B,B1,,B\\B1,0\r\n"), AlbumIndexKind::Album, tmp.filePath("root"));
    const auto records = ReadAlbumThumbnails(*albums[0]->children[0]);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Path(), tmp.filePath("root/B/B1/p.png"));
}

} // namespace
