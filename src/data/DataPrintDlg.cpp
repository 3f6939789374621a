/*
 * Turns the user's choice into a list of zero-based record indices that replaces the caller's list
 * when OK is accepted. The settings live both in members and in controls; DoDataExchange copies
 * them one way or the other, and handlers call it with true before they rely on the members.
 * CollectRecords is the one place that interprets the range, whether to enable the list button, to
 * fill the list dialog or to produce the result. Until OnOK has accepted everything, the caller's
 * list stays as it was. The printer name and number of copies are left in members for the caller
 * to read afterwards.
 */
#include "data/DataPrintDlg.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "app/VeskPrintApp.h"
#include "document/VeskDoc.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/print/Printers.h"
#include "platform/ui/Application.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/Frames.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

// Both the document and the index list are held by reference, so they have to outlive the dialog.
CDataPrintDlg::CDataPrintDlg(const CVeskDoc &doc, std::vector<int> &printIndices, QWidget *parent)
    : ui::Dialog(parent), m_doc(doc), m_indices(printIndices)
{
    setWindowTitle(QStringLiteral("データの印刷"));
    ui::SetControlId(this, 335);
    m_textPrinter = ui::WithControlId(new QLabel, 1554);
    m_buttonSetup = ui::WithControlId(new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀ設定")), 1375);
    // The position of a button in this array is its Range value; DoDataExchange and OnOK index it
    // that way.
    m_radios = {ui::WithControlId(new QRadioButton(QStringLiteral("すべて(&A)")), 719),
                ui::WithControlId(new QRadioButton(QStringLiteral("範囲指定(&G)")), 720),
                ui::WithControlId(new QRadioButton(QStringLiteral("一覧表でﾁｪｯｸしたもの(&C)")), 721)};
    m_spinFirst = ui::WithControlId(new NumberSpinBox, 1532);
    m_spinLast = ui::WithControlId(new NumberSpinBox, 724);
    m_spinCopies = ui::WithControlId(new NumberSpinBox, 1121);
    m_buttonList = ui::WithControlId(new QPushButton(QStringLiteral("印刷一覧")), 1194);
    // Changing the choice toggles two buttons, one off and one on. Reacting only to the one
    // switched on runs OnRangeChange once per change, with the new button already checked.
    for (QRadioButton *r : m_radios)
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OnRangeChange();
        });
    connect(m_buttonList, &QPushButton::clicked, this, [this] { OnShowList(); });
    // The printer setup is the application's: the command goes up to it.
    connect(m_buttonSetup, &QPushButton::clicked, this, [this] {
        // The name and the copies limit are read again only if the frame reports that it carried
        // out the command.
        if (ui::Application *app = ui::Application::Get())
            if (ui::MainFrame *frame = app->GetMainWnd(); frame && frame->ExecuteCommand(ui::ID_FILE_PRINT_SETUP))
                ReadPrinterInfo();
    });
    // Without a main window there is nobody to run the printer setup, so its button is disabled.
    m_buttonSetup->setEnabled(ui::Application::Get() && ui::Application::Get()->GetMainWnd());

    auto *printer = new QHBoxLayout;
    printer->addWidget(new QLabel(QStringLiteral("プリンタ:")));
    printer->addWidget(m_textPrinter, 1);
    printer->addWidget(m_buttonSetup);
    auto *rangeBox = new QGroupBox(QStringLiteral("印刷範囲"));
    auto *grid = new QGridLayout(rangeBox);
    grid->addWidget(m_radios[0], 0, 0, 1, 4);
    grid->addWidget(m_radios[1], 1, 0);
    // The buddy makes the label's shortcut letter move the focus to the number box beside it.
    auto labelFor = [](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(m_spinFirst, 1, 1);
    grid->addWidget(labelFor(QStringLiteral("件めから(&F)"), m_spinFirst), 1, 2);
    grid->addWidget(m_spinLast, 2, 1);
    grid->addWidget(labelFor(QStringLiteral("件めまで(&T)"), m_spinLast), 2, 2);
    grid->addWidget(m_radios[2], 3, 0, 1, 4);
    auto *copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("印刷部数")));
    copies->addWidget(m_spinCopies);
    copies->addStretch();
    copies->addWidget(m_buttonList);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui::SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(printer);
    layout->addWidget(rangeBox);
    layout->addLayout(copies);
    layout->addWidget(buttons);
}

void CDataPrintDlg::ReadPrinterInfo()
{
    // The program's printer, as its printer setup chose it.
    const CVeskPrintApp *app = CVeskPrintApp::Get();
    // Without the application object the name comes from PrinterOrPdfFile, as it does in
    // CDataView::OnListPrint.
    m_strPrinter = app ? app->ProgramPrinter() : printing::PrinterOrPdfFile(QString());
    m_textPrinter->setText(printing::ShownPrinterName(m_strPrinter));
    // The print system makes the copies of a job for every printer.
    m_nCopiesLimit = 99;
    // The value is brought into the limits before the box shows it: 0 becomes 1 and 150 becomes
    // 99.
    m_nCopies = std::clamp(m_nCopies, 1, m_nCopiesLimit);
    m_spinCopies->setRange(1, m_nCopiesLimit);
    m_spinCopies->setValue(m_nCopies);
}

bool CDataPrintDlg::OnInitDialog()
{
    ReadPrinterInfo();
    const int count = int(m_doc.Records.size());
    // Choosing the checked records is offered only if at least one record carries a check mark.
    m_radios[kChecked]->setEnabled(
        std::any_of(m_doc.Records.begin(), m_doc.Records.end(), [](const auto &r) { return r->check != 0; }));
    // The range starts out as the whole table. An empty table still gives 1, so that the boxes
    // keep a valid range of 1 to 1.
    m_nLast = std::max(1, count);
    // The limits have to be set before the values are written, because a spin box forces a value
    // into its current range. With 250 records, 250 would otherwise be cut down to the box's
    // earlier maximum.
    for (QSpinBox *s : {m_spinFirst, m_spinLast})
        s->setRange(1, std::max(1, count));
    DoDataExchange(false);
    // The radio button's signal was blocked during the exchange, so the enabled states are set by
    // this explicit call.
    OnRangeChange();
    return true;
}

// With save true the controls are read into the members, otherwise the members are shown in the
// controls.
void CDataPrintDlg::DoDataExchange(bool save)
{
    if (save) {
        for (int i = 0; i < 3; ++i)
            if (m_radios[size_t(i)]->isChecked())
                m_nRange = i;
        m_nFirst = m_spinFirst->value();
        m_nLast = m_spinLast->value();
        m_nCopies = m_spinCopies->value();
    } else {
        // Checking the button would otherwise run OnRangeChange, which reads the controls back
        // into the members. The boxes are not filled yet at that point, so their old numbers would
        // overwrite m_nFirst, m_nLast and m_nCopies.
        const QSignalBlocker block(m_radios[size_t(m_nRange)]);
        m_radios[size_t(m_nRange)]->setChecked(true);
        m_spinFirst->setValue(m_nFirst);
        m_spinLast->setValue(m_nLast);
        m_spinCopies->setValue(m_nCopies);
    }
}

void CDataPrintDlg::OnRangeChange()
{
    // The members are refreshed first, as CollectRecords goes by m_nRange and not by the buttons.
    DoDataExchange(true);
    m_spinFirst->setEnabled(m_nRange == kRange);
    m_spinLast->setEnabled(m_nRange == kRange);
    // With both pointers null the call only answers whether the choice holds a record. Typing
    // other numbers needs no new test, since numbers beyond a filled table still name its last
    // record.
    m_buttonList->setEnabled(CollectRecords(nullptr, nullptr));
}

bool CDataPrintDlg::CollectRecords(std::vector<std::string> *lines, std::vector<int> *indices) const
{
    const int count = int(m_doc.Records.size());
    int first = 1, last = count;
    if (m_nRange == kRange) {
        // The two numbers may be given in either order: 8 and 3 mean records 3 to 8. In a table of
        // 5 records, 3 and 12 become 3 to 5, and 8 and 12 become record 5 alone.
        first = std::min(m_nFirst, m_nLast);
        last = std::max(m_nFirst, m_nLast);
        // Numbers typed past the table name its last record.
        first = std::clamp(first, 1, std::max(1, count));
        last = std::clamp(last, 1, count);
    }
    bool any = false;
    for (int n = first; n <= last && n <= count; ++n) {
        const MERGERECORD &rec = *m_doc.Records[size_t(n - 1)];
        if (m_nRange == kChecked && rec.check == 0)
            continue;
        any = true;
        // Record numbers count from 1 and indices from 0, so record 3 is handed over as 2.
        if (indices)
            indices->push_back(n - 1);
        if (lines) {
            // Numbers are padded to three places, so record 7 starts its line with two spaces.
            // Sixteen bytes hold the longest int together with the space and the terminator.
            char number[16];
            std::snprintf(number, sizeof number, "%3d ", n);
            std::string line = number;
            // The first five columns are the A to E that the list dialog's note speaks of. The
            // line stays in the records' own encoding and is converted when the dialog shows it.
            for (size_t c = 0; c < 5; ++c) {
                line += rec.Cell(c);
                line += ' ';
            }
            lines->push_back(std::move(line));
        }
    }
    return any;
}

void CDataPrintDlg::OnShowList()
{
    // Numbers typed since the last change of range are not in the members yet.
    DoDataExchange(true);
    std::vector<std::string> lines;
    if (!CollectRecords(&lines, nullptr)) {
        messageBox(QStringLiteral("印刷データがありません"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // A handler set by the caller takes the place of the modal dialog.
    if (showList) {
        showList(lines);
        return;
    }
    CPrintDataListDlg dlg(lines, this);
    dlg.DoModal();
}

void CDataPrintDlg::OnOK()
{
    // A number the boxes cannot read (a fraction, a comma, an emptied box)
    // is refused, never printed as the number the box showed before.
    if (m_radios[size_t(kRange)]->isChecked())
        for (NumberSpinBox *s : {m_spinFirst, m_spinLast})
            if (!s->TypedValue()) {
                // The range boxes are checked only if the range is chosen, so an unreadable number
                // there does not stop the printing of all or of the checked records. The copies
                // box below is checked for every choice.
                RefuseNumberField(s, WholeRangeMessage(s->minimum(), s->maximum()), this);
                return;
            }
    if (!m_spinCopies->TypedValue()) {
        RefuseNumberField(m_spinCopies,
                          QStringLiteral("印刷枚数は %1 から %2 の間で指定してください。").arg(1).arg(m_nCopiesLimit), this);
        return;
    }
    // The typed numbers are taken over only after they have proved readable.
    DoDataExchange(true);
    std::vector<int> indices;
    if (!CollectRecords(nullptr, &indices)) {
        messageBox(QStringLiteral("印刷データがありません"), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    if (m_nCopies < 1 || m_nCopies > m_nCopiesLimit) {
        messageBox(QStringLiteral("印刷枚数は %1 から %2 の間で指定してください。").arg(1).arg(m_nCopiesLimit), MB_OK | MB_ICONEXCLAMATION, this);
        return;
    }
    // This is the only place that writes the caller's list, so a refused or cancelled dialog
    // leaves the earlier indices in it.
    m_indices = std::move(indices);
    EndDialog(IDOK);
}

CPrintDataListDlg::CPrintDataListDlg(const std::vector<std::string> &lines, QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("印刷一覧"));
    ui::SetControlId(this, 537);
    m_list = ui::WithControlId(new QListWidget, 1698);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setMinimumSize(420, 240);
    // The items hold converted copies, so the lines are not needed once the dialog is built.
    for (const std::string &line : lines)
        m_list->addItem(codepage::toUnicode(line));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(new QLabel(QStringLiteral("AからEの項目まで表示されます。")));
    layout->addWidget(buttons);
}
