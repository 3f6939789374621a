#pragma once
// The application's side of the design view's insert commands: the program
// folder and the crop-mark margins it keeps; installed while the
// application lives.
#include "view/InsertServices.h"

class CVeskPrintApp;

class AppInsertServices : public InsertServices
{
public:
    explicit AppInsertServices(CVeskPrintApp &app);
    ~AppInsertServices() override;
    AppInsertServices(const AppInsertServices &) = delete;
    AppInsertServices &operator=(const AppInsertServices &) = delete;

    // The property-page libraries' sheets where they registered one.
    bool EditNewPart(CVeskView &view, unsigned command, CLbParts &part) override;
    bool EditBackground(CVeskView &view, CLbBackGround &background, int shapeCode, bool &remove) override;
    bool ChooseMergeColumn(CVeskView &view, int &column, std::array<int, 4> &settings) override;
    bool AskPolygonStyle(CVeskView &view, int &vertices, int &star, int &ratio) override;
    CLbParts *RunBrowser(CVeskView &view, int &kind) override;

    QString ProgramFolder() override;
    std::array<double, 4> CropMarkMargins(bool landscape) override;
    bool PlotterInstalled() override;

private:
    CVeskPrintApp &m_app;
    InsertServices *m_pPrevious = nullptr;
};
