#pragma once
// "罫線の設定": kind, width and colour of the one inner rule selected inside
// a table in cell-editing mode (mixed where its segments differ).

#include "platform/ui/Dialog.h"
#include "props_parts/HyouControls.h"

#include <functional>

class CPaletteDialog;
struct PaletteColors;

class CHyouKeisenDialog : public ui::Dialog
{
public:
    explicit CHyouKeisenDialog(PaletteColors &palette, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    void UpdateControlStates();
    void OnColor();

    std::function<int(CPaletteDialog &)> runPalette;

    PENPARAM m_pen{1, 0.0, 0};
    hyou::LineGroup m_rule;

private:
    PaletteColors &m_palette;
};
