#pragma once
// The printer setup "プリンタの設定": the printer, its paper, paper source and
// orientation, and for the two printer families with driver extensions the
// family's own lists (paper, source, cartridge, media type, quality) and
// borderless printing. The dialog edits copies of its own; the printer
// state takes them only on OK.

#include "platform/print/DriverExt.h"
#include "platform/ui/Dialog.h"

class CPrinterState;
class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;

class CPrintSetupDlg : public ui::Dialog
{
public:
    explicit CPrintSetupDlg(CPrinterState &state, QWidget *parent = nullptr);

    // The pseudo-printer that writes a PDF file.
    static QString PdfFileEntry();

    bool OnInitDialog() override;
    void OnOK() override;

    // What the dialog shows and edits.
    QString m_strPrinterName;
    int m_nFamily = printing::FamilyStandard;
    int m_bBorderless = 0;
    int m_nOverhang = 0;
    printing::DriverExt m_epson{printing::FamilyEpson};
    printing::DriverExt m_bj{printing::FamilyBJ};
    printing::DriverExt m_standard{printing::FamilyStandard};

    // Handlers, as the controls call them.
    void OnPrinterChanged(const QString &name);
    void OnOwnSize(const QString &name);
    void OnOwnSource(const QString &name);
    void OnCartridge(const QString &name);
    void OnMediaType(const QString &name);
    void OnQuality(const QString &name);
    void OnStandardSize(const QString &name);
    void OnStandardSource(const QString &name);
    void OnOrientation(int orientation);
    void OnBorderless(bool on);
    void RefreshCombos();
    void RefreshLabels();
    void RefreshBorderless();

private:
    printing::DriverExt *Ext();
    printing::DriverExt &Edited();
    void Fill(QComboBox *combo, const std::vector<printing::Choice> &list, const QString &current);
    void Fill(QComboBox *combo, const QStringList &names, const QString &current);

    CPrinterState &m_state;
    bool m_filling = false;
    QComboBox *m_printer, *m_stdSize, *m_stdSource, *m_ownSize, *m_ownSource, *m_cartridge, *m_media, *m_quality;
    QLabel *m_qualityLabel, *m_status;
    QAbstractButton *m_portrait, *m_landscape, *m_borderlessCheck, *m_properties;
    QGroupBox *m_borderlessGroup;
    QSlider *m_overhang;
};
