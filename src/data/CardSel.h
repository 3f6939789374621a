#pragma once
// "抽出": narrows the data window's shown records to those that meet one or
// two conditions (a text in a column or in any column, the print check, or
// whether cells are filled), joined by "かつ" or "または". The document keeps
// every record in its all-records list until the extraction ends.
//
// The conditions are plain members: tests set them and call FilterRecords
// or Execute without the controls.

#include "document/MergeRecord.h"
#include "platform/ui/Dialog.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CVeskDoc;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class CCardSel : public ui::Dialog
{
public:
    enum Kind { kByText = 0, kByMark = 1, kByInput = 2 };
    enum Operator { kContains = 0, kNotContains, kEquals, kNotEquals, kStartsWith, kEndsWith };
    enum Join { kNoSecond = 0, kAnd = 1, kOr = 2 };
    struct Condition {
        int kind = kByText;
        int column = 0;   // 0 every column, else column + 1; kind 1: 0 checked, 1 unchecked
        int presence = 0; // 0 filled, 1 empty
        int op = kContains;
        std::string text; // code page 932
    };

    CCardSel(CVeskDoc &doc, QWidget *parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;

    // Removes from list every record the conditions reject; how many.
    int FilterRecords(std::vector<std::shared_ptr<MERGERECORD>> &list) const;
    // The extraction itself: snapshot is called before the table changes.
    // IDOK when records were removed (the document is extracting), IDCANCEL
    // after telling the user that every record matched.
    int Execute(const std::function<void()> &snapshot);
    std::function<void()> beforeChange;

    // Controls to members (save) or back; the controls follow the kinds.
    void DoDataExchange(bool save);
    void UpdateControls();
    void OnKindChange(int condition);
    void OnColumnChange(int condition);

    std::array<Condition, 2> m_cond;
    int m_nJoin = kNoSecond;
    bool m_bMatchCase = false;

    std::array<QComboBox *, 2> m_comboKind;     // 1797, 1798
    std::array<QComboBox *, 2> m_comboColumn;   // 1799, 1801
    std::array<QComboBox *, 2> m_comboPresence; // 1800, 1802
    std::array<QComboBox *, 2> m_comboOperator; // 1812, 1805
    std::array<QLineEdit *, 2> m_editText;      // 1803, 1804
    std::array<QRadioButton *, 3> m_radioJoin;  // 1806, 1807, 1808
    QCheckBox *m_checkCase;                     // 1796

private:
    bool Keeps(const Condition &cond, const MERGERECORD &rec, int filled) const;
    void FillColumnChoices(int condition);
    CVeskDoc &m_doc;
};
