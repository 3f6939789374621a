// The new and open commands and the routine every opened file goes through:
// layout documents open in their window (one at a time), layout files and
// generic data files are read into the open document.
#include "app/FileKinds.h"
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "document/DocFileHeader.h"
#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "platform/Codepage.h"
#include "platform/File.h"
#include "platform/FileErrors.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/ui/DocTemplate.h"
#include "sheets/SheetList.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/SelectForm.h"

#include <QDir>
#include <QFileInfo>

namespace {


// The paper a first start offers: the paper dialog preselects it, and the
// new layout on the paper used last takes it, upright, while no paper has
// been used yet (the shipped list does not begin with it).
const char *const kFirstMaker = "\x92\xe8\x8c\x60";                     // 定形
const char *const kFirstPaper = "\x92\xe8\x8c\x60\x81\x46\x41\x34"; // 定形：A4

QString BadFileMessage()
{
    return QStringLiteral("Veskのファイルでないか、ファイルが壊れています。");
}

// The sheet record the next new document copies, for the time of its
// creation.
class PendingSheetScope
{
public:
    PendingSheetScope(CVeskPrintApp &app, const FORMDATA *sheet, int portrait, int sameLayout) : m_app(app)
    {
        app.m_pNewFormData = sheet;
        app.m_nNewPortrait = portrait;
        app.m_nNewSameLayout = sameLayout;
    }
    ~PendingSheetScope() { m_app.m_pNewFormData = nullptr; }

private:
    CVeskPrintApp &m_app;
};

} // namespace

bool CVeskPrintApp::LoadSheetLists(SheetStore &store)
{
    QDir::setCurrent(m_strExecFolder);
    store.cacheFolder = m_folders.cache.toLocal8Bit().toStdString();
    if (!LoadAllSheetLists(store, m_strExecFolder.toStdString(), UserSheetFolder().toStdString())) {
        messageBox(strings::text(IDS_SHEETLIST_UNREADABLE) + QLatin1Char('\n') +
                       MissingDataText(QString::fromLatin1(sheetlists::kMainList)),
                   MB_OK | MB_ICONEXCLAMATION, DialogParent());
        return false;
    }
    return true;
}

QString CVeskPrintApp::UserSheetFolder() const
{
    return m_folders.appData;
}

bool CVeskPrintApp::CloseLayoutDocuments(bool force, CVeskDoc *except)
{
    if (!m_pLayoutTemplate)
        return true;
    for (ui::Document *doc : std::vector<ui::Document *>(m_pLayoutTemplate->GetDocuments())) {
        if (doc == except)
            continue;
        if (!force && !doc->SaveModified())
            return false;
        doc->OnCloseDocument();
    }
    return true;
}

void CVeskPrintApp::OnFileNew()
{
    PaperChoice choice;
    CVeskDoc *active = ActiveLayoutDocument();
    if (!ChoosePaper(active, true, choice))
        return;
    RememberPaperChoice(choice);
    if (!CloseLayoutDocuments(false, nullptr))
        return;
    SaveLastPaper(choice.chosen, choice.portrait, choice.sameLayout);
    PendingSheetScope scope(*this, &choice.chosen, choice.portrait, choice.sameLayout);
    m_pLayoutTemplate->OpenDocumentFile(QString());
}

bool CVeskPrintApp::ChoosePaper(CVeskDoc *active, bool forNew, PaperChoice &choice)
{
    if (active) {
        choice.chosen.CopyFrom(active->Sheet);
        choice.portrait = active->Portrait;
        choice.sameLayout = active->SameLayout;
    }
    if (paperChoiceHook)
        return paperChoiceHook(choice.chosen, choice.portrait, choice.sameLayout);
    CSelectForm dlg(DialogParent());
    if (forNew) {
        dlg.m_strMaker = GetProfileString("Paper", "CompanyName", kFirstMaker);
        dlg.m_strPaperName = GetProfileString("Paper", "PaperName", kFirstPaper);
        dlg.m_nSize = GetProfileInt("Paper", "PaperSize", 0);
    } else if (active) {
        // The paper of the layout, among all sizes.
        dlg.m_strMaker = active->Sheet.companyName.empty() ? active->Sheet.groupName : active->Sheet.companyName;
        dlg.m_strPaperName = active->Sheet.productName;
        dlg.m_nSize = 3;
    }
    if (active) {
        dlg.m_current.CopyFrom(active->Sheet);
        dlg.m_bHasDocument = true;
        dlg.m_bDocPortrait = active->Portrait;
        dlg.m_bDocSameLayout = active->SameLayout;
        m_pCurrentDoc = active;
    }
    dlg.m_strListFolder = m_strExecFolder.toStdString();
    dlg.m_strUserFolder = UserSheetFolder().toStdString();
    if (forNew)
        dlg.m_openFileCommand = [this, &dlg]() {
            dlg.EndDialog(2);
            OnFileOpen();
        };
    if (!LoadSheetLists(dlg.m_store))
        return false;
    if (dlg.DoModal() != IDOK)
        return false;
    choice.chosen.CopyFrom(dlg.m_chosen);
    choice.portrait = dlg.m_bChosenPortrait;
    choice.sameLayout = dlg.m_bChosenSameLayout;
    choice.maker = dlg.m_strMaker;
    choice.paperName = dlg.m_strPaperName;
    choice.size = dlg.m_nSize;
    choice.fromDialog = true;
    return true;
}

void CVeskPrintApp::RememberPaperChoice(const PaperChoice &choice)
{
    if (!choice.fromDialog)
        return;
    WriteProfileString("Paper", "CompanyName", choice.maker);
    WriteProfileString("Paper", "PaperName", choice.paperName);
    WriteProfileInt("Paper", "PaperSize", choice.size);
}

void CVeskPrintApp::OnFileNewA4()
{
    QDir::setCurrent(m_strExecFolder);
    if (!CloseLayoutDocuments(false, nullptr))
        return;
    FORMDATA last;
    int portrait = 1, sameLayout = 1;
    const bool found = LoadLastPaper(last, portrait, sameLayout);
    // Without the paper used last the document keeps the sheet it starts with.
    PendingSheetScope scope(*this, found ? &last : nullptr, portrait, sameLayout);
    m_pLayoutTemplate->OpenDocumentFile(QString());
}

bool CVeskPrintApp::LoadLastPaper(FORMDATA &out, int &portrait, int &sameLayout)
{
    FormFindValues values;
    values.group = GetProfileString("FORMDATA", "groupName");
    values.maker = GetProfileString("FORMDATA", "companyName");
    values.model = GetProfileString("FORMDATA", "productName");
    // Nothing remembered yet: the first sheet of the lists would be
    // whatever they begin with (A3, on its side), not the A4 the command
    // is named after.
    const Profile &profile = GetProfile();
    const bool firstStart = !profile.HasProfileValue("FORMDATA", "groupName") &&
                            !profile.HasProfileValue("FORMDATA", "companyName") &&
                            !profile.HasProfileValue("FORMDATA", "productName");
    if (firstStart) {
        values.group = kFirstMaker;
        values.maker = kFirstMaker;
        values.model = kFirstPaper;
    }
    portrait = GetProfileInt("FORMDATA", "Portrait", firstStart ? 1 : 0) != 0;
    sameLayout = GetProfileInt("FORMDATA", "SameLayout", firstStart ? 1 : 0) != 0;
    SheetStore store;
    if (!LoadSheetLists(store))
        return false;
    std::vector<FORMDATA *> found;
    CFormFind::FilterSheets(values, found, store.sheets);
    if (found.empty()) {
        messageBox(QStringLiteral("用紙が見つかりません。"), MB_OK | MB_ICONEXCLAMATION, DialogParent());
        return false;
    }
    out.CopyFrom(*found.front());
    return true;
}

void CVeskPrintApp::SaveLastPaper(const FORMDATA &rec, int portrait, int sameLayout)
{
    WriteProfileInt("FORMDATA", "Portrait", portrait ? 1 : 0);
    WriteProfileInt("FORMDATA", "SameLayout", sameLayout ? 1 : 0);
    WriteProfileString("FORMDATA", "groupName", rec.groupName);
    WriteProfileString("FORMDATA", "companyName", rec.companyName);
    WriteProfileString("FORMDATA", "productName", rec.productName);
}

void CVeskPrintApp::OnFileOpen()
{
    QString path;
    if (fileDialogHook) {
        if (!fileDialogHook(true, QString::fromUtf8(kOpenFilter), path))
            return;
    } else {
        CViewFileDialog dlg(QString(), QString(), CViewFileDialog::DocumentMode, QString::fromUtf8(kOpenFilter),
                            DialogParent());
        dlg.SetInitialFolder(GetInitialFileFolder());
        if (dlg.DoModal() != IDOK)
            return;
        path = dlg.GetPathName();
    }
    if (OpenDocumentFile(path))
        RememberFileFolder(path);
}

ui::Document *CVeskPrintApp::OpenDocumentFile(const QString &path)
{
    // A file that cannot be read at all (not there, not the user's to read,
    // a pipe or a device) is told as that: it says nothing about what the
    // file holds.
    {
        QFile file(path);
        if (!OpenForReading(file)) {
            messageBox(QStringLiteral("%1 を開けません。\n%2").arg(QDir::toNativeSeparators(path), fileerrors::describe(file)),
                       MB_OK | MB_ICONEXCLAMATION, DialogParent());
            return nullptr;
        }
    }
    // However the file comes (the open dialog, the recent files, a drop),
    // what is being typed is part of the document it may replace or close.
    if (!SettleEditing())
        return nullptr;
    const bool layout = IsLayoutFile(path);
    const bool data = !layout && IsGenericDataFile(path);
    if (layout || data) {
        CVeskDoc *target = ActiveLayoutDocument();
        if (!target) {
            m_pLayoutTemplate->OpenDocumentFile(QString());
            const auto &docs = m_pLayoutTemplate->GetDocuments();
            target = docs.empty() ? nullptr : dynamic_cast<CVeskDoc *>(docs.front());
            if (!target)
                return nullptr;
        }
        if (target->IsModified() && !target->AskToSave())
            return nullptr;
        const bool ok = layout ? target->LoadLayoutFile(path) : target->LoadGenericDataFile(path);
        if (!ok)
            return nullptr;
        if (layout)
            SyncPrinterWithDocPaper(*target);
        AddToRecentFileList(path);
        return target;
    }

    // A document open from this file comes to the front instead: read again,
    // its window and the file would part ways when it saved its changes.
    if (ui::Document *open = ActivateOpenDocument(*m_pLayoutTemplate, path))
        return open;
    const QString ext = path.right(3).toUpper();
    if (!IsDocumentExtension(ext) ||
        (ext != QLatin1String("VP1") && ext != QLatin1String("VP2") && !HasDocFileSignature(path, DOCMODE_DOCUMENT))) {
        messageBox(BadFileMessage(), MB_OK | MB_ICONEXCLAMATION, DialogParent());
        return nullptr;
    }
    // The file is read into a document of its own first; the open layout is
    // closed only once the new one stands (the document's open does that).
    m_bOpenCalledOff = false;
    ui::Document *doc = m_pLayoutTemplate->OpenDocumentFile(path);
    if (!doc) {
        // A file that could not be read is followed by the paper choice
        // when no layout is left open; an open the user called off, or a
        // layout still open, stays as it was.
        if (!m_bOpeningFromShell && !m_bOpenCalledOff && m_pLayoutTemplate->GetDocuments().empty())
            OnFileNew();
        return nullptr;
    }
    if (ext != QLatin1String("VPF")) {
        // An older version is saved as a new current file, never over it.
        m_pLayoutTemplate->SetDefaultTitle(doc);
        doc->SetModifiedFlag(true);
        static_cast<CVeskDoc *>(doc)->SetTitleFromFileName();
    } else if (!m_cmdInfo.IsPrintVerb()) {
        // Printed from the command line, the file is only read.
        static_cast<CVeskDoc *>(doc)->LockFile();
    }
    if (auto *vdoc = dynamic_cast<CVeskDoc *>(doc))
        SyncPrinterWithDocPaper(*vdoc);
    return doc;
}
