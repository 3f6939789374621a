#pragma once
// Dialogs as the program's code expects them: modal ones that answer IDOK or
// IDCANCEL, modeless ones that their owner creates and destroys, and
// controls found by their numbers (object name "id<number>").

#include <QDialog>

#include <vector>

namespace ui {

// Gives a control its number.
void SetControlId(QWidget *control, unsigned id);
// The same, handing the control back, for building a layout in one expression.
template <typename W> W *WithControlId(W *control, unsigned id)
{
    SetControlId(control, id);
    return control;
}
// The control with that number inside parent, or null.
QWidget *FindControl(const QWidget *parent, unsigned id);
template <typename T> T *FindControl(const QWidget *parent, unsigned id)
{
    return qobject_cast<T *>(FindControl(parent, id));
}

// A quit request never closes a modal dialog that holds what the user typed
// or chose for a document: it asks first. A dialog that holds nothing of the
// kind (an about box, a menu of where to start) says so once it is made,
// and may be closed under the user; so may questions, file choosers and
// progress windows.
void SetHoldsNoInput(QWidget *dialog);
bool HoldsInput(const QWidget *window);
// The modal windows shown now that hold input, the one in front first.
std::vector<QWidget *> ModalWindowsHoldingInput();

class Dialog : public QDialog
{
public:
    explicit Dialog(QWidget *parent = nullptr);

    // Shows the dialog modally: IDOK or IDCANCEL (or what EndDialog gave).
    int DoModal();
    void EndDialog(int result);

    // Called once before the dialog is first shown; fill the controls here.
    // False when the dialog cannot run (DoModal then answers IDCANCEL).
    virtual bool OnInitDialog() { return true; }
    // The OK and Cancel buttons (and Enter and Escape). OnOK may refuse by
    // not ending the dialog (after telling the user why).
    virtual void OnOK() { EndDialog(1); }
    virtual void OnCancel() { EndDialog(2); }

    // QDialog's endings go through OnOK and OnCancel.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    bool EnsureInitialized();

private:
    bool m_initialized = false;
    bool m_initOk = true;
};

// A modeless dialog. Create shows it without blocking; DestroyWindow hides it
// for good (the owner deletes the object). The close box only hides it.
class ModelessDialog : public Dialog
{
public:
    explicit ModelessDialog(QWidget *parent = nullptr);
    bool Create();
    void DestroyWindow();
    // Made and not yet destroyed.
    bool IsWindow() const { return m_created; }

    void OnOK() override { hide(); }
    void OnCancel() override { hide(); }

private:
    bool m_created = false;
};

} // namespace ui
