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

constexpr unsigned kSnugFrame = 33046;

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
    void ExpectOnLabel(const CRectD &box)
    {
        EXPECT_GE(box.left, -label.x / 2 - 0.5);
        EXPECT_LE(box.right, label.x / 2 + 0.5);
        EXPECT_GE(box.top, -label.y / 2 - 0.5);
        EXPECT_LE(box.bottom, label.y / 2 + 0.5);
    }
    static CRectD Box(CLbParts *part) { return PartBox(part); }
};

// A click with ぴったり枠 near the label's bottom right corner: a frame of
// the smallest snug size, 0.2 inch long and one character high, on the label.
TEST_F(ClickPlacement, ASnugFrameMadeByAClickIsSmallAndOnTheLabel)
{
    ASSERT_TRUE(Frame().ExecuteCommand(kSnugFrame));
    Idle();
    Click(label.x / 2 - 20, label.y / 2 - 15);
    CLbTextParts *snug = nullptr;
    for (CLbParts *p : Page().GetParts())
        if (auto *t = dynamic_cast<CLbTextParts *>(p); t && t->m_bSnug)
            snug = t;
    ASSERT_NE(snug, nullptr);
    const CRectD frame = snug->GetTextFrame();
    EXPECT_NEAR(frame.Width(), 0.2 * 254, 0.5);
    // One 14-point character high.
    EXPECT_NEAR(frame.Height(), 14 * 254 / 72.0, 1.0);
    ExpectOnLabel(frame);
    Key(Qt::Key_Escape);
}

// A snug frame left with Escape: one nothing was typed in is gone from the
// label (and so from the file saved), as an empty text goes; one with words
// stays.
TEST_F(ClickPlacement, ASnugFrameLeftBlankWithEscapeIsGone)
{
    for (const char *typed : {"", "ab"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(Frame().ExecuteCommand(kSnugFrame));
        Idle();
        const size_t before = Page().GetParts().size();
        Click(-label.x / 2 + 40, -label.y / 2 + 60);
        ASSERT_NE(view->TextPane, nullptr);
        ASSERT_EQ(Page().GetParts().size(), before + 1);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
        Idle();
        Key(Qt::Key_Escape);
        EXPECT_EQ(view->TextPane, nullptr);
        EXPECT_EQ(Page().GetParts().size(), before + (*typed ? 1 : 0));
        // The tool goes back to selecting before the next case.
        Key(Qt::Key_Escape);
    }
}

// Typed into a snug frame placed by a click, the text runs along its line:
// the frame grows with it, never shorter than it started, and a line longer
// than the label has room for breaks at the label's edge. Typing done, the
// frame keeps its size.
TEST_F(ClickPlacement, ASnugFrameMadeByAClickGrowsAlongItsLineAsTyped)
{
    ASSERT_TRUE(Frame().ExecuteCommand(kSnugFrame));
    Idle();
    const double left = -label.x / 2 + 40;
    Click(left, -label.y / 2 + 60);
    ASSERT_NE(view->TextPane, nullptr);
    CLbTextParts *snug = dynamic_cast<CLbTextParts *>(Page().m_pInPlaceEditPart);
    ASSERT_TRUE(snug && snug->m_bSnug);
    auto lines = [&] { return snug->Buff() ? int(snug->Buff()->nLines) : -1; };
    auto typed = [&](const char *keys) {
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys));
        Idle();
    };

    typed("a");
    EXPECT_EQ(lines(), 1);
    EXPECT_NEAR(snug->GetTextFrame().Width(), 0.2 * 254, 0.5) << "a letter fits the frame it started with";
    typed("bcdefghij");
    EXPECT_EQ(lines(), 1);
    const double ten = snug->GetTextFrame().Width();
    EXPECT_GT(ten, 0.2 * 254 + 10) << "ten letters of 14 points are longer than 5 mm";
    // The frame holds its line and no more than the two units the fit adds.
    EXPECT_NEAR(ten, snug->Buff()->lines[0].length + 2, 0.5);
    // The pane over it shows the whole line.
    const CRectD f = snug->GetTextFrame();
    EXPECT_NEAR(view->TextPane->width(), OnSheet(f.right, f.top).x() - OnSheet(f.left, f.top).x(), 2);

    typed(" klmnopqrstuvwxyz klmnopqrstuvwxyz klmnopqrstuvwxyz klmnopqrstuvwxyz");
    EXPECT_GT(lines(), 1);
    EXPECT_LE(lines(), 4) << "broken at the label's edge, not character by character";
    ExpectOnLabel(snug->GetTextFrame());
    // The lines use the room up to the edge: the words the second line
    // starts with did not fit after the first line's.
    const TEXTLINE *l = snug->Buff()->lines.data();
    EXPECT_GT(snug->GetTextFrame().left + l[0].length + l[1].length, label.x / 2)
        << "the lines use the room up to the edge";

    const CRectD typedFrame = snug->GetTextFrame();
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->TextPane, nullptr);
    const CRectD ended = snug->GetTextFrame();
    EXPECT_NEAR(ended.Width(), typedFrame.Width(), 0.5);
    EXPECT_NEAR(ended.Height(), typedFrame.Height(), 0.5);
}

// Clicked with ぴったり枠 less than a character from the label's right
// edge, a snug frame starts where a few characters fit: the word typed
// stays on one line on the label instead of running down it a character or
// two a line.
TEST_F(ClickPlacement, ASnugFrameClickedAtTheRightEdgeKeepsAWordOnOneLine)
{
    ASSERT_TRUE(Frame().ExecuteCommand(kSnugFrame));
    Idle();
    Click(label.x / 2 - 20, -label.y / 2 + 60);
    CLbTextParts *snug = dynamic_cast<CLbTextParts *>(Page().m_pInPlaceEditPart);
    ASSERT_TRUE(snug && snug->m_bSnug);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("EdgeTest"));
    Idle();
    ASSERT_NE(snug->Buff(), nullptr);
    EXPECT_EQ(snug->Buff()->nLines, 1);
    ExpectOnLabel(snug->GetTextFrame());
    Key(Qt::Key_Escape);
    ExpectOnLabel(Box(snug));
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
