/*
 * Keeps a bounded list of favourite records in memory and carries it to and from a record file.
 * Load replaces the list and resets the changed flag; adding, removing and clearing set the flag
 * when they alter the list, and SaveIfChanged writes nothing unless it is set. Callers must
 * therefore change entries through these methods, or an edit is not saved.
 */
#include "browser/Favorites.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QDir>
#include <QFile>

#include <algorithm>

QString FavoritesFilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("VESK12.FAV"));
}

void FavoriteList::Load(const QString &path, QWidget *parent)
{
    entries.clear();
    m_changed = false;
    const RecordFileResult result = ReadRecordFile(path, RUNTIME_CLASS(CAlbumObj), {kMaxFavorites, kMaxFavoritesBytes}, entries);
    if (result != RecordFileResult::Damaged)
        return;
    QString aside = path + QStringLiteral(".damaged");
    // Tries ".damaged", then ".damaged2" up to ".damaged999". If all are taken, the rename fails,
    // since QFile::rename does not overwrite, and the message names the original path.
    for (int i = 2; QFile::exists(aside) && i < 1000; ++i)
        aside = path + QStringLiteral(".damaged%1").arg(i);
    const bool kept = QFile::rename(path, aside);
    messageBox(kept ? QStringLiteral("お気に入りのファイルが壊れているため読み込めませんでした。\n"
                                     "元のファイルは %1 として残してあります。")
                          .arg(QDir::toNativeSeparators(aside))
                    : QStringLiteral("お気に入りのファイルが壊れているため読み込めませんでした。\n%1")
                          .arg(QDir::toNativeSeparators(path)),
               MB_OK | MB_ICONEXCLAMATION, parent);
}

bool FavoriteList::SaveIfChanged(const QString &path, QWidget *parent)
{
    if (!m_changed)
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!WriteRecordFile(path, entries)) {
        messageBox(QStringLiteral("お気に入りの保存に失敗しました。"), MB_OK | MB_ICONEXCLAMATION, parent);
        return false;
    }
    // Cleared after a successful write, so a failed save is tried again at the next call.
    m_changed = false;
    return true;
}

namespace {
bool SamePathIgnoringCase(const std::string &a, const std::string &b)
{
    return codepage::toUnicode(a).compare(codepage::toUnicode(b), Qt::CaseInsensitive) == 0;
}
} // namespace

int FavoriteList::AddRecords(const std::vector<const CAlbumObj *> &records, QWidget *parent)
{
    int added = 0;
    for (const CAlbumObj *r : records) {
        if (!r)
            continue;
        // The search covers copies pushed earlier in this loop, so a path given twice in one call
        // is caught too.
        if (!(r->m_dwFlags & CAlbumObj::kThumbnailIsPicture) &&
            std::any_of(entries.begin(), entries.end(),
                        [&](const auto &e) { return SamePathIgnoringCase(e->m_strPath, r->m_strPath); })) {
            messageBox(codepage::toUnicode(r->m_strPath) + QStringLiteral("は、既にお気に入りに登録済みです。"), MB_OK,
                       parent);
            continue;
        }
        if (int(entries.size()) >= kMaxFavorites) {
            messageBox(QStringLiteral("お気に入りがいっぱいになりました。不要なものを削除してから追加して下さい。"),
                       MB_OK, parent);
            break;
        }
        // A folder's record is kept as a plain favourite: the file names
        // only its own class. An album's thumbnail may be larger than the
        // file keeps one.
        auto copy = std::make_unique<CAlbumObj>(*r);
        // A thumbnail that cannot be fitted is dropped but the favourite stays, which keeps each
        // entry within the size that kMaxFavoritesBytes counts on.
        if (copy->FitThumbnail() != 0)
            copy->ClearThumbnail();
        entries.push_back(std::move(copy));
        ++added;
    }
    if (added)
        m_changed = true;
    return added;
}

void FavoriteList::Remove(std::vector<int> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // Goes from the highest index down, so an erase does not shift those still to come: {3, 1, 3}
    // becomes {1, 3}, and 3 is erased before 1.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        if (*it >= 0 && *it < int(entries.size())) {
            entries.erase(entries.begin() + *it);
            m_changed = true;
        }
}

void FavoriteList::Clear()
{
    if (!entries.empty())
        m_changed = true;
    entries.clear();
}
