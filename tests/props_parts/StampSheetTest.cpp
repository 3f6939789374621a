// The seal sheet: the size line of a new and of an existing seal, the
// refusals of OK, and where the preview draws the seal.
#include "props_parts/StampSheet.h"

#include "codeparts/CodePartsTestSupport.h"
#include "platform/Messages.h"

#include <QComboBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Pixels of the seal's red ink (the default colour) in a rectangle.
int RedPixels(const QImage &img, const QRect &r)
{
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, so both loops
    // run with <=. A rectangle without height gives a count of 0.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The comparison adds 0 or 1. Qt::gray (160, 160, 164) passes the red test but fails
            // on green, and white fails the same way, so neither background nor paper is counted.
            n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    return n;
}

QImage Preview(CStampPage &page)
{
    QImage img(250, 250, QImage::Format_ARGB32);
    // Grey is neither the white of the paper nor the black of the frame, so a spot the page leaves
    // unpainted shows up in the colour checks.
    img.fill(Qt::gray);
    QPainter p(&img);
    page.PaintPreview(p, img.rect());
    return img;
}

} // namespace

TEST(StampSheet, ANewSealHasNoSizeToTypeAndASquareFrame)
{
    CStampSheet sheet(false);
    CStampPage &page = sheet.m_page;
    // Set before OnInitDialog to show that a new seal does not keep it: both sides come out as
    // 165.
    page.m_dWidth = 300;
    ASSERT_TRUE(page.OnInitDialog());
    EXPECT_FALSE(page.m_comboSize->isEnabled());
    EXPECT_EQ(page.m_comboSize->currentText(), QString());
    EXPECT_EQ(page.m_dWidth, 165);
    EXPECT_EQ(page.m_dHeight, 165);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("印鑑"));
    // The empty size is accepted here, while a page built with true refuses it.
    EXPECT_TRUE(page.CheckAndStore());
    EXPECT_EQ(page.m_record.Text(), Sjis("印鑑"));
}

TEST(StampSheet, SizeTextsAndRefusals)
{
    MessageRecorder messages;
    struct Case {
        int tenths;
        QString shown;
        int listIndex; // -1: written into the edit
    } cases[] = {{105, "10.5", -1}, {120, "12", 4}, {130, "13", -1}};
    // The record counts in tenths of a size: 105 shows as 10.5 and 120 as a plain 12. Sizes the
    // list lacks, such as 13, still appear as text, with index -1.
    for (const Case &c : cases) {
        CStampPage page(true);
        page.m_record.SetFontSize(c.tenths);
        ASSERT_TRUE(page.OnInitDialog());
        EXPECT_EQ(page.m_comboSize->currentText(), c.shown);
        EXPECT_EQ(page.m_comboSize->currentIndex(), c.listIndex);
    }

    CStampPage page(true);
    ASSERT_TRUE(page.OnInitDialog());
    page.m_comboSize->setEditText("1000");
    EXPECT_FALSE(page.CheckAndStore());
    EXPECT_EQ(messages.lastText(), QStringLiteral("フォントサイズは1～999の範囲で指定してください"));
    page.m_comboSize->setEditText("");
    EXPECT_FALSE(page.CheckAndStore());
    EXPECT_EQ(messages.lastText(), QStringLiteral("フォントサイズを指定してください"));
    // The size is put right before the name is emptied, so the next refusal can only be about the
    // name.
    page.m_comboSize->setEditText("12.5");
    page.m_editName->setPlainText("");
    EXPECT_FALSE(page.CheckAndStore());
    EXPECT_EQ(messages.lastText(), QStringLiteral("文字列を入力してください"));
    page.m_editName->setPlainText(QStringLiteral("山田"));
    EXPECT_TRUE(page.CheckAndStore());
    EXPECT_EQ(page.m_record.FontSize(), 125);
    EXPECT_EQ(page.m_record.Text(), Sjis("山田"));
}

TEST(StampSheet, PreviewKeepsTheFrameProportionsAndStopsWithoutAName)
{
    // 250 pixels less the border and margin: a 228 square.
    EXPECT_EQ(CStampPage::PreviewRect(QRect(0, 0, 250, 250), 165, 165), QRect(11, 11, 228, 228));
    // The wider side fills the 228 square and the other follows: 228 * 165 / 330 = 114, centred at
    // 11 + (228 - 114) / 2 = 68.
    EXPECT_EQ(CStampPage::PreviewRect(QRect(0, 0, 250, 250), 330, 165), QRect(11, 68, 228, 114));
    // A taller area does not enlarge the square: it stays 228 and moves to the middle, (300 - 228)
    // / 2 = 36.
    EXPECT_EQ(CStampPage::PreviewRect(QRect(0, 0, 250, 300), 100, 200), QRect(68, 36, 114, 228));

    CStampPage page(true);
    page.m_dWidth = 330;
    page.m_dHeight = 165;
    page.m_record.SetSquare(true);
    ASSERT_TRUE(page.OnInitDialog());
    const QImage wide = Preview(page);
    const QRect inside = CStampPage::PreviewRect(wide.rect(), 330, 165);
    EXPECT_GT(RedPixels(wide, inside), 200);
    // The seal's rectangle covers rows 68 to 181. The two strips checked are rows 0 to 66 and 183
    // to 249, which leaves one row of slack on either side for soft edges.
    EXPECT_EQ(RedPixels(wide, QRect(0, 0, 250, inside.top() - 1)), 0);
    EXPECT_EQ(RedPixels(wide, QRect(0, inside.bottom() + 2, 250, 250 - inside.bottom() - 2)), 0);
    // Around the seal the preview is white paper, within its black frame.
    for (QPoint at : {QPoint(5, 5), QPoint(125, inside.top() - 5), QPoint(244, 244)})
        EXPECT_EQ(wide.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
    EXPECT_EQ(wide.pixelColor(0, 125), QColor(Qt::black));

    // Both the edit and the record are emptied, so the preview finds no name in either.
    page.m_editName->setPlainText(QString());
    page.m_record.SetText("");
    const QImage empty = Preview(page);
    EXPECT_EQ(RedPixels(empty, empty.rect()), 0);
    EXPECT_EQ(empty.pixelColor(125, 125), QColor(Qt::white));
    EXPECT_EQ(empty.pixelColor(0, 0), QColor(Qt::black));
}
