#pragma once
// The application object: start-up and shut-down, the folders and settings
// the rest of the program reads, the document template of layouts, and the
// new and open commands through which every document comes into being.

#include "app/AppInsertServices.h"
#include "document/DocServices.h"
#include "app/FigureDefaults.h"
#include "foundation/FontList.h"
#include "foundation/HolidayTable.h"
#include "foundation/widgets/PaletteColors.h"
#include "parts/AppServices.h"
#include "platform/postal/ZipQuery.h"
#include "platform/print/Printers.h"
#include "platform/ui/Application.h"
#include "platform/ui/TerminationRequests.h"
#include "platform/ui/WindowPlacement.h"
#include "sheets/FormData.h"
#include "textengine/FontTextMetrics.h"
#include "textengine/TextDefaults.h"
#include "view/PartSheetRegistry.h"
#include "view/ViewServices.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CVeskDoc;
struct FixedFileVersion;
struct SheetStore;
class QWidget;

namespace ui {
class DocTemplate;
class Document;
}

// The wizard kinds: the answers of the start menu and the kinds the command
// line may ask for.
bool IsWizardKind(int answer);

// How the program ends, for the scripts that start it: the print verbs end
// with kPrinted only when every label printed whole.
namespace exitstatus {
constexpr int kDone = 0;          // printed (or ran and was closed)
constexpr int kFailed = 1;        // nothing printed: the file, the printer or the output failed
constexpr int kUsage = 2;         // the command line could not be read
constexpr int kPartlyPrinted = 3; // printed, but labels named on the error output lack a code or picture
} // namespace exitstatus

// The command line: a file to open, or a file to print (with a printer for
// the print-to verb), and whether the splash window shows.
struct CommandLineInfo {
    enum Shell { FileNew, FileOpen, FilePrint, FilePrintTo, Nothing, Wizard };
    Shell shellCommand = FileNew;
    QString fileName;
    QString printerName;
    bool showSplash = true;
    // "--wizard KIND": the wizard of that kind runs at start-up.
    int wizardKind = 0;
    // The print verbs: print the file without a window and end.
    bool IsPrintVerb() const { return shellCommand == FilePrint || shellCommand == FilePrintTo; }
    // Reads the arguments after the program's name; false for an argument
    // it does not know (error receives it), an option without its value
    // (missing receives the value's name too: FILE, PRINTER or KIND) or an
    // option whose value it cannot take (refused says why: a KIND that is
    // no wizard's).
    bool Parse(const QStringList &args, QString *error = nullptr, QString *missing = nullptr,
               QString *refused = nullptr);
};

// The folders of the user's files, each falling back to its parent when it
// cannot be made.
struct UserFolders {
    QString appData;   // settings-like data of the program
    QString documents; // the user's documents folder
    QString userData;  // layouts and palettes
    QString parts;     // "部品"
    QString gradation; // "グラデーション"
    QString cache;     // caches of the shipped data (the paper lists' caches)
    static UserFolders Make(const QString &dataHome, const QString &documents, const QString &execFolder,
                            const QString &title);
};

class QDialog;

class CVeskPrintApp : public ui::Application, public DocServices
{
public:
    // Commands of the application.
    static constexpr unsigned ID_FILE_NEW_A4 = 32807;
    static constexpr unsigned ID_PAPER_SETUP = 32808;
    static constexpr unsigned ID_START_MENU = 32972;
    static constexpr unsigned ID_PALETTE_SETTINGS = 32862;

    CVeskPrintApp(Profile &profile, CommandLineInfo cmdInfo);
    ~CVeskPrintApp() override;

    static CVeskPrintApp *Get();

    bool InitInstance() override;
    int ExitInstance() override;
    bool OnIdle(long count) override;

    // Where file dialogs start: the default folder, else the last one used,
    // else the user's documents folder.
    QString GetInitialFileFolder() const;
    // The font bar shows the faces and size new text gets.
    void ShowTextDefaultsOnFontBar();
    void RememberFileFolder(const QString &path) override;
    // The desk colour around the sheet (COLORREF).
    uint32_t GetSheetColor(bool front) const;

    // New and open.
    void OnFileNew() override;
    // "用紙の設定(&U)...": another paper for the active layout, its designs
    // carried over label by label.
    void OnPaperSetup();
    // What the paper dialog chose, with the names it keeps in the profile.
    struct PaperChoice {
        FORMDATA chosen;
        int portrait = 1, sameLayout = 1;
        std::string maker, paperName;
        int size = 0;
        bool fromDialog = false;
    };
    // The paper dialog (or the test's answer), preset for a new layout or
    // for the paper of the active one; false when cancelled or when the
    // paper lists cannot be read.
    bool ChoosePaper(CVeskDoc *active, bool forNew, PaperChoice &choice);
    void RememberPaperChoice(const PaperChoice &choice);
    void OnFileNewA4();
    void OnFileOpen() override;
    ui::Document *OpenDocumentFile(const QString &path) override;
    // Closes every layout document but except; without force each is asked
    // to save first. False when one refused.
    bool CloseLayoutDocuments(bool force, CVeskDoc *except);
    bool LoadLastPaper(FORMDATA &out, int &portrait, int &sameLayout);
    void SaveLastPaper(const FORMDATA &rec, int portrait, int sameLayout);
    // The paper lists of the program folder and the user's own sheets;
    // false (after message 42037) when the maker's list cannot be read.
    bool LoadSheetLists(SheetStore &store);
    // Where the user's own sheets are kept: the program's data folder of
    // the user, never the program folder (an installed program cannot
    // write there, and every user would share one list).
    QString UserSheetFolder() const;

    // The start menu, the wizard and the about box (AppShellCommands.cpp).
    // The start menu's answer (or the paper selection's on a first start
    // with "ToSheetInfo") goes to DispatchStartAnswer.
    void OnStartMenu();
    void DispatchStartAnswer(int answer);
    // Runs the wizard sheet of a kind and adopts the document it builds;
    // 0 when it did not run or its document could not be shown.
    int RunWizard(int kind);
    void ShowWizardLabel(CVeskDoc &built);
    void OnAbout();
    // The fixed version record of a program file; false when it has none.
    static bool ReadFileVersion(const QString &modulePath, FixedFileVersion &out);
    // User sheets, the supported-paper page and the web pages.
    void OnUserSheetCreate();
    void OnSaveUserSheets();
    bool CanSaveUserSheets() const;
    // The folder user sheets were last saved to or copied from.
    QString m_strUserSheetFolder;
    void OnImportUserSheets();
    void OnSupportedPaperList();
    void OnMakerWebPage();
    void OnSellerWebPage();
    // The folder browser (title, preselection); false on Cancel.
    bool BrowseForFolder(const QString &title, QString &folder);
    // Opens a page or file with the desktop's program for it; false (after
    // message 42111) when that could not be started.
    bool OpenWithDesktop(const QUrl &url);

    // The wizard sheet, which lives above the application: set at start-up.
    // It runs the sheet of a kind and answers its result (12325 finish, 2
    // cancel, anything else back to the start menu) with the document it
    // built, made by the layout template, when it finished.
    std::function<int(int kind, CVeskDoc *&built)> wizardSheetHook;
    // The label the wizard designed last, set as it hands its document
    // over: the layout opens there. -1 when it names none.
    int m_nWizardBuiltLabel = -1;
    // What the wizard of a kind lacks to be of use, as its message; empty
    // when it has what it needs. "--wizard KIND" asks it first.
    std::function<QString(int kind)> wizardShortageHook;
    // Answers the material browser in place of the user (tests): given the
    // sheet once it is set up, returns what its modal run would.
    std::function<int(QDialog &sheet)> materialSheetHook;
    // Tests answer the folder browser and see what the desktop would open.
    std::function<bool(const QString &title, QString &folder)> folderDialogHook;
    std::function<bool(const QUrl &url)> openUrlHook;

    // Printer routines (PrinterRoutines.cpp): the printer's paper id for a
    // sheet type, the printer's media name for a paper id (a sheet of its
    // own size by its size in 0.1 mm), the duplex mode a document prints
    // with, the crop-mark margins (turned a quarter for a turned sheet),
    // the job options of a document, and the print verbs.
    static int PaperIdOfSheetType(int type);
    static QString MediaNameOfPaper(int paperId, double width, double height);
    static int DuplexForDocument(const CVeskDoc &doc);
    void GetTomboMargins(double out[4], bool rotate) const;
    printing::JobOptions JobOptionsForDocument(const CVeskDoc &doc) const;
    // Opens the file and prints it (printer empty: the default printer);
    // the program's exit status for it (exitstatus), after a message on the
    // error output when anything went wrong.
    int PrintFromCommandLine(const QString &file, const QString &printer);
    // The program's printer setting: paper source, media type, duplex.
    printing::JobOptions m_printerOptions;
    // The printer the program prints on, labels and lists alike: a queue's
    // name, or the PDF file (printing::IsPdfFile). The print commands, which
    // live above the application, answer with their printer setup's choice.
    std::function<QString()> programPrinter;
    QString ProgramPrinter() const
    {
        return programPrinter ? programPrinter() : printing::PrinterOrPdfFile(QString());
    }
    // The job options of a document on a queue (empty: the default printer)
    // with the queue matched to its sheet (the family's tray and media, the
    // sheet's paper); set by the print commands. Unset, the document's paper
    // and duplex alone (JobOptionsForDocument).
    std::function<printing::JobOptions(const CVeskDoc &, const QString &printer)> documentJobOptions;

    // The printable area of the program's printer for the layout's paper
    // (0.1 mm), as the last measurement found it: invalid for the PDF file
    // or a printer that tells none. The design view and the preview show it.
    PrintableArea m_printableArea;
    // Matches the program's printer to a document's sheet and measures its
    // printable area for that paper; set by the print commands, which hold
    // the printer's settings.
    std::function<PrintableArea(const CVeskDoc &)> measurePrinter;
    // Measures anew for a layout (null: the active one) and repaints it
    // when the area changed.
    void UpdatePrinterMetrics(CVeskDoc *doc = nullptr);
    void SyncPrinterWithDocPaper(CVeskDoc &doc) override { UpdatePrinterMetrics(&doc); }

    // The active layout document of the main frame, or null.
    CVeskDoc *ActiveLayoutDocument() const;
    CMainFrame *MainFrame() const;

    // DocServices.
    const FORMDATA *PendingSheet(int &portrait, int &sameLayout) override;
    const CFontList *InstalledFonts() override { return &m_fontList; }
    // The main frame's defaults of new parts, copied into a new document.
    void GetDefaultAttributes(DocDefaultAttributes &out) override;
    void SetCurrentDocument(CVeskDoc *doc) override { m_pCurrentDoc = doc; }
    void DocumentDestroyed(CVeskDoc *doc) override;
    std::unique_ptr<CDIB> RenderThumbnail(CVeskDoc &doc) override;
    bool PromptSaveFileName(QString &name, const QString &filter, const QString &defaultExtension) override;
    bool WizardRunning() override { return m_bWizardRunning; }
    void OpenCalledOff() override { m_bOpenCalledOff = true; }
    QString InitialFileFolder() override { return GetInitialFileFolder(); }
    // The data file to read or write: the tests' answer where they give one.
    QString ChooseDataFile(bool save, const QString &folder) override
    {
        if (!fileDialogHook)
            return DocServices::ChooseDataFile(save, folder);
        QString name;
        return fileDialogHook(!save, QStringLiteral("*.csv"), name) ? name : QString();
    }
    bool RunImportDialog(CVeskDoc &doc, datafile::ImportChoice &choice) override
    {
        return importDialogHook && importDialogHook(doc, choice);
    }
    // The import data selection dialog, which lives above the application:
    // set at start-up.
    std::function<bool(CVeskDoc &, datafile::ImportChoice &)> importDialogHook;

    // The data window's template (frame and view live above the
    // application): set at start-up; without it the data window cannot open.
    std::unique_ptr<ui::DocTemplate> dataTemplate;
    void ShowDataWindow(CVeskDoc &) override;
    void ShowReplacedRecords(CVeskDoc &doc) override;
    void RecordsAboutToChange(CVeskDoc &doc) override;

    // Tests answer the file dialogs instead of a person: open (true) or
    // save, the filter, and the name proposed and chosen.
    std::function<bool(bool open, const QString &filter, QString &name)> fileDialogHook;
    // Tests answer the paper choice: true with the sheet chosen.
    std::function<bool(FORMDATA &chosen, int &portrait, int &sameLayout)> paperChoiceHook;
    // Tests answer the question before a paper change: go on, and whether
    // the design is scaled to the new labels.
    std::function<bool(bool hasParts, bool &scale)> paperChangeQuestionHook;

    // Members read by the rest of the program.
    ui::WindowPlacement m_wpMainWindow;
    QString m_strExecFolder;
    // The folders looked in for the program's data when none held it
    // (empty when it was found, or named by VESK_DATA_DIR).
    QStringList m_dataFoldersSearched;
    // Where a file of the program's data that could not be read was looked
    // for, told after the message of what it is for.
    QString MissingDataText(const QString &file) const;
    bool m_bOpeningFromShell = false;
    CVeskDoc *m_pCurrentDoc = nullptr;
    const FORMDATA *m_pNewFormData = nullptr;
    int m_nNewPortrait = 1, m_nNewSameLayout = 1;
    double m_dTomboLeft = 0.0, m_dTomboTop = 0.0, m_dTomboRight = 0.0, m_dTomboBottom = 0.0;
    // Set at start-up when a cutting plotter was found among the printers;
    // crop marks and the cutting commands depend on it.
    int m_bPlotterInstalled = 0;
    // Finds the cutting plotters once the program folder is known (the
    // cutting output installs it); true when there is one.
    std::function<bool(const QString &programFolder)> findPlotters;
    // Takes new crop-mark margins (mm, upright sheet) and writes them to
    // the profile.
    void SetTomboMargins(double left, double top, double right, double bottom);
    CFontList m_fontList;
    unsigned m_nStartCommand = 0;
    ui::DocTemplate *m_pLayoutTemplate = nullptr;
    int m_bHandleFrameView = 0;
    UserFolders m_folders;
    QString m_strDefaultFolder;
    QString m_strLastFileFolder;
    bool m_bStartingUp = true;
    bool m_bFirstStart = true;
    bool m_bWizardRunning = false;
    // Set when the user called off the document open under way.
    bool m_bOpenCalledOff = false;
    bool m_bPrinting = false;
    // The postal-code dictionary of the program folder, opened when the main
    // window is made and closed at exit; the address searches use it.
    ZIPQUERY m_zipQuery;
    // The attributes new text parts start with: read from the settings when
    // the main window is made, written back when they change and when the
    // program ends.
    TextDefaults m_textDefaults;
    // The attributes new lines, figures and curves start with; written to
    // the settings whenever they change.
    FigureDefaults m_figureDefaults;
    // Both sets of defaults as the settings held them when read or last
    // written, value by value (a profile in memory).
    std::unique_ptr<Profile> m_defaultsAsKept;

    const CommandLineInfo &CommandLine() const { return m_cmdInfo; }
    // Posts the start command, once: the splash window calls it as it
    // closes, the running program sooner when it need not wait for that.
    void PostStartCommand();
    // Called once at the first idle pass with the start done (the start
    // command run, or none to run); a splash window may still stand over
    // the ready window. The start-up benchmark ends the program there.
    std::function<void()> onStartedIdle;
    // The frame is made; tests build the application up to here only.
    bool CreateMainFrame();
    HolidayTable &Holidays() { return m_holidays; }
    // The colours of the palette pop-up: the factory palette, then Vesk.pal
    // of the user's data folder when the main frame is made; written back
    // at exit.
    PaletteColors &Palette() { return m_palette; }
    // Writes the palette to Vesk.pal when it changed since it was read or
    // last written; false after a message when it could not (the old file
    // is kept).
    bool SavePalette();
    // Which property sheet each part kind opens; the libraries of property
    // pages register their kinds here at start-up.
    PartSheetRegistry &PartSheets() { return m_partSheets; }

    // A request to quit from outside (SIGTERM, SIGHUP, the session's end)
    // or the main window's close while a dialog is up: the main window
    // closes as its close command closes it, asking about modified
    // documents; a cancel there keeps the program running. A dialog that
    // holds the user's input is asked about first (MayQuitPastDialogs).
    // Dialogs open at the time are closed first and the request follows
    // once their loops have returned, so that no document is closed under a
    // dialog that works on it.
    void OnQuitRequest();
    // The one place where a quit meets modal dialogs that hold the user's
    // input: true when there are none, or when the user chose to discard
    // them (the question asked, いいえ the default); otherwise the dialog in
    // front is raised and the quit stops there.
    bool MayQuitPastDialogs(const QString &question);
    // The questions: before the program ends, and at the session manager's
    // request to save, after which the program goes on (a checkpoint) or the
    // session's end follows with a question of its own.
    static inline const QString kDiscardToQuit = QStringLiteral("入力中の内容を破棄して終了しますか?");
    static inline const QString kDiscardForSession =
        QStringLiteral("デスクトップのセッションを保存します。入力中の内容を破棄してダイアログを閉じますか?");
    // The session manager's request to save (a checkpoint, or before the
    // session ends): with interaction allowed each modified document is
    // asked about (Yes saves it); nothing is closed. A dialog holding the
    // user's input is asked about first (MayQuitPastDialogs), and closed
    // when the user discards it; without leave to ask, the request is
    // refused without a word. False when the user cancelled, which cancels
    // the logout.
    bool OnEndSession(bool interactionAllowed);
    // The session manager's order to end (a quit event while the main
    // window stands): the program closes as by its close command, without
    // asking again about a document the user chose not to save at the
    // request to save (unless it changed since). False for the quit that
    // follows the main window's closing, which is not taken.
    bool OnSessionEnd();
    // The main window's close: every modified document is asked about,
    // but for those answered at the session's end.
    bool SaveAllModifiedOnClose();

protected:
    void OnRunning() override;

private:
    // "用紙情報が読み込めませんでした。": a sheet list that cannot be read.
    static constexpr unsigned IDS_SHEETLIST_UNREADABLE = 42037;

    bool RunShellCommand();
    void RegisterShellCommands();
    // Messages of the file commands have the main window as parent.
    QWidget *DialogParent() const;

    CommandLineInfo m_cmdInfo;
    CMainFrame *m_pMainFrame = nullptr;
    std::unique_ptr<ui::TerminationRequests> m_termination;
    QMetaObject::Connection m_sessionConnection;
    std::unique_ptr<QObject> m_sessionEndFilter;
    // Dialogs already asked to close for a quit request under way.
    std::vector<QPointer<QWidget>> m_quitClosed;
    // Closes a modal window for a quit: one holding input as its
    // キャンセル does.
    static void CloseForQuit(QWidget *modal);
    // The discard question is up; the user chose to discard the dialogs of
    // the quit under way.
    bool m_bAskingToDiscard = false;
    bool m_bDiscardConfirmed = false;
    // A quit request came while the program started.
    bool m_bQuitRequestedAtStart = false;
    // Documents the user chose not to save at the session manager's last
    // request to save, with their change counts then.
    struct SessionAnswer {
        ui::Document *doc;
        unsigned changes;
    };
    std::vector<SessionAnswer> m_sessionAnswers;
    bool m_bSessionEnding = false;
    bool m_bStartCommandPosted = false;
    bool m_bStartCommandPending = false;
    // The font bar's lists draw their face names once the program has
    // started, in its idle time.
    bool m_bFacesQueued = false;
    // The user's holidays, loaded when the main frame is made and again
    // whenever the holiday dialog is confirmed.
    HolidayTable m_holidays;
    PaletteColors m_palette;
    // The palette as Vesk.pal held it when read or last written.
    PaletteColors::Table m_paletteAsKept = PaletteColors::Defaults();
    PartSheetRegistry m_partSheets;
    DocServices *m_pPreviousServices = nullptr;

    // What the layout objects ask of the application: the profile, the
    // print state, the wait cursor, and a measuring device for re-layouts
    // that have no view at hand (the platform fonts; no window needed).
    class LayoutServices : public AppServices
    {
    public:
        explicit LayoutServices(CVeskPrintApp &app) : m_app(app) {}
        bool IsPrintJobActive() override { return m_app.m_bPrinting; }
        int GetProfileInt(const char *section, const char *entry, int def) override;
        TextMetricsProvider *GetTextMetrics() override { return &m_metrics; }
        const HolidayTable *GetHolidayTable() override { return &m_app.m_holidays; }
        HolidayTable *EditHolidayTable() override { return &m_app.m_holidays; }
        void BeginWaitCursor() override;
        void EndWaitCursor() override;
        // The main frame's object list bar (ObjectListServices.cpp).
        void AddPartToObjectList(CLbParts *part) override;
        void RemovePart(CLbParts *part, bool purge) override;
        void PurgeEmptyItems() override;
        void MovePartInObjectList(CLbParts *part, int how) override;
        void SyncObjectListSelection(CLbPage *page) override;
        void RefreshObjectList() override;
        void RefreshBlockEffectDlg() override;

    private:
        CVeskPrintApp &m_app;
        FontTextMetrics m_metrics;
    };
    LayoutServices m_layoutServices{*this};
    AppServices *m_pPreviousAppServices = nullptr;

    // What the design view asks of the application and the main frame.
    class DesignViewServices : public ViewServices
    {
    public:
        explicit DesignViewServices(CVeskPrintApp &app) : m_app(app) {}
        uint32_t DeskColor(bool front) override { return m_app.GetSheetColor(front); }
        CropMargins GetCropMargins(bool portrait) override;
        void SetCropMargins(const CropMargins &m) override { m_app.SetTomboMargins(m.left, m.top, m.right, m.bottom); }
        bool CropMarkFeature() override { return m_app.m_bPlotterInstalled != 0; }
        PrintableArea GetPrintableArea() override { return m_app.m_printableArea; }
        int RulerOrigin() override;
        int HandleFrameView() override { return m_app.m_bHandleFrameView; }
        void ShowZoom(double percent) override;
        void OpenDataWindow(CVeskView &view) override;
        void SetPrintJobActive(bool active) override { m_app.m_bPrinting = active; }
        const PartSheetRegistry &PartSheets() override { return m_app.m_partSheets; }
        PaletteColors &Palette() override { return m_app.m_palette; }
        QString ProgramFolder() override { return m_app.m_strExecFolder; }
        QString UserFolder(bool pictures) override;
        void SetPartAsDefault(CLbParts &part) override;
        void KeepFigureDefaults(const DocDefaultAttributes &defaults) override;
        void RefreshFormatBars() override;
        void RefreshFigureBar() override;
        QRect ZoomPopupAnchor() override;
        QString GradientFolder() override { return m_app.m_folders.gradation; }
        QString PartsFolder() override { return m_app.m_folders.parts; }

    private:
        CVeskPrintApp &m_app;
    };
    DesignViewServices m_viewServices{*this};
    ViewServices *m_pPreviousViewServices = nullptr;
    AppInsertServices m_insertServices{*this};
};
