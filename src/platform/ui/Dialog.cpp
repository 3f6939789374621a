#include "platform/ui/Dialog.h"

namespace ui {

void SetControlId(QWidget *control, unsigned id)
{
    control->setObjectName(QStringLiteral("id%1").arg(id));
}

QWidget *FindControl(const QWidget *parent, unsigned id)
{
    return parent ? parent->findChild<QWidget *>(QStringLiteral("id%1").arg(id)) : nullptr;
}

Dialog::Dialog(QWidget *parent) : QDialog(parent) {}

bool Dialog::EnsureInitialized()
{
    if (!m_initialized) {
        m_initialized = true;
        m_initOk = OnInitDialog();
    }
    return m_initOk;
}

int Dialog::DoModal()
{
    if (!EnsureInitialized())
        return 2;
    return exec();
}

void Dialog::EndDialog(int result)
{
    done(result);
}

ModelessDialog::ModelessDialog(QWidget *parent) : Dialog(parent)
{
    setModal(false);
}

bool ModelessDialog::Create()
{
    if (!EnsureInitialized())
        return false;
    m_created = true;
    show();
    return true;
}

void ModelessDialog::DestroyWindow()
{
    m_created = false;
    hide();
}

} // namespace ui
