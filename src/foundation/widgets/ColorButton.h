#pragma once
// The colour controls of the property pages: a push button showing a swatch
// of its colour (CColorButton), or its caption in its colour
// (CColorTextButton). The owner writes m_color (COLORREF; kNoColor shows an
// empty face) and asks PickButtonColor to run the palette pop-up when the
// button is clicked; the button never changes its colour by itself.

#include "platform/Types.h"

#include <QPushButton>

#include <functional>

class CPaletteDialog;
struct PaletteColors;

class CColorButton : public QPushButton
{
public:
    static constexpr COLORREF kNoColor = 0xFFFFFFFF;

    explicit CColorButton(QWidget *parent = nullptr);
    explicit CColorButton(const QString &caption, QWidget *parent = nullptr);

    COLORREF m_color = kNoColor;
    // Sets the colour and paints the button again.
    void SetColor(COLORREF color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The classic three-dimensional face; answers the rectangle left for the
    // swatch or caption (moved one pixel down and right while pressed).
    QRect DrawFace(QPainter &painter, bool outerFrame);
};

class CColorTextButton : public CColorButton
{
public:
    using CColorButton::CColorButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// What a page does when its colour button is clicked: the palette pop-up
// under the button, holding the button's colour, and on a choice the colour
// goes into the button. Nothing happens while owner is hidden. True when the
// button took a new colour. run stands in for the pop-up's modal run in
// tests (IDOK or IDCANCEL).
bool PickButtonColor(CColorButton &button, PaletteColors &palette, const QWidget *owner,
                     const std::function<int(CPaletteDialog &)> &run = {});
