#pragma once
// The box in which a cell of the data window, or a column title, is typed.
// It opens over the cell and keeps what is being typed in sight: it grows to
// the right while the line fits in the window, then down as the text wraps
// (up from the window's bottom when there is no room below), and only when
// the window has no more room does it scroll, to the line with the caret,
// the reading being composed included.

#include <QPlainTextEdit>
#include <QRect>

class CCellBox : public QPlainTextEdit
{
public:
    // cell: the cell's rectangle in the parent's coordinates.
    CCellBox(QWidget *parent, const QRect &cell);

    // The width a line of the cell has in the grid: the box's text width at
    // the cell's own size, whatever the box has grown to.
    int CellTextWidth() const;
    // Sizes and scrolls the box to what it holds now.
    void Fit();
    // The reading being composed that the box shows; empty when none.
    QString ShownReading() const;
    // A reading the box still shows goes into its text as typed, and the
    // input method lets go of it. Returns the reading kept, empty when the
    // box shows none.
    QString KeepShownReading();

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    QRect m_cell;
    bool m_bFitting = false;
};
