#pragma once
// The dialogs of the saved gradients: registering the host's gradient under
// a name, and picking a saved one (or deleting saved ones). Both read the
// library when they open and write it when they end as the user asked; a
// library file that cannot be used is reported and never written over.

#include "foundation/AttributeRecords.h"
#include "platform/ui/Dialog.h"
#include "props_figure/GradDataMng.h"

class QComboBox;
class QListWidget;
class QPushButton;

class CRegistGradDialog : public ui::Dialog
{
public:
    explicit CRegistGradDialog(const QString &folder, QWidget *parent = nullptr);

    // The gradient to register; the host keeps it alive while the dialog
    // runs.
    const GRADPARAM *m_pGrad = nullptr;

    bool OnInitDialog() override;
    void OnOK() override;

    QComboBox *NameBox() const { return m_name; }
    CGradDataMng &Library() { return m_lib; }

private:
    void UpdateOk();

    CGradDataMng m_lib;
    QComboBox *m_name;
    QPushButton *m_ok;
};

class CLoadGradDialog : public ui::Dialog
{
public:
    explicit CLoadGradDialog(const QString &folder, QWidget *parent = nullptr);

    bool OnInitDialog() override;
    // "読み込み(&R)" ends with IDOK, "閉じる(&C)" with IDCANCEL; both write
    // the deletions made.
    void OnOK() override;
    void OnCancel() override;

    void Select(int index);
    void DeleteSelected();
    const GRADPARAM &Chosen() const { return m_chosen; }
    int Selection() const { return m_nSel; }
    QListWidget *List() const { return m_list; }
    CGradDataMng &Library() { return m_lib; }

private:
    bool SaveIfChanged();
    void UpdateButtons();

    CGradDataMng m_lib;
    GRADPARAM m_chosen;
    int m_nSel = -1;
    bool m_changed = false;
    QListWidget *m_list;
    QPushButton *m_load;
    QPushButton *m_delete;
    QWidget *m_preview;
};

// Enables the host's load button (1659) only when the library in the folder
// holds at least one gradient.
void EnableLoadGradientButton(QWidget *page, const QString &folder);
