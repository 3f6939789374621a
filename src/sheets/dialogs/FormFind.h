#pragma once
// Finding papers by group, maker, model, number of labels, paper size,
// label size, use and label shape. The filter also runs without the dialog,
// to find the paper used last by its stored names.

#include "sheets/SheetList.h"
#include "sheets/dialogs/DialogSupport.h"

#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLineEdit;

// What is searched for; texts are code page 932.
struct FormFindValues {
    std::string group, maker, model;
    int countMode = 0;   // 0 none, 1 columns and rows, 2 total
    int countDetail = 0; // 0 both, 1 rows only, 2 columns only
    int rows = 10, columns = 10, total = 10;
    int sizeMode = 0;       // 0 none, 1 paper size, 2 label size, 3 both
    int paperSize = 0;      // index of the paper size list
    int labelDetail = 0;    // 0 both, 1 height only, 2 width only
    double labelHeight = 1.0, labelWidth = 1.0; // millimetres
    std::string use;
    int shape = 0; // 0 none, 1 rectangle, 2 round, 3 disc
};

class CFormFind : public SheetDialog
{
public:
    explicit CFormFind(QWidget *parent = nullptr);

    FormFindValues m_values;
    // The records whose names fill the three lists; set by the caller.
    const std::vector<FORMDATA *> *m_pSourceList = nullptr;

    void OnInitDialog() override;
    void OnOK() override;
    // Takes the control values; false (with a message) when a number is out
    // of its range.
    bool UpdateData(bool save);
    void UpdateFaceControls();
    void UpdateSizeControls();

    // The paper kind of each entry of the paper size list.
    static int PaperKindOfEntry(int index);
    // Keeps the records of sheets that pass every active test, in order.
    static bool FilterSheets(const FormFindValues &values, std::vector<FORMDATA *> &result,
                             const SheetPtrList &sheets);
    static bool MatchLabelSize(const FORMDATA &fd, const FormFindValues &values);
    static bool MatchLabelShape(const FORMDATA &fd, const FormFindValues &values);

    QComboBox *m_groupCombo, *m_makerCombo, *m_modelCombo;

private:
    QButtonGroup *m_countGroup, *m_sizeGroup;
    QComboBox *m_countDetail, *m_paperSize, *m_labelDetail, *m_shape;
    QLineEdit *m_rows, *m_columns, *m_total, *m_height, *m_width, *m_use;
};
