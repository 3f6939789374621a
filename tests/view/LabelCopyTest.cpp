// Copies of the current label over the sheet in sheet view, undone in one
// step, and the page commands stepping through the pages of merge records.
#include "ViewFixture.h"
#include "parts/LbPage.h"
#include "view/SelectLblDlg.h"

#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned kCopyRow = 32787, kCopyColumn = 32803, kCopyAll = 32772, kCopySame = 32794, kCopyChosen = 32798;
constexpr unsigned kPagePrev = 32923, kPageNext = 32921, kPageFirst = 32943;
constexpr unsigned kUndo = 57643, kRedo = 57644, kSheetView = 32939;

struct LabelCopyFixture : ViewFixture {
    // Label i holds i + 1 parts, so a label's part count tells whose
    // design it shows.
    void OpenSheet(const FORMDATA *sheet = nullptr)
    {
        Open();
        if (sheet) {
            doc->ChangePaper(*sheet, 1, 0, false);
            view->SetCurrentLabel(0);
        }
        for (size_t i = 0; i < doc->FrontPages.size(); ++i) {
            doc->FrontPages[i]->RemoveAll();
            sample::FillPage(*doc->FrontPages[i], int(i) + 1, int(i));
        }
        view->OnCmdMsg(kSheetView, nullptr);
        doc->SetModifiedFlag(false);
    }
    std::vector<size_t> Counts()
    {
        std::vector<size_t> counts;
        for (const auto &page : doc->FrontPages)
            counts.push_back(page->GetParts().size());
        return counts;
    }
    static std::vector<size_t> Original(size_t labels)
    {
        std::vector<size_t> counts;
        for (size_t i = 0; i < labels; ++i)
            counts.push_back(i + 1);
        return counts;
    }
    bool Enabled(unsigned id)
    {
        ui::CmdUI state(id);
        view->OnCmdMsg(id, &state);
        return state.m_enabled;
    }
    void Run(unsigned id) { view->OnCmdMsg(id, nullptr); }
};

TEST_F(LabelCopyFixture, CopiesReachTheRowTheColumnOrEveryLabel)
{
    // The sample sheet: 2 columns of 6 rows, label n at row n / 2, column n % 2.
    struct Case {
        unsigned command;
        int from;
        std::vector<int> targets;
    };
    const Case cases[] = {
        {kCopyRow, 1, {0}},
        {kCopyRow, 6, {7}},
        {kCopyColumn, 2, {0, 4, 6, 8, 10}},
        {kCopyColumn, 11, {1, 3, 5, 7, 9}},
        {kCopyAll, 5, {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " from " << c.from);
        OpenSheet();
        view->SetCurrentLabel(c.from);
        ASSERT_TRUE(Enabled(c.command));
        Run(c.command);
        std::vector<size_t> expected = Original(12);
        for (int t : c.targets)
            expected[size_t(t)] = size_t(c.from) + 1;
        EXPECT_EQ(Counts(), expected);
        EXPECT_TRUE(doc->IsModified());
        TearDown();
        view = nullptr;
        doc = nullptr;
        SetUp();
    }
}

TEST_F(LabelCopyFixture, OneUndoBringsBackEveryLabelACopyOverwrote)
{
    OpenSheet();
    view->SetCurrentLabel(3);
    Run(kCopyAll);
    ASSERT_EQ(Counts(), std::vector<size_t>(12, 4));
    EXPECT_EQ(view->Host.UndoCount(), 1u);
    // Sheet view undoes a step of the sheet's labels.
    ASSERT_TRUE(Enabled(kUndo));
    Run(kUndo);
    EXPECT_EQ(Counts(), Original(12));
    EXPECT_FALSE(view->Host.CanUndo());
    ASSERT_TRUE(Enabled(kRedo));
    Run(kRedo);
    EXPECT_EQ(Counts(), std::vector<size_t>(12, 4));
    Run(kUndo);
    EXPECT_EQ(Counts(), Original(12));
}

TEST_F(LabelCopyFixture, ACopyOnTheBackSideStaysOnTheBackSide)
{
    OpenSheet();
    for (size_t i = 0; i < doc->BackPages.size(); ++i)
        sample::FillPage(*doc->BackPages[i], int(i) + 20, int(i));
    doc->ActiveSide = 0;
    view->SetCurrentLabel(4);
    ASSERT_EQ(view->CurPage, doc->BackPages[4].get());
    Run(kCopyRow);
    EXPECT_EQ(doc->BackPages[5]->GetParts().size(), 24u);
    EXPECT_EQ(doc->BackPages[3]->GetParts().size(), 23u);
    EXPECT_EQ(Counts(), Original(12));
    Run(kUndo);
    EXPECT_EQ(doc->BackPages[5]->GetParts().size(), 25u);
}

TEST_F(LabelCopyFixture, CopiesActOnlyInSheetViewOnSheetsOfOwnPages)
{
    OpenSheet();
    // One block: no same-shape copy.
    EXPECT_FALSE(Enabled(kCopySame));

    // Label view: nothing, even from the keyboard.
    Run(kSheetView);
    for (unsigned id : {kCopyRow, kCopyColumn, kCopyAll, kCopyChosen}) {
        EXPECT_FALSE(Enabled(id)) << id;
        Run(id);
    }
    EXPECT_EQ(Counts(), Original(12));

    // Shared pages: every copy is refused.
    Run(kSheetView);
    doc->SameLayout = 1;
    for (unsigned id : {kCopyRow, kCopyColumn, kCopyAll, kCopySame, kCopyChosen}) {
        EXPECT_FALSE(Enabled(id)) << id;
        Run(id);
    }
    doc->SameLayout = 0;
    EXPECT_EQ(Counts(), Original(12));
    EXPECT_FALSE(view->Host.CanUndo());
}

TEST_F(LabelCopyFixture, SameShapeCopyReachesOnlyLabelsOfTheSourcesShapeAndSize)
{
    // Twelve labels and a second block of two narrower ones.
    FORMDATA sheet = sample::TwelveLabelSheet();
    FORMDATA_FIXED narrow = sheet.front.fixed.front();
    narrow.labelWidth = 500;
    narrow.columns = {800};
    narrow.rows = {300, 900};
    sheet.front.fixed.push_back(narrow);
    sheet.back = sheet.front;
    OpenSheet(&sheet);
    ASSERT_EQ(doc->FrontPages.size(), 14u);
    // Row and column are counted in one block: not offered on two.
    EXPECT_FALSE(Enabled(kCopyRow));
    EXPECT_FALSE(Enabled(kCopyColumn));

    view->SetCurrentLabel(12);
    ASSERT_TRUE(Enabled(kCopySame));
    Run(kCopySame);
    std::vector<size_t> expected = Original(14);
    expected[13] = 13;
    EXPECT_EQ(Counts(), expected);

    view->SetCurrentLabel(0);
    Run(kCopySame);
    for (size_t i = 1; i < 12; ++i)
        expected[i] = 1;
    EXPECT_EQ(Counts(), expected);
    Run(kUndo);
    expected = Original(14);
    expected[13] = 13;
    EXPECT_EQ(Counts(), expected);
}

TEST_F(LabelCopyFixture, ChosenLabelsAreClickedInTheDialogAndTheSourceNeverIs)
{
    OpenSheet();
    view->SetCurrentLabel(2);
    ASSERT_TRUE(Enabled(kCopyChosen));
    std::vector<unsigned> offered;
    auto click = [](CSelectLblDlg &dlg, int n) { dlg.OnClickPicture(dlg.LabelRectInFrame(n).center()); };
    {
        SheetDialog::ModalResponder responder([&](SheetDialog &d) {
            auto &dlg = static_cast<CSelectLblDlg &>(d);
            offered = dlg.m_marks;
            EXPECT_EQ(dlg.m_nSource, 2);
            // Every label gets a place of its own in the picture.
            for (int n = 0; n < 12; ++n)
                ASSERT_FALSE(dlg.LabelRectInFrame(n).isEmpty()) << n;
            // "すべて選択" leaves the source alone; "選択解除" clears the rest.
            dlg.findChild<QPushButton *>("id1419")->click();
            EXPECT_EQ(dlg.m_marks[2], CSelectLblDlg::kSource);
            EXPECT_EQ(std::count(dlg.m_marks.begin(), dlg.m_marks.end(), 1u), 11);
            dlg.findChild<QPushButton *>("id1423")->click();
            EXPECT_EQ(std::count(dlg.m_marks.begin(), dlg.m_marks.end(), 0u), 11);
            click(dlg, 2); // the source: no change
            click(dlg, 7);
            click(dlg, 9);
            click(dlg, 10);
            click(dlg, 10); // chosen, then not
            dlg.OnOK();
        });
        Run(kCopyChosen);
    }
    std::vector<unsigned> expectedOffer(12, 0);
    expectedOffer[2] = 2;
    EXPECT_EQ(offered, expectedOffer);
    std::vector<size_t> expected = Original(12);
    expected[7] = expected[9] = 3;
    EXPECT_EQ(Counts(), expected);
    Run(kUndo);
    EXPECT_EQ(Counts(), Original(12));

    // Cancel, or OK with nothing chosen, changes nothing.
    for (bool ok : {false, true}) {
        SheetDialog::ModalResponder responder([ok](SheetDialog &d) { ok ? d.OnOK() : d.OnCancel(); });
        Run(kCopyChosen);
    }
    EXPECT_EQ(Counts(), Original(12));
    EXPECT_FALSE(view->Host.CanUndo());
}

TEST_F(LabelCopyFixture, PageCommandsStepThroughTheRecordPagesOfBothSides)
{
    OpenSheet();
    // Without records there is one page.
    for (unsigned id : {kPagePrev, kPageNext, kPageFirst})
        EXPECT_FALSE(Enabled(id)) << id;

    // 30 records on 12 labels: 3 pages, twice over when both sides print.
    for (int i = 0; i < 30; ++i)
        doc->Records.push_back(doc->NewDataRecord(true));
    // The screen shows every record in order, whatever the print settings
    // choose, and leaves them as they were.
    doc->ContinuousMerge = 0;
    doc->MergeRecordChoice = 1;
    struct Step {
        unsigned command;
        int page;
    };
    for (int sides : {0, 2}) {
        SCOPED_TRACE(sides);
        doc->PrintSides = sides;
        const int last = sides == 2 ? 5 : 2;
        view->ScreenCounters.PageIndex = 0;
        EXPECT_FALSE(Enabled(kPagePrev));
        EXPECT_FALSE(Enabled(kPageFirst));
        for (int i = 0; i < 10; ++i)
            Run(kPageNext);
        EXPECT_EQ(view->ScreenCounters.PageIndex, last);
        EXPECT_FALSE(Enabled(kPageNext));
        for (const Step s : {Step{kPagePrev, last - 1}, Step{kPageFirst, 0}, Step{kPagePrev, 0}, Step{kPageNext, 1}}) {
            Run(s.command);
            EXPECT_EQ(view->ScreenCounters.PageIndex, s.page) << s.command;
        }
        EXPECT_EQ(doc->ContinuousMerge, 0);
        EXPECT_EQ(doc->MergeRecordChoice, 1);
    }
}

} // namespace
