#pragma once
// The two pickers beside a stop editor: the grid of 16 gradient shapes
// (frame 1173 with its scroll bar 1174), drawn in the host's current
// colours, and the strip of eight colour samples (buttons 1946 to 1953 with
// scroll bar 1935), drawn in the host's current shape. Picking a shape
// changes only the shape, picking a sample only the colours; the host does
// the change in onPicked and then calls Refresh or Rebuild.

#include "foundation/AttributeRecords.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class CGradButton;
class QScrollBar;

class CGradPresetGrid : public QWidget
{
public:
    // The fill pages and the simple background dialog lay the cells out in
    // units of a 29th of the width; the frame page centres them in rows.
    enum class Layout { Fill, Frame };

    // The geometry of a frame of that inner size (the frame shrunk by one
    // pixel): cell rectangles unscrolled, the scrollable height and the row
    // pitch.
    struct Geometry {
        std::array<QRect, 16> cells;
        int total = 0;
        int pitch = 1;
    };
    static Geometry Compute(Layout layout, int width, int height);

    CGradPresetGrid(QWidget *parent, Layout layout, const QRect &frame);

    // The gradient whose stops colour the cells (the host's record).
    void SetStops(const GRADPARAM *g);
    // The simple background dialog draws the angles as stored.
    bool m_bKeepAngle = false;

    int Selected() const { return m_nSelected; }
    // Selects by matching g (or -1) and scrolls the selection into view.
    void Match(const GRADPARAM &g);
    void SetSelected(int cell);
    int ScrollPos() const { return m_nScroll; }
    void ScrollTo(int pos);
    // The cell under a point of the frame, taking the scroll into account;
    // -1 between cells.
    int CellAt(QPoint pt) const;
    // A click: selects and reports the cell.
    void Pick(QPoint pt);
    std::function<void(int cell)> onPicked;

    // The colours or shapes changed: the cells are drawn anew at the next
    // paint. A selection change alone redraws only the frames.
    void Refresh();
    // Draws the whole grid now into its picture (what a paint shows).
    const QImage &Render();
    const Geometry &Geom() const { return m_geom; }
    QScrollBar *ScrollBar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Layout m_layout;
    Geometry m_geom;
    const GRADPARAM *m_pStops = nullptr;
    int m_nSelected = -1;
    int m_nScroll = 0;
    bool m_bCellsValid = false;
    QImage m_cells; // every cell at its unscrolled place
    QScrollBar *m_bar;
};

class CGradSampleStrip : public QWidget
{
public:
    CGradSampleStrip(QWidget *parent, const QRect &area);

    // The sample list for the shape of g (its stops are replaced).
    void Rebuild(const GRADPARAM &g);
    // Highlights the first sample that holds g's stops and scrolls to it.
    void Match(const GRADPARAM &g);
    int Selected() const { return m_nSelected; }
    int First() const { return m_nFirst; }
    void ScrollTo(int pos);
    // Picks the sample on button k (0..7).
    void Pick(int k);
    std::function<void(const GRADPARAM &sample)> onPicked;

    const std::vector<GRADPARAM> &Samples() const { return m_samples; }
    CGradButton *Button(int k) const { return m_buttons[size_t(k)]; }
    QScrollBar *ScrollBar() const { return m_bar; }

private:
    void RefreshButtons();

    std::vector<GRADPARAM> m_samples;
    std::array<CGradButton *, 8> m_buttons{};
    QScrollBar *m_bar;
    int m_nSelected = -1;
    int m_nFirst = 0;
};
