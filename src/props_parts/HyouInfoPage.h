#pragma once
// "表罫線": rows, columns, the outer frame, the inner rules and the cell fill
// of a whole table. The opener fills m_record (the table's settings record)
// and reads it after the sheet's OK; leaving the page checks and stores.

#include "platform/ui/PropertySheet.h"
#include "props_parts/HyouControls.h"
#include "textparts/table/LbHyouParts.h"

#include <functional>

class CPaletteDialog;
struct PaletteColors;

class CHyouInfoPage : public ui::PropertyPage
{
public:
    explicit CHyouInfoPage(PaletteColors &palette, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    bool OnKillActive() override;

    void UpdateControlStates();

    // The palette pop-up's run in tests (IDOK or IDCANCEL).
    std::function<int(CPaletteDialog &)> runPalette;

    // Rows 2, columns 2, solid black lines of width 0, no fill.
    HYOUHEADER m_record;
    QLineEdit *m_editRows; // 1654
    QLineEdit *m_editCols; // 1656
    hyou::SettingsGroups m_groups;

private:
    PaletteColors &m_palette;
    SpinButton *m_spinRows, *m_spinCols;
};
