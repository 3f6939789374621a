// The sheet view copies labels that would draw as at the last paint from
// their kept pictures. After every change a user makes in the main window,
// what the design view shows must be exactly what a paint without the
// pictures shows.
#include "../support/SampleLayout.h"
#include "TestApp.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "view/VeskView.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr unsigned ID_ZOOM_IN = 32906;
constexpr unsigned ID_ZOOM_OUT = 32940;

struct SheetLabelPictures : ProgramFixture {
    CVeskView *view = nullptr;
    CVeskDoc *doc = nullptr;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
        doc = view->GetDocument();
        sample::MakeTwelveLabels(*doc, 30);
        view->OnPaperChanged();
        Frame().activateWindow();
        QApplication::setActiveWindow(&Frame());
        view->setFocus();
        QApplication::processEvents();
        Key(Qt::Key_W, Qt::ControlModifier); // the sheet view
        ASSERT_EQ(view->SheetView, 1);
        for (int i = 0; i < 3; ++i)
            Repaint(); // the labels are placed, then kept, then copied
    }
    // A key to the widget that has the focus, the design view.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(focus, view);
        QTest::keyClick(focus, Qt::Key(key), mods);
        QApplication::processEvents();
    }
    // A click on the item of a command in the main window's menu bar.
    void Menu(unsigned id)
    {
        QAction *item = MenuItem(Frame(), id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        QApplication::processEvents();
    }
    void Wheel(int delta)
    {
        const QPointF at(200, 200);
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
    }
    void Repaint()
    {
        view->InvalidateRect(nullptr, true);
        view->UpdateWindow();
    }
    // What the window shows now, against a paint of it without pictures.
    void ExpectFresh(const char *what)
    {
        view->UpdateWindow();
        const QImage shown = view->Mirror().Image().copy();
        view->SetLabelPicturesUsed(false);
        Repaint();
        const QImage fresh = view->Mirror().Image().copy();
        view->SetLabelPicturesUsed(true);
        EXPECT_TRUE(shown == fresh) << what;
        // Full repaints: the labels are placed, then kept, then copied.
        for (int i = 0; i < 3; ++i)
            Repaint();
        EXPECT_TRUE(view->Mirror().Image() == fresh) << what << ", repainted";
    }
};

TEST_F(SheetLabelPictures, EveryLabelIsKeptAndCopiedExactly)
{
    int kept = 0;
    for (const LabelPicture &p : view->KeptLabelPictures().labels)
        kept += p.pixels.isNull() ? 0 : 1;
    EXPECT_EQ(kept, 12);
    ExpectFresh("unchanged");
}

TEST_F(SheetLabelPictures, ChangesAUserMakesRepaintAsAFreshPaint)
{
    const std::pair<const char *, std::function<void()>> changes[] = {
        {"the next label (key Down)", [&] { Key(Qt::Key_Down); }},
        {"the previous label (key Up)", [&] { Key(Qt::Key_Up); }},
        {"zoom in", [&] { Menu(ID_ZOOM_IN); }},
        // A scroll draws only the strips that came into view, which may
        // differ from a whole paint in their seams: the whole window is
        // drawn again after it.
        {"scrolled by the wheel",
         [&] {
             Wheel(-120);
             view->InvalidateRect(nullptr, true);
         }},
        {"scrolled back",
         [&] {
             Wheel(120);
             view->InvalidateRect(nullptr, true);
         }},
        {"zoom out", [&] { Menu(ID_ZOOM_OUT); }},
        {"parts selected in the label view",
         [&] {
             Key(Qt::Key_W, Qt::ControlModifier);
             Key(Qt::Key_A, Qt::ControlModifier);
             Key(Qt::Key_W, Qt::ControlModifier);
         }},
        {"parts deleted in the label view",
         [&] {
             Key(Qt::Key_W, Qt::ControlModifier);
             Key(Qt::Key_A, Qt::ControlModifier);
             Key(Qt::Key_Delete);
             Key(Qt::Key_W, Qt::ControlModifier);
         }},
        {"a part's colour changed",
         [&] {
             auto *fig = dynamic_cast<CLbFigParts *>(doc->GetLabelPage(5)->GetParts().front());
             ASSERT_NE(fig, nullptr);
             fig->Look().fill.crFace = RGB(200, 0, 0);
             doc->UpdateAllViews(nullptr);
         }},
        {"the back of the sheet",
         [&] {
             doc->ActiveSide = !doc->ActiveSide;
             doc->UpdateAllViews(nullptr);
         }},
    };
    for (const auto &[what, change] : changes) {
        const int paints = view->PaintCount();
        change();
        view->UpdateWindow();
        EXPECT_GT(view->PaintCount(), paints) << what;
        ExpectFresh(what);
    }
}

TEST_F(SheetLabelPictures, AnotherSheetRepaintsAsAFreshPaint)
{
    FORMDATA cd = sample::CdSheet();
    doc->ChangePaper(cd, 1, 0, false);
    doc->UpdateAllViews(nullptr);
    ASSERT_EQ(view->SheetView, 1);
    ExpectFresh("two CD labels");
}

} // namespace
