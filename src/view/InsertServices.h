#pragma once
// What the design view's insert commands need from the layers above it: the
// property sheet of a part being inserted, the choosers (merge column,
// regular polygon, figure shape, image file), the scanner connection and
// the program's folder. The application installs its own at start-up; the
// defaults below place every part with its defaults, so that each command
// works before its sheet exists, and tests install fakes.

#include "image/TwainAcquire.h"

#include <QString>

#include <array>
#include <functional>

class CLbBackGround;
class CLbParts;
class CSelectPartsDialog;
class CVeskView;
class QWidget;

class InsertServices
{
public:
    virtual ~InsertServices() = default;

    // The sheet of the insert command `command` for a new part that holds
    // its defaults (and the seeds the command put in); the sheet shows the
    // part's settings and writes the user's choice back into it. Whether
    // the user chose OK. The default keeps the part as it is and says OK.
    virtual bool EditNewPart(CVeskView &view, unsigned command, CLbParts &part);
    // The background sheet: the working background (a copy of the label's,
    // or a new one), the label's shape code; `remove` set when the user
    // asks for no background.
    virtual bool EditBackground(CVeskView &view, CLbBackGround &background, int shapeCode, bool &remove);
    // The merge-column chooser: column holds the column to show chosen (-1
    // none) and comes back with the choice; settings are the further
    // choices the view keeps between calls. The default takes the shown
    // column, or the first one; false when the document has no column.
    virtual bool ChooseMergeColumn(CVeskView &view, int &column, std::array<int, 4> &settings);
    // The regular-polygon settings: vertex count, star flag, star ratio
    // (percent, whole). The default keeps them.
    virtual bool AskPolygonStyle(CVeskView &view, int &vertices, int &star, int &ratio);
    // Runs the figure-shape chooser (library loaded); the chosen entry, or
    // -1 when it was cancelled.
    virtual int ChooseShape(CVeskView &view, CSelectPartsDialog &dialog);
    // The image open dialog starting in folder; the file chosen or empty.
    virtual QString ChooseImageFile(CVeskView &view, const QString &folder);
    // The material browser: the part it made and its kind (1: a stamp
    // material to be stamped by clicks), or null. Until the browser exists
    // nothing comes from it.
    virtual CLbParts *RunBrowser(CVeskView &view, int &kind);
    // Whether the selected pictures take the new picture: IDYES with the fit
    // mode (0 keep the height, 1 the width, 2 the frame), IDNO for a new
    // part, or IDCANCEL when the question was closed (nothing happens).
    virtual int AskImageReplace(CVeskView &view, int &fitMode);
    // The Photo CD choice: size 0 to 3 (128 x 192 to 1024 x 1536) and
    // colour (0 256 colours, 1 full colour, 2 grey); false when cancelled.
    virtual bool ChoosePhotoCd(CVeskView &view, int &size, int &colour);
    // The scanner connection of the program.
    virtual TwainLink &Scanner() { return m_scanner; }
    // Whether a scanner interface is there at all.
    virtual bool ScannerAvailable();
    // Whether a scanner is connected: asked once, in the background; answer
    // runs on the user-interface thread while context lives.
    virtual void AskScannerDevice(QObject *context, std::function<void(bool present)> answer);
    // The folder the program's own data files lie in.
    virtual QString ProgramFolder();
    // A cutting plotter is installed (pictures then fit inside the crop
    // marks of a one-label paper).
    virtual bool PlotterInstalled() { return false; }
    // The crop-mark margins in millimetres (left, top, right, bottom), read
    // turned a quarter for a landscape document.
    virtual std::array<double, 4> CropMarkMargins(bool landscape);

    // The installed services (never null).
    static InsertServices &Get();
    // Installs services (null restores the default); returns the previous.
    static InsertServices *Install(InsertServices *services);

private:
    TwainLink m_scanner;
    ScannerPresence m_scannerPresence;
};

// Scans one picture with the program's scanner connection, the window
// disabled meanwhile; the packed picture, or empty when none came. The focus
// is given back to where it was, so the window's commands follow it again.
MemBlock AcquireScannerPicture(QWidget *window);
