/*
 * Edits the kind, sizes, ratio, font and code of a linear barcode through members that mirror the
 * controls. LoadControls copies members to controls and TakeControls copies them back, except for
 * the code, which OnCodeEdited keeps as code page bytes while it is typed. A change of kind runs
 * ApplyKindRules before LoadControls, because the rules refill the ratio box and lose its text. In
 * CODE 128 a special code is a marker byte in the code plus an entry in m_nSpecial, so markers and
 * m_nSpecialCount have to change together. OnKillActive takes the controls a last time and checks
 * the values.
 */
#include "props_parts/BarcodePage.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "foundation/widgets/FoldingField.h"
#include "props_parts/Utf8Caption.h"

#include "codeparts/BarcodeCheckSub.h"
#include "foundation/FontList.h"
#include "foundation/widgets/FontComboBox.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_figure/FigurePageTools.h"
#include "props_parts/NumberingPage.h"
#include "sheets/dialogs/DialogSupport.h"

#include <limits>
#include <cmath>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// This is UTF-8 text, so it goes through codepage::fromUtf8 before it is stored in m_strFace,
// which holds code page bytes.
const char *const kDefaultFace = "ＭＳ 明朝";

// A number text the way the page reads its sizes: hundredths (or tenths of
// hundredths) formatted and read back as a whole number, so 12.345 cm is
// 1234 and 2.54 cm is 254.
int ReadHundredths(const QString &text, const char *format)
{
    // No number, NaN, an infinity or a number past an int reads as -1, which
    // every range refuses.
    const double v = QString::asprintf(format, ReadNumber(text).value_or(std::numeric_limits<double>::quiet_NaN()) * 100).toDouble();
    // Formatting first rounds away the error of the binary product: 0.29 * 100 is
    // 28.999999999999996, which a plain cast would cut to 28, while the text "29.00" reads back as
    // 29. The bound keeps the cast within an int.
    return std::isfinite(v) && std::fabs(v) < 1e9 ? int(v) : -1;
}

// Counts the characters after the point as typed, trailing zeros included: "2.540" has 3, while
// "3" and "3." have 0.
int Decimals(const QString &text)
{
    const QString t = FoldNumberText(text).trimmed();
    const int dot = t.indexOf('.');
    return dot < 0 ? 0 : int(t.size()) - dot - 1;
}

// Walks by whole characters, so a trail byte of a double-byte character that happens to equal the
// marker is not counted.
int SpecialMarkers(const std::string &code)
{
    int n = 0;
    for (size_t i = 0; i < code.size(); i += codepage::charLength(code, i))
        if (codepage::charLength(code, i) == 1 && static_cast<unsigned char>(code[i]) == CBarcodePage::kSpecialByte)
            ++n;
    return n;
}

// A value of 1 or more is shown as a number before the name; the negative values mark the FNC
// codes, which are listed by name alone.
struct SpecialCode {
    int value;
    const char *name;
};
// The order is that of the rows in the special list, since OnSpecialDoubleClicked uses the clicked
// row as an index here.
constexpr SpecialCode kSpecialCodes[36] = {
    {64, "NUL"}, {65, "SOH"}, {66, "STX"}, {67, "ETX"}, {68, "EOT"}, {69, "ENQ"}, {70, "ACK"},  {71, "BEL"},
    {72, "BS"},  {73, "HT"},  {74, "LF"},  {75, "VT"},  {76, "FF"},  {77, "CR"},  {78, "SO"},   {79, "SI"},
    {80, "DLE"}, {81, "DC1"}, {82, "DC2"}, {83, "DC3"}, {84, "DC4"}, {85, "NAK"}, {86, "SYN"},  {87, "ETB"},
    {88, "CAN"}, {89, "EM "}, {90, "SUB"}, {91, "ESC"}, {92, "FS"},  {93, "GS"},  {94, "RS"},   {95, "US/DEL"},
    {-1, "FNC1"}, {-2, "FNC2"}, {-3, "FNC3"}, {-4, "FNC4"},
};

} // namespace

// Indexed by m_nKind, which is also the row in the kind list, so the order must match the kind
// constants. After the list text come the default height in cm, the narrow bar width in mm and the
// ratio, kept as text because the page holds these values as text.
const CBarcodePage::KindInfo CBarcodePage::kKindTable[kKinds] = {
    {" JAN-8", "2.54", "0.33", "1.0"},
    {" JAN-13", "2.54", "0.33", "1.0"},
    {" CODE 39", "1.27", "0.20", "2.5"},
    {" CODE 128", "1.27", "0.20", "2.5"},
    {" UPC-A", "2.54", "0.33", "1.0"},
    {" UPC-E", "2.54", "0.33", "1.0"},
    {" NW-7(CodaBar)", "1.27", "0.20", "2.5"},
    {" ITF(Interleaved2of5)", "1.27", "0.20", "2.5"},
};

QStringList CBarcodePage::SpecialRows()
{
    QStringList rows;
    for (const SpecialCode &c : kSpecialCodes)
        rows << (c.value >= 1 ? QString::asprintf(" %2d %s", c.value, c.name) : QString::asprintf(" %s", c.name));
    return rows;
}

// Builds the controls without values; OnInitDialog fills them, so the caller can still set the
// members after construction. The widgets are children of the page and are deleted with it.
CBarcodePage::CBarcodePage(bool numberingMode, QWidget *parent)
    : ui::PropertyPage(U("設定"), parent), m_strFace(codepage::fromUtf8(kDefaultFace).value_or("")),
      m_bNumberingMode(numberingMode)
{
    // Beside the numbering page the tab is named for what it sets.
    if (numberingMode)
        SetCaption(U("ﾊﾞｰｺｰﾄﾞ"));
    auto *grid = new QGridLayout(this);
    m_listKind = new QListWidget(this);
    ui::SetControlId(m_listKind, 1261);
    m_listKind->setFixedHeight(130);
    grid->addWidget(new QLabel(U("ﾊﾞｰｺｰﾄﾞの種類"), this), 0, 0);
    grid->addWidget(m_listKind, 1, 0, 4, 1);

    // The new edit and spin button go back through the reference parameters, and the row's layout
    // is the return value.
    auto sizeRow = [this](unsigned editId, unsigned spinId, QLineEdit *&edit, SpinButton *&spin, const char *unit) {
        auto *row = new QHBoxLayout;
        edit = new QLineEdit(this);
        ui::SetControlId(edit, editId);
        edit->setFixedWidth(64);
        SetNumberHints(edit, true);
        spin = new SpinButton(this);
        ui::SetControlId(spin, spinId);
        row->addWidget(edit);
        row->addWidget(spin);
        row->addWidget(new QLabel(QString::fromLatin1(unit), this));
        row->addStretch();
        return row;
    };
    grid->addWidget(new QLabel(U("ﾊﾞｰｺｰﾄﾞの高さ"), this), 0, 1);
    grid->addLayout(sizeRow(1113, 1509, m_editHeight, m_spinHeight, "cm"), 0, 2);
    grid->addWidget(new QLabel(U("細いﾊﾞｰの幅"), this), 1, 1);
    grid->addLayout(sizeRow(1120, 1514, m_editWidth, m_spinWidth, "mm"), 1, 2);
    m_labelRatio = new QLabel(U("比 率(&R)"), this);
    m_comboRatio = new QComboBox(this);
    m_comboRatio->setEditable(true);
    SetNumberHints(m_comboRatio->lineEdit(), true);
    ui::SetControlId(m_comboRatio, 1080);
    m_labelRatio->setBuddy(m_comboRatio);
    grid->addWidget(m_labelRatio, 2, 1);
    grid->addWidget(m_comboRatio, 2, 2);

    m_checkText = new QCheckBox(U("ﾃｷｽﾄを表示(&T)"), this);
    ui::SetControlId(m_checkText, 1066);
    m_checkDigit = new QCheckBox(U("ﾁｪｯｸﾃﾞｼﾞｯﾄ有り(&D)"), this);
    ui::SetControlId(m_checkDigit, 1062);
    m_checkMargins = new QCheckBox(U("左右のﾏｰｼﾞﾝ付加(&M)"), this);
    ui::SetControlId(m_checkMargins, 1065);
    m_checkBearer = new QCheckBox(U("枠を付加（物流用）"), this);
    ui::SetControlId(m_checkBearer, 1671);
    grid->addWidget(m_checkText, 3, 1, 1, 2);
    grid->addWidget(m_checkDigit, 4, 1, 1, 2);
    grid->addWidget(m_checkMargins, 5, 1, 1, 2);
    grid->addWidget(m_checkBearer, 6, 1, 1, 2);

    m_labelFace = new QLabel(U("ﾌｫﾝﾄ(&F)"), this);
    ui::SetControlId(m_labelFace, 1155);
    m_comboFace = new CFontComboBox(this);
    ui::SetControlId(m_comboFace, 1076);
    m_labelFace->setBuddy(m_comboFace);
    m_labelSize = new QLabel(U("ｻｲｽﾞ(&S)"), this);
    ui::SetControlId(m_labelSize, 1154);
    m_comboSize = new QComboBox(this);
    m_comboSize->setEditable(true);
    SetNumberHints(m_comboSize->lineEdit(), true);
    ui::SetControlId(m_comboSize, 1075);
    m_labelSize->setBuddy(m_comboSize);
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(m_labelFace);
    fontRow->addWidget(m_comboFace, 1);
    fontRow->addWidget(m_labelSize);
    fontRow->addWidget(m_comboSize);
    grid->addLayout(fontRow, 7, 0, 1, 3);

    auto *codeLabel = new QLabel(U("ｺｰﾄﾞ(&C)"), this);
    m_editCode = new QLineEdit(this);
    ui::SetControlId(m_editCode, 1107);
    m_editCode->setMaxLength(kMaxCode);
    m_editCode->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    // Digits, capitals and signs typed full width are the symbol's own.
    FoldAsTyped(m_editCode, FieldAlphabet::Ascii);
    // A code committed whole that outgrows the box is refused whole, with
    // the kind's own word on its length.
    TakeCommitsWhole(m_editCode, {nullptr, {}, [this] { return LengthMessage(m_nKind); }});
    codeLabel->setBuddy(m_editCode);
    grid->addWidget(codeLabel, 8, 0);
    grid->addWidget(m_editCode, 8, 1, 1, 2);
    m_listSpecial = new QListWidget(this);
    ui::SetControlId(m_listSpecial, 1264);
    m_listSpecial->setFixedHeight(90);
    grid->addWidget(m_listSpecial, 9, 0, 1, 3);
    grid->setRowStretch(10, 1);

    // Row changes made while the page is loading must not get through, because OnKindSelected
    // clears the code and resets the sizes.
    connect(m_listKind, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_bLoading && m_bInitialized)
            OnKindSelected(row);
    });
    // textEdited is not sent for setText, so code that changes the box itself has to call
    // OnCodeEdited, as OnSpecialDoubleClicked does.
    connect(m_editCode, &QLineEdit::textEdited, this, [this] { OnCodeEdited(); });
    connect(m_listSpecial, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { OnSpecialDoubleClicked(m_listSpecial->row(item)); });
    m_spinHeight->onStep = [this](int d) { StepHeight(d); };
    m_spinWidth->onStep = [this](int d) { StepWidth(d); };
    connect(m_editWidth, &QLineEdit::textEdited, this, [this] { OnWidthEdited(); });
    connect(m_checkText, &QCheckBox::clicked, this, [this] { OnShowText(); });
    connect(m_checkBearer, &QCheckBox::clicked, this, [this] { OnBearer(); });
}

bool CBarcodePage::OnInitDialog()
{
    m_bLoading = true;
    for (const KindInfo &k : kKindTable)
        m_listKind->addItem(U(k.listText));
    m_listSpecial->addItems(SpecialRows());

    m_comboFace->view()->setMinimumWidth(280);
    m_comboFace->EnumerateFonts();
    m_comboFace->FillFontList(false);
    // A face that is not in the list falls back to the first row.
    m_comboFace->setCurrentIndex(std::max(0, m_comboFace->FindFaceName(m_strFace)));
    FillFontSizeCombo(m_comboSize);

    // Both modes fix the kind and the code, so those controls are locked along with the special
    // list. The sizes are locked in merge mode alone and stay open beside the numbering page.
    const bool locked = m_bMergeMode || m_bNumberingMode;
    m_listKind->setEnabled(!locked);
    m_editCode->setEnabled(!locked);
    for (QWidget *w : std::initializer_list<QWidget *>{m_editHeight, m_editWidth, m_spinHeight, m_spinWidth})
        w->setEnabled(!m_bMergeMode);
    m_listSpecial->setEnabled(!locked);

    if (m_nKind >= 0 && m_nKind < kKinds) {
        m_listKind->setCurrentRow(m_nKind);
        const KindInfo &k = kKindTable[m_nKind];
        // The defaults fill in empty sizes only, so sizes set by the caller survive.
        if (m_strHeight.isEmpty())
            m_strHeight = U(k.height);
        if (m_strWidth.isEmpty())
            m_strWidth = U(k.width);
        m_spinHeight->setRange(kRangeLo, kHeightHi);
        m_spinHeight->setPos(ReadHundredths(m_strHeight, "%-.2f"));
        m_spinWidth->setRange(kRangeLo, kWidthHi);
        m_spinWidth->setPos(ReadHundredths(m_strWidth, "%-.2f"));
        // The caller's ratio has to be put into its group's member before ApplyKindRules, which
        // copies that member back over m_strRatio. Otherwise the kind's default would replace the
        // ratio that was passed in.
        if (IsRatioKind(m_nKind))
            m_strVarRatio = m_strRatio;
        else if (m_nKind != kCode128)
            m_strFixedRatio = m_strRatio;
        ApplyKindRules();
    }
    m_comboSize->setEditText(m_strFontSize);
    LoadControls();
    EnableFontControls();
    m_bLoading = false;
    m_bInitialized = true;
    // The snapshot is taken last, once defaults and rules have settled, so that the page's own
    // filling does not count as a change in Untouched.
    m_opened = ShownNow();
    return true;
}

// The special codes are part of the snapshot because their markers all look alike in the code
// text: swapping one special code for another leaves s.code the same.
CBarcodePage::Shown CBarcodePage::ShownNow() const
{
    Shown s;
    s.kind = m_listKind->currentRow();
    s.height = m_editHeight->text();
    s.width = m_editWidth->text();
    s.ratio = m_comboRatio->currentText();
    s.fontSize = m_comboSize->currentText();
    s.code = m_editCode->text();
    s.text = m_checkText->isChecked();
    s.checkDigit = m_checkDigit->isChecked();
    s.margins = m_checkMargins->isChecked();
    s.bearer = m_checkBearer->isChecked();
    s.face = m_comboFace->currentIndex();
    s.specialCount = m_nSpecialCount;
    s.special = m_nSpecial;
    return s;
}

// A page that was never initialized has shown nothing to the user and counts as untouched.
bool CBarcodePage::Untouched() const
{
    return !m_bInitialized || ShownNow() == m_opened;
}

// Sets what the kind allows: which controls are shown and which are enabled. Callers must run
// LoadControls afterwards, for the refilled ratio box shows its first item, "2.5", and not
// m_strRatio.
void CBarcodePage::ApplyKindRules()
{
    const int k = m_nKind;
    if (k < 0 || k >= kKinds)
        return;
    const bool ratio = IsRatioKind(k);
    ApplyKindValues();
    m_checkDigit->setEnabled(k == kCode39);
    m_labelRatio->setVisible(ratio);
    m_comboRatio->setVisible(ratio);
    m_listSpecial->setVisible(k == kCode128);
    m_checkBearer->setVisible(k == kItf);
    // The bearer frame forces the margins on, so with it set an ITF symbol offers no choice of
    // margins.
    m_checkMargins->setEnabled(k != kItf || !m_bBearer);
    if (ratio) {
        const QSignalBlocker block(m_comboRatio);
        m_comboRatio->clear();
        for (const char *r : {"2.5", "2.6", "2.7", "2.8", "2.9", "3.0"})
            m_comboRatio->addItem(QString::fromLatin1(r));
    }
}

// Changes members and no controls, so SyncKindFromSource can use it before the page is filled. The
// check digit is forced off for NW-7 and on for the others except CODE 39, where the user's choice
// stands. Each ratio group remembers its own text, so going from one group to the other and back
// brings the earlier ratio back.
void CBarcodePage::ApplyKindValues()
{
    const int k = m_nKind;
    if (k < 0 || k >= kKinds)
        return;
    if (k == kNw7)
        m_bCheckDigit = false;
    else if (k != kCode39)
        m_bCheckDigit = true;
    // CODE 128 keeps whatever ratio it has; the others take their group's.
    if (IsRatioKind(k)) {
        if (m_strVarRatio.isEmpty())
            m_strVarRatio = U(kKindTable[k].ratio);
        m_strRatio = m_strVarRatio;
    } else if (k != kCode128) {
        if (m_strFixedRatio.isEmpty())
            m_strFixedRatio = U(kKindTable[k].ratio);
        m_strRatio = m_strFixedRatio;
    }
}

void CBarcodePage::PutDefaultSizes()
{
    if (m_nKind < 0 || m_nKind >= kKinds)
        return;
    m_strHeight = U(kKindTable[m_nKind].height);
    m_strWidth = U(kKindTable[m_nKind].width);
}

void CBarcodePage::LoadControls()
{
    // The flag is restored and not simply cleared, because OnInitDialog calls this while its own
    // loading is still going on.
    const bool was = m_bLoading;
    m_bLoading = true;
    {
        const QSignalBlocker b(m_listKind);
        m_listKind->setCurrentRow(m_nKind >= 0 && m_nKind < kKinds ? m_nKind : -1);
    }
    m_editHeight->setText(m_strHeight);
    m_editWidth->setText(m_strWidth);
    m_checkText->setChecked(m_bShowText);
    m_checkDigit->setChecked(m_bCheckDigit);
    m_checkMargins->setChecked(m_bMargins);
    m_checkBearer->setChecked(m_bBearer);
    m_editCode->setText(codepage::toUnicode(m_strCode));
    m_comboRatio->setEditText(m_strRatio);
    m_listSpecial->setCurrentRow(m_nSpecialChoice);
    m_bLoading = was;
}

// Reads the controls into the members, but leaves out the code: OnCodeEdited has already stored it
// in m_strCode. Without a current row the kind stays as it was.
void CBarcodePage::TakeControls()
{
    // The ratio box holds the ratio of the kind it was shown for: a newly
    // picked kind is already the list's row when the box is read.
    const int shown = m_nKind;
    m_nKind = m_listKind->currentRow() >= 0 ? m_listKind->currentRow() : m_nKind;
    // The sizes are kept as text: in ASCII, however the input method gave
    // the digits.
    m_strHeight = FoldNumberText(m_editHeight->text());
    m_strWidth = FoldNumberText(m_editWidth->text());
    m_bShowText = m_checkText->isChecked();
    m_bCheckDigit = m_checkDigit->isChecked();
    m_bMargins = m_checkMargins->isChecked();
    m_bBearer = m_checkBearer->isChecked();
    m_strRatio = FoldNumberText(m_comboRatio->currentText());
    m_strFontSize = m_comboSize->currentText();
    m_nSpecialChoice = m_listSpecial->currentRow();
    // The kind from before the read decides here. Going from CODE 39 to JAN-13, the box still
    // holds the CODE 39 ratio, which is saved for the next kind that uses one.
    if (IsRatioKind(shown))
        m_strVarRatio = m_strRatio;
}

void CBarcodePage::EnableFontControls()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_comboFace, m_comboSize, m_labelFace, m_labelSize})
        w->setEnabled(m_bShowText);
}

void CBarcodePage::OnKindSelected(int kind)
{
    // Must be read before TakeControls, which already moves m_nKind to the new row; the comparison
    // below would otherwise find no change.
    const int before = m_nKind;
    TakeControls();
    if (kind < 0 || kind >= kKinds || kind == before)
        return;
    m_nKind = kind;
    // A code typed for one kind is not carried over to another, and the count of special codes
    // goes with the markers it belongs to.
    m_strCode.clear();
    m_nSpecialCount = 0;
    ApplyKindRules();
    PutDefaultSizes();
    LoadControls();
}

// Compares the box with the last accepted code and either stores the new text or puts the old one
// back. The strict rules are for CODE 128: the nth marker in the code belongs to the nth entry of
// m_nSpecial, so deleting from the middle would leave later markers with the wrong entries.
void CBarcodePage::OnCodeEdited()
{
    if (m_bLoading || !m_bInitialized)
        return;
    const std::string old = m_strCode;
    const std::optional<std::string> typed = codepage::fromUnicode(m_editCode->text());
    auto putBack = [&] {
        m_bLoading = true;
        m_editCode->setText(codepage::toUnicode(old));
        m_bLoading = false;
    };
    // Text that code page 932 cannot hold is undone without a message.
    if (!typed) {
        putBack();
        return;
    }
    const std::string now = *typed;
    const bool code128 = m_nKind == kCode128;
    int firstRemoved = -1;
    if (now.size() < old.size() && code128) {
        const size_t removed = old.size() - now.size();
        // Lengths are in bytes, so one deleted double-byte character also removes two. Two bytes
        // may go only in that case, and more than two only when the box ends up empty.
        const bool oneDoubleByte = removed == 2 && codepage::charLength(old, now.size()) == 2;
        if ((removed > 2 && !now.empty()) || (removed == 2 && !oneDoubleByte)) {
            putBack();
            messageBox(U("複数の文字は削除できません"), MB_OK | MB_ICONEXCLAMATION, this);
            return;
        }
        // A deletion is accepted at the end alone: the cursor must stand behind the last character
        // and what is left must be the unchanged start of the old code.
        if (m_editCode->cursorPosition() != m_editCode->text().size() || m_editCode->hasSelectedText() ||
            old.compare(0, now.size(), now) != 0) {
            putBack();
            messageBox(U("途中の文字は削除できません"), MB_OK | MB_ICONEXCLAMATION, this);
            return;
        }
        // The byte at the new length is the first one removed; it tells further down whether a
        // marker was deleted.
        firstRemoved = static_cast<unsigned char>(old[now.size()]);
    }
    m_strCode = now;
    if (!code128)
        return;
    if (now.size() > old.size()) {
        const size_t at = old.size();
        const bool marker = static_cast<unsigned char>(now[at]) == kSpecialByte && codepage::charLength(now, at) == 1;
        // OnSpecialDoubleClicked raises the count before it comes here, so its marker fits. A
        // marker character typed by hand does not: with one special code present, the code then
        // has 2 markers against a count of 1 and is refused.
        if (marker && SpecialMarkers(now) != m_nSpecialCount) {
            m_strCode = old;
            putBack();
            messageBox(U("入力された文字はCODE 128の特殊ｺｰﾄﾞ用に使われています"), MB_OK | MB_ICONEXCLAMATION, this);
            m_editCode->selectAll();
            return;
        }
    } else if (firstRemoved == kSpecialByte && m_nSpecialCount > 0) {
        --m_nSpecialCount;
    }
    // Emptying the box may remove several markers at once, while the step above takes off just
    // one.
    if (now.empty())
        m_nSpecialCount = 0;
}

// Appends a marker to the end of the code and its value to m_nSpecial. Nothing happens once the
// code or the table of special codes is full.
void CBarcodePage::OnSpecialDoubleClicked(int row)
{
    TakeControls();
    if (row < 0 || row >= int(std::size(kSpecialCodes)) || m_strCode.size() >= size_t(kMaxCode) ||
        m_nSpecialCount >= kMaxSpecial)
        return;
    // The count has to go up before OnCodeEdited runs, which would otherwise take the new marker
    // for one typed by hand.
    m_nSpecial[size_t(m_nSpecialCount++)] = kSpecialCodes[row].value;
    std::string code = m_strCode;
    code += char(kSpecialByte);
    m_editCode->setText(codepage::toUnicode(code));
    m_editCode->setCursorPosition(int(m_editCode->text().size()));
    OnCodeEdited();
}

// Works in hundredths: 2.54 reads as 254, a step up gives 255 and the text "2.55". Unreadable text
// reads as -1, so a small step from it ends at the lower limit.
void CBarcodePage::Step(QLineEdit *edit, SpinButton *spin, int hi, int delta)
{
    const int now = ReadHundredths(edit->text(), "%-.2f");
    const int next = std::clamp(now + delta, kRangeLo, hi);
    spin->setPos(next);
    edit->setText(QString::asprintf("%.2f", next / 100.0));
    edit->selectAll();
}

void CBarcodePage::StepHeight(int delta)
{
    Step(m_editHeight, m_spinHeight, kHeightHi, delta);
    // setText sends no textEdited, so the member is updated here.
    m_strHeight = m_editHeight->text();
}

void CBarcodePage::StepWidth(int delta)
{
    Step(m_editWidth, m_spinWidth, kWidthHi, delta);
    m_strWidth = m_editWidth->text();
    // For these kinds the ratio is the magnification against the default width: 0.66 mm against
    // 0.33 gives 2.00000.
    if (IsFixedRatioKind(m_nKind)) {
        const double base = QString::fromLatin1(kKindTable[m_nKind].width).toDouble();
        m_strFixedRatio = QString::asprintf("%.5f", m_strWidth.toDouble() / base);
        m_strRatio = m_strFixedRatio;
    }
}

void CBarcodePage::OnWidthEdited()
{
    if (m_bLoading)
        return;
    TakeControls();
    if (!IsFixedRatioKind(m_nKind))
        return;
    const int base = ReadHundredths(QString::fromLatin1(kKindTable[m_nKind].width), "%-.2f");
    const QString magnification = QString::asprintf("%.1f", m_strWidth.toDouble() * 100 / base);
    if (magnification != m_strFixedRatio)
        m_strRatio = m_strFixedRatio = magnification;
}

void CBarcodePage::OnShowText()
{
    // EnableFontControls looks at m_bShowText, so the check box has to be read first.
    TakeControls();
    EnableFontControls();
}

// Turning the frame on checks the margins and locks them; turning it off unlocks them but leaves
// them checked.
void CBarcodePage::OnBearer()
{
    TakeControls();
    m_checkMargins->setEnabled(!m_bBearer);
    if (m_bBearer) {
        m_bMargins = true;
        m_checkMargins->setChecked(true);
    }
}

// Takes over the numbering page's kind while this page has not been opened yet, so its members fit
// the kind even if the user never visits it. Once initialized, OnSetActive does this work.
void CBarcodePage::SyncKindFromSource()
{
    if (!m_pSource || m_bInitialized || m_pSource->m_nSymbology == m_nKind)
        return;
    m_nKind = m_pSource->m_nSymbology;
    if (m_nKind < 0 || m_nKind >= kKinds)
        return;
    PutDefaultSizes();
    ApplyKindValues();
}

// Beside the numbering page, each visit fetches the sample code and the kind again, since both may
// have changed there. A negative symbology means the number is not a barcode, and the page refuses
// to open.
bool CBarcodePage::OnSetActive()
{
    if (!m_bNumberingMode || !m_pSource)
        return true;
    if (m_pSource->m_nSymbology < 0) {
        messageBox(U("属性がﾊﾞｰｺｰﾄﾞではありません"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    m_strCode = m_pSource->m_strSample;
    // The default sizes are put in on a change of kind alone, so sizes set on an earlier visit
    // stay.
    if (m_pSource->m_nSymbology != m_nKind) {
        m_nKind = m_pSource->m_nSymbology;
        PutDefaultSizes();
    }
    ApplyKindRules();
    LoadControls();
    return true;
}

// The JAN and UPC-A counts leave out the check digit, so JAN-13 asks for 12 digits and JAN-8 for
// 7.
QString CBarcodePage::LengthMessage(int kind)
{
    switch (kind) {
    case kJan13: return QString::asprintf("JAN-13は%d桁入力して下さい", 12);
    case kJan8: return QString::asprintf("JAN-8は%d桁入力して下さい", 7);
    case kCode39: return QString::asprintf("CODE 39は%d桁まで入力可能です", kMaxCode);
    case kCode128: return QString::asprintf("CODE 128は%d桁まで入力可能です", kMaxCode);
    case kUpcA: return QString::asprintf("UPC-Aは%d桁入力して下さい", 11);
    case kUpcE: return QString::asprintf("UPC-Eは%d桁入力して下さい", 6);
    case kNw7: return QString::asprintf("NW-7は%d桁まで入力可能です", kMaxCode);
    default: return QString::asprintf("ITFは%d桁まで入力可能です", kMaxCode);
    }
}

// An empty result means the code is accepted; otherwise it is the message to show. Lengths are
// counted in bytes.
QString CBarcodePage::CheckCode(int kind, const std::string &code, int specialCount, bool mergeMode)
{
    CBarcodeCheckSub check;
    const int n = int(code.size());
    switch (kind) {
    case kJan13:
    case kJan8: {
        const int digits = kind == kJan13 ? 12 : 7;
        // In merge mode a longer text passes as well, and just its leading digits are tested: of
        // 20 bytes for JAN-13, the first 12 must be numeric.
        if (n != digits && !(mergeMode && n >= digits))
            return LengthMessage(kind);
        if (!check.IsNumeric(code.substr(0, size_t(digits))))
            return U("JANコードの入力は数字のみです");
        return {};
    }
    case kCode39:
        if (n > kMaxCode)
            return LengthMessage(kind);
        if (!check.IsCode39(code))
            return U("入力されたコードはCODE 39のコードではありません");
        return {};
    case kCode128:
        if (n > kMaxCode)
            return LengthMessage(kind);
        if (!check.IsCode128(code, specialCount))
            return U("入力されたコードはCODE 128のコードではありません");
        return {};
    case kUpcA:
    case kUpcE: {
        const int digits = kind == kUpcA ? 11 : 6;
        if (n != digits)
            return LengthMessage(kind);
        if (!check.IsNumeric(code))
            return U("UPCコードの入力は数字のみです");
        return {};
    }
    case kNw7: {
        if (n > kMaxCode)
            return LengthMessage(kind);
        const char *ends = "ABCDabcd";
        // The length test must come first, as front and back are undefined on an empty string. Two
        // characters are the least, one to start and one to stop, as in "A123B".
        if (n < 2 || !std::strchr(ends, code.front()) || !std::strchr(ends, code.back()))
            return U("最初と最後のコードが、「ABCD」のいずれかではありません");
        if (!check.IsNW7(code, 0))
            return U("入力されたコードはNW-7のコードではありません");
        return {};
    }
    case kItf:
        if (!check.IsNumeric(code))
            return U("ITFコードの入力は数字のみです");
        return {};
    default: return {};
    }
}

// Shows the message, selects the faulty text so that typing replaces it, and returns false so that
// OnKillActive can pass the result straight on.
bool CBarcodePage::Refuse(const QString &text, QWidget *focus)
{
    messageBox(text, MB_OK | MB_ICONEXCLAMATION, this);
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        edit->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(focus); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    if (focus)
        FocusFieldAtFault(focus);
    return false;
}

// The members are taken before the checks, so after a refusal they hold what the controls show.
// The first fault found ends the checking.
bool CBarcodePage::OnKillActive()
{
    TakeControls();
    if (m_strCode.empty())
        return Refuse(U("コードを入力して下さい"), m_editCode);
    // Beside the numbering page the code is that page's sample, so it has to be present but is not
    // checked against the kind.
    if (!m_bNumberingMode) {
        const QString message = CheckCode(m_nKind, m_strCode, m_nSpecialCount, m_bMergeMode);
        if (!message.isEmpty())
            return Refuse(message, m_editCode);
    }
    const int height = ReadHundredths(m_strHeight, "%.1f");
    if (height < kRangeLo || height > kHeightHi)
        return Refuse(U("ﾊﾞｰの高さの指定が違っています"), m_editHeight);
    // The range test alone would let extra decimals through: 2.545 is cut to 254 and lies in the
    // range, but has three decimals.
    if (Decimals(m_strHeight) > 2)
        return Refuse(U("バーコードの高さは小数点以下２桁まで入力可能です"), m_editHeight);
    const int width = ReadHundredths(m_strWidth, "%.1f");
    if (width < kRangeLo || width > kWidthHi)
        return Refuse(U("細いﾊﾞｰの幅の指定が違っています"), m_editWidth);
    if (Decimals(m_strWidth) > 2)
        return Refuse(U("細いバーの幅は小数点以下２桁まで入力可能です"), m_editWidth);
    // A wide bar of 2 to 3 narrow ones is what the readers take; far past it
    // the symbol grows wider than a layout can hold.
    if (IsRatioKind(m_nKind) && !figpage::InRange(m_strRatio, 2.0, 3.0))
        return Refuse(U("比率は2.0～3.0の間で指定して下さい"), m_comboRatio);
    // An unreadable size becomes 0 and fails the range; the negated test also refuses NaN.
    const double size = ReadNumber(m_strFontSize).value_or(0.0);
    if (!(size >= 1 && size <= 130))
        return Refuse(QString::asprintf("文字サイズは%d～%dの間で指定して下さい", 1, 130), m_comboSize);
    // TakeControls has just filled m_strRatio from the hidden ratio box, which StepWidth and
    // OnWidthEdited do not update, so the computed magnification is put back.
    if (IsFixedRatioKind(m_nKind))
        m_strRatio = m_strFixedRatio;
    const std::string face = m_comboFace->GetItemFaceName(m_comboFace->currentIndex());
    m_strFace = face.empty() ? codepage::fromUtf8(kDefaultFace).value_or("") : face;
    return true;
}
