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

    QString ProgramFolder() override;
    std::array<double, 4> CropMarkMargins(bool landscape) override;

private:
    CVeskPrintApp &m_app;
    InsertServices *m_pPrevious = nullptr;
};
