// The material browser on each of its pages: the program's own albums and
// stamps, a folder of photos with their thumbnails, the favourites, and a
// preview.
#include "Screenshots.h"

#include "browser/MaterialBrowser.h"
#include "browser/ThumbnailGrid.h"
#include "browser/ViewerPages.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Photo-like pictures: a sky, a sea and a sun, in several lights.
void MakePhotos(const QString &folder)
{
    QDir().mkpath(folder);
    const char *names[] = {"海辺.jpg", "夕焼け.jpg", "朝の港.jpg", "dsc_0412.jpg", "dsc_0413.jpg",
                           "dsc_0414.jpg", "旅行_とても長いファイルの名前.jpg"};
    // The count has to match the seven names above.
    for (int i = 0; i < 7; ++i) {
        QImage img(1600, 1200, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient sky(0, 0, 0, 700);
        // Hue is an angle, so it is kept below 360. The steps are small enough for all seven
        // pictures: in the last one the sky's hue is 350, and the sun stands at (1200, 260), still
        // inside the sky.
        sky.setColorAt(0, QColor::fromHsv((200 + i * 25) % 360, 120, 240));
        sky.setColorAt(1, QColor::fromHsv((30 + i * 20) % 360, 80, 255));
        p.fillRect(0, 0, 1600, 700, sky);
        p.fillRect(0, 700, 1600, 500, QColor::fromHsv(210, 160, 120 + i * 15));
        p.setBrush(QColor(255, 230 - i * 15, 120));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(300 + i * 150, 500 - i * 40), 110, 110);
        // The painter must let go of the image before it is saved.
        p.end();
        img.save(QDir(folder).filePath(QString::fromUtf8(names[i])), "JPG", 85);
    }
}

// Runs the event loop in short turns while the page is still refreshing, since its work arrives
// through events. It gives up after 20 seconds without reporting it, and the shot is then taken as
// things stand.
void Wait(ViewerFolderPage *page)
{
    QElapsedTimer t;
    t.start();
    while (page->Refreshing() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void ShootMaterialBrowser(screenshots::Shooter &shoot)
{
    QTemporaryDir tmp;
    Profile profile;
    // The application-wide pointer now refers to a local variable, so it is cleared again before
    // the function ends.
    Profile::setApp(&profile);
    MessageRecorder messages;
    QString program = QStringLiteral(VESK_SOURCE_DIR "/data");
    // Without the illustrations in the source tree, the data folder is looked for relative to the
    // current directory.
    if (!QDir(program).exists(QStringLiteral("illust")))
        program = QStringLiteral("data");
    const ViewerFolders folders = MakeViewerFolders(program, tmp.filePath("data"), tmp.filePath("cache"));
    const QString photos = tmp.filePath("photos");
    // The pictures have to exist before the folder page is told to list them.
    MakePhotos(photos);
    {
        ViewerSheet sheet(QStringLiteral(" イラストの選択 "), ViewerSheet::Illustration, folders);
        sheet.m_bShowAdjustButton = true;
        sheet.OnInitDialog();
        sheet.resize(980, 640);
        sheet.SetActivePage(0);
        shoot.Save("material-browser-album", &sheet);

        sheet.SetActivePage(1);
        ViewerFolderPage *folder = sheet.FolderPage();
        folder->SetFolderList({photos});
        // The list fills while events run, so an item can be made current only after this.
        Wait(folder);
        folder->Grid()->SetCurrent(1);
        shoot.Save("material-browser-folder", &sheet);

        // Selects every photo and adds them all to the favourites, which the favourites page shows
        // further down. Multiple selection is then turned off and one photo made current again,
        // for the preview.
        sheet.SetMultiSelectChecked(true);
        sheet.m_selectAll->click();
        sheet.PressAddToFavorites();
        sheet.SetMultiSelectChecked(false);
        folder->Grid()->SetCurrent(1);
        folder->TogglePreview();
        shoot.Save("material-browser-preview", &sheet);
        // A second call closes the preview again before the other pages are shown.
        folder->TogglePreview();

        sheet.SetActivePage(2);
        shoot.Save("material-browser-favourites", &sheet);
        sheet.SetActivePage(3);
        shoot.Save("material-browser-stamp", &sheet);
    }
    {
        // A new sheet of the background kind over the same folders; the first one is already
        // destroyed.
        ViewerSheet sheet(QStringLiteral(" イラストの選択 "), ViewerSheet::Background, folders);
        sheet.OnInitDialog();
        sheet.resize(980, 640);
        sheet.SetActivePage(0);
        shoot.Save("material-browser-background", &sheet);
    }
    {
        BookmarkDialog dlg;
        // Set before OnInitDialog, so the list is there when the dialog is set up.
        dlg.m_list = {photos, QDir::homePath(), QStringLiteral("/media/usb/写真")};
        dlg.OnInitDialog();
        shoot.Save("material-browser-bookmarks", &dlg);
    }
    Profile::setApp(nullptr);
}

const screenshots::Registrar reg{"material-browser", &ShootMaterialBrowser};

} // namespace
