/*
 * Builds the dialog's widgets in code, fills them from the public members when it opens and writes
 * those members back in OnOK alone. The margins are kept for an upright sheet, so OnInitDialog and
 * OnOK both ask MarginEdits which edit stands for which margin. m_bPortrait must therefore be set
 * before the dialog opens and keep its value until it closes. The range of each edit is stored in
 * the edit itself when it is filled, and OnOK checks the typed text against that same range.
 */
#include "view/TomboSettingDlg.h"

#include "foundation/widgets/NumberSpinBox.h"
#include "foundation/widgets/SpinEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <optional>
#include <utility>

namespace {
constexpr int kLength = 2092, kRight = 1864, kLeft = 1862, kBottom = 1868, kTop = 1860, kShow = 1975;

void Setup(CSpinEdit *edit, double lo, double hi, double value)
{
    edit->m_dMin = lo;
    edit->m_dMax = hi;
    edit->m_dStep = 0.1;
    edit->SetValue(value);
}
} // namespace

CTomboSettingDlg::CTomboSettingDlg(QWidget *parent) : SheetDialog(parent)
{
    using sheetdlg::named;
    setWindowTitle(QStringLiteral("トンボの設定"));
    auto *grid = new QGridLayout(this);
    // Each call fills three grid columns: caption, edit and unit. An edit at column 3 thus reaches
    // column 5, which is why the check box and the buttons below span six columns.
    auto edit = [&](int id, const QString &caption, int row, int column) {
        auto *e = named(new CSpinEdit(this), id);
        e->setFixedWidth(80);
        auto *label = new QLabel(caption, this);
        label->setBuddy(e);
        grid->addWidget(label, row, column);
        grid->addWidget(e, row, column + 1);
        grid->addWidget(new QLabel(QStringLiteral("mm"), this), row, column + 2);
        return e;
    };
    m_top = edit(kTop, QStringLiteral("上端から"), 0, 1);
    m_left = edit(kLeft, QStringLiteral("左端から"), 1, 0);
    m_right = edit(kRight, QStringLiteral("右端から"), 1, 3);
    m_bottom = edit(kBottom, QStringLiteral("下端から"), 2, 1);
    m_length = edit(kLength, QStringLiteral("幅"), 3, 1);
    m_length->CreateSpin();
    for (CSpinEdit *e : {m_top, m_left, m_right, m_bottom})
        e->CreateSpin();
    m_show = named(new QCheckBox(QStringLiteral("トンボを表示/印刷する(&T)"), this), kShow);
    grid->addWidget(m_show, 4, 0, 1, 6);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    named(buttons->button(QDialogButtonBox::Ok), 1);
    named(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    grid->addWidget(buttons, 5, 0, 1, 6);
}

void CTomboSettingDlg::MarginEdits(CSpinEdit *&top, CSpinEdit *&left, CSpinEdit *&right, CSpinEdit *&bottom) const
{
    // Both directions of the exchange rest on this one mapping, so filling and reading back can't
    // disagree.
    if (m_bPortrait) {
        top = m_top;
        left = m_left;
        right = m_right;
        bottom = m_bottom;
    } else {
        // The upright sheet's top lies along the right edge of a sheet
        // across, its left along the top.
        top = m_right;
        left = m_top;
        right = m_bottom;
        bottom = m_left;
    }
}

void CTomboSettingDlg::OnInitDialog()
{
    CSpinEdit *top, *left, *right, *bottom;
    MarginEdits(top, left, right, bottom);
    // The ranges belong to the upright sheet's margins, not to places in the dialog. On a sheet
    // across, the edit captioned as right shows m_dTop and takes 25 to 50 mm.
    Setup(top, 25.0, 50.0, m_dTop);
    Setup(left, 10.0, 30.0, m_dLeft);
    Setup(right, 10.0, 30.0, m_dRight);
    Setup(bottom, 5.0, 30.0, m_dBottom);
    // The length is kept in tenths of a millimetre: 200 is shown as 20.0.
    Setup(m_length, 5.0, 50.0, m_nLength / 10.0);
    m_show->setChecked(m_bShow != 0);
}

void CTomboSettingDlg::OnOK()
{
    // Each field as the dialog shows them, its number or a refusal: a text
    // that is no number or lies out of range is not read as 0 or taken at
    // the range's end without a word.
    const std::pair<CSpinEdit *, const char *> shown[] = {
        {m_top, "上端からの位置"}, {m_left, "左端からの位置"}, {m_right, "右端からの位置"}, {m_bottom, "下端からの位置"},
        {m_length, "幅"}};
    // All five texts are checked before any member is written, so a refusal leaves the settings as
    // they were. Both ends of a range are allowed, and the first bad field stops the loop.
    for (const auto &[edit, caption] : shown) {
        const std::optional<double> v = ReadNumber(edit->text());
        if (!v || *v < edit->m_dMin || *v > edit->m_dMax) {
            RefuseNumberField(edit,
                              QStringLiteral("%1は %2～%3mm の間で指定して下さい")
                                  .arg(QString::fromUtf8(caption), QString::number(edit->m_dMin, 'f', 1),
                                       QString::number(edit->m_dMax, 'f', 1)),
                              this);
            return;
        }
    }
    CSpinEdit *top, *left, *right, *bottom;
    MarginEdits(top, left, right, bottom);
    m_dTop = top->GetValue();
    m_dLeft = left->GetValue();
    m_dRight = right->GetValue();
    m_dBottom = bottom->GetValue();
    // Truncated after a rounding guard: 12.3 mm reads as 12.29999...
    m_nLength = int(m_length->GetValue() * 10.0 + 1e-6);
    m_bShow = m_show->isChecked() ? 1 : 0;
    EndDialog(1);
}
