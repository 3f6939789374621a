/*
 * Turns the path text of a record into a regular file and hands out decoded pictures from one list
 * shared by bitmaps and metafiles. RecordImage and RecordMetafile take the same steps: stat the
 * file, lock, ask Find, and on a miss decode, Insert and Trim. The mutex guards the list and the
 * read counter and stays held while decoding, so two threads wanting the same file don't both read
 * it. Path resolution uses no shared state and takes no lock.
 */
#include "codeparts/RecordPicture.h"

#include "image/DIB.h"
#include "image/PCD.h"
#include "image/PictureFiles.h"
#include "image/WMF.h"
#include "platform/Codepage.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <list>
#include <mutex>

namespace {

// A path names a picture only when it is a regular file (after symbolic
// links): folders, FIFOs and devices would block or fail the readers.
bool IsRegularFile(const QString &path, struct stat *out = nullptr)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (out)
        *out = st;
    return true;
}

// The entry of folder whose name equals name, exactly or else ignoring case.
QString MatchInFolder(const QString &folder, const QString &name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // Reached only when the exact name is missing: the folder is listed and the first entry equal
    // but for case wins.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Walks the path's names from start, each matched in its folder.
QString Walk(const QString &start, const QStringList &names)
{
    QString at = start;
    for (const QString &name : names) {
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            // Appended as text, not matched, so the file system resolves it, after symbolic links.
            // From an empty start (the current folder) it becomes "..", then "../..".
            at = at.isEmpty() ? QStringLiteral("..") : at + QStringLiteral("/..");
            continue;
        }
        at = MatchInFolder(at, name);
        if (at.isEmpty())
            return {};
    }
    return at;
}

// One decoded file with the size and time it had when read. A failed read is kept too, with null
// pointers and 0 bytes, so a broken picture isn't decoded again until the file changes.
struct CachedPicture {
    QString path;
    qint64 size = 0;
    qint64 mtimeSec = 0;
    qint64 mtimeNsec = 0;
    std::shared_ptr<CDIB> image;
    std::shared_ptr<const CWMF> metafile;
    size_t bytes = 0;
};

// Most recently used first. Bounded in entries and in bytes, so a job over
// thousands of different pictures keeps only the last few in memory.
constexpr size_t kMaxEntries = 32;
// 256 << 20 is 268,435,456 bytes, or 256 MiB.
constexpr size_t kMaxBytes = size_t(256) << 20;

std::mutex g_mutex;
std::list<CachedPicture> g_cache;
int g_reads = 0;

void Trim()
{
    size_t total = 0, n = 0;
    for (auto it = g_cache.begin(); it != g_cache.end();) {
        total += it->bytes;
        ++n;
        // The front entry stays even when it alone exceeds the byte limit. The total still counts
        // erased entries, so what remains is an unbroken run from the front: with 200, 100 and 1
        // MiB the second makes 300 and goes, and the third makes 301 and goes too.
        if (n > 1 && (n > kMaxEntries || total > kMaxBytes))
            it = g_cache.erase(it);
        else
            ++it;
    }
}

// The cache entry of the file as it stands now, or null; stat receives what
// the file is now.
CachedPicture *Find(const QString &file, const struct stat &st)
{
    for (auto it = g_cache.begin(); it != g_cache.end(); ++it) {
        if (it->path != file)
            continue;
        if (it->size == qint64(st.st_size) && it->mtimeSec == qint64(st.st_mtim.tv_sec) &&
            it->mtimeNsec == qint64(st.st_mtim.tv_nsec)) {
            // splice moves the node itself, so the entry's pictures are neither copied nor
            // reallocated.
            g_cache.splice(g_cache.begin(), g_cache, it);
            return &g_cache.front();
        }
        // A changed file loses its old entry here, which keeps the list at one entry per path.
        // Callers still holding the old picture keep it alive through their shared_ptr.
        g_cache.erase(it);
        return nullptr;
    }
    return nullptr;
}

// Adds an entry without picture at the front; the caller holds the mutex and sets bytes before
// Trim, which sums them. The stat dates from before the read, so a file rewritten meanwhile no
// longer matches at the next lookup.
CachedPicture &Insert(const QString &file, const struct stat &st)
{
    CachedPicture c;
    c.path = file;
    c.size = qint64(st.st_size);
    c.mtimeSec = qint64(st.st_mtim.tv_sec);
    c.mtimeNsec = qint64(st.st_mtim.tv_nsec);
    g_cache.push_front(std::move(c));
    return g_cache.front();
}

std::shared_ptr<CDIB> ReadImage(const QString &file)
{
    auto dib = std::make_shared<CDIB>();
    if (file.right(4).compare(QLatin1String(".PCD"), Qt::CaseInsensitive) == 0) {
        MemBlock bits;
        CPCD pcd;
        // The default size (768 x 512) in full colour.
        if (pcd.Load(bits, file, 3, 11) != 0 || dib->Attach(bits) != 0)
            return nullptr;
        return dib;
    }
    int kind = 0;
    if (LoadPictureFile(file, *dib, kind) != 0 || dib->IsEmpty())
        return nullptr;
    return dib;
}

} // namespace

QString ResolveRecordPath(const std::string &cp932Path, const std::string &baseFolder)
{
    if (cp932Path.empty())
        return {};
    // Converted before the backslashes are replaced: in code page 932 the second byte of a
    // two-byte character can be 0x5C, and a replacement on bytes would break such characters.
    QString path = codepage::toUnicode(cp932Path);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:\pic\a.bmp" becomes "/pic/a.bmp" and counts as absolute, while "C:a.bmp" becomes the
    // relative "a.bmp".
    if (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter())
        path.remove(0, 2);
    // A NUL inside the name would end the C string given to stat early, so another file could be
    // tested than the one named.
    if (path.contains(QChar(0)))
        return {};
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (names.isEmpty())
        return {};
    const QString base = QString::fromUtf8(baseFolder.data(), qsizetype(baseFolder.size()));

    QString found = Walk(absolute ? QStringLiteral("/") : base, names);
    // With base "/docs", "/pic/a.bmp" is tried next as "/docs/pic/a.bmp".
    if (absolute && (found.isEmpty() || !IsRegularFile(found)))
        found = Walk(base, names);
    if (found.isEmpty() || !IsRegularFile(found))
        found = MatchInFolder(base, names.back());
    // MatchInFolder also returns folders and devices, so the last candidate needs the check as
    // well.
    if (found.isEmpty() || !IsRegularFile(found))
        return {};
    return found;
}

std::shared_ptr<CDIB> RecordImage(const QString &file)
{
    struct stat st {};
    if (!IsRegularFile(file, &st))
        return nullptr;
    std::lock_guard lock(g_mutex);
    if (CachedPicture *c = Find(file, st))
        return c->image;
    ++g_reads;
    std::shared_ptr<CDIB> image = ReadImage(file);
    CachedPicture &c = Insert(file, st);
    c.image = image;
    c.bytes = image ? image->GetSize() : 0;
    Trim();
    return image;
}

std::shared_ptr<const CWMF> RecordMetafile(const QString &file)
{
    struct stat st {};
    if (!IsRegularFile(file, &st))
        return nullptr;
    std::lock_guard lock(g_mutex);
    if (CachedPicture *c = Find(file, st))
        return c->metafile;
    ++g_reads;
    auto wmf = std::make_shared<CWMF>();
    std::shared_ptr<const CWMF> result;
    if (wmf->LoadFile(file) == 0)
        result = wmf;
    CachedPicture &c = Insert(file, st);
    c.metafile = result;
    c.bytes = result ? result->Size() : 0;
    Trim();
    return result;
}

// Drops only the list's own references; pictures held by callers live on, and the read counter
// keeps its value.
void ClearRecordPictures()
{
    std::lock_guard lock(g_mutex);
    g_cache.clear();
}

int RecordPictureReads()
{
    std::lock_guard lock(g_mutex);
    return g_reads;
}
