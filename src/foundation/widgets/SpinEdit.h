#pragma once
// A number edit with its own up-down arrows inside its right edge. The value
// lies on a grid of `step` between a minimum and a maximum: what the user
// types is snapped and clamped when it is read, one arrow click moves one
// step, and with SPINEDIT_CORRECT_ON_LEAVE the text is put right when the
// focus leaves the edit (except towards the Cancel button).
//
// The owner sets m_dMin, m_dMax, m_dStep and m_nFlags, then calls CreateSpin.

#include <QLineEdit>

#include <functional>

class QFocusEvent;
class SpinArrows;

constexpr int SPINEDIT_CORRECT_ON_LEAVE = 0x1;

class CSpinEdit : public QLineEdit
{
public:
    explicit CSpinEdit(QWidget *parent = nullptr);
    ~CSpinEdit() override;

    double m_dMin = 0;
    double m_dMax = 100;
    double m_dStep = 1;
    int m_nFlags = 0;

    // Makes the arrows (true at once when they exist): the text keeps clear
    // of the rightmost 20 pixels, the arrows fill the rightmost 16.
    bool CreateSpin();
    // The arrows, or null before CreateSpin.
    SpinArrows *GetSpin() const { return m_pSpin; }

    // Shows x snapped and clamped: whole numbers when the step is 1 or more,
    // one decimal otherwise.
    void SetValue(double x);
    // The text's number (0 when it is none), snapped and clamped.
    double GetValue() const;
    // step × trunc((step / 2 + x) / step), then held within the limits.
    double SnapValue(double x) const;

    // A click of the arrows: `clicks` steps up (negative: down).
    void OnSpin(int clicks);
    // The focus went from the edit to newFocus. With the correcting flag a
    // text that reads differently from its value is corrected and the focus
    // comes back; not when newFocus is a visible control numbered 0 or 2
    // (the Cancel button). True when the text was corrected.
    bool OnFocusLeft(QWidget *newFocus);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSpin();
    SpinArrows *m_pSpin = nullptr;
};

// The up-down arrows of a spin edit. Its position is a count of clicks the
// owner reads and resets; it reports each click to onClick.
class SpinArrows : public QWidget
{
public:
    explicit SpinArrows(QWidget *parent = nullptr);
    void SetRange(int lower, int upper);
    void SetPos(int pos) { m_pos = pos; }
    int GetPos() const { return m_pos; }
    int GetLower() const { return m_lower; }
    int GetUpper() const { return m_upper; }
    // A click on the upper (delta 1) or lower (delta -1) arrow.
    void Click(int delta);
    std::function<void(int pos)> onClick;
    // When set, the position is read from the owner (a number in its edit)
    // before each click moves it.
    std::function<int()> currentPos;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_lower = -100, m_upper = 100, m_pos = 0;
};
