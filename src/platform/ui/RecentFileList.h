#pragma once
// The recent-file list of the File menu: the last files opened or saved,
// newest first, kept in the profile section "Recent File List" as "File1"
// to "File<n>".

#include <QString>
#include <QStringList>

class Profile;

namespace ui {

class RecentFileList
{
public:
    explicit RecentFileList(int size = 10) : m_nSize(size) {}

    int GetSize() const { return m_nSize; }
    int GetCount() const { return int(m_files.size()); }
    const QString &operator[](int i) const { return m_files[i]; }
    const QStringList &Files() const { return m_files; }

    // Puts the file first; a file already listed moves up, the oldest falls
    // off the end.
    void Add(const QString &path);
    void Remove(int index);

    // The text of entry i in the menu: "&1 name", with the folder shortened
    // so that the text stays readable.
    QString GetDisplayName(int index, int maxLength = 60) const;

    void ReadList(const Profile &profile);
    bool WriteList(Profile &profile) const;

    static constexpr const char *kSection = "Recent File List";

private:
    int m_nSize;
    QStringList m_files;
};

} // namespace ui
