#pragma once
// The reference rendering of gradient pictures, for comparing the drawing
// context's own against it.

#include "foundation/FDC.h"

#include <QImage>

QImage ReferenceRenderGradient(CFDC &fdc, double bl, double bt, double br, double bb, double l, double t, double r,
                               double b, double angle, double cx, double cy);
