#pragma once
// "文字列の検索": finds the next record, up or down from the data window's
// current row, holding a text in a chosen column or in any column, and makes
// it the current row with the row selected. Keeps the texts searched for in
// the profile ("Config", "Find 1" to "Find 10", shared with the replace
// dialog).

#include "platform/ui/Dialog.h"

#include <string>
#include <vector>

class CDataView;
class QCheckBox;
class QComboBox;
class QPushButton;

class CTextFind : public ui::Dialog
{
public:
    explicit CTextFind(CDataView &view, QWidget *parent = nullptr);
    bool OnInitDialog() override;
    // Buttons 1819 (up) and 1820 (down): true when a record was found.
    bool OnFind(bool up);

    std::vector<std::string> m_history; // newest first
    QComboBox *m_comboItem;   // 1797
    QComboBox *m_comboText;   // 1799
    QCheckBox *m_checkCase;   // 1796
    QPushButton *m_buttonUp;  // 1819
    QPushButton *m_buttonDown; // 1820

private:
    CDataView &m_view;
};
