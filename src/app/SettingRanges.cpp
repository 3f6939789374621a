/*
 * Builds one table of the settings values with their permitted ranges and answers lookups in it by
 * section and name. MakeTable lists the plain entries and then appends the ones whose names are
 * put together from a prefix. The table is built once, on first use, and stays unchanged
 * afterwards, because the lookup map keeps pointers to its entries. FindSettingRange matches a
 * whole name first and then tries it as a numbered name, splitting off the index; SettingRange
 * goes through it and passes on only the range. Neither function reads or corrects a stored value.
 */
#include "app/SettingRanges.h"

#include "parts/LbFigParts.h"
#include "parts/VectorLook.h"
#include "textengine/TextRecords.h"

#include <memory>
#include <unordered_map>

namespace {

using K = ProfileRange::Kind;
using namespace looklimits;

// The four makers differ only in the kind they store beside the bounds. The bounds come in as
// double for whole numbers too, so that one record type serves Int, Word and Real entries alike.
constexpr ProfileRange Int(double lo, double hi)
{
    return {K::Int, lo, hi};
}
// The Word entries in the table have lower bounds of zero or more, such as 10 to 9990 for
// TextFontSize. A setting that may go below zero needs one of the other kinds.
constexpr ProfileRange Word(double lo, double hi)
{
    return {K::Word, lo, hi};
}
// Taken for the two text shadow offsets, whose range runs equally far to both sides of zero.
constexpr ProfileRange SignedWord(double lo, double hi)
{
    return {K::SignedWord, lo, hi};
}
constexpr ProfileRange Real(double lo, double hi)
{
    return {K::Real, lo, hi};
}
// An empty optional, not a range with wide bounds: SettingRange hands it on as "no range". It
// marks a value that is listed but not limited here, so its reader has to cope with whatever the
// field can hold.
const std::optional<ProfileRange> kAny;

// The undo depth the environment settings take.
constexpr int kMaxUndo = 16;
// Gradient angles and centres: what the archive forms accept.
constexpr ProfileRange kGradReal = Real(-kMaxGradOffset, kMaxGradOffset);

// A fill record under its prefix, as BindFillParam names its values.
void AddFill(std::vector<SettingRangeEntry> &t, const char *section, const std::string &prefix)
{
    // The names live as long as the table: kept in a list of their own.
    static std::vector<std::unique_ptr<std::string>> names;
    // An entry holds a bare const char pointer, so the composed string must outlive it and must
    // not move. Each string is therefore allocated on its own: when the list grows, only the
    // unique_ptrs move and the characters stay where they are. Held directly in the vector, a
    // short string could take its characters along and leave earlier entries dangling. The list is
    // static because the table is used long after this function returns.
    auto name = [&](const char *rest) {
        names.push_back(std::make_unique<std::string>(prefix + rest));
        return names.back()->c_str();
    };
    // With the prefix "Back" this entry is named BackFillMode, with "FigShadow" it is
    // FigShadowFillMode. The section is passed separately, since the text background lies in
    // "TextStyle" and the figure fills in "Settings".
    t.push_back({section, name("FillMode"), 0, Int(0, kMaxFillMode)});
    t.push_back({section, name("FillHatch"), 0, Int(0, kMaxHatch)});
    t.push_back({section, name("FillFaceColor"), 0, kAny});
    t.push_back({section, name("FillBackColor"), 0, kAny});
    t.push_back({section, name("GradShape"), 0, Int(0, kMaxGradShape)});
    t.push_back({section, name("GradDibSize"), 0, Int(1, kMaxGradBitmap)});
    t.push_back({section, name("GradAngle"), 0, kGradReal});
    t.push_back({section, name("GradOffsetX"), 0, kGradReal});
    t.push_back({section, name("GradOffsetY"), 0, kGradReal});
    // The upper bound is the same constant that counts the numbered positions and colours below.
    // An accepted number of colours thus never asks for an index the table does not list; the
    // three have to change together.
    t.push_back({section, name("GradColorNum"), 0, Int(2, kGradMaxStops)});
    // One entry covers a whole series: for the prefix "Fig" it stands for FigGradColorPos0,
    // FigGradColorPos1 and so on up to index kGradMaxStops - 1, all with the range 0 to 100.
    t.push_back({section, name("GradColorPos"), kGradMaxStops, Int(0, 100)});
    t.push_back({section, name("GradColorTbl"), kGradMaxStops, kAny});
    t.push_back({section, name("GradExParam"), 5, kAny});
}

// A text gradation under its prefix ("Text", "TextKage").
void AddTextGradation(std::vector<SettingRangeEntry> &t, const char *prefix)
{
    // A list separate from the one in AddFill, with the same duty: it owns the composed names for
    // as long as the table points at them.
    static std::vector<std::unique_ptr<std::string>> names;
    auto name = [&](const char *rest) {
        // The prefix is a plain pointer here, so it is made a std::string first; adding two char
        // pointers would not compile.
        names.push_back(std::make_unique<std::string>(std::string(prefix) + rest));
        return names.back()->c_str();
    };
    // The names are close to those of AddFill but not the same: the centre is GradStartPtX and
    // GradStartPtY instead of GradOffsetX and GradOffsetY, and there is no GradDibSize. The two
    // functions can't stand in for each other.
    t.push_back({"Settings", name("Gradation"), 0, kAny});
    t.push_back({"Settings", name("GradShape"), 0, Int(0, kMaxGradShape)});
    t.push_back({"Settings", name("GradAngle"), 0, kGradReal});
    t.push_back({"Settings", name("GradStartPtX"), 0, kGradReal});
    t.push_back({"Settings", name("GradStartPtY"), 0, kGradReal});
    t.push_back({"Settings", name("GradColorNum"), 0, Int(2, kGradMaxStops)});
    t.push_back({"Settings", name("GradColorPos"), kGradMaxStops, Int(0, 100)});
    t.push_back({"Settings", name("GradColorTbl"), kGradMaxStops, kAny});
    t.push_back({"Settings", name("GradExParam"), 5, kAny});
}

// Each row gives section, name, count of numbered values and range; a count of 0 means the name
// stands for a single value. A row with a count, such as TextOtlWidth, is found only with an index
// behind the name. A setting missing from these rows gets no range at all, so a new one that must
// be limited has to be added here. The names in the rows are string literals and need no owner.
std::vector<SettingRangeEntry> MakeTable()
{
    std::vector<SettingRangeEntry> t = {
        // Defaults of new text ("Settings").
        {"Settings", "TextDirection", 0, Int(0, 1)},
        {"Settings", "TextAlign", 0, Int(0, 3)},
        {"Settings", "AlignBase", 0, kAny},
        {"Settings", "TextColumSpacing", 0, kAny},
        {"Settings", "TextLineSpacing", 0, kAny},
        {"Settings", "TextFontSizeType", 0, Int(0, 3)},
        {"Settings", "StackOrder", 0, kAny},
        // Defaults of new text ("TextStyle"): what the text settings take.
        {"TextStyle", "TextFontNameJpn", 0, kAny},
        {"TextStyle", "TextFontNameEng", 0, kAny},
        {"TextStyle", "TextFontSizeUnit", 0, Int(0, 2)},
        {"TextStyle", "TextFontSize", 0, Word(10, 9990)},
        {"TextStyle", "TextFontShape", 0, Int(0, 3)},
        {"TextStyle", "TextTyoutaiRitsu", 0, Word(10, 100)},
        {"TextStyle", "TextHeitaiRitsu", 0, Word(10, 100)},
        {"TextStyle", "TextFontWidth", 0, kAny},
        {"TextStyle", "TextFontWidthEng", 0, kAny},
        {"TextStyle", "TextDeco", 0, kAny},
        {"TextStyle", "TextDecoJpn", 0, kAny},
        {"TextStyle", "TextDecoEng", 0, kAny},
        {"TextStyle", "TextItalicStyle", 0, kAny},
        {"TextStyle", "TextItalicAngle", 0, Real(-ts::kMaxItalicAngle, ts::kMaxItalicAngle)},
        {"TextStyle", "TextDecoFill", 0, kAny},
        {"TextStyle", "TextHatch", 0, Int(0, kMaxHatch)},
        {"TextStyle", "TextFaceColor", 0, kAny},
        {"TextStyle", "TextBackColor", 0, kAny},
        {"TextStyle", "TextMoreColor", 0, kAny},
        {"TextStyle", "TextOutline", 0, kAny},
        {"TextStyle", "TextOtlSWidth", 0, Word(0, 50)},
        {"TextStyle", "TextOtlSColor", 0, kAny},
        {"TextStyle", "TextOtlMode", 0, kAny},
        {"TextStyle", "TextOtlLineNum", 0, Word(1, ts::kRingCount)},
        {"TextStyle", "TextOtlJoinType", 0, kAny},
        {"TextStyle", "TextOtlSyncro", 0, kAny},
        {"TextStyle", "TextOtlWidth", ts::kRingCount, Word(0, 50)},
        {"TextStyle", "TextOtlColor", ts::kRingCount, kAny},
        {"TextStyle", "TextOtlVignette", 0, Int(0, kMaxShadowVignette)},
        {"TextStyle", "TextShadow", 0, kAny},
        {"TextStyle", "TextShadHorzOffset", 0, SignedWord(-kMaxShadowOffset, kMaxShadowOffset)},
        {"TextStyle", "TextShadVertOffset", 0, SignedWord(-kMaxShadowOffset, kMaxShadowOffset)},
        {"TextStyle", "TextShadFill", 0, kAny},
        {"TextStyle", "TextShadHatch", 0, Int(0, kMaxHatch)},
        {"TextStyle", "TextShadFColor", 0, kAny},
        {"TextStyle", "TextShadBColor", 0, kAny},
        {"TextStyle", "TextShadMColor", 0, kAny},
        {"TextStyle", "TextShadVignette", 0, Int(0, kMaxShadowVignette)},
        {"TextStyle", "TextShadSyncro", 0, kAny},
        {"TextStyle", "TextShadHutiWidth", 0, kAny},

        // Defaults of new lines and figures: what their archive forms accept.
        {"Settings", "FigPenStyle", 0, Int(0, kMaxLineType)},
        {"Settings", "FigPenWidth", 0, Real(0, kMaxLength)},
        {"Settings", "FigPenColor", 0, kAny},
        {"Settings", "FigArrowShape", 0, Int(0, kMaxArrowShape)},
        {"Settings", "FigArrowPos", 0, Int(0, kMaxArrowEnds)},
        {"Settings", "FigArrowAnglePos", 0, Int(0, 4)},
        {"Settings", "FigArrowAngle", 0, Int(1, 80)},
        {"Settings", "FigArrowLength", 0, Int(0, kMaxArrowLengthMode)},
        {"Settings", "FigArrowLengthVal", 0, Real(0, kMaxLength)},
        {"Settings", "FigRoundnessX", 0, Real(0, CLbFigParts::kMaxShapePercent)},
        {"Settings", "FigRoundnessY", 0, Real(0, CLbFigParts::kMaxShapePercent)},
        {"Settings", "FigIsStar", 0, Int(0, 1)},
        {"Settings", "FigPolyNum", 0, Int(CLbFigParts::kMinVertices, CLbFigParts::kMaxVertices)},
        {"Settings", "FigPolyRatio", 0, Real(0, CLbFigParts::kMaxShapePercent)},
        {"Settings", "FigClose", 0, Int(0, 1)},
        {"Settings", "FigShape", 0, Int(CLbFigParts::RECTANGLE, CLbFigParts::ARC)},
        {"Settings", "FigbShadow", 0, Int(0, kMaxShadowKind)},
        {"Settings", "FigShadowOffsetX", 0, Int(-kMaxShadowOffset, kMaxShadowOffset)},
        {"Settings", "FigShadowOffsetY", 0, Int(-kMaxShadowOffset, kMaxShadowOffset)},
        {"Settings", "FigShadowVignette", 0, Int(0, kMaxShadowVignette)},
        {"Settings", "FigbSnc", 0, kAny},
        {"Settings", "FigOutlineFlg", 0, kAny},
        {"Settings", "FigOutlineNum", 0, Word(1, OUTLINEPARAM::kMaxRings)},
        {"Settings", "FigOutlineJoinType", 0, kAny},
        {"Settings", "FigOutlineSyncro", 0, kAny},
        {"Settings", "FigShadowFillModeWidth", OUTLINEPARAM::kMaxRings, Word(0, kMaxRingWidth)},
        {"Settings", "FigShadowFillModeColor", OUTLINEPARAM::kMaxRings, kAny},

        // The environment settings, as their sheet offers them.
        {"Config", "DesktopColor", 0, kAny},
        {"Config", "BacktopColor", 0, kAny},
        {"Config", "OpenType", 0, Int(0, 1)},
        {"Config", "OpenFull", 0, kAny},
        {"Config", "GridType", 0, Int(0, 2)},
        {"Config", "GridColor", 0, kAny},
        {"Config", "GridFront", 0, kAny},
        {"Config", "CutlineColor", 0, kAny},
        {"Config", "GuidelineType", 0, Int(0, 6)},
        {"Config", "GuidelineColor", 0, kAny},
        {"Config", "OpeningType", 0, kAny},
        {"Config", "ToSheetInfo", 0, kAny},
        {"Config", "GridSkip", 0, kAny},
        {"Config", "UseSmallImage", 0, kAny},
        {"Config", "FrameViewMode", 0, kAny},
        {"Config", "PcdSelect", 0, Int(0, 1)},
        {"Config", "PcdImageSize", 0, Int(0, 3)},
        {"Config", "PcdColor", 0, Int(0, 2)},
        {"Config", "ImageLUTrans", 0, kAny},
        {"Config", "SaveThumbnail", 0, kAny},
        {"Config", "Undo", 0, Int(0, kMaxUndo)},
        {"Config", "CheckPolyStyle", 0, kAny},
        {"Config", "LabelReverse", 0, kAny},
        {"Config", "Ime", 0, kAny},
        {"Config", "DClickType", 0, kAny},
        {"Config", "DataViewPageLine", 0, kAny},
        {"Config", "PrintCheck", 0, kAny},
        {"Config", "PrintDirect", 0, kAny},
        {"Config", "PrintResolution", 0, Int(0, 1)},
        {"Config", "DuplexPrint", 0, kAny},
        {"Config", "CellMvDirection", 0, Int(0, 1)},
        {"Config", "DefaultFolder", 0, kAny},

        // The design view's own settings.
        {"Config", "ContinueParts", 0, kAny},
        {"Config", "GuidelineUse", 0, kAny},
        {"Config", "GuidelineData", 0, kAny},
        {"Config", "GridUse", 0, kAny},
        {"Config", "GridFit", 0, kAny},
        {"Config", "GridPitch", 0, kAny}, // brought within its range where it is read
        {"Config", "BlockFrameView", 0, Int(0, 2)},
        {"Config", "PrintFrame", 0, kAny},
        {"Config", "PrintDeco", 0, kAny},
        {"Config", "PrintOverlap", 0, kAny},
        {"Config", "PrintTonbo", 0, kAny},
        {"Config", "PrintFramePlot", 0, kAny},
        {"Config", "MarginColor", 0, kAny},
        {"Settings", "TomboLength", 0, Int(50, 500)}, // tenths of a millimetre, as the crop-mark dialog takes it
        {"Settings", "DisplayRulerPos", 0, Int(0, 4)},   // 左上, 右上, 中央, 左下, 右下
        {"Settings", "ShowRuler", 0, kAny},
        {"Settings", "ShowPartsDlgbar", 0, kAny},
        {"Settings", "ShowLabelDlg", 0, kAny},
        {"Settings", "WizardMode", 0, kAny},
        {"Settings", "NoImageWithLabelSelect", 0, kAny},
        {"Settings", "CuttingController", 0, kAny},
        {"Config", "HandleFrameView", 0, kAny},
        {"Config", "LastFileFolder", 0, kAny},
        {"Config", "TopLineToTitle", 0, kAny},
        {"Config", "ZipDicCheck", 0, kAny},
        {"Config", "AddrHojinCheck", 0, kAny},

        // Crop-mark margins in millimetres, as the crop-mark dialog takes them.
        {"Tonbo", "top", 0, Real(25, 50)},
        {"Tonbo", "left", 0, Real(10, 30)},
        {"Tonbo", "right", 0, Real(10, 30)},
        {"Tonbo", "bottom", 0, Real(5, 30)},

        // The paper used last.
        {"Paper", "CompanyName", 0, kAny},
        {"Paper", "PaperName", 0, kAny},
        {"Paper", "PaperSize", 0, kAny},
        {"FORMDATA", "groupName", 0, kAny},
        {"FORMDATA", "companyName", 0, kAny},
        {"FORMDATA", "productName", 0, kAny},
        {"FORMDATA", "Portrait", 0, kAny},
        {"FORMDATA", "SameLayout", 0, kAny},

        // The material browser: the slider runs from 0 to 100; its page
        // and its splitters are checked where they are read.
        {"Viewer", "ThumbSizePos", 0, Int(0, 100)},
        {"Bookmarks", "Count", 0, kAny},
        {"Holiday", "Count", 0, kAny},
        {"Inport", "ImageFileDirectory", 0, kAny},
        {"Inport", "TextFileDirectory", 0, kAny},
    };
    // Composed names follow the literal ones. "Text" and "TextKage" give, for example,
    // TextGradShape and TextKageGradShape, both in "Settings". Entries may still be appended here,
    // since no pointer to one is taken before the finished table is stored.
    AddTextGradation(t, "Text");
    AddTextGradation(t, "TextKage");
    AddFill(t, "TextStyle", "Back");
    AddFill(t, "Settings", "Fig");
    AddFill(t, "Settings", "FigShadow");
    return t;
}

// Names compare without regard to the case of their Latin letters.
std::string Folded(const std::string &s)
{
    // Works on a copy, so the caller's string keeps its case. Only the bytes A to Z change;
    // digits, signs and other bytes pass through, and the result doesn't depend on the locale.
    std::string f = s;
    for (char &c : f)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return f;
}

// The line break between the parts keeps different pairs apart: without it, section "ab" with name
// "c" and section "a" with name "bc" would both become "abc". The map is filled and searched
// through this function, so both sides fold names alike.
std::string Key(const std::string &section, const std::string &name)
{
    return Folded(section) + '\n' + Folded(name);
}

} // namespace

const std::vector<SettingRangeEntry> &SettingRangeTable()
{
    // Built at the first call and kept until the program ends. The reference returned stays valid,
    // and so do the entry pointers in the map below.
    static const std::vector<SettingRangeEntry> table = MakeTable();
    return table;
}

const SettingRangeEntry *FindSettingRange(const std::string &section, const std::string &entry)
{
    // Looked up on every read, some of them while printing: by a map.
    static const std::unordered_map<std::string, const SettingRangeEntry *> byName = [] {
        std::unordered_map<std::string, const SettingRangeEntry *> m;
        // The reference in this loop matters: the map stores the address of the table's own entry,
        // and a copy would be gone after each round. Should a key occur twice, emplace keeps the
        // first entry and ignores the later one.
        for (const SettingRangeEntry &r : SettingRangeTable())
            m.emplace(Key(r.section, r.name), &r);
        return m;
    }();
    // Only entries for single values may match by their whole name. For a numbered entry the bare
    // name, such as TextOtlWidth, is refused here and fails again below, where it has no digits to
    // split off.
    if (auto it = byName.find(Key(section, entry)); it != byName.end() && it->second->numbered == 0)
        return it->second;
    // A numbered value: its name followed by an index in decimal.
    size_t digits = entry.size();
    // Walks back over the trailing digits, leaving in digits the length of the name before them.
    // "TextGradExParam4" has 16 characters and stops at 15. An empty name never enters the loop,
    // as the length is tested before the character is read.
    while (digits > 0 && entry[digits - 1] >= '0' && entry[digits - 1] <= '9')
        --digits;
    // Without a trailing digit there is no index to look for. More than three digits are refused
    // before the conversion, so std::stoi gets at most 999 and can neither overflow nor throw.
    if (digits == entry.size() || entry.size() - digits > 3)
        return nullptr;
    // The entry found must be a numbered one. Digits behind the name of a single value, as in
    // "Undo1", make it an unknown name.
    const auto it = byName.find(Key(section, entry.substr(0, digits)));
    if (it == byName.end() || it->second->numbered == 0)
        return nullptr;
    const int index = std::stoi(entry.substr(digits));
    // The index must lie below the count and be written the usual way. TextGradExParam has a count
    // of 5: "4" is accepted and "5" is not, while "04" turns into 4 and then fails because 4 is
    // written back as "4". Each value thus has exactly one spelling of its index.
    return index < it->second->numbered && std::to_string(index) == entry.substr(digits) ? it->second : nullptr;
}

std::optional<ProfileRange> SettingRange(const std::string &section, const std::string &entry)
{
    // No range comes back in two cases: the value is not listed, or it is listed without limits. A
    // caller who must tell them apart needs FindSettingRange.
    const SettingRangeEntry *r = FindSettingRange(section, entry);
    return r ? r->range : std::nullopt;
}
