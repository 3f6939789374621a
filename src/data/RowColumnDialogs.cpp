/*
 * Asks for single settings of the data table: a column's title, its type, a column width, a row
 * height, and the start and step of a numbering. Where a dialog has a value to show, its
 * OnInitDialog puts the caller's member into the control. OnOK checks the input and either stores
 * it and ends with IDOK, or calls Refuse and stays open with the member unchanged. The width and
 * height dialogs add nothing but texts and limits to CWholeNumberDlg, which does their work.
 */
#include "data/RowColumnDialogs.h"
#include "data/DataEdit.h"
#include "foundation/widgets/FoldingField.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Connects to the dialog's virtual OnOK and OnCancel, so the check of the derived dialog runs
// before anything closes.
void AddButtons(ui::Dialog *dlg, QBoxLayout *layout)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui::SetControlId(box->button(QDialogButtonBox::Ok), 1);
    ui::SetControlId(box->button(QDialogButtonBox::Cancel), 2);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, [dlg] { dlg->OnOK(); });
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, [dlg] { dlg->OnCancel(); });
    layout->addWidget(box);
}

// One labelled box, a dialog of its own.
QLineEdit *SingleEdit(ui::Dialog *dlg, const QString &label, unsigned id)
{
    // Installs the top layout of the dialog, so it can be called once per dialog. The buddy is set
    // by hand because addRow does that itself only when given the label as a string.
    auto *edit = ui::WithControlId(new QLineEdit, id);
    auto *layout = new QVBoxLayout(dlg);
    auto *form = new QFormLayout;
    auto *l = new QLabel(label);
    l->setBuddy(edit);
    form->addRow(l, edit);
    layout->addLayout(form);
    AddButtons(dlg, layout);
    return edit;
}

// Selects the whole text after the message, so the next keystroke replaces the refused input. It
// returns nothing, which lets a void OnOK leave with "return Refuse(...)".
void Refuse(QLineEdit *edit, const QString &text, QWidget *parent)
{
    messageBox(text, MB_OK | MB_ICONEXCLAMATION, parent);
    edit->setFocus();
    edit->selectAll();
}

} // namespace

// Accepts ASCII digits alone: "-5", "1.5" and full-width digits fail. Empty text passes, so
// callers test for that separately.
bool IsIntegerText(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

CColumnTitle::CColumnTitle(QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("列ﾀｲﾄﾙの入力"));
    ui::SetControlId(this, 445);
    m_edit = SingleEdit(this, QStringLiteral("列のﾀｲﾄﾙを入力してください(&T)"), 1596);
    m_edit->setMinimumWidth(260);
}

bool CColumnTitle::OnInitDialog()
{
    m_edit->setText(codepage::toUnicode(m_strTitle));
    m_edit->selectAll();
    return true;
}

// Answers the title as code page bytes, or nothing if a character has no place there. The user has
// been told by then, so the caller just returns.
std::optional<std::string> CColumnTitle::TypedTitle()
{
    auto bytes = codepage::fromUnicode(m_edit->text());
    if (!bytes)
        Refuse(m_edit, dataedit::UnencodableText(), this);
    return bytes;
}

void CColumnTitle::OnOK()
{
    auto bytes = TypedTitle();
    if (!bytes)
        return;
    // Reached with a valid title only; a refused one leaves m_strTitle as the caller set it.
    m_strTitle = std::move(*bytes);
    EndDialog(IDOK);
}

CColumnTypeDialog::CColumnTypeDialog(QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("属性変更"));
    ui::SetControlId(this, 944);
    // The position in this table is the type number kept in m_nType: JAN-13 stands at index 3 and
    // is stored as 3. Reordering the rows would change the meaning of stored types. The
    // constructor's loop runs over m_radios, which therefore must not be longer than the table.
    static const struct {
        const char *text;
        unsigned id;
    } kTypes[11] = {{"テキスト", 2269}, {"イメージ", 1582},      {"JAN-8", 1583},         {"JAN-13", 1584},
                    {"CODE39", 1585},   {"CODE128", 1586},       {"UPC-A", 1587},         {"UPC-E", 1589},
                    {"NW-7(CodeBar)", 1590}, {"ITF(Interleaved2of5)", 1591}, {"カスタマバーコード", 1592}};
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox;
    auto *inner = new QVBoxLayout(group);
    for (size_t i = 0; i < m_radios.size(); ++i) {
        m_radios[i] = ui::WithControlId(new QRadioButton(QString::fromUtf8(kTypes[i].text)), kTypes[i].id);
        inner->addWidget(m_radios[i]);
    }
    layout->addWidget(group);
    AddButtons(this, layout);
}

bool CColumnTypeDialog::OnInitDialog()
{
    // An unknown type is shown as text, type 0; without this the index below would leave the
    // array.
    if (m_nType < 0 || m_nType > 10)
        m_nType = 0;
    m_radios[size_t(m_nType)]->setChecked(true);
    return true;
}

void CColumnTypeDialog::OnOK()
{
    for (size_t i = 0; i < m_radios.size(); ++i)
        if (m_radios[i]->isChecked())
            m_nType = int(i);
    EndDialog(IDOK);
}

// The body reads m_texts, not texts, as the parameter has been moved from by then.
CWholeNumberDlg::CWholeNumberDlg(Texts texts, QWidget *parent) : ui::Dialog(parent), m_texts(std::move(texts))
{
    setWindowTitle(m_texts.title);
    ui::SetControlId(this, m_texts.dialogId);
    m_edit = SingleEdit(this, m_texts.label, m_texts.editId);
    // Digits only here: a column's title is text, typed in Japanese too.
    SetNumberHints(m_edit, false);
}

bool CWholeNumberDlg::OnInitDialog()
{
    m_edit->setText(m_strValue);
    m_edit->selectAll();
    return true;
}

void CWholeNumberDlg::OnOK()
{
    // Folding and trimming come before the tests, so IsIntegerText judges the folded form and not
    // the raw typing.
    const QString text = FoldNumberText(m_edit->text()).trimmed();
    if (text.isEmpty() || !IsIntegerText(text))
        return Refuse(m_edit, m_texts.notInteger, this);
    // Digits alone, but possibly many: anything beyond the range is refused.
    const int value = text.size() > 9 ? 1 << 30 : text.toInt();
    // Nine digits reach 999999999 at most and fit an int; longer text has become 1 << 30, or
    // 1073741824, far above the limits of 2048 and 50 used below. Both limits are allowed values:
    // a width of 24 or 2048 passes, 23 or 2049 does not.
    if (value < m_texts.min || value > m_texts.max)
        return Refuse(m_edit, m_texts.outOfRange, this);
    m_nValue = value;
    EndDialog(IDOK);
}

// The limits 24 and 2048 are also written out in the last message, so a change has to be made in
// both places.
CColWidthDlg::CColWidthDlg(QWidget *parent)
    : CWholeNumberDlg({QStringLiteral("列の幅"), QStringLiteral("列の幅(&W)"), 825, 2102, 24, 2048,
                       QStringLiteral("列の幅は整数で指定して下さい。"),
                       QStringLiteral("列の幅は 24 ～ 2048 の範囲で指定して下さい。")},
                      parent)
{
}

// Heights from 15 to 50 pass. The message gets its 15 as an argument but has the 50 in its text;
// both must follow the limits.
CLineHeightDlg::CLineHeightDlg(QWidget *parent)
    : CWholeNumberDlg({QStringLiteral("行の高さ"), QStringLiteral("行の高さ(&H)"), 536, 1849, 15, 50,
                       QStringLiteral("行の高さは整数で指定して下さい。"),
                       QStringLiteral("一括設定する行の高さは %1～50 の範囲で指定して下さい。").arg(15)},
                      parent)
{
}

CAutoNumDlg::CAutoNumDlg(QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("連番"));
    ui::SetControlId(this, 826);
    m_editStart = ui::WithControlId(new QLineEdit, 2103);
    m_editStep = ui::WithControlId(new QLineEdit, 1124);
    // Sixteen digits stay well below the 64-bit limit of about 1.8e19, so the conversions in OnOK
    // cannot overflow.
    m_editStart->setMaxLength(16);
    m_editStep->setMaxLength(16);
    // A number committed whole by the input method is taken whole or
    // refused with why, never cut to another number.
    TakeCommitsWhole(m_editStart, {nullptr, {}, [] { return QStringLiteral("開始は１６桁まで入力可能です"); }});
    TakeCommitsWhole(m_editStep, {nullptr, {}, [] { return QStringLiteral("ステップは１６桁まで入力可能です"); }});
    SetNumberHints(m_editStart, true);
    SetNumberHints(m_editStep, true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("開始"), m_editStart);
    form->addRow(QStringLiteral("ステップ"), m_editStep);
    layout->addLayout(form);
    AddButtons(this, layout);
}

// Tests the start completely before the step, so with both wrong the user is first sent to the
// start box. Zero is accepted in either box; a sign is not.
void CAutoNumDlg::OnOK()
{
    const QString start = FoldNumberText(m_editStart->text()).trimmed(),
                  step = FoldNumberText(m_editStep->text()).trimmed();
    if (start.isEmpty())
        return Refuse(m_editStart, QStringLiteral("開始を入力して下さい。"), this);
    if (!IsIntegerText(start))
        return Refuse(m_editStart, QStringLiteral("開始は整数値で指定して下さい。"), this);
    if (step.isEmpty())
        return Refuse(m_editStep, QStringLiteral("ステップを入力して下さい。"), this);
    if (!IsIntegerText(step))
        return Refuse(m_editStep, QStringLiteral("ステップは整数値で指定して下さい。"), this);
    // Both values are stored together after the last test, so a refusal never leaves a new start
    // beside an old step.
    m_nStart = start.toULongLong();
    m_nStep = step.toULongLong();
    EndDialog(IDOK);
}
