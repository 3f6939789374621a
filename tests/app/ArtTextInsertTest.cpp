// An art text made through its sheet in the running program: along an arc,
// filled with a gradient and extruded, placed with a click on the label.
#include "TestApp.h"

#include "foundation/widgets/ColorButton.h"
#include "parts/LbPage.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "props_figure/GradientTools.h"
#include "props_parts/PartPageSheets.h"
#include "props_text/ArtTextSheet.h"
#include "textparts/LbArtTextParts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct ArtTextInsert : StartedApp {
    CVeskView *view = nullptr;

    void SetUp() override
    {
        StartedApp::SetUp();
        if (HasFatalFailure())
            return;
        view = ShowNewLayout(*app);
        ASSERT_NE(view, nullptr);
    }
    int GradientInk()
    {
        const QImage shot = view->grab().toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += c.saturation() > 80 && c.hue() >= 20 && c.hue() <= 70 ? 1 : 0;
            }
        return n;
    }
    // Answers the art-text sheet as soon as it shows; false when none did.
    static void WhenSheetShows(bool &shown, std::function<void(CArtTextSheet &)> answer)
    {
        QTimer::singleShot(0, [&shown, answer] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *sheet = dynamic_cast<CArtTextSheet *>(w);
                if (!sheet || !sheet->isVisible())
                    continue;
                shown = true;
                answer(*sheet);
            }
        });
    }
    void Click(double x, double y)
    {
        const CPointD d = view->LPtoDPExact({x, y});
        const QPointF at(std::round(d.x), std::round(d.y));
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(view, &release);
    }
};

} // namespace

TEST_F(ArtTextInsert, AnArcTextWithAGradientAndDepthLandsOnTheLabel)
{
    const int before = GradientInk();
    bool shown = false;
    WhenSheetShows(shown, [](CArtTextSheet &sheet) {
        sheet.m_textPage.TextEdit()->setText(QStringLiteral("ARTTEXT"));
        sheet.SetActivePage(1);
        sheet.m_shapePage.OnPathClicked(0); // the arc
        sheet.SetActivePage(2);
        sheet.m_decoPage.ChooseFill(2);
        sheet.m_decoPage.Gradient().PickPreset(1);
        sheet.SetActivePage(3);
        sheet.m_3dPage.Check()->click();
        sheet.m_3dPage.DepthEdit()->setText("80");
        sheet.m_3dPage.XEdit()->setText("20");
        if (!sheet.PressOK())
            sheet.PressCancel();
    });
    view->OnCmdMsg(CVeskView::kArtTextCommand, nullptr);
    ASSERT_TRUE(shown);
    Click(0, 0);
    CLbArtTextParts *art = nullptr;
    for (CLbParts *p : view->CurPage->GetParts())
        if (auto *a = dynamic_cast<CLbArtTextParts *>(p))
            art = a;
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->GetText(), "ARTTEXT");
    EXPECT_EQ(art->m_param.Geometry(), 0);
    EXPECT_EQ(art->m_param.ShapeKind(), 0);
    EXPECT_EQ(art->m_param.FillKind(), 3);
    EXPECT_EQ(art->m_param.Gradient().nShape, 1);
    EXPECT_TRUE(art->m_param.Is3D());
    EXPECT_EQ(art->m_param.get<double>(art::Depth), 80.0);
    EXPECT_EQ(art->m_param.get<double>(art::AngleX), 20.0);
    EXPECT_TRUE(messages.shown.empty());

    // The label shows it: the gradient's yellow to orange where there was
    // none.
    view->UpdateWindow();
    EXPECT_GT(GradientInk(), before + 20);
}

namespace {

// The sheet's captions carry mnemonics: Alt with the caption's letter, typed
// where the focus is, moves the focus to the caption's control, and the
// caption shows no '&'.
TEST_F(ArtTextInsert, CaptionMnemonicsReachTheirControls)
{
    bool shown = false;
    // The names of the focused controls: the sheet is gone when they are read.
    QString faceFocus, textFocus;
    WhenSheetShows(shown, [&](CArtTextSheet &sheet) {
        // The offscreen platform has no window manager to activate it.
        QApplication::setActiveWindow(&sheet);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_J, Qt::AltModifier);
        faceFocus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
        textFocus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        sheet.PressCancel();
    });
    QAction *item = MenuItem(*app->MainFrame(), CVeskView::kArtTextCommand);
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(faceFocus, QStringLiteral("id1156"));
    EXPECT_EQ(textFocus, QStringLiteral("id1125"));
}

} // namespace
