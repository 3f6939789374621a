#include "platform/ui/Document.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/FileErrors.h"

#include "platform/File.h"
#include "platform/Messages.h"
#include "platform/SaveFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Frames.h"
#include "platform/ui/View.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QSaveFile>

#include <algorithm>
#include <exception>

namespace ui {

Document::Document()
{
    OnCommand(ID_FILE_SAVE, [this](unsigned) { DoFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this](unsigned) { DoSave(QString()); });
    OnCommand(ID_FILE_CLOSE, [this](unsigned) {
        if (SaveModified())
            OnCloseDocument();
    });
}

Document::~Document()
{
    // Views that outlive their document must not call back into it.
    for (View *v : m_views)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void Document::SetTitle(const QString &title)
{
    m_strTitle = title;
    std::vector<ChildFrame *> seen;
    for (View *v : m_views)
        if (ChildFrame *f = v->GetParentFrame(); f && std::find(seen.begin(), seen.end(), f) == seen.end()) {
            seen.push_back(f);
            f->OnUpdateFrameTitle();
        }
}

void Document::SetPathName(const QString &path, bool addToRecentFiles)
{
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
    if (addToRecentFiles)
        if (Application *app = Application::Get())
            app->AddToRecentFileList(path);
}

void Document::AddView(View *view)
{
    if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void Document::RemoveView(View *view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
}

void Document::UpdateAllViews(View *sender, long hint, void *hintObject)
{
    // A view's update may close views; walk a copy and skip those gone.
    const std::vector<View *> views = m_views;
    for (View *v : views)
        if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end())
            v->OnUpdate(sender, hint, hintObject);
}

bool Document::SettleEditing(unsigned command)
{
    // Text still being composed in the input method is typed text.
    QGuiApplication::inputMethod()->commit();
    // A view's store may close views; walk a copy and skip those gone.
    const std::vector<View *> views = m_views;
    for (View *v : views)
        if (std::find(m_views.begin(), m_views.end(), v) != m_views.end() && !v->SettleEditing(command))
            return false;
    return true;
}

bool Document::OnNewDocument()
{
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnOpenDocument(const QString &)
{
    return false;
}

bool Document::OnSaveDocument(const QString &)
{
    return false;
}

void Document::OnCloseDocument()
{
    if (m_bClosing)
        return;
    m_bClosing = true;
    const bool autoDelete = m_bAutoDelete;
    // Frames delete their views; keep the document alive meanwhile.
    m_bAutoDelete = false;
    std::vector<ChildFrame *> frames;
    for (View *v : m_views)
        if (ChildFrame *f = v->GetParentFrame(); f && std::find(frames.begin(), frames.end(), f) == frames.end())
            frames.push_back(f);
    for (ChildFrame *f : frames) {
        f->SetDocument(nullptr);
        delete f;
    }
    // Views outside frames (tests, embedded widgets) just lose their document.
    for (View *v : std::vector<View *>(m_views))
        RemoveView(v);
    DeleteContents();
    m_bClosing = false;
    if (autoDelete)
        delete this;
}

bool Document::SaveModified()
{
    // A cell being typed is a change the question must know of.
    if (!SettleEditing())
        return false;
    if (!IsModified())
        return true;
    QString name = m_strTitle.isEmpty() ? QStringLiteral("無題") : m_strTitle;
    int answer = messageBox(QStringLiteral("%1 への変更を保存しますか?").arg(name), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return DoFileSave();
    return true;
}

bool Document::DoFileSave()
{
    return DoSave(m_strPathName);
}

bool Document::DoSave(const QString &path, bool replace)
{
    if (!SettleEditing())
        return false;
    QString target = path;
    if (target.isEmpty()) {
        target = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        DocTemplate *tmpl = m_pDocTemplate;
        if (tmpl && !tmpl->GetStrings().extension.isEmpty() &&
            !target.endsWith(tmpl->GetStrings().extension, Qt::CaseInsensitive))
            target += tmpl->GetStrings().extension;
        Application *app = Application::Get();
        if (!app || !app->DoPromptFileName(target, QStringLiteral("名前を付けて保存"), false, tmpl))
            return false;
    }
    if (!OnSaveDocument(target))
        return false;
    if (replace)
        SetPathName(target);
    return true;
}

bool Document::CanCloseFrame(FrameWnd *frame)
{
    // The frame's views go with it: what they hold typed is stored first.
    if (!SettleEditing())
        return false;
    // Another frame still shows the document: closing this one loses nothing.
    for (View *v : m_views) {
        ChildFrame *f = v->GetParentFrame();
        if (f && static_cast<FrameWnd *>(f) != frame)
            return true;
    }
    return SaveModified();
}

bool Document::OnCmdMsg(unsigned id, CmdUI *ui)
{
    if (HandleHere(id, ui))
        return true;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, ui);
}

bool Document::WriteFileSafely(const QString &path, const std::function<void(QIODevice &)> &write, QString *error)
{
    // Saving renames a new file into place: over a device or a pipe that
    // would put a file where they were.
    if (IsSpecialFile(path)) {
        if (error)
            *error = QStringLiteral("通常のファイルではないため、保存できません。");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileerrors::describe(file);
        return false;
    }
    try {
        write(file);
    } catch (const FileException &e) {
        file.cancelWriting();
        if (error)
            *error = fileerrors::describeCause(e.m_cause);
        return false;
    } catch (const std::exception &) {
        // The device says why, where it failed (a full disk, say); other
        // failures have no words for the user beyond that the file was not
        // written. Asked before the cancel, which puts an error of its own
        // in the place of the device's.
        if (error) {
            *error = fileerrors::describe(file);
            if (error->isEmpty())
                *error = fileerrors::describeCause(FileException::genericException);
        }
        file.cancelWriting();
        return false;
    }
    return CommitSaveFile(file, error);
}

bool Document::WriteBytesSafely(const QString &path, const QByteArray &bytes, QString *error)
{
    return WriteFileSafely(
        path,
        [&](QIODevice &device) {
            Archive ar(&device, Archive::Store);
            ar.Write(bytes.constData(), size_t(bytes.size()));
            ar.Flush();
        },
        error);
}

} // namespace ui
