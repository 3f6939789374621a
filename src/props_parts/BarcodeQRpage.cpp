/*
 * Runs the settings page of a QR symbol on two working copies, m_param for size and look and
 * m_data for mode, kind and texts. OnInitDialog fills the lists, copies the caller's records,
 * loads the controls and only then sets m_bInitialized, which lets the mode and cell size handlers
 * act. From then on a change of size, mode or kind goes into the copies and through SetUp, which
 * decides what is shown and enabled. OnKillActive takes the texts, checks them, tries to build the
 * symbol outside merge mode, and writes to the caller's records last, so a refusal leaves those as
 * they were.
 */
#include "props_parts/BarcodeQRpage.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_parts/Utf8Caption.h"

#include "codeparts/LbQRcodeParts.h"
#include "foundation/StringHelpers.h"
#include "foundation/widgets/FoldingField.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cmath>
#include <cstring>

namespace {

using F = CQRCodeData::Field;

// Control ids by content row, in step with each other: entry r of the three tables belongs to the
// edit, the column choice and the label of row r.
constexpr unsigned kRowEdit[CBarcodeQRpage::kRows] = {1814, 1815, 2069, 2070, 2068, 2072, 2073};
constexpr unsigned kRowCombo[CBarcodeQRpage::kRows] = {2074, 2075, 2076, 2077, 2078, 2079, 2080};
constexpr unsigned kRowLabel[CBarcodeQRpage::kRows] = {1756, 1934, 1942, 1944, 1936, 1938, 1940};

// The record string of each content row, by kind (the merge QR frame feeds
// its columns in the same order).
constexpr int kRowField[4][CBarcodeQRpage::kRows] = {
    {F::kName, F::kReading, F::kTel1, F::kTel2, F::kMail1, F::kMail2, F::kMemo},
    {F::kMailTo, F::kSubject, F::kBody, -1, -1, -1, -1},
    {F::kUrl, F::kTitle, -1, -1, -1, -1, -1},
    {F::kTextBody, -1, -1, -1, -1, -1, -1},
};

// Cell size limits in mm. They are compared through Hundredths, as 35 and 100, so both ends are
// accepted.
constexpr double kMinCell = 0.35;
constexpr double kMaxCell = 1.00;

// Strips spaces and the control characters 9 to 13 from both ends; a string of blanks comes out
// empty. Going byte by byte does not split a double-byte character, as the second byte of one in
// code page 932 is 0x40 or higher. The full-width space is two such bytes and stays.
std::string Trim(const std::string &s)
{
    auto blank = [](char c) { return c == ' ' || (c >= 9 && c <= 13); };
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a]))
        ++a;
    while (b > a && blank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// An empty string passes, so callers deal with empty values first.
bool OnlyOf(const std::string &s, const char *allowed)
{
    // strchr also finds the terminating zero of its list, so a zero byte has to be ruled out
    // before it is asked.
    return std::all_of(s.begin(), s.end(), [&](char c) { return c != 0 && std::strchr(allowed, c); });
}

// Mail addresses: printable ASCII without the signs address books refuse.
bool MailAddressOk(const std::string &s)
{
    // The lower bound of 33 shuts out blanks and also the zero byte, which strchr would match with
    // the end of its list. Only the characters are judged, and an empty string passes.
    return std::all_of(s.begin(), s.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u >= 33 && u <= 126 && !std::strchr("`|#<>{}[]()\"\\'", c);
    });
}

// Half-width katakana take one byte in code page 932 and so do not count here.
bool HasDoubleByte(const std::string &s)
{
    // Steps by whole characters, so the second byte of a pair is not taken for the start of
    // another.
    for (size_t i = 0; i < s.size(); i += codepage::charLength(s, i))
        if (codepage::charLength(s, i) > 1)
            return true;
    return false;
}

// Hundredths of a millimetre, read the way the range check reads them; the
// small allowance keeps 0.35 from coming out as 34.
// -1, which every range refuses, for a NaN, an infinity or a size past an
// int.
int Hundredths(double mm)
{
    // 0.35 * 100 may fall a hair below 35, and trunc would then give 34; with the allowance it
    // gives 35. Further decimals are cut, not rounded: 0.349 gives 34. The size test comes before
    // the cast because converting a double too large for an int is undefined.
    const double v = mm * 100 + 1e-7;
    return std::isfinite(v) && std::fabs(v) < 1e9 ? int(std::trunc(v)) : -1;
}

} // namespace

// Builds and connects the controls but leaves the combo boxes empty; OnInitDialog fills them.
// Several content controls share the same grid cells, and SetUp picks which of them is visible.
CBarcodeQRpage::CBarcodeQRpage(QWidget *parent) : ui::PropertyPage(U("設定"), parent)
{
    auto *top = new QVBoxLayout(this);

    auto *sizeBox = new QGroupBox(U("QRコードの大きさ"), this);
    auto *sizeGrid = new QGridLayout(sizeBox);
    m_comboSize = new QComboBox(sizeBox);
    ui::SetControlId(m_comboSize, 2038);
    m_staticSize = new QLabel(sizeBox);
    ui::SetControlId(m_staticSize, 2039);
    m_comboLevel = new QComboBox(sizeBox);
    ui::SetControlId(m_comboLevel, 2040);
    m_comboVersion = new QComboBox(sizeBox);
    ui::SetControlId(m_comboVersion, 2041);
    m_editCell = new QLineEdit(sizeBox);
    ui::SetControlId(m_editCell, 2042);
    m_editCell->setFixedWidth(64);
    SetNumberHints(m_editCell, true);
    m_spinCell = new SpinButton(sizeBox);
    ui::SetControlId(m_spinCell, 2043);
    m_comboQuiet = new QComboBox(sizeBox);
    ui::SetControlId(m_comboQuiet, 2044);
    m_checkAuto = new QCheckBox(U("登録文字数に応じて自動補正をする"), sizeBox);
    ui::SetControlId(m_checkAuto, 2045);
    m_checkWhite = new QCheckBox(U("背景を白で塗りつぶす"), sizeBox);
    ui::SetControlId(m_checkWhite, 2053);
    sizeGrid->addWidget(m_comboSize, 0, 0);
    sizeGrid->addWidget(m_staticSize, 0, 1, 1, 3);
    sizeGrid->addWidget(new QLabel(U("誤り訂正レベル"), sizeBox), 1, 0);
    sizeGrid->addWidget(m_comboLevel, 1, 1);
    sizeGrid->addWidget(new QLabel(U("バージョン"), sizeBox), 1, 2);
    sizeGrid->addWidget(m_comboVersion, 1, 3);
    auto *cellRow = new QHBoxLayout;
    cellRow->addWidget(m_editCell);
    cellRow->addWidget(m_spinCell);
    cellRow->addWidget(new QLabel(QStringLiteral("mm"), sizeBox));
    cellRow->addStretch();
    sizeGrid->addWidget(new QLabel(U("セルサイズ"), sizeBox), 2, 0);
    sizeGrid->addLayout(cellRow, 2, 1);
    sizeGrid->addWidget(new QLabel(U("余白セル数"), sizeBox), 2, 2);
    sizeGrid->addWidget(m_comboQuiet, 2, 3);
    sizeGrid->addWidget(m_checkAuto, 3, 0, 1, 4);
    sizeGrid->addWidget(m_checkWhite, 4, 0, 1, 4);
    top->addWidget(sizeBox);

    auto *modeRow = new QHBoxLayout;
    const unsigned modeIds[3] = {1932, 2067, 2071};
    const char *modeTexts[3] = {"DoCoMo", "SoftBank/au", "汎用"};
    // The group makes the three buttons exclusive. Their order is the mode number, 0 to 2, kept in
    // m_data.m_nMode.
    auto *modeGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_radioMode[size_t(i)] = new QRadioButton(U(modeTexts[i]), this);
        ui::SetControlId(m_radioMode[size_t(i)], modeIds[i]);
        modeGroup->addButton(m_radioMode[size_t(i)], i);
        modeRow->addWidget(m_radioMode[size_t(i)]);
        // A change of mode toggles two buttons, the one going off and the one coming on; only the
        // latter may act, or SetUp would run twice. Nothing happens until the page is initialized.
        connect(m_radioMode[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && m_bInitialized)
                OnModeChanged(i);
        });
    }
    modeRow->addStretch();
    top->addLayout(modeRow);

    auto *kindRow = new QHBoxLayout;
    const char *kindTexts[4] = {"アドレス帳登録", "メール連携", "ブックマーク", "テキスト文書"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(U(kindTexts[i]), this);
        // These buttons have no group, so a click on the pressed one would release it.
        // OnKindButton ends in SetUp, which presses the button of the current kind again.
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("kind%1").arg(i));
        m_buttonKind[size_t(i)] = b;
        kindRow->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { OnKindButton(i); });
    }
    top->addLayout(kindRow);

    auto *content = new QGridLayout;
    for (int r = 0; r < kRows; ++r) {
        m_labelRow[size_t(r)] = new QLabel(this);
        ui::SetControlId(m_labelRow[size_t(r)], kRowLabel[r]);
        m_labelRow[size_t(r)]->setMinimumWidth(72);
        m_editRow[size_t(r)] = new QLineEdit(this);
        ui::SetControlId(m_editRow[size_t(r)], kRowEdit[r]);
        m_comboRow[size_t(r)] = new QComboBox(this);
        ui::SetControlId(m_comboRow[size_t(r)], kRowCombo[r]);
        content->addWidget(m_labelRow[size_t(r)], r, 0);
        // The column choice of a row stands exactly on its edit.
        content->addWidget(m_editRow[size_t(r)], r, 1);
        content->addWidget(m_comboRow[size_t(r)], r, 1);
    }
    // Puts an edit of the mail or bookmark kind into the cell that a row's edit and column choice
    // already use. SetUp must therefore never show two of them at once.
    auto edit = [this, content](unsigned id, int row) {
        auto *e = new QLineEdit(this);
        ui::SetControlId(e, id);
        content->addWidget(e, row, 1);
        return e;
    };
    m_editMailTo = edit(1816, 0);
    m_editSubject = edit(1817, 1);
    m_editBody = edit(1818, 2);
    m_editUrl = edit(1819, 0);
    m_editTitle = edit(1820, 1);
    // The reading is kept in half-width katakana and the numbers and
    // addresses in ASCII: what the input method gives for them is folded as
    // it comes, and only what has no such form is refused on leaving.
    for (int f = 0; f < F::kFieldCount; ++f)
        if (const std::optional<FieldAlphabet> alphabet = QRFieldAlphabet(f))
            FoldAsTyped(EditOfField(f), *alphabet);
    m_editText = new QPlainTextEdit(this);
    ui::SetControlId(m_editText, 1125);
    // Spans all the content rows in the same column, over the single-line edits, which are hidden
    // while it shows.
    content->addWidget(m_editText, 0, 1, kRows, 1);
    top->addLayout(content);
    top->addStretch();

    // activated comes only from a choice by the user, so filling or setting these lists from code
    // does not call the handlers. textChanged on the cell edit fires for setText as well:
    // StepCellSize relies on that, and LoadSizeControls has to block it.
    connect(m_comboSize, &QComboBox::activated, this, [this](int i) { OnSizeChanged(i); });
    connect(m_comboVersion, &QComboBox::activated, this, [this](int i) { OnVersionChanged(i); });
    connect(m_editCell, &QLineEdit::textChanged, this, [this] { OnCellSizeEdited(); });
    m_spinCell->onStep = [this](int step) { StepCellSize(step); };
}

// The rows in use are counted from row 0, so a row r is in use when r is below the result. An
// unknown kind uses none.
int CBarcodeQRpage::UsedRows(int kind, int mode)
{
    switch (kind) {
    case CQRCodeData::kAddressBook: return 7;
    case CQRCodeData::kMail: return 3;
    // The title row exists in mode 0 alone; the other modes have just the URL.
    case CQRCodeData::kBookmark: return mode == 0 ? 2 : 1;
    case CQRCodeData::kText: return 1;
    default: return 0;
    }
}

// Decides both whether a merge row gets the "無し" item and whether a missing column is refused in
// mode 0, so the list and the check follow one rule. In mode 1 no single row is required, but
// CheckContent still wants one column chosen; the same goes for mail in mode 0.
bool CBarcodeQRpage::RowRequired(int kind, int mode, int row)
{
    if (mode == 2)
        return row == 0;
    if (mode != 0)
        return false;
    switch (kind) {
    case CQRCodeData::kAddressBook: return row <= 2;
    case CQRCodeData::kBookmark:
    case CQRCodeData::kText: return row == 0;
    default: return false;
    }
}

QString CBarcodeQRpage::SizeLine(const QRCODEPARAM &s)
{
    const int v = s.m_nVersion;
    // Modules along one side. A version 5 symbol of a model other than 2 has 4 * 5 + 17 = 37,
    // which at 0.50 mm a cell reads "18.50 × 18.50 mm".
    const int modules = s.m_nModel == 2 ? 2 * v + 9 : 4 * v + 17;
    const double side = modules * s.m_dCellSize;
    return QString::asprintf("%.2f × %.2f mm", side, side);
}

// Tells whether the row's list starts with "無し". It goes by the present kind and mode, so the
// lists must be refilled whenever either changes, or ColumnOfRow would be off by one.
bool CBarcodeQRpage::HasNone(int row) const
{
    return !RowRequired(m_data.m_nKind, m_data.m_nMode, row);
}

int CBarcodeQRpage::ColumnOfRow(int row) const
{
    // Turns a list index into a column counted from 0. With "無し" at the top, index 0 gives -1 and
    // index 3 gives column 2; without it, index 3 is column 3. An empty list has index -1 and
    // gives -1 too.
    const int sel = m_comboRow[size_t(row)]->currentIndex();
    if (sel < 0)
        return -1;
    return HasNone(row) ? sel - 1 : sel;
}

// The text body has no line edit and gives nullptr. TakeTexts uses the result unchecked for every
// other field below kFieldCount, so a new field needs a case here.
QLineEdit *CBarcodeQRpage::EditOfField(int field) const
{
    switch (field) {
    case F::kName: return m_editRow[0];
    case F::kReading: return m_editRow[1];
    case F::kTel1: return m_editRow[2];
    case F::kTel2: return m_editRow[3];
    case F::kMail1: return m_editRow[4];
    case F::kMail2: return m_editRow[5];
    case F::kMemo: return m_editRow[6];
    case F::kMailTo: return m_editMailTo;
    case F::kSubject: return m_editSubject;
    case F::kBody: return m_editBody;
    case F::kTitle: return m_editTitle;
    case F::kUrl: return m_editUrl;
    default: return nullptr;
    }
}

// The order matters: the lists are filled before LoadControls selects in them, SetUp reads the
// size choice that LoadControls made, and the merge columns are selected after SetUp has filled
// their lists.
bool CBarcodeQRpage::OnInitDialog()
{
    for (const char *t : {"小", "中", "大", "任意"})
        m_comboSize->addItem(U(t));
    for (const char *t : {"L(7%)", "M(15%)", "Q(25%)", "H(30%)"})
        m_comboLevel->addItem(U(t));
    // Item i stands for version i + 1; in the quiet zone list below, item i stands for i + 4
    // cells. The load and read code relies on both offsets.
    for (int v = 1; v <= 10; ++v)
        m_comboVersion->addItem(QString::number(v));
    for (int q = 4; q <= 10; ++q)
        m_comboQuiet->addItem(QString::number(q));
    // The spin button holds no value of its own; the cell size lives in the edit. StepCellSize
    // puts it back to the middle after each step.
    m_spinCell->setRange(0, 100);
    m_spinCell->setPos(50);

    // A caller that sets no pointer gets a page working on the default records.
    if (m_pParam)
        m_param = *m_pParam;
    if (m_pData)
        m_data = *m_pData;
    // The general mode carries plain text only, so a record with another kind is brought into line
    // before anything is shown.
    if (m_data.m_nMode == CQRCodeData::kModeGeneral)
        m_data.m_nKind = CQRCodeData::kText;

    // SetUp touches the visibility of these lists in merge mode only, so outside it they must be
    // hidden here, or they would cover the edits in the same cells.
    for (auto *combo : m_comboRow)
        combo->setVisible(m_bMergeMode);
    LoadControls();
    ShowSizeLine();
    SetUp(true);
    if (m_bMergeMode) {
        for (int r = 0; r < kRows; ++r) {
            QComboBox *combo = m_comboRow[size_t(r)];
            const int column = m_nColumns[size_t(r)];
            // Column 2 becomes index 3 below "無し" and index 2 in a required row. A column of -1
            // selects item 0 in both cases, which in a required row is the first column. The min
            // below puts a column past the titles on the last item, and gives -1, no choice, when
            // the list is empty.
            const int index = HasNone(r) ? column + 1 : std::max(column, 0);
            combo->setCurrentIndex(std::min(index, combo->count() - 1));
        }
    }
    // Set last, so that loading the controls does not count as input by the user.
    m_bInitialized = true;
    return true;
}

void CBarcodeQRpage::LoadControls()
{
    LoadSizeControls();
    {
        // The clamp guards the index into the three buttons; a mode outside 0 to 2 shows as the
        // nearest one, and m_data is not changed by it.
        const QSignalBlocker rb(m_radioMode[0]), rb1(m_radioMode[1]), rb2(m_radioMode[2]);
        m_radioMode[size_t(std::clamp(m_data.m_nMode, 0, 2))]->setChecked(true);
    }
    // The text body is passed over here, as it has no line edit, and is loaded below with bare
    // line feeds. TakeTexts puts the carriage returns back.
    for (int f = 0; f < F::kFieldCount; ++f)
        if (QLineEdit *e = EditOfField(f))
            e->setText(codepage::toUnicode(m_data.m_str[size_t(f)]));
    m_editText->setPlainText(codepage::toUnicode(m_data.m_str[F::kTextBody]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CBarcodeQRpage::LoadSizeControls()
{
    // The edit shows two decimals. Without the block, its text would go through OnCellSizeEdited
    // into m_param, and a cell of 0.423 would turn into 0.42 just by being shown again.
    const QSignalBlocker b1(m_editCell), b2(m_comboSize), b3(m_comboVersion);
    m_editCell->setText(QString::asprintf("%.2f", m_param.m_dCellSize));
    // As the quiet zone below: a version past the list's (read from a file)
    // shows no choice and stays unless the user picks one.
    const int version = m_param.m_nVersion - 1;
    m_comboVersion->setCurrentIndex(version >= 0 && version < m_comboVersion->count() ? version : -1);
    m_comboLevel->setCurrentIndex(std::clamp(m_param.m_nLevel, 0, 3));
    m_comboSize->setCurrentIndex(std::clamp(m_param.m_nSizePreset, 0, 3));
    // A quiet zone the list does not offer (the part's own default is 3
    // cells) shows no choice and stays as it is unless the user picks one.
    const int zone = m_param.m_nQuietZone - 4;
    m_comboQuiet->setCurrentIndex(zone >= 0 && zone < m_comboQuiet->count() ? zone : -1);
    m_checkAuto->setChecked(m_param.m_bAutoAdjust != 0);
    m_checkWhite->setChecked(m_param.m_bQuietZone != 0);
}

// Takes just the settings that have no handler of their own. Version and cell size are already in
// m_param, put there by OnVersionChanged and OnCellSizeEdited.
void CBarcodeQRpage::ReadSizeControls()
{
    m_param.m_nLevel = std::max(m_comboLevel->currentIndex(), 0);
    // No choice means a quiet zone the list cannot show, so the stored one is kept.
    if (m_comboQuiet->currentIndex() >= 0)
        m_param.m_nQuietZone = m_comboQuiet->currentIndex() + 4;
    m_param.m_bAutoAdjust = m_checkAuto->isChecked() ? 1 : 0;
    m_param.m_bQuietZone = m_checkWhite->isChecked() ? 1 : 0;
}

void CBarcodeQRpage::ShowSizeLine()
{
    m_staticSize->setText(SizeLine(m_param));
}

// Brings all the controls into line with m_data and the chosen size. With refill the merge lists
// are built anew, which puts each back on its first item; a mere change of size passes false and
// so keeps the columns chosen.
void CBarcodeQRpage::SetUp(bool refill)
{
    const int mode = m_data.m_nMode;
    // Item 3 is "任意", the one size whose level, version and cell size the user sets by hand.
    const bool custom = m_comboSize->currentIndex() == 3;
    m_comboLevel->setEnabled(custom);
    m_comboVersion->setEnabled(custom);
    m_editCell->setEnabled(custom);
    const bool general = mode == CQRCodeData::kModeGeneral;
    if (general)
        m_data.m_nKind = CQRCodeData::kText;
    for (int k = 0; k < 4; ++k) {
        // setChecked does not emit clicked, so this does not come back through OnKindButton.
        m_buttonKind[size_t(k)]->setChecked(k == m_data.m_nKind);
        m_buttonKind[size_t(k)]->setEnabled(!general);
    }
    m_spinCell->setEnabled(!general && custom);

    const int kind = m_data.m_nKind;
    // The lists depend on kind and mode through HasNone, since a row may gain or lose its "無し"
    // item.
    if (refill && m_bMergeMode) {
        for (int r = 0; r < kRows; ++r) {
            QComboBox *combo = m_comboRow[size_t(r)];
            const QSignalBlocker block(combo);
            combo->clear();
            if (HasNone(r))
                combo->addItem(U("無し"));
            for (size_t c = 0; c < m_titles.size(); ++c) {
                std::string name;
                // The column name is asked for with a number counted from 1, while the list and
                // m_nColumns count from 0.
                GetColumnName(int(c) + 1, name, ":");
                combo->addItem(QString::fromStdString(name) + codepage::toUnicode(m_titles[c]));
            }
            combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
        }
    }

    static const char *const kLabels[4][kRows] = {
        {"名前", "フリガナ", "TEL1", "TEL2", "e-MAIL1", "e-MAIL2", "メモ"},
        {"e-MAIL", "件名", "本文", "", "", "", ""},
        {"URL", "タイトル", "", "", "", "", ""},
        {"テキスト", "", "", "", "", "", ""},
    };
    // Keeps a kind outside the table from indexing past kLabels.
    const int k = std::clamp(kind, 0, 3);
    const int used = UsedRows(k, mode);
    for (int r = 0; r < kRows; ++r) {
        // Outside mode 0 a bookmark has no title: the label goes blank and the edit is disabled,
        // while in merge mode the row's list is hidden because UsedRows gives 1.
        const bool title = k == CQRCodeData::kBookmark && r == 1;
        m_labelRow[size_t(r)]->setText(title && mode != 0 ? QString() : U(kLabels[k][r]));
        // The edits of the seven rows serve the address book alone; the other kinds have edits of
        // their own in the same cells.
        m_editRow[size_t(r)]->setVisible(!m_bMergeMode && k == CQRCodeData::kAddressBook);
        if (m_bMergeMode)
            m_comboRow[size_t(r)]->setVisible(r < used);
    }
    const bool edits = !m_bMergeMode;
    for (QLineEdit *e : {m_editMailTo, m_editSubject, m_editBody})
        e->setVisible(edits && k == CQRCodeData::kMail);
    m_editUrl->setVisible(edits && k == CQRCodeData::kBookmark);
    m_editTitle->setVisible(edits && k == CQRCodeData::kBookmark);
    m_editTitle->setEnabled(mode == CQRCodeData::kModeDocomo);
    m_editText->setVisible(edits && k == CQRCodeData::kText);
}

void CBarcodeQRpage::OnSizeChanged(int index)
{
    // What was chosen on the page is taken first, and only the size
    // controls are shown again: the content typed stays as typed.
    ReadSizeControls();
    // Choosing the same size again or "任意" changes no values, so a custom size starts from what
    // the last preset set. The test needs the old preset, so the new index is stored after it.
    if (index != m_param.m_nSizePreset && index >= 0 && index <= 2) {
        // The call needs these two as arguments; what comes back in them is not used here.
        int preset = 0, level = 0;
        SetQRcodeKindParams(m_param, index, preset, level);
    }
    m_param.m_nSizePreset = index;
    LoadSizeControls();
    ShowSizeLine();
    // SetUp goes after the reload because it reads the size list to enable or disable the custom
    // controls.
    SetUp(false);
}

void CBarcodeQRpage::OnVersionChanged(int index)
{
    m_param.m_nVersion = index + 1;
    ShowSizeLine();
}

void CBarcodeQRpage::OnCellSizeEdited()
{
    if (!m_bInitialized)
        return;
    const std::optional<double> typed = ReadNumber(m_editCell->text());
    const double v = typed.value_or(0.0);
    // Half-typed input is normal here: "0.5" passes through "0". Such a value is ignored without a
    // message, the last good size stays in m_param and in the size line, and CheckContent refuses
    // it when the page is left.
    if (!typed || Hundredths(v) < Hundredths(kMinCell) || Hundredths(v) > Hundredths(kMaxCell))
        return;
    m_param.m_dCellSize = v;
    ShowSizeLine();
}

void CBarcodeQRpage::StepCellSize(int delta)
{
    // Empty or unreadable text counts as 0, so the first step, up or down, lands on 0.35. One unit
    // of delta is 0.01 mm: 0.50 with a delta of 1 becomes 0.51.
    const double now = ReadNumber(m_editCell->text()).value_or(0.0);
    const int hundredths = std::clamp(Hundredths(now) + delta, Hundredths(kMinCell), Hundredths(kMaxCell));
    // setText fires textChanged, and OnCellSizeEdited then updates m_param and the size line. At a
    // limit, such as 1.00 stepped up, the text is left alone.
    if (hundredths != Hundredths(now))
        m_editCell->setText(QString::asprintf("%.2f", hundredths / 100.0));
    m_spinCell->setPos(50);
}

void CBarcodeQRpage::OnModeChanged(int mode)
{
    m_data.m_nMode = mode;
    // Typed texts stay in their edits, but in merge mode the column choices go back to the first
    // item of each list.
    SetUp(true);
}

void CBarcodeQRpage::OnKindButton(int kind)
{
    // The general mode has only the text kind, whatever button calls.
    if (m_data.m_nMode == CQRCodeData::kModeGeneral)
        kind = CQRCodeData::kText;
    m_data.m_nKind = kind;
    SetUp(true);
}

// Reads every field, shown or not, so what was typed under another kind is kept too. The texts
// gather in a local array and reach m_data only when all could be converted.
bool CBarcodeQRpage::TakeTexts()
{
    std::array<std::string, F::kFieldCount> texts;
    for (int f = 0; f < F::kFieldCount; ++f) {
        const QString t = f == F::kTextBody ? m_editText->toPlainText() : EditOfField(f)->text();
        const std::optional<std::string> bytes = codepage::fromUnicode(t);
        if (!bytes)
            return RefuseField(f == F::kTextBody ? static_cast<QWidget *>(m_editText) : EditOfField(f),
                               U("入力された文字の中に使用できない文字が含まれています。"), this);
        texts[size_t(f)] = *bytes;
    }
    // The text edit gives bare line feeds; the symbol carries the line
    // breaks the program writes everywhere else.
    std::string &text = texts[F::kTextBody];
    // "a\nb" becomes "a\r\nb". Bytes can be compared one at a time because no second byte in code
    // page 932 has the value of a line feed.
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    text = crlf;
    m_data.m_str = texts;
    return true;
}

// Runs after TakeTexts, as it judges the texts in m_data. The first failure ends it with one
// message. In merge mode it also stores the chosen columns.
bool CBarcodeQRpage::CheckContent()
{
    // Every refusal puts the user on the field it speaks of.
    auto refuse = [this](const char *text, QWidget *field) { return RefuseField(field, U(text), this); };
    const int kind = m_data.m_nKind;
    const int mode = m_data.m_nMode;
    const auto &s = m_data.m_str;

    if (m_bMergeMode) {
        const int used = UsedRows(kind, mode);
        // Starts from the present columns, so rows the kind does not use keep theirs, and
        // m_nColumns changes only once the choice has passed.
        std::array<int, kRows> columns = m_nColumns;
        bool any = false;
        for (int r = 0; r < used; ++r) {
            columns[size_t(r)] = ColumnOfRow(r);
            any = any || columns[size_t(r)] >= 0;
        }
        if (mode == 0) {
            for (int r = 0; r < used; ++r) {
                // Mail requires no row, so it never gets past this line and is left to the test
                // for any column below.
                if (!RowRequired(kind, mode, r) || columns[size_t(r)] >= 0)
                    continue;
                if (kind == CQRCodeData::kAddressBook)
                    return refuse("名前、フリガナ、TEL1は必須です。", m_comboRow[size_t(r)]);
                if (kind == CQRCodeData::kBookmark)
                    return refuse("URLは必須です。", m_comboRow[size_t(r)]);
                if (kind == CQRCodeData::kText)
                    return refuse("テキストは必須です。", m_comboRow[size_t(r)]);
            }
        }
        if (!any)
            return refuse("データを選択して下さい。", m_comboRow[0]);
        m_nColumns = columns;
    } else {
        const bool docomo = mode == 0;
        switch (kind) {
        case CQRCodeData::kAddressBook:
            if (docomo)
                for (int f : {F::kName, F::kReading, F::kTel1})
                    if (s[size_t(f)].empty())
                        return refuse("名前、フリガナ、TEL1は必ず入力して下さい。", EditOfField(f));
            // Outside mode 0 one filled field is enough. The range relies on the fields up to
            // kMemo standing first in m_str, with no field of another kind among them.
            if (!docomo && std::all_of(s.begin(), s.begin() + F::kMemo + 1, [](auto &x) { return x.empty(); }))
                return refuse("データを入力して下さい。", EditOfField(F::kName));
            break;
        case CQRCodeData::kMail:
            if (s[F::kMailTo].empty() && s[F::kSubject].empty() && s[F::kBody].empty())
                return refuse("データを入力して下さい。", m_editMailTo);
            break;
        case CQRCodeData::kBookmark:
            if (s[F::kUrl].empty())
                return refuse(docomo ? "URLは必ず入力して下さい。" : "データを入力して下さい。", m_editUrl);
            break;
        default:
            if (s[F::kTextBody].empty())
                return refuse("データを入力して下さい。", m_editText);
            break;
        }
    }

    // Field checks: merge frames take their values per record, so only the
    // typed content is checked.
    if (!m_bMergeMode) {
        if (kind == CQRCodeData::kAddressBook) {
            const struct {
                int field;
                const char *chars, *length;
            } tels[] = {{F::kTel1, "電話番号1に使用出来る文字は0～9と-*#()の記号のみです。", "電話番号1は3桁～36桁で指定して下さい。"},
                        {F::kTel2, "電話番号2に使用出来る文字は0～9と-*#()の記号のみです。", "電話番号2は3桁～36桁で指定して下さい。"}};
            for (const auto &t : tels) {
                // The checks look at a trimmed copy; the text in m_data keeps its blanks. The
                // second number may be left out.
                const std::string v = Trim(s[size_t(t.field)]);
                if (v.empty())
                    continue;
                if (!OnlyOf(v, "0123456789-#*()"))
                    return refuse(t.chars, EditOfField(t.field));
                if (v.size() < 3 || v.size() > 36)
                    return refuse(t.length, EditOfField(t.field));
            }
            // Sizes are in bytes of code page 932: 24 allow 24 half-width characters or 12
            // full-width ones. The other length limits count in the same way.
            if (Trim(s[F::kName]).size() > 24)
                return refuse("名前の文字数が多すぎます。", EditOfField(F::kName));
            const std::string reading = Trim(s[F::kReading]);
            if (reading.size() > 24)
                return refuse("ふりがなの文字数が多すぎます。", EditOfField(F::kReading));
            if (HasDoubleByte(reading))
                return refuse("ふりがなには全角文字は使用できません。", EditOfField(F::kReading));
            const struct {
                int field;
                const char *chars, *length;
            } mails[] = {{F::kMail1, "メールアドレス1に不正な文字があります。", "メールアドレス１の文字数が多すぎます。"},
                         {F::kMail2, "メールアドレス２に不正な文字があります。", "メールアドレス２の文字数が多すぎます。"}};
            for (const auto &m : mails) {
                const std::string v = Trim(s[size_t(m.field)]);
                if (v.empty())
                    continue;
                if (!MailAddressOk(v))
                    return refuse(m.chars, EditOfField(m.field));
                if (v.size() > 60)
                    return refuse(m.length, EditOfField(m.field));
            }
        } else if (kind == CQRCodeData::kMail) {
            const std::string to = Trim(s[F::kMailTo]);
            // A mail may lack the address, as long as the subject or the body is there.
            if (!to.empty() && !MailAddressOk(to))
                return refuse("メールアドレスに不正な文字があります。", m_editMailTo);
            if (to.size() > 60)
                return refuse("メールアドレスの文字数が多すぎます。", m_editMailTo);
            if (Trim(s[F::kSubject]).size() > 100)
                return refuse("件名の文字数が多すぎます。", m_editSubject);
            if (Trim(s[F::kBody]).size() > 10000)
                return refuse("本文が長すぎます。", m_editBody);
        } else if (kind == CQRCodeData::kBookmark) {
            const std::string url = Trim(s[F::kUrl]);
            // The same range as for mail addresses, printable ASCII without the space, but with no
            // signs left out, since a URL may need # or brackets.
            if (!std::all_of(url.begin(), url.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 126;
                }))
                return refuse("URLに不正な文字があります。", m_editUrl);
        }
    }
    // Checked in merge mode as well, and from the edit rather than m_param, which still holds the
    // last good size when the text is out of range.
    const int cell = Hundredths(ReadNumber(m_editCell->text()).value_or(0.0));
    if (cell < Hundredths(kMinCell) || cell > Hundredths(kMaxCell))
        return RefuseNumberField(m_editCell,
                                 QString::fromUtf8("セルサイズは%1から%2の間で指定して下さい")
                                     .arg(QString::asprintf("%.2f", kMinCell), QString::asprintf("%.2f", kMaxCell)),
                                 this);
    return true;
}

void CBarcodeQRpage::KeepPresetSide(int version)
{
    // A preset names a printed size: content that needs a larger version
    // gets smaller cells, as small as a reader still takes.
    const double side = CLbQRcodeParts::CalcQRSymbolSize(m_param, false).cx;
    m_param.m_nVersion = version;
    // With a custom size the user's cell size stands, and the symbol grows with its version.
    if (m_param.m_nSizePreset < 0 || m_param.m_nSizePreset > 2)
        return;
    QRCODEPARAM grown = m_param;
    // With cells of 1 the computed side is the number of modules. For a side of 18.5 mm and 45
    // modules, 18.5 / 45 = 0.411 is cut to 0.41, so the symbol does not outgrow its side. With 57
    // modules it would be 0.32, kMinCell takes over, and the side does grow.
    grown.m_dCellSize = 1;
    const double modules = CLbQRcodeParts::CalcQRSymbolSize(grown, false).cx;
    if (modules > 0)
        m_param.m_dCellSize = std::max(kMinCell, std::floor(side / modules * 100) / 100);
}

bool CBarcodeQRpage::OnKillActive()
{
    // TakeTexts has to come first, since CheckContent reads what it stored.
    if (!TakeTexts() || !CheckContent())
        return false;
    m_param.m_nSizePreset = m_comboSize->currentIndex();
    m_param.m_nLevel = m_comboLevel->currentIndex();
    // A version the list cannot show has no choice and stays as the caller gave it.
    if (m_comboVersion->currentIndex() >= 0)
        m_param.m_nVersion = m_comboVersion->currentIndex() + 1;
    // CheckContent has just found this text readable and in range, so the fallback of 0.0 does not
    // come into play.
    m_param.m_dCellSize = ReadNumber(m_editCell->text()).value_or(0.0);
    if (m_comboQuiet->currentIndex() >= 0)
        m_param.m_nQuietZone = m_comboQuiet->currentIndex() + 4;
    m_param.m_bAutoAdjust = m_checkAuto->isChecked() ? 1 : 0;
    m_param.m_bQuietZone = m_checkWhite->isChecked() ? 1 : 0;

    // A merge frame has no content yet, as its values come with each record, so there is nothing
    // to try.
    if (!m_bMergeMode) {
        const std::string text = BuildQRCodeText(m_data);
        // The version the user chose is tried first; with growth on, the
        // next ones up to 10 until the content fits.
        QRCODEPARAM trial = m_param;
        // Growth is switched off in the trial copy, as the loop below raises the version itself
        // and needs to know which one fitted.
        trial.m_bAutoAdjust = 0;
        int result = CreateQRCodeMetafile(trial, nullptr, text);
        // A result of 0 means the symbol was made. From version 8 the loop tries 9 and 10 and then
        // gives up; with growth off, or a version of 10 or more, only the chosen one is tried.
        while (result != 0 && m_param.m_bAutoAdjust && trial.m_nVersion < 10) {
            ++trial.m_nVersion;
            result = CreateQRCodeMetafile(trial, nullptr, text);
        }
        if (result != 0) {
            messageBox(U("指定されたサイズに収まりません。\n") + codepage::toUnicode(GetQRCodeErrorText(result)),
                       MB_OK | MB_ICONEXCLAMATION, this);
            return false;
        }
        // m_param still holds the chosen version here, which KeepPresetSide needs to find the old
        // side.
        if (trial.m_nVersion != m_param.m_nVersion)
            KeepPresetSide(trial.m_nVersion);
    }
    // The only place where the caller's records are written, reached after every check has passed.
    // Either pointer may be null.
    if (m_pParam)
        *m_pParam = m_param;
    if (m_pData)
        *m_pData = m_data;
    return true;
}
