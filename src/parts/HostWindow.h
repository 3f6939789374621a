#pragma once
// The window a host works in, as far as parts need it: coordinate conversion
// through the view's prepared client device context, invalidation, the mouse
// capture and a client device context for drag feedback. The design view
// implements it over its widget and screen mirror; tests use a fake.

#include "platform/Types.h"

class HostWindow
{
public:
    virtual ~HostWindow() = default;

    // Layout units to device pixels and back, as the view's prepared client
    // device context converts them (integers in, integers out).
    virtual IntPoint LPtoDP(IntPoint p) const = 0;
    virtual IntPoint DPtoLP(IntPoint p) const = 0;

    // Device units; a null rectangle is the whole window.
    virtual void InvalidateRect(const IntRect *rect, bool erase) = 0;
    // A polygon of device points filled with the winding rule.
    virtual void InvalidatePolygon(const IntPoint *pts, int count, bool erase) = 0;

    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
};
