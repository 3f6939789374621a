#pragma once
// The pages of the image adjustment sheet and what they share: the working
// copies of the adjustment and drop-shadow records, the picture and its
// reduced preview, and the host's position page. Every page edits the
// shared records directly, so each page sees the others' settings at once.
//
// CDibPages makes the pages a host wants and adds them to a sheet in their
// fixed order; CDibSheet (DibSheet.h) is the sheet made of them, and the
// design view adds them to its own part sheet.

#include "foundation/AttributeRecords.h"
#include "image/DIB.h"
#include "image/ImageEffect.h"
#include "foundation/Geometry.h"

#include <functional>
#include <memory>
#include <vector>

class CDibBokashi;
class CDibBright;
class CDibCheck;
class CDibEffect;
class CDibFilter;
class CDibFrame;
class CDibKirinuki;
class CDibStyle;
class CDibTrans;
class CPaletteDialog;
class CPositionPage;
class CVeskView;
struct PaletteColors;

namespace ui {
class PropertySheet;
class PropertyPage;
}

// The drop shadow of a new sheet.
IMAGESHADOW DefaultSheetShadow();

struct DibSheetData {
    explicit DibSheetData(PaletteColors &palette) : palette(palette) {}

    IMAGEEFFECT effect;
    IMAGESHADOW shadow = DefaultSheetShadow();
    // The picture being adjusted (the host's) and what the previews show:
    // the picture itself or a copy reduced to 256 pixels a side.
    CDIB *source = nullptr;
    CDIB *preview = nullptr;
    std::unique_ptr<CDIB> reduced;
    // The host's position page: the die-cut page writes the part's new size
    // into it. Null when the host has none.
    CPositionPage *position = nullptr;
    // The design view whose label the crop page lays the picture into.
    CVeskView *view = nullptr;
    // The crop page's fit mode (CropFitMode); the host reads it back.
    int fitMode = 2;
    // The image part's corner points, from which the die-cut page tells the
    // part's uncut size (none from hosts that place no part).
    std::vector<CPointD> corners;
    PaletteColors &palette;
    // Stands in for the palette pop-up's modal run in tests.
    std::function<int(CPaletteDialog &)> runPalette;

    // Makes the preview from the source (before the pages are set up).
    void MakePreview();
    // The part's new rectangle (0.1 mm) into the position page's size.
    void UpdatePositionSize(double left, double top, double right, double bottom);
};

class CDibPages
{
public:
    enum Page : unsigned {
        BORDER = 1,
        TRANSPARENCY = 2,
        DIE_CUT = 4,
        CROP = 8,
        QUALITY = 16,
        EFFECT = 32,
        SHADOW = 64,
        FADE = 128,
        CHECK = 256,
        ALL = 511,
    };
    CDibPages(PaletteColors &palette, unsigned pages);
    ~CDibPages();

    DibSheetData data;

    // Makes the preview and adds the pages in their order: border,
    // transparency, die-cut, crop, quality, special effect, shadow, fade,
    // check.
    void AddTo(ui::PropertySheet &sheet);
    // The index the crop page will have in the sheet, or -1.
    int CropPageIndex() const;

    std::unique_ptr<CDibStyle> style;
    std::unique_ptr<CDibTrans> trans;
    std::unique_ptr<CDibFrame> frame;
    std::unique_ptr<CDibKirinuki> crop;
    std::unique_ptr<CDibBright> bright;
    std::unique_ptr<CDibFilter> filter;
    std::unique_ptr<CDibEffect> shadow;
    std::unique_ptr<CDibBokashi> fade;
    std::unique_ptr<CDibCheck> check;

    std::vector<ui::PropertyPage *> Pages() const;
};
