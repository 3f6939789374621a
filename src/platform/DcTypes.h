#pragma once
// Constants and small value types of the device context (see Dc.h). The
// names and values are the ones drawing code has always used for these
// settings, so that code written against them reads as it always did.

#include "platform/Types.h"

#include <QImage>

#include <cstdint>

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;  // 0.1 mm, y up
constexpr int MM_HIMETRIC = 3;  // 0.01 mm, y up
constexpr int MM_LOENGLISH = 4; // 0.01 inch, y up
constexpr int MM_HIENGLISH = 5; // 0.001 inch, y up
constexpr int MM_TWIPS = 6;     // 1/1440 inch, y up
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Graphics modes: the world transform applies only in the advanced mode.
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;
constexpr int MWT_IDENTITY = 1;
constexpr int MWT_LEFTMULTIPLY = 2;
constexpr int MWT_RIGHTMULTIPLY = 3;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Stretch modes (kept and reported; every stretch samples the nearest pixel
// except HALFTONE, which smooths).
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Binary raster operations of pens and brushes (destination D, pen P).
constexpr int R2_BLACK = 1;        // 0
constexpr int R2_NOTMERGEPEN = 2;  // ~(P | D)
constexpr int R2_MASKNOTPEN = 3;   // ~P & D
constexpr int R2_NOTCOPYPEN = 4;   // ~P
constexpr int R2_MASKPENNOT = 5;   // P & ~D
constexpr int R2_NOT = 6;          // ~D
constexpr int R2_XORPEN = 7;       // P ^ D
constexpr int R2_NOTMASKPEN = 8;   // ~(P & D)
constexpr int R2_MASKPEN = 9;      // P & D
constexpr int R2_NOTXORPEN = 10;   // ~(P ^ D)
constexpr int R2_NOP = 11;         // D
constexpr int R2_MERGENOTPEN = 12; // ~P | D
constexpr int R2_COPYPEN = 13;     // P
constexpr int R2_MERGEPENNOT = 14; // P | ~D
constexpr int R2_MERGEPEN = 15;    // P | D
constexpr int R2_WHITE = 16;       // 1

// Ternary raster operations of blits (source S, destination D, pattern P =
// the selected brush). The high word is the operation's truth table.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;    // S | D
constexpr uint32_t SRCAND = 0x008800C6;      // S & D
constexpr uint32_t SRCINVERT = 0x00660046;   // S ^ D
constexpr uint32_t SRCERASE = 0x00440328;    // S & ~D
constexpr uint32_t NOTSRCCOPY = 0x00330008;  // ~S
constexpr uint32_t NOTSRCERASE = 0x001100A6; // ~(S | D)
constexpr uint32_t MERGECOPY = 0x00C000CA;   // P & S
constexpr uint32_t MERGEPAINT = 0x00BB0226;  // ~S | D
constexpr uint32_t PATCOPY = 0x00F00021;     // P
constexpr uint32_t PATPAINT = 0x00FB0A09;    // P | ~S | D
constexpr uint32_t PATINVERT = 0x005A0049;   // P ^ D
constexpr uint32_t DSTINVERT = 0x00550009;   // ~D
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

// Pen styles, end caps, joins and types.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_STYLE_MASK = 0x0000000F;
constexpr int PS_ENDCAP_ROUND = 0x00000000;
constexpr int PS_ENDCAP_SQUARE = 0x00000100;
constexpr int PS_ENDCAP_FLAT = 0x00000200;
constexpr int PS_ENDCAP_MASK = 0x00000F00;
constexpr int PS_JOIN_ROUND = 0x00000000;
constexpr int PS_JOIN_BEVEL = 0x00001000;
constexpr int PS_JOIN_MITER = 0x00002000;
constexpr int PS_JOIN_MASK = 0x0000F000;
constexpr int PS_COSMETIC = 0x00000000;
constexpr int PS_GEOMETRIC = 0x00010000;

// Brush styles and hatch styles (hatch cells are 8 device pixels).
constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HATCHED = 2;
constexpr int BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0; // -----
constexpr int HS_VERTICAL = 1;   // |||||
constexpr int HS_FDIAGONAL = 2;  // \\\\\ falling to the right
constexpr int HS_BDIAGONAL = 3;  // ///// rising to the right
constexpr int HS_CROSS = 4;      // +++++
constexpr int HS_DIAGCROSS = 5;  // xxxxx

// Region kinds (results of region operations) and combine modes.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Arc directions.
constexpr int AD_COUNTERCLOCKWISE = 1;
constexpr int AD_CLOCKWISE = 2;

// Text alignment (reference point of TextOut).
constexpr int TA_LEFT = 0;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;
constexpr int TA_TOP = 0;
constexpr int TA_BOTTOM = 8;
constexpr int TA_BASELINE = 24;

// Device capability indices.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4; // mm
constexpr int VERTSIZE = 6; // mm
constexpr int HORZRES = 8;  // pixels
constexpr int VERTRES = 10; // pixels
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;
constexpr int RC_DIBTODEV = 0x0200;

// A 2-D affine transform: x' = x·eM11 + y·eM21 + eDx, y' = x·eM12 + y·eM22 + eDy.
struct XFORM {
    double eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
    bool operator==(const XFORM &) const = default;
};

// A pen as it is selected into a device context. A cosmetic pen is one
// device pixel wide whatever the mapping; a geometric pen's width is in
// logical units and scales with the mapping.
struct Pen {
    int style = PS_SOLID; // style | end cap | join | type
    int width = 0;        // logical units (geometric pens)
    COLORREF color = 0;

    int Kind() const { return style & PS_STYLE_MASK; }
    bool IsNull() const { return Kind() == PS_NULL; }
    bool IsGeometric() const { return (style & PS_GEOMETRIC) != 0; }

    // What CreatePen makes: width 0 or 1 is cosmetic with its dash style;
    // a wider pen is geometric, solid, with round caps and joins.
    static Pen Create(int style, int width, COLORREF color);
    // A geometric pen with a solid brush (style carries caps and joins).
    static Pen Geometric(int style, int width, COLORREF color);
    static Pen Null() { return Pen{PS_NULL, 0, 0}; }
    static Pen BlackCosmetic() { return Pen{PS_SOLID, 0, 0}; }
    bool operator==(const Pen &) const = default;
};

// A brush as it is selected into a device context. Hatch lines are drawn in
// `color` over the background colour (opaque mode) or over what is there
// (transparent mode). A pattern brush repeats its image from the brush
// origin; a one-bit pattern takes the text colour for 0 bits and the
// background colour for 1 bits.
struct Brush {
    int style = BS_SOLID;
    COLORREF color = 0xFFFFFF;
    int hatch = HS_HORIZONTAL;
    QImage pattern;

    static Brush Solid(COLORREF c) { return Brush{BS_SOLID, c, 0, {}}; }
    static Brush Hatch(int hatch, COLORREF c) { return Brush{BS_HATCHED, c, hatch, {}}; }
    static Brush Pattern(const QImage &img) { return Brush{BS_PATTERN, 0, 0, img}; }
    static Brush Null() { return Brush{BS_NULL, 0, 0, {}}; }
    bool IsNull() const { return style == BS_NULL; }
};
