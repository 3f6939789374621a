/*
 * Shows the devices handed in by the caller and brings back the name of the one picked. The
 * constructor adds one row for each entry of m_devices in the same order, so a row number is also
 * an index into that vector; sorting or filtering the list would break this. A double click and
 * the 選択 button both end in OnOK, which turns the row back into a name.
 */
#include "image/ScannerSelectDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CScannerSelectDlg::CScannerSelectDlg(std::vector<scanner::Device> devices, const QString &current, QWidget *parent)
    : ui::Dialog(parent), m_strName(current), m_devices(std::move(devices)), m_pList(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("スキャナーの選択"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("使用するスキャナーを選んでください。"), this));
    ui::SetControlId(m_pList, 1000);
    for (const auto &d : m_devices) {
        const QString label = QStringLiteral("%1 %2 (%3)").arg(d.vendor, d.model, d.name);
        m_pList->addItem(label.trimmed());
        if (d.name == current)
            m_pList->setCurrentRow(m_pList->count() - 1);
    }
    // The current name may match no device found; the first row is then selected, so OnOK has a
    // row to work with.
    if (m_pList->currentRow() < 0 && m_pList->count() > 0)
        m_pList->setCurrentRow(0);
    layout->addWidget(m_pList);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("選択"), this);
    ui::SetControlId(ok, 1);
    ok->setDefault(true);
    ok->setEnabled(m_pList->count() > 0);
    auto *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    ui::SetControlId(cancel, 2);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

void CScannerSelectDlg::OnOK()
{
    const int row = m_pList->currentRow();
    // With no row selected currentRow is -1, and the dialog stays open.
    if (row < 0 || size_t(row) >= m_devices.size())
        return;
    m_strName = m_devices[size_t(row)].name;
    EndDialog(1);
}
