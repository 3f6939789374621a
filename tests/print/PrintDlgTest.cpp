// The print dialog: its OK checks as a table (label choice, block effects,
// tiling, the printer's paper, the printer itself, duplex), the choice of
// both sides, and what cancelling leaves in the printer.
#include "../support/SampleLayout.h"

#include "document/SheetDraw.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/Dialog.h"
#include "print/PrintDlg.h"
#include "print/PrinterState.h"
#include "support/QStringPrinter.h"

#include "../support/InputMethod.h"
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
#include <functional>

using namespace printing;

namespace {

// A printer of the test's own: its driver's papers (A4, a 100 x 148 mm card
// and 120 x 120 mm), duplex when asked, and the paper it is set to. It
// needs no scheduler.
void SetPrinter(CPrinterState &state, int paperCode, int orientation, bool duplex, int width = 0, int length = 0)
{
    // Sizes are tenths of a millimetre: A4 is 2100 by 2970, and a custom paper may measure from 50
    // to 500 mm a side. Without duplex the options have no "Duplex" entry at all, which is how the
    // printer shows that it cannot print two-sided.
    DriverOptions options;
    options.makeModel = QStringLiteral("Test Printer");
    options.papers = {{"A4", "A4", 2100, 2970}, {"Card", "Card", 1000, 1480}, {"Square", "Square", 1200, 1200}};
    options.customSize = true;
    options.minWidth = options.minLength = 500;
    options.maxWidth = options.maxLength = 5000;
    if (duplex)
        options.choices["Duplex"] = {{"None", "Off"}, {"DuplexNoTumble", "Long"}, {"DuplexTumble", "Short"}};
    state.printer = QStringLiteral("test_printer");
    // ASSERT_TRUE returns from this helper only, and for that the helper must return void. The
    // paper is set after Open, on the opened printer.
    ASSERT_TRUE(state.standard.Open(state.printer, options));
    state.standard.SetPaperSize(paperCode, orientation, width, length);
}

// Everything one dialog sees: a fresh one per case.
struct Env {
    // The profile and the print server are set for the whole process, so two of these at once
    // share them and the last one made or destroyed decides. The table test below has to allow for
    // that.
    QTemporaryDir tmp;
    Profile profile;
    MessageRecorder messages;
    CPrinterState state;
    TilePrintSettings tiles;
    CVeskDoc doc;
    Env()
    {
        Profile::setApp(&profile);
        // No scheduler answers: a printer that is not the test's is missing.
        UseServer(tmp.filePath("no-cupsd.sock"));
        // The document is a plain member here, not made with new, so it must not delete itself.
        doc.m_bAutoDelete = false;
        sample::MakeTwelveLabels(doc, 1);
        // An upright A4 sheet, the same as the printer most tests set. The paper check therefore
        // has nothing to ask unless a case changes one of the two.
        doc.Sheet.groupName = sheetnames::kTeikeiGroup;
        doc.Sheet.paperKind = 2;
        doc.Portrait = 1;
    }
    ~Env()
    {
        // Both settings outlive this object, and the profile they point to does not.
        UseServer(QString());
        Profile::setApp(nullptr);
    }
    // The document and the sides have to be in place before OnInitDialog, which may change the
    // sides by what the printer offers. Profile values must be written before this call too, as
    // PrintCheck is read here, with the check on by default.
    std::unique_ptr<CPrint> Open(int sides = 0)
    {
        auto dlg = std::make_unique<CPrint>(state, tiles);
        dlg->m_pDoc = &doc;
        dlg->m_nSides = sides;
        dlg->m_bPaperCheck = profile.GetProfileInt("Config", "PrintCheck", 1);
        dlg->LoadPrinterInfo();
        dlg->OnInitDialog();
        return dlg;
    }
    QStringList Shown() const
    {
        QStringList out;
        for (const auto &m : messages.shown)
            out << m.text;
        return out;
    }
};

// The fixture is itself an Env, so the tests use its printer, document and messages directly.
struct PrintDlgTest : ::testing::Test, Env {
};

const QString kNoLabel = QStringLiteral("印刷するラベルの指定がありません。");
const QString kEffects = QStringLiteral("[環境設定]ダイアログの[その他]タブで[ビットマップにして印刷する]にチェックが"
                                        "入っていません。\nすべてのブロック効果は無効になりますが、よろしいですか?");
const QString kNotStandard = QStringLiteral("定形用紙で無いため、分割印刷ができません。\n印刷しますか？");
const QString kPaper = QStringLiteral("プリンタの用紙設定が合っていない可能性があります。\n印刷を行いますか？");
const QString kNoPrinter = QStringLiteral("エラーが発生しました。印刷できません。");
const QString kTiledDuplex = QStringLiteral("両面印刷の場合、分割印刷ができません。\n印刷しますか？");

// A page without parts, such as an unused back, is given one first, since the effect needs a part
// to sit on.
void Transparent(std::vector<std::unique_ptr<CLbPage>> &pages)
{
    ASSERT_FALSE(pages.empty());
    if (pages.front()->GetParts().empty())
        sample::FillPage(*pages.front(), 1, 0);
    CLbParts *part = pages.front()->GetParts().front();
    BLOCKEFFECT e;
    e.nTransparency = 40;
    part->SetBlockEffect(e);
}

} // namespace

// A row changes one thing in a layout that would otherwise pass, then lists the answers to give
// and the exact texts expected. The whole list is compared, so a question too many fails as well
// as one missing or out of order.
TEST_F(PrintDlgTest, OkChecksInTheirOrder)
{
    struct Case {
        const char *name;
        std::function<void(Env &)> setup;
        int sides;
        std::deque<int> answers;
        bool passes;
        QStringList asked;
    } cases[] = {
        {"every label unmarked", [](Env &t) {
             t.doc.LabelSelection = 1;
             std::fill(t.doc.PrintMarks.begin(), t.doc.PrintMarks.end(), 0u);
         }, 0, {}, false, {kNoLabel}},
        {"label selection off never refuses", [](Env &t) {
             // The same empty marks as above, but LabelSelection is still off, so they are not
             // looked at.
             std::fill(t.doc.PrintMarks.begin(), t.doc.PrintMarks.end(), 0u);
         }, 0, {}, true, {}},
        {"one label marked", [](Env &t) {
             t.doc.LabelSelection = 1;
             std::fill(t.doc.PrintMarks.begin(), t.doc.PrintMarks.end(), 0u);
             t.doc.PrintMarks[3] = 1;
         }, 0, {}, true, {}},
        {"block effects refused", [](Env &t) {
             // PrintDirect set means the page is not printed as a bitmap. Only then would block
             // effects be lost, and only then does the question come.
             t.profile.WriteProfileInt("Config", "PrintDirect", 1);
             Transparent(t.doc.FrontPages);
         }, 0, {IDNO}, false, {kEffects}},
        {"block effects accepted", [](Env &t) {
             t.profile.WriteProfileInt("Config", "PrintDirect", 1);
             Transparent(t.doc.FrontPages);
         }, 0, {IDYES}, true, {kEffects}},
        {"block effects as bitmaps are not asked about", [](Env &t) { Transparent(t.doc.FrontPages); }, 0,
         {}, true, {}},
        {"block effects of a part kept off the printout", [](Env &t) {
             t.profile.WriteProfileInt("Config", "PrintDirect", 1);
             Transparent(t.doc.FrontPages);
             // The transparent part does not print, so nothing of it can be lost and there is
             // nothing to ask.
             t.doc.FrontPages.front()->GetParts().front()->SetNotPrinted(1);
         }, 0, {}, true, {}},
        {"block effects of the back only, front printed", [](Env &t) {
             t.profile.WriteProfileInt("Config", "PrintDirect", 1);
             // Sides 0 prints the front, so the effect on the back must not raise the question.
             Transparent(t.doc.BackPages);
         }, 0, {}, true, {}},
        {"tiling on a label sheet refused", [](Env &t) { t.tiles.on = true; }, 0, {IDNO}, false,
         {kNotStandard}},
        {"tiling on a label sheet given up", [](Env &t) { t.tiles.on = true; }, 0, {IDYES}, true,
         {kNotStandard}},
        {"landscape layout, printer portrait", [](Env &t) { t.doc.Portrait = 0; }, 0, {IDNO}, false,
         {kPaper}},
        {"landscape layout, printer landscape", [](Env &t) {
             t.doc.Portrait = 0;
             SetPrinter(t.state, 9, 2, false);
         }, 0, {}, true, {}},
        {"paper check off", [](Env &t) {
             // The same mismatch as the landscape case above, which asks when the check is on.
             t.doc.Portrait = 0;
             t.profile.WriteProfileInt("Config", "PrintCheck", 0);
         }, 0, {}, true, {}},
        {"measured paper 1 mm off matches", [](Env &t) {
             t.doc.Sheet.paperKind = 0;
             // Both dimensions are off by 10 tenths, 1010 against 1000 and 1470 against 1480,
             // which is the largest difference still taken as a match.
             t.doc.Sheet.width = 1010;
             t.doc.Sheet.height = 1470;
             SetPrinter(t.state, PaperUser, 1, false, 1000, 1480);
         }, 0, {}, true, {}},
        {"measured paper 1.1 mm off asks", [](Env &t) {
             t.doc.Sheet.paperKind = 0;
             // 11 tenths too wide, with the height exact: one dimension beyond the limit is enough
             // to ask.
             t.doc.Sheet.width = 1011;
             t.doc.Sheet.height = 1480;
             SetPrinter(t.state, PaperUser, 1, false, 1000, 1480);
         }, 0, {IDYES}, true, {kPaper}},
        {"disc sheet on the wrong paper", [](Env &t) {
             t.doc.Sheet.paperKind = 0;
             // A 120 mm square against a printer set to A4 would raise the paper question on
             // another sheet. The disc use leaves the question out.
             t.doc.Sheet.width = t.doc.Sheet.height = 1200;
             t.doc.Sheet.sheetUse = sheetnames::kCdSheetUse;
         }, 0, {}, true, {}},
        {"disc sheet without a printer", [](Env &t) {
             t.doc.Sheet.sheetUse = sheetnames::kCdSheetUse;
             t.profile.WriteProfileInt("Config", "PrintCheck", 0);
             // Closing the printer and naming one that the test server does not know makes opening
             // it fail. This check still comes with the paper check off and for a disc sheet.
             t.state.standard.Close();
             t.state.printer = QStringLiteral("gone");
         }, 0, {}, false, {kNoPrinter}},
        {"both sides tiled, refused", [](Env &t) {
             // Layout kind 0 in this group can be tiled, so the question about the sheet stays
             // away and the one about duplex is reached.
             t.doc.Sheet.layoutKind = 0;
             t.tiles.on = true;
             SetPrinter(t.state, 9, 1, true);
         }, 2, {IDNO}, false, {kTiledDuplex}},
        {"both sides on a label sheet: tiling already given up", [](Env &t) {
             // Here the sheet cannot be tiled and that question comes first. Answering yes
             // switches tiling off, so the duplex question has no cause left and a single answer
             // is enough.
             t.tiles.on = true;
             SetPrinter(t.state, 9, 1, true);
         }, 2, {IDYES}, true, {kNotStandard}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Env t;
        // The usual printer comes before the row's setup, so that a row can put its own in its
        // place.
        SetPrinter(t.state, 9, 1, false);
        c.setup(t);
        t.messages.answers = c.answers;
        auto dlg = t.Open(c.sides);
        t.messages.shown.clear(); // only what OK asks
        EXPECT_EQ(dlg->RunOkChecks(), c.passes);
        EXPECT_EQ(t.Shown(), c.asked);
        if (c.asked.contains(kNotStandard) && c.passes) {
            EXPECT_FALSE(t.tiles.on); // given up for good
        if (c.asked.contains(kNoPrinter)) {
            EXPECT_EQ(dlg->result(), IDCANCEL);
        }
        }
    }
    // The destructors of the Envs made in the loop cleared the profile and the server for the
    // whole process, so the fixture's own are set again.
    Profile::setApp(&profile);
    UseServer(tmp.filePath("no-cupsd.sock"));
}

// Two sides are asked for in each row. A printer without duplex drops them to 0 and disables the
// button, unless the DuplexPrint setting is on: then they stay, with a warning.
TEST_F(PrintDlgTest, BothSidesAreOfferedByThePrinterOrTheSetting)
{
    struct Case {
        const char *name;
        bool duplexPrinter;
        int duplexSetting;
        bool enabled;
        int sidesAfter;
        bool warned;
    } cases[] = {
        {"printer with duplex", true, 0, true, 2, false},
        {"no duplex, setting off", false, 0, false, 0, false},
        {"no duplex, setting on", false, 1, true, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the dialog opens, not after it as in the table above, because the warning
        // comes while it opens.
        messages.shown.clear();
        profile.WriteProfileInt("Config", "DuplexPrint", c.duplexSetting);
        SetPrinter(state, 9, 1, c.duplexPrinter);
        auto dlg = Open(2);
        EXPECT_EQ(ui::FindControl(dlg.get(), 2083)->isEnabled(), c.enabled);
        EXPECT_EQ(dlg->m_nSides, c.sidesAfter);
        EXPECT_EQ(!messages.shown.empty(), c.warned);
    }
}

TEST_F(PrintDlgTest, CancelPutsTheDuplexModeBack)
{
    // Both sides: the dialog switches the printer to duplex before the
    // printer setup; cancelling the print dialog afterwards must not leave
    // the printer printing two-sided.
    for (bool setupConfirmed : {false, true}) {
        SCOPED_TRACE(setupConfirmed);
        SetPrinter(state, 9, 1, true);
        auto dlg = Open(2);
        // Stands in for the printer's own setup dialog and gives its answer, so both ways of
        // leaving it are tried.
        dlg->runPrinterSetup = [&] { return setupConfirmed; };
        dlg->OnPrinterSetup();
        // An upright layout turns over on the long edge, and the mode stays switched whether the
        // setup was confirmed or not.
        EXPECT_EQ(state.CurrentDuplex(), DuplexLongEdge);
        dlg->OnCancel();
        EXPECT_EQ(state.CurrentDuplex(), DuplexNone);
        // -1 means that no mode is kept for putting back.
        EXPECT_EQ(state.savedDuplex, -1);
    }
    // Going back to one side puts the saved mode back at once.
    SetPrinter(state, 9, 1, true);
    doc.Portrait = 0;
    auto dlg = Open(2);
    ASSERT_TRUE(dlg->RunOkChecks());
    // The checks at OK switch the printer as well, without a visit to the setup. For a landscape
    // layout it turns over on the short edge.
    EXPECT_EQ(state.CurrentDuplex(), DuplexShortEdge);
    static_cast<QAbstractButton *>(ui::FindControl(dlg.get(), 2081))->click();
    EXPECT_EQ(state.CurrentDuplex(), DuplexNone);
    EXPECT_EQ(dlg->m_bDuplexSwitched, 0);
}

TEST_F(PrintDlgTest, SummaryTellsPaperAndOptions)
{
    doc.Sheet.companyName = "Maker";
    doc.Sheet.productName = "A4 12";
    doc.Sheet.unit = 2;
    doc.LabelSelection = 1;
    // Offsets are tenths of a millimetre: 15 is shown as 1.5 and -5 as -0.5.
    doc.PrintOffsetX = 15;
    doc.PrintOffsetY = -5;
    doc.HeaderPosition = 2;
    doc.HeaderText = "head";
    doc.FooterPosition = 0;
    doc.FooterText = "foot"; // no position: no footer
    EXPECT_EQ(CPrint::BuildSummary(doc), QStringLiteral("ﾒｰｶｰ : Maker / 型番 : A4 12\r\n"
                                                        "用紙 : A4 / 210.0×297.0 mm / 縦置き\r\n"
                                                        "ﾗﾍﾞﾙ選択    \tあり\r\n"
                                                        "連続ﾅﾝﾊﾞﾘﾝｸﾞ\tなし\r\n"
                                                        "連続流し込み\t行う\r\n"
                                                        "印刷位置微調整\t 横=1.5, 縦=-0.5\r\n"
                                                        "ﾍｯﾀﾞ指定   \tあり\r\n"));
}

// The copies are typed as the input method gives them and read whole at OK:
// anything but a whole number from 1 to 999 is refused with the range
// message (what is no number at all, with the message that says so), the
// text kept and the focus back in the field, and the count stays as it was.
TEST_F(PrintDlgTest, CopiesAreReadWholeOrRefused)
{
    const QString range = QStringLiteral("1 から 999 までの整数を入力してください。");
    const QString none = QStringLiteral("数値を入力してください。");
    // Full-width digits count as digits. "８０。５" and "ー５" still read as numbers, a fraction and a
    // negative one, so they get the range message, as do an empty field and 2147483648, one more
    // than a 32-bit int can hold. Letters, a second point or "、" make it no number.
    const struct {
        const char *typed;
        int copies; // 0: refused
        bool number = true; // refused, with the range message
    } cases[] = {{"２０", 20},         {"９９９", 999},         {"８０。５", 0},        {"－５", 0},
                 {"ー５", 0},          {"１２ａ", 0, false},    {"２．３．４", 0, false}, {"２、５", 0, false},
                 {"", 0},              {"０", 0},               {"１０００", 0},        {"２１４７４８３６４８", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        std::unique_ptr<CPrint> dlg = Open();
        // 3 is none of the accepted values, so a refused text that changed the count would show.
        dlg->m_nCopies = 3;
        dlg->WriteControls();
        dlg->show();
        dlg->activateWindow();
        // Without an active window the field would not get the keyboard focus, and the typed keys
        // would go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        auto *field = ui::FindControl<QLineEdit>(dlg.get(), 1121);
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(6, field->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), field);
        // Selects the 3 already there so that the typing replaces it; otherwise its digit would
        // join the new ones.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        if (*c.typed)
            TypeAsKeys(QString::fromUtf8(c.typed));
        else
            QTest::keyClick(field, Qt::Key_Delete);
        // A side chosen while the copies are being typed says nothing of
        // them; OK does.
        const qsizetype before = messages.shown.size();
        // Choosing a side must not read the copies field aloud: half-typed copies are no error
        // yet, so the number of messages stays the same.
        static_cast<QAbstractButton *>(ui::FindControl(dlg.get(), 2081))->click();
        EXPECT_EQ(messages.shown.size(), before);
        ui::FindControl<QAbstractButton>(dlg.get(), 1)->click();
        if (c.copies) {
            EXPECT_EQ(dlg->m_nCopies, c.copies);
            EXPECT_FALSE(Shown().mid(before).contains(range));
        } else {
            EXPECT_EQ(dlg->m_nCopies, 3);
            // Exactly one message, with nothing else asked after it: the refusal ends the OK.
            EXPECT_EQ(Shown().mid(before), QStringList{c.number ? range : none});
            EXPECT_EQ(QApplication::focusWidget(), field);
            // The text stays as typed, full-width characters included, so the user can correct it.
            EXPECT_EQ(field->text(), QString::fromUtf8(c.typed));
        }
    }
}
