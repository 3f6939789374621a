// The print preview: its page arithmetic with one side or both, zooming,
// paging through the merge sheets, and what the printer and the plotter
// pictures show.
#include "../view/ViewFixture.h"

#include "parts/LbFigParts.h"
#include "parts/LbPage.h"
#include "print/PreviewPages.h"
#include "print/PreviewView.h"
#include "../support/Sjis.h"

#include <QAbstractButton>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// Pages count from 1 and sheets from 0. With both sides on, a sheet takes two pages, the odd one
// its front (side 1) and the even one its back (side 0), so page 4 is the back of sheet 1 and
// three sheets make six pages.
TEST(PreviewPages, PagesOfBothSidesAlternateFrontAndBack)
{
    PreviewPages p;
    p.SetSides(true, true, 3);
    EXPECT_EQ(p.count, 6);
    const struct {
        int page, side, sheet;
    } both[] = {{1, 1, 0}, {2, 0, 0}, {3, 1, 1}, {4, 0, 1}, {6, 0, 2}};
    for (const auto &c : both) {
        EXPECT_EQ(p.SideOfPage(c.page), c.side) << c.page;
        EXPECT_EQ(p.SheetOfPage(c.page), c.sheet) << c.page;
    }
    // With the back alone a page is a sheet again and the page's parity no longer tells the side:
    // page 3 is the back of sheet 2, where with both sides on it was a front.
    p.SetSides(false, true, 3);
    EXPECT_EQ(p.SideOfPage(3), 0);
    EXPECT_EQ(p.SheetOfPage(3), 2);
}

// SetSides has to carry the current page over to the new numbering. The remarks in the table count
// sheets from 1, unlike SheetOfPage: page 6 of both sides is the back of the third sheet, so with
// the fronts alone it becomes page 3.
TEST(PreviewPages, SwitchingSidesKeepsTheSheet)
{
    const struct {
        bool front, back; // before
        int page;
        bool toFront, toBack;
        int expected;
    } cases[] = {
        {true, false, 2, true, true, 3},  // front of sheet 2 -> page 3
        {false, true, 2, true, true, 4},  // back of sheet 2 -> page 4
        {true, true, 3, true, false, 2},  // front of sheet 2 -> page 2
        {true, true, 4, false, true, 2},  // back of sheet 2 -> page 2
        {true, true, 6, true, false, 3},
        {true, false, 3, false, false, 3}, // neither: the front
    };
    for (const auto &c : cases) {
        PreviewPages p;
        p.SetSides(c.front, c.back, 3);
        p.SetCurrent(c.page);
        p.SetSides(c.toFront, c.toBack, 3);
        EXPECT_EQ(p.current, c.expected) << c.page << " " << c.toFront << c.toBack;
        // The last row asks for neither side. One must stay on all the same, or there would be no
        // page to show.
        EXPECT_TRUE(p.front || p.back);
    }
    PreviewPages p;
    p.SetSides(true, false, 2);
    // A page number out of range is brought to the nearest end, 9 to 2 and -1 to 1, and the paging
    // in that direction is then closed.
    p.SetCurrent(9);
    EXPECT_EQ(p.current, 2);
    EXPECT_FALSE(p.CanGoNext());
    p.SetCurrent(-1);
    EXPECT_EQ(p.current, 1);
    EXPECT_FALSE(p.CanGoPrevious());
}

TEST(PreviewPages, ZoomStatesFromTheFitRatio)
{
    // The ratio comes back as a numerator and a denominator in whole numbers. The tighter
    // dimension gives it: here 550/1100 is smaller than 1000/800.
    int n, d;
    // A tall page in a wide area: the height decides.
    PreviewPages::FitRatio(800, 1100, 1000, 550, n, d);
    EXPECT_EQ(n, 550);
    EXPECT_EQ(d, 1100);
    // Here the width is tighter, 400/800 against 1000/400.
    PreviewPages::FitRatio(800, 400, 400, 1000, n, d);
    EXPECT_EQ(n, 400);
    EXPECT_EQ(d, 800);
    // State 0 is the fit itself, state 1 lies between it and full size, state 2 is the largest. A
    // fit of 3/5 gives 4/5 in the middle, which agrees with (3 + 5) / 2 over 5. A fit already
    // above 1:1 is kept by state 1, so zooming in never shrinks the page.
    const struct {
        int state, fitN, fitD, n, d;
    } cases[] = {{0, 1, 2, 1, 2}, {1, 1, 2, 1, 2}, {2, 1, 2, 1, 1}, {1, 3, 5, 4, 5},
                 {0, 3, 2, 3, 2}, {1, 3, 2, 3, 2}, {2, 3, 2, 4, 2}};
    for (const auto &c : cases) {
        PreviewPages::ZoomRatio(c.state, c.fitN, c.fitD, n, d);
        // Numerator and denominator are compared apart, so the ratio has to come back unreduced
        // where the table has it so: 4/2, not 2/1.
        EXPECT_EQ(n, c.n) << c.state << " " << c.fitN << ":" << c.fitD;
        EXPECT_EQ(d, c.d);
    }
}

struct Preview : ViewFixture {
    // Paints straight into an image of the canvas's size, so coordinates from PageRect are pixel
    // coordinates in it, and picture flags changed just before take effect without waiting for a
    // repaint.
    QImage Render(CVeskPreviewView &preview)
    {
        QImage image(preview.Canvas()->size(), QImage::Format_RGB32);
        QPainter p(&image);
        preview.PaintPage(p);
        return image;
    }
    // QRect's right and bottom are the last pixels inside it, hence the <= in both loops. The
    // rectangle must lie within the image.
    static int Count(const QImage &image, const QRect &r, bool (*match)(QRgb))
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += match(image.pixel(x, y)) ? 1 : 0;
        return n;
    }
    // The limits are loose so that slightly blended pixels still count, yet far enough apart that
    // no pixel is both red and dark.
    static bool Red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
    static bool Dark(QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; }
};

TEST_F(Preview, WithoutAPlotterItShowsNoCutPictureAndCannotCut)
{
    Open();
    // Set before the preview is made, because the number of sheets it pages through depends on it.
    doc->ContinuousMerge = 0;
    CVeskPreviewView preview(*view, false);
    preview.show();
    ASSERT_TRUE(preview.OnInitDialog());
    EXPECT_FALSE(preview.Button(1861)->isEnabled());
    EXPECT_FALSE(preview.Button(1861)->isChecked());
    EXPECT_FALSE(preview.plotterImage);
    EXPECT_FALSE(preview.Button(CVeskPreviewView::Cut)->isEnabled());
    // One sheet without continuous merge: no paging.
    EXPECT_FALSE(preview.Button(32856)->isEnabled());
    EXPECT_FALSE(preview.Button(32857)->isEnabled());
    EXPECT_TRUE(preview.Button(1858)->isChecked());
}

TEST_F(Preview, BothSidesPageThroughFrontsAndBacksAndPutTheSidesBack)
{
    Open();
    // The preview writes 0 or 2 here while it is open. Starting from 1 makes the last check prove
    // that the old value came back, not that one of its own was left.
    doc->PrintSides = 1;
    // Made with new so that it can be destroyed before the test ends: the destructor is what puts
    // PrintSides back.
    CVeskPreviewView *preview = new CVeskPreviewView(*view, true);
    preview->show();
    ASSERT_TRUE(preview->OnInitDialog());
    EXPECT_EQ(doc->PrintSides, 0);
    preview->Button(2091)->click();
    EXPECT_EQ(doc->PrintSides, 2);
    EXPECT_TRUE(preview->pages.Both());
    EXPECT_EQ(preview->pages.current, 1);
    EXPECT_EQ(preview->pages.SideOfPage(preview->pages.current), 1);
    preview->Button(1867)->click(); // the back alone
    EXPECT_FALSE(preview->pages.front);
    EXPECT_EQ(doc->PrintSides, 0);
    delete preview;
    EXPECT_EQ(doc->PrintSides, 1);
}

TEST_F(Preview, NextAndPreviousWalkTheMergeSheetsAndTheViewsPageComesBack)
{
    Open();
    // 30 records on 12 labels a sheet: three sheets.
    for (int i = 0; i < 30; ++i) {
        auto rec = doc->NewDataRecord(true);
        rec->SetCell(0, "r");
        doc->Records.push_back(rec);
    }
    doc->ContinuousMerge = 1;
    auto *preview = new CVeskPreviewView(*view, false);
    preview->show();
    ASSERT_TRUE(preview->OnInitDialog());
    EXPECT_EQ(preview->pages.count, 3);
    EXPECT_FALSE(preview->Button(32857)->isEnabled());
    preview->Button(32856)->click();
    preview->Button(32856)->click();
    EXPECT_EQ(preview->pages.current, 3);
    // PageIndex counts sheets from 0, so page 3 of the fronts is index 2.
    EXPECT_EQ(view->ScreenCounters.PageIndex, 2);
    EXPECT_FALSE(preview->Button(32856)->isEnabled());
    // Both sides: the front of the third sheet is page 5 of 6.
    preview->Button(2091)->click();
    EXPECT_EQ(preview->pages.current, 5);
    EXPECT_EQ(preview->pages.count, 6);
    EXPECT_EQ(view->ScreenCounters.PageIndex, 2);
    // One step back from page 5 is page 4, the back of the second sheet: side 0 and index 1.
    preview->Button(32857)->click();
    EXPECT_EQ(preview->pages.SideOfPage(preview->pages.current), 0);
    EXPECT_EQ(view->ScreenCounters.PageIndex, 1);
    // The page bar pages through too, and goes away when zoomed in.
    ASSERT_TRUE(preview->PageBar()->isVisibleTo(preview));
    EXPECT_EQ(preview->PageBar()->maximum(), 6);
    // The bar's value is the page number itself, from 1, and setting it moves the preview and the
    // view's sheet along.
    preview->PageBar()->setValue(1);
    EXPECT_EQ(preview->pages.current, 1);
    EXPECT_EQ(view->ScreenCounters.PageIndex, 0);
    preview->OnZoomIn();
    EXPECT_FALSE(preview->PageBar()->isVisibleTo(preview));
    delete preview;
    EXPECT_EQ(view->ScreenCounters.PageIndex, 0);
}

TEST_F(Preview, ZoomStepsAndAClickAtFullSizeGoesBackToTheWholePage)
{
    Open();
    CVeskPreviewView preview(*view, true);
    // The window has to be small enough for the page to be reduced: at a fit of 1:1 or more the
    // middle zoom equals the fit and the page would not grow.
    preview.resize(800, 600);
    preview.show();
    ASSERT_TRUE(preview.OnInitDialog());
    // Delivers the pending layout events first, so that PageRect is measured on the final canvas.
    QApplication::sendPostedEvents();
    const QRect whole = preview.PageRect();
    EXPECT_FALSE(preview.Button(32860)->isEnabled());
    preview.OnZoomIn();
    EXPECT_GT(preview.PageRect().width(), whole.width());
    // Zoom is at 1 after the step above, so this click goes on to 2, the last state, where zooming
    // in is switched off.
    preview.OnClickPage(preview.PageRect().center());
    EXPECT_EQ(preview.zoom, 2);
    EXPECT_FALSE(preview.Button(32859)->isEnabled());
    preview.OnClickPage(preview.PageRect().topLeft() + QPoint(5, 5));
    EXPECT_EQ(preview.zoom, 0);
    EXPECT_EQ(preview.PageRect().size(), whole.size());
    // Outside the page a click does nothing.
    preview.OnClickPage(QPoint(1, 1));
    EXPECT_EQ(preview.zoom, 0);
}

// Small text on the reduced page (the whole page and the middle zoom) is
// drawn in grey levels: aliased, strokes thinner than a pixel vanish and
// "Hello 印刷" reads "ello 印刷".
TEST_F(Preview, SmallTextIsSmoothedAtTheReducedZooms)
{
    Open();
    view->CurPage->RemoveAll();
    // Part coordinates are tenths of a millimetre from the label's centre, so this frame is 80 by
    // 20 mm.
    view->CurPage->AddPart(sample::Text(Sjis("Hello 印刷"), CRectD(-400, -100, 400, 100), 140));
    CVeskPreviewView preview(*view, true);
    preview.resize(600, 600);
    preview.show();
    ASSERT_TRUE(preview.OnInitDialog());
    QApplication::sendPostedEvents();
    for (int zoom : {0, 1}) {
        SCOPED_TRACE(zoom);
        ASSERT_EQ(preview.zoom, zoom);
        const QImage shown = preview.Canvas()->grab().toImage();
        // The text's frame in the first label, centred at (61.8, 42.65) mm on
        // the paper.
        const QRect page = preview.PageRect();
        // Pixels per tenth of a millimetre, 2100 being the paper's width. With a page 420 pixels
        // wide k is 0.2, and the frame starts 43 pixels from the page's left edge (218 * 0.2, cut)
        // and 65 from its top, 160 wide and 40 high.
        const double k = page.width() / 2100.0;
        const QRect inside(page.left() + int((618 - 400) * k), page.top() + int((426 - 100) * k), int(800 * k),
                           int(200 * k));
        const int dark = Count(shown, inside, Dark);
        // Grey begins where Dark ends, at 80, and stops at 220 to leave out the white paper.
        // Tinted pixels do not count.
        const int grey = Count(shown, inside, [](QRgb c) {
            return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= 80 && qRed(c) <= 220;
        });
        // Makes sure that text was drawn at all before its smoothness is judged.
        EXPECT_GT(dark + grey, 20);
        EXPECT_GT(grey, dark / 2) << dark << " dark pixels";
        // Moves on to the zoom which the next round expects at its start.
        QTest::mouseClick(preview.Button(32859), Qt::LeftButton); // 拡大
    }
}

TEST_F(Preview, ThePrinterPictureShowsTheInkThePlotterPictureOnlyTheCutLine)
{
    Open();
    view->CurPage->RemoveAll();
    view->CurPage->AddPart(sample::Figure(CLbFigParts::ROUND_RECT, -150, -100, 150, 100, RGB(255, 0, 0)));
    CLbFigParts *cut = sample::Figure(CLbFigParts::ROUND_RECT, -300, -180, 300, 180, RGB(0, 0, 255));
    // This figure stands for the cut line. Without its fill it cannot cover the smaller red figure
    // inside it, which the printer picture has to show.
    cut->Look().pen = {6, 0, 0};
    cut->Look().fill.nFillMode = 0;
    view->CurPage->AddPart(cut);
    CVeskPreviewView preview(*view, true);
    preview.resize(900, 900);
    preview.show();
    ASSERT_TRUE(preview.OnInitDialog());
    QApplication::sendPostedEvents();
    const QRect page = preview.PageRect();
    preview.plotterImage = false;
    const QImage printer = Render(preview);
    EXPECT_GT(Count(printer, page, Red), 20);
    preview.printerImage = false;
    preview.plotterImage = true;
    const QImage plotter = Render(preview);
    EXPECT_EQ(Count(plotter, page, Red), 0);
    EXPECT_GT(Count(plotter, page, Dark), 20);
    // Neither: a white page.
    preview.plotterImage = false;
    const QImage blank = Render(preview);
    // Two pixels are trimmed from each edge so that a line along the page's border does not count
    // as content.
    EXPECT_EQ(Count(blank, page.adjusted(2, 2, -2, -2), Dark), 0);
}

} // namespace
