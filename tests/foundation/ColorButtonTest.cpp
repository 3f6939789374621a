// The colour buttons and how a page picks a colour with them.
#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/PaletteColors.h"
#include "foundation/widgets/PaletteDialog.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Paints the widget into an image of its own size. QWidget::render works on a widget that was
// never shown, so the tests need no visible window.
QImage Render(QWidget &w)
{
    QImage image(w.size(), QImage::Format_RGB32);
    // Magenta marks what the widget leaves unpainted, so a bare pixel cannot pass for face or
    // swatch.
    image.fill(Qt::magenta);
    w.render(&image);
    return image;
}

// Looks for one pixel of exactly this colour; a blended shade does not count.
bool Contains(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST(ColorButton, SwatchInsideTheFaceAndWhenThereIsNone)
{
    QWidget page;
    CColorButton button(&page);
    button.resize(40, 20);
    const QRgb face = button.palette().color(QPalette::Button).rgb();
    const QRgb red = qRgb(255, 0, 0);
    // On the 40 x 20 button the released swatch runs from (3, 3) to (35, 15). Pressed, (36, 16)
    // turns red and (4, 4) falls back to the face.
    const struct {
        const char *what;
        COLORREF colour;
        bool enabled, down;
        QPoint probe;
        QRgb expected;
    } cases[] = {
        {"swatch", RGB(255, 0, 0), true, false, {20, 10}, red},
        {"swatch starts 3 pixels in", RGB(255, 0, 0), true, false, {3, 3}, red},
        {"face around it", RGB(255, 0, 0), true, false, {2, 2}, face},
        {"last swatch pixel", RGB(255, 0, 0), true, false, {35, 15}, red},
        {"no colour", CColorButton::kNoColor, true, false, {20, 10}, face},
        {"disabled", RGB(255, 0, 0), false, false, {20, 10}, face},
        {"pressed: moved down and right", RGB(255, 0, 0), true, true, {36, 16}, red},
        {"pressed: gone from the top left", RGB(255, 0, 0), true, true, {4, 4}, face},
        {"outer frame", RGB(255, 0, 0), true, false, {39, 19}, qRgb(0, 0, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // One button serves all rows, so each row sets colour, enabled and down state again;
        // otherwise the disabled row would spoil those after it.
        button.m_color = c.colour;
        button.setEnabled(c.enabled);
        button.setDown(c.down);
        EXPECT_EQ(Render(button).pixel(c.probe), c.expected);
    }
}

TEST(ColorButton, TextButtonShowsItsCaptionInItsColour)
{
    CColorTextButton button(QStringLiteral("日曜"));
    button.resize(60, 24);
    QFont sharp = button.font();
    // Smoothed glyph edges mix text and face colours, and thin strokes might then hold no pixel of
    // exactly (200, 0, 0).
    sharp.setStyleStrategy(QFont::NoAntialias);
    button.setFont(sharp);
    button.m_color = RGB(200, 0, 0);
    EXPECT_TRUE(Contains(Render(button), qRgb(200, 0, 0)));
    // No black outer frame, unlike the swatch button.
    EXPECT_NE(Render(button).pixel(59, 0), qRgb(0, 0, 0));
    button.m_color = CColorButton::kNoColor;
    EXPECT_FALSE(Contains(Render(button), qRgb(200, 0, 0)));
    // The colour is put back first, so that only disabling can explain its absence.
    button.m_color = RGB(200, 0, 0);
    button.setEnabled(false);
    EXPECT_FALSE(Contains(Render(button), qRgb(200, 0, 0)));
}

TEST(ColorButton, APickTakesThePopUpsColourOnlyOnOK)
{
    QWidget page;
    CColorButton button(&page);
    button.m_color = RGB(0xFF, 0, 0);
    PaletteColors palette;
    int runs = 0;
    auto choose = [&](int result) {
        return [&runs, result](CPaletteDialog &popup) {
            ++runs;
            EXPECT_EQ(popup.MarkedCell(), 15);
            popup.LeftButtonDown(popup.GridRect().topLeft());
            return result;
        };
    };
    // A hidden page opens no pop-up.
    EXPECT_FALSE(PickButtonColor(button, palette, &page, choose(1)));
    // The count shows that the refusal came before the pop-up ran.
    EXPECT_EQ(runs, 0);
    page.show();
    EXPECT_FALSE(PickButtonColor(button, palette, &page, choose(2)));
    EXPECT_EQ(button.m_color, RGB(0xFF, 0, 0));
    EXPECT_TRUE(PickButtonColor(button, palette, &page, choose(1)));
    EXPECT_EQ(button.m_color, RGB(0, 0, 0));
    EXPECT_EQ(runs, 2);
}
