#pragma once
// Painting of device-context primitives with a QPainter in device units,
// shared by the raster and the device backends. Aliased, as the program's
// device-context drawing expects.

#include "platform/Dc.h"

#include <QBrush>
#include <QPen>

class QPainter;

namespace dcpaint {

QColor ToQColor(COLORREF c);
// The pen of an op (Qt::NoPen for a null pen); `solid` drops the dashes.
QPen MakePen(const DcOp &op, bool solid = false);
QBrush MakeBrush(const DcOp &op);
// Paints the op as a plain copy (its raster operations are the caller's).
void Paint(QPainter &p, const DcOp &op);
// Sets or clears the painter's clip for the op.
void ApplyClip(QPainter &p, const DcOp &op);
// The device pixels the op can touch (before clipping).
IntRect Bounds(const DcOp &op);
IntRect Intersect(const IntRect &a, const IntRect &b);
// Whether a blit's ternary operation reads the source or the pattern.
bool UsesSource(uint32_t rop3);
bool UsesPattern(uint32_t rop3);
// Bitwise evaluation of a raster operation on 0x00RRGGBB values.
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t Rop3(uint32_t rop3, uint32_t pat, uint32_t src, uint32_t dst);

} // namespace dcpaint
