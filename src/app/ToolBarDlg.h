#pragma once
// "ツールバーの設定": a check box per tool bar, shown or hidden on OK.

#include "platform/ui/Dialog.h"

#include <array>

class QCheckBox;

class CToolBarDlg : public ui::Dialog
{
public:
    explicit CToolBarDlg(QWidget *parent = nullptr);
    // In the main frame's bar order: edit, standard, zoom, layout, view,
    // font, text alignment, figure edit.
    std::array<bool, 8> m_visible{};
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::array<QCheckBox *, 8> m_checks{};
};
