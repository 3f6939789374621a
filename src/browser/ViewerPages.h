#pragma once
// The pages of the material browser: albums and stamps, folders on disk,
// favourites.

#include "browser/AlbumInfo.h"
#include "browser/FolderThumbnails.h"
#include "browser/ViewerSheet.h"

#include <QFileSystemWatcher>
#include <QStringList>
#include <QTimer>

#include <string>
#include <unordered_map>

class QComboBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSocketNotifier;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

class ViewerAlbumPage : public ViewerPage
{
public:
    ViewerAlbumPage(ViewerSheet &sheet, bool stamp);
    ~ViewerAlbumPage() override;

    void Initialize() override;
    QString LocateItemFile(int index) override;
    void AddSelectionToFavorites(FavoriteList &favorites) override;

    bool IsStamp() const { return m_bStamp; }
    const std::vector<std::unique_ptr<CAlbumInfo>> &Albums() const { return m_albums; }
    // Opens the album of a comma-joined tree path (as a click in the tree).
    bool SelectAlbumByPath(const std::string &path);
    const AlbumRecords &Records() const { return m_records; }
    QTreeWidget *Tree() const { return m_tree; }

private:
    void FillTree();
    void OpenAlbum(const CAlbumInfo *album);
    std::string ItemPath(QTreeWidgetItem *item) const;
    const char *AlbumKey() const;

    bool m_bStamp;
    QTreeWidget *m_tree;
    QSplitter *m_splitter;
    std::vector<std::unique_ptr<CAlbumInfo>> m_albums;
    const CAlbumInfo *m_current = nullptr;
    AlbumRecords m_records;
    std::string m_strSavedPath;
    bool m_bFilling = false;
    bool m_bInitialized = false;
};

// The mount points the folder page offers as drives, and a watch on where
// removable media appear.
class DriveWatch
{
public:
    // The home folder, the root, and what is mounted under /media,
    // /run/media and /mnt, as the system reports it now.
    static QStringList CurrentDrives();
    // The folders in which a new medium shows up; watched for changes.
    static QStringList MountParents();
};

class ViewerFolderPage : public ViewerPage
{
public:
    explicit ViewerFolderPage(ViewerSheet &sheet);
    ~ViewerFolderPage() override;

    void Initialize() override;
    void AddSelectionToFavorites(FavoriteList &favorites) override;
    QString LocateItemFile(int index) override;

    bool m_bPdfOnly = false;

    // Shows the files of the folders (one folder, or a library's).
    void SetFolderList(const QStringList &folders);
    const QStringList &FolderList() const { return m_folders; }
    // Starts a new refresh of the thumbnails; the result comes in while
    // the event loop runs.
    void RefreshThumbnails();
    // Brings the shown files up to date after the folder changed: the
    // thumbnails of files still there stay, with the user's selection and
    // scrolling; new and changed files are thumbnailed and take their place
    // in the listing, and files gone leave it.
    void MergeFolderChanges();
    void CancelRefresh();
    bool Refreshing() const { return m_job.Running(); }
    // How far the thumbnails are ("120 / 300") and the button that stops
    // them; shown only while they are made.
    QWidget *ProgressRow() const { return m_progressRow; }
    QProgressBar *Progress() const { return m_progress; }
    QPushButton *StopButton() const { return m_stop; }
    const std::vector<std::unique_ptr<CNewAlbumObj>> &Entries() const { return m_entries; }
    // The folder list file is written after a refresh (the user's
    // "save thumbnails" setting).
    bool m_bSaveList = true;

    QTreeWidget *Tree() const { return m_tree; }
    QComboBox *Bookmarks() const { return m_bookmarks; }
    void AddBookmark();
    void EditBookmarks();
    void JumpToBookmark(int index);
    // The drives node follows what is mounted.
    void RefreshDrives();
    const QFileSystemWatcher &Watcher() const { return m_watcher; }
    // The job that makes the thumbnails (tests hold its workers).
    FolderThumbnailJob &ThumbnailJob() { return m_job; }

private:
    void BuildTree();
    void FillChildren(QTreeWidgetItem *item);
    // Lists again the sub-folders of the tree's items of a folder.
    void RelistInTree(const QString &folder);
    // Watches the shown folders, the folders of the tree's open items and
    // where media are mounted, and nothing else.
    void WatchListedFolders();
    void ItemChosen(QTreeWidgetItem *item);
    bool SelectFolderInTree(const QString &folder);
    void EntriesReady(int handedOver, std::vector<std::unique_ptr<CNewAlbumObj>> records);
    void RefreshFinished(bool cancelled);
    void MergeEntries(std::vector<std::unique_ptr<CNewAlbumObj>> records);
    void LoadBookmarks();
    void StoreBookmarks(const QStringList &list);
    QString RememberKey() const;

    QTreeWidget *m_tree;
    QSplitter *m_splitter;
    QComboBox *m_bookmarks;
    QTreeWidgetItem *m_drivesItem = nullptr;
    QStringList m_folders;
    QString m_strRemembered;
    std::vector<std::unique_ptr<CNewAlbumObj>> m_entries;
    FolderThumbnailJob m_job;
    // Where each file of the shown folders stands in their listing, while
    // a merge thumbnails the files that came.
    std::unordered_map<std::string, int> m_listingOrder;
    QFileSystemWatcher m_watcher;
    // The kernel's mount table: an automounter makes a medium's folder and
    // mounts on it a moment later, so the folder's change comes before the
    // mount; the table says when the mount is there.
    int m_mountsFd = -1;
    QSocketNotifier *m_mountsNotifier = nullptr;
    QTimer m_changeTimer;
    QWidget *m_progressRow;
    QProgressBar *m_progress;
    QPushButton *m_stop;
    bool m_bInitialized = false;
    bool m_bTreeBusy = false;
};

class ViewerFavoritesPage : public ViewerPage
{
public:
    explicit ViewerFavoritesPage(ViewerSheet &sheet);

    void Activate() override;
    void AcceptCurrent() override;
    QImage SelectedImage() override;
    QString LocateItemFile(int index) override;
    void AddSelectionToFavorites(FavoriteList &) override {}

    // Shows the sheet's favourites again (after they changed).
    void Reload();
    void DeleteSelected();
    void ClearAll();
    QPushButton *m_delete, *m_clear;

private:
    void UpdateOwnButtons();
};

// The bookmark editor: delete, reorder, jump.
class BookmarkDialog : public ui::Dialog
{
public:
    static constexpr int kJump = 1746;
    static constexpr int kClose = 1750;

    explicit BookmarkDialog(QWidget *parent = nullptr);
    QStringList m_list;
    int m_nChosen = -1;

    bool OnInitDialog() override;
    void Delete();
    void Move(int by);
    void Jump();
    void Close();
    QListWidget *List() const { return m_listBox; }

private:
    void TakeOut();
    void UpdateButtons();
    QListWidget *m_listBox;
    QPushButton *m_delete, *m_up, *m_down, *m_jump;
};
