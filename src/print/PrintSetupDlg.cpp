/*
 * Builds the printer setup window and keeps its controls in step with three DriverExt copies:
 * Epson, BJ and standard. OnInitDialog first brings the shared printer state up to date, copies it
 * in and fills the lists. From then on the handlers write the user's choices into the copy that
 * Ext or Edited picks, and some read the lists or the borderless box back, because one choice can
 * alter what the others offer. RefreshCombos ends in RefreshLabels, which shows and enables rows
 * by what the lists then hold. OnOK copies the result back into the shared state.
 */
#include "print/PrintSetupDlg.h"

#include "platform/Messages.h"
#include "print/PrinterState.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

using namespace printing;
using sheetdlg::named;

namespace {

QComboBox *Combo(QWidget *parent, int id)
{
    auto *c = named(new QComboBox(parent), id);
    // The lists are still empty when the dialog is laid out, so the width cannot come from their
    // entries.
    c->setMinimumWidth(220);
    return c;
}

} // namespace

QString CPrintSetupDlg::PdfFileEntry()
{
    // The qualifier matters: without it the name would find this member and the function would
    // call itself.
    return printing::PdfFileEntry();
}

CPrintSetupDlg::CPrintSetupDlg(CPrinterState &state, QWidget *parent) : ui::Dialog(parent), m_state(state)
{
    setWindowTitle(QStringLiteral("プリンタの設定"));
    auto *top = new QVBoxLayout(this);

    auto *printerBox = new QGroupBox(QStringLiteral("プリンタ"), this);
    auto *pg = new QGridLayout(printerBox);
    auto *printerLabel = new QLabel(QStringLiteral("プリンタ名(&N):"), printerBox);
    pg->addWidget(printerLabel, 0, 0);
    m_printer = Combo(printerBox, 1136);
    printerLabel->setBuddy(m_printer);
    pg->addWidget(m_printer, 0, 1);
    m_properties = named(new QPushButton(QStringLiteral("プロパティ(&P)"), printerBox), 1025);
    // The drivers' own property windows are a Windows feature: every
    // setting they would make is in this dialog.
    m_properties->setEnabled(false);
    pg->addWidget(m_properties, 0, 2);
    pg->addWidget(new QLabel(QStringLiteral("種類:"), printerBox), 1, 0);
    m_status = new QLabel(printerBox);
    pg->addWidget(m_status, 1, 1, 1, 2);
    top->addWidget(printerBox);

    auto *middle = new QHBoxLayout;
    auto *paperBox = new QGroupBox(QStringLiteral("用紙"), this);
    auto *pp = new QGridLayout(paperBox);
    auto *sizeLabel = new QLabel(QStringLiteral("サイズ(&Z):"), paperBox);
    pp->addWidget(sizeLabel, 0, 0);
    m_stdSize = Combo(paperBox, 1137);
    sizeLabel->setBuddy(m_stdSize);
    // The standard and the family list share one grid cell, here and for the paper source;
    // RefreshLabels shows one of the two, depending on whether an extension is open.
    m_ownSize = Combo(paperBox, 1330);
    pp->addWidget(m_stdSize, 0, 1);
    pp->addWidget(m_ownSize, 0, 1);
    auto *sourceLabel = new QLabel(QStringLiteral("給紙方法(&S):"), paperBox);
    pp->addWidget(sourceLabel, 1, 0);
    m_stdSource = Combo(paperBox, 1138);
    sourceLabel->setBuddy(m_stdSource);
    m_ownSource = Combo(paperBox, 1664);
    pp->addWidget(m_stdSource, 1, 1);
    pp->addWidget(m_ownSource, 1, 1);
    middle->addWidget(paperBox, 1);
    auto *orientBox = new QGroupBox(QStringLiteral("印刷の向き"), this);
    auto *ob = new QVBoxLayout(orientBox);
    m_portrait = named(new QRadioButton(QStringLiteral("縦(&O)"), orientBox), 1056);
    m_landscape = named(new QRadioButton(QStringLiteral("横(&A)"), orientBox), 1057);
    ob->addWidget(m_portrait);
    ob->addWidget(m_landscape);
    middle->addWidget(orientBox);
    top->addLayout(middle);

    auto *settings = new QGroupBox(QStringLiteral("印刷設定"), this);
    auto *sg = new QGridLayout(settings);
    auto *cartridgeLabel = new QLabel(QStringLiteral("カートリッジ(&K):"), settings);
    sg->addWidget(cartridgeLabel, 0, 0);
    m_cartridge = Combo(settings, 1661);
    cartridgeLabel->setBuddy(m_cartridge);
    sg->addWidget(m_cartridge, 0, 1);
    auto *mediaLabel = new QLabel(QStringLiteral("用紙種類(&M):"), settings);
    sg->addWidget(mediaLabel, 1, 0);
    m_media = Combo(settings, 1662);
    mediaLabel->setBuddy(m_media);
    sg->addWidget(m_media, 1, 1);
    m_qualityLabel = named(new QLabel(QStringLiteral("印刷品質(&Q):"), settings), 1665);
    sg->addWidget(m_qualityLabel, 2, 0);
    m_quality = Combo(settings, 1663);
    m_qualityLabel->setBuddy(m_quality);
    sg->addWidget(m_quality, 2, 1);
    top->addWidget(settings);

    m_borderlessGroup = named(new QGroupBox(QStringLiteral("フチなし印刷設定"), this), 2030);
    auto *bg = new QGridLayout(m_borderlessGroup);
    m_borderlessCheck = named(new QCheckBox(QStringLiteral("フチなし全面印刷"), m_borderlessGroup), 2031);
    bg->addWidget(m_borderlessCheck, 0, 0, 1, 3);
    bg->addWidget(named(new QLabel(QStringLiteral("はみ出し量"), m_borderlessGroup), 2033), 1, 0);
    bg->addWidget(named(new QLabel(QStringLiteral("最小"), m_borderlessGroup), 2034), 1, 1);
    m_overhang = named(new QSlider(Qt::Horizontal, m_borderlessGroup), 2032);
    m_overhang->setRange(0, 3);
    m_overhang->setSingleStep(1);
    m_overhang->setPageStep(1);
    bg->addWidget(m_overhang, 1, 2);
    bg->addWidget(named(new QLabel(QStringLiteral("最大"), m_borderlessGroup), 2035), 1, 3);
    top->addWidget(m_borderlessGroup);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });

    // Qt emits textActivated when the user picks an entry, not when code sets the index; m_filling
    // is a second guard while the lists are rebuilt. The inner lambda copies the handler pointer,
    // since the parameters of onText are gone by the time a signal arrives.
    auto onText = [this](QComboBox *c, void (CPrintSetupDlg::*handler)(const QString &)) {
        connect(c, &QComboBox::textActivated, this, [this, handler](const QString &t) {
            if (!m_filling)
                (this->*handler)(t);
        });
    };
    onText(m_printer, &CPrintSetupDlg::OnPrinterChanged);
    onText(m_ownSize, &CPrintSetupDlg::OnOwnSize);
    onText(m_ownSource, &CPrintSetupDlg::OnOwnSource);
    onText(m_cartridge, &CPrintSetupDlg::OnCartridge);
    onText(m_media, &CPrintSetupDlg::OnMediaType);
    onText(m_quality, &CPrintSetupDlg::OnQuality);
    onText(m_stdSize, &CPrintSetupDlg::OnStandardSize);
    onText(m_stdSource, &CPrintSetupDlg::OnStandardSource);
    // The signal is clicked and not toggled, so the setChecked calls made by the refresh methods
    // do not come back here as user choices. The numbers 1 and 2 are the orientation values the
    // driver settings hold.
    connect(m_portrait, &QAbstractButton::clicked, this, [this] { OnOrientation(1); });
    connect(m_landscape, &QAbstractButton::clicked, this, [this] { OnOrientation(2); });
    connect(m_borderlessCheck, &QAbstractButton::clicked, this, [this](bool on) { OnBorderless(on); });
}

// Chooses by family alone: the extension returned may still be closed, so callers that depend on
// its contents also ask IsOpen.
DriverExt *CPrintSetupDlg::Ext()
{
    return m_nFamily == FamilyEpson ? &m_epson : m_nFamily == FamilyBJ ? &m_bj : nullptr;
}

// The settings the visible rows stand for: the family's extension while it is open, else the
// standard ones. It gives an object even when nothing is open, as for a PDF file.
DriverExt &CPrintSetupDlg::Edited()
{
    DriverExt *ext = Ext();
    return ext && ext->IsOpen() ? *ext : m_standard;
}

bool CPrintSetupDlg::OnInitDialog()
{
    // The state follows the printer now chosen first, as the print job
    // would see it: with the sheet's settings when the queue or the sheet
    // changed since the last job, else as the user last left them.
    m_state.SyncWithCurrentSheet();
    // Read after the sync, which may have detected another family for the queue.
    m_nFamily = m_state.family;
    m_strPrinterName = m_state.PrinterName();
    if (m_nFamily == FamilyEpson)
        m_epson.CopyFrom(&m_state.epson);
    else if (m_nFamily == FamilyBJ)
        m_bj.CopyFrom(&m_state.bj);
    // Copied whatever the family, because a family printer whose extension is closed is edited
    // through the standard settings.
    if (m_state.standard.IsOpen())
        m_standard.CopyFrom(&m_state.standard);

    m_filling = true;
    m_printer->clear();
    for (const PrinterInfo &p : ListPrinters())
        m_printer->addItem(p.name);
    // A printer the scheduler no longer lists still shows as chosen.
    if (!CPrinterState::IsPdfFile(m_strPrinterName) && !m_strPrinterName.isEmpty() &&
        m_printer->findText(m_strPrinterName) < 0)
        m_printer->addItem(m_strPrinterName);
    m_printer->addItem(PdfFileEntry());
    // A PDF printer is named by its path, which is not in the list, so the fixed entry is looked
    // up in its place; m_strPrinterName keeps the path.
    const int at = m_printer->findText(CPrinterState::IsPdfFile(m_strPrinterName) ? PdfFileEntry() : m_strPrinterName);
    m_printer->setCurrentIndex(at >= 0 ? at : 0);
    m_filling = false;
    // With no printer chosen (none installed, no default) the list shows its
    // first entry: that is the printer OK takes, as the user sees it.
    if (at < 0)
        OnPrinterChanged(m_printer->itemText(0));
    // When the printer was found in the list, nothing has filled the other rows yet:
    // setCurrentIndex does not reach OnPrinterChanged.
    RefreshCombos();
    RefreshBorderless();
    return true;
}

void CPrintSetupDlg::OnPrinterChanged(const QString &name)
{
    const QString printer = name == PdfFileEntry() ? PdfFilePrinter() : name;
    // Picking the same printer again must not reopen it, or the choices made so far in the dialog
    // would be lost.
    if (printer == m_strPrinterName)
        return;
    m_strPrinterName = printer;
    // Everything of the old queue is closed before the new one is read. For a PDF file, or when
    // the options cannot be read, all three stay closed and the family stays standard, so the
    // lists come up empty and OnOK passes on no settings of the old queue.
    m_epson.Close();
    m_bj.Close();
    m_standard.Close();
    m_nFamily = FamilyStandard;
    DriverOptions options;
    if (!CPrinterState::IsPdfFile(printer) && ReadDriverOptions(printer, options)) {
        // Detection opens the dialog's own objects, not those of m_state, so Cancel leaves the
        // printer chosen before in place.
        m_nFamily = m_state.DetectFamily(printer, options, m_epson, m_bj);
        // Another queue starts from the sheet's paper, as a job would.
        if (m_standard.Open(printer, options))
            m_state.ApplySheet(m_standard);
    }
    RefreshCombos();
    RefreshBorderless();
}

void CPrintSetupDlg::Fill(QComboBox *combo, const std::vector<Choice> &list, const QString &current)
{
    QStringList names;
    for (const Choice &c : list)
        names << c.name;
    Fill(combo, names, current);
}

void CPrintSetupDlg::Fill(QComboBox *combo, const QStringList &names, const QString &current)
{
    combo->clear();
    combo->addItems(names);
    // findText gives -1 for a name that is not in the list, which leaves the combo blank.
    // RefreshCombos relies on that to notice a current setting the queue does not offer.
    combo->setCurrentIndex(combo->findText(current));
}

// Rebuilds the rows from the settings being edited. All seven lists are emptied first, so a row
// the printer has no use for stays at count 0, which is what RefreshLabels tests; that call
// therefore has to come last.
void CPrintSetupDlg::RefreshCombos()
{
    m_filling = true;
    for (QComboBox *c : {m_ownSize, m_ownSource, m_cartridge, m_media, m_quality, m_stdSize, m_stdSource})
        c->clear();
    DriverExt &ext = Edited();
    if (Ext() && Ext()->IsOpen()) {
        Fill(m_ownSize, ext.Papers(), ext.CurrentPaper());
        // The current paper is not among those offered: paper 9 (A4) is tried in the same
        // orientation. If the extension refuses it, the row stays blank.
        if (m_ownSize->currentIndex() < 0 && ext.SetPaperSize(9, ext.Orientation(), 0, 0))
            m_ownSize->setCurrentIndex(m_ownSize->findText(ext.CurrentPaper()));
        Fill(m_ownSource, ext.Sources(), ext.CurrentSource());
        if (m_nFamily == FamilyBJ)
            Fill(m_cartridge, ext.Cartridges(), ext.CurrentCartridge());
        Fill(m_media, ext.MediaTypes(), ext.CurrentMediaType());
        // With no valid media type the first one is taken, and written to the settings as well as
        // shown, so that the job gets what the user sees.
        if (m_media->currentIndex() < 0 && m_media->count() > 0) {
            ext.SetMediaTypeByName(m_media->itemText(0));
            m_media->setCurrentIndex(0);
        }
        Fill(m_quality, ext.QualityNames(), ext.CurrentQuality());
    } else if (m_standard.IsOpen()) {
        Fill(m_stdSize, m_standard.Papers(), m_standard.CurrentPaper());
        Fill(m_stdSource, m_standard.Sources(), m_standard.CurrentSource());
        // The queue's own media types: the choice goes into the job.
        Fill(m_media, m_standard.MediaTypes(), m_standard.CurrentMediaType());
    }
    (Edited().Orientation() == 2 ? m_landscape : m_portrait)->setChecked(true);
    m_filling = false;
    RefreshLabels();
}

void CPrintSetupDlg::RefreshLabels()
{
    // True when the rows show a family extension. A known family with a closed extension counts as
    // a standard printer here.
    const bool own = Ext() && Ext()->IsOpen();
    m_stdSize->setVisible(!own);
    m_stdSource->setVisible(!own);
    m_ownSize->setVisible(own);
    m_ownSource->setVisible(own);
    // A single cartridge is no choice: with one entry the row is disabled, with two it is enabled.
    m_cartridge->setEnabled(m_nFamily == FamilyBJ && own && m_cartridge->count() > 1);
    // A row that cannot change what the job gets is disabled, never left to
    // ignore the choice.
    m_media->setEnabled(m_media->count() > 0);
    m_quality->setEnabled(own && m_quality->count() > 0);
    m_qualityLabel->setText(m_nFamily == FamilyEpson ? QStringLiteral("モード設定(&Q):")
                                                     : QStringLiteral("印刷品質(&Q):"));
    const bool pdf = CPrinterState::IsPdfFile(m_strPrinterName);
    for (QAbstractButton *b : {m_portrait, m_landscape})
        b->setEnabled(!pdf);
    // A PDF file (or a queue that publishes no papers) leaves these lists
    // empty: nothing there to choose.
    for (QComboBox *c : {m_stdSize, m_stdSource, m_ownSize, m_ownSource})
        c->setEnabled(!pdf && c->count() > 0);
    m_status->setText(pdf                        ? QStringLiteral("PDFファイルに出力します")
                      : m_nFamily == FamilyEpson ? QStringLiteral("Epson系ドライバ")
                      : m_nFamily == FamilyBJ    ? QStringLiteral("BJ系ドライバ")
                                                 : QStringLiteral("標準プリンタ"));
}

// Asks the BJ extension afresh whether borderless printing is offered and switched on, since the
// answer may differ after another source or media type. For other printers the value falls back to
// 0 and the group is hidden.
void CPrintSetupDlg::RefreshBorderless()
{
    m_bBorderless = 0;
    m_nOverhang = 0;
    const bool offered = m_nFamily == FamilyBJ && m_bj.IsOpen() && m_bj.BorderlessSupported();
    if (offered)
        m_bBorderless = m_bj.Borderless();
    // setChecked does not emit clicked, so this does not run OnBorderless again.
    m_borderlessCheck->setChecked(m_bBorderless);
    m_borderlessGroup->setVisible(offered);
    // The drivers publish no overhang amount: the slider shows the least.
    m_overhang->setValue(m_nOverhang);
    m_overhang->setEnabled(false);
}

void CPrintSetupDlg::OnOwnSize(const QString &name)
{
    // No IsOpen test is needed: with a closed extension this list is empty and hidden, so no
    // choice can come from it.
    if (DriverExt *ext = Ext())
        ext->SetPaperByName(name);
}

void CPrintSetupDlg::OnOwnSource(const QString &name)
{
    if (DriverExt *ext = Ext()) {
        ext->SetSourceByName(name);
        // For Epson the other lists are read again after a change of source; for BJ it is the
        // borderless offer that is checked again.
        if (m_nFamily == FamilyEpson)
            RefreshCombos();
        else
            RefreshBorderless();
    }
}

void CPrintSetupDlg::OnCartridge(const QString &name)
{
    if (m_nFamily == FamilyBJ)
        m_bj.SetCartridgeByName(name);
}

void CPrintSetupDlg::OnMediaType(const QString &name)
{
    // The media row serves standard printers too, so the choice goes through Edited, unlike the
    // quality row, which is filled and enabled for an open extension.
    Edited().SetMediaTypeByName(name);
    if (Ext() && Ext()->IsOpen())
        RefreshBorderless();
}

void CPrintSetupDlg::OnQuality(const QString &name)
{
    if (DriverExt *ext = Ext())
        ext->SetQualityByName(name);
}

void CPrintSetupDlg::OnStandardSize(const QString &name)
{
    m_standard.SetPaperByName(name);
    // Reading the lists back makes the dialog show the paper and source the settings really hold
    // after the call, not just the names picked.
    RefreshCombos();
}

void CPrintSetupDlg::OnStandardSource(const QString &name)
{
    m_standard.SetSourceByName(name);
}

void CPrintSetupDlg::OnOrientation(int orientation)
{
    Edited().SetOrientation(orientation);
}

void CPrintSetupDlg::OnBorderless(bool on)
{
    // The driver has the last word. Ticking the box while m_bBorderless is 0 calls
    // SetBorderless(true); if Borderless() still answers 0, the refresh below takes the tick away
    // again.
    if (m_nFamily == FamilyBJ && bool(m_bBorderless) != on) {
        m_bj.SetBorderless(on);
        m_bBorderless = m_bj.Borderless();
    }
    RefreshBorderless();
}

void CPrintSetupDlg::OnOK()
{
    // The name goes in first, because MarkSynced below records the queue that PrinterName()
    // derives from it.
    m_state.printer = m_strPrinterName;
    // Both extensions are closed before one is copied. After a change from Epson to BJ, say, the
    // Epson settings of the old queue would otherwise stay open in the state.
    m_state.epson.Close();
    m_state.bj.Close();
    m_state.family = m_nFamily;
    if (m_nFamily == FamilyEpson)
        m_state.epson.CopyFrom(&m_epson);
    else if (m_nFamily == FamilyBJ)
        m_state.bj.CopyFrom(&m_bj);
    // A closed copy has to close the state's settings too, or CurrentMode would go on handing out
    // those of the previous queue.
    if (m_standard.IsOpen())
        m_state.standard.CopyFrom(&m_standard);
    else
        m_state.standard.Close();
    // The settings taken carry the sheet and the user's choices over it:
    // the next job of this sheet keeps them.
    m_state.MarkSynced();
    EndDialog(IDOK);
}
