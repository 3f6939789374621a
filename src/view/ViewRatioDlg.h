#pragma once
// The pop-up list of zoom percentages that the zoom bar's arrow button opens
// under itself (above it near the bottom of the screen). A click on an entry
// ends it with IDOK and the entry's index; a click outside it or a right
// click ends it with IDCANCEL.

#include "platform/ui/Dialog.h"

#include <QRect>

#include <functional>

class QListWidget;

class CViewRatioDlg : public ui::Dialog
{
public:
    explicit CViewRatioDlg(QWidget *parent = nullptr);

    QRect m_rcAnchor;               // the button, in screen coordinates
    int m_nSelect = -1;             // the current entry; the chosen one after IDOK
    int m_bCapture = 0;
    const double *m_pRatios = nullptr; // percentages
    int m_nCount = 0;

    bool OnInitDialog() override;
    QListWidget *List() const { return m_list; }
    // The list's selection changed: a chosen entry ends the pop-up.
    void OnSelChange();
    // A left button released outside the pop-up, or a right button anywhere.
    void ButtonUp(Qt::MouseButton button, QPoint screenPoint);
    // The item text of a percentage: "100 %".
    static QString ItemText(double percent);
    // The list of count percentages under the zoom bar's button, the entry
    // equal to current preselected; run, when set, answers it in place of a
    // person. The chosen index, -1 when cancelled.
    static int ChooseZoom(QWidget *parent, const double *ratios, int count, double current,
                          const std::function<int(CViewRatioDlg &)> &run);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QListWidget *m_list;
};
