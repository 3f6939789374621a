/*
 * Fills the pages of the material browser: albums from index files, folders of the file system,
 * and favourites, with the bookmark dialog beside them. A choice in a tree loads records that the
 * page owns, and the grid gets bare pointers to them, so the grid must be given its new list
 * before old records are freed. The folder page also feeds the grid from a job that hands over
 * batches, and merges changes reported by file watches. Initialize reads the remembered settings,
 * and the destructors write them back if it ran.
 */
#include "browser/ViewerPages.h"

#include "browser/ThumbnailGrid.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include <fcntl.h>
#include <unistd.h>

namespace {
// One folder marks a real place; an empty list marks a grouping item such as the libraries, which
// can be searched but not shown.
constexpr int kFolderRole = Qt::UserRole + 1; // a tree item's folder list
// A marker is a blank child that gives a closed item its arrow before its children have been
// listed.
constexpr int kMarkerRole = Qt::UserRole + 2; // the item is an expand marker

// A splitter whose position is kept in the profile under the page's key.
QSplitter *MakeSplitter(QWidget *tree, QWidget *grid, QWidget *parent)
{
    auto *splitter = new QSplitter(Qt::Horizontal, parent);
    splitter->setObjectName(QStringLiteral("id1012"));
    splitter->addWidget(tree);
    splitter->addWidget(grid);
    // The grid takes the extra width when the window grows; the tree keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    tree->setMinimumWidth(120);
    return splitter;
}

// A missing or zero entry falls back to a tree 200 wide.
void RestoreSplitter(QSplitter *splitter, const std::string &key)
{
    const int pos = Profile::app().GetProfileInt(kViewerSection, key, -1);
    splitter->setSizes({pos > 0 ? pos : 200, 600});
}

void SaveSplitter(QSplitter *splitter, const std::string &key)
{
    if (!splitter->sizes().isEmpty())
        Profile::app().WriteProfileInt(kViewerSection, key, splitter->sizes().first());
}

// The pointers hold as long as the records live. Moving the owning vector leaves the objects where
// they are, but clearing it does not.
std::vector<const CAlbumObj *> ItemsOf(const AlbumRecords &records)
{
    std::vector<const CAlbumObj *> out;
    for (const auto &r : records)
        out.push_back(r.get());
    return out;
}
} // namespace

// --- albums and stamps ---

ViewerAlbumPage::ViewerAlbumPage(ViewerSheet &sheet, bool stamp)
    : ViewerPage(sheet, stamp ? QStringLiteral("スタンプ") : QStringLiteral("アルバム")), m_bStamp(stamp),
      m_tree(new QTreeWidget(this))
{
    m_tree->setObjectName(QStringLiteral("id1001"));
    m_tree->setHeaderHidden(true);
    m_splitter = MakeSplitter(m_tree, m_grid, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    if (stamp) {
        auto *note = new QLabel(QStringLiteral("スタンプは確定するとグループ化されます。\nグループ化を解除すると、"
                                               "個別に操作できるようになります。\nスタンプ機能はダブルクリックで"
                                               "終了(確定)します。"),
                                this);
        note->setObjectName(QStringLiteral("id2282"));
        layout->addWidget(note);
    }
    // An album's children are listed when it is first opened, one level at a time. The lone marker
    // tells that this has not happened yet; it is replaced by the children, and each child with
    // albums below it gets a marker of its own.
    QObject::connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (item->childCount() == 1 && item->child(0)->data(0, kMarkerRole).toBool()) {
            // Changing items can move the tree's current item; the flag keeps the handler below
            // from opening an album for that.
            m_bFilling = true;
            delete item->takeChild(0);
            const CAlbumInfo *album = FindAlbumByPath(m_albums, ItemPath(item));
            // Gives the loop an empty list of the same type when the album is not found, so
            // neither branch copies the children.
            static const std::vector<std::unique_ptr<CAlbumInfo>> none;
            for (const auto &c : album ? album->children : none) {
                auto *child = new QTreeWidgetItem(item, {codepage::toUnicode(c->name)});
                if (!c->children.empty()) {
                    auto *marker = new QTreeWidgetItem(child);
                    marker->setData(0, kMarkerRole, true);
                }
            }
            m_bFilling = false;
        }
    });
    // Both a click and setCurrentItem in FillTree arrive here, so this is where an album is opened
    // and remembered.
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_bFilling || !item)
            return;
        const std::string path = ItemPath(item);
        if (!path.empty())
            m_strSavedPath = path;
        SelectAlbumByPath(path);
    });
}

// A page that was not initialized has not read its settings, and writing now would put blanks over
// the saved ones.
ViewerAlbumPage::~ViewerAlbumPage()
{
    if (!m_bInitialized)
        return;
    SaveSplitter(m_splitter, (m_sheet.ProfileName() + QStringLiteral("AlbumSplitterPos")).toStdString());
    if (const char *key = AlbumKey())
        Profile::app().WriteProfileString(kViewerSection, key, m_strSavedPath);
}

// Null means that this page's album is not remembered, as for the stamps of the background sheet.
const char *ViewerAlbumPage::AlbumKey() const
{
    // Each page keeps its own album: with one key the page destroyed last
    // would hand its album to the other, which then finds no such album.
    switch (m_sheet.Kind()) {
    case ViewerSheet::Illustration:
        return m_bStamp ? "Illust_Stamp" : "Illust_Album";
    case ViewerSheet::Background:
        return m_bStamp ? nullptr : "bg_Album";
    default:
        return nullptr;
    }
}

// The saved path has to be read before FillTree, which opens the album it names.
void ViewerAlbumPage::Initialize()
{
    m_bInitialized = true;
    RestoreSplitter(m_splitter, (m_sheet.ProfileName() + QStringLiteral("AlbumSplitterPos")).toStdString());
    if (const char *key = AlbumKey())
        m_strSavedPath = Profile::app().GetProfileString(kViewerSection, key);
    const ViewerFolders &f = m_sheet.Folders();
    const QString name = m_bStamp ? QStringLiteral("Stamp.idx")
                                  : (m_sheet.Kind() == ViewerSheet::Background ? QStringLiteral("Back.idx")
                                                                              : QStringLiteral("Illust.idx"));
    const AlbumIndexKind kind = m_bStamp ? AlbumIndexKind::Stamp : AlbumIndexKind::Album;
    // The installed folder comes first, the material disc second; the first index that yields
    // albums is used and the two are not mixed.
    for (const QString &folder : {m_bStamp ? f.stamp : f.illust, m_bStamp ? f.discStamp : f.discIllust}) {
        if (folder.isEmpty())
            continue;
        m_albums = LoadAlbumIndex(QDir(folder).filePath(name), kind);
        if (!m_albums.empty())
            break;
    }
    FillTree();
}

// Names are joined from the top album down: an item "Rose" below "Flowers" gives "Flowers,Rose". A
// null item gives an empty path, and a name that cannot be encoded counts as empty.
std::string ViewerAlbumPage::ItemPath(QTreeWidgetItem *item) const
{
    std::string path;
    for (; item; item = item->parent()) {
        const std::optional<std::string> name = codepage::fromUnicode(item->text(0));
        path = name.value_or(std::string()) + (path.empty() ? std::string() : "," + path);
    }
    return path;
}

void ViewerAlbumPage::FillTree()
{
    // While the flag is set, clearing and filling the tree opens no album; it must be off again
    // before setCurrentItem at the end.
    m_bFilling = true;
    m_tree->clear();
    QTreeWidgetItem *select = nullptr;
    for (const auto &a : m_albums) {
        auto *item = new QTreeWidgetItem(m_tree, {codepage::toUnicode(a->name)});
        if (!a->children.empty()) {
            auto *marker = new QTreeWidgetItem(item);
            marker->setData(0, kMarkerRole, true);
        }
        if (!select)
            select = item;
    }
    m_bFilling = false;
    // The album chosen last time, else the first.
    if (!m_strSavedPath.empty()) {
        // The saved path is split at its commas and followed from the top level down, one name per
        // level.
        std::vector<std::string> names;
        size_t start = 0;
        for (size_t comma; (comma = m_strSavedPath.find(',', start)) != std::string::npos; start = comma + 1)
            names.push_back(m_strSavedPath.substr(start, comma - start));
        names.push_back(m_strSavedPath.substr(start));
        QTreeWidgetItem *level = nullptr;
        QTreeWidgetItem *found = nullptr;
        for (const std::string &n : names) {
            const QString text = codepage::toUnicode(n);
            QTreeWidgetItem *next = nullptr;
            const int count = level ? level->childCount() : m_tree->topLevelItemCount();
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem *c = level ? level->child(i) : m_tree->topLevelItem(i);
                if (c->text(0) == text)
                    next = c;
            }
            // A name no longer there ends the search, and the deepest album found is taken: for
            // "Flowers,Rose" without "Rose" that is "Flowers".
            if (!next)
                break;
            found = next;
            level = next;
            // Opening an item runs the itemExpanded handler at once, which swaps the marker for
            // the real children that the next name is looked for in. The addresses are compared
            // because the same name may occur at two levels.
            if (&n != &names.back())
                level->setExpanded(true);
        }
        if (found)
            select = found;
    }
    // Without a remembered album the first album of pictures opens, so the
    // page shows pictures at once rather than an album of albums.
    while (select && select->childCount() > 0 && m_strSavedPath.empty()) {
        // The item has to be opened before child(0) is read, or the child would still be the
        // marker.
        select->setExpanded(true);
        select = select->child(0);
    }
    // The currentItemChanged handler loads the album and remembers its path.
    if (select)
        m_tree->setCurrentItem(select);
}

// An unknown path empties the grid and returns false.
bool ViewerAlbumPage::SelectAlbumByPath(const std::string &path)
{
    OpenAlbum(FindAlbumByPath(m_albums, path));
    return m_current != nullptr;
}

void ViewerAlbumPage::OpenAlbum(const CAlbumInfo *album)
{
    m_grid->LeavePreview();
    m_current = album;
    // The grid still points into m_records, so it is emptied before the records are freed.
    m_grid->SetItems({});
    m_records.clear();
    if (album)
        m_records = ReadAlbumThumbnails(*album);
    m_grid->SetItems(ItemsOf(m_records));
    Report();
}

// Looks at the path in the record first, then on the disc; an empty result means that the file is
// in neither place.
QString ViewerAlbumPage::LocateItemFile(int index)
{
    const CAlbumObj *r = m_grid->Item(index);
    if (!r)
        return {};
    const QString path = r->Path();
    if (QFileInfo(path).isFile())
        return path;
    // Not where the cache says: the same album on the material disc.
    const QString disc = m_bStamp ? m_sheet.Folders().discStamp : m_sheet.Folders().discIllust;
    if (!disc.isEmpty() && m_current) {
        QString rel = codepage::toUnicode(m_current->folder);
        // Folder names in the index may use backslashes: "Flowers\Rose" becomes "Flowers/Rose"
        // below the disc's folder.
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString other = QDir(QDir(disc).filePath(rel)).filePath(codepage::toUnicode(r->m_strFileName));
        if (QFileInfo(other).isFile())
            return other;
    }
    return {};
}

void ViewerAlbumPage::AddSelectionToFavorites(FavoriteList &favorites)
{
    ViewerPage::AddSelectionToFavorites(favorites);
}

// --- drives ---

QStringList DriveWatch::CurrentDrives()
{
    // Removable media are told by where they are mounted; volumes that are not ready are left out.
    QStringList drives;
    for (const QStorageInfo &s : QStorageInfo::mountedVolumes()) {
        const QString root = s.rootPath();
        if (!s.isValid() || !s.isReady())
            continue;
        // The closing slash keeps "/media" itself and names that merely begin alike from counting
        // as media.
        if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")) ||
            root.startsWith(QLatin1String("/mnt/")))
            drives << root;
    }
    drives.sort();
    drives.removeDuplicates();
    return drives;
}

QStringList DriveWatch::MountParents()
{
    // A mount point is often a new folder in one of these, so watching them shows media coming and
    // going. Those that do not exist are left out.
    QStringList parents;
    const QString user = qEnvironmentVariable("USER");
    for (const QString &p : {QStringLiteral("/media"), QStringLiteral("/media/") + user,
                             QStringLiteral("/run/media/") + user, QStringLiteral("/mnt")})
        if (QFileInfo(p).isDir())
            parents << p;
    parents.removeDuplicates();
    return parents;
}

// --- folders ---

ViewerFolderPage::ViewerFolderPage(ViewerSheet &sheet)
    : ViewerPage(sheet, QStringLiteral("フォルダ")), m_tree(new QTreeWidget(this)), m_bookmarks(new QComboBox(this)),
      m_progressRow(new QWidget(this)), m_progress(new QProgressBar(m_progressRow)),
      m_stop(new QPushButton(QStringLiteral("中止"), m_progressRow))
{
    m_tree->setObjectName(QStringLiteral("id1000"));
    m_tree->setHeaderHidden(true);
    m_bookmarks->setObjectName(QStringLiteral("id1709"));
    m_bookmarks->setEditable(true);
    // Text typed into the box does not become an entry by itself; AddBookmark and the editor add
    // entries and store them.
    m_bookmarks->setInsertPolicy(QComboBox::NoInsert);
    auto *box = new QGroupBox(QStringLiteral("ブックマーク"), this);
    box->setObjectName(QStringLiteral("id1006"));
    auto *add = MakeViewerButton(QStringLiteral("追加(&A)"), 1982, box);
    auto *edit = MakeViewerButton(QStringLiteral("編集(&E)"), 1711, box);
    auto *row = new QHBoxLayout(box);
    row->addWidget(m_bookmarks, 1);
    row->addWidget(add);
    row->addWidget(edit);
    m_splitter = MakeSplitter(m_tree, m_grid, this);
    // A large folder takes a while: the user sees how far it is and can
    // stop it, keeping the thumbnails made so far.
    m_progress->setFormat(QStringLiteral("%v / %m"));
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(m_progress, 1);
    progressLayout->addWidget(m_stop);
    m_progressRow->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_progressRow);
    // Stopping leaves m_entries alone, so what was made stays in the grid.
    QObject::connect(m_stop, &QPushButton::clicked, this, [this] { CancelRefresh(); });
    // Off unless the user turns it on in the environment settings, which
    // show it off by default.
    m_bSaveList = Profile::app().GetProfileInt("Config", "SaveThumbnail", 0) != 0;

    QObject::connect(add, &QPushButton::clicked, this, [this] { AddBookmark(); });
    QObject::connect(edit, &QPushButton::clicked, this, [this] { EditBookmarks(); });
    // activated comes from the user's choice, not from setCurrentIndex, so filling the box in code
    // does not jump anywhere.
    QObject::connect(m_bookmarks, qOverload<int>(&QComboBox::activated), this, [this](int i) { JumpToBookmark(i); });
    // The children are listed first and the watches set afterwards, since WatchListedFolders reads
    // the tree as it then stands.
    QObject::connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        FillChildren(item);
        WatchListedFolders();
    });
    QObject::connect(m_tree, &QTreeWidget::itemCollapsed, this, [this] { WatchListedFolders(); });
    // The current item also moves when items are removed during a relisting; m_bTreeBusy keeps
    // that from loading another folder.
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_bTreeBusy && item)
            ItemChosen(item);
    });
    // Changes of the shown folders, of every folder open in the tree and of
    // the mounted media: the file system tells, one watch per folder.
    m_changeTimer.setSingleShot(true);
    // Each further change starts the wait again, so copying many files into a folder leads to one
    // merge, 400 ms after the last change reported.
    m_changeTimer.setInterval(400);
    QObject::connect(&m_changeTimer, &QTimer::timeout, this, [this] { MergeFolderChanges(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString &dir) {
        if (DriveWatch::MountParents().contains(dir))
            RefreshDrives();
        // The tree is relisted at once, while the grid waits for the timer, and does so just when
        // the changed folder is one it shows.
        RelistInTree(dir);
        if (m_folders.contains(dir))
            m_changeTimer.start();
        // The relisting may have removed open items, so the watches are set again last.
        WatchListedFolders();
    });
    // The mount table reports a change as an exceptional condition on its
    // open file, once per change.
    m_mountsFd = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    // If the mount table cannot be opened, the watches on the mount parents still report new and
    // removed mount points.
    if (m_mountsFd >= 0) {
        m_mountsNotifier = new QSocketNotifier(m_mountsFd, QSocketNotifier::Exception, this);
        QObject::connect(m_mountsNotifier, &QSocketNotifier::activated, this, [this] {
            RefreshDrives();
            WatchListedFolders();
        });
    }
}

ViewerFolderPage::~ViewerFolderPage()
{
    // The notifier goes before the descriptor is closed; as a child of the page it would otherwise
    // outlive it and watch a closed number.
    delete m_mountsNotifier;
    if (m_mountsFd >= 0)
        ::close(m_mountsFd);
    // The job's callbacks use this page and its widgets, so it is stopped while they still exist.
    CancelRefresh();
    if (!m_bInitialized)
        return;
    SaveSplitter(m_splitter, (m_sheet.ProfileName() + QStringLiteral("FolderSplitterPos")).toStdString());
    Profile::app().WriteProfileString(kViewerSection, RememberKey().toStdString(),
                                      codepage::fromUnicodeLossy(m_strRemembered));
}

QString ViewerFolderPage::RememberKey() const
{
    // The PDF mode comes before the sheet's kind, so a PDF page does not share the folder of the
    // background pictures.
    return m_bPdfOnly ? QStringLiteral("PdfFolder")
                      : (m_sheet.Kind() == ViewerSheet::Background ? QStringLiteral("BackFolder")
                                                                   : QStringLiteral("IllustFolder"));
}

// The tree must be built before the start folder is looked up in it. The start is the remembered
// folder, or the pictures folder when that one is gone.
void ViewerFolderPage::Initialize()
{
    m_bInitialized = true;
    RestoreSplitter(m_splitter, (m_sheet.ProfileName() + QStringLiteral("FolderSplitterPos")).toStdString());
    m_strRemembered =
        codepage::toUnicode(Profile::app().GetProfileString(kViewerSection, RememberKey().toStdString()));
    LoadBookmarks();
    BuildTree();
    const QString start = QFileInfo(m_strRemembered).isDir()
                              ? m_strRemembered
                              : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // A folder that no tree item holds is shown in the grid without a selected item.
    if (!SelectFolderInTree(start))
        SetFolderList({start});
    WatchListedFolders();
}

void ViewerFolderPage::WatchListedFolders()
{
    // The folders whose content shows: the grid's, and those of the tree's
    // open items (a folder inside a closed item is listed anew when it is
    // opened, so it needs no watch).
    QStringList wanted = DriveWatch::MountParents();
    wanted += m_folders;
    // Goes down through open items alone; a closed item ends the branch even if items inside it
    // are still marked open. Grouping items add no folder themselves but are passed through.
    std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *item) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *c = item->child(i);
            if (!c->isExpanded())
                continue;
            const QStringList f = c->data(0, kFolderRole).toStringList();
            if (f.size() == 1)
                wanted << f.first();
            visit(c);
        }
    };
    visit(m_tree->invisibleRootItem());
    wanted.removeAll(QString());
    wanted.removeDuplicates();
    // Just the difference is applied, so folders that stay wanted keep their watch without a gap.
    const QStringList watched = m_watcher.directories();
    QStringList gone;
    for (const QString &d : watched)
        if (!wanted.contains(d))
            gone << d;
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    QStringList added;
    // Paths that are not folders at the moment are not handed to the watcher; a later call picks
    // them up once they exist.
    for (const QString &d : wanted)
        if (!watched.contains(d) && QFileInfo(d).isDir())
            added << d;
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

namespace {
// Whether a folder holds folders the tree would list.
bool HasSubfolders(const QString &folder)
{
    // Stops at the first folder found rather than listing them all.
    return QDirIterator(folder, QDir::Dirs | QDir::NoDotAndDotDot).hasNext();
}

// A folder's item; it shows an expand arrow when the folder holds folders,
// or always for a medium (whose listing may be slow or not yet possible).
QTreeWidgetItem *FolderItem(QTreeWidgetItem *parent, const QString &text, const QStringList &folders,
                            bool medium = false)
{
    // With a null parent the item stands alone until the caller inserts it, as FillChildren does
    // to choose its place.
    auto *item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kFolderRole, folders);
    item->setToolTip(0, folders.join(QLatin1Char('\n')));
    if (folders.size() == 1 && (medium || HasSubfolders(folders.first()))) {
        auto *marker = new QTreeWidgetItem(item);
        marker->setData(0, kMarkerRole, true);
    }
    return item;
}
} // namespace

void ViewerFolderPage::BuildTree()
{
    m_bTreeBusy = true;
    m_tree->clear();
    // clear() deletes the item this points to, and RefreshDrives takes null to mean that there is
    // no drive list yet.
    m_drivesItem = nullptr;
    const QString home = QDir::homePath();
    auto location = [](QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); };
    auto *root = m_tree->invisibleRootItem();
    FolderItem(root, QStringLiteral("デスクトップ"), {location(QStandardPaths::DesktopLocation)});
    FolderItem(root, QStringLiteral("ドキュメント"), {location(QStandardPaths::DocumentsLocation)});
    // The libraries are the user's folders of the desktop: each one a
    // folder list of its own.
    auto *libraries = new QTreeWidgetItem(root, {QStringLiteral("ライブラリ")});
    FolderItem(libraries, QStringLiteral("ピクチャ"), {location(QStandardPaths::PicturesLocation)});
    FolderItem(libraries, QStringLiteral("ドキュメント"), {location(QStandardPaths::DocumentsLocation)});
    FolderItem(libraries, QStringLiteral("デスクトップ"), {location(QStandardPaths::DesktopLocation)});
    // Opening it runs FillChildren, which returns at once because a grouping item has no folder,
    // so the children added here stay.
    libraries->setExpanded(true);
    FolderItem(root, QStringLiteral("ホーム"), {home});
    m_drivesItem = new QTreeWidgetItem(root, {QStringLiteral("ドライブ")});
    // Must stay the first child: RefreshDrives leaves index 0 alone and treats the others as
    // media.
    FolderItem(m_drivesItem, QStringLiteral("/"), {QStringLiteral("/")});
    for (const QString &d : DriveWatch::CurrentDrives())
        FolderItem(m_drivesItem, QFileInfo(d).fileName(), {d}, true);
    m_drivesItem->setExpanded(true);
    m_bTreeBusy = false;
}

void ViewerFolderPage::RefreshDrives()
{
    if (!m_drivesItem)
        return;
    m_bTreeBusy = true;
    const QStringList now = DriveWatch::CurrentDrives();
    QStringList shown;
    // Runs backwards because taking an item out shifts those after it, and stops before the "/"
    // item. Media still mounted keep their items and what is open below them.
    for (int i = m_drivesItem->childCount() - 1; i >= 1; --i) {
        const QString d = m_drivesItem->child(i)->data(0, kFolderRole).toStringList().value(0);
        if (!now.contains(d))
            delete m_drivesItem->takeChild(i);
        else
            shown << d;
    }
    // New media go to the end of the list; the others are not moved.
    for (const QString &d : now)
        if (!shown.contains(d))
            FolderItem(m_drivesItem, QFileInfo(d).fileName(), {d}, true);
    m_bTreeBusy = false;
    // A medium taken out under the shown folder leaves nothing to show.
    if (!m_folders.isEmpty() && !QFileInfo(m_folders.first()).isDir())
        SetFolderList({});
}

void ViewerFolderPage::FillChildren(QTreeWidgetItem *item)
{
    const QStringList folders = item->data(0, kFolderRole).toStringList();
    // Grouping items keep the children they were built with.
    if (folders.size() != 1)
        return;
    // Listed anew each time: folders made, renamed or deleted since the
    // last look show as they are now. Sub-folders still there keep their
    // items, and so what is open below them.
    const QString folder = folders.first();
    QStringList dirs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Must be the order the items already have, since the merge below walks both lists once, side
    // by side.
    dirs.sort(Qt::CaseSensitive);
    m_bTreeBusy = true;
    // First out go the marker and the folders no longer on disk, from the back so that the
    // remaining indices hold.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        const QTreeWidgetItem *c = item->child(i);
        if (c->data(0, kMarkerRole).toBool() || !dirs.contains(c->text(0)))
            delete item->takeChild(i);
    }
    // With items a, c and folders a, b, c: a matches and at becomes 1, b is inserted there and at
    // becomes 2, then c matches.
    int at = 0;
    for (const QString &d : dirs) {
        if (at < item->childCount() && item->child(at)->text(0) == d) {
            ++at;
            continue;
        }
        QTreeWidgetItem *c = FolderItem(nullptr, d, {QDir(folder).filePath(d)});
        item->insertChild(at++, c);
    }
    m_bTreeBusy = false;
}

void ViewerFolderPage::RelistInTree(const QString &folder)
{
    // Both sides are cleaned before comparing, so a doubled or trailing slash does not hide a
    // match.
    const QString target = QDir::cleanPath(folder);
    std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *item) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *c = item->child(i);
            const QStringList f = c->data(0, kFolderRole).toStringList();
            // Items not yet listed are listed when they are opened.
            const bool listed = !(c->childCount() == 1 && c->child(0)->data(0, kMarkerRole).toBool());
            if (f.size() == 1 && QDir::cleanPath(f.first()) == target && listed)
                FillChildren(c);
            // The search goes on after a match, as one folder can stand in the tree several times,
            // for instance at the top, among the libraries and below the home folder.
            visit(c);
        }
    };
    visit(m_tree->invisibleRootItem());
}

// Picks the fixed item nearest to the folder, then opens the tree level by level. For
// /home/u/Pictures/Trip both the home and the pictures item hold it; the longer path wins, and the
// way down starts at the pictures item.
bool ViewerFolderPage::SelectFolderInTree(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // Down from the deepest item whose folder holds it.
    const QString target = QDir::cleanPath(folder);
    QTreeWidgetItem *best = nullptr;
    int bestLen = -1;
    std::function<void(QTreeWidgetItem *)> visit = [&](QTreeWidgetItem *item) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *c = item->child(i);
            const QStringList f = c->data(0, kFolderRole).toStringList();
            if (f.size() == 1) {
                const QString p = QDir::cleanPath(f.first());
                // The added slash keeps /home/user2 from counting as inside /home/user; the root
                // already ends in one. Of items with equal paths the first is kept.
                if ((target == p || target.startsWith(p == QLatin1String("/") ? p : p + QLatin1Char('/'))) &&
                    p.size() > bestLen) {
                    best = c;
                    bestLen = int(p.size());
                }
            } else if (f.isEmpty()) {
                // Just grouping items are searched further; what is open below a folder item plays
                // no part in choosing the start.
                visit(c);
            }
        }
    };
    visit(m_tree->invisibleRootItem());
    if (!best)
        return false;
    QTreeWidgetItem *item = best;
    for (;;) {
        const QString p = QDir::cleanPath(item->data(0, kFolderRole).toStringList().value(0));
        if (p == target)
            break;
        item->setExpanded(true);
        // An item already open sends no signal when expanded again, so it is listed here in any
        // case to have current children.
        FillChildren(item);
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i) {
            const QString c = QDir::cleanPath(item->child(i)->data(0, kFolderRole).toStringList().value(0));
            if (target == c || target.startsWith(c + QLatin1Char('/')))
                next = item->child(i);
        }
        // When the tree lists no child on the way to the folder, the deepest item reached is
        // chosen, and the result is still true.
        if (!next)
            break;
        item = next;
    }
    // The currentItemChanged handler then calls ItemChosen, which loads the thumbnails.
    m_tree->setCurrentItem(item);
    return true;
}

void ViewerFolderPage::ItemChosen(QTreeWidgetItem *item)
{
    const QStringList folders = item->data(0, kFolderRole).toStringList();
    // Choosing a grouping item leaves the grid as it was.
    if (folders.isEmpty())
        return;
    // A closed folder that gained its first folder since it was listed
    // shows its arrow once chosen.
    if (folders.size() == 1 && !item->isExpanded() && item->childCount() == 0 && HasSubfolders(folders.first())) {
        auto *marker = new QTreeWidgetItem(item);
        marker->setData(0, kMarkerRole, true);
    }
    if (folders.size() == 1)
        m_strRemembered = folders.first();
    SetFolderList(folders);
}

void ViewerFolderPage::SetFolderList(const QStringList &folders)
{
    // The job is stopped while m_folders still names its folder: RefreshFinished takes the cache
    // path from m_folders and would store the old entries under the new folder.
    CancelRefresh();
    m_grid->LeavePreview();
    m_folders = folders;
    // A standard location can be unknown and come as an empty string; such entries are dropped.
    m_folders.removeAll(QString());
    WatchListedFolders();
    RefreshThumbnails();
}

// Makes the list from scratch: the files on disk are matched with saved records, and the job gets
// both. The grid is emptied before m_entries because it points into it.
void ViewerFolderPage::RefreshThumbnails()
{
    CancelRefresh();
    m_grid->SetItems({});
    m_entries.clear();
    Report();
    if (m_folders.isEmpty())
        return;
    // The list file of the first folder: the program's cache, else one the
    // folder carries itself (a disc made elsewhere).
    std::vector<FolderFile> files = ListPictureFiles(m_folders, m_bPdfOnly);
    m_progress->setRange(0, int(files.size()));
    m_progress->setValue(0);
    m_progressRow->setVisible(!files.empty());
    AlbumRecords old;
    // The budget follows the number of files found, so a saved list is bounded by the folder it is
    // for.
    const RecordBudget budget = FolderListBudget(files.size());
    const QString cached = FolderListCachePath(m_sheet.Folders().cache, m_folders.first());
    // The folder's own list is tried when the cache is missing or damaged. If that fails too, old
    // is empty and no saved thumbnails are used.
    if (ReadRecordFile(cached, RUNTIME_CLASS(CNewAlbumObj), budget, old, ListedFilesFilter(files)) !=
        RecordFileResult::Read)
        ReadRecordFile(FolderOwnListPath(m_folders.first()), RUNTIME_CLASS(CNewAlbumObj), budget, old,
                       ListedFilesFilter(files));
    // One slot per file, in the order of files; null where no saved record fits.
    std::vector<std::unique_ptr<CNewAlbumObj>> known = MatchFolderRecords(files, old);
    m_job.Start(
        std::move(files), std::move(known),
        [this](int handedOver, std::vector<std::unique_ptr<CNewAlbumObj>> records) {
            EntriesReady(handedOver, std::move(records));
        },
        [this](bool cancelled) { RefreshFinished(cancelled); });
}

// Keeps the records of files still there and has just the missing ones made. With a, b, d shown, c
// added and d deleted, a and b stay, c goes to the job with place 2, and the record of d is freed
// once the grid has let go of it.
void ViewerFolderPage::MergeFolderChanges()
{
    // A refresh under way stops and keeps what it made; the rest is made
    // below with the files that came.
    CancelRefresh();
    if (m_folders.isEmpty())
        return;
    std::vector<FolderFile> files = ListPictureFiles(m_folders, m_bPdfOnly);
    AlbumRecords old;
    // The records are lent to old for the matching; the grid's pointers stay good because the
    // objects themselves do not move.
    for (auto &e : m_entries)
        old.push_back(std::move(e));
    m_entries.clear();
    std::vector<std::unique_ptr<CNewAlbumObj>> known = MatchFolderRecords(files, old);
    m_listingOrder.clear();
    std::vector<FolderFile> missing;
    for (size_t i = 0; i < files.size(); ++i) {
        // The key is encoded the same way as the path it is compared with in MergeEntries, which
        // looks records up by m_strPath.
        m_listingOrder[codepage::fromUnicodeLossy(files[i].path)] = int(i);
        if (known[i])
            m_entries.push_back(std::move(known[i]));
        else
            missing.push_back(files[i]);
    }
    std::vector<const CAlbumObj *> shown;
    for (const auto &e : m_entries)
        shown.push_back(e.get());
    // Before the records of files gone are freed with old.
    m_grid->ReplaceItems(std::move(shown));
    old.clear();
    Report();
    if (missing.empty())
        return;
    m_progress->setRange(0, int(missing.size()));
    m_progress->setValue(0);
    m_progressRow->show();
    // Taken before the call, since missing may already be moved from when the other argument is
    // worked out.
    const size_t count = missing.size();
    m_job.Start(
        std::move(missing), std::vector<std::unique_ptr<CNewAlbumObj>>(count),
        [this](int handedOver, std::vector<std::unique_ptr<CNewAlbumObj>> records) {
            m_progress->setValue(handedOver);
            MergeEntries(std::move(records));
        },
        [this](bool cancelled) { RefreshFinished(cancelled); });
}

// Puts each new record at its file's place in the listing instead of at the end. The grid follows
// its records by address, so the user's picks stay.
void ViewerFolderPage::MergeEntries(std::vector<std::unique_ptr<CNewAlbumObj>> records)
{
    if (records.empty())
        return;
    const auto order = [this](const CNewAlbumObj &r) {
        const auto it = m_listingOrder.find(r.m_strPath);
        // A record whose path is not in the listing sorts last.
        return it == m_listingOrder.end() ? INT_MAX : it->second;
    };
    for (auto &r : records) {
        const int at = order(*r);
        // Needs m_entries to be in listing order already. Among places 0, 1 and 3, a record of
        // place 2 goes in before 3.
        const auto pos = std::upper_bound(m_entries.begin(), m_entries.end(), at,
                                          [&](int a, const std::unique_ptr<CNewAlbumObj> &e) { return a < order(*e); });
        m_entries.insert(pos, std::move(r));
    }
    std::vector<const CAlbumObj *> shown;
    for (const auto &e : m_entries)
        shown.push_back(e.get());
    m_grid->ReplaceItems(std::move(shown));
    Report();
}

void ViewerFolderPage::EntriesReady(int handedOver, std::vector<std::unique_ptr<CNewAlbumObj>> records)
{
    // A batch at a time: the bar is drawn at most as often as batches come.
    m_progress->setValue(handedOver);
    // Files can be dealt with without yielding a record; the bar has moved on by then and the grid
    // needs no change.
    if (records.empty())
        return;
    std::vector<const CAlbumObj *> shown;
    for (auto &r : records) {
        // The pointer is taken before the record moves into m_entries; the object stays where it
        // is, so it remains valid.
        shown.push_back(r.get());
        m_entries.push_back(std::move(r));
    }
    // Rows show as their thumbnails come, and what the user picked
    // meanwhile stays picked.
    m_grid->AppendItems(shown);
    Report();
}

// Runs at the end of a full refresh and of a merge, and stores the page's whole list, not just the
// last batch.
void ViewerFolderPage::RefreshFinished(bool)
{
    m_progressRow->hide();
    // A cancelled refresh keeps what it made, as a finished one.
    if (!m_bSaveList || m_entries.empty() || m_folders.isEmpty())
        return;
    AlbumRecords records;
    // Copies are written because the grid goes on showing the originals.
    for (const auto &e : m_entries)
        records.push_back(std::make_unique<CNewAlbumObj>(*e));
    const QString path = FolderListCachePath(m_sheet.Folders().cache, m_folders.first());
    // The cache folder may not exist yet, and opening the file for writing does not create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteRecordFile(path, records);
}

void ViewerFolderPage::CancelRefresh()
{
    // Called at many points without asking whether a job is running, among them the start of each
    // refresh and the destructor.
    m_job.Cancel();
    m_progressRow->hide();
}

void ViewerFolderPage::AddSelectionToFavorites(FavoriteList &favorites)
{
    ViewerPage::AddSelectionToFavorites(favorites);
}

QString ViewerFolderPage::LocateItemFile(int index)
{
    return ViewerPage::LocateItemFile(index);
}

// --- bookmarks ---

void ViewerFolderPage::LoadBookmarks()
{
    m_bookmarks->clear();
    Profile &p = Profile::app();
    // The limits keep a negative or huge count in the profile from driving the loop.
    const int count = std::clamp(p.GetProfileInt("Bookmarks", "Count", 0), 0, 1000);
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << codepage::toUnicode(p.GetProfileString("Bookmarks", "Bookmark" + std::to_string(i)));
    list.sort(Qt::CaseSensitive);
    m_bookmarks->addItems(list);
    // Nothing is selected when no folder is shown yet, as on the call from Initialize.
    m_bookmarks->setCurrentIndex(m_folders.isEmpty() ? -1 : m_bookmarks->findText(m_folders.first()));
}

// Entries are numbered from 1. When the list shrinks from 5 to 3, entries 4 and 5 stay in the
// profile, but LoadBookmarks stops at the count.
void ViewerFolderPage::StoreBookmarks(const QStringList &list)
{
    Profile &p = Profile::app();
    p.WriteProfileInt("Bookmarks", "Count", int(list.size()));
    for (int i = 0; i < list.size(); ++i)
        p.WriteProfileString("Bookmarks", "Bookmark" + std::to_string(i + 1),
                             codepage::fromUnicodeLossy(list[i]));
}

void ViewerFolderPage::AddBookmark()
{
    // Folder names differ by case on Linux: "Photos" and "photos" are two.
    if (m_folders.isEmpty() || m_bookmarks->findText(m_folders.first(), Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    // The new entry stands at the top of the box until the list is next loaded and sorted.
    m_bookmarks->insertItem(0, m_folders.first());
    m_bookmarks->setCurrentIndex(0);
    QStringList list;
    for (int i = 0; i < m_bookmarks->count(); ++i)
        list << m_bookmarks->itemText(i);
    StoreBookmarks(list);
}

void ViewerFolderPage::JumpToBookmark(int index)
{
    const QString folder = m_bookmarks->itemText(index);
    // Choosing the folder already remembered does not load it again.
    if (index < 0 || folder == m_strRemembered)
        return;
    m_strRemembered = folder;
    if (!SelectFolderInTree(folder))
        SetFolderList({folder});
}

void ViewerFolderPage::EditBookmarks()
{
    BookmarkDialog dlg(this);
    for (int i = 0; i < m_bookmarks->count(); ++i)
        dlg.m_list << m_bookmarks->itemText(i);
    const QStringList before = dlg.m_list;
    const int result = dlg.DoModal();
    // Cancelling throws the dialog's edits away; a jump or a close keeps them.
    const QStringList list = result == IDCANCEL ? before : dlg.m_list;
    // The chosen row counts in the edited list, which TakeOut filled from the same list box, so
    // both match even after deletions and moves.
    if (result == BookmarkDialog::kJump && dlg.m_nChosen >= 0 && dlg.m_nChosen < list.size() &&
        list[dlg.m_nChosen] != m_strRemembered) {
        m_strRemembered = list[dlg.m_nChosen];
        if (!SelectFolderInTree(m_strRemembered))
            SetFolderList({m_strRemembered});
    }
    m_bookmarks->clear();
    QStringList sorted = list;
    sorted.sort(Qt::CaseSensitive);
    m_bookmarks->addItems(sorted);
    StoreBookmarks(list);
    // Shows the remembered folder, or nothing if it is not among the bookmarks.
    m_bookmarks->setCurrentIndex(m_bookmarks->findText(m_strRemembered, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

BookmarkDialog::BookmarkDialog(QWidget *parent) : ui::Dialog(parent), m_listBox(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("ﾌﾞｯｸﾏｰｸ"));
    m_listBox->setObjectName(QStringLiteral("id1737"));
    m_delete = MakeViewerButton(QStringLiteral("削除(&D)"), 1983, this);
    m_up = MakeViewerButton(QStringLiteral("↑"), 1055, this);
    m_down = MakeViewerButton(QStringLiteral("↓"), 1049, this);
    m_jump = MakeViewerButton(QStringLiteral("ｼﾞｬﾝﾌﾟ(&J)"), 1746, this);
    auto *close = MakeViewerButton(QStringLiteral("閉じる(&C)"), 1750, this);
    auto *column = new QVBoxLayout;
    for (QPushButton *b : {m_delete, m_up, m_down, m_jump, close})
        column->addWidget(b);
    column->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_listBox, 1);
    layout->addLayout(column);
    QObject::connect(m_listBox, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    QObject::connect(m_delete, &QPushButton::clicked, this, [this] { Delete(); });
    QObject::connect(m_up, &QPushButton::clicked, this, [this] { Move(-1); });
    QObject::connect(m_down, &QPushButton::clicked, this, [this] { Move(1); });
    QObject::connect(m_jump, &QPushButton::clicked, this, [this] { Jump(); });
    QObject::connect(close, &QPushButton::clicked, this, [this] { Close(); });
}

bool BookmarkDialog::OnInitDialog()
{
    QStringList sorted = m_list;
    sorted.sort(Qt::CaseSensitive);
    m_listBox->addItems(sorted);
    m_listBox->setCurrentRow(m_nChosen);
    // Called directly because setCurrentRow sends no signal when the row does not change.
    UpdateButtons();
    return true;
}

void BookmarkDialog::UpdateButtons()
{
    const int row = m_listBox->currentRow();
    // A row can be current without being selected, and the buttons need both.
    const bool any = row >= 0 && m_listBox->currentItem() && m_listBox->currentItem()->isSelected();
    m_delete->setEnabled(any);
    m_jump->setEnabled(any);
    m_up->setEnabled(any && row > 0);
    m_down->setEnabled(any && row < m_listBox->count() - 1);
}

void BookmarkDialog::Delete()
{
    const int row = m_listBox->currentRow();
    if (row < 0)
        return;
    delete m_listBox->takeItem(row);
    // Removing a row makes a neighbour current; clearing that keeps a second press from deleting
    // it unasked.
    m_listBox->setCurrentRow(-1);
    m_listBox->clearSelection();
    UpdateButtons();
}

void BookmarkDialog::Move(int by)
{
    const int row = m_listBox->currentRow(), to = row + by;
    if (row < 0 || to < 0 || to >= m_listBox->count())
        return;
    // The target counts in the list without the item: moving B down in A B C D takes it out,
    // leaving A C D, and inserts it at 2 for A C B D.
    QListWidgetItem *item = m_listBox->takeItem(row);
    m_listBox->insertItem(to, item);
    // The selection follows the item, so the same button can be pressed repeatedly.
    m_listBox->setCurrentRow(to);
    UpdateButtons();
}

// Has to run before EndDialog, as EditBookmarks reads these two fields once DoModal returns. The
// row is -1 when none is current.
void BookmarkDialog::TakeOut()
{
    m_list.clear();
    for (int i = 0; i < m_listBox->count(); ++i)
        m_list << m_listBox->item(i)->text();
    m_nChosen = m_listBox->currentRow();
}

void BookmarkDialog::Jump()
{
    TakeOut();
    // Without a chosen row the dialog stays open.
    if (m_listBox->count() > 0 && m_nChosen >= 0)
        EndDialog(kJump);
}

void BookmarkDialog::Close()
{
    TakeOut();
    EndDialog(kClose);
}

// --- favourites ---

ViewerFavoritesPage::ViewerFavoritesPage(ViewerSheet &sheet) : ViewerPage(sheet, QStringLiteral("お気に入り"))
{
    m_delete = MakeViewerButton(QStringLiteral("お気に入りから削除"), 1205, this);
    m_clear = MakeViewerButton(QStringLiteral("お気に入りをクリア"), 1206, this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_clear);
    row->addStretch();
    row->addWidget(m_delete);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(row);
    // The favourites are picked several at a time unless the sheet says
    // otherwise when the page comes up.
    QObject::connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    QObject::connect(m_clear, &QPushButton::clicked, this, [this] { ClearAll(); });
    // The delete button follows every click in the grid, not only a reload.
    m_grid->selectionChanged = [this] { UpdateOwnButtons(); };
    Reload();
}

// The grid's indices equal those of the favourites list, which DeleteSelected relies on. SetItems
// sends no selectionChanged, so the buttons are updated by hand.
void ViewerFavoritesPage::Reload()
{
    m_grid->SetItems(ItemsOf(m_sheet.Favorites().entries));
    UpdateOwnButtons();
}

void ViewerFavoritesPage::Activate()
{
    ViewerPage::Activate();
    UpdateOwnButtons();
}

void ViewerFavoritesPage::UpdateOwnButtons()
{
    m_clear->setEnabled(m_grid->ItemCount() > 0);
    m_delete->setEnabled(!m_grid->Selection().empty());
    Report();
}

QString ViewerFavoritesPage::LocateItemFile(int index)
{
    const CAlbumObj *r = m_grid->Item(index);
    // Such a record carries its picture as its thumbnail, so no file is looked for.
    if (!r || (r->m_dwFlags & CAlbumObj::kThumbnailIsPicture))
        return {};
    return ViewerPage::LocateItemFile(index);
}

void ViewerFavoritesPage::AcceptCurrent()
{
    const CAlbumObj *r = m_grid->Item(m_grid->Current());
    if (m_grid->MultiSelect() || !r)
        return;
    // A favourite that is its own picture is handed to the sheet as an image; the others go
    // through their file in the base class.
    if ((r->m_dwFlags & CAlbumObj::kThumbnailIsPicture) && r->HasThumbnail()) {
        m_sheet.AcceptImage(r->ThumbnailImage(), ViewerSheet::FavoriteImage);
        return;
    }
    ViewerPage::AcceptCurrent();
}

QImage ViewerFavoritesPage::SelectedImage()
{
    const CAlbumObj *r = m_grid->Item(m_grid->Current());
    if (r && (r->m_dwFlags & CAlbumObj::kThumbnailIsPicture))
        return r->ThumbnailImage();
    return ViewerPage::SelectedImage();
}

void ViewerFavoritesPage::DeleteSelected()
{
    if (messageBox(QStringLiteral("選択されている画像が削除されます。よろしいですか？"), MB_YESNO, this) != IDYES)
        return;
    // A copy, so the indices do not depend on the grid while the list changes.
    std::vector<int> selection = m_grid->Selection();
    m_sheet.Favorites().Remove(selection);
    // Until this runs, the grid still points to the removed entries, so nothing that repaints may
    // come between.
    Reload();
}

void ViewerFavoritesPage::ClearAll()
{
    if (messageBox(QStringLiteral("お気に入りの画像がすべて消去されます。よろしいですか？"), MB_YESNO, this) !=
        IDYES)
        return;
    // As after a removal, the grid must be reloaded at once because its pointers are no longer
    // good.
    m_sheet.Favorites().Clear();
    Reload();
}
