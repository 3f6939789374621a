// The application's commands around the documents: the start menu and the
// launch of the wizard, the about box, the user's own sheets saved to and
// taken from a folder, the supported-paper page and the web pages.
#include "app/AboutDlg.h"
#include "app/FirstMenuDlg.h"
#include "app/MainFrame.h"
#include "app/Version.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "view/VeskView.h"
#include "platform/Codepage.h"
#include "platform/File.h"
#include "platform/Messages.h"
#include "platform/SaveFile.h"
#include "platform/Strings.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "sheets/UserSheetFile.h"
#include "sheets/dialogs/UserSheet.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

namespace {

constexpr unsigned ID_ABOUT = ui::ID_APP_ABOUT;
constexpr unsigned ID_USER_SHEET_CREATE = 32864;
constexpr unsigned ID_SAVE_USER_SHEETS = 32973;
constexpr unsigned ID_IMPORT_USER_SHEETS = 32975;
constexpr unsigned ID_SUPPORTED_PAPERS = 33021;
constexpr unsigned ID_MAKER_WEB_PAGE = 32945;
constexpr unsigned ID_SELLER_WEB_PAGE = 32944;
constexpr unsigned ID_CENTRE_SHEET = 32937;

constexpr unsigned IDS_DISCARD_OPEN_DATA = 42117;
constexpr unsigned IDS_EMPTY_DOCUMENT_FAILED = 61700;
constexpr unsigned IDS_BROWSER_FAILED = 42111;
constexpr unsigned IDS_MAKER_PAGE = 42074;
constexpr unsigned IDS_SELLER_PAGE = 42073;

constexpr int kWizardFinish = 12325;
constexpr int kWizardCancel = 2;


// The name the saved and taken lists carry in a folder.
const QString kSavedListName = QStringLiteral("user.vli");

// The list file in a folder: a file named like it in any case (a list
// copied from another computer may be in capitals), else the saved name.
QString ListFileIn(const QString &folder)
{
    const QDir dir(folder);
    const QStringList found = dir.entryList({kSavedListName}, QDir::Files | QDir::Hidden | QDir::System);
    return dir.filePath(found.isEmpty() ? kSavedListName : found.front());
}

// Copies a file whole over another through a temporary beside it: a copy
// that fails leaves the target as it was.
bool CopyOver(const QString &source, const QString &target)
{
    QFile in(source);
    if (!OpenForReading(in))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return CommitSaveFile(out);
}

// Copies the user's list to its backup name, replacing an older backup.
bool KeepUserSheetBackup(const QString &list)
{
    return CopyOver(list, QString::fromLocal8Bit(UserSheetBackupName(list.toLocal8Bit().toStdString()).c_str()));
}

} // namespace

void CVeskPrintApp::RegisterShellCommands()
{
    OnCommand(ID_START_MENU, [this](unsigned) { OnStartMenu(); });
    OnCommand(ID_ABOUT, [this](unsigned) { OnAbout(); });
    OnCommand(ID_USER_SHEET_CREATE, [this](unsigned) { OnUserSheetCreate(); });
    OnCommand(ID_SAVE_USER_SHEETS, [this](unsigned) { OnSaveUserSheets(); });
    OnUpdate(ID_SAVE_USER_SHEETS, [this](ui::CmdUI &ui) { ui.Enable(CanSaveUserSheets()); });
    OnCommand(ID_IMPORT_USER_SHEETS, [this](unsigned) { OnImportUserSheets(); });
    OnCommand(ID_SUPPORTED_PAPERS, [this](unsigned) { OnSupportedPaperList(); });
    OnCommand(ID_MAKER_WEB_PAGE, [this](unsigned) { OnMakerWebPage(); });
    OnCommand(ID_SELLER_WEB_PAGE, [this](unsigned) { OnSellerWebPage(); });
}

// ------------------------------------------------------------- start menu

void CVeskPrintApp::OnStartMenu()
{
    const int toSheetInfo = GetProfileInt("Config", "ToSheetInfo", 0);
    int answer;
    if (m_bFirstStart && toSheetInfo == 1) {
        answer = CFirstMenuDlg::kNew;
    } else {
        CFirstMenuDlg dlg(DialogParent());
        answer = dlg.DoModal();
    }
    m_bFirstStart = false;
    DispatchStartAnswer(answer);
}

void CVeskPrintApp::DispatchStartAnswer(int answer)
{
    if (answer == CFirstMenuDlg::kNew || answer == 1) {
        OnFileNew();
    } else if (answer == CFirstMenuDlg::kOpen) {
        OnFileOpen();
    } else if (IsWizardKind(answer)) {
        RunWizard(answer);
    } else if (answer == CFirstMenuDlg::kClosed) {
        return;
    } else if (m_pMainFrame) {
        // Posted, so that the menu is gone before the program ends.
        QTimer::singleShot(0, m_pMainFrame, [this] {
            if (m_pMainFrame)
                m_pMainFrame->ExecuteCommand(ui::ID_APP_EXIT);
        });
    }
}

void CVeskPrintApp::ShowWizardLabel(CVeskDoc &built)
{
    // A design per label: the layout opens on the label just designed, not
    // on an empty first one, with the label switch dialog to reach the others.
    const int label = m_nWizardBuiltLabel;
    m_nWizardBuiltLabel = -1;
    if (built.SameLayout || label < 0 || label >= built.LabelCount())
        return;
    if (CVeskView *view = CVeskView::Of(&built))
        view->SwitchToLabel(label);
    if (m_pMainFrame && built.LabelCount() > 1)
        m_pMainFrame->ShowLabelChangeDlg();
}

int CVeskPrintApp::RunWizard(int kind)
{
    // Without a wizard there is nothing to discard the open layout for.
    if (!wizardSheetHook)
        return 0;
    if (CVeskDoc *open = ActiveLayoutDocument(); open && open->IsModified()) {
        if (messageBox(IDS_DISCARD_OPEN_DATA, MB_YESNO | MB_ICONQUESTION, DialogParent()) != IDYES)
            return 0;
    }
    CVeskDoc *built = nullptr;
    m_nWizardBuiltLabel = -1;
    m_bWizardRunning = true;
    const int result = wizardSheetHook(kind, built);
    m_bWizardRunning = false;

    if (result == kWizardCancel) {
        m_pNewFormData = nullptr;
        return 1;
    }
    if (result != kWizardFinish) {
        // The wizard's way back.
        OnStartMenu();
        return 1;
    }
    if (built) {
        CloseLayoutDocuments(true, built);
        // The document must outlive a frame that cannot be made.
        const bool autoDelete = built->m_bAutoDelete;
        built->m_bAutoDelete = false;
        ui::ChildFrame *frame = m_pLayoutTemplate->CreateNewFrame(built);
        built->m_bAutoDelete = autoDelete;
        if (!frame) {
            messageBox(IDS_EMPTY_DOCUMENT_FAILED, MB_OK | MB_ICONEXCLAMATION, DialogParent());
            return 0;
        }
        m_pLayoutTemplate->SetDefaultTitle(built);
        m_pLayoutTemplate->InitialUpdateFrame(frame, built);
        built->SetModifiedFlag(true);
        built->BackSideEnabled = 1;
        ShowWizardLabel(*built);
    }
    if (m_pMainFrame)
        QTimer::singleShot(0, m_pMainFrame, [this] {
            if (m_pMainFrame)
                m_pMainFrame->ExecuteCommand(ID_CENTRE_SHEET);
        });
    m_pNewFormData = nullptr;
    return 1;
}

// -------------------------------------------------------------- about box

bool CVeskPrintApp::ReadFileVersion(const QString &modulePath, FixedFileVersion &out)
{
    // Only this program carries a version record: the one it was built with.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    if (modulePath.isEmpty() || QFileInfo(modulePath).canonicalFilePath() != self)
        return false;
    const app::VersionNumbers n = app::versionNumbers();
    const std::array<uint16_t, 4> v{uint16_t(n.major), uint16_t(n.minor), uint16_t(n.third), uint16_t(n.build)};
    out = FixedFileVersion::Make(v, v);
    return true;
}

void CVeskPrintApp::OnAbout()
{
    CAboutDlg dlg(DialogParent());
    if (CVeskDoc *doc = ActiveLayoutDocument())
        dlg.m_strPaper = QStringLiteral("用紙名 : %1 %2")
                             .arg(codepage::toUnicode(doc->Sheet.companyName), codepage::toUnicode(doc->Sheet.productName));
    FixedFileVersion version;
    if (ReadFileVersion(QCoreApplication::applicationFilePath(), version))
        dlg.m_strVersion = version.VersionText();
    dlg.m_strCurFolder = QDir::currentPath();
    dlg.m_strExecFolder = m_strExecFolder;
    dlg.DoModal();
}

// ------------------------------------------------------------ user sheets

void CVeskPrintApp::OnUserSheetCreate()
{
    // The manager reads the user's list (or what stands in for it) and
    // writes it back on OK, with its own messages.
    RunUserSheetManager(DialogParent(), m_strExecFolder.toStdString(), UserSheetFolder().toStdString(),
                        m_folders.cache.toLocal8Bit().toStdString());
}

bool CVeskPrintApp::CanSaveUserSheets() const
{
    return QFileInfo(QDir(UserSheetFolder()).filePath(strings::text(42057))).isFile();
}

void CVeskPrintApp::OnSaveUserSheets()
{
    // The folder used last, else the user's documents (the current folder
    // is the program's, read-only once installed).
    QString folder = m_strUserSheetFolder.isEmpty() ? m_folders.documents : m_strUserSheetFolder;
    if (!BrowseForFolder(QStringLiteral("退避フォルダの選択"), folder))
        return;
    m_strUserSheetFolder = folder;
    const QString target = ListFileIn(folder);
    const QString source = QDir(UserSheetFolder()).filePath(strings::text(42057));
    if (QFileInfo::exists(target) &&
        messageBox(QStringLiteral("すでにユーザーシートがあります。\n上書きしてよろしいですか？"), MB_YESNO | MB_ICONQUESTION,
                   DialogParent()) != IDYES)
        return;
    const QString shown = QDir::toNativeSeparators(folder);
    if (CopyOver(source, target))
        messageBox(QStringLiteral("%1 に %2 が保存されました。").arg(shown, kSavedListName), MB_OK | MB_ICONINFORMATION,
                   DialogParent());
    else
        messageBox(QStringLiteral("%1 へ保存できませんでした。").arg(shown), MB_OK | MB_ICONEXCLAMATION, DialogParent());
}

void CVeskPrintApp::OnImportUserSheets()
{
    QString folder = m_strUserSheetFolder.isEmpty() ? m_folders.documents : m_strUserSheetFolder;
    if (!BrowseForFolder(QStringLiteral("コピー元フォルダの選択"), folder))
        return;
    m_strUserSheetFolder = folder;
    const QString source = ListFileIn(folder);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists()) {
        messageBox(QStringLiteral("%1 に %2 がありませんでした。").arg(QDir::toNativeSeparators(folder), kSavedListName),
                   MB_OK | MB_ICONEXCLAMATION, DialogParent());
        return;
    }
    // A pipe, a device or a folder under the list's name is there, but is
    // no list to read: saying it is missing would send the user looking
    // for a file that stands in plain sight.
    if (!sourceInfo.isFile()) {
        messageBox(QStringLiteral("%1 は通常のファイルではないため、開けません。").arg(QDir::toNativeSeparators(source)),
                   MB_OK | MB_ICONEXCLAMATION, DialogParent());
        return;
    }
    // The chosen list must read whole before it may take the place of the
    // user's own: a damaged copy would put every sheet the user made out of
    // reach, with nothing left to go back to. The program always ends a list
    // with its end mark; a copy without it was cut short, perhaps right
    // after a whole sheet.
    SheetPtrList taken;
    size_t damaged = 0;
    bool endMarked = false;
    if (ReadUserSheetFile(source.toLocal8Bit().toStdString(), taken, nullptr, &damaged, &endMarked) !=
            UserListState::Read ||
        damaged != 0 || !endMarked) {
        messageBox(IDS_SHEETLIST_UNREADABLE, MB_OK | MB_ICONEXCLAMATION, DialogParent());
        return;
    }
    if (messageBox(QStringLiteral("ユーザーシートを上書きします。\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION,
                   DialogParent()) != IDYES)
        return;
    QDir().mkpath(UserSheetFolder());
    const QString target = QDir(UserSheetFolder()).filePath(strings::text(42057));
    // The list taken over stays beside it, as a save of the manager keeps
    // the one it replaces: the user may have wanted both.
    if (QFileInfo(target).isFile() && !KeepUserSheetBackup(target)) {
        messageBox(QStringLiteral("ユーザーシートの上書きに失敗しました。"), MB_OK | MB_ICONEXCLAMATION, DialogParent());
        return;
    }
    if (!CopyOver(source, target))
        messageBox(QStringLiteral("ユーザーシートの上書きに失敗しました。"), MB_OK | MB_ICONEXCLAMATION, DialogParent());
}

bool CVeskPrintApp::BrowseForFolder(const QString &title, QString &folder)
{
    if (folderDialogHook)
        return folderDialogHook(title, folder);
    const QString chosen = QFileDialog::getExistingDirectory(DialogParent(), title, folder);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

// -------------------------------------------------------- pages to browse

bool CVeskPrintApp::OpenWithDesktop(const QUrl &url)
{
    bool ok;
    if (openUrlHook)
        ok = openUrlHook(url);
    else
        ok = (!url.isLocalFile() || QFileInfo::exists(url.toLocalFile())) && QDesktopServices::openUrl(url);
    if (!ok)
        messageBox(IDS_BROWSER_FAILED, MB_OK | MB_ICONEXCLAMATION, DialogParent());
    return ok;
}

void CVeskPrintApp::OnSupportedPaperList()
{
    // The page ships with the data; a program started from the folder it
    // was built in has it beside itself.
    const QString name = QStringLiteral("対応用紙一覧.html");
    QString page = QDir(m_strExecFolder).filePath(name);
    if (!QFileInfo::exists(page)) {
        const QString built = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        if (QFileInfo::exists(built))
            page = built;
    }
    OpenWithDesktop(QUrl::fromLocalFile(page));
}

void CVeskPrintApp::OnMakerWebPage()
{
    OpenWithDesktop(QUrl(strings::text(IDS_MAKER_PAGE)));
}

void CVeskPrintApp::OnSellerWebPage()
{
    OpenWithDesktop(QUrl(strings::text(IDS_SELLER_PAGE)));
}
