#include "props_figure/FigureSheets.h"

#include "platform/Archive.h"
#include "props_figure/BackGroundEditor.h"
#include "props_figure/FigureCommands.h"
#include "props_figure/PolyDlg.h"
#include "view/PartSheetRegistry.h"
#include "view/VeskView.h"

FigGradientSeam MakeFigureGradientSeam()
{
    // The gradient controls of the fill page are joined here.
    return {};
}

void RegisterFigureSheets(PartSheetRegistry &registry)
{
    const FigGradientSeam seam = MakeFigureGradientSeam();
    // The caption follows the selected kinds; the sheet sets it.
    for (const char *cls : {"CLbLineParts", "CLbFigParts", "CLbPolyParts", "CLbBezierParts"})
        registry.Register(RuntimeClass::find(cls),
                          PartSheetKind{QStringLiteral("図形の設定"), false,
                                        [seam](PartSheetContext &c) { return MakeFigurePartPages(c, seam); }});
    registry.askPolygonStyle = [](CVeskView &view, int &vertices, int &star, int &ratio) {
        CPolyDlg dlg(&view);
        dlg.m_nVertexCount = vertices;
        dlg.m_nStar = star;
        dlg.m_nStarRatio = ratio;
        if (dlg.DoModal() != 1)
            return false;
        vertices = dlg.m_nVertexCount;
        star = dlg.m_nStar;
        ratio = dlg.m_nStarRatio;
        return true;
    };
    registry.editFigureSettings = [seam](CVeskView &view) { return RunFigureSettings(view, seam); };
    registry.editBackground = &EditBackgroundWithSheet;
}
