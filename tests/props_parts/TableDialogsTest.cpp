// The table's editors on their own: the rows and columns check, the width
// check of drawn lines, the mixed markers of cells that differ, the fill
// check's clicks and colours going into the record when picked.
#include "props_parts/HyouCellDialog.h"
#include "props_parts/HyouInfoPage.h"
#include "props_parts/HyouKeisenDialog.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteDialog.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// googletest builds the fixture anew for each test, but the cases looped over inside one test
// share the same message list.
struct TableDialogs : ::testing::Test {
    PaletteColors palette;
    MessageRecorder messages;
};

// The dialogs refuse a width with the same text as the page.
const QString kWidthMessage = QStringLiteral("線の幅は0～50の範囲で指定して下さい。");

} // namespace

TEST_F(TableDialogs, PageChecksRowsColumnsAndWidthsBeforeStoring)
{
    // The refused values include those just outside the limits: 65 and 0 for the counts, 51 for
    // the width. With frame kind 0 a width of 99 passes, yet -3 is still refused.
    const struct {
        const char *rows, *cols;
        int frameKind;
        const char *frameWidth;
        const char *message; // null: accepted
    } cases[] = {
        {"65", "2", 1, "0", "行数は1～64,列数は1～64の範囲で指定して下さい。"},
        {"3", "0", 1, "0", "行数は1～64,列数は1～64の範囲で指定して下さい。"},
        {"3", "4", 1, "51", "線の幅は0～50の範囲で指定して下さい。"},
        {"3", "4", 1, "-3", "線の幅は0～50の範囲で指定して下さい。"},
        {"3", "4", 0, "-3", "線の幅は0～50の範囲で指定して下さい。"},
        {"3", "4", 0, "99", nullptr}, // an absent line's width is not looked at
        {"64", "64", 1, "50", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.rows) + "x" + c.cols + " width " + c.frameWidth);
        // A fresh page for each case, so the record starts from its default of 2 rows and nothing
        // stored by an accepted case carries over.
        CHyouInfoPage page(palette);
        page.OnInitDialog();
        EXPECT_EQ(page.m_editRows->text(), "2");
        page.m_editRows->setText(c.rows);
        page.m_editCols->setText(c.cols);
        page.m_groups.frame.kind->setCurrentIndex(c.frameKind);
        page.m_groups.frame.width->setText(c.frameWidth);
        // Messages of earlier cases stay in the list, so an accepted case is proved by the count
        // not growing rather than by an empty list.
        const size_t shown = messages.shown.size();
        EXPECT_EQ(page.OnKillActive(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
            // Refusal is all or nothing: with 3 rows, 4 columns and a width of 51 the counts are
            // fine, but the record must still have its 2 rows.
            EXPECT_EQ(page.m_record.Rows(), 2);
            EXPECT_EQ(page.m_record.OuterPen().dWidth, 0.0);
        } else {
            EXPECT_EQ(messages.shown.size(), shown);
            EXPECT_EQ(page.m_record.Rows() * page.m_record.Cols(), page.m_record.Count());
            EXPECT_EQ(page.m_record.OuterPen().nLineType, c.frameKind);
            // The width is stored even for a kind 0 frame, so the case with 99 ends with 99.0 in
            // the pen.
            EXPECT_EQ(page.m_record.OuterPen().dWidth, double(std::atoi(c.frameWidth)));
        }
    }
    // A count is a whole number: the field at fault gets the focus back and
    // the table keeps its counts.
    for (const bool rowsWrong : {true, false}) {
        // All three are typed in full-width characters. The second amounts to 2.0, a whole number
        // within the range, and is refused all the same.
        for (const char *typed : {"８０。５", "２．０", "１２ａ"}) {
            SCOPED_TRACE(std::string(typed) + (rowsWrong ? " rows" : " columns"));
            CHyouInfoPage page(palette);
            page.OnInitDialog();
            page.show();
            page.activateWindow();
            // QApplication::focusWidget() only reports a widget of the active window, so the focus
            // check below needs the page to be active first.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
            QLineEdit *culprit = rowsWrong ? page.m_editRows : page.m_editCols;
            // The other count keeps its valid default, which leaves just one field for the focus
            // to go to.
            culprit->setText(QString::fromUtf8(typed));
            EXPECT_FALSE(page.OnKillActive());
            EXPECT_EQ(messages.lastText(), QStringLiteral("行数は1～64,列数は1～64の範囲で指定して下さい。"));
            EXPECT_EQ(QApplication::focusWidget(), culprit);
            // Still the default table of 2 x 2 cells.
            EXPECT_EQ(page.m_record.Rows() * page.m_record.Cols(), 4);
        }
    }
    CHyouInfoPage page(palette);
    page.OnInitDialog();
    page.m_editRows->setText("64");
    page.m_editCols->setText("64");
    ASSERT_TRUE(page.OnKillActive());
    EXPECT_EQ(page.m_record.Count(), 4096);
}

TEST_F(TableDialogs, MixedValuesShowEmptyAndGoBackUnchanged)
{
    CHyouCellDialog dlg(palette);
    // A reference to the dialog's own record, so the checks after OnOK see what the dialog wrote.
    // The markers must be in it before OnInitDialog fills the controls from it.
    HYOUHEADER &r = dlg.m_record;
    r.SetOuterPen(PENPARAM{kMixedLineType, kMixedWidth, kMixedColor});
    r.SetInnerPen(PENPARAM{3, 2.7, RGB(0, 0, 255)});
    FILLPARAM fill = r.Fill();
    fill.nFillMode = kMixedFillMode;
    fill.crFace = kMixedColor;
    r.SetFill(fill);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_groups.frame.kind->currentIndex(), -1);
    EXPECT_TRUE(dlg.m_groups.frame.width->text().isEmpty());
    EXPECT_EQ(dlg.m_groups.rule.width->text(), "2"); // widths show truncated
    EXPECT_EQ(dlg.m_groups.fill.check->checkState(), Qt::PartiallyChecked);
    // A mixed kind counts as a drawn line: its width controls stay usable,
    // and a width above 50 is refused for it.
    EXPECT_TRUE(dlg.m_groups.frame.width->isEnabled());
    EXPECT_TRUE(dlg.m_groups.fill.color->isEnabled());
    dlg.m_groups.frame.width->setText("60");
    dlg.OnOK();
    EXPECT_EQ(messages.lastText(), kWidthMessage);
    // The result stays 0 while OK is refused, and the same dialog can then be corrected and
    // accepted with 1.
    EXPECT_EQ(dlg.result(), 0);

    // An empty width stands for cells that differ: OK puts kMixedWidth back into the pen instead
    // of reading it as 0.
    dlg.m_groups.frame.width->clear();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(r.OuterPen().nLineType, kMixedLineType);
    EXPECT_EQ(r.OuterPen().dWidth, kMixedWidth);
    EXPECT_EQ(r.Fill().nFillMode, kMixedFillMode);
    // The rule's width comes back from the text of its edit: 2.7 went in, "2" was shown and 2.0 is
    // stored, without anyone typing.
    EXPECT_EQ(r.InnerPen().dWidth, 2.0);
}

TEST_F(TableDialogs, FillCheckClicksNegateAndColoursGoIntoTheRecordAtOnce)
{
    CHyouCellDialog dlg(palette);
    FILLPARAM fill = dlg.m_record.Fill();
    fill.nFillMode = kMixedFillMode;
    dlg.m_record.SetFill(fill);
    dlg.show();
    dlg.OnInitDialog();
    QCheckBox *check = dlg.m_groups.fill.check;
    // A tristate QCheckBox would by itself step from partly checked to checked. Here the first
    // click has to switch the fill off and the second on, and the mixed state does not come back.
    check->click();
    EXPECT_EQ(check->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dlg.m_groups.fill.color->isEnabled());
    check->click();
    EXPECT_EQ(check->checkState(), Qt::Checked);
    EXPECT_TRUE(dlg.m_groups.fill.color->isEnabled());

    // Takes the place of the popup: it picks a green and returns 1 for accepted. Both colour
    // buttons clicked below go through it.
    dlg.runPalette = [](CPaletteDialog &popup) {
        popup.m_color = RGB(0, 128, 0);
        return 1;
    };
    // A disabled button ignores click(), so this relies on the second click on the check having
    // enabled the fill colour again.
    dlg.m_groups.fill.color->click();
    dlg.m_groups.rule.color->click();
    EXPECT_EQ(dlg.m_record.Fill().crFace, RGB(0, 128, 0));
    EXPECT_EQ(dlg.m_record.InnerPen().crColor, RGB(0, 128, 0));
    // The frame's button was not clicked, so its pen must not take the picked colour.
    EXPECT_NE(dlg.m_record.OuterPen().crColor, RGB(0, 128, 0));
    // Cancel leaves the record to the opener, who ignores it; kinds and the
    // fill mode went nowhere yet.
    EXPECT_EQ(dlg.m_record.Fill().nFillMode, kMixedFillMode);
    dlg.OnOK();
    // Only OK carries the check state over, turning the mixed mode into 1.
    EXPECT_EQ(dlg.m_record.Fill().nFillMode, 1);
}

TEST_F(TableDialogs, RuleDialogStoresKindAndWidthAndDisablesWhatANoneLineLacks)
{
    CHyouKeisenDialog dlg(palette);
    dlg.m_pen = PENPARAM{kMixedLineType, 4.0, kMixedColor};
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_rule.kind->currentIndex(), -1);
    EXPECT_EQ(dlg.m_rule.color->m_color, kMixedColor); // no swatch
    // Entry 0 is the line that is not drawn, so width and colour have nothing to act on. Choosing
    // kind 4 below makes the width usable again.
    dlg.m_rule.kind->setCurrentIndex(0);
    EXPECT_FALSE(dlg.m_rule.width->isEnabled());
    EXPECT_FALSE(dlg.m_rule.color->isEnabled());
    dlg.m_rule.kind->setCurrentIndex(4);
    EXPECT_TRUE(dlg.m_rule.width->isEnabled());
    dlg.m_rule.width->setText("-1");
    dlg.OnOK();
    EXPECT_EQ(messages.lastText(), kWidthMessage);
    // The refused width also holds back the kind: the combo box is at 4, but the pen keeps its
    // mixed marker until OK succeeds.
    EXPECT_EQ(dlg.m_pen.nLineType, kMixedLineType);
    dlg.m_rule.width->setText("12");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), 1);
    EXPECT_EQ(dlg.m_pen.nLineType, 4);
    EXPECT_EQ(dlg.m_pen.dWidth, 12.0);
    // No colour was picked, so the mixed marker passes through OK unchanged while kind and width
    // are replaced.
    EXPECT_EQ(dlg.m_pen.crColor, kMixedColor);
}
