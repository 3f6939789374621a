#pragma once
// " 日付 ": the first page of a date part's text sheet. The base date is
// picked on the month calendar (or typed through "年月指定"), the time in two
// edits; a format from the list, an offset of years, months, days or hours
// and minutes, and when the part refreshes itself. Every change hands the
// sheet a new preview text, the very text the date part will show.
//
// The sheet hands in the part's record and its preview; the page checks and
// stores its values on OK (CheckAndStore) and when it is left.

#include "platform/ui/PropertySheet.h"
#include "props_parts/Calender.h"
#include "props_text/DatePageLink.h"
#include "textparts/LbDateParts.h"

#include <functional>

class CInputYearDlg;
class CStateBitmapButton;
class QLineEdit;
class QListWidget;
class QRadioButton;
class SpinButton;
class QFrame;

class CDatePage : public ui::PropertyPage, public FontSheetDatePage
{
public:
    CDatePage(const DATEPARAM &record, DatePreviewSink &sheet, QWidget *parent = nullptr);
    ~CDatePage() override;

    // FontSheetDatePage
    ui::PropertyPage *Page() override { return this; }
    bool CheckAndStore() override { return CheckAndStore(true); }
    const DATEPARAM &Record() const override { return m_record; }

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;

    // Checks every value (telling the user what is wrong when asked) and on
    // success writes them into the record.
    bool CheckAndStore(bool withMessages);
    // The text the date part would show; empty when the values do not pass.
    std::string BuildDateText();
    void SetDateFromCalendar();
    void UpdateSheetPreview();
    void EnableOffsetControls();

    // Handlers, as the controls call them.
    void OnPrevMonth();
    void OnNextMonth();
    void OnInputYear();
    void OnNow();
    void OnOffsetKind(int kind);
    // A click in the calendar (frame coordinates).
    void OnCalendarClick(const QPoint &point);
    // An arrow key while the calendar has the focus.
    bool OnCalendarKey(int virtualKey);

    // Runs "年月指定" (tests answer it instead of a person).
    std::function<int(CInputYearDlg &)> runYearDialog;

    // Members bound to the controls.
    int m_nFormat = 0;
    QString m_strHour, m_strMinute;
    int m_nUpdate = 0;
    int m_nOffsetKind = 0;
    QString m_strAddYears, m_strAddMonths, m_strAddDays, m_strAddHours, m_strAddMinutes;
    QString m_strYear, m_strMonth, m_strDay;

    CCalender m_calendar;
    QFrame *m_frame;            // 1470: the calendar, which takes its own arrow keys
    QListWidget *m_listFormat;  // 1279
    QLineEdit *m_editHour;      // 1283
    QLineEdit *m_editMinute;    // 1285
    QLineEdit *m_editOffset[5]; // 2147, 2139, 2138, 2142, 2146
    QRadioButton *m_radioUpdate[4];
    QRadioButton *m_radioOffset[5];
    CStateBitmapButton *m_btnPrev; // 1474
    CStateBitmapButton *m_btnNext; // 1475

private:
    // Controls to members (true) or members to controls (false).
    void Exchange(bool save);
    void StepMonth(int delta);
    void AfterMonthChange();

    DATEPARAM m_record;
    DatePreviewSink &m_sheet;
    SpinButton *m_spins[7];
    QWidget *m_offsetUnits[5];
    bool m_loading = false;
};

// The maker the text sheet is handed at start-up.
DatePageMaker MakeDatePageMaker();
