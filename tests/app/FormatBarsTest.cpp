// The font bar and the figure bar driven through the real main frame and
// design view: choices reach exactly the selected parts that carry the
// attribute, as one undo step; the bars show common values or blank; with
// nothing suitable selected the document's defaults change; the defaults of
// new parts are kept in the settings as soon as they change.
#include "../support/SampleLayout.h"
#include "../textengine/ArtTextFixtures.h"
#include "../textparts/TextPartTestSupport.h"
#include "TestApp.h"
#include "app/FigureDefaults.h"
#include "textengine/TextDefaults.h"
#include "app/MainFrame.h"
#include "app/VeskPrintApp.h"
#include "codeparts/LbFrameParts.h"
#include "document/VeskDoc.h"
#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/FontComboBox.h"
#include "foundation/widgets/PaletteDialog.h"
#include "parts/LbFigParts.h"
#include "parts/LbLineParts.h"
#include "parts/LbPage.h"
#include "parts/LbStampParts.h"
#include "parts/StampLayout.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/Strings.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/calendar/LbCalendarParts.h"
#include "view/VeskTextView.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct FormatBars : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    CVeskView *view = nullptr;

    void SetUp() override
    {
        Profile::setApp(&profile);
        Start();
    }
    void Start()
    {
        app = MakeTestApp(tmp, profile);
        ASSERT_TRUE(app->InitInstance());
        view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->CurPage, nullptr);
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(true);
        app.reset();
        Profile::setApp(nullptr);
    }
    CMainFrame &Frame() { return *app->MainFrame(); }
    CFontBar &FontBar() { return Frame().m_wndFontBar; }
    CFigureEditBar &FigureBar() { return Frame().m_wndFigureEditBar; }
    CLbPage &Page() { return *view->CurPage; }
    CVeskDoc &Doc() { return *view->GetDocument(); }

    template <class T> T *Add(T *part, bool select = true)
    {
        Page().AddPart(part);
        if (select)
            Page().Select(part, 0);
        return part;
    }
    CLbTextParts *Text(const char *utf8)
    {
        CLbTextParts *t = TextPart(Sjis(utf8)).release();
        return Add(t);
    }
    CLbFrameParts *MergeFrame(const std::string &japanese, const std::string &latin)
    {
        auto *f = new CLbFrameParts;
        f->SetToolProperty(1, &japanese, nullptr);
        f->SetToolProperty(15, &latin, nullptr);
        return Add(f);
    }
    void Idle()
    {
        Frame().OnIdleUpdateCmdUI();
        QApplication::processEvents();
    }
    // Typed as a user does: a click into the size box, then the keys go
    // wherever the focus is.
    void TypeSize(const char *text)
    {
        QComboBox *box = FontBar().m_size;
        Frame().activateWindow();
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(focus == box || box->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, QString::fromLatin1(text));
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void Choose(QComboBox *box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void AnswerPalette(COLORREF color)
    {
        Frame().runPalette = [color](CPaletteDialog &d) {
            d.m_color = color;
            return 1;
        };
    }
};

int TextSize(CLbTextParts *t)
{
    TextCommonAttrs a;
    t->GetProperty(CLbTextParts::KIND_SIZE, &a, nullptr);
    return a.size;
}

std::string JapaneseFace(CLbTextParts *t)
{
    TextAttrValue v;
    const int unpacked = t->UnpackEditBuffer();
    t->QueryAttributeOverRange(0, 1 << 20, 1, v);
    if (unpacked == 1)
        t->PackEditBuffer();
    return std::get<std::string>(v);
}

TEST_F(FormatBars, TypedSizesAreTakenInTenthsAndRefusedOutsideTheRange)
{
    CLbTextParts *a = Text("あいう");
    CLbTextParts *b = Text("abc");
    auto *fig = Add(sample::Figure(CLbFigParts::RECTANGLE, 0, 0, 100, 100, RGB(1, 2, 3)));
    Idle();
    EXPECT_EQ(FontBar().m_size->currentText(), QStringLiteral("14"));

    const size_t steps = view->Host.UndoCount();
    TypeSize("10.55");
    EXPECT_EQ(TextSize(a), 105);
    EXPECT_EQ(TextSize(b), 105);
    EXPECT_EQ(fig->Look().pen.dWidth, 5); // a figure has no size
    EXPECT_EQ(view->Host.UndoCount(), steps + 1);
    EXPECT_EQ(FontBar().m_size->currentText(), QStringLiteral("10.5"));

    for (const char *refused : {"0.9", "1000", "abc"}) {
        SCOPED_TRACE(refused);
        TypeSize(refused);
        EXPECT_EQ(TextSize(a), 105);
        EXPECT_EQ(view->Host.UndoCount(), steps + 1);
        EXPECT_EQ(FontBar().m_size->currentText(), QStringLiteral("10.5"));
    }
    // The edges of the range are taken; a size from the list as well.
    TypeSize("1");
    EXPECT_EQ(TextSize(a), 10);
    TypeSize("999");
    EXPECT_EQ(TextSize(b), 9990);
    Choose(FontBar().m_size, FontBar().m_size->findText(QStringLiteral("24")));
    EXPECT_EQ(TextSize(a), 240);
    EXPECT_EQ(view->Host.UndoCount(), steps + 4);

    // Undo takes back the last choice for every selected part at once.
    ASSERT_TRUE(Frame().ExecuteCommand(57643));
    std::vector<int> sizes;
    for (CLbParts *p : Page().GetParts())
        if (auto *t = dynamic_cast<CLbTextParts *>(p))
            sizes.push_back(TextSize(t));
    EXPECT_EQ(sizes, (std::vector<int>{9990, 9990}));
}

TEST_F(FormatBars, TheDroppedSizeListMarksTheShownSize)
{
    Text("あいう");
    Idle();
    QComboBox *box = FontBar().m_size;
    ASSERT_EQ(box->currentText(), QStringLiteral("14"));
    box->showPopup();
    EXPECT_EQ(box->currentIndex(), box->findText(QStringLiteral("14")));
    box->hidePopup();

    TypeSize("10.5");
    box->showPopup();
    EXPECT_EQ(box->currentIndex(), -1) << "no item is 10.5";
    EXPECT_EQ(box->currentText(), QStringLiteral("10.5"));
    box->hidePopup();
}

// The longest run of dark pixels along the middle row of a box's picture.
int LongestDarkRun(QComboBox *box)
{
    const QImage img = box->grab().toImage();
    const int y = img.height() / 2;
    int best = 0, run = 0;
    for (int x = 0; x < img.width(); ++x) {
        run = qGray(img.pixel(x, y)) < 100 ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

TEST_F(FormatBars, TheLineStyleBoxShowsEachItemAsTheLineTypeItSets)
{
    QComboBox *styles = FigureBar().m_lineStyle;
    ASSERT_EQ(styles->count(), 8);
    styles->setCurrentIndex(0);
    const int none = LongestDarkRun(styles);
    styles->setCurrentIndex(1);
    const int solid = LongestDarkRun(styles);
    styles->setCurrentIndex(3);
    const int dashed = LongestDarkRun(styles);
    EXPECT_GT(solid, 30) << "type 1 is a solid line";
    EXPECT_LT(none, 15) << "type 0 draws no line";
    EXPECT_LT(dashed, solid / 2);
    // Widths carry their labels, as on the line page.
    EXPECT_NE(dynamic_cast<CPenWidthComboBox *>(FigureBar().m_lineWidth), nullptr);

    auto *fig = Add(sample::Figure(CLbFigParts::RECTANGLE, 0, 0, 100, 100, RGB(1, 2, 3)));
    Idle();
    Choose(styles, 1);
    EXPECT_EQ(fig->Look().pen.nLineType, 1);
}

// A seal and a calendar keep their faces: the face of the bar is not theirs
// to take (their face property is the list that repairs missing faces).
TEST_F(FormatBars, FaceAndColourReachTextArtTextAndMergeFramesButNotFiguresSealsOrCalendars)
{
    CLbTextParts *text = Text("文字");
    auto *art = new CLbArtTextParts;
    art->CreateFromParam(MeasuredArtParam("ABC", 0, 0), 254.0, {-150, -100});
    Add(art);
    const std::string mincho = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";
    CLbFrameParts *frame = MergeFrame(mincho, mincho);
    auto *fig = Add(sample::Figure(CLbFigParts::RECTANGLE, 0, 0, 100, 100, RGB(1, 2, 3)));
    const PENPARAM pen = fig->Look().pen;
    auto *seal = new CLbStampParts;
    seal->Record() = StampRecord::Default();
    seal->AddPoint({200, 0});
    PrepareStampLayout(nullptr, *seal, CPointD(150, 150), true);
    Add(seal);
    auto *calendar = Add(new CLbCalendarParts);
    calendar->AddPoint({-300, 100});
    calendar->MoveHandle(nullptr, 4, 200, 200);
    const std::string sealFace = seal->Record().FaceName();
    const std::string dayFace = calendar->m_param.dayFont.FaceName();
    Idle();

    CFontComboBox *box = FontBar().m_faceJapanese;
    ASSERT_GT(box->count(), 1);
    int index = 0;
    while (index < box->count() && box->GetItemFaceName(index) == JapaneseFace(text))
        ++index;
    ASSERT_LT(index, box->count());
    const std::string chosen = box->GetItemFaceName(index);
    const size_t steps = view->Host.UndoCount();
    Choose(box, index);
    EXPECT_EQ(view->Host.UndoCount(), steps + 1);
    EXPECT_EQ(JapaneseFace(text), chosen);
    CLbArtTextParts::AttrQuery q;
    art->GetFontNames(1, q);
    EXPECT_EQ(q.faces.back(), chosen);
    std::vector<std::string> faces;
    frame->GetProperty(1, &faces, nullptr);
    EXPECT_EQ(faces.back(), chosen);
    // The frame's Latin face followed, as its two faces were the same.
    faces.clear();
    frame->GetProperty(15, &faces, nullptr);
    EXPECT_EQ(faces.back(), chosen);
    EXPECT_EQ(seal->Record().FaceName(), sealFace);
    EXPECT_EQ(calendar->m_param.dayFont.FaceName(), dayFace);

    AnswerPalette(RGB(200, 10, 20));
    ASSERT_TRUE(Frame().ExecuteCommand(1150));
    EXPECT_EQ(view->Host.UndoCount(), steps + 2);
    int32_t frameColour = 0;
    frame->GetProperty(4, &frameColour, nullptr);
    EXPECT_EQ(COLORREF(frameColour), RGB(200, 10, 20));
    q = {};
    art->GetFontNames(4, q);
    EXPECT_EQ(q.color, RGB(200, 10, 20));
    TextCommonAttrs c;
    text->GetProperty(CLbTextParts::KIND_FACE_COLOR, &c, nullptr);
    EXPECT_EQ(c.faceColor, RGB(200, 10, 20));
    EXPECT_EQ(FontBar().m_textColor->m_crColor, RGB(200, 10, 20));
    // The figure kept its line and fill.
    EXPECT_EQ(fig->Look().pen.crColor, pen.crColor);
    EXPECT_EQ(fig->Look().fill.crFace, RGB(1, 2, 3));
    // The same colour again changes nothing and takes no step.
    ASSERT_TRUE(Frame().ExecuteCommand(1150));
    EXPECT_EQ(view->Host.UndoCount(), steps + 2);
}

TEST_F(FormatBars, FigureBarChangesLinesAndFillsOfTheSelectedFiguresOnly)
{
    auto *fig = Add(sample::Figure(CLbFigParts::RECTANGLE, 0, 0, 100, 100, RGB(1, 2, 3)));
    GRADPARAM &g = fig->Look().fill.grad;
    g.nColorCount = 3;
    g.nPositions[0] = 0, g.nPositions[1] = 50, g.nPositions[2] = 100;
    g.crColors[0] = RGB(1, 1, 1), g.crColors[1] = RGB(2, 2, 2), g.crColors[2] = RGB(3, 3, 3);
    auto *line = Add(sample::Line(-100, -100, 50, 50));
    CLbTextParts *text = Text("abc");
    Idle();
    const size_t steps = view->Host.UndoCount();

    Choose(FigureBar().m_lineWidth, 6); // 1 mm
    EXPECT_EQ(fig->Look().pen.dWidth, 10);
    EXPECT_EQ(line->Look().pen.dWidth, 10);

    AnswerPalette(RGB(0, 128, 0));
    ASSERT_TRUE(Frame().ExecuteCommand(1260));
    EXPECT_EQ(fig->Look().pen.crColor, RGB(0, 128, 0));
    EXPECT_EQ(line->Look().pen.crColor, RGB(0, 128, 0));

    AnswerPalette(RGB(250, 0, 250));
    ASSERT_TRUE(Frame().ExecuteCommand(1134));
    EXPECT_EQ(fig->Look().fill.crFace, RGB(250, 0, 250));
    EXPECT_EQ(g.crColors[0], RGB(250, 0, 250));
    EXPECT_EQ(g.crColors[1], RGB(2, 2, 2));
    EXPECT_EQ(g.crColors[2], RGB(3, 3, 3));
    EXPECT_EQ(view->Host.UndoCount(), steps + 3);
    EXPECT_EQ(TextSize(text), 140);

    // A cut line for several parts leaves point editing alone; for one part
    // it switches it on.
    view->PointEditMode = 0;
    Choose(FigureBar().m_lineStyle, 6);
    EXPECT_EQ(fig->Look().pen.nLineType, 6);
    EXPECT_EQ(line->Look().pen.nLineType, 6);
    EXPECT_EQ(view->PointEditMode, 0);
    Page().Deselect(line);
    Page().Deselect(text);
    Choose(FigureBar().m_lineStyle, 7);
    EXPECT_EQ(fig->Look().pen.nLineType, 7);
    EXPECT_EQ(line->Look().pen.nLineType, 6);
    EXPECT_EQ(view->PointEditMode, 1);
}

TEST_F(FormatBars, MixedSelectionsShowTheCommonValueOrBlank)
{
    const std::string mincho = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";
    const std::string gothic = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";
    CLbFrameParts *a = MergeFrame(mincho, mincho);
    CLbFrameParts *b = MergeFrame(mincho, mincho);
    Idle();
    EXPECT_EQ(FontBar().m_faceJapanese->GetItemFaceName(FontBar().m_faceJapanese->currentIndex()), mincho);
    EXPECT_EQ(FontBar().m_faceLatin->currentIndex(), 0); // "the same as the Japanese face"

    // Japanese faces differ, Latin faces agree: the Japanese box is blank
    // and the Latin box shows the common Latin face.
    b->SetToolProperty(1, &gothic, nullptr);
    b->SetToolProperty(15, &mincho, nullptr);
    Frame().RefreshFormatBars();
    EXPECT_EQ(FontBar().m_faceJapanese->currentIndex(), -1);
    EXPECT_EQ(FontBar().m_faceLatin->GetItemFaceName(FontBar().m_faceLatin->currentIndex()), mincho);
    (void)a;

    // Text parts: equal sizes show, different colours blank the button.
    Page().Deselect(a);
    Page().Deselect(b);
    CLbTextParts *t1 = Text("abc");
    CLbTextParts *t2 = Text("def");
    int result = 0;
    t2->SetTextAttribute(nullptr, CLbTextParts::KIND_FACE_COLOR, uint32_t(RGB(9, 9, 9)), nullptr, result);
    Idle();
    EXPECT_EQ(FontBar().m_size->currentText(), QStringLiteral("14"));
    EXPECT_EQ(FontBar().m_textColor->m_crColor, 0xFFFFFFFFu);
    // A figure selected: the figure bar shows its line; a width not in the
    // list shows no item.
    auto *fig = Add(sample::Figure(CLbFigParts::RECTANGLE, 0, 0, 100, 100, RGB(1, 2, 3)));
    fig->Look().pen.dWidth = 7;
    Idle();
    EXPECT_EQ(FigureBar().m_lineWidth->currentIndex(), -1);
    EXPECT_EQ(FigureBar().m_fillColor->m_crColor, RGB(1, 2, 3));
    (void)t1;
}

TEST_F(FormatBars, WithNothingSuitableSelectedTheDocumentDefaultsChange)
{
    auto *fig = Add(sample::Figure(CLbFigParts::RECTANGLE, 0, 0, 100, 100, RGB(1, 2, 3)));
    DocDefaultAttributes &d = Doc().DefaultAttributes;
    d.textStyle.set<uint16_t>(ts::DecoJpn, 3); // bold italic
    ASSERT_EQ(d.textStyle.JpnFace(), d.textStyle.EngFace());
    const size_t steps = view->Host.UndoCount();

    CFontComboBox *box = FontBar().m_faceJapanese;
    int index = 0;
    while (index < box->count() && box->GetItemFaceName(index) == d.textStyle.JpnFace())
        ++index;
    ASSERT_LT(index, box->count());
    Choose(box, index);
    EXPECT_EQ(d.textStyle.JpnFace(), box->GetItemFaceName(index));
    EXPECT_EQ(d.textStyle.EngFace(), box->GetItemFaceName(index));
    EXPECT_EQ(d.textStyle.DecoEng() & 3, 3);
    TypeSize("9.5");
    EXPECT_EQ(d.textStyle.Size(), 95);
    EXPECT_EQ(view->Host.UndoCount(), steps);

    // A text part selected, nothing for the figure bar: its pen default.
    Page().Deselect(fig);
    Text("abc");
    Choose(FigureBar().m_lineWidth, 8);
    EXPECT_EQ(d.pen.dWidth, 30);
    EXPECT_EQ(fig->Look().pen.dWidth, 5);
    AnswerPalette(RGB(10, 20, 30));
    ASSERT_TRUE(Frame().ExecuteCommand(1134));
    EXPECT_EQ(d.fill.crFace, RGB(10, 20, 30));
    EXPECT_EQ(d.fill.grad.crColors[0], RGB(10, 20, 30));
    EXPECT_EQ(view->Host.UndoCount(), steps);
}

// The Latin face's bold and italic buttons act only on a Latin face of its
// own: they are grey while the Latin box shows （和文フォントと同じ）, for a
// selected text and for the text being typed, and usable once the text has
// a Latin face.
TEST_F(FormatBars, LatinStyleButtonsAreGreyWhileTheLatinFaceFollowsTheJapanese)
{
    CLbTextParts *text = Text("文字abc");
    Idle();
    auto usable = [&](unsigned id) {
        CToolButton *b = FontBar().Button(id);
        return b && b->isEnabled();
    };
    ASSERT_EQ(FontBar().m_faceLatin->currentIndex(), 0) << "a new text's Latin follows its Japanese face";
    EXPECT_TRUE(usable(32876));
    EXPECT_FALSE(usable(33007));
    EXPECT_FALSE(usable(33008));

    Choose(FontBar().m_faceLatin, 1);
    Idle();
    ASSERT_NE(FontBar().m_faceLatin->currentIndex(), 0);
    EXPECT_TRUE(usable(33007));
    EXPECT_TRUE(usable(33008));

    Choose(FontBar().m_faceLatin, 0);
    ASSERT_TRUE(view->Host.BeginPartEditing(&Page(), text));
    Idle();
    ASSERT_NE(view->TextPane, nullptr);
    EXPECT_EQ(FontBar().m_faceLatin->currentIndex(), 0);
    EXPECT_FALSE(usable(33007));
    EXPECT_FALSE(usable(33008));
    view->EndTextEditing();
}

TEST_F(FormatBars, ALockedPartDisablesEveryControlOfBothBars)
{
    auto *fig = Add(sample::Figure(CLbFigParts::RECTANGLE, 0, 0, 100, 100, RGB(1, 2, 3)));
    Idle();
    const unsigned ids[] = {1152, 2240, 1153, 1150, 1340, 1343, 1260, 1134};
    for (unsigned id : ids)
        EXPECT_TRUE(Frame().QueryCommand(id).m_enabled) << id;
    fig->SetLocked(1);
    Idle();
    for (unsigned id : ids)
        EXPECT_FALSE(Frame().QueryCommand(id).m_enabled) << id;
    EXPECT_FALSE(FontBar().m_size->isEnabled());
    EXPECT_FALSE(FigureBar().m_lineWidth->isEnabled());
}

TEST_F(FormatBars, DefaultsOfNewPartsAreKeptInTheSettingsAsSoonAsTheyChange)
{
    // A first start: the built-in defaults.
    DocDefaultAttributes &d = Doc().DefaultAttributes;
    EXPECT_EQ(d.textStyle.JpnFace(), "\x82\x6c\x82\x72 \x96\xbe\x92\xa9");
    EXPECT_EQ(d.textStyle.Size(), 140);
    EXPECT_EQ(d.textStyle.get<uint32_t>(ts::FaceColor), 0u);
    EXPECT_EQ(d.pen.nLineType, 1);
    EXPECT_EQ(d.pen.dWidth, 0.0);
    EXPECT_EQ(d.pen.crColor, 0u);
    EXPECT_EQ(d.fill.nFillMode, 0);
    EXPECT_EQ(d.outline.wRingCount, 1);

    profile.WriteProfileInt("Settings", "FigShadowVignette", 7);
    profile.WriteProfileInt("Settings", "FigbSnc", 1);
    Frame().LoadSaveDefaults(false);
    FigureDefaults figure = app->m_figureDefaults;
    figure.outline.wRingCount = 3;
    figure.outline.wSetting2 = 1;
    Frame().SetDefaultFigureAttributes(figure);
    Frame().SetDefaultLineParam({2, 4.0, RGB(1, 2, 3)});
    TEXTSTYLE style = app->m_textDefaults.style;
    style.SetSize(220);
    style.set<uint16_t>(ts::OtlSyncro, 1);
    Frame().StoreDefaultTextStyle(style, app->m_textDefaults.layout);

    // The settings hold them now, before any end of the program.
    FigureDefaults stored;
    LoadSaveFigureDefaults(profile, stored, false);
    EXPECT_EQ(stored.outline.wRingCount, 3);
    EXPECT_EQ(stored.pen.nLineType, 2);
    EXPECT_EQ(stored.pen.dWidth, 4.0);
    EXPECT_EQ(profile.GetProfileInt("TextStyle", "TextFontSize", 0), 220);
    EXPECT_EQ(profile.GetProfileInt("Settings", "FigShadowVignette", 0), 7);
    EXPECT_EQ(profile.GetProfileInt("Settings", "FigbSnc", 0), 1);

    // The next run's new documents take them.
    app->CloseAllDocuments(true);
    app.reset();
    Start();
    const DocDefaultAttributes &next = Doc().DefaultAttributes;
    EXPECT_EQ(next.outline.wRingCount, 3);
    EXPECT_EQ(next.outline.wSetting2, 1);
    EXPECT_EQ(next.pen.crColor, RGB(1, 2, 3));
    EXPECT_EQ(next.textStyle.Size(), 220);
    EXPECT_EQ(next.textStyle.get<uint16_t>(ts::OtlSyncro), 1);
    EXPECT_EQ(next.shadow[3], 7);
}

} // namespace

TEST_F(FormatBars, SetAsDefaultMakesAPartsAttributesTheDefaultsOfItsKind)
{
    // "デフォルトに設定" on one figure: its line and fill become the figure
    // defaults, kept in the settings and taken by the layout; on a text the
    // text defaults take its size; two parts selected: off.
    auto *fig = Add(sample::Figure(CLbFigParts::ELLIPSE, 0, 0, 100, 100, RGB(200, 10, 20)));
    fig->Look().pen.dWidth = 7;
    ASSERT_TRUE(fig->Look().SetShadow(1, 12, -8, 3, 0));
    fig->Look().shadowFill.crFace = RGB(9, 9, 90);
    Idle();
    ui::CmdUI state(33026);
    view->OnCmdMsg(33026, &state);
    ASSERT_TRUE(state.m_enabled);
    view->OnCmdMsg(33026, nullptr);
    EXPECT_EQ(app->m_figureDefaults.pen.dWidth, 7);
    EXPECT_EQ(app->m_figureDefaults.fill.crFace, RGB(200, 10, 20));
    EXPECT_EQ(Doc().DefaultAttributes.pen.dWidth, 7);
    // The shadow too.
    EXPECT_EQ(app->m_figureDefaults.shadow, (std::array<int32_t, 5>{1, 12, -8, 3, 0}));
    EXPECT_EQ(Doc().DefaultAttributes.shadow, (std::array<int32_t, 5>{1, 12, -8, 3, 0}));
    EXPECT_EQ(Doc().DefaultAttributes.shadowFill.crFace, RGB(9, 9, 90));
    FigureDefaults stored;
    LoadSaveFigureDefaults(profile, stored, false);
    EXPECT_EQ(stored.pen.dWidth, 7);
    EXPECT_EQ(stored.shadow[1], 12);

    Page().Deselect(nullptr);
    CLbTextParts *text = Text("abc");
    Idle();
    TypeSize("33");
    ASSERT_EQ(TextSize(text), 330);
    view->OnCmdMsg(33026, nullptr);
    EXPECT_EQ(app->m_textDefaults.style.Size(), 330);

    Page().Select(fig, 1);
    ui::CmdUI two(33026);
    view->OnCmdMsg(33026, &two);
    EXPECT_FALSE(two.m_enabled);
}

TEST_F(FormatBars, WhileATextIsTypedTheBarsActOnItsSelectedCharacters)
{
    // Another text stays selected on the label: the bars leave it alone and
    // change the text being typed, which shows its own values.
    CLbTextParts *other = Text("abc");
    CLbTextParts *typed = Text("宛名");
    Page().Deselect(other);
    view->Host.OnDoubleClick(&Page(), 0);
    ASSERT_NE(view->TextPane, nullptr);
    ASSERT_EQ(Page().m_pInPlaceEditPart, typed);
    Page().Select(other, 0);
    view->OnCmdMsg(32795, nullptr); // every character of the typed text
    const int otherSize = TextSize(other);
    Idle();

    TypeSize("24");
    EXPECT_EQ(typed->FirstCharStyle().Size(), 240);
    EXPECT_EQ(TextSize(other), otherSize);
    EXPECT_EQ(FontBar().m_size->currentText(), QStringLiteral("24"));

    AnswerPalette(RGB(10, 200, 30));
    ASSERT_TRUE(Frame().ExecuteCommand(1150));
    EXPECT_EQ(typed->FirstCharStyle().get<uint32_t>(ts::FaceColor), RGB(10, 200, 30));
    EXPECT_NE(other->FirstCharStyle().get<uint32_t>(ts::FaceColor), RGB(10, 200, 30));

    CFontComboBox *box = FontBar().m_faceJapanese;
    int index = 0;
    while (index < box->count() && box->GetItemFaceName(index) == typed->FirstCharStyle().JpnFace())
        ++index;
    ASSERT_LT(index, box->count());
    const std::string chosen = box->GetItemFaceName(index);
    const std::string otherFace = other->FirstCharStyle().JpnFace();
    Choose(box, index);
    EXPECT_EQ(typed->FirstCharStyle().JpnFace(), chosen);
    EXPECT_EQ(other->FirstCharStyle().JpnFace(), otherFace);

    // The bold button of the font bar reaches the pane through the view.
    EXPECT_EQ(Frame().QueryCommand(32876).m_check, 0);
    ASSERT_TRUE(Frame().ExecuteCommand(32876));
    EXPECT_EQ(typed->FirstCharStyle().DecoJpn() & 1, 1);
    EXPECT_EQ(Frame().QueryCommand(32876).m_check, 1);
    EXPECT_EQ(other->FirstCharStyle().DecoJpn() & 1, 0);
    EXPECT_TRUE(Doc().IsModified());

    // "デフォルトに設定" in the pane: new text takes the typed text's style.
    ASSERT_TRUE(Frame().ExecuteCommand(33026));
    EXPECT_EQ(app->m_textDefaults.style.Size(), 240);
    EXPECT_EQ(app->m_textDefaults.style.JpnFace(), chosen);
    EXPECT_EQ(Doc().DefaultAttributes.textStyle.Size(), 240);
    TextDefaults stored;
    LoadSaveTextDefaults(profile, stored, false);
    EXPECT_EQ(stored.style.Size(), 240);
}
