#include "browser/FolderThumbnails.h"

#include "platform/Codepage.h"
#include "platform/imageio/PictureFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

bool IsListedPictureName(const QString &name, bool pdfOnly)
{
    if (pdfOnly)
        return name.endsWith(QLatin1String(".PDF"), Qt::CaseInsensitive);
    return IsPictureFileName(name);
}

std::vector<FolderFile> ListPictureFiles(const QStringList &folders, bool pdfOnly)
{
    std::vector<FolderFile> files;
    for (const QString &folder : folders) {
        QDir dir(folder);
        const QFileInfoList list =
            dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::LocaleAware);
        QFileInfoList sorted = list;
        // File names compare by their bytes on Linux: "b.jpg" and "B.jpg"
        // are two files, in a stable order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
        for (const QFileInfo &fi : sorted) {
            // Names the records cannot hold are left out rather than mangled.
            if (!IsListedPictureName(fi.fileName(), pdfOnly) || !codepage::canEncode(fi.absoluteFilePath()))
                continue;
            files.push_back({fi.absoluteFilePath(), fi.size(), fi.lastModified().toSecsSinceEpoch()});
        }
    }
    return files;
}

RecordBudget FolderListBudget(size_t fileCount)
{
    // Far more records than any folder has: what is kept is held by bytes.
    constexpr uint32_t kMaxRecords = 1u << 20;
    const uint64_t files = std::min<uint64_t>(fileCount, kMaxRecords);
    return {kMaxRecords, std::min<uint64_t>(kMaxListedThumbnailBytes, files * CAlbumObj::MaxThumbnailBytes())};
}

RecordFilter ListedFilesFilter(const std::vector<FolderFile> &files)
{
    auto paths = std::make_shared<std::set<std::string>>();
    for (const FolderFile &f : files)
        paths->insert(codepage::fromUnicodeLossy(f.path));
    return [paths](const CAlbumObj &record) { return paths->erase(record.m_strPath) > 0; };
}

QString FolderListCachePath(const QString &cacheFolder, const QString &folder)
{
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(QDir(folder).absolutePath()).toUtf8(), QCryptographicHash::Sha1)
            .toHex();
    return QDir(cacheFolder).filePath(QStringLiteral("viewer/") + QString::fromLatin1(key) + QStringLiteral(".alb"));
}

QString FolderOwnListPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("ViewerX.alb"));
}

std::vector<std::unique_ptr<CNewAlbumObj>> MatchFolderRecords(const std::vector<FolderFile> &files,
                                                             AlbumRecords &old)
{
    // Keyed by the whole path: two files of one name in two folders are two
    // files, whatever their sizes and times.
    std::multimap<std::string, size_t> byPath;
    for (size_t i = 0; i < old.size(); ++i)
        if (old[i])
            byPath.emplace(old[i]->m_strPath, i);
    std::vector<std::unique_ptr<CNewAlbumObj>> known(files.size());
    for (size_t f = 0; f < files.size(); ++f) {
        const std::string path = codepage::fromUnicodeLossy(files[f].path);
        auto [lo, hi] = byPath.equal_range(path);
        for (auto it = lo; it != hi; ++it) {
            auto *rec = dynamic_cast<CNewAlbumObj *>(old[it->second].get());
            if (rec && rec->m_nFileSize == int32_t(files[f].size) && qint64(rec->m_nFileSize) == files[f].size &&
                rec->m_time == files[f].mtime && rec->HasThumbnail()) {
                old[it->second].release();
                known[f].reset(rec);
                byPath.erase(it);
                break;
            }
        }
    }
    return known;
}

bool MakeFolderRecord(const FolderFile &file, CNewAlbumObj &record, int side)
{
    if (record.MakeThumbnail(file.path, side) != 0)
        return false;
    record.FitThumbnail(side);
    record.SetPath(codepage::fromUnicodeLossy(file.path));
    record.m_nFileSize = int32_t(file.size);
    record.m_time = file.mtime;
    record.m_strAltName.clear();
    record.m_nMetafile = IsMetafileName(record.m_strFileName) ? 1 : 0;
    return true;
}

FolderThumbnailJob::FolderThumbnailJob()
{
    m_timer.setInterval(kDeliveryInterval);
    QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { Deliver(); });
}

FolderThumbnailJob::~FolderThumbnailJob()
{
    Cancel();
}

void FolderThumbnailJob::Start(std::vector<FolderFile> files, std::vector<std::unique_ptr<CNewAlbumObj>> known,
                               const Ready &ready, const Finished &finished, int threads, int side)
{
    Cancel();
    m_files = std::move(files);
    m_slots = std::move(known);
    m_slots.resize(m_files.size());
    m_finished.assign(m_files.size(), 0);
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i])
            m_finished[i] = 1;
    m_ready = ready;
    m_finishedCb = finished;
    m_side = side;
    m_next = 0;
    m_cancel = false;
    m_delivered = 0;
    m_done = false;
    const int todo = int(std::count(m_finished.begin(), m_finished.end(), 0));
    m_left = todo;
    // One core stays with the user interface, or its clicks wait behind the
    // decoding.
    int n = threads > 0 ? threads : std::max(1, QThread::idealThreadCount() - 1);
    n = std::min(n, std::max(1, todo));
    if (todo > 0)
        for (int i = 0; i < n; ++i)
            m_workers.emplace_back([this] { Work(); });
    m_timer.start();
    // Records taken from the list file are shown at once.
    QMetaObject::invokeMethod(&m_context, [this] { Deliver(); }, Qt::QueuedConnection);
}

void FolderThumbnailJob::Work()
{
    for (;;) {
        if (m_cancel)
            return;
        const int i = m_next++;
        if (i >= int(m_files.size()))
            return;
        {
            std::lock_guard lock(m_mutex);
            if (m_finished[size_t(i)])
                continue;
        }
        if (m_gate) {
            m_gate(i, m_cancel);
            if (m_cancel)
                return;
        }
        auto record = std::make_unique<CNewAlbumObj>();
        const bool ok = MakeFolderRecord(m_files[size_t(i)], *record, m_side);
        {
            std::lock_guard lock(m_mutex);
            m_slots[size_t(i)] = ok ? std::move(record) : nullptr;
            m_finished[size_t(i)] = ok ? 1 : 2;
        }
        // The last one is handed over at once rather than at the next tick.
        if (--m_left == 0)
            QMetaObject::invokeMethod(&m_context, [this] { Deliver(); }, Qt::QueuedConnection);
    }
}

void FolderThumbnailJob::Deliver()
{
    if (m_done)
        return;
    // What is finished in an unbroken run from the last delivery goes out
    // in listing order, as one batch; the callback runs outside the lock.
    std::vector<std::unique_ptr<CNewAlbumObj>> batch;
    const int before = m_delivered;
    {
        std::lock_guard lock(m_mutex);
        while (m_delivered < int(m_files.size()) && m_finished[size_t(m_delivered)]) {
            if (m_slots[size_t(m_delivered)])
                batch.push_back(std::move(m_slots[size_t(m_delivered)]));
            ++m_delivered;
        }
    }
    if (m_delivered > before && m_ready) {
        m_ready(m_delivered, std::move(batch));
        if (m_done) // the callback cancelled the job
            return;
    }
    if (m_delivered >= int(m_files.size())) {
        m_done = true;
        m_timer.stop();
        Join();
        if (m_finishedCb)
            m_finishedCb(false);
    }
}

void FolderThumbnailJob::Join()
{
    for (std::thread &t : m_workers)
        if (t.joinable() && t.get_id() != std::this_thread::get_id())
            t.join();
    m_workers.clear();
}

void FolderThumbnailJob::Cancel()
{
    if (m_workers.empty() && (m_done || m_files.empty()))
        return;
    const bool wasDone = m_done;
    m_cancel = true;
    m_done = true;
    m_timer.stop();
    Join();
    // Deliveries still queued find the job done and do nothing; the context
    // object takes them with it when the job goes.
    if (!wasDone && m_finishedCb) {
        const Finished cb = m_finishedCb;
        m_finishedCb = nullptr;
        cb(true);
    }
}
