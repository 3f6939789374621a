#pragma once
// What the document needs of the application and the main frame: the sheet
// chosen for the next new document, the default attributes of new parts, the
// installed fonts, the printer, and the thumbnail of the design view. The
// application implements it and installs it at start-up; until then (tools,
// tests) a default stands in that offers nothing.

#include <QString>

#include <memory>

class CDIB;
class CFontList;
class CVeskDoc;
class FORMDATA;
struct DocDefaultAttributes;
namespace datafile {
struct ImportChoice;
}

class DocServices
{
public:
    virtual ~DocServices() = default;

    // The sheet the next new document takes, with its orientation and
    // same-layout flag; null when none was chosen.
    virtual const FORMDATA *PendingSheet(int &portrait, int &sameLayout) { return nullptr; }
    // The main frame's default attributes of new parts (untouched: the
    // built-in defaults stay).
    virtual void GetDefaultAttributes(DocDefaultAttributes &) {}
    // The installed fonts, written into every saved file; null for none.
    virtual const CFontList *InstalledFonts() { return nullptr; }
    // A new document exists: the printer follows its paper from now on.
    virtual void SetCurrentDocument(CVeskDoc *) {}
    // A document is going.
    virtual void DocumentDestroyed(CVeskDoc *) {}
    // The wizard builds a document: its paper does not move the printer.
    virtual bool WizardRunning() { return false; }
    // Fits the printer to the document's paper.
    virtual void SyncPrinterWithDocPaper(CVeskDoc &) {}
    // A document read from its file was called off: the user cancelled the
    // save question of a layout that was to close for it.
    virtual void OpenCalledOff() {}
    // The whole sheet as a picture whose longer side is 128 pixels, from the
    // document's first design view; null when there is none.
    virtual std::unique_ptr<CDIB> RenderThumbnail(CVeskDoc &);
    // Asks for the name of a file to write: filter as "name|*.ext||", the
    // extension added when the name has none; name holds the proposal and
    // receives the choice. False when cancelled (or nobody can ask).
    virtual bool PromptSaveFileName(QString &name, const QString &filter, const QString &defaultExtension)
    {
        return false;
    }
    // The folder of the file just chosen, for the next file dialog.
    virtual void RememberFileFolder(const QString &path) {}

    // Merge data files. The file chosen in the open (save false) or save
    // dialog of data files, starting in folder; empty when cancelled.
    virtual QString ChooseDataFile(bool save, const QString &folder);
    // The import dialog: pairs the file's fields with the document's columns
    // and chooses the mode; false when cancelled.
    virtual bool RunImportDialog(CVeskDoc &, datafile::ImportChoice &) { return false; }
    // The folder every file dialog starts in.
    virtual QString InitialFileFolder() { return QString(); }
    // Imported data is shown: the data window opens or comes to the front.
    virtual void ShowDataWindow(CVeskDoc &) {}
    // An import is about to change the records: the data window opens or
    // comes to the front and keeps the records as they stand as a step of
    // its undo history, so that one undo takes the import back.
    virtual void RecordsAboutToChange(CVeskDoc &) {}
    // A data file read replaced the records: the data window
    // opens or comes to the front at its first cell, with nothing to undo
    // into the records that went.
    virtual void ShowReplacedRecords(CVeskDoc &doc) { ShowDataWindow(doc); }

    // The installed services (never null).
    static DocServices &Get();
    // Installs services (null restores the default); returns the previous.
    static DocServices *Install(DocServices *services);
};
