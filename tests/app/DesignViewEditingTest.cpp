// Editing in the design view as a user does it in the running program: a
// click on empty label space, undo after the data window showed another
// label, undo before closing, the page number in the status bar and stamps
// being placed while the window repaints.
#include "../support/SampleLayout.h"
#include "TestApp.h"
#include "app/PartsDlgBar.h"
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbFrameParts.h"
#include "data/DataView.h"
#include "image/PictureFiles.h"
#include "parts/LbGroupParts.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"
#include "parts/VectorLook.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "props_figure/FigureSheet.h"
#include "platform/ui/CommandIds.h"
#include "textparts/LbDateParts.h"
#include "textparts/LbTextParts.h"
#include "textparts/table/LbHyouParts.h"
#include "view/InsertServices.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QCheckBox>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr unsigned kUndo = 57643, kRedo = 57644, kSelectNone = 32796, kOpenDataWindow = 32946,
                   kBrowser = 32829;
constexpr int kPagePane = 2; // the status bar pane of the page shown

CLbTextParts *TextAt(const char *cp932, int direction, CRectD frame)
{
    auto *text = new CLbTextParts;
    text->m_layout.SetDirection(direction);
    text->SetTextFrame(frame);
    text->ReplaceText(cp932);
    return text;
}

CRectD BoundsOf(CLbParts *part)
{
    CPointD c[4];
    part->GetBoundPolygon(c, 0);
    CRectD box;
    GetBoundingRectD(4, c, box);
    return box;
}

struct DesignViewEditing : DesignWindowFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(ShowLayout());
    }
    // A press and a release at one point of the label, as a click.
    void Click(double x, double y)
    {
        const QPoint at = OnSheet(x, y);
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
        Idle();
    }
    void Drag(double x1, double y1, double x2, double y2)
    {
        const QPoint from = OnSheet(x1, y1), to = OnSheet(x2, y2);
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, (from + to) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
        Idle();
    }
    std::vector<CLbParts *> Selection() { return {Page().GetSelection().begin(), Page().GetSelection().end()}; }
    int ListSelectionCount()
    {
        QListWidget *list = Frame().m_partsList->List();
        int n = 0;
        for (int i = 0; i < list->count(); ++i)
            n += list->item(i)->isSelected() ? 1 : 0;
        return n;
    }
    bool Enabled(unsigned id) { return Frame().QueryCommand(id).m_enabled; }
};

TEST_F(DesignViewEditing, AClickOnEmptyLabelSpaceSelectsNothing)
{
    CLbTextParts *across = TextAt("abc", 1, CRectD(-600, -800, -100, -700));
    CLbTextParts *down = TextAt("\x93\x8c\x8b\x9e", 0, CRectD(200, -800, 300, -300)); // 東京
    Page().AddPart(across);
    Page().AddPart(down);
    Page().Select(across, 0);
    Page().Select(down, 0);
    Menu(kSelectNone);
    Doc()->SetModifiedFlag(false);

    Click(600, 900);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(ListSelectionCount(), 0);

    // Both selected, then a click beside them: both deselected, and no
    // step to undo.
    Click(-300, -750);
    ASSERT_EQ(Selection(), std::vector<CLbParts *>{across});
    Page().Select(down, 0);
    Idle();
    Click(600, 900);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(ListSelectionCount(), 0);
    EXPECT_FALSE(Enabled(kUndo));
    EXPECT_FALSE(Doc()->IsModified());

    // Delete after the click removes nothing.
    Key(Qt::Key_Delete);
    EXPECT_EQ(Page().GetParts().size(), 2u);
}

TEST_F(DesignViewEditing, AClickBesideAPartOfAnyKindLeavesItUnselected)
{
    const struct {
        const char *what;
        std::function<CLbParts *()> make;
    } kinds[] = {
        {"text across", [] { return TextAt("abc", 1, CRectD(-200, -100, 200, 0)); }},
        {"text down", [] { return TextAt("abc", 0, CRectD(-50, -300, 50, 200)); }},
        {"date",
         [] {
             auto *d = new CLbDateParts;
             d->SetTextFrame(CRectD(-200, -100, 200, 0));
             d->m_strText = d->SetDateToNow(d->m_date);
             d->RebuildText();
             return static_cast<CLbParts *>(d);
         }},
        {"table",
         [] {
             auto *t = new CLbHyouParts;
             t->AddPoint({-200, -100});
             t->SetTableSize(300, 150);
             return static_cast<CLbParts *>(t);
         }},
        {"barcode",
         [] {
             auto *b = new CLbBarcodeParts;
             b->m_strData = "490123456789";
             b->AddPoint({-200, -100});
             b->SetSize(nullptr, 300, 120, {-200, -100});
             return static_cast<CLbParts *>(b);
         }},
        {"merge frame",
         [] {
             auto *f = new CLbFrameParts;
             f->AddPoint({-200, -100});
             f->MoveHandle(nullptr, 4, 300, 150);
             return static_cast<CLbParts *>(f);
         }},
        {"figure", [] { return static_cast<CLbParts *>(sample::Figure(1, -200, -100, 100, 50, RGB(200, 220, 255))); }},
        {"line", [] { return static_cast<CLbParts *>(sample::Line(-200, -100, 100, 50)); }},
        {"group",
         [] {
             auto *g = new CLbGroupParts;
             std::list<CLbParts *> kids{TextAt("abc", 1, CRectD(-200, -100, 0, 0)),
                                        sample::Figure(1, 0, -100, 100, 50, RGB(250, 200, 200))};
             g->AddParts(kids);
             return static_cast<CLbParts *>(g);
         }},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.what);
        Page().RemoveAll();
        CLbParts *part = kind.make();
        Page().AddPart(part);
        Idle();
        const CPointD centre = BoundsOf(part).CenterPoint();
        Click(centre.x, centre.y);
        EXPECT_EQ(Selection(), std::vector<CLbParts *>{part});
        Click(600, 900);
        EXPECT_TRUE(Selection().empty());
        Click(-700, 1200);
        EXPECT_TRUE(Selection().empty());
    }
}

// A 2 x 6 sheet with a page of its own for every label, and 20 records.
struct DesignViewWithRecords : DesignViewEditing {
    CDataView *data = nullptr;

    void SetUp() override
    {
        DesignViewEditing::SetUp();
        if (HasFatalFailure())
            return;
        sample::MakeTwelveLabels(*Doc(), 3);
        view->OnPaperChanged();
        for (int i = 0; i < 20; ++i) {
            auto r = Doc()->NewDataRecord(true);
            r->SetCell(0, std::to_string(i));
            Doc()->Records.push_back(r);
        }
        Menu(kOpenDataWindow);
        for (ui::View *v : Doc()->GetViews())
            if (auto *d = dynamic_cast<CDataView *>(v))
                data = d;
        ASSERT_NE(data, nullptr);
        Focus();
    }
    // A click on a cell of record r in the data window.
    void ClickRecord(int r)
    {
        const IntRect cell = data->GetCellRect(r, 1);
        const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        QTest::mouseClick(data, Qt::LeftButton, {}, at);
        Idle();
    }
    std::vector<CRectD> Boxes(CLbPage &page)
    {
        std::vector<CRectD> out;
        for (CLbParts *p : page.GetParts())
            out.push_back(BoundsOf(p));
        return out;
    }
};

TEST_F(DesignViewWithRecords, UndoAfterTheDataWindowShowedAnotherLabelLeavesThatLabelAlone)
{
    CLbPage *first = view->CurPage;
    ASSERT_EQ(view->CurLabel, 0);
    ASSERT_TRUE(Frame().ExecuteCommand(CVeskView::kEllipseCommand));
    Drag(-100, 0, 50, 100);
    ASSERT_EQ(first->GetParts().size(), 4u);
    ASSERT_TRUE(Enabled(kUndo));

    // Label 5 holds a line more than label 1 held.
    Doc()->GetLabelPage(4)->AddPart(sample::Line(-300, 100, 300, 150));
    ClickRecord(4);
    ASSERT_EQ(view->CurLabel, 4);
    CLbPage *fifth = view->CurPage;
    ASSERT_NE(fifth, first);
    const std::vector<CRectD> before = Boxes(*fifth);

    // Back in the design view: nothing of label 1 can come over label 5.
    Click(0, 190);
    ASSERT_EQ(QApplication::focusWidget(), view);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->CurPage, fifth);
    EXPECT_EQ(Boxes(*fifth), before);
    EXPECT_EQ(first->GetParts().size(), 4u);
    EXPECT_FALSE(Enabled(kUndo));

    // An edit of label 5 undoes on label 5.
    Page().Select(fifth->GetParts().front(), 0);
    Key(Qt::Key_Right);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Boxes(*fifth), before);
}

TEST_F(DesignViewWithRecords, ThePagePaneShowsThePageOfTheRecordAndGoesWithTheRecords)
{
    auto pane = [&] {
        Idle();
        return Frame().GetPaneText(kPagePane);
    };
    EXPECT_EQ(pane(), QStringLiteral("page:1"));
    ClickRecord(15); // the fourth label of the second page
    ASSERT_EQ(view->CurLabel, 3);
    EXPECT_EQ(view->ScreenCounters.PageIndex, 1);
    EXPECT_EQ(pane(), QStringLiteral("page:2"));
    ClickRecord(2);
    EXPECT_EQ(pane(), QStringLiteral("page:1"));

    // A layout without records shows no page; closing it leaves none.
    messages.answers = {IDNO}; // the records are not saved
    app->OnFileNewA4();
    Idle();
    EXPECT_EQ(pane(), QString());
    app->CloseAllDocuments(true);
    EXPECT_EQ(pane(), QString());
}

TEST_F(DesignViewEditing, UndoAndRedoLeaveTheDocumentToBeSaved)
{
    const QString file = tmp.filePath("undo.vpf");
    ASSERT_TRUE(Frame().ExecuteCommand(CVeskView::kRectangleCommand));
    Drag(-300, -300, 0, -100);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    // Saved as the user saves: 名前を付けて保存 answered with the file.
    app->fileDialogHook = [&](bool, const QString &, QString &name) {
        name = file;
        return true;
    };
    Menu(ui::ID_FILE_SAVE_AS);
    ASSERT_FALSE(Doc()->IsModified());

    Menu(kUndo);
    EXPECT_TRUE(Page().GetParts().empty());
    EXPECT_TRUE(Doc()->IsModified());

    Menu(ui::ID_FILE_SAVE);
    ASSERT_FALSE(Doc()->IsModified());
    Menu(kRedo);
    EXPECT_EQ(Page().GetParts().size(), 1u);
    EXPECT_TRUE(Doc()->IsModified());

    // Closing asks; Cancel keeps the window and the work.
    messages.answers = {IDCANCEL};
    Menu(kUndo);
    Frame().ExecuteCommand(ui::ID_FILE_CLOSE);
    Idle();
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(app->ActiveLayoutDocument(), Doc());
}

// The material browser hands over a stamp material of one colour.
struct StampBrowser : InsertServices {
    CLbParts *RunBrowser(CVeskView &, int &kind) override
    {
        QImage img(400, 400, QImage::Format_RGB32);
        img.fill(QColor(255, 0, 0));
        auto *picture = new CLbImageParts(CRectD(0, 0, 200, 200));
        MemBlock bits = PackedDibFromImage(img, nullptr);
        picture->SetPackedDib(bits);
        kind = 1;
        return picture;
    }
};

TEST_F(DesignViewEditing, StampsBeingPlacedStayOnTheScreenThroughARepaint)
{
    StampBrowser browser;
    InsertServices *previous = InsertServices::Install(&browser);
    Menu(kBrowser);
    ASSERT_EQ(view->CurrentToolKind(), CLbToolSet::Point);
    Click(-400, -400);
    Click(300, 200);
    EXPECT_TRUE(Page().GetParts().empty());

    // The window made smaller: the label is drawn again at a new zoom.
    Frame().resize(1000, 760);
    Idle();
    const QImage shot = view->grab().toImage();
    for (const QPoint at : {OnSheet(-400, -400), OnSheet(300, 200)}) {
        SCOPED_TRACE(at.x());
        EXPECT_EQ(shot.pixelColor(at * shot.devicePixelRatio()), QColor(255, 0, 0));
    }

    // A right click places them, and they stay as parts.
    QTest::mouseClick(view, Qt::RightButton, {}, OnSheet(0, 0));
    Idle();
    EXPECT_EQ(Page().GetParts().size(), 1u);
    InsertServices::Install(previous);
}

} // namespace

TEST_F(DesignViewEditing, AShadowShowsGreyAtOnceWhenTickedAndGoesWhenUnticked)
{
    // A rectangle and a line drawn with their tools, then 影 ticked in the
    // figure settings and OK: the shadow shows on the white label in grey,
    // all of it, without a redraw of the window; unticked, it goes again.
    struct Case {
        unsigned command;
        CRectD drag;
        // Points on the shadow, beyond the part's frame and handles.
        std::vector<CPointD> onShadow;
    } cases[] = {
        // The outline's shadow lies 10 % of the size right and down: its
        // right edge at x = 600, its bottom at y = 600.
        {CVeskView::kRectangleCommand, {-500, -500, 500, 500}, {{600, 100}, {100, 600}}},
        // A line from top right to bottom left: its shadow, 80 right and
        // 80 down, runs beside it from (480, -320) to (-320, 480).
        {CVeskView::kLineCommand, {400, -400, -400, 400}, {{440, -280}, {80, 80}, {-280, 440}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(Frame().ExecuteCommand(c.command));
        Drag(c.drag.left, c.drag.top, c.drag.right, c.drag.bottom);
        ASSERT_EQ(Page().GetSelection().size(), 1u);
        auto *part = dynamic_cast<VectorPart *>(Page().GetSelection().front());
        ASSERT_NE(part, nullptr);
        auto tickShadow = [&] {
            bool clicked = false;
            QTimer::singleShot(0, [&] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    auto *sheet = dynamic_cast<CFigureSheet *>(w);
                    if (!sheet || !sheet->isVisible())
                        continue;
                    for (int i = 0; i < sheet->GetPageCount(); ++i)
                        if (sheet->GetPage(i) == &sheet->m_set.m_shadowPage)
                            sheet->SetActivePage(i);
                    if (auto *box = ui::FindControl<QCheckBox>(&sheet->m_set.m_shadowPage, 1430)) {
                        box->click();
                        clicked = true;
                    }
                    if (!sheet->PressOK())
                        sheet->PressCancel();
                }
            });
            EXPECT_TRUE(Frame().ExecuteCommand(32867)); // 図形の設定
            Idle();
            EXPECT_TRUE(clicked);
            view->UpdateWindow();
        };
        const QImage &img = view->Mirror().Image();
        // The darkest pixel of a short run across the shadow's edge.
        auto darkestNear = [&](CPointD at) {
            const IntPoint p = view->LPtoDP({int(at.x), int(at.y)});
            int best = 255 * 3 + 1;
            QRgb found = 0;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const QRgb px = img.pixel(p.x + dx, p.y + dy);
                    if (qRed(px) + qGreen(px) + qBlue(px) < best) {
                        best = qRed(px) + qGreen(px) + qBlue(px);
                        found = px;
                    }
                }
            return QColor(found);
        };
        tickShadow();
        ASSERT_EQ(part->Look().shadowKind, 1);
        for (CPointD at : c.onShadow) {
            const QColor px = darkestNear(at);
            EXPECT_LT(px.red(), 200) << at.x << "," << at.y << " " << px.name().toStdString();
            EXPECT_EQ(px.red(), px.green()) << at.x << "," << at.y;
            EXPECT_EQ(px.green(), px.blue()) << at.x << "," << at.y;
        }
        tickShadow();
        ASSERT_EQ(part->Look().shadowKind, 0);
        for (CPointD at : c.onShadow)
            EXPECT_EQ(darkestNear(at), QColor(Qt::white)) << at.x << "," << at.y;
        // The next part is drawn on an empty label.
        Page().RemoveAll();
        view->update();
        Idle();
        view->UpdateWindow();
    }
}
