#pragma once
// The colour-stop editor of every gradient host: a bar showing the gradient,
// triangular markers above it for its stops, a colour button for the
// selected stop, "均等" (space evenly) and "削除" (delete).
//
// The first and the last stop stay at 0 and 100; up to six stops lie
// between, kept in the order they were made. Clicking the marker strip or
// the bar adds a stop there in the colour the gradient has at that point and
// drags it; a stop dropped exactly onto another one goes back where it came
// from (or away, when the drag made it). After every finished change the
// editor calls onChanged; the host then reads the stops with GetGradient.
//
// A drag repaints only the editor: the host hears of it once, on release.

#include "foundation/AttributeRecords.h"

#include <QRect>
#include <QWidget>

#include <functional>

class CColorButton;
class CPaletteDialog;
class QPushButton;
struct PaletteColors;

class CGradColorDlg : public QWidget
{
public:
    static constexpr int kMaxInner = kGradMaxStops - 2;

    // owner is the host page: parent and receiver of the change notice.
    CGradColorDlg(QWidget *owner, PaletteColors *palette);

    // Takes the host's stops (only count, positions and colours matter).
    void SetGradient(const GRADPARAM &g);
    // Places the editor 2 pixels inside the anchor's top-left corner of the
    // owner, loads the stops and shows it (unless they are unusable: fewer
    // than two stops, or an end without a colour). False without an owner.
    bool CreateAt(QWidget *anchor);
    // The stops: the first, the ones between in the order made, the last at
    // 100. A gradient without stops (count -1) comes out unchanged.
    void GetGradient(GRADPARAM &out) const;

    std::function<void()> onChanged;
    // Stands in for the palette pop-up's modal run in tests.
    std::function<int(CPaletteDialog &)> paletteRun;

    // --- what the mouse and the buttons do, in editor coordinates ---------
    void MousePress(QPoint pt);
    void MouseMove(QPoint pt);
    void MouseRelease(QPoint pt);
    void DoubleClick(QPoint pt);
    void SpaceEvenly();
    void DeleteSelected();
    void PickColour();

    int InnerCount() const { return m_nCount; }
    int InnerPosition(int i) const { return m_nPos[i]; }
    COLORREF InnerColour(int i) const { return m_crColor[i]; }
    int Selected() const { return m_nSelected; }
    int SelectedEnd() const { return m_nSelectedEnd; }
    bool Dragging() const { return m_nDrag >= 0; }
    // Where a position lies on the marker strip, and the position of an x
    // (1 to 99).
    int XOfPosition(int p) const;
    int PositionOfX(int x) const;
    // The colour the gradient has at a position from 0 to 100.
    COLORREF ColourAt(int position) const;
    CColorButton *ColourButton() const { return m_colour; }
    QRect Strip() const { return m_strip; }
    QRect Bar() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void LoadStops();
    void UpdateButtons();
    void Changed();
    int HitInner(QPoint pt) const;
    int HitEnd(QPoint pt) const;
    QRect MarkerRect(int p) const;
    QRect WorkArea() const { return m_strip.united(m_bar); }
    GRADPARAM Stops() const;

    QWidget *m_owner;
    PaletteColors *m_palette;
    GRADPARAM m_grad;
    int m_nCount = -1;
    int m_nPos[kMaxInner] = {};
    COLORREF m_crColor[kMaxInner] = {};
    int m_nDrag = -1;
    int m_nSelected = -1;
    int m_nSelectedEnd = 0;
    int m_nSavedPos = -1;
    COLORREF m_crSaved = 0;

    QRect m_strip;
    QRect m_bar;
    CColorButton *m_colour;
    QPushButton *m_even;
    QPushButton *m_delete;
};
