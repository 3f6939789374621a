#pragma once
// The small dialogs of the data window's table commands: a column's title,
// a column's type, the column width, the row height and the numbering of a
// block. Each keeps its values in plain members; OnOK checks them and keeps
// the dialog open with a message when they are not acceptable, so tests
// drive them without a person.

#include "platform/ui/Dialog.h"

#include <array>
#include <optional>
#include <string>

class QLineEdit;
class QRadioButton;

// Whole numbers typed in the data window's boxes: digits 0 to 9 alone. An
// empty text passes (the range checks then decide).
bool IsIntegerText(const QString &text);

// "列ﾀｲﾄﾙの入力".
class CColumnTitle : public ui::Dialog
{
public:
    explicit CColumnTitle(QWidget *parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    // The title as typed so far, or nothing (the user told why) when code
    // page 932 cannot hold it.
    std::optional<std::string> TypedTitle();
    std::string m_strTitle; // code page 932
    QLineEdit *m_edit;      // 1596
};

// "属性変更": the column type as a radio index 0 to 10.
class CColumnTypeDialog : public ui::Dialog
{
public:
    explicit CColumnTypeDialog(QWidget *parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    int m_nType = 0;
    std::array<QRadioButton *, 11> m_radios;
};

// "列の幅" and "行の高さ": one whole number in a range.
class CWholeNumberDlg : public ui::Dialog
{
public:
    struct Texts {
        QString title, label;
        unsigned dialogId, editId;
        int min, max;
        QString notInteger, outOfRange;
    };
    CWholeNumberDlg(Texts texts, QWidget *parent);
    bool OnInitDialog() override;
    void OnOK() override;
    QString m_strValue; // shown at opening, empty for "differing"
    int m_nValue = 0;   // on OK
    QLineEdit *m_edit;

private:
    Texts m_texts;
};

class CColWidthDlg : public CWholeNumberDlg
{
public:
    explicit CColWidthDlg(QWidget *parent = nullptr); // edit 2102
};

class CLineHeightDlg : public CWholeNumberDlg
{
public:
    explicit CLineHeightDlg(QWidget *parent = nullptr); // edit 1849
};

// "連番": start and step, whole numbers of up to 16 digits.
class CAutoNumDlg : public ui::Dialog
{
public:
    explicit CAutoNumDlg(QWidget *parent = nullptr);
    void OnOK() override;
    // Read exactly: 16 digits lie beyond what a double holds to the unit.
    uint64_t m_nStart = 0;
    uint64_t m_nStep = 0;
    QLineEdit *m_editStart; // 2103
    QLineEdit *m_editStep;  // 1124
};
