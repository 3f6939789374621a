/*
 * Lets the user choose which tool bars are visible. The constructor makes the check boxes from
 * kRows, OnInitDialog sets them from m_visible, and OnOK alone writes them back, so m_visible has
 * to be filled before the dialog is initialised.
 */
#include "app/ToolBarDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {
struct Row {
    unsigned id;
    const char16_t *text;
    int bar; // index in the main frame's bar order
};
// Shown in this order, two columns.
constexpr Row kRows[] = {
    {1271, u"標準(&S)", 1},   {1272, u"編集(&E)", 0},       {1104, u"ズーム(&Z)", 2},   {1253, u"レイアウト(&L)", 3},
    {1255, u"画面(&V)", 4},   {2246, u"フォント(&F)", 5},   {1258, u"文字配置(&T)", 6}, {1259, u"図形編集(&D)", 7},
};
} // namespace

CToolBarDlg::CToolBarDlg(QWidget *parent) : ui::Dialog(parent)
{
    setWindowTitle(QStringLiteral("ツールバーの設定"));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral("表示するツールバー"), this);
    auto *grid = new QGridLayout(group);
    for (size_t i = 0; i < std::size(kRows); ++i) {
        auto *check = new QCheckBox(QString::fromUtf16(kRows[i].text), group);
        ui::SetControlId(check, kRows[i].id);
        grid->addWidget(check, int(i / 2), int(i % 2));
        // Place on screen and place in the array differ: the first row, with bar 1, sits at the
        // top left but goes into m_checks[1]. The bar numbers must cover 0 to 7 once each, or a
        // slot stays null and OnInitDialog would use it.
        m_checks[size_t(kRows[i].bar)] = check;
    }
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons);
}

bool CToolBarDlg::OnInitDialog()
{
    for (size_t i = 0; i < m_checks.size(); ++i)
        m_checks[i]->setChecked(m_visible[i]);
    return true;
}

void CToolBarDlg::OnOK()
{
    for (size_t i = 0; i < m_checks.size(); ++i)
        m_visible[i] = m_checks[i]->isChecked();
    EndDialog(1);
}
