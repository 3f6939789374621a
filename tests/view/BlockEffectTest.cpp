// The block-effect dialog on the selection of a label.
#include "ViewFixture.h"

#include "codeparts/LbBarcodeParts.h"
#include "parts/LbFigParts.h"
#include "parts/LbPage.h"
#include "view/BlockEffectDlg.h"

#include <QSlider>
#include <QSpinBox>
#include <QTest>

namespace {

// Exercises the block-effect dialog in both directions: from the selected parts into its controls,
// and from the controls back into the parts. Add puts a round rectangle with transparency 30 on
// the page and selects it along with what is already selected, so repeated calls build a multiple
// selection. Once the dialog is open, the tests call UpdateFromSelection after adding parts and
// before reading the controls.
struct BlockEffect : ViewFixture {
    CLbFigParts *Add(double x, int blur = 0)
    {
        CLbFigParts *part = sample::Figure(CLbFigParts::ROUND_RECT, x, -50, x + 100, 50, RGB(0, 128, 0));
        BLOCKEFFECT e;
        e.nTransparency = 30;
        e.nBlur = blur;
        part->SetBlockEffect(e);
        view->CurPage->AddPart(part);
        view->CurPage->Select(part, 0);
        return part;
    }
};

TEST_F(BlockEffect, OnePartShowsItsValuesAndMovingASliderSetsEverySelectedPart)
{
    Open();
    view->CurPage->RemoveAll();
    CLbFigParts *a = Add(-200, 6);
    CBlockEffectDlg dlg(nullptr, view->CurPage, &view->Host);
    dlg.onModified = [this] { doc->SetModifiedFlag(); };
    dlg.Create();
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_transparency->value(), 30);
    EXPECT_EQ(dlg.m_blur->value(), 1); // 6 / 4
    EXPECT_EQ(dlg.m_edit->value(), 30);

    CLbFigParts *b = Add(0);
    // A cut line is drawn for the plotter, never through the cache.
    CLbFigParts *cut = Add(200);
    cut->Look().pen.nLineType = 6;
    cut->Look().fill.nFillMode = 0;
    dlg.UpdateFromSelection();
    // All three parts hold transparency 30, yet the slider shows 0 for this selection, so the 0 is
    // not a value read from a part.
    EXPECT_EQ(dlg.m_transparency->value(), 0);
    EXPECT_EQ(dlg.m_blur->value(), 0);
    // Cleared after the controls were refilled, so the modified flag tested below can come only
    // from the slider moves.
    doc->SetModifiedFlag(false);
    dlg.m_blur->setValue(10);
    dlg.m_transparency->setValue(55);
    for (CLbFigParts *p : {a, b}) {
        EXPECT_EQ(p->GetBlockEffect().nTransparency, 55);
        // One blur step stands for 4 units: slider 10 stores 40, just as the stored 6 showed as
        // step 1.
        EXPECT_EQ(p->GetBlockEffect().nBlur, 40);
    }
    EXPECT_EQ(cut->GetBlockEffect().nTransparency, 30);
    EXPECT_EQ(cut->GetBlockEffect().nBlur, 0);
    EXPECT_EQ(dlg.m_edit->value(), 55);
    EXPECT_TRUE(doc->IsModified());
    // The edit moves the transparency slider; above 99 it is refused.
    dlg.m_edit->setValue(12);
    EXPECT_EQ(a->GetBlockEffect().nTransparency, 12);
    dlg.show();
    dlg.m_edit->selectAll();
    QTest::keyClicks(dlg.m_edit, "120");
    EXPECT_EQ(dlg.m_edit->value(), 12);
    EXPECT_EQ(a->GetBlockEffect().nTransparency, 12);
}

TEST_F(BlockEffect, ABarcodeAloneOrNoLabelLeavesEveryControlOff)
{
    Open();
    view->CurPage->RemoveAll();
    auto *bar = new CLbBarcodeParts;
    view->CurPage->AddPart(bar);
    view->CurPage->Select(bar, 0);
    CBlockEffectDlg dlg(nullptr, view->CurPage, &view->Host);
    dlg.Create();
    dlg.OnInitDialog();
    EXPECT_FALSE(dlg.m_transparency->isEnabled());
    EXPECT_FALSE(dlg.m_blur->isEnabled());
    EXPECT_FALSE(dlg.m_edit->isEnabled());
    Add(0);
    dlg.UpdateFromSelection();
    // The barcode is still selected; one part that can take the effect is enough to switch the
    // controls on.
    EXPECT_TRUE(dlg.m_transparency->isEnabled());
    dlg.SetPage(nullptr, nullptr);
    EXPECT_FALSE(dlg.m_transparency->isEnabled());
    // Closing it turns the setting off.
    profile.WriteProfileInt("Settings", "ShowBlockEffectDlg", 1);
    dlg.OnCancel();
    // With 1 stored beforehand and -1 as the default, a 0 must have been written by OnCancel.
    EXPECT_EQ(profile.GetProfileInt("Settings", "ShowBlockEffectDlg", -1), 0);
    EXPECT_FALSE(dlg.IsWindow());
}

} // namespace
