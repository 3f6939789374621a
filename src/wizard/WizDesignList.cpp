/*
 * Collects the wizard's design files from disk, sorted and grouped for display. BuildDesignGroups
 * lets a Scan walk the folder recursively; a file whose head ReadDesignHead accepts goes into the
 * group of the folder it lies in, and groups left empty are dropped at the end. Sub-folders of
 * different depths all end up in one flat list. FindWizardDataFolder looks for the data folder
 * beside the program first and then on mounted discs.
 */
#include "wizard/WizDesignList.h"

#include "document/DocFileHeader.h"
#include "document/VeskDoc.h"
#include "image/DIB.h"
#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/File.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <algorithm>

namespace {

// A design tree is shipped data, but a damaged or looping tree must not
// hold the wizard up.
constexpr int kMaxDepth = 8;
constexpr int kMaxEntries = 20000;

// A folder name with characters code page 932 lacks still gets a group, under its lossy form.
std::string GroupName(const QString &folderName)
{
    return codepage::fromUnicode(folderName).value_or(codepage::fromUnicodeLossy(folderName));
}

// State of one walk. The entry count runs over the whole tree, so the limit holds for all folders
// together.
struct Scan {
    int paperCode = 0;
    int entries = 0;
    // Held by pointer: groups inserted later move the others along.
    std::vector<std::unique_ptr<WizDesignGroup>> groups;

    // The group of a sub-folder, inserted before the first whose name
    // compares lower, so that the groups stand in descending order.
    WizDesignGroup *AddGroup(const std::string &name)
    {
        const QString q = codepage::toUnicode(name);
        auto at = std::find_if(groups.begin(), groups.end(), [&](const auto &g) {
            return QString::compare(codepage::toUnicode(g->name), q, Qt::CaseInsensitive) < 0;
        });
        auto group = std::make_unique<WizDesignGroup>();
        group->name = name;
        // With C and A present, B goes in before A, which gives C, B, A; an equal name goes behind
        // its twin.
        return groups.insert(at, std::move(group))->get();
    }

    // The starting folder has depth 0 and no group yet, so designs are found down to eight levels
    // below it.
    void Folder(const QString &path, WizDesignGroup *group, int depth)
    {
        if (depth > kMaxDepth)
            return;
        const QDir dir(path);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo &entry : entries) {
            // This leaves one folder only, but the callers' loops stop at their next entry too, as
            // the count stays past the limit.
            if (++this->entries > kMaxEntries)
                return;
            if (entry.isDir()) {
                // A link could lead back up the tree and make the walk go round.
                if (entry.isSymLink())
                    continue;
                if (paperCode == 102 && entry.fileName() == QStringLiteral("曲名"))
                    continue;
                // The group is made before it is known whether the sub-folder holds a design;
                // BuildDesignGroups removes the empty ones.
                Folder(entry.filePath(), AddGroup(GroupName(entry.fileName())), depth + 1);
                continue;
            }
            if (!entry.fileName().right(4).toUpper().endsWith(QStringLiteral(".VWD")))
                continue;
            std::unique_ptr<CDIB> thumb;
            if (!ReadDesignHead(entry.filePath(), thumb))
                continue;
            if (!group)
                group = groups.insert(groups.begin(), std::make_unique<WizDesignGroup>())->get();
            auto &designs = group->designs;
            auto at = std::find_if(designs.begin(), designs.end(), [&](const WizDesignThumb &d) {
                return QString::compare(d.path, entry.filePath(), Qt::CaseInsensitive) > 0;
            });
            designs.insert(at, WizDesignThumb{std::move(thumb), entry.filePath()});
        }
    }
};

} // namespace

bool ReadDesignHead(const QString &path, std::unique_ptr<CDIB> &thumbnail)
{
    thumbnail.reset();
    QFile file(path);
    return OpenForReading(file) && ReadDesignHead(file, thumbnail);
}

// Positive kinds other than 1 and 2 are accepted without a picture.
bool ReadDesignHead(QIODevice &file, std::unique_ptr<CDIB> &thumbnail)
{
    thumbnail.reset();
    DocFileHeader head;
    if (!ReadDocFileHeader(file, head) || head.signature != DocFileSignature(DOCMODE_DOCUMENT))
        return false;
    try {
        // Declared before the archive, which points to it, so that it is destroyed after it.
        ArchiveDocument scope;
        scope.fileVersion = head.version;
        Archive ar(&file, Archive::Load);
        ar.m_pDocument = &scope;
        uint32_t stored = 0;
        ar >> stored;
        // Read as signed, 0xFFFFFFFF becomes -1 and is refused.
        const int32_t kind = int32_t(stored);
        if (kind <= 0)
            return false;
        if (kind == 1 || kind == 2) {
            auto dib = std::make_unique<CDIB>();
            if (kind == 1)
                dib->Serialize(ar);
            else if (!SerializeDibCompressed(ar, *dib))
                return false;
            if (!dib->IsEmpty())
                thumbnail = std::move(dib);
        }
        return true;
    } catch (const std::exception &) {
        // A damaged picture: the design cannot be shown, nor trusted to open.
        return false;
    }
}

std::vector<WizDesignGroup> BuildDesignGroups(const QString &folder, int paperCode)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    Scan scan;
    scan.paperCode = paperCode;
    scan.Folder(folder, nullptr, 0);
    std::vector<WizDesignGroup> groups;
    for (auto &g : scan.groups)
        if (!g->designs.empty())
            groups.push_back(std::move(*g));
    return groups;
}

QString FindWizardDataFolder(const QString &programFolder, bool *discFound)
{
    if (discFound)
        *discFound = false;
    const QString beside = QDir(programFolder).filePath(QStringLiteral("WIZDATA"));
    // An empty program folder would make the path relative to the current directory, hence the
    // test.
    if (!programFolder.isEmpty() && QFileInfo(beside).isDir())
        return beside;
    // Discs stand where drive letters stood: mounted optical file systems.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QByteArray type = volume.fileSystemType();
        if (type != "iso9660" && type != "udf")
            continue;
        // Set for any disc found, even one without the data folder.
        if (discFound)
            *discFound = true;
        const QString onDisc = QDir(volume.rootPath()).filePath(QStringLiteral("WIZDATA"));
        if (QFileInfo(onDisc).isDir())
            return onDisc;
    }
    return {};
}
