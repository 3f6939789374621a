#include "app/VeskPrintApp.h"

#include "app/ChildFrame.h"
#include "view/VeskView.h"
#include "app/MainFrame.h"
#include "foundation/widgets/FontComboBox.h"
#include "app/SettingRanges.h"
#include "app/SplashWnd.h"
#include "document/VeskDoc.h"
#include "document/ViewFileDialog.h"
#include "foundation/widgets/PaletteConfigDlg.h"
#include "image/DIB.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "platform/postal/ZipIndex.h"
#include "sheets/SheetList.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Frames.h"
#include "view/RecordFollower.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMdiArea>
#include <QSessionManager>
#include <QThread>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

CVeskPrintApp *g_vesk = nullptr;

// Makes the folder when it is missing; false when it cannot be made.
bool MakeFolder(const QString &path)
{
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

double ProfileDouble(const Profile &profile, const char *entry, const char *def)
{
    const double v = QString::fromStdString(profile.GetProfileString("Tonbo", entry, def)).toDouble();
    if (const auto range = profile.Range("Tonbo", entry); range && !range->Holds(v))
        return QString::fromLatin1(def).toDouble();
    return v;
}

} // namespace

// ------------------------------------------------------------ command line

bool IsWizardKind(int answer)
{
    return answer == 115 || answer == 32954 || answer == 32956 || (answer >= 32959 && answer <= 32971) ||
           answer == 32986;
}

bool CommandLineInfo::Parse(const QStringList &args, QString *error, QString *missing, QString *refused)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option's value, or the name of the one that is missing.
        auto next = [&](QString &into, const char *name) {
            if (i + 1 >= args.size()) {
                if (missing)
                    *missing = QLatin1String(name);
                return false;
            }
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--print") || a == QLatin1String("/p")) {
            shellCommand = FilePrint;
            ok = next(fileName, "FILE");
        } else if (a == QLatin1String("--print-to") || a == QLatin1String("/pt")) {
            shellCommand = FilePrintTo;
            ok = next(fileName, "FILE") && next(printerName, "PRINTER");
        } else if (a == QLatin1String("--wizard")) {
            QString kind;
            ok = next(kind, "KIND");
            shellCommand = Wizard;
            if (ok) {
                bool number = false;
                wizardKind = kind.toInt(&number);
                if (!number || !IsWizardKind(wizardKind)) {
                    if (error)
                        *error = a + QLatin1Char(' ') + kind;
                    if (refused)
                        *refused = number ? QStringLiteral("no wizard has this kind") : QStringLiteral("KIND is a number");
                    return false;
                }
            }
        } else if (a == QLatin1String("--no-splash")) {
            showSplash = false;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            ok = false;
        } else if (fileName.isEmpty()) {
            shellCommand = FileOpen;
            fileName = a;
        } else {
            ok = false;
        }
        if (!ok) {
            if (error)
                *error = a;
            return false;
        }
    }
    // Printing from the shell shows no splash window.
    if (IsPrintVerb())
        showSplash = false;
    return true;
}

// ------------------------------------------------------------------ folders

UserFolders UserFolders::Make(const QString &dataHome, const QString &documents, const QString &execFolder,
                              const QString &title)
{
    UserFolders f;
    const QString seller = QDir(dataHome).filePath(QStringLiteral("Mirtal"));
    const QString app = QDir(seller).filePath(title);
    f.appData = MakeFolder(seller) && MakeFolder(app) ? app : execFolder;
    f.documents = documents;
    // Layouts, parts and gradients live with the program's data: the user's
    // data folder, each folder falling back to its parent.
    const QString candidate = MakeFolder(seller) ? seller : dataHome;
    const QString user = QDir(candidate).filePath(title);
    f.userData = MakeFolder(user) ? user : candidate;
    const QString parts = QDir(f.userData).filePath(QStringLiteral("部品"));
    const QString grad = QDir(f.userData).filePath(QStringLiteral("グラデーション"));
    f.parts = MakeFolder(parts) ? parts : f.userData;
    f.gradation = MakeFolder(grad) ? grad : f.userData;
    return f;
}

// ------------------------------------------------------------- application

CVeskPrintApp::CVeskPrintApp(Profile &profile, CommandLineInfo cmdInfo)
    : ui::Application(profile), m_cmdInfo(std::move(cmdInfo))
{
    g_vesk = this;
    // Every value read from the settings is read within what its field takes.
    profile.SetRanges(SettingRange);
    // Qt's own widgets read and show numbers in the default locale, which Qt
    // takes from the environment: under a German or French one a plain spin
    // box would take "1.000" for a thousand and the point of "2.5" for a
    // grouping mark. The interface is Japanese, and so are its numbers.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    m_pPreviousServices = DocServices::Install(this);
    m_pPreviousAppServices = AppServices::Install(&m_layoutServices);
    m_pPreviousViewServices = ViewServices::Install(&m_viewServices);
    // Every kind opens at least its position page; the property-page
    // libraries put their own sheets in place of these.
    RegisterPositionOnlySheets(m_partSheets);
    // "パレットの設定(&P)...": what is changed stays, whichever button closes it,
    // and is written before it closes: a palette file that cannot be written
    // leaves the dialog open with the colours.
    OnCommand(ID_PALETTE_SETTINGS, [this](unsigned) {
        CPaletteConfigDlg dialog(m_palette, m_folders.userData, DialogParent());
        dialog.beforeClose = [this] { return SavePalette(); };
        dialog.DoModal();
    });
    OnCommand(ID_FILE_NEW_A4, [this](unsigned) { OnFileNewA4(); });
    OnCommand(ID_PAPER_SETUP, [this](unsigned) { OnPaperSetup(); });
    RegisterShellCommands();
}

CVeskPrintApp::~CVeskPrintApp()
{
    QObject::disconnect(m_sessionConnection);
    m_sessionEndFilter.reset();
    m_termination.reset();
    CloseAllDocuments(true);
    delete m_pMainFrame;
    m_pMainFrame = nullptr;
    DocServices::Install(m_pPreviousServices == this ? nullptr : m_pPreviousServices);
    AppServices::Install(m_pPreviousAppServices == &m_layoutServices ? nullptr : m_pPreviousAppServices);
    ViewServices::Install(m_pPreviousViewServices == &m_viewServices ? nullptr : m_pPreviousViewServices);
    if (g_vesk == this)
        g_vesk = nullptr;
}

int CVeskPrintApp::LayoutServices::GetProfileInt(const char *section, const char *entry, int def)
{
    return m_app.GetProfileInt(section, entry, def);
}

CropMargins CVeskPrintApp::DesignViewServices::GetCropMargins(bool)
{
    return {m_app.m_dTomboLeft, m_app.m_dTomboTop, m_app.m_dTomboRight, m_app.m_dTomboBottom};
}

QString CVeskPrintApp::DesignViewServices::UserFolder(bool pictures)
{
    // Documents go to the documents folder the program made sure of.
    const QString folder = ViewServices::UserFolder(pictures);
    return folder == ViewServices::UserFolder(false) ? m_app.m_folders.documents : folder;
}

int CVeskPrintApp::DesignViewServices::RulerOrigin()
{
    const CMainFrame *frame = m_app.MainFrame();
    return frame ? frame->m_nRulerOrigin : m_app.GetProfileInt("Settings", "DisplayRulerPos", 0);
}

void CVeskPrintApp::DesignViewServices::ShowZoom(double percent)
{
    if (CMainFrame *frame = m_app.MainFrame())
        frame->m_wndZoomBar.SetZoomText(percent);
}

void CVeskPrintApp::DesignViewServices::OpenDataWindow(CVeskView &view)
{
    CMainFrame *main = m_app.MainFrame();
    ui::ChildFrame *layout = view.GetParentFrame();
    // The print verbs show no window: their layout is printed and closed.
    if (!main || !layout || !m_app.dataTemplate || m_app.m_cmdInfo.IsPrintVerb())
        return;
    // The data window opens for the document of the active window.
    main->MdiClient()->setActiveSubWindow(layout);
    main->OpenDataWindow(false);
    main->MdiClient()->setActiveSubWindow(layout);
}

void CVeskPrintApp::LayoutServices::BeginWaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CVeskPrintApp::LayoutServices::EndWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

CVeskPrintApp *CVeskPrintApp::Get()
{
    return g_vesk;
}

CMainFrame *CVeskPrintApp::MainFrame() const
{
    return m_pMainFrame;
}

QWidget *CVeskPrintApp::DialogParent() const
{
    return m_pMainFrame;
}

bool CVeskPrintApp::CreateMainFrame()
{
    Profile &profile = GetProfile();
    LoadHolidayTable(m_holidays, profile);
    // The program folder holds the paper lists and the other shipped data.
    if (m_strExecFolder.isEmpty()) {
        const QByteArray env = qgetenv("VESK_DATA_DIR");
        if (!env.isEmpty()) {
            // The folder the user named is the one read: what it lacks is
            // told with its name rather than taken from another copy.
            m_strExecFolder = QDir::cleanPath(QString::fromLocal8Bit(env));
        } else {
            QStringList candidates;
            const QDir exe(QCoreApplication::applicationDirPath());
            candidates << QDir::cleanPath(exe.filePath(QStringLiteral("../share/vesk")));
            for (QDir d = exe;;) {
                candidates << QDir::cleanPath(d.filePath(QStringLiteral("data")));
                if (!d.cdUp())
                    break;
            }
            const auto found = std::find_if(candidates.begin(), candidates.end(), [](const QString &c) {
                return QFileInfo::exists(QDir(c).filePath(QString::fromLatin1(sheetlists::kMainList)));
            });
            m_strExecFolder = found != candidates.end() ? *found : candidates.front();
            if (found == candidates.end())
                m_dataFoldersSearched = candidates;
        }
    }
    LoadStdProfileSettings(10);

    if (m_folders.userData.isEmpty()) {
        QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        if (dataHome.isEmpty())
            dataHome = QDir::home().filePath(QStringLiteral(".local/share"));
        // The documents folder as the desktop names it (xdg-user-dirs: a
        // Japanese desktop's ドキュメント), else the home folder.
        QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (docs.isEmpty() || !QFileInfo(docs).isDir())
            docs = QDir::homePath();
        m_folders = UserFolders::Make(dataHome, docs, m_strExecFolder, strings::text(strings::kAppTitle));
    }
    // A missing or short palette file leaves the factory palette.
    m_palette.Reset();
    m_palette.Load(PaletteColors::StandingFile(m_folders.userData));
    m_palette.userDataFolder = m_folders.userData;
    m_paletteAsKept = m_palette.entries;
    // Caches go to the user's cache folder, never beside the shipped data:
    // an installed program cannot write there.
    if (m_folders.cache.isEmpty())
        m_folders.cache =
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)).filePath(QStringLiteral("vesk"));

    // Without the dictionary the address searches find nothing, which is no
    // reason not to start. The print verbs search no address.
    if (!m_cmdInfo.IsPrintVerb() && !m_zipQuery.IsOpen() &&
        !OpenZipDictionary(m_zipQuery, m_strExecFolder.toStdString()))
        messageBox(QStringLiteral("郵便番号辞書の初期化ができませんでした\n") +
                       MissingDataText(QString::fromLatin1(postal::kIndexFileName)),
                   MB_OK);

    m_dTomboTop = ProfileDouble(profile, "top", "25.0");
    m_dTomboLeft = ProfileDouble(profile, "left", "10.0");
    m_dTomboRight = ProfileDouble(profile, "right", "10.0");
    m_dTomboBottom = ProfileDouble(profile, "bottom", "10.0");
    if (findPlotters)
        m_bPlotterInstalled = findPlotters(m_strExecFolder) ? 1 : 0;

    // The layout template: a document in a child frame with its view.
    m_pLayoutTemplate = new ui::DocTemplate(
        129, {QStringLiteral("Vesk"), QStringLiteral("Vesk形式"), QStringLiteral(".VPF"), {QStringLiteral(".VPT")}},
        [] { return new CVeskDoc; }, [](ui::Document *) { return new CChildFrame; },
        [](ui::Document *) { return new CVeskView; });
    AddDocTemplate(m_pLayoutTemplate);

    m_pMainFrame = new CMainFrame(*this);
    SetMainWnd(m_pMainFrame);
    if (!m_pMainFrame->Create()) {
        delete m_pMainFrame;
        m_pMainFrame = nullptr;
        SetMainWnd(nullptr);
        return false;
    }
    m_strDefaultFolder = codepage::toUnicode(profile.GetProfileString("Config", "DefaultFolder"));
    m_strLastFileFolder = codepage::toUnicode(profile.GetProfileString("Config", "LastFileFolder"));
    m_pMainFrame->LoadSaveDefaults(false);
    ShowTextDefaultsOnFontBar();
    return true;
}

QString CVeskPrintApp::MissingDataText(const QString &file) const
{
    if (!m_dataFoldersSearched.isEmpty()) {
        QString text = QStringLiteral("プログラムのデータ（用紙リスト、郵便番号辞書など）のフォルダーが見つかりません。"
                                      "次の場所を探しました:");
        for (const QString &folder : m_dataFoldersSearched)
            text += QStringLiteral("\n  ") + QDir::toNativeSeparators(folder);
        return text + QStringLiteral("\n環境変数 VESK_DATA_DIR でデータのフォルダーを指定できます。");
    }
    const QString path = QDir::toNativeSeparators(QDir(m_strExecFolder).filePath(file));
    return QFileInfo::exists(path) ? QStringLiteral("%1 を読み込めません。").arg(path)
                                   : QStringLiteral("%1 がありません。").arg(path);
}

std::unique_ptr<CDIB> CVeskPrintApp::RenderThumbnail(CVeskDoc &doc)
{
    // From the document's first design view; a document without one (the
    // print verbs) is saved without a picture.
    for (ui::View *view : doc.GetViews())
        if (auto *design = dynamic_cast<CVeskView *>(view))
            return design->MakeSheetThumbnail();
    return nullptr;
}

void CVeskPrintApp::ShowTextDefaultsOnFontBar()
{
    if (!m_pMainFrame)
        return;
    const TEXTSTYLE &style = m_textDefaults.style;
    // Sizes are kept in tenths of a point (unit 0) or tenths of a millimetre.
    double points = style.Size() / 10.0;
    if (style.SizeUnit() == 1)
        points = style.Size() * 72.0 / 254.0;
    m_pMainFrame->m_wndFontBar.ShowFaces(codepage::toUnicode(style.JpnFace()), codepage::toUnicode(style.EngFace()),
                                         points);
}

namespace {

// The session manager's order to end (after the session was saved) reaches
// the program as a quit event on the application object. onEnd returns
// whether it took the event.
class SessionEndFilter : public QObject
{
public:
    explicit SessionEndFilter(std::function<bool()> onEnd) : m_onEnd(std::move(onEnd)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == qApp && event->type() == QEvent::Quit && m_onEnd();
    }

private:
    std::function<bool()> m_onEnd;
};

} // namespace

bool CVeskPrintApp::InitInstance()
{
    SetSplashEnabled(m_cmdInfo.showSplash);
    // Ending the session, a kill or a closed terminal asks about the
    // documents as the close command does; the session manager's requests
    // to save ask about them without closing. The signals are caught before
    // any window shows: a session ending just then must not end the program
    // on the spot. The print verbs have no window to ask from: there the
    // signals end the program as before.
    if (!m_cmdInfo.IsPrintVerb()) {
        m_termination = std::make_unique<ui::TerminationRequests>([this] { OnQuitRequest(); });
        m_sessionConnection = QObject::connect(
            qApp, &QGuiApplication::commitDataRequest, qApp,
            [this](QSessionManager &manager) {
                // A dialog holding the user's input is asked about first
                // (by OnEndSession), and never settled behind the user's back.
                const bool dialogs = !ui::ModalWindowsHoldingInput().empty();
                // A cell being typed is saved with the session like any
                // other change; one that cannot be stored keeps the session.
                if (!dialogs && !SettleEditing()) {
                    manager.cancel();
                    return;
                }
                // Asking leave to interact makes the session manager wait
                // for the program's turn: only when there is something to ask.
                const bool anyModified = std::any_of(
                    GetDocTemplates().begin(), GetDocTemplates().end(), [](const auto &t) {
                        return std::any_of(t->GetDocuments().begin(), t->GetDocuments().end(),
                                           [](const ui::Document *d) { return d->IsModified(); });
                    });
                if ((dialogs || anyModified) && !OnEndSession(manager.allowsInteraction()))
                    manager.cancel();
            },
            Qt::DirectConnection);
        m_sessionEndFilter = std::make_unique<SessionEndFilter>([this] { return OnSessionEnd(); });
        qApp->installEventFilter(m_sessionEndFilter.get());
    }
    if (!CreateMainFrame())
        return false;

    // Without a file to open, the start command follows the splash window.
    if (m_cmdInfo.shellCommand == CommandLineInfo::FileNew) {
        m_cmdInfo.shellCommand = CommandLineInfo::Nothing;
        const int opening = GetProfileInt("Config", "OpeningType", 0);
        const int toSheetInfo = GetProfileInt("Config", "ToSheetInfo", 0);
        if (opening != 0 && toSheetInfo == 0) {
            m_nStartCommand = ID_FILE_NEW_A4;
            m_bFirstStart = false;
        } else {
            m_nStartCommand = ID_START_MENU;
        }
    }
    m_bHandleFrameView = GetProfileInt("Config", "HandleFrameView", 1);

    m_bOpeningFromShell = true;
    if (!RunShellCommand())
        return false;
    m_bOpeningFromShell = false;
    m_pMainFrame->update();
    m_bStartingUp = false;
    return true;
}

void CVeskPrintApp::OnRunning()
{
    // Without a splash window (--no-splash) nothing else would post the start
    // command. A new layout is made behind the splash window, so that the
    // window is ready when the splash closes on its timer or a click; the
    // start menu asks the user, and waits for the splash to go.
    if (!CSplashWnd::Instance() || m_nStartCommand == ID_FILE_NEW_A4)
        PostStartCommand();
    if (m_bQuitRequestedAtStart) {
        m_bQuitRequestedAtStart = false;
        QTimer::singleShot(0, m_pMainFrame, [this] { OnQuitRequest(); });
    }
}

bool CVeskPrintApp::RunShellCommand()
{
    switch (m_cmdInfo.shellCommand) {
    case CommandLineInfo::FileOpen:
        // A file that cannot be opened (one of the oldest generations, a
        // damaged one) has said why; the program stays, with its start menu.
        // One that opens is where the next file dialog starts, as after the
        // open dialog.
        if (const QString path = QFileInfo(m_cmdInfo.fileName).absoluteFilePath(); OpenDocumentFile(path))
            RememberFileFolder(path);
        else
            m_nStartCommand = ID_START_MENU;
        return true;
    case CommandLineInfo::FilePrint:
    case CommandLineInfo::FilePrintTo: {
        // The print verbs print without a window and end the program.
        m_pMainFrame->hide();
        const int status = PrintFromCommandLine(
            m_cmdInfo.fileName, m_cmdInfo.shellCommand == CommandLineInfo::FilePrintTo ? m_cmdInfo.printerName : QString());
        QTimer::singleShot(0, qApp, [status]() { QCoreApplication::exit(status); });
        return true;
    }
    case CommandLineInfo::Wizard: {
        const int kind = m_cmdInfo.wizardKind;
        // A wizard with no paper or no design would open with nothing to
        // choose: say so where it was asked for and end.
        if (const QString why = wizardShortageHook ? wizardShortageHook(kind) : QString(); !why.isEmpty()) {
            std::fprintf(stderr, "vesk: --wizard %d: %s\n", kind, why.toLocal8Bit().constData());
            m_pMainFrame->hide();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(exitstatus::kFailed); });
            return true;
        }
        // Posted: the wizard runs modally once the main window stands.
        QTimer::singleShot(0, m_pMainFrame, [this, kind] { RunWizard(kind); });
        return true;
    }
    default:
        return true;
    }
}

void CVeskPrintApp::PostStartCommand()
{
    if (m_nStartCommand == 0 || !m_pMainFrame || m_bStartCommandPosted)
        return;
    const unsigned id = m_nStartCommand;
    m_bStartCommandPosted = true;
    m_bStartCommandPending = true;
    QTimer::singleShot(0, m_pMainFrame, [this, id]() {
        m_bStartCommandPending = false;
        // The idle pass also runs inside a dialog the command opens (the
        // start menu): the program is started once the dialog stands.
        ScheduleIdle();
        if (m_pMainFrame)
            m_pMainFrame->ExecuteCommand(id);
        // A layout made behind the splash window brings the main window
        // forward; the splash window stays in front until it closes.
        if (CSplashWnd *splash = CSplashWnd::Instance())
            splash->raise();
        ScheduleIdle();
    });
}

bool CVeskPrintApp::OnIdle(long count)
{
    const bool more = ui::Application::OnIdle(count);
    // A library may have taken SIGTERM's or SIGHUP's handling over since
    // (the scanner's do, on their reader threads): the quit requests rely
    // on it, so it is put back whenever the program comes to rest.
    if (count == 0)
        ui::TerminationRequests::Restore();
    if (!m_bFacesQueued && count == 0 && m_pMainFrame && !m_bStartingUp) {
        m_bFacesQueued = true;
        for (CFontComboBox *box : {m_pMainFrame->m_wndFontBar.m_faceJapanese, m_pMainFrame->m_wndFontBar.m_faceLatin})
            if (box)
                box->DrawFacesWhenIdle();
    }
    const bool startDone = m_nStartCommand == 0 || (m_bStartCommandPosted && !m_bStartCommandPending);
    if (onStartedIdle && count == 0 && startDone) {
        const std::function<void()> started = std::move(onStartedIdle);
        onStartedIdle = nullptr;
        started();
    }
    return more;
}

void CVeskPrintApp::OnQuitRequest()
{
    // A request while the program starts is taken once it runs.
    if (m_bStartingUp) {
        m_bQuitRequestedAtStart = true;
        return;
    }
    if (!m_pMainFrame || !m_pMainFrame->isVisible())
        return;
    // A dialog that holds what the user typed is never closed under the
    // user: the program asks first and, unless told to discard it, stays.
    if (!MayQuitPastDialogs(kDiscardToQuit))
        return;
    // Inside a dialog's loop: the dialogs close first (each is asked once),
    // and the request comes back once their loops have returned.
    if (QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget()) {
        std::erase_if(m_quitClosed, [](const QPointer<QWidget> &w) { return w.isNull(); });
        if (QWidget *modal = QApplication::activeModalWidget()) {
            const bool asked = std::any_of(m_quitClosed.begin(), m_quitClosed.end(),
                                           [modal](const QPointer<QWidget> &w) { return w == modal; });
            if (!asked) {
                // A message that came up since the quit began closing windows
                // tells the user why one of them could not close (a palette
                // that cannot be written): it stays for the user to read, and
                // the quit ends here.
                if (!m_quitClosed.empty() && qobject_cast<QMessageBox *>(modal)) {
                    m_quitClosed.clear();
                    return;
                }
                QPointer<QWidget> closing = modal;
                m_quitClosed.emplace_back(modal);
                CloseForQuit(modal);
                // It refused (and said why, if it had a reason to give): the
                // quit cannot go on, and waiting on would close every message
                // the window gives when the user tries it again.
                if (closing && closing->isVisible()) {
                    m_quitClosed.clear();
                    return;
                }
            }
        }
        QTimer::singleShot(100, m_pMainFrame, [this] { OnQuitRequest(); });
        return;
    }
    m_quitClosed.clear();
    m_bDiscardConfirmed = false;
    // What is being typed in a cell is stored before the window closes, so
    // that the close asks about it. One that cannot be stored keeps the
    // program (the user was told why).
    if (!SettleEditing())
        return;
    m_pMainFrame->close();
}

void CVeskPrintApp::CloseForQuit(QWidget *modal)
{
    // Closed as its キャンセル closes it: the user chose to discard it (a
    // close box may store, as the address card's does).
    if (auto *dialog = qobject_cast<QDialog *>(modal); dialog && ui::HoldsInput(dialog))
        dialog->reject();
    else
        modal->close();
}

bool CVeskPrintApp::MayQuitPastDialogs(const QString &question)
{
    const std::vector<QWidget *> editing = ui::ModalWindowsHoldingInput();
    if (editing.empty() || m_bDiscardConfirmed)
        return true;
    // A second request while the first is being asked about is the same.
    if (m_bAskingToDiscard)
        return false;
    QPointer<QWidget> front = editing.front();
    auto showFront = [this, &front] {
        if (m_pMainFrame && m_pMainFrame->isMinimized())
            m_pMainFrame->showNormal();
        if (front) {
            front->raise();
            front->activateWindow();
        }
    };
    showFront();
    m_bAskingToDiscard = true;
    const int answer = messageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, front);
    m_bAskingToDiscard = false;
    if (answer == IDYES) {
        m_bDiscardConfirmed = true;
        return true;
    }
    showFront();
    return false;
}

bool CVeskPrintApp::OnEndSession(bool interactionAllowed)
{
    // A new request to save: earlier answers are no longer the user's last
    // word.
    m_sessionAnswers.clear();
    m_bSessionEnding = false;
    // A dialog holding the user's input: without leave to ask, the session
    // is kept as it is (the session manager learns it was refused); with
    // leave, the user chooses between the dialog and the session.
    if (!ui::ModalWindowsHoldingInput().empty()) {
        if (!interactionAllowed || !m_pMainFrame || !MayQuitPastDialogs(kDiscardForSession))
            return false;
        m_bDiscardConfirmed = false;
        for (QWidget *modal : ui::ModalWindowsHoldingInput())
            CloseForQuit(modal);
    }
    // What is being typed in a cell belongs to the documents the session
    // saves; one that cannot be stored keeps it.
    if (!SettleEditing())
        return false;
    // Nothing may be asked: the session is saved as it stands.
    if (!interactionAllowed || !m_pMainFrame)
        return true;
    for (const auto &t : GetDocTemplates())
        for (ui::Document *doc : std::vector<ui::Document *>(t->GetDocuments())) {
            if (!doc->IsModified())
                continue;
            if (!doc->SaveModified()) {
                m_sessionAnswers.clear();
                return false;
            }
            // Not saved by the user's choice: the session's end closes it
            // without asking again, unless it changes before then.
            if (doc->IsModified())
                m_sessionAnswers.push_back({doc, doc->ChangeCount()});
        }
    return true;
}

bool CVeskPrintApp::OnSessionEnd()
{
    // The quit that follows the main window's closing ends the program.
    if (!m_pMainFrame || !m_pMainFrame->isVisible())
        return false;
    // Ordered from outside while the window stands: the program ends as its
    // close command ends it, not by Qt closing every window in turn.
    m_bSessionEnding = true;
    OnQuitRequest();
    return true;
}

bool CVeskPrintApp::SaveAllModifiedOnClose()
{
    if (!m_bSessionEnding || m_sessionAnswers.empty())
        return SaveAllModified();
    auto answered = [this](ui::Document *doc) {
        return std::any_of(m_sessionAnswers.begin(), m_sessionAnswers.end(), [doc](const SessionAnswer &a) {
            return a.doc == doc && a.changes == doc->ChangeCount();
        });
    };
    bool ok = true;
    for (const auto &t : GetDocTemplates()) {
        for (ui::Document *doc : std::vector<ui::Document *>(t->GetDocuments()))
            if (!answered(doc) && !doc->SaveModified()) {
                ok = false;
                break;
            }
        if (!ok)
            break;
    }
    // The program stays: a later close asks about every document.
    if (!ok) {
        m_sessionAnswers.clear();
        m_bSessionEnding = false;
    }
    return ok;
}

int CVeskPrintApp::ExitInstance()
{
    QObject::disconnect(m_sessionConnection);
    m_sessionEndFilter.reset();
    m_termination.reset();
    MultiDB_Close(m_zipQuery);
    if (m_pMainFrame) {
        m_pMainFrame->LoadSaveDefaults(true);
        SavePalette();
    }
    return ui::Application::ExitInstance();
}

bool CVeskPrintApp::SavePalette()
{
    // Another copy of the program may have saved its own change since this
    // one read the file: an unchanged palette is not written over it.
    if (m_palette.entries == m_paletteAsKept)
        return true;
    const QString path = PaletteColors::StandingFile(m_folders.userData);
    QString error;
    if (m_palette.Save(path, &error)) {
        m_paletteAsKept = m_palette.entries;
        return true;
    }
    messageBox(QStringLiteral("パレットファイル %1 を保存できませんでした。\n%2").arg(path, error),
               MB_OK | MB_ICONEXCLAMATION, DialogParent());
    return false;
}

QString CVeskPrintApp::GetInitialFileFolder() const
{
    if (!m_strDefaultFolder.isEmpty())
        return m_strDefaultFolder;
    if (!m_strLastFileFolder.isEmpty())
        return m_strLastFileFolder;
    // The user's documents folder, not the hidden data folder where the
    // program keeps its own files.
    return m_folders.documents.isEmpty() ? m_folders.userData : m_folders.documents;
}

void CVeskPrintApp::RememberFileFolder(const QString &path)
{
    m_strLastFileFolder = QFileInfo(path).absolutePath();
    // Settings hold code page 932: a folder it cannot spell is not kept.
    if (auto bytes = codepage::fromUnicode(m_strLastFileFolder))
        GetProfile().WriteProfileString("Config", "LastFileFolder", *bytes);
}

uint32_t CVeskPrintApp::GetSheetColor(bool front) const
{
    if (front)
        return uint32_t(GetProfileInt("Config", "DesktopColor", 0xC0C0C0));
    return uint32_t(GetProfileInt("Config", "BacktopColor", 0xFFFFE0)); // RGB(224, 255, 255)
}

const FORMDATA *CVeskPrintApp::PendingSheet(int &portrait, int &sameLayout)
{
    if (!m_pNewFormData)
        return nullptr;
    portrait = m_nNewPortrait;
    sameLayout = m_nNewSameLayout;
    return m_pNewFormData;
}

void CVeskPrintApp::ShowDataWindow(CVeskDoc &)
{
    if (m_pMainFrame)
        m_pMainFrame->OpenDataWindow(true);
}

void CVeskPrintApp::ShowReplacedRecords(CVeskDoc &doc)
{
    // Without the data window's template (a program not wired whole) there
    // is no window to show them in.
    if (dataTemplate)
        ShowDataWindow(doc);
    for (ui::View *view : std::vector<ui::View *>(doc.GetViews()))
        if (auto *records = dynamic_cast<RecordFollower *>(view))
            records->StartOver();
}

void CVeskPrintApp::RecordsAboutToChange(CVeskDoc &doc)
{
    if (dataTemplate)
        ShowDataWindow(doc);
    for (ui::View *view : std::vector<ui::View *>(doc.GetViews()))
        if (auto *records = dynamic_cast<RecordFollower *>(view))
            records->PushUndo();
}

void CVeskPrintApp::DocumentDestroyed(CVeskDoc *doc)
{
    if (m_pCurrentDoc == doc)
        m_pCurrentDoc = nullptr;
}

bool CVeskPrintApp::PromptSaveFileName(QString &name, const QString &filter, const QString &defaultExtension)
{
    QString chosen = QFileInfo(name).fileName();
    if (fileDialogHook) {
        if (!fileDialogHook(false, filter, chosen))
            return false;
    } else {
        // "name|*.ext||" as Qt's "name (*.ext)".
        const QStringList filters = CViewFileDialog::NameFilters(filter);
        QFileDialog dlg(DialogParent(), QStringLiteral("名前を付けて保存"), GetInitialFileFolder());
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilters(filters);
        dlg.setDefaultSuffix(defaultExtension);
        dlg.selectFile(chosen);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        chosen = dlg.selectedFiles().front();
    }
    if (QFileInfo(chosen).suffix().isEmpty() && !defaultExtension.isEmpty())
        chosen += QLatin1Char('.') + defaultExtension;
    if (QFileInfo(chosen).isRelative())
        chosen = QDir(GetInitialFileFolder()).filePath(chosen);
    name = chosen;
    RememberFileFolder(name);
    return true;
}

CVeskDoc *CVeskPrintApp::ActiveLayoutDocument() const
{
    if (!m_pMainFrame)
        return nullptr;
    ui::ChildFrame *child = m_pMainFrame->MDIGetActive();
    if (!child)
        return nullptr;
    ui::Document *doc = child->GetDocument() ? child->GetDocument() : child->GetActiveDocument();
    return dynamic_cast<CVeskDoc *>(doc);
}
