#include "platform/ui/DocTemplate.h"

#include "platform/File.h"

#include "platform/ui/Application.h"
#include "platform/ui/Document.h"
#include "platform/ui/Frames.h"
#include "platform/ui/View.h"

#include <QMdiArea>

#include <QFileInfo>

#include <algorithm>

namespace ui {

DocTemplate::DocTemplate(unsigned resourceId, Strings strings, DocFactory doc, FrameFactory frame, ViewFactory view)
    : m_nIDResource(resourceId), m_strings(std::move(strings)), m_docFactory(std::move(doc)),
      m_frameFactory(std::move(frame)), m_viewFactory(std::move(view))
{
}

DocTemplate::~DocTemplate()
{
    // Documents still open when the template goes are closed with it.
    while (!m_docs.empty()) {
        Document *doc = m_docs.back();
        doc->m_bAutoDelete = true;
        doc->OnCloseDocument();
        // OnCloseDocument deleted it, and the destructor took it off the list.
        if (!m_docs.empty() && m_docs.back() == doc) {
            m_docs.pop_back();
            doc->m_pDocTemplate = nullptr;
        }
    }
}

void DocTemplate::AddDocument(Document *doc)
{
    if (!doc || std::find(m_docs.begin(), m_docs.end(), doc) != m_docs.end())
        return;
    m_docs.push_back(doc);
    doc->m_pDocTemplate = this;
}

void DocTemplate::RemoveDocument(Document *doc)
{
    auto it = std::find(m_docs.begin(), m_docs.end(), doc);
    if (it == m_docs.end())
        return;
    m_docs.erase(it);
    doc->m_pDocTemplate = nullptr;
}

DocTemplate::Confidence DocTemplate::MatchDocType(const QString &path, Document *&doc) const
{
    doc = nullptr;
    // A file reached through a symbolic link (or by another spelling of its
    // folder) is the document already open, not a second copy of it.
    const QString canonical = CanonicalPath(path);
    for (Document *d : m_docs)
        if (!d->GetPathName().isEmpty() && CanonicalPath(d->GetPathName()) == canonical) {
            doc = d;
            return yesAlreadyOpen;
        }
    auto matches = [&](const QString &ext) { return !ext.isEmpty() && path.endsWith(ext, Qt::CaseInsensitive); };
    if (matches(m_strings.extension))
        return yesAttemptForeign;
    for (const QString &ext : m_strings.moreExtensions)
        if (matches(ext))
            return yesAttemptForeign;
    return maybeAttemptForeign;
}

Document *DocTemplate::CreateNewDocument()
{
    Document *doc = m_docFactory ? m_docFactory() : nullptr;
    if (doc)
        AddDocument(doc);
    return doc;
}

ChildFrame *DocTemplate::CreateNewFrame(Document *doc)
{
    ChildFrame *frame = m_frameFactory ? m_frameFactory(doc) : new ChildFrame;
    if (!frame)
        return nullptr;
    frame->SetDocument(doc);
    frame->SetMenuResource(m_nIDResource);
    View *view = m_viewFactory ? m_viewFactory(doc) : nullptr;
    if (view) {
        if (doc)
            doc->AddView(view);
        if (!frame->GetActiveView())
            frame->SetView(view);
    }
    if (Application *app = Application::Get())
        if (MainFrame *main = app->GetMainWnd())
            main->AddChildFrame(frame);
    return frame;
}

void DocTemplate::InitialUpdateFrame(ChildFrame *frame, Document *doc, bool makeVisible)
{
    if (!frame)
        return;
    if (doc)
        for (View *v : std::vector<View *>(doc->GetViews()))
            if (v->GetParentFrame() == frame)
                v->OnInitialUpdate();
    frame->OnUpdateFrameTitle();
    if (makeVisible) {
        frame->show();
        if (MainFrame *main = frame->GetMainFrame())
            main->MdiClient()->setActiveSubWindow(frame);
    }
}

Document *DocTemplate::OpenDocumentFile(const QString &path, bool makeVisible)
{
    Document *doc = CreateNewDocument();
    if (!doc)
        return nullptr;
    ChildFrame *frame = CreateNewFrame(doc);
    if (!frame) {
        doc->m_bAutoDelete = true;
        doc->OnCloseDocument();
        return nullptr;
    }
    if (path.isEmpty()) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            doc->OnCloseDocument();
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(path)) {
            // The user was told why; the half-made window goes.
            doc->OnCloseDocument();
            return nullptr;
        }
        doc->SetPathName(path);
    }
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

void DocTemplate::SetDefaultTitle(Document *doc)
{
    QString base = m_strings.windowTitle.isEmpty() ? QStringLiteral("無題") : m_strings.windowTitle;
    doc->SetTitle(base + QString::number(++m_nUntitledCount));
}

bool DocTemplate::SaveAllModified()
{
    for (Document *d : std::vector<Document *>(m_docs))
        if (!d->SaveModified())
            return false;
    return true;
}

void DocTemplate::CloseAllDocuments(bool)
{
    for (Document *d : std::vector<Document *>(m_docs))
        d->OnCloseDocument();
}

} // namespace ui
