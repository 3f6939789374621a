#pragma once
// The rulers of the layout window: millimetres of the label being edited (or
// of the whole sheet), following the design view's zoom and scrolling, with
// the cursor position marked, and a click that starts a new guide line.

#include "parts/LbEventDefine.h"

#include <QWidget>

class CVeskView;

// Tick steps in millimetres (0: not drawn) and the label step.
struct RulerTicks {
    int finest = 0;
    int small = 0;
    int middle = 0;
    int longStep = 0;
    bool operator==(const RulerTicks &) const = default;
};

class CRulerBar : public QWidget
{
public:
    CRulerBar(bool horizontal, QWidget *parent = nullptr);

    // The view measured; null leaves the ruler empty.
    void SetView(CVeskView *view) { m_pView = view; }
    // Idle-time update: takes the measured rectangle and the scroll position
    // from the view and repaints when either changed. rulerOrigin: 0 top
    // left, 1 top right, 2 centre, 3 bottom left, 4 bottom right.
    void UpdateFromView(int rulerOrigin);
    // A dotted mark at the cursor's position (view client pixels) drawn or
    // removed: drawing it twice leaves the ruler as it was. Negative: none.
    void XorCursorMark(int pos);

    // The steps for a rectangle of alongPixels over alongMm (and acrossMm
    // the other way).
    static RulerTicks ChooseTicks(int alongPixels, int alongMm, int acrossMm);
    // Positions of ticks step mm apart, from zero outward, inside the open
    // range (first, last); none when they would be 4 pixels or closer.
    static std::vector<int> TickPositions(int zero, int alongPixels, int alongMm, int step, int first, int last);

    // Members, in order.
    int m_nDrawOffsetX;
    int m_nSpare1;
    int m_nDrawOffsetY = 0;
    int m_nSpare2 = 0;
    int m_nRefWidth = 0, m_nRefHeight = 0;
    int m_nScrollPos = 0;
    int m_nFirstPos = 1, m_nLastPos = 0;
    int m_nZeroPos = 0;
    int m_nAcrossPixels = 0;
    int m_nAlongPixels = 0;
    int m_nAlongMm = 0;
    int m_nAcrossMm = 0;

    bool IsHorizontal() const { return m_bHorizontal; }
    // Where the cursor mark stands (view client pixels), -1 when none.
    int CursorMark() const { return m_nMark; }
    int RepaintCount() const { return m_nRepaints; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // A point of the ruler in the view's layout units.
    CPointD ToLayout(const QPoint &p) const;

    bool m_bHorizontal;
    CVeskView *m_pView = nullptr;
    int m_nMark = -1;
    int m_nRepaints = 0;
    // The guide line dragged from a click on the ruler.
    CLbToolContext m_drag;
    void *m_pGuide = nullptr;
};

class CHorRulerBar : public CRulerBar
{
public:
    explicit CHorRulerBar(QWidget *parent = nullptr) : CRulerBar(true, parent) {}
};

class CVerRulerBar : public CRulerBar
{
public:
    explicit CVerRulerBar(QWidget *parent = nullptr) : CRulerBar(false, parent) {}
};
