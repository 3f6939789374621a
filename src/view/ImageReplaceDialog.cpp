/*
 * Asks whether a new picture replaces the selected ones and, if so, how it is fitted. The caller
 * sets m_nFitMode, OnInitDialog ticks the matching radio button, and OnOK reads the buttons back
 * before ending with IDYES. The other button ends with IDNO directly and leaves m_nFitMode alone.
 */
#include "view/ImageReplaceDialog.h"

#include "platform/Messages.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CImageReplaceDialog::CImageReplaceDialog(QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("イメージ置き換え"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("選択中ブロックのイメージを新しいイメージで置き換えますか？\n"
                                                "「いいえ」を選んだ場合は新規にイメージブロックが作成されます。"),
                                 this));
    auto *fits = new QHBoxLayout;
    const char *const texts[3] = {"縦フィット", "横フィット", "縦横フィット"};
    // A button group is exclusive by default in Qt, so ticking one mode clears the other two.
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_pModes[i] = new QRadioButton(QString::fromUtf8(texts[i]), this);
        // The names run from id163 to id165, in the order of the fit modes 0 to 2.
        m_pModes[i]->setObjectName(QStringLiteral("id%1").arg(163 + i));
        group->addButton(m_pModes[i]);
        fits->addWidget(m_pModes[i]);
    }
    layout->addLayout(fits);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *yes = new QPushButton(QStringLiteral("はい"), this);
    auto *no = new QPushButton(QStringLiteral("いいえ"), this);
    yes->setObjectName(QStringLiteral("id%1").arg(IDYES));
    no->setObjectName(QStringLiteral("id%1").arg(IDNO));
    yes->setDefault(true);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(no, &QPushButton::clicked, this, [this] { EndDialog(IDNO); });
}

bool CImageReplaceDialog::OnInitDialog()
{
    // A mode outside 0 to 2 falls back to 2, so one button is ticked from the start.
    m_pModes[m_nFitMode >= 0 && m_nFitMode < 3 ? m_nFitMode : 2]->setChecked(true);
    return true;
}

void CImageReplaceDialog::OnOK()
{
    for (int i = 0; i < 3; ++i)
        if (m_pModes[i]->isChecked())
            m_nFitMode = i;
    EndDialog(IDYES);
}
