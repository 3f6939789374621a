#pragma once
// Drop-down lists that show attributes as pictures instead of words: line
// styles, arrow heads, fill patterns and line widths. Each item carries a
// number (AddValue) and the box draws that number as a sample, the same way
// in the open list and in the closed box. Every item is m_nItemHeight pixels
// high.

#include <QComboBox>

class CAttributeComboBox : public QComboBox
{
public:
    explicit CAttributeComboBox(QWidget *parent = nullptr);

    int m_nItemHeight = 16;

    // Appends an item standing for value.
    void AddValue(int value);
    int ValueAt(int index) const;
    // The value of the current item (-1 when none); selecting a value that
    // no item carries leaves no item current.
    int CurrentValue() const;
    void SelectValue(int value);

    enum State { Plain = 0, Selected = 1, Disabled = 2 };
    // Draws one item of the given value into rect as the list shows it.
    void DrawItem(QPainter &painter, const QRect &rect, int value, int state) const;

protected:
    // The sample inside the item's rectangle (inset by one pixel), in the
    // text colour; answers false when the value has no picture, and for
    // boxes whose unknown values draw nothing at all, not even the
    // background (DrawsBackgroundOf).
    virtual void DrawSample(QPainter &painter, const QRect &inner, int value, const QColor &text,
                            const QColor &back) const = 0;
    virtual bool DrawsBackgroundOf(int) const { return true; }
    // A text sample at the top left of the rectangle, clipped to it.
    void DrawText(QPainter &painter, const QRect &inner, const QString &text, const QColor &colour) const;

    void paintEvent(QPaintEvent *event) override;
};

// Line types 0 to 7: "透明", solid, dotted, dashed, dash-dot, dash-dot-dot,
// "カットライン", "折り線".
class CPenStyleComboBox : public CAttributeComboBox
{
public:
    using CAttributeComboBox::CAttributeComboBox;

protected:
    void DrawSample(QPainter &, const QRect &, int, const QColor &, const QColor &) const override;
};

// Arrow heads 0 to 4: open, triangle, notched, dot, none.
class CArrowShapeComboBox : public CAttributeComboBox
{
public:
    using CAttributeComboBox::CAttributeComboBox;

protected:
    void DrawSample(QPainter &, const QRect &, int, const QColor &, const QColor &) const override;
    bool DrawsBackgroundOf(int value) const override { return value >= 0 && value <= 4; }
};

// Fill modes: high 16 bits the mode (0 none, 1 solid, 2 hatch, 3 gradient),
// low 16 bits the hatch 0 to 5 of mode 2.
class CFillModeComboBox : public CAttributeComboBox
{
public:
    using CAttributeComboBox::CAttributeComboBox;
    static int Value(int mode, int hatch) { return (mode << 16) | (hatch & 0xFFFF); }

protected:
    void DrawSample(QPainter &, const QRect &, int, const QColor &, const QColor &) const override;
};

// Line widths 0 to 8: "極細", 1 to 5, 10, 20 and 30 with a bar of the width.
class CPenWidthComboBox : public CAttributeComboBox
{
public:
    using CAttributeComboBox::CAttributeComboBox;
    // The column of the labels: as wide as "30" and one pixel.
    int LabelColumnWidth() const;

protected:
    void DrawSample(QPainter &, const QRect &, int, const QColor &, const QColor &) const override;
};
