/*
 * Lets the user choose how a merge frame's text is converted. The caller sets the public members,
 * including m_nRole, before OnInitDialog copies them into the controls, and OnKillActive copies
 * the controls back. In between, Enable decides from the role and two check boxes which controls
 * can be used.
 */
#include "props_parts/FrameAttr.h"
#include "props_parts/Utf8Caption.h"

#include "platform/Codepage.h"
#include "platform/ui/Dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

CFrameAttr::CFrameAttr(QWidget *parent) : ui::PropertyPage(U("変換属性"), parent)
{
    auto *grid = new QGridLayout(this);
    m_checkHalf = new QCheckBox(U("半角を全角にする(&A)"), this);
    ui::SetControlId(m_checkHalf, 1068);
    grid->addWidget(m_checkHalf, 0, 0, 1, 2);
    m_comboFormat = new QComboBox(this);
    ui::SetControlId(m_comboFormat, 1711);
    // The position in this list is the value of m_nFormat and the case number in Example, so the
    // order must stay the same in both.
    for (const char *t : {"標準", "%", "日付：西暦", "日付：元号", "桁区切り", "通貨"})
        m_comboFormat->addItem(U(t));
    m_labelFormat = new QLabel(U("数値の書式(&F)"), this);
    ui::SetControlId(m_labelFormat, 1742);
    m_labelFormat->setBuddy(m_comboFormat);
    m_staticExample = new QLabel(this);
    ui::SetControlId(m_staticExample, 1712);
    grid->addWidget(m_labelFormat, 1, 0);
    grid->addWidget(m_comboFormat, 1, 1);
    grid->addWidget(m_staticExample, 2, 1);

    m_groupAddress = new QGroupBox(U("住所"), this);
    ui::SetControlId(m_groupAddress, 1718);
    auto *a = new QGridLayout(m_groupAddress);
    m_checkKanji = new QCheckBox(U("数字を漢数字に変換する(&N)"), m_groupAddress);
    ui::SetControlId(m_checkKanji, 1713);
    m_checkNotHorizontal = new QCheckBox(U("横書き時には変換しない(&Y)"), m_groupAddress);
    ui::SetControlId(m_checkNotHorizontal, 1714);
    m_checkDash = new QCheckBox(U("「ー」を変換する(&H)"), m_groupAddress);
    ui::SetControlId(m_checkDash, 1716);
    m_comboJoiner = new QComboBox(m_groupAddress);
    ui::SetControlId(m_comboJoiner, 1717);
    for (const char *t : {"の", "ノ", "-", "ー"})
        m_comboJoiner->addItem(U(t));
    m_labelJoiner = new QLabel(U("変換する文字"), m_groupAddress);
    ui::SetControlId(m_labelJoiner, 1746);
    a->addWidget(m_checkKanji, 0, 0, 1, 2);
    a->addWidget(m_checkNotHorizontal, 1, 0, 1, 2);
    a->addWidget(m_checkDash, 2, 0, 1, 2);
    a->addWidget(m_labelJoiner, 3, 0);
    a->addWidget(m_comboJoiner, 3, 1);
    grid->addWidget(m_groupAddress, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    connect(m_comboFormat, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_staticExample->setText(Example(i)); });
    // These two boxes each switch another control on or off, so a toggle runs Enable again.
    connect(m_checkKanji, &QCheckBox::toggled, this, [this] { Enable(); });
    connect(m_checkDash, &QCheckBox::toggled, this, [this] { Enable(); });
}

QString CFrameAttr::Example(int format)
{
    switch (format) {
    case 1: return U("例） 85%");
    case 2: return U("例） 2016年3月20日");
    case 3: return U("例） 平成28年3月20日");
    case 4: return U("例） 1,980");
    case 5: return U("例） ￥1,980");
    default: return {};
    }
}

bool CFrameAttr::OnInitDialog()
{
    // The joiner is stored as code page 932 text and looked up by its wording, not by index. A
    // text that is not in the list selects the first entry.
    const int joiner = m_comboJoiner->findText(codepage::toUnicode(m_strJoiner));
    m_comboJoiner->setCurrentIndex(joiner >= 0 ? joiner : 0);
    m_checkHalf->setChecked(m_bHalfToFull);
    // A number outside 0 to 5 falls back to the first format.
    m_comboFormat->setCurrentIndex(m_nFormat >= 0 && m_nFormat <= 5 ? m_nFormat : 0);
    m_checkDash->setChecked(m_bConvertDash);
    m_checkKanji->setChecked(m_bKanji);
    m_checkNotHorizontal->setChecked(m_bNotHorizontal);
    // Set by hand because currentIndexChanged stays silent when the index is already the wanted
    // one.
    m_staticExample->setText(Example(m_comboFormat->currentIndex()));
    Enable();
    return true;
}

// Role 0 opens the half-width and format controls, roles 2 and 3 the address group, and any other
// role neither. Two address controls also need their own box: the horizontal option needs the
// kanji box, and the joiner needs the dash box.
void CFrameAttr::Enable()
{
    const bool other = m_nRole == 0;
    const bool address = m_nRole == 2 || m_nRole == 3;
    m_checkHalf->setEnabled(other);
    m_comboFormat->setEnabled(other);
    m_labelFormat->setEnabled(other);
    m_groupAddress->setEnabled(address);
    m_checkKanji->setEnabled(address);
    m_checkDash->setEnabled(address);
    m_labelJoiner->setEnabled(address);
    m_checkNotHorizontal->setEnabled(address && m_checkKanji->isChecked());
    m_comboJoiner->setEnabled(address && m_checkDash->isChecked());
}

// Disabled controls are read as well, so settings that do not apply to the role are kept. There is
// nothing to refuse, hence the constant true.
bool CFrameAttr::OnKillActive()
{
    m_bHalfToFull = m_checkHalf->isChecked();
    m_nFormat = m_comboFormat->currentIndex();
    m_bConvertDash = m_checkDash->isChecked();
    m_bKanji = m_checkKanji->isChecked();
    m_bNotHorizontal = m_checkNotHorizontal->isChecked();
    m_strJoiner = codepage::fromUnicodeLossy(m_comboJoiner->currentText());
    return true;
}
