/*
 * Ties a set of document templates, the recent-file list and the command handlers to Qt's event
 * loop. Input events pass through an application-wide filter that arms a zero-delay timer, and the
 * timer's pass refreshes the state of the main window's commands. Opening a path asks the
 * templates first whether it is already open, then which of them matches it best. Run drives the
 * order: InitInstance, idle updates, OnRunning, the event loop, ExitInstance. It creates no
 * QApplication, so the caller must have one before calling it.
 */
#include "platform/ui/Application.h"
#include "platform/ui/CaptionMnemonics.h"

#include "platform/Profile.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/Frames.h"
#include "platform/ui/ReadingCommit.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace ui {
namespace {
// The instance built last. It is set in the constructor and handed out by Get(), which gives null
// before the first one and after that one is gone.
Application *g_app = nullptr;
} // namespace

// Arms the idle pass after every input event, as a message loop runs its
// idle work once the queue has emptied. A key the input method took into a
// reading never reaches the program as a press, only its release does: it
// changed nothing a command's state hangs on, and the pass is left for the
// text the input method commits.
class IdleFilter : public QObject
{
public:
    explicit IdleFilter(Application *app) : m_app(app) {}
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            // Every press the program gets is announced by a shortcut
            // override first, shortcuts included.
            Pressed(static_cast<QKeyEvent *>(event), true);
            m_app->ScheduleIdle();
            break;
        case QEvent::KeyRelease:
            if (Pressed(static_cast<QKeyEvent *>(event), false))
                m_app->ScheduleIdle();
            break;
        case QEvent::InputMethod:
            // Changes to the text still being composed arrive with an empty commit string and arm
            // nothing.
            if (!static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
                m_app->ScheduleIdle();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::WindowActivate:
        case QEvent::FocusIn:
            m_app->ScheduleIdle();
            break;
        default:
            break;
        }
        // The base filter returns false, so the event still reaches its receiver: this class only
        // watches.
        return QObject::eventFilter(obj, event);
    }

private:
    // Notes a press (down) of the key; for a release, whether its press was
    // the program's, forgetting it.
    bool Pressed(const QKeyEvent *e, bool down)
    {
        // Scan code in the upper half, Qt key in the lower: scan code 38 with key 0x41 gives
        // 0x2600000041. Keys that share a Qt key but differ in scan code stay apart.
        const quint64 key = quint64(e->nativeScanCode()) << 32 | quint32(e->key());
        const auto it = std::find(m_down.begin(), m_down.end(), key);
        if (down) {
            // One press is seen several times, as shortcut override, as key press and again on
            // auto-repeat. It is stored once, so that a single release clears it.
            if (it == m_down.end())
                m_down.push_back(key);
            return true;
        }
        if (it == m_down.end())
            return false;
        m_down.erase(it);
        return true;
    }
    Application *m_app;
    std::vector<quint64> m_down; // keys pressed and not released yet
};

Application::Application(Profile &profile) : m_profile(profile)
{
    g_app = this;
    InstallCaptionMnemonics();
    InstallReadingCommit();
    OnCommand(ID_FILE_NEW, [this](unsigned) { OnFileNew(); });
    OnCommand(ID_FILE_OPEN, [this](unsigned) { OnFileOpen(); });
    OnCommand(ID_APP_EXIT, [this](unsigned) {
        if (m_pMainWnd)
            m_pMainWnd->close();
    });
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](unsigned id) {
        const int i = int(id - ID_FILE_MRU_FILE1);
        // The id range is fixed while the list may be shorter, so a command for an empty slot must
        // stop here before it indexes the list.
        if (i >= m_recent.GetCount())
            return;
        // Taken as a copy, and looked up again by text after a failure, because the list may have
        // changed during the open and the index could then name another file.
        const QString path = m_recent[i];
        // A file that no longer opens leaves the list.
        if (!OpenDocumentFile(path)) {
            const int now = int(m_recent.Files().indexOf(path));
            if (now >= 0)
                m_recent.Remove(now);
        }
    });
    OnUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](CmdUI &ui) {
        // With two files in the list, the first two ids (offsets 0 and 1) are enabled and offset 2
        // is not.
        ui.Enable(int(ui.m_nID - ID_FILE_MRU_FILE1) < m_recent.GetCount());
    });
    m_idleTimer = std::make_unique<QTimer>();
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(0);
    QObject::connect(m_idleTimer.get(), &QTimer::timeout, [this]() {
        ++m_idlePasses;
        long count = 0;
        // Goes on while OnIdle asks for more, but for 16 calls at most (counts 0 to 15), so that
        // an override that always returns true cannot hold up the event loop.
        while (OnIdle(count++) && count < 16) {
        }
    });
}

Application::~Application()
{
    if (m_idleFilter && qApp)
        qApp->removeEventFilter(m_idleFilter.get());
    // Templates close their documents; frames are the caller's widgets.
    m_templates.clear();
    // Cleared after the templates, so that code running while documents close still finds this
    // object through Get(). A newer instance that has taken the place is left alone.
    if (g_app == this)
        g_app = nullptr;
}

Application *Application::Get()
{
    return g_app;
}

int Application::GetProfileInt(const std::string &section, const std::string &entry, int def) const
{
    return m_profile.GetProfileInt(section, entry, def);
}

std::string Application::GetProfileString(const std::string &section, const std::string &entry,
                                          const std::string &def) const
{
    return m_profile.GetProfileString(section, entry, def);
}

bool Application::WriteProfileInt(const std::string &section, const std::string &entry, int value)
{
    return m_profile.WriteProfileInt(section, entry, value);
}

bool Application::WriteProfileString(const std::string &section, const std::string &entry, const std::string &value)
{
    return m_profile.WriteProfileString(section, entry, value);
}

// Takes ownership: the caller must not delete the template. The order of adding matters, since the
// first one serves File New and wins ties when a file is opened.
void Application::AddDocTemplate(DocTemplate *tmpl)
{
    m_templates.emplace_back(tmpl);
}

void Application::LoadStdProfileSettings(int recentFiles)
{
    // Replaces the whole list, so paths added before this call are lost.
    m_recent = RecentFileList(recentFiles);
    m_recent.ReadList(m_profile);
}

void Application::AddToRecentFileList(const QString &path)
{
    m_recent.Add(path);
}

// Returns the document if this template already has the path open, otherwise null. If several
// frames show it, each is activated in turn and the last one stays in front.
Document *Application::ActivateOpenDocument(const DocTemplate &tmpl, const QString &path)
{
    Document *open = nullptr;
    if (tmpl.MatchDocType(path, open) != DocTemplate::yesAlreadyOpen)
        return nullptr;
    // Bring its window to the front instead of reading it again.
    if (m_pMainWnd)
        for (ChildFrame *f : m_pMainWnd->ChildFrames())
            if (f->GetDocument() == open)
                m_pMainWnd->MdiClient()->setActiveSubWindow(f);
    return open;
}

Document *Application::OpenDocumentFile(const QString &path)
{
    DocTemplate *best = nullptr;
    DocTemplate::Confidence bestMatch = DocTemplate::noAttempt;
    for (const auto &t : m_templates) {
        if (Document *open = ActivateOpenDocument(*t, path))
            return open;
        Document *none = nullptr;
        const DocTemplate::Confidence c = t->MatchDocType(path, none);
        // Strictly greater: on equal confidence the template added earlier keeps the file, and one
        // that answers noAttempt is never chosen.
        if (c > bestMatch) {
            bestMatch = c;
            best = t.get();
        }
    }
    if (!best)
        return nullptr;
    Document *doc = best->OpenDocumentFile(path);
    if (doc)
        AddToRecentFileList(path);
    return doc;
}

void Application::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(QString());
}

void Application::OnFileOpen()
{
    QString name;
    if (DoPromptFileName(name, QStringLiteral("開く"), true, nullptr))
        OpenDocumentFile(name);
}

// fileName goes in as the dialog's starting point and comes out as the choice; cancelling the
// dialog leaves it as it was. When promptHook is set it answers instead, and title and tmpl are
// not used.
bool Application::DoPromptFileName(QString &fileName, const QString &title, bool open, DocTemplate *tmpl)
{
    if (promptHook)
        return promptHook(fileName, open);
    QStringList filters;
    // Extensions carry their dot: the name "Text" with ".txt" and ".csv" becomes "Text (*.txt
    // *.csv)". A template without extensions gives an empty string, which is dropped before the
    // dialog sees it.
    auto filterOf = [](const DocTemplate &t) {
        const auto &s = t.GetStrings();
        QStringList exts;
        if (!s.extension.isEmpty())
            exts << QLatin1Char('*') + s.extension;
        for (const QString &e : s.moreExtensions)
            exts << QLatin1Char('*') + e;
        return exts.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(s.filterName, exts.join(QLatin1Char(' ')));
    };
    if (tmpl) {
        filters << filterOf(*tmpl);
    } else {
        for (const auto &t : m_templates)
            if (QString f = filterOf(*t); !f.isEmpty())
                filters << f;
    }
    filters.removeAll(QString());
    filters << QStringLiteral("すべてのファイル (*)");
    QFileDialog dlg(m_pMainWnd, title, fileName);
    dlg.setNameFilters(filters);
    dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt takes the suffix without its dot, so ".txt" is passed as "txt"; it is added when the user
    // types a name without one.
    if (!open && tmpl && !tmpl->GetStrings().extension.isEmpty())
        dlg.setDefaultSuffix(tmpl->GetStrings().extension.mid(1));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    fileName = dlg.selectedFiles().front();
    return true;
}

// Stops at the first template that refuses. Those before it have already done their saving, and
// that is not undone.
bool Application::SaveAllModified()
{
    for (const auto &t : m_templates)
        if (!t->SaveAllModified())
            return false;
    return true;
}

bool Application::SettleEditing(unsigned command)
{
    // Text still being composed in the input method is typed text: it is
    // committed into its editor before the editors are settled.
    QGuiApplication::inputMethod()->commit();
    // Walks a copy of each template's document list, so that a change to the list during
    // SettleEditing does not upset the loop. The first refusal ends it with false.
    for (const auto &t : m_templates)
        for (Document *d : std::vector<Document *>(t->GetDocuments()))
            if (!d->SettleEditing(command))
                return false;
    return true;
}

void Application::CloseAllDocuments(bool endSession)
{
    for (const auto &t : m_templates)
        t->CloseAllDocuments(endSession);
}

bool Application::OnIdle(long count)
{
    if (count == 0 && m_pMainWnd)
        m_pMainWnd->OnIdleUpdateCmdUI();
    return false;
}

void Application::ScheduleIdle()
{
    // A pass already pending is left as it is, so a burst of events ends in one pass.
    if (!m_idleTimer->isActive())
        m_idleTimer->start();
}

void Application::StartIdleUpdates()
{
    if (m_idleFilter)
        return;
    m_idleFilter = std::make_unique<IdleFilter>(this);
    qApp->installEventFilter(m_idleFilter.get());
}

int Application::ExitInstance()
{
    // The list must be in the profile before sync, or this session's recent files would miss the
    // write.
    m_recent.WriteList(m_profile);
    m_profile.sync();
    return 0;
}

int Application::Run()
{
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    StartIdleUpdates();
    OnRunning();
    // The first pass is armed by hand, so that command states are right before any input arrives.
    ScheduleIdle();
    int code = QApplication::exec();
    int exit = ExitInstance();
    // A non-zero code from the event loop wins; otherwise ExitInstance decides. Loop 3 and exit 0
    // give 3, loop 0 and exit 5 give 5.
    return code ? code : exit;
}

} // namespace ui
