#include "props_parts/CalendarPreview.h"

#include "platform/DcRaster.h"
#include "textparts/calendar/LbCalendarParts.h"

#include <QPainter>

CalendarPreview::CalendarPreview(const CLbCalendarParts &part, QWidget *parent) : PictureFrame(parent), m_part(part)
{
    setMinimumSize(220, 170);
    onPaint = [this](QPainter &p, const QRect &r) { Paint(p, r, m_part); };
}

void CalendarPreview::Paint(QPainter &painter, const QRect &frame, const CLbCalendarParts &part)
{
    const QRect white = frame.adjusted(1, 1, -1, -1).normalized();
    painter.fillRect(white, Qt::white);
    const QRect inner = white.adjusted(10, 10, -10, -10);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    // The part draws through a device context; one in the preview's own
    // pixels, then copied onto the page. Its text is small in pixels: in
    // grey levels, as on the design view, or strokes thinner than a pixel
    // vanish (日 reads as "H").
    RasterDc dc(inner.width(), inner.height());
    dc.SetSmoothText(true);
    part.DrawCalendar(&dc, 0, 0, inner.width(), inner.height());
    dc.End();
    painter.drawImage(inner.topLeft(), dc.Image());
}
