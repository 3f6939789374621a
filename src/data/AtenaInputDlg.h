#pragma once
// "宛名ﾃﾞｰﾀ": the address card. One merge record at a time as sixteen address
// fields (name, reading, postal code, two address lines, mail, telephones,
// company, departments, title, three free items), each bound to the merge
// column assigned to its address item; fields of unassigned items are
// disabled and never stored. The card browses the records, edits them,
// appends new ones from the new-record page and completes the postal code
// and first address line from the postal-code dictionary.
//
// The caller sets m_nIndex (the first record shown), the assignment
// (m_titles and m_columns, as the address item dialog leaves them) and the
// dictionary, runs the dialog, and refreshes the views afterwards.

#include "data/AddressCompletion.h"
#include "data/CardBaseDlg.h"
#include "document/MergeRecord.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CVeskDoc;
class Profile;
class QLineEdit;
class QPushButton;
struct ZIPQUERY;

class CAtenaInputDlg : public CCardBaseDlg
{
public:
    CAtenaInputDlg(CDataView &view, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    // Return: on "閉じる" stores and closes; in a field moves to the next
    // enabled field (wrapping); elsewhere nothing.
    void OnOK() override;
    void ShowRecord(int index, bool fill) override;
    bool StoreRecord(int index) override;
    int RecordCount() const override;

    // "新規(&0)": the new-record page (a typed card there is appended first).
    void OnNew() { OnBottom(); }
    // "閉じる": stores the shown card and closes.
    void OnClose();
    // "住所検索": completes the postal code and the first address line.
    void OnAddressSearch();
    // A field's text changed: on the new-record page "新規(&0)" follows
    // whether any bound field holds text.
    void OnFieldChange();

    // The assignment: address item titles and their merge columns.
    std::vector<std::string> m_titles;
    std::vector<int> m_columns;
    // The dictionary and settings of the address search (none: the button
    // is disabled). A test may answer the search dialog through the runner.
    ZIPQUERY *m_pZipQuery = nullptr;
    Profile *m_pProfile = nullptr;
    ZipFindRunner m_zipRunner;

    // The field of address item i (AddressItemTable order) and the column
    // bound to it (-1 none).
    std::array<QLineEdit *, 16> m_edits{};
    std::array<int, 16> m_bound{};
    QPushButton *m_btnNew;
    QPushButton *m_btnSearch;
    QPushButton *m_btnClose;

    // Whether the shown card holds typing that is not in its record yet.
    bool HasTypedChanges() const;

protected:
    // Escape cancels the card; typing not stored yet is asked about first.
    void keyPressEvent(QKeyEvent *event) override;
    // The close box stores the shown card as "閉じる" does.
    void closeEvent(QCloseEvent *event) override;

private:
    CVeskDoc *Doc() const;
    bool AnyBoundFieldFilled() const;
    bool m_bFilling = false;
    std::shared_ptr<MERGERECORD> m_blank;
};
