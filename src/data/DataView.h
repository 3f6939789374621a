#pragma once
// The data window: the document's merge table as a grid of records (rows)
// and 64 columns, with a title row, a row-number column holding each
// record's print check, and after the last record an empty new row into
// which records are typed or pasted. It draws through the device context,
// edits a cell in place in a text box, keeps its own undo history of table
// snapshots, and copies and pastes tab-separated text with the system's
// clipboard.

#include "data/DataEdit.h"
#include "data/DataSnapshot.h"
#include "document/MergeRecord.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/ui/View.h"
#include "view/RecordFollower.h"

#include <QImage>

#include <array>
#include <list>
#include <unordered_map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAtenaItemDlg;
class CCardBaseDlg;
class CCellBox;
class CColumnTitle;
class CLbParts;
class CVeskDoc;
class CVeskView;
class CViewRatioDlg;
namespace ui {
class Dialog;
}
class PdfTextMap;
class QInputMethodEvent;
class QPagedPaintDevice;
class QPlainTextEdit;
class QScrollBar;

// A range of rows or columns of one printed page: first, end (exclusive).
struct tagPAGEINFO {
    int first = 0;
    int end = 0;
    bool operator==(const tagPAGEINFO &) const = default;
};

class CDataView : public ui::View, public RecordFollower
{
public:
    CDataView();
    ~CDataView() override;

    CVeskDoc *GetDocument() const;

    // ui::View.
    void OnInitialUpdate() override;
    void OnUpdate(ui::View *sender, long hint, void *hintObject) override;
    void OnActivateView(bool activate, ui::View *activated, ui::View *deactivated) override;
    void OnDraw(Dc &dc) override;

    // Profile values of section "Config" (undo depth, page lines, move
    // direction); repaints.
    void LoadSettings();

    // Geometry, in device pixels of the context (unzoomed on screen, points
    // at the print font on a printing context).
    struct Metrics {
        bool print = false;
        int dpiX = 96;
        int dpiY = 96;
    };
    Metrics ScreenMetrics() const;
    static Metrics MetricsOf(const Dc &dc);
    int GetTitleRowHeight(const Metrics &m);
    int GetRowHeaderWidth(const Metrics &m, const Dc *printDc = nullptr) const;
    int GetColumnWidth(int column, const Metrics &m) const;
    int GetRowHeight(int row, const Metrics &m) const;
    bool SetRowHeightFromDevice(int row, const Metrics &m, int pixels);
    // Row -1 the title row; column -1 the row-number column; a point below the
    // new row gives a row beyond it, right of the last column the number of
    // columns shown.
    void HitTest(IntPoint point, int &row, int &column);
    IntRect GetCellRect(int row, int column);

    // Selection (the anchor is the current cell).
    bool SelectCells(int row, int column, int mode);
    void ExtendSelection(const int *toRow, const int *toColumn);
    const DataSelection &Selection() const { return m_sel; }
    int CurrentRow() const { return m_sel.row; }
    int CurrentColumn() const { return m_sel.column; }
    void GoToRecord(int row);
    void FollowRecord(int record) override { GoToRecord(record); }
    void StartOver() override;
    // Asks the design view to show the current row's record.
    void ShowCurrentRecordLabel();
    void SelectCellAndShow(int column, int row);
    int CountFilledColumns() const;

    // In-cell editing.
    void BeginCellEdit(const IntRect &cell);
    // False when the text cannot be stored (a character code page 932
    // cannot hold): the box then stays open with the text as typed and the
    // focus, and the caller leaves the grid as it is.
    bool EndCellEdit(bool store);
    bool IsEditing() const { return m_pEdit != nullptr; }
    // Before a command or a save, close or replacement of the document: the
    // open cell is stored (the box's own commands leave it open), and so is
    // the shown card of a card input that runs.
    bool SettleEditing(unsigned command = 0) override;
    QPlainTextEdit *EditBox() const;
    static bool IsEditStartKey(int virtualKey);

    // Undo history of table snapshots.
    void PushUndo() override;
    void ClearUndo();
    void OnEditUndo();
    void OnEditRedo();
    bool CanUndo() const;
    bool CanRedo() const;
    size_t UndoCount() const { return m_undo.Size(); }
    size_t UndoBytes() const;
    // The snapshots, oldest first (tests look at them).
    SnapshotHistory &Snapshots() { return m_undo; }

    // Edit commands.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditDelete();
    // The paste of a text (the clipboard's, already code page 932).
    void PasteText(std::string_view text);

    // Print checks (commands 32810 ... 33033).
    void OnPrintCheck(unsigned id);
    bool PrintCheckEnabled(unsigned id) const;

    // Zoom.
    double Zoom() const { return m_dZoomPercent; }
    bool SetZoom(double percent);
    bool ZoomIn();
    bool ZoomOut();
    // The zoom list under the zoom bar's button (command 33034); tests
    // answer it instead of a person.
    void OnZoomRatioPopup();
    std::function<int(CViewRatioDlg &)> runRatioPopup;

    // The image file of an image column's cell: its full path (code page
    // 932); false when cancelled or when the path cannot be held. The
    // chosen file's folder is where the next choice starts.
    bool ChooseImageFile(std::string &path);
    // Asks for the file, starting in a folder; an empty name when cancelled.
    // Tests answer it instead of the open dialog.
    std::function<QString(const QString &folder)> askImageFile;
    // The chosen file of the current cell of an image column goes into its
    // record, or into a new record on the new row (no undo step).
    void StoreImageFile(int row, int column);

    // Page ranges for the page-break lines, computed once per change of the
    // table's size, widths or heights.
    const std::vector<tagPAGEINFO> &PageColumns();
    const std::vector<tagPAGEINFO> &PageRows();
    // The printable page in points a list page has; false without a printer.
    // Tests and tools set it.
    static std::function<bool(int &width, int &height)> s_printerPage;
    int PaginationCount() const { return m_nPaginations; }

    // Keys and mouse, as the window gets them (public for tests).
    void OnKeyDown(int key, Qt::KeyboardModifiers mods);
    void OnLButtonDown(IntPoint p, Qt::KeyboardModifiers mods);
    void OnMouseMove(IntPoint p, Qt::KeyboardModifiers mods);
    void OnLButtonUp(IntPoint p);
    void OnLButtonDblClk(IntPoint p);
    void OnDataEntry();

    // ---- Table operations (DataRowsColumns.cpp, DataOperations.cpp) ----
    // Every dialog a command opens runs through this (tests answer it);
    // by default the dialog's DoModal.
    std::function<int(ui::Dialog &)> runDialog;
    int RunDialog(ui::Dialog &dlg);
    // Rows and columns. A command whose guard fails does nothing.
    void OnInsertRow();
    void OnDeleteRow();
    // Deletes the record at row of list after asking: 1 deleted, 0 not.
    // With finish, also the closing steps (current row, label, views).
    int DeleteCurrentRow(std::vector<std::shared_ptr<MERGERECORD>> &list, int row, bool finish);
    void OnInsertColumn();
    void OnDeleteColumn();
    void OnColumnTitle();
    // The current column's type; nothing when it has that type already.
    void SetColumnType(uint32_t type);
    void OnColumnTypeDialog();
    void OnColumnWidth();
    void OnRowHeight();
    void OnNumbering();
    // The block numbering fills: first row and column and their counts;
    // false when nothing is selected.
    bool NumberingBlock(int &row, int &rows, int &column, int &columns) const;
    void FillNumbers(uint64_t start, uint64_t step);
    // Renumber the merge frames of a part list (groups included) after
    // column `column` was deleted or inserted.
    static void DecrementFrameColumns(const std::list<CLbParts *> &parts, int column);
    static void IncrementFrameColumns(const std::list<CLbParts *> &parts, int column);
    // Sorting, extraction, find and replace, list printing.
    void OnSort();
    // Sorts the shown list by the key columns (-1 none); true when the
    // order changed (then the views are updated and the document modified).
    bool SortRecords(int key1, int key2, int key3, int order);
    void OnExtract();
    void OnEndExtraction();
    // The columns shown after an extraction starts or ends.
    void ResetShownColumns();
    void OnFind();
    void OnReplace();
    void OnListPrint(bool preview);
    void OnPrinterSetup();
    // The print order of the records (indices into the shown list).
    std::vector<int> &PrintIndexList() { return m_printIndices; }
    // The row and column ranges of the list pages for a printable page of
    // pageW by pageH points with a row-number column headerW wide (rows:
    // positions in the print index list).
    void PaginateForPage(int pageW, int pageH, int headerW, std::vector<tagPAGEINFO> &columns,
                         std::vector<tagPAGEINFO> &rows);
    // Draws list page `page` (0-based; the row ranges of the first column
    // range come first) on a printing device context mapped to points.
    void DrawListPage(Dc &dc, int page, const std::vector<tagPAGEINFO> &columns,
                      const std::vector<tagPAGEINFO> &rows);
    // Prints the print index list as a list on a paged device (a printer, a
    // PDF writer); the number of pages, 0 when nothing could be drawn.
    int PrintList(QPagedPaintDevice &device, PdfTextMap *text = nullptr);

    // Card input and the data kind (DataCardInput.cpp).
    void OnCardInput();
    void RunCard(CCardBaseDlg &card);
    void OnSwitchDataKind();
    void OnAddressItems();
    // Pairs every text column titled with an address item's name with that
    // item, in the items' order.
    static void PrefillAddressItems(CAtenaItemDlg &dlg, const CVeskDoc &doc);

    // The frame's scroll bars, which the view keeps in step.
    void AttachScrollBars(QScrollBar *vertical, QScrollBar *horizontal);

    int ColumnsShown() const { return m_nColumnsShown; }
    int FirstRow() const { return m_nTopRow; }
    int FirstColumn() const { return m_nLeftColumn; }
    void SetScroll(int row, int column);
    int MouseMode() const { return m_nMouseMode; }
    unsigned ColumnWidth(int column) const { return m_widths[size_t(column)]; }

    static constexpr unsigned kEditBoxId = 1093;
    // Colours of section "DataWindow".
    enum Colour {
        kCellBack,
        kCellLine,
        kCellLinePage,
        kTitleLight,
        kTitleBack,
        kTitleShadow,
        kSelectLight,
        kSelectBack,
        kSelectShadow,
        kSelectCells,
        kColours
    };

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void RegisterCommands();
    void Changed(bool modified = true);
    void Repaint() { InvalidateRect(nullptr); }
    CVeskView *GetDesignView() const;
    // With group printing, the design view showing one label is centred on
    // it again after the current record moved.
    void RecentreDesignView();
    // The zoom box of the main window shows this window's zoom.
    void ShowZoomText() const;
    // Whether a screen point lies where a dragged column can be dropped:
    // on a design view that shows one label.
    CVeskView *ColumnDropTarget(IntPoint screen) const;
    void ScrollIntoView(int row, int column);
    void Restore(size_t index);
    void AfterRestore(uint16_t stateBefore);
    // Every merge frame now: its columns and what showing its value left
    // in it.
    FrameColumns FramesNow();
    // Every merge frame the snapshot knows and that shows the column it
    // showed then takes back what showing its value left in it.
    void PutFramesBack(const FrameColumns &frames);
    // The columns named from now stand as those named to: every merge frame
    // of both sides and of the layout's undo and redo steps goes with its
    // column, and one whose column is not there lands on the column that
    // takes its place and remembers the one it lost (MergeColumnMove). A
    // frame still on such a column goes back to the one it lost when that
    // one is there again. So the layout's steps stay right through any
    // column change, and an undo here takes back only the moves its own
    // command made.
    void RebindFrames(const ColumnIds &from, const ColumnIds &to);
    // A name for a new column, never given before in this run.
    static uint32_t NewColumnName();
    void UpdateScrollBars();
    void ClampCurrentRow();
    int Zoomed(int v) const { return int(v * m_dZoomFactor); }
    void ReduceSingle();
    // A whole row (rows) or column selected as SelectCells' mode says.
    void SelectLine(bool rows, int index, int mode);
    bool ClipboardHasText() const;

    // Drawing (DataViewDraw.cpp).
    void DrawTitleRow(Dc &dc, IntPoint &origin, int height, int first, int last, const Metrics &m);
    void DrawRecordRow(Dc &dc, const MERGERECORD &rec, IntPoint &origin, int first, int number, bool current,
                       int last, const Metrics &m);
    void DrawNewRow(Dc &dc, int number, IntPoint &origin, int height, int first, bool current, const Metrics &m);
    int DrawRowHeader(Dc &dc, IntPoint origin, int height, int number, bool current, int check, const Metrics &m);
    void DrawCellText(Dc &dc, const IntRect &r, std::string_view text, unsigned format);
    // A single line of text at (x, y), its top-left corner, on the screen:
    // its outline is made once and kept while the font stays.
    struct TextShape {
        QImage image; // the text in black on transparent, its top-left at (0, 0)
        IntSize extent;
    };
    const TextShape &ShapeOf(const Font &font, std::string_view text);
    void DrawLine(Dc &dc, int x, int y, std::string_view text, const TextShape *shape);
    void DrawSelection(Dc &dc, int r0, int r1, int c0, int c1);
    // A type mark or the print check mark (16 pixels at 100 %), centred in
    // its box.
    void DrawIcon(Dc &dc, const IntRect &box, int id);
    const QImage &IconImage(int id, int size);
    std::unordered_map<uint64_t, QImage> m_icons;
    void DrawTrackLine(bool horizontal, int x, int y);
    void Paginate();

    DataSelection m_sel;
    int m_nColumnsShown = 64;
    int m_nRowDigits = 3;
    std::array<unsigned, 64> m_widths{};
    int m_nTitleRowHeight = 0;
    int m_nTopRow = 0;
    int m_nLeftColumn = 0;
    CCellBox *m_pEdit = nullptr;
    bool m_bFirstChar = false;
    // A reading begun on the grid itself: the box shows it while the grid
    // keeps the focus, until the input method commits or drops it (moving
    // the focus sooner would make the input method throw it away).
    bool m_bReadingOnGrid = false;
    // The box's text is being read for storing: a reading the input method
    // commits now lands in the box, and the focus stays where it is.
    bool m_bCommittingReading = false;
    // The box is being opened for what the input method sent the grid.
    bool m_bOpeningForReading = false;
    // A reading this view committed itself while the input method was still
    // composing it (a key it let through, the window left, a command): the
    // input method may commit it once more on its next key, and that second
    // commit, before any new reading, is the same text again.
    QString m_readingTakenOver;
    // Whether an event from the input method is that second commit; any
    // other commit or a new reading ends the wait for it.
    bool IsReadingTakenOverAgain(const QInputMethodEvent *event);
    // Has the input method commit a reading in the box (or on the grid, for
    // the box) before its text is read.
    void CommitReading();
    // The card input while it runs.
    CCardBaseDlg *m_pCard = nullptr;
    // The column title dialog while it runs, and its column.
    CColumnTitle *m_pColumnTitle = nullptr;
    int m_nTitleColumn = -1;
    // Stores the title typed so far into its column (one undo step when it
    // changes); false when it cannot be stored.
    bool StoreColumnTitle(const std::string &title);
    bool m_bRefusing = false; // telling the user why the box stays open
    LOGFONT m_screenFont{};
    LOGFONT m_printFont{};
    int m_nScreenFontSize = 12;
    std::array<uint32_t, kColours> m_colours{};

    int m_nMouseMode = 0;
    IntPoint m_press{}, m_last{};
    int m_nDragIndex = -1;

    int m_nMoveDirection = 0;
    int m_nUndoDepth = 4;
    bool m_bPageLines = true;
    SnapshotHistory m_undo;
    // The names of the columns as they stand; a new column gets a new name.
    ColumnIds m_columnIds{};
    int m_nUndoPos = -1;
    bool m_bUndone = false;

    double m_dZoomPercent = 100.0;
    double m_dZoomFactor = 1.0;

    // Pagination for the page lines, and what it was computed for.
    std::vector<tagPAGEINFO> m_pageColumns, m_pageRows;
    uint64_t m_paginatedFor = 0;
    int m_nPaginations = 0;
    uint64_t LayoutKey() const;
    std::unordered_map<std::string, TextShape> m_shapes;
    LOGFONT m_shapesFont{};
    QScrollBar *m_vbar = nullptr;
    QScrollBar *m_hbar = nullptr;
    std::vector<int> m_printIndices;
    void RegisterTableCommands();
    void RegisterCardCommands();
};
