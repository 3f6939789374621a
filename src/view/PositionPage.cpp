/*
 * The property page for a part's position, size, angle, wizard role and do-not-print flag. The
 * values live in members, mostly as text: OnInitDialog puts them into the controls and remembers
 * the opening text, TakeControls reads them back, and the checks run when the page is left. Text
 * that still equals its opening text is not checked again, so old values outside the limits do not
 * block the page. m_bInitialized separates filling from editing: until it is set, changes do not
 * mark the page modified and nothing is read back.
 */
#include "view/PositionPage.h"
#include "foundation/ClampedInt.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "foundation/widgets/ShownNumber.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/ui/Dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

// For example 12.39 becomes 123 tenths and shows as 12.3, while 12.04 becomes 120 tenths and shows
// as 12.
QString CompactTenths(double value)
{
    // Tenths truncated toward zero; a whole number shows without decimals.
    const long long c = ClampedTrunc<long long>(value * 10);
    if (c % 10 != 0)
        return QString::asprintf("%.1f", double(c) / 10);
    return QString::number(c / 10);
}

} // namespace

// Calls step with 1 for the up button and -1 for the down button, again and again while a button
// is held.
QWidget *MakeUpDownArrows(QWidget *parent, unsigned id, std::function<void(int)> step)
{
    auto *box = new QWidget(parent);
    ui::SetControlId(box, id);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int dir : {1, -1}) {
        auto *b = new QToolButton(box);
        b->setArrowType(dir > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        // The buttons take no focus, so a click leaves it in the box being edited.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QToolButton::clicked, box, [step, dir] { step(dir); });
        layout->addWidget(b);
    }
    return box;
}

// The index in this table is also the row in the combo box: OnInitDialog adds the rows in this
// order and CheckAngle turns the row back into a code. Row 0 has to stay the "not used" entry,
// because an unknown code falls back to it.
const CPositionPage::WizardRole CPositionPage::kWizardRoles[21] = {
    {0, "ウィザードで使用しない"}, {10, "名前"},          {20, "郵便番号"},       {30, "住所"},
    {40, "会社名"},                {50, "部署名"},        {60, "役職"},           {70, "TEL1(デフォルト)"},
    {71, "TEL2"},                  {80, "Mail"},          {90, "品名"},           {100, "テキスト"},
    {11, "名前(宛名)"},            {21, "郵便番号(宛名)"}, {31, "住所1(宛名)"},    {32, "住所2(宛名)"},
    {41, "会社名(宛名)"},          {51, "部署名1(宛名)"},  {52, "部署名2(宛名)"},  {61, "役職(宛名)"},
    {72, "TEL(宛名)"},
};

CPositionPage::CPositionPage(QWidget *parent) : ui::PropertyPage(QStringLiteral("位置"), parent)
{
    auto edit = [this](unsigned id) {
        auto *e = new QLineEdit(this);
        ui::SetControlId(e, id);
        e->setFixedWidth(72);
        e->setAlignment(Qt::AlignRight);
        // Any change after the page was filled, typed or stepped.
        QObject::connect(e, &QLineEdit::textChanged, this, [this] {
            if (m_bInitialized)
                SetModified();
        });
        SetNumberHints(e, true);
        return e;
    };
    // StepControl finds the box from this id, so an arrow pair with a new id needs a case there as
    // well.
    auto arrows = [this](unsigned id) { return MakeUpDownArrows(this, id, [this, id](int s) { StepControl(id, s); }); };
    auto mm = [this] { return new QLabel(QStringLiteral("mm"), this); };
    // A label with its access key, which moves the focus to its box.
    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };

    auto *layout = new QVBoxLayout(this);
    auto *posGroup = new QGroupBox(QStringLiteral("ﾌﾞﾛｯｸの座標"), this);
    auto *pos = new QGridLayout(posGroup);
    m_editX = edit(1129);
    m_editY = edit(1130);
    pos->addWidget(label("X座標(&X)", m_editX), 0, 0);
    pos->addWidget(m_editX, 0, 1);
    pos->addWidget(arrows(1526), 0, 2);
    pos->addWidget(mm(), 0, 3);
    pos->addWidget(label("Y座標(&Y)", m_editY), 1, 0);
    pos->addWidget(m_editY, 1, 1);
    pos->addWidget(arrows(1527), 1, 2);
    pos->addWidget(mm(), 1, 3);
    pos->setColumnStretch(4, 1);
    layout->addWidget(posGroup);

    auto *sizeGroup = new QGroupBox(QStringLiteral("ﾌﾞﾛｯｸの大きさ"), this);
    auto *size = new QGridLayout(sizeGroup);
    m_editWidth = edit(1128);
    m_editHeight = edit(1113);
    m_spinWidth = arrows(1525);
    m_spinHeight = arrows(1509);
    // The plain labels share their grid cells with the width and height boxes; OnInitDialog shows
    // one or the other by m_bSizeEditable.
    m_staticWidth = new QLabel(this);
    m_staticHeight = new QLabel(this);
    ui::SetControlId(m_staticWidth, 1568);
    ui::SetControlId(m_staticHeight, 1546);
    for (QLabel *s : {m_staticWidth, m_staticHeight}) {
        s->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        s->setFixedWidth(72);
        s->hide();
    }
    size->addWidget(label("幅(&W)", m_editWidth), 0, 0);
    size->addWidget(m_editWidth, 0, 1);
    size->addWidget(m_staticWidth, 0, 1);
    size->addWidget(m_spinWidth, 0, 2);
    size->addWidget(mm(), 0, 3);
    size->addWidget(label("高さ(&H)", m_editHeight), 1, 0);
    size->addWidget(m_editHeight, 1, 1);
    size->addWidget(m_staticHeight, 1, 1);
    size->addWidget(m_spinHeight, 1, 2);
    size->addWidget(mm(), 1, 3);
    size->setColumnStretch(4, 1);
    layout->addWidget(sizeGroup);
    // A second handler on the same signal as the one made in edit: that one marks the page
    // modified, this one makes the other side follow.
    QObject::connect(m_editWidth, &QLineEdit::textChanged, this, [this] { SideEdited(true); });
    QObject::connect(m_editHeight, &QLineEdit::textChanged, this, [this] { SideEdited(false); });

    auto *angle = new QGridLayout;
    m_editAngle = edit(1106);
    auto *angleLabel = label("ﾌﾞﾛｯｸの回転角度(&R)", m_editAngle);
    ui::SetControlId(angleLabel, 1014);
    auto *degrees = new QLabel(QStringLiteral("度"), this);
    ui::SetControlId(degrees, 1539);
    angle->addWidget(angleLabel, 0, 0);
    angle->addWidget(m_editAngle, 0, 1);
    angle->addWidget(arrows(1503), 0, 2);
    angle->addWidget(degrees, 0, 3);
    m_labelWizard = new QLabel(QStringLiteral("ｳｨｻﾞｰﾄﾞ用ﾌﾗｸﾞ"), this);
    ui::SetControlId(m_labelWizard, 1777);
    m_listWizard = new QComboBox(this);
    ui::SetControlId(m_listWizard, 1776);
    m_listWizard->setMinimumContentsLength(20);
    m_listWizard->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    angle->setColumnStretch(4, 1);
    layout->addLayout(angle);
    auto *wizard = new QHBoxLayout;
    wizard->addWidget(m_labelWizard);
    wizard->addWidget(m_listWizard);
    wizard->addStretch();
    layout->addLayout(wizard);
    m_checkNoPrint = new QCheckBox(QStringLiteral("印刷しない"), this);
    ui::SetControlId(m_checkNoPrint, 1275);
    // Connected to clicked, which setChecked does not emit, so filling the page does not mark it
    // modified.
    QObject::connect(m_checkNoPrint, &QCheckBox::clicked, this, [this] { SetModified(); });
    layout->addWidget(m_checkNoPrint);
    layout->addStretch();
}

QString CPositionPage::Format(double value)
{
    return QString::asprintf("%.1f", value);
}

// Text that is no number counts as 0 here; the checks call ReadNumber themselves to tell the two
// apart.
double CPositionPage::ToNumber(const QString &text)
{
    return ReadNumber(text).value_or(0.0);
}

// The side is in tenths of the unit shown: 1234 shows as 123.4, and a typed 50 converts to 500.
// The converter gives a value for any text, as ToNumber turns an unreadable one into 0.
double CPositionPage::KeptSide(const QString &text, double side)
{
    return *KeptOrTyped(text, Format(side / 10), side,
                        [](const QString &t) { return std::optional(ToNumber(t) * 10); });
}

double CPositionPage::PartAngle(const QString &angleText)
{
    return CountedTheOtherWay(ToNumber(angleText));
}

// Turns an angle into the one measured in the opposite direction, in tenths of a degree within 0
// to 359.9. 30 is 300 tenths and gives 3600 - 300 = 3300, so 330; -30 gives 3900, which wraps to
// 300, so 30. Both 0 and 360 give 0, and further decimals are cut off: 90.57 counts as 90.5 and
// gives 269.5.
double CPositionPage::CountedTheOtherWay(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    const long long tenths = static_cast<long long>(std::trunc(std::fmod(degrees, 360.0) * 10));
    return double(((3600 - tenths) % 3600 + 3600) % 3600) / 10;
}

int CPositionPage::ToInteger(const QString &text)
{
    // Clamped before the cast, because converting a double outside the range of int is undefined.
    return int(std::clamp(std::trunc(ToNumber(text)), -1e9, 1e9));
}

bool CPositionPage::OnInitDialog()
{
    m_editWidth->setVisible(m_bSizeEditable);
    m_editHeight->setVisible(m_bSizeEditable);
    m_spinWidth->setVisible(m_bSizeEditable);
    m_spinHeight->setVisible(m_bSizeEditable);
    m_staticWidth->setVisible(!m_bSizeEditable);
    m_staticHeight->setVisible(!m_bSizeEditable);
    m_staticWidth->setText(m_strWidth);
    m_staticHeight->setText(m_strHeight);
    for (unsigned id : {1014u, 1106u, 1503u, 1539u})
        ui::FindControl(this, id)->setEnabled(m_bAngleEditable);

    // The proportion is taken once, from the size the page opens with.
    const double w0 = ToNumber(m_strWidth);
    const double h0 = ToNumber(m_strHeight);
    // Only the ratio of the longer side is set: a block of 20 by 40 gets a height ratio of 2, and
    // a square takes the first branch with 1. A zero shorter side gives 0 instead of a division by
    // zero.
    if (h0 >= w0)
        m_dHeightRatio = w0 != 0 ? h0 / w0 : 0;
    else
        m_dWidthRatio = h0 != 0 ? w0 / h0 : 0;

    m_nWizardMode = Profile::app().GetProfileInt("Settings", "WizardMode", 0);
    m_listWizard->clear();
    if (m_nWizardMode != 0) {
        int current = 0;
        for (int i = 0; i < 21; ++i) {
            m_listWizard->addItem(QString::asprintf("%4d : ", kWizardRoles[i].code) +
                                  QString::fromUtf8(kWizardRoles[i].name));
            // Row 0 also means "nothing found yet", so the first matching code wins and a code
            // missing from the table leaves row 0 selected.
            if (kWizardRoles[i].code == m_nWizardFlag && current == 0)
                current = i;
        }
        m_listWizard->setCurrentIndex(current);
    } else {
        m_listWizard->hide();
        m_labelWizard->hide();
    }
    // The order matters: the controls are filled while m_bInitialized is still false, then the
    // opening texts are kept for the checks, and only then do changes count as edits.
    PutControls();
    m_opened[0] = m_strX;
    m_opened[1] = m_strY;
    m_opened[2] = m_strWidth;
    m_opened[3] = m_strHeight;
    m_openedAngle = m_strAngle;
    m_bInitialized = true;
    return true;
}

void CPositionPage::PutControls()
{
    // Without the blockers, setting the width would run SideEdited, which could overwrite the
    // height with a computed value before its own text is set.
    const QSignalBlocker b1(m_editWidth), b2(m_editHeight);
    m_editX->setText(m_strX);
    m_editY->setText(m_strY);
    m_editWidth->setText(m_strWidth);
    m_editHeight->setText(m_strHeight);
    m_editAngle->setText(m_strAngle);
    m_checkNoPrint->setChecked(m_bNoPrint);
}

void CPositionPage::TakeControls()
{
    // Before OnInitDialog has filled the controls they are still empty, and reading them would
    // wipe the values the caller set.
    if (!m_bInitialized)
        return;
    m_strX = m_editX->text();
    m_strY = m_editY->text();
    // With a fixed size the texts handed in stay as they are. The wizard role is not read here but
    // in CheckAngle.
    if (m_bSizeEditable) {
        m_strWidth = m_editWidth->text();
        m_strHeight = m_editHeight->text();
    }
    m_strAngle = m_editAngle->text();
    m_bNoPrint = m_checkNoPrint->isChecked();
}

void CPositionPage::StepControl(unsigned upDownId, int step)
{
    if (step == 0)
        return;
    if (upDownId == 1503) {
        // The angle's arrows set whole degrees within 0 to 360.
        const int at = std::clamp(ToInteger(m_editAngle->text()) + step, 0, 360);
        // The decimals go before the step is added: 12.7 stepped up becomes 13, and 360 stepped up
        // stays 360.
        m_editAngle->setText(QString::number(at));
        SetModified();
        return;
    }
    QLineEdit *buddy = upDownId == 1526 ? m_editX
                       : upDownId == 1527 ? m_editY
                       : upDownId == 1525 ? m_editWidth
                       : upDownId == 1509 ? m_editHeight
                                          : nullptr;
    if (!buddy)
        return;
    // One step is 0.1, and the result is shown with one decimal. No limit applies here; CheckBlock
    // tests the range later. For a width or height the new text also runs SideEdited, so the
    // arrows keep the proportion just as typing does.
    buddy->setText(Format(ToNumber(buddy->text()) + step * 0.1));
    SetModified();
}

// Makes the other side follow an edit while the proportion is kept. Setting the follower's text
// emits textChanged and calls this method again for that side; the guard set by the first call
// makes the second clear it and return, so the two boxes do not keep changing each other.
void CPositionPage::SideEdited(bool width)
{
    TakeControls();
    // Each side's guard is set while it updates the other, whose own
    // change then ends here: one edit, one update.
    bool &updating = width ? m_bWidthChanging : m_bHeightChanging;
    bool &updatedBy = width ? m_bHeightChanging : m_bWidthChanging;
    if (!m_bKeepRatio || updatedBy) {
        updatedBy = false;
        return;
    }
    updating = true;
    const double typed = ToNumber(width ? m_strWidth : m_strHeight);
    const double own = width ? m_dWidthRatio : m_dHeightRatio;
    const double other = width ? m_dHeightRatio : m_dWidthRatio;
    // Take 20 by 40, with a height ratio of 2 and the width ratio at 1. Typing a width of 30 gives
    // 2 * 30 = 60 for the height; typing a height of 60 gives 1 * (60 / 2) = 30 for the width.
    const QString text = CompactTenths(other < own ? other * (typed / own) : other * typed);
    QLineEdit *edited = width ? m_editWidth : m_editHeight;
    QLineEdit *follower = width ? m_editHeight : m_editWidth;
    // Setting the same text emits no signal, so no second call would clear the guard. It is
    // cleared here instead, or the next real edit of the other side would be ignored.
    if (text != (width ? m_strHeight : m_strWidth))
        follower->setText(text);
    else
        updating = false;
    edited->setCursorPosition(int(edited->text().size()));
    SetModified();
}

// Checks the angle and, once it passes, stores the chosen wizard role, so a refused angle leaves
// the role unchanged. A page that was never opened passes.
bool CPositionPage::CheckAngle()
{
    if (!m_bInitialized)
        return true;
    TakeControls();
    // Whole degrees count: 360.9 is 360. An angle left as it came is not
    // read again.
    const std::optional<double> angle = ReadNumber(m_strAngle);
    // A changed text has to be a readable number. The range is tested after the decimals are cut,
    // so -0.5 counts as 0 and passes, while 361 is refused.
    if (m_strAngle != m_openedAngle && (!angle || std::trunc(*angle) < 0 || std::trunc(*angle) > 360)) {
        messageBox(QStringLiteral("角度は 0～360°の範囲で指定してください。"), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_editAngle);
        return false;
    }
    if (m_nWizardMode != 0 && m_listWizard->currentIndex() >= 0)
        m_nWizardFlag = kWizardRoles[m_listWizard->currentIndex()].code;
    return true;
}

// Checks position and size in the order of the table and stops at the first fault, so the user
// gets one message and the focus goes to that box.
bool CPositionPage::CheckBlock()
{
    if (!m_bInitialized)
        return true;
    TakeControls();
    // Within these a block and its turn stay inside the desk that a saved
    // layout may hold parts on.
    constexpr double kMaxPosition = 900.0, kMaxSide = 500.0;
    struct Box {
        const QString &text;
        QLineEdit *edit;
        double lo, hi;
        const char *message;
    };
    const Box boxes[] = {
        {m_strX, m_editX, -kMaxPosition, kMaxPosition, "X座標、Y座標は -900～900 mm の範囲で指定してください。"},
        {m_strY, m_editY, -kMaxPosition, kMaxPosition, "X座標、Y座標は -900～900 mm の範囲で指定してください。"},
        {m_strWidth, m_editWidth, 0, kMaxSide, "幅、高さは 0～500 mm の範囲で指定してください。"},
        {m_strHeight, m_editHeight, 0, kMaxSide, "幅、高さは 0～500 mm の範囲で指定してください。"},
    };
    // The index ties each row to m_opened, so the table has to keep the order X, Y, width, height;
    // rows 2 and 3 are the sides, skipped when the size is fixed.
    for (size_t i = 0; i < 4; ++i) {
        const Box &b = boxes[i];
        if (b.text == m_opened[i] || (i >= 2 && !m_bSizeEditable))
            continue;
        // Both limits are allowed: a width of 500 passes and 500.1 does not. Empty or unreadable
        // text is refused rather than taken as 0.
        if (const std::optional<double> v = ReadNumber(b.text); v && *v >= b.lo && *v <= b.hi)
            continue;
        messageBox(QString::fromUtf8(b.message), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(b.edit);
        return false;
    }
    return true;
}

bool CPositionPage::OnKillActive()
{
    // The flag works once: the page is held back without a message, and the next attempt runs the
    // checks again.
    if (m_bSkipNextCheck) {
        m_bSkipNextCheck = false;
        return false;
    }
    // The angle is looked at only when the block passed, so one attempt shows at most one message.
    return CheckBlock() && CheckAngle();
}

void CPositionPage::OnOK()
{
    // Leaves the final texts and the do-not-print flag in the members, where the page's owner can
    // read them.
    TakeControls();
}
