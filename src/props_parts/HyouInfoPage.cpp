/*
 * Edits a table's row and column counts, lines and cell fill in m_record, the page's own copy of
 * the settings. OnInitDialog shows the record in the controls, and OnKillActive checks the input
 * and writes it back when the page is left. The counts are handled here, while the line and fill
 * groups are left to m_groups, which works on the same record.
 */
#include "props_parts/HyouInfoPage.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "foundation/widgets/AttributeComboBox.h"
#include "platform/Messages.h"
#include "props_parts/SpinBuddy.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxRowsCols = 64;

} // namespace

// Only builds the controls; no value is shown until OnInitDialog, so the opener can replace the
// default record in between.
CHyouInfoPage::CHyouInfoPage(PaletteColors &palette, QWidget *parent)
    : ui::PropertyPage(QStringLiteral("表罫線"), parent), m_record(hyou::DefaultRecord()), m_palette(palette)
{
    auto *top = new QVBoxLayout(this);
    auto *counts = new QHBoxLayout;
    m_editRows = new QLineEdit(this);
    m_editCols = new QLineEdit(this);
    SetNumberHints(m_editRows, false);
    SetNumberHints(m_editCols, false);
    m_spinRows = new SpinButton(this);
    m_spinCols = new SpinButton(this);
    ui::SetControlId(m_editRows, 1654);
    ui::SetControlId(m_spinRows, 1657);
    ui::SetControlId(m_editCols, 1656);
    ui::SetControlId(m_spinCols, 1658);
    counts->addWidget(new QLabel(QStringLiteral("行数"), this));
    counts->addWidget(m_editRows);
    counts->addWidget(m_spinRows);
    counts->addSpacing(16);
    counts->addWidget(new QLabel(QStringLiteral("列数"), this));
    counts->addWidget(m_editCols);
    counts->addWidget(m_spinCols);
    counts->addStretch();
    top->addLayout(counts);
    for (auto [edit, spin] : {std::pair{m_editRows, m_spinRows}, std::pair{m_editCols, m_spinCols}}) {
        edit->setFixedWidth(40);
        AttachSpinBuddy(spin, edit);
    }
    m_groups.Build(this, top, m_palette, m_record, runPalette);
    top->addStretch();
}

bool CHyouInfoPage::OnInitDialog()
{
    m_spinRows->setRange(1, kMaxRowsCols);
    m_spinCols->setRange(1, kMaxRowsCols);
    m_editRows->setText(QString::number(m_record.Rows()));
    m_editCols->setText(QString::number(m_record.Cols()));
    m_spinRows->setPos(m_record.Rows());
    m_spinCols->setPos(m_record.Cols());
    m_groups.Load();
    return true;
}

void CHyouInfoPage::UpdateControlStates()
{
    m_groups.UpdateStates();
}

bool CHyouInfoPage::OnKillActive()
{
    // The counts come from the edits' text, not from the spin buttons, because a typed number need
    // not lie within the range of the spin buttons.
    const int rows = sheetdlg::fieldInteger(m_editRows->text());
    const int cols = sheetdlg::fieldInteger(m_editCols->text());
    const bool rowsRight = rows >= 1 && rows <= kMaxRowsCols;
    if (!rowsRight || cols < 1 || cols > kMaxRowsCols) {
        messageBox(QString::fromUtf8("行数は%1～%2,列数は%3～%4の範囲で指定して下さい。")
                       .arg(1)
                       .arg(kMaxRowsCols)
                       .arg(1)
                       .arg(kMaxRowsCols),
                   MB_OK | MB_ICONEXCLAMATION, this);
        // Rows win when both counts are wrong: 0 rows and 70 columns puts the focus on the rows, 5
        // rows and 65 columns on the columns.
        QLineEdit *culprit = rowsRight ? m_editCols : m_editRows;
        culprit->setFocus();
        culprit->selectAll();
        return false;
    }
    // Counts go in last, so a refused width leaves those in the record as they were.
    if (!m_groups.CheckAndStore(this))
        return false;
    m_record.SetCounts(rows, cols);
    return true;
}
