// The user-sheet manager, its editor with the mouse, and the guide lines.
#include "SheetFixtures.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "sheets/dialogs/SelectForm.h"
#include "sheets/dialogs/UserSheet.h"
#include "sheets/dialogs/UserSheetEdit.h"
#include "sheets/dialogs/UserSheetSubline.h"
#include "support/InputMethod.h"

#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The id must belong to a control of the dialog, since the pointer is used unchecked. Qt also
// reports a control as disabled when a parent of it is disabled.
bool enabled(QWidget &dlg, int id)
{
    return child<QWidget>(dlg, id)->isEnabled();
}

// An A4 sheet in millimetres (unit 0) with the group and maker names the user-sheet manager gives
// its own sheets. It has no labels, and the layout kind stays at its default until the caller sets
// one.
std::unique_ptr<FORMDATA> userSheet(const char *name)
{
    auto fd = std::make_unique<FORMDATA>();
    fd->groupName = fd->companyName = sheetnames::kUserSheetGroup;
    fd->productName = name;
    fd->unit = 0;
    fd->width = 210;
    fd->height = 297;
    return fd;
}

// A free-label sheet of 210 x 297 mm with the given labels (x, y, w, h, shape).
FORMDATA freeSheet(std::initializer_list<std::array<double, 5>> labels)
{
    // The sheet is copied out of the temporary pointer, which is gone at the end of this
    // statement.
    FORMDATA fd = *userSheet("free");
    fd.layoutKind = 2;
    fd.paperKind = 2;
    for (const auto &l : labels) {
        FORMDATA_FREE f;
        f.x = l[0];
        f.y = l[1];
        f.labelWidth = l[2];
        f.labelHeight = l[3];
        f.shape = int(l[4]);
        fd.front.free.push_back(f);
    }
    return fd;
}

// The first key replaces the selected text and the rest follow one by one, so the dialog sees each
// beginning of the number: "100" passes through 1 and 10. Where such a beginning would itself be
// accepted and spoil the test, the tests use setText instead.
void type(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Returns an empty string when the file cannot be opened.
std::string readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

} // namespace

// The folder has a default list and no user list. The manager must show the defaults, and OK must
// write them out as the user's own list.
TEST(UserSheet, ManagerFallsBackToTheDefaultsAndSavesThem)
{
    QTemporaryDir dir;
    SheetPtrList defaults;
    defaults.push_back(userSheet("D1"));
    ASSERT_TRUE(WriteUserSheetFile(dir.filePath("DEFAULT.VLI").toStdString(), defaults));
    MessageRecorder rec;
    int listed = -1;
    // The responder is called with the dialog once it is opened modally and plays the user. The
    // starting value of -1 in listed would show that it was not reached.
    SheetDialog::ModalResponder responder([&](SheetDialog &d) {
        auto &manager = dynamic_cast<CUserSheet &>(d);
        listed = manager.m_list->count();
        manager.OnOK();
    });
    EXPECT_TRUE(RunUserSheetManager(nullptr, dir.path().toStdString(), dir.path().toStdString(), {}));
    EXPECT_EQ(listed, 1);
    SheetPtrList back;
    ASSERT_EQ(ReadUserSheetFile(dir.filePath("USER.VLI").toStdString(), back), UserListState::Read);
    EXPECT_EQ(back[0]->productName, "D1");
    EXPECT_TRUE(rec.shown.empty());
}

TEST(UserSheet, AListThatCannotBeReadIsNeverWritten)
{
    QTemporaryDir dir;
    const QString user = dir.filePath("USER.VLI");
    {
        QFile f(user);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The version in the first line makes the list unreadable for the program, although the
        // file itself can be opened.
        f.write("ID = 12.0\r\n\r\nGroupName = mine\r\n");
    }
    const std::string before = readFile(user);
    MessageRecorder rec;
    SheetDialog::ModalResponder responder([](SheetDialog &d) { d.OnOK(); });
    // OK is pressed here too, and the run still reports failure. Saving at this point would
    // replace the user's sheets with an empty list.
    EXPECT_FALSE(RunUserSheetManager(nullptr, dir.path().toStdString(), dir.path().toStdString(), {}));
    EXPECT_EQ(readFile(user), before);
    ASSERT_EQ(rec.shown.size(), 2u); // told at the start and on OK
}

TEST(UserSheet, DeletingSelectsTheFirstAndCancelAsksAfterChanges)
{
    CUserSheet manager;
    manager.m_sheets.push_back(userSheet("A"));
    manager.m_sheets.push_back(userSheet("B"));
    manager.m_sheets.push_back(userSheet("C"));
    manager.show();
    EXPECT_EQ(manager.m_list->currentRow(), 0);
    manager.m_list->setCurrentRow(2);
    MessageRecorder rec;
    // The recorder answers questions from this queue, one answer for one question, so a step that
    // asks twice needs two entries.
    rec.answers = {IDYES};
    manager.OnDeleteSheet();
    EXPECT_EQ(rec.lastText(), QStringLiteral("選択されている用紙を削除します。よろしいですか？"));
    ASSERT_EQ(manager.m_sheets.size(), 2u);
    EXPECT_EQ(manager.m_nSelected, 0);
    EXPECT_EQ(manager.m_list->currentRow(), 0);

    rec.answers = {IDNO};
    manager.OnCancel();
    EXPECT_EQ(rec.lastText(), QStringLiteral("情報が更新されています。変更は保存されませんが、よろしいですか？"));
    // A result of 0 means that the dialog is still open; OK ends it with 1 and Cancel with 2.
    EXPECT_EQ(manager.Result(), 0);

    // "A" and "B" are left at this point, so two deletions empty the list and the buttons that
    // need a selected sheet must go grey.
    rec.answers = {IDYES, IDYES};
    manager.OnDeleteSheet();
    manager.OnDeleteSheet();
    EXPECT_TRUE(manager.m_sheets.empty());
    EXPECT_FALSE(enabled(manager, 1390));
    EXPECT_FALSE(enabled(manager, 1095));

    CUserSheet untouched;
    untouched.show();
    // The recorder above still catches messages, so an unchanged count proves that Cancel asked
    // nothing when there was nothing to lose.
    const size_t shown = rec.shown.size();
    untouched.OnCancel();
    EXPECT_EQ(untouched.Result(), 2);
    EXPECT_EQ(rec.shown.size(), shown);
}

TEST(UserSheet, NewAndEditedSheetsComeFromTheEditor)
{
    CUserSheet manager;
    manager.m_sheets.push_back(userSheet("A"));
    manager.show();
    // One responder serves both ways into the editor: a new sheet is named "NEW" and an existing
    // one is renamed to "A2".
    SheetDialog::ModalResponder responder([](SheetDialog &d) {
        auto &editor = dynamic_cast<CUserSheetEdit &>(d);
        type(child<QLineEdit>(editor, 1477), editor.m_bNew ? QStringLiteral("NEW") : QStringLiteral("A2"));
        editor.OnOK();
    });
    manager.OnNewSheet();
    ASSERT_EQ(manager.m_sheets.size(), 2u);
    EXPECT_EQ(manager.m_sheets[1]->productName, "NEW");
    EXPECT_EQ(manager.m_nSelected, 1);
    EXPECT_EQ(manager.m_bModified, 1);

    // A new name for an edited sheet: answered No, the sheet is renamed in place.
    MessageRecorder rec;
    rec.answers = {IDNO};
    manager.m_list->setCurrentRow(0);
    manager.OnEditSheet();
    ASSERT_EQ(manager.m_sheets.size(), 2u);
    EXPECT_EQ(manager.m_sheets[0]->productName, "A2");
    // Answered Yes, it is added as a further sheet.
    rec.answers = {IDYES};
    // The name is set back so that typing "A2" is a change of name again and brings the question
    // up a second time.
    manager.m_sheets[0]->productName = "A";
    manager.OnEditSheet();
    ASSERT_EQ(manager.m_sheets.size(), 3u);
    EXPECT_EQ(manager.m_sheets[2]->productName, "A2");
}

TEST(UserSheetEdit, NewSheetStartsAsOneLabelOnA4)
{
    CUserSheetEdit dlg;
    dlg.m_bNew = 1;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ﾕｰｻﾞｰｼｰﾄの作成"));
    EXPECT_TRUE(child<QRadioButton>(dlg, 1160)->isChecked());
    EXPECT_EQ(child<QComboBox>(dlg, 1478)->currentText(), QStringLiteral("A4"));
    const std::pair<CUserSheetEdit::Field, const char *> texts[] = {
        {CUserSheetEdit::PaperWidth, "210.0"}, {CUserSheetEdit::PaperHeight, "297.0"},
        {CUserSheetEdit::Columns, "1"},        {CUserSheetEdit::Rows, "1"},
        {CUserSheetEdit::LabelWidth, "50.0"},  {CUserSheetEdit::LabelHeight, "50.0"},
        {CUserSheetEdit::Left, "0.0"},         {CUserSheetEdit::HGap, "0.0"},
    };
    for (const auto &[field, text] : texts)
        EXPECT_EQ(dlg.Edit(field)->text(), QString::fromUtf8(text)) << field;
    EXPECT_TRUE(enabled(dlg, 1147));
    // The paper fields are closed while a standard size such as A4 is chosen. The first entry of
    // the size box opens them, as the checks on OK show.
    EXPECT_FALSE(dlg.Edit(CUserSheetEdit::PaperWidth)->isEnabled());
    EXPECT_TRUE(enabled(dlg, 1574));

    CUserSheetEdit edit;
    edit.m_edit = *userSheet("X");
    edit.show();
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("ﾕｰｻﾞｰｼｰﾄの編集"));
    // Button 1147 selects the grid layout. It is open for the new sheet above and closed for this
    // one, which is being edited.
    EXPECT_FALSE(enabled(edit, 1147));
}

TEST(UserSheetEdit, GridPositionsDiscKindAndGridsOpenedAsFreeLabels)
{
    CUserSheetEdit dlg;
    dlg.m_bNew = 1;
    dlg.show();
    child<QRadioButton>(dlg, 1147)->click();
    EXPECT_EQ(dlg.m_edit.layoutKind, 1);
    type(dlg.Edit(CUserSheetEdit::Columns), "3");
    type(dlg.Edit(CUserSheetEdit::Left), "10");
    EXPECT_TRUE(dlg.Edit(CUserSheetEdit::HGap)->isEnabled());
    type(dlg.Edit(CUserSheetEdit::HGap), "5");
    ASSERT_EQ(dlg.m_edit.front.fixed.size(), 1u);
    // A column starts at the left margin plus its index times the label width and the gap: 10, 10
    // + 55 = 65 and 10 + 110 = 120, with a width of 50 and a gap of 5.
    EXPECT_EQ(dlg.m_edit.front.fixed[0].columns, (std::vector<double>{10, 65, 120}));
    // There is still a single row, so no vertical gap exists that could be edited.
    EXPECT_FALSE(dlg.Edit(CUserSheetEdit::VGap)->isEnabled());

    // Guide lines are put in by hand to see that they are dropped when the label changes to
    // another kind, as they were placed for the old outline.
    dlg.m_edit.front.fixed[0].decos = {{0, 1, 1, 5, 5, 0}};
    QComboBox *kind = child<QComboBox>(dlg, 1248);
    kind->setCurrentIndex(2);
    // The test sets the box and then calls the handler itself, as a choice by the user would.
    dlg.OnLabelKindChanged(2);
    const auto &block = dlg.m_edit.front.fixed[0];
    EXPECT_EQ(block.shape, SHAPE_DISC);
    // Choosing the disc kind sets its own size of 117 and a hole of 40, replacing the 50 x 50
    // label that was there.
    EXPECT_EQ(block.labelWidth, 117.0);
    EXPECT_EQ(block.labelHeight, 117.0);
    EXPECT_EQ(block.cdCaliber, 40.0);
    EXPECT_TRUE(block.decos.empty());

    CUserSheetEdit two;
    two.m_edit = *userSheet("two");
    two.m_edit.layoutKind = 1;
    // The free-label editor takes over because a sheet with more than one grid does not fit the
    // fields for a single grid. The grids give 2 x 1 and 1 x 1 labels, three in all, and the
    // columns {50, 10} are out of order on purpose.
    two.m_edit.front.fixed = {makeGrid(SHAPE_RECT, 20, 10, {50, 10}, {5}), makeGrid(SHAPE_ELLIPSE, 30, 30, {100}, {200})};
    two.show();
    EXPECT_EQ(two.m_nLayout, 2);
    ASSERT_EQ(two.m_edit.front.free.size(), 3u);
    EXPECT_EQ(two.m_edit.front.free[0].x, 10); // within a row in the order of the positions
    EXPECT_EQ(two.m_edit.front.free[1].x, 50);
    EXPECT_EQ(two.m_edit.front.free[2].shape, SHAPE_ELLIPSE);
    EXPECT_EQ(child<QLabel>(two, 1243)->text(), QStringLiteral("ﾗﾍﾞﾙの切換え (1 / 3枚目)"));
}

TEST(UserSheetEdit, AShapeNoKindNamesShowsNoKindUntilOneIsChosen)
{
    // A copied sheet of rounded labels: the kind box names none of its
    // kinds, saving keeps the rounded corners, choosing 四角 squares them.
    CUserSheetEdit dlg;
    dlg.m_edit = *userSheet("rounded");
    dlg.m_edit.layoutKind = 1;
    dlg.m_edit.front.fixed = {makeGrid(SHAPE_ROUNDRECT, 40, 20, {10, 60}, {10})};
    dlg.m_edit.front.fixed[0].cornerRadius = 3;
    dlg.show();
    QComboBox *kind = child<QComboBox>(dlg, 1248);
    EXPECT_EQ(kind->currentIndex(), -1);
    EXPECT_EQ(kind->currentText(), QString());
    // The kind box is empty at this moment. Changing the size must not take the empty box for a
    // choice and square the corners.
    type(dlg.Edit(CUserSheetEdit::LabelWidth), "45");
    EXPECT_EQ(dlg.m_edit.front.fixed[0].shape, SHAPE_ROUNDRECT);
    EXPECT_EQ(kind->currentIndex(), -1);
    kind->setCurrentIndex(0);
    dlg.OnLabelKindChanged(0);
    EXPECT_EQ(dlg.m_edit.front.fixed[0].shape, SHAPE_RECT);
    EXPECT_EQ(kind->currentIndex(), 0);
}

TEST(UserSheetEdit, ChecksOnOK)
{
    MessageRecorder rec;
    {
        CUserSheetEdit dlg;
        dlg.m_bNew = 1;
        dlg.show();
        dlg.OnOK();
        EXPECT_EQ(rec.lastText(), QStringLiteral("用紙名（型番）を入力してください。"));
        type(child<QLineEdit>(dlg, 1477), "P");
        child<QComboBox>(dlg, 1478)->setCurrentIndex(0);
        // The first entry stands for a size of one's own, so the width and height can be typed
        // from here on.
        dlg.OnPaperSizeChanged(0);
        EXPECT_TRUE(dlg.Edit(CUserSheetEdit::PaperWidth)->isEnabled());
        // The whole text at once (typed key by key, 103 would be taken on the way).
        dlg.Edit(CUserSheetEdit::PaperWidth)->setText("1031");
        dlg.OnChangeField(CUserSheetEdit::PaperWidth);
        // The field shows 1031 while the sheet keeps its last accepted width. OK must therefore
        // look at the text of the field, or it would save 210 without a word.
        EXPECT_EQ(dlg.m_edit.width, 210.0);
        dlg.OnOK();
        EXPECT_EQ(rec.lastText(), QStringLiteral("用紙の幅が不正です。"));
        EXPECT_EQ(dlg.Result(), 0);

        // The same maker and model as a sheet in the list.
        type(dlg.Edit(CUserSheetEdit::PaperWidth), "100");
        SheetPtrList list;
        list.push_back(userSheet("P"));
        // The list of existing sheets is handed over only now, so the checks above ran without any
        // names to compare with.
        dlg.m_pSheetList = &list;
        dlg.OnOK();
        EXPECT_EQ(rec.lastText(), QString::fromUtf8("同じﾒｰｶｰ名と型番の用紙があります。\n同じ名前は使えませんので、名前を変更してください。"));
        type(child<QLineEdit>(dlg, 1477), "Q");
        dlg.OnOK();
        EXPECT_EQ(dlg.Result(), 1);
        EXPECT_EQ(dlg.m_edit.width, 100.0);
    }

    // Each case opens the editor on a ready sheet and presses OK. The circles of 50 have their
    // centres at (25, 25) and (70, 70), about 63.6 apart, so they are clear of each other although
    // their boxes share a corner of 5 x 5. The label at 180 ends at 230, past the 210 of the
    // paper, and the overlapping pair shares 10 in width.
    struct Case {
        const char *what;
        FORMDATA sheet;
        std::vector<int> answers;
        const char *asked; // nullptr: nothing asked
        int result;
    } cases[] = {
        {"circles overlapping only in their corners", freeSheet({{0, 0, 50, 50, 1}, {45, 45, 50, 50, 1}}), {}, nullptr, 1},
        {"rectangles sharing an edge", freeSheet({{0, 0, 50, 50, 0}, {50, 0, 50, 50, 0}}), {}, nullptr, 1},
        {"overlap answered No", freeSheet({{0, 0, 50, 50, 0}, {40, 0, 50, 50, 0}}), {IDNO},
         "ﾗﾍﾞﾙが重なっています。このまま終了してよろしいですか？", 0},
        {"past the right edge answered No", freeSheet({{180, 0, 50, 50, 0}}), {IDNO},
         "ﾗﾍﾞﾙがはみ出しています。このまま終了してよろしいですか？", 0},
        {"past the right edge answered Yes", freeSheet({{180, 0, 50, 50, 0}}), {IDYES}, nullptr, 1},
        {"no label", freeSheet({}), {}, "ﾗﾍﾞﾙが1枚もありません。", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        CUserSheetEdit dlg;
        dlg.m_edit = c.sheet;
        dlg.show();
        rec.shown.clear();
        // Answers left over from the case before are replaced, so that one case cannot answer the
        // questions of the next.
        rec.answers.assign(c.answers.begin(), c.answers.end());
        dlg.OnOK();
        // The case answered Yes has an answer and no expected text, so it passes through neither
        // branch and is judged by its result alone.
        if (c.asked) {
            EXPECT_EQ(rec.lastText(), QString::fromUtf8(c.asked));
        } else if (c.answers.empty()) {
            EXPECT_TRUE(rec.shown.empty());
        }
        EXPECT_EQ(dlg.Result(), c.result);
    }
}

TEST(UserSheetEdit, FreeLabelsAreAddedSwitchedAndDeleted)
{
    CUserSheetEdit dlg;
    dlg.m_bNew = 1;
    dlg.show();
    child<QRadioButton>(dlg, 1165)->click();
    ASSERT_EQ(dlg.m_edit.front.free.size(), 1u);
    dlg.OnAddLabel();
    // The added label becomes the current one, so the buttons must show the state at the end of
    // the list.
    EXPECT_EQ(dlg.m_nCurrent, 1);
    EXPECT_TRUE(enabled(dlg, 1597));
    EXPECT_FALSE(enabled(dlg, 1291));
    dlg.OnSwitchLabel(CUserSheetEdit::First);
    EXPECT_EQ(dlg.m_nCurrent, 0);
    // The deletion leaves one label, which becomes current, so the same call can remove that one
    // as well.
    dlg.OnDeleteLabel();
    dlg.OnDeleteLabel();
    EXPECT_TRUE(dlg.m_edit.front.free.empty());
    EXPECT_EQ(child<QLabel>(dlg, 1243)->text(), QStringLiteral("ﾗﾍﾞﾙはありません"));
    // Button 1574 opens the guide lines of the current label and has nothing to work on without
    // one.
    EXPECT_FALSE(enabled(dlg, 1574));
}

TEST(UserSheetEdit, DraggingMovesAndResizesTheCurrentLabelWithinThePaper)
{
    // The fixed window size keeps the scale of the preview the same from block to block. The sheet
    // is set before the dialog is shown, because opening it prepares the fields from the sheet.
    auto open = [](CUserSheetEdit &dlg, FORMDATA sheet) {
        dlg.m_edit = std::move(sheet);
        dlg.resize(900, 700);
        dlg.show();
    };
    // Calls the mouse handlers directly, in the order of a real drag. The points are in device
    // pixels, so callers turn millimetres into them with ToDevice.
    auto drag = [](CUserSheetEdit &dlg, IntPoint from, IntPoint to) {
        dlg.OnLButtonDown(from);
        dlg.OnMouseMove(to);
        dlg.OnLButtonUp(to);
    };
    {
        CUserSheetEdit dlg;
        open(dlg, freeSheet({{20, 20, 40, 30, 0}}));
        // The move of 130 to the left would put the label at -110. It stops at the paper's edge
        // and keeps its width, since a move must not turn into a resize.
        drag(dlg, dlg.ToDevice(30, 30), dlg.ToDevice(-100, 30));
        const auto &l = dlg.m_edit.front.free[0];
        EXPECT_EQ(l.x, 0);
        EXPECT_EQ(l.labelWidth, 40);
        EXPECT_EQ(l.y, 20);
        EXPECT_EQ(dlg.Edit(CUserSheetEdit::Left)->text(), QStringLiteral("0.0"));
        // This value marks that no press is pending; after the release, further mouse moves must
        // not drag the label.
        EXPECT_EQ(dlg.m_nPressX, -1000);
    }
    {
        CUserSheetEdit dlg;
        open(dlg, freeSheet({{20, 20, 40, 30, 0}}));
        // The label runs from 20 to 60 across and from 20 to 50 down, which puts the middle of its
        // right side at (60, 35).
        const IntPoint handle = dlg.ToDevice(60, 35); // right middle
        EXPECT_EQ(dlg.HitTestHandle(handle), 3);
        drag(dlg, handle, dlg.ToDevice(0, 35));
        // The right edge is pulled past the left one. It stops at the smallest width of 3, and the
        // left edge does not give way.
        EXPECT_EQ(dlg.m_edit.front.free[0].labelWidth, 3);
        EXPECT_EQ(dlg.m_edit.front.free[0].x, 20);
    }
    {
        // Overlapping labels: the later one is picked; a tiny move leaves it.
        CUserSheetEdit dlg;
        open(dlg, freeSheet({{20, 20, 40, 30, 0}, {50, 30, 40, 30, 0}}));
        // The point lies in both labels: the first covers 20 to 60 by 20 to 50, the second 50 to
        // 90 by 30 to 60.
        const IntPoint p = dlg.ToDevice(55, 40);
        drag(dlg, p, p);
        EXPECT_EQ(dlg.m_nCurrent, 1);
        EXPECT_EQ(dlg.m_edit.front.free[1].x, 50);
        // A handle of the current label wins over the label beneath it.
        dlg.OnSwitchLabel(CUserSheetEdit::First);
        const IntPoint corner = dlg.ToDevice(60, 50); // bottom right of label 0, inside label 1
        drag(dlg, corner, dlg.ToDevice(70, 60));
        EXPECT_EQ(dlg.m_nCurrent, 0);
        // The corner moved by 10 both ways, so 40 x 30 becomes 50 x 40. Had the label beneath been
        // picked, the second one would have moved instead.
        EXPECT_EQ(dlg.m_edit.front.free[0].labelWidth, 50);
        EXPECT_EQ(dlg.m_edit.front.free[0].labelHeight, 40);
    }
    // Resizing by itself, for every handle's edges.
    CRectD r(10, 10, 20, 20);
    // Handle 0 moves the left and top edges. Left would become 10 - 20 = -10 and is held at 0; top
    // would become 10 + 15 = 25 and is held at 17, which leaves the smallest height of 3.
    CUserSheetEdit::ResizeLabelRect(r, 0, -20, 15, 100, 100);
    EXPECT_EQ(r, CRectD(0, 17, 20, 20));
    r = CRectD(10, 10, 20, 20);
    // Handle 4 moves the right and bottom edges. Right would become 220 and is held at the area's
    // 100; bottom would become 0 and is held at 10 + 3 = 13.
    CUserSheetEdit::ResizeLabelRect(r, 4, 200, -20, 100, 100);
    EXPECT_EQ(r, CRectD(10, 10, 100, 13));
    r = CRectD(10, 10, 20, 20);
    // An index of 8 moves no edge, so the rectangle comes back unchanged.
    CUserSheetEdit::ResizeLabelRect(r, 8, 5, 5, 100, 100);
    EXPECT_EQ(r, CRectD(10, 10, 20, 20));
}

// A number committed full width by the input method into the field that
// has the focus, over what the field held.
void commitFullWidth(QLineEdit *edit, const QString &text)
{
    CommitInto(edit, text);
}

TEST(UserSheetEdit, FullWidthDigitsFromTheInputMethodAreTheNumbersTyped)
{
    MessageRecorder rec;
    CUserSheetEdit dlg;
    dlg.m_bNew = 1;
    dlg.show();
    // Input reaches the widget that has the focus, and a widget can have it only in the active
    // window.
    QApplication::setActiveWindow(&dlg);
    type(child<QLineEdit>(dlg, 1477), "P");
    child<QComboBox>(dlg, 1478)->setCurrentIndex(0);
    dlg.OnPaperSizeChanged(0);
    commitFullWidth(dlg.Edit(CUserSheetEdit::PaperWidth), QStringLiteral("１５０．５"));
    commitFullWidth(dlg.Edit(CUserSheetEdit::PaperHeight), QStringLiteral("１００"));
    dlg.OnOK();
    ASSERT_EQ(dlg.Result(), 1) << rec.lastText().toStdString();
    // The full-width point has to be understood along with the digits, or the fraction would be
    // lost.
    EXPECT_EQ(dlg.m_edit.width, 150.5);
    EXPECT_EQ(dlg.m_edit.height, 100.0);

    // A guide line's place and size, checked strictly as they are typed.
    CUserSheetSubline guides;
    guides.m_dAreaWidth = 50;
    guides.m_dAreaHeight = 30;
    guides.show();
    QApplication::setActiveWindow(&guides);
    guides.OnAddGuide();
    commitFullWidth(guides.Edit(CUserSheetSubline::Width), QStringLiteral("１２"));
    EXPECT_EQ(guides.m_dWidth, 12);
    ASSERT_EQ(guides.m_guides.size(), 1u);
    // The guide starts at the left edge, x = 0, so a width of 12 puts its right end at 12. The
    // dialog works with widths while the guide stores end points.
    EXPECT_EQ(guides.m_guides[0].x2, 12);
}

TEST(UserSheetSubline, AddingCheckingAndEditingGuides)
{
    CUserSheetSubline dlg;
    dlg.m_dAreaWidth = 50;
    dlg.m_dAreaHeight = 30;
    dlg.show();
    EXPECT_EQ(child<QLabel>(dlg, 1242)->text(), QStringLiteral("ﾗﾍﾞﾙの大きさ 50.0×30.0 (mm)"));
    dlg.OnAddGuide();
    ASSERT_EQ(dlg.m_guides.size(), 1u);
    // A new guide starts in the corner and takes half of the area: 50 / 2 = 25 by 30 / 2 = 15.
    EXPECT_EQ(dlg.m_guides[0], (FORMDATA_DECO{0, 0, 0, 25, 15, 0}));
    EXPECT_EQ(child<QLabel>(dlg, 1243)->text(), QStringLiteral("補助線の切換え (1 / 1本目)"));

    // Typing: a trailing letter is refused, blanks around a number are not.
    dlg.Edit(CUserSheetSubline::Width)->setText("5x");
    // The text is set by the program and not typed, so the test calls the change handler itself.
    dlg.OnChangeGuideField(CUserSheetSubline::Width);
    EXPECT_EQ(dlg.m_dWidth, 25);
    dlg.Edit(CUserSheetSubline::Width)->setText(" 7 ");
    dlg.OnChangeGuideField(CUserSheetSubline::Width);
    EXPECT_EQ(dlg.m_dWidth, 7);
    EXPECT_EQ(dlg.m_guides[0].x2, 7);
    // The number alone: no exponent, no infinity, one point.
    for (const char *typed : {"1e1", "inf", "2.3.4"}) {
        // General number parsers accept "1e1" and "inf", so these texts show that the field has a
        // stricter rule of its own. The width stays at the 7 taken before.
        dlg.Edit(CUserSheetSubline::Width)->setText(typed);
        dlg.OnChangeGuideField(CUserSheetSubline::Width);
        EXPECT_EQ(dlg.m_dWidth, 7) << typed;
        // A recorder of its own for each text keeps the message of one round from counting for the
        // next.
        MessageRecorder told;
        dlg.OnOK();
        EXPECT_EQ(told.lastText(), QStringLiteral("数値を入力してください。")) << typed;
        EXPECT_TRUE(dlg.isVisible()) << typed;
    }
    dlg.Edit(CUserSheetSubline::Width)->setText("7");
    // A spin at the right end stays there.
    type(dlg.Edit(CUserSheetSubline::X), "43");
    // The guide is 7 wide, so at 43 it ends exactly at 50, the width of the area. One more step
    // would carry it over the edge.
    dlg.OnSpinGuideField(CUserSheetSubline::X, 1);
    EXPECT_EQ(dlg.m_dX, 43);

    while (dlg.m_guides.size() < 32)
        dlg.OnAddGuide();
    EXPECT_FALSE(enabled(dlg, 1002));
    // The button is grey by now, so the handler is called directly to show that the limit of 32
    // holds there too.
    dlg.OnAddGuide();
    EXPECT_EQ(dlg.m_guides.size(), 32u);

    MessageRecorder rec;
    // The guides are given as kind, start point and end point. Kind 2 is a line, which may have no
    // height but needs some length; the frame of kind 0 is refused at a width of 2.9. The mode
    // changes the wording only: the same guide that ends at 60 in an area of 50 is said to leave
    // the paper or the label.
    struct Case {
        FORMDATA_DECO guide;
        int labelMode;
        const char *message; // nullptr: accepted
    } cases[] = {
        {{2, 0, 5, 10, 5, 0}, 1, nullptr},
        {{2, 5, 5, 5, 5, 0}, 1, "サイズが不正な補助線があります。( 1本目)"},
        {{0, 0, 0, 2.9, 10, 0}, 1, "サイズが不正な補助線があります。( 1本目)"},
        {{0, 40, 0, 60, 10, 0}, 0, "用紙からはみ出した補助線があります。( 1本目)"},
        {{0, 40, 0, 60, 10, 0}, 1, "ラベルからはみ出した補助線があります。( 1本目)"},
    };
    for (const auto &c : cases) {
        CUserSheetSubline one;
        one.m_dAreaWidth = 50;
        one.m_dAreaHeight = 30;
        one.m_bLabelMode = c.labelMode;
        // The guide is set before the dialog opens, so it reaches the check on OK without passing
        // through the fields.
        one.m_guides = {c.guide};
        one.show();
        rec.shown.clear();
        one.OnOK();
        if (c.message) {
            EXPECT_EQ(rec.lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(one.Result(), 0);
        } else {
            EXPECT_TRUE(rec.shown.empty());
            EXPECT_EQ(one.Result(), 1);
        }
    }
}

// OK takes a guide as its fields show it: a number a field did not take as
// it was typed is refused with the guide's message and the field in front,
// the guide left as it was; one that fits by the time OK is clicked is taken.
TEST(UserSheetSubline, OKTakesTheNumbersShownOrRefusesThem)
{
    using F = CUserSheetSubline::Field;
    const char *outside = "用紙からはみ出した補助線があります。( 1本目)";
    const char *size = "サイズが不正な補助線があります。( 1本目)";
    // The sheet's own guides: the area is the A4 paper, 210 x 297.
    const FORMDATA_DECO added{0, 0, 0, 105, 148.5, 0};
    // The added guide is half the paper, 105 x 148.5. In the last case X = 150 is refused at
    // first, as 150 + 105 = 255 exceeds 210. Once the width is 50 the guide ends at 200, and OK
    // must take the 150 that the field still shows.
    struct Case {
        std::vector<std::pair<F, const char *>> typed;
        const char *message; // nullptr: taken
        F focus;
        FORMDATA_DECO guide;
    } cases[] = {
        {{{F::X, "-5"}}, outside, F::X, added},
        {{{F::Y, "9999999"}}, outside, F::Y, added},
        {{{F::Width, "-5"}}, size, F::Width, added},
        {{{F::Height, "300"}}, outside, F::Height, added},
        // A place refused while the guide was wide, fitting once it is narrower.
        {{{F::X, "150"}, {F::Width, "50"}}, nullptr, F::X, {0, 150, 0, 200, 148.5, 0}},
    };
    MessageRecorder rec;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.front().second);
        CUserSheetEdit editor;
        editor.m_bNew = 1;
        editor.show();
        QApplication::setActiveWindow(&editor);
        bool shown = false;
        // This runs inside the click on button 1574 below, while the guide dialog is open. A
        // failing ASSERT leaves just the lambda, so the flag is checked again once the click has
        // returned.
        SheetDialog::ModalResponder responder([&](SheetDialog &d) {
            auto &dlg = dynamic_cast<CUserSheetSubline &>(d);
            shown = true;
            QApplication::setActiveWindow(&dlg);
            QTest::mouseClick(child<QPushButton>(dlg, 1002), Qt::LeftButton);
            ASSERT_EQ(dlg.m_guides.size(), 1u);
            ASSERT_EQ(dlg.m_guides[0], added);
            for (const auto &[field, text] : c.typed) {
                // Real clicks and keys are used here, because the test is also about the focus:
                // the text must go to the field that was clicked, and a refusal must bring the
                // focus back to the field at fault.
                QTest::mouseClick(dlg.Edit(field), Qt::LeftButton);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
            }
            // The numbers that fitted as they were typed are the guide's.
            const FORMDATA_DECO before = dlg.m_guides[0];
            // The guide is compared with this copy and not with the added one, since typing "300"
            // passes through 3 and 30, which fit and are taken. What OK refuses must leave that
            // state alone.
            rec.shown.clear();
            QTest::mouseClick(child<QPushButton>(dlg, 1), Qt::LeftButton);
            if (!c.message) {
                EXPECT_TRUE(rec.shown.empty()) << rec.lastText().toStdString();
                // The dialog has accepted the guide, so there is no field left to put right.
                return;
            }
            EXPECT_EQ(rec.lastText(), QString::fromUtf8(c.message));
            ASSERT_TRUE(dlg.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), dlg.Edit(c.focus));
            EXPECT_EQ(dlg.m_guides[0], before);
            // Put right, the same OK takes it.
            QTest::mouseClick(dlg.Edit(c.focus), Qt::LeftButton);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            // A value of 3 suits all of the fields tried here: as a place it leaves the guide on
            // the paper, and as a size it is the smallest allowed.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
            rec.shown.clear();
            QTest::mouseClick(child<QPushButton>(dlg, 1), Qt::LeftButton);
            EXPECT_TRUE(rec.shown.empty()) << rec.lastText().toStdString();
        });
        QTest::mouseClick(child<QPushButton>(editor, 1574), Qt::LeftButton);
        ASSERT_TRUE(shown);
        // After the guide dialog is accepted, its list must have reached the sheet. For a case
        // that was refused at first the count is enough, because the guide was corrected
        // afterwards.
        ASSERT_EQ(editor.m_edit.front.decos.size(), 1u);
        if (!c.message) {
            EXPECT_EQ(editor.m_edit.front.decos[0], c.guide);
        }
    }
}

TEST(UserSheet, ReferenceChooserKeepsThePaperListCacheInTheCacheFolder)
{
    // The program folder may be read-only: the lists the 参照作成 chooser
    // reads leave their cache in the user's cache folder. Its ファイルを開く
    // would only cancel there, so it is not offered.
    QTemporaryDir dir;
    const QString prog = dir.filePath("prog"), cache = dir.filePath("cache");
    // The program folder is the only one made here; the cache folder is left for the program to
    // create.
    ASSERT_TRUE(QDir().mkpath(prog));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESK_SOURCE_DIR "/data/Vesk15.VLI"), prog + "/Vesk15.VLI"));
    bool chooserShown = false;
    // The responder is entered twice, one call inside the other. The manager comes first, and the
    // click on its button 1291 opens the chooser, which is cancelled before the manager goes on to
    // its own OK.
    SheetDialog::ModalResponder responder([&](SheetDialog &d) {
        if (auto *chooser = dynamic_cast<CSelectForm *>(&d)) {
            chooserShown = true;
            EXPECT_FALSE(child<QPushButton>(*chooser, 1140)->isEnabled());
            chooser->OnCancel();
        } else if (auto *manager = dynamic_cast<CUserSheet *>(&d)) {
            QTest::mouseClick(child<QPushButton>(*manager, 1291), Qt::LeftButton);
            manager->OnOK();
        }
    });
    MessageRecorder rec;
    RunUserSheetManager(nullptr, prog.toStdString(), dir.filePath("user").toStdString(), cache.toStdString());
    EXPECT_TRUE(chooserShown);
    EXPECT_FALSE(QFile::exists(prog + "/VESK15.VLB"));
    EXPECT_TRUE(QFile::exists(cache + "/VESK15.VLB"));
}

TEST(UserSheet, SheetCopiedFromTheMainListKeepsEveryFieldInMillimetres)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(VESK_SOURCE_DIR "/data/Vesk15.VLI"), dir.filePath("Vesk15.VLI")));
    std::optional<FORMDATA> copied; // the chooser's lists go with it
    CUserSheet manager;
    manager.m_strListFolder = dir.path().toStdString();
    manager.show();
    // The chooser is answered first and the editor after it. The sheet is copied while the chooser
    // is open, to be compared with the result later.
    SheetDialog::ModalResponder responder([&](SheetDialog &d) {
        if (auto *chooser = dynamic_cast<CSelectForm *>(&d)) {
            EXPECT_EQ(chooser->windowTitle(), QStringLiteral("用紙の選択"));
            EXPECT_FALSE(child<QWidget>(*chooser, 1617)->isEnabled());
            // A maker's grid with media numbers.
            for (size_t i = 0; i < chooser->Lines().size(); ++i) {
                // The selection stays on the row where the loop stops, and OK then takes that same
                // sheet. The search looks for a single grid with media numbers, so that both can
                // be followed through the copy.
                chooser->m_list->setCurrentRow(int(i));
                const FORMDATA *fd = chooser->GetSelectedSheet();
                if (fd->layoutKind == 1 && !fd->mediaTypesE.empty() && fd->front.fixed.size() == 1) {
                    copied = *fd;
                    break;
                }
            }
            // Without a fitting sheet in the shipped list the comparisons below would have nothing
            // to compare with.
            ASSERT_TRUE(copied.has_value());
            chooser->OnOK();
        } else if (auto *editor = dynamic_cast<CUserSheetEdit *>(&d)) {
            EXPECT_EQ(editor->m_bKeepAsNew, 1);
            editor->OnOK();
        }
    });
    manager.OnReferSheet();
    ASSERT_EQ(manager.m_sheets.size(), 1u);
    const FORMDATA &made = *manager.m_sheets[0];
    // Group and maker are replaced by those of the user's sheets, whatever the source had. The
    // media numbers and the grid positions must come through unchanged.
    EXPECT_EQ(made.groupName, sheetnames::kUserSheetGroup);
    EXPECT_EQ(made.companyName, sheetnames::kUserSheetGroup);
    EXPECT_EQ(made.unit, 0);
    EXPECT_EQ(made.mediaTypesE, copied->mediaTypesE);
    ASSERT_EQ(made.front.fixed.size(), 1u);
    EXPECT_EQ(made.front.fixed[0].columns, copied->front.fixed[0].columns);

    // A sheet in tenths of a millimetre is edited in millimetres.
    CUserSheetEdit editor;
    editor.m_edit = *userSheet("tenths");
    // Unit 2 counts tenths of a millimetre, so 2100 becomes 210 and 1485 becomes 148.5. The guide
    // lines have to be converted together with the paper, or they would end up far outside it.
    editor.m_edit.unit = 2;
    editor.m_edit.width = 2100;
    editor.m_edit.height = 2970;
    editor.m_edit.front.decos = {{2, 0, 1485, 2100, 1485, 0}};
    editor.show();
    EXPECT_EQ(editor.m_edit.unit, 0);
    EXPECT_EQ(editor.m_edit.width, 210);
    EXPECT_EQ(editor.m_edit.front.decos[0].y1, 148.5);
}

TEST(UserSheet, FirstStartOpensEmptyWithoutAWordAndSavesIntoTheUsersFolder)
{
    QTemporaryDir dir;
    // The user folder is several levels deep and is not created here, so saving has to make the
    // whole path.
    const QString prog = dir.filePath("prog"), user = dir.filePath("home/data/vesk");
    ASSERT_TRUE(QDir().mkpath(prog));
    MessageRecorder rec;
    SheetDialog::ModalResponder responder([](SheetDialog &d) {
        auto &manager = dynamic_cast<CUserSheet &>(d);
        // Adds the sheet straight to the manager, without going through the editor.
        manager.ApplySheet(*userSheet("MINE"), 0);
        manager.OnOK();
    });
    EXPECT_TRUE(RunUserSheetManager(nullptr, prog.toStdString(), user.toStdString(), {}));
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_FALSE(QFile::exists(prog + "/USER.VLI"));
    SheetPtrList back;
    ASSERT_EQ(ReadUserSheetFile((user + "/USER.VLI").toStdString(), back), UserListState::Read);
    EXPECT_EQ(back[0]->productName, "MINE");

    // A default list that is there and cannot be read is still reported.
    QFile bad(prog + "/DEFAULT.VLI");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("ID = 12.0\r\n");
    bad.close();
    // The list saved above would be read first and hide the bad default list, so it has to go
    // before the second run.
    QFile::remove(user + "/USER.VLI");
    RunUserSheetManager(nullptr, prog.toStdString(), user.toStdString(), {});
    // The recorder was still empty after the first run, so this one message belongs to the second.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.lastText(), QStringLiteral("用紙情報が読み込めませんでした。"));
}

TEST(UserSheet, DamagedSheetsAreReportedAndTheirListKeptAside)
{
    QTemporaryDir dir;
    const QString user = dir.filePath("USER.VLI");
    SheetPtrList sheets;
    sheets.push_back(userSheet("GOOD"));
    sheets.push_back(userSheet("BROKEN"));
    ASSERT_TRUE(WriteUserSheetFile(user.toStdString(), sheets));
    std::string damaged = readFile(user);
    // The search starts at the name of the second sheet, which keeps the first one intact. The
    // entry is still there afterwards, but its value now begins with a letter.
    const size_t size = damaged.find("SheetSize", damaged.find("BROKEN"));
    ASSERT_NE(size, std::string::npos);
    damaged.replace(size, 9, "SheetSize = x");
    {
        QFile f(user);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged.data(), qint64(damaged.size()));
    }

    MessageRecorder rec;
    int listed = -1;
    SheetDialog::ModalResponder responder([&](SheetDialog &d) {
        listed = dynamic_cast<CUserSheet &>(d).m_list->count();
        d.OnOK();
    });
    // Opened and left twice: one copy is kept, and the second opening finds
    // the list whole again.
    EXPECT_TRUE(RunUserSheetManager(nullptr, dir.path().toStdString(), dir.path().toStdString(), {}));
    // The sheet that can still be read is listed, and the broken one is left out without taking
    // the list down with it.
    EXPECT_EQ(listed, 1);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(rec.lastText().contains(QStringLiteral("読み込めない用紙が1件")));
    EXPECT_TRUE(rec.lastText().contains(dir.filePath("USER.VLI.damaged")));
    // The copy must hold the damaged bytes exactly, since OK has written the list anew without the
    // broken sheet and the copy is the last place where its data is found.
    EXPECT_EQ(readFile(dir.filePath("USER.VLI.damaged")), damaged);
    rec.shown.clear();
    EXPECT_TRUE(RunUserSheetManager(nullptr, dir.path().toStdString(), dir.path().toStdString(), {}));
    // The first OK saved a list with the good sheet alone, so the second opening has nothing to
    // report.
    EXPECT_TRUE(rec.shown.empty());
    EXPECT_EQ(readFile(dir.filePath("USER.VLI.damaged")), damaged);
    // The pattern would also match further copies with a longer name, so a count of one shows that
    // the second run made none.
    EXPECT_EQ(QDir(dir.path()).entryList({"USER.VLI.damaged*"}).size(), 1);
}

TEST(UserSheetEdit, WhatOKAcceptsReadsBackFromTheList)
{
    MessageRecorder rec;
    const std::string longest(sheetlimits::kMaxName, 'N');
    // At the limits: accepted, and read back from a saved list.
    FORMDATA full = freeSheet({});
    // The labels stand 25 to a row, 8 apart across and 7 apart down. The last of 1000 starts at
    // 192 and 273 and ends at 197 and 278, so all of them lie on the paper without touching and no
    // other question gets in the way.
    for (int i = 0; i < int(sheetlimits::kMaxBlocks); ++i)
        full.front.free.push_back(freeSheet({{8.0 * (i % 25), 7.0 * (i / 25), 5, 5, 0}}).front.free[0]);
    full.productName = longest;
    CUserSheetEdit dlg;
    dlg.m_edit = full;
    dlg.show();
    // One more label is refused at once, before OK, and the list stays at the limit.
    dlg.OnAddLabel();
    EXPECT_EQ(rec.lastText(), QStringLiteral("1枚の用紙に作れるﾗﾍﾞﾙは1000枚までです。"));
    EXPECT_EQ(dlg.m_edit.front.free.size(), sheetlimits::kMaxBlocks);
    dlg.OnOK();
    ASSERT_EQ(dlg.Result(), 1);
    QTemporaryDir dir;
    SheetPtrList saved, back;
    // The sheet is saved as the dialog left it, to show that the limits of the editor are not
    // wider than those of the reader.
    saved.push_back(std::make_unique<FORMDATA>(dlg.m_edit));
    ASSERT_TRUE(WriteUserSheetFile(dir.filePath("USER.VLI").toStdString(), saved));
    ASSERT_EQ(ReadUserSheetFile(dir.filePath("USER.VLI").toStdString(), back), UserListState::Read);
    EXPECT_EQ(back[0]->front.free.size(), sheetlimits::kMaxBlocks);
    EXPECT_EQ(back[0]->productName, longest);

    // Past them: refused with a message.
    FORMDATA one = freeSheet({{0, 0, 50, 50, 0}});
    one.productName = "P";
    FORMDATA grids = one;
    grids.layoutKind = 1;
    grids.front.free.clear();
    // The positions are 0, 2, up to 198. Both grids use all 100 columns with 50 rows each, which
    // makes 2 x 5000 = 10,000 labels. At 1 x 1 they neither overlap nor leave the paper, so their
    // number is the one thing to refuse.
    std::vector<double> at(100);
    for (int i = 0; i < 100; ++i)
        at[size_t(i)] = i * 2.0;
    grids.front.fixed = {makeGrid(SHAPE_RECT, 1, 1, at, std::vector<double>(at.begin(), at.begin() + 50)),
                         makeGrid(SHAPE_RECT, 1, 1, at, std::vector<double>(at.begin() + 50, at.end()))};
    // The name limit counts bytes and not characters. A full-width character takes two, so 513 of
    // them make 1026 and pass the limit of 1024, while the maker name passes it with 1025 plain
    // letters.
    struct Case {
        const char *what;
        const FORMDATA &sheet;
        QString maker, use;
        const char *message;
    } cases[] = {
        {"a maker name one byte too long", one, QString::fromStdString(longest + "M"), {},
         "ﾒｰｶｰ名が長すぎます。\n全角512文字（半角1024文字）までにしてください。"},
        {"a use of full-width characters", one, {}, QString(513, QChar(0x3042)),
         "用途が長すぎます。\n全角512文字（半角1024文字）までにしてください。"},
        {"two grids of 10,000 labels opened as free labels", grids, {}, {},
         "1枚の用紙に作れるﾗﾍﾞﾙは1000枚までです。\nﾗﾍﾞﾙを削除してください。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CUserSheetEdit edit;
        edit.m_edit = c.sheet;
        edit.show();
        // An empty entry leaves the field as the sheet filled it, so a case changes just the one
        // thing it is about.
        if (!c.maker.isEmpty())
            child<QLineEdit>(edit, 1636)->setText(c.maker);
        if (!c.use.isEmpty())
            child<QLineEdit>(edit, 1637)->setText(c.use);
        rec.shown.clear();
        edit.OnOK();
        EXPECT_EQ(rec.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(edit.Result(), 0);
    }
}

TEST(UserSheetEdit, OKKeepsShapesAndHolesTheLabelKindsDoNotName)
{
    FORMDATA rounded = makeGridSheet(0, 210, 297, {makeGrid(SHAPE_ROUNDRECT, 36, 12, {27, 67}, {24, 40})});
    rounded.front.fixed[0].cornerRadius = 2;
    FORMDATA twoGrids = rounded;
    // With a second grid the sheet opens as free labels, so the shape and the corner radius also
    // have to survive that conversion.
    twoGrids.front.fixed.push_back(twoGrids.front.fixed[0]);
    twoGrids.front.fixed[1].rows = {100};
    FORMDATA disc = makeGridSheet(0, 210, 297, {makeGrid(SHAPE_DISC, 116, 116, {47}, {20})});
    // The hole of 15 differs from the 40 that choosing the disc kind sets, so it would show if OK
    // applied the kind again.
    disc.front.fixed[0].cdCaliber = 15;
    FORMDATA clipped = makeGridSheet(0, 210, 297, {makeGrid(SHAPE_CIRCLE_CLIP, 50, 40, {10}, {10})});
    // OK refuses a sheet without a name, so all four need one to get as far as being accepted.
    for (FORMDATA *fd : {&rounded, &twoGrids, &disc, &clipped})
        fd->productName = "COPY";

    const struct {
        const char *what;
        const FORMDATA &sheet;
    } cases[] = {{"rounded grid", rounded}, {"rounded grids as free labels", twoGrids},
                 {"disc with its own hole", disc}, {"rectangle cut by a circle", clipped}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CUserSheetEdit dlg;
        dlg.m_edit = c.sheet;
        dlg.m_bKeepAsNew = 1;
        dlg.show();
        dlg.OnOK();
        ASSERT_EQ(dlg.Result(), 1);
        const FORMDATA_LABEL &before = c.sheet.front.fixed[0];
        // The sheet with two grids ends up as free labels and the others stay grids. The cast
        // gives both branches the common base type, so that the label can be compared through one
        // reference. The first label stands for the rest, as the grids share their shape.
        const FORMDATA_LABEL &after = dlg.m_edit.layoutKind == 1 ? static_cast<const FORMDATA_LABEL &>(dlg.m_edit.front.fixed[0])
                                                                 : dlg.m_edit.front.free[0];
        EXPECT_EQ(after.shape, before.shape);
        EXPECT_EQ(after.cornerRadius, before.cornerRadius);
        EXPECT_EQ(after.cdCaliber, before.cdCaliber);
    }

    // Choosing another kind still makes a label of that kind.
    CUserSheetEdit dlg;
    dlg.m_edit = rounded;
    dlg.show();
    // Keeping an unnamed shape must not block a real choice: the second entry of the box turns the
    // rounded labels into ellipses.
    child<QComboBox>(dlg, 1248)->setCurrentIndex(1);
    dlg.OnLabelKindChanged(1);
    EXPECT_EQ(dlg.m_edit.front.fixed[0].shape, SHAPE_ELLIPSE);
}

TEST(UserSheetSubline, LongerGuideListsAreKeptWhole)
{
    CUserSheetSubline dlg;
    dlg.m_dAreaWidth = 50;
    dlg.m_dAreaHeight = 30;
    // Forty lines are more than the 32 that can be added by hand. They are 0.5 apart, so the last
    // lies at 19.5, inside the height of 30, and OK has no reason to refuse any of them.
    for (int i = 0; i < 40; ++i)
        dlg.m_guides.push_back({2, 0, double(i) * 0.5, 50, double(i) * 0.5, 0});
    dlg.show();
    EXPECT_EQ(child<QLabel>(dlg, 1243)->text(), QStringLiteral("補助線の切換え (1 / 40本目)"));
    // The limit stops further guides from being added but does not cut a list that is already
    // longer when it is opened.
    EXPECT_FALSE(enabled(dlg, 1002));
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_EQ(dlg.m_guides.size(), 40u);
}
