#pragma once
// The common base of the design view's tools: the gesture state, the part
// the gesture works on, the grabbed handle, the start and last point and
// the operations through which the tool set hands a tool the view's mouse
// and key messages. A tool reaches the window only through the host.

#include "parts/LbEventDefine.h"

class CLbPage;
class CLbParts;
class CLbToolSet;
class CVeskEvent;

// Mouse and modifier flags handed to the tools with every message.
namespace mk {
constexpr int LButton = 0x0001;
constexpr int RButton = 0x0002;
constexpr int Shift = 0x0004;
constexpr int Control = 0x0008;
} // namespace mk

// Key codes the tools and the view handle.
namespace vk {
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Prior = 33;
constexpr int Next = 34;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
} // namespace vk

// The start point and the last point of a gesture are the context's start
// and current point, so that the host can move the last point along when
// it scrolls the picture under a drag.
class CLbTool : public CLbToolContext
{
public:
    virtual ~CLbTool() = default;

    virtual void OnLButtonDown(CLbPage *page, int flags, CPointD point);
    virtual void OnMouseMove(CLbPage *page, int flags, CPointD point);
    virtual void OnLButtonUp(CLbPage *page, int flags, CPointD point);
    virtual void OnLButtonDblClk(CLbPage *page, int flags, CPointD point);
    virtual void OnRButtonDown(CLbPage *page, int flags, CPointD point);
    // flags: the modifier flags held (mk::Shift, mk::Control).
    virtual void OnKeyDown(CLbPage *page, int key, int repeat, int flags);
    // Adds the part being built to the label; 0 when nothing was added.
    virtual int Commit(CLbPage *page);
    // Ends the gesture and removes its feedback; with deletePart the part
    // held is deleted too, with schedule the tool after a cancel is asked
    // for. Whether feedback was removed.
    virtual bool Cancel(int deletePart, CLbPage *page, int schedule);

    CPointD &StartPoint() { return startPoint; }
    CPointD &LastPoint() { return currentPoint; }

    int m_nState = 0;
    CLbParts *m_pPart = nullptr;
    int m_nHandle = 0;
    int m_bFresh = 0;
    CVeskEvent *m_pHost = nullptr;
    CLbToolSet *m_pToolSet = nullptr;

protected:
    // Esc cancels; Page Up and Page Down scroll a line (Ctrl: sideways).
    void CommonKeyDown(CLbPage *page, int key, int flags);
    // Page Up and Page Down alone.
    bool ScrollKey(int key, int flags);
    // Asks the tool set to switch to the tool after a cancel.
    void RequestSwitchAfterCancel();
    // Asks the tool set to switch after a creation (the host decides).
    void RequestSwitchAfterCreate(CLbPage *page, CLbParts *part);
    // The cursor of the tool at a point.
    void SetCursor(CLbPage *page, int flags, const CPointD &point);
    // Releases the capture and stops the scroll timer.
    void EndCapture(int oldState);
    // Applies a drag of handle by offset to part: the handle moved itself
    // (point editing, the corner radius, lines) or the part scaled about
    // the opposite handle.
    void ApplyHandleDrag(CLbParts *part, int handle, const CPointD &offset, bool moveHandle);
    // A copy of part added to the label in place of the selection (selected
    // and listed when select), drawn, and the document marked modified.
    // Null when no copy could be added.
    CLbParts *AddCopyToLabel(CLbPage *page, CLbParts *part, bool select);
};

// The handle opposite to handle of part and the factors that carry the
// handle by offset with the opposite handle fixed (1 along an axis without
// extent).
void ScaleFactorsFor(CLbParts *part, CLbEventDefine *host, int handle, const CPointD &offset, CPointD &opposite,
                     double &sx, double &sy);
// Rounds half away from zero to whole units.
double RoundUnits(double v);
