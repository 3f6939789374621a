#pragma once
// What a text part needs of the window it is edited in place through: the
// text pane of the design view, or any other window that forwards keys,
// characters, input-method commits and mouse events to the part's editing
// operations. The host's text view class creates an object that implements
// it; the part creates the window over its frame, moves it after every
// change, places the caret and the composition window in it and destroys it
// when editing ends.
//
// Coordinates are device pixels of the view (the window's rectangle) or of
// the window's own client area (caret and composition point).

#include "platform/Types.h"

#include <string>

class CLbEventDefine;
class CLbTextParts;

class CTextEditWindow
{
public:
    virtual ~CTextEditWindow() = default;

    // Creates the window as a visible child of the host's view at rect;
    // false when it cannot be made.
    virtual bool CreateEditWindow(CLbTextParts *part, CLbEventDefine *host, const IntRect &rect) = 0;
    // Moves the window without changing its stacking order.
    virtual void MoveEditWindow(const IntRect &rect) = 0;
    virtual void FocusEditWindow() = 0;
    // Repaints the whole client area (erasing it).
    virtual void InvalidateEditWindow() = 0;
    virtual IntRect EditClientRect() const = 0;

    // The caret: created, placed and shown in one call; hidden.
    virtual void ShowEditCaret(const IntRect &caret) = 0;
    virtual void HideEditCaret() = 0;

    // The input method of the window.
    virtual void SetImeOpen(bool open) = 0;
    // The composition font (face in code page 932, escapement in tenths of
    // a degree) and the fixed point of the composition window.
    virtual void SetCompositionFont(const std::string &face, int escapement) = 0;
    virtual void SetCompositionPoint(const IntPoint &point) = 0;
};
