/*
 * Opens the design view at a fixed scale and turns layout coordinates into Qt mouse and key events
 * for it. Every mouse gesture is built from Mouse, which places the event through Device. Events
 * go out with sendEvent, so the view has handled each one before the helper returns and a test can
 * check the result at once. OpenUnitZoom has to run first, since the other helpers use the view it
 * opens.
 */
#pragma once
// The design view at one pixel a layout unit, with mouse and key gestures
// sent to the window as events, as a hand makes them.
#include "ViewFixture.h"
#include "foundation/Geometry.h"
#include "parts/LbFigParts.h"
#include "parts/LbPage.h"
#include "support/PartBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <vector>

// One pixel is one layout unit at this zoom (254 pixels per inch).
inline constexpr double kUnitZoom = 254 * 100.0 / 96;

struct ToolFixture : ViewFixture {
    void OpenUnitZoom()
    {
        Open(0, {1100, 700});
        view->ZoomPercent = kUnitZoom;
        view->ZoomMode = 0;
        view->UpdateScrollForZoom(nullptr);
        // Cleared last, so that a later IsModified reflects the test's own edits and not the
        // setup.
        doc->SetModifiedFlag(false);
    }
    CLbFigParts *AddFigure(double l, double t, double r, double b)
    {
        CLbFigParts *fig = sample::Figure(CLbFigParts::RECTANGLE, l, t, r, b, RGB(200, 220, 240));
        view->CurPage->AddPart(fig);
        return fig;
    }
    CLbPage &Page() { return *view->CurPage; }
    QPointF Device(double x, double y)
    {
        const CPointD d = view->LPtoDPExact({x, y});
        // Mouse positions are whole pixels, so a fraction left by the conversion is rounded away.
        return {std::round(d.x), std::round(d.y)};
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, double x, double y,
               Qt::KeyboardModifiers mods)
    {
        const QPointF at = Device(x, y);
        QMouseEvent e(type, at, view->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(view, &e);
    }
    void Press(double x, double y, Qt::KeyboardModifiers mods = {})
    {
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y, mods);
    }
    // The left button counts as held unless told otherwise; a hover must pass Qt::NoButton.
    void Move(double x, double y, Qt::KeyboardModifiers mods = {}, Qt::MouseButtons held = Qt::LeftButton)
    {
        Mouse(QEvent::MouseMove, Qt::NoButton, held, x, y, mods);
    }
    void Release(double x, double y, Qt::KeyboardModifiers mods = {})
    {
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y, mods);
    }
    void Click(double x, double y, Qt::KeyboardModifiers mods = {})
    {
        Press(x, y, mods);
        Release(x, y, mods);
    }
    void DoubleClick(double x, double y)
    {
        // Qt delivers a full click before the double-click event, so the view acts on that first
        // click too.
        Click(x, y);
        Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, x, y, {});
        Release(x, y);
    }
    void RightClick(double x, double y)
    {
        Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, x, y, {});
        Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, x, y, {});
    }
    // A drag in steps, as a hand makes it.
    void Drag(double x0, double y0, double x1, double y1, Qt::KeyboardModifiers mods = {})
    {
        Press(x0, y0, mods);
        // From 0 to 100 the moves land on 25, 50, 75 and 100, so the release comes where the last
        // move ended.
        for (int i = 1; i <= 4; ++i)
            Move(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, mods);
        Release(x1, y1, mods);
    }
    void Key(int key, Qt::KeyboardModifiers mods = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(view, &release);
    }
    std::vector<CLbParts *> Selection()
    {
        return {Page().GetSelection().begin(), Page().GetSelection().end()};
    }
    static CRectD Box(CLbParts *part) { return PartBox(part); }
};
