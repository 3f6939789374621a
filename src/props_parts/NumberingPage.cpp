/*
 * Edits the settings of a numbering part: its format, start value, step, and either a text style
 * or a barcode kind. The constructor builds empty controls, OnInitDialog fills them from the
 * members, and TakeControls reads them back. OnKillActive then checks the values in order, stops
 * at the first one refused, and writes the text style into m_font. For a barcode kind it also
 * formats the start value into m_strSample and checks that the barcode can hold it. Callers set
 * the member fields before OnInitDialog and read them after OnKillActive has returned true.
 */
#include "props_parts/NumberingPage.h"
#include "foundation/widgets/FoldingField.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_parts/Utf8Caption.h"

#include "codeparts/LbNumberingParts.h"
#include "foundation/FontList.h"
#include "foundation/widgets/ColorButton.h"
#include "foundation/widgets/FontComboBox.h"
#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "props_parts/BarcodePage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Limits the first run of "#" in the format as well as the start and step texts. In those texts a
// decimal point counts as a digit and a leading minus does not.
constexpr size_t kMaxDigits = 16;

} // namespace

// Only lays out the controls and connects them. The lists of faces, sizes and symbologies stay
// empty until OnInitDialog, which also reads the members the caller has set by then.
CNumberingPage::CNumberingPage(QWidget *parent) : ui::PropertyPage(U("設定"), parent)
{
    auto *grid = new QGridLayout(this);
    auto edit = [this](unsigned id) {
        auto *e = new QLineEdit(this);
        ui::SetControlId(e, id);
        return e;
    };
    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(U(text), this);
        l->setBuddy(buddy);
        return l;
    };
    m_editFormat = edit(1124);
    // The part keeps its format in at most 255 bytes of code page 932 (a
    // longer one would make a layout that cannot be opened again).
    m_editFormat->setMaxLength(int(CLbNumberingParts::kMaxTextBytes));
    TakeCommitsWhole(m_editFormat, {nullptr, {}, [] {
        // A full-width character takes two bytes in code page 932, so the message gives half the
        // byte limit for those.
        return QString::asprintf("書式は半角%d文字（全角%d文字）以内で入力して下さい。", int(CLbNumberingParts::kMaxTextBytes),
                                 int(CLbNumberingParts::kMaxTextBytes / 2));
    }, LengthUnit::Cp932Bytes});
    m_editStart = edit(1117);
    m_editStep = edit(1116);
    SetNumberHints(m_editStart, true);
    SetNumberHints(m_editStep, true);
    grid->addWidget(label("書式(&T)", m_editFormat), 0, 0);
    grid->addWidget(m_editFormat, 0, 1);
    grid->addWidget(label("初期値(&V)", m_editStart), 1, 0);
    grid->addWidget(m_editStart, 1, 1);
    grid->addWidget(label("増分(&I)", m_editStep), 2, 0);
    grid->addWidget(m_editStep, 2, 1);
    m_comboSymbology = new QComboBox(this);
    ui::SetControlId(m_comboSymbology, 1073);
    grid->addWidget(label("属性(&K)", m_comboSymbology), 3, 0);
    grid->addWidget(m_comboSymbology, 3, 1);

    auto *rule = new QLabel(U("書式文字では、表示させる数を「#」で表します。\n"
                              "書式　　　初期値　結果\n"
                              "0####　　 10　　　0010\n"
                              "#,###YEN　1000　　1,000YEN\n"
                              "LABEL#　　55　　　LABEL55"),
                            this);
    grid->addWidget(rule, 0, 2, 4, 1);

    m_comboFace = new CFontComboBox(this);
    ui::SetControlId(m_comboFace, 1074);
    m_comboSize = new QComboBox(this);
    m_comboSize->setEditable(true);
    SetNumberHints(m_comboSize->lineEdit(), true);
    ui::SetControlId(m_comboSize, 1077);
    m_comboAlign = new QComboBox(this);
    ui::SetControlId(m_comboAlign, 1081);
    // The order of the items is the value kept in m_nAlign and in the font record: 0 left, 1
    // centred, 2 right, 3 spread evenly.
    for (const char *t : {"左寄せ", "中央合わせ", "右寄せ", "均等割付"})
        m_comboAlign->addItem(U(t));
    m_buttonColor = new CColorButton(U("色付ボタン"), this);
    ui::SetControlId(m_buttonColor, 1047);
    grid->addWidget(label("ﾌｫﾝﾄ(&F)", m_comboFace), 4, 0);
    grid->addWidget(m_comboFace, 4, 1);
    grid->addWidget(label("ｻｲｽﾞ(&S)", m_comboSize), 5, 0);
    grid->addWidget(m_comboSize, 5, 1);
    grid->addWidget(label("文字配置(&P)", m_comboAlign), 6, 0);
    grid->addWidget(m_comboAlign, 6, 1);
    grid->addWidget(m_buttonColor, 6, 2);

    m_groupStyle = new QGroupBox(U("文字ｽﾀｲﾙ"), this);
    ui::SetControlId(m_groupStyle, 1562);
    auto *styles = new QHBoxLayout(m_groupStyle);
    auto check = [this, styles](unsigned id, const char *text) {
        auto *c = new QCheckBox(U(text), m_groupStyle);
        ui::SetControlId(c, id);
        styles->addWidget(c);
        return c;
    };
    m_checkBold = check(1061, "太字(&B)");
    m_checkItalic = check(1064, "斜体(&N)");
    m_checkUnderline = check(1067, "下線(&U)");
    grid->addWidget(m_groupStyle, 7, 0, 1, 3);
    grid->setRowStretch(8, 1);

    // The activated signal comes only from a choice by the user. The index changes made while
    // OnInitDialog fills the list must not get here, because TakeControls would then copy the
    // still empty edits over the members.
    connect(m_comboSymbology, &QComboBox::activated, this, [this](int i) { OnSymbologySelected(i); });
    connect(m_buttonColor, &QPushButton::clicked, this, [this] { OnColorButton(); });
}

bool CNumberingPage::OnInitDialog()
{
    m_buttonColor->SetColor(m_font.TextColor());
    m_comboFace->view()->setMinimumWidth(280);
    m_comboFace->EnumerateFonts();
    m_comboFace->FillFontList(false);
    // A face this machine lacks stays on the list, so that an OK keeps the
    // face the part has rather than the list's first.
    const std::string face = m_font.FaceName();
    if (!face.empty() && m_comboFace->FindFaceName(face) < 0)
        m_comboFace->AddFontItemByCharset(2, nullptr, -1, face.c_str());
    // A face that is not found gives a negative index, which becomes 0. This happens with an empty
    // face name, which the step above does not add to the list.
    m_comboFace->setCurrentIndex(std::max(0, m_comboFace->FindFaceName(face)));
    FillFontSizeCombo(m_comboSize);
    const int at = m_comboSize->findText(m_strFontSize);
    if (at >= 0)
        m_comboSize->setCurrentIndex(at);
    // Written after the index is set, so that a size missing from the list still shows as its own
    // text.
    m_comboSize->setEditText(m_strFontSize);
    // The text and the number are remembered as a pair. OnKillActive compares the text to tell an
    // untouched size from a typed one, and puts the number back unchanged if it was untouched.
    m_shownFontSize = m_strFontSize;
    m_nShownFontSize = m_font.FontSize();
    // Plain numbers take row 0, so each row is the kind plus one: -1 selects row 0 and kind 0
    // selects row 1. The table must therefore stay in the order of the kind numbers.
    m_comboSymbology->addItem(U(" 数  字"));
    for (const auto &k : CBarcodePage::kKindTable)
        m_comboSymbology->addItem(U(k.listText));
    m_comboSymbology->setCurrentIndex(m_nSymbology + 1);
    m_editFormat->setText(codepage::toUnicode(m_strFormat));
    m_editStart->setText(codepage::toUnicode(m_strStart));
    m_editStep->setText(codepage::toUnicode(m_strStep));
    // An alignment outside 0 to 3 shows as the first item, and the next TakeControls stores it as
    // 0.
    m_comboAlign->setCurrentIndex(m_nAlign >= 0 && m_nAlign <= 3 ? m_nAlign : 0);
    m_checkBold->setChecked(m_bBold);
    m_checkItalic->setChecked(m_bItalic);
    m_checkUnderline->setChecked(m_bUnderline);
    EnableStyle();
    return true;
}

// The text style applies to plain numbers only. For a barcode kind the controls are greyed but
// keep their values, and OnKillActive still checks and stores them.
void CNumberingPage::EnableStyle()
{
    const bool plain = m_nSymbology < 0;
    for (QWidget *w : std::initializer_list<QWidget *>{m_comboFace, m_comboSize, m_groupStyle, m_checkBold,
                                                       m_checkItalic, m_checkUnderline, m_buttonColor, m_comboAlign})
        w->setEnabled(plain);
}

void CNumberingPage::OnSymbologySelected(int index)
{
    TakeControls();
    // Set here as well because TakeControls returns before it reads this list when one of the
    // texts cannot be converted.
    m_nSymbology = index - 1;
    EnableStyle();
}

// The picked colour goes straight into m_font, unlike the other style values, which wait for
// OnKillActive. Without a palette the button does nothing.
void CNumberingPage::OnColorButton()
{
    if (m_pPalette && PickButtonColor(*m_buttonColor, *m_pPalette, this))
        m_font.set<uint32_t>(NUMFONTPARAM::Color, m_buttonColor->m_color);
}

// Copies the controls into the members without judging the values. All three texts are converted
// before the first member is assigned, so a character outside code page 932 leaves every member as
// it was.
bool CNumberingPage::TakeControls()
{
    const auto format = codepage::fromUnicode(m_editFormat->text());
    // The start and the step are kept as typed (their decimals set the
    // numbers' own), in the digits the input method gave as ASCII.
    const auto start = codepage::fromUnicode(FoldNumberText(m_editStart->text()).trimmed());
    const auto step = codepage::fromUnicode(FoldNumberText(m_editStep->text()).trimmed());
    if (!format || !start || !step) {
        messageBox(U("入力された文字の中に使用できない文字が含まれています。"), MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    m_strFormat = *format;
    m_strStart = *start;
    m_strStep = *step;
    m_strFontSize = m_comboSize->currentText();
    m_nAlign = m_comboAlign->currentIndex();
    m_bBold = m_checkBold->isChecked();
    m_bItalic = m_checkItalic->isChecked();
    m_bUnderline = m_checkUnderline->isChecked();
    m_nSymbology = m_comboSymbology->currentIndex() - 1;
    return true;
}

// Takes one optional minus, then digits with at most one point. "-12.5" passes, while "+5",
// "1.2.3" and an empty text are refused. "-1234567890.12345" just fits, with 16 characters after
// the sign.
QString CNumberingPage::CheckNumberText(const std::string &text, bool step)
{
    const std::string digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    const bool number = !digits.empty() && digits.find_first_not_of(".0123456789") == std::string::npos &&
                        std::count(digits.begin(), digits.end(), '.') <= 1;
    if (!number)
        return U(step ? "増分は数値を入力して下さい" : "初期値は数値を入力して下さい");
    if (digits.size() > kMaxDigits)
        return U(step ? "増分は１６桁まで入力可能です" : "初期値は１６桁まで入力可能です");
    return {};
}

// Returns false in every case, so that a check can show its message, move the focus and fail in a
// single return statement.
bool CNumberingPage::Refuse(const QString &text, QWidget *focus)
{
    messageBox(text, MB_OK | MB_ICONEXCLAMATION, this);
    if (auto *e = qobject_cast<QLineEdit *>(focus)) {
        FocusFieldAtFault(e);
    } else if (focus) {
        FocusFieldAtFault(focus);
    }
    return false;
}

// Reads the controls first, since all later checks work on the members. Values stored before a
// refusal stay in the members and are read again from the controls on the next try.
bool CNumberingPage::OnKillActive()
{
    if (!TakeControls())
        return false;
    const std::string pattern = CLbNumberingParts::FormatPattern(m_strFormat);
    const size_t hash = pattern.find('#');
    if (hash == std::string::npos)
        return Refuse(U("書式の指定が間違っています"), m_editFormat);
    // Measures the first run of "#" only. In a pattern "AB###C" hash is 2 and run is 5, so three
    // digits are counted. A run that reaches the end of the pattern has no such position, and the
    // pattern's size stands in for it.
    const size_t run = pattern.find_first_not_of('#', hash);
    if ((run == std::string::npos ? pattern.size() : run) - hash > kMaxDigits)
        return Refuse(U("書式の指定は１６桁までです"), m_editFormat);
    if (m_strStart.empty())
        return Refuse(U("初期値を入力して下さい"), m_editStart);
    if (QString m = CheckNumberText(m_strStart, false); !m.isEmpty())
        return Refuse(m, m_editStart);
    // An emptied step is no number either: taken, it printed every label
    // with the same number.
    if (QString m = CheckNumberText(m_strStep, true); !m.isEmpty())
        return Refuse(m, m_editStep);
    if (m_strFontSize == m_shownFontSize) {
        m_font.set<uint16_t>(NUMFONTPARAM::Size, m_nShownFontSize);
    } else {
        const double size = ReadNumber(m_strFontSize).value_or(0.0);
        // Unreadable text counts as 0 and is refused. The negated form also refuses a NaN, for
        // which both comparisons are false.
        if (!(size >= 1 && size <= 999))
            return Refuse(QString::asprintf("文字サイズは %d ～%d の間で指定してください", 1, 999), m_comboSize);
        // The record keeps tenths of a point, cut and not rounded: "13.75" becomes 137. The
        // largest value, 9990, fits 16 bits.
        m_font.set<uint16_t>(NUMFONTPARAM::Size, uint16_t(std::trunc(size * 10)));
    }
    const std::string face = m_comboFace->GetItemFaceName(m_comboFace->currentIndex());
    m_font.SetFaceName(face.empty() ? codepage::fromUtf8("ＭＳ 明朝").value_or("") : face);
    m_font.set<int32_t>(NUMFONTPARAM::Align, m_nAlign);
    // Bit 0 is bold, bit 1 italic and bit 2 underline, so bold with underline is stored as 5.
    m_font.set<uint16_t>(NUMFONTPARAM::Style,
                         uint16_t((m_bBold ? 1 : 0) | (m_bItalic ? 2 : 0) | (m_bUnderline ? 4 : 0)));
    // Plain numbers end here, with m_strSample and the barcode page left as they were.
    if (m_nSymbology < 0)
        return true;

    // A temporary part formats the start value, because the barcode has to hold the formatted text
    // and not the bare number. By the example shown on the page, "0####" with 10 gives "0010", and
    // that text is what is checked.
    CLbNumberingParts sample;
    sample.m_strStep = m_strStep;
    sample.m_strStart = m_strStart;
    sample.m_strFormat = m_strFormat;
    sample.m_font = m_font;
    sample.m_barcode.m_nType = m_nSymbology;
    sample.FormatNumber(m_strStart);
    m_strSample = sample.m_strDisplay;
    // CODE 128 takes every printable sign a format can add; only its length
    // is limited.
    const QString message =
        m_nSymbology == CBarcodePage::kCode128
            ? (m_strSample.size() > size_t(CBarcodePage::kMaxCode)
                   ? CBarcodePage::LengthMessage(CBarcodePage::kCode128)
                   : QString())
            : CBarcodePage::CheckCode(m_nSymbology, m_strSample, 0, false);
    if (!message.isEmpty()) {
        messageBox(message, MB_OK | MB_ICONEXCLAMATION, this);
        return false;
    }
    // Comes last, once the kind and the sample are both settled and accepted.
    if (m_pBarcodePage)
        m_pBarcodePage->SyncKindFromSource();
    return true;
}
