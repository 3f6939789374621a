#pragma once
// A document: the data behind one or more views. A document template makes
// it, the frames show it through its views, and it passes the commands it
// does not handle on to its template.
//
// Ownership: the template lists its documents; a document deletes itself in
// OnCloseDocument (after closing its frames, which delete their views).

#include "platform/ui/CmdTarget.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

namespace ui {

class DocTemplate;
class FrameWnd;
class View;

class Document : public CmdTarget
{
public:
    Document();
    ~Document() override;

    DocTemplate *GetDocTemplate() const { return m_pDocTemplate; }

    const QString &GetTitle() const { return m_strTitle; }
    // Sets the title and shows it on every frame of the document.
    virtual void SetTitle(const QString &title);
    const QString &GetPathName() const { return m_strPathName; }
    // The file the document was read from or saved to. The title becomes the
    // file's name, and the file joins the recent-file list when asked.
    virtual void SetPathName(const QString &path, bool addToRecentFiles = true);
    void ClearPathName() { m_strPathName.clear(); }

    bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true)
    {
        m_bModified = modified;
        if (modified)
            ++m_nChanges;
    }
    // Grows each time the document is marked modified: whether it changed
    // since an earlier look.
    unsigned ChangeCount() const { return m_nChanges; }

    // Views, in the order they were added.
    const std::vector<View *> &GetViews() const { return m_views; }
    void AddView(View *view);
    void RemoveView(View *view);
    // Calls OnUpdate of every view but the sender.
    void UpdateAllViews(View *sender, long hint = 0, void *hintObject = nullptr);
    // What is being typed in any view goes into the document (View::
    // SettleEditing); false when a view kept its editor open.
    bool SettleEditing(unsigned command = 0);

    // A new, empty document: DeleteContents, no path, not modified.
    virtual bool OnNewDocument();
    // Reads the file; the default reads nothing and fails. A failure has
    // already told the user why.
    virtual bool OnOpenDocument(const QString &path);
    // Writes the file; the default writes nothing and fails.
    virtual bool OnSaveDocument(const QString &path);
    // Empties the document (before new contents and when it goes).
    virtual void DeleteContents() {}
    // Closes every frame of the document, then deletes it when m_bAutoDelete.
    virtual void OnCloseDocument();
    // Asks whether to save a modified document (Yes, No, Cancel) and saves it
    // on Yes; false when the user cancelled or the save failed.
    virtual bool SaveModified();
    // Saves to path, or asks for a file name first when the path is empty or
    // a copy is wanted (replace false keeps the document's own path).
    virtual bool DoSave(const QString &path, bool replace = true);
    bool DoFileSave();
    // Whether the frame may close: asks to save when it is the document's
    // last frame.
    virtual bool CanCloseFrame(FrameWnd *frame);

    // The document, then its template.
    bool OnCmdMsg(unsigned id, CmdUI *ui) override;

    // Writes a whole file to a temporary beside path and renames it into
    // place, so that a failure leaves the old file as it was. write may
    // throw; error receives a description of a failure.
    static bool WriteFileSafely(const QString &path, const std::function<void(QIODevice &)> &write,
                                QString *error = nullptr);
    // The same for bytes made beforehand, written through an archive so that
    // a full disk is named as such.
    static bool WriteBytesSafely(const QString &path, const QByteArray &bytes, QString *error = nullptr);

    // Delete the document when its last view goes or it is closed.
    bool m_bAutoDelete = true;

private:
    friend class DocTemplate;
    DocTemplate *m_pDocTemplate = nullptr;
    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    unsigned m_nChanges = 0;
    bool m_bClosing = false;
    std::vector<View *> m_views;
};

} // namespace ui
