#pragma once
// The two small windows shown while the program works: CWaitDlg shows a
// message ("しばらくおまちください" until the caller gives its own), and
// CWaitCancelDlg adds a "中止" button whose press the caller polls between
// steps of its work. Both are modeless and go with their object.

#include <QDialog>
#include <QString>

class QLabel;

class CWaitDlg : public QDialog
{
public:
    // Made, centred on the screen and shown at once.
    CWaitDlg();
    // The text shown once UpdateData(false) runs; empty shows the standard
    // text.
    QString m_strMessage;
    // false: shows m_strMessage; true: takes the shown text back.
    void UpdateData(bool saveAndValidate = true);

private:
    QLabel *m_pText = nullptr;
};

class CWaitCancelDlg : public QDialog
{
public:
    // Made over parent and centred on it, but not shown: the caller shows it.
    explicit CWaitCancelDlg(QWidget *parent);
    QString m_strMessage;
    void UpdateData(bool saveAndValidate = true);
    // Set by the "中止" button (and by closing the window).
    bool m_bCancel = false;
    void OnCancelButton() { m_bCancel = true; }

    void reject() override { OnCancelButton(); }

private:
    QLabel *m_pText = nullptr;
};
