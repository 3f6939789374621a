// Parts made by the insert commands through the program's own sheets, placed
// with a click and printed: what the label prints is what the sheet set.
#include "../view/ToolFixture.h"

#include "codeparts/CodePartsTestSupport.h"
#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbNumberingParts.h"
#include "props_parts/BarcodePage.h"
#include "foundation/widgets/PaletteColors.h"
#include "parts/AppServices.h"
#include "platform/Messages.h"
#include "platform/ui/PropertySheet.h"
#include "props_parts/NumberingPage.h"
#include "props_parts/PartPageSheets.h"
#include "support/Zbar.h"
#include "textengine/FontTextMetrics.h"
#include "textparts/LbDateParts.h"
#include "view/InsertServices.h"
#include "view/PartSheetRegistry.h"
#include "view/ViewServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// The sheets the program registers, answered by the test.
struct Sheets : ViewServices, InsertServices {
    PartSheetRegistry registry;
    PaletteColors palette;
    std::function<bool(ui::PropertySheet &)> answer;
    const PartSheetRegistry &PartSheets() override { return registry; }
    PaletteColors &Palette() override { return palette; }
    int RunPropertySheet(ui::PropertySheet &sheet) override
    {
        sheet.show();
        sheet.OnInitDialog();
        return answer && answer(sheet) ? 1 : 2;
    }
    bool EditNewPart(CVeskView &view, unsigned command, CLbParts &part) override
    {
        const auto *editor = registry.FindNewPartEditor(command);
        return editor && (*editor)(view, command, part);
    }
};

// Text parts measure with the installed fonts, as in the program.
struct Measuring : AppServices {
    FontTextMetrics fonts;
    TextMetricsProvider *GetTextMetrics() override { return &fonts; }
};

struct InsertThroughSheets : ToolFixture {
    Sheets sheets;
    Measuring measuring;
    MessageRecorder messages;
    ViewServices *previousView = nullptr;
    InsertServices *previousInsert = nullptr;
    AppServices *previousApp = nullptr;

    void SetUp() override
    {
        ToolFixture::SetUp();
        RegisterPositionOnlySheets(sheets.registry);
        RegisterAllPropertySheets(sheets.registry);
        previousView = ViewServices::Install(&sheets);
        previousInsert = InsertServices::Install(&sheets);
        previousApp = AppServices::Install(&measuring);
        // The zoom a new layout opens at: pixels are not layout units.
        Open(0, {1100, 700});
    }
    void TearDown() override
    {
        ToolFixture::TearDown();
        ViewServices::Install(previousView);
        InsertServices::Install(previousInsert);
        AppServices::Install(previousApp);
    }
    // The command, the sheet's OK, a click on the label: the new part.
    CLbParts *Insert(unsigned command)
    {
        const size_t before = Page().GetParts().size();
        view->OnCmdMsg(command, nullptr);
        Move(0, 0, {}, Qt::NoButton);
        Click(0, 0);
        Key(Qt::Key_Escape);
        return Page().GetParts().size() == before + 1 ? Page().GetParts().front() : nullptr;
    }
    // The part printed alone on a white 600 dpi sheet around it.
    static QImage Print(CLbParts *part)
    {
        const CRectD box = Box(part);
        const int margin = 40;
        auto dc = Sheet(int(box.Width()) + 2 * margin, int(box.Height()) + 2 * margin, true);
        dc->SetWindowOrg(int(std::floor(box.left)) - margin, int(std::floor(box.top)) - margin);
        part->Draw(dc.get(), nullptr);
        return dc->Image();
    }
};

} // namespace

TEST_F(InsertThroughSheets, ANumberingInBarcodeModeIsPlacedAtItsSymbolsSizeAndPrints)
{
    const struct {
        int kind;
        const char *format, *start, *read;
    } cases[] = {
        {CBarcodePage::kJan8, "#######", "4901234", "EAN-8:49012347"},
        {CBarcodePage::kJan13, "############", "490123456789", "EAN-13:4901234567894"},
        {CBarcodePage::kCode39, "####", "1234", "CODE-39:1234A"}, // with its check character
        {CBarcodePage::kCode128, "A####", "1234", "CODE-128:A1234"},
        {CBarcodePage::kItf, "######", "123456", "I2/5:01234565"}, // even, with its check digit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        sheets.answer = [&](ui::PropertySheet &sheet) {
            auto &page = dynamic_cast<CNumberingPage &>(*sheet.GetPage(0));
            page.m_editFormat->setText(c.format);
            page.m_editStart->setText(c.start);
            page.m_comboSymbology->setCurrentIndex(1 + c.kind);
            page.OnSymbologySelected(1 + c.kind);
            return sheet.PressOK();
        };
        auto *n = dynamic_cast<CLbNumberingParts *>(Insert(CVeskView::kNumberingCommand));
        ASSERT_NE(n, nullptr) << messages.lastText().toStdString();
        ASSERT_TRUE(n->IsBarcodeMode());
        CLbBarcodeParts symbol = n->m_barcode;
        const IntSize size = symbol.CalcSymbolSize(nullptr);
        EXPECT_NEAR(Box(n).Width(), size.cx, 2);
        EXPECT_NEAR(Box(n).Height(), size.cy, 2);
        const std::vector<std::string> read = ZbarDecode(Print(n), {"-Supca.enable=1", "-Supce.enable=1"});
        EXPECT_EQ(read, std::vector<std::string>{c.read});
    }
}

TEST_F(InsertThroughSheets, ANewDateAtALargeSizeIsOneLineInAFrameThatFitsIt)
{
    sheets.answer = [](ui::PropertySheet &sheet) {
        // Nothing is on the label yet for an Apply to change.
        EXPECT_TRUE(sheet.ApplyButton()->isHidden());
        auto *size = sheet.findChild<QComboBox *>("id1153");
        EXPECT_NE(size, nullptr);
        if (!size)
            return false;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i)->isAncestorOf(size)) {
                EXPECT_TRUE(sheet.SetActivePage(i));
            }
        size->setEditText("36");
        return sheet.PressOK();
    };
    for (int direction : {1, 0}) { // horizontal, vertical writing
        SCOPED_TRACE(direction);
        doc->DefaultAttributes.textDirection = direction;
        auto *date = dynamic_cast<CLbDateParts *>(Insert(CVeskView::kDateCommand));
        ASSERT_NE(date, nullptr) << messages.lastText().toStdString();
        // 36 points is 12.7 mm: one line of a date is about that thick and
        // much longer than thick.
        const CRectD box = Box(date);
        const double along = direction ? box.Width() : box.Height(), across = direction ? box.Height() : box.Width();
        EXPECT_GT(along, 2 * across);
        EXPECT_LT(across, 200);
        // Printed, the ink is one line too.
        const QImage img = Print(date);
        int top = img.height(), bottom = -1, left = img.width(), right = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        ASSERT_GE(bottom, 0);
        const int inkAlong = direction ? right - left : bottom - top, inkAcross = direction ? bottom - top : right - left;
        EXPECT_GT(inkAlong, 2 * inkAcross);
    }
}
