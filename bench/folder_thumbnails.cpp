// The folder page's thumbnails of a folder of 500 photos of 4000 x 3000
// and 50 PDF files: time to the first row of thumbnails, to the whole
// folder, the time a cancel takes, and a second visit through the folder
// list file; against a bare loop that decodes the same photos at full size.
//   bench_folder_thumbnails [photos [pdfs]]
// (Its own main: a whole job timed once, not a kernel in a loop.)
#include "browser/FolderThumbnails.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

// One photo-like picture and one PDF, linked under many names: each name is
// decoded on its own, and the disk holds one copy.
bool MakeFolder(const QString &dir, int photos, int pdfs)
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    {
        QPainter p(&img);
        QLinearGradient sky(0, 0, 0, 1800);
        sky.setColorAt(0, QColor(90, 150, 230));
        sky.setColorAt(1, QColor(250, 220, 180));
        p.fillRect(0, 0, 4000, 1800, sky);
        p.fillRect(0, 1800, 4000, 1200, QColor(40, 90, 140));
        p.setBrush(QColor(255, 210, 120));
        p.drawEllipse(QPointF(1200, 1300), 300, 300);
        // Texture so the file is a photo's size rather than a flat colour's.
        for (int y = 0; y < 3000; y += 3)
            for (int x = (y * 7) % 5; x < 4000; x += 5)
                img.setPixel(x, y, img.pixel(x, y) ^ 0x00101010u);
    }
    const QString jpg = QDir(dir).filePath(QStringLiteral("source.jpg"));
    if (!img.save(jpg, "JPG", 90))
        return false;
    QPdfWriter pdf(QDir(dir).filePath(QStringLiteral("source.pdf")));
    {
        QPainter p(&pdf);
        p.drawText(QPointF(100, 100), QStringLiteral("パンフレット"));
        p.drawRect(QRectF(200, 300, 2000, 1500));
    }
    const QString sub = QDir(dir).filePath(QStringLiteral("folder"));
    QDir().mkpath(sub);
    for (int i = 0; i < photos; ++i)
        if (::link(QFile::encodeName(jpg).constData(),
                   QFile::encodeName(QDir(sub).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))))
                       .constData()) != 0)
            return false;
    for (int i = 0; i < pdfs; ++i)
        if (::link(QFile::encodeName(QDir(dir).filePath(QStringLiteral("source.pdf"))).constData(),
                   QFile::encodeName(QDir(sub).filePath(QStringLiteral("doc_%1.pdf").arg(i, 3, 10, QLatin1Char('0'))))
                       .constData()) != 0)
            return false;
    return true;
}

struct Run {
    double firstRow = -1, whole = -1;
    int made = 0;
};

// A visit: list, take stored records, make the rest; firstRow is when the
// first `columns` entries are there.
Run Visit(const QString &folder, const QString &listFile, int columns, bool write)
{
    QElapsedTimer t;
    t.start();
    Run run;
    std::vector<FolderFile> files = ListPictureFiles({folder}, false);
    AlbumRecords old;
    ReadRecordFile(listFile, RUNTIME_CLASS(CNewAlbumObj), FolderListBudget(files.size()), old);
    auto known = MatchFolderRecords(files, old);
    AlbumRecords entries;
    bool done = false;
    FolderThumbnailJob job;
    job.Start(
        files, std::move(known),
        [&](int, std::vector<std::unique_ptr<CNewAlbumObj>> batch) {
            const bool hadRow = int(entries.size()) >= columns;
            for (auto &r : batch)
                if (r)
                    entries.push_back(std::move(r));
            if (!hadRow && int(entries.size()) >= columns)
                run.firstRow = t.nsecsElapsed() / 1e9;
        },
        [&](bool) { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    run.whole = t.nsecsElapsed() / 1e9;
    run.made = int(entries.size());
    if (write)
        WriteRecordFile(listFile, entries);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int photos = argc > 1 ? std::atoi(argv[1]) : 500;
    const int pdfs = argc > 2 ? std::atoi(argv[2]) : 50;
    QTemporaryDir tmp;
    std::printf("making %d photos of 4000 x 3000 and %d PDF files...\n", photos, pdfs);
    if (!MakeFolder(tmp.path(), photos, pdfs)) {
        std::fprintf(stderr, "cannot make the folder\n");
        return 1;
    }
    const QString folder = tmp.filePath(QStringLiteral("folder"));
    const QString list = tmp.filePath(QStringLiteral("list.alb"));
    const int columns = 6; // a row at the default size in a full-screen sheet
    std::printf("threads: %d\n", QThread::idealThreadCount());

    const Run cold = Visit(folder, list, columns, true);
    std::printf("cold visit:  first row %.3f s, whole folder %.3f s (%d thumbnails)\n", cold.firstRow, cold.whole,
                cold.made);

    // Cancel in the middle of a cold visit.
    {
        std::vector<FolderFile> files = ListPictureFiles({folder}, false);
        FolderThumbnailJob job;
        int got = 0;
        job.Start(
            files, std::vector<std::unique_ptr<CNewAlbumObj>>(files.size()),
            [&](int, std::vector<std::unique_ptr<CNewAlbumObj>> batch) { got += int(batch.size()); }, {});
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QElapsedTimer t;
        t.start();
        job.Cancel();
        std::printf("cancel:      %.1f ms (after %d thumbnails)\n", t.nsecsElapsed() / 1e6, got);
    }

    const Run warm = Visit(folder, list, columns, false);
    std::printf("warm visit:  first row %.3f s, whole folder %.3f s (from the list file)\n", warm.firstRow,
                warm.whole);

    // The baseline: one thread decoding photos at full size, as a plain
    // loop would; timed on a sample and scaled to the folder.
    const int sample = std::min(photos, 40);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < sample; ++i) {
        QImageReader reader(QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
        QImage image;
        reader.read(&image);
    }
    const double perPhoto = t.nsecsElapsed() / 1e9 / sample;
    const double baseline = perPhoto * photos;
    std::printf("baseline:    full-size decode %.1f ms a photo, %.1f s for the %d photos (sampled on %d)\n",
                perPhoto * 1e3, baseline, photos, sample);
    std::printf("ratio:       whole folder %.1fx faster than the bare loop (photos only in the loop)\n",
                baseline / cold.whole);
    return 0;
}
