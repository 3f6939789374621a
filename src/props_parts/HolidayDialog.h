#pragma once
// "休日の設定": the user's own holidays, one line each ("%2d月%2d日\t<comment>"),
// kept in the profile section "Holiday". Lines are added from the month, day
// and comment edits and deleted by selection; OK writes the list in its
// sorted order and reloads the holiday table the calendars colour by, Cancel
// leaves the profile and the table as they were.
//
// The caller hands in the profile and the application's holiday table. Every
// handler is a plain member, so tests drive the dialog without a person.

#include "platform/ui/Dialog.h"

class Profile;
class QLineEdit;
class QListWidget;
class SpinButton;
struct HolidayTable;

class CHolidayDialog : public ui::Dialog
{
public:
    CHolidayDialog(Profile &profile, HolidayTable &table, QWidget *parent = nullptr);
    ~CHolidayDialog() override;

    bool OnInitDialog() override;
    void OnOK() override;
    // Button 1002: the date and comment of the edits as a new line.
    void OnAdd();
    // Button 1005: the selected line goes.
    void OnDelete();
    // The up-down controls 1006 and 1845: one step of the edit's number.
    void StepMonth(int delta);
    void StepDay(int delta);

    // The month edit (1004), day edit (1003) and comment (1846).
    QLineEdit *m_editMonth;
    QLineEdit *m_editDay;
    QLineEdit *m_editComment;
    QListWidget *m_list; // 1844
    SpinButton *m_spinMonth;
    SpinButton *m_spinDay;

    // The comment's room, in the code page 932 bytes it is kept as.
    static constexpr int kMaxComment = 40;
    static QString CommentTooLong();

private:
    Profile &m_profile;
    HolidayTable &m_table;
};
