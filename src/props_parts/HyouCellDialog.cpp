/*
 * Puts the shared settings groups over m_record: opening loads the controls from it, and OK stores
 * them back and closes only if the widths pass.
 */
#include "props_parts/HyouCellDialog.h"

#include <QVBoxLayout>

CHyouCellDialog::CHyouCellDialog(PaletteColors &palette, QWidget *parent)
    : ui::Dialog(parent), m_record(hyou::DefaultRecord()), m_palette(palette)
{
    setWindowTitle(QStringLiteral("罫線とセルの設定"));
    auto *top = new QVBoxLayout(this);
    // The groups keep the addresses of m_record and runPalette, so the opener can still fill both
    // after construction.
    m_groups.Build(this, top, m_palette, m_record, runPalette);
    hyou::AddDialogButtons(*this, top);
}

bool CHyouCellDialog::OnInitDialog()
{
    m_groups.Load();
    return true;
}

void CHyouCellDialog::UpdateControlStates()
{
    m_groups.UpdateStates();
}

void CHyouCellDialog::OnOK()
{
    if (m_groups.CheckAndStore(this))
        EndDialog(1);
}
