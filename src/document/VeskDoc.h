#pragma once
// The document of a layout: the sheet chosen for it, one page per label (or
// per label block) on the front and the back, the merge table, the print
// settings and the import mapping of data files. It reads and writes itself
// in three file modes (VeskDocFile.cpp): the whole document, a layout file
// (without the merge table) and a generic data file (the merge table alone).

#include "document/DataFile.h"
#include "document/MergeRecord.h"
#include "document/PaperScaling.h"
#include "document/SheetDraw.h"
#include "foundation/AttributeRecords.h"
#include "platform/Archive.h"
#include "platform/DcRegion.h"
#include "platform/ui/Document.h"
#include "sheets/FormData.h"
#include "textengine/TextRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class CDIB;
class CFontList;
class CLbEventDefine;
class Dc;
struct Brush;
class CLbPage;
class CLbParts;
class CLbTextParts;
class QIODevice;
class QLockFile;
class QTimer;

// The 112-byte gradation record of text faces and text shadows.
struct TEXTGRADATION : textrec::RawRecord<112> {
};

// Default attributes of new parts, copied from the main frame.
struct DocDefaultAttributes {
    // Text layout: direction, alignment, alignment base, column and line
    // spacing, font size type, stacking order.
    int32_t textDirection = 0;
    int32_t textAlign = 0;
    int32_t textAlignBase = 0;
    int16_t textColumnSpacing = 0;
    int16_t textLineSpacing = 0;
    int32_t textFontSizeType = 0;
    int32_t textStacking = 0;
    TEXTGRADATION textGradation;
    // Until the settings give them, new parts start from the program's own
    // defaults: a readable text, a five-cornered polygon, a sector.
    TEXTSTYLE textStyle = DefaultTextStyle();
    PENPARAM pen;
    ARROWPARAM arrow;
    FILLPARAM fill;
    SHAPEPARAM shape;
    TEXTGRADATION textShadowGradation;
    FILLPARAM textBackFill;
    // The margin between a new text and its box, in 0.1 mm: kept with the
    // document only (the main frame's defaults have none), as the text
    // settings leave it.
    double textBoxMargin = 0.0;
    int32_t figureClosed = 0;
    int32_t figureShapeKind = 4;
    FILLPARAM shadowFill;
    OUTLINEPARAM outline;
    // Shadow on, horizontal and vertical offset, vignette, synchronisation.
    std::array<int32_t, 5> shadow{0, 10, 10, 0, 0};
    DocDefaultAttributes()
    {
        shape.nVertexCount = 5;
        shape.dStarRatio = 38.0;
        shadowFill.crFace = kDefaultShadowColour;
    }
    // The layout record the text values above make.
    TEXTLAYOUT TextLayout() const;
    // A new text frame starts from these: its style, layout, gradations and
    // the fill and margin of its box.
    void StartNewText(CLbTextParts &text) const;
};

// File modes.
enum DocFileMode : int {
    DOCMODE_DOCUMENT = 0, // "VPF": everything
    DOCMODE_LAYOUT = 1,   // "VLF": sheet, pages and print settings
    DOCMODE_DATA = 2,     // "VDF": the merge table
};

// A file the format refuses, after the user was told why (the open fails
// without a further message).
class DocumentUserException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Everything a file holds and the document keeps. The document is one of
// these; a file is read into a scratch one first and swapped in only when
// the whole file was read, so a damaged file never touches the open document.
struct CVeskDocData : ArchiveDocument {
    CVeskDocData();
    ~CVeskDocData();
    CVeskDocData(const CVeskDocData &) = delete;
    CVeskDocData &operator=(const CVeskDocData &) = delete;

    FORMDATA Sheet;
    int32_t Portrait = 1;
    int32_t SameLayout = 1;
    std::vector<uint32_t> PrintMarks{1};
    int32_t ActiveSide = 1;
    int32_t BackSideEnabled = 1;
    int32_t PrintSides = 0;
    int32_t AddressData = 0;
    std::array<uint32_t, merge::kColumns> ColumnTypes{};
    std::vector<std::string> ColumnTitles = std::vector<std::string>(merge::kColumns);
    // While extracting, Records is a subset of the records of AllRecords;
    // a record is shared between the two lists, never copied.
    std::vector<std::shared_ptr<MERGERECORD>> Records;
    std::vector<std::shared_ptr<MERGERECORD>> AllRecords;
    uint16_t Extracting = 0; // bit 0
    int32_t DataWindowLayout = 0;
    // The data window's zoom (1.0 is 100 %), kept while the document is open
    // so that the window opens again at the zoom it had; not in the file.
    double DataWindowZoom = 1.0;
    std::array<uint32_t, merge::kColumns> ColumnWidths;

    // Print settings.
    int32_t ContinuousNumbering = 0;
    int32_t CountUnprintedLabels = 0;
    int32_t ContinueOnCopies = 1;
    int32_t ContinuousMerge = 1;
    uint16_t MergeRecordChoice = 0;
    uint16_t MergeOrder = 0;
    uint16_t GroupSheetCount = 1;
    int32_t LabelSelection = 0;
    int32_t StartLabelByClick = 0;
    int32_t StartLabel = -1;
    int32_t PrintOffsetX = 0;
    int32_t PrintOffsetY = 0;
    int32_t HeaderPosition = 0;
    int32_t HeaderMargin = 150;
    std::string HeaderText;
    int32_t FooterPosition = 0;
    int32_t FooterMargin = 150;
    std::string FooterText;
    std::string HeaderFontFace;
    uint32_t HeaderColor = 0;
    int32_t HeaderFontSize = 120;

    int32_t SkipPostalFrames = 1;
    std::unique_ptr<CDIB> Thumbnail;
    std::vector<uint16_t> ImportSourceColumns;
    std::vector<uint16_t> ImportTargetColumns;
    std::vector<std::unique_ptr<CLbPage>> FrontPages;
    std::vector<std::unique_ptr<CLbPage>> BackPages;

    bool IsExtracting() const { return (Extracting & 1) != 0; }
    // The records a file holds: every record of the table, also while
    // extracting.
    const std::vector<std::shared_ptr<MERGERECORD>> &TableRecords() const
    {
        return IsExtracting() ? AllRecords : Records;
    }
};

class CVeskDoc : public ui::Document, public CVeskDocData
{
public:
    CVeskDoc();
    ~CVeskDoc() override;

    // While a file is opened: the list that receives the font names stored
    // in the file (not owned); null otherwise.
    CFontList *FileFontList = nullptr;
    DocDefaultAttributes DefaultAttributes;
    // After an open or a layout file read: every face of every part (of
    // every kind, children of groups too) and the header and footer face
    // that this machine does not have becomes "ＭＳ 明朝", else the first
    // installed face.
    void FixMissingFonts();
    // The same for parts brought in from elsewhere (a parts file, the parts
    // clipboard) before they join a label.
    static void FixMissingFonts(const std::vector<CLbParts *> &parts);

    // ui::Document.
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString &path) override;
    bool OnSaveDocument(const QString &path) override;
    void DeleteContents() override;
    // Without a path (or one without a folder), asks for a file name first.
    bool DoSave(const QString &path, bool replace = true) override;

    // Opening, saving and closing (VeskDocCommands.cpp).
    // Reads a layout file's sheet, pages and print settings into this
    // document; false (after a message) when the file is refused.
    bool LoadLayoutFile(const QString &path);
    // Reads a generic data file's merge table into this document.
    bool LoadGenericDataFile(const QString &path);
    // Asks whether to save (yes, no, cancel) and saves on yes: true to go on.
    bool AskToSave();
    // The bare file name, without its folder and extension, becomes the path
    // name and the title (a document read from an older version).
    void SetTitleFromFileName();
    // Another program, or another copy of this one, may change the file
    // while it is open here. Its size and time as this document last read or
    // wrote it: a save over the file asks first when they have changed.
    struct FileStamp {
        int64_t size = -1;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        bool operator==(const FileStamp &) const = default;
        bool Known() const { return size >= 0; }
    };
    // The stamp of the file at path now; unknown when there is none.
    static FileStamp StampOfFile(const QString &path);
    FileStamp m_fileStamp;
    // Marks the document's file as open here with a lock file beside it
    // (gone when the document closes, ignored when its program is gone), and
    // says so when another copy of the program has it open already. Where
    // no lock file can be made nothing is said.
    void LockFile();
    std::unique_ptr<QLockFile> m_pFileLock;
    // While another copy holds the lock, this one tries again now and then
    // and takes the lock once that copy lets it go (or is gone): a copy
    // that opens the file later is then told about this one.
    std::unique_ptr<QTimer> m_pLockRetry;
    bool TakeLock(const QString &lockName);
    // The lock another copy held when the user was told: saving the file
    // again under the same name tells nothing new.
    QString m_strToldOpenElsewhere;
    // Commands that write a layout file or a generic data file.
    void OnSaveLayoutFile();
    void OnSaveGenericData();

    // The file format. Storing writes the mode's sections; loading reads a
    // whole file of that mode and only then replaces what the mode carries.
    // A wrong signature or version shows its message and raises
    // DocumentUserException; damaged data raises ArchiveException. Either
    // way the document is as it was.
    void SerializeFile(Archive &ar, int mode);
    // Whether the bytes of a file of the mode read back whole, as an open
    // reads them; the document is left as it is and nothing is shown.
    bool ReadsBack(const QByteArray &bytes, int mode);
    // Reads a file of the mode; false after a message saying why.
    bool LoadFile(const QString &path, int mode);
    bool LoadFile(QIODevice &device, int mode, const QString &name = QString());
    // Writes a file of the mode through a temporary beside it; false after a
    // message saying why (the old file is kept). What this program would
    // refuse to open again is not written.
    bool SaveFile(const QString &path, int mode);

    // Pages and labels.
    void BuildPages(bool turn);
    void FreePages();
    void ClearData();
    std::vector<std::unique_ptr<CLbPage>> &ActivePages() { return ActiveSide ? FrontPages : BackPages; }
    CPointD GetSheetSize() const;
    CRectD GetSheetExtents() const;
    CPointD GetLabelSize(const CLbPage *page) const;
    const FORMDATA_FIXED *GetFixedBlockOfLabel(const CLbPage *page) const;
    const FORMDATA_FREE *GetFreeBlockOfLabel(const CLbPage *page) const;
    CLbPage *GetLabelPage(int label);
    CLbPage *FindLabelAtPoint(const CPointD *point, int *label = nullptr);
    CPointD GetFirstLabelSize(bool front) const;
    // The number of labels of a side of the sheet.
    int LabelCount() const;
    int CountLabelsToPrint() const;
    bool HasUnprintedBackground() const;
    bool HasAnyParts() const;
    // Whether a label holds anything of a design: a background or a part
    // other than a text without a character (one whose typing ended so and
    // waits for its command to return is on its way out).
    static bool HoldsDesign(const CLbPage &page);
    // A new record (check 0, height 15, 64 empty cells when fill), or null at
    // the record limit. The caller appends it.
    std::shared_ptr<MERGERECORD> NewDataRecord(bool fill) const;
    void LoadDefaultAttributes();
    void EndExtraction();

    // Merge data files (VeskDocDataFile.cpp). The commands ask for the file
    // and the column pairing through DocServices and tell the user the
    // outcome; the file operations below them only report it.
    //
    // Import: false when nothing was imported (or the command was cancelled).
    bool OnImportData();
    void OnExportData();
    // Reads the whole file first, so a file that cannot be read leaves the
    // table as it was (false, with the reason in result->error). Then ends
    // any extraction, applies the mode, and with titleRow takes the first
    // record as the column titles (replace modes) or skips it (append).
    // Records beyond the record limit are counted, not added.
    bool ImportDataFile(const QString &path, int mode, bool useMapping, bool titleRow,
                        datafile::ImportResult *result = nullptr);
    void ImportDataText(datafile::DataText &text, int mode, bool useMapping, bool titleRow,
                        datafile::ImportResult &result);
    // Writes the shown records through a temporary beside path, cells 0 to
    // the last one used in any record. No data: a message, no file, true.
    // False when the file could not be written (the old one is kept).
    bool ExportDataFile(const QString &path, datafile::ExportResult *result = nullptr);
    static constexpr unsigned kImportDataCommand = 32805; // "インポート(&I)..."
    static constexpr unsigned kExportDataCommand = 32812; // "エクスポート(&E)..."

    // Page editing.
    // Replaces the target's contents by copies of the source's. With
    // moved, the source's design is moved rather than duplicated (the
    // source goes away, as with a new paper): each copy is the same part
    // (its identity), so what remembers a part (the data window's steps)
    // still finds it.
    void CopyLabelPage(CLbPage *target, const CLbPage *source, bool moved = false);
    // mode 0 every label, 1 the row, 2 the column, 3 labels of the same shape
    // and size, 4 the labels marked 1; returns how many pages were copied to.
    int CopyLabelToLabels(CLbPage *source, int mode, int column, int row, const std::vector<int> *marks);
    // The pages such a copy would overwrite (the source never among them).
    std::vector<CLbPage *> LabelCopyTargets(const CLbPage *source, int mode, int column, int row,
                                            const std::vector<int> *marks);
    void FitBackgroundsToLabels(int side = -1);
    // Scales every part of the page about the label's centre, locked ones
    // too; a barcode or QR code (a merge frame's for every record) never
    // gets smaller than it still prints, stays inside the label's shape and
    // moves clear of the other codes it comes to cover. sx = sy = 1 only
    // places the codes. before: the outline of the label the page's design
    // was made on (null: the page's own). Returns the codes left unreadable.
    // Hosts answering the merge values of each record, for the codes merge
    // frames draw.
    std::unique_ptr<MergeRecordHosts> MakeRecordHosts() const;
    std::vector<CodeTrouble> ScalePageParts(CLbPage *page, double sx, double sy, const LabelOutline *before = nullptr,
                                            MergeRecordHosts *records = nullptr);
    // A code that a paper change left unreadable: the side (1 front, 0
    // back), the label's page index and why.
    struct UnreadableCode {
        int side = 1;
        size_t page = 0;
        const CLbParts *part = nullptr;
        CodeTrouble::Reason reason = CodeTrouble::kCovers;
    };
    // Puts the chosen sheet in place of the current one, with its orientation
    // and same-layout flag, builds the pages of both sides anew and carries
    // the designs over label by label (a grid turned between portrait and
    // landscape by its turned positions), each scaled to its new label size
    // when scale is set; either way the codes are kept inside the new labels
    // and clear of each other. Designs without a label on the new sheet are
    // dropped. Returns the codes that will not read on the new labels.
    std::vector<UnreadableCode> ChangePaper(const FORMDATA &chosen, int portrait, int sameLayout, bool scale);
    // How many labels of both sides holding parts or a background ChangePaper
    // would drop for want of a label on the new sheet.
    int LabelsLostByPaperChange(const FORMDATA &chosen, int portrait, int sameLayout) const;

    // Drawing of labels and sheets (VeskDocDraw.cpp). Label pages draw in
    // their own coordinates (0.1 mm, origin at the label's centre).
    //
    // The shape of the label a page belongs to, or of the paper for a sheet
    // without labels; null when the page is on no label.
    const FORMDATA_LABEL *GetLabelShape(const CLbPage *page) const;
    // The shape outline of the page's label, filled with brush when given.
    void DrawLabelFrame(Dc &dc, const CLbPage *page, const Brush *brush) const;
    // The guide decorations of the page's label (or of the sheet) in dots.
    void DrawLabelGuides(Dc &dc, const CLbPage *page, CPointD labelSize) const;
    // Narrows the clip region to the label's shape; shape receives its kind.
    void SelectLabelClipRegion(Dc &dc, const CLbPage *page, int &shape) const;
    // Label modes of DrawLabel.
    enum { LABEL_SHEET = 0, LABEL_DESIGN = 3 };
    // Draws a label page: its background (not in LABEL_DESIGN, where the
    // view draws it itself), the parts from back to front that are visible,
    // that lie in the clip box and, on paper, that print; in LABEL_DESIGN on
    // the screen, the handles of the selected parts.
    void DrawLabel(Dc &dc, CLbPage *page, CLbEventDefine *host, int mode) const;
    // One label of a side at its place on the sheet.
    struct SheetLabel {
        int index = -1;     // label slot on the side
        int blockIndex = 0; // slot inside its block
        int block = 0;
        const FORMDATA_LABEL *shape = nullptr;
        const FORMDATA_FIXED *fixed = nullptr;
        const FORMDATA_FREE *free = nullptr;
        double x = 0, y = 0, w = 0, h = 0; // top left from the paper's corner
        CLbPage *page = nullptr;
    };
    // The labels of a side in drawing order with their pages (taken in turn
    // from pages, one per block with the same layout); too few pages raise
    // std::invalid_argument.
    std::vector<SheetLabel> SheetLabels(int side, std::vector<std::unique_ptr<CLbPage>> &pages) const;
    // Every label of a side (1 front, 0 back) at its place on the sheet,
    // which is centred on the origin, for the screen, the preview and the
    // printer: with its record, its label selection and start label, drawn
    // directly or through bands, advancing the view's print position; then
    // the header and footer. The document's label selection, start label and
    // print marks are as they were when it returns, also by an exception.
    void DrawSheet(int side, Dc &dc, CLbEventDefine *host, SheetDrawView *view,
                   std::vector<std::unique_ptr<CLbPage>> &pages, bool framesOnly);
    // How printing passes the labels of a sheet (pos.PageIndex), one rule
    // for the drawing and for whoever needs the count without drawing: a
    // slot before the start label on the first sheet is left out; the label
    // selection excludes the unmarked ones; every slot moves the merge
    // position, and the numbering runs on (when it is continuous) over the
    // labels printed, and the others too when they count.
    bool BeforeStartLabel(const LabelCounters &pos, int index) const;
    bool LabelExcluded(int index) const;
    void PassLabel(LabelCounters &pos, bool printed) const;
    // The print position after one side of a sheet, as its drawing leaves it.
    void CountSheet(int side, LabelCounters &pos, std::vector<std::unique_ptr<CLbPage>> &pages) const;
    // A label at its place on the sheet (label null: the whole sheet) in a
    // mode: 0 frame filled grey on screen and guides, 1 frame and guides,
    // 2 contents then frame and guides, 4 contents only at the current origin.
    void DrawLabelOnSheet(Dc &dc, CLbPage *page, int mode, CLbEventDefine *host, SheetDrawView *view,
                          const SheetLabel *label, int highlight) const;
    // The page's background (grown by the bleed margin, its frame along the
    // label's shape when the label is given), its parts and handles.
    void DrawLabelContents(Dc &dc, CLbPage *page, int mode, CLbEventDefine *host, SheetDrawView *view,
                           double margin, const SheetLabel *label = nullptr) const;
    // The same on the screen through the view's label pictures: a label
    // whose drawing and the pixels under it are what they were at the last
    // paint is copied from its picture. False when it drew nothing (no
    // pictures to use): the caller draws the label.
    bool DrawLabelThroughPicture(Dc &dc, CLbPage *page, int mode, CLbEventDefine *host, SheetDrawView *view,
                                 double margin, const SheetLabel &label) const;
    // The label's frame in a style (0 none, 1 solid, 2 dotted, 3 corners);
    // a negative highlight draws it white, a positive one that many screen
    // pixels wide.
    void DrawLabelFrameStyled(Dc &dc, const SheetLabel *label, int highlight, int style, const Brush *brush,
                              bool previewDrawing) const;
    // The clip of one label on the sheet (with the bleed margin, the
    // neighbours cut out); intersected with the clip in the preview. A sheet
    // without labels printed in tiles is clipped to the tile being printed.
    void SelectLabelClipOnSheet(Dc &dc, const SheetLabel &label, const std::vector<SheetLabel> &all, bool preview,
                                double margin, const IntRect *tile = nullptr) const;
    // The region of a label shape centred on the origin, in device units.
    static Region BuildLabelRegion(const Dc &dc, int shape, double hole, double margin, double w, double h,
                                   double radius);
    // Bands of banded printer output: the count for a label of width x
    // height pixels (computed in 64 bits), whether a page is drawn through
    // bands, and the bands of one label.
    static int64_t BandCount(int64_t width, int64_t height, int bytesPerPixel);
    static bool UseBandedOutput(const CLbPage *page, const Dc &dc, const SheetDrawView *view);
    static int GetPrintResolution(int setting);
    void DrawLabelBands(Dc &dc, CLbPage *page, CLbEventDefine *host, SheetDrawView *view, const SheetLabel *label,
                        bool contents) const;
    // Header and footer of a printed sheet (page count 0 counts as 1).
    void DrawHeaderFooter(Dc &dc, int pageIndex, int pageCount, const CPointD *offset,
                          const OutputMetrics &metrics) const;
    // Tiled printing of a one-label sheet.
    int GetTileFactor(const TilePrintSettings &tiles) const;
    // Scales the window extent for the current tile (pageNumber given: the
    // printer's page, which chooses the tile) and gives, in origin, the
    // centre of the tile's cell on the sheet: the caller puts it on the
    // centre of the printable area. False when nothing applies.
    bool ApplyTiledPrintTransform(IntSize &ext, IntPoint &origin, bool printing, TilePrintSettings &tiles,
                                  const OutputMetrics &metrics, bool direct, const int *pageNumber) const;
    bool GetTileRect(const TilePrintSettings &tiles, IntRect &out) const;
    void DrawTileMarks(Dc &dc, SheetDrawView &view) const;

    static constexpr uint32_t kFileVersion = 0xF00;
    // The update hint the views get just before the page lists are replaced
    // (a layout read in, the pages built anew): every page and part of the
    // old lists is about to go, so nothing of them may be kept.
    static constexpr long kHintPagesReplaced = 16;
    // Gives a page background the rectangle of its label; set by the page
    // background kind (the document does not know its geometry).
    static std::function<void(CLbParts &background, const CRectD &rect)> s_setBackgroundRect;

private:
    // SerializeFile; loading with keep false only reads the file through
    // (ReadsBack): nothing is taken over and nothing is said.
    void SerializeFile(Archive &ar, int mode, bool keep);
    void RegisterFileCommands();
    // Asks for a name and writes a file of the mode (layout or data).
    void SavePartFile(const QString &filter, const QString &extension, int mode);
    void RegisterDataFileCommands();
    // The container commands of embedded objects (insert, paste link, links,
    // convert, the object's verbs): they need object servers, which this
    // system does not have, and say so.
    void RegisterOleCommands();
    // The label a page shows first and the side it is on; -1 when the page
    // is on neither side.
    int PageIndex(const CLbPage *page, bool &front) const;
    // Column and row of label n inside its fixed block.
    bool LabelCell(int label, const FORMDATA_FIXED *&block, int &column, int &row) const;
    class RecordHosts;
};
