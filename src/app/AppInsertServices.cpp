/*
 * Answers the design view's insert requests with the handlers registered in the application's
 * PartSheets(), and passes a request to the InsertServices base when no handler is there. The
 * constructor installs the object and keeps the service it displaced, which the destructor puts
 * back, so nested instances must go in reverse order of creation. The folder, plotter and margin
 * answers come from the application object, which must outlive this one.
 */
#include "app/AppInsertServices.h"

#include "app/VeskPrintApp.h"

AppInsertServices::AppInsertServices(CVeskPrintApp &app) : m_app(app)
{
    m_pPrevious = InsertServices::Install(this);
}

AppInsertServices::~AppInsertServices()
{
    // Reinstalling itself would leave a pointer to a destroyed object, so null goes in instead.
    InsertServices::Install(m_pPrevious == this ? nullptr : m_pPrevious);
}

bool AppInsertServices::EditNewPart(CVeskView &view, unsigned command, CLbParts &part)
{
    // The lookup gives a pointer to a callable, null when the command has no editor. A handler's
    // false is returned as it is and does not lead to the base.
    if (const auto *editor = m_app.PartSheets().FindNewPartEditor(command))
        return (*editor)(view, command, part);
    return InsertServices::EditNewPart(view, command, part);
}

bool AppInsertServices::EditBackground(CVeskView &view, CLbBackGround &background, int shapeCode, bool &remove)
{
    if (const auto &edit = m_app.PartSheets().editBackground)
        return edit(view, background, shapeCode, remove);
    return InsertServices::EditBackground(view, background, shapeCode, remove);
}

bool AppInsertServices::ChooseMergeColumn(CVeskView &view, int &column, std::array<int, 4> &settings)
{
    if (const auto &choose = m_app.PartSheets().chooseMergeColumn)
        return choose(view, column, settings);
    return InsertServices::ChooseMergeColumn(view, column, settings);
}

bool AppInsertServices::AskPolygonStyle(CVeskView &view, int &vertices, int &star, int &ratio)
{
    if (const auto &ask = m_app.PartSheets().askPolygonStyle)
        return ask(view, vertices, star, ratio);
    return InsertServices::AskPolygonStyle(view, vertices, star, ratio);
}

CLbParts *AppInsertServices::RunBrowser(CVeskView &view, int &kind)
{
    if (const auto &run = m_app.PartSheets().runBrowser)
        return run(view, kind);
    return InsertServices::RunBrowser(view, kind);
}

QString AppInsertServices::ProgramFolder()
{
    // An empty folder setting falls back to the base's folder.
    return m_app.m_strExecFolder.isEmpty() ? InsertServices::ProgramFolder() : m_app.m_strExecFolder;
}

bool AppInsertServices::PlotterInstalled()
{
    return m_app.m_bPlotterInstalled != 0;
}

std::array<double, 4> AppInsertServices::CropMarkMargins(bool landscape)
{
    double m[4];
    m_app.GetTomboMargins(m, landscape);
    return {m[0], m[1], m[2], m[3]};
}
