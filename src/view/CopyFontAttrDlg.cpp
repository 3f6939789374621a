// The text attribute copy dialog.
#include "view/CopyFontAttrDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kFont = 1874;
constexpr int kSize = 1878;
constexpr int kDecoration = 1883;
} // namespace

CCopyFontAttrDlg::CCopyFontAttrDlg(QWidget *parent) : SheetDialog(parent)
{
    using sheetdlg::named;
    setWindowTitle(QString::fromUtf8("文字属性コピー"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *text = new QLabel(
        QString::fromUtf8("選択されているブロックの属性を、最後に選択されたブロックの属性に合わせます。"), this);
    text->setWordWrap(true);
    left->addWidget(text);
    // Makes one box and hooks it to OnCheck. The signal is clicked, which Qt sends for the user's
    // action but not for setChecked, so filling the boxes in code does not run OnCheck.
    auto box = [this, left](const char *caption, int id) {
        auto *check = named(new QCheckBox(QString::fromUtf8(caption), this), id);
        connect(check, &QCheckBox::clicked, this, [this] { OnCheck(); });
        left->addWidget(check);
        return check;
    };
    m_font = box("フォント属性（フォント、太字、斜体、下線）(&F)", kFont);
    m_size = box("サイズ属性（サイズ、サイズ形式、字体）(&S)", kSize);
    m_decoration = box("修飾属性（文字の色、輪郭、影）(&D)", kDecoration);
    left->addStretch(1);
    layout->addLayout(left, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(makeButton(1, QStringLiteral("OK")));
    buttons->addWidget(makeButton(2, QString::fromUtf8("キャンセル")));
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void CCopyFontAttrDlg::OnInitDialog()
{
    m_font->setChecked(m_bFont != 0);
    m_size->setChecked(m_bSize != 0);
    m_decoration->setChecked(m_bDecoration != 0);
    // setChecked sends no clicked signal, so the state of OK has to be worked out here once for
    // the starting values.
    OnCheck();
}

void CCopyFontAttrDlg::ReadBoxes()
{
    m_bFont = m_font->isChecked() ? 1 : 0;
    m_bSize = m_size->isChecked() ? 1 : 0;
    m_bDecoration = m_decoration->isChecked() ? 1 : 0;
}

void CCopyFontAttrDlg::OnCheck()
{
    ReadBoxes();
    // OK is found by its object name rather than through a member; if no child bears that name,
    // the boxes are still read and the enabling is skipped.
    if (auto *ok = findChild<QPushButton *>(QStringLiteral("id1")))
        ok->setEnabled(m_bFont || m_bSize || m_bDecoration);
}

// Ends with 1 when a group is ticked and with 2, the Cancel button's number, when none is.
void CCopyFontAttrDlg::OnOK()
{
    ReadBoxes();
    // Enter reaches here even while OK is greyed: nothing ticked copies
    // nothing.
    EndDialog(m_bFont || m_bSize || m_bDecoration ? 1 : 2);
}
