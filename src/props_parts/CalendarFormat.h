#pragma once
// "書式": the year and month of a calendar part, its layout, how the month
// and the weekdays are shown, the first day of the week, and the user's
// holidays. Every accepted change goes into the sheet's preview calendar at
// once and redraws it.

#include "platform/ui/PropertySheet.h"

#include <functional>

class CalendarPreview;
class CLbCalendarParts;
class QCheckBox;
class QComboBox;
class QLineEdit;
class SpinButton;
struct CALENDARPARAM;

class CCalendarFormat : public ui::PropertyPage
{
public:
    static constexpr int kFirstYear = 2001;
    static constexpr int kLastYear = 2037;

    CCalendarFormat(CLbCalendarParts &preview, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    void OnYearChanged();
    void OnMonthChanged();
    void OnComboOrCheck();
    // "休日の設定"; a confirmed dialog redraws the preview.
    void OnHolidays();

    // Runs the holiday dialog on the page; true when it was confirmed.
    std::function<bool(QWidget *page)> editHolidays;

    QString m_strYear, m_strMonth;
    int m_nLayout = 0, m_nMonthStyle = 1, m_nWeekStyle = 1;
    bool m_bMondayFirst = false;

    QLineEdit *m_editYear;  // 1002
    QLineEdit *m_editMonth; // 1004
    QComboBox *m_comboLayout, *m_comboMonth, *m_comboWeek; // 1000, 1001, 1003
    QCheckBox *m_checkMonday; // 1013
    CalendarPreview *m_preview; // 1406

private:
    void Exchange(bool save);
    void Redraw();
    bool Live() const { return !m_loading && isVisible(); }

    CLbCalendarParts &m_part;
    CALENDARPARAM *m_pParam = nullptr;
    SpinButton *m_spinYear, *m_spinMonth;
    bool m_loading = false;
};
