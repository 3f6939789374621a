#pragma once
// The application object: the one object the program has a single instance
// of. It owns the profile in use, the document templates, the recent-file
// list and the main frame, handles the application-level commands (new,
// open, recent files, exit) and runs the idle-time updates.
//
// It is not the QApplication: that one is made first (by main or the test
// runner) and the Application is made on top of it.

#include "platform/ui/CmdTarget.h"
#include "platform/ui/RecentFileList.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Profile;
class QTimer;

namespace ui {

class DocTemplate;
class Document;
class MainFrame;

class Application : public CmdTarget
{
public:
    // The profile must outlive the application.
    explicit Application(Profile &profile);
    ~Application() override;

    // The application object, or null before it is made and after it goes.
    static Application *Get();

    Profile &GetProfile() const { return m_profile; }
    int GetProfileInt(const std::string &section, const std::string &entry, int def) const;
    std::string GetProfileString(const std::string &section, const std::string &entry,
                                 const std::string &def = std::string()) const;
    bool WriteProfileInt(const std::string &section, const std::string &entry, int value);
    bool WriteProfileString(const std::string &section, const std::string &entry, const std::string &value);

    // Templates, in the order added; the first is the default kind of new
    // document. The application owns them.
    void AddDocTemplate(DocTemplate *tmpl);
    const std::vector<std::unique_ptr<DocTemplate>> &GetDocTemplates() const { return m_templates; }

    // The main frame (not owned: it is a top-level widget that deletes
    // itself when closed, or the caller's).
    MainFrame *GetMainWnd() const { return m_pMainWnd; }
    void SetMainWnd(MainFrame *frame) { m_pMainWnd = frame; }

    // The recent-file list read from the profile (size entries).
    void LoadStdProfileSettings(int recentFiles = 10);
    RecentFileList &GetRecentFileList() { return m_recent; }
    void AddToRecentFileList(const QString &path);

    // Opens a file with the template that suits it best (an open document
    // with that file is activated instead); null when it fails.
    virtual Document *OpenDocumentFile(const QString &path);
    // The document of tmpl already open from path, its window brought to the
    // front; null when none is.
    Document *ActivateOpenDocument(const DocTemplate &tmpl, const QString &path);
    // File New: a new document of the first template.
    virtual void OnFileNew();
    // File Open: asks for a file and opens it.
    virtual void OnFileOpen();
    // Asks for a file name with the file dialog (filters from the templates,
    // or the given one); false when cancelled. Tests set promptHook to answer
    // instead of a person.
    virtual bool DoPromptFileName(QString &fileName, const QString &title, bool open, DocTemplate *tmpl);
    std::function<bool(QString &fileName, bool open)> promptHook;

    bool SaveAllModified();
    // What is being typed in any view of any document goes into its
    // document (View::SettleEditing); false when a view kept its editor open.
    bool SettleEditing(unsigned command = 0);
    void CloseAllDocuments(bool endSession);

    // Idle time: updates the main frame's bars. The running application
    // calls it when the event queue has emptied after input; tests call it
    // directly. Returns whether more idle work is wanted.
    virtual bool OnIdle(long count);
    // Arms the idle pass (called on input events).
    void ScheduleIdle();
    // Has input events arm the idle pass from now on, as the running
    // program does (Run calls it; a benchmark of the running program too).
    void StartIdleUpdates();
    // How many armed idle passes have run.
    int IdlePasses() const { return m_idlePasses; }

    // Start and end; InitInstance false ends the program.
    virtual bool InitInstance() { return true; }
    virtual int ExitInstance();
    // InitInstance, the event loop, ExitInstance.
    int Run();

protected:
    // Called by Run once InitInstance has succeeded, just before the event
    // loop starts: work that belongs to the running program and not to
    // tests that only call InitInstance.
    virtual void OnRunning() {}

private:
    Profile &m_profile;
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
    MainFrame *m_pMainWnd = nullptr;
    RecentFileList m_recent;
    std::unique_ptr<QTimer> m_idleTimer;
    std::unique_ptr<class IdleFilter> m_idleFilter;
    int m_idlePasses = 0;
};

} // namespace ui
