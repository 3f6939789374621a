#pragma once
// part-gallery: one program that draws every case of a part kind on a sheet,
// for people to look at. Each kind lives in a file of its own in this folder
// and registers itself with a static Registrar:
//
//   static void DrawLines(Dc &dc, int page) { ... }
//   static const gallery::Registrar reg{{"lines", "straight lines, widths and arrow heads", 1, &DrawLines}};
//
// The sheet is A4 in 0.1 mm (origin at the top left, y down), mapped onto a
// raster device (PNG, 200 dpi by default) or a PDF device; it is white when the
// kind's function is called.

#include "platform/Dc.h"

namespace gallery {

constexpr int kPageW = 2100; // 0.1 mm
constexpr int kPageH = 2970;

using DrawFn = void (*)(Dc &dc, int page);

struct Kind {
    const char *name;    // what is typed on the command line
    const char *summary; // one line for --list
    int pages;           // how many sheets the kind draws (page runs from 0)
    DrawFn draw;
};

struct Registrar {
    explicit Registrar(const Kind &kind);
};

// A small caption in a sans-serif face, top-left at (x, y) in 0.1 mm.
// Text is UTF-8, so Japanese captions can be written as they are.
void Caption(Dc &dc, double x, double y, const char *utf8, int heightTenthsMm = 28);

// Where case `index` of a grid of `columns` columns sits: the top-left corner
// of its cell, cells of `cellW` x `cellH` starting at (x0, y0).
struct Cell {
    double x, y, w, h;
};
Cell GridCell(int index, int columns, double x0, double y0, double cellW, double cellH);

} // namespace gallery
