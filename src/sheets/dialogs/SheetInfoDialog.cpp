/*
 * Shows the data of one sheet as read-only text. The constructor builds six single-line fields and
 * a multi-line box; OnInitDialog turns the sheet behind m_pSheet into code page 932 strings, keeps
 * them in members and converts them to Qt text for the widgets. The caller has to set m_pSheet
 * before the dialog is initialised, because it is read only there.
 */
#include "sheets/dialogs/SheetInfoDialog.h"

#include "sheets/FormData.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sheetdlg;

CSheetInfoDialog::CSheetInfoDialog(QWidget *parent) : SheetDialog(parent)
{
    setWindowTitle(QStringLiteral("用紙情報"));
    auto *grid = new QGridLayout;
    // Row i is filled from texts[i] in OnInitDialog, so both arrays have to keep the same order
    // and length.
    const struct {
        int id;
        const char *label;
    } fields[6] = {{1781, "グループ"}, {1783, "用途"}, {1784, "メーカー"},
                   {1680, "型番"},     {1683, "用紙サイズ"}, {1688, "面付け"}};
    for (int i = 0; i < 6; ++i) {
        m_edits[i] = named(new QLineEdit(this), fields[i].id);
        m_edits[i]->setReadOnly(true);
        m_edits[i]->setMinimumWidth(260);
        grid->addWidget(new QLabel(QString::fromUtf8(fields[i].label), this), i, 0);
        grid->addWidget(m_edits[i], i, 1);
    }
    m_labels = named(new QPlainTextEdit(this), 1690);
    m_labels->setReadOnly(true);
    m_labels->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_labels->setFixedHeight(90);
    grid->addWidget(new QLabel(QStringLiteral("ラベルサイズ"), this), 6, 0, Qt::AlignTop);
    grid->addWidget(m_labels, 6, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeButton(1, QStringLiteral("閉じる")));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

std::string CSheetInfoDialog::PaperKindName(int paperKind)
{
    static const char *const names[] = {"ﾌﾘｰ", "A3", "A4", "A5", "B4", "B5", "葉書", "往復葉書", "A2", "ﾚﾀｰ", "ﾘｰｶﾞﾙ"};
    // Entry 0 doubles as the fallback: 2 gives "A4", while 0, -1 or 11 give "ﾌﾘｰ". A name added to
    // the array also needs the upper bound raised.
    const char *name = paperKind >= 1 && paperKind <= 10 ? names[paperKind] : names[0];
    return b(QString::fromUtf8(name));
}

std::string CSheetInfoDialog::UnitText(int unit)
{
    return b(QString::fromUtf8(unit == 1 ? "inch" : unit == 2 ? " ×0.1mm" : "mm"));
}

void CSheetInfoDialog::OnInitDialog()
{
    if (m_pSheet) {
        const FORMDATA &fd = *m_pSheet;
        m_strGroup = fd.groupName;
        m_strUse = fd.sheetUse;
        m_strMaker = fd.companyName;
        m_strModel = fd.productName;
        m_strSurfaces = fd.sheetSurfaces;
        const std::string unit = UnitText(fd.unit);
        // "×" is two bytes of code page 932: the formats are built from it.
        const std::string times = b(QStringLiteral("×"));
        // Sizes are printed as stored and the unit is only a suffix, without conversion: kind 2,
        // 210 by 297 and unit 0 give "A4(210.0×297.0mm)".
        m_strPaper = PaperKindName(fd.paperKind) + fmtBytes("(%.1f", fd.width) + times +
                     fmtBytes("%.1f", fd.height) + unit + ")";
        // The lambda below appends, so text from an earlier run has to go first.
        m_strLabels.clear();
        int number = 1;
        auto line = [&](double w, double h) {
            m_strLabels += b(QStringLiteral("ﾗﾍﾞﾙ")) + fmtBytes("%d : %.1f", number++, w) + times +
                           fmtBytes("%.1f", h) + unit + "\r\n";
        };
        // The layout kind decides which block list is read; a kind other than 1 or 2 leaves the
        // label text empty.
        if (fd.layoutKind == 1)
            for (const auto &block : fd.front.fixed)
                line(block.labelWidth, block.labelHeight);
        else if (fd.layoutKind == 2)
            for (const auto &label : fd.front.free)
                line(label.labelWidth, label.labelHeight);
    }
    const std::string *texts[6] = {&m_strGroup, &m_strUse, &m_strMaker, &m_strModel, &m_strPaper, &m_strSurfaces};
    for (int i = 0; i < 6; ++i)
        m_edits[i]->setText(q(*texts[i]));
    // Only the copy for the widget loses its carriage returns; m_strLabels keeps CR LF.
    QString labels = q(m_strLabels);
    labels.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_labels->setPlainText(labels);
}
