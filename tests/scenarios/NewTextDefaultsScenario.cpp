// New text takes what the user set for new text: a size typed into the font
// bar with nothing selected and the writing direction of the edit bar's
// 縦書き文字 and 横書き文字 buttons reach the frame dragged out next and the
// characters typed into it.
#include "Scenario.h"

#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "textparts/LbTextParts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

struct NewText : Scenario {
    CMainFrame &Frame() { return *app->MainFrame(); }

    void TypeSize(const QString &size)
    {
        QComboBox *box = Frame().m_wndFontBar.m_size;
        Frame().activateWindow();
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && (focus == box || box->isAncestorOf(focus)));
        QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focus, size);
        QTest::keyClick(focus, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Clicks an edit bar button, drags a frame out and types into it.
    CLbTextParts *WriteText(unsigned button, double top)
    {
        CToolButton *b = Frame().m_wndEditBar.Button(button);
        EXPECT_NE(b, nullptr);
        if (!b)
            return nullptr;
        b->click();
        QApplication::processEvents();
        const size_t before = Parts().size();
        Drag(-300, top, 100, top + 150);
        Type(QStringLiteral("AB"));
        EXPECT_EQ(Parts().size(), before + 1);
        if (Parts().size() != before + 1)
            return nullptr;
        return dynamic_cast<CLbTextParts *>(Parts().front());
    }
};

} // namespace

TEST_F(NewText, TheDirectionButtonsAndADefaultSizeReachTheNextFrame)
{
    ASSERT_TRUE(Start());
    {
        STEP("type a size into the font bar with nothing selected");
        ASSERT_TRUE(Selection().empty());
        TypeSize(QStringLiteral("20"));
        EXPECT_EQ(Doc()->DefaultAttributes.textStyle.Size(), 200);
    }
    {
        STEP("縦書き文字, a drag and typing give a vertical text of that size");
        EXPECT_EQ(Frame().m_wndEditBar.Button(33042)->toolTip(), QStringLiteral("縦書き文字"));
        CLbTextParts *text = WriteText(33042, -200);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->m_layout.IsVertical());
        EXPECT_EQ(text->GetText(), "AB");
        EXPECT_EQ(text->FirstCharStyle().Size(), 200);
        Key(Qt::Key_Escape);
    }
    {
        STEP("横書き文字 gives a horizontal one");
        EXPECT_EQ(Frame().m_wndEditBar.Button(33043)->toolTip(), QStringLiteral("横書き文字"));
        CLbTextParts *text = WriteText(33043, 20);
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(text->m_layout.IsVertical());
        EXPECT_EQ(text->FirstCharStyle().Size(), 200);
        Key(Qt::Key_Escape);
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty()) << unexpectedDialogs.join(", ").toStdString();
}
