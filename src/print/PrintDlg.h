#pragma once
// The print dialog "印刷": the printer, copies, sides, paper frame and a
// summary of the layout's paper and print options, with the printer setup,
// the print options and the preview. Its OK runs the checks that stand
// between the user's choice and the job (label choice, block effects,
// tiling, the printer's paper, the printer itself, duplex) and refuses or
// asks before anything prints.

#include "platform/ui/Dialog.h"

#include <QString>

#include <functional>

class CPrinterState;
class CVeskDoc;
class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class CSpinEdit;
struct TilePrintSettings;

// The small note on direct disc printing with HP printers.
class CHpDirectPrintMsg : public ui::Dialog
{
public:
    explicit CHpDirectPrintMsg(QWidget *parent = nullptr);
};

class CPrint : public ui::Dialog
{
public:
    CPrint(CPrinterState &printer, TilePrintSettings &tiles, QWidget *parent = nullptr);

    // Reads the printer's defaults; false (after a message) when there is
    // no printer to print on.
    bool LoadPrinterInfo();

    // Values exchanged with the caller.
    QString m_strPrinterName;
    int m_nCopies = 1;
    int m_nFrameKind = -1;
    int m_bPrintGuides = 0;
    QString m_strSummary;
    int m_bBleed = 0;
    int m_bPrintCutLine = 0;
    int m_nSides = -1;
    int m_bNoBackground = 0;
    int m_bPaperCheck = 1;
    CVeskDoc *m_pDoc = nullptr;
    int m_bPrinterChanged = 0;
    int m_bPreview = 0;
    int m_bDuplexSwitched = 0;
    int m_bDuplexForced = 0;

    // The nested dialogs (tests answer them): the printer setup and the
    // print options sheet; true when confirmed.
    std::function<bool()> runPrinterSetup;
    std::function<bool()> runOptions;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // The buttons, as pressing them does.
    void OnPrinterSetup();
    void OnPrintOptions();
    void OnSingleSide();
    void OnBothSides();
    void OnPreview();
    // The OK checks; true when printing may start.
    bool RunOkChecks();
    // The summary of the document's paper and options.
    static QString BuildSummary(const CVeskDoc &doc, const TilePrintSettings *tiles = nullptr);
    void UpdateDuplexChoice();
    void UpdateHpNote();

    // Control values to members and back. False, after a message with the
    // focus on the copies, when they are no whole number from 1 to 999; the
    // members then keep what they held.
    bool ReadControls();
    void WriteControls();

private:
    // The frame, sides and check boxes to members; the side buttons read
    // them alone, so that a copies text still being typed is not refused
    // at every click.
    void ReadChoices();
    void SwitchDuplexOn();
    bool BlockEffectsAgreed();
    bool PaperMatches();

    CPrinterState &m_printer;
    TilePrintSettings &m_tiles;
    QLabel *m_printerLabel;
    CSpinEdit *m_copies;
    QAbstractButton *m_frame[4];
    QAbstractButton *m_guides, *m_bleedCheck, *m_cutLine, *m_noBackground;
    QAbstractButton *m_sides[3]; // front only, back only, both
    QPlainTextEdit *m_summary;
    QPushButton *m_optionsButton;
    QWidget *m_hpNote[3];
};
