// The picture lists of line styles, arrow heads, fill patterns and widths,
// checked on the pixels of their items.
#include "foundation/widgets/AttributeComboBox.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kUntouched = qRgb(255, 0, 255);

QImage DrawItem(const CAttributeComboBox &box, int value, int state, QSize size = {120, 16})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kUntouched);
    QPainter p(&image);
    box.DrawItem(p, image.rect(), value, state);
    return image;
}

// Words are checked on exact colours: no grey edges.
void SharpText(QWidget &w)
{
    QFont f = w.font();
    f.setStyleStrategy(QFont::NoAntialias);
    w.setFont(f);
}

int Count(const QImage &image, QRgb colour, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

struct Colours {
    QRgb text, back, selText, selBack, grey;
    explicit Colours(const QWidget &w)
    {
        const QPalette &p = w.palette();
        text = p.color(QPalette::Active, QPalette::WindowText).rgb();
        back = p.color(QPalette::Active, QPalette::Base).rgb();
        selText = p.color(QPalette::Active, QPalette::HighlightedText).rgb();
        selBack = p.color(QPalette::Active, QPalette::Highlight).rgb();
        grey = p.color(QPalette::Disabled, QPalette::WindowText).rgb();
    }
};

} // namespace

TEST(AttributeComboBox, LineStyles)
{
    CPenStyleComboBox box;
    SharpText(box);
    const Colours c(box);
    ASSERT_NE(c.text, c.grey);
    // An unknown line type: the row's background alone, plain or selected.
    EXPECT_EQ(Count(DrawItem(box, 9, 0), c.back), 120 * 16);
    EXPECT_EQ(Count(DrawItem(box, 9, CAttributeComboBox::Selected), c.selBack), 120 * 16);
    // A solid line across the inset row at its middle (y 1 + 14 / 2).
    const QImage solid = DrawItem(box, 1, 0);
    EXPECT_EQ(Count(solid, c.text, QRect(1, 8, 118, 1)), 118);
    EXPECT_EQ(Count(solid, c.text), 118);
    // A dotted line leaves gaps.
    const int dots = Count(DrawItem(box, 2, 0), c.text, QRect(1, 8, 118, 1));
    EXPECT_GT(dots, 20);
    EXPECT_LT(dots, 100);
    // Words for the transparent, cut and fold lines, greyed when disabled.
    for (int value : {0, 6, 7}) {
        SCOPED_TRACE(value);
        EXPECT_GT(Count(DrawItem(box, value, 0), c.text), 10);
        const QImage grey = DrawItem(box, value, CAttributeComboBox::Disabled);
        EXPECT_EQ(Count(grey, c.text), 0);
        EXPECT_GT(Count(grey, c.grey), 10);
    }
}

TEST(AttributeComboBox, ArrowHeads)
{
    CArrowShapeComboBox box;
    const Colours c(box);
    // Values beyond the list draw nothing at all.
    EXPECT_EQ(Count(DrawItem(box, 5, 0), kUntouched), 120 * 16);
    // A selected triangle: line and outline in the highlight-text colour,
    // filled black. h = 14, d = 3, head from x 1 to 11 around y 8.
    const QImage triangle = DrawItem(box, 1, CAttributeComboBox::Selected);
    EXPECT_EQ(triangle.pixel(60, 8), c.selText);
    EXPECT_EQ(triangle.pixel(9, 8), qRgb(0, 0, 0));
    EXPECT_EQ(triangle.pixel(11, 8), c.selText);
    EXPECT_EQ(triangle.pixel(20, 3), c.selBack);
    EXPECT_EQ(triangle.pixel(10, 8), qRgb(0, 0, 0));
    // The open head is lines only: no black, more than the bare line.
    const int sel = CAttributeComboBox::Selected;
    EXPECT_EQ(Count(DrawItem(box, 0, sel), qRgb(0, 0, 0)), 0);
    EXPECT_EQ(Count(DrawItem(box, 4, sel), qRgb(0, 0, 0)), 0);
    EXPECT_GT(Count(DrawItem(box, 0, sel), c.selText), Count(DrawItem(box, 4, sel), c.selText));
    // The notched head is filled, except in its notch.
    const QImage notched = DrawItem(box, 2, sel);
    EXPECT_EQ(notched.pixel(5, 8), qRgb(0, 0, 0));
    EXPECT_EQ(notched.pixel(9, 8), c.selText);
    // The dot: c = 4, from x 1 to 8 and y 5 to 12.
    const QImage dot = DrawItem(box, 3, sel);
    EXPECT_EQ(dot.pixel(5, 9), qRgb(0, 0, 0));
    EXPECT_EQ(dot.pixel(5, 3), c.selBack);
}

TEST(AttributeComboBox, FillModesAndHatches)
{
    CFillModeComboBox box;
    SharpText(box);
    const Colours c(box);
    EXPECT_EQ(CFillModeComboBox::Value(2, 4), 0x20004);
    for (int mode : {0, 1, 3})
        EXPECT_GT(Count(DrawItem(box, CFillModeComboBox::Value(mode, 0), 0), c.text), 10) << mode;
    // Horizontal hatch: whole rows of the text colour, 8 pixels apart.
    const QImage horizontal = DrawItem(box, CFillModeComboBox::Value(2, 0), 0);
    int fullRows = 0;
    for (int y = 1; y < 15; ++y)
        fullRows += Count(horizontal, c.text, QRect(1, y, 118, 1)) == 118;
    EXPECT_EQ(fullRows, 2);
    // Vertical hatch: whole columns instead.
    const QImage vertical = DrawItem(box, CFillModeComboBox::Value(2, 1), 0);
    EXPECT_EQ(Count(vertical, c.text, QRect(1, 1, 118, 1)), Count(vertical, c.text, QRect(1, 14, 118, 1)));
    EXPECT_EQ(Count(vertical, c.text, QRect(1, 1, 118, 1)), 118 / 8 + (118 % 8 > 0));
    // Unknown hatches and modes: the background only.
    EXPECT_EQ(Count(DrawItem(box, CFillModeComboBox::Value(2, 6), 0), c.back), 120 * 16);
    EXPECT_EQ(Count(DrawItem(box, CFillModeComboBox::Value(4, 0), 0), c.back), 120 * 16);
}

TEST(AttributeComboBox, LineWidthBars)
{
    CPenWidthComboBox box;
    const Colours c(box);
    const int left = 1 + box.LabelColumnWidth();
    const int height = 24, middle = 1 + (height - 2) / 2;
    // Bars of ± n around the middle, outlined in the text colour, black
    // inside; none for the finest width.
    const struct {
        int value, n;
    } bars[] = {{2, 1}, {3, 2}, {5, 4}, {6, 5}, {8, 7}};
    for (const auto &b : bars) {
        SCOPED_TRACE(b.value);
        const QImage image = DrawItem(box, b.value, 0, {120, height});
        EXPECT_EQ(image.pixel(60, middle - b.n), c.text);
        EXPECT_EQ(image.pixel(60, middle + b.n - 1), c.text);
        EXPECT_EQ(image.pixel(60, middle - b.n - 1), c.back);
        if (b.n > 1) {
            EXPECT_EQ(image.pixel(60, middle), qRgb(0, 0, 0));
        }
        EXPECT_EQ(image.pixel(left - 1, middle), c.back);
        EXPECT_EQ(image.pixel(left, middle), c.text);
    }
    const QImage thin = DrawItem(box, 1, 0, {120, height});
    EXPECT_EQ(Count(thin, c.text, QRect(left, middle, 119 - left, 1)), 119 - left);
    EXPECT_EQ(Count(DrawItem(box, 0, 0, {120, height}), c.text, QRect(left + 30, 1, 60, height - 2)), 0);
}

TEST(AttributeComboBox, ItemsAreTheOwnersHeightAndCarryTheirValues)
{
    CPenStyleComboBox box;
    for (int v = 0; v < 8; ++v)
        box.AddValue(v);
    box.SelectValue(6);
    EXPECT_EQ(box.currentIndex(), 6);
    EXPECT_EQ(box.CurrentValue(), 6);
    EXPECT_TRUE(box.itemText(6).isEmpty());
    EXPECT_EQ(box.view()->sizeHintForRow(3), 16);
    box.m_nItemHeight = 20;
    EXPECT_EQ(box.view()->sizeHintForRow(3), 20);
    box.SelectValue(42);
    EXPECT_EQ(box.CurrentValue(), -1);
}
