// The art-text sheet: its block, its preview's fitting, and what each of its
// four pages writes into the block and refuses on leaving.
#include "../textengine/ArtTextFixtures.h"
#include "../view/ViewFixture.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/FontComboBox.h"
#include "foundation/widgets/PaletteColors.h"
#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/Messages.h"
#include "platform/Strings.h"
#include "props_figure/GradientTools.h"
#include "props_text/ArtTextSheet.h"
#include "props_text/TextSheets.h"
#include "parts/LbPage.h"
#include "textparts/LbArtTextParts.h"
#include "view/PartSheetRegistry.h"
#include "view/ViewServices.h"
#include "support/Sjis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the sheet goes first and never outlives the palette
// whose address it was given.
struct ArtSheet : ::testing::Test {
    MessageRecorder messages;
    PaletteColors palette;
    std::unique_ptr<CArtTextSheet> sheet;

    // Must run before Type or any access to the sheet, which is null until then. Without a block
    // the sheet starts from the default one; a given block is what an existing art text would
    // bring along. A second call replaces the sheet.
    void Open(const ARTTEXTPARAM *block = nullptr)
    {
        sheet = std::make_unique<CArtTextSheet>(0, 254.0, block, &palette);
        sheet->OnInitDialog();
        sheet->show();
    }
    // setText raises textChanged just as typing does, so the characters page updates the block at
    // once and tests can read m_param on the next line. The input is UTF-8 but the block counts
    // code-page bytes, two for a kana.
    void Type(const char *utf8) { sheet->m_textPage.TextEdit()->setText(QString::fromUtf8(utf8)); }
    QString LastMessage() const { return messages.shown.empty() ? QString() : messages.shown.back().text; }
};

} // namespace

// Sizes in the block are tenths of a point, so the 200 checked here is 20 pt. The refusal is
// tested separately from the defaults: a block with no text may exist, but OK does not accept it.
TEST_F(ArtSheet, ANewArtTextStartsFromTheDefaultBlockAndIsRefusedWithoutCharacters)
{
    const ARTTEXTPARAM p = DefaultArtTextBlock();
    EXPECT_EQ(p.Geometry(), 0);
    EXPECT_EQ(p.ShapeKind(), 0);
    EXPECT_FALSE(p.Is3D());
    EXPECT_EQ(p.get<uint32_t>(art::SideColor), 0xFF0000u);
    EXPECT_EQ(p.get<double>(art::Depth), 50.0);
    EXPECT_EQ(p.Face(true), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(p.Face(false), Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(p.Size(), 200);
    EXPECT_EQ(p.FillKind(), 1);
    EXPECT_EQ(p.get<uint32_t>(art::FillColor), 0u);
    EXPECT_EQ(p.get<uint32_t>(art::HatchColor), 0x808080u);
    const GRADPARAM g = p.Gradient();
    EXPECT_EQ(g.nColorCount, 2);
    EXPECT_EQ(g.crColors[0], 0x00FFFFu);
    EXPECT_EQ(g.crColors[1], 0x0080FFu);
    EXPECT_EQ(g.nBitmapSize, 512);
    EXPECT_EQ(p.raw[350], 1);
    EXPECT_EQ(p.TextLength(), 0);

    Open();
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("ｱｰﾄﾃｷｽﾄ"));
    EXPECT_FALSE(sheet->ApplyButton()->isVisibleTo(sheet.get()));
    // Leave the first page before pressing OK, so that index 0 afterwards proves the sheet itself
    // went back to the page where the text is missing.
    sheet->SetActivePage(2);
    EXPECT_FALSE(sheet->PressOK());
    EXPECT_EQ(LastMessage(), QStringLiteral("文字数が足りません。"));
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
}

// The same single character is tried under both geometries. As path text it is refused by OK and
// the preview reports false; as an envelope both succeed. Only the envelope click lies between the
// two attempts, so the geometry alone decides.
TEST_F(ArtSheet, PathTextNeedsTwoCharactersAnEnvelopeOne)
{
    Open();
    Type("A");
    EXPECT_FALSE(sheet->PressOK());
    RasterDc dc(200, 200);
    EXPECT_FALSE(sheet->DrawPreview(dc, CRectD(1, 1, 176, 176)));

    sheet->SetActivePage(1);
    sheet->m_shapePage.OnEnvelopeClicked(0);
    EXPECT_TRUE(sheet->DrawPreview(dc, CRectD(1, 1, 176, 176)));
    EXPECT_TRUE(sheet->PressOK());
    EXPECT_EQ(sheet->m_param.TextBytes(), "A");
    EXPECT_EQ(sheet->m_param.Geometry(), 1);
}

// Runs the quick search and the exhaustive one on equal blocks and expects the same size from
// both. The result must be the largest that fits: it stays under the box in both directions, and
// the next size up does not.
TEST_F(ArtSheet, ThePreviewShrinksALongTextInHalfPointStepsAndStopsAtTheFloor)
{
    ARTTEXTPARAM p = DefaultArtTextBlock();
    p.SetText("ABCDEFGHIJKLMNOPQRST");
    p.set<uint32_t>(art::On3D, 1);
    // Path and envelope text are laid out differently, so both must give a monotone enough extent
    // for the quick search to land on the plain one's answer. The envelope run uses kind 3.
    for (int geometry : {0, 1}) {
        SCOPED_TRACE(geometry);
        p.raw[art::Geometry] = uint8_t(geometry);
        p.set<uint16_t>(art::ShapeKind, geometry ? 3 : 0);
        // FitArtPreview writes the size it finds into the block it is given. Each search gets its
        // own copy, so the second does not start from the first one's result, and p still holds
        // 200 for the next round.
        ARTTEXTPARAM a = p, b = p;
        ArtPreviewLayout la, lb;
        int quick = 0, plain = 0;
        const int size = FitArtPreview(a, 254.0, 173, 173, la, false, &quick);
        EXPECT_EQ(FitArtPreview(b, 254.0, 173, 173, lb, true, &plain), size);
        EXPECT_LT(size, 200);
        // The search starts at 200 and steps by 5 tenths, half a point, so any size it ends on is
        // a multiple of 5.
        EXPECT_EQ(size % 5, 0);
        // The fit is strict: an extent of exactly 173 counts as too large, which is why the check
        // one step up uses >=.
        EXPECT_LT(la.Extent().x, 173);
        EXPECT_LT(la.Extent().y, 173);
        // One step larger no longer fits.
        ARTTEXTPARAM c = p;
        c.set<uint16_t>(art::Size, uint16_t(size + 5));
        const CPointD e = ArtPreviewLayout().Lay(c, 254.0);
        EXPECT_TRUE(e.x >= 173 || e.y >= 173);
        // The division is in integers: if the plain search laid out 31 sizes, the quick one may
        // use at most 9.
        EXPECT_LT(quick, plain / 3) << "the quick fit lays out far fewer sizes";
    }
    // Nothing fits a box of one unit: the search ends at 0.5 pt instead of
    // wrapping the size round.
    ARTTEXTPARAM tiny = p;
    // p still carries the envelope geometry of the last loop round. The size field is a uint16_t,
    // so stepping 5 down from 0 would give 65531 and the search would carry on from there; the
    // floor stops it first.
    ArtPreviewLayout l;
    EXPECT_EQ(FitArtPreview(tiny, 254.0, 1, 1, l), kArtPreviewFloor);
    EXPECT_EQ(FitArtPreview(tiny, 254.0, 1, 1, l, true), kArtPreviewFloor);
    EXPECT_EQ(tiny.Size(), kArtPreviewFloor);
}

// The 480 set here, 48 pt, is far too large for the preview box, so fitting has to shrink it. That
// must happen on a copy: comparing the whole block afterwards catches any field the drawing
// changed, not just the size.
TEST_F(ArtSheet, ThePreviewKeepsTheUsersSizeAndShowsTheCutLineOnly)
{
    Open();
    Type("ABCDEFGHIJKL");
    sheet->m_param.set<uint16_t>(art::Size, 480);
    const ARTTEXTPARAM before = sheet->m_param;
    RasterDc dc(200, 200);
    EXPECT_TRUE(sheet->DrawPreview(dc, CRectD(1, 1, 176, 176)));
    EXPECT_EQ(sheet->m_param, before);

    // The cut preview: only a thin outline in the cut-line colour.
    sheet->m_cutColor = 0x0000FF;
    // The cut colour 0x0000FF is red, since the low byte of the value holds red. The text keeps
    // its default fill, solid black, so a preview that still filled the characters would leave
    // black pixels.
    sheet->m_textPage.m_bCut = 1;
    RasterDc cut(200, 200);
    sheet->DrawPreview(cut, CRectD(1, 1, 176, 176));
    // Drawing has to be finished before the pixels are read back.
    cut.End();
    int red = 0, black = 0;
    const QImage &img = *cut.ReadBackImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // The limits are loose because the edge of a thin line is blended with the paper. A
            // pixel counts as red with red above 200 and green below 80, so pale pink fringes are
            // left out.
            red += qRed(c) > 200 && qGreen(c) < 80 ? 1 : 0;
            black += qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60 ? 1 : 0;
        }
    // More than 50 red pixels show that an outline was really drawn; without this the check for no
    // black would also pass on an empty picture.
    EXPECT_GT(red, 50);
    EXPECT_EQ(black, 0);
}

// The text field has a fixed size and the byte after the last character must stay zero, which
// leaves 63 bytes for text. The limit is in bytes, so a count of characters would not do for
// Japanese.
TEST_F(ArtSheet, TheTextKeepsRoomForItsTerminator)
{
    Open();
    // 26 + 26 + 10 + 2 letters and digits make 64 bytes, one more than fits.
    Type("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789AB"); // 64 bytes
    ASSERT_EQ(sheet->m_param.TextLength(), CArtTextPage::kMaxTextBytes);
    EXPECT_EQ(sheet->m_param.raw[art::Text + CArtTextPage::kMaxTextBytes], 0);
    // The edit field is cut back as well, so what the user sees is what the block holds.
    EXPECT_EQ(sheet->m_textPage.TextEdit()->text().size(), 63);
    // A double-byte character is never split.
    Type("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむ"); // 33 characters
    // The 33 characters need 66 bytes. 31 of them take 62, and the 63rd byte stays unused because
    // half a character would be left there.
    EXPECT_EQ(sheet->m_param.TextLength(), 62);
    EXPECT_EQ(sheet->m_param.CharCount(), 31);
}

// Leaving the page is what triggers the check. A refused size keeps the page active and shows one
// of two messages, one for an empty field and one for a value out of range. 999.1 is refused, so
// the fraction must not be dropped before comparing with the upper limit.
TEST_F(ArtSheet, TheCharactersPageChecksTheSizeOnLeaving)
{
    Open();
    Type("AB");
    QComboBox *size = sheet->m_textPage.SizeBox();
    const struct {
        const char *text;
        bool ok;
        const char *message;
    } cases[] = {{"", false, "文字ｻｲｽﾞを入力して下さい。"},
                 {"0.5", false, "文字ｻｲｽﾞは 1 ～999 の間で指定してください。"},
                 {"999.1", false, "文字ｻｲｽﾞは 1 ～999 の間で指定してください。"},
                 {"999", true, ""},
                 {"12", true, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Clear the recorder for each case; otherwise an accepted size would still find the
        // message of the case before. With nothing shown LastMessage is a null string, which
        // compares equal to the empty one in the table.
        messages.shown.clear();
        size->setEditText(QString::fromUtf8(c.text));
        EXPECT_EQ(sheet->SetActivePage(1), c.ok);
        EXPECT_EQ(LastMessage(), QString::fromUtf8(c.message));
        sheet->SetActivePage(0);
    }
    // The last case typed was 12, stored as 120 tenths of a point.
    EXPECT_EQ(sheet->m_param.Size(), 120);
}

TEST_F(ArtSheet, TheSameAsJapaneseEntryGreysTheWesternStyles)
{
    Open();
    CFontComboBox *half = sheet->m_textPage.HalfFaces();
    // Index 1 is chosen next, so the list needs at least one real font after the fixed entry.
    ASSERT_GT(half->count(), 1);
    EXPECT_EQ(half->itemText(0), QStringLiteral("（和文フォントと同じ）"));
    half->setCurrentIndex(1);
    EXPECT_TRUE(sheet->m_textPage.HalfBold()->isEnabled());
    // Entry 0 is not a face name. Choosing it makes the block's western face the Japanese one, so
    // a separate bold setting has nothing to apply to and is greyed.
    half->setCurrentIndex(0);
    EXPECT_FALSE(sheet->m_textPage.HalfBold()->isEnabled());
    EXPECT_EQ(sheet->m_param.Face(false), sheet->m_param.Face(true));
}

// The orientation is written on every envelope click, in both directions: envelope 3 sets it to 1
// and envelope 4 puts it back to 0. The direction choice is hidden meanwhile, because the envelope
// decides it.
TEST_F(ArtSheet, EnvelopesThreeFiveAndSevenStandUprightAndHideTheDirection)
{
    Open();
    sheet->SetActivePage(1);
    for (int j = 0; j < CArtShapePage::kEnvelopes; ++j) {
        sheet->m_shapePage.OnEnvelopeClicked(j);
        EXPECT_EQ(sheet->m_param.raw[art::Orientation], j == 3 || j == 5 || j == 7 ? 1 : 0) << j;
        EXPECT_EQ(sheet->m_param.Geometry(), 1);
        EXPECT_EQ(sheet->m_param.ShapeKind(), j);
    }
    // The loop ended on the last envelope, so click an upright one again; the path check further
    // down relies on orientation 1.
    sheet->m_shapePage.OnEnvelopeClicked(5);
    EXPECT_TRUE(sheet->m_shapePage.EnvelopeButton(5)->isChecked());
    // Only the checked button takes the keyboard focus, so Tab stops once in the group instead of
    // on every envelope.
    EXPECT_EQ(sheet->m_shapePage.EnvelopeButton(5)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(sheet->m_shapePage.EnvelopeButton(4)->focusPolicy(), Qt::NoFocus);
    sheet->SetActivePage(0);
    // The characters page's own visibility does not matter here: isVisibleTo asks whether the
    // group would show if the page did.
    EXPECT_FALSE(sheet->m_textPage.DirectionGroup()->isVisibleTo(&sheet->m_textPage));

    // Back to a path: upright stays until changed on the characters page.
    sheet->SetActivePage(1);
    sheet->m_shapePage.OnPathClicked(2);
    EXPECT_FALSE(sheet->m_shapePage.EnvelopeButton(5)->isChecked());
    EXPECT_TRUE(sheet->m_shapePage.PathButton(2)->isChecked());
    EXPECT_EQ(sheet->m_param.raw[art::Orientation], 1);
    EXPECT_EQ(sheet->m_param.Geometry(), 0);
    sheet->SetActivePage(0);
    EXPECT_TRUE(sheet->m_textPage.DirectionGroup()->isVisibleTo(&sheet->m_textPage));
}

// For a block that was an envelope when the sheet opened, the size box is greyed, and choosing a
// path in the same session does not enable it again.
TEST_F(ArtSheet, AnExistingEnvelopeKeepsItsSize)
{
    ARTTEXTPARAM p = DefaultArtTextBlock();
    p.raw[art::Geometry] = 1;
    p.SetText("AB");
    Open(&p);
    EXPECT_FALSE(sheet->m_textPage.SizeBox()->isEnabled());
    sheet->SetActivePage(1);
    sheet->m_shapePage.OnPathClicked(0);
    sheet->SetActivePage(0);
    EXPECT_FALSE(sheet->m_textPage.SizeBox()->isEnabled());
}

// The 3D page turns its own copy of the block while the mouse is down, and the sheet's block takes
// the angles over only after the release. Both angles are clamped to -70 to 70 during the drag, so
// neither block ever holds more.
TEST_F(ArtSheet, DraggingTurnsTheAnglesWithinSeventyDegreesAndTheSheetFollowsOnRelease)
{
    Open();
    Type("AB");
    sheet->SetActivePage(3);
    CArt3DPage &page = sheet->m_3dPage;
    // 3D off: settings greyed, a drag does nothing.
    EXPECT_FALSE(page.DepthEdit()->isEnabled());
    // With 3D off the press must not even start a drag, or later moves would turn a block that is
    // shown flat.
    page.ButtonDown(QPoint(50, 50));
    EXPECT_FALSE(page.m_dragging);

    page.Check()->click();
    EXPECT_TRUE(page.DepthEdit()->isEnabled());
    const QSize s = page.Picture()->size();
    // Pressing in the centre leaves room to move either way. The angles start from 0.
    page.ButtonDown(QPoint(s.width() / 2, s.height() / 2));
    ASSERT_TRUE(page.m_dragging);
    // A quarter of the height up: +45 degrees about X.
    page.MouseMove(QPoint(s.width() / 2, s.height() / 2 - s.height() / 4));
    // A quarter of the height gives 45 degrees, so the full height stands for 180. The tolerance
    // of one degree covers the pixels lost in dividing the height by 4.
    EXPECT_NEAR(page.m_param.get<double>(art::AngleX), 45.0, 1.0);
    EXPECT_EQ(sheet->m_param.get<double>(art::AngleX), 0.0) << "the sheet waits for the release";
    // From the centre this is 5.5 heights up, 990 degrees at that rate, and far to the right; both
    // angles stop at 70.
    page.MouseMove(QPoint(s.width() * 5, -s.height() * 5));
    EXPECT_EQ(page.m_param.get<double>(art::AngleX), 70.0);
    EXPECT_EQ(page.m_param.get<double>(art::AngleY), 70.0);
    EXPECT_EQ(page.XEdit()->text(), QStringLiteral("70.0"));
    // The opposite corner checks the lower limit, and that a drag already at one limit can run to
    // the other.
    page.MouseMove(QPoint(-s.width() * 20, s.height() * 20));
    EXPECT_EQ(page.m_param.get<double>(art::AngleX), -70.0);
    EXPECT_EQ(page.m_param.get<double>(art::AngleY), -70.0);
    page.ButtonUp();
    page.PictureDrawn();
    EXPECT_EQ(sheet->m_param.get<double>(art::AngleY), -70.0);
    EXPECT_TRUE(sheet->m_param.Is3D());
}

// With 3D off a depth of 500 does not keep the user on the page, since it has no effect. Once 3D
// is on, the depth and both angles are checked before the page can be left.
TEST_F(ArtSheet, The3DPageChecksDepthAndAnglesOnLeavingOnlyWhenOn)
{
    Open();
    Type("AB");
    sheet->SetActivePage(3);
    CArt3DPage &page = sheet->m_3dPage;
    page.DepthEdit()->setText("500");
    EXPECT_TRUE(sheet->SetActivePage(0)) << "no checks with 3D off";
    sheet->SetActivePage(3);
    page.Check()->click();
    // The table covers both ends of the depth range, an empty field for the depth and the Y angle,
    // and an angle half a degree too large.
    const struct {
        QLineEdit *edit;
        const char *text;
        const char *message;
    } cases[] = {{page.DepthEdit(), "9.9", "奥行きは 10 ～200 の間で指定してください。"},
                 {page.DepthEdit(), "200.1", "奥行きは 10 ～200 の間で指定してください。"},
                 {page.DepthEdit(), "", "奥行きを入力して下さい。"},
                 {page.XEdit(), "70.5", "角度(Ｘ軸)は -70 ～70 の間で指定してください。"},
                 {page.YEdit(), "", "角度(Ｙ軸)を入力して下さい。"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Put all three fields in range first and then spoil one, so the message can only come
        // from the field under test and not from what the last case left behind.
        page.DepthEdit()->setText("10");
        page.XEdit()->setText("0.0");
        page.YEdit()->setText("0.0");
        c.edit->setText(QString::fromUtf8(c.text));
        EXPECT_FALSE(sheet->SetActivePage(0));
        EXPECT_EQ(LastMessage(), QString::fromUtf8(c.message));
    }
    // 200 and -70 are the limits themselves and must be accepted, as must a fraction such as 12.5.
    page.DepthEdit()->setText("200");
    page.XEdit()->setText("-70");
    page.YEdit()->setText("12.5");
    EXPECT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(sheet->m_param.get<double>(art::Depth), 200.0);
    EXPECT_EQ(sheet->m_param.get<double>(art::AngleX), -70.0);
    EXPECT_EQ(sheet->m_param.get<double>(art::AngleY), 12.5);
}

// The order of the fill choices is not the stored kind: choice 1 stores 0, choice 2 stores 3 and
// choice 3 stores 2. Each choice also decides which colour buttons show.
TEST_F(ArtSheet, TheDecorationPageFillsAndOutlinesTheBlock)
{
    ARTTEXTPARAM p = DefaultArtTextBlock();
    p.SetText("AB");
    p.set<uint16_t>(art::OutlineOn, 1);
    // 12 is not one of the list's widths, so the list must show its entry for a free value and the
    // edit field must be open with the number in it.
    p.set<uint16_t>(art::OutlineWidth, 12);
    Open(&p);
    sheet->SetActivePage(2);
    CArtDecoPage &page = sheet->m_decoPage;
    EXPECT_EQ(page.WidthCombo()->currentText(), QStringLiteral("任意指定"));
    EXPECT_EQ(page.WidthEdit()->text(), QStringLiteral("12"));
    EXPECT_TRUE(page.WidthEdit()->isEnabled());

    page.ChooseFill(1); // transparent: no colour at all
    EXPECT_EQ(sheet->m_param.FillKind(), 0);
    EXPECT_FALSE(page.TextColour()->isVisibleTo(&page));
    EXPECT_FALSE(page.PatternColour()->isVisibleTo(&page));
    page.ChooseFill(3); // pattern: both colours
    EXPECT_EQ(sheet->m_param.FillKind(), 2);
    EXPECT_TRUE(page.PatternColour()->isVisibleTo(&page));
    page.ChooseFill(2);
    EXPECT_EQ(sheet->m_param.FillKind(), 3);
    EXPECT_TRUE(page.Gradient().IsShown());
    page.Gradient().PickPreset(1);
    EXPECT_EQ(sheet->m_param.Gradient().nShape, 1);
    EXPECT_EQ(sheet->m_param.Gradient().crColors[0], 0x00FFFFu) << "a preset keeps the stops";

    // The range is 0 to 20, so 21 is the first whole number refused. The page stays active and the
    // corrected 15 can be typed at once.
    page.WidthEdit()->setText("21");
    EXPECT_FALSE(sheet->SetActivePage(0));
    EXPECT_EQ(LastMessage(), QStringLiteral("輪郭の太さは０～２０の間で指定してください。"));
    page.WidthEdit()->setText("15");
    EXPECT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(sheet->m_param.get<uint16_t>(art::OutlineWidth), 15);

    // Outline off: the width becomes the list's index on leaving.
    sheet->SetActivePage(2);
    page.OutlineClicked(false);
    // The 15 typed before must not survive: with the outline off the block gets 3, the chosen list
    // position.
    page.WidthChosen(3);
    EXPECT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(sheet->m_param.get<uint16_t>(art::OutlineWidth), 3);
    EXPECT_FALSE(sheet->m_param.OutlineOn());
}

namespace {

// Takes the place of the running dialog: a test puts the user's actions into answer, which gets
// the sheet with its controls already built.
struct ArtServices : ViewServices {
    PartSheetRegistry registry;
    PaletteColors palette;
    std::function<int(CArtTextSheet &)> answer;
    const PartSheetRegistry &PartSheets() override { return registry; }
    PaletteColors &Palette() override { return palette; }
    // No modal loop runs here, so OnInitDialog has to be called by hand before the answer touches
    // a control. The result is the button's id, 1 for OK; 2, cancel, is returned when no answer is
    // set or the sheet is of another type.
    int RunPropertySheet(ui::PropertySheet &sheet) override
    {
        sheet.OnInitDialog();
        auto *art = dynamic_cast<CArtTextSheet *>(&sheet);
        EXPECT_NE(art, nullptr);
        return art && answer ? answer(*art) : 2;
    }
};

// Install swaps the global view services and returns the former ones. TearDown puts them back
// before the fixture goes, so no later test is left with a pointer to this one's services.
struct ArtPartSheet : ViewFixture {
    ArtServices services;
    ViewServices *previous = nullptr;
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterPositionOnlySheets(services.registry);
        RegisterTextSheets(services.registry, {});
        previous = ViewServices::Install(&services);
        Open(0);
    }
    void TearDown() override
    {
        ViewServices::Install(previous);
        ViewFixture::TearDown();
    }
};

} // namespace

// Text, cut choice and envelope are changed on two pages of one sheet, and a single undo step must
// cover them all.
TEST_F(ArtPartSheet, APartsSheetEditsItsBlockAndCutChoiceInOneUndoStep)
{
    auto *art = new CLbArtTextParts;
    ARTTEXTPARAM p = DefaultArtTextBlock();
    p.SetText("AB");
    CArtShared::MeasureText(p, 254.0);
    art->CreateFromParam(p, 254.0, CPointD(-200, -100));
    view->CurPage->AddPart(art);
    view->CurPage->Select(art, 0);
    services.answer = [&](CArtTextSheet &sheet) {
        EXPECT_FALSE(sheet.ApplyButton()->isVisibleTo(&sheet));
        EXPECT_EQ(sheet.GetPageCount(), 5) << "four pages and the position";
        EXPECT_EQ(sheet.m_param.TextBytes(), "AB");
        sheet.show();
        sheet.m_textPage.TextEdit()->setText(QStringLiteral("ABCD"));
        sheet.m_textPage.CutCheck()->click();
        sheet.SetActivePage(1);
        sheet.m_shapePage.OnEnvelopeClicked(7);
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(art);
    // Fetch the part from the selection again, so the checks hold whether the edit changed the
    // object in place or put another in its stead.
    auto *now = dynamic_cast<CLbArtTextParts *>(view->CurPage->GetSelection().front());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetText(), "ABCD");
    EXPECT_EQ(now->m_param.Geometry(), 1);
    EXPECT_EQ(now->m_param.ShapeKind(), 7);
    EXPECT_EQ(now->m_wOutlineOnly, 1);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
}

// Envelopes chosen on the shape page for a mixed line: after OK the part's
// text keeps every character whole and shaped like itself, and drawn as
// it prints, its ink stays inside the part's frame and fills it as a line
// of text does (not a smear along one edge).
TEST_F(ArtPartSheet, EveryChosenEnvelopeKeepsTheLineWholeInsideItsFrame)
{
    auto *art = new CLbArtTextParts;
    ARTTEXTPARAM p = DefaultArtTextBlock();
    p.raw[art::Geometry] = 1;
    // Kind 2 is not in the list below, so even the first round has to change the envelope.
    p.set<uint16_t>(art::ShapeKind, 2);
    p.SetText(Sjis("Happy 新年 2027"));
    CArtShared::MeasureText(p, 254.0);
    art->CreateFromParam(p, 254.0, CPointD(-300, -100));
    view->CurPage->AddPart(art);
    for (int kind : {0, 1, 3, 5, 7, 13, 20}) {
        SCOPED_TRACE(kind);
        view->CurPage->Select(view->CurPage->GetParts().front(), 0);
        // The lambda holds the loop's kind by reference, so it must be set anew each round and run
        // only within it, as ShowPartProperties does.
        services.answer = [&](CArtTextSheet &sheet) {
            sheet.show();
            sheet.SetActivePage(1);
            sheet.m_shapePage.EnvelopeButton(kind)->click();
            EXPECT_TRUE(sheet.PressOK());
            return 1;
        };
        view->ShowPartProperties(view->CurPage->GetParts().front());
        auto *now = dynamic_cast<CLbArtTextParts *>(view->CurPage->GetParts().front());
        ASSERT_NE(now, nullptr);
        ASSERT_EQ(now->m_param.ShapeKind(), kind);
        const EnvelopeLegibility seen = MeasureEnvelopeLegibility(now->m_henkei);
        EXPECT_LT(seen.worstStretch, 3.5);
        EXPECT_GT(seen.smallest, 0.5);
        EXPECT_LT(seen.outside, 0.5);

        CPointD corners[4];
        now->GetBoundPolygon(corners, 0);
        CRectD frame;
        GetBoundingRectD(4, corners, frame);
        // The margin gives ink that leaves the frame somewhere to land; without it such ink would
        // be clipped and never counted.
        constexpr int kMargin = 40;
        const int w = int(std::ceil(frame.Width())) + 2 * kMargin, h = int(std::ceil(frame.Height())) + 2 * kMargin;
        RasterDc paper(w, h, 254, 254);
        paper.PatBlt(0, 0, w, h, WHITENESS);
        // One pixel stands for one unit. The shifted origin puts the frame's top left corner at
        // pixel (40, 40).
        paper.SetWindowOrg(int(std::floor(frame.left)) - kMargin, int(std::floor(frame.top)) - kMargin);
        now->DrawDirect(&paper, nullptr);
        paper.End();
        const QImage &img = *paper.ReadBackImage();
        // left starts at the far edge and right at 0, so the first inked pixel sets both. With no
        // ink at all the difference is negative and the length check fails.
        int inside = 0, outside = 0, left = w, right = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (qGray(img.pixel(x, y)) > 160)
                    continue;
                // Two pixels of slack absorb the rounding of the frame to whole pixels. For a
                // frame 200 wide, w is 280 and columns 38 to 242 count as inside.
                const bool in = x >= kMargin - 2 && x <= w - kMargin + 2 && y >= kMargin - 2 && y <= h - kMargin + 2;
                (in ? inside : outside) += 1;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, frame.Width() * frame.Height() / 10) << "ink of a line of text, not a smear";
        // For a frame 200 wide the ink has to span more than 140 columns.
        EXPECT_GT(right - left, frame.Width() * 0.7) << "the line runs the length of its frame";
    }
}
