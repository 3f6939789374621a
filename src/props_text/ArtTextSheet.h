#pragma once
// "ｱｰﾄﾃｷｽﾄ": the sheet in which an art text is composed (characters, shape,
// decoration, 3D), with a live preview of the art text beside the pages.
// The pages write every change into the sheet's block at once; the opener
// reads the block after OK.

#include "foundation/Geometry.h"
#include "platform/ui/PropertySheet.h"
#include "props_text/Art3DPage.h"
#include "props_text/ArtDecoPage.h"
#include "props_text/ArtShapePage.h"
#include "props_text/ArtTextPage.h"
#include "textengine/ArtTextParam.h"
#include "textengine/Henkei.h"
#include "textengine/TypeAlign.h"

#include <QString>

#include <functional>

class Dc;
class PartSheetRegistry;
struct PaletteColors;

// The block a new art text starts from in the sheet.
ARTTEXTPARAM DefaultArtTextBlock();

// The engine the preview lays the block out with: path text or envelope.
class ArtPreviewLayout
{
public:
    // Lays the block out (measured first); answers the extent.
    CPointD Lay(ARTTEXTPARAM &p, double scale);
    bool Draw(Dc &dc, double x, double y);
    CPointD Extent() const { return m_extent; }

private:
    bool m_envelope = false;
    CPointD m_extent;
    CTypeAlign m_path;
    CHenkei m_shape;
};

// The largest size, in steps of 0.5 pt from the block's own size down to
// 0.5 pt, at which the laid-out art text lies strictly inside w x h (0.5 pt
// when none does). The block and layout are left at that size. stepwise:
// lay out every step from the top (the plain way, for comparison).
int FitArtPreview(ARTTEXTPARAM &p, double scale, double w, double h, ArtPreviewLayout &layout,
                  bool stepwise = false, int *layouts = nullptr);
constexpr int kArtPreviewSize = 200; // 20.0 pt
constexpr int kArtPreviewFloor = 5;  // 0.5 pt

class CArtTextSheet : public ui::PropertySheet
{
public:
    // Without a block the sheet starts from the defaults; an envelope block
    // keeps its size for the whole run.
    CArtTextSheet(int imeFlag, double scale, const ARTTEXTPARAM *block, PaletteColors *palette,
                  QString gradientFolder = {}, QWidget *parent = nullptr);
    ~CArtTextSheet() override;

    // Before the pages, which take them when they are made.
    double m_dScale;
    int m_bIme;
    PaletteColors *m_palette;
    QString m_gradientFolder;
    CArtTextPage m_textPage;
    CArtShapePage m_shapePage;
    CArtDecoPage m_decoPage;
    CArt3DPage m_3dPage;
    ARTTEXTPARAM m_param;
    ARTTEXTPARAM m_backup;
    // The cut-line colour of the design view, for the cut preview.
    COLORREF m_cutColor = 0xC0C0C0;
    // OK, once the pages took their values.
    std::function<void()> m_applyNow;

    bool OnInitDialog() override;
    void OnCancel() override;
    // A page changed the block: the preview is drawn again.
    void InvalidatePreview();
    QWidget *Preview() const { return m_preview; }
    // Draws the preview of the block into box (device units); false when
    // nothing is drawn (too few characters).
    bool DrawPreview(Dc &dc, const CRectD &box);
    // Whether the block has enough characters for its kind.
    bool EnoughCharacters() const;

protected:
    bool OnPagesApplied() override;

private:
    QWidget *m_preview;
};

// The art-text part's sheet and the sheet of the insert command.
void RegisterArtTextSheets(PartSheetRegistry &registry);
