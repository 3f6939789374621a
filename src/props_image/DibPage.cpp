/*
 * Gives the image sheet's pages their common helpers; Refuse shows the message, puts the focus on
 * the faulty field and returns false, which OnKillActive can pass straight on.
 */
#include "props_image/DibPage.h"
#include "foundation/widgets/NumberSpinBox.h"

#include "image/DIB.h"
#include "platform/Messages.h"
#include "props_figure/FigurePageTools.h"
#include "props_image/DibPreview.h"

#include <QLineEdit>

CDibPage::CDibPage(const QString &caption, DibSheetData &data, QWidget *parent)
    : ui::PropertyPage(caption, parent), m_data(data)
{
}

bool CDibPage::Refuse(const QString &message, QLineEdit *culprit)
{
    figpage::BringToFront(this);
    messageBox(message, MB_OK | MB_ICONEXCLAMATION, this);
    if (culprit) {
        FocusFieldAtFault(culprit);
    }
    return false;
}

void CDibPage::Redraw()
{
    if (m_preview)
        m_preview->update();
}

// A copy 256 pixels wide of a picture 1024 wide gives 0.25; without a picture to measure the
// factor is 1.
double CDibPage::PreviewScale(const CDIB &shown) const
{
    const CDIB *printed = m_data.source ? m_data.source : m_data.preview;
    if (!printed || printed->GetWidth() <= 0)
        return 1;
    return double(shown.GetWidth()) / printed->GetWidth();
}
