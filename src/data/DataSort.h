#pragma once
// Sorting the data window's records by up to three key columns, and the
// dialog "ｿｰﾄ" that chooses them.
//
// The order is that of an exchange sort over the shown list (each position
// in turn takes the smallest key of the rest, exchanging as it goes), which
// does not keep equal keys in their former order. Users' files have been
// sorted that way for years, so the same order is kept, but computed from
// keys built once per record in O(n log n): 32,767 records sort in
// milliseconds instead of minutes.

#include "platform/ui/Dialog.h"

#include <array>
#include <string>
#include <vector>

class CVeskDoc;
class MERGERECORD;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace datasort {

// The key of a record: its cells in the key columns (-1 none) joined without
// separator, as a string whose byte order is the order of code page 932
// characters by code (a single-byte character before every double-byte one,
// a prefix before the longer string).
std::string SortKey(const MERGERECORD &rec, const std::array<int, 3> &keys);
// The order the exchange sort gives to records with these keys: entry i is
// the index of the record that ends at position i.
std::vector<size_t> ExchangeOrder(const std::vector<std::string> &keys, bool descending);

} // namespace datasort

// "ｿｰﾄ": the order and three key columns.
class CDataSort : public ui::Dialog
{
public:
    CDataSort(const CVeskDoc &doc, QWidget *parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    // OK is enabled while a key is chosen.
    void OnSelChange();

    int m_nOrder = 0;                  // 0 ascending, 1 descending
    std::array<int, 3> m_nKeys{0, -1, -1}; // columns, -1 none
    QRadioButton *m_radioAscending;     // 1036
    QRadioButton *m_radioDescending;    // 1491
    std::array<QComboBox *, 3> m_combos; // 1415, 1416, 1417
    QPushButton *m_buttonOK;

private:
    const CVeskDoc &m_doc;
};
