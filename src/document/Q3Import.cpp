/*
 * Turns a document read by the q3 loader into a CVeskDoc. The sheet is converted first, because
 * the pages that receive the parts come from it, then the merge records, then the objects of each
 * page. Convert picks a converter by the object's class name, and groups call it again for their
 * children. A converter hands back a new part that its caller owns, or null for an object it
 * cannot take, which is then left out. An exception instead ends the whole import, and
 * ImportQ3File turns a standard one into false.
 */
#include "document/Q3Import.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbFrameParts.h"
#include "document/VeskDoc.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"
#include "platform/MemBlock.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"
#include "parts/LbWmfParts.h"
#include "textengine/TextBuff.h"
#include "textparts/LbTextParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace q3 {

namespace {

// Nesting deeper than this is damage, not design.
constexpr int kMaxGroupDepth = 64;
// Points of one polyline or curve.
constexpr size_t kMaxPoints = 1'000'000;

// Translates the guide's kind number: 1 becomes 2, 2 becomes 0 and 3 becomes 1. Any other kind
// sets made to false, and the caller must then ignore the returned value, since 0 is a real kind.
FORMDATA_DECO GuideDeco(const Guide &g, bool &made)
{
    FORMDATA_DECO d;
    made = true;
    switch (g.kind) {
    case 1:
        d.kind = 2;
        break;
    case 2:
        d.kind = 0;
        break;
    case 3:
        d.kind = 1;
        break;
    default:
        made = false;
        return d;
    }
    d.x1 = g.values[0];
    d.y1 = g.values[1];
    d.x2 = g.values[2];
    d.y2 = g.values[3];
    d.radius = 0;
    return d;
}

void AddGuides(FORMDATA_LABEL &label, const std::array<Guide, 2> &guides)
{
    for (const Guide &g : guides) {
        bool made = false;
        const FORMDATA_DECO d = GuideDeco(g, made);
        if (made)
            label.decos.push_back(d);
    }
}

// Puts a fixed or a free label into the same starting state: a plain rectangle of the given size,
// without a centre hole or rounded corners.
void StartLabel(FORMDATA_LABEL &label, double w, double h)
{
    label.shape = SHAPE_RECT;
    label.labelWidth = w;
    label.labelHeight = h;
    label.labelOption = 999;
    label.cdCaliber = 0;
    label.cornerRadius = 0;
}

// Replaces the form of the document: it is cleared, filled with the old labels, and only then are
// the back side and the pages built. ClearData comes last, so merge records may be added only
// after this returns.
void ConvertSheet(CVeskDoc &doc, const Sheet &s)
{
    FORMDATA &f = doc.Sheet;
    f.Clear();
    f.groupName = s.groupName.substr(0, sheetlimits::kMaxName);
    f.productName = s.productName.substr(0, sheetlimits::kMaxName);
    f.wizardName.clear();
    f.unit = 2;
    f.layoutKind = s.layoutKind == 1 || s.layoutKind == 2 ? s.layoutKind : 0;
    // Types 1, 2, 4, 5 and 6 keep their number, 3, 7 and 8 all become 3, and the rest fall back to
    // 0.
    switch (s.sheetType) {
    case 1: case 2: case 4: case 5: case 6:
        f.paperKind = s.sheetType;
        break;
    case 3: case 7: case 8:
        f.paperKind = 3;
        break;
    default:
        f.paperKind = 0;
    }
    f.landscape = s.sheetValue;
    f.sheetOption = 999;
    f.width = s.width;
    f.height = s.height;
    doc.Portrait = !s.landscape;
    doc.SameLayout = !s.separateLayouts;

    // Layout 1 fills the fixed blocks and layout 2 the free labels, each up to kMaxBlocks. Layout
    // 0, which also stands for unknown values, adds no labels here.
    if (f.layoutKind == 1) {
        const size_t n = std::min(s.blocks.size(), sheetlimits::kMaxBlocks);
        for (size_t i = 0; i < n; ++i) {
            const FixedBlock &b = s.blocks[i];
            FORMDATA_FIXED block;
            StartLabel(block, b.labelWidth, b.labelHeight);
            // The stored count may be out of range: 20 gives 16 columns and -1 gives none, so the
            // index stays within 0 to 15. The rows below are treated alike.
            for (int c = 0; c < std::clamp<int>(b.columnCount, 0, 16); ++c)
                block.columns.push_back(b.columns[size_t(c)]);
            for (int r = 0; r < std::clamp<int>(b.rowCount, 0, 16); ++r)
                block.rows.push_back(b.rows[size_t(r)]);
            AddGuides(block, b.guides);
            f.front.fixed.push_back(std::move(block));
        }
    } else if (f.layoutKind == 2) {
        const size_t n = std::min(s.freeLabels.size(), sheetlimits::kMaxBlocks);
        for (size_t i = 0; i < n; ++i) {
            const FreeLabel &l = s.freeLabels[i];
            FORMDATA_FREE label;
            StartLabel(label, l.width, l.height);
            label.x = l.x;
            label.y = l.y;
            AddGuides(label, l.guides);
            f.front.free.push_back(std::move(label));
        }
    }
    f.BuildBackSide();
    // A landscape sheet is turned the way the user set.
    doc.BuildPages(true);
    doc.ClearData();
}

// Copies records until the old ones run out, the record limit is reached or no new record can be
// had. Cells beyond the new record's cell count are dropped, and where the old record is shorter
// the remaining cells stay as NewDataRecord made them.
void ConvertRecords(CVeskDoc &doc, const Document &old)
{
    for (const auto &cells : old.records) {
        if (doc.Records.size() >= size_t(merge::kMaxRecords))
            break;
        std::shared_ptr<MERGERECORD> rec = doc.NewDataRecord(true);
        if (!rec)
            break;
        for (size_t c = 0; c < cells.size() && c < rec->CellCount(); ++c)
            rec->SetCell(c, std::string_view(cells[c]).substr(0, merge::kMaxCellBytes));
        doc.Records.push_back(std::move(rec));
    }
}

// Translates pen, arrow and fill numbers for lines, figures, polygons and curves. Numbers outside
// the known ranges fall back to a default instead of being passed on: an unknown pen type becomes
// line type 1, an unknown fill mode or hatch 0. Pen types 2 and 3 swap their numbers, becoming 3
// and 2.
void ConvertAttributes(VectorLook &look, const Attributes &a)
{
    switch (a.penType) {
    case 0: look.pen.nLineType = 0; break;
    case 2: look.pen.nLineType = 3; break;
    case 3: look.pen.nLineType = 2; break;
    case 4: case 5: look.pen.nLineType = a.penType; break;
    default: look.pen.nLineType = 1;
    }
    look.pen.dWidth = a.penWidth;
    look.pen.crColor = a.penColor;

    // The old record names its ends the other way round.
    const int start = a.arrowEnd >= 1 && a.arrowEnd <= 3 ? a.arrowEnd : 0;
    const int end = a.arrowStart >= 1 && a.arrowStart <= 3 ? a.arrowStart : 0;
    // Bit 1 marks the start and bit 2 the end. One shape serves both ends, and the start's wins:
    // arrowEnd 2 with arrowStart 3 gives nEnds 3 and nShape 2.
    look.arrow.nEnds = (start ? 1 : 0) | (end ? 2 : 0);
    look.arrow.nShape = start ? start : end;
    static constexpr int kAngles[4] = {15, 30, 45, 60};
    // Kinds 0 to 3 take their angle from the table, so kind 2 gives 45 degrees. Any other kind is
    // stored as index 4 with the object's own angle, held within 1 to 80: an angle of 90 becomes
    // 80.
    if (a.arrowAngleKind >= 0 && a.arrowAngleKind <= 3) {
        look.arrow.nAngleIndex = a.arrowAngleKind;
        look.arrow.nAngle = kAngles[a.arrowAngleKind];
    } else {
        look.arrow.nAngleIndex = 4;
        look.arrow.nAngle = std::clamp<int>(a.arrowAngle, 1, 80);
    }
    look.arrow.nLengthMode = a.arrowLengthMode;
    look.arrow.dLength = a.arrowLength;

    look.fill.nFillMode = a.fillMode >= 1 && a.fillMode <= 3 ? a.fillMode : 0;
    look.fill.nHatch = a.hatch >= 1 && a.hatch <= 5 ? a.hatch : 0;
    look.fill.crFace = a.faceColor;
    look.fill.crBack = a.backColor;
    // The gradient is filled in whatever the fill mode is. It runs between two colours, from the
    // face colour at position 0 to the back colour at position 100.
    GRADPARAM g;
    g.nShape = 0;
    g.nBitmapSize = 512;
    g.dAngle = a.gradAngle;
    g.ptOffset = CPointD(a.gradOffset, 0);
    g.nColorCount = 2;
    g.nPositions[0] = 0;
    g.nPositions[1] = 100;
    g.crColors[0] = a.faceColor;
    g.crColors[1] = a.backColor;
    look.fill.grad = g;
}

// The rectangle, flips, angle and lock of a turnable part, in that order
// (a locked part no longer turns).
struct Box {
    int32_t left, top, right, bottom;
};

// The edges as the old object stores them. ConvertRect changes this copy for one shape before it
// places the part; the other callers pass it on unchanged.
Box BoxOf(const Object &o)
{
    return {o.left, o.top, o.right, o.bottom};
}

// Shared last step of the converters whose parts have a rectangle. The edges are sorted first, so
// an object stored with left 50 and right 10 lies from 10 to 50 and is not mirrored by that;
// mirroring comes from the two flip flags alone. An angle that is infinite or not a number leaves
// the part's own angle in place.
void PlaceRect(CLbRectParts &part, const Object &o, double angle, Box b)
{
    part.SetRectPoints(CPointD(std::min(b.left, b.right), std::min(b.top, b.bottom)),
                       CPointD(std::max(b.left, b.right), std::max(b.top, b.bottom)));
    part.SetFlipFlags(uint16_t((o.flipHorizontal ? CLbRectParts::FLIP_HORIZONTAL : 0) |
                               (o.flipVertical ? CLbRectParts::FLIP_VERTICAL : 0)));
    if (std::isfinite(angle))
        part.SetAngle(angle);
    part.SetLocked(o.lock);
}

// Points past kMaxPoints are cut off rather than failing the object, so the result can be shorter
// than the input.
std::vector<IntPoint> IntPoints(const std::vector<std::array<int32_t, 2>> &points)
{
    std::vector<IntPoint> out;
    out.reserve(std::min(points.size(), kMaxPoints));
    for (size_t i = 0; i < points.size() && i < kMaxPoints; ++i)
        out.push_back(IntPoint{points[i][0], points[i][1]});
    return out;
}

// Old shape 0 is a line and becomes a part class of its own; the other shapes become one figure
// class with a kind number. Only shape 3 needs its angle and box recalculated before placing.
CLbParts *ConvertRect(const Rect &r)
{
    if (r.shape == 0) {
        auto *line = new CLbLineParts;
        ConvertAttributes(line->Look(), r.attributes);
        PlaceRect(*line, r, r.angle, BoxOf(r));
        return line;
    }
    auto *fig = new CLbFigParts;
    int kind;
    // Shapes 1 and 2 share kind 1 and differ in the rounding set below, which is zero for shape 1.
    // Shapes 5 to 7 move down by one to 4 to 6, and unknown shapes become kind 0.
    switch (r.shape) {
    case 1: case 2: kind = 1; break;
    case 3: kind = 2; break;
    case 4: kind = 3; break;
    case 5: case 6: case 7: kind = r.shape - 1; break;
    default: kind = 0;
    }
    fig->SetKind(kind);
    // The figure's own shape settings are read, changed and set back, so that fields not assigned
    // here keep their values.
    SHAPEPARAM shape = fig->GetShape();
    shape.ptRound = r.shape == 1 ? CPointD(0, 0) : CPointD(r.roundX, r.roundY);
    shape.ptArc1 = CPointD(r.tail[0], r.tail[1]);
    shape.ptArc2 = CPointD(r.tail[2], r.tail[3]);
    shape.nVertexCount = r.vertices;
    shape.nStar = r.star;
    // The old ratio is a percentage: 50 becomes 0.5.
    shape.dStarRatio = r.starRatio / 100.0;
    fig->SetShape(shape);
    ConvertAttributes(fig->Look(), r.attributes);

    double angle = r.angle;
    Box placed = BoxOf(r);
    if (r.shape == 3) {
        // Old polygons counted their angle the other way, from another
        // starting side.
        int a = (r.flipVertical ? 540 : 360) - r.angle;
        // The remainder of a negative number is negative in C++, hence the added 360 and the
        // second remainder. An angle of 30 gives 330, or 150 when flipped vertically; an angle of
        // 400 gives -40 and then 320.
        a = ((a % 360) + 360) % 360;
        angle = a;
        if (a % 180 != 0) {
            // Width and height change places about the centre. A box from 0,0 to 100,40 with angle
            // 90 has a = 270, centre 50,20 and half sizes 50 and 20, so it becomes 30 to 70 across
            // and -30 to 70 down. The halves are whole numbers, so an odd size loses one unit.
            const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
            const int32_t hw = std::abs(r.right - r.left) / 2, hh = std::abs(r.bottom - r.top) / 2;
            placed.left = cx - hh;
            placed.right = cx + hh;
            placed.top = cy - hw;
            placed.bottom = cy + hw;
        }
    }
    PlaceRect(*fig, r, angle, placed);
    return fig;
}

// The points themselves say where the part lies, so PlaceRect is not used and only the lock is
// carried over, after everything else is set. An object without points is dropped.
CLbParts *ConvertPoly(const Poly &p)
{
    const std::vector<IntPoint> points = IntPoints(p.points);
    if (points.empty())
        return nullptr;
    auto *poly = new CLbPolyParts;
    poly->SetFreehand(p.freehand);
    poly->SetClosed(p.closed != 0);
    ConvertAttributes(poly->Look(), p.attributes);
    poly->SetPoints(points.data(), unsigned(points.size()), nullptr);
    poly->SetLocked(p.lock);
    return poly;
}

CLbParts *ConvertBezier(const Bezier &b)
{
    // The upper bound is tested before the multiplication below, so 3 * segments + 4 cannot
    // overflow an int.
    if (b.segments < 1 || size_t(b.segments) > kMaxPoints / 3)
        return nullptr;
    // The size follows from the segment count and not from the stored points: 2 segments make 10
    // points. Surplus stored points are ignored, and missing ones keep the default value of
    // CPointD.
    std::vector<CPointD> points(size_t(3 * b.segments + 4));
    for (size_t i = 0; i < points.size() && i < b.points.size(); ++i)
        points[i] = CPointD(b.points[i][0], b.points[i][1]);
    auto *curve = new CLbBezierParts;
    curve->SetClosed(b.closed != 0);
    ConvertAttributes(curve->Look(), b.attributes);
    if (!curve->SetCurvePoints(points.data(), uint32_t(points.size()), b.segments)) {
        delete curve;
        return nullptr;
    }
    curve->SetLocked(b.lock);
    return curve;
}

// Brightness and contrast are held within -100 to 100, and an effect number outside 1 to 9 becomes
// 0. The part's own effect is the starting point, so its other settings survive.
CLbParts *ConvertDib(const Dib &d)
{
    MemBlock bits = MemBlock::FromBytes(d.packedDib.data(), d.packedDib.size());
    if (!bits)
        return nullptr;
    auto *image = new CLbImageParts;
    IMAGEEFFECT effect = image->GetEffect();
    effect.SetBrightness(std::clamp<int>(d.brightness, -100, 100));
    effect.SetContrast(std::clamp<int>(d.contrast, -100, 100));
    effect.SetSpecialEffect(d.effect >= 1 && d.effect <= 9 ? d.effect : 0);
    image->SetEffect(effect);
    // A picture the part cannot take drops the object.
    if (!image->SetPackedDib(bits)) {
        delete image;
        return nullptr;
    }
    PlaceRect(*image, d, d.angle, BoxOf(d));
    return image;
}

CLbParts *ConvertWmf(const Wmf &w)
{
    // The size is tested before it is narrowed to 32 bits for SetMetafileBits. Empty data drops
    // the object before a part is made for it.
    if (w.bits.empty() || w.bits.size() > MemBlock::kMaxBytes)
        return nullptr;
    auto *part = new CLbWmfParts;
    part->EnsureMetafile();
    if (!part->SetMetafileBits(w.bits.data(), uint32_t(w.bits.size()), w.boundsLeft, w.boundsTop, w.boundsRight,
                               w.boundsBottom, w.width, w.height, w.unitsPerInch)) {
        delete part;
        return nullptr;
    }
    PlaceRect(*part, w, w.angle, BoxOf(w));
    return part;
}

// The two merge box classes store their angle in radians, while PlaceRect is given degrees: pi / 2
// becomes 90. A value that is not a number stays one, and PlaceRect then ignores it.
double Degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

CLbParts *ConvertPourBox(const PourBox &p)
{
    // A column out of range drops just this object and the import goes on, unlike in
    // ConvertBarcodeBox, where it ends the import.
    if (p.column < 0 || p.column >= CLbFrameParts::kMaxColumns)
        return nullptr;
    auto *frame = new CLbFrameParts;
    frame->m_nColumn = p.column;
    std::memcpy(frame->m_style.bytes.data(), p.style.data(), p.style.size());
    PlaceRect(*frame, p, Degrees(p.radians), BoxOf(p));
    return frame;
}

// The face the font table gives, "ＭＳ 明朝" for an index outside it.
std::string FaceOf(const Document &old, int index)
{
    if (index >= 0 && size_t(index) < old.fonts.size())
        return old.fonts[size_t(index)];
    return "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";
}

// Also changes the document: the kind of the box becomes the type of its merge column. When
// several boxes use one column, the one converted last decides.
CLbParts *ConvertBarcodeBox(const BarcodeBox &b, CVeskDoc &doc, const Document &old)
{
    // The column indexes ColumnTypes below, so it is checked first. The exception passes through
    // ConvertGroup, which frees the children made so far, and makes ImportQ3File return false. It
    // is thrown before the frame is allocated.
    if (b.column < 0 || b.column >= CLbFrameParts::kMaxColumns)
        throw std::invalid_argument("merge column outside the table");
    auto *frame = new CLbFrameParts;
    frame->m_nColumn = b.column;
    // Old kinds 0 to 6 become 2 to 8. With any other kind, both the frame and the column keep the
    // type they had.
    if (b.kind >= 0 && b.kind <= 6) {
        frame->m_nKind = b.kind + 2;
        doc.ColumnTypes[size_t(b.column)] = uint32_t(frame->m_nKind);
    }
    // Only the face name is replaced; the rest of the style's Japanese font is read back and kept.
    LOGFONT lf = frame->m_style.JapaneseFont();
    lf.setFaceName(FaceOf(old, b.font));
    frame->m_style.SetJapaneseFont(lf);
    PlaceRect(*frame, b, Degrees(b.radians), BoxOf(b));
    return frame;
}

// The strings are cut to fixed limits, while the type number is taken over unchanged.
CLbParts *ConvertBarcode(const Barcode &b, const Document &old)
{
    auto *part = new CLbBarcodeParts;
    part->m_nType = b.kind;
    part->m_strData = b.data.substr(0, merge::kMaxCellBytes);
    part->m_strBarHeight = b.barHeight.substr(0, 64);
    part->m_strNarrow = b.narrow.substr(0, 64);
    part->m_strRatio = b.ratio.substr(0, 64);
    part->m_bCheckDigit = b.checkDigit;
    part->m_bMargins = b.margins;
    part->m_bTextLine = b.textLine;
    part->m_nFontSize = b.fontSize;
    part->m_bBearer = b.bearer;
    part->SetFaceName(FaceOf(old, b.font));
    // Only the old kind 3 carries special codes; any other kind starts clean.
    if (b.kind == 3) {
        // The count is clamped, but the whole array is copied, so entries past the count come
        // along too.
        part->m_nSpecialCount = std::clamp<int32_t>(b.specialCount, 0, CLbBarcodeParts::kMaxSpecialCodes);
        std::copy(b.special.begin(), b.special.end(), part->m_nSpecial.begin());
    } else {
        part->m_nSpecialCount = 0;
        part->m_nSpecial.fill(0);
    }
    PlaceRect(*part, b, b.angle, BoxOf(b));
    return part;
}

// Starts from the default style and overwrites what the old one knows. The old style has a single
// font and weight, so the Japanese and the Western settings receive the same values.
TEXTSTYLE ConvertTextStyle(const TextStyle &o, const Document &old)
{
    TEXTSTYLE s = DefaultTextStyle();
    const std::string face = FaceOf(old, o.font);
    s.SetJpnFace(face);
    s.SetEngFace(face);
    // The low two bits of the flags are the weight and bit 4 is passed on separately: flags of 6
    // give weight 2 and Deco 4.
    const uint16_t weight = uint16_t(o.flags & 3);
    s.set<uint16_t>(ts::DecoJpn, weight);
    s.set<uint16_t>(ts::DecoEng, weight);
    s.set<uint16_t>(ts::Deco, uint16_t((o.flags & 4) ? 4 : 0));
    s.set<int32_t>(ts::FontSizeUnit, o.sizeUnit);
    s.SetSize(o.size);
    s.set<double>(ts::ItalicAngle, 14.0);
    s.set<uint32_t>(ts::FaceColor, o.faceColor);
    s.set<uint32_t>(ts::BackColor, o.backColor);
    s.set<uint32_t>(ts::MoreColor, o.moreColor);
    s.set<uint16_t>(ts::Shadow, uint16_t(o.shadow == 6 ? o.shadowKind : 0));
    // The old outline values go into a copy of the style, from which ConvertLegacyTextOutline
    // works out the outline of s. The copy is taken last so that it holds the other settings as
    // well.
    TEXTSTYLE legacy = s;
    legacy.set<int32_t>(ts::OldOutlineFlag, o.outlineFlag);
    legacy.set<uint16_t>(ts::OldOutlineWidth, o.outlineWidth);
    legacy.set<uint32_t>(ts::OldOutlineColor, o.outlineColor);
    ConvertLegacyTextOutline(s, legacy);
    return s;
}

// Rebuilds the text as a text block and lets the new part load it, so that the loader's own checks
// apply to the old data as well. Direction and alignment are set on the layout after the load has
// succeeded.
CLbParts *ConvertText(const Text &t, const Document &old)
{
    const size_t n = t.chars.size();
    // These limits must hold before the counts are narrowed to 16 bits and the data is copied into
    // the buffer. There has to be one style index for each byte of the text.
    if (n == 0 || n > size_t(TEXT_MAX_BYTES) || t.styleIndex.size() != n || t.styles.empty() ||
        t.styles.size() > size_t(TEXT_MAX_STYLES) || t.lines.empty() || t.lines.size() > size_t(TEXT_MAX_LINES))
        return nullptr;
    TextBuffPtr buff = NewTextBuff();
    if (!buff)
        return nullptr;
    buff->nBytes = uint16_t(n);
    buff->nStyles = uint16_t(t.styles.size());
    buff->nLines = uint16_t(t.lines.size());
    std::copy(t.chars.begin(), t.chars.end(), buff->text.begin());
    std::copy(t.styleIndex.begin(), t.styleIndex.end(), buff->styleIndex.begin());
    for (size_t i = 0; i < t.styles.size(); ++i)
        buff->styles[i] = ConvertTextStyle(t.styles[i], old);
    for (size_t i = 0; i < t.lines.size(); ++i) {
        const TextLine &o = t.lines[i];
        TEXTLINE &l = buff->lines[i];
        l.offset = o.offset;
        l.position = o.position;
        l.thickness = o.thickness;
        l.length = o.length;
        l.first = o.first;
        l.count = o.count;
        l.spacingMode = uint16_t(o.kind >= 0 && o.kind <= 5 ? o.kind : 0);
        l.spacing = o.spacing;
    }
    // The block is checked as one read from a file: bad indexes or lines
    // that do not cover the text drop the object.
    const std::vector<uint8_t> block = PackTextBuff(*buff);
    auto *part = new CLbTextParts;
    if (part->LoadTextBlock(block.data(), block.size()) != TextBlockError::None) {
        delete part;
        return nullptr;
    }
    part->m_layout.SetDirection(t.direction ? 1 : 0);
    part->m_layout.SetAlign(t.align >= 0 && t.align <= 3 ? t.align : 0);
    PlaceRect(*part, t, t.angle, BoxOf(t));
    return part;
}

// Declared ahead because Convert and ConvertGroup call each other.
CLbParts *Convert(const Object &o, CVeskDoc &doc, const Document &old, int depth);

// Converts the children first and makes the group only when at least one of them gave a part.
// Groups at depth 0 to 63 are converted; one nested deeper is dropped with its contents, which
// also bounds the recursion.
CLbParts *ConvertGroup(const Group &g, CVeskDoc &doc, const Document &old, int depth)
{
    if (depth >= kMaxGroupDepth)
        return nullptr;
    std::list<CLbParts *> children;
    try {
        for (const auto &child : g.children)
            if (child)
                if (CLbParts *part = Convert(*child, doc, old, depth + 1))
                    children.push_back(part);
    } catch (...) {
        // Until AddParts is called the children belong to this function alone, so they are deleted
        // before the exception goes on. A nested group does the same for its own children.
        for (CLbParts *part : children)
            delete part;
        throw;
    }
    // A group of nothing is no group.
    if (children.empty())
        return nullptr;
    auto *group = new CLbGroupParts;
    group->AddParts(children);
    group->SetLocked(g.lock);
    return group;
}

template <typename T> const T *As(const Object &o)
{
    return dynamic_cast<const T *>(&o);
}

// The class name chooses the converter, and the cast by As must agree with it; a mismatch or an
// unknown name gives null. Two names share the Poly type, so its freehand flag has to match the
// name too.
CLbParts *Convert(const Object &o, CVeskDoc &doc, const Document &old, int depth)
{
    const char *name = o.ClassName();
    if (!name)
        return nullptr;
    const std::string_view cls(name);
    if (cls == "CQ3Rect") {
        if (const Rect *r = As<Rect>(o))
            return ConvertRect(*r);
    } else if (cls == "CQ3Free" || cls == "CQ3Poly") {
        if (const Poly *p = As<Poly>(o); p && p->freehand == (cls == "CQ3Free"))
            return ConvertPoly(*p);
    } else if (cls == "CQ3Bezier") {
        if (const Bezier *b = As<Bezier>(o))
            return ConvertBezier(*b);
    } else if (cls == "CQ3Group") {
        if (const Group *g = As<Group>(o))
            return ConvertGroup(*g, doc, old, depth);
    } else if (cls == "CQ3PourBox") {
        if (const PourBox *p = As<PourBox>(o))
            return ConvertPourBox(*p);
    } else if (cls == "CQ3DIB") {
        if (const Dib *d = As<Dib>(o))
            return ConvertDib(*d);
    } else if (cls == "CQ3Barcode") {
        if (const Barcode *b = As<Barcode>(o))
            return ConvertBarcode(*b, old);
    } else if (cls == "CQ3WMF") {
        if (const Wmf *w = As<Wmf>(o))
            return ConvertWmf(*w);
    } else if (cls == "CQ3Text") {
        if (const Text *t = As<Text>(o))
            return ConvertText(*t, old);
    } else if (cls == "CQ3BarcodeBox") {
        if (const BarcodeBox *b = As<BarcodeBox>(o))
            return ConvertBarcodeBox(*b, doc, old);
    }
    return nullptr;
}

} // namespace

// Entry for an object that is not inside a group, hence depth 0. The caller owns the returned part
// and must expect null. The document is not constant because a barcode box sets a column type in
// it.
CLbParts *ConvertQ3Object(const Object &object, CVeskDoc &doc, const Document &old)
{
    return Convert(object, doc, old, 0);
}

// The order matters: ConvertSheet clears the data and builds the pages, so the records and parts
// have to come after it.
void ImportQ3Document(CVeskDoc &doc, const Document &old)
{
    ConvertSheet(doc, old.sheet);
    ConvertRecords(doc, old);
    // Old pages beyond the new sheet's labels have nowhere to go.
    const size_t pages = std::min(old.pages.size(), doc.FrontPages.size());
    for (size_t i = 0; i < pages; ++i) {
        CLbPage *page = doc.FrontPages[i].get();
        for (const auto &object : old.pages[i].objects) {
            if (!object)
                continue;
            CLbParts *part = ConvertQ3Object(*object, doc, old);
            if (!part)
                continue;
            part->SetPage(page);
            const auto &list = page->GetParts();
            // The part is added only if SetPage did not already put it into the page's list, so
            // that it is not listed twice.
            if (std::find(list.begin(), list.end(), part) == list.end())
                page->AddPart(part);
        }
    }
}

bool ImportQ3File(CVeskDoc &doc, Loader &loader, const QString &path)
{
    Document *old = loader.GetQ3Doc();
    if (!old)
        return false;
    // Whatever the conversion does, what the loader read is released.
    struct Release {
        Loader &loader;
        Document *old;
        ~Release() { loader.RemoveQ3Doc(old); }
    } release{loader, old};
    // The guard above is in place before the load, so RemoveQ3Doc also runs when loading fails or
    // an exception leaves the function.
    if (!loader.LoadQ3Doc(old, path))
        return false;
    try {
        // The conversion writes straight into doc, so after a false from here a caller cannot
        // count on its former contents.
        ImportQ3Document(doc, *old);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace q3
