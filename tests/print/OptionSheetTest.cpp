// The print options sheet: labels chosen by click and band, numbering and
// the start label, tiled printing's corrections, offsets, header and footer
// checks, and what a confirmed or cancelled sheet leaves in the document.
#include "../support/SampleLayout.h"
#include "support/InputMethod.h"
#include "../support/Sjis.h"
#include "../view/ToolFixture.h"

#include "document/SheetDraw.h"
#include "document/VeskDoc.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/Dialog.h"
#include "print/OptionSheet.h"
#include "print/PrintDlg.h"
#include "print/PrinterState.h"
#include "support/QStringPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
namespace {

struct OptionSheetTest : ::testing::Test {
    Profile profile;
    MessageRecorder messages;
    TilePrintSettings tiles;
    CVeskDoc doc;
    void SetUp() override
    {
        Profile::setApp(&profile);
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 1);
        doc.SameLayout = 1;
        doc.ContinuousMerge = 1;
    }
    void TearDown() override { Profile::setApp(nullptr); }

    // Runs the sheet; drive works on it while it is shown, and its answer
    // ends it as OK (true) or Cancel.
    bool Run(const std::function<bool(COptionSheet &)> &drive)
    {
        return RunOptionSheet(doc, nullptr, tiles, false, nullptr, [&](COptionSheet &sheet) {
            sheet.show();
            sheet.OnInitDialog();
            const bool ok = drive(sheet);
            if (ok)
                return sheet.PressOK() ? IDOK : IDCANCEL;
            sheet.PressCancel();
            return IDCANCEL;
        });
    }
    static QAbstractButton *Button(QWidget *w, int id) { return ui::FindControl<QAbstractButton>(w, id); }
    static QLineEdit *Edit(QWidget *w, int id) { return ui::FindControl<QLineEdit>(w, id); }
};

void SetStandardSingle(CVeskDoc &doc)
{
    doc.Sheet.groupName = sheetnames::kTeikeiGroup;
    doc.Sheet.layoutKind = 0;
}

} // namespace

TEST_F(OptionSheetTest, LabelsChosenByClickAndBand)
{
    ASSERT_TRUE(Run([&](COptionSheet &sheet) {
        COptionLabel &page = *sheet.m_label;
        page.resize(400, 360);
        Button(&page, 1425)->click();
        // Switched on: no label prints until chosen.
        EXPECT_EQ(std::count(page.m_marks.begin(), page.m_marks.end(), 0u), 12);
        const std::vector<QRect> rects = page.LabelRects();
        EXPECT_EQ(rects.size(), 12u);
        // A click toggles that label only.
        page.OnLeftDown(rects[2].center());
        page.OnLeftUp(rects[2].center());
        EXPECT_EQ(page.m_marks[2], 1u);
        EXPECT_EQ(std::count(page.m_marks.begin(), page.m_marks.end(), 1u), 1);
        // A band over the first row whole, and touching the second row,
        // toggles the first row only.
        page.OnLeftDown(rects[0].topLeft() - QPoint(2, 2));
        page.OnMouseMove(rects[1].bottomRight() + QPoint(2, 4));
        page.OnLeftUp(rects[1].bottomRight() + QPoint(2, 4));
        EXPECT_EQ(page.m_marks[0], 1u);
        EXPECT_EQ(page.m_marks[1], 1u);
        EXPECT_EQ(page.m_marks[3], 0u);
        EXPECT_EQ(page.m_marks[2], 1u);
        // The start label: only a marked one, and unmarking it clears it.
        Button(&page, 1426)->click();
        page.OnRightDown(rects[5].center());
        EXPECT_EQ(page.m_nStartLabel, -1);
        page.OnRightDown(rects[2].center());
        EXPECT_EQ(page.m_nStartLabel, 2);
        page.OnLeftDown(rects[2].center());
        page.OnLeftUp(rects[2].center());
        EXPECT_EQ(page.m_nStartLabel, -1);
        return true;
    }));
    EXPECT_EQ(doc.LabelSelection, 1);
    EXPECT_EQ(doc.CountLabelsToPrint(), 2);

    // Every label unmarked and confirmed: the print dialog refuses.
    ASSERT_TRUE(Run([&](COptionSheet &sheet) {
        Button(sheet.m_label, 1423)->click();
        return true;
    }));
    CPrinterState state;
    CPrint dlg(state, tiles);
    dlg.m_pDoc = &doc;
    dlg.m_bPaperCheck = 0;
    EXPECT_FALSE(dlg.RunOkChecks());
    EXPECT_EQ(messages.lastText(), QStringLiteral("印刷するラベルの指定がありません。"));
}

TEST_F(OptionSheetTest, SingleLabelSheetAllowsNoChoice)
{
    SetStandardSingle(doc);
    Run([&](COptionSheet &sheet) {
        EXPECT_FALSE(Button(sheet.m_label, 1425)->isEnabled());
        EXPECT_FALSE(Button(sheet.m_label, 1426)->isEnabled());
        sheet.m_label->OnLeftDown(QPoint(100, 100));
        sheet.m_label->OnLeftUp(QPoint(100, 100));
        EXPECT_EQ(sheet.m_label->m_marks[0], 1u);
        return false;
    });
}

TEST_F(OptionSheetTest, MergeOffOnTheNumberingPageEndsStartLabelMode)
{
    doc.StartLabelByClick = 1;
    doc.StartLabel = 4;
    ASSERT_TRUE(Run([&](COptionSheet &sheet) {
        EXPECT_TRUE(Button(sheet.m_label, 1426)->isEnabled());
        sheet.SetActivePage(2);
        Button(sheet.m_numframe, 1084)->click();
        EXPECT_FALSE(Button(sheet.m_label, 1426)->isEnabled());
        EXPECT_EQ(sheet.m_label->m_bStartLabelMode, 0);
        EXPECT_EQ(sheet.m_label->m_nStartLabel, -1);
        return true;
    }));
    EXPECT_EQ(doc.ContinuousMerge, 0);
    EXPECT_EQ(doc.StartLabelByClick, 0);
    EXPECT_EQ(doc.StartLabel, -1);
}

// The counts and the range are typed as the user types them, key by key
// into the field with the focus: nothing is written back while typing, and
// OK refuses a bad one with a message, the focus back on it.
TEST_F(OptionSheetTest, TilingTakesTheNumbersTypedAndRefusesBadOnesAtOK)
{
    SetStandardSingle(doc);
    auto type = [](QLineEdit *edit, const QString &keys) {
        QTest::mouseClick(edit, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        TypeAsKeys(keys);
    };
    ASSERT_TRUE(Run([&](COptionSheet &sheet) {
        COptionPrint &page = *sheet.m_print;
        QApplication::setActiveWindow(&sheet);
        sheet.SetActivePage(1);
        Button(&page, 2093)->click();
        type(Edit(&page, 1066), QStringLiteral("2"));
        // Emptied and typed: 3 stays 3, not 13.
        type(Edit(&page, 1065), QStringLiteral("3"));
        EXPECT_EQ(Edit(&page, 1065)->text(), QStringLiteral("3"));
        EXPECT_EQ(page.m_nPageCount, 6);
        const struct {
            int edit;
            const char *typed, *message;
        } refused[] = {
            {1065, "0", "縦の枚数は 1～6 の間で指定してください。"},
            {1065, "9", "縦の枚数は 1～6 の間で指定してください。"},
            {1065, "", "縦の枚数は 1～6 の間で指定してください。"},
            {1066, "１。５", "横の枚数は 1～6 の間で指定してください。"},
        };
        for (const auto &c : refused) {
            SCOPED_TRACE(c.typed);
            QLineEdit *edit = Edit(&page, c.edit);
            const QString before = edit->text();
            type(edit, QString::fromUtf8(c.typed));
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed)) << "changed while typed";
            messages.shown.clear();
            EXPECT_FALSE(sheet.PressOK());
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(QApplication::focusWidget(), edit);
            type(edit, before);
        }
        type(Edit(&page, 1065), QStringLiteral("2"));
        EXPECT_EQ(page.m_nPageCount, 4);
        // 2 x 2 pages, from-to range.
        Button(&page, 1784)->click();
        EXPECT_EQ(Edit(&page, 1068)->text(), "4");
        const struct {
            const char *from, *to, *message;
        } ranges[] = {{"5", "3", "ページは 1～4 の間で指定してください。"},
                      {"3", "2", "開始ページは終了ページ以下で指定してください。"},
                      {"2", "", "ページは 1～4 の間で指定してください。"}};
        for (const auto &r : ranges) {
            SCOPED_TRACE(r.from);
            type(Edit(&page, 1068), QString::fromUtf8(r.to));
            type(Edit(&page, 1123), QString::fromUtf8(r.from));
            EXPECT_EQ(Edit(&page, 1123)->text(), QString::fromUtf8(r.from));
            EXPECT_EQ(Edit(&page, 1068)->text(), QString::fromUtf8(r.to));
            messages.shown.clear();
            EXPECT_FALSE(sheet.PressOK());
            EXPECT_EQ(messages.lastText(), QString::fromUtf8(r.message));
        }
        type(Edit(&page, 1068), QStringLiteral("3"));
        type(Edit(&page, 1123), QStringLiteral("2"));
        EXPECT_EQ(page.m_nFrom, 2);
        EXPECT_EQ(page.m_nTo, 3);
        // Pages 2 and 3: top right and bottom left (cells by column).
        EXPECT_EQ(page.m_grid[1 * 6 + 0], 1);
        EXPECT_EQ(page.m_grid[0 * 6 + 1], 1);
        EXPECT_EQ(page.m_grid[0], 0);
        // Chosen cells survive shrinking, except those that fall outside.
        Button(&page, 1785)->click();
        page.resize(500, 400);
        const std::vector<QRect> cells = page.CellRects();
        page.OnGridClick(cells[3].center()); // bottom right
        type(Edit(&page, 1066), QStringLiteral("1"));
        EXPECT_EQ(page.m_grid[0 * 6 + 1], 1);
        EXPECT_EQ(page.m_grid[1 * 6 + 1], 0);
        return true;
    }));
    EXPECT_TRUE(tiles.on);
    EXPECT_EQ(tiles.rows, 2);
    EXPECT_EQ(tiles.columns, 1);
    EXPECT_EQ(tiles.rangeMode, 2);

    // A range typed is stored as typed.
    ASSERT_TRUE(Run([&](COptionSheet &sheet) {
        COptionPrint &page = *sheet.m_print;
        QApplication::setActiveWindow(&sheet);
        sheet.SetActivePage(1);
        Button(&page, 1784)->click();
        type(Edit(&page, 1123), QStringLiteral("２"));
        return true;
    }));
    EXPECT_EQ(tiles.rangeMode, 1);
    EXPECT_EQ(tiles.fromPage, 2);
    EXPECT_EQ(tiles.toPage, 2);

    // 1 x 1 is stored as no tiling.
    ASSERT_TRUE(Run([&](COptionSheet &sheet) {
        sheet.SetActivePage(1);
        Button(sheet.m_print, 1783)->click();
        Edit(sheet.m_print, 1065)->setText("1");
        return true;
    }));
    EXPECT_FALSE(tiles.on);

    // A label sheet cannot tile: opening the sheet ends tiling, even when
    // it is cancelled.
    tiles.on = true;
    doc.Sheet.layoutKind = 1;
    Run([&](COptionSheet &sheet) {
        sheet.SetActivePage(1);
        EXPECT_FALSE(Button(sheet.m_print, 2093)->isEnabled());
        return false;
    });
    EXPECT_FALSE(tiles.on);
}

TEST_F(OptionSheetTest, OffsetsStopAtTwentyMillimetres)
{
    ASSERT_TRUE(Run([&](COptionSheet &sheet) {
        COptionOffset &page = *sheet.m_offset;
        sheet.SetActivePage(3);
        page.OnScroll(true, COptionOffset::End);
        EXPECT_EQ(page.m_nOffsetX, 200);
        page.OnScroll(true, QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(page.m_nOffsetX, 200);
        page.OnScroll(true, COptionOffset::Home);
        EXPECT_EQ(page.m_nOffsetX, 0);
        for (int i = 0; i < 50; ++i)
            page.OnScroll(false, QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(page.m_nOffsetY, -200);
        page.OnScroll(false, QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(ui::FindControl(&page, 1370)->property("text").toString(), "-19.9mm");
        page.OnScroll(true, QAbstractSlider::SliderPageStepAdd);
        return true;
    }));
    EXPECT_EQ(doc.PrintOffsetX, 5);
    EXPECT_EQ(doc.PrintOffsetY, -199);
}

TEST_F(OptionSheetTest, HeaderValuesAreCheckedWhenThePageIsLeft)
{
    struct Case {
        const char *size;
        int headerPos;
        const char *distance;
        bool accepted;
    } cases[] = {
        {"0.9", 0, "15", false}, {"1000", 0, "15", false}, {"1", 0, "15", true}, {"999", 0, "15", true},
        // A header that does not print is not checked, whatever its distance.
        {"12", 0, "500", true},  {"12", 2, "500", false}, {"12", 2, "105", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        messages.shown.clear();
        Run([&](COptionSheet &sheet) {
            COptionHeader &page = *sheet.m_header;
            sheet.SetActivePage(4);
            ui::FindControl<QComboBox>(&page, 1190)->setCurrentIndex(c.headerPos);
            Edit(&page, 1112)->setText(c.distance);
            ui::FindControl<QComboBox>(&page, 1153)->setEditText(c.size);
            EXPECT_EQ(page.OnKillActive(), c.accepted);
            EXPECT_EQ(messages.shown.empty(), c.accepted);
            return false;
        });
    }
    ASSERT_TRUE(Run([&](COptionSheet &sheet) {
        sheet.SetActivePage(4);
        ui::FindControl<QComboBox>(sheet.m_header, 1158)->setCurrentIndex(3);
        Edit(sheet.m_header, 1159)->setText("ページ");
        Edit(sheet.m_header, 1109)->setText("12.5");
        return true;
    }));
    EXPECT_EQ(doc.FooterPosition, 3);
    EXPECT_EQ(doc.FooterMargin, 125);
    EXPECT_EQ(doc.FooterText, "\x83\x79\x81\x5b\x83\x57"); // ページ in code page 932
}

TEST_F(OptionSheetTest, CancelLeavesTheDocumentAsItWas)
{
    SetStandardSingle(doc);
    doc.StartLabelByClick = 1;
    doc.StartLabel = 0;
    doc.SetModifiedFlag(false);
    const auto marks = doc.PrintMarks;
    EXPECT_FALSE(Run([&](COptionSheet &sheet) {
        EXPECT_EQ(doc.StartLabel, -1); // none while the sheet is open
        for (int i = 0; i < 5; ++i)
            sheet.SetActivePage(i);
        Button(sheet.m_print, 2093)->click();
        Edit(sheet.m_print, 1065)->setText("3");
        Button(sheet.m_numframe, 1085)->click();
        sheet.m_offset->OnScroll(true, COptionOffset::End);
        ui::FindControl<QComboBox>(sheet.m_header, 1190)->setCurrentIndex(1);
        Edit(sheet.m_header, 1191)->setText("x");
        return false;
    }));
    EXPECT_EQ(doc.StartLabelByClick, 1);
    EXPECT_EQ(doc.StartLabel, 0);
    EXPECT_EQ(doc.PrintMarks, marks);
    EXPECT_EQ(doc.ContinuousNumbering, 0);
    EXPECT_EQ(doc.PrintOffsetX, 0);
    EXPECT_EQ(doc.HeaderPosition, 0);
    EXPECT_TRUE(doc.HeaderText.empty());
    EXPECT_FALSE(tiles.on);
    EXPECT_FALSE(doc.IsModified());
}

namespace {

// The label page's picture of the layout, drawn from a design view.
struct LabelChoicePicture : ToolFixture {
    TilePrintSettings tiles;
    std::vector<QRect> labels; // where the picture shows each label
    QImage Picture()
    {
        QImage shown;
        RunOptionSheet(*doc, view, tiles, false, nullptr, [&](COptionSheet &sheet) {
            sheet.show();
            sheet.OnInitDialog();
            QApplication::sendPostedEvents();
            shown = sheet.m_label->Preview()->grab().toImage();
            labels = sheet.m_label->LabelRects();
            sheet.PressCancel();
            return IDCANCEL;
        });
        return shown;
    }
};

} // namespace

// The sheet's picture on the label page shows what prints: small text in
// grey levels (aliased, its strokes break into specks), no selection
// handles of the design view, and the current label framed like the others.
TEST_F(LabelChoicePicture, ShowsTextSmoothAndNoSelectionHandles)
{
    OpenUnitZoom();
    Page().AddPart(sample::Text(Sjis("Hello 印刷"), CRectD(-400, -150, 400, -50), 140));
    AddFigure(-300, 20, 300, 180);
    const QImage unselected = Picture();
    ASSERT_FALSE(unselected.isNull());
    Click(0, 100); // the rectangle, with the select tool
    ASSERT_EQ(Page().GetSelection().size(), 1u);
    const QImage selected = Picture();
    EXPECT_EQ(selected, unselected) << "the selection shows in the picture";
    int dark = 0, grey = 0;
    for (int y = 0; y < unselected.height(); ++y)
        for (int x = 0; x < unselected.width(); ++x) {
            const QRgb c = unselected.pixel(x, y);
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                continue;
            dark += qRed(c) < 80;
            grey += qRed(c) >= 80 && qRed(c) <= 220;
        }
    EXPECT_GT(grey, 20) << dark << " dark pixels";
    ASSERT_GE(labels.size(), 2u);
    auto frameAcross = [&](const QRect &r) {
        int n = 0;
        for (int y = r.top() - 4; y <= r.top() + 4; ++y)
            n += qRed(unselected.pixel(r.center().x(), y)) < 80;
        return n;
    };
    EXPECT_EQ(frameAcross(labels[0]), frameAcross(labels[1])) << "the current label's frame is wider";
}
