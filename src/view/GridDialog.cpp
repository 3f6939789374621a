// The grid settings dialog.
#include "view/GridDialog.h"

#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/SpinEdit.h"
#include "platform/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kPitch = 1111;
constexpr int kType = 1078;
constexpr int kColor = 1051;
constexpr int kFront = 1063;
constexpr uint32_t IDS_PITCH_RANGE = 42062;
} // namespace

CGridDialog::CGridDialog(PaletteColors &palette, QWidget *parent) : SheetDialog(parent), m_palette(palette)
{
    using sheetdlg::named;
    setWindowTitle(QString::fromUtf8("ｸﾞﾘｯﾄﾞの設定"));
    auto *layout = new QHBoxLayout(this);
    auto *form = new QGridLayout;
    m_pitch = named(new CSpinEdit(this), kPitch);
    m_pitch->m_dMin = 1;
    m_pitch->m_dMax = 100;
    m_pitch->m_dStep = 1;
    m_pitch->CreateSpin();
    m_pitch->setFixedWidth(72);
    auto *pitchLabel = new QLabel(QString::fromUtf8("ｸﾞﾘｯﾄﾞの間隔(&P)"), this);
    pitchLabel->setBuddy(m_pitch);
    form->addWidget(pitchLabel, 0, 0);
    form->addWidget(m_pitch, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("mm"), this), 0, 2);
    m_type = named(new QComboBox(this), kType);
    m_type->addItems({QString::fromUtf8("メッシュ"), QString::fromUtf8("十字"), QString::fromUtf8("点")});
    auto *typeLabel = new QLabel(QString::fromUtf8("ﾊﾟﾀｰﾝ(&R)"), this);
    typeLabel->setBuddy(m_type);
    form->addWidget(typeLabel, 1, 0);
    form->addWidget(m_type, 1, 1, 1, 2);
    m_colorButton = named(new CColorButton(this), kColor);
    auto *colorLabel = new QLabel(QString::fromUtf8("色(&I)"), this);
    colorLabel->setBuddy(m_colorButton);
    form->addWidget(colorLabel, 2, 0);
    form->addWidget(m_colorButton, 2, 1, 1, 2);
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnColor(); });
    m_front = named(new QCheckBox(QString::fromUtf8("最前面に表示する(&F)"), this), kFront);
    form->addWidget(m_front, 3, 0, 1, 3);
    layout->addLayout(form);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(makeButton(1, QString::fromUtf8("OK")));
    buttons->addWidget(makeButton(2, QString::fromUtf8("ｷｬﾝｾﾙ")));
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void CGridDialog::OnInitDialog()
{
    m_pitch->setText(QString::number(m_nPitch));
    m_type->setCurrentIndex(m_nType >= 0 && m_nType < 3 ? m_nType : -1);
    m_colorButton->SetColor(m_color);
    m_front->setChecked(m_bFront != 0);
}

void CGridDialog::OnColor()
{
    if (PickButtonColor(*m_colorButton, m_palette, this))
        m_color = m_colorButton->m_color;
}

void CGridDialog::OnOK()
{
    const int pitch = sheetdlg::leadingInt(m_pitch->text());
    m_nType = m_type->currentIndex();
    m_bFront = m_front->isChecked() ? 1 : 0;
    m_color = m_colorButton->m_color;
    if (pitch < 1 || pitch > 100) {
        messageBox(IDS_PITCH_RANGE, MB_OK, this);
        return;
    }
    m_nPitch = pitch;
    EndDialog(1);
}
