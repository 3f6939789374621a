#pragma once
// Gradient previews of the editors: a gradient drawn as a rectangle without
// outline through the layout's drawing context, so a preview shows exactly
// what the part will.

#include "foundation/AttributeRecords.h"

#include <QImage>
#include <QRect>

class QPainter;

namespace grad {

// The gradient's fill record for a preview: mode 3, the first stop's colour
// as face and the last one's as back, the angle negated (the editors count
// angles the other way round from the drawing context) unless keepAngle,
// and the rendering size given.
FILLPARAM PreviewFill(const GRADPARAM &g, int bitmapSize, bool keepAngle = false);
// Draws the fill into r of the painter's device.
void PaintFill(QPainter &p, const QRect &r, const FILLPARAM &fill);
void PaintGradient(QPainter &p, const QRect &r, const GRADPARAM &g, int bitmapSize, bool keepAngle = false);

} // namespace grad
