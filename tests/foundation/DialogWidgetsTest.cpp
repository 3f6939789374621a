// The small widgets that dialogs share: the number edit with its arrows, the
// picture button, the wait windows and the anchoring of controls.
#include "foundation/widgets/ArrangeItem.h"
#include "foundation/widgets/SpinEdit.h"
#include "foundation/widgets/StateBitmapButton.h"
#include "foundation/widgets/WaitDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A number edit inside its own dialog. The dialog is declared first because the edit is created
// with it as parent, and as parent it also deletes the edit.
struct SpinFixture {
    QWidget dialog;
    CSpinEdit *edit;
    explicit SpinFixture(double lo, double hi, double step, int flags = 0) : edit(new CSpinEdit(&dialog))
    {
        edit->m_dMin = lo;
        edit->m_dMax = hi;
        edit->m_dStep = step;
        edit->m_nFlags = flags;
        // The 80 x 24 size fixes where the arrows lie, which the geometry check and the mouse
        // points below rely on.
        edit->setGeometry(10, 10, 80, 24);
        EXPECT_TRUE(edit->CreateSpin());
    }
};

} // namespace

TEST(SpinEdit, TextReadsSnappedAndClamped)
{
    SpinFixture f(1, 10, 1);
    // With limits 1 to 10 and step 1, 5.6 snaps to 6 and 12 clamps to 10. Text that is not wholly
    // a finite number reads as the minimum, so "7x" gives 1 and not 7, and 1e999 gives 1 and not
    // 10. Full-width digits and point are read as numbers.
    const struct {
        const char *text;
        double value;
    } cases[] = {{"5.6", 6}, {"5.4", 5}, {"12", 10}, {"abc", 1}, {"", 1}, {"-3", 1}, {"7x", 1}, {"７", 7}, {"５。６", 6},
                 {"nan", 1}, {"-nan", 1}, {"inf", 1}, {"1e999", 1}, {"-infinity", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        f.edit->setText(QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(f.edit->GetValue(), c.value);
    }
}

TEST(SpinEdit, ValueShownOnItsStepGrid)
{
    // The value goes to the nearest step: 2.7 / 0.5 = 5.4 becomes 5 steps, shown as 2.5, while 2.8
    // / 0.5 = 5.6 becomes 6 steps. That one shows as "3.0", since a step of 0.5 keeps one decimal.
    // A half goes up, 2.5 to 3 at step 1, and 99 clamps to 10.
    const struct {
        double step, value;
        const char *shown;
    } cases[] = {{0.5, 2.5, "2.5"}, {1, 2.5, "3"}, {0.5, 2.7, "2.5"}, {0.5, 2.8, "3.0"}, {2, 4.9, "4"}, {1, 99, "10"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        SpinFixture f(0, 10, c.step);
        f.edit->SetValue(c.value);
        EXPECT_EQ(f.edit->text(), QString::fromLatin1(c.shown));
    }
}

TEST(SpinEdit, ArrowClickMovesOneStepAndLeavesThePositionAtZero)
{
    SpinFixture f(1, 10, 1);
    SpinArrows *spin = f.edit->GetSpin();
    ASSERT_NE(spin, nullptr);
    // The arrows' own range is unrelated to the edit's 1 to 10. The number lives in the text, and
    // the position returns to 0 after a click.
    EXPECT_EQ(spin->GetLower(), -100);
    EXPECT_EQ(spin->GetUpper(), 100);
    EXPECT_EQ(spin->geometry(), QRect(80 - 16, 0, 16, 24));
    // The arrows are 16 pixels wide, so a margin of 20 keeps the text clear of them.
    EXPECT_EQ(f.edit->textMargins().right(), 20);
    EXPECT_TRUE(f.edit->CreateSpin()); // a second call keeps the arrows
    EXPECT_EQ(f.edit->findChildren<SpinArrows *>().size(), 1);

    f.edit->SetValue(5);
    spin->Click(1);
    EXPECT_EQ(f.edit->text(), "6");
    EXPECT_EQ(spin->GetPos(), 0);
    spin->Click(-1);
    spin->Click(-1);
    EXPECT_EQ(f.edit->text(), "4");
    // At the maximum a further step up changes nothing.
    f.edit->SetValue(10);
    spin->Click(1);
    EXPECT_EQ(f.edit->text(), "10");

    // The mouse on the upper and lower half of the arrows.
    f.dialog.show();
    // The arrows are 24 pixels high, so y = 3 hits the upper half and y = 20 the lower. The first
    // click has no visible effect at the maximum; the second proves that clicks arrive.
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(8, 3));
    EXPECT_EQ(f.edit->text(), "10");
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(8, 20));
    EXPECT_EQ(f.edit->text(), "9");
    QTest::keyClick(f.edit, Qt::Key_Up);
    EXPECT_EQ(f.edit->text(), "10");
}

// OnFocusLeft gets the widget that takes the focus and returns whether it corrected the text.
TEST(SpinEdit, LeavingCorrectsTheTextExceptForTheCancelButton)
{
    SpinFixture f(1, 10, 1, SPINEDIT_CORRECT_ON_LEAVE);
    auto *cancel = new QPushButton("Cancel", &f.dialog);
    cancel->setObjectName("id2");
    auto *other = new QPushButton("Other", &f.dialog);
    other->setObjectName("id1000");
    // A child counts as visible only once its window is shown, and the exception for Cancel holds
    // only while that button is visible.
    f.dialog.show();

    f.edit->setText("12");
    EXPECT_FALSE(f.edit->OnFocusLeft(cancel));
    EXPECT_EQ(f.edit->text(), "12");

    EXPECT_TRUE(f.edit->OnFocusLeft(other));
    EXPECT_EQ(f.edit->text(), "10");

    f.edit->setText("7");
    EXPECT_FALSE(f.edit->OnFocusLeft(other)); // nothing to correct

    // A hidden Cancel button is no way out.
    cancel->hide();
    f.edit->setText("0");
    EXPECT_TRUE(f.edit->OnFocusLeft(cancel));
    EXPECT_EQ(f.edit->text(), "1");

    // Without the flag the text stays as typed.
    SpinFixture plain(1, 10, 1);
    plain.edit->setText("12");
    EXPECT_FALSE(plain.edit->OnFocusLeft(other));
    EXPECT_EQ(plain.edit->text(), "12");
}

namespace {

// At 12 x 12 the picture is smaller than the 40 x 30 button, which leaves some face around it to
// probe.
QPixmap Solid(QColor colour)
{
    QPixmap p(12, 12);
    p.fill(colour);
    return p;
}

QImage RenderArgb(QWidget &w)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    w.render(&img);
    return img;
}

} // namespace

TEST(StateBitmapButton, ChoosesThePictureByStateDisabledAndPressed)
{
    QWidget parent;
    auto *button = new CStateBitmapButton(&parent);
    button->resize(40, 30);
    // With no pictures added there is nothing to draw, and the result is null.
    EXPECT_EQ(button->PictureToDraw(false), nullptr);
    ASSERT_TRUE(button->AddStateBitmap(Solid(Qt::red)));
    ASSERT_TRUE(button->AddStateBitmap(Solid(Qt::blue)));
    // A null pixmap and an unknown picture number are refused without taking up a state, so the
    // count stays 2.
    EXPECT_FALSE(button->AddStateBitmap(QPixmap()));
    EXPECT_FALSE(button->AddStateBitmap(999999));
    EXPECT_EQ(button->GetStateCount(), 2);

    button->m_nState = 1;
    EXPECT_EQ(button->PictureToDraw(false)->toImage().pixelColor(0, 0), QColor(Qt::blue));
    // States count from 0, so with two pictures state 2 is one past the end and draws none.
    button->m_nState = 2;
    EXPECT_EQ(button->PictureToDraw(false), nullptr);

    // Disabled with no disabled picture: the state's picture on the
    // disabled face.
    button->m_nState = 0;
    button->setEnabled(false);
    ASSERT_NE(button->PictureToDraw(false), nullptr);
    // Centred, the picture covers x 14 to 25 and y 9 to 20: (20, 15) lies on it, (2, 15) on the
    // face beside it.
    const QImage shot = RenderArgb(*button);
    EXPECT_EQ(shot.pixelColor(20, 15), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(2, 15), QColor(Qt::magenta)); // the face is drawn
}

TEST(StateBitmapButton, WhiteIsTransparentAndThePictureIsClippedToTheFace)
{
    QWidget parent;
    auto *button = new CStateBitmapButton(&parent);
    button->resize(30, 30);
    // As large as the button, the picture would cover the whole face if it were neither clipped
    // nor transparent.
    QPixmap picture(30, 30);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the pixmap is handed to the button.
        QPainter p(&picture);
        p.fillRect(0, 0, 30, 15, Qt::green);
    }
    button->AddStateBitmap(picture);
    const QImage shot = RenderArgb(*button);
    EXPECT_EQ(shot.pixelColor(15, 8), QColor(Qt::green));
    EXPECT_NE(shot.pixelColor(15, 22), QColor(Qt::white)); // the face shows through
    EXPECT_NE(shot.pixelColor(15, 1), QColor(Qt::green));  // 4 pixels kept clear
}

TEST(WaitDialogs, MessageAndCancelFlag)
{
    {
        // This window shows itself on construction; the block closes it before the cancel window
        // is tested.
        CWaitDlg wait;
        EXPECT_TRUE(wait.isVisible());
        auto *text = wait.findChild<QLabel *>("id1274");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("しばらくおまちください"));
        wait.m_strMessage = QStringLiteral("検索情報を整理中です.");
        // Changing the member alone does not reach the label; UpdateData(false) copies from member
        // to control, as in MFC.
        wait.UpdateData(false);
        EXPECT_EQ(text->text(), QStringLiteral("検索情報を整理中です."));
    }
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    CWaitCancelDlg dlg(&owner);
    // Unlike the plain wait window, this one stays hidden until show() is called.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.m_bCancel);
    dlg.show();
    auto *stop = dlg.findChild<QPushButton *>("id2235");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->text(), QStringLiteral("中止"));
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_TRUE(dlg.m_bCancel);
}

TEST(ArrangeItem, ControlsKeepTheirDistancesToTheAnchoredEdges)
{
    QWidget parent;
    parent.resize(300, 200);
    // An edge that is anchored keeps its distance to the parent's edge. In the first row the right
    // gap is 300 - 110 = 190, so at width 350 the right side moves to 160 and the width grows from
    // 100 to 150. Anchored on the right alone, the control keeps its width and moves 50.
    struct Case {
        int flags;
        QRect before, after; // after the parent grows by 50 x 30
    } cases[] = {
        {ARRANGE_LEFT | ARRANGE_RIGHT, {10, 10, 100, 20}, {10, 10, 150, 20}},
        {ARRANGE_RIGHT, {10, 40, 100, 20}, {60, 40, 100, 20}},
        {ARRANGE_LEFT, {10, 70, 100, 20}, {10, 70, 100, 20}},
        {ARRANGE_TOP | ARRANGE_BOTTOM, {200, 10, 50, 100}, {200, 10, 50, 130}},
        {ARRANGE_BOTTOM | ARRANGE_RIGHT, {200, 150, 50, 20}, {250, 180, 50, 20}},
    };
    CArrangeItem arrange;
    std::vector<QWidget *> controls;
    for (const Case &c : cases) {
        auto *w = new QWidget(&parent);
        w->setGeometry(c.before);
        // The distances are recorded here, so the parent's size and the control's place must be
        // set beforehand.
        arrange.AddItem(w, c.flags);
        controls.push_back(w);
    }
    auto *unrecorded = new QWidget(&parent);
    // Without an anchor flag the control is not recorded at all.
    arrange.AddItem(unrecorded, 0);
    EXPECT_EQ(arrange.FindItem(unrecorded), nullptr);
    ASSERT_NE(arrange.FindItem(controls[1]), nullptr);
    EXPECT_EQ(arrange.RecordedWidth(), 300);

    parent.resize(350, 230);
    // The controls are moved by this call, which has to follow the parent's resize.
    arrange.Arrange(&parent);
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls[i]->geometry(), cases[i].after);
    }
    // Back to the first size: back to the first places.
    parent.resize(300, 200);
    arrange.Arrange(&parent);
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->geometry(), cases[i].before);

    // Nothing recorded, nothing moved.
    CArrangeItem empty;
    empty.Arrange(&parent);
}
