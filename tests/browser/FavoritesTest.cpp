// The favourites and their file: what is added and refused, a damaged file
// kept and reported, records of another class refused, and favourites added
// from another page written when the browser closes.
#include "browser/Favorites.h"
#include "browser/MaterialBrowser.h"
#include "browser/ThumbnailGrid.h"
#include "browser/ViewerPages.h"
#include "foundation/DibBits.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

std::unique_ptr<CAlbumObj> Record(const std::string &path, uint32_t flags = 0)
{
    auto r = std::make_unique<CAlbumObj>();
    r->SetPath(path);
    r->m_dwFlags = flags;
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    MemBlock b = ThumbnailBlockFromImage(image);
    r->SetThumbnail(b);
    return r;
}

struct FavoritesTest : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    void SetUp() override { Profile::setApp(&profile); }
    void TearDown() override { Profile::setApp(nullptr); }
    QString File() const { return FavoritesFilePath(tmp.path()); }
};

TEST_F(FavoritesTest, DuplicatesAndTheLimit)
{
    FavoriteList list;
    for (int i = 0; i < 125; ++i)
        list.entries.push_back(Record("/p/" + std::to_string(i) + ".png"));
    auto dup = Record("/P/7.PNG");
    auto own = Record("/P/7.PNG", CAlbumObj::kThumbnailIsPicture); // never a duplicate
    std::vector<std::unique_ptr<CAlbumObj>> batch;
    for (int i = 0; i < 5; ++i)
        batch.push_back(Record("/q/" + std::to_string(i) + ".png"));
    std::vector<const CAlbumObj *> in = {dup.get(), own.get()};
    for (auto &b : batch)
        in.push_back(b.get());
    EXPECT_EQ(list.AddRecords(in), 3); // the picture-is-thumbnail one and two more
    EXPECT_EQ(list.entries.size(), 128u);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[0].text.endsWith(QStringLiteral("は、既にお気に入りに登録済みです。")));
    EXPECT_EQ(messages.shown[1].text,
              QStringLiteral("お気に入りがいっぱいになりました。不要なものを削除してから追加して下さい。"));
}

TEST_F(FavoritesTest, SaveAndLoadRoundTripThroughTheFile)
{
    FavoriteList list;
    auto folderRecord = std::make_unique<CNewAlbumObj>();
    folderRecord->SetPath("/photos/a.jpg");
    auto x = Record("/m/x.png");
    EXPECT_EQ(list.AddRecords({x.get(), folderRecord.get()}), 2);
    ASSERT_TRUE(list.SaveIfChanged(File()));
    FavoriteList again;
    again.Load(File());
    ASSERT_EQ(again.entries.size(), 2u);
    EXPECT_EQ(again.entries[1]->m_strPath, "/photos/a.jpg");
    EXPECT_EQ(again.entries[1]->GetRuntimeClass(), RUNTIME_CLASS(CAlbumObj)); // kept as a favourite
    EXPECT_TRUE(again.entries[0]->HasThumbnail());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FavoritesTest, DamagedOrForeignFileIsReportedAndKept)
{
    // A good file with a byte cut off, and a file whose second record is of
    // the folder list's class: neither is read, both are kept aside.
    AlbumRecords good;
    good.push_back(Record("/a.png"));
    good.push_back(Record("/b.png"));
    const QByteArray bytes = RecordArrayBytes(good);
    AlbumRecords foreign;
    foreign.push_back(Record("/a.png"));
    foreign.push_back(std::make_unique<CNewAlbumObj>());
    const QByteArray cases[] = {bytes.left(bytes.size() - 1), RecordArrayBytes(foreign)};
    for (const QByteArray &damaged : cases) {
        messages.shown.clear();
        QFile::remove(File());
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
        f.close();
        FavoriteList list;
        list.Load(File());
        EXPECT_TRUE(list.entries.empty());
        ASSERT_EQ(messages.shown.size(), 1u);
        const QStringList aside = QDir(tmp.path()).entryList({"VESK12.FAV.damaged*"});
        ASSERT_FALSE(aside.isEmpty());
        QFile kept(tmp.filePath(aside.last()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
        // Nothing added: nothing written over it.
        EXPECT_TRUE(list.SaveIfChanged(File()));
        EXPECT_FALSE(QFile::exists(File()));
    }
}

TEST_F(FavoritesTest, AddedFromTheFolderPageAreWrittenWithoutVisitingTheirPage)
{
    QDir().mkpath(tmp.filePath("pics"));
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(tmp.filePath("pics/blue.png")));
    const ViewerFolders folders = MakeViewerFolders(tmp.filePath("prog"), tmp.path(), tmp.filePath("cache"));
    {
        ViewerSheet sheet(QStringLiteral("t"), ViewerSheet::Illustration, folders);
        sheet.OnInitDialog();
        ASSERT_TRUE(sheet.SetActivePage(1));
        ViewerFolderPage *page = sheet.FolderPage();
        page->SetFolderList({tmp.filePath("pics")});
        QElapsedTimer t;
        t.start();
        while (page->Refreshing() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(page->Grid()->ItemCount(), 1);
        page->Grid()->SetCurrent(0);
        sheet.PressAddToFavorites();
        sheet.PressNoPicture();
    }
    FavoriteList saved;
    saved.Load(File());
    ASSERT_EQ(saved.entries.size(), 1u);
    EXPECT_EQ(saved.entries[0]->Path(), tmp.filePath("pics/blue.png"));
}

// Resident memory of the process now, in bytes.
uint64_t ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toULongLong() * uint64_t(sysconf(_SC_PAGESIZE)) : 0;
}

// A favourites file of 245 KB whose eight thumbnails are 2,800 pixels
// square: each few KB of stream inflates to 31 MB. Opening the browser on it
// and showing the favourites takes no such memory: the file is not one this
// program writes, so it is reported as damaged and kept aside.
TEST_F(FavoritesTest, AHostileFileOfHugeThumbnailsIsSetAsideWithoutTakingItsMemory)
{
    AlbumRecords hostile;
    for (int i = 0; i < 8; ++i) {
        auto r = std::make_unique<CAlbumObj>();
        r->SetPath("/p/" + std::to_string(i) + ".png");
        QImage huge(2800, 2800, QImage::Format_ARGB32);
        huge.fill(QColor(0, 0, 255, 200));
        MemBlock b = ThumbnailBlockFromImage(huge);
        ASSERT_TRUE(r->SetThumbnail(b));
        hostile.push_back(std::move(r));
    }
    const QByteArray bytes = RecordArrayBytes(hostile);
    hostile.clear();
    ASSERT_LT(bytes.size(), 400 * 1024);
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const uint64_t before = ResidentBytes();
    const ViewerFolders folders = MakeViewerFolders(tmp.filePath("prog"), tmp.path(), tmp.filePath("cache"));
    {
        ViewerSheet sheet(QStringLiteral("t"), ViewerSheet::Illustration, folders);
        sheet.OnInitDialog();
        sheet.show();
        ASSERT_TRUE(sheet.SetActivePage(2));
        QCoreApplication::processEvents();
        const uint64_t after = ResidentBytes();
        EXPECT_LT(after, before + (40u << 20)) << (after - before) / (1 << 20) << " MB taken";
        EXPECT_EQ(sheet.FavoritesPage()->Grid()->ItemCount(), 0);
        sheet.reject();
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(QStringLiteral("お気に入りのファイルが壊れているため読み込めませんでした。")));
    const QStringList aside = QDir(tmp.path()).entryList({"VESK12.FAV.damaged*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(tmp.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
}

// An album's thumbnail larger than the favourites keep one is fitted as it
// is added, so the file written is one the program reads back.
TEST_F(FavoritesTest, ALargeAlbumThumbnailIsFittedWhenAdded)
{
    auto big = std::make_unique<CAlbumObj>();
    big->SetPath("/m/big.png");
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::green);
    MemBlock b = ThumbnailBlockFromImage(image);
    ASSERT_TRUE(big->SetThumbnail(b));
    FavoriteList list;
    ASSERT_EQ(list.AddRecords({big.get()}), 1);
    EXPECT_EQ(list.entries[0]->ThumbWidth(), 120);
    EXPECT_EQ(list.entries[0]->ThumbHeight(), 60);
    ASSERT_TRUE(list.SaveIfChanged(File()));
    FavoriteList again;
    again.Load(File());
    ASSERT_EQ(again.entries.size(), 1u);
    EXPECT_EQ(again.entries[0]->ThumbnailImage().pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
