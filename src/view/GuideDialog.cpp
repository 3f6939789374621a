// The guide line settings dialog.
#include "view/GuideDialog.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "foundation/widgets/ColorButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kPattern = 1079;
constexpr int kColor = 1052;
} // namespace

CGuideDialog::CGuideDialog(PaletteColors &palette, QWidget *parent) : SheetDialog(parent), m_palette(palette)
{
    using sheetdlg::named;
    setWindowTitle(QString::fromUtf8("ｶﾞｲﾄﾞﾗｲﾝの設定"));
    auto *layout = new QHBoxLayout(this);
    auto *form = new QGridLayout;
    m_pattern = named(new CPenStyleComboBox(this), kPattern);
    m_pattern->setMinimumWidth(120);
    auto *patternLabel = new QLabel(QString::fromUtf8("ﾊﾟﾀｰﾝ(&U)"), this);
    patternLabel->setBuddy(m_pattern);
    form->addWidget(patternLabel, 0, 0);
    form->addWidget(m_pattern, 0, 1);
    m_colorButton = named(new CColorButton(this), kColor);
    auto *colorLabel = new QLabel(QString::fromUtf8("色(&E)"), this);
    colorLabel->setBuddy(m_colorButton);
    form->addWidget(colorLabel, 1, 0);
    form->addWidget(m_colorButton, 1, 1);
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnColor(); });
    layout->addLayout(form);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(makeButton(1, QString::fromUtf8("OK")));
    buttons->addWidget(makeButton(2, QString::fromUtf8("ｷｬﾝｾﾙ")));
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void CGuideDialog::OnInitDialog()
{
    // Solid to fold line: the line-style list without its "transparent".
    m_pattern->clear();
    for (int value = 1; value <= 7; ++value)
        m_pattern->AddValue(value);
    m_pattern->setCurrentIndex(m_nType >= 0 && m_nType < 7 ? m_nType : -1);
    m_colorButton->SetColor(m_color);
}

void CGuideDialog::OnColor()
{
    if (PickButtonColor(*m_colorButton, m_palette, this))
        m_color = m_colorButton->m_color;
}

void CGuideDialog::OnOK()
{
    m_nType = m_pattern->currentIndex();
    m_color = m_colorButton->m_color;
    EndDialog(1);
}
