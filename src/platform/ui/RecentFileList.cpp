/*
 * Keeps a list of absolute paths, newest first and without repeats, and moves it to and from
 * numbered profile keys. Paths are held as Unicode in memory and converted through the codepage
 * functions on reading and writing. Menu text is built from the stored path on request and never
 * changes it.
 */
#include "platform/ui/RecentFileList.h"

#include "platform/Codepage.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFileInfo>

namespace ui {

void RecentFileList::Add(const QString &path)
{
    if (path.isEmpty() || m_nSize <= 0)
        return;
    const QString full = QFileInfo(path).absoluteFilePath();
    // Removed before it is put first, so reopening a listed file moves it up and pushes no other
    // file off the end.
    m_files.removeAll(full);
    m_files.prepend(full);
    while (m_files.size() > m_nSize)
        m_files.removeLast();
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_files.size())
        m_files.removeAt(index);
}

QString RecentFileList::GetDisplayName(int index, int maxLength) const
{
    if (index < 0 || index >= m_files.size())
        return {};
    QString name = QDir::toNativeSeparators(m_files[index]);
    if (name.size() > maxLength) {
        // Keep the file name whole and as much of the folder's start as fits.
        const QString file = QFileInfo(m_files[index]).fileName();
        // The 4 is the three dots and the separator: with maxLength 60 and a 12-character file
        // name, 44 characters of the folder stay. A file name over 56 characters leaves none, and
        // the text then exceeds maxLength.
        const int keep = std::max<int>(0, maxLength - int(file.size()) - 4);
        name = name.left(keep) + QStringLiteral("...") + QDir::separator() + file;
    }
    // "&" would underline the next character.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const int n = index + 1;
    return n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(name) : QStringLiteral("1&0 %1").arg(name);
}

void RecentFileList::ReadList(const Profile &profile)
{
    m_files.clear();
    for (int i = 1; i <= m_nSize; ++i) {
        std::string entry = profile.GetProfileString(kSection, "File" + std::to_string(i));
        // A gap in the numbering is skipped and does not end the list.
        if (entry.empty())
            continue;
        QString path = codepage::toUnicode(entry);
        if (!m_files.contains(path))
            m_files.append(path);
    }
}

bool RecentFileList::WriteList(Profile &profile) const
{
    bool ok = true;
    // The profile holds code page 932 text: a path it cannot hold is left out
    // rather than stored mangled (it would name another file).
    std::vector<std::string> entries;
    for (const QString &f : m_files)
        if (auto bytes = codepage::fromUnicode(f))
            entries.push_back(*bytes);
    // Entries are numbered without gaps: with three storable paths, File1 to File3 are written and
    // any later key up to m_nSize is deleted, so no old entry returns. Each call stands before "&&
    // ok", so one failure does not stop the rest.
    for (int i = 1; i <= m_nSize; ++i) {
        std::string key = "File" + std::to_string(i);
        if (size_t(i) <= entries.size())
            ok = profile.WriteProfileString(kSection, key, entries[size_t(i) - 1]) && ok;
        else if (profile.HasProfileValue(kSection, key))
            ok = profile.DeleteProfileValue(kSection, key) && ok;
    }
    return ok;
}

} // namespace ui
