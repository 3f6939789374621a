#pragma once
// "ブロック効果": the transparency (0 to 99 %) and the blur (0 to 40 in
// steps of 4) of the selected parts of a label, applied at once as the
// controls move, while the user goes on working in the design view. Only
// the kinds drawn through the off-screen cache take them; others, and parts
// drawn as blank style (cut and fold lines), are left alone.

#include "foundation/widgets/NumberSpinBox.h"
#include "platform/ui/Dialog.h"

#include <functional>

class CLbPage;
class CLbParts;
class CLbEventDefine;
class QLineEdit;
class QSlider;

class CBlockEffectDlg : public ui::ModelessDialog
{
public:
    CBlockEffectDlg(QWidget *parent, CLbPage *page, CLbEventDefine *host);

    static bool IsEligible(CLbParts *part);

    bool OnInitDialog() override;
    // Points the dialog at another label (null: none) and shows its
    // selection.
    void SetPage(CLbPage *page, CLbEventDefine *host);
    void UpdateFromSelection();
    void EnableControls();
    // A slider moved (fromTransparency: the transparency slider).
    void OnSlider(bool fromTransparency);
    // The edit was typed in.
    void OnEditChanged();
    // Writes the values into every eligible selected part.
    void Apply();
    void OnCancel() override;

    // Called when the dialog ends for good (the owner forgets it), and
    // when it changed a part (the document is marked).
    std::function<void()> onClosed;
    std::function<void()> onModified;

    CLbPage *m_pPage = nullptr;
    CLbEventDefine *m_pHost = nullptr;
    int m_nTransparency = 0;
    int m_nBlur = 0;
    QSlider *m_transparency = nullptr;
    QSlider *m_blur = nullptr;
    NumberSpinBox *m_edit = nullptr;

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    bool m_bUpdating = false;
    // A refusal of the typed text waits for the key that made it.
    bool m_bRefusing = false;
};
