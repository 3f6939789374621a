/*
 * Collects and checks the postcode parts, address number and base size of a postal customer
 * barcode on a property page. OnInitDialog puts the caller's member values into the boxes, and
 * OnKillActive writes them back once all its checks have passed, so a refused page leaves those
 * members as they were. In between, OnTyped moves the focus on from a full postcode part and
 * brings the spin button in line with a typed size, while StepSize works the other way, from
 * button to text. The button counts in tenths, so 80 stands for 8.0.
 */
#include "props_parts/BarcodeCustomPg.h"
#include "foundation/widgets/FoldingField.h"
#include "foundation/widgets/NumberSpinBox.h"
#include "props_parts/Utf8Caption.h"

#include "platform/Codepage.h"
#include "platform/Messages.h"
#include "platform/ui/Dialog.h"
#include "sheets/dialogs/DialogSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <limits>
#include <cmath>

namespace {

// The length must match exactly, and the range test admits ASCII digits alone; QChar::isDigit
// would also let in the digits of other scripts.
bool Digits(const QString &s, int n)
{
    return s.size() == n && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// The size's range, as the page refuses a size outside it and a commit too
// long for its field.
QString SizeRangeText()
{
    return QStringLiteral("基準ｻｲｽﾞは、8.0～11.5の範囲で指定してください");
}

} // namespace

CBarcodeCustomPg::CBarcodeCustomPg(QWidget *parent) : ui::PropertyPage(U("設定"), parent)
{
    auto *grid = new QGridLayout(this);
    auto edit = [this](unsigned id, int length) {
        auto *e = new QLineEdit(this);
        ui::SetControlId(e, id);
        e->setMaxLength(length);
        e->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
        // textEdited fires for the user's input and not for setText, so filling or stepping a box
        // from code does not run OnTyped.
        connect(e, &QLineEdit::textEdited, this, [this] { OnTyped(); });
        return e;
    };
    m_editZip3 = edit(1118, 3);
    m_editZip4 = edit(1119, 4);
    m_editAddress = edit(1105, 13);
    // The size keeps every digit typed, to be refused by its range rather
    // than cut to another number.
    m_editSize = edit(1122, 32767);
    // Digits, capitals and the hyphen typed full width are the code's own.
    for (QLineEdit *e : {m_editZip3, m_editZip4, m_editAddress})
        FoldAsTyped(e, FieldAlphabet::Ascii);
    // A whole code committed at once goes on from box to box as typed key
    // by key: "100-0001" in the first box fills both postcode boxes.
    TakeCommitsWhole(m_editZip3, {m_editZip4, QLatin1Char('-'), {}});
    TakeCommitsWhole(m_editZip4, {m_editAddress, QLatin1Char('-'), {}});
    TakeCommitsWhole(m_editAddress, {nullptr, {}, [] { return QString::asprintf("住所表示番号は%d桁まで入力可能です", 13); }});
    TakeCommitsWhole(m_editSize, {nullptr, {}, SizeRangeText});
    m_editZip3->setFixedWidth(48);
    m_editZip4->setFixedWidth(60);
    m_editSize->setFixedWidth(56);
    // The size is a number of millimetres with a decimal point.
    SetNumberHints(m_editSize, true);
    m_spinSize = new SpinButton(this);
    ui::SetControlId(m_spinSize, 1519);
    m_spinSize->onStep = [this](int d) { StepSize(d); };
    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(U(text), this);
        l->setBuddy(buddy);
        return l;
    };
    auto *zip = new QHBoxLayout;
    zip->addWidget(m_editZip3);
    zip->addWidget(new QLabel(U("－"), this));
    zip->addWidget(m_editZip4);
    zip->addStretch();
    grid->addWidget(label("郵便番号(&N)", m_editZip3), 0, 0);
    grid->addLayout(zip, 0, 1);
    grid->addWidget(label("住所表示番号(&A)", m_editAddress), 1, 0);
    grid->addWidget(m_editAddress, 1, 1);
    auto *size = new QHBoxLayout;
    size->addWidget(m_editSize);
    size->addWidget(m_spinSize);
    size->addWidget(new QLabel(U("ﾎﾟｲﾝﾄ"), this));
    size->addStretch();
    grid->addWidget(label("基準ｻｲｽﾞ(&S)", m_editSize), 2, 0);
    grid->addLayout(size, 2, 1);
    grid->setRowStretch(3, 1);
}

bool CBarcodeCustomPg::OnInitDialog()
{
    // Adding 0.5 before the cut rounds to the nearest tenth: 9.96 gives 100.1, so 100, shown as
    // 10.0.
    const int tenths = int(m_dSize * 10 + 0.5);
    m_editZip3->setText(codepage::toUnicode(m_strZip3));
    m_editZip4->setText(codepage::toUnicode(m_strZip4));
    m_editAddress->setText(codepage::toUnicode(m_strAddressNo));
    m_editSize->setText(QString::asprintf("%.1f", tenths / 10.0));
    m_spinSize->setRange(kMinTenths, kMaxTenths);
    m_spinSize->setPos(tenths);
    m_bInitialized = true;
    return true;
}

void CBarcodeCustomPg::OnTyped()
{
    if (!m_bInitialized)
        return;
    // Both moves ask that the box just filled has the focus. Without that, typing in the address
    // or size box while the postcode is complete would pull the focus away.
    const bool first = Digits(m_editZip3->text(), 3);
    if (first && m_editZip3->hasFocus())
        m_editZip4->setFocus();
    else if (first && Digits(m_editZip4->text(), 4) && m_editZip4->hasFocus())
        m_editAddress->setFocus();
    const double size = ReadNumber(m_editSize->text()).value_or(std::numeric_limits<double>::quiet_NaN());
    // An unreadable text is NaN, fails both comparisons and leaves the button where it was. So
    // does a number still being typed, such as the 1 of 10.5.
    if (size >= 8.0 && size <= 11.5)
        m_spinSize->setPos(int(size * 10 + 0.5));
}

void CBarcodeCustomPg::StepSize(int delta)
{
    // A typed NaN or a number past an int steps from the nearest end.
    const double typed = ReadNumber(m_editSize->text()).value_or(std::numeric_limits<double>::quiet_NaN()) * 10;
    // The clamp has to come before the conversion to int, which is undefined for a double out of
    // int's range. One tenth of slack at each end is taken up by the second clamp: a typed 20
    // becomes 116, and a step down gives 115.
    const double from = std::isnan(typed) ? kMinTenths : std::clamp(std::trunc(typed), kMinTenths - 1.0, kMaxTenths + 1.0);
    const int tenths = std::clamp(int(from) + delta, kMinTenths, kMaxTenths);
    m_spinSize->setPos(tenths);
    m_editSize->setText(QString::asprintf("%.1f", tenths / 10.0));
}

// Checks the boxes from top to bottom and stops at the first fault, which gets the message and the
// focus.
bool CBarcodeCustomPg::OnKillActive()
{
    auto refuse = [this](const QString &text, QLineEdit *edit) {
        messageBox(text, MB_OK | MB_ICONEXCLAMATION, this);
        FocusFieldAtFault(edit);
        return false;
    };
    if (!Digits(m_editZip3->text(), 3))
        return refuse(U("前の郵便番号は3桁の数字を入力してください"), m_editZip3);
    if (!Digits(m_editZip4->text(), 4))
        return refuse(U("後の郵便番号は4桁の数字を入力してください"), m_editZip4);
    const QString address = m_editAddress->text();
    // An empty address passes, as all_of holds for an empty range.
    if (!std::all_of(address.begin(), address.end(), [](QChar c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-';
        }))
        return refuse(U("住所表示番号は数字、大文字のアルファベットと「-」（ハイフン）のみを入力してください"), m_editAddress);
    const double size = ReadNumber(m_editSize->text()).value_or(std::numeric_limits<double>::quiet_NaN());
    if (!(size >= 8.0 && size <= 11.5)) // NaN too
        return refuse(SizeRangeText(), m_editSize);
    // Past the checks these texts are plain ASCII, whose bytes are the same in UTF-8 and code page
    // 932, so toStdString is enough.
    m_strZip3 = m_editZip3->text().toStdString();
    m_strZip4 = m_editZip4->text().toStdString();
    m_strAddressNo = address.toStdString();
    m_dSize = size;
    return true;
}
