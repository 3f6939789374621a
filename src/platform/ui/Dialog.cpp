#include "platform/ui/Dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace ui {

void SetControlId(QWidget *control, unsigned id)
{
    control->setObjectName(QStringLiteral("id%1").arg(id));
}

QWidget *FindControl(const QWidget *parent, unsigned id)
{
    return parent ? parent->findChild<QWidget *>(QStringLiteral("id%1").arg(id)) : nullptr;
}

namespace {
constexpr char kHoldsNoInput[] = "vesk_holdsNoInput";
}

void SetHoldsNoInput(QWidget *dialog)
{
    dialog->setProperty(kHoldsNoInput, true);
}

bool HoldsInput(const QWidget *window)
{
    if (!window || window->property(kHoldsNoInput).toBool())
        return false;
    return !qobject_cast<const QMessageBox *>(window) && !qobject_cast<const QFileDialog *>(window) &&
           !qobject_cast<const QProgressDialog *>(window);
}

std::vector<QWidget *> ModalWindowsHoldingInput()
{
    std::vector<QWidget *> found;
    QWidget *front = QApplication::activeModalWidget();
    if (front && HoldsInput(front))
        found.push_back(front);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != front && w->isVisible() && w->isModal() && HoldsInput(w))
            found.push_back(w);
    return found;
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
