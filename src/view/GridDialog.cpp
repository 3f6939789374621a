// The grid settings dialog.
#include "view/GridDialog.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/SpinEdit.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {
constexpr int kPitch = 1111;
constexpr int kType = 1078;
constexpr int kColor = 1051;
constexpr int kFront = 1063;
constexpr uint32_t IDS_PITCH_RANGE = 42062;
} // namespace

CGridDialog::CGridDialog(PaletteColors &palette, QWidget *parent)
    : CColorSettingsDialog(palette, QString::fromUtf8("ｸﾞﾘｯﾄﾞの設定"), parent)
{
    using sheetdlg::named;
    m_pitch = named(new CSpinEdit(this), kPitch);
    m_pitch->m_dMin = 1;
    m_pitch->m_dMax = 100;
    m_pitch->m_dStep = 1;
    m_pitch->CreateSpin();
    m_pitch->setFixedWidth(72);
    const int pitchRow = AddRow(QString::fromUtf8("ｸﾞﾘｯﾄﾞの間隔(&P)"), m_pitch);
    // The unit stands in column 2 of the pitch row, which is free because the pitch field keeps
    // AddRow's default span of 1; the pattern and colour rows span columns 1 and 2.
    m_form->addWidget(new QLabel(QStringLiteral("mm"), this), pitchRow, 2);
    m_type = named(new QComboBox(this), kType);
    m_type->addItems({QString::fromUtf8("メッシュ"), QString::fromUtf8("十字"), QString::fromUtf8("点")});
    AddRow(QString::fromUtf8("ﾊﾟﾀｰﾝ(&R)"), m_type, 2);
    AddColorRow(QString::fromUtf8("色(&I)"), kColor);
    m_front = named(new QCheckBox(QString::fromUtf8("最前面に表示する(&F)"), this), kFront);
    // The box carries its own text, so it skips AddRow and takes the next row number directly: row
    // 3, after pitch, pattern and colour in rows 0 to 2.
    m_form->addWidget(m_front, m_nRows++, 0, 1, 3);
}

void CGridDialog::OnInitDialog()
{
    m_pitch->setText(QString::number(m_nPitch));
    // A type outside 0 to 2 leaves the list with nothing chosen, and OnOK then stores -1 if the
    // user picks nothing.
    m_type->setCurrentIndex(m_nType >= 0 && m_nType < 3 ? m_nType : -1);
    m_colorButton->SetColor(m_color);
    m_front->setChecked(m_bFront != 0);
}

void CGridDialog::OnOK()
{
    // The typed text is checked again here: 1 and 100 pass, 0 and 101 bring up the message. The
    // return comes before the assignments below, so a refused pitch leaves m_nType, m_bFront and
    // m_nPitch as they were.
    const int pitch = sheetdlg::fieldInteger(m_pitch->text());
    if (pitch < 1 || pitch > 100) {
        messageBox(IDS_PITCH_RANGE, MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_pitch);
        return;
    }
    m_nType = m_type->currentIndex();
    m_bFront = m_front->isChecked() ? 1 : 0;
    m_color = m_colorButton->m_color;
    m_nPitch = pitch;
    EndDialog(1);
}
