#pragma once
// Frame 1406 of both calendar pages: the sheet's preview calendar drawn live
// on white, 10 pixels inside the frame.

#include "sheets/dialogs/DialogSupport.h"

class CLbCalendarParts;

class CalendarPreview : public PictureFrame
{
public:
    CalendarPreview(const CLbCalendarParts &part, QWidget *parent);

    // Draws the part into the frame's rectangle (frame coordinates).
    static void Paint(QPainter &painter, const QRect &frame, const CLbCalendarParts &part);

private:
    const CLbCalendarParts &m_part;
};
