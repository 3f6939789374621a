/*
 * Turns the user's answer about a paper change into one yes/no result and a scale flag.
 * AskPaperChange picks the question by whether the design has parts. In the dialog, OnInitDialog
 * shows m_nScale as a radio button and OnOK reads it back before the dialog ends.
 */
#include "sheets/dialogs/AskPaperChangeDlg.h"

#include "platform/Messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace sheetdlg;

CAskPaperChangeDlg::CAskPaperChangeDlg(QWidget *parent) : SheetDialog(parent)
{
    setWindowTitle(QStringLiteral("用紙の変更"));
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *question = new QLabel(QStringLiteral("編集中の用紙を変更します。よろしいですか？"), this);
    m_choices[0] = named(
        new QRadioButton(QStringLiteral("新しい用紙のサイズに合わせて、現在のデザインを拡大縮小する"), this), 1875);
    m_choices[1] =
        named(new QRadioButton(QStringLiteral("現在のデザインの大きさを変えずに、用紙だけ変更する"), this), 1874);
    auto *group = new QButtonGroup(this);
    group->addButton(m_choices[0], 0);
    group->addButton(m_choices[1], 1);
    auto *note = new QLabel(QStringLiteral("選んだ用紙によっては、デザインのバランスが崩れる場合があります"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(question);
    texts->addWidget(m_choices[0]);
    texts->addWidget(m_choices[1]);
    texts->addWidget(note);
    top->addLayout(texts);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(makeButton(1, QStringLiteral("はい")));
    buttons->addWidget(makeButton(2, QStringLiteral("いいえ")));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

void CAskPaperChangeDlg::OnInitDialog()
{
    // The place in m_choices equals the value of m_nScale; any value but 1 selects scaling.
    m_choices[m_nScale == 1 ? 1 : 0]->setChecked(true);
}

void CAskPaperChangeDlg::OnOK()
{
    // Stored before EndDialog, because the caller reads it after DoModal. Refusing leaves it
    // unchanged.
    m_nScale = m_choices[1]->isChecked() ? 1 : 0;
    EndDialog(1);
}

bool AskPaperChange(bool designHasParts, bool &scale, QWidget *parent)
{
    // Cleared first, so a refusal or the plain question never leaves the caller's old value
    // standing.
    scale = false;
    if (!designHasParts)
        return messageBox(42084, MB_YESNO | MB_ICONQUESTION, parent) == IDYES;
    CAskPaperChangeDlg dlg(parent);
    if (dlg.DoModal() != 1)
        return false;
    // The senses are opposite: m_nScale 0 gives true, 1 gives false.
    scale = dlg.m_nScale == 0;
    return true;
}
