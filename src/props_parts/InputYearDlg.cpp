/*
 * Asks for a year and a month as text and ends with 1 only when both are in range. The opener sets
 * m_strYear and m_strMonth before the dialog runs and reads them afterwards. Both buttons go
 * through the dialog's own handlers, so OnOK can refuse and keep the dialog open.
 */
#include "props_parts/InputYearDlg.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "platform/Messages.h"
#include "props_parts/Calender.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Built from the same constants OnOK checks against, so message and check stay in step. The month
// limits are literals in both places and have to be changed together.
QString YearRange()
{
    return QString::fromUtf8("年は %1 ～ %2 までの間で指定して下さい。").arg(CCalender::kFirstYear).arg(CCalender::kLastYear);
}

QString MonthRange()
{
    return QStringLiteral("月は 1 ～ 12 までの間で指定して下さい。");
}

} // namespace

CInputYearDlg::CInputYearDlg(QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("年月指定"));
    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("年は西暦で入力してください。"), this));
    auto *grid = new QGridLayout;
    m_editYear = new QLineEdit(this);
    m_editMonth = new QLineEdit(this);
    ui::SetControlId(m_editYear, 1002);
    ui::SetControlId(m_editMonth, 1004);
    SetNumberHints(m_editYear, false);
    SetNumberHints(m_editMonth, false);
    // No length limit: every digit typed is kept and a number out of range
    // refused at OK, never cut to another number by a box that stopped
    // taking keys ("20270" typed became 2027).
    m_editYear->setFixedWidth(60);
    m_editMonth->setFixedWidth(40);
    grid->addWidget(m_editYear, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("年"), this), 0, 1);
    grid->addWidget(m_editMonth, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("月"), this), 0, 3);
    grid->setColumnStretch(4, 1);
    top->addLayout(grid);
    auto *box = new QDialogButtonBox(this);
    auto *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    auto *cancel = box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    ui::SetControlId(ok, 1);
    ui::SetControlId(cancel, 2);
    ok->setDefault(true);
    top->addWidget(box);
    // The button box only sends signals and closes nothing itself, which leaves the decision to
    // OnOK.
    connect(box, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(box, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
}

bool CInputYearDlg::OnInitDialog()
{
    // Shown as the opener gave them; a value out of range is refused only at OK.
    m_editYear->setText(m_strYear);
    m_editMonth->setText(m_strMonth);
    return true;
}

void CInputYearDlg::OnOK()
{
    // The texts are stored before they are checked, so after a refusal the members hold the
    // refused input. They are valid only once the dialog has ended with 1.
    m_strYear = m_editYear->text();
    m_strMonth = m_editMonth->text();
    const int year = sheetdlg::fieldInteger(m_strYear);
    const int month = sheetdlg::fieldInteger(m_strMonth);
    // Both limits are allowed: 1970 and 2037 pass, 2038 is refused. With year and month both
    // wrong, only the year is reported first.
    if (year < CCalender::kFirstYear || year > CCalender::kLastYear) {
        messageBox(YearRange(), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_editYear);
        return;
    }
    if (month < 1 || month > 12) {
        messageBox(MonthRange(), MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(m_editMonth);
        return;
    }
    EndDialog(1);
}
