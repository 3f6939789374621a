#pragma once
// Outline tracing for cutting: a part is rendered into a small mask, the
// mask is grown by a margin, every boundary of the grown mask is traced as a
// chain of unit steps, and each chain becomes a closed Bezier curve around
// the part's visible shape.

#include <list>

class CLbParts;

// Appends zero or more new closed curves (the caller owns them). Mode 0
// spaces the anchors evenly at a margin of 10 mask cells; mode 1 follows the
// shape at 2 cells with anchors at its corners. False (nothing appended)
// when the mask cannot be made.
bool TraceOutline(CLbParts *part, std::list<CLbParts *> &out, int mode);

// The mask size of a part extent of lw x lh layout units: the shorter side
// 100 cells, or the longer side 1000 for shapes ten times longer than wide.
void TraceMaskSize(int lw, int lh, int &width, int &height);
