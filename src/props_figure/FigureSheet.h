#pragma once
// The figure settings sheet ("図形の設定"): line, fill, shape, shadow and
// arrow pages over one set of values and same-value flags.
//
// FigurePageSet is the sheet's content, usable inside any property sheet
// (a part's own sheet adds the position page to it); CFigureSheet is the
// stand-alone sheet of the figure settings command.
//
// The values and the mask are loaded into the pages before they are shown;
// on OK the pages save into a fresh mask in the order line, fill, shape,
// shadow, arrow. A page left out of the sheet transfers nothing.

#include "platform/ui/PropertySheet.h"
#include "props_figure/FigArrowPage.h"
#include "props_figure/FigLinePage.h"
#include "props_figure/FigPaintPage.h"
#include "props_figure/FigShadowPage.h"
#include "props_figure/FigShapePage.h"
#include "props_figure/FigureAttributes.h"

#include <functional>

class QPushButton;
struct PaletteColors;

class FigurePageSet
{
public:
    FigurePageSet(PaletteColors &palette, FigGradientSeam seam = {});
    // Takes the pages out of their sheet first: a sheet that outlives them
    // would otherwise turn to a page half destroyed.
    ~FigurePageSet();
    FigurePageSet(const FigurePageSet &) = delete;
    FigurePageSet &operator=(const FigurePageSet &) = delete;

    FigureValues m_values;
    FigAttrMask m_mask;
    int32_t m_nKindUnion = 0; // 0 when editing defaults

    CFigLinePage m_linePage;
    CFigPaintPage m_paintPage;
    CFigShapePage m_shapePage;
    CFigShadowPage m_shadowPage;
    CFigArrowPage m_arrowPage;

    // The "ﾃﾞﾌｫﾙﾄ" button: the values the defaults start from, and where
    // the saved ones go (closed flag, fan kind and shadow switch arrive as
    // -1 when the pages leave them open).
    std::function<FigureValues()> defaultsStart;
    std::function<void(const FigureValues &)> storeDefaults;

    // Loads every page from the values where their flags are set.
    void LoadPages();
    // Adds the pages the kind union calls for, in the sheet's order (line,
    // fill, shape, shadow, arrow).
    void AddPages(ui::PropertySheet &sheet);
    bool HasPage(const ui::PropertyPage *page) const;
    // The pages' range checks; the refusing page comes to the front.
    bool CheckPages();
    // The pages' values into values, their transfer flags into a fresh mask.
    void SavePages(FigureValues &values, FigAttrMask &mask) const;
    // Checks and saves into the values and mask the sheet holds.
    bool Commit();
    // The default button beside Cancel.
    QPushButton *AddDefaultButton(ui::PropertySheet &sheet);
    // What the default button does.
    bool StoreAsDefaults();

private:
    bool m_fill = true, m_shape = true, m_arrow = true;
};

class CFigureSheet : public ui::PropertySheet
{
public:
    CFigureSheet(const QString &caption, PaletteColors &palette, FigGradientSeam seam = {},
                 QWidget *parent = nullptr);

    FigurePageSet m_set;

    bool OnInitDialog() override;

protected:
    bool OnPagesApplied() override { return m_set.Commit(); }
};
