// The layout window: a new layout opens in the design view between its
// rulers and shows the sheet; the rulers' scales, zero points and guide
// lines started from them; a layout file read into it.
#include "../support/SampleLayout.h"
#include "../support/Sjis.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/RulerBar.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/PropertySheet.h"
#include "view/PositionPage.h"
#include "view/SelectLblDlg.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QTemporaryDir>
#include "TestApp.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct DesignWindow : ::testing::Test {
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    std::unique_ptr<CVeskPrintApp> app;
    CVeskView *view = nullptr;
    CChildFrame *frame = nullptr;

    void SetUp() override
    {
        Profile::setApp(&profile);
        app = MakeTestApp(tmp, profile);
        ASSERT_TRUE(app->InitInstance());
        // The user chooses new: a layout on the paper used last.
        view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
        frame = dynamic_cast<CChildFrame *>(view->GetParentFrame());
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        if (app)
            app->CloseAllDocuments(true);
        app.reset();
        Profile::setApp(nullptr);
    }
    CVeskDoc *Doc() { return view->GetDocument(); }
};

TEST_F(DesignWindow, NewLayoutShowsTheSheetOnTheDesk)
{
    ASSERT_NE(view->CurPage, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_GT(view->width(), 400);
    // The whole label fits the window and is drawn white on the grey desk.
    const QImage shot = view->grab().toImage();
    const IntPoint centre = view->LPtoDP({0, 0});
    EXPECT_EQ(shot.pixel(centre.x, centre.y), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(3, 3), qRgb(192, 192, 192));
    const CPointD size = Doc()->GetLabelSize(view->CurPage);
    const IntPoint corner = view->LPtoDP({int(size.x / 2) + 20, int(size.y / 2) + 20});
    EXPECT_NE(shot.pixel(corner.x, corner.y), qRgb(255, 255, 255));
    // The zoom bar shows the zoom of the fitted label.
    app->MainFrame()->ExecuteCommand(32927);
    EXPECT_EQ(view->CurrentZoomPercent(), 100);
    EXPECT_EQ(app->MainFrame()->m_wndZoomBar.m_zoomText->text(), QStringLiteral("100.0"));
}

// A layout of a whole sheet shows its header where it prints, in the design
// view too. Japanese typed into a header whose face is a Latin serif one
// (which has no kana or kanji) comes in ＭＳ 明朝, as a header in ＭＳ 明朝
// itself shows it, not in ＭＳ ゴシック.
TEST_F(DesignWindow, AWholeSheetShowsItsHeaderAndSerifFacesBorrowMincho)
{
    ASSERT_EQ(Doc()->Sheet.layoutKind, 0);
    const CPointD size = Doc()->GetLabelSize(view->CurPage);
    // The header's line: 15 mm from the top, 12 points high, across the middle.
    const IntPoint a = view->LPtoDP({-400, int(-size.y / 2) + 140}), b = view->LPtoDP({400, int(-size.y / 2) + 210});
    const QRect band(QPoint(a.x, a.y), QPoint(b.x, b.y));
    ASSERT_GT(band.height(), 5);
    auto header = [&](const char *face) {
        Doc()->HeaderPosition = 2;
        Doc()->HeaderText = Sjis("見出し");
        Doc()->HeaderFontFace = Sjis(face);
        view->InvalidateRect(nullptr, true);
        QApplication::processEvents();
        return view->grab().toImage().copy(band);
    };
    auto inked = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    Doc()->HeaderPosition = 0;
    view->InvalidateRect(nullptr, true);
    QApplication::processEvents();
    EXPECT_EQ(inked(view->grab().toImage().copy(band)), 0) << "no header, nothing there";
    const QImage mincho = header("ＭＳ 明朝"), gothic = header("ＭＳ ゴシック");
    EXPECT_GT(inked(mincho), 20);
    ASSERT_NE(mincho, gothic);
    for (const char *serif : {"Nimbus Roman", "URW Bookman", "C059"}) {
        SCOPED_TRACE(serif);
        EXPECT_EQ(header(serif), mincho);
    }
    EXPECT_EQ(header("Nimbus Sans"), gothic);
}

TEST_F(DesignWindow, RulersShowTheLabelInMillimetres)
{
    EXPECT_FALSE(frame->m_wndHorRuler->isVisible());
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(CChildFrame::ID_SHOW_RULER));
    EXPECT_EQ(profile.GetProfileInt("Settings", "ShowRuler", 0), 1);
    QApplication::processEvents();
    ASSERT_TRUE(frame->m_wndHorRuler->isVisible());
    frame->UpdateRulers();
    CRulerBar &h = *frame->m_wndHorRuler, &v = *frame->m_wndVerRuler;
    const CRectD label = view->CurrentLabelRect();
    EXPECT_EQ(h.m_nAlongMm, int(label.Width() / 10));
    EXPECT_EQ(h.m_nZeroPos, view->LPtoDP({int(label.left), 0}).x);
    EXPECT_EQ(v.m_nZeroPos, view->LPtoDP({0, int(label.top)}).y);
    // Counted from the bottom right, the zeros move to those edges.
    app->MainFrame()->SetRulerOrigin(4);
    frame->UpdateRulers();
    EXPECT_EQ(h.m_nZeroPos, view->LPtoDP({int(label.right), 0}).x);
    EXPECT_EQ(v.m_nZeroPos, view->LPtoDP({0, int(label.bottom)}).y);
    // Scrolling moves the zero with the picture.
    const int zero = h.m_nZeroPos;
    view->ScrollToPosition({view->GetScrollPosition().x + 30, view->GetScrollPosition().y});
    EXPECT_EQ(h.m_nZeroPos, zero - 30);
}

TEST_F(DesignWindow, VerticalRulerNumbersStandBesideTheirTicks)
{
    app->MainFrame()->ExecuteCommand(CChildFrame::ID_SHOW_RULER);
    QApplication::processEvents();
    frame->UpdateRulers();
    CRulerBar &v = *frame->m_wndVerRuler;
    const QImage shot = v.grab().toImage();
    const RulerTicks t = CRulerBar::ChooseTicks(v.m_nAlongPixels, v.m_nAlongMm, v.m_nAcrossMm);
    const int off = v.m_nDrawOffsetY;
    // The numbers stand in the columns left of the finer ticks; no number
    // may cover the rows right around the long tick it names.
    auto inkNear = [&](int row) {
        for (int x = 1; x < 7; ++x)
            if (row >= 0 && row < shot.height() && qGray(shot.pixel(x, row)) < 96)
                return true;
        return false;
    };
    int checked = 0;
    for (int pos : CRulerBar::TickPositions(v.m_nZeroPos, v.m_nAlongPixels, v.m_nAlongMm, t.longStep, 0, shot.height())) {
        const int y = pos + off;
        if (y < 12 || y > shot.height() - 30)
            continue;
        ++checked;
        EXPECT_FALSE(inkNear(y + 1) || inkNear(y + 2)) << "a number runs across its tick at " << y;
        bool labelled = false;
        for (int row = y + 3; row < y + 20; ++row)
            labelled = labelled || inkNear(row);
        EXPECT_TRUE(labelled) << "no number after the tick at " << y;
    }
    EXPECT_GT(checked, 2);
}

TEST_F(DesignWindow, TheMouseOverTheViewShowsInTheStatusBarAndOnTheRulers)
{
    app->MainFrame()->ExecuteCommand(CChildFrame::ID_SHOW_RULER);
    app->MainFrame()->SetRulerOrigin(0);
    QApplication::processEvents();
    const CRectD label = view->CurrentLabelRect();
    const IntPoint corner = view->LPtoDP({int(label.left) + 103, int(label.top) + 251});
    QTest::mouseMove(view, QPoint(corner.x, corner.y));
    const QString shown = app->MainFrame()->GetPaneText(1);
    EXPECT_TRUE(shown.startsWith("  10 ,   25") || shown.startsWith("  10 ,   24") ||
                shown.startsWith("   9 ,   25"))
        << shown.toStdString();
    EXPECT_EQ(frame->m_wndHorRuler->CursorMark(), corner.x);
    EXPECT_EQ(frame->m_wndVerRuler->CursorMark(), corner.y);
}

TEST_F(DesignWindow, ClickOnTheRulerDragsANewGuideLine)
{
    app->MainFrame()->ExecuteCommand(CChildFrame::ID_SHOW_RULER);
    QApplication::processEvents();
    CRulerBar &h = *frame->m_wndHorRuler;
    const QPoint press(h.width() / 2, 10);
    QTest::mousePress(&h, Qt::LeftButton, {}, press);
    ASSERT_EQ(view->HorzGuides.size(), 1u);
    // Dropped inside the view, the guide stays where it was let go.
    const QPoint inView = h.mapFromGlobal(view->mapToGlobal(QPoint(100, 150)));
    QTest::mouseMove(&h, inView);
    QTest::mouseRelease(&h, Qt::LeftButton, {}, inView);
    ASSERT_EQ(view->HorzGuides.size(), 1u);
    EXPECT_NEAR(view->LPtoDP({0, int(view->HorzGuides[0])}).y, 150, 1);
    // Kept for the next window with one decimal and the point (Qt's own
    // formatting: the C library's follows the locale).
    EXPECT_EQ(profile.GetProfileString("Config", "GuidelineHorzPos", ""),
              QString::asprintf("%.1f", view->HorzGuides[0]).toStdString());
    EXPECT_EQ(profile.GetProfileInt("Config", "GuidelineData", 0), 1);
    // Dropped back on the ruler, outside the view, it is gone.
    QTest::mousePress(&h, Qt::LeftButton, {}, press);
    QTest::mouseRelease(&h, Qt::LeftButton, {}, press);
    EXPECT_EQ(view->HorzGuides.size(), 1u);
}

TEST_F(DesignWindow, ALayoutReadInStartsTheViewAfreshWithoutTheOldUndoSteps)
{
    view->CurPage->AddPart(sample::Figure(0, -100, -50, 100, 50, RGB(200, 200, 200)));
    ASSERT_TRUE(Doc()->SaveFile(tmp.filePath("one.vlf"), DOCMODE_LAYOUT));
    // Edits after it: two more parts, the second one undone.
    for (int i = 0; i < 2; ++i) {
        view->Host.PushUndo();
        view->CurPage->AddPart(sample::Figure(1, -50, 60 + 30 * i, 50, 80 + 30 * i, RGB(0, 0, 255)));
    }
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(57643));
    ASSERT_TRUE(view->Host.CanUndo() && view->Host.CanRedo());

    messages.answers = {IDNO};
    ASSERT_EQ(app->OpenDocumentFile(tmp.filePath("one.vlf")), Doc());
    EXPECT_EQ(view->CurLabel, 0);
    ASSERT_EQ(view->CurPage, Doc()->GetLabelPage(0));
    EXPECT_EQ(view->CurPage->GetParts().size(), 1u);
    EXPECT_FALSE(view->Host.CanUndo());
    EXPECT_FALSE(view->Host.CanRedo());
    EXPECT_FALSE(app->MainFrame()->QueryCommand(57643).m_enabled);
    EXPECT_FALSE(app->MainFrame()->ExecuteCommand(57644));
    EXPECT_EQ(view->CurPage->GetParts().size(), 1u);
}

TEST(RulerScale, TicksFollowPixelsPerTenMillimetres)
{
    struct Case {
        int alongPixels, alongMm, acrossMm;
        RulerTicks ticks;
    };
    const Case cases[] = {
        {340, 90, 50, {0, 1, 5, 10}},     // a 90 x 50 mm label at any zoom
        {34, 90, 50, {0, 1, 5, 10}},
        {1000, 210, 297, {0, 1, 5, 10}},  // 47 pixels per 10 mm
        {600, 210, 297, {0, 2, 10, 20}},  // 28.6
        {300, 210, 297, {0, 5, 25, 50}},  // 14.3
        {200, 210, 297, {1, 10, 50, 100}}, // under 12: an A4 sheet at low zoom
    };
    for (const Case &c : cases)
        EXPECT_EQ(CRulerBar::ChooseTicks(c.alongPixels, c.alongMm, c.acrossMm), c.ticks) << c.alongPixels;

    // Ticks run both ways from the zero, inside the ruler, and vanish when
    // closer than 5 pixels.
    EXPECT_EQ(CRulerBar::TickPositions(50, 100, 10, 5, 1, 120), (std::vector<int>{50, 100}));
    EXPECT_EQ(CRulerBar::TickPositions(60, 100, 10, 2, 1, 120), (std::vector<int>{60, 80, 100, 40, 20}));
    EXPECT_TRUE(CRulerBar::TickPositions(50, 40, 10, 1, 1, 120).empty());
}

} // namespace

TEST_F(DesignWindow, DoubleClickingAPartOpensItsSheetAndOKIsOneStep)
{
    auto *fig = sample::Figure(CLbFigParts::RECTANGLE, -100, -50, 100, 50, RGB(200, 220, 255));
    view->CurPage->AddPart(fig);
    view->CurPage->Select(fig, 0);
    QString caption;
    int pages = 0;
    // The sheet runs modally: answer it once it shows.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *sheet = dynamic_cast<ui::PropertySheet *>(w);
            if (!sheet || !sheet->isVisible())
                continue;
            caption = sheet->windowTitle();
            pages = sheet->GetPageCount();
            if (auto *page = dynamic_cast<CPositionPage *>(sheet->GetPage(pages - 1)))
                ui::FindControl<QLineEdit>(page, 1106)->setText("90");
            if (!sheet->PressOK())
                sheet->PressCancel();
        }
    });
    const IntPoint at = view->LPtoDP({0, 0});
    view->OnLButtonDblClk(0, CPointD{double(at.x), double(at.y)});
    EXPECT_EQ(caption, QStringLiteral("図形の設定"));
    EXPECT_EQ(pages, 1);
    EXPECT_DOUBLE_EQ(fig->GetAngle(), 270);
    EXPECT_EQ(view->Host.UndoCount(), 1u);
}

namespace {

TEST_F(DesignWindow, APictureDroppedOnTheWindowLandsOnTheLabelAndTheMenusArmTheTools)
{
    // A 640 x 480 picture at 96 dpi from a file manager, dropped over the
    // middle of the design view: 64 x 48 mm, centred there.
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    const QString path = tmp.filePath("photo.png");
    ASSERT_TRUE(img.save(path));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    CMainFrame *main = app->MainFrame();
    const IntPoint centre = view->LPtoDP({0, 0});
    const QPointF at = view->mapTo(main, QPoint(centre.x, centre.y));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(main, &drop);
    ASSERT_EQ(view->CurPage->GetParts().size(), 1u);
    CPointD c[4];
    view->CurPage->GetParts().front()->GetBoundPolygon(c, 0);
    CRectD box;
    GetBoundingRectD(4, c, box);
    EXPECT_NEAR(box.Width(), 640, 1);
    EXPECT_NEAR(box.Height(), 480, 1);
    EXPECT_NEAR(box.CenterPoint().x, 0, 2);
    EXPECT_NEAR(box.CenterPoint().y, 0, 2);

    // The Figure menu's line arms the rectangle tool.
    for (QAction *top : main->menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (a->data().toUInt() == CVeskView::kLineCommand)
                    a->trigger();
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Rect);
}

} // namespace

TEST_F(DesignWindow, LabelSwitchDialogFollowsTheViewAndRemembersBeingClosed)
{
    // Opened from the main window beside a sheet of 12 labels: a click on
    // label 4 makes it the view's label with no history; closing it is
    // remembered.
    sample::MakeTwelveLabels(*Doc(), 1);
    view->OnPaperChanged();
    view->CurPage->Select(view->CurPage->GetParts().front(), 0);
    view->OnCmdMsg(32785, nullptr); // 削除: a step to undo
    ASSERT_TRUE(view->Host.CanUndo());
    CMainFrame &frame = *app->MainFrame();
    ASSERT_TRUE(frame.ExecuteCommand(32957));
    CLabelChangeDlg *dlg = frame.LabelChangeDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->m_pView, view);
    const QRect label3 = sheetpicture::LabelRect(*Doc(), dlg->SheetRect(), 3);
    ASSERT_FALSE(label3.isEmpty());
    dlg->OnClickPicture(label3.center());
    EXPECT_EQ(view->CurLabel, 3);
    EXPECT_EQ(view->CurPage, Doc()->FrontPages[3].get());
    EXPECT_FALSE(view->Host.CanUndo());

    // The same command brings the one dialog to the front.
    ASSERT_TRUE(frame.ExecuteCommand(32957));
    EXPECT_EQ(frame.LabelChangeDlg(), dlg);

    dlg->OnCancel();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.LabelChangeDlg(), nullptr);
    EXPECT_EQ(profile.GetProfileInt("Settings", "ShowLabelDlg", -1), 0);
}

// A layout closed while the label switch dialog shows it: the dialog is
// painted and clicked before the main frame points it at the next layout,
// and must not reach the closed window's view or document.
TEST_F(DesignWindow, TheLabelSwitchDialogOutlivesTheLayoutItShows)
{
    CMainFrame &frame = *app->MainFrame();
    // A layout of twelve labels, opened by ファイル → 開く (in place of the
    // untouched new one).
    const QString twelve = tmp.filePath("twelve.VPF");
    {
        CVeskDoc doc;
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 1);
        ASSERT_TRUE(doc.SaveFile(twelve, DOCMODE_DOCUMENT));
    }
    app->fileDialogHook = [&](bool open, const QString &, QString &name) {
        name = twelve;
        return open;
    };
    QAction *open = MenuItem(frame, ui::ID_FILE_OPEN);
    ASSERT_NE(open, nullptr);
    open->trigger();
    CVeskView *second = CVeskView::Of(app->ActiveLayoutDocument());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetDocument()->LabelCount(), 12);
    QAction *labels = MenuItem(frame, 32957);
    ASSERT_NE(labels, nullptr);
    labels->trigger();
    CLabelChangeDlg *dlg = frame.LabelChangeDlg();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->m_pView, second);
    const QPoint label3 = sheetpicture::LabelRect(*second->GetDocument(), dlg->SheetRect(), 3).center();

    // ファイル → 閉じる; the closed window's view goes with the deferred
    // deletions, before the idle pass that points the dialog elsewhere.
    QAction *close = MenuItem(frame, ui::ID_FILE_CLOSE);
    ASSERT_NE(close, nullptr);
    close->trigger();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame.LabelChangeDlg(), dlg);
    dlg->m_picture->repaint();
    QTest::mouseClick(dlg->m_picture, Qt::LeftButton, {}, label3);
}

// Quitting by ファイル → 終了 with the label switch dialog open leaves it to
// open again at the next start: only the user's own close of the dialog
// says otherwise.
TEST_F(DesignWindow, QuittingWithTheLabelSwitchDialogOpenKeepsItForTheNextStart)
{
    sample::MakeTwelveLabels(*Doc(), 1);
    view->OnPaperChanged();
    Doc()->SetModifiedFlag(false);
    CMainFrame &frame = *app->MainFrame();
    QAction *open = MenuItem(frame, 32957);
    ASSERT_NE(open, nullptr);
    open->trigger();
    ASSERT_NE(frame.LabelChangeDlg(), nullptr);
    QAction *exit = MenuItem(frame, ui::ID_APP_EXIT);
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    EXPECT_FALSE(frame.isVisible());
    // As the program's loop ends, the windows still open are closed.
    QApplication::closeAllWindows();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.LabelChangeDlg(), nullptr);
    EXPECT_EQ(profile.GetProfileInt("Settings", "ShowLabelDlg", -1), 1);
}
