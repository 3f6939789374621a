#pragma once
// "罫線とセルの設定": the frame, inner rules and fill of the cells selected
// inside a table in cell-editing mode. The opener fills m_record with the
// cells' settings and applies it after IDOK.

#include "platform/ui/Dialog.h"
#include "props_parts/HyouControls.h"
#include "textparts/table/LbHyouParts.h"

#include <functional>

class CPaletteDialog;
struct PaletteColors;

class CHyouCellDialog : public ui::Dialog
{
public:
    explicit CHyouCellDialog(PaletteColors &palette, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    void UpdateControlStates();

    std::function<int(CPaletteDialog &)> runPalette;

    HYOUHEADER m_record;
    hyou::SettingsGroups m_groups;

private:
    PaletteColors &m_palette;
};
