#pragma once
// One paper the program can print on: a label sheet of a maker, a standard
// paper, continuous paper, a disc tray or a sheet of the user's own. Lengths
// are in the record's unit, measured from the top-left corner of the sheet
// (x right, y down); a label's position is its top-left corner.

#include "foundation/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class Archive;
class Dc;
struct Brush;

// Names the program gives meaning to (code page 932).
namespace sheetnames {
inline constexpr char kTeikeiGroup[] = "\x92\xe8\x8c\x5e";    // 定型, the default group
inline constexpr char kTeikeiGroupAlt[] = "\x92\xe8\x8c\x60"; // 定形, the standard papers' group
inline constexpr char kCdSheetUse[] =                         // CD-Rプリントカートリッジ
    "CD-R\x83\x76\x83\x8a\x83\x93\x83\x67\x83\x4a\x81\x5b\x83\x67\x83\x8a\x83\x62\x83\x57";
} // namespace sheetnames

// A guide line or shape, of a label (relative to the label's top-left
// corner) or of a sheet without labels (relative to the sheet's corner).
struct FORMDATA_DECO {
    int32_t kind = 0;      // shape kind; 2 is a line
    double x1 = 0, y1 = 0; // one end, or one corner of the shape's box
    double x2 = 0, y2 = 0; // the other end or corner
    double radius = 0;     // corner size for kind 7, else 0

    bool operator==(const FORMDATA_DECO &) const = default;
};

// Label shape kinds.
enum SheetShape : int32_t {
    SHAPE_RECT = 0,
    SHAPE_ELLIPSE = 1,
    SHAPE_LINE = 2,
    SHAPE_DISC = 3,        // a disc; its centre hole is drawn from the caliber
    SHAPE_CIRCLE_CLIP = 4, // a rectangle clipped by a circle
    SHAPE_ROUNDRECT = 7,
    SHAPE_BEZIER = 8, // outline of Bezier segments
};

// What fixed grids and free labels have in common.
struct FORMDATA_LABEL {
    int32_t shape = SHAPE_RECT;
    double labelWidth = 0, labelHeight = 0;
    int32_t labelOption = 999; // carried and stored, not interpreted
    double cdCaliber = 0;      // diameter of a centre hole, 0 = none
    double cornerRadius = 0;   // corner size of a rounded rectangle
    std::vector<FORMDATA_DECO> decos;
    std::vector<CPointD> outline; // shape 8 only, relative to the label

    bool operator==(const FORMDATA_LABEL &) const = default;
};

// A grid of equal labels: (columns) x (rows) labels.
struct FORMDATA_FIXED : FORMDATA_LABEL {
    std::vector<double> columns; // x of every column, in numbering order
    std::vector<double> rows;    // y of every row, in numbering order

    bool operator==(const FORMDATA_FIXED &) const = default;
};

// One label at its own place.
struct FORMDATA_FREE : FORMDATA_LABEL {
    double x = 0, y = 0;

    bool operator==(const FORMDATA_FREE &) const = default;
};

// The blocks of one side. Which of the three lists is in use follows the
// record's layout kind: fixed grids for kind 1, free labels for kind 2,
// decorations of the whole sheet otherwise. Keeping them apart means a block
// can never be taken for another kind.
struct FormDataSide {
    std::vector<FORMDATA_FIXED> fixed;
    std::vector<FORMDATA_FREE> free;
    std::vector<FORMDATA_DECO> decos;

    void clear()
    {
        fixed.clear();
        free.clear();
        decos.clear();
    }
    bool empty() const { return fixed.empty() && free.empty() && decos.empty(); }
    bool operator==(const FormDataSide &) const = default;
};

// A grid's size as columns x rows.
struct BlockGrid {
    int columns = 0;
    int rows = 0;
    bool operator==(const BlockGrid &) const = default;
};

// Bounds on what a sheet may hold. Lists come from outside files, so every
// count is checked against these before anything is kept.
namespace sheetlimits {
constexpr size_t kMaxBlocks = 1000;    // blocks or free labels per side
constexpr size_t kMaxPositions = 1000; // column or row positions per grid
constexpr size_t kMaxLabels = 10000;   // labels per side
constexpr size_t kMaxDecos = 1000;     // decorations per label or sheet
constexpr size_t kMaxOutline = 3001;   // outline points of one label
constexpr size_t kMaxMediaTypes = 64;  // numbers per media list
constexpr size_t kMaxName = 1024;      // bytes per name
// Longest length in 0.1 mm (100 m: long enough for continuous paper).
constexpr double kMaxTenthMm = 1.0e6;
} // namespace sheetlimits

class FORMDATA
{
public:
    static constexpr uint16_t kCurrentVersion = 0x0D00;

    uint16_t version = kCurrentVersion;
    std::string groupName = sheetnames::kTeikeiGroup;
    std::string companyName;
    std::string productName = "A4";
    std::string sheetUse;      // "CD-Rプリントカートリッジ" marks direct disc printing
    std::string sheetSurfaces; // imposition text shown to the user
    std::string wizardName;
    int32_t unit = 2;       // 0 mm, 1 inch, 2 0.1 mm
    int32_t layoutKind = 0; // 0 single, 1 fixed grids, 2 free labels
    int32_t paperKind = 2; // 1 A3, 2 A4, 3 A5, 4 B4, 5 B5, 6 葉書, 7 往復葉書, 8 A2, 9 ﾚﾀｰ, 10 ﾘｰｶﾞﾙ, else ﾌﾘｰ
    int32_t landscape = 0;     // preferred orientation, non-zero landscape
    int32_t sheetOption = 999; // carried and stored, not interpreted
    int32_t sheetReserved = 0; // binary form only
    double width = 2100.0;
    double height = 2970.0;
    std::vector<int32_t> mediaTypesE;
    std::vector<int32_t> mediaTypesC;
    std::vector<int32_t> backMediaTypesE; // kept and stored only
    std::vector<int32_t> backMediaTypesC; // kept and stored only
    uint16_t backDefined = 0;             // 0: the back side is the mirror of the front
    FormDataSide back;
    FormDataSide front;

    FORMDATA() = default;
    FORMDATA(const FORMDATA &other) { CopyFrom(other); }
    FORMDATA &operator=(const FORMDATA &other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    void Clear();
    // Everything but the version.
    void CopyFrom(const FORMDATA &other);
    bool IsSameMakerAndModel(const FORMDATA &other) const;

    double GetCdCaliber() const;
    void SetCdCaliber(double d);
    void GetFirstLabelSize(CPointD &size) const;
    void SetFirstLabelSize(double w, double h);
    std::string FormatMediaTypeE() const;
    std::string FormatMediaTypeC() const;
    FormDataSide &GetBlockList(bool front);
    const FormDataSide &GetBlockList(bool front) const;

    // True when every count and length lies inside the limits above and no
    // size is negative; a record that fails is refused wherever it is read.
    bool IsWithinLimits() const;

    // Binary form (caches and documents); loading raises ArchiveException
    // for damaged data or a record past the limits.
    void Serialize(Archive &ar);

    // Text form. ParseTextRecord reads one record from lines[pos...],
    // advancing pos and lineCounter; returns 0 at "END" or with no lines
    // left, else 1. complete tells whether the record is to be kept.
    int ParseTextRecord(const std::vector<std::string> &lines, size_t &pos, int &lineCounter, int &complete);
    // Appends the record's lines; returns how many.
    int WriteTextRecord(std::vector<std::string> &out) const;
    static int ParseSheetDecoLine(FORMDATA &fd, const std::string &line);
    static int ParseFixedLine(FORMDATA &fd, const std::string &line);
    static int ParseFreeLine(FORMDATA &fd, const std::string &line);

    // Labels and their geometry.
    int GetLabelCount(int *columnTotal = nullptr, int *rowMax = nullptr) const;
    bool GetLabelRect(CRectD &rect, bool front, int n, int *shape = nullptr) const;
    const std::vector<CPointD> *GetBezierOutline(int n) const;
    int GetBlockGrids(std::vector<BlockGrid> &grids) const;
    static void ExpandFixedToFree(const std::vector<FORMDATA_FIXED> &fixed, std::vector<FORMDATA_FREE> &out);
    void Rotate90(bool anticlockwise);
    void BuildBackSide();
    void ConvertToTenthMm();
    // Every length in millimetres (unit 0), as the user-sheet editor edits them.
    void ConvertToMm();

    // Previews. SetPreviewMapping fits the sheet (turned a quarter when not
    // upright) into the device rectangle with its centre at logical (0, 0);
    // OffsetPreviewOrigin then puts its top-left corner at (0, 0).
    void SetPreviewMapping(Dc &dc, const CPointD *offset, bool upright, const IntRect &device) const;
    void OffsetPreviewOrigin(Dc &dc) const;
    // Draws the sheet's outline and the labels of one side with the current
    // pen: the selected label in red, marked labels hatched, centre holes,
    // decorations dotted. Not upright: a turned copy is drawn.
    void DrawPreview(Dc &dc, bool front, bool upright, bool anticlockwise, int selected = -1,
                     const std::vector<int> *marks = nullptr, bool whiteFill = false,
                     const IntRect *device = nullptr) const;
    // The outline of front label n alone, with the sheet's top-left corner
    // moved to where DrawPreview puts it.
    void DrawLabelOutline(Dc &dc, int n) const;

private:
    // Every length of the sheet (size, labels, positions, decorations,
    // outlines) multiplied by k.
    void ScaleLengths(double k);

    // Text parsing: set when a line of the record held a number that could
    // not be read or a count past the limits; such a record is not kept.
    bool m_refused = false;
    friend struct FormDataTextAccess;
};

// Frees everything a record holds that is kept inside another object.
void DestroyFormData(FORMDATA &fd);

// One shape in a box (truncated to integers) with the current pen, filled
// with brush when given (lines and Bezier outlines never are).
void DrawSheetShape(Dc &dc, int kind, const Brush *brush, const std::vector<CPointD> *outline, const CRectD &box,
                    double radius);

// The value of a list line: the text after its first "=" without leading
// blanks; a line without "=" is its own value.
std::string GetLineValue(const std::string &line);
