#pragma once
// Drawing outside paint events. Each design view keeps a screen mirror: a
// picture of what its window shows. A ClientDc draws into the mirror with
// every raster operation (so an exclusive-or outline drawn twice erases
// itself) and tells the view which device rectangle to show again; the view's
// paint event copies the mirror to the window.

#include "platform/DcRaster.h"

#include <functional>

class ScreenMirror
{
public:
    // Called with each device rectangle that changed.
    using UpdateFn = std::function<void(const IntRect &)>;

    explicit ScreenMirror(UpdateFn update = {}) : m_update(std::move(update)) {}

    // Resizing keeps the pixels that still fit; new pixels are white. No
    // ClientDc may be drawing while the mirror is resized. The picture takes
    // its new size when it is next asked for: a view that is never shown (a
    // print from the command line) never fills one.
    void Resize(int width, int height);
    QImage &Image()
    {
        Settle();
        return m_image;
    }
    const QImage &Image() const
    {
        Settle();
        return m_image;
    }
    void SetUpdate(UpdateFn update) { m_update = std::move(update); }
    void Changed(const IntRect &r)
    {
        if (m_update && !r.IsRectEmpty())
            m_update(r);
    }

private:
    void Settle() const;

    mutable QImage m_image{1, 1, QImage::Format_RGB32};
    int m_width = 1, m_height = 1; // the size asked for
    UpdateFn m_update;
};

class ClientDc : public RasterDc
{
public:
    explicit ClientDc(ScreenMirror &mirror, int dpiX = 96, int dpiY = 96);

protected:
    void Render(const DcOp &op) override;

private:
    ScreenMirror &m_mirror;
};
