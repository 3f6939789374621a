#pragma once
// The design view of a layout document: one label of the shown side (label
// view) or the whole sheet (sheet view), at any zoom from 25 to 400 %. It
// keeps the view settings the user changes from the menus, draws the desk,
// the sheet, the grid, the parts, crop marks and guide lines, maps layout
// units (0.1 mm, origin at the label's centre, y down) to the window, and
// owns the host object through which the parts talk back to it.

#include "document/SheetDraw.h"
#include "foundation/AttributeRecords.h"
#include "parts/HostWindow.h"
#include "platform/DcRecording.h"
#include "platform/MemBlock.h"
#include "platform/ui/ScrollView.h"
#include "view/LbToolSet.h"
#include "view/RecordMap.h"
#include "view/VeskEvent.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class CDIB;
class CViewRatioDlg;
class CPasteModeDialog;
class CLbTextParts;
struct TEXTATTRSET;
struct TEXTLAYOUT;
struct TEXTSTYLE;
class QContextMenuEvent;
namespace ui {
class Document;
struct MenuItem;
}
struct ShapeLibraryEntry;
class CLbPage;
class CPositionPage;
class CLbHyouParts;
class CLbGroupParts;
class CLbParts;
class CVeskDoc;
class CVeskTextView;
class QImage;
class QMimeData;
class QTimer;
class ViewSheetDraw;
struct CPrintInfo;

// The guide line being dragged.
struct GuideDragRecord {
    int horizontal = 0; // 1 horizontal, 0 vertical
    double value = 0;
    int cursor = 0; // 1 vertical arrows, 2 horizontal arrows
};

class CVeskView : public ui::ScrollView, public HostWindow
{
public:
    CVeskView();
    ~CVeskView() override;

    CVeskDoc *GetDocument() const;
    // The design view of a document (its first), or none.
    static CVeskView *Of(const ui::Document *doc);

    // Reads every setting that has a profile key (again after the user
    // changed the environment settings).
    void LoadViewSettings();

    // ui::View.
    void OnInitialUpdate() override;
    void OnUpdate(ui::View *sender, long hint, void *hintObject) override;
    void OnActivateView(bool activate, ui::View *activated, ui::View *deactivated) override;
    void OnPrepareDC(Dc &dc) override;
    void OnDraw(Dc &dc) override;

    // Drawing (VeskViewDraw.cpp). side: 1 front, 0 back.
    void DrawView(Dc &dc, int side);
    // One side's labels with their contents, into a context the sheet's
    // preview mapping set up (the print options' label page). The screen
    // positions and the document's label choices stay as they were.
    void DrawSheetPreview(Dc &dc, int side);
    // One sheet (from 0) of one side as the print preview shows it, into a
    // context whose logical (0, 0) is the paper's centre: the printer's
    // picture, or with plot only what the cutting plotter cuts.
    void DrawPreviewSide(Dc &dc, int side, int sheet, bool plot);
    void DrawGrid(Dc &dc);
    void DrawGuideLines(Dc &dc);
    void DrawPrintableArea(Dc &dc);
    void DrawLabelFrames(Dc &dc, int pass);
    void DrawPendingStamps(Dc &dc);
    void DrawCropMarkArea(Dc &dc);
    void DrawCropMarks(Dc &dc, bool printing);
    // The first grid line on each axis by the rulers' origin, for a label
    // running from x0 to x1 and y0 to y1 and a step s (whole units).
    static IntPoint FirstGridLine(int origin, int x0, int y0, int x1, int y1, int s);
    // The grid step multiplier: the pitch is multiplied while it would lie
    // closer than 10 pixels (at most 10 times).
    static int GridStepMultiplier(double pitchPixels, bool skip);

    // Pictures of the layout (VeskViewImage.cpp). RenderToDib draws box (layout
    // units, boxWidth x boxHeight) into a packed 24-bit bitmap of cx x cy
    // pixels with a 4-pixel margin on every side: with parts, those parts of
    // the current label on white; without, the view as it shows (paper,
    // frames, the labels) on the desk colour. Empty on failure.
    MemBlock RenderToDib(const std::vector<CLbParts *> *parts, int cx, int cy, int boxWidth, int boxHeight,
                         const IntRect &box);
    // The whole front of the sheet, its longer side 128 pixels at most (one
    // pixel per 0.1 mm for smaller sheets), for the document file; null on
    // failure.
    std::unique_ptr<CDIB> MakeSheetThumbnail();

    // The pane a text part is typed in while one is open; it takes the
    // commands that act on the text before the view.
    CVeskTextView *TextPane = nullptr;
    bool OnCmdMsg(unsigned id, ui::CmdUI *ui) override;
    // Holds a command of the view open while it lives (nested ones count
    // once): a text whose typing the command ends empty is deleted only
    // when the outermost one ends. The view may go during the command.
    class CommandScope
    {
    public:
        explicit CommandScope(CVeskView &view);
        ~CommandScope();
        CommandScope(const CommandScope &) = delete;
        CommandScope &operator=(const CommandScope &) = delete;

    private:
        QPointer<CVeskView> m_view;
    };

    // Clipboard, selection and object commands (VeskViewClipboard.cpp).
    // The selected parts of the current label, front-most first.
    std::vector<CLbParts *> SelectedPartsFrontToBack() const;
    bool SelectionLocked() const;
    // Label view, a selection, no text edited in place, nothing locked.
    bool CanEditSelection() const;
    void OnEditDelete();
    // Puts the selection on the clipboard; false (the clipboard unchanged)
    // when it could not.
    bool CopySelection();
    void OnEditCut();
    void OnEditPaste();
    // The paste-format dialog: the clipboard's parts pasted as by paste, or
    // its bitmap or metafile picture made a part that follows the mouse
    // until a click places it.
    void OnPasteSpecial();
    // The forms of the paste-format dialog.
    enum PasteForm { kPasteParts = 0, kPasteBitmap = 1, kPastePicture = 2 };
    // Answers the paste-format dialog in tests (and pictures).
    std::function<int(CPasteModeDialog &)> runPasteMode;
    // The picture part of the clipboard's bitmap or metafile, handed to the
    // point tool; false when the clipboard holds no such picture that can
    // be read.
    bool PastePicture(int form);
    // The metafile the clipboard offers: its bytes, enhanced or not; empty
    // bytes when there is none.
    static QByteArray ClipboardMetafile(const QMimeData &data, bool &enhanced);
    // Pastes a clipboard block of parts; false, with the label untouched,
    // when the block is damaged, foreign or empty.
    // moves: what the copy said of its merge frames' columns, when it came
    // from this run (see CopySelection).
    bool PasteParts(const QByteArray &block, const QByteArray &moves = {});
    void OnSelectAll();
    void OnSelectNone();
    // Parts files (VeskViewPartsFile.cpp). SaveParts writes the selection;
    // false after a message when it could not (an old file is kept).
    bool SaveParts(const QString &path);
    void LoadPartsFile(const QString &path);
    void OnSaveParts();
    void OnLoadParts();
    // The two marks that ship with the program as parts files.
    void OnInsertMark(const char *fileName);
    // Command 32814: the selection, the label or the sheet as a BMP or JPEG
    // picture whose longer side is size pixels; false after a message.
    bool SaveImage(const QString &path, int size);
    // A packed bitmap as a picture (null when it is not one).
    static QImage PackedDibToImage(const MemBlock &bits);
    void OnSaveImage();

    // Coordinates and zoom (VeskViewZoom.cpp).
    double CurrentZoomPercent() const;
    // The zoom of a mode for a paper or label of w x h (0.1 mm) in a client
    // area of cw x ch pixels at dpi, clamped to 25 to 400.
    static double ZoomForMode(int mode, double percent, double w, double h, int cw, int ch, int dpi);
    // The first table entry above (up) or last below z; z itself when none.
    static double NextZoomStep(double z, bool up);
    void UpdateScrollForZoom(const CPointD *point = nullptr);
    CPointD ClientCenter() const;
    // Layout units to client pixels and back without rounding (distances
    // of snapping and hit tests).
    CPointD LPtoDPExact(const CPointD &p) const;
    CPointD DPtoLPExact(const CPointD &p) const;
    bool ZoomIn(const CPointD *centre);
    bool ZoomOut(const CPointD *centre);
    // One step of the table in or out, or the limit's message.
    bool ZoomStep(const CPointD *centre, bool in);
    void SetFixedZoom(int index);
    void SetFitMode(int mode);
    void CentreSheet();
    void ToggleSheetView();
    // The document's paper changed: the first label of the front is shown,
    // single-label paper leaves sheet view, the history is gone.
    void OnPaperChanged();
    // 1 every frame, 2 merge frames only, 0 none (kept in the profile).
    void SetBlockFrameView(int mode);
    // Shows the other side of the sheet, on the same label.
    void ToggleBackSide();
    // Every part of the current label but the locked ones (label view), or
    // the label's background and every part after a question (sheet view);
    // one undo step either way.
    void DeleteAllParts();
    void RepositionInPlaceWindow();
    static constexpr double kZoomSteps[8] = {25, 50, 75, 100, 150, 200, 300, 400};
    static constexpr int kScreenDpi = 96;

    // The size shown: the paper in sheet view, else the current label.
    CPointD ShownSize() const;
    // The current label's rectangle centred on the origin.
    CRectD CurrentLabelRect() const;

    // Print hooks (VeskViewPrint.cpp): the job's start, the copy passes
    // before every page (the page after the last ends a pass), the end, and
    // the tiled-print transform of a page.
    void OnBeginPrinting(Dc &dc, CPrintInfo &info);
    void OnPreparePrintPage(CPrintInfo &info);
    void OnEndPrinting(Dc &dc, CPrintInfo &info);
    void ApplyTiledPrint(Dc &dc, int pageNumber);

    // Records and labels (VeskViewRecords.cpp).
    int RecordIndexOfSlot(int page, int slot) const;
    int PageOfRecord(int record) const;
    // Pages a print run needs: the record pages, or the chosen tiles of a
    // tiled print, twice over when both sides print.
    int PageCount() const;
    // The numbering base of sheet `sheet` (from 0) of side `side` as the
    // first copy of a print job reaches it.
    int NumberStartOfSheet(int sheet, int side) const;
    int CountNumberingLabels() const;
    // Makes the label that shows record r current (the data window follows
    // the records with it); false when no label shows it.
    bool ShowRecordLabel(int record);
    // The status bar's page pane: "page:N" for the merge page shown, empty
    // while the document has no merge records. ShowPageNumber writes it now
    // (the main window keeps it so at idle for the active document).
    QString PageNumberText() const;
    void ShowPageNumber();
    static constexpr int kPagePane = 2;
    // The record map of the document as it stands; while a paint or a print
    // page draws, the one built when it began.
    const RecordMap &Records() const;
    void SaveGuides();
    void LoadGuides();
    void SetCurrentLabel(int label);
    // The user picked another label (the label switch dialog): the select
    // tool, no history, the whole label in view.
    void SwitchToLabel(int label);
    // The data window's current record becomes the current label's (with
    // keep, the merge record choice and order stay as the document has them).
    void SyncDataViewRecord(bool keep);
    // The main window closes: an embedded object edited in place on the
    // current label ends its editing there.
    void OnMainWindowClosing();
    // The document is about to replace its pages: the view lets go of every
    // page and part it holds (editing, the tool's gesture, undo and redo)
    // and shows the first label once the new pages are there.
    void ForgetPages();

    // Part properties (VeskViewProperties.cpp). The part's property sheet
    // from the registry of sheets, the position page last; OK applies it as
    // one undo step, Apply applies it and keeps the sheet open, Cancel
    // leaves the label as it was before the sheet opened.
    void ShowPartProperties(CLbParts *part);
    // The position page's values of a part: its rotated box's top-left from
    // the label's top-left corner, its unturned size and its angle, all
    // "%.1f".
    void FillPositionPage(CPositionPage &page, CLbParts *part);
    // The typed size, angle and position into the part, each only when it
    // differs from what the part has.
    void ApplyPositionPage(const CPositionPage &page, CLbParts *part, bool applySize);
    // Moves the part so that the top-left corner of rect (null: its own
    // box, turned by its angle) lies x and y millimetres from the label's
    // top-left corner; nothing when it lies there already, to 0.1 mm.
    void MovePartToText(const QString &x, const QString &y, const CRectD *rect, CLbParts *part);

    // Arrange commands (VeskViewArrange.cpp), by command number: whether
    // one is enabled, and running it.
    bool CanArrange(unsigned id) const;
    void Arrange(unsigned id);
    // Block alignment: the point, the clicked selected part (or its handle)
    // or the nearer label edge at a click in the band along it (18 pixels
    // either side) is where the selection's chosen edges or centres go
    // (AlignH, AlignV). False when the click did not count.
    bool AlignSelectionAt(double x, double y);
    bool AlignSelectionToPart(double x, double y);
    bool AlignSelectionToLabelEdge(double x, double y);
    // The press of a pending block alignment (ClickMode 3 to 5); true when
    // it was done, and the mode ends.
    bool RunAlignClick(CPointD at);
    // The object list's order (front-most first) as the label's stacking
    // order, as one undo step; the selection is emptied.
    void ApplyListOrder(const std::vector<CLbParts *> &parts);

    // Grid and guide line commands (VeskViewGuides.cpp): the settings
    // dialogs of the grid and the guide lines, a guide pair through the
    // label's centre, and deleting them all.
    void OnGridSettings();
    void OnGuideSettings();
    void AddCentreGuides();
    void DeleteAllGuides();

    // Label copies over the sheet and the page commands (VeskViewCopies.cpp),
    // by command number: whether one acts now, and running it.
    bool CanCopyLabel(unsigned id) const;
    void CopyCurrentLabel(unsigned id);
    bool CanTurnPage(unsigned id) const;
    void TurnPage(unsigned id);

    // HostWindow.
    IntPoint LPtoDP(IntPoint p) const override;
    IntPoint DPtoLP(IntPoint p) const override;
    void InvalidateRect(const IntRect *rect, bool erase) override;
    void InvalidateRegion(const Region &region, bool erase) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    std::unique_ptr<Dc> GetClientDC() override;

    // Runs the auto-scroll timer (50 ms) or stops it.
    void SetScrollTimer(bool on);
    bool ScrollTimerRunning() const;

    // Mouse and keyboard (VeskViewInput.cpp). Points are client pixels,
    // flags the mk:: flags.
    void OnLButtonDown(int flags, CPointD client);
    void OnMouseMove(int flags, CPointD client);
    void OnLButtonUp(int flags, CPointD client);
    void OnLButtonDblClk(int flags, CPointD client);
    void OnRButtonDown(int flags, CPointD client);
    void OnKeyDown(int key, int repeat, int flags);
    void OnKeyUp(int key, int flags);
    // Ends in-place editing of the current label's part (selected unless
    // it is empty or select is false) and makes the select tool current.
    void EndTextEditing(bool select = true);
    // Command 32768 (Esc).
    void OnEscape();
    // The coordinates the status bar shows for a layout point (whole
    // millimetres from the rulers' origin).
    IntPoint StatusCoordinates(const CPointD &point) const;
    // Called with the status bar's coordinate text on every mouse move.
    std::function<void(const QString &)> onStatusText;
    // Called with the client point of the mouse on every mouse move; the
    // rulers' cursor marks follow it.
    std::function<void(int x, int y)> onMouseTracked;

    // --- members, in order ---
    CVeskEvent Host;
    CLbToolSet ToolSet;
    int PointEditMode = 0;
    int ContinuousCreate = 0;
    int SheetView = 0;
    CLbPage *CurPage = nullptr;
    int CurLabel = 0;
    std::vector<double> HorzGuides;
    std::vector<double> VertGuides;
    int GuideSnap = 0;
    COLORREF GuideColor = 33280;
    int GuideType = 0;
    int GridShow = 0;
    int GridSnap = 0;
    int GridPitch = 100;
    int GridType = 0;
    COLORREF GridColor = 12632256;
    int GridSkip = 0;
    int GridFront = 0;
    int BlockFrameView = 2;
    int FrameViewMode = 0;
    LabelCounters ScreenCounters;
    LabelCounters PrintCounters;
    int CopyPasses = 0;
    int BackPassToggle = 1;
    // The copies of the last print, offered again by the next.
    int PrintCopies = 1;
    int PrintFrame = 0;
    int PrintDeco = 0;
    int PrintOverlap = 0;
    int PrintCutLines = 0;
    int PrintTonbo = 1;
    int PrintFramePlot = 0;
    int TomboLength = 200;
    uint8_t TextToggleAttr[16] = {};
    int RulerMarkX = 0, RulerMarkY = 0;
    int LastMouseX = -1000, LastMouseY = -1000;
    int ClickMode = 0;
    int UndoDepth = 4;
    COLORREF MarginColor = 255;
    int LabelJustPicked = 0;
    int PrevLabel = 0;
    int HandTool = 0;
    double ZoomPercent = 100.0;
    int ZoomMode = 3;
    int AlignH = 0, AlignV = 0;
    int PasteAtPoint = 1;
    CPointD PasteOffset;
    CLbPage *HoverPage = nullptr;
    int HoverLabel = 0;
    int LabelSwitched = 0;
    int Activated = 0;
    int Active = 0;
    uint32_t LastClickTime = 0;
    int NumberTableReady = 0;
    std::vector<unsigned> NumberStarts;
    int CuttingOutput = 0;
    int ShiftHeld = 0;
    int SheetSnapshotCount = 0;
    int FrameColumn = -1;
    int SavedContinuous = 0;
    GuideDragRecord GuideDrag;
    // The kind of the current tool (0 select, 1 rectangle, 2 point, 3
    // rotate, 4 scroll).
    int CurrentToolKind() const { return ToolSet.m_nType; }
    // The print job's view of the sheet drawing while a job prints (its
    // options and the problems it collects); null otherwise.
    ViewSheetDraw *PrintDrawing = nullptr;
    // Called once the window's picture was drawn: the rulers follow.
    std::function<void()> onViewChanged;

    // --- drawing tools and insert commands (VeskViewInsert.cpp) ---
    static constexpr unsigned kContinuousCommand = 32882;
    static constexpr unsigned kTextCommand = 32881;
    static constexpr unsigned kFirstShapeCommand = 32883;
    static constexpr unsigned kLineCommand = 32883;
    static constexpr unsigned kRectangleCommand = 32884;
    static constexpr unsigned kRoundRectCommand = 32885;
    static constexpr unsigned kPolygonCommand = 32886;
    static constexpr unsigned kEllipseCommand = 32887;
    static constexpr unsigned kSectorCommand = 32888;
    static constexpr unsigned kChordCommand = 32889;
    static constexpr unsigned kArcCommand = 32890;
    static constexpr unsigned kPolylineCommand = 32891;
    static constexpr unsigned kFreeLineCommand = 32892;
    static constexpr unsigned kBezierCommand = 32893;
    static constexpr unsigned kLastDrawnShapeCommand = 32893;
    static constexpr unsigned kLastShapeCommand = 32903;
    static constexpr unsigned kArtTextCommand = 32820;
    static constexpr unsigned kBackgroundCommand = 32821;
    static constexpr unsigned kBarcodeCommand = 32822;
    static constexpr unsigned kCustomerBarcodeCommand = 32823;
    static constexpr unsigned kMergeFrameCommand = 32824;
    static constexpr unsigned kImageFileCommand = 32825;
    static constexpr unsigned kNumberingCommand = 32826;
    static constexpr unsigned kScannerCommand = 32828;
    static constexpr unsigned kBrowserCommand = 32829;
    static constexpr unsigned kScannerSourceCommand = 32863;
    static constexpr unsigned kFigureShapeCommand = 32949;
    static constexpr unsigned kSealCommand = 32952;
    static constexpr unsigned kCalendarCommand = 32976;
    static constexpr unsigned kTableCommand = 32994;
    static constexpr unsigned kQrCodeCommand = 32995;
    static constexpr unsigned kMergeQrCommand = 33009;
    static constexpr unsigned kDateCommand = 33028;
    static constexpr unsigned kMergeFrameNextCommand = 33045;

    void ToggleContinuousCreate();
    // The check of the text tool (and of the edit bar's text buttons): a
    // text part is the rectangle tool's prototype or is edited in place.
    void UpdateTextToolButtons(ui::CmdUI &ui);
    // Whether a shape command shows as checked for the armed tool.
    int ShapeToolCheck(unsigned id) const;
    // Adds a picture or metafile file as a new part in the middle of the
    // window, shrunk to the fit limit; 1 on success, 0 when the file cannot
    // be read.
    int InsertImageFile(const QString &path);
    // Files dropped on the main window at `at` (receiver's coordinates):
    // taken only when every file is a picture and the point lies in this
    // view. Shift makes each the label's background.
    bool DropImageFiles(const QStringList &paths, QWidget *receiver, QPoint at, bool shift);
    // A merge column dropped from the data window at a screen point: a
    // merge frame centred there. Always 0.
    int DropMergeColumn(int column, int screenX, int screenY);
    // What the fit limit of a new picture depends on.
    struct ImageFitInput {
        int layoutKind = 1; // -1: the crop-mark rule does not apply
        bool sheetView = false;
        bool printCropMarks = false;
        bool plotterInstalled = false;
        std::array<double, 4> cropMargins{}; // mm: left, top, right, bottom
        int cropMarkLength = 0;
        CPointD sheet, label;
    };
    static CSizeD ImageFitLimit(const ImageFitInput &in);
    // The folder kept for the next image choice.
    static QString ImageFolderOf(const QString &path);
    // Where a choice of a picture file starts: the folder of the picture
    // chosen last, else the user's pictures (or documents) folder; never the
    // program's own folder, which holds no pictures of the user's.
    static QString ImageStartFolder();
    // Keeps the folder of a chosen picture for the next choice.
    static void RememberImageFolder(const QString &path);
    static bool IsMetafileName(const QString &path);
    // The loader's Photo CD codes for a size choice (0 to 3) and a colour
    // choice (1 full colour, 2 grey, else 256 colours).
    static void PhotoCdCodes(int size, int colour, int &resolution, int &format);
    // Whether some selected part, neither locked nor fixed, is a picture of
    // the kind of source (image or metafile) whose picture it could take.
    bool CanReplaceSelected(CLbParts *source);
    // Every such part is replaced by a copy showing source's picture, fitted
    // by fitMode (0 keep the height, 1 the width, 2 the frame) about its
    // centre; one undo step.
    void ReplaceSelectedPictures(CLbParts *source, int fitMode);
    // A part made by the material browser (kind 1: a stamp material).
    void InsertBrowserPart(CLbParts *part, int kind);
    // A part of a figure-shape library entry (null when it has no points).
    static CLbParts *MakeLibraryShape(const ShapeLibraryEntry &entry);
    // The merge-frame chooser's further settings, kept for the next time.
    std::array<int, 4> FrameSettings{};

    // --- attributes from the format bars (VeskViewAttributes.cpp) ---
    // Each changes the selected parts of the current label as one undo step
    // (nothing in sheet view or without a label). Face kind: 0 the Japanese
    // face, 1 the Latin face, 2 the Latin face follows the Japanese one.
    void SetFontNameOfSelection(const std::string &face, int kind);
    // Points; the parts take tenths, truncated.
    void SetFontSizeOfSelection(double points);
    void SetTextColorOfSelection(COLORREF color);
    void SetLineTypeOfSelection(int type);
    void SetLineColorOfSelection(COLORREF color);
    void SetLineWidthOfSelection(int width);
    void SetFillColorOfSelection(COLORREF color);
    // One text attribute (code 1, 15, 16 faces, 2 size in tenths, 4 colour)
    // into a text, art-text or merge-frame part, redrawn; other kinds get
    // the code through SetProperty. True when the part reports a change.
    bool ApplyTextAttribute(CLbParts *part, int code, const std::variant<std::monostate, std::string, int, uint32_t, double> &value);
    // The common face, size and colour of the selected unlocked art-text
    // and merge frames, merged with what the caller brings: a face or size
    // that is not empty (a colour that is not -1) on entry counts as found
    // already. Differing values leave the face or size empty, the colour -1.
    void GetCommonFontName(std::string &out, int kind);
    void GetCommonFontSize(std::string &out);
    void GetCommonTextColor(COLORREF &color);
    // The fill colour a bar choice gives a fill record: its face colour and
    // the first gradient stop at position 0.
    static void SetFillFaceColor(FILLPARAM &fill, COLORREF color);
    // The attributes the font bar shows for text parts: each value is set
    // when every gathered part has it alike.
    struct CommonTextAttributes {
        std::optional<std::string> japanese, latin;
        std::optional<int> size; // tenths of a point
        std::optional<COLORREF> color;
        bool facesEqual = true; // every part's Latin face follows the Japanese
    };
    // From the text part edited in place, else from the selected unlocked
    // text parts; false when there is none.
    bool GetCommonTextAttributes(CommonTextAttributes &out) const;
    // What the selection holds among its unlocked parts: plain text parts
    // (and dates), merge frames of text, art text; line-type parts.
    bool SelectionHasTextParts(bool text, bool frames, bool art) const;
    bool SelectionHasFigureParts() const;
    // Some selected text part sizes its characters to its frame.
    bool SelectionHasAutoFitText() const;

    // --- text style, direction and alignment commands (VeskViewTextToggles.cpp) ---
    // Whether an unlocked selected part is a target of the kinds (1 text
    // parts, 2 merge frames of text, 4 art text).
    bool HasTextTarget(int kinds) const;
    // The common state of style entry index (Japanese bold, Japanese
    // italic, underline, shadow, Latin bold, Latin italic) over the parts
    // that have it: a partly set selection reads 1; nothing when none has it.
    std::optional<int> CommonTextStyle(int index) const;
    // Turns the entry on for every part when the selection reads off, else
    // off; true when a part changed.
    bool ApplyTextStyleToSelection(int index);
    // Alignment (kind 5) or writing direction (kind 6, 1 vertical) common to
    // the selected texts, nothing when they differ; and setting it.
    std::optional<int> CommonTextLayout(int kind) const;
    bool ApplyTextLayoutToSelection(int kind, int value);

    // --- text frames fitted to the label or a block (VeskViewTextFit.cpp) ---
    // Every unlocked selected text part as wide (horizontal writing) or as
    // tall (vertical) as the label, from its edge; one undo step.
    void FitTextToLabel();
    // The other selected text parts take the extent of the one selected
    // last, keeping their left or top edge (0), centre (1) or right or
    // bottom edge (2).
    void FitTextToBlock(int anchor);
    // Gives a text part's unturned frame the extent along its lines; place
    // then moves it, seeing the new unturned frame.
    void ResizeTextFrame(CLbTextParts *text, double extent, const std::function<void(const CRectD &)> &place);
    // The selected text parts (and kinds made from them), the one selected
    // last first.
    std::vector<CLbTextParts *> SelectedTextParts() const;
    // Every unlocked selected text part's frame shrunk to its text; one
    // undo step. False when there was none.
    bool FitFramesToText();

    // --- text attribute copy (VeskViewTextAttrCopy.cpp) ---
    enum CopyGroups { kCopyFont = 1, kCopySize = 2, kCopyDecoration = 4 };
    // The attribute ids the groups copy from a reference with this style
    // and layout, in the set's apply form.
    static void MarkCopiedTextAttributes(TEXTATTRSET &set, int groups, const TEXTSTYLE &style,
                                         const TEXTLAYOUT &layout);
    // The other selected text parts take the groups from the one selected
    // last; one undo step. False when nothing was copied.
    bool CopyTextAttributes(int groups);
    void OnCopyTextAttributes();

    // --- the context menu and the zoom pop-up (VeskViewContext.cpp) ---
    // The context menu for the view as it is now: sheet view's, label
    // view's for the selection, or (textPane) the text pane's.
    ui::MenuItem BuildContextMenu(bool textPane) const;
    // A right click or the menu key ((-1, -1)) at a screen point.
    void OnContextMenu(QPoint screen);
    // Where a menu asked for from the keyboard opens, in view pixels.
    QPoint KeyboardMenuPoint(bool pane) const;
    // The menu key or Shift+F10: the context menu from the keyboard.
    static bool AsksForContextMenu(const QKeyEvent *event);
    // Shows a built context menu; tests and pictures take it instead.
    std::function<void(const ui::MenuItem &, QPoint)> showContextMenu;
    // The zoom bar's list of percentages (command 33034); tests answer it.
    void OnZoomRatioPopup();
    std::function<int(CViewRatioDlg &)> runRatioPopup;
    bool SelectionHasTextPart() const;

    // --- the cutting menu (VeskViewCutting.cpp) ---
    // Cut frames around each selected part, as one undo step: kind 0 a
    // circle through the corners of the part's box grown by 2 mm, 1 that
    // box, 2 the traced outline (fine: the closer trace). The frames are
    // selected in place of the parts.
    bool CanMakeCutFrames(int kind) const;
    void MakeCutFrames(int kind, bool fine);
    static CRectD CutFrameBox(CLbParts *part, bool circle);
    // "トンボの設定": the dialog, then what changed into the view, the
    // application and the profile.
    void OnCropMarkSettings();

    // Number of paints and the device area of the last one, for tests that
    // check what a change redraws.
    int PaintCount() const { return m_nPaints; }
    IntRect LastPaintBox() const { return m_lastPaintBox; }
    // The sheet view copies a label that would draw exactly as at the last
    // paint from its picture; off, every label is drawn (tests compare).
    void SetLabelPicturesUsed(bool on)
    {
        m_bLabelPictures = on;
        m_labelPictures.labels.clear();
    }
    const LabelPictures &KeptLabelPictures() const { return m_labelPictures; }

    // Whether the view holds the mouse capture.
    bool HasCapture() const { return m_bCapture; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void OnScrolled() override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void RegisterCommands();
    void RegisterContextCommands();
    void RegisterTextToggleCommands();
    void RegisterTextFitCommands();
    void RegisterTextAttrCopyCommands();
    void RegisterEditCommands();
    void RegisterPropertyCommands();
    void RegisterInsertCommands();
    bool CanInsert() const;
    CLbParts *ToolPrototype() const;
    CPointD CursorLayoutPoint();
    std::unique_ptr<Dc> ScreenDc();
    // Hands a finished part to the point tool at the cursor: a part with its
    // size (sized) is centred there, others build their size from it.
    void PlaceNewPart(CLbParts *part, const CSizeD *fitLimit, bool sized);
    bool EditNewPart(unsigned command, CLbParts &part);
    // A new part through the sheet of its command: on OK it is completed
    // with a screen device (its size) and handed to the point tool; on
    // Cancel, or without a device, it is deleted.
    void InsertThroughSheet(unsigned command, CLbParts *part, const std::function<void(Dc &)> &complete,
                            bool sized = false);
    void OnShapeTool(unsigned id);
    void UpdateShapeTool(ui::CmdUI &ui);
    void OnInsertText();
    void InsertMergeFrame(bool next);
    void OnInsertArtText();
    void OnInsertNumbering();
    void OnInsertBarcode();
    void OnInsertCustomerBarcode();
    void OnInsertSeal();
    void OnInsertCalendar();
    void OnInsertTable();
    void OnInsertQrCode();
    void OnInsertMergeQr();
    void OnInsertDate();
    void OnInsertFigureShape();
    void OnInsertBackground();
    bool SetBackgroundFromFile(const QString &path);
    void DeselectAll();
    CLbParts *LoadPicturePart(const QString &path);
    bool m_bPictureChoiceCancelled = false; // the last load's Photo CD choice was called off, or its failure told
    void ApplyTopLeftTransparency(CLbParts *part);
    CSizeD PictureFitLimit(bool cropMarksRule);
    void AddPictureAtWindowCentre(CLbParts *part, const CSizeD &limit);
    bool AddDroppedPicture(const QString &path, const CPointD &at);
    void OnInsertImageFile();
    void OnInsertScannerImage();
    void OnSelectScanner();
    void OnInsertFromBrowser();
    void RegisterCopyCommands();
    // Frames shown, the side shown, table rules, merge column types, the hand
    // tool, delete all, text direction and the snug frame (VeskViewModes.cpp).
    void RegisterModeCommands();
    CLbParts *OnlySelectedPart() const;
    CLbHyouParts *TableInCellEdit() const;
    void SetMergeColumnType(unsigned id);
    // The snug text frame forces continuous creation on while it is drawn;
    // EndSnugTextFrame gives the user's setting back.
    void StartSnugTextFrame();
    void EndSnugTextFrame();
    bool m_bSnugPending = false;
    void RegisterClipboardCommands();
    void RegisterPartsFileCommands();
    void RegisterArrangeCommands();
    void RegisterGuideCommands();
    void RegisterCuttingCommands();
    void MoveSelectionInStack(int how);
    void GroupSelected();
    // A group that could not be made: its parts go back to the label where
    // they were (before, front to back), selected as they were, and the
    // group is deleted.
    void GiveBackGroupedParts(CLbGroupParts *group, const std::vector<CLbParts *> &before,
                              const std::vector<CLbParts *> &selected);
    void UngroupSelected();
    void RestoreStandardRatio();
    void MoveSelectionBy(const std::function<CPointD(const CRectD &box)> &offset);
    void AlignSelectionOnto(CPointD target, CLbParts *except);
    void RecheckPointEditMode();
    void AfterPartsChanged();
    // The folder the save-as-image command used last.
    QString m_strImageFolder;
    // Input helpers (VeskViewInput.cpp).
    CPointD ToLayout(CPointD client);
    void RefreshModifiers();
    void RedrawHandles();
    void TrackStatus(const CPointD &point, CPointD client);
    void DrawHoverOutline();
    bool EveryLabelHasItsPage() const;
    void SheetLabelDrop(int flags, const CPointD &point);
    // The current tool's answer to Esc, and the switch it asks for.
    void EscapeTool();
    // Ends a gesture under way (a dragged handle, a moved selection, a
    // rubber band, a shape being drawn, a sheet view label drag) as Esc
    // ends it, before a command runs: nothing of it is applied.
    void EndGestureForCommand();
    bool ToolGestureOrLabelDrag() const { return SheetView ? HasCapture() : ToolSet.GestureUnderWay(); }
    int m_nHeldFlags = 0;
    bool m_bLButtonHeld = false;
    CPointD m_lastClient;
    // Where the left button went down in label view (layout units).
    CPointD m_pressPoint;
    // The snug text frame tool is current (the rectangle tool with a snug
    // text as its prototype).
    bool SnugToolCurrent() const;
    // The mapping device, prepared again when zoom or scrolling changed.
    const Dc &MappingDc() const;
    void MappingChanged() { m_bMapValid = false; }

    mutable RecordingDc m_mapDc{1, 1, kScreenDpi};
    mutable RecordMap m_records;
    // Set while a paint or a printed page draws: the map stays as built.
    int m_nRecordsPinned = 0;
    friend class PinnedRecords;
    mutable bool m_bMapValid = false;
    bool m_bCapture = false;
    int m_nScrollTimer = 0;
    int m_nPaints = 0;
    IntRect m_lastPaintBox;
    bool m_bLabelPictures = true;
    LabelPictures m_labelPictures;
    // The part of a wheel notch not acted on yet (fine wheels and touchpads
    // send parts of notches), and what it was turned for: 0 scrolling down
    // the page, 1 sideways, 2 zooming.
    int m_nWheelRest = 0;
    int m_nWheelKind = 0;
    bool m_bInitialised = false;
};

// Keeps the view's record map as it is now until it goes out of scope (a
// paint or a printed page asks for every label's record).
class PinnedRecords
{
public:
    explicit PinnedRecords(const CVeskView &view) : m_view(const_cast<CVeskView &>(view))
    {
        m_view.Records();
        ++m_view.m_nRecordsPinned;
    }
    ~PinnedRecords() { --m_view.m_nRecordsPinned; }
    PinnedRecords(const PinnedRecords &) = delete;
    PinnedRecords &operator=(const PinnedRecords &) = delete;

private:
    CVeskView &m_view;
};
