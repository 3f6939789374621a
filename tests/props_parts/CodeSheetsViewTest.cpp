// The code parts' and merge frames' sheets as the design view opens them
// with the program's registry: which pages come, what OK does to the part's
// frame, and that typed sizes do not resize symbols.
#include "view/ViewFixture.h"

#include "codeparts/CodePartsTestSupport.h"
#include "support/Zbar.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbNumberingParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "foundation/widgets/PaletteColors.h"
#include "parts/LbPage.h"
#include "parts/LbStampParts.h"
#include "parts/StampLayout.h"
#include "platform/Codepage.h"
#include "platform/DcRaster.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/BarcodePage.h"
#include "props_parts/BarcodeQRpage.h"
#include "props_parts/NumberingPage.h"
#include "props_parts/PartPageSheets.h"
#include "props_parts/StampSheet.h"
#include "view/PartSheetRegistry.h"
#include "view/PositionPage.h"
#include "view/ViewServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <string>

namespace {

// Opens parts' property sheets through the view's own calls and plays the user's side in code. A
// test stores a function in `answer`; ShowPartProperties or a new-part editor then builds a sheet
// from the registry and hands it to RunPropertySheet, which notes the caption and tabs,
// initialises the pages and lets `answer` change controls and press OK. The returned 1 stands for
// OK and 2 for cancel, which is also the result when no answer is set. `answer` has to be set
// before the sheet is opened, because the call returns only once the sheet is done. Afterwards the
// tests read the part's fields and frame.
struct SheetServices : ViewServices {
    PartSheetRegistry registry;
    PaletteColors palette;
    std::function<int(ui::PropertySheet &)> answer;
    QString caption;
    QStringList tabs;
    const PartSheetRegistry &PartSheets() override { return registry; }
    PaletteColors &Palette() override { return palette; }
    int RunPropertySheet(ui::PropertySheet &sheet) override
    {
        caption = sheet.windowTitle();
        tabs.clear();
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            tabs << sheet.GetPage(i)->Caption();
        // The pages are initialised before the answer runs, so an answer finds the controls
        // already filled from the part and need not call OnInitDialog itself.
        sheet.OnInitDialog();
        return answer ? answer(sheet) : 2;
    }
};

// Fixture that puts its own ViewServices in place of the installed ones for the length of one
// test. The registry is filled before Install, so the view does not meet an empty one.
struct CodeSheets : ViewFixture {
    SheetServices services;
    ViewServices *previous = nullptr;

    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterPositionOnlySheets(services.registry);
        RegisterAllPropertySheets(services.registry);
        previous = ViewServices::Install(&services);
        Open(0);
    }
    // The earlier services go back first, while `services` still exists; otherwise the installed
    // pointer would outlive the fixture member it points to.
    void TearDown() override
    {
        ViewServices::Install(previous);
        ViewFixture::TearDown();
    }
    // Puts a new part on the current page and selects it. The part goes to the page as a raw
    // pointer, and the tests keep using that pointer without deleting it.
    template <typename Part> Part *Add(Part *p)
    {
        view->CurPage->AddPart(p);
        view->CurPage->Select(p, 0);
        return p;
    }
    // The frame as the tests compare it: the bounding rectangle of the part's points, not its
    // stored box fields. A sheet that changes only the fields and leaves the points alone shows up
    // as an unchanged Box.
    static CRectD Box(CLbParts *p)
    {
        CRectD box;
        GetBoundingRectD(int(p->GetPointCount()), p->PointArray(), box);
        return box;
    }
    // Takes the sheet's last page and dereferences the cast without a check, so it may be called
    // only for sheets that end with the position page. Sheets opened by the insert commands do not
    // have one.
    static CPositionPage &Position(ui::PropertySheet &sheet)
    {
        return *dynamic_cast<CPositionPage *>(sheet.GetPage(sheet.GetPageCount() - 1));
    }
};

} // namespace

TEST_F(CodeSheets, ABarcodesFrameFollowsANewSymbologyAndStaysWhenNothingChanged)
{
    auto *bar = Add(new CLbBarcodeParts);
    bar->m_nType = CBarcodePage::kJan13;
    bar->m_strData = "490123456789";
    bar->m_strBarHeight = "2.54";
    bar->m_strNarrow = "0.33";
    bar->m_strRatio = "1.0";
    bar->AddPoint({-300, -100});
    // The frame is first brought to the symbol's own size. Without this the first OK could change
    // the frame merely by fitting it, and the comparison with `before` would say nothing about an
    // unchanged sheet.
    const IntSize natural = bar->CalcSymbolSize(nullptr);
    bar->m_nBoxWidth = natural.cx;
    bar->m_nBoxHeight = natural.cy;
    bar->FitToContent(nullptr, nullptr);
    const CRectD before = Box(bar);

    // The first pass presses OK without touching a control. The frame must come out exactly equal,
    // with no tolerance, so an OK that changes nothing must not let rounding creep in.
    services.answer = [&](ui::PropertySheet &sheet) {
        EXPECT_FALSE(Position(sheet).m_bSizeEditable);
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(bar);
    EXPECT_EQ(services.caption, QStringLiteral("ﾊﾞｰｺｰﾄﾞ"));
    EXPECT_EQ(services.tabs, (QStringList{QStringLiteral("設定"), QStringLiteral("位置")}));
    EXPECT_EQ(Box(bar), before);

    services.answer = [&](ui::PropertySheet &sheet) {
        auto *page = dynamic_cast<CBarcodePage *>(sheet.GetPage(0));
        // The kind is chosen before the code is typed, and OnCodeEdited is called by hand after
        // setText. The bar height and ratio checked below are never typed: they change from 2.54
        // and 1.0 to 1.27 and 2.5 through the choice of kind alone.
        page->m_listKind->setCurrentRow(CBarcodePage::kCode39);
        page->m_editCode->setText("VESK-39");
        page->OnCodeEdited();
        Position(sheet).m_strWidth = "99.0"; // typed sizes do not apply
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(bar);
    EXPECT_EQ(bar->m_nType, CBarcodePage::kCode39);
    EXPECT_EQ(bar->m_strData, "VESK-39");
    EXPECT_EQ(bar->m_strBarHeight, "1.27");
    EXPECT_EQ(bar->m_strRatio, "2.5"); // CODE 39's own, not JAN-13's 1.0
    const IntSize now = bar->CalcSymbolSize(nullptr);
    // The top left corner is the fixed point of the new fit, so left and top are compared exactly,
    // while width and height may differ from the calculated symbol by one unit.
    EXPECT_EQ(Box(bar).left, before.left);
    EXPECT_EQ(Box(bar).top, before.top);
    EXPECT_NEAR(Box(bar).Width(), now.cx, 1);
    EXPECT_NEAR(Box(bar).Height(), now.cy, 1);
    // Guards the checks above: if both symbologies happened to give the same width, a frame that
    // was never fitted again would pass them too.
    EXPECT_NE(Box(bar).Width(), before.Width());
}

TEST_F(CodeSheets, AQrCodeTakesItsSymbolsSizeAndIgnoresTypedSizes)
{
    auto *qr = Add(new CLbQRcodeParts);
    qr->m_param.m_bAutoAdjust = 0;
    qr->m_data.m_nMode = CQRCodeData::kModeGeneral;
    qr->m_data.m_nKind = CQRCodeData::kText;
    qr->m_data.m_str[CQRCodeData::kTextBody] = "vesk";
    qr->AddPoint({-200, -150});
    // The frame starts at 300 units, clearly off the 208 expected at the end, so the final width
    // can only come from the sheet's OK.
    qr->SetSize(nullptr, 300, 300, {-200, -150});
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *page = dynamic_cast<CBarcodeQRpage *>(sheet.GetPage(0));
        // Choosing entry 1 of the size list sets version 7. A QR symbol has 17 + 4 x version
        // modules a side, here 17 + 28 = 45, which is where the width below comes from. The typed
        // width of 5.0 has no part in it.
        page->m_comboSize->setCurrentIndex(1);
        page->OnSizeChanged(1);
        Position(sheet).m_strWidth = "5.0";
        EXPECT_TRUE(sheet.PressOK());
        return 1;
    };
    view->ShowPartProperties(qr);
    EXPECT_EQ(services.caption, QStringLiteral("QRｺｰﾄﾞ"));
    EXPECT_EQ(qr->m_param.m_nVersion, 7);
    // 45 modules of 0.46 mm: 207 units, plus the frame's one.
    EXPECT_NEAR(Box(qr).Width(), 208, 1);
    EXPECT_EQ(Box(qr).left, -200);
}

// The QR page opened from a part shows the part's quiet zone and version;
// one its list does not offer (3 cells, the part's own zone default; a
// version past 10 from a file) shows no choice, and OK keeps the value
// unless the user picked another.
TEST_F(CodeSheets, TheQrPageShowsAndKeepsThePartsZoneAndVersion)
{
    // Pointers to members let one table and one loop cover two different fields:
    // `qr->m_param.*c.field` reads or writes whichever one the row names.
    constexpr int QRCODEPARAM::*zone = &QRCODEPARAM::m_nQuietZone;
    constexpr int QRCODEPARAM::*version = &QRCODEPARAM::m_nVersion;
    const struct Case {
        int QRCODEPARAM::*field;
        const char *list;
        int held;
        // The list's text as the sheet opens, before a key is pressed; empty when the held value
        // is not among the entries.
        const char *shown;
        Qt::Key key; // pressed on the list; 0 for none
        // The field's value after OK. With no key it equals `held` even where the list showed
        // nothing. With a key it is the entry reached: End takes the zone list to its last entry,
        // 10, and Home to its first, 4.
        int after;
    } cases[] = {
        {zone, "id2044", 3, "", Qt::Key(0), 3},       {zone, "id2044", 4, "4", Qt::Key(0), 4},
        {zone, "id2044", 10, "10", Qt::Key(0), 10},   {zone, "id2044", 12, "", Qt::Key(0), 12},
        {zone, "id2044", 3, "", Qt::Key_End, 10},     {zone, "id2044", 7, "7", Qt::Key_Home, 4},
        {version, "id2041", 6, "6", Qt::Key(0), 6},   {version, "id2041", 10, "10", Qt::Key(0), 10},
        {version, "id2041", 15, "", Qt::Key(0), 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.held));
        auto *qr = Add(new CLbQRcodeParts);
        qr->m_param.*c.field = c.held;
        // The version list is open to the user with a size of their own.
        if (c.field == version)
            qr->m_param.m_nSizePreset = 3;
        qr->m_data.m_nMode = CQRCodeData::kModeGeneral;
        qr->m_data.m_nKind = CQRCodeData::kText;
        qr->m_data.m_str[CQRCodeData::kTextBody] = "vesk";
        qr->AddPoint({-200, -150});
        qr->SetSize(nullptr, 300, 300, {-200, -150});
        QString shown;
        services.answer = [&](ui::PropertySheet &sheet) {
            auto *page = dynamic_cast<CBarcodeQRpage *>(sheet.GetPage(0));
            auto *list = page->findChild<QComboBox *>(QString::fromLatin1(c.list));
            // EXPECT with a return of its own, because ASSERT returns nothing and cannot be used
            // in a function that returns int. Returning 2 ends the sheet as cancelled instead of
            // using a null list.
            EXPECT_NE(list, nullptr);
            if (!list)
                return 2;
            // Read before the key press, which would otherwise replace the empty text that shows a
            // value the list does not offer.
            shown = list->currentText();
            if (c.key)
                QTest::keyClick(list, c.key);
            EXPECT_TRUE(sheet.PressOK());
            return 1;
        };
        view->ShowPartProperties(qr);
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_EQ(qr->m_param.*c.field, c.after);
    }
}

TEST_F(CodeSheets, AQrPresetKeepsItsPrintedSizeWhenItsContentGrows)
{
    auto *qr = Add(new CLbQRcodeParts);
    qr->m_data.m_nMode = CQRCodeData::kModeGeneral;
    qr->m_data.m_nKind = CQRCodeData::kText;
    qr->m_data.m_str[CQRCodeData::kTextBody] = "vesk";
    qr->AddPoint({-200, -150});
    qr->SetSize(nullptr, 300, 300, {-200, -150});
    // Opens the sheet, types `text` and presses OK. A `preset` of 0 or more is picked in the size
    // list first. With -1 the list is left alone and must already stand at 1, which shows that the
    // preset chosen in an earlier call was stored with the part and read back; for other values
    // that comparison is always true.
    auto edit = [&](const std::string &text, int preset) {
        services.answer = [&](ui::PropertySheet &sheet) {
            auto *page = dynamic_cast<CBarcodeQRpage *>(sheet.GetPage(0));
            EXPECT_EQ(page->m_comboSize->currentIndex(), preset < 0 ? 1 : page->m_comboSize->currentIndex());
            if (preset >= 0) {
                page->m_comboSize->setCurrentIndex(preset);
                page->OnSizeChanged(preset);
            }
            page->m_editText->setPlainText(QString::fromStdString(text));
            EXPECT_TRUE(sheet.PressOK());
            return 1;
        };
        view->ShowPartProperties(qr);
    };
    // Printed as the label prints it, and read back.
    auto print = [&] {
        auto dc = Sheet(500, 500, true);
        // The part starts at (-200, -150), so this origin places it 50 units in from the sheet's
        // left and top. That leaves white around the symbol, which a QR reader needs to find it.
        dc->SetWindowOrg(-250, -200);
        qr->Draw(dc.get(), nullptr);
        const std::vector<std::string> symbols = ZbarDecode(dc->Image());
        // A symbol that cannot be read becomes "(none)", so the comparison fails with a readable
        // text instead of indexing an empty vector.
        return symbols.empty() ? std::string("(none)") : symbols[0];
    };
    edit("vesk", 1);
    EXPECT_NEAR(Box(qr).Width(), 208, 1);
    EXPECT_EQ(print(), "QR-Code:vesk");
    // More content than the small symbol the label showed holds: the frame
    // stays the preset's 20.7 mm, also past the preset's own version.
    for (size_t length : {100u, 200u}) {
        SCOPED_TRACE(length);
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += char('a' + i % 26);
        edit(text, -1);
        EXPECT_EQ(qr->m_param.m_nSizePreset, 1);
        // A tolerance of 4 instead of 1: the symbol may now have another number of modules, and
        // the frame only has to stay near the preset's 208 units.
        EXPECT_NEAR(Box(qr).Width(), 208, 4);
        EXPECT_EQ(print(), "QR-Code:" + text);
    }
}

// Runs one frame of each listed kind through the sheet and compares caption and tabs. The first
// page and the last are the same for all rows; what lies between depends on the kind and, for
// images, on whether the record's picture is a metafile.
TEST_F(CodeSheets, MergeFramesGetThePagesOfTheirColumnsKind)
{
    doc->ColumnTitles[0] = "name";
    doc->ColumnTitles[1] = "code";
    struct Case {
        int kind;
        bool metafile;
        QString caption;
        QStringList tabs;
    } cases[] = {
        {CLbFrameParts::kText, false, QStringLiteral("流し込み [文字]"),
         {QStringLiteral("枠"), QStringLiteral("変換属性"), QStringLiteral("位置")}},
        {CLbFrameParts::kFirstBarcode + 1, false, QStringLiteral("流し込み [ﾊﾞｰｺｰﾄﾞ]"),
         {QStringLiteral("枠"), QStringLiteral("設定"), QStringLiteral("位置")}},
        {CLbFrameParts::kCustomerBarcode, false, QStringLiteral("流し込み [ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ]"),
         {QStringLiteral("枠"), QStringLiteral("位置")}},
        {CLbFrameParts::kImage, false, QStringLiteral("流し込み [ｲﾒｰｼﾞ]"),
         {QStringLiteral("枠"), QStringLiteral("イメージの枠"), QStringLiteral("貼り付けタイプ"),
          QStringLiteral("位置")}},
        // A record whose picture is a metafile: nothing to border or fit.
        {CLbFrameParts::kImage, true, QStringLiteral("流し込み [ｲﾒｰｼﾞ]"),
         {QStringLiteral("枠"), QStringLiteral("位置")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        auto *frame = Add(new CLbFrameParts);
        frame->m_nKind = c.kind;
        frame->m_bImageIsMetafile = c.metafile;
        // The frame starts on column 0 and the answer picks row 1, so the last check proves that
        // OK stored the choice and did not merely keep the old column.
        frame->m_nColumn = 0;
        frame->AddPoint({0, 0});
        frame->SetSize(nullptr, 200, 100, {0, 0});
        services.answer = [&](ui::PropertySheet &sheet) {
            // Merge frames let their size be typed even when they carry a barcode, unlike the
            // fixed barcode part, whose symbol sets its size.
            EXPECT_TRUE(Position(sheet).m_bSizeEditable);
            auto *list = ui::FindControl<QListWidget>(sheet.GetPage(0), 1162);
            // A row reads as the column's letter and its title: the second column, titled "code",
            // appears as "B:code".
            EXPECT_EQ(list->item(1)->text(), QStringLiteral("B:code"));
            list->setCurrentRow(1);
            EXPECT_TRUE(sheet.PressOK());
            return 1;
        };
        view->ShowPartProperties(frame);
        EXPECT_EQ(services.caption, c.caption);
        EXPECT_EQ(services.tabs, c.tabs);
        EXPECT_EQ(frame->m_nColumn, 1);
    }
}

// An address frame bound to another column takes that column's role: a
// tall address frame moved off the postal-code column keeps its shape, and
// a frame moved onto it takes the size of the postcode boxes.
TEST_F(CodeSheets, AnAddressFrameTakesTheRoleOfTheColumnItIsBoundTo)
{
    // The frame's role comes from the title of its column. The titles must therefore be the real
    // words for postal code and address, converted to the code page the document stores.
    doc->AddressData = 1;
    doc->ColumnTitles[0] = codepage::fromUtf8("郵便番号").value();
    doc->ColumnTitles[1] = codepage::fromUtf8("住所1").value();
    auto *frame = Add(new CLbFrameParts);
    frame->m_nDataMode = 1;
    frame->m_nColumn = 0;
    frame->m_style.SetVertical(1);
    frame->AddPoint({0, 0});
    frame->SetSize(nullptr, 120, 900, {0, 0});
    {
        // Drawn on its postal-code column, as the view draws it.
        RasterDc dc(64, 64);
        frame->Draw(&dc, &view->Host);
    }
    ASSERT_EQ(frame->LastRole(), CLbFrameParts::kPostcode);
    // Drawing on the postal-code column may have fitted the frame, so the tall size is set once
    // more before it is taken as the reference.
    frame->SetSize(nullptr, 120, 900, {0, 0});
    const CRectD tall = Box(frame);
    // Opens the sheet anew for each binding, picks the column's row and presses OK. Each call
    // therefore starts from what the one before it stored in the frame.
    auto bindTo = [&](int row) {
        services.answer = [&](ui::PropertySheet &sheet) {
            ui::FindControl<QListWidget>(sheet.GetPage(0), 1162)->setCurrentRow(row);
            EXPECT_TRUE(sheet.PressOK());
            return 1;
        };
        view->ShowPartProperties(frame);
    };
    // Leaving the postal-code column must not refit the frame: 120 by 900 stays. The way back,
    // below, does refit it, to the extent the frame itself reports for its postcode boxes.
    bindTo(1);
    EXPECT_EQ(frame->m_nColumn, 1);
    EXPECT_NEAR(Box(frame).Width(), tall.Width(), 0.5);
    EXPECT_NEAR(Box(frame).Height(), tall.Height(), 0.5);
    bindTo(0);
    EXPECT_EQ(frame->m_nColumn, 0);
    EXPECT_NEAR(Box(frame).Width(), frame->PostcodeBoxExtent().cx, 0.5);
    EXPECT_NEAR(Box(frame).Height(), frame->PostcodeBoxExtent().cy, 0.5);
}

// A tall address line down the label's right side bound to the postal-code
// column: its postcode boxes lie on the label, not past its edge; bound back
// to the address column, it is the tall line it was.
TEST_F(CodeSheets, APostcodeFitStaysOnTheLabelAndBindingBackRestoresTheLine)
{
    doc->AddressData = 1;
    doc->ColumnTitles[0] = codepage::fromUtf8("郵便番号").value();
    doc->ColumnTitles[1] = codepage::fromUtf8("住所1").value();
    const CPointD label = doc->GetLabelSize(view->CurPage);
    auto *frame = Add(new CLbFrameParts);
    frame->m_nDataMode = 1;
    frame->m_nColumn = 1;
    frame->m_style.SetVertical(1);
    // Label coordinates have their origin in the middle, so the edges lie at plus and minus half
    // the label size. The line is 70 units wide, ends 10 units short of the right edge, and stands
    // 10 units clear of the top and bottom.
    const CRectD line(label.x / 2 - 80, -label.y / 2 + 10, label.x / 2 - 10, label.y / 2 - 10);
    frame->AddPoint({line.left, line.top});
    frame->SetSize(nullptr, line.Width(), line.Height(), {line.left, line.top});
    {
        RasterDc dc(64, 64);
        frame->Draw(&dc, &view->Host);
    }
    ASSERT_EQ(frame->LastRole(), CLbFrameParts::kAddress1);
    auto bindTo = [&](int row) {
        services.answer = [&](ui::PropertySheet &sheet) {
            ui::FindControl<QListWidget>(sheet.GetPage(0), 1162)->setCurrentRow(row);
            EXPECT_TRUE(sheet.PressOK());
            return 1;
        };
        view->ShowPartProperties(frame);
    };
    // Boxes that kept the line's left side would have only 80 units up to the label's edge. The
    // fit may therefore have to move the frame as well as resize it, which is why all four sides
    // are checked against the label.
    bindTo(0);
    ASSERT_EQ(frame->m_nColumn, 0);
    const CRectD boxes = Box(frame);
    EXPECT_NEAR(boxes.Width(), frame->PostcodeBoxExtent().cx, 0.5);
    EXPECT_NEAR(boxes.Height(), frame->PostcodeBoxExtent().cy, 0.5);
    EXPECT_GE(boxes.left, -label.x / 2 - 0.5);
    EXPECT_LE(boxes.right, label.x / 2 + 0.5);
    EXPECT_GE(boxes.top, -label.y / 2 - 0.5);
    EXPECT_LE(boxes.bottom, label.y / 2 + 0.5);
    // Binding back must restore the position too, not just the size, since the fit may have
    // shifted the frame. The earlier rectangle has to survive between two separate openings of the
    // sheet.
    bindTo(1);
    ASSERT_EQ(frame->m_nColumn, 1);
    const CRectD back = Box(frame);
    EXPECT_NEAR(back.left, line.left, 0.5);
    EXPECT_NEAR(back.top, line.top, 0.5);
    EXPECT_NEAR(back.Width(), line.Width(), 0.5);
    EXPECT_NEAR(back.Height(), line.Height(), 0.5);
}

TEST_F(CodeSheets, InsertCommandsOpenTheirKindsSheetWithoutThePositionPage)
{
    // An insert command's editor is looked up by command and called directly with a part that lies
    // on the stack and on no page, as is the case before a new part is placed.
    const PartSheetRegistry::NewPartEditor *barcode = services.registry.FindNewPartEditor(CVeskView::kBarcodeCommand);
    ASSERT_NE(barcode, nullptr);
    CLbBarcodeParts bar;
    services.answer = [&](ui::PropertySheet &sheet) {
        auto *page = dynamic_cast<CBarcodePage *>(sheet.GetPage(0));
        page->m_editCode->setText("490123456789");
        page->OnCodeEdited();
        // Returns what PressOK reports: 1 if the pages accepted their values, 2 if one refused, so
        // a refusal also fails the EXPECT_TRUE on the editor.
        return sheet.PressOK() ? 1 : 2;
    };
    EXPECT_TRUE((*barcode)(*view, CVeskView::kBarcodeCommand, bar));
    EXPECT_EQ(services.tabs, QStringList{QStringLiteral("設定")});
    EXPECT_EQ(bar.m_nType, CBarcodePage::kJan13);
    EXPECT_EQ(bar.m_strData, "490123456789");
    EXPECT_EQ(bar.m_strBarHeight, "2.54");

    // Cancel keeps the new part as it was.
    CLbBarcodeParts untouched;
    // Returns the cancel result without pressing OK, so nothing may be written to the part and the
    // editor has to report false.
    services.answer = [](ui::PropertySheet &) { return 2; };
    EXPECT_FALSE((*barcode)(*view, CVeskView::kBarcodeCommand, untouched));
    EXPECT_EQ(untouched.m_strData, "");

    // The remaining insert commands are only looked up, not run. The command is streamed into the
    // message because all of them fail at the same line.
    for (unsigned command : {CVeskView::kNumberingCommand, CVeskView::kCustomerBarcodeCommand, CVeskView::kSealCommand,
                             CVeskView::kQrCodeCommand, CVeskView::kMergeQrCommand})
        EXPECT_NE(services.registry.FindNewPartEditor(command), nullptr) << command;
    EXPECT_TRUE(services.registry.chooseMergeColumn);

    // A new numbering part starts from the page's defaults.
    CLbNumberingParts numbering;
    services.answer = [](ui::PropertySheet &sheet) { return sheet.PressOK() ? 1 : 2; };
    EXPECT_TRUE((*services.registry.FindNewPartEditor(CVeskView::kNumberingCommand))(
        *view, CVeskView::kNumberingCommand, numbering));
    EXPECT_EQ(numbering.m_strFormat, "#");
    EXPECT_EQ(numbering.m_strStart, "1");
    // Font sizes are stored in tenths of a point: 120 is 12 point.
    EXPECT_EQ(numbering.m_font.FontSize(), 120);
    EXPECT_EQ(numbering.m_barcode.m_nType, -1);
}

TEST_F(CodeSheets, ASealWithALongerNameGetsTheLargestSizeThatFitsItsFrame)
{
    auto *seal = Add(new CLbStampParts);
    seal->Record() = StampRecord::Default();
    seal->AddPoint({0, 0});
    // Lays the seal out in a frame of 150 by 150 first, so that `before` is the size that fits the
    // short default name in that same frame.
    PrepareStampLayout(nullptr, *seal, CPointD(150, 150), true);
    const int before = seal->Record().FontSize();
    const CRectD box = Box(seal);
    services.answer = [&](ui::PropertySheet &sheet) {
        EXPECT_TRUE(Position(sheet).m_bSizeEditable);
        auto *page = dynamic_cast<CStampPage *>(sheet.GetPage(0));
        EXPECT_TRUE(page->m_comboSize->isEnabled());
        // Six characters instead of the default name, with the size left untouched. The sheet has
        // to lower the size itself on OK, to the value CalcStampFontSize gives for 150 by 150,
        // while the frame keeps its measure.
        page->m_editName->setPlainText(QStringLiteral("山田太郎商店"));
        return sheet.PressOK() ? 1 : 2;
    };
    view->ShowPartProperties(seal);
    EXPECT_EQ(services.caption, QStringLiteral("印鑑"));
    EXPECT_EQ(seal->Record().Text(), codepage::fromUtf8("山田太郎商店").value());
    EXPECT_LT(seal->Record().FontSize(), before);
    EXPECT_EQ(seal->Record().FontSize(), CalcStampFontSize(nullptr, seal->Record(), 150, 150));
    EXPECT_NEAR(Box(seal).Width(), box.Width(), 1);
    EXPECT_NEAR(Box(seal).Height(), box.Height(), 1);
}

// A size typed larger than the seal's frame holds is refused with the range
// the frame takes, not lowered to it when the seal is laid out again.
TEST_F(CodeSheets, ASealRefusesATypedSizeLargerThanItsFrameHolds)
{
    auto *seal = Add(new CLbStampParts);
    seal->Record() = StampRecord::Default();
    seal->AddPoint({0, 0});
    PrepareStampLayout(nullptr, *seal, CPointD(150, 150), true);
    const int fits = CalcStampFontSize(nullptr, seal->Record(), 150, 150);
    // The fit has to lie below 720, which is 72 point, or the first typed value would be allowed
    // and the refusal never reached.
    ASSERT_GT(fits, 20);
    ASSERT_LT(fits, 720);
    const int opened = seal->Record().FontSize();
    // Builds the upper limit as the message prints it: a fit of 120 gives "12", one of 125 gives
    // "12.5".
    const QString largest =
        fits % 10 == 0 ? QString::number(fits / 10) : QString::asprintf("%.1f", fits / 10.0);
    services.answer = [&](ui::PropertySheet &sheet) {
        // Real clicks and key presses are sent here, and focus is checked, so the sheet must be
        // visible and its window active. The other tests set the controls directly and do not need
        // this.
        sheet.show();
        QApplication::setActiveWindow(&sheet);
        auto *page = dynamic_cast<CStampPage *>(sheet.GetPage(0));
        QLineEdit *line = page->m_comboSize->lineEdit();
        QAbstractButton *ok = sheet.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        const struct {
            const char *typed;
            bool refused;
        } cases[] = {{"72", true}, {"80.5", true}, {"6.5", false}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
            // The box takes the focus for its line.
            EXPECT_EQ(QApplication::focusWidget(), page->m_comboSize);
            // Without the focus the keys below would go to another widget, so the loop stops and
            // the sheet ends as cancelled.
            if (QApplication::focusWidget() != page->m_comboSize)
                break;
            // Selects the old size so that the typed text replaces it instead of being added to
            // it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.typed));
            // Cleared for each case, so the text checked below can only come from this press of
            // OK.
            messages.shown.clear();
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            // The accepted value is the last row. Its OK closes the sheet, so the checks for a
            // refusal do not apply.
            if (!c.refused)
                break;
            // A refusal leaves the sheet open, returns the focus to the size box with its whole
            // text selected for retyping, and does not touch the seal's record.
            EXPECT_TRUE(sheet.isVisible());
            EXPECT_EQ(messages.lastText(), QStringLiteral("フォントサイズは1～%1の範囲で指定してください").arg(largest));
            EXPECT_EQ(QApplication::focusWidget(), page->m_comboSize);
            EXPECT_EQ(line->selectedText(), line->text());
            EXPECT_EQ(seal->Record().FontSize(), opened) << "the seal changed";
        }
        // Visibility is read before hide(), since it is the only sign whether OK accepted the
        // value: a closed sheet gives 1, one still open gives 2.
        const bool closed = !sheet.isVisible();
        sheet.hide();
        return closed ? 1 : 2;
    };
    view->ShowPartProperties(seal);
    EXPECT_EQ(seal->Record().FontSize(), 65);
}

TEST_F(CodeSheets, ANumberingPartWithALargerSizeIsMeasuredAgain)
{
    auto *n = Add(new CLbNumberingParts);
    n->AddPoint({0, 0});
    n->AddPoint({1, 1});
    // The numbering part is measured and fitted before the sheet opens, so `height` belongs to the
    // 12 point text and any growth comes from the sheet.
    const IntSize s = n->PrepareInsert(nullptr);
    n->m_nBoxWidth = s.cx;
    n->m_nBoxHeight = s.cy;
    n->FitToContent(nullptr, nullptr);
    const double height = Box(n).Height();
    services.answer = [&](ui::PropertySheet &sheet) {
        EXPECT_FALSE(Position(sheet).m_bSizeEditable);
        auto *page = dynamic_cast<CNumberingPage *>(sheet.GetPage(0));
        EXPECT_EQ(page->m_comboSize->currentText(), QStringLiteral("12"));
        // Typing 14 stores 140. The frame cannot be typed for this part, so it has to grow through
        // a new measurement on OK.
        page->m_comboSize->setEditText("14");
        return sheet.PressOK() ? 1 : 2;
    };
    view->ShowPartProperties(n);
    EXPECT_EQ(services.caption, QStringLiteral("ﾅﾝﾊﾞﾘﾝｸﾞ"));
    EXPECT_EQ(services.tabs, (QStringList{QStringLiteral("設定"), QStringLiteral("ﾊﾞｰｺｰﾄﾞ"), QStringLiteral("位置")}));
    EXPECT_EQ(n->m_font.FontSize(), 140);
    EXPECT_GT(Box(n).Height(), height);
}
