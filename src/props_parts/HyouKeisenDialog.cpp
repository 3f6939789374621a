/*
 * Edits one pen, m_pen, which the opener sets beforehand. OnInitDialog loads it into the line
 * group, and OnOK stores kind and width and ends with 1. The colour goes a separate way, through
 * OnColor.
 */
#include "props_parts/HyouKeisenDialog.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

CHyouKeisenDialog::CHyouKeisenDialog(PaletteColors &palette, QWidget *parent) : ui::Dialog(parent), m_palette(palette)
{
    setWindowTitle(QStringLiteral("罫線の設定"));
    auto *top = new QVBoxLayout(this);
    m_rule.Build(this, QStringLiteral("罫線"), hyou::LineGroup::kRule);
    top->addWidget(m_rule.box);
    hyou::AddDialogButtons(*this, top);
    connect(m_rule.kind, &QComboBox::currentIndexChanged, this, [this] { UpdateControlStates(); });
    connect(m_rule.color, &QPushButton::clicked, this, [this] { OnColor(); });
}

bool CHyouKeisenDialog::OnInitDialog()
{
    // The colour is shown even when the segments differ (no swatch then).
    m_rule.Load(m_pen, true);
    // The combo signals only a change of index, so the first state is set by hand.
    UpdateControlStates();
    return true;
}

void CHyouKeisenDialog::UpdateControlStates()
{
    m_rule.UpdateStates();
}

void CHyouKeisenDialog::OnColor()
{
    // The picked colour is in m_pen before OK, so m_pen counts only after a result of 1.
    if (PickButtonColor(*m_rule.color, m_palette, this, runPalette))
        m_pen.crColor = m_rule.color->m_color;
}

void CHyouKeisenDialog::OnOK()
{
    if (!hyou::CheckWidths({&m_rule}, this))
        return;
    m_rule.Store(m_pen);
    EndDialog(1);
}
