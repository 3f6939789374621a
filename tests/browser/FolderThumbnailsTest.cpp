// The folder page's thumbnails: which files are listed, which stored
// records a listing takes over, the worker job's order and cancel, and the
// folder list file written whole or not at all.
#include "browser/FolderThumbnails.h"
#include "browser/MaterialBrowser.h"
#include "browser/ThumbnailGrid.h"
#include "browser/ViewerPages.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <sys/resource.h>

namespace {

void Picture(const QString &path, QColor colour, int w = 80, int h = 60)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
}

void WaitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(FolderFiles, ListedByExtensionAndNameBytes)
{
    QTemporaryDir tmp;
    for (const char *name : {"b.jpg", "B.JPG", "a.png", "c.jpeg", "d.txt", "e.PDF", "f.emf"}) {
        QFile f(tmp.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QDir().mkpath(tmp.filePath("sub.png")); // a folder is no file
    QStringList names;
    for (const FolderFile &f : ListPictureFiles({tmp.path()}, false))
        names << QFileInfo(f.path).fileName();
    EXPECT_EQ(names, QStringList({"B.JPG", "a.png", "b.jpg", "c.jpeg", "e.PDF", "f.emf"}));
    names.clear();
    for (const FolderFile &f : ListPictureFiles({tmp.path()}, true))
        names << QFileInfo(f.path).fileName();
    EXPECT_EQ(names, QStringList({"e.PDF"}));
}

TEST(FolderFiles, StoredRecordsMatchByWholePathSizeAndTime)
{
    auto rec = [](const char *path, int32_t size, int64_t time) {
        auto r = std::make_unique<CNewAlbumObj>();
        r->SetPath(path);
        r->m_nFileSize = size;
        r->m_time = time;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        MemBlock b = ThumbnailBlockFromImage(image);
        r->SetThumbnail(b);
        return r;
    };
    AlbumRecords old;
    old.push_back(rec("/lib/one/same.jpg", 100, 50));
    old.push_back(rec("/lib/two/renamed.jpg", 100, 50));
    old.push_back(rec("/lib/two/big.jpg", int32_t(int64_t(3) << 30), 50));
    old.push_back(rec("/lib/two/touched.jpg", 100, 50));
    const std::vector<FolderFile> files = {
        // Same name, size and time in another folder, listed first: a file
        // of its own, which takes nothing from the other.
        {"/lib/two/same.jpg", 100, 50},
        {"/lib/one/same.jpg", 100, 50},
        {"/lib/two/other.jpg", 100, 50},
        {"/lib/two/big.jpg", int64_t(3) << 30, 50}, // 3 GiB: its 32-bit size never matches
        {"/lib/two/touched.jpg", 100, 51},
    };
    const auto known = MatchFolderRecords(files, old);
    ASSERT_EQ(known.size(), files.size());
    ASSERT_TRUE(known[1]);
    EXPECT_EQ(known[1]->m_strPath, "/lib/one/same.jpg");
    for (size_t i : {0, 2, 3, 4})
        EXPECT_FALSE(known[i]) << files[i].path.toStdString();
}

TEST(FolderThumbnailJob, DeliversInListingOrderAndSkipsWhatCannotBeRead)
{
    QTemporaryDir tmp;
    std::vector<FolderFile> files;
    for (int i = 0; i < 12; ++i) {
        const QString p = tmp.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 5) {
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        } else {
            Picture(p, QColor(i * 20, 0, 0), 300, 150);
        }
    }
    files = ListPictureFiles({tmp.path()}, false);
    std::vector<int> handedOver;
    std::vector<std::string> names;
    bool finished = false, wasCancelled = true;
    FolderThumbnailJob job;
    job.Start(
        files, std::vector<std::unique_ptr<CNewAlbumObj>>(files.size()),
        [&](int n, std::vector<std::unique_ptr<CNewAlbumObj>> batch) {
            handedOver.push_back(n);
            for (const auto &r : batch) {
                ASSERT_TRUE(r);
                names.push_back(r->m_strFileName);
                EXPECT_EQ(r->ThumbWidth(), 120);
                EXPECT_EQ(r->ThumbHeight(), 60);
            }
        },
        [&](bool cancelled) {
            finished = true;
            wasCancelled = cancelled;
        },
        4);
    // Nothing arrives inside Start: results come through the event loop.
    EXPECT_TRUE(handedOver.empty());
    WaitFor([&] { return finished; });
    ASSERT_TRUE(finished);
    EXPECT_FALSE(wasCancelled);
    ASSERT_FALSE(handedOver.empty());
    EXPECT_TRUE(std::is_sorted(handedOver.begin(), handedOver.end()));
    EXPECT_EQ(handedOver.back(), 12);
    ASSERT_EQ(names.size(), 11u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(names[size_t(i)], QStringLiteral("p%1.png").arg(i < 5 ? i : i + 1, 2, 10, QLatin1Char('0')).toStdString());
}

struct FolderPageTest : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    ViewerFolders folders;
    std::unique_ptr<ViewerSheet> sheet;
    void SetUp() override { Profile::setApp(&profile); }
    void TearDown() override
    {
        sheet.reset(); // it writes its settings as it goes
        Profile::setApp(nullptr);
    }
    // The background browser shown on its folder page, as the user opens it.
    ViewerFolderPage *OpenFolderPage()
    {
        folders = MakeViewerFolders(tmp.filePath("prog"), tmp.path(), tmp.filePath("cache"));
        sheet = std::make_unique<ViewerSheet>(QStringLiteral("t"), ViewerSheet::Background, folders);
        sheet->OnInitDialog();
        sheet->show();
        sheet->SetActivePage(1);
        return sheet->FolderPage();
    }
    // The folder page opened on tmp/root (remembered from last time), its
    // item opened with the keys as the user does; that item, or null.
    QTreeWidgetItem *OpenRootWithKeys(ViewerFolderPage *&page)
    {
        profile.WriteProfileString("Viewer", "BackFolder", codepage::fromUnicodeLossy(tmp.filePath("root")));
        page = OpenFolderPage();
        QTreeWidgetItem *root = page->Tree()->currentItem();
        if (!root || root->data(0, Qt::ToolTipRole).toString() != tmp.filePath("root"))
            return nullptr;
        page->Tree()->setFocus();
        QTest::keyClick(page->Tree(), Qt::Key_Right);
        return root->isExpanded() ? root : nullptr;
    }
};

TEST_F(FolderPageTest, ListFileTakesOverUnchangedFilesAndIsWrittenWhole)
{
    // The user keeps the folders' thumbnails (off unless set, as the
    // environment settings show it).
    profile.WriteProfileInt("Config", "SaveThumbnail", 1);
    QDir().mkpath(tmp.filePath("a"));
    Picture(tmp.filePath("a/one.png"), Qt::red);
    Picture(tmp.filePath("a/two.png"), Qt::blue);
    ViewerFolderPage *page = OpenFolderPage();
    page->SetFolderList({tmp.filePath("a")});
    WaitFor([&] { return !page->Refreshing(); });
    ASSERT_EQ(page->Entries().size(), 2u);
    const QString list = FolderListCachePath(folders.cache, tmp.filePath("a"));
    AlbumRecords stored;
    ASSERT_EQ(ReadRecordFile(list, RUNTIME_CLASS(CNewAlbumObj), FolderListBudget(100), stored), RecordFileResult::Read);
    ASSERT_EQ(stored.size(), 2u);

    // A second visit takes unchanged files from the list file without
    // decoding them: a file made unreadable with its size and time kept
    // still shows its stored thumbnail.
    const QDateTime when = QFileInfo(tmp.filePath("a/one.png")).lastModified();
    const qint64 size = QFileInfo(tmp.filePath("a/one.png")).size();
    {
        QFile f(tmp.filePath("a/one.png"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(int(size), 'z'));
        // Written out first: a write at closing would stamp the file anew.
        f.flush();
        f.setFileTime(when, QFileDevice::FileModificationTime);
    }
    page->RefreshThumbnails();
    WaitFor([&] { return !page->Refreshing(); });
    ASSERT_EQ(page->Entries().size(), 2u);
    EXPECT_EQ(page->Entries()[0]->m_strFileName, "one.png");
    EXPECT_EQ(page->Entries()[0]->ThumbnailImage().pixel(2, 2), qRgb(255, 0, 0));
}

TEST_F(FolderPageTest, AFileDeletedFromTheFolderKeepsTheOthersStoredThumbnails)
{
    profile.WriteProfileInt("Config", "SaveThumbnail", 1);
    QDir().mkpath(tmp.filePath("a"));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        Picture(tmp.filePath(QStringLiteral("a/%1.png").arg(i)), colours[i]);
    ViewerFolderPage *page = OpenFolderPage();
    page->SetFolderList({tmp.filePath("a")});
    WaitFor([&] { return !page->Refreshing(); });
    ASSERT_EQ(page->Entries().size(), 3u);
    // One picture is deleted; the two left are made undecodable with their
    // size and time kept, so only their stored thumbnails can show them.
    ASSERT_TRUE(QFile::remove(tmp.filePath("a/1.png")));
    for (const char *name : {"a/0.png", "a/2.png"}) {
        const QString path = tmp.filePath(name);
        const QDateTime when = QFileInfo(path).lastModified();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(int(f.size()), 'z'));
        f.flush();
        f.setFileTime(when, QFileDevice::FileModificationTime);
    }
    page->RefreshThumbnails();
    WaitFor([&] { return !page->Refreshing(); });
    ASSERT_EQ(page->Entries().size(), 2u);
    EXPECT_EQ(page->Entries()[0]->ThumbnailImage().pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(page->Entries()[1]->ThumbnailImage().pixel(2, 2), qRgb(0, 0, 255));
    // The list written afterwards holds the two files left.
    AlbumRecords stored;
    ASSERT_EQ(ReadRecordFile(FolderListCachePath(folders.cache, tmp.filePath("a")), RUNTIME_CLASS(CNewAlbumObj),
                             FolderListBudget(2), stored),
              RecordFileResult::Read);
    EXPECT_EQ(stored.size(), 2u);
}

TEST_F(FolderPageTest, AHostileListFileInTheFolderIsRefusedAndRebuilt)
{
    // The folder carries its own list file, made elsewhere: its record for
    // one.png matches the file by name, size and time, but holds a
    // thumbnail no browser makes (a few KB of stream that inflate to
    // 16 MB). Taken, such records add up to gigabytes.
    QDir().mkpath(tmp.filePath("h"));
    Picture(tmp.filePath("h/one.png"), Qt::red);
    const QFileInfo info(tmp.filePath("h/one.png"));
    AlbumRecords hostile;
    auto r = std::make_unique<CNewAlbumObj>();
    r->SetPath(codepage::fromUnicodeLossy(info.absoluteFilePath()));
    r->m_nFileSize = int32_t(info.size());
    r->m_time = info.lastModified().toSecsSinceEpoch();
    QImage huge(2000, 2000, QImage::Format_ARGB32);
    huge.fill(Qt::blue);
    MemBlock b = ThumbnailBlockFromImage(huge);
    ASSERT_TRUE(r->SetThumbnail(b));
    hostile.push_back(std::move(r));
    ASSERT_TRUE(WriteRecordFile(FolderOwnListPath(tmp.filePath("h")), hostile));

    ViewerFolderPage *page = OpenFolderPage();
    page->SetFolderList({tmp.filePath("h")});
    WaitFor([&] { return !page->Refreshing(); });
    // The file is treated as absent: the thumbnail is made from the picture.
    ASSERT_EQ(page->Entries().size(), 1u);
    EXPECT_EQ(page->Entries()[0]->ThumbWidth(), 80);
    EXPECT_EQ(page->Entries()[0]->ThumbnailImage().pixel(2, 2), qRgb(255, 0, 0));
}

TEST(RecordFile, RecordsBeyondTheBudgetMakeTheFileDamaged)
{
    auto records = [](int count, int side) {
        AlbumRecords list;
        for (int i = 0; i < count; ++i) {
            auto r = std::make_unique<CNewAlbumObj>();
            r->SetPath("/f/p" + std::to_string(i) + ".png");
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(Qt::green);
            MemBlock b = ThumbnailBlockFromImage(image);
            r->SetThumbnail(b);
            list.push_back(std::move(r));
        }
        return RecordArrayBytes(list);
    };
    const uint64_t one = FittedThumbnailBytes(kStoredThumbnailSide);
    struct Case {
        const char *what;
        QByteArray bytes;
        RecordBudget budget;
        RecordFileResult result;
    } cases[] = {
        {"within", records(3, 120), FolderListBudget(3), RecordFileResult::Read},
        // A file deleted since the list was written leaves its record.
        {"more records than files", records(4, 10), FolderListBudget(3), RecordFileResult::Read},
        {"thumbnails over the total", records(3, 120), {3, 2 * one}, RecordFileResult::Damaged},
        {"a thumbnail larger than the folder's", records(1, 121), FolderListBudget(10), RecordFileResult::Damaged},
    };
    for (const Case &c : cases) {
        AlbumRecords out;
        EXPECT_EQ(ParseRecordArray(c.bytes, RUNTIME_CLASS(CNewAlbumObj), c.budget, out), c.result) << c.what;
        if (c.result == RecordFileResult::Damaged) {
            EXPECT_TRUE(out.empty()) << c.what;
        }
    }
    // Records of files no longer listed are dropped as they are read and
    // count against nothing: four full records of which one file is left
    // fit the budget of one file.
    AlbumRecords kept;
    const std::vector<FolderFile> left = {{"/f/p2.png", 1, 1}};
    ASSERT_EQ(ParseRecordArray(records(4, 120), RUNTIME_CLASS(CNewAlbumObj), FolderListBudget(1), kept,
                               ListedFilesFilter(left)),
              RecordFileResult::Read);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->m_strPath, "/f/p2.png");
    // However many files a folder has, its list file is held to a ceiling.
    EXPECT_LE(FolderListBudget(1000000).maxBytes, 256ull << 20);
}

TEST_F(FolderPageTest, TheTreeFollowsFoldersMadeRenamedAndDeleted)
{
    QDir().mkpath(tmp.filePath("root/a"));
    profile.WriteProfileString("Viewer", "BackFolder", codepage::fromUnicodeLossy(tmp.filePath("root")));
    ViewerFolderPage *page = OpenFolderPage();
    QTreeWidgetItem *root = page->Tree()->currentItem();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->data(0, Qt::ToolTipRole).toString(), tmp.filePath("root"));
    auto children = [&] {
        QStringList names;
        for (int i = 0; i < root->childCount(); ++i)
            names << root->child(i)->text(0);
        return names;
    };
    root->setExpanded(true);
    EXPECT_EQ(children(), QStringList({"a"}));
    // Made in the shown folder: the tree follows on its own.
    QDir().mkpath(tmp.filePath("root/b"));
    WaitFor([&] { return children().size() == 2; });
    EXPECT_EQ(children(), QStringList({"a", "b"}));
    // Renamed and deleted while the folder is not the one shown: closing
    // and opening the item shows them as they are.
    page->SetFolderList({tmp.filePath("root/b")});
    ASSERT_TRUE(QDir().rename(tmp.filePath("root/a"), tmp.filePath("root/c")));
    ASSERT_TRUE(QDir(tmp.filePath("root/b")).removeRecursively());
    root->setExpanded(false);
    root->setExpanded(true);
    EXPECT_EQ(children(), QStringList({"c"}));
}

// Every folder open in the tree follows its changes, not only the one the
// grid shows; a folder closed again is no longer watched.
TEST_F(FolderPageTest, EveryOpenFolderOfTheTreeFollowsItsChanges)
{
    QDir().mkpath(tmp.filePath("root/a/inner"));
    QDir().mkpath(tmp.filePath("root/shown"));
    // The user opens root and its folder a with the keys, then shows
    // another folder in the grid.
    ViewerFolderPage *page = nullptr;
    QTreeWidgetItem *root = OpenRootWithKeys(page);
    ASSERT_NE(root, nullptr);
    QTreeWidget *tree = page->Tree();
    ASSERT_EQ(root->child(0)->text(0), QStringLiteral("a"));
    tree->setCurrentItem(root->child(0));
    QTest::keyClick(tree, Qt::Key_Right);
    QTreeWidgetItem *a = root->child(0);
    ASSERT_TRUE(a->isExpanded());
    page->SetFolderList({tmp.filePath("root/shown")});
    auto names = [](QTreeWidgetItem *item) {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out << item->child(i)->text(0);
        return out;
    };
    ASSERT_EQ(names(a), QStringList({"inner"}));
    // Made inside a: the open item shows it without any user action.
    QDir().mkpath(tmp.filePath("root/a/made"));
    WaitFor([&] { return names(a).size() == 2; });
    EXPECT_EQ(names(a), QStringList({"inner", "made"}));
    EXPECT_TRUE(page->Watcher().directories().contains(tmp.filePath("root/a")));
    // Closed again: no longer watched; opened later it is listed anew.
    tree->setCurrentItem(a);
    QTest::keyClick(tree, Qt::Key_Left);
    ASSERT_FALSE(a->isExpanded());
    EXPECT_FALSE(page->Watcher().directories().contains(tmp.filePath("root/a")));
    EXPECT_TRUE(page->Watcher().directories().contains(tmp.filePath("root")));
}

// Only a folder that holds folders shows an expand arrow.
TEST_F(FolderPageTest, OnlyFoldersWithFoldersShowAnExpandArrow)
{
    QDir().mkpath(tmp.filePath("root/branch/twig"));
    QDir().mkpath(tmp.filePath("root/leaf"));
    ViewerFolderPage *page = nullptr;
    QTreeWidgetItem *root = OpenRootWithKeys(page);
    ASSERT_NE(root, nullptr);
    QTreeWidget *tree = page->Tree();
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("branch"));
    EXPECT_EQ(root->child(0)->childCount(), 1); // its arrow
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("leaf"));
    EXPECT_EQ(root->child(1)->childCount(), 0);
    // A folder made inside leaf: choosing leaf gives it its arrow.
    QDir().mkpath(tmp.filePath("root/leaf/new"));
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(tree->currentItem(), root->child(1));
    EXPECT_EQ(root->child(1)->childCount(), 1);
}

TEST(RecordFile, AFailedWriteKeepsTheOldFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("list.alb");
    AlbumRecords small;
    small.push_back(std::make_unique<CNewAlbumObj>());
    ASSERT_TRUE(WriteRecordFile(path, small));
    const QByteArray before = RecordArrayBytes(small);
    AlbumRecords big;
    for (int i = 0; i < 50; ++i) {
        auto r = std::make_unique<CNewAlbumObj>();
        r->SetPath("/some/long/folder/name/picture" + std::to_string(i) + ".jpg");
        QImage image(60, 60, QImage::Format_RGB32);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                image.setPixel(x, y, qRgb((x * 37 + y * 91 + i) % 256, (x * y + i) % 256, (x ^ y) * 4 % 256));
        MemBlock b = ThumbnailBlockFromImage(image);
        r->SetThumbnail(b);
        big.push_back(std::move(r));
    }
    ASSERT_GT(RecordArrayBytes(big).size(), 8000);
    // The disk fills up half way through the new file.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    lim.rlim_cur = 2000;
    setrlimit(RLIMIT_FSIZE, &lim);
    const bool written = WriteRecordFile(path, big);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList({"list.alb"}));
}

// Files that come into and leave the shown folder while the user looks at
// it (a camera's import, another program's save): the grid takes them in
// where they belong in the listing, and the picture the user clicked stays
// chosen, with the rows where the user scrolled them.
TEST_F(FolderPageTest, FilesComingAndGoingKeepTheUsersChoiceAndScrolling)
{
    QDir().mkpath(tmp.filePath("a"));
    for (int i = 0; i < 60; i += 2)
        Picture(tmp.filePath(QStringLiteral("a/%1.png").arg(i, 2, 10, QLatin1Char('0'))), Qt::darkGreen);
    ViewerFolderPage *page = OpenFolderPage();
    page->SetFolderList({tmp.filePath("a")});
    WaitFor([&] { return !page->Refreshing(); });
    ASSERT_EQ(page->Entries().size(), 30u);
    ThumbnailGrid *grid = page->Grid();
    grid->ScrollToRow(2);
    const int row = grid->Layout().position;
    ASSERT_GT(row, 0) << "the grid has too few rows to scroll";
    // The user clicks the first picture shown on the scrolled grid.
    const int chosen = row * grid->Layout().columns;
    int x = -1, y = -1;
    for (int py = 0; py < grid->height() && x < 0; py += 4)
        for (int px = 0; px < grid->width() && x < 0; px += 4)
            if (grid->HitTest(QPoint(px, py)) == chosen)
                x = px, y = py;
    ASSERT_GE(x, 0);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    ASSERT_EQ(grid->Current(), chosen);
    const std::string chosenName = grid->Item(chosen)->m_strFileName;
    QPushButton *ok = sheet->findChild<QPushButton *>(QStringLiteral("id1"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(ok->isEnabled());

    // Two files come before the chosen one, one after it, and one goes.
    Picture(tmp.filePath("a/01.png"), Qt::red);
    Picture(tmp.filePath("a/03.png"), Qt::red);
    Picture(tmp.filePath("a/59.png"), Qt::red);
    ASSERT_TRUE(QFile::remove(tmp.filePath("a/58.png")));
    WaitFor([&] { return page->Entries().size() == 32u && !page->Refreshing(); });
    ASSERT_EQ(page->Entries().size(), 32u);
    std::vector<std::string> names;
    for (int i = 0; i < grid->ItemCount(); ++i)
        names.push_back(grid->Item(i)->m_strFileName);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names[1], "01.png");
    EXPECT_EQ(names.back(), "59.png");
    ASSERT_GE(grid->Current(), 0);
    EXPECT_EQ(grid->Item(grid->Current())->m_strFileName, chosenName);
    EXPECT_EQ(grid->Selection(), std::vector<int>{grid->Current()});
    EXPECT_EQ(grid->Layout().position, row);
    EXPECT_TRUE(ok->isEnabled());
}

TEST_F(FolderPageTest, ChangingFolderWhileThumbnailingKeepsOnlyTheNewFolderAndOneWatchEach)
{
    QDir().mkpath(tmp.filePath("many"));
    QDir().mkpath(tmp.filePath("few"));
    for (int i = 0; i < 30; ++i)
        Picture(tmp.filePath(QStringLiteral("many/%1.png").arg(i)), Qt::darkGreen, 800, 600);
    Picture(tmp.filePath("few/only.png"), Qt::yellow);
    ViewerFolderPage *page = OpenFolderPage();
    const int baseWatches = int(page->Watcher().directories().size());
    // The user clicks from folder to folder while thumbnails are made: each
    // click drops the old listing, and the watches follow the shown folder.
    for (int round = 0; round < 20; ++round) {
        page->SetFolderList({tmp.filePath("many")});
        QCoreApplication::processEvents();
        page->SetFolderList({tmp.filePath("few")});
    }
    WaitFor([&] { return !page->Refreshing(); });
    ASSERT_EQ(page->Entries().size(), 1u);
    EXPECT_EQ(page->Entries()[0]->m_strFileName, "only.png");
    EXPECT_EQ(page->Grid()->ItemCount(), 1);
    EXPECT_LE(int(page->Watcher().directories().size()), baseWatches + 1);
    EXPECT_TRUE(page->Watcher().directories().contains(tmp.filePath("few")));
}

TEST_F(FolderPageTest, ProgressShowsWhileThumbnailingAndStopKeepsWhatWasMade)
{
    // Copies of one large photo: it is encoded once. How many are made
    // before the stop depends on the machine's speed; that the workers stop
    // at once is the thumbnail job's own test.
    const int count = 40;
    QDir().mkpath(tmp.filePath("big"));
    Picture(tmp.filePath("big/000.png"), Qt::gray, 1600, 1200);
    for (int i = 1; i < count; ++i)
        ASSERT_TRUE(QFile::copy(tmp.filePath("big/000.png"),
                                tmp.filePath(QStringLiteral("big/%1.png").arg(i, 3, 10, QLatin1Char('0')))));
    QDir().mkpath(tmp.filePath("few"));
    Picture(tmp.filePath("few/only.png"), Qt::yellow);
    ViewerFolderPage *page = OpenFolderPage();
    page->SetFolderList({tmp.filePath("big")});
    ASSERT_TRUE(page->ProgressRow()->isVisible());
    EXPECT_EQ(page->Progress()->maximum(), count);
    EXPECT_EQ(page->Progress()->text(), QStringLiteral("0 / %1").arg(count));
    WaitFor([&] { return page->Entries().size() >= 2; });
    QTest::mouseClick(page->StopButton(), Qt::LeftButton);
    EXPECT_FALSE(page->Refreshing());
    EXPECT_FALSE(page->ProgressRow()->isVisible());
    const size_t kept = page->Entries().size();
    EXPECT_GE(kept, 2u);
    // Nothing more arrives once stopped.
    QTest::qWait(200);
    EXPECT_EQ(page->Entries().size(), kept);
    // A refresh that runs to its end takes its progress with it.
    page->SetFolderList({tmp.filePath("few")});
    WaitFor([&] { return !page->Refreshing(); });
    EXPECT_EQ(page->Entries().size(), 1u);
    EXPECT_FALSE(page->ProgressRow()->isVisible());
}

TEST_F(FolderPageTest, CancelStopsTheWorkersAtOnce)
{
    QDir().mkpath(tmp.filePath("big"));
    for (int i = 0; i < 40; ++i)
        Picture(tmp.filePath(QStringLiteral("big/%1.png").arg(i, 2, 10, QLatin1Char('0'))), Qt::gray, 1600, 1200);
    std::vector<FolderFile> files = ListPictureFiles({tmp.filePath("big")}, false);
    int delivered = 0;
    bool cancelled = false;
    FolderThumbnailJob job;
    // Held after the first pictures, so that the job is under way when it
    // is cancelled however fast the machine is.
    job.SetGate([](int index, const std::atomic<bool> &cancel) {
        while (index >= 10 && !cancel)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    job.Start(
        files, std::vector<std::unique_ptr<CNewAlbumObj>>(files.size()),
        [&](int, std::vector<std::unique_ptr<CNewAlbumObj>> batch) { delivered += int(batch.size()); },
        [&](bool c) { cancelled = c; }, 2);
    WaitFor([&] { return delivered >= 2; });
    QElapsedTimer t;
    t.start();
    job.Cancel();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_TRUE(cancelled);
    const int at = delivered;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(delivered, at); // nothing more after the cancel
    EXPECT_LT(delivered, 40);
}

// A folder of many small photos: while they are thumbnailed the sheet goes
// on answering the mouse. A click on 中止 that comes through the window, as
// the user's does, behind whatever the job has queued, is served at once and
// keeps what was made; the bar is not redrawn for every photo. The workers
// are held after the first photos until the job is stopped, so the job is
// still under way when the click comes however fast the machine is.
TEST_F(FolderPageTest, StopAnswersAClickWhileAFolderIsThumbnailed)
{
    constexpr int count = 400, heldFrom = 150;
    QDir().mkpath(tmp.filePath("many"));
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(tmp.filePath("many/0000.jpg"), "JPG"));
    for (int i = 1; i < count; ++i)
        ASSERT_TRUE(QFile::copy(tmp.filePath("many/0000.jpg"),
                                tmp.filePath(QStringLiteral("many/%1.jpg").arg(i, 4, 10, QLatin1Char('0')))));
    ViewerFolderPage *page = OpenFolderPage();
    page->ThumbnailJob().SetGate([](int index, const std::atomic<bool> &cancelled) {
        while (index >= heldFrom && !cancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    int barChanges = 0;
    QObject::connect(page->Progress(), &QProgressBar::valueChanged, [&] { ++barChanges; });
    QElapsedTimer clock;
    qint64 servedAt = -1, postedAt = -1, barChangesAtClick = -1;
    QObject::connect(page->StopButton(), &QPushButton::clicked, [&] {
        servedAt = clock.elapsed();
        barChangesAtClick = barChanges;
    });
    // Once the job has handed over its first thumbnails, the press and
    // release go to the sheet's window at the button, as the window system
    // hands them over: into the event queue, behind whatever the job has
    // queued.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPushButton *stop = page->StopButton();
        if (postedAt >= 0 || !stop->isVisible() || page->Entries().size() < 20)
            return;
        QWindow *window = sheet->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPointF at = QPointF(stop->mapTo(sheet.get(), stop->rect().center()));
        const QPointF global = QPointF(window->mapToGlobal(at.toPoint()));
        postedAt = clock.elapsed();
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
    });
    poll.start(10);
    clock.start();
    page->SetFolderList({tmp.filePath("many")});
    WaitFor([&] { return servedAt >= 0; });
    poll.stop();
    ASSERT_GE(postedAt, 0) << "no thumbnails came";
    ASSERT_GE(servedAt, postedAt) << "the click was never served";
    // Served before the job could end, not behind every queued thumbnail;
    // the bound leaves room for a loaded machine under the sanitizers.
    EXPECT_LT(servedAt - postedAt, 1000) << "the click waited behind the thumbnails";
    // At most about ten drawings of the bar a second.
    EXPECT_LE(barChangesAtClick, servedAt / FolderThumbnailJob::kDeliveryInterval + 2);
    // Stopped at once, keeping what was made.
    EXPECT_FALSE(page->Refreshing());
    EXPECT_FALSE(page->ProgressRow()->isVisible());
    const size_t kept = page->Entries().size();
    EXPECT_LT(kept, size_t(count));
    EXPECT_EQ(page->Grid()->ItemCount(), int(kept));
    QTest::qWait(200);
    EXPECT_EQ(page->Entries().size(), kept);
}

} // namespace
