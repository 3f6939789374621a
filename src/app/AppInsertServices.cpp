#include "app/AppInsertServices.h"

#include "app/VeskPrintApp.h"

AppInsertServices::AppInsertServices(CVeskPrintApp &app) : m_app(app)
{
    m_pPrevious = InsertServices::Install(this);
}

AppInsertServices::~AppInsertServices()
{
    InsertServices::Install(m_pPrevious == this ? nullptr : m_pPrevious);
}

QString AppInsertServices::ProgramFolder()
{
    return m_app.m_strExecFolder.isEmpty() ? InsertServices::ProgramFolder() : m_app.m_strExecFolder;
}

std::array<double, 4> AppInsertServices::CropMarkMargins(bool landscape)
{
    double m[4];
    m_app.GetTomboMargins(m, landscape);
    return {m[0], m[1], m[2], m[3]};
}
