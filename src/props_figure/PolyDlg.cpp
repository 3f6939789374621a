/*
 * Asks for the form of a regular polygon: its number of corners, plain or star shape, and the
 * star's ratio. The caller sets the public members before the run, OnInitDialog copies them into
 * the fields, and OnOK writes them back only when both numbers are valid. A cancelled or refused
 * dialog therefore leaves the members as they were given.
 */
#include "props_figure/PolyDlg.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "platform/Messages.h"
#include "props_figure/FigurePageTools.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace figpage;

CPolyDlg::CPolyDlg(QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("正多角形の設定"));
    auto *layout = new QHBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("形状(&S)"), this);
    auto *g = new QGridLayout(group);
    m_polygon = new QRadioButton(QStringLiteral("多角形"), group);
    m_star = new QRadioButton(QStringLiteral("星形"), group);
    ui::SetControlId(m_polygon, 1391);
    ui::SetControlId(m_star, 1530);
    g->addWidget(m_polygon, 0, 0);
    g->addWidget(m_star, 0, 1);
    // Both edits must exist before the labels and arrows below, which are given pointers to them.
    m_count = NumberEdit(group, 1358, 48);
    m_ratio = NumberEdit(group, 1531, 48);
    g->addWidget(Label(group, "多角形の角数(&K)", 0, m_count), 1, 0);
    g->addWidget(m_count, 1, 1);
    // The limits 3 to 60, and 0 to 100 for the ratio, are repeated in OnInitDialog and OnOK;
    // change them together.
    g->addWidget(IntegerArrows(group, 1513, m_count, 3, 60), 1, 2);
    g->addWidget(Label(group, "比率(&A)", 0, m_ratio), 2, 0);
    g->addWidget(m_ratio, 2, 1);
    m_ratioSpin = IntegerArrows(group, 1520, m_ratio, 0, 100);
    g->addWidget(m_ratioSpin, 2, 2);
    g->addWidget(Label(group, "%"), 2, 3);
    layout->addWidget(group);

    auto *buttons = new QVBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK(&O)"), this);
    ui::SetControlId(ok, 1);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    ui::SetControlId(cancel, 2);
    auto *help = new QPushButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), this);
    ui::SetControlId(help, 57670);
    help->setEnabled(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // clicked fires for the user's clicks but not for setChecked(), so OnInitDialog has to call
    // UpdateRatio() itself.
    connect(m_polygon, &QRadioButton::clicked, this, [this] { UpdateRatio(); });
    connect(m_star, &QRadioButton::clicked, this, [this] { UpdateRatio(); });
}

bool CPolyDlg::OnInitDialog()
{
    // A value outside the limits is pulled to the nearest one, so 2 shows as 3 and 100 as 60; the
    // member itself changes only on OK.
    m_count->setText(QString::number(std::clamp(m_nVertexCount, 3, 60)));
    m_ratio->setText(QString::number(std::clamp(m_nStarRatio, 0, 100)));
    m_polygon->setChecked(m_nStar == 0);
    m_star->setChecked(m_nStar != 0);
    UpdateRatio();
    return true;
}

void CPolyDlg::UpdateRatio()
{
    m_ratio->setEnabled(m_star->isChecked());
    m_ratioSpin->setEnabled(m_star->isChecked());
}

void CPolyDlg::OnOK()
{
    // Whole numbers only: "6.7" is refused, not taken as a hexagon.
    const std::optional<int> count = WholeNumberIn(m_count->text(), 3, 60);
    // The ratio is checked for a plain polygon too, although its field is disabled then.
    const std::optional<int> ratio = WholeNumberIn(m_ratio->text(), 0, 100);
    if (!count) {
        RefuseNumberField(m_count, QStringLiteral("角数は３～６０の間で指定してください。"), this);
        return;
    }
    if (!ratio) {
        RefuseNumberField(m_ratio, QStringLiteral("比率は０～１００の間で指定してください。"), this);
        return;
    }
    // Nothing is stored until both checks have passed, so a refusal cannot leave half of the input
    // behind.
    m_nVertexCount = *count;
    m_nStarRatio = *ratio;
    m_nStar = m_star->isChecked() ? 1 : 0;
    EndDialog(1);
}
