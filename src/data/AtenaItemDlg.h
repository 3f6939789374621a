#pragma once
// "宛名項目設定": pairs the sixteen address items with text columns of the
// merge data. On OK each paired column takes its item's name as its title,
// and a column that was paired by its title when the dialog opened but was
// unpaired since loses its title. The pairs (m_titles, m_columns) are what
// the address card binds its fields with.
//
// Every handler is a plain member, so tests drive the dialog without a
// person: OnInitDialog, the selections, OnPair, OnUnpair, OnOK.

#include "platform/ui/Dialog.h"

#include <functional>
#include <string>
#include <vector>

class CVeskDoc;
class QListWidget;
class QPushButton;
class QTreeWidget;

class CAtenaItemDlg : public ui::Dialog
{
public:
    explicit CAtenaItemDlg(CVeskDoc &doc, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    // 1660 "↓項目設定(&A)": the selected item with the selected column.
    void OnPair();
    // 1664 "項目解除↑(&D)": the selected pair back into the two lists.
    void OnUnpair();
    void UpdateButtons();

    // The pairs: item titles (with a leading blank while the dialog is open,
    // the bare name after OK) and column indexes. A caller may fill them
    // without running the dialog.
    std::vector<std::string> m_titles;
    std::vector<int> m_columns;
    // The texts the column list showed for the paired columns.
    std::vector<std::string> m_columnTexts;
    std::vector<int> m_items;
    // Called by OK just before the titles change: the caller's undo step
    // then holds the table as it was before, and a cancelled dialog leaves
    // none behind.
    std::function<void()> beforeChange;

    QListWidget *m_listItems;
    QListWidget *m_listColumns;
    QTreeWidget *m_listPairs;
    QPushButton *m_btnPair;
    QPushButton *m_btnUnpair;

private:
    // Pairs item line and column line of the two lists.
    void Pair(int itemLine, int columnLine);
    void SelectionFromLists();
    void SelectionFromPairs();

    CVeskDoc &m_doc;
    // Item numbers and column indexes of the lines left in the two lists.
    std::vector<int> m_itemsLeft;
    std::vector<int> m_columnsLeft;
    std::vector<int> m_autoColumns;
};
