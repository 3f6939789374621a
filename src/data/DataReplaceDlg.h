#pragma once
// "文字列の置換": finds single cells of the data window holding a text, up
// or down from the current cell, and replaces the whole cell or every
// occurrence in it, one at a time or all at once. The texts searched for
// and the replacements are kept in the profile ("Config", "Find 1" to
// "Find 10" and "Replace 1" to "Replace 10").

#include "platform/ui/Dialog.h"

#include <string>

class CDataView;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

class CDataReplaceDlg : public ui::Dialog
{
public:
    explicit CDataReplaceDlg(CDataView &view, QWidget *parent = nullptr);
    bool OnInitDialog() override;

    void LoadHistory();
    void SaveHistory();
    // From the view's current cell (itself, or the next one in the
    // direction): true when a cell holding the text was found.
    bool FindNext(bool backwards, bool fromCurrent);
    // The same search from (row, column), which it moves to the cell found.
    bool FindFrom(int &row, int &column, bool backwards, bool inclusive) const;
    bool ReplaceAtFound();
    void UpdateReplaceButton();
    // Buttons 1371 / 1291, 1743 and 1747.
    void OnFind(bool backwards);
    void OnReplace();
    // The number of cells replaced.
    int OnReplaceAll();

    bool m_bFound = false;
    int m_nFoundColumn = 0;
    int m_nFoundRow = 0;
    QComboBox *m_comboFind;       // 1765
    QComboBox *m_comboItem;       // 1762
    QComboBox *m_comboReplace;    // 1768
    QCheckBox *m_checkCase;       // 1796
    QRadioButton *m_radioCell;    // 1750
    QRadioButton *m_radioPart;    // 1753
    QPushButton *m_buttonUp;      // 1371
    QPushButton *m_buttonDown;    // 1291
    QPushButton *m_buttonReplace; // 1743
    QPushButton *m_buttonAll;     // 1747

private:
    // The search text as typed; false after a message when it is empty or
    // holds characters code page 932 has not.
    bool SearchText(std::string &out);
    // The search over the shown records for a text already folded as the
    // match-case box asks, in one column (item - 1) or all (item 0).
    bool Search(int &row, int &column, bool backwards, bool inclusive, const std::string &key, bool matchCase,
                int item) const;
    bool ReplaceCell(int row, int column, const std::string &find, const std::string &replacement);
    CDataView &m_view;
};
