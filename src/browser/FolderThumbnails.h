#pragma once
// The thumbnails of the folder page: which files of the folders are listed,
// the folder list file that keeps their thumbnails between visits, and the
// job that makes the missing ones on worker threads. The job hands its
// results to the user-interface thread in listing order, a batch at a time
// from a timer of that thread, so nothing on that thread runs inside a loop
// of its own, a click can never free what is being built, and the workers
// never flood its event queue: with one queued delivery per thumbnail a
// folder of small photos kept the sheet deaf to the mouse until the last
// one was in.

#include "browser/RecordFiles.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One file the folder page lists.
struct FolderFile {
    QString path;
    qint64 size = 0;
    int64_t mtime = 0; // seconds since 1970 UTC
};

// The picture files of the folders, in each folder by name (case-sensitive),
// folders in the given order. pdfOnly lists PDF files alone.
std::vector<FolderFile> ListPictureFiles(const QStringList &folders, bool pdfOnly);
// Whether a file name passes the folder page's filter.
bool IsListedPictureName(const QString &name, bool pdfOnly);

// Where the folder list file of a folder is kept: the cache folder, one file
// per folder path.
QString FolderListCachePath(const QString &cacheFolder, const QString &folder);
// The list file a folder may carry itself (a read-only medium made
// elsewhere).
QString FolderOwnListPath(const QString &folder);

// What a folder list file of a listing may hold: records of files deleted
// since it was written are read and dropped (the file stays good), the
// records kept are no larger than a folder thumbnail each, and together
// no more than the listing's files would take and a fixed ceiling, so that a
// list file found in a folder never costs more memory than thumbnailing
// the folder itself.
RecordBudget FolderListBudget(size_t fileCount);
// Takes a stored record only when its file is one of files, once per file.
RecordFilter ListedFilesFilter(const std::vector<FolderFile> &files);

// Takes each file's record from the old ones when it is the same file: the
// same full path, the same size as a signed 32-bit value (so a file of 2 GiB
// or more never matches) and the same modification time. The records taken
// are moved out of old; a null slot stands for a file to thumbnail.
std::vector<std::unique_ptr<CNewAlbumObj>> MatchFolderRecords(const std::vector<FolderFile> &files,
                                                             AlbumRecords &old);

// Makes the thumbnails of a folder listing.
class FolderThumbnailJob
{
public:
    // How often the made thumbnails are handed over while the job runs.
    static constexpr int kDeliveryInterval = 100; // milliseconds
    // A batch of results, in listing order: handedOver is how many files
    // were handed over so far (these included), records the thumbnails of
    // this batch's files that could be made (the others are left out).
    using Ready = std::function<void(int handedOver, std::vector<std::unique_ptr<CNewAlbumObj>> records)>;
    // Every file was handed over, or the job was cancelled.
    using Finished = std::function<void(bool cancelled)>;

    FolderThumbnailJob();
    ~FolderThumbnailJob();
    FolderThumbnailJob(const FolderThumbnailJob &) = delete;
    FolderThumbnailJob &operator=(const FolderThumbnailJob &) = delete;

    // Starts on threads workers (0: one per core but the one the user
    // interface needs). known holds a record for each file already
    // thumbnailed (null where a thumbnail is to be made). The callbacks run
    // on the thread that owns the job, from its event loop.
    void Start(std::vector<FolderFile> files, std::vector<std::unique_ptr<CNewAlbumObj>> known, const Ready &ready,
               const Finished &finished, int threads = 0, int side = kStoredThumbnailSide);
    // Stops the workers after the file each is decoding and waits for them;
    // no callback runs after it returns.
    void Cancel();
    bool Running() const { return !m_done && !m_files.empty(); }
    // Runs on a worker before it makes the thumbnail of file index, so that
    // a test can hold the workers while it looks at a job under way. It
    // must return once cancelled is true (Cancel waits for the workers).
    using Gate = std::function<void(int index, const std::atomic<bool> &cancelled)>;
    void SetGate(Gate gate) { m_gate = std::move(gate); }

private:
    void Work();
    void Deliver();
    void Join();

    QObject m_context; // owns the queued deliveries; dies with the job
    QTimer m_timer;    // hands over what was made while the workers run
    std::vector<FolderFile> m_files;
    std::vector<std::unique_ptr<CNewAlbumObj>> m_slots;
    std::vector<char> m_finished;
    std::mutex m_mutex;
    std::atomic<int> m_next{0};
    std::atomic<int> m_left{0}; // files still to thumbnail
    std::atomic<bool> m_cancel{false};
    int m_delivered = 0;
    bool m_done = false;
    int m_side = kStoredThumbnailSide;
    std::vector<std::thread> m_workers;
    Ready m_ready;
    Finished m_finishedCb;
    Gate m_gate;
};

// Fills a folder record for a file: path, size, time and a thumbnail fitted
// into side x side. False when the file cannot be thumbnailed.
bool MakeFolderRecord(const FolderFile &file, CNewAlbumObj &record, int side = kStoredThumbnailSide);
