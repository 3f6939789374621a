/*
 * Lets the user settle a print job and holds it back until the checks pass. The caller fills the
 * public members, OnInitDialog writes them to the controls, and ReadControls brings them back
 * before the printer setup, the print options, the preview or OK go on. Printer state and tiling
 * settings are held by reference, so a change made here is seen by their owner. A two-sided job
 * switches the printer's duplex mode while the dialog is still open; m_bDuplexSwitched and the
 * printer's savedDuplex record that, so that going back to one side or cancelling can restore the
 * earlier mode.
 */
#include "print/PrintDlg.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "foundation/widgets/SpinEdit.h"
#include "document/SheetDraw.h"
#include "document/VeskDoc.h"
#include "parts/LbPage.h"
#include "parts/LbParts.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "platform/print/Printers.h"
#include "print/OptionSheet.h"
#include "print/PrinterState.h"
#include "sheets/FormData.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <cstdlib>

using sheetdlg::named;
using sheetdlg::q;

namespace {

// Message numbers handed to messageBox in place of a text: the first warns about two-sided
// printing on a printer that does not report duplex, the second asks before block effects are
// lost.
constexpr uint32_t kNoDuplexPrinter = 42212;
constexpr uint32_t kBlockEffectsLost = 42209;

// The name the summary shows for a sheet's paper kind. A kind without a case of its own falls to
// the default name, so the result is never empty.
QString PaperName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("A3");
    case 2: return QStringLiteral("A4");
    case 3: return QStringLiteral("A5");
    case 4: return QStringLiteral("B4");
    case 5: return QStringLiteral("B5");
    case 6: return QStringLiteral("葉書");
    case 7: return QStringLiteral("往復葉書");
    case 8: return QStringLiteral("A2");
    case 9: return QStringLiteral("ﾚﾀｰ");
    case 10: return QStringLiteral("ﾘｰｶﾞﾙ");
    default: return QStringLiteral("ﾌﾘｰ");
    }
}

// A part that prints with a block effect; one kept off the printed output
// by its flag loses nothing.
bool HasBlockEffect(const CLbParts *part)
{
    // Null is accepted here because callers pass a page's background and its parts without testing
    // them first.
    if (!part || part->IsNotPrinted())
        return false;
    const BLOCKEFFECT &e = part->GetBlockEffect();
    return e.nTransparency != 0 || e.nBlur != 0;
}

// Stops at the first part found, the background included, since the caller only needs to know
// whether to ask at all. Empty page slots are skipped.
bool PagesHaveBlockEffects(const std::vector<std::unique_ptr<CLbPage>> &pages)
{
    for (const auto &page : pages) {
        if (!page)
            continue;
        if (HasBlockEffect(page->GetBackground()))
            return true;
        for (const CLbParts *part : page->GetParts())
            if (HasBlockEffect(part))
                return true;
    }
    return false;
}

// The sheet paper kind that goes with a printer paper number.
int PaperKindOfCode(int code)
{
    // These are the printer's numbers, not the sheet's: code 9 gives kind 2, which PaperName shows
    // as A4. A code that is not listed gives -1, and PaperMatches then compares sizes instead,
    // unless the sheet's own kind is -1 too.
    switch (code) {
    case 8: return 1;
    case 9: return 2;
    case 11: return 3;
    case 12: return 4;
    case 13: return 5;
    case 43: return 6;
    case 66: return 8;
    case 70: return 16;
    case 88: return 88;
    default: return -1;
    }
}

} // namespace

CHpDirectPrintMsg::CHpDirectPrintMsg(QWidget *parent) : ui::Dialog(parent)
{
    ui::SetHoldsNoInput(this);
    setWindowTitle(QStringLiteral("HPプリンタでのダイレクト印刷"));
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("HP製品でCD/DVDにダイレクト印刷する場合は、プリンタの設定で\n"
                                           "CD/DVDトレイと用紙サイズ「HP CD/DVD」を選んでから印刷してください。"),
                            this);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    layout->addWidget(buttons);
}

// Builds the controls and their connections only. The members still hold their defaults here; what
// the caller sets afterwards reaches the controls through WriteControls in OnInitDialog.
CPrint::CPrint(CPrinterState &printer, TilePrintSettings &tiles, QWidget *parent)
    : ui::Dialog(parent), m_printer(printer), m_tiles(tiles)
{
    setWindowTitle(QStringLiteral("印刷"));
    auto *top = new QVBoxLayout(this);

    auto *printerBox = new QGroupBox(QStringLiteral("プリンタ"), this);
    auto *printerRow = new QHBoxLayout(printerBox);
    m_printerLabel = named(new QLabel(printerBox), 1554);
    m_printerLabel->setMinimumWidth(260);
    printerRow->addWidget(m_printerLabel, 1);
    auto *setup = named(new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀ設定(&P)"), printerBox), 1375);
    printerRow->addWidget(setup);
    top->addWidget(printerBox);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *copiesRow = new QHBoxLayout;
    auto *copiesLabel = new QLabel(QStringLiteral("部数(&C):"), this);
    copiesRow->addWidget(copiesLabel);
    // An edit with arrows rather than a spin box: a spin box drops what it
    // cannot take as it is typed ("８０。５" became 805), where the edit
    // keeps the text and OK refuses it.
    m_copies = named(new CSpinEdit(this), 1121);
    SetNumberHints(m_copies, false);
    // The arrows' limits repeat the 1 to 999 that ReadControls accepts for typed text. Change both
    // together, along with the message there.
    m_copies->m_dMin = 1;
    m_copies->m_dMax = 999;
    m_copies->m_dStep = 1;
    m_copies->CreateSpin();
    m_copies->setText(QString::number(m_nCopies));
    m_copies->setMaximumWidth(72);
    // The label's access key moves to the edit (and hides the "&").
    copiesLabel->setBuddy(m_copies);
    copiesRow->addWidget(m_copies);
    copiesRow->addStretch();
    left->addLayout(copiesRow);

    auto *sidesBox = new QGroupBox(QStringLiteral("印刷面"), this);
    auto *sidesLayout = new QHBoxLayout(sidesBox);
    // The position in this table is the value kept in m_nSides: 0 front only, 1 back only, 2 both.
    // The ids do not rise in that order, so sorting the rows by id would change what each button
    // means.
    const std::pair<int, const char *> sides[3] = {{2081, "表面のみ"}, {2084, "裏面のみ"}, {2083, "両面"}};
    for (int i = 0; i < 3; ++i) {
        m_sides[i] = named(new QRadioButton(QString::fromUtf8(sides[i].second), sidesBox), sides[i].first);
        sidesLayout->addWidget(m_sides[i]);
    }
    left->addWidget(sidesBox);

    auto *frameBox = new QGroupBox(QStringLiteral("用紙枠の印刷"), this);
    auto *frameLayout = new QGridLayout(frameBox);
    // Here too the position is the stored value, m_nFrameKind 0 to 3. The grid below puts two in a
    // row, so index 3 lands in row 1, column 1.
    const std::pair<int, const char *> frames[4] = {
        {1626, "なし"}, {1627, "実線"}, {1628, "点線"}, {1629, "四隅(円は点線)"}};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = named(new QRadioButton(QString::fromUtf8(frames[i].second), frameBox), frames[i].first);
        frameLayout->addWidget(m_frame[i], i / 2, i % 2);
    }
    m_guides = named(new QCheckBox(QStringLiteral("補助線も印刷する(&S)"), frameBox), 1574);
    frameLayout->addWidget(m_guides, 2, 0, 1, 2);
    left->addWidget(frameBox);
    m_bleedCheck = named(new QCheckBox(QStringLiteral("塗り足しをする(&A)"), this), 1320);
    m_cutLine = named(new QCheckBox(QStringLiteral("カットラインを印刷する(&U)"), this), 1976);
    m_noBackground = named(new QCheckBox(QStringLiteral("背景を印刷しない"), this), 1782);
    left->addWidget(m_bleedCheck);
    left->addWidget(m_cutLine);
    left->addWidget(m_noBackground);
    left->addStretch();
    middle->addLayout(left);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("用紙と印刷ｵﾌﾟｼｮﾝ"), this));
    m_summary = named(new QPlainTextEdit(this), 1242);
    m_summary->setReadOnly(true);
    m_summary->setMinimumSize(300, 160);
    right->addWidget(m_summary, 1);
    m_optionsButton = named(new QPushButton(QStringLiteral("印刷ｵﾌﾟｼｮﾝ(&Y)"), this), 1310);
    right->addWidget(m_optionsButton, 0, Qt::AlignRight);
    middle->addLayout(right, 1);
    top->addLayout(middle);

    auto *hpRow = new QHBoxLayout;
    // Two labels and a button share one array so that UpdateHpNote can show or hide them together.
    // The button has to stay at index 2, because the connection further down casts that entry to
    // QPushButton.
    m_hpNote[0] = named(new QLabel(QStringLiteral("HP製品でダイレクト印刷をする"), this), 2111);
    m_hpNote[1] = named(new QLabel(QStringLiteral("場合のご注意"), this), 2112);
    m_hpNote[2] = named(new QPushButton(QStringLiteral("表示する(&D)"), this), 57671);
    for (QWidget *w : m_hpNote)
        hpRow->addWidget(w);
    hpRow->addStretch();
    top->addLayout(hpRow);

    auto *buttons = new QHBoxLayout;
    auto *preview = named(new QPushButton(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ(&V)"), this), 1376);
    buttons->addWidget(preview);
    buttons->addStretch();
    auto *ok = named(new QPushButton(QStringLiteral("OK"), this), 1);
    auto *cancel = named(new QPushButton(QStringLiteral("キャンセル"), this), 2);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    connect(setup, &QPushButton::clicked, this, [this] { OnPrinterSetup(); });
    connect(m_optionsButton, &QPushButton::clicked, this, [this] { OnPrintOptions(); });
    // Both one-sided buttons share a handler, since either choice undoes a duplex switch; which of
    // the two was pressed is read from the buttons themselves.
    connect(m_sides[0], &QAbstractButton::clicked, this, [this] { OnSingleSide(); });
    connect(m_sides[1], &QAbstractButton::clicked, this, [this] { OnSingleSide(); });
    connect(m_sides[2], &QAbstractButton::clicked, this, [this] { OnBothSides(); });
    connect(static_cast<QPushButton *>(m_hpNote[2]), &QPushButton::clicked, this, [this] {
        CHpDirectPrintMsg note(this);
        note.DoModal();
    });
    connect(preview, &QPushButton::clicked, this, [this] { OnPreview(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

// The name changes only on success, so after a failure m_strPrinterName still holds the earlier
// printer. The message belongs to the dialog's parent, as a caller may run this before the dialog
// is shown.
bool CPrint::LoadPrinterInfo()
{
    if (!m_printer.LoadPrinterDefaults()) {
        messageBox(QStringLiteral("プリンタ情報が取得できませんでした"), MB_OK, parentWidget());
        return false;
    }
    m_strPrinterName = m_printer.PrinterName();
    return true;
}

// The copies are checked before any member is written, so a refusal leaves the members as a
// consistent set from the last successful read.
bool CPrint::ReadControls()
{
    const std::optional<int> copies = WholeNumberIn(m_copies->text(), 1, 999);
    if (!copies) {
        // What is no number is told so, not sent looking for the range.
        return RefuseNumberField(m_copies, QStringLiteral("1 から 999 までの整数を入力してください。"), this);
    }
    m_nCopies = *copies;
    ReadChoices();
    return true;
}

void CPrint::ReadChoices()
{
    // Start from -1 so that a group with no button chosen is stored as "none" and not as the
    // earlier choice.
    m_nFrameKind = -1;
    for (int i = 0; i < 4; ++i)
        if (m_frame[i]->isChecked())
            m_nFrameKind = i;
    m_nSides = -1;
    for (int i = 0; i < 3; ++i)
        if (m_sides[i]->isChecked())
            m_nSides = i == 1 ? 1 : i == 2 ? 2 : 0;
    m_bPrintGuides = m_guides->isChecked();
    m_bBleed = m_bleedCheck->isChecked();
    m_bPrintCutLine = m_cutLine->isChecked();
    m_bNoBackground = m_noBackground->isChecked();
}

// Overwrites every control from the members, so whatever the user has changed must have been read
// first. The handlers that come here after a nested dialog call ReadControls before opening it.
void CPrint::WriteControls()
{
    // The PDF file shows by the name the printer setup lists it under.
    m_printerLabel->setText(printing::ShownPrinterName(m_strPrinterName));
    m_copies->setText(QString::number(m_nCopies));
    for (int i = 0; i < 4; ++i)
        m_frame[i]->setChecked(m_nFrameKind == i);
    // Radios of one parent exclude each other: clear them all first so that
    // "none chosen" (-1) can be shown.
    for (QAbstractButton *b : m_sides) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    // A value outside 0 to 2 checks no button, which leaves the group empty after the clearing
    // above.
    if (m_nSides >= 0 && m_nSides <= 2)
        m_sides[m_nSides == 1 ? 1 : m_nSides == 2 ? 2 : 0]->setChecked(true);
    m_guides->setChecked(m_bPrintGuides);
    m_bleedCheck->setChecked(m_bBleed);
    m_cutLine->setChecked(m_bPrintCutLine);
    m_noBackground->setChecked(m_bNoBackground);
    m_summary->setPlainText(m_strSummary);
}

// Builds the text from the document alone, plus the tiling settings when given. It is static and
// touches no control, so callers store the result in m_strSummary and let WriteControls show it.
QString CPrint::BuildSummary(const CVeskDoc &doc, const TilePrintSettings *tiles)
{
    const FORMDATA &s = doc.Sheet;
    QString t = QStringLiteral("ﾒｰｶｰ : %1 / 型番 : %2\r\n").arg(q(s.companyName), q(s.productName));
    t += QStringLiteral("用紙 : ") + PaperName(s.paperKind);
    auto size = [](double w, double h) {
        return QStringLiteral(" / %1×%2").arg(w, 0, 'f', 1).arg(h, 0, 'f', 1);
    };
    // Unit 2 holds tenths of a millimetre: a width of 2100 and a height of 2970 show as
    // 210.0×297.0 mm. Units 0 and 1 are shown as stored, and for another unit the size is left
    // out.
    if (s.unit == 0)
        t += size(s.width, s.height) + QStringLiteral("mm");
    else if (s.unit == 1)
        t += size(s.width, s.height) + QStringLiteral("inch");
    else if (s.unit == 2)
        t += size(s.width / 10, s.height / 10) + QStringLiteral(" mm");
    t += doc.Portrait ? QStringLiteral(" / 縦置き\r\n") : QStringLiteral(" / 横置き\r\n");
    t += doc.LabelSelection ? QStringLiteral("ﾗﾍﾞﾙ選択    \tあり\r\n") : QStringLiteral("ﾗﾍﾞﾙ選択    \tなし\r\n");
    t += doc.ContinuousNumbering ? QStringLiteral("連続ﾅﾝﾊﾞﾘﾝｸﾞ\tあり\r\n") : QStringLiteral("連続ﾅﾝﾊﾞﾘﾝｸﾞ\tなし\r\n");
    t += doc.ContinuousMerge ? QStringLiteral("連続流し込み\t行う\r\n") : QStringLiteral("連続流し込み\t行わない\r\n");
    // The offsets are kept in tenths, so 15 is shown as 1.5. The line says "none given" only when
    // both are zero.
    if (doc.PrintOffsetX == 0 && doc.PrintOffsetY == 0)
        t += QStringLiteral("印刷位置微調整\t指定なし\r\n");
    else
        t += QStringLiteral("印刷位置微調整\t 横=%1, 縦=%2\r\n")
                 .arg(doc.PrintOffsetX / 10.0, 0, 'f', 1)
                 .arg(doc.PrintOffsetY / 10.0, 0, 'f', 1);
    // A header or footer counts only when it has both a position and a text; a text left behind
    // with position 0 is reported as none.
    const bool header = doc.HeaderPosition != 0 && !doc.HeaderText.empty();
    const bool footer = doc.FooterPosition != 0 && !doc.FooterText.empty();
    if (header && footer)
        t += QStringLiteral("ﾍｯﾀﾞﾌｯﾀ    \t指定あり\r\n");
    else if (header)
        t += QStringLiteral("ﾍｯﾀﾞ指定   \tあり\r\n");
    else if (footer)
        t += QStringLiteral("ﾌｯﾀ指定    \tあり\r\n");
    else
        t += QStringLiteral("ﾍｯﾀﾞﾌｯﾀ指定\tなし\r\n");
    // One sheet over several printer pages is worth knowing before OK; a
    // sheet that cannot be tiled prints whole, whatever the setting says.
    if (tiles && tiles->on && IsStandardSingleSheet(doc.Sheet))
        t += QStringLiteral("分割印刷    \t横%1×縦%2 (%3ページ)\r\n")
                 .arg(tiles->columns)
                 .arg(tiles->rows)
                 .arg(tiles->ChosenTiles());
    if (doc.HasUnprintedBackground())
        t += QStringLiteral("【背景を印刷しないラベルがあります！】\r\n");
    return t;
}

// The order matters: the controls are filled first, because UpdateDuplexChoice may change the
// sides and write the controls again. Without a document the options button is hidden and the
// summary stays whatever the caller put in m_strSummary.
bool CPrint::OnInitDialog()
{
    if (m_pDoc)
        m_strSummary = BuildSummary(*m_pDoc, &m_tiles);
    else
        m_optionsButton->hide();
    WriteControls();
    UpdateDuplexChoice();
    // -1 means no duplex mode is remembered. A value left from an earlier dialog must not be taken
    // for the mode to restore in this one.
    m_printer.savedDuplex = -1;
    UpdateHpNote();
    return true;
}

// Decides whether "both sides" can be chosen, and runs again after a confirmed printer setup
// because the answer depends on the printer. A printer with duplex simply enables it; without
// duplex, the DuplexPrint setting decides between allowing it with a warning and disabling it.
void CPrint::UpdateDuplexChoice()
{
    // Cleared first so that a flag set for the previous printer does not keep OnBothSides warning
    // about a capable one.
    m_bDuplexForced = 0;
    if (m_printer.DuplexCapable()) {
        m_sides[2]->setEnabled(true);
    } else if (Profile::app().GetProfileInt("Config", "DuplexPrint", 0) != 0) {
        m_bDuplexForced = 1;
        m_sides[2]->setEnabled(true);
        if (m_nSides == 2)
            messageBox(kNoDuplexPrinter, MB_OK, this);
    } else {
        m_sides[2]->setEnabled(false);
        // A disabled button must not stay chosen, or the job would still go out two-sided. The
        // choice falls back to the front only, and the controls are written again to show it.
        if (m_nSides == 2) {
            m_nSides = 0;
            WriteControls();
        }
    }
}

// The note appears only when three things agree: the driver's name prefix, a disc sheet, and one
// of the two product names. It is refreshed after the printer setup, confirmed or not.
void CPrint::UpdateHpNote()
{
    bool show = false;
    if (m_pDoc && m_printer.DriverName().startsWith(QLatin1String("HP "))) {
        const FORMDATA &s = m_pDoc->Sheet;
        show = s.sheetUse == sheetnames::kCdSheetUse &&
               (s.productName == "HP CD/DVD 120mm" || s.productName == "HP CD/DVD 80mm");
    }
    for (QWidget *w : m_hpNote)
        w->setVisible(show);
}

// Does nothing unless both sides are chosen, so callers need not test that themselves.
void CPrint::SwitchDuplexOn()
{
    if (m_nSides != 2)
        return;
    // The current mode is remembered only before the first switch. Saving it again while already
    // switched would store the duplex mode set here, and cancelling would then restore the wrong
    // one.
    if (m_printer.savedDuplex == -1 || !m_bDuplexSwitched)
        m_printer.savedDuplex = m_printer.CurrentDuplex();
    // The page orientation goes along with the switch; without a document it counts as portrait.
    m_printer.SwitchDuplexOn(!m_pDoc || m_pDoc->Portrait != 0);
    m_bDuplexSwitched = 1;
}

// Reads the controls first because a confirmed setup ends in WriteControls, which would otherwise
// discard the user's changes. A refused copies field keeps the setup from opening.
void CPrint::OnPrinterSetup()
{
    if (!ReadControls())
        return;
    // Switching before the setup opens lets it start from the two-sided mode the user has chosen.
    // If the setup is cancelled the switch stays in force, and OnCancel or OnSingleSide undoes it
    // later.
    if (!m_bDuplexSwitched)
        SwitchDuplexOn();
    if (runPrinterSetup && runPrinterSetup()) {
        const QString old = m_strPrinterName;
        LoadPrinterInfo();
        WriteControls();
        m_bPrinterChanged = 1;
        // The remembered mode belongs to the old printer. With another printer it is dropped, so
        // that it is not restored there and RunOkChecks can switch the new printer afresh. When
        // the name is the same, both values are kept.
        if (m_strPrinterName != old) {
            m_bDuplexSwitched = 0;
            m_printer.savedDuplex = -1;
        }
        UpdateDuplexChoice();
    }
    UpdateHpNote();
}

void CPrint::OnPrintOptions()
{
    if (!ReadControls())
        return;
    // The options are edited outside this class, on the document and possibly the tiling, so the
    // summary is built anew once they are confirmed.
    if (m_pDoc && runOptions && runOptions()) {
        m_strSummary = BuildSummary(*m_pDoc, &m_tiles);
        WriteControls();
    }
}

void CPrint::OnSingleSide()
{
    ReadChoices();
    // Acts only if the dialog itself switched the printer; a duplex mode set elsewhere is left
    // alone. Clearing the flag also makes the next SwitchDuplexOn save the current mode again.
    if (m_bDuplexSwitched && m_nSides != 2) {
        if (m_printer.savedDuplex != -1)
            m_printer.SetDuplex(m_printer.savedDuplex);
        m_bDuplexSwitched = 0;
    }
}

void CPrint::OnBothSides()
{
    // The old value is kept before reading so that the warning comes only on the change to both
    // sides, not when the chosen button is clicked again.
    const int before = m_nSides;
    ReadChoices();
    if (before != 2 && m_nSides == 2 && m_bDuplexForced)
        messageBox(kNoDuplexPrinter, MB_OK, this);
}

// Passes the same checks as OK and also ends with IDOK; m_bPreview is what tells the caller to
// show the preview instead of printing. It is set only after the checks, so a refusal leaves it
// unset.
void CPrint::OnPreview()
{
    if (RunOkChecks()) {
        m_bPreview = 1;
        EndDialog(IDOK);
    }
}

void CPrint::OnOK()
{
    if (RunOkChecks())
        EndDialog(IDOK);
}

void CPrint::OnCancel()
{
    // The printer goes back to the duplex mode it had before this dialog
    // switched it for a two-sided job (also when the switch came before the
    // printer setup and the setup was confirmed or cancelled).
    if (m_bDuplexSwitched) {
        // If no mode was remembered, duplex is turned off rather than left as this dialog set it.
        m_printer.SetDuplex(m_printer.savedDuplex != -1 ? m_printer.savedDuplex : printing::DuplexNone);
        m_bDuplexSwitched = 0;
        m_printer.savedDuplex = -1;
    }
    EndDialog(IDCANCEL);
}

// Asks only when the PrintDirect setting is on; otherwise, or without a document, there is nothing
// to agree to.
bool CPrint::BlockEffectsAgreed()
{
    if (!m_pDoc || Profile::app().GetProfileInt("Config", "PrintDirect", 0) == 0)
        return true;
    // Only the sides to be printed are searched: front only (0) skips the back pages and back only
    // (1) skips the front pages. With 2 or -1 both are searched.
    const bool any = (m_nSides != 1 && PagesHaveBlockEffects(m_pDoc->FrontPages)) ||
                     (m_nSides != 0 && PagesHaveBlockEffects(m_pDoc->BackPages));
    return !any || messageBox(kBlockEffectsLost, MB_YESNO, this) == IDYES;
}

// Compares by paper number first and by measured size only when the number does not settle the
// kind. A mismatch is put to the user as a question, while a driver that gives no size refuses the
// job, except for a PDF file.
bool CPrint::PaperMatches()
{
    if (!m_pDoc)
        return true;
    const FORMDATA &s = m_pDoc->Sheet;
    const printing::DeviceMode mode = m_printer.CurrentMode();
    bool match = false;
    const int code = m_printer.PaperCode();
    if (code != 0 && PaperKindOfCode(code) == s.paperKind) {
        // Once the kind agrees, the orientation decides: 1 needs a portrait sheet, 2 a landscape
        // one, and another value passes. With code 9, a sheet of kind 2 set to landscape and
        // orientation 1, the user is asked; the sizes are not tried as a second chance.
        match = mode.orientation == 1 ? m_pDoc->Portrait == 1 : mode.orientation == 2 ? m_pDoc->Portrait == 0 : true;
    } else {
        int w = 0, l = 0;
        if (!m_printer.PhysicalPageSize(w, l)) {
            if (CPrinterState::IsPdfFile(m_printer.PrinterName()))
                return true; // a PDF file takes the sheet's own paper
            messageBox(QStringLiteral("プリンタドライバから情報を取得できませんでした。"), MB_OK | MB_ICONWARNING, this);
            return false;
        }
        // Width and height change places for a landscape sheet, to be compared as the printer
        // feeds it: 2100 by 2970 becomes 2970 by 2100.
        const double sw = m_pDoc->Portrait ? s.width : s.height;
        const double sh = m_pDoc->Portrait ? s.height : s.width;
        // Up to 10 units of difference on each side are accepted, so a sheet width of 2100 matches
        // a page from 2090 to 2110.
        match = std::abs(w - sw) <= 10 && std::abs(l - sh) <= 10;
    }
    // A disc sheet passes without the question even when the paper differs.
    if (s.sheetUse == sheetnames::kCdSheetUse || match)
        return true;
    return messageBox(QStringLiteral("プリンタの用紙設定が合っていない可能性があります。\n印刷を行いますか？"), MB_YESNO,
                      this) == IDYES;
}

// Runs the checks in a fixed order and stops at the first refusal, which leaves the dialog open;
// only a printer that cannot be loaded ends it. The controls are read first, as the later checks
// use the members.
bool CPrint::RunOkChecks()
{
    if (!ReadControls())
        return false;
    // Printing chosen labels with none chosen would give an empty job, so it is refused outright
    // instead of asked about.
    if (m_pDoc && m_pDoc->LabelSelection && m_pDoc->CountLabelsToPrint() <= 0) {
        messageBox(QStringLiteral("印刷するラベルの指定がありません。"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    if (!BlockEffectsAgreed())
        return false;
    if (m_pDoc && m_tiles.on && !IsStandardSingleSheet(m_pDoc->Sheet)) {
        if (messageBox(QStringLiteral("定形用紙で無いため、分割印刷ができません。\n印刷しますか？"), MB_YESNO, this) != IDYES)
            return false;
        // Going on means the sheet prints whole. The settings are shared, so tiling stays off for
        // their owner too, even if a later check stops this job.
        m_tiles.on = false;
    }
    // The caller can clear m_bPaperCheck to leave out the paper comparison.
    if (m_bPaperCheck && !PaperMatches())
        return false;
    if (!m_printer.LoadPrinterDefaults()) {
        messageBox(QStringLiteral("エラーが発生しました。印刷できません。"), MB_OK, this);
        EndDialog(IDCANCEL);
        return false;
    }
    // A switch made before the printer setup is still in force, so the printer needs no second
    // one.
    if (m_bDuplexSwitched)
        return true;
    SwitchDuplexOn();
    if (m_nSides == 2 && m_tiles.on &&
        messageBox(QStringLiteral("両面印刷の場合、分割印刷ができません。\n印刷しますか？"), MB_YESNO, this) != IDYES)
        return false;
    return true;
}
