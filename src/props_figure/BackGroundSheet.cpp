#include "props_figure/BackGroundSheet.h"

#include "parts/LbBackGround.h"
#include "platform/ui/Dialog.h"
#include "props_figure/BackGroundColorPage.h"
#include "props_figure/BackGroundFramePage.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

CBackGroundCheckPage::CBackGroundCheckPage(CLbBackGround *&bg, const BackgroundSheetContext &context)
    : ui::PropertyPage(QStringLiteral(" 背景確認 ")), m_bg(bg)
{
    setMinimumSize(600, 470);
    m_preview = new CBackGroundPreview(this, m_bg, context.label, context.desk);
    ui::SetControlId(m_preview, 1406);
    m_preview->setGeometry(100, 8, 400, 400);
}

bool CBackGroundCheckPage::OnInitDialog()
{
    return true;
}

bool CBackGroundCheckPage::OnSetActive()
{
    // The other pages wrote into the background when they were left.
    m_preview->update();
    return true;
}

CBackGroundSheet::CBackGroundSheet(BackgroundSheetContext context, QWidget *parent)
    : CPSheet(parent), m_context(std::move(context))
{
    m_fill = std::make_unique<CBackGroundColorPage>(m_pBackGround, m_context);
    m_frame = std::make_unique<CBackGroundFramePage>(m_pBackGround, m_context);
    m_check = std::make_unique<CBackGroundCheckPage>(m_pBackGround, m_context);
    AddPage(m_fill.get());
    AddPage(m_frame.get());
    AddPage(m_check.get());
    if (auto *box = findChild<QDialogButtonBox *>()) {
        m_remove = new QPushButton(QStringLiteral("背景無し"), this);
        ui::SetControlId(m_remove, 1428);
        box->addButton(m_remove, QDialogButtonBox::ResetRole);
        connect(m_remove, &QPushButton::clicked, this, [this] { RemoveBackground(); });
    }
    // After the button box took its new button, which lays it out anew.
    SetApplyButtonVisible(false);
}

CBackGroundSheet::~CBackGroundSheet()
{
    // The pages go before the sheet: their tabs must not switch to a page
    // that is already gone.
    for (QTabWidget *tabs : findChildren<QTabWidget *>())
        tabs->blockSignals(true);
}

bool CBackGroundSheet::OnInitDialog()
{
    if (!m_pBackGround)
        return false;
    return CPSheet::OnInitDialog();
}

void CBackGroundSheet::RemoveBackground()
{
    // The pages' values are not collected: the background goes.
    m_nRemove = 1;
    EndDialog(1);
}
