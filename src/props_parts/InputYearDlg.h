#pragma once
// "年月指定": the year (in the Western calendar) and the month the date
// page's calendar jumps to. OK refuses a year outside 1970 to 2037 or a month
// outside 1 to 12, with a message and the focus on the edit at fault.

#include "platform/ui/Dialog.h"

class QLineEdit;

class CInputYearDlg : public ui::Dialog
{
public:
    explicit CInputYearDlg(QWidget *parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    QString m_strYear;
    QString m_strMonth;
    QLineEdit *m_editYear;  // 1002
    QLineEdit *m_editMonth; // 1004
};
