// Parts placed by a click as a user places them in the running program: a
// snug text frame and a flow-in frame stay on the label whatever point near
// its edge is clicked.
#include "../support/SampleLayout.h"
#include "TestApp.h"
#include "codeparts/LbFrameParts.h"
#include "parts/LbPage.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/BarcodePage.h"
#include "props_parts/BarcodeQRpage.h"
#include "props_parts/InsertFrameDlg.h"
#include "props_text/ArtTextSheet.h"
#include "textparts/LbTextParts.h"
#include "support/PartBox.h"
#include "view/VeskTextView.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr unsigned kSnugFrame = 33046, kHorizontalText = 33043, kBlockEdit = 32880;

template <class T> T *Shown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = dynamic_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

struct ClickPlacement : DesignWindowFixture {
    CPointD label; // width and height

    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(ShowLayout());
        sample::MakeTwelveLabels(*Doc(), 0);
        view->OnPaperChanged();
        Focus();
        label = Doc()->GetLabelSize(&Page());
    }
    void Click(double x, double y)
    {
        const QPoint at = OnSheet(x, y);
        QTest::mouseMove(view, at + QPoint(-3, -2));
        QTest::mouseMove(view, at);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        Idle();
    }
    // The left button pressed at a layout point, moved by (dx, dy) and
    // released there.
    void Drag(const CPointD &from, double dx, double dy)
    {
        const QPoint a = OnSheet(from.x, from.y), b = OnSheet(from.x + dx, from.y + dy);
        // Within the label view's zoom these are pixels apart.
        if (dx != 0 || dy != 0) {
            ASSERT_NE(a, b);
        }
        QTest::mouseMove(view, a);
        QTest::mousePress(view, Qt::LeftButton, {}, a);
        if (a != b) {
            QTest::mouseMove(view, (a + b) / 2);
            QTest::mouseMove(view, b);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, b);
        Idle();
    }
    bool RightClickShowsAMenu(QPoint at)
    {
        bool shown = false;
        view->showContextMenu = [&shown](const ui::MenuItem &, QPoint) { shown = true; };
        QTest::mousePress(view, Qt::RightButton, {}, at);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &menuEvent);
        QTest::mouseRelease(view, Qt::RightButton, {}, at);
        Idle();
        view->showContextMenu = nullptr;
        return shown;
    }
    void ExpectOnLabel(const CRectD &box)
    {
        EXPECT_GE(box.left, -label.x / 2 - 0.5);
        EXPECT_LE(box.right, label.x / 2 + 0.5);
        EXPECT_GE(box.top, -label.y / 2 - 0.5);
        EXPECT_LE(box.bottom, label.y / 2 + 0.5);
    }
    static CRectD Box(CLbParts *part) { return PartBox(part); }
};

// A press and a release with ぴったり枠 less than a tenth of an inch apart
// each way (a click, or a drag a hand makes by mistake) draws no frame: it
// ends the tool as a right click does and goes back to block editing, with
// continuous creation as the user had it. A longer drag draws the frame;
// a click off it then ends its typing and the tool the same way.
TEST_F(ClickPlacement, AShortDragWithTheSnugFrameToolGoesBackToBlockEditing)
{
    // The snug frames keep continuous creation on only while they are drawn.
    const int continuous = view->ContinuousCreate;
    ASSERT_EQ(continuous, 0);
    struct Case {
        const char *name;
        double dx, dy; // 0.1 mm
    } shortDrags[] = {{"click", 0, 0}, {"across", 20, 0}, {"down", 0, 20}, {"both ways", 24, 24}};
    const CPointD at(-label.x / 2 + 80, -label.y / 2 + 80);
    for (const Case &c : shortDrags) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Frame().ExecuteCommand(kSnugFrame));
        Idle();
        ASSERT_EQ(view->CurrentToolKind(), CLbToolSet::Rect);
        ASSERT_NO_FATAL_FAILURE(Drag(at, c.dx, c.dy));
        EXPECT_TRUE(Page().GetParts().empty());
        EXPECT_EQ(Page().m_pInPlaceEditPart, nullptr);
        EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
        EXPECT_TRUE(Frame().QueryCommand(kBlockEdit).m_check);
        EXPECT_EQ(view->ContinuousCreate, continuous);
        // No right button was pressed: the next one shows its menu.
        EXPECT_TRUE(RightClickShowsAMenu(OnSheet(at.x, at.y)));
    }

    ASSERT_TRUE(Frame().ExecuteCommand(kSnugFrame));
    Idle();
    ASSERT_NO_FATAL_FAILURE(Drag(at, 30, 0));
    ASSERT_EQ(Page().GetParts().size(), 1u);
    auto *snug = dynamic_cast<CLbTextParts *>(Page().m_pInPlaceEditPart);
    ASSERT_TRUE(snug && snug->m_bSnug);
    ASSERT_NE(view->TextPane, nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    Idle();
    // While it is typed the tool stays for the next frame.
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Rect);
    ASSERT_NO_FATAL_FAILURE(Drag(CPointD(label.x / 2 - 150, label.y / 2 - 80), 10, 10));
    EXPECT_EQ(view->TextPane, nullptr);
    EXPECT_EQ(Page().m_pInPlaceEditPart, nullptr);
    ASSERT_EQ(Page().GetParts().size(), 1u);
    EXPECT_EQ(Page().GetParts().front(), snug);
    EXPECT_EQ(view->CurrentToolKind(), CLbToolSet::Select);
    EXPECT_EQ(view->ContinuousCreate, continuous);
}

// A text left with Escape before a word was typed in it goes, and with it
// the undo step that made it: a layout saved before is as saved again. A
// snug frame drawn by a drag and a text placed by a click alike; with words
// typed both stay and the layout is changed.
TEST_F(ClickPlacement, ATextLeftBlankWithEscapeLeavesTheLayoutAsItWas)
{
    struct Case {
        const char *name;
        unsigned tool;
        double dx; // the drag across (0: a click)
    } cases[] = {{"snug frame", kSnugFrame, 60}, {"text", kHorizontalText, 0}};
    double y = -label.y / 2 + 40;
    for (const Case &c : cases) {
        for (const char *typed : {"", "ab"}) {
            SCOPED_TRACE(std::string(c.name) + " \"" + typed + "\"");
            // Each on a line of its own, clear of the texts kept before.
            const CPointD at(-label.x / 2 + 40, y);
            y += 90;
            Doc()->SetModifiedFlag(false);
            const size_t before = Page().GetParts().size();
            const size_t steps = view->Host.UndoCount();
            ASSERT_TRUE(Frame().ExecuteCommand(c.tool));
            Idle();
            ASSERT_NO_FATAL_FAILURE(Drag(at, c.dx, 0));
            ASSERT_NE(view->TextPane, nullptr);
            ASSERT_EQ(Page().GetParts().size(), before + 1);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
            Idle();
            Key(Qt::Key_Escape);
            EXPECT_EQ(view->TextPane, nullptr);
            EXPECT_EQ(Page().GetParts().size(), before + (*typed ? 1 : 0));
            EXPECT_EQ(Doc()->IsModified(), *typed != 0);
            EXPECT_EQ(view->Host.UndoCount(), steps + (*typed ? 1 : 0));
            // The tool goes back to selecting before the next case.
            Key(Qt::Key_Escape);
        }
    }
}

// A flow-in frame whose text is longer than the label is as wide as the
// label; placed by a click near the label's side, it lies on the label.
TEST_F(ClickPlacement, AFlowInFrameClickedNearTheEdgeStaysOnTheLabel)
{
    auto record = Doc()->NewDataRecord(true);
    record->SetCell(0, std::string(80, 'W'));
    Doc()->Records.push_back(record);
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        if (auto *dlg = Shown<CInsertFrameDlg>()) {
            dlg->m_list->setCurrentRow(0);
            dlg->findChild<QDialogButtonBox *>()->buttons().front()->click(); // 挿入
            chosen = true;
        }
    });
    Menu(CVeskView::kMergeFrameCommand);
    ASSERT_TRUE(chosen);
    Focus(); // back in the main window after the dialog
    Click(label.x / 2 - 100, label.y / 2 - 40);
    Key(Qt::Key_Escape);
    CLbFrameParts *frame = nullptr;
    for (CLbParts *p : Page().GetParts())
        if (auto *f = dynamic_cast<CLbFrameParts *>(p))
            frame = f;
    ASSERT_NE(frame, nullptr);
    const CRectD box = Box(frame);
    EXPECT_GT(box.Width(), label.x * 0.9) << "as wide as its text asks, up to the label";
    ExpectOnLabel(box);
}

// An art text, a numbering, a date, a seal, a month's calendar, a table, a
// barcode and a QR code come at a size of their own; clicked near the label's bottom right corner, each
// lies on the label instead of hanging past its edges around the pointer.
TEST_F(ClickPlacement, PartsOfTheirOwnSizeClickedNearTheCornerStayOnTheLabel)
{
    const struct Case {
        unsigned command;
        const char *kind;
    } cases[] = {
        {CVeskView::kArtTextCommand, "CLbArtTextParts"},
        {CVeskView::kNumberingCommand, "CLbNumberingParts"},
        {CVeskView::kDateCommand, "CLbDateParts"},
        {CVeskView::kSealCommand, "CLbStampParts"},
        {CVeskView::kCalendarCommand, "CLbCalendarParts"},
        {CVeskView::kTableCommand, "CLbHyouParts"},
        {CVeskView::kBarcodeCommand, "CLbBarcodeParts"},
        {CVeskView::kQrCodeCommand, "CLbQRcodeParts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        bool confirmed = false;
        QTimer::singleShot(0, [&] {
            auto *sheet = Shown<ui::PropertySheet>();
            if (!sheet)
                return;
            if (auto *art = dynamic_cast<CArtTextSheet *>(sheet))
                art->m_textPage.TextEdit()->setText(QStringLiteral("ラベル"));
            // The code typed into its field as a user types it: a click into
            // it, then the keys to the widget that has them (the sheet the
            // window in front, as the window manager makes it).
            QApplication::setActiveWindow(sheet);
            auto typeInto = [](QWidget *field, const QString &keys) {
                QTest::mouseClick(field, Qt::LeftButton);
                QTest::keyClicks(QApplication::focusWidget(), keys);
            };
            if (auto *bar = dynamic_cast<CBarcodePage *>(sheet->GetPage(0)))
                typeInto(bar->m_editCode, QStringLiteral("490123456789"));
            if (auto *qr = dynamic_cast<CBarcodeQRpage *>(sheet->GetPage(0))) {
                QTest::mouseClick(qr->m_buttonKind[CQRCodeData::kText], Qt::LeftButton);
                typeInto(qr->m_editText->viewport(), QStringLiteral("vesk"));
            }
            confirmed = sheet->PressOK();
            if (!confirmed)
                sheet->PressCancel();
        });
        Menu(c.command);
        ASSERT_TRUE(confirmed);
        Focus();
        const size_t before = Page().GetParts().size();
        Click(label.x / 2 - 20, label.y / 2 - 15);
        Key(Qt::Key_Escape);
        ASSERT_EQ(Page().GetParts().size(), before + 1);
        CLbParts *made = Page().GetParts().front();
        ASSERT_STREQ(made->GetRuntimeClass()->name, c.kind);
        const CRectD box = Box(made);
        // Smaller than the label: it can lie on it whole.
        ASSERT_LT(box.Width(), label.x);
        ASSERT_LT(box.Height(), label.y);
        ExpectOnLabel(box);
    }
}

} // namespace
