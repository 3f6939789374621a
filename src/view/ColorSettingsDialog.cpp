// The form, colour button and buttons of the view's settings dialogs.
#include "view/ColorSettingsDialog.h"

#include "foundation/widgets/ColorButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CColorSettingsDialog::CColorSettingsDialog(PaletteColors &palette, const QString &title, QWidget *parent)
    : SheetDialog(parent), m_palette(palette)
{
    setWindowTitle(title);
    auto *layout = new QHBoxLayout(this);
    m_form = new QGridLayout;
    layout->addLayout(m_form);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(makeButton(1, QString::fromUtf8("OK")));
    buttons->addWidget(makeButton(2, QString::fromUtf8("ｷｬﾝｾﾙ")));
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

// The row is the value of m_nRows before it is advanced, so the first call answers 0 and the
// second 1. A subclass that puts a control into m_form itself must advance m_nRows as well, or the
// next row would land on top of that control.
int CColorSettingsDialog::AddRow(const QString &caption, QWidget *control, int span)
{
    const int row = m_nRows++;
    auto *label = new QLabel(caption, this);
    label->setBuddy(control);
    m_form->addWidget(label, row, 0);
    m_form->addWidget(control, row, 1, 1, span);
    return row;
}

void CColorSettingsDialog::AddColorRow(const QString &caption, int id)
{
    m_colorButton = sheetdlg::named(new CColorButton(this), id);
    AddRow(caption, m_colorButton, 2);
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnColor(); });
}

// m_color follows the button when PickButtonColor reports a choice; otherwise it keeps the value
// it had.
void CColorSettingsDialog::OnColor()
{
    if (PickButtonColor(*m_colorButton, m_palette, this))
        m_color = m_colorButton->m_color;
}
