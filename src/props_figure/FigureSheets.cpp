/*
 * Connects the figure and background editors to the registry and gives the fill page its gradient
 * controls. RegisterFigureSheets makes one seam and copies it into the callbacks, so these stay
 * usable after it returns. The seam's makePanel builds a FigGradientPanel, which takes its first
 * gradient from get and hands changed ones to set.
 */
#include "props_figure/FigureSheets.h"

#include "platform/Archive.h"
#include "props_figure/BackGroundEditor.h"
#include "props_figure/FigureCommands.h"
#include "props_figure/GradientTools.h"
#include "props_figure/PolyDlg.h"
#include "view/PartSheetRegistry.h"
#include "view/VeskView.h"
#include "view/ViewServices.h"

namespace {

// The fill page's gradient panel: the shape grid, the stop editor, the
// colour samples and the library buttons of the background pages, kept
// with the widget that holds them.
class FigGradientPanel : public QWidget
{
public:
    FigGradientPanel(QWidget *parent, std::function<GRADPARAM()> get, std::function<void(const GRADPARAM &)> set)
        : QWidget(parent),
          m_tools(this, CGradPresetGrid::Layout::Fill,
                  {QRect(8, 20, 150, 150), QRect(186, 20, 256, 70), QPoint(186, 96), QRect(186, 150, 260, 72)},
                  &ViewServices::Get().Palette(), ViewServices::Get().GradientFolder())
    {
        // The size covers the rectangles given to the tools above, which reach 446 across and 222
        // down.
        setMinimumSize(470, 230);
        // The gradient is loaded before onChanged is set, so loading does not report a change back
        // through set.
        m_tools.Load(get());
        m_tools.onChanged = [this, set] { set(m_tools.m_grad); };
        m_tools.Show(true);
    }

private:
    CGradientTools m_tools;
};

} // namespace

FigGradientSeam MakeFigureGradientSeam()
{
    FigGradientSeam seam;
    seam.makePanel = [](QWidget *parent, std::function<GRADPARAM()> get, std::function<void(const GRADPARAM &)> set) {
        return new FigGradientPanel(parent, std::move(get), std::move(set));
    };
    return seam;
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
        // The caller's three numbers are written when the dialog ends with 1; otherwise they keep
        // the values passed in.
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
