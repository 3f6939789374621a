// The document's side of opening, saving and closing: reading a document
// (one layout open at a time), saving with the file dialog, writing and
// reading layout and generic data files, and the save question.
#include "document/DocServices.h"
#include "document/VeskDoc.h"
#include "platform/File.h"
#include "foundation/FontList.h"
#include "parts/FontReplace.h"
#include "parts/LbPage.h"
#include "platform/Codepage.h"
#include "platform/Font.h"
#include "platform/Strings.h"
#include "platform/Messages.h"
#include "parts/LbOLEParts.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/View.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>
#include <QRegularExpression>

#include <algorithm>
#include <sys/stat.h>

namespace {

// "%1 はほかのVeskでも開かれています。…"
constexpr uint32_t kOpenElsewhere = 42870;

constexpr unsigned ID_SAVE_LAYOUT_FILE = 33037;
constexpr unsigned ID_SAVE_GENERIC_DATA = 33039;

const QString kDocumentFilter = QStringLiteral("Vesk１５形式(*VPF)|*.VPF||");
const QString kLayoutFilter = QStringLiteral("Veskレイアウト(*.VLF)|*.VLF||");
const QString kDataFilter = QStringLiteral("Vesk汎用データ(*.VDF)|*.VDF||");

QString UpperExtension(const QString &path)
{
    return path.right(3).toUpper();
}

} // namespace

void CVeskDoc::RegisterFileCommands()
{
    OnCommand(ID_SAVE_LAYOUT_FILE, [this](unsigned) { OnSaveLayoutFile(); });
    OnCommand(ID_SAVE_GENERIC_DATA, [this](unsigned) { OnSaveGenericData(); });
}

void CVeskDoc::RegisterOleCommands()
{
    for (unsigned id : {ui::ID_EDIT_PASTE_LINK, ui::ID_OLE_INSERT_NEW, ui::ID_OLE_EDIT_LINKS, ui::ID_OLE_EDIT_CONVERT})
        OnCommand(id, [](unsigned) { ShowOleNotAvailable(); });
    OnCommandRange(ui::ID_OLE_VERB_FIRST, ui::ID_OLE_VERB_LAST, [](unsigned) { ShowOleNotAvailable(); });
}

bool CVeskDoc::OnOpenDocument(const QString &path)
{
    const QString ext = UpperExtension(path);
    if (ext == QLatin1String("VP1") || ext == QLatin1String("VP2")) {
        // The two oldest generations need their own loader, which this
        // program does not have.
        messageBox(QStringLiteral("旧バージョンのファイル（%1）は読み込めません。").arg(QFileInfo(path).fileName()),
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Taken before reading: a change made while the file is read is one
    // this document has not seen.
    const FileStamp stamp = StampOfFile(path);
    CFontList fileFonts;
    FileFontList = &fileFonts;
    const bool loaded = LoadFile(path, DOCMODE_DOCUMENT);
    if (loaded)
        FixMissingFonts();
    FileFontList = nullptr;
    if (!loaded)
        return false;
    m_fileStamp = stamp;
    SetModifiedFlag(false);
    // One layout at a time: the others are asked to save and closed. A
    // refusal fails this open; those closed before it stay closed.
    if (ui::DocTemplate *tmpl = GetDocTemplate()) {
        for (ui::Document *other : std::vector<ui::Document *>(tmpl->GetDocuments())) {
            if (other == this)
                continue;
            if (!other->SaveModified()) {
                DocServices::Get().OpenCalledOff();
                return false;
            }
            other->OnCloseDocument();
        }
    }
    UpdateAllViews(nullptr);
    if (!DocServices::Get().WizardRunning())
        DocServices::Get().SyncPrinterWithDocPaper(*this);
    return true;
}

namespace {

// What a face this computer lacks becomes: "ＭＳ 明朝", or the first installed
// face where not even that resolves.
struct FaceRepair {
    const CFontList *installed = DocServices::Get().InstalledFonts();
    std::string fallback;
    FaceRepair()
    {
        fallback = codepage::fromUnicodeLossy(strings::text(42047));
        if (!IsInstalled(fallback) && installed && installed->GetCount() > 0)
            fallback = installed->GetAt(0)->elfLogFont.faceName();
    }
    bool IsInstalled(const std::string &face) const
    {
        return (installed && installed->Find(face)) || fonts::isFaceInstalled(face);
    }
    bool Replaces(const std::string &face) const { return !face.empty() && !IsInstalled(face) && face != fallback; }
};

} // namespace

void CVeskDoc::FixMissingFonts()
{
    std::vector<CLbParts *> parts;
    for (auto *side : {&FrontPages, &BackPages})
        for (auto &page : *side)
            parts.insert(parts.end(), page->GetParts().begin(), page->GetParts().end());
    FixMissingFonts(parts);
    // The header and footer print in a face this computer has, like the
    // labels; an empty name stands for "ＭＳ 明朝" and is left as it is.
    const FaceRepair repair;
    if (repair.Replaces(HeaderFontFace))
        HeaderFontFace = repair.fallback;
}

void CVeskDoc::FixMissingFonts(const std::vector<CLbParts *> &parts)
{
    // Property 1 gives every face a part names; kinds that keep the face of
    // their half-width text apart (art text, merge frames) give it as 15.
    // Property 1 replaces them all.
    constexpr unsigned kFontNames = 1;
    constexpr unsigned kLatinFontNames = 15;
    std::vector<std::string> faces;
    for (CLbParts *part : parts)
        for (unsigned id : {kFontNames, kLatinFontNames}) {
            std::vector<std::string> names;
            part->GetProperty(id, &names, nullptr);
            for (std::string &name : names)
                if (!name.empty() && std::find(faces.begin(), faces.end(), name) == faces.end())
                    faces.push_back(std::move(name));
        }
    if (faces.empty())
        return;
    const FaceRepair repair;
    // A face this computer has is kept under the name the part gives it,
    // whatever name of it the file's own font list carries (a family has an
    // English and a Japanese name): the document keeps its typeface.
    FontReplacements list;
    for (const std::string &face : faces)
        if (repair.Replaces(face))
            list.push_back({face, repair.fallback});
    if (list.empty())
        return;
    for (CLbParts *part : parts)
        part->SetProperty(kFontNames, &list, nullptr);
}

bool CVeskDoc::DoSave(const QString &path, bool replace)
{
    // A cell being typed belongs in the file.
    if (!SettleEditing())
        return false;
    QString target = path;
    // A name without a folder (a document read from an older version) is
    // only a proposal.
    if (target.isEmpty() || QFileInfo(target).fileName() == target) {
        QString proposal = GetPathName();
        if (replace && proposal.isEmpty()) {
            proposal = GetTitle();
            const qsizetype cut = proposal.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
            if (cut >= 0)
                proposal.truncate(cut);
            proposal += QStringLiteral(".VPF");
        }
        proposal = QFileInfo(proposal).fileName();
        if (!DocServices::Get().PromptSaveFileName(proposal, kDocumentFilter, QStringLiteral("VPF")))
            return false;
        target = proposal;
    }
    if (!OnSaveDocument(target))
        return false;
    if (replace) {
        SetPathName(target);
        m_fileStamp = StampOfFile(target);
        LockFile();
    }
    return true;
}

CVeskDoc::FileStamp CVeskDoc::StampOfFile(const QString &path)
{
    FileStamp stamp;
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp;
    stamp.size = int64_t(st.st_size);
    stamp.seconds = int64_t(st.st_mtim.tv_sec);
    stamp.nanoseconds = int64_t(st.st_mtim.tv_nsec);
    return stamp;
}

namespace {
// Only a plain file can be a lock: reading a named pipe or a device at the
// lock's name would wait for ever, and a folder cannot be one. The document
// is then used without a lock, as where none can be made.
bool NoLockCanStandAt(const QString &lockName)
{
    struct stat st;
    return ::lstat(QFile::encodeName(lockName).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}
} // namespace

bool CVeskDoc::TakeLock(const QString &lockName)
{
    if (NoLockCanStandAt(lockName))
        return false;
    auto lock = std::make_unique<QLockFile>(lockName);
    // Only a lock whose program is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_pFileLock = std::move(lock);
    // Taken, perhaps from the timer's own signal: the timer goes once it
    // has returned.
    if (m_pLockRetry) {
        m_pLockRetry->stop();
        m_pLockRetry.release()->deleteLater();
    }
    return true;
}

void CVeskDoc::LockFile()
{
    const QString path = GetPathName();
    // The lock stands beside the file itself, however it was reached: a
    // copy of the program that opened it through a symbolic link finds the
    // same lock.
    const QFileInfo info(CanonicalPath(path));
    const QString lockName = info.absoluteDir().filePath(QStringLiteral(".%1.lock").arg(info.fileName()));
    if (m_pFileLock && m_pFileLock->fileName() == lockName)
        return;
    m_pFileLock.reset();
    m_pLockRetry.reset();
    // A bare name (a document of an older version) has no file to lock yet.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return;
    if (NoLockCanStandAt(lockName))
        return;
    if (TakeLock(lockName))
        return;
    QLockFile held(lockName);
    qint64 pid = 0;
    QString host, program;
    const bool known = held.getLockInfo(&pid, &host, &program);
    if (known && pid == QCoreApplication::applicationPid())
        return;
    // Let go just now: it is this copy's to take.
    if (!known && !QFileInfo::exists(lockName)) {
        TakeLock(lockName);
        return;
    }
    if (known && m_strToldOpenElsewhere != lockName) {
        m_strToldOpenElsewhere = lockName;
        messageBox(strings::text(kOpenElsewhere).arg(info.fileName()), MB_OK | MB_ICONINFORMATION);
    }
    m_pLockRetry = std::make_unique<QTimer>();
    m_pLockRetry->setInterval(2000);
    QObject::connect(m_pLockRetry.get(), &QTimer::timeout, [this, lockName] {
        if (!m_pFileLock)
            TakeLock(lockName);
    });
    m_pLockRetry->start();
}

bool CVeskDoc::AskToSave()
{
    if (!SettleEditing())
        return false;
    QString name = QFileInfo(GetPathName()).fileName();
    if (name.isEmpty())
        name = GetTitle();
    if (name.isEmpty())
        name = QStringLiteral("無題");
    switch (messageBox(QStringLiteral("%1 への変更を保存しますか?").arg(name), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void CVeskDoc::SetTitleFromFileName()
{
    // The file read is not the one this document will be saved to.
    m_pFileLock.reset();
    m_pLockRetry.reset();
    m_fileStamp = FileStamp();
    QString name = GetPathName();
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        name = name.mid(slash + 1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            name.truncate(dot);
    }
    SetPathName(name, false);
    SetTitle(name);
}

bool CVeskDoc::LoadLayoutFile(const QString &path)
{
    if (!LoadFile(path, DOCMODE_LAYOUT))
        return false;
    // A layout file from another computer may name faces this one lacks.
    FixMissingFonts();
    // The pages the views showed are gone: they start again from the first
    // label. A layout read into a document is a change to it.
    SetModifiedFlag(true);
    UpdateAllViews(nullptr);
    return true;
}

bool CVeskDoc::LoadGenericDataFile(const QString &path)
{
    if (!LoadFile(path, DOCMODE_DATA))
        return false;
    SetModifiedFlag(true);
    UpdateAllViews(nullptr);
    DocServices::Get().ShowReplacedRecords(*this);
    return true;
}

void CVeskDoc::OnSaveLayoutFile()
{
    SavePartFile(kLayoutFilter, QStringLiteral("vlf"), DOCMODE_LAYOUT);
}

void CVeskDoc::OnSaveGenericData()
{
    SavePartFile(kDataFilter, QStringLiteral("vdf"), DOCMODE_DATA);
}

void CVeskDoc::SavePartFile(const QString &filter, const QString &extension, int mode)
{
    // The document keeps its own file, title and modified flag.
    QString name;
    if (DocServices::Get().PromptSaveFileName(name, filter, extension))
        SaveFile(name, mode);
}
