#pragma once
// Documents of the two oldest generations ("VP1", "VP2") are read by a loader
// of their own into its document object; the conversion here turns that
// object into a layout document: the sheet and its label blocks, the merge
// records and the objects of every page, by each object's class name.
//
// The loader's objects are described by the types below; a loader fills
// them from the file. Everything in them counts as outside data: sizes are
// checked, lists are bounded, and an object of an unknown class or of the
// wrong type for its class name is skipped.

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLbGroupParts;
class CLbParts;
class CVeskDoc;

namespace q3 {

// A guide line or frame drawn on a label: kind 1 a line, 2 a rectangle,
// 3 an ellipse; four coordinates.
struct Guide {
    int16_t kind = 0;
    std::array<int16_t, 4> values{};
};

struct FixedBlock {
    int16_t labelWidth = 0, labelHeight = 0;
    int16_t columnCount = 0, rowCount = 0; // positions in use, up to 16
    std::array<int16_t, 16> columns{};
    std::array<int16_t, 16> rows{};
    std::array<Guide, 2> guides;
};

struct FreeLabel {
    int16_t width = 0, height = 0, x = 0, y = 0;
    std::array<Guide, 2> guides;
};

struct Sheet {
    std::string groupName, productName; // code page 932
    int32_t layoutKind = 0;             // 1 fixed, 2 free, else single
    int32_t sheetType = 0;              // 1 to 8
    int32_t sheetValue = 0;
    int16_t width = 0, height = 0;      // 0.1 mm
    int32_t landscape = 0;
    int32_t separateLayouts = 0;
    std::vector<FixedBlock> blocks;
    std::vector<FreeLabel> freeLabels;
};

// The line, arrow and fill record of line-type and figure objects.
struct Attributes {
    int16_t penType = 1, penWidth = 0;
    uint32_t penColor = 0;
    int16_t arrowStart = 0, arrowEnd = 0;
    int16_t arrowAngleKind = 1, arrowAngle = 30;
    int16_t arrowLengthMode = 1, arrowLength = 15;
    int16_t fillMode = 0, hatch = 0;
    uint32_t faceColor = 0xFFFFFF, backColor = 0x0080FF;
    int16_t gradAngle = 0, gradOffset = 0;
};

class Object
{
public:
    virtual ~Object() = default;
    // The class name, compared whole ("CQ3Rect", ...).
    virtual const char *ClassName() const = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0; // 0.1 mm
    int16_t angle = 0;                                // degrees
    bool flipHorizontal = false, flipVertical = false;
    int32_t lock = 0;
    Attributes attributes;
};

// "CQ3Rect": shape 0 a straight line, 1 rectangle, 2 rounded rectangle,
// 3 polygon, 4 ellipse, 5 pie, 6 chord, 7 arc.
class Rect : public Object
{
public:
    const char *ClassName() const override { return "CQ3Rect"; }
    int16_t shape = 1;
    int16_t roundX = 0, roundY = 0; // percent
    std::array<int32_t, 4> tail{};  // the two arc ends (x, y, x, y)
    int16_t vertices = 0, star = 0;
    int16_t starRatio = 0;          // percent
};

// "CQ3Free" (free hand) and "CQ3Poly".
class Poly : public Object
{
public:
    explicit Poly(bool freehand) : freehand(freehand) {}
    const char *ClassName() const override { return freehand ? "CQ3Free" : "CQ3Poly"; }
    bool freehand;
    std::vector<std::array<int32_t, 2>> points;
    int32_t closed = 0;
};

// "CQ3Bezier": n segments through its point list.
class Bezier : public Object
{
public:
    const char *ClassName() const override { return "CQ3Bezier"; }
    int32_t segments = 0;
    std::vector<std::array<int32_t, 2>> points;
    int32_t closed = 0;
};

class Group : public Object
{
public:
    const char *ClassName() const override { return "CQ3Group"; }
    std::vector<std::unique_ptr<Object>> children;
};

// "CQ3PourBox": a merge frame for text.
class PourBox : public Object
{
public:
    const char *ClassName() const override { return "CQ3PourBox"; }
    int16_t column = 0;
    std::array<uint8_t, 140> style{}; // the frame's text style as stored
    double radians = 0;               // the frame's own angle
};

// "CQ3BarcodeBox": a merge frame showing a barcode of kind 0 to 6.
class BarcodeBox : public Object
{
public:
    const char *ClassName() const override { return "CQ3BarcodeBox"; }
    int16_t column = 0;
    int16_t kind = 0;
    int16_t font = 0; // index in the font table
    double radians = 0;
};

// "CQ3DIB": a picture as a packed device-independent bitmap, with its
// adjustment values.
class Dib : public Object
{
public:
    const char *ClassName() const override { return "CQ3DIB"; }
    std::vector<uint8_t> packedDib;
    int16_t brightness = 0, contrast = 0; // -100 to 100
    int16_t effect = 0;                   // special effect 1 to 9
};

// "CQ3Barcode": a barcode of its own data.
class Barcode : public Object
{
public:
    const char *ClassName() const override { return "CQ3Barcode"; }
    int32_t kind = 1;
    std::string data, barHeight, narrow; // the three texts (code page 932)
    int32_t checkDigit = 1, margins = 1, textLine = 1;
    std::string ratio;
    int32_t fontSize = 100;
    int16_t font = 0; // index in the font table
    int32_t bearer = 0;
    // The 132-byte block of kind 3: the number of special codes and the codes.
    int32_t specialCount = 0;
    std::array<int32_t, 32> special{};
};

// "CQ3WMF": a 16-bit metafile's bits with its header values.
class Wmf : public Object
{
public:
    const char *ClassName() const override { return "CQ3WMF"; }
    std::vector<uint8_t> bits;
    int16_t boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;
    int16_t width = 0, height = 0;
    uint16_t unitsPerInch = 1440;
};

// One character style of an old text.
struct TextStyle {
    int16_t font = 0;  // index in the font table
    int16_t flags = 0; // 1 bold, 2 italic, 4 underline
    uint16_t size = 105;
    int32_t sizeUnit = 0;
    uint32_t faceColor = 0, backColor = 0, moreColor = 0;
    int16_t shadow = 0, shadowKind = 0; // shadow 6 switches it on
    int32_t outlineFlag = 0;
    uint16_t outlineWidth = 0; // 0.1 mm
    uint32_t outlineColor = 0;
};

// One laid-out line of an old text.
struct TextLine {
    double offset = 0, position = 0, thickness = 0, length = 0;
    uint16_t first = 0, count = 0;
    int16_t kind = 0; // 0 to 5
    double spacing = 0;
};

// "CQ3Text": its characters (code page 932, paragraphs ending in 0x0A), a
// style index per byte, the styles and the lines; the rectangle of the
// object is the text's own box.
class Text : public Object
{
public:
    const char *ClassName() const override { return "CQ3Text"; }
    std::string chars;
    std::vector<uint8_t> styleIndex;
    std::vector<TextStyle> styles;
    std::vector<TextLine> lines;
    int32_t direction = 1; // 1 horizontal, 0 vertical
    int32_t align = 0;
};

struct Page {
    std::vector<std::unique_ptr<Object>> objects; // drawing order, back first
};

struct Document {
    Sheet sheet;
    std::vector<std::string> fonts;                     // face names, code page 932
    std::vector<std::array<std::string, 64>> records;   // merge records
    std::vector<Page> pages;
};

// The loader's three calls.
class Loader
{
public:
    virtual ~Loader() = default;
    // The loader's document object (the loader owns it); null when none.
    virtual Document *GetQ3Doc() = 0;
    virtual bool LoadQ3Doc(Document *doc, const QString &path) = 0;
    // Releases what LoadQ3Doc read.
    virtual void RemoveQ3Doc(Document *doc) = 0;
};

// Converts the loader's document into doc: its sheet, pages, records and
// parts are replaced. A merge column outside the 64 columns in a barcode
// frame raises std::invalid_argument.
void ImportQ3Document(CVeskDoc &doc, const Document &old);
// The part for an old object (a group converts its children), or null
// when its class is unknown or it cannot be converted.
CLbParts *ConvertQ3Object(const Object &object, CVeskDoc &doc, const Document &old);

// Reads path with the loader and converts it into doc; the loader's
// document is released whatever happens. False when the loader could not
// read the file or the conversion failed (doc may then be partly filled:
// open into a new document).
bool ImportQ3File(CVeskDoc &doc, Loader &loader, const QString &path);

} // namespace q3
