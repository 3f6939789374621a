// The figure settings sheet, one picture a page, for a rounded rectangle
// with a hatch fill, a shadow and outline rings; the regular polygon dialog.
#include "Screenshots.h"

#include "foundation/widgets/PaletteColors.h"
#include "platform/Profile.h"
#include "props_figure/FigureSheet.h"
#include "props_figure/FigureSheets.h"
#include "props_figure/PolyDlg.h"

namespace {

// Runs the figure settings sheet over a table of shots, building a new sheet for each so that no
// edit carries over to the next picture. One set of sample values feeds them, and each shot
// changes only what it is about: the rings, the gradient or the page in front. Values, mask and
// figure kinds go into the sheet's settings first, then the pages are added, then the sheet is
// initialised. A sheet for mixed figures and the polygon dialog follow outside the table.
FigureValues SampleValues()
{
    FigureValues v;
    v.pen = {1, 2.5, RGB(30, 30, 120)};
    v.fill.nFillMode = 2;
    v.fill.nHatch = 4;
    v.fill.crFace = RGB(255, 240, 200);
    v.fill.crBack = RGB(200, 80, 0);
    v.shape.ptRound = {20, 30};
    v.shape.nVertexCount = 5;
    v.shape.nStar = 1;
    v.shape.dStarRatio = 38;
    v.shadowFill.nFillMode = 1;
    v.shadowFill.crFace = RGB(128, 128, 128);
    v.shadowOn = 1;
    v.shadowX = 10;
    v.shadowY = 15;
    v.shadowBlur = 8;
    v.arrow.nEnds = 3;
    v.arrow.nShape = 1;
    v.arrow.nAngleIndex = 1;
    v.arrow.nLengthMode = 1;
    // The count equals the ring entries filled below, whose first values fall from 20 to 15 to 10.
    // Whether the rings are on is left to each shot.
    v.outline.wRingCount = 3;
    v.outline.rings[0] = {20, 0, RGB(255, 255, 255)};
    v.outline.rings[1] = {15, 0, RGB(0, 120, 200)};
    v.outline.rings[2] = {10, 0, RGB(0, 0, 0)};
    return v;
}

void ShootFigureSheet(screenshots::Shooter &shoot)
{
    Profile profile;
    // Points at a local object and is therefore reset to null at the end of the function.
    Profile::setApp(&profile);
    PaletteColors palette;
    const struct {
        const char *name;
        int page;
        bool rings;
        // The default lets rows without a gradient leave out the fourth value.
        bool gradient = false;
    } shots[] = {
        {"figure-sheet-line", 0, false}, {"figure-sheet-line-rings", 0, true}, {"figure-sheet-fill", 1, false},
        {"figure-sheet-fill-gradient", 1, false, true},
        {"figure-sheet-shape", 2, false}, {"figure-sheet-shadow", 3, false}, {"figure-sheet-arrow", 4, false},
    };
    for (const auto &s : shots) {
        // Editing the defaults shows every page; the fill page with the
        // program's gradient panel.
        CFigureSheet sheet(QStringLiteral("図形の設定"), palette, MakeFigureGradientSeam());
        sheet.m_set.m_values = SampleValues();
        // The ring data is there in each shot; this switch alone makes the difference between the
        // two line pictures.
        sheet.m_set.m_values.outline.wOn = s.rings ? 1 : 0;
        if (s.gradient) {
            // A reference into the sheet's own values, so these lines replace the hatch fill of
            // the sample for this shot only. Three stops are used, the second at 50 and the last
            // at 100.
            FILLPARAM &f = sheet.m_set.m_values.fill;
            f.nFillMode = 3;
            f.grad.dAngle = 45;
            f.grad.nColorCount = 3;
            f.grad.nPositions[1] = 50;
            f.grad.nPositions[2] = 100;
            f.grad.crColors[0] = RGB(255, 220, 120);
            f.grad.crColors[1] = RGB(255, 120, 60);
            f.grad.crColors[2] = RGB(120, 0, 80);
            sheet.m_set.m_mask.fillModes = 4;
        }
        // The values and the mask must be complete by now, as the pages are made from these
        // settings.
        sheet.m_set.AddPages(sheet);
        sheet.OnInitDialog();
        sheet.SetActivePage(s.page);
        shoot.Save(s.name, &sheet);
    }
    {
        // A polyline and a rounded rectangle: the polygon group is off.
        CFigureSheet sheet(QStringLiteral("図形の設定"), palette);
        sheet.m_set.m_values = SampleValues();
        // Two kinds are joined as flags, and before AddPages, so the pages are built for both.
        sheet.m_set.m_nKindUnion = FK_ROUNDRECT | FK_POLYLINE;
        sheet.m_set.AddPages(sheet);
        sheet.OnInitDialog();
        sheet.SetActivePage(2);
        shoot.Save("figure-sheet-shape-mixed", &sheet);
    }
    CPolyDlg dlg;
    dlg.m_nStar = 1;
    dlg.OnInitDialog();
    shoot.Save("polygon-style", &dlg);
    Profile::setApp(nullptr);
}

const screenshots::Registrar reg{"figure-sheet", &ShootFigureSheet};

} // namespace
