#pragma once
// A document template binds a kind of document to the frame and view that
// show it, with the resource number of its menu and of its strings (window
// title, file filter, extension). The application keeps one per kind.

#include "platform/ui/CmdTarget.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class ChildFrame;
class Document;
class View;

class DocTemplate : public CmdTarget
{
public:
    struct Strings {
        QString windowTitle;  // base title of a new document ("無題" when empty)
        QString filterName;   // the file dialog's name of the kind
        QString extension;    // with its dot: ".VPF"; empty for none
        QStringList moreExtensions; // also opened as this kind (".VPT")
    };
    using DocFactory = std::function<Document *()>;
    using FrameFactory = std::function<ChildFrame *(Document *)>;
    using ViewFactory = std::function<View *(Document *)>;

    // resourceId numbers the template's menu (resources/menus/<id>.txt, when
    // there is one) and accelerators.
    DocTemplate(unsigned resourceId, Strings strings, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~DocTemplate() override;

    unsigned GetResourceId() const { return m_nIDResource; }
    const Strings &GetStrings() const { return m_strings; }

    // Open documents of this kind, oldest first.
    const std::vector<Document *> &GetDocuments() const { return m_docs; }
    void AddDocument(Document *doc);
    void RemoveDocument(Document *doc);

    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAlreadyOpen };
    // How well the file suits this template; doc receives the document that
    // already has it open.
    Confidence MatchDocType(const QString &path, Document *&doc) const;

    // A document of this kind, not yet initialised; null when none can be
    // made.
    Document *CreateNewDocument();
    // A frame with a view of doc, placed in the main frame; null on failure.
    ChildFrame *CreateNewFrame(Document *doc);
    // Gives the frame's views their initial update and shows the frame.
    void InitialUpdateFrame(ChildFrame *frame, Document *doc, bool makeVisible = true);
    // A new document (path empty) or the document read from path, with a
    // frame; null when it could not be made or read (the user was told).
    virtual Document *OpenDocumentFile(const QString &path, bool makeVisible = true);
    // Untitled documents are numbered: 無題1, 無題2, ...
    void SetDefaultTitle(Document *doc);
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);

private:
    unsigned m_nIDResource;
    Strings m_strings;
    DocFactory m_docFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    std::vector<Document *> m_docs;
    unsigned m_nUntitledCount = 0;
};

} // namespace ui
