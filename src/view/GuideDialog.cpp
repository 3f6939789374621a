// The guide line settings dialog.
#include "view/GuideDialog.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"

namespace {
constexpr int kPattern = 1079;
constexpr int kGuideColor = 1052;
} // namespace

CGuideDialog::CGuideDialog(PaletteColors &palette, QWidget *parent)
    : CColorSettingsDialog(palette, QString::fromUtf8("ｶﾞｲﾄﾞﾗｲﾝの設定"), parent)
{
    m_pattern = sheetdlg::named(new CPenStyleComboBox(this), kPattern);
    m_pattern->setMinimumWidth(120);
    AddRow(QString::fromUtf8("ﾊﾟﾀｰﾝ(&U)"), m_pattern, 2);
    AddColorRow(QString::fromUtf8("色(&E)"), kGuideColor);
}

void CGuideDialog::OnInitDialog()
{
    // Solid to fold line: the line-style list without its "transparent".
    m_pattern->clear();
    // The styles 1 to 7 land at indexes 0 to 6. m_nType holds the index and not the style value,
    // so an m_nType of 2 stands for style 3.
    for (int value = 1; value <= 7; ++value)
        m_pattern->AddValue(value);
    // An index outside 0 to 6 shows no style as chosen.
    m_pattern->setCurrentIndex(m_nType >= 0 && m_nType < 7 ? m_nType : -1);
    m_colorButton->SetColor(m_color);
}

void CGuideDialog::OnOK()
{
    // Stores the index, which is still -1 when no style was chosen.
    m_nType = m_pattern->currentIndex();
    m_color = m_colorButton->m_color;
    EndDialog(1);
}
