// The browser's sheet and grid: the grid's arrangement and captions, the
// thumbnail size setting, the buttons, the stamp flag however a stamp is
// accepted, and the whole program placing the chosen picture.
#include "app/MainFrame.h"
#include "browser/AlbumInfo.h"
#include "browser/MaterialBrowser.h"
#include "browser/ThumbnailGrid.h"
#include "browser/ViewerPages.h"
#include "document/VeskDoc.h"
#include "foundation/Geometry.h"
#include "parts/LbBackGround.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "view/VeskView.h"

#include "app/TestApp.h"
#include "../support/FolderChoice.h"
#include "../support/SaneTestConfig.h"
#include "platform/scanner/Scanner.h"
#include "props_image/DibSheet.h"
#include "props_parts/PartPageSheets.h"
#include "view/InsertServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Every browser asks whether there is a scanner: SANE must see only its
// test backend before the first one opens.
[[maybe_unused]] const bool g_saneReady = (testsane::UseTestBackend(), true);

TEST(ThumbnailGrid, LayoutOfRowsAndScrolling)
{
    struct Case {
        int w, h, thumb, items;
        int columns, rows, maximum;
        bool scroll;
    } cases[] = {
        {400, 300, 150, 5, 2, 2, 2, true},
        {400, 300, 150, 1, 2, 2, 0, false},
        {400, 300, 150, 2, 2, 2, 1, false},  // a maximum, yet no bar: everything fits
        {100, 50, 150, 3, 1, 1, 3, true},    // narrower than a cell, lower than half a row
        {324, 356, 150, 9, 2, 2, 3, true},   // whole rows only
    };
    for (const Case &c : cases) {
        const GridLayout g = ComputeGridLayout(c.w, c.h, c.thumb, c.thumb, c.items, -1);
        EXPECT_EQ(g.cellWidth, c.thumb + 12);
        EXPECT_EQ(g.columns, c.columns) << c.w << "x" << c.h << " " << c.items;
        EXPECT_EQ(g.rows, c.rows) << c.w << "x" << c.h << " " << c.items;
        EXPECT_EQ(g.maximum, c.maximum) << c.w << "x" << c.h << " " << c.items;
        EXPECT_EQ(g.scrollBarShown, c.scroll) << c.w << "x" << c.h << " " << c.items;
    }
}

TEST(ThumbnailGrid, CaptionsAreCutOnCharacterBoundaries)
{
    const std::string forty(40, 'a');
    EXPECT_EQ(CutCaption("/x/" + forty, 150), std::string(22, 'a') + "...");
    EXPECT_EQ(CutCaption("/x/" + std::string(25, 'b'), 150), std::string(25, 'b'));
    // 21 single bytes then double-byte characters: the 22nd byte is a lead
    // byte whose trail would be cut off; the caption stops before it.
    const std::string kana = *codepage::fromUtf8("あいうえお");
    const std::string cut = CutCaption(std::string(21, 'c') + kana, 150);
    EXPECT_EQ(cut, std::string(21, 'c') + "...");
    EXPECT_TRUE(codepage::canEncode(codepage::toUnicode(cut)));
    const std::string evenCut = CutCaption(std::string(20, 'c') + kana, 150);
    EXPECT_EQ(evenCut, std::string(20, 'c') + kana.substr(0, 2) + "...");
}

struct SheetTest : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    ViewerFolders folders;
    void SetUp() override
    {
        Profile::setApp(&profile);
        folders = MakeViewerFolders(tmp.filePath("prog"), tmp.filePath("data"), tmp.filePath("cache"));
    }
    void TearDown() override { Profile::setApp(nullptr); }

    // A stamp album of two stamps in the program's stamp folder.
    void MakeStamps()
    {
        QDir().mkpath(tmp.filePath("prog/stamp/maru"));
        const QList<QByteArray> head = AlbumIndexHeader(AlbumIndexKind::Stamp).split('\n');
        QFile idx(tmp.filePath("prog/stamp/Stamp.idx"));
        ASSERT_TRUE(idx.open(QIODevice::WriteOnly));
        idx.write(head[0] + "\r\n" + head[1] + "\r\n;\r\n" + head[2] + "\r\n" +
                  QByteArray::fromStdString(*codepage::fromUtf8("まる")) + ",,,maru,0\r\n");
        idx.close();
        std::vector<ThumbCacheEntry> entries;
        for (const char *name : {"red.png", "blue.png"}) {
            QImage image(40, 40, QImage::Format_ARGB32);
            image.fill(name[0] == 'r' ? Qt::red : Qt::blue);
            ASSERT_TRUE(image.save(tmp.filePath(QStringLiteral("prog/stamp/maru/") + QLatin1String(name))));
            entries.push_back({name, ThumbnailBlockFromImage(image.scaled(20, 20))});
        }
        QFile cache(tmp.filePath("prog/stamp/maru/Thumbs.vvf"));
        ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        cache.write(BuildThumbnailCache(entries));
    }
};

TEST_F(SheetTest, ThumbnailSizeFromTheSetting)
{
    struct Case {
        int stored, size, slider;
    } cases[] = {{0, 50, 0}, {100, 250, 100}, {-5, 50, 0}, {101, 50, 0}, {50, 150, 50}};
    for (const Case &c : cases) {
        profile.WriteProfileInt("Viewer", "ThumbSizePos", c.stored);
        ViewerSheet sheet(QStringLiteral("t"), ViewerSheet::Background, folders);
        EXPECT_EQ(sheet.ThumbnailSize().width(), c.size) << c.stored;
        EXPECT_EQ(sheet.SliderPosition(), c.slider) << c.stored;
    }
    profile.DeleteProfileValue("Viewer", "ThumbSizePos");
    ViewerSheet sheet(QStringLiteral("t"), ViewerSheet::Background, folders);
    EXPECT_EQ(sheet.ThumbnailSize().width(), 150);
}

TEST_F(SheetTest, PagesButtonsAndPlacementByKind)
{
    profile.WriteProfileString("Viewer", "BrowsBackWnd", "10,20,300");
    ViewerSheet back(QStringLiteral("t"), ViewerSheet::Background, folders);
    back.OnInitDialog();
    EXPECT_EQ(back.PageCount(), 3);
    EXPECT_EQ(back.m_adjust->text(), QStringLiteral("背景詳細"));
    EXPECT_NE(back.geometry().topLeft(), QPoint(10, 20)); // three numbers: ignored
    EXPECT_FALSE(back.m_ok->isEnabled());

    ViewerSheet pdf(QStringLiteral("t"), ViewerSheet::Pdf, folders);
    pdf.OnInitDialog();
    EXPECT_EQ(pdf.PageCount(), 1);
    EXPECT_TRUE(pdf.FolderPage()->m_bPdfOnly);

    ViewerSheet illust(QStringLiteral("t"), ViewerSheet::Illustration, folders);
    illust.OnInitDialog();
    EXPECT_EQ(illust.PageCount(), 4);
    QApplication::clipboard()->setText(QStringLiteral("text only"));
    illust.PressClipboard();
    EXPECT_EQ(messages.lastText(), QStringLiteral("クリップボードに読み込み可能なデータがありません。"));
    EXPECT_EQ(illust.result(), 0); // still open
}

TEST_F(SheetTest, AStampIsAStampByOkButtonOrDoubleClick)
{
    MakeStamps();
    for (bool doubleClick : {false, true}) {
        ViewerSheet sheet(QStringLiteral("t"), ViewerSheet::Illustration, folders);
        sheet.OnInitDialog();
        sheet.show();
        ASSERT_TRUE(sheet.SetActivePage(3));
        ViewerAlbumPage *stamps = sheet.StampPage();
        ASSERT_EQ(stamps->Grid()->ItemCount(), 2);
        stamps->Grid()->resize(400, 300);
        ThumbnailGrid *grid = stamps->Grid();
        const QPoint cell(grid->Layout().cellWidth + 20, 20); // the second stamp
        if (doubleClick) {
            QTest::mouseDClick(grid, Qt::LeftButton, {}, cell);
        } else {
            QTest::mouseClick(grid, Qt::LeftButton, {}, cell);
            EXPECT_TRUE(sheet.m_ok->isEnabled());
            sheet.PressOK();
        }
        EXPECT_EQ(sheet.result(), IDOK) << doubleClick;
        EXPECT_EQ(sheet.m_nResult, ViewerSheet::File);
        EXPECT_TRUE(sheet.m_strResultPath.endsWith(QStringLiteral("maru/blue.png"))) << doubleClick;
        EXPECT_TRUE(sheet.m_bStamp) << doubleClick;
    }
}

TEST_F(SheetTest, MultiSelectDisablesOkAndAddsAllToFavourites)
{
    MakeStamps();
    ViewerSheet sheet(QStringLiteral("t"), ViewerSheet::Illustration, folders);
    sheet.OnInitDialog();
    sheet.SetActivePage(3);
    sheet.SetMultiSelectChecked(true);
    sheet.m_selectAll->click();
    EXPECT_FALSE(sheet.m_ok->isEnabled());
    EXPECT_TRUE(sheet.m_clearSelection->isEnabled());
    sheet.PressOK();
    EXPECT_EQ(sheet.result(), 0);
    sheet.PressAddToFavorites();
    EXPECT_EQ(sheet.Favorites().entries.size(), 2u);
    EXPECT_EQ(sheet.FavoritesPage()->Grid()->ItemCount(), 2);
}

TEST_F(SheetTest, TheAlbumAndStampPagesEachKeepTheirAlbum)
{
    MakeStamps();
    // Two illustration albums; the user picks the second.
    QDir().mkpath(tmp.filePath("prog/illust"));
    const QList<QByteArray> head = AlbumIndexHeader(AlbumIndexKind::Album).split('\n');
    QFile idx(tmp.filePath("prog/illust/Illust.idx"));
    ASSERT_TRUE(idx.open(QIODevice::WriteOnly));
    idx.write(head[0] + "\r\n" + head[1] + "\r\n;\r\n" + head[2] + "\r\n" + "flowers,,,fl,0\r\nbirds,,,bi,0\r\n");
    idx.close();
    auto current = [](ViewerAlbumPage *page) {
        return page->Tree()->currentItem() ? page->Tree()->currentItem()->text(0) : QString();
    };
    {
        ViewerSheet sheet(QStringLiteral("t"), ViewerSheet::Illustration, folders);
        sheet.OnInitDialog();
        sheet.show();
        ASSERT_TRUE(sheet.SetActivePage(0));
        ViewerAlbumPage *albums = sheet.AlbumPage();
        ASSERT_EQ(albums->Tree()->topLevelItemCount(), 2);
        albums->Tree()->setCurrentItem(albums->Tree()->topLevelItem(1));
        ASSERT_TRUE(sheet.SetActivePage(3));
        EXPECT_EQ(current(sheet.StampPage()), QStringLiteral("まる"));
    }
    ViewerSheet again(QStringLiteral("t"), ViewerSheet::Illustration, folders);
    again.OnInitDialog();
    again.show();
    ASSERT_TRUE(again.SetActivePage(0));
    EXPECT_EQ(current(again.AlbumPage()), QStringLiteral("birds"));
    ASSERT_TRUE(again.SetActivePage(3));
    EXPECT_EQ(current(again.StampPage()), QStringLiteral("まる"));
}

TEST_F(SheetTest, AThumbnailDraggedStartsNoDragThatTheModalSheetWouldBlock)
{
    // The sheet runs modally over the layout window: a thumbnail dragged
    // out could never be dropped there, so none is offered.
    QDir().mkpath(tmp.filePath("photos"));
    QImage photo(80, 60, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(tmp.filePath("photos/a.png")));
    ViewerSheet sheet(QStringLiteral("t"), ViewerSheet::Illustration, folders);
    sheet.OnInitDialog();
    sheet.show();
    ASSERT_TRUE(sheet.SetActivePage(1));
    ViewerFolderPage *page = sheet.FolderPage();
    page->SetFolderList({tmp.filePath("photos")});
    QElapsedTimer t;
    t.start();
    while (page->Refreshing() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ThumbnailGrid *grid = page->Grid();
    ASSERT_EQ(grid->ItemCount(), 1);
    grid->resize(400, 300);
    bool dragging = false;
    // A drag may run a loop of its own until the button is let go: look,
    // then let go.
    QTimer::singleShot(300, grid, [&] {
        dragging = dragging || grid->findChild<QDrag *>() != nullptr;
        QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(150, 20));
    });
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(20, 20));
    // The mouse moves with the button held, as a person drags.
    const QPointF to(150, 20);
    QMouseEvent move(QEvent::MouseMove, to, grid->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    // A drag that ended at once is still there until the loop runs again.
    dragging = dragging || grid->findChild<QDrag *>() != nullptr;
    QTest::qWait(600);
    EXPECT_FALSE(dragging);
}

TEST_F(SheetTest, AFavouriteClickedCanBeDeletedAlone)
{
    MakeStamps();
    ViewerSheet sheet(QStringLiteral("t"), ViewerSheet::Illustration, folders);
    sheet.OnInitDialog();
    sheet.show();
    sheet.SetActivePage(3);
    sheet.SetMultiSelectChecked(true);
    sheet.m_selectAll->click();
    sheet.PressAddToFavorites();
    sheet.SetMultiSelectChecked(false);
    ASSERT_TRUE(sheet.SetActivePage(2));
    ViewerFavoritesPage *page = sheet.FavoritesPage();
    ThumbnailGrid *grid = page->Grid();
    ASSERT_EQ(grid->ItemCount(), 2);
    grid->resize(400, 300);
    EXPECT_FALSE(page->m_delete->isEnabled());
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(20, 20)); // the first favourite
    ASSERT_TRUE(page->m_delete->isEnabled());
    messages.answers.push_back(IDYES);
    page->m_delete->click();
    ASSERT_EQ(sheet.Favorites().entries.size(), 1u);
    EXPECT_TRUE(sheet.Favorites().entries[0]->m_strPath.ends_with("blue.png"));
    EXPECT_FALSE(page->m_delete->isEnabled()); // nothing selected any more
}

// The whole program: the browser behind the insert command places the
// chosen photo as an image part, and its favourites outlive the program.
TEST(BrowserInApp, ChosenPhotoBecomesAnImagePartAndFavouritesSurviveARestart)
{
    QTemporaryDir tmp;
    Profile profile;
    Profile::setApp(&profile);
    MessageRecorder messages;
    QDir().mkpath(tmp.filePath("photos"));
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 200));
    ASSERT_TRUE(photo.save(tmp.filePath("photos/sea.jpg"), "JPG"));
    for (int run = 0; run < 2; ++run) {
        auto app = MakeTestApp(tmp, profile);
        ASSERT_TRUE(app->InitInstance());
        RegisterMaterialBrowser(*app);
        CVeskView *view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
        int favourites = -1;
        app->materialSheetHook = [&](QDialog &dlg) {
            auto &sheet = static_cast<ViewerSheet &>(dlg);
            favourites = int(sheet.Favorites().entries.size());
            if (run == 1) {
                // After the restart: choose the favourite.
                sheet.SetActivePage(2);
                sheet.FavoritesPage()->Grid()->SetCurrent(0);
                sheet.PressOK();
                return sheet.result();
            }
            ShowFolderItem(sheet, 1, tmp.filePath("photos"));
            sheet.PressAddToFavorites();
            sheet.PressOK();
            return sheet.result();
        };
        auto *page = view->CurPage;
        ASSERT_NE(page, nullptr);
        const size_t before = page->GetParts().size();
        view->OnCmdMsg(CVeskView::kBrowserCommand, nullptr);
        EXPECT_EQ(favourites, run); // none at first, one after the restart
        ASSERT_EQ(page->GetParts().size(), before + 1) << run;
        EXPECT_NE(dynamic_cast<CLbImageParts *>(page->GetParts().back()), nullptr);
        app->CloseAllDocuments(true);
    }
    Profile::setApp(nullptr);
}

// The illustration browser of the running program: what its scan and
// adjust buttons hand back comes onto the label.
struct BrowserCommand : StartedApp {
    CVeskView *view = nullptr;

    void SetUp() override
    {
        StartedApp::SetUp();
        if (HasFatalFailure())
            return;
        RegisterMaterialBrowser(*app);
        view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
    }
    // Runs the browser command with the browser worked by answer; the
    // parts the label gained.
    size_t Insert(const std::function<int(ViewerSheet &)> &answer)
    {
        app->materialSheetHook = [&](QDialog &dlg) { return answer(static_cast<ViewerSheet &>(dlg)); };
        const size_t before = view->CurPage->GetParts().size();
        view->OnCmdMsg(CVeskView::kBrowserCommand, nullptr);
        return view->CurPage->GetParts().size() - before;
    }
};

// Waits (at most ten seconds) until the browser knows whether a scanner is
// connected.
bool WaitForScannerAnswer(ViewerSheet &sheet)
{
    QElapsedTimer t;
    t.start();
    while (!sheet.ScannerAnswered() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return sheet.ScannerAnswered();
}

TEST_F(BrowserCommand, TheScanButtonPlacesTheScannedPicture)
{
    InsertServices::Get().Scanner().settings = [](scanner::ScanDevice &d) {
        d.SetResolution(254);
        d.SetArea(0, 0, 30, 20);
        return true;
    };
    const size_t added = Insert([](ViewerSheet &sheet) {
        EXPECT_TRUE(WaitForScannerAnswer(sheet));
        EXPECT_TRUE(sheet.m_scan->isEnabled());
        QTest::mouseClick(sheet.m_scan, Qt::LeftButton);
        return sheet.result();
    });
    InsertServices::Get().Scanner().settings = nullptr;
    ASSERT_EQ(added, 1u) << messages.lastText().toStdString();
    auto *image = dynamic_cast<CLbImageParts *>(view->CurPage->GetParts().back());
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetImageDib(), nullptr);
    EXPECT_GT(image->GetImageDib()->GetWidth(), 0);
}

// The scanner library is installed but no scanner is connected: the button
// stays off on every page (it was on, and pressing it closed the browser
// to fail five seconds later), and a click on it does nothing.
TEST_F(BrowserCommand, WithNoScannerConnectedTheScanButtonStaysOff)
{
    // The scanner library reads its configuration once per process: the
    // browser asks in a process of its own that sees no scanner.
    QTemporaryDir none;
    QFile dll(none.filePath("dll.conf"));
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly));
    dll.close();
    const QByteArray was = qgetenv("SANE_CONFIG_DIR");
    qputenv("SANE_CONFIG_DIR", none.path().toLocal8Bit());
    testsane::RunCancellingInChild([&] {
        bool answered = false, offOnEveryPage = true, open = false;
        const size_t added = Insert([&](ViewerSheet &sheet) {
            EXPECT_FALSE(sheet.m_scan->isEnabled()); // until it is known
            answered = WaitForScannerAnswer(sheet);
            for (int i = 0; i < sheet.PageCount(); ++i) {
                sheet.SetActivePage(i);
                offOnEveryPage = offOnEveryPage && !sheet.m_scan->isEnabled();
            }
            QTest::mouseClick(sheet.m_scan, Qt::LeftButton);
            open = sheet.isVisible();
            sheet.reject();
            return sheet.result();
        });
        EXPECT_TRUE(answered);
        EXPECT_TRUE(offOnEveryPage);
        EXPECT_TRUE(open);
        EXPECT_EQ(added, 0u);
        EXPECT_TRUE(messages.shown.empty()) << messages.lastText().toStdString();
    });
    qputenv("SANE_CONFIG_DIR", was);
}

// A scan that brings no picture (here the user closes the scanner's
// window) leaves the browser open with the focus where it was.
TEST_F(BrowserCommand, AScanWithoutAPictureLeavesTheBrowserOpen)
{
    InsertServices::Get().Scanner().settings = [](scanner::ScanDevice &) { return false; };
    bool open = false, enabled = false, focusKept = false;
    const size_t added = Insert([&](ViewerSheet &sheet) {
        EXPECT_TRUE(WaitForScannerAnswer(sheet));
        QTest::mouseClick(sheet.m_scan, Qt::LeftButton);
        open = sheet.isVisible();
        enabled = sheet.isEnabled();
        focusKept = QApplication::focusWidget() == sheet.m_scan;
        sheet.reject();
        return sheet.result();
    });
    InsertServices::Get().Scanner().settings = nullptr;
    EXPECT_TRUE(open);
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(focusKept);
    EXPECT_EQ(added, 0u);
}

// TWAIN入力 of the design view that brings no picture: the view keeps the
// focus, so its commands stay on without a click into it.
TEST_F(BrowserCommand, AScanWithoutAPictureLeavesTheDesignViewItsFocus)
{
    view->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), view);
    InsertServices::Get().Scanner().settings = [](scanner::ScanDevice &) { return false; };
    QAction *scan = MenuItem(*app->MainFrame(), CVeskView::kScannerCommand);
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->isEnabled());
    scan->trigger();
    InsertServices::Get().Scanner().settings = nullptr;
    EXPECT_EQ(QApplication::focusWidget(), view);
    scan = MenuItem(*app->MainFrame(), CVeskView::kScannerCommand);
    ASSERT_NE(scan, nullptr);
    EXPECT_TRUE(scan->isEnabled());
}

// The image adjustment sheet on the screen, or null.
CDibSheet *ShownDibSheet()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<CDibSheet *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// "イラスト調整" hands the chosen photo to the image adjustment sheet (with no
// crop page: it is on no label yet); OK places it with the settings made
// there, Cancel places nothing.
TEST_F(BrowserCommand, TheAdjustButtonPlacesThePhotoAsTheImageSheetLeftIt)
{
    QDir().mkpath(tmp.filePath("photos"));
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(QColor(200, 60, 30));
    ASSERT_TRUE(photo.save(tmp.filePath("photos/red.png")));
    for (bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        bool adjusted = false;
        const size_t added = Insert([&](ViewerSheet &sheet) {
            ShowFolderItem(sheet, 1, tmp.filePath("photos"));
            QTimer::singleShot(0, [&] {
                CDibSheet *dib = ShownDibSheet();
                ASSERT_NE(dib, nullptr);
                EXPECT_EQ(dib->windowTitle(), QStringLiteral("イラスト調整"));
                EXPECT_EQ(dib->Pages().CropPageIndex(), -1);
                const std::vector<ui::PropertyPage *> pages = dib->Pages().Pages();
                for (size_t i = 0; i < pages.size(); ++i)
                    if (auto *mosaic = ui::FindControl<QCheckBox>(pages[i], 1619)) {
                        dib->SetActivePage(int(i));
                        mosaic->click();
                        adjusted = true;
                    }
                if (confirm)
                    dib->PressOK();
                else
                    dib->reject();
            });
            EXPECT_TRUE(sheet.m_adjust->isEnabled());
            sheet.m_adjust->click();
            return sheet.result();
        });
        EXPECT_TRUE(adjusted);
        ASSERT_EQ(added, confirm ? 1u : 0u);
        if (!confirm)
            continue;
        auto *image = dynamic_cast<CLbImageParts *>(view->CurPage->GetParts().back());
        ASSERT_NE(image, nullptr);
        IMAGEEFFECT effect;
        image->GetProperty(kPropImageEffect, &effect, nullptr);
        EXPECT_NE(effect.Mosaic(), 0);
    }
}

// Pictures the browser hands over in memory (the one chosen for
// "イラスト調整", the clipboard's) keep their clear pixels: the shipped
// snowflake, whose clear pixels are black, shows the shipped sunset
// background round it, not a black square.
TEST_F(BrowserCommand, PicturesHandedOverInMemoryKeepTheirClearPixels)
{
    constexpr unsigned kDeleteCommand = 32785;
    const QString illust = QStringLiteral(VESK_SOURCE_DIR "/data/illust");
    QDir().mkpath(tmp.filePath("pictures"));
    ASSERT_TRUE(QFile::copy(illust + "/kisetsu/fuyu/yuki.png", tmp.filePath("pictures/yuki.png")));
    CLbPage &page = *view->CurPage;
    const CPointD size = view->GetDocument()->GetLabelSize(&page);
    auto *bg = new CLbBackGround;
    ASSERT_TRUE(bg->LoadImageFile(illust + "/haikei/yuuhi.png"));
    bg->SetRect(CRectD(-size.x / 2, -size.y / 2, size.x / 2, size.y / 2));
    page.SetBackground(bg);
    auto pixelAt = [&](const CPointD &at) {
        view->InvalidateRect(nullptr, true);
        view->UpdateWindow();
        const IntPoint p = view->LPtoDP({int(at.x), int(at.y)});
        return view->Mirror().Image().pixel(p.x, p.y);
    };
    for (bool clipboard : {false, true}) {
        SCOPED_TRACE(clipboard ? "clipboard" : "adjust");
        if (clipboard)
            QGuiApplication::clipboard()->setImage(QImage(tmp.filePath("pictures/yuki.png")));
        const size_t added = Insert([&](ViewerSheet &sheet) {
            if (clipboard) {
                QTest::mouseClick(sheet.m_clipboard, Qt::LeftButton);
                return sheet.result();
            }
            ShowFolderItem(sheet, 1, tmp.filePath("pictures"));
            QTimer::singleShot(0, [&] {
                CDibSheet *dib = ShownDibSheet();
                ASSERT_NE(dib, nullptr);
                dib->PressOK();
            });
            QTest::mouseClick(sheet.m_adjust, Qt::LeftButton);
            return sheet.result();
        });
        ASSERT_EQ(added, 1u);
        ASSERT_EQ(page.GetSelection().size(), 1u);
        CLbParts *snow = page.GetSelection().front();
        CPointD c[4];
        snow->GetBoundPolygon(c, 0);
        CRectD box;
        GetBoundingRectD(4, c, box);
        // Inside the picture's clear top-left corner, with the selection's
        // handles out of the way.
        const CPointD corner(box.left + box.Width() / 20, box.top + box.Height() / 20);
        page.Deselect(nullptr);
        const QRgb shown = pixelAt(corner);
        page.Select(snow, 0);
        QAction *remove = MenuItem(*app->MainFrame(), kDeleteCommand);
        ASSERT_NE(remove, nullptr);
        ASSERT_TRUE(remove->isEnabled());
        remove->trigger();
        ASSERT_TRUE(page.GetParts().empty());
        const QRgb bare = pixelAt(corner);
        EXPECT_LT(std::abs(qRed(shown) - qRed(bare)) + std::abs(qGreen(shown) - qGreen(bare)) +
                      std::abs(qBlue(shown) - qBlue(bare)),
                  40)
            << std::hex << shown << " where the bare background shows " << bare;
    }
}

} // namespace
