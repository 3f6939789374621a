#pragma once
// What the design view needs of the application and its main window: desk
// colours, the crop-mark feature and its margins, the printer's printable
// area, the ruler origin, the handle style and the zoom bar. The application
// installs its own at start-up; until then (and in tests that install
// nothing) the defaults below stand in.

#include "document/SheetDraw.h"

#include <QRect>
#include <QString>
#include <cstdint>

class CLbParts;
class CVeskView;
struct DocDefaultAttributes;
struct PaletteColors;
class PartSheetRegistry;
namespace ui {
class PropertySheet;
}

// The printable area of the current printer, in 0.1 mm.
struct PrintableArea {
    bool valid = false;
    double offsetX = 0, offsetY = 0;
    double width = 0, height = 0;
};

// Crop-mark margins in millimetres.
struct CropMargins {
    double left = 10, top = 25, right = 10, bottom = 10;
};

class ViewServices
{
public:
    virtual ~ViewServices() = default;

    // The desk around the sheet (COLORREF) for the front or the back side.
    virtual uint32_t DeskColor(bool front);
    virtual bool CropMarkFeature() { return false; }
    virtual CropMargins GetCropMargins(bool portrait) { return {}; }
    // New crop-mark margins (upright sheet), kept by the application.
    virtual void SetCropMargins(const CropMargins & /*margins*/) {}
    virtual PrintableArea GetPrintableArea() { return {}; }
    virtual bool IsBrotherDriver() { return false; }
    virtual bool IsTiledPrinting() { return TileSettings().on; }
    // The application's tiled-print settings (the defaults: tiling off).
    virtual TilePrintSettings &TileSettings();
    // The print options' label preview is drawing a sheet: merge fields and
    // numbers show the first sheet's.
    virtual bool IsLabelPreviewDrawing() { return m_labelPreviewDrawing; }
    void SetLabelPreviewDrawing(bool on) { m_labelPreviewDrawing = on; }
    // Where the rulers count from: 0 top left, 1 top right, 2 centre, 3
    // bottom left, 4 bottom right.
    virtual int RulerOrigin();
    // Selection handles: non-zero the framed style, 0 the classic one.
    virtual int HandleFrameView() { return 1; }
    // A print job runs (the application's printing flag).
    virtual void SetPrintJobActive(bool /*active*/) {}
    // The zoom bar shows the zoom of the active view.
    virtual void ShowZoom(double /*percent*/) {}
    // The data window of the view's document opens beside the view's
    // window, which stays in front.
    virtual void OpenDataWindow(CVeskView & /*view*/) {}

    // The font and text-alignment bars, respectively the figure bar, show
    // the state of the active view again (after an undo, a sheet, a new
    // selection).
    // "デフォルトに設定": the part's attributes become the defaults of new
    // parts of its kind (text and date parts, lines and figures), and the
    // active layout takes them. The default keeps nothing.
    virtual void SetPartAsDefault(CLbParts & /*part*/) {}
    // The figure defaults of this document (lines, arrows, fills, shapes,
    // shadows, outlines) become the program's, kept in the settings for
    // every later layout.
    virtual void KeepFigureDefaults(const DocDefaultAttributes & /*defaults*/) {}
    virtual void RefreshFormatBars() {}
    virtual void RefreshFigureBar() {}
    // The zoom bar's pop-up button in screen coordinates (empty without).
    virtual QRect ZoomPopupAnchor() { return {}; }

    // The property sheets of the part kinds (the defaults: every kind with
    // the position page alone).
    virtual const PartSheetRegistry &PartSheets();
    // The colours of the palette pop-up.
    virtual PaletteColors &Palette();
    // Runs a part's property sheet modally: IDOK or IDCANCEL. Tests answer
    // it instead of a person.
    virtual int RunPropertySheet(ui::PropertySheet &sheet);
    // Files of the clipboard and parts commands. A file name asked for in
    // a dialog (save or open) with title, filter ("text (*.ext)") and first
    // folder; empty when cancelled.
    virtual QString AskFileName(bool save, const QString &title, const QString &filter, const QString &folder);
    // The parts file to load, chosen in the program's open dialog, which
    // shows the picture each parts file keeps; empty when cancelled.
    virtual QString ChoosePartsFile(QWidget *parent, const QString &folder);
    // The save-as-image dialog: the path and the picture's size; false
    // when cancelled.
    virtual bool AskImageFile(const QString &title, const QString &folder, QString &path, int &size);
    // Where the program's shipped data lie (the marks' parts files), and
    // the folder parts files are kept in.
    virtual QString ProgramFolder();
    virtual QString PartsFolder();
    // Where a file dialog starts when no folder was used yet: the user's
    // pictures (for pictures, when there is such a folder) or documents,
    // never the program's folder (read-only once installed).
    virtual QString UserFolder(bool pictures);
    // The folder of the saved gradients (empty: none are kept).
    virtual QString GradientFolder() { return QString(); }

    // The installed services (never null).
    static ViewServices &Get();
    // Installs services (null restores the default); returns the previous.
    static ViewServices *Install(ViewServices *services);

private:
    bool m_labelPreviewDrawing = false;
public:
};
