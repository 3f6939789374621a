// Undo and redo of whole labels: the depth from the settings, the redo list
// kept across new edits, redo taking a snapshot of its own, text edited in
// place snapshotted only when it changed, pictures shared by snapshots, and
// the histories emptied by a label switch.
#include "../textparts/TextPartTestSupport.h"
#include "ViewFixture.h"
#include "image/PictureFiles.h"
#include "parts/LbImageItem.h"
#include "parts/LbImageParts.h"
#include "parts/LbPage.h"

#include <QImage>

namespace {

struct UndoFixture : ViewFixture {
    CLbParts *part = nullptr;

    void OpenWithPart(int depth = -1)
    {
        if (depth >= 0)
            profile.WriteProfileInt("Config", "Undo", depth);
        Open();
        part = sample::Figure(0, 0, 0, 100, 50, RGB(200, 200, 200));
        view->CurPage->AddPart(part);
    }
    CLbParts *Front() { return view->CurPage->GetParts().front(); }
    double Left() { return Front()->PointArray()[0].x; }
    // One edit: a snapshot, then the part moved by dx.
    void Edit(double dx)
    {
        view->Host.PushUndo();
        Front()->Move(dx, 0);
    }
    void Undo() { view->OnCmdMsg(57643, nullptr); }
    void Redo() { view->OnCmdMsg(57644, nullptr); }
};

TEST_F(UndoFixture, DepthComesFromTheSettingsAndDropsTheOldest)
{
    struct Case {
        int depth;
        size_t kept;
    };
    for (const Case c : {Case{-1, 4}, Case{0, 0}, Case{2, 2}, Case{16, 5}, Case{40, 5}}) {
        SCOPED_TRACE(c.depth);
        OpenWithPart(c.depth);
        for (int i = 1; i <= 5; ++i)
            Edit(10);
        EXPECT_EQ(view->Host.UndoCount(), c.kept);
        // Undoing everything kept goes back as far as the oldest copy left.
        while (view->Host.CanUndo())
            Undo();
        EXPECT_EQ(Left(), 50.0 - 10.0 * double(c.kept));
        TearDown();
        view = nullptr;
        doc = nullptr;
        SetUp();
    }
}

TEST_F(UndoFixture, ANewEditEndsWhatCouldBeRedone)
{
    OpenWithPart();
    Edit(10); // 10
    Edit(10); // 20
    Undo();   // 10
    EXPECT_EQ(Left(), 10);
    ASSERT_TRUE(view->Host.CanRedo());
    Redo();
    EXPECT_EQ(Left(), 20);
    Undo();
    Edit(5); // 15: the 20 undone before is gone, never put back over the new edit
    EXPECT_FALSE(view->Host.CanRedo());
    Redo();
    EXPECT_EQ(Left(), 15);
    // Undo still goes back step by step.
    Undo();
    EXPECT_EQ(Left(), 10);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(UndoFixture, UndoAndRedoAreRefusedInSheetViewAndWhileEditingAndEndWithALabelSwitch)
{
    OpenWithPart();
    Edit(10);
    ui::CmdUI state(57643);
    view->OnCmdMsg(57643, &state);
    EXPECT_TRUE(state.m_enabled);
    view->CurPage->m_pInPlaceEditPart = Front();
    ui::CmdUI editing(57643);
    view->OnCmdMsg(57643, &editing);
    EXPECT_FALSE(editing.m_enabled);
    Undo();
    EXPECT_EQ(Left(), 10);
    view->CurPage->m_pInPlaceEditPart = nullptr;
    view->SetCurrentLabel(1);
    EXPECT_FALSE(view->Host.CanUndo());
    view->Host.PushUndo();
    view->OnCmdMsg(32939, nullptr);
    EXPECT_FALSE(view->Host.CanUndo());
}

TEST_F(UndoFixture, TextEditedInPlaceIsSnapshottedOnlyWhenItChanged)
{
    OpenWithPart();
    auto text = TextPart("abc");
    CLbTextParts *t = text.release();
    view->CurPage->AddPart(t);
    doc->SetModifiedFlag(false);
    view->Host.TakePendingSnapshot(t);
    view->Host.CommitPendingSnapshot(t);
    EXPECT_EQ(view->Host.UndoCount(), 0u);
    EXPECT_FALSE(doc->IsModified());

    view->Host.TakePendingSnapshot(t);
    t->ReplaceText("abd");
    view->Host.CommitPendingSnapshot(t);
    ASSERT_EQ(view->Host.UndoCount(), 1u);
    EXPECT_TRUE(doc->IsModified());
    Undo();
    auto *back = dynamic_cast<CLbTextParts *>(Front());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetText(), "abc");
}

TEST_F(UndoFixture, SnapshotsSharePicturesByTheirUseCount)
{
    OpenWithPart();
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(qRgb(10, 120, 200));
    auto *image = new CLbImageParts(CRectD(0, 0, 200, 150));
    MemBlock bits = PackedDibFromImage(photo, nullptr);
    ASSERT_TRUE(image->SetPackedDib(bits));
    view->CurPage->AddPart(image);
    CLbImageItem *item = image->GetImageItem();
    ASSERT_NE(item, nullptr);
    const uint8_t *block = item->m_pDib->GetBits().data();
    const int before = item->m_useCount;
    view->Host.PushUndo();
    EXPECT_EQ(item->m_useCount, before + 1);
    // The label goes on being edited; the snapshot's picture is the same.
    image->Move(30, 0);
    Undo();
    auto *restored = dynamic_cast<CLbImageParts *>(Front());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->PointArray()[0].x, 0);
    ASSERT_NE(restored->GetImageItem(), nullptr);
    EXPECT_EQ(restored->GetImageItem()->m_pDib->GetWidth(), 400);
    // The label put back shares the picture's block too; the redo snapshot
    // holds it once more.
    EXPECT_EQ(restored->GetImageItem()->m_pDib->GetBits().data(), block);
    EXPECT_EQ(restored->GetImageItem()->m_useCount, 2);
}

// A command that holds the text being typed among its parts (chosen in the
// object list while it was typed) ends the typing with its undo copy. An
// empty text then stays until the command has returned, and goes after it:
// the command never works on a deleted part, and undo does not bring the
// empty text back.
TEST_F(UndoFixture, AnEmptyTextWhoseTypingACommandEndsGoesOnlyAfterTheCommand)
{
    const struct {
        const char *what;
        unsigned id;
        int figuresSelected;
    } cases[] = {
        {"水平反転", 32835, 0},
        {"垂直反転", 32849, 0},
        {"水平等間隔", 32836, 2},
        {"垂直等間隔", 32850, 2},
        {"ラベルに合わせる", 32988, 0},
        {"文字にフィットさせる", 33025, 0},
        {"左右中央", 32834, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        delete view;
        delete doc;
        OpenWithPart();
        CLbParts *second = sample::Figure(0, 300, 200, 400, 300, RGB(200, 200, 200));
        view->CurPage->AddPart(second);
        CLbTextParts *typed = TextPart("").release();
        view->CurPage->AddPart(typed);
        ASSERT_TRUE(view->Host.BeginPartEditing(view->CurPage, typed));
        ASSERT_EQ(view->CurPage->m_pInPlaceEditPart, typed);
        CLbParts *figures[] = {part, second};
        for (int i = 0; i < c.figuresSelected; ++i)
            view->CurPage->Select(figures[i], 1);
        view->CurPage->Select(typed, 0);
        ui::CmdUI state(c.id);
        view->OnCmdMsg(c.id, &state);
        ASSERT_TRUE(state.m_enabled);

        view->OnCmdMsg(c.id, nullptr);
        EXPECT_EQ(view->CurPage->m_pInPlaceEditPart, nullptr);
        EXPECT_EQ(view->CurPage->GetParts().size(), 2u);
        for (CLbParts *p : view->CurPage->GetParts())
            EXPECT_EQ(dynamic_cast<CLbTextParts *>(p), nullptr);
        ASSERT_EQ(view->Host.UndoCount(), 1u);
        Undo();
        EXPECT_EQ(view->CurPage->GetParts().size(), 2u);
    }
}

} // namespace
