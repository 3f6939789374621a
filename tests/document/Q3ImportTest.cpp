// Documents of the oldest generations, converted from the loader's document
// object: the sheet and its blocks, the records, and the objects by class.
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbFrameParts.h"
#include "document/Q3Import.h"
#include "document/VeskDoc.h"
#include "parts/LbBezierParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbGroupParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbPolyParts.h"
#include "platform/Profile.h"
#include "image/PictureFiles.h"
#include "parts/LbImageParts.h"
#include "parts/LbWmfParts.h"
#include "platform/MemBlock.h"

#include <QImage>
#include "textengine/TextBuff.h"
#include "textparts/LbTextParts.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// One fixed block of 2 x 3 labels on an A4 sheet, with a line guide and
// a guide of a kind that gives none.
q3::Document FixedA4()
{
    q3::Document d;
    d.sheet.groupName = "G";
    d.sheet.productName = "P";
    d.sheet.layoutKind = 1;
    d.sheet.sheetType = 7;
    d.sheet.sheetValue = 5;
    d.sheet.width = 2100;
    d.sheet.height = 2970;
    q3::FixedBlock b;
    b.labelWidth = 900;
    b.labelHeight = 800;
    b.columnCount = 2;
    b.rowCount = 3;
    // Left and top edges of the labels. Two columns of 900 starting at 100 and 1100 leave 100
    // between them and end at 2000, within the 2100 of the sheet.
    b.columns = {100, 1100};
    b.rows = {100, 1000, 1900};
    // The kind comes first, then four coordinates. Kind 1 is the one that turns into a decoration;
    // kind 9 must vanish without leaving an empty entry.
    b.guides[0] = {1, {1, 2, 3, 4}};
    b.guides[1] = {9, {5, 6, 7, 8}};
    d.sheet.blocks.push_back(b);
    d.pages.resize(1);
    return d;
}

// Hands the object over to the page and returns a plain pointer to it, valid only as long as the
// document keeps the object. The page must exist already; FixedA4 makes just page 0.
template <typename T> T *Add(q3::Document &d, std::unique_ptr<T> o, size_t page = 0)
{
    T *raw = o.get();
    d.pages[page].objects.push_back(std::move(o));
    return raw;
}

// A 200 x 100 box centred on the origin. The roundness of 20 is set for every shape, so a test can
// see which shapes carry it over and which drop it.
std::unique_ptr<q3::Rect> MakeRect(int shape, int angle = 0, bool flipV = false)
{
    auto r = std::make_unique<q3::Rect>();
    r->shape = int16_t(shape);
    r->left = -100;
    r->top = -50;
    r->right = 100;
    r->bottom = 50;
    r->angle = int16_t(angle);
    r->flipVertical = flipV;
    r->roundX = r->roundY = 20;
    return r;
}

TEST(Q3Import, SheetBlocksAndGuides)
{
    CVeskDoc doc;
    const q3::Document old = FixedA4();
    q3::ImportQ3Document(doc, old);
    const FORMDATA &f = doc.Sheet;
    EXPECT_EQ(f.groupName, "G");
    EXPECT_EQ(f.productName, "P");
    EXPECT_EQ(f.layoutKind, 1);
    EXPECT_EQ(f.paperKind, 3); // types 3, 7 and 8 become 3
    // The value comes from sheetValue, not from the old sheet's landscape flag. That flag is not
    // set here and shows in Portrait, which is 1.
    EXPECT_EQ(f.landscape, 5);
    EXPECT_EQ(f.sheetOption, 999);
    EXPECT_EQ(f.unit, 2);
    ASSERT_EQ(f.front.fixed.size(), 1u);
    const FORMDATA_FIXED &b = f.front.fixed[0];
    EXPECT_EQ(b.columns, (std::vector<double>{100, 1100}));
    EXPECT_EQ(b.rows, (std::vector<double>{100, 1000, 1900}));
    EXPECT_EQ(b.labelOption, 999);
    // Two guides go in and one decoration comes out. The kind changes from 1 to 2 and the four
    // coordinates are kept in order.
    ASSERT_EQ(b.decos.size(), 1u);
    EXPECT_EQ(b.decos[0], (FORMDATA_DECO{2, 1, 2, 3, 4, 0}));
    // The back mirrors the front; one page per block with one layout.
    EXPECT_EQ(f.back.fixed.size(), 1u);
    EXPECT_EQ(doc.FrontPages.size(), 1u);
    EXPECT_EQ(doc.BackPages.size(), 1u);
    EXPECT_EQ(doc.Portrait, 1);
    EXPECT_EQ(doc.SameLayout, 1);

    struct Case {
        int type, kind;
    };
    // Types 1 and 6 keep their number, 8 joins 3, and 0 and 9, which have no counterpart, become
    // 0.
    for (const Case c : {Case{1, 1}, Case{6, 6}, Case{8, 3}, Case{0, 0}, Case{9, 0}}) {
        q3::Document o = FixedA4();
        o.sheet.sheetType = c.type;
        CVeskDoc d;
        q3::ImportQ3Document(d, o);
        EXPECT_EQ(d.Sheet.paperKind, c.kind) << c.type;
    }
}

TEST(Q3Import, LandscapeSheetTurnsTheWayTheUserSet)
{
    q3::Document old;
    old.sheet.layoutKind = 2;
    old.sheet.width = 2100;
    old.sheet.height = 2970;
    old.sheet.landscape = 1;
    old.sheet.freeLabels.push_back({400, 200, 100, 300, {}});
    std::vector<CPointD> places;
    // The import reads this setting from the application's profile, so it is written before each
    // run. Either way the sheet becomes 2970 x 2100; only the place of the label depends on the
    // direction of the turn.
    for (int reverse : {0, 1}) {
        Profile::app().WriteProfileInt("Config", "LabelReverse", reverse);
        CVeskDoc doc;
        q3::ImportQ3Document(doc, old);
        EXPECT_EQ(doc.Portrait, 0);
        EXPECT_EQ(doc.Sheet.width, 2970);
        EXPECT_EQ(doc.Sheet.height, 2100);
        ASSERT_EQ(doc.Sheet.front.free.size(), 1u);
        places.push_back({doc.Sheet.front.free[0].x, doc.Sheet.front.free[0].y});
    }
    // The profile outlives this test, so the setting is put back to 0 before the check for the
    // other tests in the same process.
    Profile::app().WriteProfileInt("Config", "LabelReverse", 0);
    EXPECT_FALSE(places[0] == places[1]);
}

TEST(Q3Import, RecordsStopAtTheRecordLimit)
{
    q3::Document old = FixedA4();
    // Three records more than the table can hold. The surplus is dropped from the end without
    // failing the import, so the text put in the last record never arrives.
    old.records.resize(size_t(merge::kMaxRecords) + 3);
    old.records[0][0] = "first";
    old.records[0][63] = "last";
    old.records.back()[0] = "beyond";
    CVeskDoc doc;
    q3::ImportQ3Document(doc, old);
    ASSERT_EQ(doc.Records.size(), size_t(merge::kMaxRecords));
    EXPECT_EQ(doc.Records[0]->CellCount(), 64u);
    EXPECT_EQ(doc.Records[0]->Cell(0), "first");
    EXPECT_EQ(doc.Records[0]->Cell(63), "last");
}

TEST(Q3Import, RectangleKindsBecomeLinesAndFigures)
{
    struct Case {
        int shape, kind; // kind -1: a straight line
        bool roundnessKept;
    };
    // Shapes 1 and 2 both become figure kind 1 and differ only in roundness: the source always
    // holds 20, and shape 1 must come out with 0.
    const Case cases[] = {{0, -1, false}, {1, 1, false}, {2, 1, true}, {3, 2, true},
                          {4, 3, true},   {5, 4, true},  {7, 6, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        q3::Document old = FixedA4();
        Add(old, MakeRect(c.shape, 30));
        CVeskDoc doc;
        q3::ImportQ3Document(doc, old);
        ASSERT_EQ(doc.FrontPages[0]->GetParts().size(), 1u);
        CLbParts *part = doc.FrontPages[0]->GetParts().front();
        EXPECT_EQ(part->GetPage(), doc.FrontPages[0].get());
        if (c.kind < 0) {
            EXPECT_NE(dynamic_cast<CLbLineParts *>(part), nullptr);
            continue;
        }
        auto *fig = dynamic_cast<CLbFigParts *>(part);
        ASSERT_NE(fig, nullptr);
        EXPECT_EQ(fig->GetKind(), c.kind);
        EXPECT_EQ(fig->GetShape().ptRound.x, c.roundnessKept ? 20 : 0);
        // Shape 3 is left out because its angle is counted the other way round, so 30 would not
        // stay 30; the next test covers it.
        if (c.shape != 3) {
            EXPECT_DOUBLE_EQ(fig->GetAngle(), 30);
        }
    }
}

TEST(Q3Import, OldPolygonsTurnTheOtherWay)
{
    struct Case {
        int angle;
        bool flipV;
        double expected;
        bool quarterTurned;
    };
    // The angle is taken from 360, and a vertical flip adds half a turn: 30 gives 330, 0 flipped
    // gives 180, and 90 flipped gives 270 + 180 = 450, which is 90 again. The box swaps its sides
    // at 30 and 90 but not at 0, flipped or not.
    const Case cases[] = {{30, false, 330, true}, {0, false, 0, false}, {0, true, 180, false}, {90, true, 90, true}};
    for (const Case &c : cases) {
        // Adding 1000 marks the flipped cases, so a failure shown with 1090 is the one at 90
        // degrees with the flip.
        SCOPED_TRACE(c.angle + (c.flipV ? 1000 : 0));
        q3::Document old = FixedA4();
        Add(old, MakeRect(3, c.angle, c.flipV));
        CVeskDoc doc;
        q3::ImportQ3Document(doc, old);
        auto *fig = dynamic_cast<CLbFigParts *>(doc.FrontPages[0]->GetParts().front());
        ASSERT_NE(fig, nullptr);
        EXPECT_DOUBLE_EQ(fig->GetAngle(), c.expected);
        // The unturned box: 200 x 100, or 100 x 200 after the quarter turn.
        const CPointD *p = fig->PointArray();
        ASSERT_NE(p, nullptr);
        // The first two points span the top edge of the box before its angle is applied, so their
        // distance is its width.
        EXPECT_DOUBLE_EQ(std::abs(p[1].x - p[0].x), c.quarterTurned ? 100 : 200);
    }
}

TEST(Q3Import, AttributesFollowTheOldRecord)
{
    q3::Document old = FixedA4();
    auto rect = MakeRect(0);
    // Several values lie outside what the new record takes, so the checks show how each is brought
    // in: pen type 2 becomes line type 3, angle kind 9 becomes index 4, an angle of 120 becomes
    // 80, and fill mode 4 becomes 0 while the hatch is kept.
    rect->attributes.penType = 2;
    rect->attributes.penWidth = 7;
    rect->attributes.arrowStart = 3;
    rect->attributes.arrowEnd = 0;
    rect->attributes.arrowAngleKind = 9;
    rect->attributes.arrowAngle = 120;
    rect->attributes.fillMode = 4;
    rect->attributes.hatch = 5;
    Add(old, std::move(rect));
    CVeskDoc doc;
    q3::ImportQ3Document(doc, old);
    auto *line = dynamic_cast<CLbLineParts *>(doc.FrontPages[0]->GetParts().front());
    ASSERT_NE(line, nullptr);
    const VectorLook &look = line->Look();
    EXPECT_EQ(look.pen.nLineType, 3);
    EXPECT_DOUBLE_EQ(look.pen.dWidth, 7);
    // The old start is the new end.
    EXPECT_EQ(look.arrow.nEnds, 2);
    EXPECT_EQ(look.arrow.nShape, 3);
    EXPECT_EQ(look.arrow.nAngleIndex, 4);
    EXPECT_EQ(look.arrow.nAngle, 80);
    EXPECT_EQ(look.fill.nFillMode, 0);
    EXPECT_EQ(look.fill.nHatch, 5);
    // Nothing in the old record sets a gradient, yet its fields must still hold usable values
    // after the import.
    EXPECT_EQ(look.fill.grad.nBitmapSize, 512);
    EXPECT_EQ(look.fill.grad.nPositions[1], 100);
}

TEST(Q3Import, GroupsPolylinesCurvesAndUnknownClasses)
{
    q3::Document old = FixedA4();
    // A group whose only child cannot be converted disappears.
    auto empty = std::make_unique<q3::Group>();
    empty->children.push_back(std::make_unique<q3::Poly>(false)); // no points
    Add(old, std::move(empty));
    auto group = std::make_unique<q3::Group>();
    group->lock = 1;
    // The true passed here is what makes the result a freehand line; closed is a separate field
    // and is carried over on its own.
    auto free = std::make_unique<q3::Poly>(true);
    free->points = {{0, 0}, {10, 10}, {20, 0}};
    free->closed = 1;
    group->children.push_back(std::move(free));
    // A group inside a group, with a figure that can be converted, so it must stay as a child,
    // unlike the emptied group above.
    auto inner = std::make_unique<q3::Group>();
    inner->children.push_back(MakeRect(4));
    group->children.push_back(std::move(inner));
    Add(old, std::move(group));
    auto curve = std::make_unique<q3::Bezier>();
    curve->segments = 2;
    curve->points = {{0, 0}, {5, 5}}; // the rest is 0
    Add(old, std::move(curve));
    // A class the table does not know.
    struct Other : q3::Object {
        // The import does not know this class name, so it skips the object and goes on with the
        // rest of the page.
        const char *ClassName() const override { return "CQ3Sound"; }
    };
    Add(old, std::make_unique<Other>());

    CVeskDoc doc;
    q3::ImportQ3Document(doc, old);
    const auto &parts = doc.FrontPages[0]->GetParts();
    // Four objects went in. The emptied group and the unknown class are gone, which leaves the
    // curve and the second group.
    ASSERT_EQ(parts.size(), 2u);
    // Head first: the last old object is the front-most part.
    auto *bezier = dynamic_cast<CLbBezierParts *>(parts.front());
    ASSERT_NE(bezier, nullptr);
    EXPECT_EQ(bezier->GetSegmentCount(), 2);
    auto *g = dynamic_cast<CLbGroupParts *>(parts.back());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetLockWord(), 1);
    ASSERT_EQ(g->GetChildren().size(), 2u);
    // Each child must point back to the group that now holds it, not to the page or to nothing.
    for (CLbParts *child : g->GetChildren())
        EXPECT_EQ(child->GetParentGroup(), g);
    // The order is turned round inside a group as well: the polyline was added first and is
    // therefore the last child.
    auto *poly = dynamic_cast<CLbPolyParts *>(g->GetChildren().back());
    ASSERT_NE(poly, nullptr);
    EXPECT_TRUE(poly->IsFreehand());
    EXPECT_TRUE(poly->IsClosed());
}

TEST(Q3Import, OnlyPagesThatTheNewSheetHasAreConverted)
{
    q3::Document old = FixedA4();
    // The sheet has one block with one layout and so a single page. The object on old page 2 has
    // nowhere to go and is dropped; it must not slip onto the back page either.
    old.pages.resize(3);
    Add(old, MakeRect(1), 0);
    Add(old, MakeRect(1), 2);
    CVeskDoc doc;
    q3::ImportQ3Document(doc, old);
    ASSERT_EQ(doc.FrontPages.size(), 1u);
    EXPECT_EQ(doc.FrontPages[0]->GetParts().size(), 1u);
    EXPECT_TRUE(doc.BackPages[0]->GetParts().empty());
}

TEST(Q3Import, BarcodeFrameSetsItsColumnType)
{
    q3::Document old = FixedA4();
    old.fonts = {"Face0"};
    auto box = std::make_unique<q3::BarcodeBox>();
    box->column = 5;
    // Old kind 4 becomes 6, and the import stores it twice, in the frame and in the document's
    // type for column 5. Both have to agree.
    box->kind = 4;
    box->radians = std::numbers::pi / 2;
    Add(old, std::move(box));
    // A text frame also names a column, but it must leave that column's type at 0.
    auto pour = std::make_unique<q3::PourBox>();
    pour->column = 2;
    pour->style[fts::Alignment] = 2;
    Add(old, std::move(pour));
    CVeskDoc doc;
    q3::ImportQ3Document(doc, old);
    EXPECT_EQ(doc.ColumnTypes[5], 6u);
    EXPECT_EQ(doc.ColumnTypes[2], 0u);
    const auto &parts = doc.FrontPages[0]->GetParts();
    ASSERT_EQ(parts.size(), 2u);
    // Parts are listed from the front, so the barcode frame, which was added first, is at the back
    // of the list.
    auto *frame = dynamic_cast<CLbFrameParts *>(parts.back());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nKind, 6);
    EXPECT_EQ(frame->m_nColumn, 5);
    // The old box gives its angle in radians and the new frame holds degrees: half of pi becomes
    // 90.
    EXPECT_NEAR(frame->GetAngle(), 90, 1e-9);
    EXPECT_EQ(frame->m_style.JapaneseFont().faceName(), "Face0");
    EXPECT_EQ(dynamic_cast<CLbFrameParts *>(parts.front())->m_style.Alignment(), 2);
}

TEST(Q3Import, TextsCarryTheirStylesAndLines)
{
    q3::Document old = FixedA4();
    old.fonts = {"Face0"};
    auto text = std::make_unique<q3::Text>();
    text->left = 0;
    text->top = 0;
    text->right = 300;
    text->bottom = 100;
    text->chars = "AB\nC";
    // One index for each byte of the characters, the line break included: four bytes, four
    // entries.
    text->styleIndex = {0, 1, 1, 1};
    q3::TextStyle plain, marked;
    // The font table has one entry, so index 7 cannot be looked up and the style falls back to a
    // fixed face name instead of failing.
    plain.font = 7; // outside the table
    marked.font = 0;
    // The two bits end up in different places: 1 in the decoration of the Japanese text and 4 in
    // the general one.
    marked.flags = 1 | 4;
    marked.shadow = 6;
    marked.shadowKind = 2;
    marked.outlineFlag = 1;
    marked.outlineWidth = 5;
    text->styles = {plain, marked};
    // The fifth and sixth numbers are the first byte and the byte count of a line: 0 and 3, then 3
    // and 1, which together cover the four bytes. The seventh is the spacing mode; 5 is kept,
    // while 9 is not a known mode and becomes 0.
    text->lines = {{0, 0, 50, 100, 0, 3, 5, 0}, {0, 60, 50, 40, 3, 1, 9, 0}};
    text->direction = 0;
    text->align = 2;
    Add(old, std::move(text));
    // Without characters, or with a style index per byte missing, there is
    // no text.
    auto empty = std::make_unique<q3::Text>();
    empty->styles = {plain};
    Add(old, std::move(empty));
    auto broken = std::make_unique<q3::Text>();
    broken->chars = "AB";
    // The second byte asks for style 3, but there is only one style, so the whole text is dropped
    // rather than shown with a wrong style.
    broken->styleIndex = {0, 3};
    broken->styles = {plain};
    broken->lines = {{0, 0, 0, 0, 0, 2, 0, 0}};
    Add(old, std::move(broken));

    CVeskDoc doc;
    q3::ImportQ3Document(doc, old);
    ASSERT_EQ(doc.FrontPages[0]->GetParts().size(), 1u);
    auto *part = dynamic_cast<CLbTextParts *>(doc.FrontPages[0]->GetParts().front());
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->m_layout.IsVertical());
    EXPECT_EQ(part->m_layout.Align(), 2);
    // The characters, styles and lines can be read only after unpacking. The references taken
    // below point into that buffer and must not be used once it is discarded at the end.
    ASSERT_EQ(part->UnpackEditBuffer(), 1);
    const TEXTBUFF &b = *part->Buff();
    ASSERT_EQ(b.nBytes, 4);
    ASSERT_EQ(b.nStyles, 2);
    EXPECT_EQ(b.styles[0].JpnFace(), "\x82\x6c\x82\x72 \x96\xbe\x92\xa9");
    const TEXTSTYLE &s = b.styles[1];
    EXPECT_EQ(s.JpnFace(), "Face0");
    EXPECT_EQ(s.EngFace(), "Face0");
    EXPECT_EQ(s.DecoJpn(), 1);
    EXPECT_EQ(s.get<uint16_t>(ts::Deco), 4);
    EXPECT_EQ(s.get<uint16_t>(ts::Shadow), 2);
    EXPECT_EQ(b.styles[0].get<uint16_t>(ts::Shadow), 0);
    EXPECT_EQ(s.get<uint16_t>(ts::Outline), 1);
    EXPECT_EQ(b.lines[0].spacingMode, 5);
    EXPECT_EQ(b.lines[1].spacingMode, 0);
    EXPECT_EQ(b.lines[1].first, 3);
    part->DiscardEditBuffer();
}

TEST(Q3Import, PicturesAndMetafilesKeepTheirBits)
{
    q3::Document old = FixedA4();
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const MemBlock packed = PackedDibFromImage(picture, nullptr);
    ASSERT_FALSE(packed.isNull());
    auto dib = std::make_unique<q3::Dib>();
    dib->right = 400;
    dib->bottom = 300;
    // The packed bytes are copied into the old object, so it does not depend on the memory block
    // they came from.
    dib->packedDib.assign(packed.data(), packed.data() + packed.size());
    dib->brightness = 20;
    dib->effect = 12; // past the old effects
    Add(old, std::move(dib));
    auto broken = std::make_unique<q3::Dib>();
    // Three bytes cannot hold even the header of a bitmap, so this picture is dropped.
    broken->packedDib = {1, 2, 3};
    Add(old, std::move(broken));
    // A metafile keeps its bits; one without bits is dropped.
    auto wmf = std::make_unique<q3::Wmf>();
    // These four bytes are no real metafile. The import does not judge the contents, it only drops
    // a metafile that has no bits at all.
    wmf->bits = {1, 2, 3, 4};
    wmf->right = 50;
    wmf->bottom = 50;
    Add(old, std::move(wmf));
    Add(old, std::make_unique<q3::Wmf>());
    CVeskDoc doc;
    q3::ImportQ3Document(doc, old);
    ASSERT_EQ(doc.FrontPages[0]->GetParts().size(), 2u);
    auto *metafile = dynamic_cast<CLbWmfParts *>(doc.FrontPages[0]->GetParts().front());
    ASSERT_NE(metafile, nullptr);
    ASSERT_NE(metafile->GetMetafile(), nullptr);
    auto *image = dynamic_cast<CLbImageParts *>(doc.FrontPages[0]->GetParts().back());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetEffect().Brightness(), 20);
    // Effect 12 has no counterpart and turns into 0, no effect, while the brightness next to it is
    // kept.
    EXPECT_EQ(image->GetEffect().SpecialEffect(), 0);
    const CPointD *p = image->PointArray();
    // The size comes from the old object's rectangle, 400 wide, and not from the picture, which is
    // only 4 pixels wide.
    EXPECT_DOUBLE_EQ(p[1].x - p[0].x, 400);
}

TEST(Q3Import, BarcodesKeepSpecialCodesOnlyForTheirKind)
{
    q3::Document old = FixedA4();
    old.fonts = {"Face0"};
    // Both barcodes get the same special codes, so the kind alone decides the outcome: kind 3
    // keeps them, and kind 4 must end with the count and the array at zero.
    for (int kind : {3, 4}) {
        auto code = std::make_unique<q3::Barcode>();
        code->kind = kind;
        code->data = "12345";
        code->specialCount = 2;
        code->special[0] = 7;
        code->right = 300;
        code->bottom = 100;
        Add(old, std::move(code));
    }
    CVeskDoc doc;
    q3::ImportQ3Document(doc, old);
    const auto &parts = doc.FrontPages[0]->GetParts();
    ASSERT_EQ(parts.size(), 2u);
    auto *kind3 = dynamic_cast<CLbBarcodeParts *>(parts.back());
    auto *kind4 = dynamic_cast<CLbBarcodeParts *>(parts.front());
    ASSERT_TRUE(kind3 && kind4);
    EXPECT_EQ(kind3->m_strData, "12345");
    EXPECT_EQ(kind3->FaceName(), "Face0");
    EXPECT_EQ(kind3->m_nSpecialCount, 2);
    EXPECT_EQ(kind3->m_nSpecial[0], 7);
    EXPECT_EQ(kind4->m_nSpecialCount, 0);
    EXPECT_EQ(kind4->m_nSpecial[0], 0);
}

// A loader over a document built by the test, counting its calls.
struct FakeLoader : q3::Loader {
    // The loader owns this document and hands out its address, so RemoveQ3Doc only counts and
    // frees nothing.
    q3::Document doc;
    // What LoadQ3Doc answers; false stands for a file that could not be read.
    bool reads = true;
    int gets = 0, loads = 0, removes = 0;
    q3::Document *GetQ3Doc() override
    {
        ++gets;
        return &doc;
    }
    bool LoadQ3Doc(q3::Document *d, const QString &) override
    {
        ++loads;
        // Each call has to get the very document GetQ3Doc gave out, not a copy of it.
        EXPECT_EQ(d, &doc);
        return reads;
    }
    void RemoveQ3Doc(q3::Document *d) override
    {
        ++removes;
        EXPECT_EQ(d, &doc);
    }
};

TEST(Q3Import, TheLoadersDocumentIsReleasedWhateverHappens)
{
    struct Case {
        bool reads;
        int column;
        bool ok;
    };
    // 63 is the last column of the table and 64 the first outside it. In the third case the column
    // is valid, so the failure comes from the reading alone.
    for (const Case c : {Case{true, 63, true}, Case{true, 64, false}, Case{false, 0, false}}) {
        SCOPED_TRACE(c.column);
        FakeLoader loader;
        loader.reads = c.reads;
        loader.doc = FixedA4();
        auto box = std::make_unique<q3::BarcodeBox>();
        box->column = int16_t(c.column);
        Add(loader.doc, std::move(box));
        CVeskDoc doc;
        // The fake loader ignores the path, so no such file has to exist. The error raised for
        // column 64 must come back as false here, and the loader's document must still be released
        // once.
        EXPECT_EQ(q3::ImportQ3File(doc, loader, "old.VP2"), c.ok);
        EXPECT_EQ(loader.loads, 1);
        EXPECT_EQ(loader.removes, 1);
    }
    // Straight to the conversion, the column outside the table is the
    // class library's argument error.
    q3::Document old = FixedA4();
    auto box = std::make_unique<q3::BarcodeBox>();
    box->column = 64;
    Add(old, std::move(box));
    CVeskDoc doc;
    // The conversion itself lets the error out, so code that calls it directly has to catch it;
    // only ImportQ3File turns it into a false result.
    EXPECT_THROW(q3::ImportQ3Document(doc, old), std::invalid_argument);
}

} // namespace
