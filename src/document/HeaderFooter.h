#pragma once
// One line of text at the top and one at the bottom of a printed sheet, with
// the page number ("%n") and the page count ("%a") filled in.

#include "foundation/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

class CFontList;
class Dc;
class Font;

class CHeaderFooter
{
public:
    int headerPosition = 0; // 0 none, 1 left, 2 centre, 3 right
    int headerDistance = 0; // 0.1 mm from the sheet's top edge
    std::string headerText; // code page 932
    int footerPosition = 0;
    int footerDistance = 0; // 0.1 mm from the sheet's bottom edge
    std::string footerText;
    std::string faceName; // empty: "ＭＳ 明朝"
    int size = 120;       // 0.1 pt
    uint32_t color = 0;   // COLORREF

    // The text with "%n" (page index + 1) and "%a" (page count) replaced;
    // any other "%" stays as it is.
    static std::string ExpandText(const std::string &text, int pageIndex, int pageCount);
    // The record's face at a height in logical units; a face that is not
    // installed resolves as any face name does. None only without any face.
    std::optional<Font> CreateFont(int height, const CFontList &fonts) const;
    // Draws header and footer between the sheet's top and bottom edges and
    // the page's left and right edges (both rectangles in logical units).
    void Draw(const IntRect &sheet, const IntRect &page, int pageIndex, int pageCount, Dc &dc,
              const CFontList &fonts) const;
};
