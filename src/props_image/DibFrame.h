#pragma once
// The "型抜き" page: the picture cut to one of 56 shapes picked from a grid,
// with the shape's window moved and sized over the picture by the mouse, or
// to the user's own outline drawn in the Bezier outline dialog. A cut image
// part takes the size of its window, so the page tells the position page
// the part's new size.

#include "props_image/DibPage.h"

#include <QRectF>

class QPushButton;

class CDibFrame : public CDibPage
{
public:
    explicit CDibFrame(DibSheetData &data, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    // A click into the shape grid at p (grid pixels).
    void GridClicked(QPoint p);
    // Picks a grid cell as the user does.
    void PickCell(int cell);
    void ResetWindow();
    void BezierClicked();

    // Mouse editing of the window in the preview (area pixels).
    void PressAt(QPoint p);
    void MoveTo(QPoint p);
    void ReleaseAt(QPoint p);
    void RightClick();

    QRect ImageRect() const { return m_imageRect; }
    QRect Window() const { return m_window; }
    // The window percentages and offsets as the page keeps them.
    QString m_strWidth, m_strHeight, m_strOffsetY, m_strOffsetX;
    // Runs the outline dialog; tests answer it.
    std::function<int(class CDibFrameBezierLine &)> runBezier;

    QWidget *m_grid;
    QPushButton *m_reset, *m_bezier;

private:
    void Layout();
    void PlaceWindow();
    void UpdatePercent();
    void UpdatePartSize();
    // The part's rectangle (0.1 mm) for the window as it stands.
    QRectF PartRect() const;
    bool PercentOk(const QRect &w, bool horizontal) const;

    QRect m_imageRect, m_window, m_dragStart;
    QPoint m_dragFrom;
    int m_handle = -1;
    bool m_dragging = false;
    int m_selectedCell = -1;
    QRectF m_full, m_lastPart;
};
