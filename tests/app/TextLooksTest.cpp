// What the label and the sheets' previews show of a text as it was set in
// its sheet: a see-through box recoloured, a cut text, an outline-only art
// text. Each sheet is reached through the menu and worked with clicks.
#include "TestApp.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/PaletteDialog.h"
#include "parts/LbPage.h"
#include "platform/ui/Dialog.h"
#include "props_text/ArtTextSheet.h"
#include "props_text/FontSheet.h"
#include "textengine/TextRecords.h"
#include "textparts/LbArtTextParts.h"
#include "textparts/LbTextParts.h"
#include "support/ShownWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

constexpr unsigned kTextProperties = 32870;
// The cut-line colour the design view reads at its start: a green no text
// of these tests has of its own.
constexpr COLORREF kCutGreen = RGB(0, 170, 0);

int Count(const QImage &image, const std::function<bool(const QColor &)> &is, QRect within = {})
{
    if (within.isNull())
        within = image.rect();
    int n = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            n += is(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// A click on a check box's square (its middle may lie past its caption,
// where a click does nothing).
void ClickBox(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

bool Reddish(const QColor &c)
{
    return c.red() > 200 && c.green() < 170 && c.blue() < 170 && c.red() - c.blue() > 60;
}
bool Bluish(const QColor &c)
{
    return c.blue() > 200 && c.red() < 170 && c.green() < 170 && c.blue() - c.red() > 60;
}
bool CutGreen(const QColor &c)
{
    return c.green() > 120 && c.red() < 90 && c.blue() < 90;
}
bool Dark(const QColor &c)
{
    return c.red() < 70 && c.green() < 70 && c.blue() < 70;
}

struct TextLooks : StartedApp {
    CVeskView *view = nullptr;

    void SetUp() override
    {
        profile.WriteProfileInt("Config", "CutlineColor", int(kCutGreen));
        StartedApp::SetUp();
        if (HasFatalFailure())
            return;
        view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
    }
    QImage Window()
    {
        view->UpdateWindow();
        return view->grab().toImage();
    }
    // The properties of the selection through the main window's menu; act
    // works the sheet of class T once it shows and ends it.
    template <class T> bool Properties(std::function<void(T &)> act)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            if (T *sheet = ShownTopLevel<T>()) {
                shown = true;
                act(*sheet);
            }
        });
        QAction *item = MenuItem(*app->MainFrame(), kTextProperties);
        if (!item || !item->isEnabled())
            return false;
        item->trigger();
        QApplication::processEvents();
        return shown;
    }
    // A text "ABC" of that size (tenths of a point), selected.
    CLbTextParts *AddText(uint16_t size = 300)
    {
        auto *p = new CLbTextParts;
        p->m_layout.SetDirection(1);
        p->SetTextFrame(CRectD(-300, -100, 300, 100));
        TEXTSTYLE s = DefaultTextStyle();
        s.SetSize(size);
        p->m_insertStyle = s;
        p->ReplaceText("ABC");
        view->CurPage->AddPart(p);
        view->CurPage->Select(p, 0);
        view->ui::View::InvalidateRect(nullptr, true);
        return p;
    }
    // A text of 20 points in a box filled with one colour, seen through at
    // 40 percent, selected.
    CLbTextParts *AddBoxedText(COLORREF fill)
    {
        CLbTextParts *p = AddText(200);
        p->m_frameFig.Look().fill.nFillMode = 1;
        p->m_frameFig.Look().fill.crFace = fill;
        BLOCKEFFECT effect;
        effect.nTransparency = 40;
        p->SetBlockEffect(effect);
        return p;
    }
    CLbArtTextParts *OnlyArtText()
    {
        CLbArtTextParts *art = nullptr;
        for (CLbParts *p : view->CurPage->GetParts())
            if (auto *a = dynamic_cast<CLbArtTextParts *>(p))
                art = a;
        return art;
    }
    // An art text typed into its sheet (act may tick more), placed at the
    // centre of the label.
    CLbArtTextParts *InsertArtText(const std::function<void(CArtTextSheet &)> &act = {})
    {
        QTimer::singleShot(0, [&] {
            if (CArtTextSheet *sheet = ShownTopLevel<CArtTextSheet>()) {
                sheet->m_textPage.TextEdit()->setText(QStringLiteral("CUTOUT"));
                if (act)
                    act(*sheet);
                if (!sheet->PressOK())
                    sheet->PressCancel();
            }
        });
        QAction *item = MenuItem(*app->MainFrame(), CVeskView::kArtTextCommand);
        if (!item)
            return nullptr;
        item->trigger();
        QApplication::processEvents();
        const CPointD d = view->LPtoDPExact({0, 0});
        const QPoint at(int(std::round(d.x)), int(std::round(d.y)));
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        return OnlyArtText();
    }
};

} // namespace

TEST_F(TextLooks, ASeeThroughBoxShowsTheColourChosenInItsSheet)
{
    AddBoxedText(RGB(255, 0, 0));
    ASSERT_GT(Count(Window(), Reddish), 2000) << "the red box shows through";

    bool picked = false;
    ASSERT_TRUE(Properties<CFontSheet>([&](CFontSheet &sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i) == &sheet.m_paintPage)
                sheet.SetActivePage(i);
        // The pop-up under the face colour button: the blue of the basic
        // colours' row.
        QTimer::singleShot(0, [&] {
            if (CPaletteDialog *popup = ShownTopLevel<CPaletteDialog>()) {
                const QPoint cell = popup->GridRect().topLeft() + QPoint(3 * 16 + 8, 10 * 16 + 8);
                QTest::mouseClick(popup, Qt::LeftButton, {}, cell);
                picked = true;
            }
        });
        QTest::mouseClick(sheet.m_paintPage.OwnButton(), Qt::LeftButton);
        sheet.PressOK();
    }));
    ASSERT_TRUE(picked);

    const QImage after = Window();
    EXPECT_GT(Count(after, Bluish), 2000) << "the box in its new colour";
    EXPECT_LT(Count(after, Reddish), 50) << "nothing left of the old box";
}

// A see-through or blurred text keeps the whole of its box: the picture the
// effect is worked on holds the box's margins, not only the text. (A blurred
// box fades towards its edge, so any tint of red counts there.)
TEST_F(TextLooks, ABoxWithABlockEffectKeepsItsMargins)
{
    CLbTextParts *text = AddBoxedText(RGB(255, 0, 0));
    text->m_dMarginX = text->m_dMarginY = 15; // 1.5 mm
    view->SetFixedZoom(5);                    // 200 %: 1 mm is 7.5 pixels
    auto box = [&](bool faint) {
        view->ui::View::InvalidateRect(nullptr, true);
        const QImage shot = Window();
        QRect r;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (faint ? c.red() - c.blue() > 12 && c.red() - c.green() > 12 : Reddish(c))
                    r = r.isNull() ? QRect(x, y, 1, 1) : r.united(QRect(x, y, 1, 1));
            }
        return r;
    };
    text->SetBlockEffect(BLOCKEFFECT{});
    const QRect whole = box(false);
    ASSERT_FALSE(whole.isNull());
    const struct Case {
        const char *what;
        BLOCKEFFECT effect;
        int slack;
    } cases[] = {{"see-through", {40, 0}, 1}, {"blurred", {0, 4}, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        text->SetBlockEffect(c.effect);
        const QRect seen = box(c.effect.nBlur != 0);
        EXPECT_LE(std::abs(seen.left() - whole.left()), c.slack);
        EXPECT_LE(std::abs(seen.right() - whole.right()), c.slack);
        EXPECT_LE(std::abs(seen.top() - whole.top()), c.slack);
        EXPECT_LE(std::abs(seen.bottom() - whole.bottom()), c.slack);
    }
}

// The margin typed on 背景色 changes the box on the screen at once: where
// the smaller box leaves the old one's edge, and where the larger one
// reaches, the view shows what a full repaint shows.
TEST_F(TextLooks, AChangedBoxMarginShowsAtOnce)
{
    CLbTextParts *text = AddBoxedText(RGB(255, 0, 0));
    text->SetBlockEffect(BLOCKEFFECT{});
    text->m_dMarginX = text->m_dMarginY = 40;
    for (const char *typed : {"0", "6"}) {
        SCOPED_TRACE(typed);
        Window();
        ASSERT_TRUE(Properties<CFontSheet>([&](CFontSheet &sheet) {
            for (int i = 0; i < sheet.GetPageCount(); ++i)
                if (sheet.GetPage(i) == &sheet.m_paintPage)
                    sheet.SetActivePage(i);
            auto *margin = ui::FindControl<QLineEdit>(&sheet.m_paintPage, 1163);
            ASSERT_NE(margin, nullptr);
            QApplication::setActiveWindow(&sheet);
            QTest::mouseClick(margin, Qt::LeftButton);
            QWidget *focus = QApplication::focusWidget();
            ASSERT_EQ(focus, margin);
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focus, QString::fromLatin1(typed));
            sheet.PressOK();
        }));
        EXPECT_DOUBLE_EQ(text->m_dMarginX, std::atoi(typed) * 10.0);
        const QImage shown = Window();
        view->ui::View::InvalidateRect(nullptr, true);
        const QImage repainted = Window();
        EXPECT_EQ(Count(shown, Reddish), Count(repainted, Reddish));
        EXPECT_TRUE(shown == repainted);
    }
}

TEST_F(TextLooks, TheBoxTransparencyThatTextsDoNotKeepIsGreyed)
{
    AddBoxedText(RGB(255, 0, 0));
    int enabled = -1;
    ASSERT_TRUE(Properties<CFontSheet>([&](CFontSheet &sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i) == &sheet.m_paintPage)
                sheet.SetActivePage(i);
        if (QWidget *slider = ui::FindControl<QWidget>(&sheet.m_paintPage, 2272))
            enabled = slider->isEnabled() ? 1 : 0;
        sheet.PressCancel();
    }));
    EXPECT_EQ(enabled, 0);
}

TEST_F(TextLooks, TheTextSheetsPreviewsShowACutTextAsItsOutlineInTheCutColour)
{
    AddText();
    int dark[2] = {-1, -1}, green[2] = {-1, -1};
    ASSERT_TRUE(Properties<CFontSheet>([&](CFontSheet &sheet) {
        auto *cut = ui::FindControl<QCheckBox>(&sheet.m_stylePage, 2037);
        if (cut) {
            ClickBox(cut);
            QApplication::processEvents();
            for (int i = 0; i < 2; ++i) {
                const QImage shown = sheet.m_preview[i].viewport()->grab().toImage();
                // Inside the preview's black frame.
                const QRect inside = shown.rect().adjusted(2, 2, -2, -2);
                dark[i] = Count(shown, Dark, inside);
                green[i] = Count(shown, CutGreen, inside);
            }
        }
        sheet.PressCancel();
    }));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dark[i], 0) << "no solid black text";
        EXPECT_GT(green[i], 20) << "the outline in the cut-line colour";
    }
}

TEST_F(TextLooks, CutTickedWhileInsertingAnArtTextStaysOn)
{
    CLbArtTextParts *art = InsertArtText([](CArtTextSheet &sheet) {
        if (auto *cut = ui::FindControl<QCheckBox>(&sheet.m_textPage, 2037))
            ClickBox(cut);
    });
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->m_wOutlineOnly, 1);
    EXPECT_TRUE(art->IsBlankStyle());

    // Its sheet shows the box ticked.
    int ticked = -1;
    if (!view->CurPage->IsSelected(art))
        view->CurPage->Select(art, 0);
    ASSERT_TRUE(Properties<CArtTextSheet>([&](CArtTextSheet &sheet) {
        if (auto *cut = ui::FindControl<QCheckBox>(&sheet.m_textPage, 2037))
            ticked = cut->isChecked() ? 1 : 0;
        sheet.PressCancel();
    }));
    EXPECT_EQ(ticked, 1);
}

TEST_F(TextLooks, AnOutlineOnlyArtTextShowsInTheCutLineColourOnScreen)
{
    CLbArtTextParts *art = InsertArtText();
    ASSERT_NE(art, nullptr);
    const QRect box = [&] {
        CPointD c[4];
        art->GetBoundPolygon(c, 0);
        const CPointD a = view->LPtoDPExact(c[0]), b = view->LPtoDPExact(c[2]);
        return QRect(QPoint(int(std::min(a.x, b.x)), int(std::min(a.y, b.y))),
                     QPoint(int(std::max(a.x, b.x)), int(std::max(a.y, b.y))))
            .adjusted(2, 2, -2, -2);
    }();
    ASSERT_GT(Count(Window(), Dark, box), 100) << "the solid black art text first";

    // Cut through its own sheet.
    ASSERT_TRUE(Properties<CArtTextSheet>([&](CArtTextSheet &sheet) {
        if (auto *cut = ui::FindControl<QCheckBox>(&sheet.m_textPage, 2037))
            ClickBox(cut);
        sheet.PressOK();
    }));
    ASSERT_EQ(art->m_wOutlineOnly, 1);
    // Without the selection's handles, which are black.
    view->CurPage->Deselect(nullptr);
    view->ui::View::InvalidateRect(nullptr, true);
    const QImage shown = Window();
    EXPECT_EQ(Count(shown, Dark, box), 0) << "no black on screen";
    EXPECT_GT(Count(shown, CutGreen, box), 20) << "the outline in the cut-line colour";
}
