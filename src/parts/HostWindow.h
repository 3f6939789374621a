#pragma once
// The window a host works in, as far as parts need it: coordinate conversion
// through the view's prepared client device context, invalidation, the mouse
// capture and a client device context for drag feedback. The design view
// implements it over its widget and screen mirror; tests use a fake.

#include "platform/Types.h"

#include <memory>

class Dc;
class Region;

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
    virtual void InvalidateRegion(const Region &region, bool erase) = 0;

    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;

    // A device context on the window outside paint events, prepared by the
    // view so that its logical units are layout units; drawing on it with an
    // exclusive-or operation twice leaves the window as it was. Null when the
    // window cannot give one.
    virtual std::unique_ptr<Dc> GetClientDC() = 0;
};
