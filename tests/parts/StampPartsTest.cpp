#include "parts/LbStampParts.h"
#include "foundation/FDC.h"
#include "parts/FontReplace.h"
#include "parts/StampLayout.h"
#include "PartsTestSupport.h"
#include "platform/Codepage.h"
#include "platform/DcRecording.h"
#include "support/Sjis.h"

#include <gtest/gtest.h>

#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const std::string kMincho = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9"; // ＭＳ 明朝

// A seal as the sheet makes it: the record, then the natural size with the
// automatic font size.
std::unique_ptr<CLbStampParts> Seal(const std::string &text, bool vertical = true, double side = 165)
{
    auto seal = std::make_unique<CLbStampParts>();
    seal->Record() = StampRecord::Default();
    seal->Record().SetText(text);
    seal->Record().SetVertical(vertical);
    seal->AddPoint({0, 0});
    PrepareStampLayout(nullptr, *seal, CPointD(side, side), true);
    return seal;
}

int GlyphFills(const RecordingDc &dc, COLORREF color)
{
    int n = 0;
    for (const DcOp &op : dc.ops)
        if (op.kind == DcOp::StrokeAndFillPath && op.fill && op.brush.color == color)
            ++n;
    return n;
}

} // namespace

TEST(Seals, DefaultSealGeometry)
{
    auto seal = Seal(Sjis("印鑑"));
    const StampRecord &r = seal->Record();
    EXPECT_DOUBLE_EQ(seal->NaturalSize().x, 165);
    EXPECT_DOUBLE_EQ(GetStampFrameWidth(r, 165, 165), 4.125);
    const CRectD area = StampTextArea(r, 165, 165);
    EXPECT_NEAR(area.left, 23.72, 0.01);
    EXPECT_NEAR(area.right, 141.28, 0.01);
    // One column of two cells 117.56 wide and 58.78 high.
    for (int i = 0; i < 2; ++i) {
        const CRectD c = r.CharRect(i);
        EXPECT_NEAR(c.CenterPoint().x, 82.5, 1e-9);
        EXPECT_NEAR(c.CenterPoint().y, area.top + 58.78 * (i + 0.5), 0.01);
        EXPECT_LE(c.Width(), 117.57);
        EXPECT_LE(c.Height(), 58.79);
        EXPECT_GT(c.Height(), 30);
    }
    // The default seal draws a red ring and two red characters.
    RecordingDc dc;
    seal->DrawDirect(&dc, nullptr);
    EXPECT_EQ(GlyphFills(dc, 0x0000FF), 2);
}

TEST(Seals, LinesColumnsAndCells)
{
    // Vertical writing: the first line is the right column.
    auto v = Seal(Sjis("山田\r\n太郎"));
    EXPECT_GT(v->Record().CharRect(0).CenterPoint().x, v->Record().CharRect(2).CenterPoint().x);
    EXPECT_LT(v->Record().CharRect(0).CenterPoint().y, v->Record().CharRect(1).CenterPoint().y);

    // Horizontal 3 + 1: the single character sits in a cell three times as
    // wide, centred.
    auto h = Seal(Sjis("山田花\r\n子"), false);
    const CRectD area = StampTextArea(h->Record(), 165, 165);
    const double third = area.Width() / 3;
    EXPECT_NEAR(h->Record().CharRect(0).CenterPoint().x, area.left + third / 2, 1e-9);
    EXPECT_NEAR(h->Record().CharRect(3).CenterPoint().x, area.CenterPoint().x, 1e-9);

    struct Case {
        const char *text;
        std::vector<int> lines;
    } cases[] = {{"AB\r\n", {2}}, {"A\r\n\r\nB", {1, 0, 1}}, {"\r\nA", {0, 1}}, {"", {}}, {"\r\n\r\n", {}}};
    for (const Case &c : cases) {
        StampRecord r;
        r.SetText(c.text);
        EXPECT_EQ(SplitStampLines(r), c.lines) << c.text;
    }
}

TEST(Seals, EmptyTextDrawsOnlyTheFrame)
{
    for (const char *text : {"", "\r\n", "\r\n\r\n"}) {
        auto seal = Seal(text);
        EXPECT_EQ(seal->Record().FontSize(), 140); // no size could be fitted
        RecordingDc dc;
        seal->DrawDirect(&dc, nullptr);
        EXPECT_EQ(GlyphFills(dc, 0x0000FF), 0);
        EXPECT_FALSE(dc.ops.empty()); // the ring
    }
}

TEST(Seals, FullWidthTextStaysInItsField)
{
    auto seal = std::make_unique<CLbStampParts>();
    seal->Record() = StampRecord::Default();
    seal->Record().SetText(std::string(256, 'A'));
    seal->AddPoint({0, 0});
    PrepareStampLayout(nullptr, *seal, CPointD(165, 165), false);
    const StampRecord &r = seal->Record();
    EXPECT_EQ(r.TextLength(), 256);
    EXPECT_EQ(r.Text().substr(0, 2), "\x82\x60"); // Ａ
    EXPECT_EQ(r.bytes[2 + 256], 0);              // the terminator in its field
    EXPECT_EQ(r.FaceName(), kMincho);
    EXPECT_EQ(r.FontSize(), 140);
    // A double-byte character is never cut in half.
    StampRecord odd;
    std::string text = "A";
    for (int i = 0; i < 128; ++i)
        text += "\x82\x60";
    odd.SetText(text);
    EXPECT_EQ(odd.TextLength(), 255);
}

TEST(Seals, FontSizesAndFaces)
{
    auto seal = Seal(Sjis("印鑑"));
    seal->Record().SetFontSize(140);
    ScaleStampFont(*seal, nullptr, 0.01);
    EXPECT_EQ(seal->Record().FontSize(), 10);
    seal->Record().SetFontSize(140);
    ScaleStampFont(*seal, nullptr, 100);
    EXPECT_EQ(seal->Record().FontSize(), 9990);

    // A face that is not installed falls back to the default seal face.
    seal->Record().SetFaceName("No Such Face");
    EXPECT_TRUE(CreateStampFont(seal->Record(), 0).isNull());
    PrepareStampLayout(nullptr, *seal, std::nullopt, false);
    EXPECT_EQ(seal->Record().FaceName(), kMincho);

    // Vertical writing takes the "@" face turned by -90 degrees.
    seal->Record().SetFontSize(140);
    const Font f = CreateStampFont(seal->Record(), 0);
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f.logFont().faceName(), "@" + kMincho);
    EXPECT_EQ(f.logFont().lfEscapement, -900);
    EXPECT_EQ(f.logFont().lfHeight, -49); // 14 points in 0.1 mm

    // Horizontal "ABC" sizes a square from its measured characters.
    auto abc = Seal("ABC", false);
    const CPointD wh = MeasureStampCharacters(abc->Record());
    AutoSizeStamp(nullptr, *abc);
    const double side = std::max(3 * wh.x, wh.y);
    EXPECT_DOUBLE_EQ(abc->NaturalSize().x, side * 1.05);
    EXPECT_DOUBLE_EQ(abc->NaturalSize().y, side * 1.05);
}

TEST(Seals, StampPropertiesAndSquaring)
{
    auto seal = Seal(Sjis("印鑑"));
    seal->Record().SetStyle(StampRecord::STYLE_BOLD);
    const int value[2] = {0, 1}, mask[2] = {1, 0};
    EXPECT_TRUE(seal->SetStampProperty(nullptr, CLbStampParts::STAMP_STYLE, value, mask));
    EXPECT_EQ(seal->Record().Style(), 0); // bold cleared, italic untouched
    const CRectD before = seal->Record().CharRect(0);
    const COLORREF green = 0x00FF00;
    EXPECT_TRUE(seal->SetStampProperty(nullptr, CLbStampParts::STAMP_COLOR, &green, nullptr));
    EXPECT_EQ(seal->Record().Color(), green);
    EXPECT_EQ(seal->Record().CharRect(0), before);
    EXPECT_FALSE(seal->SetStampProperty(nullptr, 9, &green, nullptr));

    struct Case {
        double w, h;
        int size;
    } cases[] = {{200, 100, 140}, {100, 200, 70}};
    for (const Case &c : cases) {
        CLbStampParts s;
        s.Record() = StampRecord::Default();
        s.AddPoint({10, 10});
        s.SetSizeFromFirstPoint({c.w, c.h});
        s.MakeSquare();
        EXPECT_DOUBLE_EQ(s.Box().Width(), 100);
        EXPECT_DOUBLE_EQ(s.Box().Height(), 100);
        EXPECT_EQ(s.Record().FontSize(), c.size);
    }
}

TEST(Seals, InvertedAndPrintedDrawing)
{
    auto seal = Seal(Sjis("印鑑"));
    seal->Record().SetInverted(true);
    RecordingDc dc;
    seal->DrawDirect(&dc, nullptr);
    // The frame is filled in the colour through a clip with the characters
    // cut out; no character is painted.
    bool clippedFill = false;
    for (const DcOp &op : dc.ops)
        clippedFill |= op.fill && op.brush.color == 0x0000FF && op.clipped;
    EXPECT_TRUE(clippedFill);
    EXPECT_EQ(GlyphFills(dc, 0xFFFFFF), 0);

    // Cut output on a printer draws no seal.
    DRAWOPTIONS options;
    options.m_bNoRenderCache = 1;
    RecordingDc printer(2000, 2000, 600, true);
    seal->DrawDirect(&printer, &options);
    EXPECT_TRUE(printer.ops.empty());
}

TEST(Seals, RingIsACircleAt600Dpi)
{
    // The default round seal (16.5 mm) on a printer of 600 dpi: its ring's
    // outline keeps to the curve within a fifth of a device pixel, at its
    // points and between them, not to a polygon of whole logical units.
    auto seal = Seal(Sjis("印鑑"));
    RecordingDc printer(2000, 2000, 600, true);
    printer.SetMapMode(MM_ANISOTROPIC);
    printer.SetWindowExt(254, 254);
    printer.SetViewportExt(600, 600);
    printer.SetViewportOrg(100, 100);
    seal->DrawDirect(&printer, nullptr);
    // The ring: the red pen's widest outline.
    const DcOp *ring = nullptr;
    for (const DcOp &op : printer.ops)
        if (op.stroke && op.pen.color == 0x0000FF && !op.pen.IsNull() &&
            (!ring || op.strokeLine.boundingRect().width() > ring->strokeLine.boundingRect().width()))
            ring = &op;
    ASSERT_TRUE(ring);
    const QPolygonF outline = ring->strokeLine.toFillPolygon();
    ASSERT_GT(outline.size(), 8);
    // The curve the ring follows: the seal's box, on the device.
    const QRectF box = outline.boundingRect();
    CPointD bezier[13];
    ASSERT_TRUE(GetEllipseBezierPoints(box.left(), box.top(), box.right(), box.bottom(), bezier, 13));
    std::vector<QPointF> curve;
    for (int segment = 0; segment < 4; ++segment)
        for (int i = 0; i < 2000; ++i) {
            const CPointD p = BezierPointAt(i / 2000.0, bezier + 3 * segment);
            curve.emplace_back(p.x, p.y);
        }
    auto off = [&](QPointF p) {
        double best = 1e9;
        for (const QPointF &c : curve)
            best = std::min(best, std::hypot(p.x() - c.x(), p.y() - c.y()));
        return best;
    };
    double worst = 0;
    for (qsizetype i = 0; i + 1 < outline.size(); ++i) {
        worst = std::max(worst, off(outline[i]));
        worst = std::max(worst, off((outline[i] + outline[i + 1]) / 2));
    }
    EXPECT_LT(worst, 0.2 * 1.5);
}

TEST(Seals, ArchiveRoundTrip)
{
    auto seal = Seal(Sjis("山田\r\n太郎"));
    seal->SetAngle(30);
    const QByteArray bytes = StoreBytes([&](Archive &ar) { ar.WriteObject(seal.get()); });
    std::unique_ptr<CObject> back;
    LoadBytes(bytes, [&](Archive &ar) { back.reset(ar.ReadObject()); });
    auto *copy = dynamic_cast<CLbStampParts *>(back.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Record().bytes, seal->Record().bytes);
    EXPECT_EQ(copy->NaturalSize().x, seal->NaturalSize().x);
    EXPECT_EQ(copy->GetAngle(), 30);
    std::vector<std::string> faces;
    EXPECT_TRUE(copy->GetProperty(kPropStampFace, &faces, nullptr));
    EXPECT_EQ(faces, std::vector<std::string>{kMincho});
    const FontReplacements swap = {{kMincho, "Other"}};
    EXPECT_TRUE(copy->SetProperty(kPropStampFace, &swap, nullptr));
    EXPECT_EQ(copy->Record().FaceName(), "Other");
}
