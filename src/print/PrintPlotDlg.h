#pragma once
// "カッティング出力": the cutting plotter is chosen among the printer queues
// whose driver (the queue's make and model) is listed in "plotter.dat"; the
// cut lines of the side shown go to its queue as a print job. Where the user
// set a controller program, the cut lines are first written to an SVG file
// and the controller is started with it; the job goes out only when the
// controller ends with 0 or 2.

#include "platform/print/Printers.h"
#include "platform/ui/Dialog.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

// The driver names of "plotter.dat", one a line, empty lines skipped; a
// file that is missing or unreadable gives none. The file comes from the
// user's installation: it is read up to a bounded size and number of lines.
QStringList ReadPlotterDrivers(const QString &path);

// The queues whose driver is listed, in the order of the queues; a driver
// listed twice gives its queue twice.
std::vector<printing::PrinterInfo> MatchPlotters(const QStringList &drivers,
                                                 const std::vector<printing::PrinterInfo> &printers);

class CPrintPlotDlg : public ui::Dialog
{
public:
    explicit CPrintPlotDlg(QWidget *parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The plotters found at start-up.
    std::vector<printing::PrinterInfo> m_plotters;
    int m_nCopies = 1;
    int m_bCutPaperFrame = 0;
    // The controller program (empty: none) and how the cut lines are
    // written for it (false when the file could not be written).
    QString m_strController;
    std::function<bool(const QString &path)> writeCutFile;
    // The queue chosen, after OK.
    QString m_strPlotter;
    // Whether the controller runs now (the dialog refuses to end meanwhile).
    bool IsControllerRunning() const { return m_bRunning; }
    // The last controller's exit code (-1: it did not start).
    int m_nControllerExit = 0;

    QComboBox *m_model = nullptr;
    QCheckBox *m_cutFrame = nullptr;
    QPushButton *m_ok = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // True when the job may go out.
    bool RunController();
    bool m_bRunning = false;
};
