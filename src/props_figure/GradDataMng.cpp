/*
 * Keeps a list of named gradients in memory and moves it as a whole between that list and one
 * file. Load opens the file and hands its bytes to LoadBytes, which checks them before the list
 * takes over any entry; Save writes what ToBytes builds. The outcome of the last load is
 * remembered and decides whether Save may write. Load must therefore come before the first Save:
 * until then the state is Missing, and Save would replace a file that is already there. Edits stay
 * in memory until Save is called.
 */
#include "props_figure/GradDataMng.h"

#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/SaveFile.h"
#include "props_figure/GradientTables.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace {

const std::string kTag = "VeskGrad";
// Tag string, version and count.
constexpr qint64 kHeaderSize = 1 + 8 + 4 + 4;
// The shortest entry: an empty name's length byte and the record.
constexpr qint64 kMinEntrySize = 1 + qint64(kGradParamRawSize);

// Entries read from a file and gradients about to be stored pass the same test, so a bad angle,
// offset or stop list is stopped on the way in and on the way out.
bool Usable(const GRADPARAM &g)
{
    return std::isfinite(g.dAngle) && std::isfinite(g.ptOffset.x) && std::isfinite(g.ptOffset.y) &&
           grad::StopsValid(g);
}

} // namespace

GRADPARAM CGradDataMng::GradEntry::Grad() const
{
    GRADPARAM g;
    ReadRaw(raw.data(), g);
    return g;
}

void CGradDataMng::GradEntry::SetGrad(const GRADPARAM &g)
{
    WriteRaw(raw.data(), g);
}

CGradDataMng::CGradDataMng(QString folder)
{
    if (!folder.isEmpty())
        m_path = QDir(folder).filePath(QString::fromLatin1(kFileName));
}

CGradDataMng::LoadResult CGradDataMng::Load()
{
    m_entries.clear();
    if (m_path.isEmpty() || !QFile::exists(m_path))
        return m_lastLoad = LoadResult::Missing;
    QFile file(m_path);
    if (!OpenForReading(file))
        return m_lastLoad = LoadResult::Unreadable;
    // The library is small; a file far beyond what the entry limit allows
    // is not ours.
    constexpr qint64 kMaxFileSize = kHeaderSize + qint64(kMaxEntries) * (3 + qint64(kMaxNameBytes) + 112);
    // The limit works out at 17 + 10000 * (3 + 1024 + 112) = 11390017 bytes. It is tested before
    // readAll, so an oversized file is not pulled into memory.
    if (file.size() > kMaxFileSize)
        return m_lastLoad = LoadResult::Damaged;
    return LoadBytes(file.readAll());
}

// Collects the entries in a local list and moves it into m_entries after the last one has passed.
// Every early return leaves the library empty, because the old list is cleared first.
CGradDataMng::LoadResult CGradDataMng::LoadBytes(const QByteArray &bytes)
{
    m_entries.clear();
    // QBuffer wants a pointer to a non-const array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    std::vector<GradEntry> read;
    try {
        Archive ar(&buffer, Archive::Load);
        std::string tag;
        ar.ReadString(tag, 64);
        if (tag != kTag)
            return m_lastLoad = LoadResult::Damaged;
        uint32_t version = 0, count = 0;
        ar >> version;
        if (version > kVersion)
            return m_lastLoad = LoadResult::Newer;
        if (version != kVersion)
            return m_lastLoad = LoadResult::Damaged;
        ar >> count;
        // Must come before reserve, which would otherwise allocate for whatever count the file
        // claims. An entry takes at least 113 bytes, so a count of 2 needs 226 bytes after the
        // 17-byte header: 242 bytes in all are refused, 243 go on to the loop.
        if (count > kMaxEntries || qint64(count) * kMinEntrySize > bytes.size() - kHeaderSize)
            return m_lastLoad = LoadResult::Damaged;
        read.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            GradEntry e;
            ar.ReadString(e.name, kMaxNameBytes);
            ar.ReadExact(e.raw.data(), e.raw.size());
            if (!Usable(e.Grad()))
                return m_lastLoad = LoadResult::Damaged;
            read.push_back(std::move(e));
        }
    } catch (const ArchiveException &) {
        // Ends early or holds a length past its end: nothing of it is used,
        // so a save cannot keep half a library.
        return m_lastLoad = LoadResult::Damaged;
    }
    m_entries = std::move(read);
    return m_lastLoad = LoadResult::Loaded;
}

QByteArray CGradDataMng::ToBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the archive's life before the bytes are returned.
        Archive ar(&buffer, Archive::Store);
        ar << kTag;
        ar << kVersion << uint32_t(m_entries.size());
        for (const GradEntry &e : m_entries) {
            ar << e.name;
            ar.Write(e.raw.data(), e.raw.size());
        }
    }
    return bytes;
}

bool CGradDataMng::Save()
{
    // Missing is not in this list: a library without a file yet may be saved, which creates the
    // file.
    if (m_path.isEmpty() || m_lastLoad == LoadResult::Damaged || m_lastLoad == LoadResult::Newer ||
        m_lastLoad == LoadResult::Unreadable)
        return false;
    // QSaveFile writes to a temporary and replaces the real file at the commit, so a short write
    // can be cancelled with the old file intact.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = ToBytes();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file);
}

int CGradDataMng::Find(const std::string &name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name == name)
            return int(i);
    return -1;
}

bool CGradDataMng::SetEntry(const std::string &name, const GRADPARAM *grad, bool overwrite)
{
    if (!grad)
        return true;
    if (!Usable(*grad) || name.size() > kMaxNameBytes)
        return false;
    GradEntry e;
    e.name = name;
    e.SetGrad(*grad);
    const int at = Find(name);
    if (at >= 0) {
        if (!overwrite)
            return false;
        // Replacing in place keeps the indexes of the other entries valid.
        m_entries[size_t(at)] = std::move(e);
    } else {
        m_entries.push_back(std::move(e));
    }
    return true;
}

bool CGradDataMng::RemoveAt(size_t index)
{
    if (index >= m_entries.size())
        return false;
    m_entries.erase(m_entries.begin() + ptrdiff_t(index));
    return true;
}

QString CGradDataMng::LoadProblemText() const
{
    switch (m_lastLoad) {
    case LoadResult::Damaged:
        return QStringLiteral("グラデーションの登録データが壊れているため読み込めません。\n"
                              "ファイルはそのまま残します。\n%1")
            .arg(QDir::toNativeSeparators(m_path));
    case LoadResult::Newer:
        return QStringLiteral("グラデーションの登録データは新しいバージョンで作成されているため読み込めません。\n"
                              "ファイルは変更しません。\n%1")
            .arg(QDir::toNativeSeparators(m_path));
    case LoadResult::Unreadable:
        return QStringLiteral("グラデーションの登録データを開けません。\n%1").arg(QDir::toNativeSeparators(m_path));
    default:
        return QString();
    }
}

QString CGradDataMng::SaveFailureText() const
{
    return QStringLiteral("グラデーションの登録データを保存できませんでした。\n%1")
        .arg(QDir::toNativeSeparators(m_path));
}
