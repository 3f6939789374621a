// The small paper dialogs: search, sheet information, disc diameters, paper
// change, and the disc media kinds.
#include "SheetFixtures.h"
#include "support/InputMethod.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "sheets/SpecialPaperKinds.h"
#include "sheets/dialogs/AskPaperChangeDlg.h"
#include "sheets/dialogs/FormFind.h"
#include "sheets/dialogs/LabelSetDlg.h"
#include "sheets/dialogs/SheetInfoDialog.h"
#include "support/Sjis.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Checks the small paper dialogs by filling their members, showing them, working their child
// widgets by numeric id or calling handlers such as OnOK directly, and then reading back members,
// widget texts and Result(). Sheets for the search tests come from dialogSheet, which converts
// UTF-8 literals through Sjis, and each test adds the layout it needs. A MessageRecorder collects
// what would be shown in message boxes, so a refusal is seen as a recorded text with Result()
// still 0. Diameters and grid measures are whole numbers in tenths of a millimetre, while the
// edits show and take millimetres.
std::unique_ptr<FORMDATA> dialogSheet(const char *group, const char *maker, const char *model, int layout)
{
    auto fd = std::make_unique<FORMDATA>();
    fd->groupName = Sjis(group);
    fd->companyName = Sjis(maker);
    fd->productName = Sjis(model);
    fd->layoutKind = layout;
    return fd;
}

} // namespace

TEST(FormFind, FiltersByNamesCountsSizesUseAndShape)
{
    SheetPtrList sheets;
    auto grid = dialogSheet("タックシール", "エーワン", "28171 A4", 1);
    // Two column and five row positions make 10 labels of 86.2 x 55.0 mm. A search for 86 x 55
    // finds them and one for 85 x 55 does not, so the size match allows a fraction of a millimetre
    // but not a whole one.
    grid->front.fixed = {makeGrid(SHAPE_RECT, 862, 550, {100, 1000}, {100, 700, 1300, 1900, 2500})};
    auto twoBlocks = dialogSheet("タックシール", "コクヨ", "KJ-A4", 1);
    // The blocks hold 2 x 5 and 2 x 3 labels. The search adds the columns of blocks side by side,
    // 2 + 2 = 4, takes 5 as the rows, and totals 10 + 6 = 16 labels.
    twoBlocks->front.fixed = {makeGrid(SHAPE_RECT, 500, 300, {0, 600}, {0, 400, 800, 1200, 1600}),
                              makeGrid(SHAPE_RECT, 500, 300, {1200, 1800}, {0, 400, 800})};
    auto free = dialogSheet("名刺", "プラス", "free5", 2);
    free->front.free.resize(5);
    free->front.free[2].shape = SHAPE_RECT;
    // A caliber on one rectangular label is enough for the CD shape to find the sheet, which is
    // still found as a rectangle too.
    free->front.free[2].cdCaliber = 170;
    auto postcard = dialogSheet("定形", "定形", "定形：ハガキ", 0);
    // The search's paperSize 7 is what finds paperKind 6: the two numberings differ, so neither
    // can be passed for the other.
    postcard->paperKind = 6;
    postcard->sheetUse = Sjis("はがき印刷");
    auto disc = dialogSheet("CD", "エレコム", "EDT-CD", 1);
    disc->front.fixed = {makeGrid(SHAPE_DISC, 1160, 1160, {500}, {200})};
    // The order here is the order of the names in the expected strings, since the results follow
    // the list. The local pointers are empty after the moves.
    sheets.push_back(std::move(grid));
    sheets.push_back(std::move(twoBlocks));
    sheets.push_back(std::move(free));
    sheets.push_back(std::move(postcard));
    sheets.push_back(std::move(disc));

    auto names = [&](const FormFindValues &v) {
        std::vector<FORMDATA *> result;
        // The return value must agree with the result list, so every case also checks that true
        // means at least one sheet was found.
        const bool any = CFormFind::FilterSheets(v, result, sheets);
        EXPECT_EQ(any, !result.empty());
        std::string s;
        for (auto *fd : result)
            s += codepage::toUtf8(fd->productName) + ";";
        return s;
    };
    // Each case sets only the criteria it is about. With countDetail 1 the rows alone are compared
    // and with 2 the columns alone; sheets with a single label count as one column, but free
    // labels do not.
    struct Case {
        const char *what;
        std::function<void(FormFindValues &)> set;
        const char *expected;
    } cases[] = {
        {"model A4 anywhere", [](auto &v) { v.model = "A4"; }, "28171 A4;KJ-A4;"},
        // As the input method gives them in hiragana mode.
        {"model typed full width", [](auto &v) { v.model = Sjis("２８１７１"); }, "28171 A4;"},
        {"model with the long-vowel mark for its hyphen", [](auto &v) { v.model = Sjis("ＫＪー"); }, "KJ-A4;"},
        {"rows 5, columns 2", [](auto &v) { v.countMode = 1; v.rows = 5; v.columns = 2; }, "28171 A4;"},
        {"total 10", [](auto &v) { v.countMode = 2; v.total = 10; }, "28171 A4;"},
        {"two blocks: 4 columns, 5 rows", [](auto &v) { v.countMode = 1; v.rows = 5; v.columns = 4; }, "KJ-A4;"},
        {"two blocks: 16 labels", [](auto &v) { v.countMode = 2; v.total = 16; }, "KJ-A4;"},
        {"free labels count as rows", [](auto &v) { v.countMode = 1; v.countDetail = 1; v.rows = 5; },
         "28171 A4;KJ-A4;free5;"},
        {"free labels have no columns", [](auto &v) { v.countMode = 1; v.countDetail = 2; v.columns = 1; },
         "定形：ハガキ;EDT-CD;"},
        {"label 86 x 55 mm", [](auto &v) { v.sizeMode = 2; v.labelWidth = 86; v.labelHeight = 55; }, "28171 A4;"},
        {"label 85 x 55 mm is not", [](auto &v) { v.sizeMode = 2; v.labelWidth = 85; v.labelHeight = 55; }, ""},
        {"paper ハガキ", [](auto &v) { v.sizeMode = 1; v.paperSize = 7; }, "定形：ハガキ;"},
        {"use", [](auto &v) { v.use = Sjis("はがき"); }, "定形：ハガキ;"},
        {"CD shape: discs and calibers", [](auto &v) { v.shape = 3; }, "free5;EDT-CD;"},
        {"round shape", [](auto &v) { v.shape = 2; }, "EDT-CD;"},
        {"rectangles include single sheets", [](auto &v) { v.shape = 1; }, "28171 A4;KJ-A4;free5;定形：ハガキ;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh values for each case, so that criteria do not add up from one case to the next.
        FormFindValues v;
        c.set(v);
        EXPECT_EQ(names(v), c.expected);
    }
}

TEST(FormFind, DialogListsNamesByPrefixAndNeedsACriterion)
{
    // The dialog is given raw pointers, so the owner of the sheets is declared before it and
    // outlives it.
    std::vector<std::unique_ptr<FORMDATA>> owned;
    owned.push_back(dialogSheet("タック", "A", "M1", 0));
    owned.push_back(dialogSheet("タックシール", "B", "M1-long", 0)); // begins with an entry: added
    owned.push_back(dialogSheet("タ", "B", "M1", 0));               // an entry begins with it: not added
    std::vector<FORMDATA *> source;
    for (auto &p : owned)
        source.push_back(p.get());

    CFormFind dlg;
    dlg.m_pSourceList = &source;
    dlg.show();
    // Two entries remain in each box: the third sheet's group is a prefix of one already listed,
    // and its maker and model are already there. The outcome depends on the order in which the
    // sheets come.
    EXPECT_EQ(dlg.m_groupCombo->count(), 2);
    EXPECT_EQ(dlg.m_makerCombo->count(), 2);
    EXPECT_EQ(dlg.m_modelCombo->count(), 2);
    EXPECT_FALSE(child<QLineEdit>(dlg, 1622)->isEnabled());

    // Choosing a count or size button enables the edits that belong to it, and the others stay
    // disabled.
    child<QRadioButton>(dlg, 1328)->click();
    EXPECT_TRUE(child<QComboBox>(dlg, 1427)->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(dlg, 1622)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dlg, 1009)->isEnabled());
    child<QRadioButton>(dlg, 1011)->click();
    EXPECT_TRUE(child<QComboBox>(dlg, 1326)->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(dlg, 1195)->isEnabled());
    // These two buttons take back the count and size choices made above, which leaves OnOK with no
    // criterion at all.
    child<QRadioButton>(dlg, 1292)->click();
    child<QRadioButton>(dlg, 1294)->click();

    MessageRecorder rec;
    dlg.OnOK();
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.lastText(), QStringLiteral("用紙情報を検索できる条件が見つかりません。"));
    EXPECT_EQ(dlg.Result(), 0);

    // The text is set while the rows are switched off; the click on 1328 then makes it count, and
    // OnOK refuses it. The same dialog can be corrected and accepted afterwards.
    child<QLineEdit>(dlg, 1622)->setText(QStringLiteral("100")); // out of 1 to 99
    child<QRadioButton>(dlg, 1328)->click();
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 0);
    child<QLineEdit>(dlg, 1622)->setText(QStringLiteral("5"));
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_EQ(dlg.m_values.rows, 5);
    EXPECT_EQ(dlg.m_values.countMode, 1);
}

TEST(SheetInfoDialog, ShowsPaperAndOneLinePerBlock)
{
    // With unit 2 the stored numbers are printed as they are and the text carries the factor, so
    // 2100 reads as 2100.0 ×0.1mm. With unit 0, below, the same number is followed by plain mm.
    FORMDATA fd = makeGridSheet(2, 2100, 2970,
                                {makeGrid(SHAPE_RECT, 862, 550, {1, 2}, {1, 2, 3}), makeGrid(SHAPE_RECT, 400, 300, {1}, {1})});
    fd.paperKind = 2;
    CSheetInfoDialog dlg;
    dlg.m_pSheet = &fd;
    dlg.show();
    EXPECT_EQ(child<QLineEdit>(dlg, 1683)->text(), QStringLiteral("A4(2100.0×2970.0 ×0.1mm)"));
    EXPECT_EQ(child<QPlainTextEdit>(dlg, 1690)->toPlainText(),
              QStringLiteral("ﾗﾍﾞﾙ1 : 862.0×550.0 ×0.1mm\nﾗﾍﾞﾙ2 : 400.0×300.0 ×0.1mm\n"));

    // Width and height are left at the defaults of FORMDATA, which the expected text shows to be
    // 2100 by 2970. Having no blocks, the sheet gives no label lines.
    FORMDATA single;
    single.paperKind = 0;
    single.unit = 0;
    CSheetInfoDialog other;
    other.m_pSheet = &single;
    other.show();
    EXPECT_EQ(child<QLineEdit>(other, 1683)->text(), QStringLiteral("ﾌﾘｰ(2100.0×2970.0mm)"));
    EXPECT_TRUE(child<QPlainTextEdit>(other, 1690)->toPlainText().isEmpty());

    // Opening with no sheet set must be possible and leaves the field empty.
    CSheetInfoDialog none;
    none.show();
    EXPECT_TRUE(child<QLineEdit>(none, 1781)->text().isEmpty());
}

TEST(LabelSetDlg, PresetsTypingLeavingAndSpins)
{
    CLabelSetDlg dlg;
    dlg.m_nInner = 430;
    dlg.m_nOuter = 1160;
    dlg.show();
    // The preset is worked out from the two diameters on opening: 430 and 1160 are preset 1. Its
    // button is checked although it is hidden.
    EXPECT_EQ(dlg.m_nPreset, 1);
    EXPECT_TRUE(child<QRadioButton>(dlg, 1510)->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dlg, 1510)->isVisible());
    EXPECT_EQ(child<QLineEdit>(dlg, 1245)->text(), QStringLiteral("116.0"));
    EXPECT_EQ(dlg.m_pInnerSlider->value(), 430);

    QLineEdit *inner = child<QLineEdit>(dlg, 1052);
    inner->selectAll();
    // 43.05 mm would be 430.5 tenths; the half is dropped and 430 kept. Typing moves the preset to
    // 2 even though the diameters are again those of preset 1.
    QTest::keyClicks(inner, QStringLiteral("43.05"));
    EXPECT_EQ(dlg.m_nInner, 430);
    EXPECT_EQ(dlg.m_nPreset, 2);

    inner->selectAll();
    QTest::keyClicks(inner, QStringLiteral("10"));
    // While typing, a value below the range is stored as it is, since it may be the start of a
    // longer number. The range is enforced only on leaving the edit or at OK.
    EXPECT_EQ(dlg.m_nInner, 100);
    EXPECT_EQ(dlg.m_pInnerSlider->value(), 150); // shown at the slider's end
    inner->selectAll();
    QTest::keyClicks(inner, QStringLiteral("43"));

    dlg.m_nOuter = 1200;
    // The flag true means the outer diameter, and a step is one tenth. At the upper limit, 1200, a
    // step up changes nothing; a step down gives 1199, and the edit is refreshed to 119.9.
    dlg.OnSpin(true, 1);
    EXPECT_EQ(dlg.m_nOuter, 1200);
    dlg.OnSpin(true, -1);
    EXPECT_EQ(dlg.m_nOuter, 1199);
    EXPECT_EQ(child<QLineEdit>(dlg, 1245)->text(), QStringLiteral("119.9"));

    dlg.ApplyPreset(0);
    EXPECT_EQ(dlg.m_nInner, 430);
    EXPECT_EQ(dlg.m_nOuter, 760);
    dlg.m_pOuterSlider->setValue(800);
    // The handler takes the diameter from the slider's position, so the slider has to be moved
    // first. The edit and the preset follow: 800 gives 80.0 and preset 2.
    dlg.OnHScroll(true);
    EXPECT_EQ(dlg.m_nOuter, 800);
    EXPECT_EQ(dlg.m_nPreset, 2);
    EXPECT_EQ(child<QLineEdit>(dlg, 1245)->text(), QStringLiteral("80.0"));
}

TEST(LabelSetDlg, ANumberTooLargeForADiameterIsRefusedWithTheRange)
{
    MessageRecorder rec;
    CLabelSetDlg dlg;
    dlg.m_nInner = 430;
    dlg.m_nOuter = 1160;
    dlg.show();
    QLineEdit *outer = child<QLineEdit>(dlg, 1245);
    outer->selectAll();
    // This number does not fit a 32-bit integer even before it is turned into tenths, so it must
    // be refused without wrapping into the range.
    QTest::keyClicks(outer, QStringLiteral("99999999999"));
    EXPECT_TRUE(rec.shown.empty()); // nothing said while typing
    dlg.OnKillFocusDiameter();
    EXPECT_EQ(rec.lastText(), QStringLiteral("70.0 から 120.0 までの数値を入力してください。"));
    // What was typed stays to be mended.
    EXPECT_EQ(outer->text(), QStringLiteral("99999999999"));
    // The outer diameter is mended first, so that the refusal at OK below can only come from the
    // inner one.
    outer->selectAll();
    QTest::keyClicks(outer, QStringLiteral("120"));

    // Straight to OK with Enter: refused there too, and the dialog stays.
    QLineEdit *inner = child<QLineEdit>(dlg, 1052);
    inner->selectAll();
    QTest::keyClicks(inner, QStringLiteral("-99999999999"));
    // Cleared so that the message checked next must come from OnOK and not from the earlier
    // refusal.
    rec.shown.clear();
    dlg.OnOK();
    EXPECT_EQ(rec.lastText(), QStringLiteral("15.0 から 50.0 までの数値を入力してください。"));
    EXPECT_EQ(dlg.Result(), 0);
    inner->selectAll();
    QTest::keyClicks(inner, QStringLiteral("15"));
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 1);
    // Both ends of the ranges are accepted: 15 gives 150 and 120 gives 1200.
    EXPECT_EQ(dlg.m_nInner, 150);
    EXPECT_EQ(dlg.m_nOuter, 1200);
}

// A diameter out of its range, typed and taken to OK by a click or by
// Enter, is refused with the range and the focus back on its edit with the
// typing: never replaced by the range's end.
TEST(LabelSetDlg, ADiameterOutOfItsRangeIsRefusedAtOK)
{
    // The values lie outside the ranges on either side, two of them by a single tenth: 50.1
    // against 50.0 and 69.9 against 70.0. The full-width digits and 。 must be read as a number
    // first, or the message would be a different one.
    const struct {
        int edit;
        const char *typed;
        bool enter;
        const char *message;
    } cases[] = {
        {1052, "１０", false, "15.0 から 50.0 までの数値を入力してください。"},
        {1052, "５０。１", true, "15.0 から 50.0 までの数値を入力してください。"},
        {1245, "２００", true, "70.0 から 120.0 までの数値を入力してください。"},
        {1245, "６９。９", false, "70.0 から 120.0 までの数値を入力してください。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        MessageRecorder rec;
        CLabelSetDlg dlg;
        dlg.m_nInner = 430;
        dlg.m_nOuter = 1160;
        dlg.show();
        // Without an active window Qt reports no focus widget, and the focus checks below would
        // fail.
        QApplication::setActiveWindow(&dlg);
        QLineEdit *edit = child<QLineEdit>(dlg, c.edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        TypeAsKeys(QString::fromUtf8(c.typed));
        // Enter goes to whatever has the focus, as from a keyboard, while the mouse presses the OK
        // button itself and so takes the focus from the edit first.
        if (c.enter)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(child<QPushButton>(dlg, 1), Qt::LeftButton);
        EXPECT_EQ(rec.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(dlg.Result(), 0);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
}

// Diameters as the input method gives them, typed over the old one and
// taken by OK clicked with the mouse. A text that is no number, or none, is
// refused as no number as soon as the press on OK takes the focus from the
// edit: what was typed stays, selected, with the keys, so the next keys
// replace it ("41,5" then "54" gave "41,554"), and the diameter is kept.
TEST(LabelSetDlg, DiametersTypedFullWidthAndTextsThatAreNoNumber)
{
    const struct {
        const char *typed;
        // Zero can mark a refusal because no accepted outer diameter is below 700.
        int outer; // tenths; 0: refused
    } cases[] = {{"１１８。５", 1185}, {"８０", 800}, {"２０ａ", 0}, {"", 0}, {"１００．５．１", 0}, {"41,5", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        MessageRecorder rec;
        CLabelSetDlg dlg;
        dlg.m_nInner = 430;
        dlg.m_nOuter = 1160;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QLineEdit *outer = child<QLineEdit>(dlg, 1245);
        QTest::mouseClick(outer, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), outer);
        QTest::keyClick(outer, Qt::Key_A, Qt::ControlModifier);
        // Needed for the empty case: nothing is typed there, so selecting alone would leave the
        // old diameter in the edit.
        QTest::keyClick(outer, Qt::Key_Delete);
        TypeAsKeys(QString::fromUtf8(c.typed));
        EXPECT_EQ(outer->text(), QString::fromUtf8(c.typed)); // never rewritten under the typing
        // The press: the refusal's message box takes the release that
        // follows it while the user reads.
        QPushButton *ok = child<QPushButton>(dlg, 1);
        QTest::mousePress(ok, Qt::LeftButton);
        if (c.outer) {
            QTest::mouseRelease(ok, Qt::LeftButton);
            EXPECT_TRUE(rec.shown.empty()) << rec.lastText().toStdString();
            EXPECT_EQ(dlg.Result(), 1);
            EXPECT_EQ(dlg.m_nOuter, c.outer);
        } else {
            // Exactly one message: the focus moving back to the edit must not set off a second
            // refusal.
            EXPECT_EQ(rec.shown.size(), 1u);
            EXPECT_EQ(rec.lastText(), QStringLiteral("数値を入力してください。"));
            EXPECT_EQ(dlg.Result(), 0);
            EXPECT_EQ(outer->text(), QString::fromUtf8(c.typed));
            EXPECT_EQ(QApplication::focusWidget(), outer);
            EXPECT_EQ(outer->selectedText(), outer->text());
            // Typed while the mouse button is still down. The text becomes １２０ alone only if the
            // focus came back with the refused text selected.
            TypeAsKeys(QStringLiteral("１２０"));
            EXPECT_EQ(outer->text(), QStringLiteral("１２０"));
            QTest::mouseRelease(ok, Qt::LeftButton);
        }
    }
}

TEST(AskPaperChangeDlg, StartsWithScalingAndIsAskedOnlyWithParts)
{
    CAskPaperChangeDlg dlg;
    dlg.show();
    // The choice checked on opening is 1875, while m_nScale 1 is what choosing 1874 gives. The
    // number is therefore not a yes or no for scaling; AskPaperChange turns the choice into its
    // bool.
    EXPECT_TRUE(child<QRadioButton>(dlg, 1875)->isChecked());
    child<QRadioButton>(dlg, 1874)->click();
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_EQ(dlg.m_nScale, 1);

    {
        MessageRecorder rec;
        // Without parts there is nothing to scale, so a plain question is asked, and No makes the
        // call return false.
        rec.answers = {IDNO};
        bool scale = true;
        EXPECT_FALSE(AskPaperChange(false, scale));
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.lastText(), QStringLiteral("用紙を変更していいですか？"));
    }
    MessageRecorder rec;
    // AskPaperChange does not return until its dialog closes, so the accept is queued beforehand
    // and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->accept();
    });
    // Starts as false, so the true checked below has to come from the dialog accepted with its
    // opening choice.
    bool scale = false;
    EXPECT_TRUE(AskPaperChange(true, scale));
    EXPECT_TRUE(scale);
    EXPECT_TRUE(rec.shown.empty());
}

TEST(SpecialPaperKinds, LookupsFallBackToTheFirstRow)
{
    const std::string plain = Sjis("CD/DVD/BD レーベル"), glossy = Sjis("CD/DVD/BD レーベル（光沢）");
    // The order matters: the plain label comes first and is the row that unknown names and unknown
    // media types fall back to. So "x" gives 274, and media type 1 gives the plain name.
    EXPECT_EQ(SpecialPaperKinds::Names(), (std::vector<std::string>{plain, glossy}));
    EXPECT_EQ(SpecialPaperKinds::MediaTypeForName(glossy), 275);
    EXPECT_EQ(SpecialPaperKinds::MediaTypeForName("x"), 274);
    EXPECT_EQ(SpecialPaperKinds::NameForMediaType(275), glossy);
    EXPECT_EQ(SpecialPaperKinds::NameForMediaType(1), plain);
}
