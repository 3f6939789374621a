#pragma once
// "インポートデータ選択": before a data file is imported, the user pages
// through its lines, pairs fields of the file with columns of the merge data,
// and chooses whether the file is added to the current data or replaces it,
// and (for a spreadsheet) whether its first line holds the column titles.
//
// The caller sets the choice (path, extension, flags, mode and the pairing
// the document remembers), runs DoModal, and on IDOK reads the choice back:
// the first-line flag, the mode and the pairing (empty: every column). Every
// handler is a plain member, so tests drive the dialog without a person.

#include "document/DataFile.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CVeskDoc;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QTreeWidget;

class CImportItemDlg : public ui::Dialog
{
public:
    CImportItemDlg(CVeskDoc &doc, datafile::ImportChoice &choice, QWidget *parent = nullptr);
    ~CImportItemDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;

    // Pairs the field at fieldPos of list 1696 with the column at columnPos
    // of list 1698 (button 1660 with the two selections).
    void PairItems(int fieldPos, int columnPos);
    void OnSetItem();
    // Releases the pair at row of list 1700 (button 1664 with the selection).
    void ReleaseItem(int row);
    void OnReleaseItem();
    // Shows the line before or after the shown one (buttons 1371, 1291).
    void OnPrevLine() { StepLine(-1); }
    void OnNextLine() { StepLine(1); }
    // Radios 2276 and 2277.
    void SetImportAll(bool all);
    // The read-mode radios 1377, 1379, 1378 (modes 0, 1, 2).
    void OnReadMode();
    // Enables the two buttons from the selections.
    void UpdateButtons();

    // Controls values to the fields (save) or back.
    void DoDataExchange(bool save);

    int ShownLine() const { return m_nLine; }
    int LineCount() const { return int(Lines().size()); }

    QListWidget *m_listFields;  // 1696
    QListWidget *m_listColumns; // 1698
    QTreeWidget *m_listPairs;   // 1700

private:
    void StepLine(int step);
    void ShowImportLine(int line);
    void EnablePairing();
    std::string FieldText(int field) const;

    CVeskDoc &m_doc;
    datafile::ImportChoice &m_choice;

    // The pairing, one entry per pair in the order made.
    std::vector<uint16_t> m_arrDataColumn;
    std::vector<std::string> m_arrFieldText;
    std::vector<uint16_t> m_arrFieldIndex;
    std::vector<std::string> m_arrColumnText;
    // Unpaired columns and fields, in list order; every column paired while
    // the dialog ran.
    std::vector<uint16_t> m_unpairedColumns;
    std::vector<uint16_t> m_pairedColumns;
    std::vector<uint16_t> m_unpairedFields;
    // The fields of the shown line, and every line of the file.
    std::vector<std::string> m_fields;
    // The file's records: those the import read, or the dialog's own.
    std::vector<std::vector<std::string>> m_lines;
    const std::vector<std::vector<std::string>> &Lines() const { return m_choice.text ? m_choice.text->records : m_lines; }
    int m_nLine = 0;
    int m_nReadMode = datafile::kReplace;
    bool m_bFirstLine = false;
    bool m_bImportAll = false;

    QRadioButton *m_radioAll;
    QRadioButton *m_radioChosen;
    QRadioButton *m_radioMode[3];
    QCheckBox *m_checkFirstLine;
    QPushButton *m_buttonSet;
    QPushButton *m_buttonRelease;
    QToolButton *m_buttonPrev;
    QToolButton *m_buttonNext;
    QLabel *m_textLine;
};

// Runs the dialog over the choice; false when cancelled.
bool RunImportItemDialog(CVeskDoc &doc, datafile::ImportChoice &choice, QWidget *parent = nullptr);
