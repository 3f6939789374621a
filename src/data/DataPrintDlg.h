#pragma once
// "データの印刷": chooses which records of the data window go on the list
// (all, a range of record numbers, or the checked ones) and how many copies;
// "印刷一覧" shows the chosen records' first five columns in "印刷一覧".

#include "foundation/widgets/NumberSpinBox.h"
#include "platform/ui/Dialog.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class CVeskDoc;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class CDataPrintDlg : public ui::Dialog
{
public:
    enum Range { kAll = 0, kRange = 1, kChecked = 2 };
    CDataPrintDlg(const CVeskDoc &doc, std::vector<int> &printIndices, QWidget *parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(bool save);
    void OnRangeChange();
    void OnShowList();
    // Shows the printer's name and sets the copies limit and value.
    void ReadPrinterInfo();
    // True when the chosen range holds a record; fills lines and indices
    // when given. Record numbers beyond the table are taken as its last.
    bool CollectRecords(std::vector<std::string> *lines, std::vector<int> *indices) const;

    QString m_strPrinter;
    int m_nRange = kAll;
    int m_nFirst = 1, m_nLast = 1;
    int m_nCopies = 1;
    int m_nCopiesLimit = 99;
    // Shows the list dialog (tests look at it instead).
    std::function<void(const std::vector<std::string> &)> showList;

    QLabel *m_textPrinter;                  // 1554
    std::array<QRadioButton *, 3> m_radios; // 719, 720, 721
    NumberSpinBox *m_spinFirst;             // 1532 (723)
    NumberSpinBox *m_spinLast;              // 724 (725)
    NumberSpinBox *m_spinCopies;            // 1121 (1515)
    QPushButton *m_buttonList;              // 1194
    QPushButton *m_buttonSetup;             // 1375

private:
    const CVeskDoc &m_doc;
    std::vector<int> &m_indices;
};

// "印刷一覧".
class CPrintDataListDlg : public ui::Dialog
{
public:
    CPrintDataListDlg(const std::vector<std::string> &lines, QWidget *parent = nullptr);
    QListWidget *m_list; // 1698
};
