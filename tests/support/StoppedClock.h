#pragma once

// The application's services with the clock stopped: what shows the time (a
// new date's fields, a date that follows the clock) shows the same minute
// on every opening, however long a run takes. Everything else goes to the
// services installed before, which must outlive it.

#include "parts/AppServices.h"

#include <ctime>

class StoppedClock : public AppServices
{
public:
    StoppedClock(int year, int month, int day, int hour, int minute) : m_inner(AppServices::Get())
    {
        m_at.tm_year = year - 1900;
        m_at.tm_mon = month - 1;
        m_at.tm_mday = day;
        m_at.tm_hour = hour;
        m_at.tm_min = minute;
        m_previous = AppServices::Install(this);
    }
    ~StoppedClock() override { AppServices::Install(m_previous); }
    StoppedClock(const StoppedClock &) = delete;
    StoppedClock &operator=(const StoppedClock &) = delete;

    std::tm LocalNow() override { return m_at; }

    void RefreshBlockEffectDlg() override { m_inner.RefreshBlockEffectDlg(); }
    void AddPartToObjectList(CLbParts *part) override { m_inner.AddPartToObjectList(part); }
    void RemovePart(CLbParts *part, bool deleteEmptied) override { m_inner.RemovePart(part, deleteEmptied); }
    void PurgeEmptyItems() override { m_inner.PurgeEmptyItems(); }
    void MovePartInObjectList(CLbParts *part, int how) override { m_inner.MovePartInObjectList(part, how); }
    void SyncObjectListSelection(CLbPage *page) override { m_inner.SyncObjectListSelection(page); }
    void RefreshObjectList() override { m_inner.RefreshObjectList(); }
    bool IsPrintJobActive() override { return m_inner.IsPrintJobActive(); }
    int GetProfileInt(const char *section, const char *entry, int def) override
    {
        return m_inner.GetProfileInt(section, entry, def);
    }
    TextMetricsProvider *GetTextMetrics() override { return m_inner.GetTextMetrics(); }
    double GetPrintGamma() override { return m_inner.GetPrintGamma(); }
    const HolidayTable *GetHolidayTable() override { return m_inner.GetHolidayTable(); }
    HolidayTable *EditHolidayTable() override { return m_inner.EditHolidayTable(); }
    void BeginWaitCursor() override { m_inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_inner.EndWaitCursor(); }

private:
    AppServices &m_inner;
    AppServices *m_previous = nullptr;
    std::tm m_at{};
};
