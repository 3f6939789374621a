/*
 * Exercises CLbTextParts directly: storing and reading at several document versions, frame
 * geometry, drawing into a raster and typing through an edit pane. Most tests start from
 * TextPart(), which sets direction and frame and then the text, change fields on the part and read
 * the result back. Archive tests pass the part through StoreObject and LoadObject, so the version
 * given has to fit the bytes. Styles of existing text are changed between UnpackEditBuffer and
 * PackEditBuffer. The Editing fixture adds a page and a host and opens a part in a fixed order,
 * the in-place window first and the edit buffer second; closing runs the other way round.
 */
#include "TextPartTestSupport.h"

#include "parts/LbPage.h"
#include "platform/DcRaster.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// ---- Archive ----------------------------------------------------------------------

TEST(TextPart, RegistersItsClassAndCacheKey)
{
    const RuntimeClass *cls = RuntimeClass::find("CLbTextParts");
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<CObject> obj(cls->create());
    auto *part = dynamic_cast<CLbTextParts *>(obj.get());
    ASSERT_NE(part, nullptr);
    part->SetTextFrame({0, 0, 400, 100});
    part->ReplaceText("abc");
    std::unique_ptr<CStockParamParts> key(part->CreateStockParam());
    ASSERT_NE(dynamic_cast<CStockParamTextParts *>(key.get()), nullptr);
    key->Store(part, {100, 50});
    EXPECT_TRUE(key->IsSame(part, {100, 50}));
    // "abd" has the same length as "abc" and the size asked for is unchanged, so the key must
    // notice the text itself; one that compared only counts and sizes would still match and a
    // stale picture would be reused.
    part->ReplaceText("abd");
    EXPECT_FALSE(key->IsSame(part, {100, 50}));
}

// Fields are set to values unlike their defaults, so that one dropped on the way shows up. The
// reserved fields take part as well, since they must survive a load and a save unchanged.
TEST(TextPart, CurrentFormRoundTrips)
{
    auto p = TextPart(Sjis("日本語\nabc"));
    p->m_nReserved = 9;
    p->m_nReservedFlag = 4;
    p->m_wOutlineOnly = 1;
    p->m_dMarginX = 12.5;
    p->m_dMarginY = 3;
    p->m_bSnug = 1;
    p->m_fillGrad.set<uint16_t>(0, 1);
    p->m_frameFig.Look().pen.nLineType = 3;
    p->m_insertStyle.SetSize(222);
    p->SetAngle(30);
    const QByteArray bytes = StoreObject(*p);
    auto q = LoadObject<CLbTextParts>(bytes);
    ASSERT_TRUE(q);
    EXPECT_EQ(Utf8(q->GetText()), "日本語\nabc");
    EXPECT_EQ(q->m_nReserved, 9);
    EXPECT_EQ(q->m_nReservedFlag, 4);
    EXPECT_EQ(q->m_wOutlineOnly, 1);
    EXPECT_EQ(q->m_dMarginX, 12.5);
    EXPECT_EQ(q->m_bSnug, 1);
    EXPECT_TRUE(q->m_fillGrad == p->m_fillGrad);
    EXPECT_EQ(q->m_frameFig.Look().pen.nLineType, 3);
    EXPECT_EQ(q->m_insertStyle.Size(), 222);
    EXPECT_EQ(q->GetAngle(), 30);
    // Reading the text back must not leave an edit buffer open: the part stays packed after
    // GetText and FirstCharStyle-like queries that look into the block.
    EXPECT_FALSE(q->IsUnpacked());
    // Stored again, the bytes are the same.
    EXPECT_EQ(StoreObject(*q), bytes);

    // A part without text stores three zero counts and no body; read back,
    // it holds a block without bytes, which does not count as empty.
    CLbTextParts empty;
    empty.SetTextFrame({0, 0, 10, 10});
    EXPECT_TRUE(empty.IsEmpty());
    const QByteArray none = StoreObject(empty);
    auto e = LoadObject<CLbTextParts>(none);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->IsEmpty());
    EXPECT_EQ(e->GetText(), "");
}

// Every older stored form, by the version of the document.
TEST(TextPart, OlderFormsByVersion)
{
    TEXTSTYLE style = DefaultTextStyle();
    style.SetSize(180);
    // The five versions reach the three layout sizes of WriteOldText (16, 20 and 24 bytes), its
    // four style sizes (136, 184, 288 and 296) and both gradient forms. It sets auto fit 2 and
    // stack order 1 at every version, but a value beyond the bytes written is lost and reads as 0:
    // at 0x600 only 16 bytes go out and auto fit is 0, at 0xA00 it is 2 again.
    struct Case {
        uint32_t version;
        int autoFit;     // what the layout reads back
        bool oneGradient; // the shadow gradient made up
    } cases[] = {{0x400, 0, true}, {0x600, 0, false}, {0xA00, 2, false}, {0xB00, 2, false}, {0xC00, 2, false}};
    for (const Case &c : cases) {
        const QByteArray bytes = OldForm("CLbTextParts", [&](Archive &ar) { WriteOldText(ar, c.version, style); });
        auto p = LoadObject<CLbTextParts>(bytes, c.version);
        ASSERT_TRUE(p) << std::hex << c.version;
        EXPECT_EQ(p->GetText(), "AB") << std::hex << c.version;
        EXPECT_EQ(p->m_layout.AutoFit(), c.autoFit) << std::hex << c.version;
        // The stack order lies in the last four bytes of the 24-byte layout, so 0xB00 with its 20
        // bytes gives 0 and 0xC00 gives the stored 1.
        EXPECT_EQ(p->m_layout.StackOrder(), c.version > 0xB00 ? 1 : 0) << std::hex << c.version;
        const TEXTSTYLE first = p->FirstCharStyle();
        // The shortest style form carries just its first 32 bytes and the size, so size and
        // Japanese face are what can be compared at all five versions.
        EXPECT_EQ(first.Size(), 180) << std::hex << c.version;
        EXPECT_EQ(first.JpnFace(), style.JpnFace()) << std::hex << c.version;
        // Without a stored insertion style it is the first character's.
        EXPECT_EQ(p->m_insertStyle.Size(), 180);
        EXPECT_EQ(p->m_wOutlineOnly, 1);
        // At 0x400 the file has one 104-byte gradient record. It becomes the fill gradient, with
        // the count 2, position 100 and colour 0x11 that WriteOldText put in, while the shadow
        // gradient is filled with fixed colours and left off.
        if (c.oneGradient) {
            EXPECT_EQ(p->m_fillGrad.On(), 1);
            EXPECT_EQ(p->m_fillGrad.ColorCount(), 2);
            EXPECT_EQ(p->m_fillGrad.ColorPos(1), 100);
            EXPECT_EQ(p->m_fillGrad.Color(0), 0x11u);
            EXPECT_EQ(p->m_shadowGrad.On(), 0);
            EXPECT_EQ(p->m_shadowGrad.Color(0), 0x00FFFFu);
            EXPECT_EQ(p->m_shadowGrad.Color(1), 0x0080FFu);
        } else {
            EXPECT_EQ(p->m_shadowGrad.On(), 1);
        }
        // These forms hold no data for the box, so it must come out without a line instead of
        // keeping whatever the pen held.
        EXPECT_EQ(p->m_frameFig.Look().pen.nLineType, 0);
    }
    // 0xD00: the box and margins, but no stored insertion style.
    auto p = TextPart("xy");
    p->m_insertStyle.SetSize(333);
    p->m_dMarginX = 7;
    QByteArray bytes = StoreObject(*p);
    // The insertion style is the last thing stored, so cutting the final 300 bytes turns a current
    // record into the 0xD00 form. Anything added to the end of the current form has to be cut here
    // too.
    bytes.chop(4 + 296);
    auto q = LoadObject<CLbTextParts>(bytes, 0xD00);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->m_dMarginX, 7);
    // The size 333 was set after "xy" went in, so the characters still have the default size, and
    // 333 itself was cut off with the tail.
    EXPECT_EQ(q->m_insertStyle.Size(), DefaultTextStyle().Size());
}

// Stored counts and blocks are checked before anything is unpacked.
TEST(TextPart, DamagedTextIsRefused)
{
    // Writes a text tail that fits version 0xC00 up to the counts: 24 bytes of layout and two
    // gradients. It has to match that form exactly, or the reader would stumble over something
    // other than the damage under test.
    auto tail = [](uint16_t n, uint16_t s, uint16_t l, uint8_t styleIndex, double position) {
        return [=](Archive &ar) {
            ar << int32_t(0) << 254.0;
            TEXTLAYOUT layout = DefaultTextLayout();
            ar.Write(layout.data(), 24);
            TEXTGRAD g;
            ar.Write(g.data(), 112);
            ar.Write(g.data(), 112);
            ar << n << s << l;
            // The arrays follow only for the counts 2, 1, 1. In the other cases just six bytes
            // come after the counts, so the reader has to refuse them on the counts or on the
            // missing data.
            if (n == 2 && s == 1 && l == 1) {
                ar.Write("AB", 2);
                const uint8_t idx[2] = {0, styleIndex};
                ar.Write(idx, 2);
                ar.Write(DefaultTextStyle().data(), 296);
                TEXTLINE line;
                line.count = 2;
                uint8_t rec[48];
                line.Store(rec);
                ar.Write(rec, 48);
                // Two advances come first, then two positions; the varied value is therefore the
                // place of the first character.
                for (double d : {1.0, 1.0, position, 1.0})
                    ar << d;
            }
            ar << int32_t(0) << uint16_t(0);
        };
    };
    // One thing is wrong in each row. The counts 9000 and 600 exceed the 8191 bytes and 511 lines
    // an edited text may reach; 100 bytes would be allowed but are not there; index 5 points past
    // a table of one style; 1e300 is a finite number, so a test for infinity alone would let it
    // through.
    struct Case {
        const char *what;
        uint16_t n, s, l;
        uint8_t index;
        double position;
    } cases[] = {{"bytes past the limit", 9000, 1, 1, 0, 1},
                 {"styles past the limit", 2, 300, 1, 0, 1},
                 {"lines past the limit", 2, 1, 600, 0, 1},
                 {"style index past the table", 2, 1, 1, 5, 1},
                 {"counts past the data", 100, 1, 1, 0, 1},
                 {"a character placed far beyond any device", 2, 1, 1, 0, 1e300}};
    for (const Case &c : cases) {
        const QByteArray bytes = OldForm("CLbTextParts", tail(c.n, c.s, c.l, c.index, c.position));
        EXPECT_THROW(LoadObject<CLbTextParts>(bytes.left(bytes.size()), 0xC00), ArchiveException) << c.what;
    }
}

// ---- Predicates, layout and attributes -------------------------------------------------

TEST(TextPart, EmptyAndSnugParts)
{
    CLbTextParts p;
    EXPECT_TRUE(p.IsEmpty());
    // A snug part counts as not empty even without text, because its frame alone is worth keeping.
    p.m_bSnug = 1;
    EXPECT_FALSE(p.IsEmpty());
    auto t = TextPart("a");
    EXPECT_FALSE(t->IsEmpty());
    EXPECT_TRUE(t->CanFitToContent());
    // Alignment 3 needs the frame width to spread the text, so the frame cannot be shrunk to the
    // content.
    t->m_layout.SetAlign(3);
    EXPECT_FALSE(t->CanFitToContent());

    // A snug frame without text stays on its page and shows its frame.
    CLbTextParts snug;
    snug.SetTextFrame({10, 10, 110, 60});
    snug.m_bSnug = 1;
    auto loaded = LoadObject<CLbTextParts>(StoreObject(snug));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->IsEmpty());
    RasterDc dc(200, 100);
    CLbEventDefine host;
    loaded->DrawDirect(&dc, &host);
    // The point (60, 10) is the middle of the frame's top edge, which runs from x 10 to 110 at y
    // 10; the frame line has to show there although there is no text to draw.
    EXPECT_EQ(dc.Image().pixel(60, 10) & 0xFFFFFF, QColor(0x99, 0x99, 0xFF).rgb() & 0xFFFFFF);
}

TEST(TextPart, SetLayoutAndKinds)
{
    auto p = TextPart("abc");
    const CRectD before = p->GetTextFrame();
    // The result tells whether anything changed: setting the layout the part already has returns
    // false and leaves the frame alone.
    EXPECT_FALSE(p->SetLayout(nullptr, p->m_layout));
    EXPECT_TRUE(p->GetTextFrame() == before);

    int result = 0;
    EXPECT_TRUE(p->SetTextAttribute(nullptr, CLbTextParts::KIND_VERTICAL, 1, nullptr, result));
    const CRectD after = p->GetTextFrame();
    EXPECT_TRUE(p->m_layout.IsVertical());
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // Turning the text swaps the sides about the upper left corner: the 500 wide frame must become
    // at least 499 high, the one unit being left for rounding.
    EXPECT_GE(after.Height(), before.Width() - 1);
    int vertical = -1;
    // What the pointer must point to depends on the kind: an int here, a vector of names for
    // KIND_FONT_NAMES and a vector of FONTREPLACE when setting it. The compiler does not check the
    // match.
    EXPECT_TRUE(p->GetProperty(CLbTextParts::KIND_VERTICAL, &vertical, nullptr));
    EXPECT_EQ(vertical, 1);

    std::vector<std::string> faces;
    EXPECT_TRUE(p->GetProperty(CLbTextParts::KIND_FONT_NAMES, &faces, nullptr));
    ASSERT_EQ(faces.size(), 1u);
    // The first entry names a face the text does not use and must be passed over without harm; the
    // second one renames the face in use.
    const std::vector<FONTREPLACE> list{{"nothing", "x"}, {faces[0], "NewFace"}};
    EXPECT_TRUE(p->SetProperty(CLbTextParts::KIND_FONT_NAMES, &list, nullptr));
    EXPECT_EQ(p->GetFontNames(), std::vector<std::string>{"NewFace"});
}

// ---- Geometry ---------------------------------------------------------------------------

TEST(TextPart, FirstFrameFromAClick)
{
    // One AddPoint stands for a plain click, which gives a place but no size, so SetContent has to
    // work the size out.
    CLbTextParts p;
    p.AddPoint({100, 200});
    TEXTCONTENT content;
    content.rect = {0, 0, 300, 50};
    content.layout = DefaultTextLayout();
    content.style = DefaultTextStyle();
    CLbEventDefine host;
    p.SetContent(&host, &content);
    const double b = p.StyleSizeInUnits(content.style);
    CRectD f = p.GetTextFrame();
    EXPECT_DOUBLE_EQ(f.left, 100);
    EXPECT_DOUBLE_EQ(f.top, 200);
    EXPECT_DOUBLE_EQ(f.Width(), 300);
    // The width is taken from the content, but the height is not its 50: it follows from the style
    // size, 5.4 times that size in drawing units.
    EXPECT_NEAR(f.Height(), 5.4 * b, 1e-9);

    // A snug frame by a click is 0.2 inch long at least.
    CLbTextParts snug;
    snug.m_bSnug = 1;
    snug.AddPoint({0, 0});
    content.rect = {0, 0, 10, 10};
    snug.SetContent(&host, &content);
    // There are 254 units to the inch, so the least length is 50.8; the content's width of 10 lies
    // below it and is raised.
    EXPECT_DOUBLE_EQ(snug.GetTextFrame().Width(), 0.2 * 254);
}

TEST(TextPart, FitFrameAndHitTest)
{
    auto p = TextPart("ab");
    p->m_layout.SetAlign(1);
    const CPointD centre = p->GetTextFrame().CenterPoint();
    p->MakeSquare();
    // With alignment 1 the 500 wide frame shrinks towards the text from both sides, so its centre
    // must stay where it was.
    EXPECT_LT(p->GetTextFrame().Width(), 500);
    EXPECT_NEAR(p->GetTextFrame().CenterPoint().x, centre.x, 1e-6);
    p->m_layout.SetAlign(3);
    const CRectD before = p->GetTextFrame();
    p->MakeSquare();
    EXPECT_TRUE(p->GetTextFrame() == before);

    auto q = TextPart("abc");
    EXPECT_TRUE(q->HitTest(250, 50, nullptr));
    EXPECT_FALSE(q->HitTest(600, 50, nullptr));
    // The last argument chooses the rule: with 1 the part has to lie wholly inside the rectangle,
    // with 0 touching it is enough. The frame runs from (0, 0) to (500, 100), so {400, 10, 700,
    // 20} meets just its right end.
    EXPECT_TRUE(q->IsInRect({-10, -10, 600, 600}, nullptr, 1));
    EXPECT_FALSE(q->IsInRect({0, 0, 100, 100}, nullptr, 1));
    EXPECT_TRUE(q->IsInRect({400, 10, 700, 20}, nullptr, 0));
}

TEST(TextPart, OutlineHoldsSlantedText)
{
    auto p = TextPart("ab");
    CPointD plain[4];
    p->GetOutlinePolygon(plain, 0);
    p->UnpackEditBuffer();
    // The characters share style 0, so one change slants the whole text. The reference points into
    // the edit buffer and is not used once PackEditBuffer has run.
    TEXTSTYLE &s = p->Buff()->styles[0];
    s.set<uint16_t>(ts::DecoJpn, 2);
    s.SetSize(100);
    p->PackEditBuffer();
    CPointD slanted[4];
    p->GetOutlinePolygon(slanted, 0);
    // Sizes count tenths of a point, 720 to the inch, so 100 is 35.28 units high. A slant of 14
    // degrees pushes the upper right corner out by 0.2493 times that, about 8.8 units, while the
    // upper left corner stays.
    EXPECT_NEAR(slanted[1].x - plain[1].x, std::tan(14.0 * 3.14159265358979 / 180) * 100 * 254 / 720, 1e-6);
    EXPECT_EQ(slanted[0].x, plain[0].x);
}

// A slant stored steeper than 45 degrees (90 made drawing a filled text
// take minutes) comes back at 45.
TEST(TextPart, StoredSlantIsBoundedWhenRead)
{
    // The bound holds for both signs, and a slant within it, here -30, is not touched. Storing
    // must let 90 through unchanged, or the reader would have nothing to bound.
    for (const auto &[stored, read] : {std::pair{90.0, 45.0}, std::pair{-1e300, -45.0}, std::pair{-30.0, -30.0}}) {
        SCOPED_TRACE(stored);
        auto p = TextPart("ab");
        p->UnpackEditBuffer();
        TEXTSTYLE &s = p->Buff()->styles[0];
        s.set<uint16_t>(ts::Deco, 2);
        s.set<int32_t>(ts::ItalicStyle, 1);
        s.set<double>(ts::ItalicAngle, stored);
        // The insertion style is stored apart from the style table, so the bound has to be applied
        // in both places; the two expectations below look at one each.
        p->m_insertStyle = s;
        p->PackEditBuffer();
        auto q = LoadObject<CLbTextParts>(StoreObject(*p));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->m_insertStyle.get<double>(ts::ItalicAngle), read);
        q->UnpackEditBuffer();
        EXPECT_EQ(q->Buff()->styles[0].get<double>(ts::ItalicAngle), read);
    }
}

// A stored text of characters 6.5 m high spread at 22,784 % is taken as it
// is; typing into it lays characters out millions of units away. What the
// editor stores must still be a text the program reads back, or a document
// saved with it would not open again.
TEST(TextPart, EditedHugeWideTextStillReadsBack)
{
    auto p = TextPart("ab");
    p->UnpackEditBuffer();
    TEXTSTYLE &s = p->Buff()->styles[0];
    // With unit 1 the size counts tenths of a millimetre, which makes 65535 the 6.5 m of the
    // comment above.
    s.set<int32_t>(ts::FontSizeUnit, 1);
    s.SetSize(65535);
    p->m_insertStyle = s;
    p->m_layout.SetColumnSpacing(22784);
    p->PackEditBuffer();
    auto q = LoadObject<CLbTextParts>(StoreObject(*p));
    ASSERT_TRUE(q);
    q->BeginEdit(nullptr);
    int result = 0;
    // A carriage return is what the Enter key delivers; OnChar turns it into a line break, so the
    // text runs over two lines at least. No pane is needed, the part accepts a null one.
    for (char c : std::string("xxxxxxxx\rxxxxxxxx"))
        q->OnChar(nullptr, uint8_t(c), result);
    q->EndEdit();
    ASSERT_TRUE(q->HasTextBlock());
    // EndEdit has packed the buffer again, so the block can be checked by itself first; the reload
    // below then takes the full way through the archive.
    EXPECT_EQ(CheckTextBlock(q->TextBlock().data(), q->TextBlock().size()), TextBlockError::None);
    auto again = LoadObject<CLbTextParts>(StoreObject(*q));
    ASSERT_TRUE(again) << "the edited text is refused when read";
    EXPECT_EQ(again->GetText(), q->GetText());
}

// ---- Drawing ------------------------------------------------------------------------------

int DarkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

TEST(TextPart, DrawsAndKeepsOutlineOnlyPartsOffPaper)
{
    auto p = TextPart(Sjis("文字"));
    p->SetTextFrame({0, 0, 200, 100});
    {
        RasterDc dc(200, 100);
        p->DrawDirect(&dc, nullptr);
        EXPECT_GT(DarkPixels(dc.Image()), 50);
    }
    p->m_wOutlineOnly = 1;
    {
        RasterDc dc(200, 100);
        // While printing, an outline-only part draws nothing, unless the host sets
        // m_bNoRenderCache. Both draws go to the same raster, which is still blank after the
        // first.
        dc.SetPrinting(true);
        CLbEventDefine host;
        p->DrawDirect(&dc, &host);
        EXPECT_EQ(DarkPixels(dc.Image()), 0);
        host.m_bNoRenderCache = 1;
        p->DrawDirect(&dc, &host);
        EXPECT_GT(DarkPixels(dc.Image()), 0);
    }
    EXPECT_FALSE(p->IsUnpacked());
}

// Vertical text in a face without vertical forms: an ellipsis turns with
// the column (its dots run down it) as in a Japanese face.
TEST(TextPart, AnEllipsisRunsDownAVerticalColumnInAnyFace)
{
    for (const char *face : {"ＭＳ 明朝", "DejaVu Sans"}) {
        SCOPED_TRACE(face);
        auto p = std::make_unique<CLbTextParts>();
        p->m_layout.SetDirection(0);
        // The insertion style has to be ready before ReplaceText, because the new characters take
        // their style from it.
        TEXTSTYLE &s = p->m_insertStyle;
        s.set<int32_t>(ts::FontSizeUnit, 0);
        s.SetSize(500);
        s.SetJpnFace(Sjis(face));
        s.SetEngFace(Sjis(face));
        p->SetTextFrame({0, 0, 300, 400});
        p->ReplaceText(Sjis("…"));
        RasterDc dc(300, 400);
        dc.FillRect({0, 0, 300, 400}, Brush::Solid(RGB(255, 255, 255)));
        p->Draw(&dc, nullptr);
        dc.End();
        // The box grows around each dark pixel. Three dots in a row along a line would give a
        // wide, low box; running down the column they give one more than three times as high as
        // wide.
        QRect ink;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 300; ++x)
                if (qGray(dc.Image().pixel(x, y)) < 128)
                    ink = ink.isNull() ? QRect(x, y, 1, 1) : ink.united(QRect(x, y, 1, 1));
        ASSERT_FALSE(ink.isNull());
        EXPECT_GT(ink.height(), 3 * ink.width());
    }
}

TEST(TextPart, KeptBlurredShadowFollowsGradientAndPlace)
{
    // The blurred gradient shadow is kept between screen paints: a new
    // gradient or a new place shows at the next paint all the same.
    auto p = std::make_unique<CLbTextParts>();
    TEXTSTYLE &s = p->m_insertStyle;
    s.set<int32_t>(ts::FontSizeUnit, 0);
    s.SetSize(360);
    // The characters are red, so green or blue pixels can come from the shadow alone.
    s.set<uint32_t>(ts::FaceColor, RGB(255, 0, 0));
    s.set<uint16_t>(ts::Shadow, 1);
    s.set<int16_t>(ts::ShadHorzOffset, 30);
    s.set<int16_t>(ts::ShadVertOffset, 30);
    s.set<int32_t>(ts::ShadFill, 1);
    s.set<int32_t>(ts::ShadVignette, 8);
    p->SetTextFrame({20, 20, 220, 170});
    p->ReplaceText(Sjis("■"));
    // Both colours of the gradient are the same, so the shadow has one known colour and its pixels
    // can be counted.
    auto gradient = [](COLORREF c) {
        TEXTGRAD g;
        g.set<uint16_t>(0, 1);
        g.set<int32_t>(44, 2);
        g.set<int32_t>(52, 100);
        g.set<uint32_t>(80, c);
        g.set<uint32_t>(84, c);
        return g;
    };
    // How many pixels show the colour, and their mean x.
    auto paint = [&](COLORREF c) {
        RasterDc dc(400, 200);
        dc.FillRect({0, 0, 400, 200}, Brush::Solid(RGB(255, 255, 255)));
        p->Draw(&dc, nullptr);
        dc.End();
        int n = 0;
        double sx = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x) {
                const QRgb q = dc.Image().pixel(x, y);
                // The tolerance of 40 for each channel leaves out the blurred rim, where the
                // colour fades into the white ground.
                if (std::abs(qRed(q) - int(GetRValue(c))) < 40 && std::abs(qGreen(q) - int(GetGValue(c))) < 40 &&
                    std::abs(qBlue(q) - int(GetBValue(c))) < 40) {
                    ++n;
                    sx += x;
                }
            }
        // The mean is guarded because a paint without the colour is expected below: looking for
        // green after the gradient has turned blue finds no pixels.
        return std::pair{n, n ? sx / n : 0.0};
    };
    const COLORREF green = RGB(0, 160, 0), blue = RGB(0, 0, 255);
    p->m_shadowGrad = gradient(green);
    const auto first = paint(green);
    EXPECT_GT(first.first, 200);
    EXPECT_EQ(paint(green).first, first.first); // the kept shadow
    p->m_shadowGrad = gradient(blue);
    // A kept shadow reused in spite of the new gradient would still show green here.
    EXPECT_EQ(paint(green).first, 0);
    const auto moved = [&] {
        p->Move(100, 0);
        return paint(blue);
    }();
    EXPECT_GT(moved.first, 200);
    // Only colour and place differ from the first paint, so the mean x moves by the 100 units of
    // the Move; 3 pixels are allowed for the blur and rounding.
    EXPECT_NEAR(moved.second - first.second, 100, 3);
}

// ---- In-place editing ----------------------------------------------------------------------

struct Editing : ::testing::Test {
    void Begin(const std::string &cp932, int direction = 1)
    {
        part = TextPart(cp932, direction);
        // The assignment above has destroyed the part of an earlier Begin, so the page must not go
        // on pointing to it.
        page.m_pInPlaceEditPart = nullptr;
        ASSERT_EQ(part->BeginInPlaceEdit(&page, &host), 1);
        // The host makes the pane when BeginInPlaceEdit asks for its text view class, so the
        // pointer is there only after that call.
        pane = host.lastPane;
        ASSERT_NE(pane, nullptr);
        part->BeginEdit(pane);
    }
    void End()
    {
        // EndEdit comes first, while the pane still exists; EndInPlaceEdit then takes the window
        // away and clears the page's pointer.
        part->EndEdit();
        part->EndInPlaceEdit(&page);
    }
    std::string Text() { return Utf8(part->GetText()); }
    void Key(int vk, bool shift = false) { part->OnKeyDown(vk, shift, pane); }
    // Sends one byte as a character message and returns the outcome: 1 when it was taken, or a
    // code such as TEXT_TOO_LONG.
    int Char(unsigned c)
    {
        int result = 0;
        part->OnChar(pane, c, result);
        return result;
    }
    // Sets the caret without any movement logic. The column counts bytes from the start of the
    // line, so a Japanese character takes two, and a column between its bytes must not be given.
    void Caret(int line, int col)
    {
        part->m_nCaretLine = uint16_t(line);
        part->m_nCaretCol = uint16_t(col);
    }

    // Members are destroyed from the last to the first, so the part goes before the page and the
    // host. Several tests end with the editor still open and depend on this order.
    PaneHost host;
    CLbPage page;
    std::unique_ptr<CLbTextParts> part;
    CTextEditPane *pane = nullptr;
};

TEST_F(Editing, WindowThatCannotBeMadeIsReported)
{
    PaneHost noView(false);
    auto p = TextPart("a");
    // Without a view class no pane can be made: the call returns 0 and must leave neither the page
    // nor the part half in edit mode.
    EXPECT_EQ(p->BeginInPlaceEdit(&page, &noView), 0);
    EXPECT_EQ(page.m_pInPlaceEditPart, nullptr);
    EXPECT_EQ(p->EditWindow(), nullptr);

    Begin("a");
    EXPECT_EQ(page.m_pInPlaceEditPart, part.get());
    EXPECT_FALSE(pane->isHidden());
    EXPECT_TRUE(pane->ImeOpen());
    End();
    EXPECT_EQ(page.m_pInPlaceEditPart, nullptr);
    EXPECT_EQ(part->EditWindow(), nullptr);
    EXPECT_FALSE(part->IsUnpacked());
}

TEST_F(Editing, TypingAndInputMethodCommits)
{
    Begin("");
    QTest::keyClicks(pane, "ab");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("日本"));
    QCoreApplication::sendEvent(pane, &commit);
    EXPECT_EQ(Text(), "ab日本");
    // The caret stands after two letters and two characters of two bytes each: 2 + 4 = 6.
    EXPECT_EQ(part->m_nCaretCol, 6);
    EXPECT_TRUE(pane->CaretShown());
    // Characters code page 932 cannot hold are refused whole.
    QInputMethodEvent bad;
    bad.setCommitString(QString::fromUtf8("😀"));
    QCoreApplication::sendEvent(pane, &bad);
    EXPECT_EQ(Text(), "ab日本");
    QTest::keyClick(pane, Qt::Key_Return);
    QTest::keyClicks(pane, "c");
    EXPECT_EQ(Text(), "ab日本\nc");
    End();
    EXPECT_EQ(Text(), "ab日本\nc");
}

TEST_F(Editing, LeadBytesWaitForTheirTrailByte)
{
    Begin("");
    const std::string ka = Sjis("か");
    // Characters arrive byte by byte. A lone lead byte is held back and does not enter the text,
    // which would otherwise hold half a character for a while.
    Char(uint8_t(ka[0]));
    EXPECT_EQ(Text(), "");
    Char(uint8_t(ka[1]));
    EXPECT_EQ(Text(), "か");
    Char(uint8_t(ka[0]));
    Char('\t'); // not a trail byte: both dropped
    Char('x');
    EXPECT_EQ(Text(), "かx");
}

TEST_F(Editing, CaretMovesInBothDirections)
{
    Begin(Sjis("あいう\nかき"));
    Caret(0, 2);
    Key(CLbTextParts::VK_RIGHT);
    EXPECT_EQ(part->m_nCaretCol, 4);
    Key(CLbTextParts::VK_LEFT);
    EXPECT_EQ(part->m_nCaretCol, 2);
    Key(CLbTextParts::VK_END);
    EXPECT_EQ(part->m_nCaretCol, 6); // before the line feed
    // The line feed has no caret place of its own: one step from column 6 leads to the start of
    // the next line.
    Key(CLbTextParts::VK_RIGHT);
    EXPECT_EQ(part->m_nCaretLine, 1);
    EXPECT_EQ(part->m_nCaretCol, 0);
    Key(CLbTextParts::VK_UP);
    EXPECT_EQ(part->m_nCaretLine, 0);
    End();

    // Vertical: Left goes to the next column, Down to the next character.
    Begin(Sjis("あいう\nかき"), 0);
    Caret(0, 2);
    Key(CLbTextParts::VK_LEFT);
    EXPECT_EQ(part->m_nCaretLine, 1);
    Key(CLbTextParts::VK_DOWN);
    EXPECT_EQ(part->m_nCaretCol, 4);
    Key(CLbTextParts::VK_RIGHT);
    EXPECT_EQ(part->m_nCaretLine, 0);
}

TEST_F(Editing, ShiftSelectionAndBackspaceAcrossLines)
{
    Begin("abc\ndef");
    Caret(0, 1);
    Key(CLbTextParts::VK_RIGHT, true);
    EXPECT_TRUE(part->m_bSelection);
    // Going back to where the selection began leaves nothing selected, and the flag has to go out
    // with it.
    Key(CLbTextParts::VK_LEFT, true);
    EXPECT_FALSE(part->m_bSelection);

    Caret(1, 0);
    // Character 8 is the backspace. At column 0 it removes the line feed before it, so the lines
    // join and the caret lands after "abc", at column 3.
    Char(8);
    EXPECT_EQ(Text(), "abcdef");
    EXPECT_EQ(part->Buff()->nLines, 1);
    EXPECT_EQ(part->m_nCaretCol, 3);

    // A selection over both lines, deleted by typing.
    part->ReplaceText("abc\ndef");
    Caret(0, 1);
    // The selection runs from after "a" to after "d", that is "bc", the line feed and "d"; the X
    // takes its place.
    Key(CLbTextParts::VK_DOWN, true);
    Char('X');
    EXPECT_EQ(Text(), "aXef");
}

TEST_F(Editing, ClipboardCopyAndPaste)
{
    Begin("ab\ncd");
    Caret(0, 1);
    Key(CLbTextParts::VK_DOWN, true);
    EXPECT_EQ(part->SelectionClipboardText(), "b\r\nc");
    part->CopySelectionToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "b\r\nc");

    part->ClearSelection(pane);
    Caret(0, 0);
    // The tab becomes a space and the carriage return with its line feed one line break, so "a b",
    // a break and "c" go in before the old "ab".
    EXPECT_EQ(part->PasteBytes(pane, std::string("a\tb\r\nc", 6)), 1);
    EXPECT_EQ(Text(), "a b\ncab\ncd");
    // A lead byte without its trail byte ends the pasted text.
    part->ReplaceText("");
    Caret(0, 0);
    part->PasteBytes(pane, std::string("xy\x82", 3));
    EXPECT_EQ(Text(), "xy");
}

TEST_F(Editing, ByteAndLineLimits)
{
    Begin(std::string(8190, 'a'));
    part->m_layout.SetAutoFit(0);
    Caret(part->Buff()->nLines - 1, 0);
    Key(CLbTextParts::VK_NEXT);
    const std::string a = Sjis("あ");
    EXPECT_EQ(Char(uint8_t(a[0])), 1);
    // The lead byte is accepted because nothing is stored yet. With its trail byte the text would
    // have 8190 + 2 = 8192 bytes, one over the limit of 8191, so the pair is refused, while a
    // single "b" still fits.
    EXPECT_EQ(Char(uint8_t(a[1])), TEXT_TOO_LONG);
    EXPECT_EQ(part->Buff()->nBytes, 8190);
    EXPECT_EQ(Char('b'), 1);
    EXPECT_EQ(part->Buff()->nBytes, 8191);
    EXPECT_EQ(Char('c'), TEXT_TOO_LONG);
    End();

    Begin(std::string(510, '\n'));
    // Each line feed begins a new line, so 510 of them make 511 lines, the full table.
    EXPECT_EQ(part->Buff()->nLines, 511);
    EXPECT_EQ(Char('\r'), TEXT_LINES_FULL);
    EXPECT_EQ(part->Buff()->nLines, 511);
}

// An insertion with more line feeds than the line table holds is refused
// whole and the text stays as it was.
TEST_F(Editing, InsertionOverTheLineTableIsRefused)
{
    Begin("abc");
    Caret(0, 1);
    // At 603 bytes the result would be far below the byte limit, so it is the line count that
    // refuses it.
    const std::string many(600, '\n');
    EXPECT_EQ(part->InsertText(pane, reinterpret_cast<const uint8_t *>(many.data()), int(many.size())),
              TEXT_LINES_FULL);
    EXPECT_EQ(Text(), "abc");
    EXPECT_EQ(part->Buff()->nLines, 1);
    EXPECT_EQ(part->PasteBytes(pane, many), TEXT_LINES_FULL);
    EXPECT_EQ(Text(), "abc");
}

// A paste that cannot be taken keeps the selection and its text.
TEST_F(Editing, RefusedPasteKeepsTheSelection)
{
    Begin(std::string(8185, 'a'));
    Caret(0, 0);
    Key(CLbTextParts::VK_RIGHT, true);
    Key(CLbTextParts::VK_RIGHT, true);
    ASSERT_TRUE(part->m_bSelection);
    // Replacing the two selected bytes would leave 8183 + 20 = 8203 bytes, too many. The length
    // has to be checked before the selection is deleted, or the text would be lost with the
    // refusal.
    EXPECT_EQ(part->PasteBytes(pane, std::string(20, 'b')), TEXT_TOO_LONG);
    EXPECT_TRUE(part->m_bSelection);
    EXPECT_EQ(part->Buff()->nBytes, 8185);
    // Here 8183 + 8 = 8191 just fits. Without taking off the selected bytes it would come to 8193
    // and be refused wrongly.
    EXPECT_EQ(part->PasteBytes(pane, std::string(8, 'b')), 1);
    EXPECT_EQ(part->Buff()->nBytes, 8191);
}

TEST_F(Editing, MouseClicksPlaceTheCaret)
{
    Begin("abcd");
    const TEXTBUFF &b = *part->Buff();
    const double w = b.advance[0];
    part->OnLButtonDown(pane, 490, 5); // beyond the end of the line
    EXPECT_EQ(part->m_nCaretCol, 4);
    part->OnLButtonUp();
    // Positions count from the start of the line's text, so the line's offset is added to get a
    // place in the frame. Three quarters of a width into "b" lies past its middle.
    part->OnLButtonDown(pane, b.lines[0].offset + b.position[1] + w * 0.75, 5);
    EXPECT_EQ(part->m_nCaretCol, 2); // right half of "b": after it
    // The button is still down, so the move drags a selection from column 2 to the left edge of
    // "d", column 3.
    part->OnMouseMove(pane, b.lines[0].offset + b.position[3] + 1, 5);
    EXPECT_TRUE(part->m_bSelection);
    EXPECT_EQ(part->SelectionClipboardText(), "c");
    EXPECT_FALSE(part->SelectionRects().empty());
}

// A digit typed at the start of a line that goes on a number from the line
// before: the whole number goes down, as it would have been laid out had it
// been typed in one go; a deletion that lets it fit again brings it back.
TEST_F(Editing, ANumberTypedAcrossALineBreakGoesDownWhole)
{
    Begin(Sjis("あいうえお12階"));
    const TEXTBUFF &b = *part->Buff();
    // A frame that holds あいうえお12 but not 階 (bytes 10, 11 are the digits).
    const double upTo2 = b.position[11] + b.advance[11];
    // Half the width of 階 is left over, so it cannot stay on the first line. BreakLines(0) then
    // lays the text out for the narrower frame.
    part->SetTextFrame(CRectD(0, 0, upTo2 + b.advance[12] / 2, 100));
    part->BreakLines(0);
    auto lines = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < b.nLines; ++i)
            out.push_back(Utf8(std::string(reinterpret_cast<const char *>(b.text.data()) + b.lines[size_t(i)].first,
                                           b.lines[size_t(i)].count)));
        return out;
    };
    ASSERT_EQ(lines(), (std::vector<std::string>{"あいうえお12", "階"}));
    Caret(1, 0);
    QTest::keyClicks(pane, "3");
    EXPECT_EQ(lines(), (std::vector<std::string>{"あいうえお", "123階"}));
    // The caret stays after the 3 it typed.
    EXPECT_EQ(part->m_nCaretLine, 1);
    EXPECT_EQ(part->m_nCaretCol, 3);
    Char(8);
    EXPECT_EQ(lines(), (std::vector<std::string>{"あいうえお12", "階"}));
    // Breaks made by the frame's width are kept in the line table and put no line feed into the
    // text.
    EXPECT_EQ(Text(), "あいうえお12階");
}

TEST_F(Editing, CompositionWindowFollowsTheWritingDirection)
{
    Begin("a", 0);
    part->UpdateCaret(pane);
    // Escapements count tenths of a degree, so 2700 turns the composition text down the column; a
    // face name beginning with "@" is the Windows form with upright characters for vertical
    // writing.
    EXPECT_EQ(pane->CompositionEscapement(), 2700);
    EXPECT_EQ(pane->CompositionFace().substr(0, 1), "@");
    End();
    Begin("a", 1);
    part->UpdateCaret(pane);
    EXPECT_EQ(pane->CompositionEscapement(), 0);
    EXPECT_EQ(pane->CompositionFace(), part->m_insertStyle.JpnFace());
}

} // namespace
