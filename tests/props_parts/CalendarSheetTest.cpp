// The calendar sheet's pages on the preview record they share: what reaches
// the record while the user types, the year and month check when the format
// page is left, and the style page's faces, colours and fill.
#include "props_parts/CalendarSheet.h"

#include "props_parts/CalendarPreview.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/FontComboBox.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteDialog.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Runs the calendar sheet with real controls and checks the one parameter record that its format
// page, style page and preview share. Edits and clicks reach that record through the controls' own
// signals, while moving to another page runs the check that can refuse. Dialogs are replaced by
// callbacks, so no test waits for a user. The palette and the recorder belong to the fixture and
// so outlive each sheet.
struct CalendarSheet : ::testing::Test {
    PaletteColors palette;
    MessageRecorder messages;

    static CALENDARPARAM June2024()
    {
        CALENDARPARAM p;
        p.nYear = 2024;
        p.nMonth = 6;
        return p;
    }
};

} // namespace

TEST_F(CalendarSheet, FormatPageTakesValidValuesAtOnceAndRefusesToBeLeftWithOthers)
{
    CCalendarSheet sheet(June2024(), palette);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("暦"));
    ASSERT_EQ(sheet.GetPageCount(), 2);
    sheet.show();
    sheet.OnInitDialog();
    CCalendarFormat &f = sheet.m_set.format;
    // A reference, not a copy, so each check below sees the record as the last edit left it.
    CALENDARPARAM &rec = sheet.m_set.preview.m_param;
    EXPECT_EQ(f.m_editYear->text(), "2024");
    EXPECT_EQ(f.m_editMonth->text(), " 6");

    // 2000 lies just below the allowed 2001 to 2037, so the edit shows it but the record keeps
    // 2024. The month is taken on its own, even while the year is invalid.
    f.m_editYear->setText("2000");
    EXPECT_EQ(rec.nYear, 2024);
    f.m_editMonth->setText("11");
    EXPECT_EQ(rec.nMonth, 11);
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(messages.lastText(), QStringLiteral("年は2001～2037,月は1～12で指定してください。"));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);

    f.m_editYear->setText("2031");
    f.m_comboLayout->setCurrentIndex(5);
    f.m_comboMonth->setCurrentIndex(8);
    f.m_comboWeek->setCurrentIndex(4);
    f.m_checkMonday->click();
    EXPECT_EQ(rec.nYear, 2031);
    EXPECT_EQ(rec.nLayout, 5);
    EXPECT_EQ(rec.nMonthStyle, 8);
    EXPECT_EQ(rec.nWeekStyle, 4);
    EXPECT_EQ(rec.bMondayFirst, 1);
    EXPECT_TRUE(sheet.SetActivePage(1));

    // A confirmed holiday dialog repaints the preview; nothing else changes.
    int runs = 0;
    f.editHolidays = [&](QWidget *) { return ++runs > 0; };
    f.OnHolidays();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rec.nYear, 2031);
}

TEST_F(CalendarSheet, StylePageFacesColoursAndFill)
{
    CALENDARPARAM p = June2024();
    p.titleFont.SetFaceName("No Such Face");
    p.dayFont.SetFaceName(codepage::fromUtf8("ＭＳ 明朝").value());
    p.bFill = 1;
    p.crFill = RGB(255, 255, 0);
    CCalendarSheet sheet(p, palette);
    sheet.show();
    sheet.OnInitDialog();
    ASSERT_TRUE(sheet.SetActivePage(1));
    CCalendarStyle &s = sheet.m_set.style;
    CALENDARPARAM &rec = sheet.m_set.preview.m_param;

    // A face that is not installed selects nothing and stays in the record.
    EXPECT_EQ(s.m_comboFace[0]->currentIndex(), -1);
    // The first index picks the font: 0 title, 1 weekdays, 2 days.
    EXPECT_EQ(rec.titleFont.FaceName(), "No Such Face");
    ASSERT_GT(s.m_comboFace[1]->count(), 0);
    s.m_comboFace[1]->setCurrentIndex(0);
    EXPECT_EQ(rec.weekFont.FaceName(), s.m_comboFace[1]->GetItemFaceName(0));

    s.m_checkStyle[2][0]->click(); // days bold
    s.m_checkStyle[1][2]->click(); // weekdays italic
    EXPECT_EQ(rec.dayFont.bBold, 1);
    EXPECT_EQ(rec.weekFont.bItalic, 1);
    // The title font was not clicked, so a style that reached the wrong font would show here.
    EXPECT_EQ(rec.titleFont.bBold, 0);

    // Returning 1 accepts the colour left in the popup.
    s.runPalette = [](CPaletteDialog &popup) {
        popup.m_color = RGB(0, 160, 0);
        return 1;
    };
    s.m_btnHoliday->click();
    EXPECT_EQ(rec.crHoliday, RGB(0, 160, 0));
    EXPECT_EQ(s.m_btnHoliday->m_color, RGB(0, 160, 0));
    s.runPalette = [](CPaletteDialog &) { return 2; };
    s.m_btnSaturday->click();
    // p is the test's own copy and still holds the colour the sheet started with.
    EXPECT_EQ(rec.crSaturday, p.crSaturday);
    // runPalette still returns 2, so this click goes on to chooseColor, and the colour set there
    // reaches the record.
    s.chooseColor = [](COLORREF &c) {
        c = RGB(1, 2, 3);
        return true;
    };
    s.m_btnLine->click();
    EXPECT_EQ(rec.crLine, RGB(1, 2, 3));

    // The record came in with bFill set, so the colour button starts enabled and the click turns
    // both off.
    EXPECT_TRUE(s.m_btnFill->isEnabled());
    s.m_checkFill->click();
    EXPECT_EQ(rec.bFill, 0);
    EXPECT_FALSE(s.m_btnFill->isEnabled());
}

TEST_F(CalendarSheet, ThePreviewsSmallTextIsDrawnInGreyLevelsSoNoStrokeIsLost)
{
    CCalendarSheet sheet(June2024(), palette);
    sheet.show();
    sheet.OnInitDialog();
    QImage shown(260, 200, QImage::Format_RGB32);
    // Qt::gray is 160, 160, 164. Its channels differ, so background left unpainted is not counted
    // as grey text below.
    shown.fill(Qt::gray);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&shown);
        CalendarPreview::Paint(p, shown.rect(), sheet.m_set.preview);
    }
    // Black text smoothed shows greys at its edges; aliased text has none,
    // and loses strokes thinner than a pixel.
    int greys = 0;
    for (int y = 11; y < shown.height() - 11; ++y)
        for (int x = 11; x < shown.width() - 11; ++x) {
            const QColor c = shown.pixelColor(x, y);
            // Equal channels leave out coloured text, and the bounds leave out solid black strokes
            // and white paper. Each match adds 1.
            greys += c.red() == c.green() && c.green() == c.blue() && c.red() > 40 && c.red() < 215;
        }
    EXPECT_GT(greys, 100);
}
