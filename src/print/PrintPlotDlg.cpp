/*
 * Lets the user choose a cutting plotter and, where a controller program is set, runs it before
 * the dialog may end with OK. ReadPlotterDrivers and MatchPlotters turn a list of driver names
 * into the queues for m_plotters, which has to be filled before OnInitDialog shows it. OnOK ties
 * the chosen row back to that list and goes through RunController, whose result decides whether
 * the dialog closes. While the controller runs, m_bRunning blocks OK, Cancel and the window's
 * close button alike.
 */
#include "print/PrintPlotDlg.h"

#include "platform/File.h"
#include "platform/Messages.h"
#include "platform/cutter/Cutter.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
constexpr int kModel = 1856;
constexpr int kCutFrame = 1857;
// A list of driver names is a few lines; more is not a list of ours.
constexpr qint64 kMaxFileBytes = 64 * 1024;
// Counts the names kept, not the lines read, because empty lines are never added to the list.
constexpr int kMaxLines = 1000;
} // namespace

QStringList ReadPlotterDrivers(const QString &path)
{
    QStringList drivers;
    QFile file(path);
    if (!OpenForReading(file))
        return drivers;
    // Reading stops at the limit even within a line, so the last name of a longer file may be cut
    // short.
    const QByteArray bytes = file.read(kMaxFileBytes);
    for (QByteArray line : bytes.split('\n')) {
        if (drivers.size() >= kMaxLines)
            break;
        // A file written on Windows ends its lines with a carriage return.
        if (line.endsWith('\r'))
            line.chop(1);
        // The text is taken as it stands, spaces included: "A\r\n\r\nB" gives "A" and "B", while
        // "A " would keep its space and not match a driver "A".
        if (!line.isEmpty())
            drivers << QString::fromUtf8(line);
    }
    return drivers;
}

// A name must equal the queue's make and model exactly, letter case included. With either list
// empty the result is empty, and the dialog then offers nothing to choose.
std::vector<printing::PrinterInfo> MatchPlotters(const QStringList &drivers,
                                                 const std::vector<printing::PrinterInfo> &printers)
{
    std::vector<printing::PrinterInfo> out;
    for (const printing::PrinterInfo &p : printers)
        for (const QString &d : drivers)
            if (d == p.makeModel)
                out.push_back(p);
    return out;
}

CPrintPlotDlg::CPrintPlotDlg(QWidget *parent) : ui::Dialog(parent)
{
    using sheetdlg::named;
    setWindowTitle(QStringLiteral("カッティング出力"));
    auto *grid = new QGridLayout(this);
    m_model = named(new QComboBox(this), kModel);
    m_model->setMinimumWidth(240);
    auto *modelLabel = new QLabel(QStringLiteral("機種名(&D)"), this);
    modelLabel->setBuddy(m_model);
    grid->addWidget(modelLabel, 0, 0);
    grid->addWidget(m_model, 0, 1);
    m_cutFrame = named(new QCheckBox(QStringLiteral("用紙枠をカットする(&L)"), this), kCutFrame);
    grid->addWidget(m_cutFrame, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("（注意：現在表示されている面のデータがカットされます）"), this), 2, 0, 1, 2);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = named(buttons->addButton(QStringLiteral("出力"), QDialogButtonBox::AcceptRole), IDOK);
    named(buttons->addButton(QDialogButtonBox::Cancel), IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    grid->addWidget(buttons, 3, 0, 1, 2);
}

bool CPrintPlotDlg::OnInitDialog()
{
    m_model->clear();
    if (m_plotters.empty()) {
        // This row is only a notice. It sits at index 0 with no plotter behind it, which is why
        // OnOK tests the index against m_plotters as well.
        m_model->addItem(QStringLiteral("選択可能なプロッタはありません"));
        m_ok->setEnabled(false);
    } else {
        // Rows are added in the order of m_plotters, since OnOK uses the row number as the index
        // into it.
        for (const printing::PrinterInfo &p : m_plotters)
            m_model->addItem(p.name);
        m_model->setCurrentIndex(0);
        m_ok->setEnabled(true);
    }
    m_cutFrame->setChecked(m_bCutPaperFrame != 0);
    return true;
}

void CPrintPlotDlg::OnOK()
{
    const int index = m_model->currentIndex();
    if (m_bRunning || index < 0 || size_t(index) >= m_plotters.size())
        return;
    // Stored before the controller starts, so that a writeCutFile that looks at this member finds
    // the present choice.
    m_bCutPaperFrame = m_cutFrame->isChecked() ? 1 : 0;
    // A failed run leaves the dialog open for another try, and m_strPlotter is set only after this
    // point.
    if (!m_strController.isEmpty() && !RunController())
        return;
    m_strPlotter = m_plotters[size_t(index)].name;
    EndDialog(IDOK);
}

void CPrintPlotDlg::OnCancel()
{
    if (!m_bRunning)
        EndDialog(IDCANCEL);
}

void CPrintPlotDlg::closeEvent(QCloseEvent *event)
{
    if (m_bRunning)
        event->ignore();
    else
        ui::Dialog::closeEvent(event);
}

bool CPrintPlotDlg::RunController()
{
    // Reset on each run, so that a controller that does not start is not reported with the
    // previous exit code.
    m_nControllerExit = -1;
    // The folder and the file in it are deleted when this function returns, so the controller has
    // to be done with the file by the time it ends.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("cut.svg"));
    cutter::RunResult run;
    // Tested from left to right: the cut file is written only once the program and the folder are
    // known to be usable. If one test fails, nothing is started and the result keeps its default.
    if (cutter::IsExecutableFile(m_strController) && folder.isValid() && writeCutFile && writeCutFile(file)) {
        // The window stays on the screen and paints, but takes no input
        // until the controller has ended.
        m_bRunning = true;
        setEnabled(false);
        run = cutter::RunAndWait(m_strController, {file});
        setEnabled(true);
        m_bRunning = false;
    }
    if (!run.started) {
        messageBox(QStringLiteral("Craft Robo コントローラを起動できませんでした。"), MB_OK | MB_ICONWARNING, this);
        return false;
    }
    m_nControllerExit = run.exitCode;
    // Another exit code, such as 1, gives no message here; it holds the job back and stays
    // readable in m_nControllerExit.
    return run.exitCode == 0 || run.exitCode == 2;
}
